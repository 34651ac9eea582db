// The single-pin mode: five inputs, each with a configuration byte that chooses between
// the pin message and WM_COMMAND ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Format.h"
#include "parport/tests/DunlexRig.h"
#include "platform/Log.h"

namespace vyd::parport::testing {
namespace {

using Posts = std::vector<Posted>;

// The first word holds pin 1 in its low byte and pin 2 in the next, the second word pins 3 and 4,
// the third pin 5. So 0xFFFF8511 gives 0x11 and 0x85, and the upper 16 bits are ignored.
TEST(SinglePinMode, EachPinPostsWithItsOwnConfiguration) {
  // five different configuration bytes, with bits above the ones that carry them
  const uint32_t word5 = 0xFFFF8511, word6 = 0xABCD9423, word7 = 0x12345635;
  // Bit 7 of the byte chooses the pin message, with the level as wParam and the byte and pin
  // number as lParam. Without it a command is posted, 0x40 higher for low than for high: 0x23 and
  // 0x63.
  struct Case {
    int pin;
    Posted high, low;
  } cases[] = {
      {1, Command(0x11), Command(0x51)},
      {2, PinMessage(1, 0x85, 2), PinMessage(0, 0x85, 2)},
      {3, Command(0x23), Command(0x63)},
      {4, PinMessage(1, 0x94, 4), PinMessage(0, 0x94, 4)},
      {5, Command(0x35), Command(0x75)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("pin %d", c.pin));
    Rig rig;
    rig.SinglePin(word5, word6, word7);
    // All pins start low, the level the thread assumes, so the first pass has nothing to report.
    rig.Port().SetInputs(PinStatus({}), 0);
    rig.StartPolling();
    EXPECT_EQ(rig.TakePosted(), Posts{});
    rig.Port().SetStatus(PinStatus({c.pin}));
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(), Posts{c.high});
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(), Posts{}) << "no change, nothing posted";
    rig.Port().SetStatus(PinStatus({}));
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(), Posts{c.low});
  }
}

// For a command the low six bits are the id and bit 6 is replaced by the level: 0x7F gives 0x3F
// for high and 0x7F for low, and 0x40 acts like 0x00. The pin message carries the byte whole, so
// 0xC5 keeps its bit 6.
TEST(SinglePinMode, ConfigurationBytesOfPinTwo) {
  struct Case {
    uint8_t config;
    Posted high, low;
  } cases[] = {
      {0x85, PinMessage(1, 0x85, 2), PinMessage(0, 0x85, 2)},  // pin 11 high: wParam 1, lParam 0x8502
      {0x05, Command(0x05), Command(0x45)},
      {0xC5, PinMessage(1, 0xC5, 2), PinMessage(0, 0xC5, 2)},
      {0x7F, Command(0x3F), Command(0x7F)},
      {0x40, Command(0x00), Command(0x40)},
      {0x00, Command(0x00), Command(0x40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("configuration %02X", c.config));
    Rig rig;
    // Shifted by 8 bits, the byte lands in the place of pin 2.
    rig.SinglePin(static_cast<uint32_t>(c.config) << 8, 0, 0);
    rig.Port().SetInputs(PinStatus({}), 0);
    rig.StartPolling();
    rig.Port().SetStatus(PinStatus({2}));
    rig.NextPass();
    rig.Port().SetStatus(PinStatus({}));
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(), (Posts{c.high, c.low}));
  }
}

// The thread compares with low levels at first, so five high inputs are five changes. The order of
// posting is by pin number, whatever order the lines were named in.
TEST(SinglePinMode, InputsHighAtTheStartAreReportedOnceInPinOrder) {
  Rig rig;
  rig.SinglePin(0x0201, 0x0403, 0x05);
  rig.Port().SetInputs(PinStatus({5, 3, 1, 2, 4}), 0);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), (Posts{Command(1), Command(2), Command(3), Command(4), Command(5)}));
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{});
  // two pins at once, in pin order again
  rig.Port().SetStatus(PinStatus({1, 3, 5}));
  rig.NextPass();
  // Pins 1, 3 and 5 stay high; pins 2 and 4 went low and give 2 + 0x40 and 4 + 0x40.
  EXPECT_EQ(rig.TakePosted(), (Posts{Command(0x42), Command(0x44)}));
}

// Five pins share one status read, so they are judged at the same moment. The control register is
// set up by two writes at the start and, unlike in bank mode, not read.
TEST(SinglePinMode, EachPassReadsTheStatusOnce) {
  Rig rig;
  rig.SinglePin(0, 0, 0);
  rig.Port().SetInputs(PinStatus({}), 0x55);
  rig.StartPolling();
  EXPECT_EQ(rig.Port().Accesses(), (std::vector<PortAccessRecord>{{true, Register::Control, 0x00},
                                                                    {true, Register::Control, kControlPoll},
                                                                    {false, Register::Status, PinStatus({})}}));
}

// A change counts as seen even if no window could take it: pin 2 goes high in the first pass and
// is not reported later.
TEST(SinglePinMode, ChangesWithoutAWindowAreLost) {
  Rig rig;
  platform::Window gone;
  ASSERT_TRUE(gone.Create());
  const uint32_t goneValue = DunlexWindowValue(gone.Handle());
  gone.Destroy();
  rig.lib->SetParameter(goneValue, kPort, kCommandBase, kSinglePinMode, 0x0500, 0, 0, 0);
  rig.Port().SetInputs(PinStatus({2}), 0);
  rig.StartPolling();
  // The running thread takes the new window without another Begin, as the later 0x45 shows.
  rig.SinglePin(0x0500, 0, 0);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{}) << "the change was taken while there was no window";
  rig.Port().SetStatus(PinStatus({}));
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x45)});
}

// SetParameter2 replaces the message number. The byte 0x80 on pin 1 gives the lParam 0x8001.
TEST(SinglePinMode, ThePinMessageIsTheOneLastGiven) {
  Rig rig;
  rig.SinglePin(0x80, 0, 0);
  EXPECT_EQ(rig.lib->SetParameter2(0x777), 1);
  rig.Port().SetInputs(PinStatus({1}), 0);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), (Posts{{0x777, 1, 0x8001}}));
}

// The condition is in hex: the command id for a command (11, then 51 for low), but only the level
// for a pin message (01, then 00).
TEST(SinglePinMode, DebugLinesGoToTheLog) {
  std::vector<std::string> lines;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  {
    // The rig lives in an inner block so that its thread has ended before the sink is taken away
    // and the lines are compared.
    Rig rig;
    rig.SinglePin(0x8511, 0x23, 0, /*debug*/ 1);
    rig.Port().SetInputs(PinStatus({1, 2}), 0);
    rig.StartPolling();
    rig.Port().SetStatus(PinStatus({3}));
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(),
              (Posts{Command(0x11), PinMessage(1, 0x85, 2), Command(0x51), PinMessage(0, 0x85, 2), Command(0x23)}));
  }
  // The sink refers to the local list of lines, so it must not outlive this test.
  platform::SetLogSink({});
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Dunlex Debug: Pin 1 toggled\nCondition : 11",
                       "Dunlex Debug: Pin 2 toggled\nCondition : 01",
                       "Dunlex Debug: Pin 1 toggled\nCondition : 51",
                       "Dunlex Debug: Pin 2 toggled\nCondition : 00",
                       "Dunlex Debug: Pin 3 toggled\nCondition : 23",
                   }));
}

}  // namespace
}  // namespace vyd::parport::testing
