/*
 * Splits incoming text into messages, offers each to the family parsers in turn and keeps the
 * block state they share. The messages of a block are first checked and stored; its END leads to a
 * replay that sends them through the same parsers again, this time raising events. A message that
 * fails ends the Parse call, raises an error event and marks an open block as aborted, after which
 * its records are swallowed until its END or a new opening message. This state outlives the call,
 * so each path that finishes a block has to end in DropBlock.
 */
#include "sti/quenlor/Quenlor.h"

#include <algorithm>

#include "common/Format.h"
#include "platform/Log.h"
#include "sti/quenlor/MessageWords.h"

namespace vyd::sti {

// Returns string literals, so the caller has nothing to free. A value outside the enumeration
// gives "?".
const char* ParseResultName(_ParseResult result) {
  switch (result) {
    case FOUND: return "FOUND";
    case NOT_FOUND: return "NOT_FOUND";
    case ERR_GARBAGE: return "ERR_GARBAGE";
    case ERR_SYNTAX: return "ERR_SYNTAX";
    case ERR_SEMANTIC: return "ERR_SEMANTIC";
    case ERR_PROTOCOL: return "ERR_PROTOCOL";
    case ERR_UNKNOWN: return "ERR_UNKNOWN";
  }
  return "?";
}

CQuenlor::CQuenlor() = default;
CQuenlor::~CQuenlor() = default;

// Returns S_OK even when a message fails; the outcome is in PResult, which holds the answer of the
// last message parsed. PResult may be null, and it is left untouched when the text holds no piece
// at all.
HRESULT CQuenlor::Parse(std::string_view PMessages, _ParseResult* PResult) {
  // The text is copied first: a sink may change the caller's text while it is parsed.
  const std::string text(PMessages);
  const size_t n = text.size();
  size_t pos = 0;
  bool any = false;
  _ParseResult result = NOT_FOUND;
  for (;;) {
    // Pieces end at every ";" and every line feed; delimiters in a row give no piece.
    while (pos < n && (text[pos] == ';' || text[pos] == '\n')) ++pos;
    if (pos >= n) break;
    size_t end = text.find_first_of(";\n", pos);
    // The last piece needs no delimiter and is parsed as a whole message, so a caller may split a
    // block between calls but not a single message.
    if (end == std::string::npos) end = n;
    size_t start = pos;
    pos = end;
    while (start < end && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' ||
                           text[start] == '\n')) {
      ++start;
    }
    const std::string_view piece(text.data() + start, end - start);
    any = true;
    result = ParseMessage(piece);
    if (result != FOUND) {
      // Set only while a block is open: RecordCheck looks at this flag first, so a flag left set
      // outside a block would make it swallow records that belong nowhere. The text after the
      // failed message is not parsed.
      if (!m_PendingBlock.empty()) m_BlockAborted = true;
      const MessageWords m(piece);
      RaiseError(result, m);
      break;
    }
  }
  if (any && PResult) *PResult = result;
  return platform::S_OK;
}

_ParseResult CQuenlor::ParseMessage(std::string_view text) {
  const MessageWords m(text);
  // Guarantees the family parsers and RaiseError a type of seven characters and an action of
  // three, as in "CHANCAP DEF".
  if (m.Count() < 2 || m.Word(1).size() != 7 || m.Word(2).size() != 3) return ERR_GARBAGE;
  _ParseResult r = ParseAction(m);
  if (r == NOT_FOUND) r = ParseConfig(m);
  if (r == NOT_FOUND) r = ParseRessource(m);
  if (r == NOT_FOUND) r = ParseFigFile(m);
  if (r == NOT_FOUND) r = ParseFibGrid(m);
  if (r == NOT_FOUND) r = ParseInfo(m);
  if (r == NOT_FOUND) r = ParseSupervision(m);
  return r;
}

void CQuenlor::RaiseError(_ParseResult result, const MessageWords& m) {
  // Leaves before words 1 and 2 are read, since garbage may have fewer than two words.
  if (result == ERR_GARBAGE) {
    m_QuenlorEvents.Fire([](_IQuenlorEvents& s) { s.Parse_Error_GBG(); });
    return;
  }
  const std::string cmd(m.Word(1));
  const std::string ext(m.Word(2));
  switch (result) {
    case ERR_SYNTAX:
      m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_SYN(cmd, ext); });
      break;
    case ERR_SEMANTIC:
      m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_SEM(cmd, ext); });
      break;
    case ERR_PROTOCOL:
      m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_PRT(cmd, ext); });
      break;
    default:  // NOT_FOUND, ERR_UNKNOWN
      m_QuenlorEvents.Fire([&](_IQuenlorEvents& s) { s.Parse_Error_UKN(cmd, ext); });
      break;
  }
}

// --- Block state --------------------------------------------------------------------

void CQuenlor::DropBlock() {
  // Back to the idle state, without raising an event.
  m_BlockMessages.clear();
  m_BlockRecordLimit = 0;
  m_Replaying = false;
  m_PendingBlock.clear();
  m_BlockAborted = false;
}

// A live block refuses the new opening message, and Parse then aborts that block. An aborted block
// is dropped here instead, so a peer can start afresh without sending the old END.
bool CQuenlor::OpeningCheck(_ParseResult& result) {
  if (m_PendingBlock.empty()) return false;
  if (!m_BlockAborted) {
    result = ERR_PROTOCOL;
    return true;
  }
  DropBlock();
  return false;
}

// Stricter than OpeningCheck: an aborted block also refuses the message, and the state is not
// changed.
bool CQuenlor::IdleCheck(_ParseResult& result) const {
  if (m_PendingBlock.empty()) return false;
  result = ERR_PROTOCOL;
  return true;
}

bool CQuenlor::RecordCheck(std::string_view block, _ParseResult& result) {
  if (m_BlockAborted) {
    result = FOUND;
    return true;
  }
  if (m_PendingBlock != block) {
    result = ERR_PROTOCOL;
    return true;
  }
  // The DEF message is stored first; the rest are records.
  if (!m_Replaying && static_cast<int64_t>(m_BlockMessages.size()) - 1 >= m_BlockRecordLimit) {
    platform::LogLine(platform::LogLevel::Warning,
                      Format("Quenlor: the %s block holds more than its %I64d records: the record is refused and the block aborted",
                             m_PendingBlock.c_str(), static_cast<long long>(m_BlockRecordLimit)));
    // With 2 records announced the limit is 18. After 18 records the list holds 19 messages with
    // the DEF, 19 - 1 >= 18 holds, and the 19th record is refused.
    result = ERR_PROTOCOL;
    return true;
  }
  return false;
}

bool CQuenlor::OpenBlock(const MessageWords& m, std::string_view block) {
  m_PendingBlock.assign(block);
  if (m_Replaying) return true;
  m_BlockMessages.clear();
  m_BlockMessages.emplace_back(m.Text());
  // Must come last, as RecordLimit reads both the block name and the DEF just stored.
  m_BlockRecordLimit = RecordLimit();
  return false;
}

int64_t CQuenlor::RecordLimit() const {
  if (m_PendingBlock == "FIBGRID") return kMaxFibGridRecords;
  int64_t announced = 0;
  if (m_PendingBlock == "CONFDEF") {
    // The five counts are added up, a negative one as 0: 1, 2, 3, 0 and 1 give 7, and 23 with the
    // margin.
    for (size_t word = 4; word <= 8; ++word) announced += std::max<int64_t>(StoredCount(word), 0);
  } else if (m_PendingBlock == "FIGFILE") {
    announced = std::max<int64_t>(StoredCount(4), 0);
  } else {  // RESOURC, CONNAME, FIGNAME
    announced = std::max<int64_t>(StoredCount(3), 0);
  }
  return announced + kBlockRecordMargin;
}

bool CQuenlor::StoreRecord(const MessageWords& m) {
  if (m_Replaying) return true;
  // Stores a copy, because the text being parsed is gone when Parse returns while the block may
  // still be open.
  m_BlockMessages.emplace_back(m.Text());
  return false;
}

CQuenlor::EndStep CQuenlor::EndCheck(const MessageWords& m, std::string_view block,
                                     _ParseResult& result) {
  result = FOUND;
  // Tested first, so the END of an aborted block closes it quietly, without the name or word count
  // being looked at.
  if (m_BlockAborted) {
    DropBlock();
    return EndStep::Done;
  }
  if (m_PendingBlock != block) {
    result = ERR_PROTOCOL;
    return EndStep::Done;
  }
  if (m.Count() != 2) {
    result = ERR_SYNTAX;
    return EndStep::Done;
  }
  if (m_Replaying) return EndStep::RaiseEnd;
  // The END is stored too, so that the replay reaches it and raises its event.
  m_BlockMessages.emplace_back(m.Text());
  return EndStep::Close;
}

_ParseResult CQuenlor::Replay(std::string& block) {
  std::vector<std::string> messages;
  // The messages are moved out and the block name cleared, so the stored DEF opens the block again
  // as if it had just arrived. From here on StoredCount gives 0.
  messages.swap(m_BlockMessages);
  m_PendingBlock.clear();
  m_Replaying = true;
  block.clear();
  size_t size = 0;
  // The 2 is for the ";\n" added after each message.
  for (const auto& msg : messages) size += msg.size() + 2;
  block.reserve(size);
  for (const auto& msg : messages) {
    const _ParseResult r = ParseMessage(msg);
    if (r != FOUND) return r;
    block += msg;
    block += ";\n";
  }
  return FOUND;
}

void CQuenlor::EndReplay() { DropBlock(); }

// Gives 0 when nothing is stored or the field cannot be read.
int64_t CQuenlor::StoredCount(size_t word) const {
  if (m_BlockMessages.empty()) return 0;
  const MessageWords def(m_BlockMessages.front());
  FieldReader f(def);
  return f.DecValue(word, 64).value_or(0);
}

}  // namespace vyd::sti
