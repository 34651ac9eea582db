#pragma once
// The regions that the FIGs of the library define or name, kept in step with the library
// by the FIG coding dispatcher. A region id is upper part (5 bits) x 64 + lower part (6
// bits). Kind 1 entries hold a full region id (FIG 0/11, 0/21, 0/23); kind 0 entries hold
// the lower part only (FIG 0/19, 0/26, 0/28 and the region labels of FIG 1/3), so a label
// for lower part n meets the region 00/n as the same entry, and regions of other upper
// parts find it through CRegionEntry::GetLabel.
#include <string>
#include <string_view>

#include "figencoding/model/ComboPort.h"
#include "figencoding/model/OwnedList.h"

namespace vyd::figencoding {

class CRegionList;

inline constexpr const char* kNoRegionLabelLine = "[No Region Label]";

// CRegionList::Update modes.
inline constexpr int kRegionAddOrUpdate = 0;
inline constexpr int kRegionRemove = 1;
inline constexpr int kRegionFind = 2;

class CRegionEntry {
 public:
  int GetRegionId() const { return m_nRegionId; }
  int GetKind() const { return m_nKind; }
  const std::string& GetOwnLabel() const { return m_strLabel; }
  int GetLowerPart() const { return m_nRegionId & 0x3F; }
  int GetUpperPart() const { return (m_nRegionId >> 6) & 0x1F; }
  // The label of the first entry of the list (this one included) with the same lower part
  // and a non-empty label; the text stays as it was when there is none.
  void GetLabel(std::string& text) const;
  const CRegionList* GetOwner() const { return m_pOwner; }

 private:
  friend class CRegionList;
  int m_nRegionId = 0;
  int m_nKind = 0;
  std::string m_strLabel;
  const CRegionList* m_pOwner = nullptr;
};

class CRegionList : public COwnedList<CRegionEntry> {
 public:
  // The first entry whose region id equals the given one in the low 11 bits.
  CRegionEntry* Find(int regionId) const;
  // The lower text read with "%lx"; an empty upper text finds the lower part alone, else
  // lower + upper (read with "%lx") x 64. Null when a text does not read.
  CRegionEntry* FindText(std::string_view upperText, std::string_view lowerText) const;
  // Mode 0: the entry of the region id, appended (id, kind, label) when there is none; an
  // empty label empties a found entry's label, a non-empty one is taken only when the
  // entry has none. Mode 1: the entry is removed (result null). Mode 2 and others: the
  // entry, nothing changed.
  CRegionEntry* Update(int regionId, int kind, std::string_view label, int mode);
  // "[No Region Label]", then per entry "%02lx / %02lx" of upper and lower part and, when
  // it has a label (its own, else GetLabel's), "  '" label "'". Selects line 0 and gives 0;
  // an empty list gives the first line alone, no selection and 1.
  int FillCombo(IComboPort& combo) const;
  // Selects the line of the region the texts give (FindText): the first line whose
  // characters 0-1 and 5-6, as upper and lower text, find the same entry (0). Line 0 and 1
  // when the region is not listed; 1 and the selection unchanged when no line has it.
  int GetSelectedRegion(IComboPort& combo, std::string_view upperText, std::string_view lowerText) const;
};

// Characters 0-1 and 5-6 of the selected line of a region combo as upper and lower text;
// 0. 1 (texts unchanged) when nothing or the first line is selected.
int ReadRegionComboText(const IComboPort& combo, std::string& upperText, std::string& lowerText);

}  // namespace vyd::figencoding
