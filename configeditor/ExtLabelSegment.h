#pragma once
// One segment of an extended label of the configuration editor: up to 16 bytes of label
// data in UTF-8, or up to 8 UCS-2 characters, with a 16-bit character flag field that
// marks the characters of the short label (bit 15 - b for the character whose first byte
// lies at byte b of the segment).
//
// UCS-2 characters are held in machine byte order; every hex form (the label block, the
// grid's code view) writes them high byte first. Texts are UTF-16: a UCS-2 segment's
// characters are its code units, a UTF-8 segment's bytes are decoded to them.
//
// The label cuts a text into segments (configeditor/ExtLabel.h); the label block writes
// and reads segments in their hex form (configeditor/VYD_GUIDoc.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Utf8Bytes.h"

namespace vyd::configeditor {

// Bytes of label data in one segment, and the zero bytes kept behind them.
inline constexpr size_t kSegmentBytes = 16;
inline constexpr size_t kSegmentDataBytes = 18;
// UCS-2 characters of one segment.
inline constexpr size_t kSegmentCharacters = kSegmentBytes / 2;
// At most this many characters of one segment belong to the short label.
inline constexpr size_t kShortCharactersPerSegment = 8;

// The UTF-8 byte classes and the hex pair reader are shared with the FIG-encoding
// program's extended labels (common/Utf8Bytes.h).
using vyd::HexPairToByte;
using vyd::IsUtf8LeadByte;
using vyd::IsValidUtf8;
using vyd::Utf8SequenceLength;

// The characters of a segment in its text: where each starts in the segment's bytes and
// in its text (UTF-16 code units), how many code units it takes, and whether it starts at
// a lead byte (only those can belong to the short label).
struct SegmentCharacter {
  size_t byteOffset = 0;
  size_t textOffset = 0;
  size_t units = 1;
  bool atLeadByte = true;
};

class CExtLabelSegment {
 public:
  using Data = std::array<uint8_t, kSegmentDataBytes>;

  // The coding of the segment: true UCS-2, false UTF-8.
  bool IsUcs2() const { return m_bUcs2; }
  void SetUcs2(bool ucs2) { m_bUcs2 = ucs2; }

  // Keeps the text, clears the data and takes an even number of digits (an odd last
  // digit is dropped), at most 32, two per byte; UTF-8: the bytes in order; UCS-2: each
  // pair of bytes is one character, high byte first.
  void SetHexText(std::string_view hex);
  // Two upper-case digits per byte. UTF-8: the bytes up to the first zero byte, at most
  // 16. UCS-2: each character high byte first, up to 8 characters, stopping before the
  // first zero character after the first; data whose first two characters are zero give
  // an empty text.
  std::string GetHexText() const;
  // The hex text last given to SetHexText.
  const std::string& GivenHexText() const { return m_strHex; }

  // Clears the data, then takes the text (up to its first NUL) in the segment's coding:
  // UCS-2 copies the characters, UTF-8 converts them; at most byteCount bytes (kAll: no
  // limit of its own) and at most 16. A character that no longer fits whole is left out.
  static constexpr size_t kAll = static_cast<size_t>(-1);
  void SetText(std::u16string_view text, size_t byteCount = kAll);
  // UCS-2: the characters up to the first zero one; UTF-8: the bytes up to the first zero
  // byte decoded (a byte that starts no valid sequence gives U+FFFD).
  std::u16string GetText() const;

  // The bytes of a UTF-8 segment as the label cuts them: the data cleared, then at most
  // 16 bytes.
  void SetBytes(std::string_view bytes);

  void SetFlags(uint32_t flags) { m_dwFlags = flags; }
  uint32_t GetFlags() const { return m_dwFlags; }
  // Bit 15 - b of the flag field; false for an offset beyond the segment.
  bool IsShortChar(size_t byteOffset) const;
  void SetShortChar(size_t byteOffset, bool on);

  // UCS-2: character k (k below 8 and below the text length) where bit 15 - 2k is set.
  // UTF-8: for each lead byte at offset b (within the bytes up to the first zero, at most
  // 16) whose bit 15 - b is set, its whole sequence (as far as the bytes go); the result
  // decoded.
  std::u16string GetShortText() const;

  const Data& GetData() const { return m_Data; }

  // UCS-2: the characters up to the first zero one (at most 8); the character at k.
  size_t CharacterCount() const;
  char16_t CharacterAt(size_t k) const;
  // The bytes that count: UTF-8 up to the first zero byte (at most 16); UCS-2 two per
  // character.
  size_t ByteLength() const;
  // The characters of the segment's text, in order (see SegmentCharacter).
  std::vector<SegmentCharacter> Characters() const;

 private:
  void ClearData() { m_Data.fill(0); }
  void PutCharacter(size_t k, char16_t c);

  std::string m_strHex;
  Data m_Data{};
  uint32_t m_dwFlags = 0;
  bool m_bUcs2 = false;
};

}  // namespace vyd::configeditor
