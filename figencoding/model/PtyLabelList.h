#pragma once
// The programme type labels of the ensemble global data (FIG 1/2 records): a label for a
// coarse code (fine code -1) or for a fine code. The FIG 0/17 dialog offers them in its
// coarse-code and fine-code combos.
#include <string>
#include <string_view>

#include "figencoding/model/OwnedList.h"
#include "figencoding/model/TextHelpers.h"

namespace vyd::figencoding {

class CPtyLabelEntry {
 public:
  int GetCoarseCode() const { return m_nCoarseCode; }
  int GetFineCode() const { return m_nFineCode; }
  std::string GetLabel() const { return m_strLabel; }

 private:
  friend class CPtyLabelList;
  int m_nCoarseCode = 0;  // 6 bits
  int m_nFineCode = -1;   // 0..255, -1 for a coarse-code label
  std::string m_strLabel = std::string(kLabelLength, ' ');
};

class CPtyLabelList : public COwnedList<CPtyLabelEntry> {
 public:
  // Fine code -1: the first coarse-code label of that coarse code. Any other fine code:
  // the first entry of that fine code, whatever its coarse code.
  CPtyLabelEntry* Find(int coarseCode, int fineCode) const;
  CPtyLabelEntry* SetEntry(int coarseCode, int fineCode, std::string_view label, int keep);
  // Takes the FIG 1/2 records of a FIG file text ("FIGFILE REC <hex>;" ...): header word
  // (4 digits), then the byte with the coarse code (bits 5-0) and, when bit 6 is set, the
  // fine code byte; the label is the 32 hex digits from character 10 with a fine code, else
  // from character 8, each pair shown as its printable character or a blank. Other records
  // are passed over. 1 for an empty text or when a record cannot be read (a keyword
  // without ";" behind it included); what was taken before stays. Else 0.
  int AddFromFigText(std::string_view text);
};

}  // namespace vyd::figencoding
