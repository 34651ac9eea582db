/*
 * Codes a local service area as a single FIG 0/23, and the ensemble ids of a service as a FIG 0/24
 * record of as many FIGs as they need. The 0/23 coder checks, packs and stores one text, while the
 * 0/24 coder builds the texts of the whole record before it stores any. In both, the P/D flag
 * widens the service id from two bytes to four and so moves the later fields, which Encode and
 * Decode must agree on. Encoding 0/24 ends by decoding the stored record, which refills the
 * read-back fields and sets the key.
 */
#include "figencoding/model/coders/LsaOeServicesCoders.h"

#include <algorithm>

#include "common/Format.h"
#include "figencoding/model/coders/CoderText.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::First;
using coding::HexBits;
using coding::Put;

// ---- FIG 0/23 --------------------------------------------------------------------------

CFigList* CLocalServiceAreaCoder::Encode(CLocalServiceAreaValues& v) {
  std::string body;
  Put(body, 7, v.m_bContinuation ? 1 : 0, 1);
  Put(body, 6, v.m_bOtherEnsemble ? 1 : 0, 1);
  Put(body, 5, v.m_bDataService ? 1 : 0, 1);
  Put(body, 4, 23, 5);
  std::string country = First(v.m_strCountryCombo, 1), reference = v.m_strServiceRef;
  if (v.m_bDataService) {
    std::string ecc = First(v.m_strEccCombo, 2);
    if (!Check(ecc, 2, 0xFF, 0, 'x', "Extent.Country Code")) return nullptr;
    if (!Check(country, 1, 0xF, 0, 'x', "CountryId")) return nullptr;
    if (!Check(reference, 6, 0xFFFFF, 0, 'x', "Service Reference")) return nullptr;
    InsertBits(body, 7, ecc, 8, 'x');
    InsertBits(body, 7, country, 4, 'x');
    InsertBits(body, 3, reference, 20, 'x');
  } else {
    if (!Check(country, 1, 0xF, 0, 'x', "CountryId")) return nullptr;
    if (!Check(reference, 4, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
    InsertBits(body, 7, country, 4, 'x');
    InsertBits(body, 3, reference, 12, 'x');
  }
  v.m_strServiceRef = reference;
  // The region takes 11 bits after five zero bits, so its upper part crosses a byte border. Upper
  // 15 (10101) and lower 2a (101010) become 05 6a.
  Put(body, 7, 0, 5);
  std::string upper = v.m_strRegionUpper, lower = v.m_strRegionLower;
  if (!Check(upper, 2, 0x1F, 0, 'x', "RegId Upper")) return nullptr;
  InsertBits(body, 2, upper, 5, 'x');
  if (!Check(lower, 2, 0x3F, 0, 'x', "RegId Lower")) return nullptr;
  InsertBits(body, 5, lower, 6, 'x');
  const std::string fig = Format("%02x", static_cast<unsigned>(body.size() / 2)) + body;
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 23);
  const bool isNew = v.m_pItem == nullptr;
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, -1, true);
  if (!item) return nullptr;
  // With the item kept here, a second Encode of the same values no longer counts as a new FIG.
  if (isNew) v.m_pItem = item;
  return list;
}

int CLocalServiceAreaCoder::Decode(CFigItem* item, CLocalServiceAreaValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  if (fig.empty()) return 0;
  v.m_bContinuation = Bits(fig, 1, 7, 1) == 1;
  v.m_bOtherEnsemble = Bits(fig, 1, 6, 1) == 1;
  v.m_bDataService = Bits(fig, 1, 5, 1) == 1;
  v.m_strServiceId = HexDigits(fig, 4, v.m_bDataService ? 8 : 4);
  // Length, header and service id come first: 2 + 2 bytes, or 2 + 4 for a data service.
  const int at = v.m_bDataService ? 6 : 4;
  const unsigned long upper = Bits(fig, at, 2, 5), lower = Bits(fig, at + 1, 5, 6);
  v.m_strRegionId = Format("%02lx/%02lx", upper, lower);
  v.m_strRegionUpper = Format("%lx", upper);
  v.m_strRegionLower = Format("%lx", lower);
  return 0;
}

// ---- FIG 0/24 --------------------------------------------------------------------------

CFigList* COeServicesCoder::Encode(COeServicesValues& v) {
  const int lines = static_cast<int>(v.m_eidLines.size());
  if (lines == 0) {
    Show(kEIdListEmptyText);
    return nullptr;
  }
  const int perFig = v.m_bDataService ? 11 : 12;
  const int figs = (lines + perFig - 1) / perFig;
  // every FIG is built and checked before any is stored
  std::vector<std::string> texts;
  int rest = lines;
  for (int k = 0; k < figs; ++k, rest -= perFig) {
    // A full FIG has 28 bytes: 12 ids and 4 bytes of header, service id and count, or 11 ids and 6
    // bytes. 14 programme ids make two FIGs, the first with length 28 and 12 ids, the second with
    // 2 * 2 + 4 = 8.
    const int length = rest > perFig ? 28 : 2 * rest + (v.m_bDataService ? 6 : 4);
    std::string fig = Format("%02x", length);
    Put(fig, 7, k == 0 ? 0 : 1, 1);
    Put(fig, 6, 1, 1);
    Put(fig, 5, v.m_bDataService ? 1 : 0, 1);
    Put(fig, 4, 24, 5);
    std::string country = First(v.m_strCountryCombo, 1), reference = v.m_strServiceRef;
    if (v.m_bDataService) {
      std::string ecc = First(v.m_strEccCombo, 2);
      if (!Check(ecc, 2, 0xFF, 0, 'x', "Extend. Country Code")) return nullptr;
      if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
      if (!Check(reference, 5, 0xFFFFF, 0, 'x', "Service Reference")) return nullptr;
      fig += ecc + country + reference;
    } else {
      if (!Check(country, 1, 0xF, 0, 'x', "CountryId")) return nullptr;
      if (!Check(reference, 3, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
      fig += country + reference;
    }
    std::string ca = First(v.m_strCaLine, 1);
    if (!Check(ca, 1, 0xF, 0, 'x', "Conditional Access Id")) return nullptr;
    const int count = (length - (v.m_bDataService ? 6 : 4)) / 2;
    fig += ca + Format("%01x", count);
    for (int e = 0; e < count; ++e) {
      const std::string& line = v.m_eidLines[static_cast<size_t>(k * perFig + e)];
      // The first character is the country id and the last three the ensemble reference, whatever
      // stands between: "4 - 123" gives 4123. A shorter line goes to Check whole.
      std::string eid = line.size() >= 4 ? line.substr(0, 1) + line.substr(line.size() - 3) : line;
      if (!Check(eid, 4, 0xFFFF, 0, 'x', "CountryId")) return nullptr;
      fig += eid;
    }
    texts.push_back(fig);
  }
  const std::vector<std::string> keyTexts = RecordKeyTexts(texts);
  // Nothing is stored unless this returns a list; the text passed in is the message for a service
  // id that another record already has.
  CFigList* list = RecordList(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 24, v.m_pItem,
                              keyTexts.front(), kKeyParameterDuplicateText);
  if (!list) return nullptr;
  const std::vector<CFigItem*> stored = StoreRecord(list, texts, keyTexts, v.m_pItem);
  if (stored.empty()) return nullptr;
  if (m_pContext && m_pContext->IsFigBrowserOpen()) m_pContext->ResetBrowserServiceSelection();
  Decode(stored.front(), v);
  return list;
}

int COeServicesCoder::Decode(CFigItem* item, COeServicesValues& v) {
  v.m_pItem = item;
  // GetContinuation gives 1 at the first FIG of a record; it is not the C/N bit, which Encode sets
  // to 0 there. The same value on a later item marks the next record and ends the walk.
  if (!item || item->GetContinuation() != 1) return 1;
  int figs = 0;
  for (CFigItem* at = item; at && figs < kMaxOeServiceFigs; at = at->GetNext(), ++figs) {
    if (at != item && at->GetContinuation() == 1) break;
    const std::string fig = at->Text();
    if (fig.empty()) break;
    v.m_bContinuation = false;
    v.m_bDataService = Bits(fig, 1, 5, 1) == 1;
    v.m_bLongSId = v.m_bDataService;
    const int sidDigits = v.m_bDataService ? 8 : 4;
    v.m_strServiceId = HexDigits(fig, 4, static_cast<size_t>(sidDigits));
    // Key and list are set up once, on the first FIG; later FIGs add to the same list.
    if (at == item) {
      item->SetKey(v.m_strServiceId.c_str(), v.m_bDataService ? 1 : 0);
      v.m_strEIds.clear();
    }
    const int byte = 2 + sidDigits / 2;
    v.m_strCaId = HexBits(fig, byte, 6, 3);
    const int count = static_cast<int>(Bits(fig, byte, 3, 4));
    // Has stops the loop where the text is shorter than its count says.
    for (int e = 0; e < count && coding::Has(fig, byte + 1 + 2 * e, 7, 16); ++e) {
      v.m_strEIds.push_back(HexBits(fig, byte + 1 + 2 * e, 7, 16));
    }
  }
  v.m_nEIdCount = static_cast<int>(v.m_strEIds.size());
  return 0;
}

}  // namespace vyd::figencoding
