#pragma once
// What the tests of the settings sheet's document side share: a clock that runs ten times
// as fast as the real one (the document's pauses of 2, 3 and 10 s and its time-outs then
// pass quickly while everything still happens in order), and a stand-in for the
// control-file core that answers every CONNECT with "OK" and every DISCONNECT.
#include <chrono>
#include <string>

#include "mainprogram/config/tests/ChannelTestHost.h"
#include "platform/Clock.h"

namespace vyd::mainprogram::testing {

class FastClock final : public platform::Clock {
 public:
  static constexpr int kFactor = 10;
  uint32_t TickCount() override { return static_cast<uint32_t>(Elapsed() * kFactor); }
  int64_t UnixTimeMs() override { return system_.UnixTimeMs(); }
  int WaitAny(const std::vector<platform::Event*>& events, uint32_t timeoutMs) override {
    return system_.WaitAny(events, Scaled(timeoutMs));
  }
  void Sleep(uint32_t ms, platform::Event* wake = nullptr) override {
    system_.Sleep(Scaled(ms), wake);
  }

 private:
  static uint32_t Scaled(uint32_t ms) { return ms == platform::kInfinite ? ms : ms / kFactor; }
  int64_t Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  platform::SystemClock system_;
};

// The core's end of the command channel, answering connects and disconnects.
class AnsweringCore {
 public:
  explicit AnsweringCore(platform::WindowHandle mavrok) : mavrok_(std::move(mavrok)) {
    peer.window.OnCommand(kCmdProcessId, [this](const platform::Message&) -> platform::LRESULT {
      std::string text;
      while (!peer.pending.empty()) {
        text += peer.pending.front() + "\n";
        peer.pending.pop_front();
      }
      if (text.empty()) return 0;
      envelopes.push_back(text);
      const char* word = text.find("DISCONNECT") != std::string::npos ? "DISCONNECT"
                         : text.find("CONNECT") != std::string::npos  ? "CONNECT"
                                                                      : nullptr;
      if (!word || !answer) return 0;
      std::string message;
      for (const char* l : {"[COMMAND]", "CURRENT", word, "[DATA]", "OK", "[END]"}) message += std::string(l) + "\n\n";
      peer.toMavrok->Write(message + '\0');
      platform::PostMessage(mavrok_, platform::WM_COMMAND, kCmdReceiveCommandHandler);
      platform::PostMessage(mavrok_, platform::WM_COMMAND, kCmdProcessCommandHandler);
      return 0;
    });
  }
  // The command words the document sent: "CONNECT" and "DISCONNECT" in order.
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const std::string& e : envelopes)
      words.push_back(e.find("DISCONNECT") != std::string::npos ? "DISCONNECT"
                      : e.find("CONNECT") != std::string::npos  ? "CONNECT"
                                                                : "other");
    return words;
  }

  CorePeer peer;
  bool answer = true;
  std::vector<std::string> envelopes;

 private:
  platform::WindowHandle mavrok_;
};

}  // namespace vyd::mainprogram::testing
