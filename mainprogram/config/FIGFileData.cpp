/*
 * Converts a FIG file record between its fields and its text forms, and builds and recognises its
 * menu items. Format and Fill share the mode numbers, but Fill takes one line per call and in
 * modes 0, 3 and 7 appends to the definition text, so a block is read by repeated calls on a
 * record whose text starts empty. Modes 8 to 10 are refused by Fill; ReadScheduleEntry reads the
 * text of mode 8.
 */
#include "mainprogram/config/FIGFileData.h"

#include <algorithm>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/ProgramContext.h"

namespace vyd::mainprogram {

namespace {

// The key of a line: the text before its first '=' (the whole line without one).
std::string_view KeyOf(std::string_view line, size_t& eq) {
  eq = line.find('=');
  return eq == std::string_view::npos ? line : line.substr(0, eq);
}

}  // namespace

std::string CFIGFileData::Format(int mode) const {
  switch (mode) {
    case 0:
      return m_Text + "\n";
    case 1:
      // Eight hexadecimal fields, then the name at the end, where blanks inside it do no harm.
      // Fill reads mode 1 in the same order, so both must change together.
      return vyd::Format("%x %x %03x %x %02x %02x %x %04x %s", static_cast<unsigned>(m_Selected),
                         static_cast<unsigned>(m_Type), static_cast<unsigned>(m_Condition),
                         static_cast<unsigned>(m_SwitchedOn), static_cast<unsigned>(m_CondFigType),
                         static_cast<unsigned>(m_CondFigExt), static_cast<unsigned>(m_Error),
                         static_cast<unsigned>(m_FigBps), m_Name.c_str());
    case 3:
    case 7:
      if (m_Type == kFigFileStatic) return "[FIGFILE]\n" + m_Text;
      if (m_Type == kFigFileConditional)
        return vyd::Format("[ConditionalFIGFILE]\nCond=%x (%x/%02x)\n", static_cast<unsigned>(m_Condition),
                           static_cast<unsigned>(m_CondFigType), static_cast<unsigned>(m_CondFigExt)) +
               m_Text + "\n";
      // Types 2 and 3 have no description block.
      return {};
    case 6: {
      // Every type but static is written as COND, so types 2 and 3 come back from Fill as type 4.
      std::string text = vyd::Format("FIGFILE=%s\nType=%s\nCharset=%d\nERROR=%s\n", m_Name.c_str(),
                                     m_Type != kFigFileStatic ? "COND" : "NOCOND",
                                     static_cast<int>(SharedCharSet()), m_Error != 0 ? "Y" : "N");
      if (m_FigBps != 0) text += vyd::Format("FIG_BPS=%d\n", m_FigBps);
      return text;
    }
    case 8:
      return vyd::Format(" %d %-16s", static_cast<int>(m_Type), m_Name.c_str());
    case 9:
      // The doubled percent sign leaves a literal %s between the type and the rate in the result.
      return vyd::Format("%s\t%s\t%%s\t            %ld", m_Name.c_str(),
                         m_Type == kFigFileConditional ? "Conditional" : "Static", static_cast<long>(m_FigBps));
    case 10:
      return " " + std::string(Trim(m_Name));
    default:
      return {};
  }
}

bool CFIGFileData::Fill(const std::string& line, int mode) {
  if (line.empty()) return false;
  switch (mode) {
    case 0:
      m_Text += line;
      m_Text += "\r\n";
      return true;
    case 1: {
      TokenReader in(line);
      bool ok = true;
      uint32_t v = 0;
      // The read stands before the && so that it runs even after an earlier failure. The other way
      // round, the fields after a bad one would not be read and would all take over the old value
      // of v.
      ok = in.ReadHex(v) && ok;
      m_Selected = static_cast<int32_t>(v);
      ok = in.ReadHex(v) && ok;
      m_Type = static_cast<uint8_t>(v);
      ok = in.ReadHex(v) && ok;
      m_Condition = static_cast<uint16_t>(v);
      ok = in.ReadHex(v) && ok;
      m_SwitchedOn = static_cast<int32_t>(v);
      ok = in.ReadHex(v) && ok;
      m_CondFigType = static_cast<uint8_t>(v);
      ok = in.ReadHex(v) && ok;
      m_CondFigExt = static_cast<uint8_t>(v);
      ok = in.ReadHex(v) && ok;
      m_Error = static_cast<int32_t>(v & 0xFF);
      ok = in.ReadHex(v) && ok;
      m_FigBps = static_cast<int32_t>(v);
      // The rest of the line is the name, inner blanks included. A line that ends after the
      // numbers leaves the name empty and gives false, though the fields have been stored by then.
      const int start = in.PeekStart();
      m_Name = start < 0 ? std::string() : std::string(Trim(std::string_view(line).substr(static_cast<size_t>(start))));
      return ok && !m_Name.empty();
    }
    case 3:
    case 7: {
      size_t eq = 0;
      if (KeyOf(line, eq) == "Cond") {
        if (eq == std::string::npos) return true;
        TokenReader in(line, static_cast<int>(eq + 1));
        uint32_t condition = 0;
        in.ReadHex(condition);
        m_Condition = static_cast<uint16_t>(condition);
        // the pair "(t/ee)": one digit of FIG type, two of extension
        const std::string_view pair = in.ReadToken();
        // For "Cond=85 (2/0a)" the condition is 0x85, the character at index 1 gives type 2 and
        // the two from index 3 give extension 0x0a. A part that is no hexadecimal number counts as
        // 0.
        auto type = ScanHexField(FieldAt(pair, 1, 1));
        auto ext = ScanHexField(FieldAt(pair, 3, 2));
        m_CondFigType = static_cast<uint8_t>(type.value_or(0));
        m_CondFigExt = static_cast<uint8_t>(ext.value_or(0));
        // In these modes the Cond line is what makes the record conditional; without one the type
        // stays as it was.
        m_Type = kFigFileConditional;
        return true;
      }
      m_Text += line;
      // A line that kept its carriage return gets no second one, so each stored line ends in CR
      // LF.
      if (line.back() != '\r') m_Text += '\r';
      m_Text += '\n';
      return true;
    }
    case 6: {
      size_t eq = 0;
      const std::string_view key = KeyOf(line, eq);
      const std::string_view value =
          eq == std::string::npos ? std::string_view() : std::string_view(line).substr(eq + 1);
      if (key == "FIGFILE") {
        if (eq == std::string::npos) return false;
        const size_t first = value.find_first_not_of(' ');
        m_Name = first == std::string_view::npos ? std::string() : std::string(value.substr(first));
        return true;
      }
      if (key == "Type") {
        // The condition is cleared for both types, so one set before this line is lost.
        m_Condition = 0;
        // Blanks are dropped wherever they stand in the value. A word other than the two below, or
        // a missing '=', gives the unknown type.
        std::string word;
        for (char c : value)
          if (c != ' ') word += c;
        if (eq != std::string::npos && word == "NOCOND")
          m_Type = kFigFileStatic;
        else if (eq != std::string::npos && word == "COND")
          m_Type = kFigFileConditional;
        else
          m_Type = kFigFileUnknown;
        return true;
      }
      if (key == "FIG_BPS") {
        if (eq == std::string::npos) return false;
        TokenReader in(line, static_cast<int>(eq + 1));
        int32_t bps = 0;
        in.ReadDecimal(bps);
        m_FigBps = bps;
        // False does not mean here that nothing was read: the rate is already stored, as is the
        // flag under ERROR below.
        return false;
      }
      if (key == "ERROR") {
        // The key without '=' counts as an error, and so does a 'Y' anywhere in the value.
        m_Error = eq == std::string::npos || value.find('Y') != std::string_view::npos ? 1 : 0;
        return false;
      }
      return false;
    }
    default:
      return false;
  }
}

// Keeps the text from its third blank on and puts a new head before it: "FIGFILE DEF OLD 0 1" has
// that blank at index 15, so the name NEW gives "FIGFILE DEF NEW 0 1". Each blank counts singly,
// so the head must have single blanks. With fewer than three blanks only the name field changes.
void CFIGFileData::SetName(const std::string& name) {
  m_Name = name;
  size_t blank = std::string::npos;
  for (int n = 0, from = 0; n < 3; ++n) {
    blank = m_Text.find(' ', static_cast<size_t>(from));
    if (blank == std::string::npos) return;
    from = static_cast<int>(blank) + 1;
  }
  m_Text = "FIGFILE DEF " + name + m_Text.substr(blank);
}

// Takes the type and then a field of 16 characters, the width that Format mode 8 pads the name to,
// so a name with inner blanks is read whole. Without a name the old one is cleared, pos goes to
// the end of the text and the result is false; the type has been overwritten even then.
bool CFIGFileData::ReadScheduleEntry(const std::string& text, int& pos) {
  if (text.empty()) return false;
  TokenReader in(text, pos);
  int32_t type = 0;
  const bool ok = in.ReadDecimal(type);
  m_Type = static_cast<uint8_t>(type);
  const int start = NextTokenStart(text, in.Position());
  if (start < 0) {
    m_Name.clear();
    pos = static_cast<int>(text.size());
    return false;
  }
  m_Name = std::string(Trim(FieldAt(text, start, 16)));
  pos = std::min(static_cast<int>(text.size()), start + 16);
  return ok;
}

// Unlike the schedule entry, a name ends here at the end of its token. When no token is left, pos
// goes to the end and the name stays as it was.
bool CFIGFileData::ReadNameToken(const std::string& text, int& pos) {
  if (text.empty() || pos < 0 || static_cast<size_t>(pos) >= text.size()) return false;
  const int start = NextTokenStart(text, pos);
  if (start < 0) {
    pos = static_cast<int>(text.size());
    return false;
  }
  // the token alone, also at the very start of the text
  const int end = TokenEnd(text, start);
  // Only the first 16 characters are kept, but pos moves past the whole token, so the tail of a
  // long name is not taken for the next one.
  m_Name = std::string(Trim(FieldAt(text, start, std::min(end - start, 16))));
  pos = end;
  return true;
}

// The switched-on flag decides whether bit 6 counts. Condition 0xC5 gives 0x05 while switched on
// and 0x45 otherwise; with the flag whole it stays 0xC5.
uint16_t CFIGFileData::GetCondition(bool whole) const {
  if (whole) return m_Condition;
  return static_cast<uint16_t>(m_Condition & (m_SwitchedOn != 0 ? 63 : 127));
}

void CFIGFileData::AddMenuEntry(MenuEntries& menu, int& position, bool switchOn) const {
  MenuEntry entry{vyd::Format("%s (%x/%02x)", m_Name.c_str(), static_cast<unsigned>(m_CondFigType),
                              static_cast<unsigned>(m_CondFigExt)),
                  (switchOn ? kFirstInternalTriggerId : kFirstExternalTriggerId) + m_Condition};
  // Only the insertion place is limited to the menu's size; the caller's position goes up by one
  // from the value it had.
  const size_t at = std::clamp<int>(position, 0, static_cast<int>(menu.size()));
  menu.insert(menu.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  ++position;
}

void CFIGFileData::AddMenuEntryAfter(MenuEntries& menu, int& count, int offset) const {
  MenuEntry entry{vyd::Format("%s (%x/%02x)", m_Name.c_str(), static_cast<unsigned>(m_CondFigType),
                              static_cast<unsigned>(m_CondFigExt)),
                  kFirstExternalTriggerId + m_Condition};
  // With count 0 and offset 2 the item goes to index 3, and the next one to index 4 because count
  // has grown, so repeated calls keep their order.
  const size_t at = std::clamp<int>(count + offset + 1, 0, static_cast<int>(menu.size()));
  menu.insert(menu.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  ++count;
}

// Each range covers the conditions 0 to 511, and the range of the id decides which base applies: a
// record with condition 5 answers to both 10005 and 10605.
bool CFIGFileData::IsMenuCommand(int id) const {
  if (id >= kFirstExternalTriggerId && id <= kLastExternalTriggerId) return id == kFirstExternalTriggerId + m_Condition;
  if (id >= kFirstInternalTriggerId && id <= kLastInternalTriggerId) return id == kFirstInternalTriggerId + m_Condition;
  return false;
}

int CFIGFileData::CompareConditional(const CFIGFileData& a, const CFIGFileData& b) {
  if (a.m_CondFigType != b.m_CondFigType) return a.m_CondFigType > b.m_CondFigType ? 1 : -1;
  if (a.m_CondFigExt != b.m_CondFigExt) return a.m_CondFigExt > b.m_CondFigExt ? 1 : -1;
  return a.GetConditionClass() > b.GetConditionClass() ? 1 : 0;
}

}  // namespace vyd::mainprogram
