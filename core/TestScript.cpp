/*
 * Plays a numbered list of messages from an INI file on a thread of its own and hands those whose
 * two hex ids match the owner's to a send callback. Start resolves the file and launches the
 * thread, Run steps through the lines, and Stop raises stop_, waits on done_ and joins. mutex_
 * guards running_ and the thread handle, while the two events carry the request to stop and the
 * end of a run between the threads.
 */
#include "core/TestScript.h"

#include <cstdio>
#include <ctime>

#include "common/Files.h"
#include "common/Format.h"
#include "platform/IniFile.h"
#include "platform/Log.h"
#include "platform/Thread.h"

namespace vyd::core {

using platform::LogLevel;
using platform::LogLine;

CTestScript::CTestScript(TestScriptSetup setup) : setup_(std::move(setup)) {}

CTestScript::~CTestScript() { Stop(); }

platform::Clock& CTestScript::TheClock() const {
  return setup_.clock ? *setup_.clock : platform::DefaultClock();
}

bool CTestScript::CheckName(std::string_view fileName) { return IsSafeFileName(fileName); }

bool CTestScript::Running() const {
  std::lock_guard<std::mutex> g(mutex_);
  return running_;
}

bool CTestScript::Start(const std::string& fileName) {
  std::lock_guard<std::mutex> g(mutex_);
  if (running_) return false;
  // Joining under mutex_ cannot deadlock: running_ is false here, so the old thread has already
  // left its own locked block and has only done_ left to set.
  if (thread_.joinable()) thread_.join();  // the last run has ended
  const auto found = FindFileNoCase(setup_.folder, fileName);
  const std::filesystem::path file = found ? *found : setup_.folder / fileName;
  running_ = true;
  stop_.Reset();
  done_.Reset();
  thread_ = std::thread([this, file] {
    platform::SetCurrentThreadName("VYD test script");
    Run(file);
    {
      std::lock_guard<std::mutex> g2(mutex_);
      running_ = false;
    }
    done_.Set();
  });
  return true;
}

void CTestScript::Stop(uint32_t boundMs) {
  std::thread thread;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!thread_.joinable()) return;
    // Moved out under the lock so that the wait and the join run without mutex_, which the thread
    // still needs to clear running_.
    thread = std::move(thread_);
  }
  stop_.Set();
  // A thread inside a send that outlasts the bound is still waited for: it uses this
  // object until it ends, so the script never goes before its thread.
  if (!done_.Wait(boundMs)) {
    LogLine(LogLevel::Warning,
            Format("the test script did not end within its bound of %u ms; waiting for its send to end", boundMs));
  }
  thread.join();
}

std::string CTestScript::ReplaceTimeToken(const std::string& line, int64_t start) {
  const size_t at = line.find("%TIME");
  if (at == std::string::npos) return line;
  const size_t close = line.find('%', at + 1);
  // An empty token, "%TIME%", is 6 characters long and stays as it is; with start 0, "%TIME90%"
  // becomes 00:01:30.
  if (close == std::string::npos || close - at + 1 <= 6) return line;
  int n = 0;
  if (std::sscanf(line.c_str() + at, "%%TIME%d", &n) != 1) return line;
  const std::time_t t = static_cast<std::time_t>(start + n);
  std::tm utc{};
  gmtime_r(&t, &utc);
  return line.substr(0, at) + Format("%.2d:%.2d:%.2d", utc.tm_hour, utc.tm_min, utc.tm_sec) + line.substr(close + 1);
}

void CTestScript::Run(std::filesystem::path file) {
  platform::Clock& clock = TheClock();
  const platform::IniFile ini(file);
  const int count = ini.GetInt(kScriptSection, kScriptCountKey, 0);
  const int64_t startMs = clock.UnixTimeMs();
  const int64_t start = startMs / 1000;
  LogLine(LogLevel::Info, Format("test script %s: %d lines", file.filename().c_str(), count));
  for (int i = 1; i <= count && !stop_.IsSet(); ++i) {
    const std::string line = ini.GetString(kScriptSection, Format("msg%d", i), "", kScriptLineLength + 1);
    if (line.find("DISPLAY:") != std::string::npos || line.find("COMMAND:") != std::string::npos) continue;
    int seconds = 0;
    if (line.find("WAIT") != std::string::npos && std::sscanf(line.c_str(), "WAIT %%TIME%d", &seconds) == 1) {
      // Counted from the start of the run, not from the line before: WAIT %TIME10 reached after 4
      // s sleeps 6000 ms.
      const int64_t left = startMs + static_cast<int64_t>(seconds) * 1000 - clock.UnixTimeMs();
      if (left > 0) {
        clock.Sleep(static_cast<uint32_t>(left), &stop_);
        continue;
      }
    }
    const std::string text = ReplaceTimeToken(line, start);
    unsigned sp = 0, ep = 0;
    (void)std::sscanf(text.c_str(), "%x %x", &sp, &ep);  // 0 where an id is missing
    if (text.size() <= 10) continue;
    // Two ids of four digits with a blank after each fill the first 10 characters, as in "C181
    // 1234 ".
    const std::string message = text.substr(10);
    if (message.empty() || !setup_.spId || !setup_.epId) continue;
    if (sp != setup_.spId() || ep != setup_.epId()) continue;
    if (setup_.send) setup_.send(message);
  }
}

}  // namespace vyd::core
