/*
 * Creates the configuration object with a parser of its own, tears it down, and writes its
 * elements out as one configuration block. CreateInstance hands the object over only once the
 * parser, its builders and its event source are all in place. Get then asks each element for its
 * line, counts the lines that are not empty, and puts the counts in the opening definition.
 * Methods that touch an instance's state hold its recursive lock.
 */
#include "mci/Tavrin.h"

#include <new>

#include "common/Cp1252.h"
#include "mci/TavrinHelpers.h"
#include "platform/MessageService.h"

namespace vyd::mci {

using namespace detail;

bool FigNameLess::operator()(const std::string& a, const std::string& b) const {
  // Every Windows-1252 character is one UTF-16 code unit.
  const size_t n = std::min(a.size(), b.size());
  // Compares characters rather than bytes, since the two orders differ. The euro sign is byte 0x80
  // but U+20AC, and e-acute is byte 0xE9 but U+00E9, so e-acute sorts first although its byte is
  // larger. The cast to unsigned char keeps bytes from 0x80 up from turning negative.
  for (size_t i = 0; i < n; ++i) {
    const char32_t ca = Cp1252ToUnicode(static_cast<unsigned char>(a[i]));
    const char32_t cb = Cp1252ToUnicode(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// --- creation ---------------------------------------------------------------------------

CTavrin::CTavrin(Token) {}

CTavrin::~CTavrin() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Disconnects the sink while m_Parser still keeps the event source alive; members are released
  // only after this body. A cookie of 0 means that nothing is connected.
  if (m_ParserEvents && m_SinkCookie != 0) m_ParserEvents->Unadvise(m_SinkCookie);
  DeleteAll();
}

HRESULT CTavrin::CreateInstance(std::shared_ptr<CTavrin>* object, const ParserFactory& factory,
                                const MessageBox& box) {
  if (!object) return E_POINTER;
  object->reset();
  const auto show = [&](const char* text) {
    platform::SetErrorInfo(text, kTavrinProgId);
    if (box) {
      box(text, kParserMessageCaption);
    } else {
      platform::MessageBox(text, kParserMessageCaption, platform::MB_OK);
    }
  };
  std::shared_ptr<CTavrin> made;
  try {
    made = std::make_shared<CTavrin>(Token{});
  } catch (const std::bad_alloc&) {
    return platform::E_OUTOFMEMORY;
  }
  // The parser of this object, in this process.
  std::shared_ptr<sti::IQuenlor> parser;
  // A factory that throws a standard exception counts the same as one that returns nothing.
  try {
    parser = factory ? factory() : std::make_shared<sti::CQuenlor>();
  } catch (const std::exception&) {
    parser.reset();
  }
  if (!parser) {
    show(kParserCreateFailed);
    return E_FAIL;
  }
  // Its builders and the connection point of its configuration events.
  auto* quenlor = dynamic_cast<sti::CQuenlor*>(parser.get());
  // The factory may return some other IQuenlor, but the builders and the events are taken from
  // CQuenlor, so any other class is refused.
  if (!quenlor) {
    show(kParserConfigFailed);
    return E_FAIL;
  }
  // The two raw pointers set next point into the parser and stay valid because m_Parser owns it.
  // Moving the shared pointer does not move the parser itself.
  made->m_Parser = std::move(parser);
  made->m_Builders = quenlor;
  made->m_ParserEvents = &quenlor->ConnectionPoint<sti::_IQuenlorConfigEvents>();
  *object = std::move(made);
  return S_OK;
}

HRESULT CTavrin::InterfaceSupportsErrorInfo(std::string_view interfaceName) {
  for (const char* name : {"ITavrin", "IMCISubChannel", "IMCIStream", "IMCIComponent",
                           "IMCIService", "IMCIFigFile"}) {
    if (interfaceName == name) return S_OK;
  }
  return platform::S_FALSE;
}

void CTavrin::DeleteAll() {
  // Users go before what they use: a sub-channel stream's destructor still calls its channel, so
  // the streams must be gone before the channels.
  m_FigFiles.clear();
  m_Services.clear();
  m_Components.clear();
  m_Streams.clear();
  m_Channels.clear();
  m_UsedCUs = 0;
}

// --- ITavrin ----------------------------------------------------------------------------

HRESULT CTavrin::get_Name(std::string* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = m_Name;
  return S_OK;
}

HRESULT CTavrin::put_Name(std::string_view newVal) {
  Lock g(m_Lock);
  // The name is a word of the block that Get writes.
  if (const char* refusal = NameRefusal(newVal)) return Fail(refusal);
  m_Name.assign(newVal);
  return S_OK;
}

HRESULT CTavrin::get_UsedCUs(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = m_UsedCUs;
  return S_OK;
}

HRESULT CTavrin::Get(std::string* Block) {
  Lock g(m_Lock);
  if (!Block) return E_POINTER;
  if (!m_Builders) return Fail(kParserCreateFailed);
  sti::IQuenlorConfig& parser = *m_Builders;
  std::string channels, streams, components, services, figFiles;
  unsigned nChan = 0, nStrm = 0, nComp = 0, nServ = 0, nFigf = 0;
  // An empty line means that the element writes none, so it is not counted either and the counts
  // match the lines in the block.
  const auto add = [](std::string& to, unsigned& count, std::string line) {
    if (line.empty()) return;
    to += line;
    to += '\n';
    ++count;
  };
  std::string def, end;
  try {
    for (auto& [id, e] : m_Services) add(services, nServ, e->GetDescription(parser));
    for (auto& [id, e] : m_Components) add(components, nComp, e->GetDescription(parser));
    for (auto& [id, e] : m_Streams) add(streams, nStrm, e->GetDescription(parser));
    for (auto& [id, e] : m_Channels) add(channels, nChan, e->GetDescription(parser));
    for (auto& [name, e] : m_FigFiles) add(figFiles, nFigf, e->GetDescription(parser));
    // Built after the elements because it carries their counts, though it comes first in the
    // block.
    const HRESULT hrDef = parser.Create_CONFDEF_DEF(
        m_Name, static_cast<uint8_t>(nChan), static_cast<uint16_t>(nStrm),
        static_cast<uint16_t>(nComp), static_cast<uint16_t>(nServ), static_cast<uint16_t>(nFigf),
        &def);
    def = BuilderText(hrDef, std::move(def));
    const HRESULT hrEnd = parser.Create_CONFDEF_END(&end);
    end = BuilderText(hrEnd, std::move(end));
  } catch (const BuilderError& e) {
    // The caller's Block is assigned only at the end, so it keeps its old text here.
    return e.Result();
  }
  std::string block;
  // The extra 1 is the line break after the definition; the element lines already include theirs.
  block.reserve(def.size() + channels.size() + streams.size() + components.size() +
                services.size() + figFiles.size() + end.size() + 1);
  block += def;
  block += '\n';
  block += channels;
  block += streams;
  block += components;
  block += services;
  block += figFiles;
  block += end;
  *Block = std::move(block);
  return S_OK;
}

}  // namespace vyd::mci
