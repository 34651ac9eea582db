#pragma once
// The library's application object against the KORVA emulator's devices on
// pseudo-terminals, each link on a stepped clock of its own. A driver per clock lets every
// pause pass (post-send delays and Close's pauses) and, while told to, every wait for an
// acknowledgement (a device that answers nothing); every other wait ends by its event. The
// keep-alive timer is fired by the test. Nothing depends on how fast the machine is.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/Format.h"
#include "devicelink/CommandCodes.h"
#include "devicelink/KelvraApp.h"
#include "devicelink/KelvraSettings.h"
#include "platform/Clock.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"
#include "tools/korva-emulator/KorvaEmulator.h"

namespace vyd::devicelink::testing {

using korva::Bytes;

inline constexpr uint32_t kNotify = 32786;
inline constexpr uint32_t kRealWait = 10000;

inline std::string Hex(const uint8_t* data, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += Format(i ? " %02X" : "%02X", data[i]);
  return s;
}
inline std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }

// Follows the waits begun on a stepped clock: pauses pass at once; acknowledgement waits
// run out while AdvanceAckWaits is on.
class ClockDriver {
 public:
  explicit ClockDriver(platform::SteppedClock& clock) : clock_(clock), thread_([this] { Run(); }) {}
  ~ClockDriver() {
    stop_ = true;
    thread_.join();
    clock_.RunFree();
  }
  void AdvanceAckWaits(bool on) { ackWaits_ = on; }

 private:
  void Run() {
    size_t cursor = 0;
    while (!stop_) {
      platform::SteppedClock::Begun b;
      if (!clock_.WaitForBegun(cursor, &b, 20)) continue;
      if (b.ms == platform::kInfinite || (!b.pause && b.ms != kAckWaitMs)) {
        ++cursor;  // ends by its event
        continue;
      }
      if (!b.pause && !ackWaits_) {
        if (!clock_.BegunWait(cursor).ended) {
          std::this_thread::yield();
          continue;  // look again: the acknowledgement comes, or the device went silent
        }
        ++cursor;
        continue;
      }
      if (!clock_.BegunWait(cursor).ended) clock_.Advance(b.ms);
      ++cursor;
    }
  }

  platform::SteppedClock& clock_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ackWaits_{false};
  std::thread thread_;
};

// A keep-alive timer the test fires.
class ManualTimer final : public KeepAliveTimerHost {
 public:
  void Start(uint32_t intervalMs, std::function<void()> proc) override {
    interval = intervalMs;
    proc_ = std::move(proc);
    ++starts;
  }
  void Stop() override {
    proc_ = nullptr;
    ++stops;
  }
  bool Running() const { return static_cast<bool>(proc_); }
  void Fire() {
    if (proc_) proc_();
  }
  uint32_t interval = 0;
  int starts = 0;
  int stops = 0;

 private:
  std::function<void()> proc_;
};

// What GetCommand gave: the code and the buffer's bytes as hex ("28 01 02 ...").
struct Got {
  uint32_t code = 0;
  std::string bytes;
  std::string Text() const { return bytes.empty() ? std::to_string(code) : std::to_string(code) + " " + bytes; }
};

class KelvraBench {
 public:
  explicit KelvraBench(int devices = 2) {
    std::string error;
    started_ = emulator.Start(devices, &error);
    EXPECT_TRUE(started_) << error;
    EXPECT_TRUE(emulator.WritePortSettings());
    EXPECT_TRUE(window.Create());
    window.OnCommand(kNotify, [this](const platform::Message&) -> platform::LRESULT {
      ++posts;
      return 0;
    });
    app = std::make_unique<CKelvraApp>(CKelvraApp::Options{.clock1 = &clock1, .clock2 = &clock2, .timer = &timer});
  }
  ~KelvraBench() {
    driver1.AdvanceAckWaits(true);
    driver2.AdvanceAckWaits(true);
    app->DeinitPort();
    app.reset();
    emulator.Stop();
    DownloadActive.store(0);
  }

  // InitPort with device 1 on COM1 and, for two devices, device 2 on COM2.
  bool Init(bool two, uint32_t baud = 38400) {
    if (!started_) return false;
    int32_t p1 = 1, p2 = two ? 2 : 0;
    const platform::WindowHandle target = window.Handle();
    app->SetMessageTarget(&target);
    return app->InitPort(&p1, &p2, baud, 'N', kNotify) == 1;
  }

  // Waits until both links' send threads sleep with nothing queued.
  bool WaitIdle() {
    auto idle = [](CSerialDeviceLink& link, platform::SteppedClock& clock) {
      if (!link.IsPortOpen()) return true;
      return link.OutQueueCount() == 0 && clock.Pending() == std::vector<uint32_t>{platform::kInfinite};
    };
    return platform::WaitPumping([&] { return idle(app->Link1, clock1) && idle(app->Link2, clock2); }, kRealWait,
                                 {.recheckMs = 2}) == platform::WaitOutcome::Done;
  }

  // One GetCommand as the main program calls it; false when nothing was taken.
  bool TakeOne(Got& got) {
    uint32_t code = 0;
    uint8_t buffer[kCommandBufferSize];
    size_t n = 0;
    if (app->GetCommand(&code, buffer, &n) == 0) return false;
    got = Got{code, Hex(buffer, n)};
    return true;
  }
  // Takes everything that waits now; telegrams without a result are left out.
  std::vector<std::string> Drain() {
    std::vector<std::string> out;
    for (Got g; TakeOne(g);)
      if (g.code) out.push_back(g.Text());
    return out;
  }
  // Drains, handling the notifications meanwhile, until the predicate holds for all that
  // came so far (bounded in real time).
  std::vector<std::string> DrainUntil(const std::function<bool(const std::vector<std::string>&)>& done) {
    std::vector<std::string> all;
    platform::WaitPumping(
        [&] {
          for (const std::string& s : Drain()) all.push_back(s);
          return done(all);
        },
        kRealWait, {.recheckMs = 2});
    return all;
  }

  korva::KorvaEmulator emulator;
  platform::SteppedClock clock1;
  platform::SteppedClock clock2;
  ManualTimer timer;
  platform::Window window;
  int posts = 0;
  std::unique_ptr<CKelvraApp> app;
  ClockDriver driver1{clock1};
  ClockDriver driver2{clock2};

 private:
  bool started_ = false;
};

// Whether the list holds an entry that starts with the text.
inline bool HasPrefix(const std::vector<std::string>& all, const std::string& prefix) {
  for (const std::string& s : all)
    if (s.rfind(prefix, 0) == 0) return true;
  return false;
}
// The entries that start with one of the prefixes, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& all, const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& s : all)
    for (const std::string& p : prefixes)
      if (s.rfind(p, 0) == 0) {
        out.push_back(s);
        break;
      }
  return out;
}

}  // namespace vyd::devicelink::testing
