/*
 * Builds the hex text of FIG 0/16 and FIG 0/17 from dialog values and reads it back. Both encoders
 * give up with null at the first bad field and turn to the service library only once the whole
 * text is complete. The stored item then goes through the matching Decode, which refills the
 * values from the text and sets the item's key to the service id. Encode and Decode therefore have
 * to agree on each byte position, counted from the length byte as byte 0.
 */
#include "figencoding/model/coders/ProgrammeCoders.h"

#include <vector>

#include "common/Format.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/LookupCombos.h"
#include "figencoding/model/coders/CoderText.h"

namespace vyd::figencoding {

using coding::Bits;
using coding::First;

namespace {

// Answers true only when a filled service list lacks the id. Without a context, ensemble data or
// any entry in the list it answers false, so a FIG can be encoded before services are defined.
bool ServiceUnknown(INeloCodingContext* context, const std::string& sidText) {
  if (!context || !context->GetEnsembleData()) return false;
  const CServiceList* services = context->GetEnsembleData()->GetServiceList();
  return services && services->GetCount() > 0 && !services->FindText(sidText, 0);
}

}  // namespace

// ---- FIG 0/16 --------------------------------------------------------------------------

CFigList* CProgrammeNumberCoder::Encode(CProgrammeNumberValues& v) {
  const int continuation = v.m_nContinuationSel != 0 ? 1 : 0;
  const int update = v.m_nUpdateSel != 0 ? 1 : 0;
  // The length leaves out its own byte: type byte, two SId bytes, two programme number bytes and a
  // flag byte make 6, and a new SId with its number adds 4. In the type byte 0x10 is extension 16
  // and 0x40 marks another ensemble.
  std::string fig = Format("%02x%02x", update ? 10 : 6, v.m_bOtherEnsemble ? 0x50 : 0x10);
  std::string country = First(v.m_strCountryLine, 1), reference = v.m_strServiceRef;
  if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
  if (!Check(reference, 3, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
  v.m_strServiceRef = reference;
  fig += country + reference;
  // The checks get copies, so a rejected date or time stays in the values as it was entered.
  std::string date = v.m_strDate, hour = v.m_strHour, minutes = v.m_strMinutes;
  if (!Check(date, 2, 31, 1, 'd', "Programm Number: Date")) return nullptr;
  if (!Check(hour, 2, 23, 0, 'd', "Programm Number: Hour")) return nullptr;
  if (!Check(minutes, 2, 59, 0, 'd', "Programm Number: Minutes")) return nullptr;
  // Packs 5 bits of date, 5 of hour and 6 of minutes. Date 12, hour 20, minutes 30 give (12 * 32 +
  // 20) * 64 + 30 = 25886, written as 651e. The largest input, 31, 23 and 59, gives fdfb, so four
  // digits are enough.
  fig += Format("%04lx", (std::stol(date) * 32 + std::stol(hour)) * 64 + std::stol(minutes));
  // Bit 1 is continuation and bit 0 update, so both together give 03. Decode relies on bit 0 to
  // know that four more bytes follow.
  fig += Format("%02x", continuation * 2 + update);
  if (update) {
    std::string newCountry = First(v.m_strNewCountryLine, 1), newReference = v.m_strNewServiceRef;
    if (!Check(newCountry, 1, 0xF, 0, 'x', "New SId: Country Id")) return nullptr;
    if (!Check(newReference, 3, 0xFFF, 0, 'x', "New SId: Service Reference")) return nullptr;
    std::string newDate = v.m_strNewDate, newHour = v.m_strNewHour, newMinutes = v.m_strNewMinutes;
    // Unlike the first date, the new one may be 0. That marks a special code: the hour must then
    // be 0 and the minutes carry the code 0, 1 or 2.
    if (!Check(newDate, 2, 31, 0, 'd', "New Programm Number: Date")) return nullptr;
    if (!Check(newHour, 2, 23, 0, 'd', "New Programm Number: Hour")) return nullptr;
    if (!Check(newMinutes, 2, 59, 0, 'd', "New Programm Number: Minutes")) return nullptr;
    if (std::stol(newDate) == 0) {
      if (std::stol(newHour) != 0) {
        Show(kSpecialCodeHourText);
        return nullptr;
      }
      if (std::stol(newMinutes) > 2) {
        Show(kSpecialCodeMinutesText);
        return nullptr;
      }
    }
    fig += newCountry + newReference;
    fig += Format("%04lx", (std::stol(newDate) * 32 + std::stol(newHour)) * 64 + std::stol(newMinutes));
  }
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 16);
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, -1, false);
  if (!item) return nullptr;
  Decode(item, v);
  return list;
}

// Returns 1 for a null item. The new service and number fields are filled only when the update bit
// is set and otherwise keep their earlier content, so m_bUpdate has to be looked at first.
int CProgrammeNumberCoder::Decode(CFigItem* item, CProgrammeNumberValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  v.m_bOtherEnsemble = Bits(fig, 1, 6, 1) == 1;
  // Two hex digits make a byte, so digit 4 is the start of byte 2. The first digit of the id is
  // the country, the other three the service reference.
  v.m_strServiceId = HexDigits(fig, 4, 4);
  v.m_strCountryId = v.m_strServiceId.substr(0, 1);
  v.m_strServiceRef = v.m_strServiceId.size() > 1 ? v.m_strServiceId.substr(1) : "";
  item->SetKey(v.m_strServiceId.c_str(), 0);
  v.m_strDate = Format("%02d", static_cast<int>(Bits(fig, 4, 7, 5)));
  // The hour straddles two bytes, the low three bits of byte 4 and the top two of byte 5: in 651e
  // these are 101 and 00, which is 20.
  v.m_strHour = Format("%02d", static_cast<int>(Bits(fig, 4, 2, 5)));
  v.m_strMinutes = Format("%02d", static_cast<int>(Bits(fig, 5, 5, 6)));
  v.m_bUpdate = Bits(fig, 6, 0, 1) == 1;
  v.m_bContinuation = Bits(fig, 6, 1, 1) == 1;
  v.m_nUpdateSel = v.m_bUpdate ? 1 : 0;
  v.m_nContinuationSel = v.m_bContinuation ? 1 : 0;
  // 3 means no special code. It is set before the update test so that the code of an earlier item
  // cannot remain.
  v.m_nSpecialCode = 3;
  if (v.m_bUpdate) {
    v.m_strNewServiceId = HexDigits(fig, 14, 4);
    v.m_strNewCountryId = v.m_strNewServiceId.substr(0, 1);
    v.m_strNewServiceRef = v.m_strNewServiceId.size() > 1 ? v.m_strNewServiceId.substr(1) : "";
    const int date = static_cast<int>(Bits(fig, 9, 7, 5)), hour = static_cast<int>(Bits(fig, 9, 2, 5));
    const int minutes = static_cast<int>(Bits(fig, 10, 5, 6));
    v.m_strNewDate = Format("%02d", date);
    v.m_strNewHour = Format("%02d", hour);
    v.m_strNewMinutes = Format("%02d", minutes);
    if (date == 0 && hour == 0) v.m_nSpecialCode = minutes;
  }
  return 0;
}

// ---- FIG 0/17 --------------------------------------------------------------------------

CFigList* CProgrammeTypeCoder::Encode(CProgrammeTypeValues& v) {
  // Collects the ticked fine codes in order, so the length, the count in the flag byte and the
  // loop below all follow from one list.
  std::vector<const std::string*> fines;
  if (v.m_bFineCode1) fines.push_back(&v.m_strFineCode1);
  if (v.m_bFineCode2) fines.push_back(&v.m_strFineCode2);
  // The fixed 5 bytes are the type byte, two for the SId, the flag byte and the Int. Code. A
  // language and one fine code bring the length to 7.
  const int length = 5 + (v.m_bLanguage ? 1 : 0) + (v.m_bCoarseCode ? 1 : 0) + static_cast<int>(fines.size());
  std::string fig = Format("%02x%02x", length, v.m_bOtherEnsemble ? 0x51 : 0x11);
  std::string country = First(v.m_strCountryCombo, 1), reference = v.m_strServiceRef;
  if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
  if (!Check(reference, 3, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
  v.m_strServiceRef = reference;
  const std::string sidText = country + reference;
  // A service of another ensemble is not looked up, since the list belongs to this ensemble's
  // data.
  if (!v.m_bOtherEnsemble && ServiceUnknown(m_pContext, sidText)) {
    Show("Service Id '" + sidText + "' is not defined");
    return nullptr;
  }
  fig += sidText;
  // The high digit holds the flags, the low one the number of fine codes. Dynamic with a language
  // and one fine code gives 8 + 2 and 1, written as a1.
  const unsigned flags = (v.m_nStaticDynamicSel ? 8u : 0u) + (v.m_nPrimarySecondarySel ? 4u : 0u) +
                         (v.m_bLanguage ? 2u : 0u) + (v.m_bCoarseCode ? 1u : 0u);
  fig += Format("%01lx%01x", static_cast<unsigned long>(flags), static_cast<unsigned>(fines.size()));
  if (v.m_bLanguage) {
    std::string language = v.m_strLanguage;
    if (!Check(language, 2, 0xFF, 0, 'x', "Language")) return nullptr;
    v.m_strLanguage = language;
    fig += language;
  }
  int intCode = -1;
  {
    int value = -1;
    // Reads the decimal number at the start of the line and ignores what follows it. No selection
    // is refused, as this byte is mandatory.
    if (v.m_strIntCodeLine.empty() || std::sscanf(v.m_strIntCodeLine.c_str(), "%d", &value) != 1 || value < 0 ||
        value >= 30) {
      Show(kInvalidIntCodeText);
      return nullptr;
    }
    intCode = value;
    fig += Format("%02x", value);
  }
  // Stays -1 when no coarse code is ticked, which keeps it out of the match test for the fine
  // codes.
  int coarse = -1;
  if (v.m_bCoarseCode) {
    if (ReadCoarseCode(v.m_strCoarseCode, coarse) != 0) {
      Show(kInvalidCoarseCodeText);
      return nullptr;
    }
    fig += Format("%02x", coarse);
  }
  for (size_t k = 0; k < fines.size(); ++k) {
    // The number names the check box in the message, not the list position: with only the second
    // box ticked, k is 0 but the number is 2.
    const int number = (fines.size() == 2 || v.m_bFineCode1) ? static_cast<int>(k) + 1 : 2;
    int fine = -1, fineCoarse = -1;
    if (ReadFineCode(*fines[k], fine, fineCoarse) != 0) {
      Show(Format("Invalid value for %d. Fine Code!", number));
      return nullptr;
    }
    // Within this ensemble a fine code has to belong to the Int. Code or to the coarse code given
    // above, so both must be read before this loop.
    if (!v.m_bOtherEnsemble && fineCoarse != intCode && !(coarse >= 0 && fineCoarse == coarse)) {
      Show(Format("No matching Coarse Code/ Int. Code specified for %d. Fine Code!", number));
      return nullptr;
    }
    fig += Format("%02x", fine);
  }
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 17);
  // An edited item hands on its own condition, while a new one starts with -1.
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, v.m_pItem ? v.m_pItem->GetCondition() : -1, false);
  if (!item) return nullptr;
  Decode(item, v);
  return list;
}

int CProgrammeTypeCoder::Decode(CFigItem* item, CProgrammeTypeValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  v.m_bOtherEnsemble = Bits(fig, 1, 6, 1) == 1;
  v.m_strServiceId = HexDigits(fig, 4, 4);
  v.m_strServiceRef = v.m_strServiceId.size() > 1 ? v.m_strServiceId.substr(1) : "";
  item->SetKey(v.m_strServiceId.c_str(), 0);
  v.m_nStaticDynamicSel = static_cast<int>(Bits(fig, 4, 7, 1));
  v.m_nPrimarySecondarySel = static_cast<int>(Bits(fig, 4, 6, 1));
  v.m_bLanguage = Bits(fig, 4, 5, 1) == 1;
  v.m_bCoarseCode = Bits(fig, 4, 4, 1) == 1;
  v.m_nFineCodes = static_cast<int>(Bits(fig, 4, 1, 2));
  // Optional bytes shift those behind them, so the position moves on only past bytes that are
  // present, in the order Encode wrote them. With a language the Int. Code is byte 6, without one
  // byte 5. Values of absent parts are left as they were.
  int at = 5;
  if (v.m_bLanguage) {
    const unsigned long language = Bits(fig, at++, 7, 8);
    v.m_strLanguage = Format("%02lx", language);
    v.m_bEuropean = language < 0x2C;
  }
  v.m_nIntCode = static_cast<int>(Bits(fig, at++, 4, 5));
  if (v.m_bCoarseCode) v.m_nCoarse = static_cast<int>(Bits(fig, at++, 5, 6));
  if (v.m_nFineCodes >= 1) v.m_nFine1 = static_cast<int>(Bits(fig, at++, 7, 8));
  if (v.m_nFineCodes >= 2) v.m_nFine2 = static_cast<int>(Bits(fig, at++, 7, 8));
  v.m_bFineCode1 = v.m_nFineCodes >= 1;
  v.m_bFineCode2 = v.m_nFineCodes >= 2;
  return 0;
}

}  // namespace vyd::figencoding
