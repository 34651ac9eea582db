#pragma once
// The one place where the station's byte strings meet Qt's Unicode strings.
#include <QString>
#include <string>
#include <string_view>

namespace vyd {

// Windows-1252 bytes to a QString and back (characters without a byte become '?').
QString ToQString(std::string_view cp1252);
std::string FromQString(const QString& text);

}  // namespace vyd
