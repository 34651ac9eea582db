/*
 * Writes the text lines for FIG items and reads keys and sequence numbers back out of them. The
 * readers rely on the exact columns the writers produce, so a format string and its reader must
 * change together. In the FIG list, header and item lines share their first five characters, the
 * key, and differ at column 6.
 */
#include "figencoding/ui/FigLines.h"

#include <cctype>

#include "common/Format.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/FigItem.h"

namespace vyd::figencoding {

namespace {

constexpr size_t kListSequenceColumn = 6;

// A decimal number from pos (blanks before it skipped, a sign taken), as "%d" reads one.
std::optional<int> ReadNumber(std::string_view text, size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  long value = 0;
  size_t digits = 0;
  // Stopping at nine digits keeps the value within an int; further digits stay unread.
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && digits < 9) {
    value = value * 10 + (text[pos++] - '0');
    ++digits;
  }
  // No digits, as after a lone sign, gives no value, which keeps it distinct from a real 0.
  if (digits == 0) return std::nullopt;
  return static_cast<int>(negative ? -value : value);
}

// A number of at most width characters (blanks before it count), as "%02d" reads one.
std::optional<int> ReadField(std::string_view text, size_t pos, size_t width) {
  // substr throws when pos lies beyond the end.
  if (pos >= text.size()) return std::nullopt;
  return ReadNumber(text.substr(pos, width), 0);
}

std::string Description(const CFigItem& item, const CEnsembleData* data) {
  std::string text;
  DescribeFigItem(text, data, &item);
  return text;
}

}  // namespace

std::optional<std::string> BrowserItemLine(const CFigItem& item, const CEnsembleData* data) {
  switch (item.GetContinuation()) {
    case 2:
      return std::nullopt;
    case 1:
      return Format("%02d: %s", item.GetSequence(), Description(item, data).c_str());
    default:
      return Format("%02d", item.GetSequence());
  }
}

std::string FigListHeaderLine(int key, std::string_view name) {
  // Key 100 gives " 1/00 --------", with the first dash at column 6; a type of two digits would
  // shift that column.
  return Format(" %01d/%02d --------\t%s", key / 100, key % 100, std::string(name).c_str());
}

std::optional<std::string> FigListItemLine(int key, const CFigItem& item, const CEnsembleData* data) {
  switch (item.GetContinuation()) {
    case 2:
      return std::nullopt;
    case 1:
      // The tab at column 5 puts the sequence at column 6, where a header has its dash; a negative
      // sequence would therefore pass for a header.
      return Format(" %01d/%02d\t%02d: %s\t%s", key / 100, key % 100, item.GetSequence(),
                    Description(item, data).c_str(), item.Text());
    default:
      return Format(" %01d/%02d\t%02d\t%s", key / 100, key % 100, item.GetSequence(), item.Text());
  }
}

std::optional<int> ReadBrowserSequence(std::string_view line) { return ReadNumber(line, 0); }

std::optional<int> ReadFigListKey(std::string_view line) {
  // "%02d%*c%02d" on the first five characters
  const std::string_view head = line.substr(0, 5);
  size_t pos = 0;
  while (pos < head.size() && head[pos] == ' ') ++pos;
  size_t end = pos;
  while (end < head.size() && end - pos < 2 && std::isdigit(static_cast<unsigned char>(head[end]))) ++end;
  // With " 1/19", pos is 1 and end is 2, so the type is 1; the extension is read from column 3 as
  // 19, giving 119. The separator between them is skipped unchecked.
  const std::optional<int> type = ReadField(head, pos, end - pos);
  if (!type || end >= head.size()) return std::nullopt;
  const std::optional<int> extension = ReadField(head, end + 1, 2);
  if (!extension) return std::nullopt;
  return *type * 100 + *extension;
}

bool IsFigListItemLine(std::string_view line) {
  return line.size() > kListSequenceColumn && line[kListSequenceColumn] != '-';
}

std::optional<int> ReadFigListSequence(std::string_view line) {
  if (line.size() <= kListSequenceColumn) return std::nullopt;
  // On a header the first dash is taken as a sign and the second is no digit, so the result is
  // empty.
  return ReadNumber(line, kListSequenceColumn);
}

}  // namespace vyd::figencoding
