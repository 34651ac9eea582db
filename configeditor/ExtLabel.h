#pragma once
// The extended label of a service or service component in the configuration editor: a
// text of at most 64 bytes in UTF-8, or 32 characters in UCS-2, cut into segments of 16
// bytes (configeditor/ExtLabelSegment.h), each with the flag field of its short-label
// characters. A character never spans two segments; a segment marks at most 8
// characters.
//
// The label's coding is the UCS-2 flag of its first segment (a label without segments is
// UTF-8). It converts between the codings keeping the marks, is written into and read
// back from a label edit field (configeditor/LabelEditPort.h: underlined characters are
// the short label) and a hex grid (configeditor/LabelGridPort.h), and is loaded from and
// stored into the document's extended label record (configeditor/LabelRecords.h).
//
//   CExtLabel label(8);
//   label.SetEncoding(true);
//   ShortLabelBits bits = {0xF8000000u, 0};     // "Radio" of "Radio One"
//   label.SetText(u"Radio One", &bits);           // two segments: AA80 and 0000
//
// These are the editor's classes; the FIG-encoding program has its own of the same names.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "configeditor/ExtLabelSegment.h"
#include "configeditor/LabelEditPort.h"
#include "configeditor/LabelGridPort.h"
#include "configeditor/LabelRecords.h"

namespace vyd::configeditor {


// The capacity of every label in the editor.
inline constexpr size_t kExtLabelCapacity = 8;
// The limits of a label's text.
inline constexpr size_t kExtLabelMaxBytes = 64;
inline constexpr size_t kExtLabelMaxUcs2Characters = 32;
// What a label edit field gives at most.
inline constexpr size_t kExtLabelEditCharacters = 68;

// One bit per character of a whole text: character k is marked when bit 31 - (k mod 32)
// of word k / 32 is set.
using ShortLabelBits = std::array<uint32_t, 2>;
bool IsMarked(const ShortLabelBits& bits, size_t k);
void Mark(ShortLabelBits& bits, size_t k);

// The coding that the shared setting NELO_ExtendedLabelEncodingFlag asks for: true UCS-2
// (any value but 0), false UTF-8.
bool SettingAsksForUcs2();

class CExtLabel {
 public:
  explicit CExtLabel(size_t capacity = kExtLabelCapacity);
  CExtLabel(const CExtLabel&) = default;
  // The capacity of the other label, every segment and the count.
  CExtLabel& operator=(const CExtLabel& other) = default;

  size_t GetCapacity() const { return m_Segments.size(); }
  // Sets the flag of every allocated segment.
  void SetEncoding(bool ucs2);
  bool IsUcs2() const { return !m_Segments.empty() && m_Segments.front().IsUcs2(); }

  // The count becomes the smaller of n and the capacity.
  void SetSegmentCount(size_t n);
  size_t GetSegmentCount() const { return m_nCount; }

  // The segment operations: setters take an index below the capacity, getters give the
  // empty form (an empty text, 0) beyond the count.
  void SetSegmentHex(size_t index, std::string_view hex);
  std::string GetSegmentHex(size_t index) const;
  void SetSegmentText(size_t index, std::u16string_view text);
  std::u16string GetSegmentText(size_t index) const;
  void SetSegmentFlags(size_t index, uint32_t flags);
  uint32_t GetSegmentFlags(size_t index) const;
  bool IsShortChar(size_t index, size_t byteOffset) const;
  void SetShortChar(size_t index, size_t byteOffset, bool on);
  CExtLabelSegment::Data GetSegmentData(size_t index) const;
  const CExtLabelSegment* Segment(size_t index) const;

  // The texts (short texts) of the used segments joined.
  std::u16string GetText() const;
  std::u16string GetShortText() const;

  // Cuts the text into segments in the label's coding; with bits, the marked characters
  // become the short label (otherwise no character is marked).
  void SetText(std::u16string_view text, const ShortLabelBits* bits = nullptr);
  // The same from UTF-8 bytes.
  void SetTextUtf8(std::string_view bytes, const ShortLabelBits* bits = nullptr);

  // True when the label is UTF-8 and the bytes of a used segment are not valid UTF-8.
  bool HasInvalidUtf8() const;

  // Converts the label to the coding, keeping the short-label marks (at most 8 of a
  // segment), as writing it into a label edit field and reading it back in the other
  // coding with the cut flag would. True.
  bool ChangeEncoding(bool ucs2);

  // Writes the label into the edit field (read false) or reads it back (read true). A
  // text read beyond the label's limit is cut with cut, else the field gets the label
  // again and the label stays as it was.
  void ExchangeRichEdit(ILabelEdit& edit, bool read, bool cut);
  // Writes the label into the grid (read false) in the character or code view, or reads
  // it back: the marks from the character view, the bytes from the code view.
  void ExchangeGrid(ILabelGrid& grid, bool characterView, bool read);

 private:
  void WriteRichEdit(ILabelEdit& edit) const;
  void ReadRichEdit(ILabelEdit& edit, bool cut);
  void WriteGrid(ILabelGrid& grid, bool characterView) const;
  void ReadGridMarks(const ILabelGrid& grid);
  void ReadGridBytes(const ILabelGrid& grid);
  bool Used(size_t index) const { return index < m_nCount; }

  std::vector<CExtLabelSegment> m_Segments;
  size_t m_nCount = 0;
};

// The label from the document's record: its count (at most the capacity), the coding of
// the shared setting, and per segment its text, then its hex (which gives the data),
// then its flags.
void LoadExtLabel(CExtLabel& label, const ExtLabelRecord& record);
// The record's count and, per segment, the decoded text, the hex text and the flags.
void StoreExtLabel(const CExtLabel& label, ExtLabelRecord& record);

}  // namespace vyd::configeditor
