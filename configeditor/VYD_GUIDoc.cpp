/*
 * Sets up and tears down the object behind an edited configuration and moves its content in and
 * out as text. BeginDefine and BeginModify both pass through Prepare, which must succeed before
 * the object is used; one then names it, the other loads a block into it, and both fit it to the
 * stream list. The getters give empty text while m_pTavrin is null. StoreText and LoadText frame
 * the configuration and label blocks with bracket lines, and Check turns failure codes into
 * exceptions.
 */
#include "configeditor/VYD_GUIDoc.h"

#include "common/Format.h"
#include "configeditor/ExtLabel.h"
#include "configeditor/HiddenLabelControl.h"
#include "mci/client/TavrinClient.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/Status.h"
#include "platform/component/Interface.h"

namespace vyd::configeditor {
namespace {

using platform::FAILED;
using platform::HRESULT;

// Create fills a pointer of the concrete type, which is converted to the interface afterwards. The
// assignment also runs on failure; Prepare tests both the code and the pointer.
HRESULT CreateTavrinObject(std::shared_ptr<mci::IMCIConfiguration>* object) {
  std::shared_ptr<mci::CTavrinClient> client;
  const HRESULT hr = mci::CTavrinClient::Create(&client);
  *object = client;
  return hr;
}

// A failure the document does not handle.
void Check(HRESULT hr) {
  if (!FAILED(hr)) return;
  // A non-empty error description becomes the exception's text; otherwise the code does, as in
  // "call failed with 0x80004005".
  const auto info = platform::GetErrorInfo();
  throw CallFailure(hr, info && !info->description.empty() ? info->description
                                                            : Format("call failed with 0x%08X", static_cast<unsigned>(hr)));
}

// The line without its line break.
std::string_view Bare(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Both break characters go, so "}\r\n" and "}\n" each compare equal to "}" in LoadText.
  return line;
}

}  // namespace

const char* StreamKindName(int32_t kind) {
  // StreamKind values are the indices here, so the order must match: kFidc is 5 and gives "FIDC".
  // A kind outside 0 to 8 gives an empty string, not null.
  static const char* const kNames[] = {"Audio", "MSC Data", "MSC Packet", "PMC Packet", "FIG/Service",
                                       "FIDC",  "FIG/CA",   "FIB/A",      "FIB/S"};
  return kind >= 0 && kind < static_cast<int32_t>(std::size(kNames)) ? kNames[kind] : "";
}

CVYD_GUIDoc::CVYD_GUIDoc() : CVYD_GUIDoc(Services{}) {}

CVYD_GUIDoc::CVYD_GUIDoc(Services services) : m_Services(std::move(services)) {
  // With these defaults in place, both factories can be called without testing for an empty
  // function. The coding setting may stay empty; ExtLabelsInUcs2 picks its source at each call.
  if (!m_Services.createConfiguration) m_Services.createConfiguration = CreateTavrinObject;
  if (!m_Services.createLabelControl) m_Services.createLabelControl = CreateHiddenLabelControl;
}

CVYD_GUIDoc::~CVYD_GUIDoc() {
  ReleaseConfiguration();
  m_pProfile.reset();
  m_pCapacity.reset();
  m_pIdLimits.reset();
  m_StreamRecords.clear();
  m_ServiceLabels.clear();
  m_ComponentLabels.clear();
  m_ExtServiceLabels.clear();
  m_ExtComponentLabels.clear();
}

bool CVYD_GUIDoc::ExtLabelsInUcs2() const {
  return m_Services.extendedLabelsInUcs2 ? m_Services.extendedLabelsInUcs2() : SettingAsksForUcs2();
}

// All six pointers share one object, so it stays alive until the last is reset. Clearing m_pTavrin
// alone would leave ApplyStreamList working through m_pStreams.
void CVYD_GUIDoc::ReleaseConfiguration() {
  m_pTavrin.reset();
  m_pFigFiles.reset();
  m_pServices.reset();
  m_pComponents.reset();
  m_pStreams.reset();
  m_pSubChannels.reset();
}

bool CVYD_GUIDoc::Prepare(const std::shared_ptr<profiles::IProviderProfile>& profile, bool messages) {
  m_pProfile = profile;
  if (FAILED(component::Query(profile, &m_pCapacity))) {
    if (messages) platform::AfxMessageBox(kNoCapacityInterface, platform::MB_OK);
    return false;
  }
  if (FAILED(component::Query(profile, &m_pIdLimits))) return false;
  std::shared_ptr<mci::IMCIConfiguration> configuration;
  if (FAILED(m_Services.createConfiguration(&configuration)) || !configuration) {
    if (messages) platform::AfxMessageBox(kNoConfigurationObject);
    return false;
  }
  // One object answers ITavrin and the five element interfaces (IMCIConfiguration), so
  // none of them can be missing.
  m_pTavrin = configuration;
  m_pFigFiles = configuration;
  m_pServices = configuration;
  m_pComponents = configuration;
  m_pStreams = configuration;
  m_pSubChannels = configuration;
  return true;
}

void CVYD_GUIDoc::BeginDefine(std::string_view name, std::string_view streamList,
                              std::shared_ptr<profiles::IProviderProfile> profile) {
  if (!Prepare(profile, true)) return;
  if (FAILED(m_pTavrin->put_Name(name))) return;
  // ApplyStreamList takes no argument and reads this member, so it must be filled first.
  m_StreamList = std::string(streamList);
  ApplyStreamList();
}

void CVYD_GUIDoc::BeginModify(std::string_view confDef, std::string_view streamList, std::string_view labelBlock,
                              std::shared_ptr<profiles::IProviderProfile> profile) {
  if (!Prepare(profile, false)) return;
  // A block the object cannot read leaves the document without a configuration object:
  // the views then show nothing to edit, and nothing half-read can be exported.
  if (const platform::HRESULT hr = m_pTavrin->Set(confDef); FAILED(hr)) {
    platform::LogLine(platform::LogLevel::Warning,
                      Format("the configuration block could not be read (0x%08X)", static_cast<unsigned>(hr)));
    ReleaseConfiguration();
    return;
  }
  m_StreamList = std::string(streamList);
  // The block has to be loaded by now, because only streams already in the configuration are
  // adapted. The result is not used: labels are read even when a line stopped the run.
  ApplyStreamList();
  ReadLabelBlock(std::string(labelBlock));
}

std::string CVYD_GUIDoc::GetMCIText() {
  std::string block;
  if (!m_pTavrin) return block;
  Check(m_pTavrin->Get(&block));
  return block;
}

std::string CVYD_GUIDoc::GetName() {
  std::string name;
  if (!m_pTavrin) return name;
  Check(m_pTavrin->get_Name(&name));
  return name;
}

std::string CVYD_GUIDoc::StoreText() {
  // The closing "}" and "]" stand on lines of their own: the CONFDEF block, and a label
  // block with extended labels, end without a line break.
  const auto onLines = [](std::string block) {
    // An empty block gains no line, so a document without configuration and labels is stored as
    // "{", "}", "[", "]" on four lines.
    if (!block.empty() && block.back() != '\n') block += '\n';
    return block;
  };
  return "{\n" + onLines(GetMCIText()) + "}\n[\n" + onLines(GetLabelBlock()) + "]";
}

void CVYD_GUIDoc::LoadText(std::string_view text) {
  enum { kBeforeConf, kConf, kBeforeLabels, kLabels, kDone } state = kBeforeConf;
  std::string confDef, labels;
  size_t pos = 0;
  while (pos < text.size() && state != kDone) {
    const size_t end = text.find('\n', pos);
    // A last line without a line feed, like the "]" from StoreText, ends at the end of the text,
    // which also ends the loop.
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(pos, next - pos);
    pos = next;
    const std::string_view bare = Bare(line);
    switch (state) {
      case kBeforeConf:
        if (bare == "{") state = kConf;
        break;
      case kConf:
        if (bare == "}")
          state = kBeforeLabels;
        else
          confDef += line;
        break;
      case kBeforeLabels:
        if (bare == "[") state = kLabels;
        break;
      case kLabels:
        if (bare == "]")
          state = kDone;
        else
          labels += line;
        break;
      case kDone:
        break;
    }
  }
  // When Set fails, Check throws before any label record is changed.
  if (m_pTavrin) Check(m_pTavrin->Set(confDef));
  ReadLabelBlock(std::move(labels));
}

}  // namespace vyd::configeditor
