/*
 * Cuts a label text into 16-byte segments, keeps the short-label flags in step with the cuts, and
 * moves the result between edit field, grid and document record. A whole text goes through one of
 * two cutting methods, which hand over to each other by the coding of the first segment, so the
 * coding must be set before the text. Cutting replaces data and flags together, and m_nCount then
 * says how many allocated segments are in use. Edit field and grid carry the marks as underlining
 * and cell flags, which reading turns back into segment flags.
 */
#include "configeditor/ExtLabel.h"

#include <algorithm>

#include "common/Cp1252.h"
#include "common/Format.h"
#include "configeditor/LabelEditPort.h"
#include "configeditor/LabelGridPort.h"
#include "configeditor/MarkedText.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {
namespace {

std::u16string_view UpToNul(std::u16string_view text) {
  const size_t nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

std::string_view UpToZero(std::string_view bytes) {
  const size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

// A character of a text in a label edit field: where it starts and how many code units
// it takes. UCS-2 counts every code unit as a character, UTF-8 every code point.
struct TextCharacter {
  size_t position;
  size_t units;
};

// A lone surrogate still gets an entry of one unit. U+1F600 followed by 'a' gives {0, 2}, {2, 1}
// in UTF-8 and {0, 1}, {1, 1}, {2, 1} in UCS-2.
std::vector<TextCharacter> CharactersOf(std::u16string_view text, bool ucs2) {
  std::vector<TextCharacter> characters;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    if (!ucs2 && text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      units = 2;
    characters.push_back({i, units});
    i += units;
  }
  return characters;
}

// The UTF-8 form of whole code points of the text, at most limit bytes.
std::string Utf8Within(std::u16string_view text, size_t limit) {
  std::string bytes;
  for (const TextCharacter& c : CharactersOf(text, false)) {
    const std::string one = Utf16ToUtf8(text.substr(c.position, c.units));
    // Stopping, rather than skipping, keeps the result a prefix of the text: a shorter character
    // further on must not move up.
    if (bytes.size() + one.size() > limit) break;
    bytes += one;
  }
  return bytes;
}

// The offset must be below 16, or the subtraction wraps around and the shift is undefined. Byte 0
// gives 0x8000, byte 2 gives 0x2000.
uint32_t FlagBit(size_t byteOffset) { return uint32_t{1} << (15 - byteOffset); }

std::u16string HexCell(uint8_t byte) { return Utf8ToUtf16(Format("%02x", byte)); }

// The text must not be empty. A single digit is the low half of the byte, so "7" reads as 0x07;
// beyond two characters the rest is ignored.
uint8_t CellByte(std::u16string_view text) {
  // Without the 'x', narrowing could turn a wide character into a digit: U+0141 would become 'A'.
  const auto narrow = [](char16_t c) { return c < 0x80 ? static_cast<char>(c) : 'x'; };
  if (text.size() == 1) return HexPairToByte('0', narrow(text[0]));
  return HexPairToByte(narrow(text[0]), narrow(text[1]));
}

}  // namespace

// The bound keeps the index within the two words. Character 33 is bit 30 of word 1.
bool IsMarked(const ShortLabelBits& bits, size_t k) {
  return k < 64 && (bits[k / 32] >> (31 - k % 32) & 1u) != 0;
}

void Mark(ShortLabelBits& bits, size_t k) {
  if (k < 64) bits[k / 32] |= uint32_t{1} << (31 - k % 32);
}

bool SettingAsksForUcs2() { return NELO_ExtendedLabelEncodingFlag != 0; }

CExtLabel::CExtLabel(size_t capacity) : m_Segments(capacity) {}

// Only the flags change: data already held is not converted but read in the new coding from then
// on. ChangeEncoding is the call that converts.
void CExtLabel::SetEncoding(bool ucs2) {
  for (CExtLabelSegment& s : m_Segments) s.SetUcs2(ucs2);
}

// The clamp lets Used() stand in for a bounds check, since an index below the count is then also
// below the capacity.
void CExtLabel::SetSegmentCount(size_t n) { m_nCount = std::min(n, m_Segments.size()); }

// The setters test the capacity and not the count, so a segment can be filled before the count
// includes it.
void CExtLabel::SetSegmentHex(size_t index, std::string_view hex) {
  if (index < m_Segments.size()) m_Segments[index].SetHexText(hex);
}

std::string CExtLabel::GetSegmentHex(size_t index) const {
  return Used(index) ? m_Segments[index].GetHexText() : std::string();
}

void CExtLabel::SetSegmentText(size_t index, std::u16string_view text) {
  if (index < m_Segments.size()) m_Segments[index].SetText(text);
}

std::u16string CExtLabel::GetSegmentText(size_t index) const {
  return Used(index) ? m_Segments[index].GetText() : std::u16string();
}

void CExtLabel::SetSegmentFlags(size_t index, uint32_t flags) {
  if (index < m_Segments.size()) m_Segments[index].SetFlags(flags);
}

uint32_t CExtLabel::GetSegmentFlags(size_t index) const { return Used(index) ? m_Segments[index].GetFlags() : 0; }

bool CExtLabel::IsShortChar(size_t index, size_t byteOffset) const {
  return Used(index) && m_Segments[index].IsShortChar(byteOffset);
}

void CExtLabel::SetShortChar(size_t index, size_t byteOffset, bool on) {
  if (index < m_Segments.size()) m_Segments[index].SetShortChar(byteOffset, on);
}

CExtLabelSegment::Data CExtLabel::GetSegmentData(size_t index) const {
  return Used(index) ? m_Segments[index].GetData() : CExtLabelSegment::Data{};
}

// The pointer leads into the label's own storage, so it must not outlive the label or be kept
// across an assignment to it.
const CExtLabelSegment* CExtLabel::Segment(size_t index) const { return Used(index) ? &m_Segments[index] : nullptr; }

std::u16string CExtLabel::GetText() const {
  std::u16string text;
  for (size_t i = 0; i < m_nCount; ++i) text += m_Segments[i].GetText();
  return text;
}

std::u16string CExtLabel::GetShortText() const {
  std::u16string text;
  for (size_t i = 0; i < m_nCount; ++i) text += m_Segments[i].GetShortText();
  return text;
}

// The text ends at its first NUL because a zero character also ends the text within a segment. An
// empty text leaves a count of 0.
void CExtLabel::SetText(std::u16string_view text, const ShortLabelBits* bits) {
  text = UpToNul(text);
  if (!IsUcs2()) {
    SetTextUtf8(Utf8Within(text, kExtLabelMaxBytes), bits);
    return;
  }
  text = text.substr(0, kExtLabelMaxUcs2Characters);
  size_t closed = 0;
  std::u16string current;
  uint32_t flags = 0;
  // Stores the collected characters as the next segment and starts an empty one. The coding is set
  // first because the segment's SetText stores by it.
  const auto close = [&] {
    CExtLabelSegment& s = m_Segments[closed++];
    s.SetUcs2(true);
    s.SetText(current);
    s.SetFlags(flags);
    current.clear();
    flags = 0;
  };
  for (size_t k = 0; k < text.size() && closed < m_Segments.size(); ++k) {
    // Ten characters show the cut: the ninth would need 18 bytes, so the first eight become
    // segment 0 and the other two go to segment 1.
    if ((current.size() + 1) * 2 > kSegmentBytes) {
      close();
      if (closed == m_Segments.size()) break;
    }
    // The offset counts from the start of the current segment, so this must come after a possible
    // close(). A marked ninth character gets bit 15 of segment 1.
    if (bits && IsMarked(*bits, k)) flags |= FlagBit(2 * current.size());
    current += text[k];
  }
  if (!current.empty() && closed < m_Segments.size()) close();
  // Segments behind the new count keep their old contents, which the getters no longer show.
  m_nCount = closed;
}

void CExtLabel::SetTextUtf8(std::string_view bytes, const ShortLabelBits* bits) {
  bytes = UpToZero(bytes);
  if (IsUcs2()) {
    // Both cuts only bound the work of decoding; SetText then keeps the first 32 characters.
    std::u16string text = Utf8ToUtf16(bytes.substr(0, std::min(bytes.size(), 4 * kExtLabelMaxBytes)));
    if (text.size() > kExtLabelMaxBytes) text.resize(kExtLabelMaxBytes);
    SetText(text, bits);
    return;
  }
  bytes = bytes.substr(0, std::min(bytes.size(), kExtLabelMaxBytes));
  size_t closed = 0;
  std::string current;
  uint32_t flags = 0;
  const auto close = [&] {
    CExtLabelSegment& s = m_Segments[closed++];
    s.SetUcs2(false);
    s.SetBytes(current);
    s.SetFlags(flags);
    current.clear();
    flags = 0;
  };
  size_t character = 0;
  for (size_t pos = 0; pos < bytes.size() && closed < m_Segments.size();) {
    const auto byte = static_cast<uint8_t>(bytes[pos]);
    const bool lead = IsUtf8LeadByte(byte);
    // A sequence cut off by the end of the bytes is taken as far as it goes, and a stray byte
    // counts as a unit of one.
    const size_t length = lead ? std::min(Utf8SequenceLength(byte), bytes.size() - pos) : 1;
    // The whole sequence moves on when it does not fit: after 15 ASCII bytes a two-byte character
    // would need 17, so segment 0 closes with 15 bytes.
    if (current.size() + length > kSegmentBytes) {
      close();
      if (closed == m_Segments.size()) break;
    }
    // Marks are numbered by lead bytes, which agrees with the code point numbering ReadRichEdit
    // uses for the bits. Stray bytes get no number and no flag.
    if (lead) {
      if (bits && IsMarked(*bits, character)) flags |= FlagBit(current.size());
      ++character;
    }
    current.append(bytes.substr(pos, length));
    pos += length;
  }
  if (!current.empty() && closed < m_Segments.size()) close();
  m_nCount = closed;
}

// Each segment is checked on its own, since a sequence split between two segments is invalid even
// if the joined bytes would decode.
bool CExtLabel::HasInvalidUtf8() const {
  if (IsUcs2()) return false;
  for (size_t i = 0; i < m_nCount; ++i) {
    const CExtLabelSegment& s = m_Segments[i];
    if (!IsValidUtf8(std::string_view(reinterpret_cast<const char*>(s.GetData().data()), s.ByteLength()))) return true;
  }
  return false;
}

// The marks travel as underlining in a CMarkedText. The new coding is set before reading because
// it decides limits and cuts: 32 characters of three bytes each would take 96 bytes, so 21 of them
// (63 bytes) remain in UTF-8.
bool CExtLabel::ChangeEncoding(bool ucs2) {
  if (IsUcs2() == ucs2) return true;
  CMarkedText edit;
  WriteRichEdit(edit);
  CExtLabel converted(kExtLabelCapacity);
  converted.SetEncoding(ucs2);
  converted.ReadRichEdit(edit, true);
  *this = converted;
  return true;
}

void CExtLabel::ExchangeRichEdit(ILabelEdit& edit, bool read, bool cut) {
  if (read)
    ReadRichEdit(edit, cut);
  else
    WriteRichEdit(edit);
}

// The text goes in first because the selections are positions in it. base adds up the code units
// of earlier segments, so character 2 behind a full UCS-2 segment is at position 10.
void CExtLabel::WriteRichEdit(ILabelEdit& edit) const {
  const std::u16string text = GetText();
  edit.SetWindowText(text);
  size_t base = 0;
  for (size_t i = 0; i < m_nCount; ++i) {
    const CExtLabelSegment& s = m_Segments[i];
    size_t underlined = 0;
    size_t units = 0;
    for (const SegmentCharacter& c : s.Characters()) {
      // Marks beyond the eighth of a segment are not underlined. The effect is also set when off,
      // which removes underlining left from before.
      const bool on = c.atLeadByte && s.IsShortChar(c.byteOffset) && underlined < kShortCharactersPerSegment;
      if (on) ++underlined;
      const auto start = static_cast<int>(base + c.textOffset);
      edit.SetSel(start, start + static_cast<int>(c.units));
      edit.SetSelectionEffect(CFE_UNDERLINE, on);
      units = c.textOffset + c.units;
    }
    base += units;
  }
  edit.SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
}

void CExtLabel::ReadRichEdit(ILabelEdit& edit, bool cut) {
  std::u16string text = edit.GetWindowText();
  // This cut cannot make an oversized text pass the check below: 68 code units exceed 32
  // characters and need more than 64 bytes in UTF-8.
  if (text.size() > kExtLabelEditCharacters) text.resize(kExtLabelEditCharacters);
  const bool ucs2 = IsUcs2();
  const bool over = ucs2 ? text.size() > kExtLabelMaxUcs2Characters : Utf16ToUtf8(text).size() > kExtLabelMaxBytes;
  if (over) {
    if (!cut) {
      WriteRichEdit(edit);
      return;
    }
    // Cutting leaves at most 32 characters in either coding; SetText still applies the byte limit
    // of UTF-8.
    const std::vector<TextCharacter> all = CharactersOf(text, ucs2);
    if (all.size() > kExtLabelMaxUcs2Characters) text.resize(all[kExtLabelMaxUcs2Characters].position);
  }
  ShortLabelBits bits{};
  // The characters are counted again after the cut, so that mark k belongs to the character
  // SetText counts as k. The loop moves the field's selection.
  const std::vector<TextCharacter> characters = CharactersOf(text, ucs2);
  for (size_t k = 0; k < characters.size() && k < 64; ++k) {
    const auto start = static_cast<int>(characters[k].position);
    edit.SetSel(start, start + static_cast<int>(characters[k].units));
    if (edit.IsSelectionEffect(CFE_UNDERLINE)) Mark(bits, k);
  }
  SetText(text, &bits);
}

// Reading the character view changes flags only and leaves the text alone. Reading the code view
// cuts the text anew without bits, which clears the marks.
void CExtLabel::ExchangeGrid(ILabelGrid& grid, bool characterView, bool read) {
  if (!read) {
    WriteGrid(grid, characterView);
  } else if (characterView) {
    ReadGridMarks(grid);
  } else {
    ReadGridBytes(grid);
  }
}

void CExtLabel::WriteGrid(ILabelGrid& grid, bool characterView) const {
  grid.DeleteAllItems();
  grid.SetGridStyle(true, true);
  for (size_t i = 0; i < m_nCount; ++i) {
    const CExtLabelSegment& s = m_Segments[i];
    const int row = grid.InsertRow();
    uint32_t alternate = 0;
    bool marked = false;
    if (s.IsUcs2()) {
      const size_t n = s.CharacterCount();
      // In the code view a segment with fewer than eight characters gets one cell more, the high
      // byte of the zero character behind its text: three characters give 7 cells.
      const size_t cells = characterView ? 2 * n : std::min(kSegmentBytes, 2 * n + 1);
      for (size_t col = 0; col < cells; ++col) {
        const size_t k = col / 2;
        if (col % 2 == 0) {
          // The shade flips at each character and stays for all its cells. ReadGridMarks finds the
          // character starts by this flip, so the two must change together.
          alternate ^= kCellAlternate;
          marked = s.IsShortChar(col);
        }
        const char16_t c = s.CharacterAt(k);
        std::u16string text;
        if (!characterView)
          text = HexCell(static_cast<uint8_t>(col % 2 == 0 ? c >> 8 : c & 0xFF));
        else if (col % 2 == 0)
          text = std::u16string(1, c);
        grid.SetCell(row, static_cast<int>(col), text, alternate | (marked ? kCellShortChar : 0));
      }
    } else {
      const CExtLabelSegment::Data& data = s.GetData();
      const size_t n = s.ByteLength();
      const std::string_view bytes(reinterpret_cast<const char*>(data.data()), n);
      for (size_t b = 0; b < n; ++b) {
        const bool lead = IsUtf8LeadByte(data[b]);
        if (lead) {
          alternate ^= kCellAlternate;
          marked = s.IsShortChar(b);
        }
        std::u16string text;
        if (!characterView) {
          text = HexCell(data[b]);
        } else if (lead) {
          // Only the lead byte's cell shows the character, the cells of its other bytes stay
          // empty. An incomplete or invalid sequence shows as a question mark.
          const size_t length = Utf8SequenceLength(data[b]);
          const std::string_view sequence = bytes.substr(b, length);
          text = sequence.size() == length && IsValidUtf8(sequence) ? Utf8ToUtf16(sequence) : u"?";
        }
        grid.SetCell(row, static_cast<int>(b), text, alternate | (marked ? kCellShortChar : 0));
      }
    }
  }
  grid.SetCharacterView(characterView);
}

void CExtLabel::ReadGridMarks(const ILabelGrid& grid) {
  const size_t rows = static_cast<size_t>(std::max(0, grid.GetRowCount()));
  for (size_t i = 0; i < m_nCount && i < rows; ++i) {
    uint32_t flags = 0;
    size_t marks = 0;
    uint32_t previous = 0;
    for (int col = 0; col < kGridColumns; ++col) {
      const uint32_t f = grid.GetCellFlags(static_cast<int>(i), col);
      // All cells of a marked character carry the mark, but only its first may set a flag. With a
      // two-byte character in columns 0 and 1, the shade changes at column 2, and a mark there
      // gives 0x2000.
      const bool start = col == 0 || ((f ^ previous) & kCellAlternate) != 0;
      previous = f;
      if (start && (f & kCellShortChar) && marks < kShortCharactersPerSegment) {
        flags |= FlagBit(static_cast<size_t>(col));
        ++marks;
      }
    }
    m_Segments[i].SetFlags(flags);
  }
}

// Empty cells are skipped and rows run together, so the bytes close up over gaps and are cut into
// segments afresh.
void CExtLabel::ReadGridBytes(const ILabelGrid& grid) {
  std::string bytes;
  const int rows = std::min(grid.GetRowCount(), kGridRows);
  for (int row = 0; row < rows && bytes.size() < kExtLabelMaxBytes; ++row) {
    for (int col = 0; col < kGridColumns && bytes.size() < kExtLabelMaxBytes; ++col) {
      const std::u16string text = grid.GetCellText(row, col);
      if (!text.empty()) bytes += static_cast<char>(CellByte(text));
    }
  }
  if (IsUcs2()) {
    std::u16string text;
    // An odd last byte is dropped. The casts to uint8_t keep a signed char from spreading its sign
    // over the high byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]));
    SetText(text);
  } else {
    SetTextUtf8(bytes);
  }
}

// The coding must be set before the segments are filled, because both text and hex are stored by
// it.
void LoadExtLabel(CExtLabel& label, const ExtLabelRecord& record) {
  const size_t count = std::min<size_t>({label.GetCapacity(), record.segmentCount, kExtLabelRecordSegments});
  label.SetSegmentCount(count);
  label.SetEncoding(SettingAsksForUcs2());
  for (size_t i = 0; i < count; ++i) {
    const ExtLabelSegmentRecord& s = record.segments[i];
    label.SetSegmentText(i, s.text);
    label.SetSegmentHex(i, s.hex);
    label.SetSegmentFlags(i, s.flags);
  }
}

// Segment records behind the new count are left as they were.
void StoreExtLabel(const CExtLabel& label, ExtLabelRecord& record) {
  const size_t count = std::min(label.GetSegmentCount(), kExtLabelRecordSegments);
  record.segmentCount = static_cast<uint8_t>(count);
  for (size_t i = 0; i < count; ++i) {
    ExtLabelSegmentRecord& s = record.segments[i];
    s.text = label.GetSegmentText(i);
    s.hex = label.GetSegmentHex(i);
    s.flags = static_cast<uint16_t>(label.GetSegmentFlags(i));
  }
}

}  // namespace vyd::configeditor
