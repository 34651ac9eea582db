#pragma once
// The daily log files of Day mode. The main program writes "Logfiles/%y_%m_%d.txt" in the
// station folder; older installations wrote "%d%m%y.txt", in Logfiles or in the folder
// itself. Names are looked up without regard to case.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace vyd::logviewer {

// The day as strftime formats it ("%y_%m_%d", "%d%m%y").
std::string FormatDay(const std::tm& day, const char* format);

// The three candidates for the day, in the order they are tried: Logfiles/yy_mm_dd.txt,
// Logfiles/ddmmyy.txt, ddmmyy.txt. Each is the name as found on disk when a file of that
// name exists in another case, else the name as written.
std::vector<std::filesystem::path> DayLogCandidates(const std::filesystem::path& stationFolder, const std::tm& day);

}  // namespace vyd::logviewer
