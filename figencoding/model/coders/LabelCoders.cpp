/*
 * Turns the values of the label dialogs into FIG type 1 texts, written as hex digits, and reads
 * such texts back. Encoding checks the fields in order, joins identifier, label and flag digits,
 * and hands the text to StoreSingle for the list whose key is 100 plus the extension; a refusal
 * returns null. Decoding cuts the same fields out at digit positions that must match the encoder's
 * layout, and returns 1 for a null item. The coders share one header byte after the length:
 * character set in bits 7-4, the other-ensemble flag in bit 3, the extension in bits 2-0. FIG 1/1
 * and 1/5 store through EncodeLabel, FIG 1/4 and 1/6 through Build and Store.
 */
#include "figencoding/model/coders/LabelCoders.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/EnsembleData.h"
#include "labelcontrol/LabelText.h"

namespace vyd::figencoding {
namespace {

// 32 hex digits that are not 16 blanks; in lower case.
bool TakeLabel(const std::string& hex, std::string& out) {
  if (hex.size() != 32) return false;
  bool blank = true;
  for (size_t i = 0; i < 32; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(hex[i]))) return false;
    // A character is two digits, so blanks are compared at even positions only; one pair other
    // than "20" makes the label count as defined.
    if (i % 2 == 0 && hex.compare(i, 2, "20") != 0) blank = false;
  }
  if (blank) return false;
  out = ToLowerAscii(hex);
  return true;
}

// A text shorter than n comes back whole and an empty one stays empty, so a combo without text
// reaches Check as "".
std::string First(const std::string& text, size_t n) { return text.substr(0, n); }

std::string Readable(const std::string& hex, int characterSet) {
  std::string text;
  labelcontrol::LabelHexToText(text, hex, characterSet);
  return text;
}

// Reads up to four hex digits as one number. Unreadable digits give 0, which a caller can't tell
// from a field that really is 0.
long Flags(std::string_view fig, size_t at) {
  unsigned long flags = 0;
  const std::string digits = HexDigits(fig, at, 4);
  if (std::sscanf(digits.c_str(), "%4lx", &flags) != 1) return 0;
  return static_cast<long>(flags);
}

// An unreadable byte counts as character set 0.
int TypeHeaderCharset(std::string_view fig) {
  const long b = HexValueAt(fig, 2, 2);
  return b < 0 ? 0 : static_cast<int>((b >> 4) & 0xF);
}

// An unreadable byte counts as the own ensemble.
bool TypeHeaderOe(std::string_view fig) {
  const long b = HexValueAt(fig, 2, 2);
  return b >= 0 && (b & 0x08) != 0;
}

int CharacterSetOf(INeloCodingContext* context) { return context ? context->GetCharacterSet() : 0; }

// The own ensemble's label of a service in the list: a FIG 1/1 or 1/5 without OE whose
// service id digits (from digit 4) are the given ones.
const CFigItem* FindOwnServiceLabel(const CFigList* list, const std::string& sidText) {
  // A null list skips the loop and gives null, the same answer as no match.
  for (const CFigItem* item = list ? list->GetFirstItem() : nullptr; item; item = item->GetNext()) {
    const std::string_view fig = item->Text();
    // The length of sidText sets how much is compared: 4 digits for FIG 1/1, 8 for FIG 1/5. Labels
    // with the other-ensemble flag are passed over, so they never block a label of the own
    // ensemble.
    if (!TypeHeaderOe(fig) && EqualsNoCase(HexDigits(fig, 4, sidText.size()), sidText)) return item;
  }
  return nullptr;
}

}  // namespace

// ---- FIG 1/0 ---------------------------------------------------------------------------

CFigList* CEnsembleLabelCoder::Encode(CEnsembleLabelValues& v) {
  // Type 1 in the top three bits (0x20) plus the length 21 (0x15): one header byte, two for the
  // ensemble id, 16 for the label, two for the flags.
  std::string fig = "35";
  // Character set 0 with the other-ensemble flag gives (0 * 2 + 1) * 8 = "08".
  fig += Format("%02x", ((CharacterSetOf(m_pContext) * 2 + (v.m_bOtherEnsemble ? 1 : 0)) * 8 + 0) & 0xFF);
  std::string country = First(v.m_strCountryCombo, 1);
  if (!Check(country, 1, 0xF, 0, 'x', "EId: Country Id")) return nullptr;
  std::string reference = v.m_strEnsembleRef;
  if (!Check(reference, 3, 0xFFF, 0, 'x', "EId: Ensemble Reference")) return nullptr;
  // The values take over the text that goes into the FIG. This happens even if the label is
  // refused afterwards.
  v.m_strEnsembleRef = reference;
  fig += country + reference;
  std::string label;
  if (!TakeLabel(v.m_strLabelHex, label)) {
    Show(kLabelNotDefinedText);
    return nullptr;
  }
  fig += label + Format("%04x", v.m_nSelectedChars & 0xFFFF);
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 100);
  if (!StoreSingle(list, fig, v.m_pItem, -1, false)) return nullptr;
  return list;
}

// The label starts at digit 8, behind two header bytes and the four id digits, and its 32 digits
// put the flags at 40. The flags go to m_nCharFlags; m_nSelectedChars, which Encode uses, is not
// touched.
int CEnsembleLabelCoder::Decode(CFigItem* item, CEnsembleLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string_view fig = item->Text();
  v.m_bOtherEnsemble = TypeHeaderOe(fig);
  v.m_strEnsembleId = HexDigits(fig, 4, 4);
  v.m_strLabelHex = HexDigits(fig, 8, 32);
  v.m_nCharFlags = Flags(fig, 40);
  return 0;
}

// ---- FIG 1/1 and FIG 1/5: the frame they share -------------------------------------------

template <class Values>
CFigItem* CServiceLabelCoderBase::EncodeLabel(Values& v, const Form& form, const std::string& sidText,
                                              CFigList*& list) {
  // Cleared first and set only at the end, so a non-null list tells the caller that the label was
  // stored. The template body stands in this source file, so its callers must be here too unless
  // it is instantiated explicitly.
  list = nullptr;
  const int charset = CharacterSetOf(m_pContext);
  // type 1; 21 (FIG 1/1) or 23 (FIG 1/5) bytes after the header
  std::string fig = Format("%02x", 0x20 + 1 + static_cast<int>(sidText.size()) / 2 + 18);
  // The length byte above is 0x20 + 1 + 2 + 18 = "35" for a 4-digit id and 0x20 + 1 + 4 + 18 =
  // "37" for an 8-digit one.
  fig += Format("%02x", ((charset * 2 + (v.m_bOtherEnsemble ? 1 : 0)) * 8 + form.extension) & 0xFF);
  const long sid = HexValueAt(sidText, 0, sidText.size());
  fig += sidText;
  // An edited label of the own ensemble has to keep its service id. The comparison relies on the
  // item's key, which the Decode methods set from the id digits.
  if (v.m_pItem && !v.m_bOtherEnsemble && sid != v.m_pItem->GetKeyValue()) {
    Show("For Service Id " + sidText + kServiceLabelExistsText);
    return nullptr;
  }
  std::string label;
  if (!TakeLabel(v.m_strLabelHex, label)) {
    Show(kLabelNotDefinedText);
    return nullptr;
  }
  fig += label;
  // Converted with the character set that went into the header, so the readable text agrees with
  // what Decode makes of the stored FIG.
  v.m_szLabel = Readable(label, charset);
  fig += Format("%04x", v.m_nSelectedChars & 0xFFFF);
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* target = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, form.key);
  if (!target) return nullptr;
  const bool edited = v.m_pItem != nullptr;
  const bool own = !v.m_bOtherEnsemble;
  // The search is left out for an edit, because the edited item would itself match.
  if (!edited && own && FindOwnServiceLabel(target, sidText)) {
    Show("For Service Id " + sidText + kServiceLabelExistsText);
    return nullptr;
  }
  CFigItem* item = StoreSingle(target, fig, v.m_pItem, -1, false);
  // The service entries and label lists below change only after a successful store, so a refusal
  // leaves them as they were.
  if (!item) return nullptr;
  // the ensemble's service and the configuration's service label list take the new label
  if (own && m_pContext) {
    // A service the ensemble doesn't list is skipped without a message; the FIG stays stored.
    if (CEnsembleData* data = m_pContext->GetEnsembleData())
      if (CServiceEntry* service = data->GetServiceList()->Find(static_cast<uint32_t>(sid), form.kind))
        service->SetLabel(v.m_szLabel);
    // This list is updated for edits only; a new label does not reach it here.
    if (edited && m_pContext->GetDataLists())
      m_pContext->GetDataLists()->ConfServices().SetLabel(static_cast<uint32_t>(sid), form.kind, v.m_szLabel, 0);
  }
  // Comes after the label updates, so the browser is refreshed when the new text is already in
  // place.
  if (m_pContext && m_pContext->IsFigBrowserOpen())
    m_pContext->RefreshBrowserServices(v.m_bOtherEnsemble ? "" : sidText, form.kind);
  list = target;
  return item;
}

// ---- FIG 1/1 ---------------------------------------------------------------------------

CFigList* CServiceLabelCoder::Encode(CServiceLabelValues& v) {
  std::string country = First(v.m_strCountryCombo, 1);
  if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
  std::string reference = v.m_strServiceRef;
  if (!Check(reference, 3, 0xFFF, 0, 'x', "Service Reference")) return nullptr;
  v.m_strServiceRef = reference;
  CFigList* list = nullptr;
  // One country digit and three reference digits form the 4-digit id: "d" and "3a1" become "d3a1".
  CFigItem* item = EncodeLabel(v, Form{1, 101, 0}, country + reference, list);
  if (!item) return nullptr;
  // Reading the stored item back sets its key and puts it into the values, so the next Encode with
  // them is an edit of this item.
  Decode(item, v);
  return list;
}

int CServiceLabelCoder::Decode(CFigItem* item, CServiceLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string_view fig = item->Text();
  v.m_bOtherEnsemble = TypeHeaderOe(fig);
  v.m_strServiceId = HexDigits(fig, 4, 4);
  // The reference leaves out the country digit at position 4.
  v.m_strServiceRef = HexDigits(fig, 5, 3);
  item->SetKey(v.m_strServiceId.c_str(), 0);
  v.m_strLabelHex = HexDigits(fig, 8, 32);
  v.m_szLabel = Readable(v.m_strLabelHex, TypeHeaderCharset(fig));
  v.m_nCharFlags = Flags(fig, 40);
  return 0;
}

// ---- FIG 1/2 ---------------------------------------------------------------------------

CFigList* CPtyDownloadCoder::Encode(CPtyDownloadValues& v) {
  // The bit fields are inserted from bit 7 downwards and must fill whole bytes, because the label
  // is then appended as plain hex digits.
  std::string body;  // the bytes after the FIG header
  InsertBits(body, 7, std::to_string(CharacterSetOf(m_pContext)), 4, 'd');
  InsertBits(body, 3, "0", 1, 'd');
  InsertBits(body, 2, "2", 3, 'd');
  v.m_bFineCode = v.m_nCodeKindSel == 1;
  // This byte holds the ECC flag in bit 7, the fine code flag in bit 6 and the coarse code below.
  // With both flags and coarse code 10 it is 0x80 + 0x40 + 0x0A = "ca".
  InsertBits(body, 7, v.m_bEccPresent ? "1" : "0", 1, 'd');
  InsertBits(body, 6, v.m_bFineCode ? "1" : "0", 1, 'd');
  std::string coarse = First(v.m_strCoarseCode, 2);
  // Without a fine code the coarse code must be 32 to 63; with one, 0 to 63 is accepted.
  if (!Check(coarse, 2, 63, v.m_bFineCode ? 0 : 32, 'd', "Coarse Code")) return nullptr;
  InsertBits(body, 5, coarse, 6, 'd');
  if (v.m_bFineCode) {
    std::string fine = v.m_strFineCode;
    if (!Check(fine, 3, 255, 0, 'd', "Fine Code")) return nullptr;
    v.m_strFineCode = fine;
    InsertBits(body, 7, fine, 8, 'd');
  }
  std::string language = v.m_strLanguageCode;
  if (!Check(language, 2, 0xFF, 0, 'x', "Language Code")) return nullptr;
  v.m_strLanguageCode = language;
  InsertBits(body, 7, language, 8, 'x');
  std::string label;
  if (!TakeLabel(v.m_strLabelHex, label)) {
    Show(kLabelNotDefinedText);
    return nullptr;
  }
  body += label + Format("%04x", v.m_nSelectedChars & 0xFFFF);
  if (v.m_bEccPresent) {
    std::string ecc = First(v.m_strEccCombo, 2);
    if (!Check(ecc, 2, 0xFF, 0, 'x', "Extended Country Code")) return nullptr;
    // Tested before the line's text, so a missing selection gets its own message instead of a
    // range refusal.
    if (!v.m_bCountrySelected) {
      Show(kCountryNotSelectedText);
      return nullptr;
    }
    std::string country = First(v.m_strCountryLine, 1);
    if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
    // The "0" fills the low half of the country byte.
    body += ecc + country + "0";
  }
  // The length is known only now, since two parts are optional: 21 bytes give "35", a fine code
  // adds one, ECC and country add two, and both together give 24 bytes, "38".
  const std::string fig = Format("%02x", 0x20 + static_cast<int>(body.size() / 2)) + body;
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, 102);
  if (!StoreSingle(list, fig, v.m_pItem, -1, false)) return nullptr;
  return list;
}

// Fields whose flag is clear are not reset: m_strFineCode, m_nEcc and m_nCountryId keep their
// former values, so read them only together with m_bFineCode or m_bEccPresent.
int CPtyDownloadCoder::Decode(CFigItem* item, CPtyDownloadValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  std::string field;
  ExtractBits(field, 2, 7, fig, 1, 'd');
  v.m_bEccPresent = field == "1";
  ExtractBits(field, 2, 6, fig, 1, 'd');
  v.m_bFineCode = field == "1";
  ExtractBits(field, 2, 5, fig, 6, 'd');
  v.m_nCode = std::atoi(field.c_str());
  // A byte index that walks over the optional parts. Without a fine code the language is byte 3,
  // the label starts at 4, the flags at 20, the ECC at 22 and the country at 23; a fine code moves
  // each of them up by one.
  int at = 3;
  if (v.m_bFineCode) {
    ExtractBits(field, at++, 7, fig, 8, 'd');
    v.m_strFineCode = field;
  }
  ExtractBits(field, at++, 7, fig, 8, 'd');
  v.m_nLanguage = std::atoi(field.c_str());
  v.m_strLabelHex = HexDigits(fig, static_cast<size_t>(at) * 2, 32);
  at += 16;
  ExtractBits(field, at, 7, fig, 16, 'd');
  v.m_nCharFlags = std::atol(field.c_str());
  at += 2;
  if (v.m_bEccPresent) {
    ExtractBits(field, at, 7, fig, 8, 'd');
    v.m_nEcc = std::atoi(field.c_str());
    ExtractBits(field, at + 1, 7, fig, 4, 'd');
    v.m_nCountryId = std::atoi(field.c_str());
  }
  return 0;
}

// ---- FIG 1/3 ---------------------------------------------------------------------------

CFigItem* CRegionLabelCoder::FindRegionLabelItem(const CFigList* list, int lowerPart) {
  if (!list) return nullptr;
  for (CFigItem* item = list->GetFirstItem(); item; item = item->GetNext()) {
    const long region = HexValueAt(item->Text(), 4, 2);
    // The sign test must stay in front of the mask: an unreadable value of -1 masked with 0x3F
    // would be 63 and pass for region 3f. The top two bits of the byte are ignored.
    if (region >= 0 && (region & 0x3F) == lowerPart) return item;
  }
  return nullptr;
}

CFigList* CRegionLabelCoder::Encode(CRegionLabelValues& v) {
  const int charset = CharacterSetOf(m_pContext);
  // Type 1 with 20 bytes: header, region, 16 for the label and two for the flags.
  std::string fig = "34";
  // Bit 3 stays 0, as this label has no other-ensemble choice.
  fig += Format("%02x", (charset * 16 + 3) & 0xFF);
  std::string lower = v.m_strLowerPart;
  if (!Check(lower, 2, 0x3F, 0, 'x', "Region Id")) return nullptr;
  v.m_strLowerPart = lower;
  fig += lower;
  std::string label;
  if (!TakeLabel(v.m_strLabelHex, label)) {
    Show(kLabelNotDefinedText);
    return nullptr;
  }
  fig += label + Format("%04x", v.m_nSelectedChars & 0xFFFF);
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetEnsembleLibrary() : nullptr, 103);
  if (!list) return nullptr;
  // If the entered region already has a label, that item becomes the target even when another one
  // was being edited. If not, the given item stays the target.
  const int lowerPart = static_cast<int>(HexValueAt(lower, 0, 2));
  // the label of a region replaces the one the region has
  if (CFigItem* labelled = FindRegionLabelItem(list, lowerPart)) v.m_pItem = labelled;
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, -1, true);
  if (!item) return nullptr;
  v.m_pItem = item;
  // The region label list is keyed by the lower part, the same number the lookup above compares.
  if (m_pContext && m_pContext->GetDataLists()) {
    m_pContext->GetDataLists()->RegionLabels().SetEntry(0, lowerPart, Readable(label, charset), 0);
  }
  return list;
}

int CRegionLabelCoder::Decode(CFigItem* item, CRegionLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string_view fig = item->Text();
  const long region = HexValueAt(fig, 4, 2);
  // Here m_pItem is already set, while the other values keep what they held.
  if (region < 0) return 1;
  v.m_strRegionId = Format("%02x", static_cast<unsigned>(region & 0x3F));
  v.m_strLabelHex = HexDigits(fig, 6, 32);
  v.m_szLabel = Readable(v.m_strLabelHex, TypeHeaderCharset(fig)).substr(0, 16);
  v.m_nCharFlags = Flags(fig, 38);
  return 0;
}

// ---- FIG 1/4 and 1/6 -------------------------------------------------------------------

bool CComponentLabelCoder::Build(CComponentLabelValues& v, int key, int appType, std::string& fig) {
  const bool xpad = key == 106;
  // A 16-bit service id makes 22 bytes, "36", and a 32-bit one 24 bytes, "38". The X-PAD type adds
  // one more, giving "37" or "39".
  fig = Format("%02x", (v.m_bDataService ? 0x38 : 0x36) + (xpad ? 1 : 0));
  // The remainder of the list key is the extension: 104 gives 4, 106 gives 6.
  fig += Format("%02x", ((CharacterSetOf(m_pContext) * 2 + (v.m_bOtherEnsemble ? 1 : 0)) * 8 + (key % 100)) & 0xFF);
  // The top bit of this digit marks a 32-bit service id; DecodeAs uses it to choose the field
  // widths. The SCIdS digit completes the byte, so a data service with SCIdS 2 starts with "82".
  fig += v.m_bDataService ? "8" : "0";
  std::string scids = v.m_strSCIdSEdit;
  if (!Check(scids, 1, 0xF, 0, 'x', "SCIdS")) return false;
  v.m_strSCIdSEdit = scids;
  fig += scids;
  if (v.m_bDataService) {
    std::string ecc = First(v.m_strEccCombo, 2);
    if (!Check(ecc, 2, 0xFF, 0, 'x', "Extent.Country Code")) return false;
    fig += ecc;
  }
  std::string country = First(v.m_strCountryCombo, 1);
  // The lowest country id is 1 here, while the other label coders accept 0.
  if (!Check(country, 1, 0xF, 1, 'x', "Country Id")) return false;
  fig += country;
  std::string reference = v.m_strServiceRef;
  // The reference fills up the id: country and 3 digits make 4, ECC, country and 5 digits make 8.
  if (!Check(reference, v.m_bDataService ? 5 : 3, v.m_bDataService ? 0xFFFFF : 0xFFF, 0, 'x', "Service Reference")) {
    return false;
  }
  v.m_strServiceRef = reference;
  fig += reference;
  // FIG 1/4 skips this byte, so the appType of -1 its Encode passes is never used.
  if (xpad) fig += Format("%02X", appType & 0xFF);
  std::string label;
  if (!TakeLabel(v.m_strLabelHex, label)) {
    Show(kLabelNotDefinedText);
    return false;
  }
  fig += label + Format("%04x", v.m_nSelectedChars & 0xFFFF);
  return true;
}

CFigList* CComponentLabelCoder::Store(CComponentLabelValues& v, int key, const std::string& fig) {
  if (ItemVanished(v.m_pItem)) return nullptr;
  CFigList* list = ListOf(m_pContext ? m_pContext->GetServiceLibrary() : nullptr, key);
  CFigItem* item = StoreSingle(list, fig, v.m_pItem, -1, false);
  if (!item) return nullptr;
  if (m_pContext && m_pContext->IsFigBrowserOpen()) {
    // The id starts at digit 6, after two header bytes and the flag and SCIdS byte.
    const std::string sid = HexDigits(fig, 6, v.m_bDataService ? 8 : 4);
    m_pContext->RefreshBrowserServices(v.m_bOtherEnsemble ? "" : sid, v.m_bDataService ? 1 : 0);
  }
  // Encode decodes from this item right after, so it has to be the stored one.
  v.m_pItem = item;
  return list;
}

int CComponentLabelCoder::DecodeAs(CFigItem* item, CComponentLabelValues& v, bool xpad, int* appType) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string_view fig = item->Text();
  v.m_bOtherEnsemble = TypeHeaderOe(fig);
  const long pd = HexValueAt(fig, 4, 1);
  v.m_bDataService = pd >= 0 && (pd & 0x8) != 0;
  v.m_strSCIdS = HexDigits(fig, 5, 1);
  const size_t sidDigits = v.m_bDataService ? 8 : 4;
  v.m_strServiceId = HexDigits(fig, 6, sidDigits);
  // The length is tested first because substr throws when its start lies beyond the end. Dropping
  // the country digit, or ECC and country, leaves the 3 or 5 reference digits.
  v.m_strServiceRef = v.m_strServiceId.size() == sidDigits ? v.m_strServiceId.substr(v.m_bDataService ? 3 : 1) : "";
  item->SetKey(v.m_strServiceId.c_str(), v.m_bDataService ? 1 : 0);
  // The label starts at digit 10 for a 16-bit id and at 14 for a 32-bit one; the X-PAD type moves
  // it two digits further.
  size_t at = 6 + sidDigits;
  if (xpad) {
    const long type = HexValueAt(fig, at, 2);
    if (appType) *appType = type < 0 ? 0 : static_cast<int>(type);
    at += 2;
  }
  v.m_strLabelHex = HexDigits(fig, at, 32);
  v.m_szLabel = Readable(v.m_strLabelHex, TypeHeaderCharset(fig));
  v.m_nCharFlags = Flags(fig, at + 32);
  return 0;
}

CFigList* CComponentLabelCoder::Encode(CComponentLabelValues& v) {
  std::string fig;
  if (!Build(v, 104, -1, fig)) return nullptr;
  CFigList* list = Store(v, 104, fig);
  if (list) Decode(v.m_pItem, v);
  return list;
}

int CComponentLabelCoder::Decode(CFigItem* item, CComponentLabelValues& v) { return DecodeAs(item, v, false, nullptr); }

CFigList* CXpadLabelCoder::Encode(CXpadLabelValues& v) {
  // No selection (-1) is encoded as type 0. Build sees only the base part of the values, so the
  // type is handed over separately.
  v.m_nXpadAppType = v.m_nXpadTypeSelection < 0 ? 0 : v.m_nXpadTypeSelection;
  std::string fig;
  if (!Build(v, 106, v.m_nXpadAppType, fig)) return nullptr;
  CFigList* list = Store(v, 106, fig);
  if (list) Decode(v.m_pItem, v);
  return list;
}

// For a null item DecodeAs returns before it writes the type, so the former one stays.
int CXpadLabelCoder::Decode(CFigItem* item, CXpadLabelValues& v) { return DecodeAs(item, v, true, &v.m_nXpadAppType); }

// ---- FIG 1/5 ---------------------------------------------------------------------------

CFigList* CDataServiceLabelCoder::Encode(CDataServiceLabelValues& v) {
  std::string ecc = First(v.m_strEccCombo, 2);
  if (!Check(ecc, 2, 0xFF, 0, 'x', "Extent.Country Code")) return nullptr;
  std::string country = First(v.m_strCountryCombo, 1);
  if (!Check(country, 1, 0xF, 0, 'x', "Country Id")) return nullptr;
  std::string reference = v.m_strServiceRef;
  if (!Check(reference, 5, 0xFFFFF, 0, 'x', "Service Reference")) return nullptr;
  v.m_strServiceRef = reference;
  CFigList* list = nullptr;
  // Two ECC digits, one country digit and five reference digits make the 8-digit id: "e0", "d" and
  // "12345" become "e0d12345".
  CFigItem* item = EncodeLabel(v, Form{5, 105, 1}, ecc + country + reference, list);
  if (!item) return nullptr;
  Decode(item, v);
  return list;
}

int CDataServiceLabelCoder::Decode(CFigItem* item, CDataServiceLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string_view fig = item->Text();
  v.m_bOtherEnsemble = TypeHeaderOe(fig);
  v.m_strServiceId = HexDigits(fig, 4, 8);
  item->SetKey(v.m_strServiceId.c_str(), 1);
  // Four header digits and eight id digits put the label at 12 and the flags at 44.
  v.m_strLabelHex = HexDigits(fig, 12, 32);
  v.m_szLabel = Readable(v.m_strLabelHex, TypeHeaderCharset(fig));
  v.m_nCharFlags = Flags(fig, 44);
  return 0;
}

}  // namespace vyd::figencoding
