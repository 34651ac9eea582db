#pragma once
// The diagnostic log of a program: what servers without a display and the platform
// itself have to say. (The main program's daily operator log is its own.) Lines go to
// standard error with the time, the program and the level, unless a sink is set.
#include <functional>
#include <string>
#include <string_view>

namespace vyd::platform {

enum class LogLevel { Debug, Info, Warning, Error };

void SetLogProgramName(std::string_view name);
void LogLine(LogLevel level, std::string_view text);
// printf-style, with the Microsoft forms of vyd::Format.
void LogF(LogLevel level, const char* format, ...);

// Replaces the output (tests record lines); an empty function goes back to stderr.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void SetLogSink(LogSink sink);
// Debug lines are dropped unless VYD_DEBUG is set in the environment or this is called.
void SetLogDebug(bool on);

}  // namespace vyd::platform
