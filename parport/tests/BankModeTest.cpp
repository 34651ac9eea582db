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

// The expected id is ((value AND andMask) OR orMask) XOR xorMask. For 0x5A with the masks 3C, 03
// and 11 the steps are 0x18, 0x1B and 0x0A. Whether anything is posted depends on the value before
// the masks: 0x40 under all-zero masks still posts id 0, while an input of 0 equals the starting
// value and posts nothing.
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
    // A new rig for each row, so that both banks start from 0 again and no row depends on the one
    // before it.
    Rig rig;
    rig.Bank(c.andMask, c.orMask, c.xorMask);
    rig.ShowBank(c.bank, c.value);
    rig.StartPolling();
    EXPECT_EQ(rig.TakePosted(), c.expected);
    // The inputs are unchanged in this second pass, so a post here would mean that the last value
    // had not been stored.
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(), Posts{}) << "a value is reported once";
  }
}

// Status bits 3 to 6 become value bits 0 to 3, and status bit 7 inverted becomes bit 4. Control
// bit 1 inverted becomes bit 5, control bit 2 becomes bit 6, and control bit 0 clear selects bank
// 1. Status 0x40 with control 0x02 therefore gives 0x08 from bit 6 plus 0x10 from the clear bit 7,
// which is 0x18 on bank 1.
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
  // The value changes from a to b, while from a to other only the bank changes and the value stays
  // 0x05. A comparison of the values alone would miss the second kind.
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
    // These steady inputs are what the port shows once the queued readings are used up.
    rig.Port().SetInputs(a.status, a.control);
    // A pass reads status, control, status, control, so the first entry of each queue belongs to
    // the first reading and the second entry to the second.
    rig.Port().QueueReads(Register::Status, c.status);
    rig.Port().QueueReads(Register::Control, c.control);
    rig.StartPolling();
    EXPECT_EQ(rig.TakePosted(), Posts{});
    rig.NextPass();  // two readings that agree
    // The rejected pass must not have stored 0x05 as the last value, or this pass would see no
    // change and post nothing.
    EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
  }
}

TEST(BankMode, EachPassDrivesTheControlLinesAndReadsEverythingTwice) {
  Rig rig;
  rig.Bank(0x7F, 0x00, 0x00);
  rig.ShowBank(0, 0x00);
  ASSERT_EQ(rig.lib->Begin(1), 1);
  // Begin(1) only prepares the port: one control write and no reads, since no polling thread
  // starts.
  EXPECT_EQ(rig.Port().Accesses(), (std::vector<PortAccessRecord>{{true, Register::Control, 0x00}}));
  rig.Port().ClearAccesses();
  rig.StartPolling();
  const Registers r = BankInputs(0, 0x00);
  const std::vector<PortAccessRecord> pass = {{true, Register::Control, kControlPoll},
                                              {false, Register::Status, r.status},
                                              {false, Register::Control, r.control},
                                              {false, Register::Status, r.status},
                                              {false, Register::Control, r.control}};
  // The Begin that starts the polling prepares the port again. The prepare value is written once
  // per Begin, the poll value once at the start of each pass.
  std::vector<PortAccessRecord> expected = {{true, Register::Control, 0x00}};
  expected.insert(expected.end(), pass.begin(), pass.end());
  EXPECT_EQ(rig.Port().Accesses(), expected);
  // The pause follows the pass, so after one pass there is exactly one, with the length of
  // kPassPauseMs.
  EXPECT_EQ(rig.pacer.Pauses(), (std::vector<std::pair<PauseKind, uint32_t>>{{PauseKind::BetweenPasses, 200}}));
}

// The driver answers a read of the control register with what was last written to it, so
// the bank select and value bits 5 and 6 (connector pins 1, 14 and 16) are seen only
// through the direct access.
TEST(BankMode, TheControlLinesAreReadDirectly) {
  Rig rig;
  // With the echo on, the driver would answer each control read with the poll value 0x04. That
  // decodes as bank 1 with bits 5 and 6 set, so the first step, 0x25 on bank 0, would come out as
  // 0x65 on bank 1.
  rig.backend.EchoControl(true);
  rig.Bank(0x7F, 0x00, 0x00);
  struct Step {
    int bank;
    uint8_t value;
    Posts expected;
  } steps[] = {
      {0, 0x25, {Command(0x25)}},
      {1, 0x45, {Command(0x45)}},
      {1, 0x05, {Command(0x05)}},  // Init fell on bank 1
      {0, 0x05, {Command(0x05)}},  // Auto feed fell on bank 0
      {0, 0x05, {}},
      {0, 0x65, {Command(0x65)}},
      {1, 0x65, {Command(0x65)}},
      {1, 0x1A, {Command(0x1A)}},
  };
  bool first = true;
  // One rig serves all steps, so each bank's last value carries over. Bank 0 goes 0x25, 0x05,
  // 0x05, 0x65 and bank 1 goes 0x45, 0x05, 0x65, 0x1A; only the repeated 0x05 on bank 0 posts
  // nothing.
  for (const Step& s : steps) {
    SCOPED_TRACE(Format("bank %d, value %02X", s.bank, s.value));
    rig.ShowBank(s.bank, s.value);
    if (first)
      rig.StartPolling();
    else
      rig.NextPass();
    first = false;
    EXPECT_EQ(rig.TakePosted(), s.expected);
  }
  // The direct port is opened once for the thread, not once per pass.
  EXPECT_EQ(rig.direct.OpenedBases(), std::vector<uint16_t>{kPort});
  // The empty list also covers the prepare write, which goes through the direct port when a bank
  // thread is started.
  EXPECT_EQ(rig.backend.Accesses(), std::vector<PortAccessRecord>{}) << "the bank thread does not use the driver";
}

TEST(BankMode, OnlyTheBankThreadUsesTheDirectAccess) {
  const Registers r = BankInputs(1, 0x00);
  const std::vector<PortAccessRecord> pass = {{true, Register::Control, kControlPoll},
                                              {false, Register::Status, r.status},
                                              {false, Register::Control, r.control},
                                              {false, Register::Status, r.status},
                                              {false, Register::Control, r.control}};
  const std::vector<PortAccessRecord> prepare = {{true, Register::Control, kControlPrepare}};
  // an output and the register read-out after Begin
  const std::vector<PortAccessRecord> outputs = {{true, Register::Data, 0x01},
                                                 {false, Register::Control, r.control},
                                                 {false, Register::Status, r.status},
                                                 {false, Register::Data, 0x01}};
  auto join = [](std::initializer_list<std::vector<PortAccessRecord>> parts) {
    std::vector<PortAccessRecord> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Modes 0, 2 and -1 behave alike because only kSinglePinMode is set apart. With Begin(1) the
  // mode makes no difference: the driver gets the prepare write and direct access is not opened.
  struct Case {
    int32_t mode, initOnly;
    std::vector<PortAccessRecord> driver, direct;
  } cases[] = {
      {0, 0, outputs, join({prepare, pass})},
      {2, 0, outputs, join({prepare, pass})},
      {-1, 0, outputs, join({prepare, pass})},
      {0, 1, join({prepare, outputs}), {}},
      {kSinglePinMode, 1, join({prepare, outputs}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("mode %d, Begin(%d)", c.mode, c.initOnly));
    Rig rig;
    rig.Bank(0x7F, 0x00, 0x00, 0, c.mode);
    rig.ShowBank(1, 0x00);
    if (c.initOnly)
      ASSERT_EQ(rig.lib->Begin(1), 1);
    else
      rig.StartPolling();
    rig.lib->OutputDataPin(1, 1);
    // Control lies in bits 16 to 23, status in bits 8 to 15 and data in bits 0 to 7. Status 0x80
    // and control 0x02 with data 0x01 would read as 0x028001.
    EXPECT_EQ(rig.lib->TtlRead(), (static_cast<uint32_t>(r.control) << 16) | (r.status << 8) | 0x01u);
    EXPECT_EQ(rig.backend.OpenedBases(), std::vector<uint16_t>{kPort}) << "the driver serves the outputs";
    EXPECT_EQ(rig.backend.Accesses(), c.driver);
    EXPECT_EQ(rig.direct.Accesses(), c.direct);
    EXPECT_EQ(rig.direct.OpenedBases().size(), c.direct.empty() ? 0u : 1u);
  }
  // the single-pin thread reads through the driver
  Rig rig;
  rig.SinglePin(0, 0, 0);
  rig.Port().SetInputs(PinStatus({}), 0);
  rig.StartPolling();
  // The single-pin pass reads the status register once and leaves the control register unread, so
  // the driver's echo of that register cannot disturb it.
  EXPECT_EQ(rig.backend.Accesses(), (std::vector<PortAccessRecord>{{true, Register::Control, kControlPrepare},
                                                                     {true, Register::Control, kControlPoll},
                                                                     {false, Register::Status, PinStatus({})}}));
  EXPECT_TRUE(rig.direct.OpenedBases().empty());
}

TEST(BankMode, WithoutDirectAccessBeginRefusesTheBankMode) {
  const std::string refusal = "ioperm of the ports 0x378 to 0x37A: Operation not permitted";
  std::vector<std::string> errors;
  // Keeps the error lines only, so that other log output does not upset the count below.
  platform::SetLogSink([&](platform::LogLevel level, const std::string& line) {
    if (level == platform::LogLevel::Error) errors.push_back(line);
  });
  Rig rig;
  rig.direct.Refuse(true, refusal);
  rig.Bank(0x7F, 0x00, 0x00);
  rig.ShowBank(1, 0x45);
  EXPECT_EQ(rig.lib->Begin(0), 0);
  // The sink holds a reference to the local errors vector, so it is taken out before the test goes
  // on; later lines do not reach the vector.
  platform::SetLogSink({});
  EXPECT_EQ(rig.lib->ErrorState(), DUNLEX_ERROR_NO_DIRECT_ACCESS);
  // This state has no text of its own for the caller; the details are in the log line checked
  // below.
  EXPECT_STREQ(rig.lib->ErrorText(), "Unknown error");
  ASSERT_EQ(errors.size(), 1u);
  // The one log line has to tell the user which mode failed, at which port, what direct access
  // needs, the reason given by the backend, and what still works.
  for (const std::string& part : {std::string("bank mode"), std::string("0x378"), std::string("CAP_SYS_RAWIO"),
                                  std::string("x86"), refusal, std::string("single-pin mode and the outputs")})
    EXPECT_NE(errors[0].find(part), std::string::npos) << part << " not in: " << errors[0];
  // A refused attempt counts as an open, so the list shows that Begin asked once and did not
  // retry.
  EXPECT_EQ(rig.direct.OpenedBases(), std::vector<uint16_t>{kPort});
  EXPECT_EQ(rig.pacer.Passes(), 0) << "no thread";
  EXPECT_TRUE(rig.Port().Accesses().empty()) << "the port is not touched";
  // End returns 0 when no polling thread was started; further down it returns 1 after stopping
  // one.
  EXPECT_EQ(rig.lib->End(), 0);

  // the outputs, Begin(1) and the single-pin mode go on through the driver
  rig.lib->OutputDataPin(3, 1);
  // Pin 3 is bit 2 of the data register, hence 0x04. No control write goes with it, since Begin
  // was refused before it prepared the port.
  EXPECT_EQ(rig.backend.Accesses(), (std::vector<PortAccessRecord>{{true, Register::Data, 0x04}}));
  EXPECT_EQ(rig.lib->Begin(1), 1);
  rig.SinglePin(0x0200, 0, 0);
  rig.Port().SetInputs(PinStatus({2}), 0);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x02)});
  EXPECT_EQ(rig.lib->End(), 1);
  // The refusal does not stick: after a good run in the single-pin mode the error state is back to
  // none.
  EXPECT_EQ(rig.lib->ErrorState(), DUNLEX_ERROR_NONE);
  EXPECT_EQ(rig.direct.OpenedBases(), std::vector<uint16_t>{kPort}) << "asked again only by the bank mode";

  // the bank mode once direct access is allowed
  rig.direct.Refuse(false);
  rig.Bank(0x7F, 0x00, 0x00);
  rig.ShowBank(1, 0x45);
  // The same library object asks for direct access again at this Begin, so an earlier refusal does
  // not need a reload.
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x45)});
}

TEST(BankMode, EachBankKeepsItsOwnLastValue) {
  Rig rig;
  rig.Bank(0x7F, 0x00, 0x00);
  rig.ShowBank(0, 0x05);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
  rig.ShowBank(1, 0x05);
  rig.NextPass();
  // Bank 0 already holds 0x05. With one last value for both banks, the same value on bank 1 would
  // not be seen as a change.
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)}) << "bank 1 starts from 0";
  rig.ShowBank(0, 0x05);
  rig.NextPass();
  rig.ShowBank(1, 0x05);
  rig.NextPass();
  // Switching between the banks is no change in itself. Each bank is compared with its own 0x05,
  // so two more passes post nothing.
  EXPECT_EQ(rig.TakePosted(), Posts{}) << "neither bank changed";
  rig.ShowBank(0, 0x00);
  rig.NextPass();
  rig.ShowBank(1, 0x06);
  rig.NextPass();
  rig.ShowBank(0, 0x00);
  rig.NextPass();
  // Falling back to 0 is a change like any other and posts id 0. The third pass shows bank 0 with
  // 0 again and adds nothing.
  EXPECT_EQ(rig.TakePosted(), (Posts{Command(0x00), Command(0x06)}));
}

TEST(BankMode, AValueStaysPendingWhileThereIsNoWindow) {
  Rig rig;
  platform::Window gone;
  ASSERT_TRUE(gone.Create());
  const uint32_t goneValue = DunlexWindowValue(gone.Handle());
  // The handle value is taken before the window goes, so the library is given a handle that was
  // valid once but has no window now.
  gone.Destroy();
  rig.lib->SetParameter(goneValue, kPort, kCommandBase, 0, 0x7F, 0, 0, 0);
  rig.ShowBank(0, 0x05);
  rig.StartPolling();
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{});
  // a window again, from the next pass on
  rig.Bank(0x7F, 0x00, 0x00);
  // The inputs have not changed since the first pass. The post arrives because a value is stored
  // as the last one only when it could be posted.
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
}

TEST(BankMode, ParametersSetWhilePollingTakeEffectFromTheNextPass) {
  Rig rig;
  rig.Bank(0x7F, 0x00, 0x00);
  rig.ShowBank(0, 0x05);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
  // Only the command base and the XOR mask change here. The input stays at 0x05, and its new id of
  // 0x7A must not be posted by itself.
  rig.lib->SetParameter(rig.Window(), kPort, 20000, 0, 0x7F, 0x00, 0x7F, 0);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{}) << "the masks apply to changes only";
  rig.ShowBank(0, 0x06);
  rig.NextPass();
  // 0x06 XOR 0x7F is 0x79, added to the new base of 20000, so both new parameters apply to the
  // same post.
  EXPECT_EQ(rig.TakePosted(), (Posts{{platform::WM_COMMAND, 20000 + 0x79, 0}}));
}

TEST(BankMode, DebugLinesGoToTheLog) {
  std::vector<std::string> lines;
  // The sink takes lines of every level, so the comparison at the end also shows that nothing else
  // was logged.
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) { lines.push_back(line); });
  {
    Rig rig;
    rig.Bank(0x7F, 0x00, 0x7F, /*debug*/ 1);
    rig.ShowBank(1, 0x05);
    rig.StartPolling();
    EXPECT_EQ(rig.TakePosted(), Posts{Command(0x7A)});
    // Debug is switched off while the thread runs. The next pass still posts its command but adds
    // no line.
    rig.lib->SetParameter(rig.Window(), kPort, kCommandBase, 0, 0x7F, 0, 0x7F, 0);
    rig.ShowBank(1, 0x06);
    rig.NextPass();
    EXPECT_EQ(rig.TakePosted(), Posts{Command(0x79)});
  }
  // The rig's scope has ended by now, so its library and thread are gone before the sink is
  // removed.
  platform::SetLogSink({});
  // The line shows the bank as two digits and the value after the masks, 0x05 XOR 0x7F = 7a, not
  // the raw input. The umlaut is the single byte E4, as in Latin-1, not UTF-8.
  EXPECT_EQ(lines, std::vector<std::string>{"Dunlex Debug: A/B Select : 01\n7 Bit Eing\xE4nge : 7a"});
}

}  // namespace
}  // namespace vyd::parport::testing
