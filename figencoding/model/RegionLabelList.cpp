/*
 * Collects region labels from FIG records: AddFromFigText passes records to AddFromFig, which
 * decodes the region and stores it through SetEntry under its upper and lower part.
 */
#include "figencoding/model/RegionLabelList.h"

#include "figencoding/model/LabelledValue.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {
CRegionLabelEntry* CRegionLabelList::Find(int upperPart, int lowerPart) const {
  return FindFirst(
      [&](const CRegionLabelEntry& e) { return e.m_nUpperPart == upperPart && e.m_nLowerPart == lowerPart; });
}

CRegionLabelEntry* CRegionLabelList::SetEntry(int upperPart, int lowerPart, std::string_view label,
                                              int keep) {
  auto set = [&](CRegionLabelEntry& e) {
    e.m_nUpperPart = upperPart;
    e.m_nLowerPart = lowerPart;
    e.m_strLabel = ToLabel16(label);
  };
  CRegionLabelEntry* entry = Find(upperPart, lowerPart);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

// Both branches pass keep 0, so the last record wins: a FIG 0/11 record for upper part 0 blanks a
// label that an earlier FIG 1/3 record gave the same lower part.
int CRegionLabelList::AddFromFig(std::string_view record) {
  const auto header = ScanHex(RecordCharacters(record, 0, 4), 4);
  if (!header) return 1;
  const int key = FigRecordKey(*header);
  if (key == 11) {
    const auto region = ScanHex(RecordCharacters(record, 5, 3), 3);
    if (!region) return 1;
    // Digits 0C5 give upper part 3 and lower part 5 (3 * 64 + 5 = 197); the mask 0x1F drops bit
    // 11.
    SetEntry(static_cast<int>((*region >> 6) & 0x1F), static_cast<int>(*region & 0x3F), "", 0);
  } else if (key == 103) {
    const auto byte = ScanHex(RecordCharacters(record, 4, 2), 2);
    if (!byte) return 1;
    std::string label;
    HexToPrintable(RecordCharacters(record, 6, 32), label);
    SetEntry(0, static_cast<int>(*byte & 0x3F), label, 0);
  }
  return 0;
}

int CRegionLabelList::AddFromFigText(std::string_view text) {
  if (text.empty()) return 1;
  return ForEachFigfileRecord(text, [&](std::string_view record) { return AddFromFig(record); });
}

}  // namespace vyd::figencoding
