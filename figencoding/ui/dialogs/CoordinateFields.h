#pragma once
// What the region definition (FIG 0/11) and transmitter identification (FIG 0/22)
// dialogs share for their coordinate calculator: the first line of an edit's text, the
// degrees, minutes and seconds read from their edits with their checks, and a coordinate
// text shown in those edits and the negative check.
#include <string>

namespace vyd::platform {
class DialogHost;
}

namespace vyd::figencoding {

// The ids of the calculator's controls.
struct DegreeFields {
  int negative;  // check box
  int degrees;
  int minutes;
  int seconds;
};

// The first line of an edit's text, at most 10 characters.
std::string FirstLine(const std::string& text);

// The degrees (0 to degreeLimit), minutes and seconds (0 to 59) of the edits, as decimal
// numbers; a part that does not pass its check is named in a message ("Degree",
// "Minutes", "Seconds") and false is returned.
bool ReadDegreeFields(platform::DialogHost& dialog, const DegreeFields& ids, long degreeLimit, long values[3]);

// A coordinate text as FormatCoarseFineCoordinateText writes it ("   D\xB0  M'  S''" or
// " - D\xB0  M'  S''") into the edits: the sign into the check, the seconds rounded to a
// whole number, at most 59.
void ShowDegreeFields(platform::DialogHost& dialog, const DegreeFields& ids, const std::string& shown);

}  // namespace vyd::figencoding
