#pragma once
// An interface without a line, for the telegram layer's own tests: what is "received"
// comes in chunks the test gives (one chunk per wait for input), what is written is
// kept. Its clock moves only when a wait for input finds no chunk left; its other waits
// (acknowledgements, pauses) end at once unless their event is there, and are recorded.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "download/ComInterface.h"
#include "platform/Clock.h"

namespace vyd::download::testing {

using Bytes = std::vector<uint8_t>;

class FakeInterface : public CComInterface {
 public:
  FakeInterface() : CComInterface(&clock) {
    clock.RunFree();
    SetRunning(true);
  }

  // The next chunk of input; each Read takes from the first chunk, a wait for input
  // makes the next chunk readable.
  void Feed(Bytes chunk) { chunks.push_back(std::move(chunk)); }

  bool Open(std::string_view) override { return true; }
  void Close() override { SetRunning(false); }
  bool Send(const CTelegramData& t) override {
    sent.push_back(t.Clone());
    return true;
  }
  bool Write(const uint8_t* bytes, size_t count) override {
    written.emplace_back(bytes, bytes + count);
    return true;
  }
  size_t Read(uint8_t* buffer, size_t count) override {
    ++reads;
    if (readable.empty()) return 0;
    const size_t n = std::min(count, readable.size());
    std::copy(readable.begin(), readable.begin() + static_cast<long>(n), buffer);
    readable.erase(readable.begin(), readable.begin() + static_cast<long>(n));
    return n;
  }
  InputWait WaitForInput(uint32_t ms) override {
    if (chunks.empty()) {
      clock.Advance(ms);  // nothing more comes: the time passes
      return InputWait::TimedOut;
    }
    readable.insert(readable.end(), chunks.front().begin(), chunks.front().end());
    chunks.pop_front();
    return InputWait::Readable;
  }
  // Makes the first chunk readable at once (what waits when the reader starts).
  void Arrive() { WaitForInput(0); }
  size_t Unread() const {
    size_t n = readable.size();
    for (const Bytes& c : chunks) n += c.size();
    return n;
  }

  // The receive thread's raw bytes, as the serial interface queues them.
  void ArriveRaw(uint8_t b) { PushRawByte(b); }
  bool TakeRaw(uint8_t& b) { return TakeRawByte(b); }

  int SuspendThreads(bool) override { return 0; }
  bool WaitForByte(uint8_t&, uint32_t, size_t, const uint8_t*) override { return false; }
  bool ReadByte(uint8_t&, uint32_t) override { return false; }
  bool EditSettings(bool) override { return false; }
  bool SerializeSettings(CArchive&) override { return false; }

  platform::SteppedClock clock;
  std::deque<Bytes> chunks;
  Bytes readable;
  std::vector<Bytes> written;
  std::vector<std::unique_ptr<CTelegramData>> sent;
  int reads = 0;

 protected:
  size_t SendQueueCount() const override { return 0; }
  void ClearSendQueue() override {}
};

// The frame of a telegram (bytes 0 .. L-1, the length byte as given): start byte, the
// bytes, the CRC low byte first.
[[gnu::noinline]] inline Bytes Frame(const Bytes& telegram) {
  Bytes f(telegram.size() + 3, 0);
  f[0] = TG_START_BYTE;
  for (size_t i = 0; i < telegram.size(); ++i) f[1 + i] = telegram[i];
  const uint16_t crc = CalcTelegramCrc(telegram.data(), telegram.size());
  f[telegram.size() + 1] = static_cast<uint8_t>(crc & 0xFF);
  f[telegram.size() + 2] = static_cast<uint8_t>(crc >> 8);
  return f;
}

// A telegram of the device of a type with its data, the length byte set.
[[gnu::noinline]] inline Bytes DeviceTelegram(uint8_t type, const Bytes& data, uint8_t sub = 0) {
  Bytes t(6 + data.size(), 0);
  t[0] = 3;
  t[1] = sub;
  t[2] = 7;
  t[4] = static_cast<uint8_t>(t.size());
  t[5] = type;
  for (size_t i = 0; i < data.size(); ++i) t[6 + i] = data[i];
  return t;
}

// How the statistics counters moved since a snapshot, as "counter+n" texts in their order
// ("ok1" sent at the first attempt, "failed", "rep1".."rep3" the repetitions,
// "crcSignalled", "noAck", "correct", "wrong" received, "ackMessage").
inline std::string CountersSince(const std::array<uint32_t, kTelegramCounterCount>& before) {
  static const char* const kNames[] = {"ok1",          "failed", "rep1",    "rep2",  "rep3",
                                       "crcSignalled", "noAck",  "correct", "wrong", "ackMessage"};
  const auto now = TelegramStatistics::Snapshot();
  std::string out;
  for (size_t i = 0; i < kTelegramCounterCount; ++i)
    if (now[i] != before[i])
      out += (out.empty() ? "" : " ") + std::string(kNames[i]) + "+" + std::to_string(now[i] - before[i]);
  return out;
}

}  // namespace vyd::download::testing
