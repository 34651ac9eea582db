/*
 * Splits a stream list line at blanks and reads the words in a fixed field order, stopping at the
 * first bad one. The fields after that point stay 0, and the returned count tells the caller how
 * far the line was good.
 */
#include "configeditor/StreamListLine.h"

#include <optional>
#include <vector>

#include "common/Hex.h"

namespace vyd::configeditor {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The words are views into the line, so they must not outlive its characters.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    if (pos > start) words.push_back(line.substr(start, pos - start));
  }
  return words;
}

std::optional<uint32_t> HexField(std::string_view word) {
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.remove_prefix(2);
  const auto value = ParseHex(word, 8);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

}  // namespace

size_t ReadStreamListLine(std::string_view line, StreamListLine* out) {
  *out = StreamListLine{};
  const std::vector<std::string_view> words = Words(line);
  if (words.empty()) return 0;
  out->name = std::string(words[0].substr(0, kStreamNameLength));
  uint32_t* const fields[] = {&out->stid,   &out->previousStid, &out->streamClass, &out->subtype, &out->rateValue,
                              &out->bpsMax, &out->bpsAve,       &out->lsf,         &out->changeFlags, &out->dabPlus};
  size_t count = 1;
  for (size_t i = 0; i < std::size(fields) && 1 + i < words.size(); ++i) {
    const auto value = HexField(words[1 + i]);
    // Fields 0 and 1 are the two STIDs; a larger value ends the reading there, with the fields
    // before it kept.
    if (!value || (i < 2 && *value > 0xFFFF)) break;
    *fields[i] = *value;
    ++count;
  }
  // Nine fields are the name and eight numbers, so the last number landed in lsf and is moved to
  // the change flags. This also happens when a tenth word is present but bad, as the count is then
  // 9 too.
  if (count == 9) {
    out->changeFlags = out->lsf;
    out->lsf = 0;
  }
  return count;
}

}  // namespace vyd::configeditor
