/*
 * Keeps regions under an 11-bit id and ties them to a combo box through the text of its lines.
 * FillCombo writes both parts of an id at fixed positions, and ReadRegionComboText and
 * GetSelectedRegion cut them out there again, so the line format must change in all three
 * together. An entry without a label can show that of another region through its owning list.
 */
#include "figencoding/model/RegionList.h"

#include "common/Format.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {
namespace {

std::string LineCharacters(const std::string& line, size_t from, size_t count) {
  return from < line.size() ? line.substr(from, count) : std::string();
}

}  // namespace

// Inside a list the upper part does not count: the first labelled entry with the same lower part
// supplies the text, even ahead of the entry's own label. The text stays as it was when none is
// found.
void CRegionEntry::GetLabel(std::string& text) const {
  if (!m_pOwner) {
    if (!m_strLabel.empty()) text = m_strLabel;
    return;
  }
  for (const CRegionEntry& e : *m_pOwner)
    if (e.GetLowerPart() == GetLowerPart() && !e.m_strLabel.empty()) {
      text = e.m_strLabel;
      return;
    }
}

CRegionEntry* CRegionList::Find(int regionId) const {
  return FindFirst([&](const CRegionEntry& e) { return (e.m_nRegionId & 0x7FF) == (regionId & 0x7FF); });
}

// Upper 03 and lower 05 give 3 * 64 + 5 = 197; with no upper text the lower text is taken as the
// whole id.
CRegionEntry* CRegionList::FindText(std::string_view upperText, std::string_view lowerText) const {
  const auto lower = ScanHex(lowerText);
  if (!lower) return nullptr;
  if (upperText.empty()) return Find(static_cast<int>(*lower));
  const auto upper = ScanHex(upperText);
  if (!upper) return nullptr;
  return Find(static_cast<int>(*lower + *upper * 64));
}

CRegionEntry* CRegionList::Update(int regionId, int kind, std::string_view label, int mode) {
  CRegionEntry* entry = Find(regionId);
  switch (mode) {
    case kRegionAddOrUpdate:
      if (entry) {
        // An empty label clears the stored one, while a non-empty label only fills an empty one;
        // the kind of an existing entry stays.
        if (label.empty())
          entry->m_strLabel.clear();
        else if (entry->m_strLabel.empty())
          entry->m_strLabel = std::string(label);
        return entry;
      }
      return AppendNew([&](CRegionEntry& e) {
        e.m_nRegionId = regionId;
        e.m_nKind = kind;
        e.m_strLabel = std::string(label);
        e.m_pOwner = this;
      });
    case kRegionRemove:
      if (entry) Delete(entry);
      return nullptr;
    default:
      return entry;
  }
}

int CRegionList::FillCombo(IComboPort& combo) const {
  combo.ResetContent();
  combo.AddString(kNoRegionLabelLine);
  if (IsEmpty()) {
    combo.SetCurSel(kComboNone);
    return 1;
  }
  for (const CRegionEntry& e : *this) {
    std::string line =
        Format("%02lx / %02lx", static_cast<long>(e.GetUpperPart()), static_cast<long>(e.GetLowerPart()));
    std::string label = e.m_strLabel;
    if (label.empty()) e.GetLabel(label);
    if (!label.empty()) line += "  '" + label + "'";
    combo.AddString(line);
  }
  combo.SetCurSel(0);
  return 0;
}

int CRegionList::GetSelectedRegion(IComboPort& combo, std::string_view upperText,
                                   std::string_view lowerText) const {
  const CRegionEntry* wanted = FindText(upperText, lowerText);
  if (!wanted) {
    combo.SetCurSel(0);
    return 1;
  }
  const int count = combo.GetCount();
  for (int i = 0; i < count; ++i) {
    const std::string line = combo.GetLBText(i);
    if (FindText(LineCharacters(line, 0, 2), LineCharacters(line, 5, 2)) == wanted) {
      combo.SetCurSel(i);
      return 0;
    }
  }
  // The region is in the list but not in the combo, as when it was added after the last FillCombo;
  // the selection stays.
  return 1;
}

int ReadRegionComboText(const IComboPort& combo, std::string& upperText, std::string& lowerText) {
  const int sel = combo.GetCurSel();
  if (sel <= 0) return 1;
  const std::string line = combo.GetLBText(sel);
  upperText = LineCharacters(line, 0, 2);
  lowerText = LineCharacters(line, 5, 2);
  return 0;
}

}  // namespace vyd::figencoding
