/*
 * Appends one line for each long fixed wait to the file named by an environment variable.
 * RecordFixedWait checks length and variable first, so an unrecorded wait costs little. Errors in
 * opening or writing are ignored, because recording must not disturb the program.
 */
#include "platform/WaitRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vyd::platform {
namespace {

const char* RecordFile() {
  const char* file = std::getenv("VYD_WAIT_RECORD");
  return file && *file ? file : nullptr;
}

// The program file's name (the main thread may have renamed the process).
std::string ProgramName() {
  char path[4096];
  // readlink adds no terminating zero, so one byte is kept free for it.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "?";
  path[n] = '\0';
  std::string text(path);
  // Linux adds these 10 characters when the running program file has been removed or replaced;
  // they count only at the very end.
  if (const size_t d = text.rfind(" (deleted)"); d != std::string::npos && d + 10 == text.size()) text.resize(d);
  if (const size_t slash = text.rfind('/'); slash != std::string::npos) text.erase(0, slash + 1);
  // Spaces separate the fields of a line, so the name must not contain one.
  for (char& c : text)
    if (c == ' ') c = '_';
  return text.empty() ? "?" : text;
}

}  // namespace

bool RecordingWaits() { return RecordFile() != nullptr; }

int64_t WaitRecordNowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void RecordFixedWait(const char* kind, int64_t startUs, uint32_t ms) {
  if (ms < kRecordedWaitMs) return;
  const char* file = RecordFile();
  if (!file) return;
  char line[160];
  const int n = std::snprintf(line, sizeof line, "%lld %d %s %s %u\n", static_cast<long long>(startUs),
                              static_cast<int>(::getpid()), ProgramName().c_str(), kind, static_cast<unsigned>(ms));
  if (n <= 0) return;
  const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // snprintf returns the length the whole line would need, which may exceed the buffer; at most
  // 159 bytes are written.
  const ssize_t written = ::write(fd, line, static_cast<size_t>(std::min<int>(n, sizeof line - 1)));
  (void)written;
  ::close(fd);
}

}  // namespace vyd::platform
