#pragma once
// The lines of a daily log of the main program, as the log viewer reads them.
//
// The main program's logger begins every entry on a new line with its time "%H:%M:%S:000",
// a blank, the category of 3 characters ("INF", "TL ", "ERR", "ALM", "MCI"), a blank, the
// source of 9 characters ("MK       ", "VYD >ZUDE", "ZUDE> VYD"), a blank and the text:
//
//   12:00:01:000 INF MK        Program started
//   0         1         2
//   012345678901234567890123456789
//
// The viewer relies on these character positions only. The file is the logger's own,
// which it keeps open and appends to all day; the viewer opens it read-only, takes no lock
// and changes nothing. Since each entry begins with its line end, the last line of a file
// has none: it is taken as it stands.
//
// The store reads a whole file into one buffer and keeps each line as a place in it, so a
// file of a million lines makes no object per line. Texts stay Windows-1252 bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/HugePageAllocator.h"

namespace vyd::logviewer {

// The columns of a line, in the list's order.
enum LogColumn { kTimeColumn = 0, kTypeColumn = 1, kDirectionColumn = 2, kMessageColumn = 3 };
inline constexpr int kLogColumnCount = 4;

// One non-empty line of a log file, without its line end and trailing blanks. A view into
// its store: valid while the store holds the file.
class CLogLine {
 public:
  CLogLine() = default;
  explicit CLogLine(std::string_view text) : text_(text) {}

  std::string_view Text() const { return text_; }
  // Column n (0 Time, 1 Type, 2 Direction, 3 Message) cut out of the text and trimmed of
  // blanks at both ends; empty when the line is shorter than the column needs:
  //   0 Time       characters 0-7 (the milliseconds are not shown)   at least 13 characters
  //   1 Type       characters 13-15                                   at least 18
  //   2 Direction  characters 17-26 (the source and the blank after)  at least 27
  //   3 Message    character 27 to the end                            at least 28
  std::string_view GetColumn(int n) const;

 private:
  std::string_view text_;
};

class LogLineStore {
 public:
  // Reads the file anew: the lines held before are dropped first. False, with the store
  // empty, when the file cannot be opened or read (a missing file, a folder, anything but
  // a regular file).
  bool ReadLogFile(const std::filesystem::path& path);
  // The lines of a text, as ReadLogFile takes them from a file.
  void Assign(std::string_view content);
  void Clear();

  size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  CLogLine operator[](size_t i) const {
    return CLogLine(std::string_view(buffer_.data() + lines_[i].offset, lines_[i].length));
  }

 private:
  struct Place {
    size_t offset;
    size_t length;
  };
  void Split();

  std::vector<char, HugePageAllocator<char>> buffer_;
  std::vector<Place, HugePageAllocator<Place>> lines_;
};

// The blanks that the viewer trims (the C library's white space).
inline bool IsLogBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
std::string_view TrimLogBlanks(std::string_view s);

}  // namespace vyd::logviewer
