// The bank mode: seven inputs and a bank select, read twice per pass, reported through
// the three masks as WM_COMMAND ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Format.h"
#include "parport/tests/DunlexRig.h"
#include "platform/Log.h"

namespace vyd::parport::testing {
namespace {

using Posts = std::vector<Posted>;

TEST(BankMode, MasksFormTheCommandId) {
  struct Case {
    uint8_t andMask, orMask, xorMask;
    int bank;
    uint8_t value;
    Posts expected;
  } cases[] = {
      {0x7F, 0x00, 0x00, 0, 0x05, {Command(0x05)}},
      {0x7F, 0x00, 0x7F, 0, 0x05, {Command(0x7A)}},
      {0x7F, 0x00, 0x00, 1, 0x7F, {Command(0x7F)}},
      {0x0F, 0x00, 0x00, 0, 0x35, {Command(0x05)}},
      {0x7F, 0x40, 0x00, 1, 0x05, {Command(0x45)}},
      {0x00, 0x21, 0x00, 0, 0x12, {Command(0x21)}},
      {0x7F, 0x80, 0x00, 0, 0x05, {Command(0x85)}},       // the masks work in 8 bits
      {0xFF, 0x00, 0xFF, 0, 0x01, {Command(0xFE)}},
      {0x3C, 0x03, 0x11, 1, 0x5A, {Command(((0x5A & 0x3C) | 0x03) ^ 0x11)}},
      {0x7F, 0x00, 0x00, 0, 0x00, {}},  // the value both banks start from
      {0x00, 0x00, 0x00, 1, 0x40, {Command(0x00)}},  // a change that the masks hide still posts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("masks %02X %02X %02X, bank %d, value %02X", c.andMask, c.orMask, c.xorMask, c.bank, c.value));
    Rig rig;
    rig.Bank(c.andMask, c.orMask, c.xorMask);
    rig.ShowBank(c.bank, c.value);
    rig.StartPolling();
    EXPECT_EQ(rig.TakePosted(), c.expected);
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(), Posts{}) << "a value is reported once";
  }
}

TEST(BankMode, RegisterBitsMakeTheValue) {
  // register values as the port shows them, with the bits that carry no input set at will
  struct Case {
    uint8_t status, control;
    Posts expected;
  } cases[] = {
      {0x80, 0x03, {}},                  // nothing driven: value 0 on bank 0
      {0x00, 0x03, {Command(0x10)}},     // Busy high (status bit 7 clear)
      {0x80, 0x01, {Command(0x20)}},     // Auto feed high (control bit 1 clear)
      {0x80, 0x07, {Command(0x40)}},     // Init high
      {0x88, 0x03, {Command(0x01)}},     // Error
      {0x90, 0x03, {Command(0x02)}},     // Select
      {0xA0, 0x03, {Command(0x04)}},     // Paper end
      {0xC0, 0x03, {Command(0x08)}},     // Acknowledge
      {0x87, 0xFB, {}},                  // status bits 0-2 and control bits 3-7 carry nothing
      {0x00, 0x05, {Command(0x70)}},     // bank 0 with 0x70
      {0x40, 0x02, {Command(0x18)}},     // bank 1 (Strobe high, control bit 0 clear)
      {0x78, 0x04, {Command(0x7F)}},     // bank 1, all high
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("status %02X control %02X", c.status, c.control));
    Rig rig;
    rig.Bank(0x7F, 0x00, 0x00);
    rig.Port().SetInputs(c.status, c.control);
    rig.StartPolling();
    EXPECT_EQ(rig.TakePosted(), c.expected);
  }
}

TEST(BankMode, UnstableReadingsPostNothing) {
  const Registers a = BankInputs(0, 0x05), b = BankInputs(0, 0x06), other = BankInputs(1, 0x05);
  struct Case {
    const char* what;
    std::vector<uint8_t> status;   // the two status readings of the pass
    std::vector<uint8_t> control;  // the two control readings
  } cases[] = {
      {"the inputs change between the readings", {a.status, b.status}, {a.control, a.control}},
      {"a control input changes", {a.status, a.status}, {a.control, static_cast<uint8_t>(a.control | 0x04)}},
      {"the bank changes between the readings", {a.status, other.status}, {a.control, other.control}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.Bank(0x7F, 0x00, 0x00);
    rig.Port().SetInputs(a.status, a.control);
    rig.Port().QueueReads(Register::Status, c.status);
    rig.Port().QueueReads(Register::Control, c.control);
    rig.StartPolling();
    EXPECT_EQ(rig.TakePosted(), Posts{});
    rig.NextPass();  // two readings that agree
    EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
  }
}

TEST(BankMode, EachPassDrivesTheControlLinesAndReadsEverythingTwice) {
  Rig rig;
  rig.Bank(0x7F, 0x00, 0x00);
  rig.ShowBank(0, 0x00);
  ASSERT_EQ(rig.lib->Begin(1), 1);
  EXPECT_EQ(rig.Port().Accesses(), (std::vector<PortAccessRecord>{{true, Register::Control, 0x00}}));
  rig.Port().ClearAccesses();
  rig.StartPolling();
  const Registers r = BankInputs(0, 0x00);
  const std::vector<PortAccessRecord> pass = {{true, Register::Control, kControlPoll},
                                              {false, Register::Status, r.status},
                                              {false, Register::Control, r.control},
                                              {false, Register::Status, r.status},
                                              {false, Register::Control, r.control}};
  std::vector<PortAccessRecord> expected = {{true, Register::Control, 0x00}};
  expected.insert(expected.end(), pass.begin(), pass.end());
  EXPECT_EQ(rig.Port().Accesses(), expected);
  EXPECT_EQ(rig.pacer.Pauses(), (std::vector<std::pair<PauseKind, uint32_t>>{{PauseKind::BetweenPasses, 200}}));
}

TEST(BankMode, EachBankKeepsItsOwnLastValue) {
  Rig rig;
  rig.Bank(0x7F, 0x00, 0x00);
  rig.ShowBank(0, 0x05);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
  rig.ShowBank(1, 0x05);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)}) << "bank 1 starts from 0";
  rig.ShowBank(0, 0x05);
  rig.NextPass();
  rig.ShowBank(1, 0x05);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{}) << "neither bank changed";
  rig.ShowBank(0, 0x00);
  rig.NextPass();
  rig.ShowBank(1, 0x06);
  rig.NextPass();
  rig.ShowBank(0, 0x00);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), (Posts{Command(0x00), Command(0x06)}));
}

TEST(BankMode, AValueStaysPendingWhileThereIsNoWindow) {
  Rig rig;
  platform::Window gone;
  ASSERT_TRUE(gone.Create());
  const uint32_t goneValue = DunlexWindowValue(gone.Handle());
  gone.Destroy();
  rig.lib->SetParameter(goneValue, kPort, kCommandBase, 0, 0x7F, 0, 0, 0);
  rig.ShowBank(0, 0x05);
  rig.StartPolling();
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{});
  // a window again, from the next pass on
  rig.Bank(0x7F, 0x00, 0x00);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
}

TEST(BankMode, ParametersSetWhilePollingTakeEffectFromTheNextPass) {
  Rig rig;
  rig.Bank(0x7F, 0x00, 0x00);
  rig.ShowBank(0, 0x05);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
  rig.lib->SetParameter(rig.Window(), kPort, 20000, 0, 0x7F, 0x00, 0x7F, 0);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{}) << "the masks apply to changes only";
  rig.ShowBank(0, 0x06);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), (Posts{{platform::WM_COMMAND, 20000 + 0x79, 0}}));
}

TEST(BankMode, DebugLinesGoToTheLog) {
  std::vector<std::string> lines;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  {
    Rig rig;
    rig.Bank(0x7F, 0x00, 0x7F, /*debug*/ 1);
    rig.ShowBank(1, 0x05);
    rig.StartPolling();
    EXPECT_EQ(rig.TakePosted(), Posts{Command(0x7A)});
    rig.lib->SetParameter(rig.Window(), kPort, kCommandBase, 0, 0x7F, 0, 0x7F, 0);
    rig.ShowBank(1, 0x06);
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(), Posts{Command(0x79)});
  }
  platform::SetLogSink({});
  EXPECT_EQ(lines, std::vector<std::string>{"Dunlex Debug: A/B Select : 01\n7 Bit Eing\xE4nge : 7a"});
}

}  // namespace
}  // namespace vyd::parport::testing
