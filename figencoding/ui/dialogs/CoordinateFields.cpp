/*
 * Converts between coordinate texts and the separate degree, minute and second edits of a dialog.
 * Reading cuts each edit to its first line, checks it and stops at the first bad part; showing
 * picks the numbers out of a formatted text.
 */
#include "figencoding/ui/dialogs/CoordinateFields.h"

#include <QAbstractButton>

#include <cmath>
#include <cstdlib>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/TextScanner.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogHost.h"

namespace vyd::figencoding {

std::string FirstLine(const std::string& text) {
  // Without a line break find_first_of gives npos, and substr keeps the whole text.
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  if (line.size() > 10) line.resize(10);
  return line;
}

// When a part fails, the values before it have already been written, so the array is complete only
// on true.
bool ReadDegreeFields(platform::DialogHost& dialog, const DegreeFields& ids, long degreeLimit, long values[3]) {
  const struct {
    int id;
    long max;
    const char* name;
  } parts[] = {{ids.degrees, degreeLimit, "Degree"}, {ids.minutes, 59, "Minutes"}, {ids.seconds, 59, "Seconds"}};
  for (int i = 0; i < 3; ++i) {
    std::string text = FirstLine(platform::GetWindowText(dialog.GetDlgItem(parts[i].id)));
    const int check = CheckNumberField(text, 1, parts[i].max, 0, 'd');
    if (check != kNumberValid) {
      ReportValueError(check, parts[i].name);
      return false;
    }
    values[i] = static_cast<long>(ScanDecimal(text).value_or(0));
  }
  return true;
}

void ShowDegreeFields(platform::DialogHost& dialog, const DegreeFields& ids, const std::string& shown) {
  const bool minus = shown.find('-') != std::string::npos;
  const char* at = shown.c_str();
  // Skips to the next digit, passing over signs, blanks and unit marks. At the end of the text the
  // number reads as 0.
  auto next = [&at]() -> const char* {
    while (*at && !(*at >= '0' && *at <= '9')) ++at;
    return at;
  };
  char* end = nullptr;
  const long degrees = std::strtol(next(), &end, 10);
  at = end;
  const long minutes = std::strtol(next(), &end, 10);
  at = end;
  const double seconds = std::strtod(next(), &end);
  long whole = static_cast<long>(std::floor(seconds + 0.5));
  // Seconds of 59.7 round to 60 and are held at 59, with no carry into the minutes.
  if (whole > 59) whole = 59;
  if (auto* negative = dialog.GetDlgItemAs<QAbstractButton>(ids.negative)) negative->setChecked(minus);
  platform::SetWindowText(dialog.GetDlgItem(ids.degrees), std::to_string(degrees));
  platform::SetWindowText(dialog.GetDlgItem(ids.minutes), std::to_string(minutes));
  platform::SetWindowText(dialog.GetDlgItem(ids.seconds), Format("%d", static_cast<int>(whole)));
}

}  // namespace vyd::figencoding
