/*
 * Fills the dialogs' lookup combos from the data lists and the settings file, selects lines in
 * them, and reads ids back. The line text is the link between these steps: fill functions write
 * the id at the head of a line, and select and read functions scan it from there again, so the
 * formats must change together. A fill has to run before a select, which searches the lines then
 * present. Optional controls may be null; a missing required one makes the call fail before it
 * changes anything.
 */
#include "figencoding/model/LookupCombos.h"

#include <cstdint>

#include "common/Format.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"
#include "platform/IniFile.h"

namespace vyd::figencoding {

// Each line begins with its own index as a hex digit, which SelectRdsPi searches for and ReadRdsPi
// reads back.
const char* const kCoverageAreaLines[16] = {
    "0 / Local",      "1 / International", "2 / National",    "3 / Supra regional",
    "4 / Regional 1", "5 / Regional 2",    "6 / Regional 3",  "7 / Regional 4",
    "8 / Regional 5", "9 / Regional 6",    "a / Regional 7",  "b / Regional 8",
    "c / Regional 9", "d / Regional 10",   "e / Regional 11", "f / Regional 12"};

namespace {

// The character after the first blank of a line, 0 when there is none.
char AfterFirstBlank(std::string_view line) {
  // The second test covers a blank that ends the line, with no character behind it.
  const size_t blank = line.find(' ');
  return blank == std::string_view::npos || blank + 1 >= line.size() ? '\0' : line[blank + 1];
}

// The bracket behind the id tells the source: d312 ("Radio") comes from the configuration, d312
// <"Radio"> from the defaults.
bool FromConfiguration(std::string_view line, int configuration) {
  return AfterFirstBlank(line) == (configuration ? '(' : '<');
}

// Compares only the number at the head of the line, so the label behind it plays no part; text
// without a number matches nothing.
bool ReadsAsHex(std::string_view text, uint32_t value) {
  const auto v = ScanHex(text);
  return v && *v == value;
}

bool ReadsAsDecimal(std::string_view text, int value) {
  const auto v = ScanDecimal(text);
  return v && *v == value;
}

// " (\"label\")" / " ()" for the configuration, " <\"label\">" / " <>" for the defaults.
std::string Bracketed(std::string_view label, bool configuration) {
  const char* open = configuration ? "(" : "<";
  const char* close = configuration ? ")" : ">";
  // A blank label still gets its brackets, because FromConfiguration needs them to tell the
  // source.
  if (IsBlank(label)) return std::string(" ") + open + close;
  return std::string(" ") + open + "\"" + std::string(label) + "\"" + close;
}

// Pads to 8 or 4 digits: 0xE0D11234 becomes e0d11234 and 0xD312 becomes d312.
std::string SidText(uint32_t sid, int longSId) {
  return Format(longSId ? "%08lx" : "%04lx", static_cast<unsigned long>(sid));
}

// The last (LastLine) or first (FirstLine) line that `matches`, or kComboNone.
template <class Match>
int LastLine(const IComboPort& combo, Match matches) {
  // Runs through to the end without stopping, so among several matching lines the last one wins.
  int found = kComboNone;
  const int count = combo.GetCount();
  for (int i = 0; i < count; ++i)
    if (matches(combo.GetLBText(i))) found = i;
  return found;
}

// Stops at the first match, so among several matching lines the earliest one wins.
template <class Match>
int FirstLine(const IComboPort& combo, Match matches) {
  const int count = combo.GetCount();
  for (int i = 0; i < count; ++i)
    if (matches(combo.GetLBText(i))) return i;
  return kComboNone;
}

// Lets callers pass optional controls without testing them for null.
void ShowIf(IControlPort* control, bool show) {
  if (control) control->Show(show);
}

void SetText(std::string* text, std::string value) {
  if (text) *text = std::move(value);
}

}  // namespace

// A missing key gives an empty text, which callers take as the end of a list or as the sign to use
// a default.
std::string CDataLists::IniValue(const std::string& section, const std::string& key) const {
  return platform::IniFile(m_settingsPath).GetString(section, key, "", 200);
}

// --- Services and countries -----------------------------------------------------------

int CDataLists::FillEccCombo(IComboPort* eccCombo, std::string* eccText, int ecc) const {
  if (!eccCombo || !eccText) return -1;
  eccCombo->ResetContent();
  // Reads ecc00, ecc01 and so on, and stops at the first missing or empty key.
  for (int n = 0; n < 100; ++n) {
    const std::string line = IniValue("ECCs", Format("ecc%02d", n));
    if (line.empty()) break;
    eccCombo->AddString(line);
  }
  // The ECC is shown through the text alone; no line is selected.
  eccCombo->SetCurSel(kComboNone);
  // -1 asks for the default of the settings file; without one the text is emptied and -1 returned.
  if (ecc == -1) {
    const std::string def = IniValue("ECCs", "default_ecc");
    if (def.empty()) {
      eccText->clear();
      return -1;
    }
    *eccText = def;
  } else {
    *eccText = Format("%02X", ecc);
  }
  // The result is read back from the text, so a default and a given ECC take the same path: 0xE0
  // is written as E0 and returned as 224.
  const auto value = ScanHex(*eccText, 2);
  return value ? static_cast<int>(*value) : -1;
}

// Gives the index of the selected line, which is also the country code because the lines are added
// in code order.
int CDataLists::FillCountryCombo(IComboPort* countryCombo, int ecc, int country) const {
  if (!countryCombo) return -1;
  // A default ECC that is missing or does not read counts as 0 and leads to section ECC_00.
  if (ecc == -1) ecc = static_cast<int>(ScanHex(IniValue("ECCs", "default_ecc"), 2).value_or(0));
  const std::string section = Format("ECC_%02X", ecc);
  countryCombo->ResetContent();
  for (int n = 0; n < 16; ++n) {
    const std::string line = IniValue(section, Format("country%02d", n));
    // A missing country gets its hex digit as the line; leaving it out would shift the later lines
    // away from their codes.
    countryCombo->AddString(line.empty() ? Format("%01X", n) : line);
  }
  if (country == -1) {
    const auto def = ScanHex(IniValue(section, "default_country"), 2);
    countryCombo->SetCurSel(def ? static_cast<int>(*def) : kComboNone);
  } else {
    countryCombo->SetCurSel(country);
  }
  return countryCombo->GetCurSel();
}

// Rebuilds the service list for one SId width and one source, then puts the ECC, country and
// reference fields back to their defaults.
int CDataLists::FillServiceCombo(int flags, int longSId, int otherEnsemble,
                                 const ServiceSelector* selector) const {
  if (!selector || !selector->serviceCombo || !selector->countryCombo || !selector->referenceEdit) return 1;
  const ServiceSelector& s = *selector;
  const bool typed = (flags & kServiceTyped) != 0;
  // These fields take input only when the flags allow a typed SId.
  if (s.eccCombo) s.eccCombo->Enable(typed);
  s.countryCombo->Enable(typed);
  s.referenceEdit->Enable(typed);
  if (s.longSIdCheck) s.longSIdCheck->SetCheck(longSId);

  const int width = longSId ? 1 : 0;
  IComboPort& combo = *s.serviceCombo;
  combo.ResetContent();
  // Stands at index 0, the line that the select functions fall back to when an SId is not listed.
  combo.AddString(kServiceNotDefinedLine);
  auto add = [&](const CServiceLabelList& list, bool configuration) {
    for (const CServiceLabelEntry& e : list)
      if (e.GetLongSId() == width)
        combo.AddString(SidText(e.GetSId(), width) + Bracketed(e.GetLabel(), configuration));
  };
  if (otherEnsemble == 0) {
    // Configuration services go in before the local defaults; SelectServiceEcc, which takes the
    // last match, therefore prefers a local default of the same SId.
    if (flags & (width ? kServiceConf32 : kServiceConf16)) add(m_confServices, true);
    if (flags & (width ? kServiceLocal32 : kServiceLocal16)) add(m_localServices, false);
  } else if (flags & (width ? kServiceOe32 : kServiceOe16)) {
    add(m_oeServices, false);
  }
  combo.SetCurSel(0);

  // Stays -1 when the selector has no ECC fields, and the country list then uses the default ECC.
  int ecc = -1;
  if (s.eccCombo && s.eccText) {
    ecc = FillEccCombo(s.eccCombo, s.eccText, -1);
    // More than display: without a check box, ReadServiceId takes the SId width from this
    // visibility.
    s.eccCombo->Show(width != 0);
    ShowIf(s.eccCaption, width != 0);
  }
  FillCountryCombo(s.countryCombo, ecc, -1);
  SetText(s.referenceText, "");
  ShowIf(s.caption32, width != 0);
  ShowIf(s.caption16, width == 0);
  return 0;
}

// Selects the service's line and splits its SId over the ECC, country and reference fields.
int CDataLists::SelectService(unsigned long sid, int longSId, int configuration,
                              const ServiceSelector* selector) const {
  if (!selector || !selector->serviceCombo) return 1;
  const ServiceSelector& s = *selector;
  if (s.longSIdCheck) s.longSIdCheck->SetCheck(longSId);
  const uint32_t id = static_cast<uint32_t>(sid);
  // The same SId can stand in the list from both sources, so the bracket has to match as well.
  const int line = LastLine(*s.serviceCombo, [&](const std::string& text) {
    return ReadsAsHex(text, id) && FromConfiguration(text, configuration);
  });
  // An SId that is not listed selects the line at index 0, but the fields below still show its
  // parts.
  s.serviceCombo->SetCurSel(line == kComboNone ? 0 : line);

  const bool wide = longSId != 0;
  // A 32-bit SId holds the ECC in bits 31-24, the country in 23-20 and the reference in the low
  // 20; a 16-bit one has the country in 15-12. 0xE0D11234 gives ECC E0, country 13 and reference
  // 11234.
  const int country = static_cast<int>(wide ? (id >> 20) & 0xF : (id >> 12) & 0xF);
  int ecc = -1;
  if (s.eccCombo && s.eccText) {
    if (wide) {
      FillEccCombo(s.eccCombo, s.eccText, static_cast<int>(id >> 24));
      ecc = static_cast<int>(id >> 24);
    } else {
      // A 16-bit SId carries no ECC, so the default one decides which country names are listed.
      ecc = FillEccCombo(s.eccCombo, s.eccText, -1);
    }
    s.eccCombo->Show(wide);
    ShowIf(s.eccCaption, wide);
  }
  // Comes after the ECC is known, because the ECC picks the settings section of the country names.
  FillCountryCombo(s.countryCombo, ecc, country);
  ShowIf(s.caption16, !wide);
  ShowIf(s.caption32, wide);
  SetText(s.referenceText, Format("%lx", static_cast<unsigned long>(wide ? id & 0xFFFFF : id & 0xFFF)));
  return 0;
}

// Takes width and source from the text: a value above 0xFFFF is a 32-bit SId, and an opening round
// bracket means the configuration. Text that does not read counts as SId 0.
int CDataLists::SelectServiceText(std::string_view text, const ServiceSelector* selector) const {
  const uint32_t sid = ScanHex(text).value_or(0);
  return SelectService(sid, sid > 0xFFFF ? 1 : 0, AfterFirstBlank(text) == '(' ? 1 : 0, selector);
}

// Differs from SelectService in taking the width from the value, matching the SId from either
// source, and leaving the check box, captions and ECC visibility as they are.
int CDataLists::SelectServiceEcc(unsigned long sid, const ServiceSelector* selector) const {
  if (!selector || !selector->serviceCombo) return 1;
  const ServiceSelector& s = *selector;
  const uint32_t id = static_cast<uint32_t>(sid);
  const bool wide = id > 0xFFFF;
  const int line = LastLine(*s.serviceCombo, [&](const std::string& text) { return ReadsAsHex(text, id); });
  s.serviceCombo->SetCurSel(line == kComboNone ? 0 : line);
  int ecc = -1;
  // For a 16-bit SId the ECC field is not refilled, and -1 makes the country list use the default
  // ECC.
  if (wide && s.eccCombo && s.eccText) {
    FillEccCombo(s.eccCombo, s.eccText, static_cast<int>(id >> 24));
    ecc = static_cast<int>(id >> 24);
  }
  FillCountryCombo(s.countryCombo, ecc, static_cast<int>(wide ? (id >> 20) & 0xF : (id >> 12) & 0xF));
  SetText(s.referenceText, Format("%lx", static_cast<unsigned long>(wide ? id & 0xFFFFF : id & 0xFFF)));
  return 0;
}

// Builds the SId from the ECC, country and reference fields, not from the selected service line,
// which only tells the source.
int CDataLists::ReadServiceId(const ServiceSelector* selector, unsigned long& sid, int& longSId,
                              int& configuration) const {
  if (!selector || !selector->serviceCombo || !selector->countryCombo) return 1;
  const ServiceSelector& s = *selector;
  int wide = 0;
  // The check box decides the width; without one, a visible ECC combo means 32 bits.
  if (s.longSIdCheck)
    wide = s.longSIdCheck->GetCheck() ? 1 : 0;
  else
    wide = s.eccCombo && s.eccCombo->IsVisible() ? 1 : 0;
  uint32_t ecc = 0;
  if (wide && s.eccText) ecc = ScanHex(*s.eccText).value_or(0);
  // Returns before any output is written.
  if (s.countryCombo->GetCurSel() < 0) return 1;
  const uint32_t country = ScanHex(SelectedLineText(*s.countryCombo)).value_or(0);
  const uint32_t reference = s.referenceText ? ScanHex(*s.referenceText).value_or(0) : 0;
  // ECC E0, country D and reference 11234 give 0xE0D11234; the masks keep a long reference from
  // running into the country bits. An ECC or reference that does not read counts as 0.
  const uint32_t id = wide ? (ecc << 24) + (((country & 0xF) << 20) | (reference & 0xFFFFF))
                           : ((country & 0xF) << 12) + (reference & 0xFFF);
  sid = id;
  longSId = wide;
  // By now sid and longSId are set, so this failure leaves only configuration unwritten.
  if (s.serviceCombo->GetCurSel() < 0) return 1;
  configuration = AfterFirstBlank(SelectedLineText(*s.serviceCombo)) == '(' ? 1 : 0;
  return 0;
}

// --- Components -----------------------------------------------------------------------

int CDataLists::FillComponentCombo(int flags, int longSId, int otherEnsemble,
                                   const ComponentSelector* selector) const {
  // Lines have the form d312/2 ("News"), SId and SCIdS with a slash between them, which
  // SelectComponent scans again.
  if (!selector || !selector->componentCombo) return 1;
  const ComponentSelector& s = *selector;
  ShowIf(s.freeInputCheck, (flags & kComponentFreeInput) != 0);
  IComboPort& combo = *s.componentCombo;
  combo.ResetContent();
  combo.AddString(kComponentNotDefinedLine);
  const int width = longSId ? 1 : 0;
  auto add = [&](const CComponentLabelList& list, bool configuration) {
    for (const CComponentLabelEntry& e : list)
      if (e.GetLongSId() == width)
        combo.AddString(SidText(e.GetSId(), width) + Format("/%01x", e.GetSCIdS()) +
                        Bracketed(e.GetLabel(), configuration));
  };
  // Within the own ensemble only configuration components are offered; there is no list of local
  // defaults as for services.
  if (otherEnsemble == 0) {
    if (flags & (width ? kComponentConf32 : kComponentConf16)) add(m_confComponents, true);
  } else if (flags & (width ? kComponentOe32 : kComponentOe16)) {
    add(m_oeComponents, false);
  }
  combo.SetCurSel(0);
  SetText(s.scidsText, "");
  return 0;
}

int CDataLists::SelectComponent(unsigned long sid, int scids, int configuration,
                                const ComponentSelector* selector) const {
  if (!selector || !selector->componentCombo) return 1;
  const ComponentSelector& s = *selector;
  // A line matches when SId, SCIdS and source all agree; one without a slash behind the number, or
  // without a second number, is passed over.
  const int line = FirstLine(*s.componentCombo, [&](const std::string& text) {
    TextScanner scan(text);
    const auto id = scan.Hex();
    if (!id || *id != static_cast<uint32_t>(sid) || !scan.Literal('/')) return false;
    const auto sc = scan.Hex();
    return sc && static_cast<int>(*sc) == scids && FromConfiguration(text, configuration);
  });
  s.componentCombo->SetCurSel(line == kComboNone ? 0 : line);
  // Written even when no line matched, so the wanted SCIdS stays visible beside the line at index
  // 0.
  SetText(s.scidsText, Format("%01x", scids));
  return 0;
}

// --- Ensembles ---------------------------------------------------------------------------

int CDataLists::FillEnsembleCombo(const EnsembleSelector* selector, int ecc) const {
  // An ECC above 255 is refused before anything is cleared; -1 passes and stands for the default
  // ECC.
  if (!selector || !selector->ensembleCombo || !selector->countryCombo || !selector->referenceText ||
      ecc > 255)
    return 1;
  IComboPort& combo = *selector->ensembleCombo;
  combo.ResetContent();
  combo.AddString(kEnsembleNotDefinedLine);
  for (const CEnsembleIdEntry& e : m_oeEnsembles)
    combo.AddString(Format("%04x", e.GetEnsembleId()) + Bracketed(e.GetName(), false));
  combo.SetCurSel(0);
  FillCountryCombo(selector->countryCombo, ecc, -1);
  // Emptied because the refilled list starts without a chosen ensemble.
  selector->referenceText->clear();
  return 0;
}

int SelectEnsembleId(long eid, const EnsembleSelector* selector) {
  if (!selector || !selector->ensembleCombo || !selector->countryCombo || !selector->referenceText) return 1;
  const EnsembleSelector& s = *selector;
  // An id outside 16 bits clears the fields and fails; SelectEnsembleIdText passes -1 to reach
  // this branch.
  if (eid < 0 || eid > 0xFFFF) {
    s.ensembleCombo->SetCurSel(0);
    s.countryCombo->SetCurSel(kComboNone);
    s.referenceText->clear();
    return 1;
  }
  const uint32_t id = static_cast<uint32_t>(eid);
  const int line = LastLine(*s.ensembleCombo, [&](const std::string& text) { return ReadsAsHex(text, id); });
  s.ensembleCombo->SetCurSel(line == kComboNone ? 0 : line);
  // Searches for the leading hex digit instead of using it as an index. For 0xD123 the digit is d,
  // and the reference text becomes 123.
  s.countryCombo->SetCurSel(
      LastLine(*s.countryCombo, [&](const std::string& text) { return ReadsAsHex(text, (id >> 12) & 0xF); }));
  *s.referenceText = Format("%x", id & 0xFFF);
  return 0;
}

// Text that does not begin with a hex number clears the selection.
int SelectEnsembleIdText(std::string_view text, const EnsembleSelector* selector) {
  const auto eid = ScanHex(text);
  return SelectEnsembleId(eid ? static_cast<long>(*eid) : -1, selector);
}

int ReadEnsembleId(const EnsembleSelector* selector, int& eid) {
  if (!selector || !selector->ensembleCombo || !selector->countryCombo || !selector->referenceText) return 1;
  if (selector->countryCombo->GetCurSel() < 0) return 1;
  const uint32_t country = ScanHex(SelectedLineText(*selector->countryCombo)).value_or(0);
  const uint32_t reference = ScanHex(*selector->referenceText).value_or(0);
  // Country D and reference 123 give 0xD123; the masks keep the result within 16 bits.
  eid = static_cast<int>(((country << 12) & 0xFFFF) | (reference & 0xFFF));
  return 0;
}

// --- RDS PI ------------------------------------------------------------------------------

namespace {

// All five pointers are required here, so the functions below use them without further tests.
bool CompleteRdsPiSelector(const RdsPiSelector* s) {
  return s && s->piCombo && s->countryCombo && s->referenceEdit && s->referenceText && s->coverageAreaCombo;
}

}  // namespace

int CDataLists::FillRdsPiCombo(int flags, const RdsPiSelector* selector, int ecc) const {
  if (!CompleteRdsPiSelector(selector) || ecc > 255) return 1;
  const RdsPiSelector& s = *selector;
  IComboPort& combo = *s.piCombo;
  combo.ResetContent();
  combo.AddString(kRdsPiNotDefinedLine);
  auto add = [&](const CRdsPiList& list) {
    // The id is four hex digits: country, coverage area and two for the programme reference, as in
    // d312.
    for (const CRdsPiEntry& e : list)
      combo.AddString(
          Format("%01x%01x%02x", e.GetCountryCode(), e.GetCoverageArea(), e.GetProgrammeReference()) +
          Bracketed(e.GetLabel(), false));
  };
  // Local entries come first, so when a PI is in both lists SelectRdsPi picks the line of the
  // other one.
  if (flags & kRdsPiLocal) add(m_localRdsPis);
  if (flags & kRdsPiOe) add(m_oeRdsPis);
  combo.SetCurSel(0);
  FillCountryCombo(s.countryCombo, ecc, -1);
  // The coverage areas are a fixed table, so they depend neither on the flags nor on the ECC.
  s.coverageAreaCombo->ResetContent();
  for (const char* line : kCoverageAreaLines) s.coverageAreaCombo->AddString(line);
  s.coverageAreaCombo->SetCurSel(0);
  s.referenceText->clear();
  return 0;
}

int SelectRdsPi(int country, int area, int reference, const RdsPiSelector* selector) {
  if (!CompleteRdsPiSelector(selector)) return 1;
  const RdsPiSelector& s = *selector;
  // A part out of range clears all fields, including the -1 that SelectRdsPiText passes for a part
  // it could not read.
  if (country < 0 || country > 15 || area < 0 || area > 15 || reference < 0 || reference > 255) {
    s.piCombo->SetCurSel(0);
    s.countryCombo->SetCurSel(kComboNone);
    s.coverageAreaCombo->SetCurSel(kComboNone);
    s.referenceText->clear();
    return 1;
  }
  // Puts the parts together as the line shows them: 13 * 4096 + 3 * 256 + 18 = 54034, which is
  // d312.
  const uint32_t pi = static_cast<uint32_t>(country * 4096 + area * 256 + reference);
  const int line = LastLine(*s.piCombo, [&](const std::string& text) { return ReadsAsHex(text, pi); });
  s.piCombo->SetCurSel(line == kComboNone ? 0 : line);
  s.countryCombo->SetCurSel(LastLine(*s.countryCombo, [&](const std::string& text) {
    return ReadsAsHex(text, static_cast<uint32_t>(country));
  }));
  s.coverageAreaCombo->SetCurSel(LastLine(*s.coverageAreaCombo, [&](const std::string& text) {
    return ReadsAsHex(text, static_cast<uint32_t>(area));
  }));
  *s.referenceText = Format("%x", reference);
  return 0;
}

int SelectRdsPiText(std::string_view text, const RdsPiSelector* selector) {
  int parts[3] = {-1, -1, -1};
  TextScanner scan(text);
  // One digit each for country and area and two for the reference, so d312 splits into 13, 3 and
  // 18.
  const size_t widths[3] = {1, 1, 2};
  for (int i = 0; i < 3; ++i) {
    const auto v = scan.Hex(widths[i]);
    if (!v) break;
    parts[i] = static_cast<int>(*v);
  }
  return SelectRdsPi(parts[0], parts[1], parts[2], selector);
}

// Writes the outputs only once country and area are both selected; a reference that does not read
// counts as 0.
int ReadRdsPi(const RdsPiSelector* selector, int& country, int& area, int& reference) {
  if (!CompleteRdsPiSelector(selector)) return 1;
  const RdsPiSelector& s = *selector;
  if (s.countryCombo->GetCurSel() < 0 || s.coverageAreaCombo->GetCurSel() < 0) return 1;
  country = static_cast<int>(ScanHex(SelectedLineText(*s.countryCombo)).value_or(0));
  area = static_cast<int>(ScanHex(SelectedLineText(*s.coverageAreaCombo)).value_or(0));
  reference = static_cast<int>(ScanHex(*s.referenceText).value_or(0));
  return 0;
}

// --- Regions -----------------------------------------------------------------------------

namespace {

bool CompleteRegionSelector(const RegionSelector* s) {
  return s && s->regionCombo && s->lowerEdit && s->lowerText;
}

// "%02x/%02x": the parts that read, -1 for the others; the number of parts read.
int ScanRegionParts(std::string_view text, int& upper, int& lower) {
  // Preset to -1, so a part that is not reached is marked as missing: 01/0a gives 1 and 10 with
  // result 2, while 01 alone gives 1 and -1 with result 1.
  upper = lower = -1;
  TextScanner scan(text);
  const auto u = scan.Hex(2);
  if (!u) return 0;
  upper = static_cast<int>(*u);
  if (!scan.Literal('/')) return 1;
  const auto l = scan.Hex(2);
  if (!l) return 1;
  lower = static_cast<int>(*l);
  return 2;
}

}  // namespace

// Lists the region labels that pass the flags' filters and empties both id fields.
int CDataLists::FillRegionCombo(int flags, const RegionSelector* selector) const {
  if (!CompleteRegionSelector(selector)) return 1;
  const RegionSelector& s = *selector;
  const bool editable = (flags & kRegionEditable) != 0;
  if (s.upperEdit) s.upperEdit->Enable(editable);
  s.lowerEdit->Enable(editable);
  IComboPort& combo = *s.regionCombo;
  combo.ResetContent();
  combo.AddString(kNoRegionLine);
  if (flags & kRegionLabels) {
    for (const CRegionLabelEntry& e : m_regionLabels) {
      // Both filters are optional: one drops regions with a blank label, the other those whose
      // upper part is not 0.
      if ((flags & kRegionNoBlank) && IsBlank(e.GetLabel())) continue;
      if ((flags & kRegionUpperZero) && e.GetUpperPart() != 0) continue;
      combo.AddString(Format("%02x/%02x", e.GetUpperPart(), e.GetLowerPart()) +
                      Bracketed(e.GetLabel(), true));
    }
  }
  SetText(s.upperText, "");
  s.lowerText->clear();
  // No line is selected here, not even the first one, unlike in the service and ensemble combos.
  combo.SetCurSel(kComboNone);
  return 0;
}

int SelectRegion(int upper, int lower, const RegionSelector* selector) {
  if (!CompleteRegionSelector(selector)) return 1;
  const RegionSelector& s = *selector;
  // Only lines with two readable parts can match; without a match the combo is left with no
  // selection.
  s.regionCombo->SetCurSel(FirstLine(*s.regionCombo, [&](const std::string& text) {
    int u = -1, l = -1;
    return ScanRegionParts(text, u, l) == 2 && u == upper && l == lower;
  }));
  // The upper part must fit 5 bits (0 to 31) and the lower 6 bits (0 to 63); a value outside
  // empties its field.
  SetText(s.upperText, upper >= 0 && upper <= 31 ? Format("%02x", upper) : std::string());
  *s.lowerText = lower >= 0 && lower <= 63 ? Format("%02x", lower) : std::string();
  return 0;
}

// A part that does not read is passed as -1, which matches no line unless that part is -1 there
// too, and empties its field.
int SelectRegionText(std::string_view text, const RegionSelector* selector) {
  int upper = -1, lower = -1;
  ScanRegionParts(text, upper, lower);
  return SelectRegion(upper, lower, selector);
}

int ReadRegionId(const RegionSelector* selector, int& upper, int& lower) {
  if (!CompleteRegionSelector(selector)) return 1;
  const RegionSelector& s = *selector;
  int u = 0;
  // Without an upper field the upper part is 0; with one, it has to read and be at most 31.
  if (s.upperText) {
    const auto v = ScanHex(*s.upperText, 2);
    if (!v || *v > 31) return 1;
    u = static_cast<int>(*v);
  }
  const auto l = ScanHex(*s.lowerText, 2);
  if (!l || *l > 63) return 1;
  // Both parts have passed their tests by now, so a failure leaves the caller's values unchanged.
  upper = u;
  lower = static_cast<int>(*l);
  return 0;
}

// --- Programme types ---------------------------------------------------------------------

int CDataLists::FillProgrammeTypeCombo(IComboPort* combo, int table) const {
  if (!combo) return 1;
  // -1 asks for the default table of the settings file, or table 1 when none reads.
  if (table == -1) table = static_cast<int>(ScanHex(IniValue("IntTables", "default_tab"), 2).value_or(1));
  const std::string section = Format("IntTable_%02X", table);
  combo->ResetContent();
  combo->AddString(kCoarseCodeNotDefinedLine);
  for (int n = 0; n < 30; ++n) {
    const std::string line = IniValue(section, Format("progtype%02d", n));
    // A missing name is replaced by its number, which keeps line n + 1 standing for programme type
    // n.
    combo->AddString(line.empty() ? Format("%02d", n) : line);
  }
  const auto def = ScanDecimal(IniValue(section, "default_progtype"), 2);
  combo->SetCurSel(def ? *def + 1 : 0);
  return 0;
}

int CDataLists::FillCoarseCodeCombo(IComboPort* combo, std::string* text) const {
  if (!combo || !text) return 1;
  combo->ResetContent();
  combo->AddString(kCoarseCodeNotDefinedLine);
  for (const CPtyLabelEntry& e : m_ptyLabels)
    if (e.GetFineCode() == -1)
      combo->AddString(Format("%02d (\"%s\")", e.GetCoarseCode(), e.GetLabel().c_str()));
  combo->SetCurSel(0);
  *text = kCoarseCodeNotDefinedLine;
  return 0;
}

int CDataLists::FillFineCodeCombo(IComboPort* combo, std::string* text) const {
  if (!combo || !text) return 1;
  combo->ResetContent();
  combo->AddString(kFineCodeNotDefinedLine);
  // The coarse code is written behind the label, where ReadFineCode looks for it.
  for (const CPtyLabelEntry& e : m_ptyLabels)
    if (e.GetFineCode() != -1)
      combo->AddString(
          Format("%03d (\"%s\") Coarse= %02d", e.GetFineCode(), e.GetLabel().c_str(), e.GetCoarseCode()));
  combo->SetCurSel(0);
  *text = kFineCodeNotDefinedLine;
  return 0;
}

int SelectProgrammeType(IComboPort* combo, int code) {
  if (!combo || code > 29 || combo->GetCount() < 0) return 1;
  const int line = FirstLine(*combo, [&](const std::string& text) { return ReadsAsDecimal(text, code); });
  // A code without a line leaves the selection as it was and still counts as success.
  if (line != kComboNone) combo->SetCurSel(line);
  return 0;
}

namespace {

// Shared by the coarse and fine codes, which differ only in range and number format.
int SelectCode(IComboPort* combo, std::string* text, int code, int minimum, int maximum, const char* format) {
  if (!combo || !text || code < minimum || code > maximum || combo->GetCount() < 0) return 1;
  const int line = FirstLine(*combo, [&](const std::string& t) { return ReadsAsDecimal(t, code); });
  // A valid code that is not listed is put into the text as a bare number, such as 040 for fine
  // code 40; the selected line stays.
  if (line == kComboNone) {
    *text = Format(format, code);
    return 0;
  }
  combo->SetCurSel(line);
  *text = combo->GetLBText(line);
  return 0;
}

}  // namespace

int SelectCoarseCode(IComboPort* combo, std::string* text, int code) {
  // Codes below 32 are refused; SelectProgrammeType handles those up to 29.
  return SelectCode(combo, text, code, 32, 63, "%02d");
}

int SelectFineCode(IComboPort* combo, std::string* text, int code) {
  return SelectCode(combo, text, code, 0, 255, "%03d");
}

int ReadProgrammeType(const IComboPort* combo, int& code) {
  if (combo && combo->GetCurSel() >= 0) {
    const auto v = ScanDecimal(SelectedLineText(*combo));
    // Line texts are read as decimal numbers, and values from 30 up fail.
    if (v && *v < 30) {
      code = *v;
      return 0;
    }
  }
  // Reached for a null combo, no selection, or a line without a usable number; code is then -1,
  // not its old value.
  code = -1;
  return 1;
}

// Takes text rather than a combo, so a typed number and a copied list line are read the same way.
int ReadCoarseCode(std::string_view text, int& code) {
  const auto v = ScanDecimal(text);
  if (v && *v >= 32 && *v <= 63) {
    code = *v;
    return 0;
  }
  code = -1;
  return 1;
}

// Reads the fine code at the head and the coarse code behind its keyword: 130 ("Jazz") Coarse= 10
// gives 130 and 10.
int ReadFineCode(std::string_view text, int& fine, int& coarse) {
  const auto v = ScanDecimal(text);
  if (!v || *v < 0 || *v > 255) {
    fine = coarse = -1;
    return 1;
  }
  fine = *v;
  static constexpr std::string_view kCoarse = "Coarse=";
  const size_t at = text.find(kCoarse);
  // Without the keyword coarse keeps the caller's value; with it, a number that does not read or
  // lies outside 0 to 63 gives -1.
  if (at != std::string_view::npos) {
    const auto c = ScanDecimal(text.substr(at + kCoarse.size()));
    coarse = c && *c >= 0 && *c <= 63 ? *c : -1;
  }
  return 0;
}

}  // namespace vyd::figencoding
