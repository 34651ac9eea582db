/*
 * Small string routines that trim, split, pad and cut text, turn hex pairs into characters and
 * read lines from a file. They hold no state; the label and printable-text conversions are built
 * on the padding and byte-parsing routines here.
 */
#include "figencoding/model/TextHelpers.h"

#include <algorithm>

#include "common/Hex.h"

namespace vyd::figencoding {
namespace {

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string& TrimLeadingBlanks(std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  return text;
}

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!IsWhite(c)) return false;
  return true;
}

std::string GetWord(std::string_view text, int n) {
  size_t p = 0;
  while (p < text.size() && IsWhite(text[p])) ++p;
  for (int i = 0; p < text.size(); ++i) {
    // Words end at a blank, so a tab inside the text stays part of its word; a negative n matches
    // nothing and gives an empty result.
    const size_t end = std::min(text.find(' ', p), text.size());
    if (i == n) return std::string(text.substr(p, end - p));
    p = end;
    while (p < text.size() && text[p] == ' ') ++p;
  }
  return {};
}

int SplitAt(std::string& first, std::string& rest, char separator) {
  const size_t at = rest.find(separator);
  if (at == std::string::npos) {
    first = rest;
    return 1;
  }
  first = rest.substr(0, at);
  // The separator itself goes too: "a,b,c" cut at ',' leaves "a" and "b,c".
  rest.erase(0, at + 1);
  return 0;
}

void PadRight(std::string& text, size_t width, char fill) {
  if (text.size() < width) text.append(width - text.size(), fill);
}

void PadLeft(std::string& text, size_t width, char fill) {
  if (text.size() < width) text.insert(0, width - text.size(), fill);
}

std::string SubString(std::string_view text, int from, int to) {
  if (text.empty()) return {};
  if (from < 0) from = 0;
  // The text is not empty here, so last is at least 0; "abcd" with 1 and 9 gives "bcd".
  const int last = static_cast<int>(text.size()) - 1;
  if (to > last) to = last;
  if (from > to) return {};
  return std::string(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1)));
}

int ParseHexByte(std::string_view twoCharacters) {
  if (twoCharacters.size() < 2) return -1;
  const int high = HexDigitValue(twoCharacters[0]);
  const int low = HexDigitValue(twoCharacters[1]);
  if (high < 0 || low < 0) return -1;
  return high * 16 + low;
}

void HexToPrintable(std::string_view hex, std::string& out) {
  out.clear();
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int byte = ParseHexByte(hex.substr(i, 2));
    out += byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : ' ';
  }
}

bool ReadLine(std::FILE* file, std::string& line) {
  line.clear();
  if (!file) return false;
  // An int keeps EOF apart from a byte of 0xFF, which a char could not.
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // A lone line end also sets the flag, so an empty line is told apart from the end of the file.
  if (!any) return false;
  // A CR is dropped when an LF ended the line; at the end of the file it stays.
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string ToLabel16(std::string_view text) {
  std::string label(text.substr(0, kLabelLength));
  PadRight(label, kLabelLength);
  return label;
}

}  // namespace vyd::figencoding
