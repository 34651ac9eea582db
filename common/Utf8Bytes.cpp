#include "common/Utf8Bytes.h"

#include "common/Cp1252.h"
#include "common/Hex.h"

namespace vyd {

bool IsUtf8LeadByte(uint8_t byte) { return byte < 0x80 || (byte & 0xC0) == 0xC0; }

size_t Utf8SequenceLength(uint8_t byte) {
  if (byte < 0x80) return 1;
  if ((byte & 0xC0) == 0x80) return 0;
  if ((byte & 0xE0) == 0xC0) return 2;
  if ((byte & 0xF0) == 0xE0) return 3;
  if ((byte & 0xF8) == 0xF0) return 4;
  if ((byte & 0xFC) == 0xF8) return 5;
  if ((byte & 0xFE) == 0xFC) return 6;
  return byte == 0xFE ? 7 : 8;
}

uint8_t HexPairToByte(char high, char low) {
  const int h = HexDigitValue(high);
  const int l = HexDigitValue(low);
  return static_cast<uint8_t>((h < 0 ? 0 : h) << 4 | (l < 0 ? 0 : l));
}

bool IsValidUtf8(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t start = pos;
    const char32_t cp = DecodeUtf8(bytes, pos);
    // DecodeUtf8 gives U+FFFD for a malformed sequence and moves on by one byte; a U+FFFD
    // written out takes its three bytes.
    if (cp == 0xFFFD && pos - start != 3) return false;
  }
  return true;
}

}  // namespace vyd
