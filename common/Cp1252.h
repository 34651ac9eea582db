#pragma once
// Windows-1252, the code page of every text of the station that is not a DAB label.
// Texts stay byte strings inside the system; they become Unicode only at the Qt
// boundary (see common/QtText.h).
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd {

// The Unicode code point of one Windows-1252 byte. The five bytes that the code page
// leaves undefined map to the C1 controls of the same value, so every byte survives a
// round trip.
char32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or -1 when the code page has none.
int UnicodeToCp1252(char32_t cp);

std::string Cp1252ToUtf8(std::string_view text);
// Code points without a Windows-1252 byte, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view text);

// UTF-8 and UTF-16 (host order), for the UCS-2 label coding and the D-Bus boundary.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Decodes one code point from UTF-8 at pos; advances pos. Malformed input gives
// U+FFFD and advances by one byte.
char32_t DecodeUtf8(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

// Upper and lower case of Windows-1252 text, letter by letter as the Windows character
// functions map it: a-z, the accented letters of 0xE0-0xFE (not 0xF7), and the pairs
// š/Š, œ/Œ, ž/Ž, ÿ/Ÿ; ß and µ have no other case and stay.
char ToUpperCp1252(char c);
char ToLowerCp1252(char c);
std::string ToUpperCp1252(std::string_view text);
std::string ToLowerCp1252(std::string_view text);

}  // namespace vyd
