#pragma once
// The two category tables from which the document's FIG libraries are built (ensemble
// FIGs, kind 1, six groups; service FIGs, any other kind, eight groups), and the small
// helpers the coders and the FIG dialogs share: the one-line description of a list
// record, the combo selection helpers, the coordinate texts of the region and transmitter
// dialogs, the Modified Julian Date, the known user application types and the placement of
// a FIG dialog beside the FIG browser or FIG list.
#include <string>
#include <string_view>
#include <vector>

#include "figencoding/model/ComboPort.h"
#include "figencoding/model/FigLibrary.h"

namespace vyd::figencoding {

class CEnsembleData;
class CServiceList;

inline constexpr int kEnsembleLibraryKind = 1;
inline constexpr int kServiceLibraryKind = 2;

struct FigCategoryList {
  const char* name;
  int key;
};
struct FigCategory {
  const char* name;
  std::vector<FigCategoryList> lists;
};
// The table of a library kind (1 ensemble, any other service), groups in order.
const std::vector<FigCategory>& FigCategoryTable(int kind);

// A new library built from the table of the kind: every group with its name and key set,
// every list with its name, type, extension and the key's repetition period
// (GetRepeatRate); a key already held by an earlier group becomes an alias of that list.
// Null on a memory shortage.
CFigLibrary* BuildFigLibrary(int kind);
// The keys of one group of the table, in order; empty for a group that does not exist.
std::vector<int> BuildCategoryKeySet(int kind, int groupIndex);

// The one-line description of a list record (FIG 0/13, 0/18, 0/21, 0/24, 0/27) with the
// label of its service or region from the ensemble data; empty for an item without key
// text or of another type.
void DescribeFigItem(std::string& out, const CEnsembleData* data, const CFigItem* item);

// Selects the line whose service (as the service list reads it from the line) has the id
// of the hex text and the key kind; 0. Line 0 and 1 when the text is no hex number or no
// line matches.
int SelectComboService(IComboPort& combo, std::string_view sidText, int keyKind, const CServiceList& services);
// Selects the first line whose first character, read as a hex digit, has the value of the
// text ("%x"); 0. Without such a line the line "%01X" of the value's low 4 bits is added
// and selected (1); a text that does not read selects line 0 (1).
int SelectComboByFirstHexDigit(IComboPort& combo, std::string_view text);
// Selects the first line that begins with the text (case ignored), adding the text as a
// line first when none does, and scrolls the selected line to the top.
void SelectOrAddComboString(IComboPort& combo, std::string_view text);

// Coordinate texts: prefix + "   %d\xB0  %d'  %g''" (positive) or prefix + " - %d\xB0  %d'
// %g''" (negative), whole degrees, whole minutes and the seconds. A value above the sign
// limit is negative with the magnitude (-value) AND limit. FormatCoordinateText: (first +
// second) x 180 (longitude) or 90 x 2^-19 with a second text, x 2^-15 without;
// FormatCoarseFineCoordinateText: coarse x k x 2^-15 + fine x k x 2^-19 (an empty text
// counts 0). A text that is not hex gives an empty text. The result is out.
const std::string& FormatCoordinateText(std::string& out, bool longitude, std::string_view prefix,
                                        const char* first, long signLimit, const char* second);
const std::string& FormatCoarseFineCoordinateText(std::string& out, bool longitude, std::string_view prefix,
                                                  std::string_view coarse, long signLimit, std::string_view fine);
inline constexpr const char* kFineTooHighText = "Warning: This value is too high for a unsigned 4b number!";
// The 4-bit fine part ("%x") that completes the coarse value to the degrees; a result of
// 16 or more shows kFineTooHighText (the text is given all the same).
const std::string& ComputeFineCoordinate(std::string& out, bool longitude, double degrees, long coarse);

// The Modified Julian Date (days since 17 November 1858) of a date and back.
long DateToMjd(int year, int month, int day);
void MjdToDate(long mjd, int& year, int& month, int& day);

// User application types 2 to 8 and 0x44A (by their low 16 bits): the ones with X-PAD data.
bool IsKnownUserApplicationType(long type);

// The placement of FIG dialogs: the FIG browser and FIG list record their window
// rectangles here (a right edge of 0: not known), the screen's width comes from the
// screen geometry the program puts in place (1024 until then).
struct FigRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
class IScreenGeometry {
 public:
  virtual ~IScreenGeometry() = default;
  virtual int ScreenWidth() const = 0;
};
void SetScreenGeometry(const IScreenGeometry* geometry);
void SetFigBrowserRect(const FigRect& rect);
void SetFigListRect(const FigRect& rect);
FigRect GetFigBrowserRect();
FigRect GetFigListRect();
// Moves the rectangle so that its left edge is the FIG browser's right edge, else the FIG
// list's, else its right edge the screen's; then no further right than the screen.
void PositionFigDialog(FigRect& rect);

}  // namespace vyd::figencoding
