#pragma once
// A serial link on the pseudo-terminal of an emulated KORVA device, with a stepped clock
// and a window that counts the link's notifications. The bench drives the link's time:
// it follows every wait the link begins on the clock, lets an acknowledgement wait run
// out exactly when the device has not acknowledged (or its acknowledgement was lost), and
// lets every post-send pause pass; nothing depends on how fast the machine is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "devicelink/SerialDeviceLink.h"
#include "platform/AppProfile.h"
#include "platform/Clock.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"
#include "tools/korva-emulator/KorvaDevice.h"
#include "tools/korva-emulator/KorvaEmulator.h"

namespace vyd::devicelink::testing {

using korva::Bytes;
using korva::PlannedAnswer;

inline constexpr uint32_t kNotifyId = 32786;
inline constexpr uint32_t kRealWaitMs = 10000;

// A command telegram named by its code: [7, 0, 3, 0, 7, 'l', name].
inline Bytes Tg(char name) { return {7, 0, 3, 0, 7, TGT_COMMAND, static_cast<uint8_t>(name)}; }

inline void MapPort(const std::string& com, const std::string& path) {
  platform::AppProfile("Kelvra").WriteProfileString("Ports", com, path);
}

// A received record as a short text: "241", "242 <attempt> <type> <byte 6> <device>",
// "text <text>", or the telegram's bytes as hex.
inline std::string Describe(const TelegramRecord& r) {
  const uint8_t* t = r.Telegram;
  if (t[5] == TGT_COMMAND && (t[6] == SM_CONNECTION_LOST || t[6] == SM_CONNECTION_OK || t[6] == SM_NO_CONNECTION))
    return std::to_string(t[6]);
  if (t[5] == TGT_COMMAND && t[6] == SM_TG_NOT_ACKNOWLEDGED)
    return Format("242 %u %02X %c %u", t[7], t[8], t[9], t[10]);
  if (t[5] == TGT_TEXT) return "text " + std::string(reinterpret_cast<const char*>(t + 6));
  return "telegram " + korva::HexBytes(Bytes(t, t + t[4]));
}
// The 242 of an attempt of a telegram made by Tg.
inline std::string NotAck(int attempt, char name) { return Format("242 %d 6C %c 1", attempt, name); }

// Closes a link whose waits go through a stepped clock: its pauses pass, the waits for
// its threads must end by themselves. cursor is the number of the next wait to look at.
inline void CloseDriven(CSerialDeviceLink& link, platform::SteppedClock& clock, size_t& cursor) {
  std::thread closer([&link] { link.Close(); });
  for (;;) {
    platform::SteppedClock::Begun b;
    if (!clock.WaitForBegun(cursor, &b, kRealWaitMs)) {
      ADD_FAILURE() << "Close began no wait " << cursor;
      clock.RunFree();
      break;
    }
    ++cursor;
    if (!b.pause) continue;
    if (b.ms == kCloseFirstPauseMs || b.ms == kCloseLastPauseMs) clock.Advance(b.ms);
    if (b.ms == kCloseLastPauseMs) break;
  }
  closer.join();
}

class LinkBench {
 public:
  LinkBench() {
    std::string error;
    started_ = device.Start(&error);
    EXPECT_TRUE(started_) << error;
    MapPort("COM1", device.PortPath());
    EXPECT_TRUE(window.Create());
    window.OnCommand(kNotifyId, [this](const platform::Message& m) -> platform::LRESULT {
      if (m.wParam == kNotifyId && m.lParam == 0)
        ++posts;
      else
        ++strayPosts;
      return 0;
    });
    link = std::make_unique<CSerialDeviceLink>(&clock);
    link->SetNotifyCommandId(kNotifyId);
    link->SetMessageTarget(window.Handle());
  }
  ~LinkBench() {
    if (link->IsPortOpen()) Close();
    clock.RunFree();
    link.reset();
    device.Stop();
    DownloadActive.store(0);
  }

  bool Open(std::string name = "COM1") {
    if (!started_ || !link->Open(name)) return false;
    return link->Configure(38400, 'N');
  }

  bool Queue(char name, uint32_t delay = 0) { return link->QueueTelegram(Tg(name), delay); }

  // Runs the link until its send thread sleeps with nothing queued.
  void Drive() {
    for (;;) {
      // asleep already with nothing queued (nothing was queued, or all is done)
      if (cursor_ > 0) {
        const auto last = clock.BegunWait(cursor_ - 1);
        if (last.ms == platform::kInfinite && !last.ended && link->OutQueueCount() == 0) return;
      }
      platform::SteppedClock::Begun b;
      ASSERT_TRUE(clock.WaitForBegun(cursor_, &b, kRealWaitMs)) << "the link began no wait " << cursor_;
      const size_t number = cursor_++;
      if (b.ms == platform::kInfinite) {
        if (!clock.BegunWait(number).ended && link->OutQueueCount() == 0) return;
        continue;
      }
      if (!b.pause && b.ms == kAckWaitMs) {
        ++received_;
        ASSERT_TRUE(device.WaitForReceived(received_, kRealWaitMs)) << "the device got no telegram " << received_;
        if (!device.History()[received_ - 1].HostGetsAck()) clock.Advance(kAckWaitMs);
        continue;
      }
      if (b.pause && !clock.BegunWait(number).ended) clock.Advance(b.ms);
    }
  }
  // Counts the device's telegrams that Drive has not seen (writes made without waiting
  // for an acknowledgement).
  void SkipReceived(size_t n) { received_ += n; }

  // Closes the link, letting its pauses pass; the threads must end by themselves.
  void Close() { CloseDriven(*link, clock, cursor_); }
  size_t Cursor() const { return cursor_; }

  // Takes everything from the receive queue.
  std::vector<std::string> TakeReceived() {
    std::vector<std::string> out;
    TelegramRecord r;
    while (link->PopReceived(r)) out.push_back(Describe(r));
    return out;
  }
  // The names of the telegrams the device got from the history index on.
  std::string Seen(size_t from = 0) const {
    std::string s;
    const auto h = device.History();
    for (size_t i = from; i < h.size(); ++i) s += static_cast<char>(h[i].telegram.size() > 6 ? h[i].telegram[6] : '?');
    return s;
  }
  // Handles the notifications posted so far and waits until there are n.
  bool WaitForPosts(int n) {
    return platform::WaitPumping([&] { return posts >= n; }, kRealWaitMs) == platform::WaitOutcome::Done;
  }
  // Waits until the receive queue holds n records (the receive thread fills it).
  bool WaitForQueued(size_t n) {
    return platform::WaitPumping([&] { return link->InQueueCount() >= n; }, kRealWaitMs, {.recheckMs = 2}) ==
           platform::WaitOutcome::Done;
  }

  platform::SteppedClock clock;
  korva::KorvaDevice device;
  platform::Window window;
  std::unique_ptr<CSerialDeviceLink> link;
  int posts = 0;
  int strayPosts = 0;

 private:
  bool started_ = false;
  size_t cursor_ = 0;
  size_t received_ = 0;
};

}  // namespace vyd::devicelink::testing
