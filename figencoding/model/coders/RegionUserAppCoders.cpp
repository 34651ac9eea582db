/*
 * Converts region definitions (FIG 0/11) and user application lists (FIG 0/13) between dialog
 * values and hex text. A region fits one FIG and goes to the ensemble library, while applications
 * are spread over a record of FIGs in the service library that share one key. Both encoders finish
 * and check the text before they store it. Only the user application encoder then runs its Decode,
 * which follows the record from its first FIG and gathers the applications again.
 */
#include "figencoding/model/coders/RegionUserAppCoders.h"

#include "common/Format.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/coders/CoderText.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::First;
using coding::HexBits;
using coding::Put;

// ---- FIG 0/11 --------------------------------------------------------------------------

CFigList* CRegionDefinitionCoder::Encode(CRegionDefinitionValues& v) {
  // The length byte is put in front at the end, when the size is known, so byte 0 here is byte 1
  // for Decode.
  std::string body;  // from the type-0 byte on
  Put(body, 7, v.m_bContinuation ? 1 : 0, 1);
  Put(body, 6, 0, 2);
  Put(body, 4, 11, 5);
  Put(body, 7, static_cast<unsigned long>(v.m_nAreaType), 4);
  Put(body, 3, v.m_nGeFlag ? 1 : 0, 1);
  std::string upper = v.m_strRegionUpper;
  if (!Check(upper, 2, 0x1F, 0, 'x', "Region Id (Upper Part)")) return nullptr;
  std::string lower = v.m_strRegionLower;
  if (!Check(lower, 2, 0x3F, 0, 'x', "Region Id (Lower Part)")) return nullptr;
  v.m_strRegionUpper = upper;
  v.m_strRegionLower = lower;
  // Compares text, so it has to follow the checks and counts on two-digit forms. Either part alone
  // may be 00.
  if (upper == "00" && lower == "00") {
    Show(kRegionZeroText);
    return nullptr;
  }
  // Area type, G/E flag and the two region parts fill exactly 16 bits, and the upper part crosses
  // the byte border. Type 0, flag 1, upper 01 and lower 02 give 0842.
  Put(body, 2, static_cast<unsigned long>(HexValueAt(upper, 0, 2)), 5);
  Put(body, 5, static_cast<unsigned long>(HexValueAt(lower, 0, 2)), 6);
  if (v.m_nAreaType == 0) {
    std::string tii;
    for (const std::string& line : v.m_tiiLines) tii += line;
    // 50 digits are 25 bytes. With the type byte, two region bytes and the count byte that makes
    // 29, and the length byte fills the 30 data bytes of a FIB.
    if (tii.size() > 50) {
      Show(kTiiListTooLongText);
      return nullptr;
    }
    if (tii.empty()) {
      Show(kTiiListEmptyText);
      return nullptr;
    }
    // The count is in bytes, not in list lines: 50 digits give 19 hex.
    body += Format("%02x", static_cast<unsigned>(tii.size() / 2)) + tii;
  } else {
    std::string latCoarse = v.m_strLatCoarse, longCoarse = v.m_strLongCoarse;
    std::string latExtent = v.m_strLatExtent, longExtent = v.m_strLongExtent;
    if (!Check(latCoarse, 4, 0xFFFF, 0, 'x', "Latitude Coarse")) return nullptr;
    if (!Check(longCoarse, 4, 0xFFFF, 0, 'x', "Longitude Coarse")) return nullptr;
    if (!Check(latExtent, 3, 0xFFF, 0, 'x', "Extent of Latitude")) return nullptr;
    if (!Check(longExtent, 3, 0xFFF, 0, 'x', "Extent of Longitude")) return nullptr;
    // The two extents have 12 bits each and share a byte, so together the four fields take 14
    // digits, or 7 bytes.
    body += latCoarse + longCoarse + latExtent + longExtent;
  }
  const std::string fig = Format("%02x", static_cast<unsigned>(body.size() / 2)) + body;
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 11);
  const bool isNew = v.m_pItem == nullptr;
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, -1, true);
  if (!item) return nullptr;
  // A new item is kept in the values, so the next Encode passes it on as the item to edit. The
  // read-back fields are not refreshed here.
  if (isNew) v.m_pItem = item;
  return list;
}

int CRegionDefinitionCoder::Decode(CFigItem* item, CRegionDefinitionValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  // An item without text leaves m_bNewFig and the other fields as they were and still counts as
  // success.
  if (fig.empty()) return 0;
  v.m_bNewFig = false;
  v.m_bContinuation = Bits(fig, 1, 7, 1) == 1;
  v.m_nAreaType = static_cast<int>(Bits(fig, 2, 7, 4));
  v.m_nGeFlag = static_cast<int>(Bits(fig, 2, 3, 1));
  v.m_strRegionUpper = HexBits(fig, 2, 2, 5);
  v.m_strRegionLower = HexBits(fig, 3, 5, 6);
  // The first 8 digits are the length, type and two region bytes. What follows is a count byte and
  // the TII list for area type 0, otherwise coordinates.
  const std::string rest = fig.size() > 8 ? fig.substr(8) : std::string();
  if (v.m_nAreaType != 0) {
    v.m_strLatCoarse = HexBits(rest, 0, 7, 16);
    v.m_strLongCoarse = HexBits(rest, 2, 7, 16);
    v.m_strLatExtent = HexBits(rest, 4, 7, 12);
    v.m_strLongExtent = HexBits(rest, 5, 3, 12);
  } else {
    v.m_strTiiList = rest.size() > 2 ? rest.substr(2) : std::string();
  }
  return 0;
}

// ---- FIG 0/13 --------------------------------------------------------------------------

CFigList* CUserApplicationCoder::Encode(CUserApplicationValues& v) {
  const int count = static_cast<int>(v.m_apps.size());
  if (count == 0) {
    Show(kAppListEmptyText);
    return nullptr;
  }
  if (count > kMaxUserApplications) {
    Show(Format(kMaxAppsText, kMaxUserApplications));
    return nullptr;
  }
  // the estimate takes every SId as 4 bytes
  int figs = 0;
  // The head of 7 bytes is the length byte, type byte, four SId bytes and the byte of SCIdS and
  // count. Three applications of 8 bytes reach 31 and count as two FIGs here, though with a
  // two-byte SId they would fill 29 bytes of one.
  size_t size = 7;
  for (const std::string& app : v.m_apps) {
    const size_t bytes = app.size() / 2;
    if (size + bytes > 30) {
      ++figs;
      size = 7 + bytes;
    } else {
      size += bytes;
    }
  }
  if (size > 7) ++figs;
  if (figs > kMaxUserAppFigs) {
    Show(Format(kMaxFigItemsText, kMaxUserAppFigs));
    return nullptr;
  }
  // every FIG is built and checked before anything is stored
  std::vector<std::string> texts;
  // Declared outside the loop because the browser refresh after the store needs it.
  std::string sidText;
  size_t next = 0;
  while (next < v.m_apps.size()) {
    const size_t base = v.m_bDataService ? 7 : 5;
    size_t end = next;
    size_t bytes = base;
    // The first application is taken whatever its size, so each pass moves on and the loop ends.
    // Later ones join while the FIG stays within 30 bytes.
    while (end < v.m_apps.size() && (end == next || bytes + v.m_apps[end].size() / 2 <= 30)) {
      bytes += v.m_apps[end].size() / 2;
      ++end;
    }
    // Extension 13, with bit 5 set for a data service. Decode uses that bit to tell an SId of 8
    // digits from one of 4.
    std::string body = Format("%02x", 0x0D | (v.m_bDataService ? 0x20 : 0));
    if (v.m_bDataService) {
      std::string ecc = First(v.m_strEccCombo, 2), country = First(v.m_strCountryCombo, 1), ref = v.m_strServiceRef;
      if (!Check(ecc, 2, 0xFF, 0, 'x', "Extend. Country Code")) return nullptr;
      if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
      if (!Check(ref, 5, 0xFFFFF, 0, 'x', "Service Reference")) return nullptr;
      sidText = ecc + country + ref;
    } else {
      std::string country = First(v.m_strCountryCombo, 1), ref = v.m_strServiceRef;
      if (!Check(country, 1, 0xF, 0, 'x', "CountryId")) return nullptr;
      if (!Check(ref, 3, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
      sidText = country + ref;
    }
    if (m_pContext && m_pContext->GetEnsembleData()) {
      const CServiceList* services = m_pContext->GetEnsembleData()->GetServiceList();
      // An empty service list does not reject the id. The second argument follows the SId form, 1
      // for the long one and 0 for the short one.
      if (services && services->GetCount() > 0 && !services->FindText(sidText, v.m_bDataService ? 1 : 0)) {
        Show("Service Id '" + sidText + "' is not defined");
        return nullptr;
      }
    }
    // The component line ends in the SCIdS after a slash, so 0003/2 gives 2. With no selection the
    // check gets an empty text.
    const size_t slash = v.m_strComponentLine.find('/');
    std::string scids = slash == std::string::npos ? std::string() : v.m_strComponentLine.substr(slash + 1, 1);
    if (!Check(scids, 1, 0xF, 0, 'x', "SCIdS")) return nullptr;
    // The count has one digit. An application takes at least its 2 header bytes, so no more than
    // 12 fit behind the shortest head of 5.
    body += sidText + scids + Format("%01x", static_cast<unsigned>(end - next));
    for (size_t i = next; i < end; ++i) body += v.m_apps[i];
    texts.push_back(Format("%02x", static_cast<unsigned>(body.size() / 2)) + body);
    next = end;
  }
  // The key text comes from the first FIG and is given to all of them, which ties the record
  // together. A clash with another record is reported with the duplicate text.
  std::string keyText;
  BuildListKeyText(keyText, texts.front());
  CFigList* list = RecordList(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 13, v.m_pItem, keyText,
                              kUserAppDuplicateText);
  if (!list) return nullptr;
  const std::vector<CFigItem*> stored = StoreRecord(list, texts, std::vector<std::string>(texts.size(), keyText), v.m_pItem);
  if (stored.empty()) return nullptr;
  if (m_pContext && m_pContext->IsFigBrowserOpen()) m_pContext->RefreshBrowserServices(sidText, v.m_bDataService ? 1 : 0);
  Decode(stored.front(), v);
  return list;
}

// Expects the first FIG of a record, whose continuation value is 1. Otherwise it returns 1 and
// leaves the earlier application list in place.
int CUserApplicationCoder::Decode(CFigItem* item, CUserApplicationValues& v) {
  v.m_pItem = item;
  if (!item || item->GetContinuation() != 1) return 1;
  v.m_apps.clear();
  v.m_nApps = 0;
  int figs = 0;
  for (CFigItem* at = item; at && figs < kMaxUserAppFigs; at = at->GetNext(), ++figs) {
    // A further item with value 1 begins the next record, so reading stops before it.
    if (at != item && at->GetContinuation() == 1) break;
    const std::string fig = at->Text();
    v.m_bDataService = Bits(fig, 1, 5, 1) == 1;
    const int sidDigits = v.m_bDataService ? 8 : 4;
    const std::string sid = HexDigits(fig, 4, static_cast<size_t>(sidDigits));
    if (at == item) {
      v.m_strServiceId = sid;
      item->SetKey(sid.c_str(), v.m_bDataService ? 1 : 0);
      // For a data service byte 2 is the country code extension and the high half of byte 3 the
      // country, which leaves 20 bits. The short SId leaves 12 bits after its country digit.
      v.m_strServiceRef = v.m_bDataService ? HexBits(fig, 3, 3, 20) : HexBits(fig, 2, 3, 12);
    }
    const int scidsByte = 2 + sidDigits / 2;
    v.m_strSCIdS = HexBits(fig, scidsByte, 7, 4);
    const int apps = static_cast<int>(Bits(fig, scidsByte, 3, 4));
    size_t digit = static_cast<size_t>(scidsByte + 1) * 2;
    // Stops early when the text has no room for another 4-digit application header, even if the
    // count promises more.
    for (int a = 0; a < apps && digit + 4 <= fig.size(); ++a) {
      const int byte = static_cast<int>(digit / 2);
      const size_t length = Bits(fig, byte + 1, 4, 5);
      // The length counts data bytes after the two header bytes. A header of 0043 has length 3 in
      // its low five bits, so the application spans 4 + 6 = 10 digits.
      const size_t digits = 4 + 2 * length;
      // the dialog's table holds 64 applications; an imported record may carry more
      if (static_cast<int>(v.m_apps.size()) < kMaxUserApplications) v.m_apps.push_back(HexDigits(fig, digit, digits));
      digit += digits;
    }
  }
  v.m_nApps = static_cast<int>(v.m_apps.size());
  return 0;
}

}  // namespace vyd::figencoding
