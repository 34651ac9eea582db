#pragma once
// Small checks shared by the family parsers.
#include <algorithm>
#include <array>
#include <string_view>

#include "sti/quenlor/MessageWords.h"

namespace vyd::sti {

// Configuration, FIG-file and stored names: at most 16 characters.
inline constexpr size_t kMaxNameLength = 16;
inline bool NameFits(std::string_view name) { return name.size() <= kMaxNameLength; }

template <size_t N>
bool OneOf(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// The first word of a stored message.
inline std::string_view FirstWord(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsWordSpace(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && !IsWordSpace(text[end])) ++end;
  return text.substr(start, end - start);
}

}  // namespace vyd::sti
