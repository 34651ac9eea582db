/*
 * Builds the FIG libraries from two fixed tables and supplies the text, combo, coordinate, date
 * and window helpers used around them. A table key is 100 times the FIG type plus the extension,
 * and the same number selects the repetition rate, the aliases and the form of a record's
 * description. The coordinate functions share one path: hex text is read, split into magnitude and
 * sign, scaled to degrees and written as degrees, minutes and seconds. Dialog placement depends on
 * module-wide state, so the screen geometry and the browser and list rectangles have to be
 * recorded before PositionFigDialog can use them.
 */
#include "figencoding/model/FigCategories.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "common/Format.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/RepeatRates.h"

namespace vyd::figencoding {
namespace {

const std::vector<FigCategory>& EnsembleTable() {
  // Built on the first call and kept for the whole run, so references into the table stay valid.
  // The order of the groups matters: BuildCategoryKeySet addresses them by index, and the first
  // group with a key gets the real list while later ones get aliases.
  static const std::vector<FigCategory> table = {
      {"LTO, Frequencies, TII, SC Trigger",
       {{"Frequency Info (0/21)", 21},
        {"Country, LTO & Int. Table (0/9)", 9},
        {"Transm. Identification Info (0/22)", 22},
        {"Service Component Trigger (0/20)", 20}}},
      {"Region Definition/ LSA",
       {{"Region Definition (0/11)", 11},
        {"Region Label (1/3)", 103},
        {"Extended Region Label (2/3)", 203},
        {"Transm. Identification Info (0/22)", 22},
        {"Local Service Area (0/23)", 23}}},
      {"Service Linking",
       {{"Service Linking Info (0/6)", 6},
        {"OE Services (0/24)", 24},
        {"Region Definition (0/11)", 11},
        {"Frequency Info (0/21)", 21},
        {"Transm. Identification Info (0/22)", 22}}},
      {"Ensemble Label", {{"Ensemble Label (1/0)", 100}}},
      {"Extended Ensemble Label", {{"Extended Ensemble Label (2/0)", 200}}},
      {"Other Ensembles",
       {{"Ensemble Label (1/0)", 100},
        {"Extended Ensemble Label (2/0)", 200},
        {"OE Services (0/24)", 24},
        {"Frequency Info (0/21)", 21}}},
  };
  return table;
}

const std::vector<FigCategory>& ServiceTable() {
  static const std::vector<FigCategory> table = {
      {"Labels",
       {{"Programme Service Label (1/1)", 101},
        {"Data Service Label (1/5)", 105},
        {"Service Component Label (1/4)", 104},
        {"X-PAD User Application Label (1/6)", 106}}},
      {"Extended Labels",
       {{"Extended Programme Service Label (2/1)", 201},
        {"Extended Data Service Label (2/5)", 205},
        {"Extended Service Component Label (2/4)", 204},
        {"Extended X-PAD User Application Label (2/6)", 206}}},
      {"Programme Type", {{"Programme Type (0/17)", 17}, {"Programme Type Downloading (1/2)", 102}}},
      {"Service Comp. Language", {{"Service Component Language (0/5)", 5}}},
      {"Service Comp./ User App.", {{"User App. Info (0/13)", 13}}},
      {"Programme Number", {{"Programme Number (0/16)", 16}}},
      {"Announcements",
       {{"Announcement Support (0/18)", 18},
        {"Announcement Switch (0/19)", 19},
        {"OE Announcement Support (0/25)", 25},
        {"OE Announcement Switch (0/26)", 26},
        {"FM Announcement Support (0/27)", 27},
        {"FM Announcement Switch (0/28)", 28}}},
      {"Other Ensemble Services",
       {{"Programme Service Label (1/1)", 101},
        {"Data Service Label (1/5)", 105},
        {"Service Component Label (1/4)", 104},
        {"X-PAD User Application Label (1/6)", 106},
        {"Programme Type (0/17)", 17},
        {"OE Announcement Support (0/25)", 25},
        {"OE Announcement Switch (0/26)", 26},
        {"Programme Number (0/16)", 16}}},
  };
  return table;
}

// " '%16s'" of the label, or nothing for an empty one.
std::string LabelPart(const std::string& label) {
  if (label.empty()) return std::string();
  // The width pads short labels with blanks on the left but cuts nothing: ABC gets 13 blanks, a
  // label of 20 characters stays whole.
  return Format(" '%16s'", label.c_str());
}

// The service of the id, as a 32-bit service first, then as a 16-bit one; long tells
// which one was found.
const CServiceEntry* FindServiceEither(const CEnsembleData* data, unsigned long sid, bool& found32) {
  // Reset before the first return, so the caller can pick its output format even without data.
  // False therefore means either a 16-bit service or none found.
  found32 = false;
  if (!data || !data->GetServiceList()) return nullptr;
  if (const CServiceEntry* e = data->GetServiceList()->Find(static_cast<uint32_t>(sid), 1)) {
    found32 = true;
    return e;
  }
  return data->GetServiceList()->Find(static_cast<uint32_t>(sid), 0);
}

const CServiceEntry* FindService16(const CEnsembleData* data, unsigned long sid) {
  if (!data || !data->GetServiceList()) return nullptr;
  return data->GetServiceList()->Find(static_cast<uint32_t>(sid), 0);
}

// Null and empty text succeed with 0, which lets callers leave out a part. Signs, blanks and a 0x
// prefix fail the digit test, and on failure value keeps what it had.
bool ReadHex(const char* text, long& value) {
  if (!text) {
    value = 0;
    return true;
  }
  if (*text == '\0') {
    value = 0;
    return true;
  }
  for (const char* p = text; *p; ++p) {
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
  }
  value = std::strtol(text, nullptr, 16);
  return true;
}

// The magnitude of a two's-complement value and whether it is negative.
long Magnitude(long value, long signLimit, bool& negative) {
  if (value > signLimit) {
    negative = true;
    // The limit doubles as a bit mask, so it must be a power of two less one. With limit 7FFF,
    // C000 is above it and gives 4000, negative. The flag is set here but not cleared, so the
    // caller starts it at false and one negative part makes the whole coordinate negative.
    return (-value) & signLimit;
  }
  return value;
}

const std::string& WriteDegrees(std::string& out, std::string_view prefix, double degrees, bool negative) {
  // Expects a magnitude, as the sign comes from the flag alone. 10.2578125 splits into 10 degrees,
  // 0.2578125 x 60 = 15.46875 or 15 minutes, and 0.46875 x 60 = 28.125 seconds.
  const int whole = static_cast<int>(degrees);
  const double minutesAll = (degrees - whole) * 60.0;
  const int minutes = static_cast<int>(minutesAll);
  const double seconds = (minutesAll - minutes) * 60.0;
  out = std::string(prefix) + Format(negative ? " - %d\xB0  %d'  %g''" : "   %d\xB0  %d'  %g''", whole, minutes, seconds);
  return out;
}

// Only the pointer is kept, so the geometry object must outlive its use here or be replaced with
// null.
const IScreenGeometry* g_pScreen = nullptr;
FigRect g_browserRect;
FigRect g_listRect;

}  // namespace

const std::vector<FigCategory>& FigCategoryTable(int kind) {
  return kind == kEnsembleLibraryKind ? EnsembleTable() : ServiceTable();
}

CFigLibrary* BuildFigLibrary(int kind) {
  CFigLibrary* library = new (std::nothrow) CFigLibrary;
  if (!library) return nullptr;
  library->SetName(kind == kEnsembleLibraryKind ? "Ensemble Info" : "Service Info");
  for (const FigCategory& category : FigCategoryTable(kind)) {
    CFigGroup* group = new (std::nothrow) CFigGroup;
    if (!group) {
      delete library;
      return nullptr;
    }
    group->SetName(category.name);
    for (const FigCategoryList& entry : category.lists) {
      group->AddKey(entry.key);
      CFigList* list = new (std::nothrow) CFigList;
      if (!list) {
        // The group joins the library only after its last list, so at this point it has to be
        // deleted separately.
        delete group;
        delete library;
        return nullptr;
      }
      list->SetName(entry.name);
      // Key 203 gives type 2 and extension 3.
      list->SetType(entry.key / 100);
      list->SetExtension(entry.key % 100);
      list->SetRepetition(GetRepeatRate(entry.key));
      // The search sees earlier groups only, since the current one is not in the library yet. Key
      // 22 in the second ensemble group thus finds the list made for the first. A key repeated
      // within one group would not become an alias; the tables contain no such case.
      if (CFigList* earlier = library->FindList(entry.key)) list->SetAlias(earlier->Resolve());
      group->AddList(list);
    }
    library->AddGroup(group);
  }
  return library;
}

std::vector<int> BuildCategoryKeySet(int kind, int groupIndex) {
  std::vector<int> keys;
  const auto& table = FigCategoryTable(kind);
  if (groupIndex < 0 || static_cast<size_t>(groupIndex) >= table.size()) return keys;
  for (const FigCategoryList& entry : table[static_cast<size_t>(groupIndex)].lists) keys.push_back(entry.key);
  return keys;
}

void DescribeFigItem(std::string& out, const CEnsembleData* data, const CFigItem* item) {
  // Cleared up front, so every early return below leaves an empty description.
  out.clear();
  if (!item || item->KeyText()[0] == '\0') return;
  const char* keyText = item->KeyText();
  switch (GetFigKeyOfText(item->Text())) {
    case 13: {
      unsigned long sid = 0;
      int scids = 0;
      // One converted field is enough: without the SCIdS part scids stays 0 and is written as 00.
      if (std::sscanf(keyText, "Service= %lx, SCIdS= %d", &sid, &scids) < 1) return;
      bool found32 = false;
      // Without data or a matching service the id is still described, in four digits and without a
      // label.
      const CServiceEntry* e = FindServiceEither(data, sid, found32);
      const std::string label = e ? LabelPart(e->GetLabel()) : std::string();
      out = found32 ? Format("Service= %08lx%s, SCIds= %02d", sid, label.c_str(), scids)
                    : Format("Service= %04lx%s, SCIdS= %02d", sid, label.c_str(), scids);
      return;
    }
    case 18:
    case 27: {
      unsigned long sid = 0;
      if (std::sscanf(keyText, "Service= %lx", &sid) != 1) return;
      const CServiceEntry* e = FindService16(data, sid);
      // The temporary string of LabelPart lives until the whole statement ends, so its pointer is
      // still valid while Format reads it.
      out = Format("Service= %04lx%s", sid, e ? LabelPart(e->GetLabel()).c_str() : "");
      return;
    }
    case 21: {
      const std::string key = keyText;
      // The fields sit at fixed places: "Region= 12/34, abc" gives 12 at 8, 34 at 11 and abc from
      // 15. A length of exactly 15 is accepted because substr at the end of a string yields an
      // empty rest, while a shorter text would make it throw.
      if (key.size() < 15) return;
      const std::string upper = key.substr(8, 2);
      const std::string lower = key.substr(11, 2);
      const std::string rest = key.substr(15);
      std::string label;
      if (data && data->GetRegionList()) {
        if (const CRegionEntry* r = data->GetRegionList()->FindText(upper, lower)) r->GetLabel(label);
      }
      out = Format("Region= %2s/%2s%s, %s", upper.c_str(), lower.c_str(), LabelPart(label).c_str(), rest.c_str());
      return;
    }
    case 24: {
      unsigned long sid = 0;
      if (std::sscanf(keyText, "Service= %lx", &sid) != 1) return;
      bool found32 = false;
      const CServiceEntry* e = FindServiceEither(data, sid, found32);
      const std::string label = e ? LabelPart(e->GetLabel()) : std::string();
      out = found32 ? Format("Service= %08lx%s", sid, label.c_str()) : Format("Service= %04lx%s", sid, label.c_str());
      return;
    }
    default:
      return;
  }
}

int SelectComboService(IComboPort& combo, std::string_view sidText, int keyKind, const CServiceList& services) {
  unsigned long sid = 0;
  const std::string text(sidText);
  if (std::sscanf(text.c_str(), "%lx", &sid) == 1) {
    const int n = combo.GetCount();
    for (int i = 0; i < n; ++i) {
      // GetSelected works on the combo's current line, so each line has to be selected to be
      // examined. The earlier selection is lost, and a match simply leaves the loop with its line
      // selected.
      combo.SetCurSel(i);
      const CServiceEntry* e = services.GetSelected(combo);
      if (e && e->GetSId() == static_cast<uint32_t>(sid) && e->GetLongSId() == keyKind) return 0;
    }
  }
  combo.SetCurSel(0);
  return 1;
}

int SelectComboByFirstHexDigit(IComboPort& combo, std::string_view text) {
  unsigned int value = 0;
  const std::string t(text);
  if (std::sscanf(t.c_str(), "%x", &value) != 1) {
    combo.SetCurSel(0);
    return 1;
  }
  const int n = combo.GetCount();
  for (int i = 0; i < n; ++i) {
    const std::string line = combo.GetLBText(i);
    if (line.empty()) continue;
    const char c = line[0];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // A digit is at most 15, so a larger value matches no line: text 1F is 31, and the line F is
    // added below.
    if (digit >= 0 && static_cast<unsigned>(digit) == value) {
      combo.SetCurSel(i);
      return 0;
    }
  }
  const int index = combo.AddString(Format("%01X", value & 0xF));
  combo.SetCurSel(index);
  return 1;
}

void SelectOrAddComboString(IComboPort& combo, std::string_view text) {
  const int n = combo.GetCount();
  int found = kComboNone;
  for (int i = 0; i < n && found == kComboNone; ++i) {
    const std::string line = combo.GetLBText(i);
    // Shorter lines cannot begin with the text, and skipping them keeps line[k] in range. An empty
    // text matches the first line, if there is one.
    if (line.size() < text.size()) continue;
    bool same = true;
    for (size_t k = 0; k < text.size() && same; ++k) {
      same = std::tolower(static_cast<unsigned char>(line[k])) == std::tolower(static_cast<unsigned char>(text[k]));
    }
    if (same) found = i;
  }
  // The index comes from AddString rather than from the old count, so the selection follows
  // wherever the combo put the line.
  if (found == kComboNone) found = combo.AddString(text);
  combo.SetCurSel(found);
  combo.SetTopIndex(found);
}

const std::string& FormatCoordinateText(std::string& out, bool longitude, std::string_view prefix,
                                        const char* first, long signLimit, const char* second) {
  // Clearing comes before the inputs are read, so prefix, first and second must not point into
  // out.
  out.clear();
  long a = 0, b = 0;
  if (!ReadHex(first, a) || !ReadHex(second, b)) return out;
  bool negative = false;
  const double k = longitude ? 180.0 : 90.0;
  const double sum = static_cast<double>(Magnitude(a, signLimit, negative) + Magnitude(b, signLimit, negative));
  // The null test picks the scale, not the value: an empty second text adds 0 but still selects
  // the finer unit. First 4000 with a null second is 16384 x 180 / 32768 = 90 degrees of
  // longitude, or 45 of latitude.
  const double degrees = second ? sum * k / 524288.0 : sum * k / 32768.0;
  return WriteDegrees(out, prefix, degrees, negative);
}

const std::string& FormatCoarseFineCoordinateText(std::string& out, bool longitude, std::string_view prefix,
                                                  std::string_view coarse, long signLimit, std::string_view fine) {
  out.clear();
  long c = 0, f = 0;
  const std::string ct(coarse), ft(fine);
  if (!ReadHex(ct.c_str(), c) || !ReadHex(ft.c_str(), f)) return out;
  bool negative = false;
  const double k = longitude ? 180.0 : 90.0;
  // One coarse step equals 16 fine steps. Longitude with coarse 4000 and fine 8 gives 90 degrees
  // plus 8 x 180 / 524288, about 9.89 seconds.
  const double degrees = static_cast<double>(Magnitude(c, signLimit, negative)) * k / 32768.0 +
                         static_cast<double>(Magnitude(f, signLimit, negative)) * k / 524288.0;
  return WriteDegrees(out, prefix, degrees, negative);
}

const std::string& ComputeFineCoordinate(std::string& out, bool longitude, double degrees, long coarse) {
  const double k = longitude ? 180.0 : 90.0;
  // Measures what the coarse part leaves over, in fine steps. The sign of coarse is dropped, so
  // degrees must be a magnitude too. For longitude 90.001 and coarse 16384 the rest is about 2.91
  // steps, which is cut to 2 and then rounded up to 3.
  const double exact = (degrees - static_cast<double>(std::labs(coarse)) * k / 32768.0) / (k / 524288.0);
  long fine = static_cast<long>(exact);  // toward zero
  const double dropped = exact - static_cast<double>(fine);
  if (dropped >= 0.5 && fine <= (longitude ? 18 : 8)) ++fine;
  out = Format("%lx", static_cast<unsigned long>(fine));
  if (fine >= 16) CMessageHolder(kFineTooHighText).ShowStored();
  return out;
}

long DateToMjd(int year, int month, int day) {
  const long y = year, m = month, d = day;
  // Integer division toward zero makes this -1 for January and February and 0 otherwise. Those two
  // months then count as months 11 and 12 of the year before, which puts the leap day at the
  // year's end. 1 January 2000 gives day number 2451545, hence 51544.
  const long a = (m - 14) / 12;
  const long jdn = (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 - (3 * ((y + 4900 + a) / 100)) / 4 + d - 32075;
  return jdn - 2400001;
}

void MjdToDate(long mjd, int& year, int& month, int& day) {
  const long j = mjd + 2400001;
  const long f = j + 1401 + (((4 * j + 274277) / 146097) * 3) / 4 - 38;
  const long e = 4 * f + 3;
  // The day within a year that starts on 1 March, from 0. For 51544 it is 306, so h is 1532; the
  // lines below then give day 1, month 1 and year 2000.
  const long g = (e % 1461) / 4;
  const long h = 5 * g + 2;
  day = static_cast<int>((h % 153) / 5 + 1);
  month = static_cast<int>(((h / 153 + 2) % 12) + 1);
  // Needs the month computed just above: January and February move the year on by one, as the
  // counted year began in March.
  year = static_cast<int>(e / 1461 - 4716 + (12 + 2 - month) / 12);
}

bool IsKnownUserApplicationType(long type) {
  const long low = type & 0xFFFF;
  // Higher bits are masked off, so 0x10002 passes just as 2 does.
  return (low >= 2 && low <= 8) || low == 0x44A;
}

void SetScreenGeometry(const IScreenGeometry* geometry) { g_pScreen = geometry; }
void SetFigBrowserRect(const FigRect& rect) { g_browserRect = rect; }
void SetFigListRect(const FigRect& rect) { g_listRect = rect; }
FigRect GetFigBrowserRect() { return g_browserRect; }
FigRect GetFigListRect() { return g_listRect; }

void PositionFigDialog(FigRect& rect) {
  const int screen = g_pScreen ? g_pScreen->ScreenWidth() : 1024;
  const int width = rect.right - rect.left;
  if (g_browserRect.right != 0) {
    rect.left = g_browserRect.right;
  } else if (g_listRect.right != 0) {
    rect.left = g_listRect.right;
  } else {
    rect.left = screen - width;
  }
  rect.right = rect.left + width;
  if (rect.right > screen) {
    // Has to run before right is overwritten, as it needs the overshoot. With a screen of 1024, a
    // browser edge at 900 and a width of 300, right is 1200, so left moves back by 176 to 724. A
    // dialog wider than the screen ends with a negative left edge.
    rect.left -= rect.right - screen;
    rect.right = screen;
  }
}

}  // namespace vyd::figencoding
