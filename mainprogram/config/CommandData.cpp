/*
 * Reads a [COMMAND] section line by line and builds or takes apart its parameter text. The table
 * kCommands links codes and keywords and tells Fill whether text lines follow and Format whether
 * the keyword is written. Appending and reading share m_ReadPos, so a text built with AppendValue
 * needs Rewind before NextToken or the Read methods take it apart.
 */
#include "mainprogram/config/CommandData.h"

#include <algorithm>

#include "common/Format.h"

namespace vyd::mainprogram {

namespace {

// What Fill expects after the keyword line.
enum class MoreLines { None, One, UpToEmpty };

struct CommandKind {
  int32_t code;
  std::string_view keyword;
  bool keywordInHeader;  // Format writes the keyword (else an empty keyword part)
  MoreLines more;
};

// Codes 0 and 28 have no row, so KindOf gives nullptr for them. Fill takes only None from the last
// column; the UpToEmpty commands are named again in its third step, so a new one must be entered
// in both places.
constexpr CommandKind kCommands[] = {
    {kCmdDefine, "DEFINE", true, MoreLines::None},
    {kCmdModify, "MODIFY", true, MoreLines::None},
    {kCmdAutoModify, "AUTOMODIFY", true, MoreLines::None},
    {kCmdShow, "SHOW", true, MoreLines::None},
    {kCmdActivate, "ACTIVATE", true, MoreLines::One},
    {kCmdDelete, "DELETE", true, MoreLines::None},
    {kCmdCancel, "CANCEL", true, MoreLines::None},
    {kCmdAck, "ACK", true, MoreLines::None},
    {kCmdExecute, "EXECUTE", true, MoreLines::One},
    {kCmdError, "ERROR", true, MoreLines::One},
    {kCmdCounter, "COUNTER", false, MoreLines::One},
    {kCmdConfigError, "CONFIGERROR", true, MoreLines::None},
    {kCmdStrInfo, "STRINFO", true, MoreLines::One},
    {kCmdFigInfo, "FIGINFO", true, MoreLines::UpToEmpty},
    {kCmdConfDef, "CONFDEF", true, MoreLines::None},
    {kCmdSpProfile, "SPPROFILE", true, MoreLines::UpToEmpty},
    {kCmdSpConfig, "SPCONFIG", true, MoreLines::None},
    {kCmdEpConnection, "EPCONNECTION", false, MoreLines::One},
    {kCmdStore, "STORE", true, MoreLines::None},
    {kCmdDeactivate, "DEACTIVATE", true, MoreLines::None},
    {kCmdConfInf, "CONFINF", true, MoreLines::None},
    {kCmdFigInf, "FIGINF", true, MoreLines::None},
    {kCmdConnect, "CONNECT", true, MoreLines::One},
    {kCmdDisconnect, "DISCONNECT", true, MoreLines::One},
    {kCmdSppChange, "SPPCHANGE", false, MoreLines::One},
    {kCmdStiMessage, "STIMESSAGE", true, MoreLines::One},
    {kCmdCheckMci, "CHECKMCI", true, MoreLines::One},
    {kCmdGetMaxRate, "GETMAXRATE", true, MoreLines::UpToEmpty},
};

const CommandKind* KindOf(int32_t code) {
  for (const CommandKind& k : kCommands)
    if (k.code == code) return &k;
  return nullptr;
}

// A decimal field of a fixed-length token, within [min, max]; 0 and false otherwise.
bool ReadField(std::string_view token, int start, int width, int min, int max, int& value) {
  value = 0;
  // Tested before substr, which throws for a start past the end. A field at 3 of width 2 fails on
  // a token of 4 characters.
  if (static_cast<size_t>(start + width) > token.size()) return false;
  auto v = ScanDecimalField(token.substr(static_cast<size_t>(start), static_cast<size_t>(width)));
  if (!v || *v < min || *v > max) return false;
  value = *v;
  return true;
}

}  // namespace

std::string_view CCommandData::KeywordOf(int32_t code) {
  const CommandKind* k = KindOf(code);
  return k ? k->keyword : std::string_view();
}

int32_t CCommandData::CodeOf(std::string_view keyword) {
  for (const CommandKind& k : kCommands)
    if (k.keyword == keyword) return k.code;
  return kCmdUnknown;
}

std::string CCommandData::Format(bool withHeader) const {
  if (!withHeader) return m_Text;
  const CommandKind* k = KindOf(m_Code);
  const std::string_view keyword = k && k->keywordInHeader ? k->keyword : std::string_view();
  const std::string name = m_Code == kCmdCancel ? std::string(kPendingConfig) : m_Name;
  return name + "\n" + std::string(keyword);
}

bool CCommandData::Fill(const std::string& line) {
  switch (m_LineIndex) {
    case 0:
      m_Name = line.substr(0, 16);
      ++m_LineIndex;
      return false;
    case 1: {
      m_Code = CodeOf(line);
      ++m_LineIndex;
      const CommandKind* k = KindOf(m_Code);
      // An unknown keyword ends the command here, with code 0 and no text.
      return !k || k->more == MoreLines::None;
    }
    case 2:
      m_Text = line;
      ++m_LineIndex;
      // These three commands go on until an empty line, which is not stored: "a", "b", "" gives
      // the text "a\nb". Their first text line may itself be empty without ending the command.
      return m_Code != kCmdFigInfo && m_Code != kCmdSpProfile && m_Code != kCmdGetMaxRate;
    default:
      if (line.empty()) return true;
      m_Text += '\n';
      m_Text += line;
      ++m_LineIndex;
      return false;
  }
}

void CCommandData::ClearText() {
  m_Text.clear();
  m_ReadPos = 0;
  m_Appending = false;
}

void CCommandData::AppendValue(std::string_view value, int width) {
  auto pad = [&] {
    if (width > 0 && value.size() < static_cast<size_t>(width))
      m_Text.append(static_cast<size_t>(width) - value.size(), ' ');
  };
  // After ClearText, "5" with width 3 and "12" with width 4 give "5", three blanks, "12" and two
  // blanks: each value is padded to its width and one blank joins them. A value longer than its
  // width is not cut.
  if (!m_Appending) {
    if (width < 0) {
      m_Text = std::string(value);
    } else {
      m_Text += value;
      pad();
    }
    // While appending, the position only adds up widths and is no place to read from; a width of
    // -1 here makes NextToken return nothing until Rewind.
    m_ReadPos = width;
    m_Appending = true;
    return;
  }
  m_Text += ' ';
  m_Text += value;
  pad();
  m_ReadPos += width;
}

std::string CCommandData::NextToken(int length) {
  const std::string_view text = m_Text;
  // Once the position has left the text it stays -1, so later calls also return an empty token
  // until Rewind or ClearText.
  if (m_ReadPos < 0 || static_cast<size_t>(m_ReadPos) > text.size()) {
    m_ReadPos = -1;
    return {};
  }
  const size_t start = static_cast<size_t>(m_ReadPos);
  size_t end;
  if (length < 0)
    end = static_cast<size_t>(TokenEnd(text, static_cast<int>(start)));
  else
    end = std::min(text.size(), start + static_cast<size_t>(length));
  m_ReadPos = NextTokenStart(text, static_cast<int>(end));
  return std::string(text.substr(start, end - start));
}

bool CCommandData::ReadHex(uint32_t& value) {
  value = 0;
  const std::string token = NextToken(-1);
  auto v = ScanHexField(token);
  // The token is used up even when it is no number; the next read goes on behind it.
  if (!v) return false;
  value = *v;
  return true;
}

bool CCommandData::ReadFrameCount(int& frameCount) {
  const std::string token = NextToken(6);
  int high = 0, low = 0;
  bool ok = ReadField(token, 0, 2, 0, 99, high);
  // The call stands before "&& ok" so that the low part is read even if the high part failed.
  // "19:249" gives 19 * 250 + 249 = 4999, the highest count; "20:000" gives 5000 and is refused.
  ok = ReadField(token, 3, 3, 0, 999, low) && ok;
  frameCount = high * 250 + low;
  // The device counts 24-ms frames modulo 5000.
  if (frameCount > 4999) {
    frameCount = 0;
    return false;
  }
  return ok;
}

bool CCommandData::ReadTime(int& hours, int& minutes, int& seconds) {
  const std::string token = NextToken(8);
  bool ok = ReadField(token, 0, 2, 0, 23, hours);
  // Each field is read whatever the one before gave: "24:10:05" sets 0, 10 and 5 and returns
  // false.
  ok = ReadField(token, 3, 2, 0, 59, minutes) && ok;
  ok = ReadField(token, 6, 2, 0, 59, seconds) && ok;
  return ok;
}

bool CCommandData::ReadTimeAndFrame(int& hours, int& minutes, int& seconds, int& milliseconds) {
  const std::string token = NextToken(12);
  bool ok = ReadField(token, 0, 2, 0, 23, hours);
  ok = ReadField(token, 3, 2, 0, 59, minutes) && ok;
  ok = ReadField(token, 6, 2, 0, 59, seconds) && ok;
  // A token of only 8 characters fails here by its length, with the time set and the milliseconds
  // 0.
  ok = ReadField(token, 9, 3, 0, 999, milliseconds) && ok;
  return ok;
}

}  // namespace vyd::mainprogram
