/*
 * Keeps labels by SId and long-SId flag, fed from settings defaults and configuration lines. Both
 * feeders go through SetLabel, which looks for the pair and appends or overwrites; they differ in
 * whether an existing label survives.
 */
#include "figencoding/model/ServiceLabelList.h"

#include "figencoding/model/LabelledValue.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {

CServiceLabelEntry* CServiceLabelList::Find(uint32_t sid, int longSId) const {
  return FindFirst([&](const CServiceLabelEntry& e) { return e.m_nSId == sid && e.m_nLongSId == longSId; });
}

CServiceLabelEntry* CServiceLabelList::SetLabel(uint32_t sid, int longSId, std::string_view label, int keep) {
  // The SId is cut before the lookup, so 0x1234ABCD with flag 0 meets the entry stored as 0xABCD.
  if (longSId == 0)
    sid &= 0xFFFFu;
  else if (longSId != 1)
    return nullptr;
  auto set = [&](CServiceLabelEntry& e) {
    e.m_nSId = sid;
    e.m_nLongSId = longSId;
    e.m_strLabel = ToLabel16(label);
  };
  CServiceLabelEntry* entry = Find(sid, longSId);
  if (!entry) return AppendNew(set);
  if (keep == 0) set(*entry);
  return entry;
}

int CServiceLabelList::LoadFromIni(const std::filesystem::path& settingsPath, int otherEnsemble) {
  ForEachLocalDefault(settingsPath, otherEnsemble ? "OE_Service%02d" : "Service%02d", 100,
                      [&](const std::string& value) {
                        const LabelledValue v = ScanLabelledValue(value, {{'x', 8}, {'d', 1}});
                        // With keep 1 a label already listed wins over the default, and of two
                        // defaults for one service the first stays.
                        SetLabel(v.fields[0], static_cast<int>(v.fields[1]), v.label, 1);
                      });
  return 0;
}

int CServiceLabelList::AddFromServiceDef(std::string_view line) {
  if (line.empty()) return 1;
  TextScanner scan(line);
  if (!scan.Literal("SERVICE DEF ")) return 1;
  const auto word = scan.Word(8);
  if (!word) return 1;
  const auto sid = ScanHex(*word);
  if (!sid) return 1;
  // Leading zeros count: "0000F201" is a 32-bit SId, "F201" a 16-bit one.
  SetLabel(*sid, word->size() > 7 ? 1 : 0, "", 0);
  return 0;
}

}  // namespace vyd::figencoding
