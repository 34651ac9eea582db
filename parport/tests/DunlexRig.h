#pragma once
// What the library's tests share: a library on the fake port with the gated pacer, a
// window of the test thread that records what is posted to it, and the register values
// with which the interface shows given input levels. The port's one register set is
// reached through two fake backends: backend in place of the driver, direct in place of
// the direct register access.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include "parport/Dunlex.h"
#include "parport/DunlexLibrary.h"
#include "parport/tests/FakePort.h"
#include "parport/tests/GatedPacer.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::parport::testing {

inline constexpr int32_t kCommandBase = 10000;
inline constexpr uint32_t kPinMessage = 0x4C8;
inline constexpr uint16_t kPort = 0x378;

struct Posted {
  platform::UINT message = 0;
  platform::WPARAM wParam = 0;
  platform::LPARAM lParam = 0;
  bool operator==(const Posted& o) const = default;
};
inline void PrintTo(const Posted& p, std::ostream* os) {
  *os << "{message 0x" << std::hex << p.message << ", wParam " << std::dec << p.wParam << ", lParam 0x" << std::hex
      << p.lParam << std::dec << "}";
}
inline Posted Command(uint32_t offset) { return {platform::WM_COMMAND, kCommandBase + offset, 0}; }
inline Posted PinMessage(int level, uint8_t config, int pin) {
  return {kPinMessage, static_cast<platform::WPARAM>(level), config * 256 + pin};
}

// The status and control registers with which the interface shows a 7-bit value on a
// bank, taken pin by pin from the connector.
struct Registers {
  uint8_t status = 0;
  uint8_t control = 0;
};
inline Registers BankInputs(int bank, uint8_t value) {
  Registers r;
  auto bit = [value](int n) { return (value >> n) & 1; };
  if (bit(0)) r.status |= 0x08;    // pin 15, Error
  if (bit(1)) r.status |= 0x10;    // pin 13, Select
  if (bit(2)) r.status |= 0x20;    // pin 12, Paper end
  if (bit(3)) r.status |= 0x40;    // pin 10, Acknowledge
  if (!bit(4)) r.status |= 0x80;   // pin 11, Busy, inverted by the port
  if (!bit(5)) r.control |= 0x02;  // pin 14, Auto feed, inverted by the port
  if (bit(6)) r.control |= 0x04;   // pin 16, Init
  if (bank == 0) r.control |= 0x01;  // pin 1, Strobe, inverted: bank 1 drives it high
  return r;
}

// The status register with the given inputs of the single-pin mode high (pins 1 to 5 on
// connector pins 10, 11, 12, 13, 15), the others low.
inline uint8_t PinStatus(std::initializer_list<int> high) {
  uint8_t status = 0x80;  // Busy low reads as status bit 7 set
  for (int pin : high) {
    switch (pin) {
      case 1: status |= 0x40; break;
      case 2: status &= 0x7F; break;
      case 3: status |= 0x20; break;
      case 4: status |= 0x10; break;
      case 5: status |= 0x08; break;
    }
  }
  return status;
}

class Rig {
  std::vector<Posted> posted_;  // before the window, whose handler fills it

 public:
  explicit Rig(uint32_t stopWaitMs = 5000) {
    EXPECT_TRUE(window.Create());
    window.OnAnyMessage([this](const platform::Message& m) {
      posted_.push_back({m.message, m.wParam, m.lParam});
      return platform::LRESULT{0};
    });
    lib = std::make_unique<DunlexLibrary>(&backend, &direct, &pacer, stopWaitMs);
  }
  ~Rig() {
    pacer.Release();
    lib.reset();
  }

  uint32_t Window() const { return DunlexWindowValue(window.Handle()); }
  FakePort& Port() { return backend.Port(); }

  void Bank(uint8_t andMask, uint8_t orMask, uint8_t xorMask, int32_t debug = 0, int32_t mode = 0) {
    lib->SetParameter(Window(), kPort, kCommandBase, mode, andMask, orMask, xorMask, debug);
    lib->SetParameter2(kPinMessage);
  }
  void SinglePin(uint32_t word5, uint32_t word6, uint32_t word7, int32_t debug = 0) {
    lib->SetParameter(Window(), kPort, kCommandBase, kSinglePinMode, word5, word6, word7, debug);
    lib->SetParameter2(kPinMessage);
  }
  void ShowBank(int bank, uint8_t value) {
    Registers r = BankInputs(bank, value);
    Port().SetInputs(r.status, r.control);
  }

  // Begin(0) and the first pass of the thread.
  void StartPolling() {
    const int passes = pacer.Passes();
    ASSERT_EQ(lib->Begin(0), 1);
    ASSERT_TRUE(pacer.WaitForPasses(passes + 1));
  }
  void NextPass() { ASSERT_TRUE(pacer.RunPass()); }
  // What the window has been posted since the last call.
  std::vector<Posted> TakePosted() {
    platform::PumpMessages();
    std::vector<Posted> out;
    out.swap(posted_);
    return out;
  }

  FakeBackend backend;
  FakeBackend direct{backend.Registers()};
  GatedPacer pacer;
  platform::Window window;
  std::unique_ptr<DunlexLibrary> lib;
};

}  // namespace vyd::parport::testing
