// The test message script on a clock of the test's own: lines sent at once and after a
// wait, other ids, the UTC time token, a second script while one runs, and the end of a
// waiting script within its bound.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/TestScript.h"
#include "platform/Log.h"
#include "platform/testing/Sandbox.h"

namespace vyd::core {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// 2026-12-17 05:10:00 UTC
constexpr int64_t kStartMs = 1797225000000LL;

class Script : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = vyd::testing::SandboxFolder() / "scripts";
    fs::create_directories(folder_);
    TestScriptSetup setup;
    setup.clock = &clock_;
    setup.folder = folder_;
    setup.spId = [] { return uint16_t{768}; };
    setup.epId = [] { return uint16_t{256}; };
    setup.send = [this](const std::string& m) {
      std::lock_guard<std::mutex> g(mutex_);
      sent_.push_back(m);
      return platform::S_OK;
    };
    script_ = std::make_unique<CTestScript>(std::move(setup));
  }
  void TearDown() override {
    clock_.RunFree();
    script_.reset();
  }
  void Write(const std::string& name, const Lines& lines) {
    std::ofstream out(folder_ / name, std::ios::binary);
    out << "[TXMessages]\r\nmsgnum=" << lines.size() << "\r\n";
    for (size_t i = 0; i < lines.size(); ++i) out << "msg" << i + 1 << "=" << lines[i] << "\r\n";
  }
  Lines Sent() {
    std::lock_guard<std::mutex> g(mutex_);
    return sent_;
  }
  bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  }

  platform::SteppedClock clock_{0, kStartMs};
  fs::path folder_;
  std::mutex mutex_;
  Lines sent_;
  std::unique_ptr<CTestScript> script_;
};

TEST_F(Script, SendsAtOnceAndAgainAfterTenSeconds) {
  Write("counter.ini", {"0300 0100 COUNTER INF;", "WAIT %TIME10", "0300 0100 COUNTER INF;"});
  ASSERT_TRUE(script_->Start("counter.ini"));
  ASSERT_TRUE(clock_.WaitForWaiter(10000));
  EXPECT_EQ(Sent(), Lines{"COUNTER INF;"});
  // a second script while this one runs is ignored
  EXPECT_FALSE(script_->Start("counter.ini"));
  clock_.Advance(9999);
  EXPECT_EQ(Sent(), Lines{"COUNTER INF;"});
  clock_.Advance(1);
  ASSERT_TRUE(WaitUntil([&] { return !script_->Running(); }));
  EXPECT_EQ(Sent(), (Lines{"COUNTER INF;", "COUNTER INF;"}));
}

TEST_F(Script, LinesOfOtherIdsDisplaysAndTokens) {
  Write("mixed.INI", {"0301 0100 CONINFO INF;", "DISPLAY: 0300 0100 FIGINFO INF;", "COMMAND: x",
                      "0300 0100 RCONFIG REQ Morning %TIME30% 00:000;", "0300 0100 STERROR INF 50%;",
                      "0300 0100 ", "WAIT %TIME0"});
  ASSERT_TRUE(script_->Start("MIXED.ini"));  // found without regard to case
  ASSERT_TRUE(WaitUntil([&] { return !script_->Running(); }));
  EXPECT_EQ(Sent(), (Lines{"RCONFIG REQ Morning 05:10:30 00:000;", "STERROR INF 50%;"}));
}

TEST_F(Script, AWaitingScriptEndsAtOnceWhenStopped) {
  Write("long.ini", {"WAIT %TIME3600", "0300 0100 COUNTER INF;"});
  ASSERT_TRUE(script_->Start("long.ini"));
  ASSERT_TRUE(clock_.WaitForWaiter(3600000));
  script_->Stop();
  EXPECT_FALSE(script_->Running());
  EXPECT_TRUE(Sent().empty());
}

// A send that outlasts Stop's bound: Stop logs it and still waits for the thread, so the
// script never goes while its thread runs. The send is released only once the bound has
// been logged, and after a short grace in which a Stop that gave up on the thread would
// have returned.
TEST(ScriptEnd, AThreadInASendThatOutlastsTheBoundIsWaitedFor) {
  const fs::path folder = vyd::testing::SandboxFolder() / "blocking";
  fs::create_directories(folder);
  std::ofstream(folder / "one.ini", std::ios::binary) << "[TXMessages]\r\nmsgnum=1\r\nmsg1=0300 0100 COUNTER INF;\r\n";
  platform::Event entered(platform::Event::Kind::Manual), release(platform::Event::Kind::Manual);
  platform::Event logged(platform::Event::Kind::Manual), stopReturned(platform::Event::Kind::Manual);
  std::atomic<bool> sendReturned{false};
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    if (line.find("did not end within its bound") != std::string::npos) logged.Set();
  });
  TestScriptSetup setup;
  setup.folder = folder;
  setup.spId = [] { return uint16_t{768}; };
  setup.epId = [] { return uint16_t{256}; };
  setup.send = [&](const std::string&) {
    entered.Set();
    release.Wait();
    sendReturned = true;
    return platform::S_OK;
  };
  auto script = std::make_unique<CTestScript>(std::move(setup));
  ASSERT_TRUE(script->Start("one.ini"));
  ASSERT_TRUE(entered.Wait(10000));
  std::thread releaser([&] {
    logged.Wait(10000);
    stopReturned.Wait(200);
    release.Set();
  });
  script->Stop(10);
  stopReturned.Set();
  EXPECT_TRUE(sendReturned) << "Stop returned while the script's thread was still in its send";
  releaser.join();
  EXPECT_TRUE(logged.IsSet());
  EXPECT_FALSE(script->Running());
  script.reset();
  platform::SetLogSink({});
}

TEST(ScriptNames, OnlyPlainNamesOfTheStationFolder) {
  for (const char* bad : {"../x.ini", "/etc/passwd", "a\\b.ini", "..", "sub/x.ini", ""})
    EXPECT_FALSE(CTestScript::CheckName(bad)) << bad;
  EXPECT_TRUE(CTestScript::CheckName("script.ini"));
  EXPECT_EQ(CTestScript::ReplaceTimeToken("no token 100%", 0), "no token 100%");
  EXPECT_EQ(CTestScript::ReplaceTimeToken("%TIME%", 0), "%TIME%");  // too short a token
  EXPECT_EQ(CTestScript::ReplaceTimeToken("at %TIME61% end", 0), "at 00:01:01 end");
}

}  // namespace
}  // namespace vyd::core
