/*
 * Converts announcement support and switching for other ensembles (FIG 0/25, 0/26) and for FM (FIG
 * 0/27, 0/28) between dialog values and FIG hex text. 0/27 splits its list into a record whose
 * FIGs are all built before any is stored; the others store a single FIG. 0/25 and 0/26 first join
 * their checked inputs into a fixed-width text and scan that apart again, so each input must have
 * its exact digit count or the later fields shift. The Decodes read from fixed positions, and
 * those of 0/25 and 0/27 also set the item's key from the service id.
 */
#include "figencoding/model/coders/OeFmAnnouncementCoders.h"

#include <cstdio>

#include "common/Format.h"
#include "figencoding/model/coders/CoderText.h"
#include "figencoding/model/coders/LsaOeServicesCoders.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::First;
using coding::HexBits;
using coding::Put;

// ---- FIG 0/25 --------------------------------------------------------------------------

CFigList* COeAnnouncementSupportCoder::Encode(COeAnnouncementSupportValues& v) {
  std::string country = First(v.m_strCountryCombo, 1), reference = v.m_strServiceRef, asu = v.m_strAsuFlags;
  if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
  if (!Check(reference, 3, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
  if (!Check(asu, 4, 0xFFFF, 0, 'x', "Asu Flags")) return nullptr;
  v.m_strServiceRef = reference;
  v.m_strAsuFlags = asu;
  const int n = v.m_nEIdCount;
  if (n <= 0) {
    Show(kNoEIdsText);
    return nullptr;
  }
  if (n > kMaxOeAnnouncementEIds) {
    Show(kMaxEIdsText);
    return nullptr;
  }
  std::string eids;
  for (int k = 0; k < n; ++k) {
    std::string eid = static_cast<size_t>(k) < v.m_szEIds.size() ? v.m_szEIds[static_cast<size_t>(k)] : std::string();
    if (!Check(eid, 4, 0xFFFF, 0, 'x', "EId")) return nullptr;
    eids += eid;
  }
  // the fixed-width text the FIG is formatted from
  const std::string internal =
      std::string("00") + "0" + (v.m_bContinuation ? "1" : "0") + country + reference + asu + Format("%02d", n) + eids;
  int f1 = 0, f2 = 0, cn = 0, count = 0;
  unsigned sid = 0, flags = 0;
  // Eleven ids of four digits are 44 characters, which is the width the scan reads and leaves room
  // for the end mark.
  char eidText[48] = {};
  if (std::sscanf(internal.c_str(), "%02d%01d%01d%04x%04x%02d%044s", &f1, &f2, &cn, &sid, &flags, &count, eidText) < 7) {
    return nullptr;
  }
  // Six bytes are header, service id, flags and count; the count is decimal in the internal text
  // but hex here. Two ids give length 10, so the FIG starts 0a19, or 0a99 with the C/N bit, which
  // is worth 128.
  const std::string fig = Format("%02x%02x%04x%04x%02x", 2 * count + 6, cn * 128 + 25, sid, flags, count) + eidText;
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 25);
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, -1, false);
  if (!item) return nullptr;
  Decode(item, v);
  return list;
}

int COeAnnouncementSupportCoder::Decode(CFigItem* item, COeAnnouncementSupportValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  if (fig.empty()) return 0;
  v.m_bContinuation = Bits(fig, 1, 7, 1) == 1;
  const long sid = HexValueAt(fig, 4, 4);
  // A value that cannot be read becomes 0000, so the two substr calls below have four digits to
  // split into country and reference.
  v.m_strServiceId = Format("%04lx", sid < 0 ? 0L : sid);
  v.m_strCountryId = v.m_strServiceId.substr(0, 1);
  v.m_strServiceRef = v.m_strServiceId.substr(1);
  item->SetKey(v.m_strServiceId.c_str(), 0);
  const long flags = HexValueAt(fig, 8, 4);
  v.m_strAsuFlags = Format("%04lx", flags < 0 ? 0L : flags);
  long n = HexValueAt(fig, 12, 2);
  if (n < 0) n = 0;
  if (n > kMaxOeAnnouncementEIds) n = kMaxOeAnnouncementEIds;  // the table holds 11
  v.m_szEIds.clear();
  // The table always gets its full number of entries, unused or incomplete ones as 0000;
  // m_nEIdCount tells how many the FIG announces, up to the limit.
  for (int k = 0; k < kMaxOeAnnouncementEIds; ++k) {
    const std::string eid = k < n ? HexDigits(fig, 14 + 4 * static_cast<size_t>(k), 4) : std::string();
    v.m_szEIds.push_back(eid.size() == 4 ? eid : "0000");
  }
  v.m_nEIdCount = static_cast<int>(n);
  return 0;
}

// ---- FIG 0/26 --------------------------------------------------------------------------

CFigList* COeAnnouncementSwitchingCoder::Encode(COeAnnouncementSwitchingValues& v) {
  std::string cluster = First(v.m_strClusterId, 2);
  if (!Check(cluster, 2, kMaxOeClusterId, kMinOeClusterId, 'x', "Current Ensemble Cluster Id")) return nullptr;
  std::string asw = v.m_strAswFlags;
  if (!Check(asw, 4, 0xFFFF, 0, 'x', "Asw Flags")) return nullptr;
  v.m_strAswFlags = asw;
  const int newFlag = v.m_nNewFlagSel != 0 ? 1 : 0;
  const int regionFlag = v.m_bRegionPresent ? 1 : 0;
  std::string region = v.m_strRegionId;
  // Checked whether or not a region is present, since the current region is written into the flag
  // byte in both cases.
  if (!Check(region, 2, 0x3F, 0, 'x', "Current Ensemble Region Id")) return nullptr;
  std::string country = First(v.m_strOeCountryCombo, 1), reference = v.m_strEnsembleRef;
  if (!Check(country, 1, 0xF, 0, 'x', "Other Ensemble EId: Country Id")) return nullptr;
  if (!Check(reference, 3, 0xFFF, 0, 'x', "Other Ensemble EId: Ensemble Reference")) return nullptr;
  std::string oeCluster = First(v.m_strOeClusterId, 2);
  if (!Check(oeCluster, 2, kMaxOeClusterId, kMinOeClusterId, 'x', "Other Ensemble Cluster Id")) return nullptr;
  // The region stays 00 when it is absent, because the scan below needs all eleven fields; it is
  // then left out of the FIG itself.
  std::string oeRegion = "00";
  if (regionFlag) {
    oeRegion = v.m_strOeRegionId;
    if (!Check(oeRegion, 2, 0x3F, 0, 'x', "Other Ensemble Region Id")) return nullptr;
  }
  const std::string internal = "0000" + cluster + asw + (newFlag ? "1" : "0") + (regionFlag ? "1" : "0") + region +
                               country + reference + oeCluster + oeRegion;
  int f1 = 0, f2 = 0, f3 = 0, nf = 0, rf = 0;
  unsigned currentRegion = 0;
  char clusterText[4] = {}, aswText[8] = {}, eidText[8] = {}, oeClusterText[4] = {}, oeRegionText[4] = {};
  if (std::sscanf(internal.c_str(), "%02d%01d%01d%02s%04s%1d%1d%02x%04s%02s%02s", &f1, &f2, &f3, clusterText, aswText,
                  &nf, &rf, &currentRegion, eidText, oeClusterText, oeRegionText) < 11) {
    return nullptr;
  }
  // Eight bytes follow the length, nine with the other ensemble's region. The region id is at most
  // 3f and so cannot reach the two flags above it: both flags with region 05 give 128 + 64 + 5 =
  // 197, written c5.
  std::string fig = Format("%02x1a%s%s%02x%s%s", rf ? 9 : 8, clusterText, aswText, nf * 128 + rf * 64 + currentRegion,
                           eidText, oeClusterText);
  if (rf) fig += oeRegionText;
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 26);
  const bool isNew = v.m_pItem == nullptr;
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, -1, true);
  if (!item) return nullptr;
  if (isNew) v.m_pItem = item;
  return list;
}

int COeAnnouncementSwitchingCoder::Decode(CFigItem* item, COeAnnouncementSwitchingValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  if (fig.empty()) return 0;
  v.m_strClusterId = HexDigits(fig, 4, 2);
  v.m_strAswFlags = HexDigits(fig, 6, 4);
  const long flags = HexValueAt(fig, 10, 2);
  // The sign test is needed because an unreadable byte comes back negative, and a value such as -1
  // would show both flags as set.
  v.m_bNewFlag = flags >= 0 && (flags & 0x80) != 0;
  v.m_nNewFlagSel = v.m_bNewFlag ? 1 : 0;
  v.m_bRegionPresent = flags >= 0 && (flags & 0x40) != 0;
  v.m_strRegionId = flags >= 0 ? Format("%02lx", flags & 0x3F) : std::string();
  const long eid = HexValueAt(fig, 12, 4);
  // The other ensemble's id is read back as one number; m_strOeCountryCombo and m_strEnsembleRef
  // are not set here.
  v.m_nEId = eid < 0 ? 0 : eid;
  v.m_strOeClusterId = HexDigits(fig, 16, 2);
  v.m_strOeRegionId = v.m_bRegionPresent ? HexDigits(fig, 18, 2) : std::string();
  return 0;
}

// ---- FIG 0/27 --------------------------------------------------------------------------

CFigList* CFmAnnouncementSupportCoder::Encode(CFmAnnouncementSupportValues& v) {
  const int lines = static_cast<int>(v.m_piLines.size());
  if (lines == 0) {
    Show(kPiListEmptyText);
    return nullptr;
  }
  const int figs = (lines + 11) / 12;
  // every FIG is built and checked before any is stored
  std::vector<std::string> texts;
  int rest = lines;
  for (int k = 0; k < figs; ++k, rest -= 12) {
    // A full FIG has 28 bytes, 12 codes plus header, service id and count. 13 codes give two FIGs,
    // of 28 and 2 * 1 + 4 = 6 bytes.
    const int length = rest > 12 ? 28 : 2 * rest + 4;
    // 1b is extension 27, and 9b is the same with the C/N bit, which marks the FIGs after the
    // first.
    std::string fig = Format("%02x%s", length, k == 0 ? "1b" : "9b");
    std::string country = First(v.m_strCountryCombo, 1), reference = v.m_strServiceRef;
    if (!Check(country, 1, 0xF, 0, 'x', "Service CountryId")) return nullptr;
    if (!Check(reference, 4, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
    InsertBits(fig, 7, country, 4, 'x');
    InsertBits(fig, 3, reference, 12, 'x');
    const int count = (length - 4) / 2;
    fig += Format("%02x", count);
    for (int p = 0; p < count; ++p) fig += v.m_piLines[static_cast<size_t>(12 * k + p)];
    texts.push_back(fig);
  }
  const std::vector<std::string> keyTexts = RecordKeyTexts(texts);
  CFigList* list = RecordList(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 27, v.m_pItem,
                              keyTexts.front(), kKeyParameterDuplicateText);
  if (!list) return nullptr;
  const std::vector<CFigItem*> stored = StoreRecord(list, texts, keyTexts, v.m_pItem);
  if (stored.empty()) return nullptr;
  v.m_pItem = stored.front();
  return list;
}

int CFmAnnouncementSupportCoder::Decode(CFigItem* item, CFmAnnouncementSupportValues& v) {
  v.m_pItem = item;
  // Only the first FIG of a record is accepted, known by GetContinuation giving 1 and not by the
  // C/N bit, which is 0 there. The next 1 belongs to another record and ends the walk.
  if (!item || item->GetContinuation() != 1) return 1;
  int figs = 0;
  for (CFigItem* at = item; at && figs < kMaxFmAnnouncementFigs; at = at->GetNext(), ++figs) {
    if (at != item && at->GetContinuation() == 1) break;
    const std::string fig = at->Text();
    v.m_bContinuation = false;
    if (at == item) {
      v.m_strServiceId = HexDigits(fig, 4, 4);
      item->SetKey(v.m_strServiceId.c_str(), 0);
      v.m_nPiCount = 0;
      v.m_strPiCodes.clear();
    }
    long count = HexValueAt(fig, 8, 2);
    if (count < 0) count = 0;
    for (long p = 0; p < count; ++p) {
      const std::string pi = HexDigits(fig, 10 + 4 * static_cast<size_t>(p), 4);
      if (pi.size() != 4) break;
      v.m_strPiCodes.push_back(pi);
    }
  }
  // Counted from the codes actually read, so it holds even for a FIG that announces more than its
  // text contains.
  v.m_nPiCount = static_cast<int>(v.m_strPiCodes.size());
  return 0;
}

// ---- FIG 0/28 --------------------------------------------------------------------------

CFigList* CFmAnnouncementSwitchingCoder::Encode(CFmAnnouncementSwitchingValues& v) {
  std::string body = "1c";
  unsigned cluster = 0;
  if (std::sscanf(First(v.m_strClusterId, 2).c_str(), "%x", &cluster) != 1) cluster = 0;
  Put(body, 7, cluster & 0xFF, 8);
  Put(body, 7, v.m_bNewFlag ? 1 : 0, 1);
  Put(body, 6, 0, 1);
  std::string region = v.m_strRegionLower;
  if (!Check(region, 2, 0x3F, 0, 'x', "Region Id")) return nullptr;
  v.m_strRegionLower = region;
  InsertBits(body, 5, region, 6, 'x');
  std::string country = First(v.m_strPiCountryCombo, 1), cover = First(v.m_strPiCoverCombo, 1);
  std::string programme = v.m_strProgrammeRef;
  if (!Check(country, 1, 0xF, 0, 'x', "PI CountryId")) return nullptr;
  if (!Check(cover, 1, 0xF, 0, 'x', "PI Cover Code")) return nullptr;
  if (!Check(programme, 2, 0xFF, 0, 'x', "Programm Reference")) return nullptr;
  v.m_strProgrammeRef = programme;
  body += country + cover + programme;
  const std::string fig = Format("%02x", static_cast<unsigned>(body.size() / 2)) + body;
  if (ItemVanished(v.m_pItem)) return nullptr;
  // The condition number tells the trigger kinds apart by range: -1 for none, 0x50 to 0x5f or 0x70
  // to 0x7f for external, 0x1c0 to 0x1ff for a typed condition. External with programme reference
  // 2a and the new flag gives 0x50 + 0x20 + 0xa = 0x7a; a typed 15 gives 0x1d5.
  int condition = -1;
  if (v.m_bTriggerAllowed) {
    if (v.m_bExternalTrigger) {
      condition = 0x50 + 0x20 * (v.m_bNewFlag ? 1 : 0) + static_cast<int>(HexValueAt(programme, 0, 2) & 0xF);
    } else {
      std::string value = v.m_strCondition;
      // Nothing has been stored yet, so a refused condition leaves the item unchanged, though the
      // region and programme fields already hold their checked texts.
      if (!Check(value, 2, 0x3F, 0, 'x', "Condition")) return nullptr;
      v.m_strCondition = value;
      condition = 0x1C0 + static_cast<int>(HexValueAt(value, 0, 2));
    }
  }
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 28);
  const bool isNew = v.m_pItem == nullptr;
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, condition, true);
  if (!item) return nullptr;
  if (isNew) v.m_pItem = item;
  return list;
}

int CFmAnnouncementSwitchingCoder::Decode(CFigItem* item, CFmAnnouncementSwitchingValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  if (fig.empty()) return 0;
  const int condition = item->GetCondition();
  v.m_bTriggerAllowed = condition != -1;
  if (v.m_bTriggerAllowed) {
    // -1 has to be ruled out first because it has these bits set too. The external conditions
    // Encode builds never exceed 0x7f, so the mask picks out the typed ones, and 0x1d5 masked with
    // 0x3f gives back 15.
    if (condition & 0x180) {
      v.m_strCondition = Format("%2x", condition & 0x3F);
      v.m_bExternalTrigger = false;
    } else {
      v.m_bExternalTrigger = true;
    }
  }
  v.m_strClusterId = Format("%02lx", Bits(fig, 2, 7, 8));
  v.m_bNewFlag = Bits(fig, 3, 7, 1) == 1;
  v.m_strRegionLower = coding::Has(fig, 3, 5, 6) ? HexBits(fig, 3, 5, 6) : std::string();
  v.m_strPiCode = HexBits(fig, 4, 7, 16);
  return 0;
}

}  // namespace vyd::figencoding
