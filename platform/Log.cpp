/*
 * Formats diagnostic lines and writes them to standard error or hands them to a sink. LogF builds
 * its text and passes it to LogLine, which drops unwanted debug lines, adds the time and program
 * for standard error and sends the line out. The program name, sink and debug flag sit in one
 * state object behind one mutex, so they can be changed from any thread.
 */
#include "platform/Log.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/Format.h"
#include "platform/Clock.h"

namespace vyd::platform {
namespace {
struct LogState {
  std::mutex mutex;
  std::string program;
  LogSink sink;
  bool debug = std::getenv("VYD_DEBUG") != nullptr;
};
LogState& State() {
  static LogState s;
  return s;
}
const char* LevelText(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "DBG";
    case LogLevel::Info: return "INF";
    case LogLevel::Warning: return "WRN";
    case LogLevel::Error: return "ERR";
  }
  return "???";
}
}  // namespace

void SetLogProgramName(std::string_view name) {
  std::lock_guard<std::mutex> g(State().mutex);
  State().program = name;
}

void SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> g(State().mutex);
  State().sink = std::move(sink);
}

void SetLogDebug(bool on) {
  std::lock_guard<std::mutex> g(State().mutex);
  State().debug = on;
}

void LogLine(LogLevel level, std::string_view text) {
  LogState& s = State();
  // Held while the line goes out, so lines of different threads do not mix and a sink is not
  // replaced while it runs. The mutex is not recursive: a sink must not log or call the setters.
  std::lock_guard<std::mutex> g(s.mutex);
  if (level == LogLevel::Debug && !s.debug) return;
  std::string line(text);
  if (s.sink) {
    s.sink(level, line);
    return;
  }
  SystemTime t = SystemClock().LocalTime();
  std::string out = Format("%02d:%02d:%02d.%03d %s[%d] %s %s\n", t.hour, t.minute, t.second,
                           t.milliseconds, s.program.empty() ? "vyd" : s.program.c_str(),
                           static_cast<int>(::getpid()), LevelText(level), line.c_str());
  std::fwrite(out.data(), 1, out.size(), stderr);
}

void LogF(LogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  LogLine(level, text);
}

}  // namespace vyd::platform
