#include "logviewer/LogLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vyd::logviewer {
namespace {

struct Cut {
  size_t first;
  size_t count;  // npos: to the end
  size_t minimum;
};
constexpr Cut kCuts[kLogColumnCount] = {
    {0, 8, 13},
    {13, 3, 18},
    {17, 10, 27},
    {27, std::string_view::npos, 28},
};

std::string_view TrimRightBlanks(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && IsLogBlank(s[end - 1])) --end;
  return s.substr(0, end);
}

}  // namespace

std::string_view TrimLogBlanks(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && IsLogBlank(s[start])) ++start;
  return TrimRightBlanks(s.substr(start));
}

std::string_view CLogLine::GetColumn(int n) const {
  if (n < 0 || n >= kLogColumnCount) return {};
  const Cut& cut = kCuts[n];
  if (text_.size() < cut.minimum) return {};
  return TrimLogBlanks(text_.substr(cut.first, cut.count));
}

void LogLineStore::Clear() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  lines_.clear();
  lines_.shrink_to_fit();
}

void LogLineStore::Assign(std::string_view content) {
  Clear();
  buffer_.assign(content.begin(), content.end());
  Split();
}

bool LogLineStore::ReadLogFile(const std::filesystem::path& path) {
  Clear();
  // Read-only and without a lock: the logger keeps the file open for writing. O_NONBLOCK
  // only keeps a special file from holding the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // what is there now, and whatever the logger appends while we read
  buffer_.resize(static_cast<size_t>(st.st_size) + 4096);
  size_t used = 0;
  for (;;) {
    if (used == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const ssize_t n = ::read(fd, buffer_.data() + used, buffer_.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      Clear();
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  buffer_.resize(used);
  Split();
  return true;
}

void LogLineStore::Split() {
  const char* data = buffer_.data();
  const size_t size = buffer_.size();
  // A line of the logger has some 40 to 150 characters. Reserved pages that are never
  // written cost nothing, so the reserve is generous and the table seldom moves.
  lines_.reserve(size / 16 + 16);
  size_t start = 0;
  while (start < size) {
    const void* nl = std::memchr(data + start, '\n', size - start);
    const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
    // CR LF and LF end a line; the trailing blanks go with the CR
    size_t last = end;
    while (last > start && IsLogBlank(data[last - 1])) --last;
    if (last > start) lines_.push_back({start, last - start});
    start = end + 1;
  }
}

}  // namespace vyd::logviewer
