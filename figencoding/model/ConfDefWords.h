#pragma once
// The words of a configuration line ("SUBCHAN DEF ...", "SERVICE DEF ...", "CMPNENT DEF
// ..." of a CONFDEF block): the text behind the line's first 11 characters (the length of
// each keyword), its leading blanks removed, cut at single blanks. A word is the text up
// to the next blank, and the rest goes on behind that one blank; a word that no blank
// follows cannot be taken (it stays in the rest).
#include <string>
#include <string_view>

#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class ConfDefWords {
 public:
  static constexpr size_t kKeywordLength = 11;

  explicit ConfDefWords(std::string_view line)
      : m_strRest(line.size() > kKeywordLength ? line.substr(kKeywordLength) : std::string_view()) {
    TrimLeadingBlanks(m_strRest);
  }
  // The next word; false (and the word empty) when none can be taken.
  bool Take(std::string& word) {
    std::string first;
    if (SplitAt(first, m_strRest, ' ') != 0) {
      word.clear();
      return false;
    }
    word = std::move(first);
    return true;
  }
  bool Skip() {
    std::string word;
    return Take(word);
  }
  const std::string& Rest() const { return m_strRest; }

 private:
  std::string m_strRest;
};

}  // namespace vyd::figencoding
