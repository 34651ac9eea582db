#pragma once
// The region labels that the FIG dialogs offer: the regions that FIG 0/11 records define
// (with a blank label) and the labels that FIG 1/3 records give (upper part 0, the record
// naming the lower part only). Filled from the profile's ensemble global data, from every
// FIG record that an import brings in or a dialog codes, and by the FIG 1/3 coding.
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CRegionLabelEntry {
 public:
  int GetUpperPart() const { return m_nUpperPart; }
  int GetLowerPart() const { return m_nLowerPart; }
  std::string GetLabel() const { return m_strLabel; }

 private:
  friend class CRegionLabelList;
  int m_nUpperPart = 0;  // 5 bits
  int m_nLowerPart = 0;  // 6 bits
  std::string m_strLabel = std::string(kLabelLength, ' ');
};

class CRegionLabelList : public COwnedList<CRegionLabelEntry> {
 public:
  CRegionLabelEntry* Find(int upperPart, int lowerPart) const;
  CRegionLabelEntry* SetEntry(int upperPart, int lowerPart, std::string_view label, int keep);
  // One FIG record as hex text (without "FIGFILE REC" and ";"). FIG 0/11: the 12 bits of
  // characters 5-7 give the region (upper part bits 10-6, lower part bits 5-0), which gets
  // a blank label (a label it had is replaced). FIG 1/3: the lower part is bits 5-0 of the
  // byte of characters 4-5, the label the 32 hex digits from character 6; it is set for
  // the region of upper part 0. Other records: nothing. 1 when the header or the region
  // does not read, else 0.
  int AddFromFig(std::string_view record);
  // Every "FIGFILE REC" record of a FIG file text through AddFromFig; 1 for an empty text,
  // a keyword without ";" behind it or a record that AddFromFig refuses (what was taken
  // before stays), else 0.
  int AddFromFigText(std::string_view text);
};

}  // namespace vyd::figencoding
