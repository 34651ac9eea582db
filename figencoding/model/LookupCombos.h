#pragma once
// The selector blocks through which a FIG dialog hands its combos, edits, captions and
// text members to the lookups of the data lists (CDataLists, DataLists.h), and the lookups
// that need no list. A member the dialog does not have is null.
//
// Combo lines that stand for an id begin with the id and are read back from the start of
// the line; line 0 of a filled combo stands for no id. In service and component combos
// the character after the first blank tells where a line comes from: "(" the
// configuration's own services and components, "<" the local defaults of the settings
// file. Labels are 16 characters; a blank one shows as empty brackets.
//
// Results: 0 done, 1 not done (a missing control, an id out of range, nothing selected).
#include <string>
#include <string_view>

#include "figencoding/model/ComboPort.h"

namespace vyd::figencoding {

struct ServiceSelector {
  IComboPort* serviceCombo = nullptr;  // required
  IComboPort* eccCombo = nullptr;      // a drop-down whose edit field shows the ECC
  std::string* eccText = nullptr;      // the member exchanged with its edit field
  IControlPort* eccCaption = nullptr;
  IComboPort* countryCombo = nullptr;     // required
  IControlPort* referenceEdit = nullptr;  // required
  std::string* referenceText = nullptr;
  IControlPort* caption16 = nullptr;  // shown for 16-bit SIds
  IControlPort* caption32 = nullptr;  // shown for 32-bit SIds
  ICheckPort* longSIdCheck = nullptr;
};

struct ComponentSelector {
  IComboPort* componentCombo = nullptr;
  IControlPort* componentCaption = nullptr;
  IControlPort* scidsEdit = nullptr;
  std::string* scidsText = nullptr;
  IControlPort* scidsCaption = nullptr;
  IControlPort* freeInputCheck = nullptr;
};

struct EnsembleSelector {
  IComboPort* ensembleCombo = nullptr;
  IComboPort* countryCombo = nullptr;
  IControlPort* referenceEdit = nullptr;
  std::string* referenceText = nullptr;
};

struct RdsPiSelector {
  IComboPort* piCombo = nullptr;
  IComboPort* countryCombo = nullptr;
  IControlPort* referenceEdit = nullptr;  // must be there; the lookups leave it alone
  std::string* referenceText = nullptr;
  IComboPort* coverageAreaCombo = nullptr;
};

struct RegionSelector {
  IComboPort* regionCombo = nullptr;
  IControlPort* upperEdit = nullptr;  // without the upper part the region is its lower part
  std::string* upperText = nullptr;
  IControlPort* lowerEdit = nullptr;
  std::string* lowerText = nullptr;
};

// Line 0 of each combo.
inline constexpr const char* kComponentNotDefinedLine = "(SC not defined)";
inline constexpr const char* kEnsembleNotDefinedLine = "(Ens. not defined)";
inline constexpr const char* kRdsPiNotDefinedLine = "(RDS PI not defined)";
inline constexpr const char* kNoRegionLine = "00/00 (no Region)";
inline constexpr const char* kCoarseCodeNotDefinedLine = "(Coarse C. not defined)";
inline constexpr const char* kFineCodeNotDefinedLine = "(Fine Code not defined)";

// The 16 lines of the coverage-area combo; the line index is the coverage area code.
extern const char* const kCoverageAreaLines[16];

// Ensembles: the last ensemble line that reads ("%x") as the EId, the country line of its
// bits 15-12 and the reference text "%x" of its bits 11-0. An EId outside 0 to 0xFFFF
// selects line 0 and no country, empties the reference text and gives 1.
int SelectEnsembleId(long eid, const EnsembleSelector* selector);
// The text read with "%x" (-1 when it does not), then SelectEnsembleId.
int SelectEnsembleIdText(std::string_view text, const EnsembleSelector* selector);
// EId = (selected country << 12 AND 0xFFFF) OR (reference text AND 0xFFF); 1 without a
// selected country line.
int ReadEnsembleId(const EnsembleSelector* selector, int& eid);

// RDS PI: the last PI line of country x 4096 + area x 256 + reference, the country and
// coverage-area lines of their codes and the reference text "%x". A country or area
// outside 0 to 15 or a reference outside 0 to 255 resets the combos and the text and
// gives 1.
int SelectRdsPi(int country, int area, int reference, const RdsPiSelector* selector);
// The text read with "%01x%01x%02x" (parts that do not read are -1), then SelectRdsPi.
int SelectRdsPiText(std::string_view text, const RdsPiSelector* selector);
int ReadRdsPi(const RdsPiSelector* selector, int& country, int& area, int& reference);

// Regions: the first line "%02x/%02x" of the two parts (no selection when none); the part
// texts "%02x" of parts in range (upper 0 to 31, lower 0 to 63), else empty.
int SelectRegion(int upper, int lower, const RegionSelector* selector);
// The text read with "%02x/%02x" (parts that do not read are -1), then SelectRegion.
int SelectRegionText(std::string_view text, const RegionSelector* selector);
// The part texts read with "%02x": upper 0 to 31 (0 without an upper text), lower 0 to
// 63; 1 when one does not read or is out of range.
int ReadRegionId(const RegionSelector* selector, int& upper, int& lower);

// Programme types and their labels.
// The first line that reads ("%d") as the code; the selection stays when none does. 1 for
// a code above 29.
int SelectProgrammeType(IComboPort* combo, int code);
// The first line that reads as the code, its text copied to `text`; without such a line
// `text` becomes "%02d" of the code (fine code: "%03d") and the selection stays. 1 for a
// coarse code outside 32 to 63 (fine code: 0 to 255).
int SelectCoarseCode(IComboPort* combo, std::string* text, int code);
int SelectFineCode(IComboPort* combo, std::string* text, int code);
// The selected line read with "%d", when below 30; else code -1 and 1.
int ReadProgrammeType(const IComboPort* combo, int& code);
// The text read with "%d": 32 to 63, else code -1 and 1.
int ReadCoarseCode(std::string_view text, int& code);
// The text read with "%d": 0 to 255 is the fine code; when the text holds "Coarse=", the
// number behind it (0 to 63, else -1) is the coarse code (without it `coarse` is not
// written). A fine code that does not read or is out of range gives -1 for both and 1.
int ReadFineCode(std::string_view text, int& fine, int& coarse);

}  // namespace vyd::figencoding
