#pragma once
// What the device tests of the download program share: the emulated device on a
// pseudo-terminal mapped as "COM1", the interface's settings in the "Download" profile,
// scripted dialogs, and a bench that drives a serial interface's time on a stepped
// clock: it follows every wait the interface begins, lets an acknowledgement wait run
// out exactly when the device gave no acknowledgement the interface can take, and lets
// every post-send pause pass.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "download/DeviceDialogs.h"
#include "download/Korva.h"
#include "download/SerialInterface.h"
#include "platform/AppProfile.h"
#include "platform/Clock.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"
#include "tools/korva-emulator/DownloadDevice.h"
#include "tools/korva-emulator/KorvaDevice.h"
#include "tools/korva-emulator/KorvaEmulator.h"

namespace vyd::download::testing {

using korva::Bytes;
using korva::PlannedAnswer;

inline constexpr uint32_t kRealWaitMs = 10000;
inline constexpr const char* kSection = "Interfaces\\Download";

inline void MapPort(const std::string& com, const std::string& path) {
  platform::AppProfile("Kelvra").WriteProfileString("Ports", com, path);
}
inline void SetPortSetting(const std::string& value, const std::string& text) {
  platform::AppProfile("Download").WriteProfileString(kSection, value, text);
}
inline void SetPortSetting(const std::string& value, int number) {
  platform::AppProfile("Download").WriteProfileInt(kSection, value, number);
}

// A received telegram as a short text: "up"/"down" for a link report, "text <t>" for a
// console text, else the type and data bytes in hex.
inline std::string Describe(const CTelegramData& t) {
  if (t.GetByte(5) == TGT_LINK_STATE) return t.GetByte(6) == 1 ? "up" : t.GetByte(6) == 0 ? "down" : "link ?";
  return DescribeTelegram(t);
}

// Waits (handling the thread's messages, re-checking every few ms) until the condition
// holds; for conditions that other threads change.
inline bool WaitUntil(const std::function<bool()>& done, uint32_t realMs = kRealWaitMs) {
  platform::WaitOptions o;
  o.recheckMs = 2;
  return platform::WaitPumping(done, realMs, o) == platform::WaitOutcome::Done;
}

// Dialogs that answer from a script: each port settings dialog takes the next answer
// (nullopt: Cancel), each login the next password (nullopt: Cancel); wait windows record
// what they show.
class ScriptedDialogs : public CDeviceDialogs {
 public:
  struct Wait : CWaitWindow {
    explicit Wait(ScriptedDialogs& d) : dialogs(d) {}
    void Show(std::string_view text) override { dialogs.waitTexts.push_back("show " + std::string(text)); }
    void Hide() override { dialogs.waitTexts.push_back("hide"); }
    ScriptedDialogs& dialogs;
  };

  bool EditPortSettings(PortSettingsValues& values) override {
    shownSettings.push_back(values);
    if (settingsAnswers.empty() || !settingsAnswers.front()) {
      if (!settingsAnswers.empty()) settingsAnswers.pop_front();
      return false;
    }
    values = *settingsAnswers.front();
    settingsAnswers.pop_front();
    return true;
  }
  bool RunLogin(UiOwner, std::string& password) override {
    ++logins;
    if (passwords.empty() || !passwords.front()) {
      if (!passwords.empty()) passwords.pop_front();
      return false;
    }
    password = *passwords.front();
    passwords.pop_front();
    return true;
  }
  std::unique_ptr<CWaitWindow> CreateWaitWindow(UiOwner) override { return std::make_unique<Wait>(*this); }

  std::deque<std::optional<PortSettingsValues>> settingsAnswers;
  std::vector<PortSettingsValues> shownSettings;
  std::deque<std::optional<std::string>> passwords;
  int logins = 0;
  std::vector<std::string> waitTexts;
};

// A serial interface on the pseudo-terminal of an emulated device ("COM1"), its time on
// a stepped clock, its notifications counted by a window.
class InterfaceBench {
 public:
  InterfaceBench() {
    std::string error;
    started_ = device.Start(&error);
    EXPECT_TRUE(started_) << error;
    MapPort("COM1", device.PortPath());
    platform::AppProfile("Download").DeleteSection(kSection);
    SetPortSetting("Port", "COM1");
    EXPECT_TRUE(window.Create());
    window.OnCommand(KORVA_TG, [this](const platform::Message&) -> platform::LRESULT {
      ++posts;
      return 0;
    });
    port = std::make_unique<CSerialInterface>(&clock);
    port->SetTarget(window.Handle(), KORVA_TG);
  }
  ~InterfaceBench() {
    clock.RunFree();
    port.reset();
    device.Stop();
  }

  bool Open() {
    if (!started_ || !port->Open("Download")) return false;
    while (port->SuspendThreads(false) > 0) {
    }
    return true;
  }
  void Queue(uint8_t code, uint32_t delay = 0) {
    CCommandTelegram t;
    BuildCommand(t, delay, {code});
    port->Send(t);
  }

  // Runs the interface until its send thread sleeps with nothing queued.
  void Drive() {
    for (;;) {
      if (cursor_ > 0) {
        const auto last = clock.BegunWait(cursor_ - 1);
        if (last.ms == platform::kInfinite && !last.ended && port->GetSendQueueCount() == 0) return;
      }
      platform::SteppedClock::Begun b;
      ASSERT_TRUE(clock.WaitForBegun(cursor_, &b, kRealWaitMs)) << "the interface began no wait " << cursor_;
      const size_t number = cursor_++;
      if (b.ms == platform::kInfinite) continue;
      if (!b.pause && b.ms == kAckTimeoutMs) {
        ++received_;
        ASSERT_TRUE(device.WaitForReceived(received_, kRealWaitMs))
            << "the device got no telegram " << received_;
        if (!device.History()[received_ - 1].HostGetsAck()) {
          // the wait must run out; an acknowledgement that did come ends it by itself
          clock.Advance(kAckTimeoutMs);
        }
        continue;
      }
      if (b.pause && !clock.BegunWait(number).ended) clock.Advance(b.ms);
    }
  }
  size_t Cursor() const { return cursor_; }
  // Follows the waits up to the next one of this length without letting it pass.
  bool DriveUntilWait(uint32_t ms, bool pause) {
    for (;;) {
      platform::SteppedClock::Begun b;
      if (!clock.WaitForBegun(cursor_, &b, kRealWaitMs)) return false;
      ++cursor_;
      if (b.ms == ms && b.pause == pause) return true;
      if (!b.pause && b.ms == kAckTimeoutMs) {
        ++received_;
        if (!device.WaitForReceived(received_, kRealWaitMs)) return false;
        if (!device.History()[received_ - 1].HostGetsAck()) clock.Advance(kAckTimeoutMs);
      }
    }
  }

  // Takes everything from the receive queue.
  std::vector<std::string> TakeReceived() {
    std::vector<std::string> out;
    std::unique_ptr<CTelegramData> t;
    while (port->PopReceived(t)) out.push_back(Describe(*t));
    return out;
  }

  platform::SteppedClock clock;
  korva::KorvaDevice device;
  platform::Window window;
  std::unique_ptr<CSerialInterface> port;
  int posts = 0;

 private:
  bool started_ = false;
  size_t cursor_ = 0;
  size_t received_ = 0;
};

}  // namespace vyd::download::testing
