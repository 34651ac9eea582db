/*
 * Finds and replaces the FIG file name in a label line. Columns are counted from 0 in the trimmed
 * line that SetText stores, so the type letter must stand at index 47 after trimming.
 */
#include "mainprogram/config/LabelData.h"

#include "common/StringUtil.h"

namespace vyd::mainprogram {

bool CLabelData::SetText(const std::string& text) {
  m_Text = std::string(Trim(text));
  return true;
}

bool CLabelData::GetLabelName(std::string& name) const {
  name.clear();
  if (m_Text.size() <= 48) return false;
  size_t from = 0;
  if (m_Text[47] == 'C') {
    if (m_Text.size() <= 52) return false;
    from = 52;
  } else if (m_Text[47] == 'S') {
    if (m_Text.size() <= 50) return false;
    from = 50;
  } else {
    return false;
  }
  std::string found(Trim(std::string_view(m_Text).substr(from)));
  // A lone P or D at the end is not taken as a file name.
  if (found.empty() || found == "P" || found == "D") return false;
  name = found;
  return true;
}

void CLabelData::SetLabelName(const std::string& name) {
  std::string line(Trim(m_Text));
  const size_t blank = line.rfind(' ');
  // A line of a single word has no last word to replace and stays unchanged.
  if (blank == std::string::npos || blank == 0) return;
  m_Text = line.substr(0, blank) + " " + name;
}

}  // namespace vyd::mainprogram
