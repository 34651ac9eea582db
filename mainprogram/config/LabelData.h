#pragma once
#include <string>
#include <vector>

#include "mainprogram/config/BaseData.h"

namespace vyd::mainprogram {

// One label line of a [LABEL] section, kept as text. The configuration editor writes it;
// the main program reads only the name of the FIG file that carries the label: column 47
// holds 'S' (service) or 'C' (component), and the last word is the FIG file name, after
// column 50 on service lines and after column 52 on component lines.
class CLabelData : public CBaseData {
 public:
  // Stores the text without leading and trailing blanks; TRUE.
  bool SetText(const std::string& text);
  std::string GetText() const { return m_Text; }
  // TRUE and the FIG file name of the line, or FALSE and an empty name.
  bool GetLabelName(std::string& name) const;
  // Replaces the last word of the line by the name.
  void SetLabelName(const std::string& name);

 private:
  std::string m_Text;
};

using CLabelList = std::vector<CLabelData>;

}  // namespace vyd::mainprogram
