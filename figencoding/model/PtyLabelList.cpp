/*
 * Keeps labels under coarse or fine codes; AddFromFigText decodes FIG 1/2 records and hands them
 * to SetEntry, which uses Find to choose between changing an entry and appending one.
 */
#include "figencoding/model/PtyLabelList.h"

#include "figencoding/model/LabelledValue.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {
CPtyLabelEntry* CPtyLabelList::Find(int coarseCode, int fineCode) const {
  if (fineCode == -1)
    return FindFirst(
        [&](const CPtyLabelEntry& e) { return e.m_nFineCode == -1 && e.m_nCoarseCode == coarseCode; });
  return FindFirst([&](const CPtyLabelEntry& e) { return e.m_nFineCode == fineCode; });
}

// Find ignores the coarse code when a fine code is given, so setting (5, 20) with keep 0 over an
// entry (3, 20) changes that entry's coarse code to 5 and adds no second one.
CPtyLabelEntry* CPtyLabelList::SetEntry(int coarseCode, int fineCode, std::string_view label, int keep) {
  auto set = [&](CPtyLabelEntry& e) {
    e.m_nCoarseCode = coarseCode;
    e.m_nFineCode = fineCode;
    e.m_strLabel = ToLabel16(label);
  };
  CPtyLabelEntry* entry = Find(coarseCode, fineCode);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

int CPtyLabelList::AddFromFigText(std::string_view text) {
  if (text.empty()) return 1;
  return ForEachFigfileRecord(text, [&](std::string_view record) {
    const auto header = ScanHex(RecordCharacters(record, 0, 4), 4);
    if (!header) return 1;
    if (FigRecordKey(*header) != 102) return 0;
    const auto flags = ScanHex(RecordCharacters(record, 4, 2), 2);
    if (!flags) return 1;
    // 4A gives coarse code 10 with bit 6 set, so a fine code follows and the label starts at 10;
    // 0A gives coarse code 10, fine code -1 and a label at 8.
    const int coarse = static_cast<int>(*flags & 0x3F);
    int fine = -1;
    size_t labelAt = 8;
    if (*flags & 0x40) {
      const auto f = ScanHex(RecordCharacters(record, 6, 2), 2);
      if (!f) return 1;
      fine = static_cast<int>(*f);
      labelAt = 10;
    }
    std::string label;
    HexToPrintable(RecordCharacters(record, labelAt, 32), label);
    SetEntry(coarse, fine, label, 0);
    return 0;
  });
}

}  // namespace vyd::figencoding
