#pragma once
// The linkage sets that the service-provider profile allows: (linkage set number, link
// type) pairs, entered after a profile is loaded in the order link type 0 to 3, each with
// ascending LSN, and offered by the service linking dialog (FIG 0/6). Link types: 0
// International Hard, 1 International Soft, 2 National Hard, 3 National Soft.
#include "figencoding/model/OwnedList.h"

namespace vyd::figencoding {

class CLinkageSetEntry {
 public:
  int GetLsn() const { return m_nLsn; }
  int GetLinkType() const { return m_nLinkType; }
  void SetLsn(int value) { m_nLsn = value; }
  void SetLinkType(int value) { m_nLinkType = value; }
  // -1, 0 or 1 by link type first, then LSN.
  int Compare(const CLinkageSetEntry& other) const;

 private:
  int m_nLsn = 0;       // 12 significant bits
  int m_nLinkType = 0;  // 0..3
};

class CLinkageSetList : public COwnedList<CLinkageSetEntry> {
 public:
  ~CLinkageSetList() override { RemoveAll(); }
  CLinkageSetEntry* Find(int lsn, int linkType) const;
  // The entry of (lsn AND 0xFFF, link type), appended when there is none. Null for a link
  // type outside 0 to 3 or on a memory shortage.
  CLinkageSetEntry* SetEntry(int lsn, int linkType, int keep);
};

}  // namespace vyd::figencoding
