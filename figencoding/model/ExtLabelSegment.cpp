/*
 * Holds one 16-byte piece of label text as raw bytes and converts it to and from hex digits, wide
 * text and 8-bit text. A zero byte or zero character ends the text, so new text goes into a
 * cleared array, except in the raw copy of kAll. SetTextW and SetBytes finish by renewing the kept
 * hex text from the data, while SetHexText keeps the digits it was given. The coding flag decides
 * how the bytes are read and must be set before text is put in.
 */
#include "figencoding/model/ExtLabelSegment.h"

#include <cstring>

#include "common/Cp1252.h"
#include "common/Format.h"

namespace vyd::figencoding {

void CExtLabelSegment::PutCharacter(size_t k, char16_t c) { std::memcpy(&m_Data[2 * k], &c, sizeof c); }

char16_t CExtLabelSegment::CharacterAt(size_t k) const {
  char16_t c = 0;
  if (2 * k + 1 < m_Data.size()) std::memcpy(&c, &m_Data[2 * k], sizeof c);
  return c;
}

size_t CExtLabelSegment::CharacterCount() const {
  size_t k = 0;
  while (k < kExtSegmentBytes / 2 && CharacterAt(k) != 0) ++k;
  return k;
}

size_t CExtLabelSegment::ByteLength() const {
  if (m_bUcs2) return 2 * CharacterCount();
  size_t n = 0;
  while (n < kExtSegmentBytes && m_Data[n] != 0) ++n;
  return n;
}

void CExtLabelSegment::SetHexText(std::string_view hex) {
  m_strHex = std::string(hex.substr(0, hex.size() - hex.size() % 2));
  Clear();
  // the data holds 16 bytes of characters: further digits are not taken
  const size_t bytes = std::min(m_strHex.size() / 2, kExtSegmentBytes);
  for (size_t i = 0; i < bytes; ++i) m_Data[i] = vyd::HexPairToByte(m_strHex[2 * i], m_strHex[2 * i + 1]);
  if (m_bUcs2) {
    for (size_t k = 0; k < bytes / 2; ++k) {
      // Digits 0041 arrive as bytes 00 and 41 and become U+0041, stored in machine order. Each
      // pair is read before its own place is overwritten, so the swap needs no second buffer.
      const char16_t c = static_cast<char16_t>(m_Data[2 * k] << 8 | m_Data[2 * k + 1]);
      PutCharacter(k, c);
    }
  }
}

std::string CExtLabelSegment::GetHexText() const {
  std::string hex;
  if (m_bUcs2) {
    for (size_t k = 0; k < CharacterCount(); ++k) {
      const char16_t c = CharacterAt(k);
      hex += Format("%02X%02X", (c >> 8) & 0xFF, c & 0xFF);
    }
  } else {
    for (size_t i = 0; i < ByteLength(); ++i) hex += Format("%02X", m_Data[i]);
  }
  return hex;
}

void CExtLabelSegment::SetTextW(std::u16string_view text, int byteCount) {
  Clear();
  const size_t nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  const size_t limit = byteCount < 0 ? kExtSegmentBytes : std::min(static_cast<size_t>(byteCount), kExtSegmentBytes);
  if (m_bUcs2) {
    for (size_t k = 0; k < text.size() && 2 * k + 2 <= limit; ++k) PutCharacter(k, text[k]);
  } else {
    const std::string utf8 = Utf16ToUtf8(text);
    size_t pos = 0;
    while (pos < utf8.size()) {
      const size_t length = std::max<size_t>(1, vyd::Utf8SequenceLength(static_cast<uint8_t>(utf8[pos])));
      // Stops before a sequence that would pass the limit: with 15 bytes placed and a limit of 16,
      // a two-byte character is left out whole.
      if (pos + length > limit) break;
      for (size_t i = 0; i < length && pos + i < utf8.size(); ++i) m_Data[pos + i] = static_cast<uint8_t>(utf8[pos + i]);
      pos += length;
    }
  }
  SyncHexText();
}

void CExtLabelSegment::SetBytes(const uint8_t* bytes, int count) {
  if (!bytes) return;
  if (count < 0) {
    // Reads 18 bytes whatever the length of the text, so the source must hold that many.
    std::memcpy(m_Data.data(), bytes, m_Data.size());
  } else {
    Clear();
    std::memcpy(m_Data.data(), bytes, std::min(static_cast<size_t>(count), m_Data.size()));
  }
  SyncHexText();
}

std::u16string CExtLabelSegment::GetTextW() const {
  if (m_bUcs2) {
    std::u16string text;
    for (size_t k = 0; k < CharacterCount(); ++k) text += CharacterAt(k);
    return text;
  }
  return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(m_Data.data()), ByteLength()));
}

std::string CExtLabelSegment::GetText() const { return Utf8ToCp1252(Utf16ToUtf8(GetTextW())); }

bool CExtLabelSegment::IsFlagged(size_t position) const {
  // The range test runs first and keeps the shift count from going negative; position 0 tests bit
  // 15, position 15 bit 0.
  return position < kExtSegmentBytes && (m_nFlags >> (15 - position) & 1) != 0;
}

void CExtLabelSegment::SetFlag(size_t position, bool on) {
  if (position >= kExtSegmentBytes) return;
  const uint32_t bit = 1u << (15 - position);
  m_nFlags = on ? (m_nFlags | bit) : (m_nFlags & ~bit);
}

}  // namespace vyd::figencoding
