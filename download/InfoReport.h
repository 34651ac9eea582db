#pragma once
// The information report of the "View Info" button: the device's model, its interface
// board's software version, the S0 unit's software version and a table of the audio
// boards, as an RTF document put together from the report strings 5000 to 5002.
#include <string>
#include <string_view>

namespace vyd::download {

class CKorva;

// The report strings (string table, language 1031).
extern const char* const kReportFrame;   // 5000: model, QIB version, S0 part, boards part
extern const char* const kReportS0Part;  // 5001: the S0 version
extern const char* const kReportBoards;  // 5002: the rows

// A text of the device put into RTF: backslash and braces escaped, so that a board name
// cannot change the document.
std::string RtfEscape(std::string_view text);

// The report of what the device object knows.
std::string BuildInfoReport(CKorva& device);

}  // namespace vyd::download
