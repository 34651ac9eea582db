#pragma once
// The string table and the custom resources of the main program: the texts that the
// program's message boxes, wait boxes and document types take by number (texts in
// Windows-1252; the rich-text messages are RTF documents), and the byte resources that a
// message box may take its text from.
#include <optional>
#include <string>
#include <string_view>

namespace vyd::mainprogram {

// The application's name (the caption of the program's own boxes) and the title of its
// framework message boxes.
inline constexpr const char* kApplicationName = "Mavrok";
inline constexpr const char* kMessageBoxTitle = "Mavrok Application";

// String ids of the table.
inline constexpr int IDR_MAINFRAME = 128;          // the configuration document type
inline constexpr int IDR_SCHEDULER_TYPE = 136;     // the schedule document type
inline constexpr int IDS_WAIT_ENCODER_STATUS = 7011;
inline constexpr int IDS_NEW_FIG_FILE = 7015;
inline constexpr int IDS_OTHER_PROFILE = 7019;
inline constexpr int IDS_NO_CONNECTION = 7020;
inline constexpr int IDS_SCHEDULER_SAME_TIME = 7021;
inline constexpr int IDS_SCHEDULER_TOO_CLOSE = 7022;
inline constexpr int IDS_SCHEDULER_FIG_FILES = 7023;
inline constexpr int IDS_PORT_NOT_FREE = 7024;
inline constexpr int IDS_CLOSING = 7027;
inline constexpr int IDS_CONNECTION_LOST = 7030;
inline constexpr int IDS_PORTS_NOT_FREE = 7031;
inline constexpr int IDS_CANNOT_LOAD = 32778;
inline constexpr int IDS_CANNOT_INITIALIZE = 32786;
inline constexpr int IDS_WAIT_ENCODER_LIST = 32824;
inline constexpr int IDS_WAIT_INITIALIZATION = 32830;
inline constexpr int IDS_WAIT_STORING = 32836;
inline constexpr int IDS_WAIT_MCI = 32841;

// The text of a string id; nullopt for an id the table lacks.
std::optional<std::string> LoadMavrokString(int id);

// Custom resources (a name and a type, compared as given): their bytes, nullopt when the
// program has none of that name and type. Other parts of the program add theirs once.
std::optional<std::string> FindMavrokResource(std::string_view name, std::string_view type);
void AddMavrokResource(std::string_view name, std::string_view type, std::string bytes);

}  // namespace vyd::mainprogram
