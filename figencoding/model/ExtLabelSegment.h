#pragma once
// One segment of an extended label (FIG type 2) of the FIG-encoding program: up to 16
// bytes of UTF-8, or 8 UCS-2 characters held in the machine's order, with the 16-bit
// character flag word of the short label (bit 15 - p marks the character that begins at
// byte p of the segment) and the segment's coding. The label (figencoding/model/
// ExtLabel.h) cuts a text into segments; the FIG 2 coders take each segment's hex text
// and flag word. The configuration editor has classes of its own of the same names.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Utf8Bytes.h"

namespace vyd::figencoding {

inline constexpr size_t kExtSegmentBytes = 16;
inline constexpr size_t kExtSegmentDataBytes = 18;

// The byte classes of UTF-8 (common/Utf8Bytes.h) under the names of the label model.
inline bool IsUtf8StartByte(uint8_t byte) { return vyd::IsUtf8LeadByte(byte); }
inline bool IsUtf8ContinuationByte(uint8_t byte) { return !vyd::IsUtf8LeadByte(byte); }
inline size_t Utf8SequenceLength(uint8_t byte) { return vyd::Utf8SequenceLength(byte); }

class CExtLabelSegment {
 public:
  using Data = std::array<uint8_t, kExtSegmentDataBytes>;
  static constexpr int kAll = -1;

  // Keeps the text (an odd digit count drops the last digit), clears the data and takes
  // the digit pairs as bytes, at most 16 (further digits are not read); UCS-2: each pair
  // of bytes is one character, high byte first.
  void SetHexText(std::string_view hex);
  // Capitals: UTF-8 each byte up to the first zero byte (at most 16); UCS-2 each character
  // high byte first, up to 8 characters or the first zero character.
  std::string GetHexText() const;
  // The hex text as it was last given.
  const std::string& GivenHexText() const { return m_strHex; }

  // Clears the data, then takes the wide text (up to a NUL): UCS-2 up to 16 bytes of its
  // characters (or byteCount bytes), UTF-8 converted into at most 16 bytes (or byteCount),
  // no character split.
  void SetTextW(std::u16string_view text, int byteCount = kAll);
  // Copies raw bytes: count bytes (at most 18) after clearing; kAll copies 18 bytes
  // without clearing first.
  void SetBytes(const uint8_t* bytes, int count = kAll);
  // The characters of the segment: UCS-2 up to the first zero character, UTF-8 the bytes
  // up to the first zero byte decoded (a malformed sequence as U+FFFD).
  std::u16string GetTextW() const;
  // The same as the program's 8-bit text (Windows-1252, '?' where it has no byte).
  std::string GetText() const;

  void SetFlags(uint32_t flags) { m_nFlags = flags & 0xFFFF; }
  uint32_t GetFlags() const { return m_nFlags; }
  bool IsFlagged(size_t position) const;
  void SetFlag(size_t position, bool on);

  void SetUcs2(bool ucs2) { m_bUcs2 = ucs2; }
  bool IsUcs2() const { return m_bUcs2; }

  const Data& GetData() const { return m_Data; }
  // The bytes in use: UTF-8 up to the first zero byte (at most 16), UCS-2 two a character.
  size_t ByteLength() const;
  // UCS-2: the characters up to the first zero one (at most 8); the character at k.
  size_t CharacterCount() const;
  char16_t CharacterAt(size_t k) const;
  // Puts the data's hex form (GetHexText) in the kept hex text.
  void SyncHexText() { m_strHex = GetHexText(); }

 private:
  void Clear() { m_Data.fill(0); }
  void PutCharacter(size_t k, char16_t c);

  std::string m_strHex;
  Data m_Data{};
  uint32_t m_nFlags = 0;
  bool m_bUcs2 = false;
};

}  // namespace vyd::figencoding
