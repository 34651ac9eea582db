#pragma once
// The test message script of the core: a file in the form of an INI file in the station
// folder, whose [TXMessages] give msgnum lines msg1, msg2 ... that a thread of its own
// plays on the STI-C link:
//   - a line with "DISPLAY:" or "COMMAND:" is passed over;
//   - "WAIT %TIME<n>" waits until n seconds after the start (a moment that has passed
//     lets the line be read as a message line, which then sends nothing);
//   - a message line: the service-provider id and the ensemble-provider id in hex
//     ("%x %x"), then the message from character 10 on; it is sent when the ids are the
//     core's. One token "%TIME<n>%" in it becomes the UTC time n seconds after the start
//     ("%.2d:%.2d:%.2d").
// Only one script runs at a time. The file is taken only from the station folder, under a
// plain name (no separator, no ".."). Waits go through the clock and end at once when the
// script is stopped, so that the core's end joins the thread within a bound unless a send
// blocks; the thread always ends before the script goes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Status.h"

namespace vyd::core {

inline constexpr const char* kScriptSection = "TXMessages";
inline constexpr const char* kScriptCountKey = "msgnum";
inline constexpr size_t kScriptLineLength = 254;
inline constexpr uint32_t kScriptJoinBoundMs = 2000;

struct TestScriptSetup {
  platform::Clock* clock = nullptr;  // the process's clock when null
  std::filesystem::path folder;      // where the script files are (the station folder)
  std::function<uint16_t()> spId;
  std::function<uint16_t()> epId;
  std::function<platform::HRESULT(const std::string& message)> send;
};

class CTestScript {
 public:
  explicit CTestScript(TestScriptSetup setup);
  ~CTestScript();
  CTestScript(const CTestScript&) = delete;
  CTestScript& operator=(const CTestScript&) = delete;

  // Starts the script of that name; false when one runs already (the request is
  // ignored). The name must be plain (CheckName).
  bool Start(const std::string& fileName);
  bool Running() const;
  // Ends a running script: its wait ends at once and the thread is joined. A thread that
  // has not ended within the bound (a send that blocks) is logged and joined all the same.
  void Stop(uint32_t boundMs = kScriptJoinBoundMs);

  // Whether the name can name a script file of the station folder.
  static bool CheckName(std::string_view fileName);
  // The line with its time token replaced, start: seconds since 1970 (UTC).
  static std::string ReplaceTimeToken(const std::string& line, int64_t start);

 private:
  void Run(std::filesystem::path file);
  platform::Clock& TheClock() const;

  TestScriptSetup setup_;
  mutable std::mutex mutex_;
  std::thread thread_;
  bool running_ = false;
  platform::Event stop_{platform::Event::Kind::Manual};
  platform::Event done_{platform::Event::Kind::Manual};
};

}  // namespace vyd::core
