/*
 * Lists services and turns them into combo lines and back. FillCombo ends each service line with
 * the SId text, and GetSelected reads that text again instead of using the line number, so both
 * must agree on the line's form. The digit count carries the long-SId flag, which works because
 * FormatSId pads with zeros.
 */
#include "figencoding/model/ServiceList.h"

#include "common/Format.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {

void CServiceEntry::SetLabel(std::string_view label) {
  m_strLabel = std::string(label.substr(0, kServiceLabelLength));
}

void CServiceEntry::FormatSId(std::string& text) const {
  text = m_nLongSId ? Format("%08lx", static_cast<unsigned long>(m_nSId))
                    : Format("%04lx", static_cast<unsigned long>(m_nSId));
}

// 0xD123 with flag 0 gives country 0xD; 0xE1D01234 with flag 1 gives 0xD too, with ECC 0xE1 and
// reference 0x01234.
int CServiceEntry::GetCountryId() const {
  return static_cast<int>(m_nLongSId ? (m_nSId >> 20) & 0xF : (m_nSId >> 12) & 0xF);
}

int CServiceEntry::GetServiceReference() const {
  return static_cast<int>(m_nLongSId ? m_nSId & 0xFFFFF : m_nSId & 0xFFF);
}

int CServiceEntry::GetEcc() const {
  return m_nLongSId ? static_cast<int>((m_nSId >> 24) & 0xFF) : -1;
}

CServiceEntry* CServiceList::Add(uint32_t sid, int longSId, std::string_view label) {
  // The cut keeps a 16-bit SId within the four digits that GetSelected takes as flag 0.
  if (longSId == 0)
    sid &= 0xFFFFu;
  else if (longSId != 1)
    return nullptr;
  return AppendNew([&](CServiceEntry& e) {
    e.m_nSId = sid;
    e.m_nLongSId = longSId;
    e.SetLabel(label);
  });
}

CServiceEntry* CServiceList::Find(uint32_t sid, int longSId) const {
  return FindFirst([&](const CServiceEntry& e) { return e.m_nSId == sid && e.m_nLongSId == longSId; });
}

CServiceEntry* CServiceList::FindText(std::string_view text, int longSId) const {
  const auto sid = ScanHex(text);
  return sid ? Find(*sid, longSId) : nullptr;
}

int CServiceList::FillCombo(IComboPort& combo) const {
  combo.ResetContent();
  combo.AddString(kServiceNotDefinedLine);
  for (const CServiceEntry& e : *this) {
    std::string sid;
    e.FormatSId(sid);
    const std::string label = e.m_strLabel.empty() ? std::string(21, ' ') : e.m_strLabel;
    combo.AddString(label + "   (" + sid + ")");
  }
  return IsEmpty() ? 1 : 0;
}

CServiceEntry* CServiceList::GetSelected(const IComboPort& combo) const {
  const int sel = combo.GetCurSel();
  if (sel <= 0) return nullptr;
  const std::string line = combo.GetLBText(sel);
  // The last parentheses are taken because a label may hold some itself: "Radio (2)   (d123)"
  // gives "d123", four digits, so flag 0.
  const size_t open = line.rfind('(');
  const size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return nullptr;
  const std::string_view sidText = std::string_view(line).substr(open + 1, close - open - 1);
  const auto sid = ScanHex(sidText);
  if (!sid) return nullptr;
  return Find(*sid, sidText.size() == 4 ? 0 : 1);
}

}  // namespace vyd::figencoding
