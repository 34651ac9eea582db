#pragma once
// The extended label of the FIG-encoding program (FIG type 2): up to 64 bytes of UTF-8, or
// 32 UCS-2 characters, in segments of 16 bytes (figencoding/model/ExtLabelSegment.h),
// each with the flag word of its short-label characters. The label's coding is the flag of
// its segments (all alike); a label without segments in use counts as UTF-8.
//
// Flag words of a whole text: character k (from 0) is marked by bit 31 - (k mod 32) of
// word k / 32.
//
// The label is written into and read back from a label rich edit (underlined characters
// are the short label) and the character grid of the "Define Extended Label" page, through
// the ports of common/LabelEditPort.h and common/LabelGridPort.h, and converts between
// UTF-8 and UCS-2 in code, keeping the marks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/LabelEditPort.h"
#include "common/LabelGridPort.h"
#include "figencoding/model/ComboPort.h"
#include "figencoding/model/ExtLabelSegment.h"

namespace vyd::figencoding {

inline constexpr size_t kExtLabelCapacity = 8;
inline constexpr size_t kExtLabelMaxBytes = 64;
inline constexpr size_t kExtLabelMaxUcs2 = 32;
// The hex field of a segment without characters in a label line: its one NUL byte, read
// back as the same empty segment in either coding.
inline constexpr const char* kEmptyExtLabelSegmentHex = "00";
// What the label takes of a rich edit's text.
inline constexpr size_t kExtLabelEditCharacters = 68;

using ExtLabelFlagWords = std::array<uint32_t, 2>;

class CExtLabel {
 public:
  explicit CExtLabel(size_t capacity = kExtLabelCapacity);
  // Capacity, segments and count of the other label.
  CExtLabel& operator=(const CExtLabel& other) = default;
  CExtLabel(const CExtLabel& other) = default;

  size_t GetCapacity() const { return m_Segments.size(); }
  // Sets the coding of every allocated segment; nothing is converted.
  void SetEncoding(bool ucs2);
  // The coding of the segments; a label without segments is UTF-8.
  bool IsUcs2() const { return !m_Segments.empty() && m_Segments.front().IsUcs2(); }

  // Fills the segments from a UTF-8 text (up to a NUL, at most 64 bytes; a UCS-2 label
  // converts it and takes SetTextW) or a wide text (at most 32 characters, 8 a segment; a
  // UTF-8 label converts it to at most 64 bytes and takes SetText). With flag words the
  // marked characters are flagged; without them the flag words stay as they were.
  void SetText(std::string_view utf8, const ExtLabelFlagWords* flags = nullptr);
  void SetTextW(std::u16string_view text, const ExtLabelFlagWords* flags = nullptr);
  // The texts of the segments in use, joined: the program's 8-bit text, and wide.
  std::string GetText() const;
  std::u16string GetTextW() const;

  void SetSegmentCount(size_t n);
  size_t GetSegmentCount() const { return m_nCount; }
  // The segment operations reach the segments in use; other indexes are ignored (setters)
  // or give the empty text and 0 (getters).
  void SetSegmentHex(size_t index, std::string_view hex);
  std::string GetSegmentHex(size_t index) const;
  void SetSegmentFlags(size_t index, uint32_t flags);
  uint32_t GetSegmentFlags(size_t index) const;
  bool IsCharFlagged(size_t index, size_t position) const;
  void SetCharFlag(size_t index, size_t position, bool on);
  const CExtLabelSegment* Segment(size_t index) const { return index < m_nCount ? &m_Segments[index] : nullptr; }

  // True when a UTF-8 label has a segment in use whose bytes are not valid UTF-8.
  bool HasInvalidUtf8() const;
  // prefix, " ", "%x" of the count (+ 8 for UCS-2), per segment " " hex " " "%04X" of its
  // flags, then " " suffix; trailing blanks removed. A segment without characters is
  // written as kEmptyExtLabelSegmentHex.
  std::string FormatLine(std::string_view prefix, std::string_view suffix) const;
  // Converts the label to the coding, keeping which characters are flagged (a text too
  // long for the new coding is cut to its first 32 characters). True.
  bool ChangeEncoding(bool ucs2);
  // Write (read false): the edit gets the text and the flagged characters underlined.
  // Read: the edit's text (at most 68 characters) with its underlined characters becomes
  // the label; a text too long for the coding is cut to 32 characters with cut, else the
  // edit gets the label back and the label stays. False without an edit.
  bool ExchangeRichEdit(ILabelEdit* edit, bool read, bool cut);
  // Write: one grid row per segment in use, the character view or the codes, with the cell
  // states (bit 0 alternating per character from 1, bit 1 on a flagged character's first
  // byte). Read in the character view: the flag words from the states (at most 8 a
  // segment); in the code view: the bytes (at most 64) as the text, without flags. True;
  // false without a grid.
  bool ExchangeGrid(ILabelGrid* grid, bool characterView, bool read);
  // The window's text becomes "UCS-2" or "UTF-8". True; false without a window.
  bool ShowEncodingName(IControlPort* window) const;

 private:
  struct Character {
    std::u16string text;
    bool flagged = false;
  };
  std::vector<Character> Characters() const;
  void WriteRichEdit(ILabelEdit& edit) const;

  std::vector<CExtLabelSegment> m_Segments;
  size_t m_nCount = 0;
};

}  // namespace vyd::figencoding
