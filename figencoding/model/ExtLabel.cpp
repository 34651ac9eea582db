/*
 * Holds a label as a row of segments, each with its bytes and a word of character flags, and
 * carries it between plain text, the text line, a rich edit control and a grid. Text enters
 * through SetText or SetTextW, which hand over to each other by the label's coding and spread the
 * characters over the segments. Marks arrive indexed by character and are stored by byte position
 * in a segment. Readers go through the first m_nCount segments, and Characters turns these back
 * into text with marks for the edit control and for a change of coding.
 */
#include "figencoding/model/ExtLabel.h"

#include <algorithm>

#include "common/Cp1252.h"
#include "common/Format.h"
#include "common/Hex.h"

namespace vyd::figencoding {
namespace {

// Character 0 is the top bit of word 0 and character 33 is bit 30 of word 1. A null array or an
// index beyond its words reads as unmarked.
bool Marked(const ExtLabelFlagWords* flags, size_t k) {
  return flags && k / 32 < flags->size() && ((*flags)[k / 32] >> (31 - k % 32) & 1) != 0;
}
// Uses the same bit order as Marked; a mark beyond the last word is dropped.
void Mark(ExtLabelFlagWords& flags, size_t k) {
  if (k / 32 < flags.size()) flags[k / 32] |= 1u << (31 - k % 32);
}

// The characters of a wide text: UTF-16 units for UCS-2, code points (a surrogate pair
// as one) otherwise; each as its offset and length in units.
std::vector<std::pair<size_t, size_t>> Split(std::u16string_view text, bool ucs2) {
  std::vector<std::pair<size_t, size_t>> chars;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    // Only a high surrogate directly followed by a low one counts as a pair; a lone surrogate
    // stays a character of one unit.
    if (!ucs2 && text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      n = 2;
    }
    chars.emplace_back(i, n);
    i += n;
  }
  return chars;
}

// The UTF-8 form of the text cut at a character boundary to at most `limit` bytes.
std::string Utf8Within(std::u16string_view text, size_t limit) {
  std::string out;
  for (const auto& [offset, units] : Split(text, false)) {
    const std::string c = Utf16ToUtf8(text.substr(offset, units));
    // Stops at the first character that does not fit whole, even if a shorter one after it would,
    // so the result is an unbroken start of the text.
    if (out.size() + c.size() > limit) break;
    out += c;
  }
  return out;
}

}  // namespace

CExtLabel::CExtLabel(size_t capacity) : m_Segments(capacity) {}

// Passes the coding on to the segments without carrying the text over; ChangeEncoding is the way
// to keep text and marks.
void CExtLabel::SetEncoding(bool ucs2) {
  for (CExtLabelSegment& s : m_Segments) s.SetUcs2(ucs2);
}

// Lays UTF-8 text into the segments, ending at the first NUL. The new bytes and flags are built in
// local arrays first, then written to the segments together. For a UCS-2 label the work goes to
// SetTextW, which comes back here only for UTF-8, so the two cannot call each other endlessly.
void CExtLabel::SetText(std::string_view utf8, const ExtLabelFlagWords* flags) {
  const size_t nul = utf8.find('\0');
  if (nul != std::string_view::npos) utf8 = utf8.substr(0, nul);
  if (IsUcs2()) {
    std::u16string wide = Utf8ToUtf16(utf8);
    if (wide.size() > kExtLabelMaxBytes) wide.resize(kExtLabelMaxBytes);
    SetTextW(wide, flags);
    return;
  }
  utf8 = utf8.substr(0, std::min(utf8.size(), kExtLabelMaxBytes));
  std::vector<std::array<uint8_t, kExtSegmentDataBytes>> data(m_Segments.size());
  for (auto& d : data) d.fill(0);
  std::vector<uint32_t> newFlags(m_Segments.size(), 0);
  size_t segment = 0, position = 0, k = 0, used = 0;
  for (size_t i = 0; i < utf8.size() && segment < m_Segments.size();) {
    const uint8_t byte = static_cast<uint8_t>(utf8[i]);
    const bool start = IsUtf8StartByte(byte);
    // The length is clipped to the bytes left, so a sequence cut off at the end of the text is not
    // read past its end. A stray continuation byte is taken alone.
    const size_t length = start ? std::min(Utf8SequenceLength(byte), utf8.size() - i) : 1;
    // A character is never split between segments: if it does not fit whole, it opens the next one
    // and the rest of this one stays zero.
    if (position + length > kExtSegmentBytes) {
      ++segment;
      position = 0;
      if (segment >= m_Segments.size()) break;
    }
    for (size_t b = 0; b < length; ++b) data[segment][position + b] = static_cast<uint8_t>(utf8[i + b]);
    if (start) {
      // The flag sits at the character's first byte, with byte 0 at bit 15: a marked character
      // starting at byte 3 sets 0x1000. Continuation bytes do not advance k, so k stays the
      // character index that the caller's marks use.
      if (Marked(flags, k)) newFlags[segment] |= 1u << (15 - position);
      ++k;
    }
    position += length;
    used = segment + 1;
    i += length;
  }
  // The unused segments are written too, with zeros, so nothing of a longer former text remains.
  // Without a flags array SetFlags is not called.
  for (size_t s = 0; s < m_Segments.size(); ++s) {
    m_Segments[s].SetBytes(data[s].data(), static_cast<int>(kExtSegmentBytes));
    if (flags) m_Segments[s].SetFlags(newFlags[s]);
  }
  m_nCount = used;
}

void CExtLabel::SetTextW(std::u16string_view text, const ExtLabelFlagWords* flags) {
  const size_t nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  if (!IsUcs2()) {
    // the marks follow the characters into the UTF-8 form
    const std::string utf8 = Utf8Within(text, kExtLabelMaxBytes);
    SetText(utf8, flags);
    return;
  }
  text = text.substr(0, std::min(text.size(), kExtLabelMaxUcs2));
  size_t used = 0;
  for (size_t s = 0; s < m_Segments.size(); ++s) {
    // A UCS-2 segment takes 8 characters of two bytes each. Character 10 thus lands in segment 1
    // as k = 2, and its mark goes to bit 15 - 4 = 11, the place of its high byte.
    const size_t first = s * 8;
    const std::u16string_view part = first < text.size() ? text.substr(first, 8) : std::u16string_view();
    m_Segments[s].SetTextW(part);
    if (!part.empty()) used = s + 1;
    if (flags) {
      uint32_t f = 0;
      for (size_t k = 0; k < part.size(); ++k) {
        if (Marked(flags, first + k)) f |= 1u << (15 - 2 * k);
      }
      m_Segments[s].SetFlags(f);
    }
  }
  m_nCount = used;
}

std::u16string CExtLabel::GetTextW() const {
  std::u16string text;
  for (size_t s = 0; s < m_nCount; ++s) text += m_Segments[s].GetTextW();
  return text;
}

std::string CExtLabel::GetText() const {
  std::string text;
  for (size_t s = 0; s < m_nCount; ++s) text += m_Segments[s].GetText();
  return text;
}

// Limited to the segments that exist. Lowering the count erases no segment data, and raising it
// brings back into view what the segments hold. The per-segment setters below ignore an index at
// or above the count, so the count has to be set before the segments are filled.
void CExtLabel::SetSegmentCount(size_t n) { m_nCount = std::min(n, m_Segments.size()); }

void CExtLabel::SetSegmentHex(size_t index, std::string_view hex) {
  if (index < m_nCount) m_Segments[index].SetHexText(hex);
}
std::string CExtLabel::GetSegmentHex(size_t index) const {
  return index < m_nCount ? m_Segments[index].GetHexText() : std::string();
}
void CExtLabel::SetSegmentFlags(size_t index, uint32_t flags) {
  if (index < m_nCount) m_Segments[index].SetFlags(flags);
}
uint32_t CExtLabel::GetSegmentFlags(size_t index) const { return index < m_nCount ? m_Segments[index].GetFlags() : 0; }
bool CExtLabel::IsCharFlagged(size_t index, size_t position) const {
  return index < m_nCount && m_Segments[index].IsFlagged(position);
}
void CExtLabel::SetCharFlag(size_t index, size_t position, bool on) {
  if (index < m_nCount) m_Segments[index].SetFlag(position, on);
}

// Each segment is tested on its own, so a character whose bytes run over from one segment into the
// next counts as invalid.
bool CExtLabel::HasInvalidUtf8() const {
  if (IsUcs2()) return false;
  for (size_t s = 0; s < m_nCount; ++s) {
    const auto& data = m_Segments[s].GetData();
    if (!vyd::IsValidUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), m_Segments[s].ByteLength()))) {
      return true;
    }
  }
  return false;
}

std::string CExtLabel::FormatLine(std::string_view prefix, std::string_view suffix) const {
  std::string line(prefix);
  // One hex digit carries both the count and the coding: 3 segments give 3 in UTF-8 and b in
  // UCS-2.
  line += " " + Format("%x", static_cast<unsigned>(m_nCount + (IsUcs2() ? 8 : 0)));
  for (size_t s = 0; s < m_nCount; ++s) {
    // a segment without characters is written as its one NUL byte: an empty field would
    // end the segment's hex at the blank before its flags, and no reader would take the
    // line for this label
    const std::string hex = m_Segments[s].GetHexText();
    line += " " + (hex.empty() ? std::string(kEmptyExtLabelSegmentHex) : hex) + " " +
            Format("%04X", m_Segments[s].GetFlags());
  }
  line += " ";
  line += suffix;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Gives one element for each UCS-2 unit or UTF-8 sequence. Bytes that are not valid UTF-8 become
// U+FFFD, so that the element count still follows the stored bytes.
std::vector<CExtLabel::Character> CExtLabel::Characters() const {
  std::vector<Character> chars;
  for (size_t s = 0; s < m_nCount; ++s) {
    const CExtLabelSegment& seg = m_Segments[s];
    if (seg.IsUcs2()) {
      for (size_t k = 0; k < seg.CharacterCount(); ++k) chars.push_back({std::u16string(1, seg.CharacterAt(k)), seg.IsFlagged(2 * k)});
      continue;
    }
    const auto& data = seg.GetData();
    const size_t n = seg.ByteLength();
    for (size_t p = 0; p < n;) {
      const bool start = IsUtf8StartByte(data[p]);
      const size_t length = start ? std::min(Utf8SequenceLength(data[p]), n - p) : 1;
      const std::string bytes(reinterpret_cast<const char*>(&data[p]), length);
      chars.push_back({vyd::IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : std::u16string(1, u'\xFFFD'), start && seg.IsFlagged(p)});
      p += length;
    }
  }
  return chars;
}

// Carries the text over by way of characters, because the same mark has another bit in each
// coding: the third of three ASCII letters is flagged at byte 2 in UTF-8 and at byte 4 in UCS-2.
// The new form is built in a separate label, and this one changes only once that is complete.
bool CExtLabel::ChangeEncoding(bool ucs2) {
  if (IsUcs2() == ucs2) return true;
  std::u16string text;
  ExtLabelFlagWords flags{0, 0};
  size_t k = 0;
  for (const Character& c : Characters()) {
    if (c.flagged) Mark(flags, k);
    text += c.text;
    ++k;
  }
  CExtLabel converted(kExtLabelCapacity);
  converted.SetEncoding(ucs2);
  // read back with cut set: a text too long for the coding keeps its first 32 characters
  const bool tooLong = ucs2 ? text.size() > kExtLabelMaxUcs2 : Utf16ToUtf8(text).size() > kExtLabelMaxBytes;
  if (tooLong) text = text.substr(0, kExtLabelMaxUcs2);
  converted.SetTextW(text, &flags);
  // This label may have fewer or more segments than the converted one. Surplus segments are
  // emptied but still switched to the new coding, so that all segments agree on it.
  const size_t keep = std::min(m_Segments.size(), converted.m_Segments.size());
  for (size_t s = 0; s < m_Segments.size(); ++s) {
    if (s < keep) {
      m_Segments[s] = converted.m_Segments[s];
    } else {
      m_Segments[s] = CExtLabelSegment();
      m_Segments[s].SetUcs2(ucs2);
    }
  }
  m_nCount = std::min(converted.m_nCount, m_Segments.size());
  return true;
}

void CExtLabel::WriteRichEdit(ILabelEdit& edit) const {
  std::u16string text;
  std::vector<std::pair<size_t, size_t>> flagged;
  for (const Character& c : Characters()) {
    // The offset is the text length before the character is added, in UTF-16 units as the
    // selection below needs it; a surrogate pair is thus underlined over both its units.
    if (c.flagged) flagged.emplace_back(text.size(), c.text.size());
    text += c.text;
  }
  edit.SetWindowText(text);
  for (const auto& [offset, units] : flagged) {
    edit.SetSel(static_cast<int>(offset), static_cast<int>(offset + units));
    edit.SetSelectionEffect(CFE_UNDERLINE, true);
  }
}

// Moves text and underlines between label and control. With read set and a text too long for the
// coding, cut decides: without it the control is refilled from the unchanged label, and the result
// is still true. Reading the underlines moves the control's selection.
bool CExtLabel::ExchangeRichEdit(ILabelEdit* edit, bool read, bool cut) {
  if (!edit) return false;
  if (!read) {
    WriteRichEdit(*edit);
    return true;
  }
  std::u16string text = edit->GetWindowText().substr(0, kExtLabelEditCharacters);
  const bool ucs2 = IsUcs2();
  const bool tooLong = ucs2 ? text.size() > kExtLabelMaxUcs2 : Utf16ToUtf8(text).size() > kExtLabelMaxBytes;
  if (tooLong) {
    if (!cut) {
      WriteRichEdit(*edit);
      return true;
    }
    text = text.substr(0, kExtLabelMaxUcs2);
  }
  ExtLabelFlagWords flags{0, 0};
  size_t k = 0;
  // Split counts characters the way SetTextW will: units in UCS-2, code points in UTF-8. Otherwise
  // the marks after a surrogate pair would land one character too late.
  for (const auto& [offset, units] : Split(text, ucs2)) {
    edit->SetSel(static_cast<int>(offset), static_cast<int>(offset + units));
    if (edit->IsSelectionEffect(CFE_UNDERLINE)) Mark(flags, k);
    ++k;
  }
  SetTextW(text, &flags);
  return true;
}

// In the character view a read takes only the flags and leaves the text alone; in the byte view it
// takes only the bytes and passes no marks on. A write rebuilds the rows from the counted
// segments.
bool CExtLabel::ExchangeGrid(ILabelGrid* grid, bool characterView, bool read) {
  if (!grid) return false;
  if (read) {
    if (characterView) {
      for (size_t s = 0; s < m_nCount && static_cast<int>(s) < grid->GetRowCount(); ++s) {
        const int row = static_cast<int>(s);
        uint32_t flags = 0;
        int taken = 0;
        uint32_t previous = 0;
        for (int column = 0; column < kGridColumns; ++column) {
          const uint32_t state = grid->GetCellFlags(row, column);
          // Cells of one character share the alternate bit and neighbouring characters differ in
          // it, as the write below sets them. With a one-byte character in column 0 and a two-byte
          // one in columns 1 and 2, the bits are 1, 0, 0, so starts are seen at 0 and 1; a mark on
          // the second gives 0x4000.
          const bool starts = column == 0 || (state & kCellAlternate) != (previous & kCellAlternate);
          previous = state;
          if (starts && (state & kCellShortChar) && taken < 8) {
            flags |= 1u << (15 - column);
            ++taken;
          }
        }
        m_Segments[s].SetFlags(flags);
      }
      return true;
    }
    // the first 8 rows, as many as the label has segments: a row appended below them
    // is not taken
    std::vector<uint8_t> bytes;
    for (int row = 0; row < grid->GetRowCount() && row < kGridRows; ++row) {
      for (int column = 0; column < kGridColumns && bytes.size() < kExtLabelMaxBytes; ++column) {
        std::string cell = Utf16ToUtf8(grid->GetCellText(row, column));
        const size_t a = cell.find_first_not_of(' ');
        // Blank cells are skipped, not read as zero, so the bytes after a gap close up.
        if (a == std::string::npos) continue;
        cell = cell.substr(a, cell.find_last_not_of(' ') - a + 1);
        // A single digit is the low half of the byte, "a" reading as 0a; of a longer text the
        // first two characters count.
        bytes.push_back(vyd::HexPairToByte(cell.size() > 1 ? cell[0] : '0', cell.size() > 1 ? cell[1] : cell[0]));
      }
    }
    if (IsUcs2()) {
      std::u16string text;
      // High byte first: cells 00 and 41 make U+0041. An odd byte at the end has no partner and is
      // dropped.
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]);
      SetTextW(text);
    } else {
      SetText(std::string(bytes.begin(), bytes.end()));
    }
    return true;
  }
  grid->DeleteAllItems();
  // Runs on from row to row without a restart; a read compares cells within one row only.
  uint32_t alternate = 0;
  for (size_t s = 0; s < m_nCount; ++s) {
    const CExtLabelSegment& seg = m_Segments[s];
    const int row = grid->InsertRow();
    const auto& data = seg.GetData();
    if (seg.IsUcs2()) {
      const size_t n = seg.CharacterCount();
      for (size_t k = 0; k < n; ++k) {
        alternate ^= 1;
        const char16_t c = seg.CharacterAt(k);
        const uint32_t state = alternate | (seg.IsFlagged(2 * k) ? kCellShortChar : 0);
        const int column = static_cast<int>(2 * k);
        if (characterView) {
          grid->SetCell(row, column, std::u16string(1, c), state);
          grid->SetCell(row, column + 1, u"", alternate);
        } else {
          grid->SetCell(row, column, Utf8ToUtf16(Format("%02x", (c >> 8) & 0xFF)), state);
          grid->SetCell(row, column + 1, Utf8ToUtf16(Format("%02x", c & 0xFF)), alternate);
        }
      }
      if (!characterView && n < 8) grid->SetCell(row, static_cast<int>(2 * n), u"00", 0);
      continue;
    }
    const size_t n = seg.ByteLength();
    for (size_t p = 0; p < n;) {
      const bool start = IsUtf8StartByte(data[p]);
      const size_t length = start ? std::min(Utf8SequenceLength(data[p]), n - p) : 1;
      alternate ^= 1;
      const uint32_t state = alternate | (start && seg.IsFlagged(p) ? kCellShortChar : 0);
      for (size_t b = 0; b < length; ++b) {
        const int column = static_cast<int>(p + b);
        std::u16string cell;
        if (!characterView) {
          cell = Utf8ToUtf16(Format("%02x", data[p + b]));
        } else if (b == 0) {
          const std::string bytes(reinterpret_cast<const char*>(&data[p]), length);
          // A sequence that cannot be shown as a character appears as a question mark in its first
          // cell.
          cell = start && vyd::IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : u"?";
        }
        // Only the first cell carries the flag. The others are still written, empty in the
        // character view, because their alternate bit tells a read that they belong to the same
        // character.
        grid->SetCell(row, column, cell, b == 0 ? state : alternate);
      }
      p += length;
    }
  }
  grid->SetGridStyle(true, true);
  grid->SetCharacterView(characterView);
  return true;
}

bool CExtLabel::ShowEncodingName(IControlPort* window) const {
  if (!window) return false;
  window->SetText(IsUcs2() ? "UCS-2" : "UTF-8");
  return true;
}

}  // namespace vyd::figencoding
