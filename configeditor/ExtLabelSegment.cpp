/*
 * Holds the bytes of one label segment and converts them between hex, UTF-16 text and characters
 * with their offsets. The coding flag decides how the same byte array is read, so it has to be set
 * before data goes in. Each way of filling clears the array first, and the first zero byte or zero
 * character then marks the end, as no length is stored. The flags are separate: new data leaves
 * them unchanged, and they are matched to characters by byte offset.
 */
#include "configeditor/ExtLabelSegment.h"

#include <algorithm>
#include <cstring>

#include "common/Cp1252.h"
#include "common/Hex.h"

namespace vyd::configeditor {
namespace {

// The code points of UTF-16 text; a lone surrogate counts as U+FFFD.
template <class F>
void ForEachCodePoint(std::u16string_view text, F&& f) {
  // The callback ends the walk by returning false. The pair D83D DE00 gives 0x10000 + 0xF400 +
  // 0x200 = 0x1F600.
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (!f(cp)) return;
  }
}

std::u16string_view UpToNul(std::u16string_view text) {
  const size_t nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

// There is no bounds check here: callers keep k below 8. Copying bytes avoids any demand on the
// alignment of the array.
void CExtLabelSegment::PutCharacter(size_t k, char16_t c) { std::memcpy(&m_Data[2 * k], &c, sizeof c); }

char16_t CExtLabelSegment::CharacterAt(size_t k) const {
  char16_t c = 0;
  if (2 * k + 1 < m_Data.size()) std::memcpy(&c, &m_Data[2 * k], sizeof c);
  return c;
}

size_t CExtLabelSegment::CharacterCount() const {
  size_t k = 0;
  while (k < kSegmentCharacters && CharacterAt(k) != 0) ++k;
  return k;
}

size_t CExtLabelSegment::ByteLength() const {
  if (m_bUcs2) return 2 * CharacterCount();
  size_t b = 0;
  while (b < kSegmentBytes && m_Data[b] != 0) ++b;
  return b;
}

// UCS-2 characters are built in two steps through their value, which works in either machine byte
// order: "20AC" first stores 0x2000, then adds 0xAC.
void CExtLabelSegment::SetHexText(std::string_view hex) {
  m_strHex = std::string(hex);
  ClearData();
  const size_t digits = std::min(hex.size() & ~size_t{1}, 2 * kSegmentBytes);
  for (size_t i = 0; i < digits / 2; ++i) {
    const uint8_t byte = HexPairToByte(hex[2 * i], hex[2 * i + 1]);
    if (!m_bUcs2) {
      m_Data[i] = byte;
    } else if (i % 2 == 0) {
      PutCharacter(i / 2, static_cast<char16_t>(byte << 8));
    } else {
      PutCharacter(i / 2, static_cast<char16_t>(CharacterAt(i / 2) | byte));
    }
  }
}

std::string CExtLabelSegment::GetHexText() const {
  std::string hex;
  if (!m_bUcs2) {
    const size_t n = ByteLength();
    return ToHex(m_Data.data(), n, true);
  }
  // A zero first character is still written when the second is not zero: characters 0 and 'A' give
  // "00000041", although GetText returns an empty text for them.
  if (CharacterAt(0) == 0 && CharacterAt(1) == 0) return hex;
  for (size_t k = 0; k < kSegmentCharacters; ++k) {
    const char16_t c = CharacterAt(k);
    if (k > 0 && c == 0) break;
    const uint8_t pair[2] = {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c & 0xFF)};
    hex += ToHex(pair, 2, true);
  }
  return hex;
}

void CExtLabelSegment::SetText(std::u16string_view text, size_t byteCount) {
  ClearData();
  text = UpToNul(text);
  const size_t limit = std::min(byteCount, kSegmentBytes);
  if (m_bUcs2) {
    // An odd limit loses its last byte, as half a character is never stored: 5 bytes take two
    // characters.
    for (size_t k = 0; k < text.size() && 2 * (k + 1) <= limit; ++k) PutCharacter(k, text[k]);
    return;
  }
  std::string bytes;
  ForEachCodePoint(text, [&](char32_t cp) {
    std::string one;
    AppendUtf8(one, cp);
    // Returning false ends the walk, so no shorter character behind the one that did not fit is
    // taken.
    if (bytes.size() + one.size() > limit) return false;
    bytes += one;
    return true;
  });
  std::memcpy(m_Data.data(), bytes.data(), bytes.size());
}

// The cut ignores sequence boundaries. CExtLabel passes at most 16 bytes, so nothing is lost
// there.
void CExtLabelSegment::SetBytes(std::string_view bytes) {
  ClearData();
  const size_t n = std::min(bytes.size(), kSegmentBytes);
  std::memcpy(m_Data.data(), bytes.data(), n);
}

std::u16string CExtLabelSegment::GetText() const {
  if (m_bUcs2) {
    std::u16string text;
    for (size_t k = 0, n = CharacterCount(); k < n; ++k) text += CharacterAt(k);
    return text;
  }
  return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(m_Data.data()), ByteLength()));
}

// Byte and text offsets drift apart in UTF-8: an 'a' behind U+1F600 is at byte 4 but at code unit
// 2. DecodeUtf8 moves pos on, so the start is saved before the call.
std::vector<SegmentCharacter> CExtLabelSegment::Characters() const {
  std::vector<SegmentCharacter> characters;
  if (m_bUcs2) {
    for (size_t k = 0, n = CharacterCount(); k < n; ++k) characters.push_back({2 * k, k, 1, true});
    return characters;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(m_Data.data()), ByteLength());
  size_t pos = 0;
  size_t text = 0;
  while (pos < bytes.size()) {
    const size_t start = pos;
    const char32_t cp = DecodeUtf8(bytes, pos);
    const size_t units = cp >= 0x10000 ? 2 : 1;
    characters.push_back({start, text, units, IsUtf8LeadByte(static_cast<uint8_t>(bytes[start]))});
    text += units;
  }
  return characters;
}

bool CExtLabelSegment::IsShortChar(size_t byteOffset) const {
  return byteOffset < kSegmentBytes && (m_dwFlags >> (15 - byteOffset) & 1u) != 0;
}

void CExtLabelSegment::SetShortChar(size_t byteOffset, bool on) {
  if (byteOffset >= kSegmentBytes) return;
  const uint32_t bit = uint32_t{1} << (15 - byteOffset);
  m_dwFlags = on ? (m_dwFlags | bit) : (m_dwFlags & ~bit);
}

// Flags are looked up by byte, not by character number. With 0xA000, the UTF-8 text "abc" gives
// "ac" (bytes 0 and 2), while in UCS-2 it gives "ab".
std::u16string CExtLabelSegment::GetShortText() const {
  if (m_bUcs2) {
    std::u16string text;
    for (size_t k = 0, n = CharacterCount(); k < n; ++k)
      if (IsShortChar(2 * k)) text += CharacterAt(k);
    return text;
  }
  const size_t n = ByteLength();
  std::string bytes;
  for (size_t b = 0; b < n; ++b) {
    if (!IsUtf8LeadByte(m_Data[b]) || !IsShortChar(b)) continue;
    // A sequence running past the end of the data is clipped, so no bytes behind the text are
    // read.
    const size_t end = std::min(n, b + Utf8SequenceLength(m_Data[b]));
    bytes.append(reinterpret_cast<const char*>(&m_Data[b]), end - b);
  }
  return Utf8ToUtf16(bytes);
}

}  // namespace vyd::configeditor
