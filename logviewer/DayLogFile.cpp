/*
 * Builds the paths to try for one day's log; a returned path need not exist.
 */
#include "logviewer/DayLogFile.h"

#include "common/Files.h"

namespace vyd::logviewer {
namespace {

std::filesystem::path Lookup(const std::filesystem::path& dir, const std::string& name) {
  return FindFileNoCase(dir, name).value_or(dir / name);
}

}  // namespace

std::string FormatDay(const std::tm& day, const char* format) {
  char text[64] = {};
  // strftime returns 0 when the result does not fit, which gives an empty string.
  const size_t n = std::strftime(text, sizeof text, format, &day);
  return std::string(text, n);
}

std::vector<std::filesystem::path> DayLogCandidates(const std::filesystem::path& stationFolder, const std::tm& day) {
  // The folder is resolved first, so both paths below it use its spelling on disk.
  const std::filesystem::path logfiles = Lookup(stationFolder, "Logfiles");
  return {
      Lookup(logfiles, FormatDay(day, "%y_%m_%d") + ".txt"),
      Lookup(logfiles, FormatDay(day, "%d%m%y") + ".txt"),
      Lookup(stationFolder, FormatDay(day, "%d%m%y") + ".txt"),
  };
}

}  // namespace vyd::logviewer
