/*
 * Converts announcement dialog values to FIG hex text and back. Encoding checks the fields in
 * turn, gathers them in a fixed-width text, scans that into numbers, formats the FIGs and hands
 * them to the list helpers; a failed check returns null before anything is stored. Checked texts
 * are written back to the values as they pass, so an early return can leave some of them updated.
 * A long cluster list is spread over several items, which decoding joins again by walking from the
 * first item to the next record.
 */
#include "figencoding/model/coders/AnnouncementCoders.h"

#include <algorithm>
#include <cstdio>

#include "common/Format.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/coders/CoderText.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::First;

// ---- FIG 0/18 --------------------------------------------------------------------------

CFigList* CAnnouncementSupportCoder::Encode(CAnnouncementSupportValues& v) {
  std::string country = First(v.m_strCountryCombo, 1), reference = v.m_strServiceRef;
  if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
  if (!Check(reference, 3, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
  v.m_strServiceRef = reference;
  const std::string sidText = country + reference;
  if (m_pContext && m_pContext->GetEnsembleData()) {
    const CServiceList* services = m_pContext->GetEnsembleData()->GetServiceList();
    // The lookup is skipped when there is no ensemble data or its service list is empty, so an
    // announcement can be encoded before any service is defined.
    if (services && services->GetCount() > 0 && !services->FindText(sidText, 0)) {
      Show("Service Id '" + sidText + "' is not defined");
      return nullptr;
    }
  }
  std::string asu = v.m_strAsuFlags;
  if (!Check(asu, 4, 0xFFFF, 1, 'x', "Asu Flags")) return nullptr;
  v.m_strAsuFlags = asu;
  const int count = static_cast<int>(v.m_szClusterIds.size());
  if (count > kMaxClusterIds) {
    Show(Format(kMaxClusterIdsText, kMaxClusterIds));
    return nullptr;
  }
  std::vector<std::string> clusters;
  for (const std::string& id : v.m_szClusterIds) {
    std::string checked = id;
    if (!Check(checked, 2, 0xFF, 0, 'x', "Cluster Id")) return nullptr;
    clusters.push_back(checked);
  }
  // the fixed-layout text the FIGs are built from
  std::string internal = "0000" + sidText + asu + Format("%04d", count);
  for (const std::string& id : clusters) internal += id;
  int f1 = 0, f2 = 0, f3 = 0, fields = 0;
  unsigned sid = 0, flags = 0;
  int scanned = 0;
  fields = std::sscanf(internal.c_str(), "%02d%01d%01d%04x%04x%04d", &f1, &f2, &f3, &sid, &flags, &scanned);
  if (fields != 6) return nullptr;
  // Rounds up, with one FIG for an empty list: 0 and 23 ids give 1, 24 give 2, and 1024 give 45,
  // the limit that decoding walks.
  const int figs = count / 23 + ((count % 23 != 0 || count == 0) ? 1 : 0);
  std::vector<std::string> texts;
  for (int j = 0, next = 0; j < figs; ++j) {
    const int n = std::min(23, count - next);
    // The length covers the extension byte, service id, flags, count and ids, 6 + n bytes; 0x92 is
    // 0x12 with the top bit set for the continuation FIGs. With 24 ids the first FIG begins 1d12
    // and the second 0792.
    std::string fig = Format("%02x%02x%04x%04x%02x", n == 23 ? 29 : 6 + n, j == 0 ? 0x12 : 0x92, sid, flags, n);
    for (int k = 0; k < n; ++k) fig += clusters[static_cast<size_t>(next + k)];
    next += n;
    texts.push_back(fig);
  }
  const std::vector<std::string> itemKeys = RecordKeyTexts(texts);
  CFigList* list = RecordList(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 18, v.m_pItem, itemKeys.front(),
                              kAnnouncementDuplicateText);
  if (!list) return nullptr;
  const std::vector<CFigItem*> stored = StoreRecord(list, texts, itemKeys, v.m_pItem);
  if (stored.empty()) return nullptr;
  if (m_pContext && m_pContext->IsFigBrowserOpen()) m_pContext->RefreshBrowserServices(sidText, 0);
  // Reads the stored record back so that v shows what the list now holds, its item pointer
  // included.
  Decode(stored.front(), v);
  return list;
}

int CAnnouncementSupportCoder::Decode(CFigItem* item, CAnnouncementSupportValues& v) {
  v.m_pItem = item;
  if (!item || item->GetContinuation() != 1) return 1;
  v.m_bContinuation = false;
  v.m_szClusterIds.clear();
  v.m_nClusterCount = 0;
  int figs = 0;
  for (CFigItem* at = item; at && figs < kMaxAnnouncementFigs; at = at->GetNext(), ++figs) {
    // A later item that is itself a first FIG starts the next record.
    if (at != item && at->GetContinuation() == 1) break;
    const std::string fig = at->Text();
    // Seven bytes, 14 digits, precede the ids; a shorter text cannot be read.
    if (HexValueAt(fig, 2, 1) < 0 || fig.size() < 14) return 1;
    if (at == item) {
      v.m_strServiceId = HexDigits(fig, 4, 4);
      v.m_strServiceRef = v.m_strServiceId.substr(1);
      item->SetKey(v.m_strServiceId.c_str(), 0);
      v.m_strAsuFlags = HexDigits(fig, 8, 4);
    }
    // The five-bit field can say up to 31, but encoding puts 23 ids at most into a FIG.
    const int n = std::min(23, static_cast<int>(Bits(fig, 6, 4, 5)));
    for (int k = 0; k < n; ++k) {
      const std::string id = HexDigits(fig, 14 + 2 * static_cast<size_t>(k), 2);
      if (id.size() != 2) break;
      // the dialog's table holds 1024 cluster ids
      if (static_cast<int>(v.m_szClusterIds.size()) < kMaxClusterIds) v.m_szClusterIds.push_back(id);
    }
  }
  v.m_nClusterCount = static_cast<int>(v.m_szClusterIds.size());
  return 0;
}

// ---- FIG 0/19 --------------------------------------------------------------------------

CFigList* CAnnouncementSwitchingCoder::Encode(CAnnouncementSwitchingValues& v) {
  std::string asw = v.m_strAswFlags;
  if (!Check(asw, 4, 0xFFFF, 0, 'x', "Asw Flags")) return nullptr;
  v.m_strAswFlags = asw;
  std::string cluster = v.m_strClusterLine;
  if (!Check(cluster, 2, 0xFF, 0, 'x', "Cluster Id")) return nullptr;
  std::string subch = v.m_strSubChId;
  if (!Check(subch, 2, 63, 0, 'd', "SubChId")) return nullptr;
  v.m_strSubChId = subch;
  // A filler that keeps the ninth scan field present when no region is given; it is not copied
  // into the FIG.
  std::string region = "00";
  if (v.m_bRegionPresent) {
    region = v.m_strRegionId;
    if (!Check(region, 2, 0x3F, 0, 'x', "Region Id")) return nullptr;
    v.m_strRegionId = region;
  }
  const int newFlag = v.m_nNewFlagSel != 0 ? 1 : 0;
  const std::string internal =
      "0000" + asw + cluster + (newFlag ? "1" : "0") + (v.m_bRegionPresent ? "1" : "0") + subch + region;
  int f1 = 0, f2 = 0, f3 = 0, nf = 0, rf = 0, sc = 0;
  char aswText[8] = {}, clusterText[4] = {}, regionText[4] = {};
  const int fields = std::sscanf(internal.c_str(), "%02d%01d%01d%04s%02s%1d%1d%02d%02s", &f1, &f2, &f3, aswText,
                                 clusterText, &nf, &rf, &sc, regionText);
  if (fields < 9) return nullptr;
  // Byte 5 packs new flag, region flag and sub-channel: 1, 0 and 5 give 0x85. The region adds one
  // byte to the length.
  std::string fig = Format("%02x13%s%s%02x", rf ? 6 : 5, clusterText, aswText, nf * 128 + rf * 64 + sc);
  if (rf) fig += regionText;
  if (ItemVanished(v.m_pItem)) return nullptr;
  // -1 stands for no condition, which decoding reads as trigger not allowed.
  int condition = -1;
  if (v.m_bTriggerAllowed) {
    if (v.m_bExternalTrigger) {
      const long flags = HexValueAt(asw, 0, 4);
      if (flags == 0) {
        Show(kNoAnnouncementTypeText);
        return nullptr;
      }
      int type = -1;
      // Finds the single set bit: 0x0004 gives type 2, while 0x0006 or a bit above 10 matches none
      // and is refused.
      for (int bit = 0; bit <= 10; ++bit) {
        if (flags == (1L << bit)) type = bit;
      }
      if (type < 0) {
        Show(kOneAnnouncementTypeText);
        return nullptr;
      }
      // At most 0x40 + 0x20 + 10 = 0x6A, so bits 7 and 8 stay clear; decoding tests them to tell
      // the two trigger kinds apart.
      condition = 0x40 + 0x20 * newFlag + type;
    } else {
      std::string value = v.m_strCondition;
      if (!Check(value, 2, 0x3F, 0, 'x', "Condition")) return nullptr;
      v.m_strCondition = value;
      // Sets bits 6 to 8 above the six-bit value: 0x05 becomes 0x1C5.
      condition = 0x1C0 + static_cast<int>(HexValueAt(value, 0, 2));
    }
  }
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 19);
  const bool isNew = v.m_pItem == nullptr;
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, condition, true);
  if (!item) return nullptr;
  if (isNew) v.m_pItem = item;
  return list;
}

int CAnnouncementSwitchingCoder::Decode(CFigItem* item, CAnnouncementSwitchingValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  // An item without text leaves the other values as they were.
  if (fig.empty()) return 0;
  const int condition = item->GetCondition();
  v.m_bTriggerAllowed = condition != -1;
  if (v.m_bTriggerAllowed) {
    if (condition & 0x180) {
      v.m_bExternalTrigger = false;
      v.m_strCondition = Format("%2x", condition & 0x3F);
    } else {
      v.m_bExternalTrigger = true;
    }
  }
  v.m_strClusterId = HexDigits(fig, 4, 2);
  v.m_strAswFlags = HexDigits(fig, 6, 4);
  v.m_bNewFlag = Bits(fig, 5, 7, 1) == 1;
  v.m_nNewFlagSel = v.m_bNewFlag ? 1 : 0;
  v.m_bRegionPresent = Bits(fig, 5, 6, 1) == 1;
  v.m_strSubChId = Format("%02d", static_cast<int>(Bits(fig, 5, 5, 6)));
  v.m_strRegionId = v.m_bRegionPresent ? HexDigits(fig, 12, 2) : std::string();
  return 0;
}

}  // namespace vyd::figencoding
