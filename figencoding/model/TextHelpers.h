#pragma once
// The small text helpers that the FIG coders, the list readers and the dialogs of the
// FIG-encoding program share. Texts are byte strings; "blank" is the space character,
// "white space" also tab, CR, LF, VT and FF.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vyd::figencoding {

// Removes the leading blanks in place; a text of blanks only becomes empty.
std::string& TrimLeadingBlanks(std::string& text);
// True when the text is empty or holds white space only.
bool IsBlank(std::string_view text);
// The n-th word (from 0) of the text after its leading white space; words are separated
// by one or more blanks. Empty when there is no such word.
std::string GetWord(std::string_view text, int n);
// Cuts `rest` at its first `separator`: `first` gets the text before it and `rest` keeps
// the text after it; 0. When the separator is absent, `first` gets the whole text, `rest`
// stays as it is, and the result is 1.
int SplitAt(std::string& first, std::string& rest, char separator);
// Append (PadRight) or put in front (PadLeft) copies of the character until the text is
// `width` characters long; a text of that length or longer stays as it is.
void PadRight(std::string& text, size_t width, char fill = ' ');
void PadLeft(std::string& text, size_t width, char fill = ' ');
// The characters from index `from` to index `to` inclusive, `to` clipped to the last
// character; empty when `from` lies beyond `to` or the end.
std::string SubString(std::string_view text, int from, int to);
// One character per hex byte of the text: the byte itself when it is printable (0x20 to
// 0x7E), a blank for any other byte and for a pair that is not two hex digits; an odd
// last character is ignored.
void HexToPrintable(std::string_view hex, std::string& out);
// The value of two hex digits (either case), -1 when they are not.
int ParseHexByte(std::string_view twoCharacters);
// One whole line of the file without its line end (LF or CR LF), however long it is;
// false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line);

// A label or name of the id lists: the first 16 characters of the text, blanks appended
// up to 16.
inline constexpr size_t kLabelLength = 16;
std::string ToLabel16(std::string_view text);

}  // namespace vyd::figencoding
