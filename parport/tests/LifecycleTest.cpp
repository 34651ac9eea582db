// Begin and End, the port, the stop handshake with the polling thread, the data-pin
// outputs and the register read-out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/Format.h"
#include "parport/tests/DunlexRig.h"

namespace vyd::parport::testing {
namespace {

using Posts = std::vector<Posted>;
using Pauses = std::vector<std::pair<PauseKind, uint32_t>>;

// The high nibble of the control value is kept and the low nibble becomes 0x0B: 0x53 gives 0x5B
// and 0xA0 gives 0xAB.
constexpr uint8_t kEndControl(uint8_t control) { return static_cast<uint8_t>((control & 0xF0) | 0x0B); }

// Begin(0) starts the polling thread and needs a window; Begin(1) only opens the port and clears
// the control register. That is why the same parameters fail for one and work for the other.
TEST(Lifecycle, BeginWithoutAWindow) {
  Rig rig;
  EXPECT_EQ(rig.lib->Begin(0), 0) << "no SetParameter yet";
  EXPECT_TRUE(rig.backend.OpenedBases().empty());
  rig.lib->SetParameter(0, kPort, kCommandBase, 0, 0x7F, 0, 0, 0);
  EXPECT_EQ(rig.lib->Begin(0), 0);
  EXPECT_TRUE(rig.backend.OpenedBases().empty()) << "nothing touched";
  EXPECT_EQ(rig.lib->Begin(1), 1) << "the port is prepared all the same";
  EXPECT_EQ(rig.backend.OpenedBases(), std::vector<uint16_t>{kPort});
  // One control write and no status read: the port is prepared, but no pass has run.
  EXPECT_EQ(rig.Port().Accesses(), (std::vector<PortAccessRecord>{{true, Register::Control, 0x00}}));
  EXPECT_EQ(rig.lib->End(), 0) << "Begin(1) starts no thread";
  EXPECT_EQ(rig.lib->ErrorState(), 1);
  EXPECT_STREQ(rig.lib->ErrorText(), "Thread is not running");
}

// Only the low 16 bits count as the port base. 0x10378 is cut to 0x378 and accepted, while 0x10000
// and 0xFFFF0000 are cut to 0 and refused like 0 itself.
TEST(Lifecycle, SetParameterAcceptsANonZeroPort) {
  struct Case {
    uint32_t port;
    int32_t result;
  } cases[] = {{0x378, 1}, {888, 1}, {0x278, 1}, {0, 0}, {0x10000, 0}, {0xFFFF0000, 0}, {0x10378, 1}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("port %X", c.port));
    Rig rig;
    EXPECT_EQ(rig.lib->SetParameter(rig.Window(), c.port, kCommandBase, 0, 0x7F, 0, 0, 0), c.result);
    // stored in any case; a port base of 0 is refused when it would be used
    EXPECT_EQ(rig.lib->Begin(1), c.result);
    EXPECT_EQ(rig.backend.OpenedBases(), c.result ? std::vector<uint16_t>{static_cast<uint16_t>(c.port)}
                                                  : std::vector<uint16_t>{});
    // SetParameter tells of a bad base only by its result; the error state 2 seen here comes after
    // Begin has refused to use it.
    EXPECT_EQ(rig.lib->ErrorState(), c.result ? 0 : 2);
  }
}

TEST(Lifecycle, AMissingDeviceIsRefused) {
  Rig rig;
  rig.backend.Refuse(true);
  rig.Bank(0x7F, 0, 0);
  EXPECT_EQ(rig.lib->Begin(0), 0);
  EXPECT_EQ(rig.lib->Begin(1), 0);
  EXPECT_EQ(rig.lib->ErrorState(), 2);
  EXPECT_STREQ(rig.lib->ErrorText(), "Unknown error");
  EXPECT_EQ(rig.pacer.Passes(), 0) << "no thread";
  // Without an open port an output reaches no register and the read-out gives 0, so a caller may
  // go on after a failed Begin.
  rig.lib->OutputDataPin(0, 1);
  EXPECT_EQ(rig.lib->TtlRead(), 0u);
  EXPECT_TRUE(rig.Port().Accesses().empty());
  // the device is there again
  rig.backend.Refuse(false);
  rig.ShowBank(0, 0x05);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
}

// A second Begin with the same base goes on with the port it has. A changed base opens the new
// port and closes the old one, so one port at most stays open, and destroying the library closes
// that one.
TEST(Lifecycle, ThePortIsOpenedOncePerBase) {
  Rig rig;
  rig.Bank(0x7F, 0, 0);
  ASSERT_EQ(rig.lib->Begin(1), 1);
  ASSERT_EQ(rig.lib->Begin(1), 1);
  rig.lib->SetParameter(rig.Window(), 0x278, kCommandBase, 0, 0x7F, 0, 0, 0);
  ASSERT_EQ(rig.lib->Begin(1), 1);
  EXPECT_EQ(rig.backend.OpenedBases(), (std::vector<uint16_t>{kPort, 0x278}));
  EXPECT_EQ(rig.backend.OpenPorts(), 1) << "the port of the old base is closed";
  rig.lib.reset();
  EXPECT_EQ(rig.backend.OpenPorts(), 0);
}

// End returns 1 only when it stopped a running thread. The test runs two passes, stops the thread
// in its pause, and then shows that a second End fails with state 1 and that polling can start
// anew.
TEST(Lifecycle, EndStopsThePollingThread) {
  Rig rig;
  rig.Bank(0x7F, 0, 0);
  rig.Port().SetInputs(BankInputs(0, 0x05).status, 0x53);
  rig.StartPolling();
  rig.NextPass();
  // Both passes saw the same inputs, so only the first one, which starts from cleared levels,
  // posted something.
  EXPECT_EQ(rig.TakePosted().size(), 1u);
  rig.Port().ClearAccesses();
  // the thread waits in its pause: End takes it out of it and waits for its end
  EXPECT_EQ(rig.lib->End(), 1);
  EXPECT_EQ(rig.lib->ErrorState(), 0);
  // The stop reads the control register and writes it back as 0x5B, so the high nibble of 0x53
  // survives.
  EXPECT_EQ(rig.Port().Accesses(), (std::vector<PortAccessRecord>{{false, Register::Control, 0x53},
                                                                    {true, Register::Control, kEndControl(0x53)}}));
  // Two passes give two pauses of 200 ms; the stop by End adds one of 1000 ms, which the test
  // pacer records without waiting.
  EXPECT_EQ(rig.pacer.Pauses(), (Pauses{{PauseKind::BetweenPasses, 200},
                                        {PauseKind::BetweenPasses, 200},
                                        {PauseKind::AfterStop, 1000}}));
  // A changed input would be posted by a thread that still ran; nothing arrives, so none does.
  rig.ShowBank(0, 0x06);
  EXPECT_EQ(rig.TakePosted(), Posts{});
  EXPECT_EQ(rig.lib->End(), 0);
  EXPECT_EQ(rig.lib->ErrorState(), 1);
  EXPECT_STREQ(rig.lib->ErrorText(), "Thread is not running");
  // and polling again from a cleared start
  rig.ShowBank(0, 0x05);
  // The bank shown is the one reported before the stop. It is posted again only because a new
  // thread does not take over the old one's levels.
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x05)});
  EXPECT_EQ(rig.lib->End(), 1);
  EXPECT_EQ(rig.lib->ErrorState(), 0);
}

// The order of the accesses is the point here: the old thread's control read and its closing write
// must come before the new start's writes, or the closing write would undo the new thread's
// control setting.
TEST(Lifecycle, BeginWhilePollingStopsTheOldThreadFirst) {
  Rig rig;
  rig.SinglePin(0x0200, 0, 0);
  rig.Port().SetInputs(PinStatus({2}), 0xA0);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x02)});
  rig.Port().ClearAccesses();
  rig.StartPolling();
  EXPECT_EQ(rig.Port().Accesses(), (std::vector<PortAccessRecord>{{false, Register::Control, 0xA0},
                                                                    {true, Register::Control, kEndControl(0xA0)},
                                                                    {true, Register::Control, 0x00},
                                                                    {true, Register::Control, kControlPoll},
                                                                    {false, Register::Status, PinStatus({2})}}));
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x02)}) << "the new thread starts from low levels";
  // Begin(1) while polling leaves the inputs stopped
  EXPECT_EQ(rig.lib->Begin(1), 1);
  // End finds no thread, as Begin(1) stopped the old one and started no other.
  EXPECT_EQ(rig.lib->End(), 0);
  EXPECT_EQ(rig.lib->ErrorState(), 1);
}

// The running thread keeps the mode it was started with, although SetParameter has already stored
// another; only the next Begin applies it.
TEST(Lifecycle, ModeIsTakenWhenTheThreadStarts) {
  Rig rig;
  rig.SinglePin(0x0300, 0, 0);
  rig.Port().SetInputs(PinStatus({2}), 0);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x03)});
  // the bank mode from the next Begin on
  rig.Bank(0x7F, 0, 0);
  // In this bank picture the line of pin 2 is low. The single-pin thread therefore posts 0x03 +
  // 0x40 = 0x43, with the configuration byte pin 2 had at the start.
  rig.ShowBank(1, 0x00);
  rig.NextPass();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x43)}) << "still the single-pin thread: pin 2 went low";
  rig.ShowBank(1, 0x11);
  rig.StartPolling();
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x11)});
}

// The pacer keeps the thread in its pause past the 50 ms that End waits. End then returns 0 with
// state 3, and Begin refuses to start as long as the old thread lives, since two threads would
// drive the same registers.
TEST(Lifecycle, AThreadThatDoesNotStopInTimeIsReported) {
  Rig rig(/*stopWaitMs*/ 50);
  rig.Bank(0x7F, 0, 0);
  rig.Port().SetInputs(0x80, 0x33);
  rig.pacer.IgnoreWake(true);
  rig.StartPolling();
  EXPECT_EQ(rig.lib->End(), 0);
  EXPECT_EQ(rig.lib->ErrorState(), 3);
  EXPECT_STREQ(rig.lib->ErrorText(), "Unknown error");
  EXPECT_EQ(rig.lib->Begin(0), 0) << "no second thread beside it";
  // it ends once it leaves its pause, and no thread runs after that
  rig.pacer.Release();
  // The closing write of 0x3B shows that the thread has left its pause. It happens on the other
  // thread, so the test has to wait for it before it calls End again.
  ASSERT_TRUE(rig.Port().WaitForWrite(Register::Control, kEndControl(0x33)));
  EXPECT_EQ(rig.lib->End(), 0);
  EXPECT_EQ(rig.lib->ErrorState(), 1);
  EXPECT_EQ(rig.lib->Begin(1), 1);
}

// Destroying the library has to stop the thread as End does, since the thread uses the port that
// is closed with it.
TEST(Lifecycle, GoingAwayStopsThePollingThreadAndClosesThePort) {
  Rig rig;
  rig.Bank(0x7F, 0, 0);
  rig.Port().SetInputs(0x80, 0x13);
  rig.StartPolling();
  rig.lib.reset();
  // The timeout of 0 means the write must already be there when the destructor returns: it waited
  // for the thread and did not merely ask it to stop.
  EXPECT_TRUE(rig.Port().WaitForWrite(Register::Control, kEndControl(0x13), 0));
  EXPECT_EQ(rig.backend.OpenPorts(), 0);
  EXPECT_EQ(rig.pacer.Pauses(), (Pauses{{PauseKind::BetweenPasses, 200}})) << "no pause on the way out";
}

// Two backends count their ports apart: the direct port lives and dies with the bank thread, the
// driver's port stays open across End until the library goes away.
TEST(Lifecycle, TheBankThreadHasADirectPortOfItsOwn) {
  Rig rig;
  rig.Bank(0x7F, 0, 0);
  rig.StartPolling();
  EXPECT_EQ(rig.direct.OpenPorts(), 1);
  rig.StartPolling();
  EXPECT_EQ(rig.direct.OpenedBases(), (std::vector<uint16_t>{kPort, kPort})) << "asked for again by each Begin";
  EXPECT_EQ(rig.direct.OpenPorts(), 1) << "the old thread's port is closed";
  EXPECT_EQ(rig.lib->End(), 1);
  EXPECT_EQ(rig.direct.OpenPorts(), 0) << "closed with its thread";
  EXPECT_EQ(rig.backend.OpenPorts(), 1) << "the driver's port stays for the outputs";
  rig.StartPolling();
  rig.lib.reset();
  EXPECT_EQ(rig.direct.OpenPorts(), 0);
  EXPECT_EQ(rig.backend.OpenPorts(), 0);
}

// On Linux 19 is the weakest nice value and belongs to the single thread, so polling gives way to
// other work. The thread name has 13 characters and fits the system's limit of 15. Both hold in
// either mode.
TEST(Lifecycle, ThePollingThreadRunsAtTheLowestPriority) {
  for (int32_t mode : {0, kSinglePinMode}) {
    SCOPED_TRACE(Format("mode %d", mode));
    Rig rig;
    rig.Bank(0x7F, 0, 0, 0, mode);
    rig.StartPolling();
    EXPECT_EQ(rig.pacer.ThreadNice(), 19);
    EXPECT_EQ(rig.pacer.ThreadName(), "DunlexPolling");
  }
}

// A window travels as a 32-bit number, the serial of its handle. The serial alone does not tell
// the process, so a handle of another process becomes 0, and 0 turns back into an empty handle.
TEST(Lifecycle, TheWindowValueNamesAWindowOfThisProcess) {
  platform::Window window;
  ASSERT_TRUE(window.Create());
  const uint32_t value = DunlexWindowValue(window.Handle());
  EXPECT_EQ(value, window.Handle().Serial());
  EXPECT_EQ(DunlexLibrary::TargetWindow(value), window.Handle());
  EXPECT_TRUE(platform::IsWindow(DunlexLibrary::TargetWindow(value)));
  EXPECT_EQ(DunlexWindowValue({}), 0u);
  EXPECT_EQ(DunlexWindowValue(platform::WindowHandle(::getpid() + 1, 5, "w.Mavrok.1.5")), 0u) << "another process";
  EXPECT_FALSE(DunlexLibrary::TargetWindow(0));
}

// Pin 0 addresses all eight data lines, pins 1 to 8 the bit pin - 1; the library keeps the byte,
// so a single pin leaves the others alone. From 0xFF, pin 4 low clears bit 3 (0x08) and gives
// 0xF7.
TEST(Outputs, OutputDataPinSetsTheDataRegister) {
  struct Step {
    int32_t pin, state;
    uint8_t byte;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"all high, all low", {{0, 1, 0xFF}, {0, 0, 0x00}}},
      {"any non-zero state is high", {{0, -7, 0xFF}, {4, 0, 0xF7}, {4, 2, 0xFF}}},
      {"pin 3 is data bit 2 and keeps the others", {{1, 1, 0x01}, {3, 1, 0x05}, {8, 1, 0x85}, {1, 0, 0x84}}},
      {"pins 1 and 8", {{8, 1, 0x80}, {1, 1, 0x81}, {8, 0, 0x01}}},
      {"a pin set twice", {{5, 1, 0x10}, {5, 1, 0x10}, {5, 0, 0x00}, {5, 0, 0x00}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case, because the kept byte starts at 0 and would otherwise carry over
    // from the case before.
    Rig rig;
    rig.Bank(0x7F, 0, 0);
    ASSERT_EQ(rig.lib->Begin(1), 1);
    std::vector<uint8_t> written;
    for (const Step& s : c.steps) {
      rig.lib->OutputDataPin(s.pin, s.state);
      written.push_back(s.byte);
      EXPECT_EQ(rig.lib->OutputByte(), s.byte) << "pin " << s.pin << " state " << s.state;
    }
    // Every call writes the register, even when the byte stays the same: setting pin 5 twice gives
    // 0x10 twice.
    EXPECT_EQ(rig.Port().Writes(Register::Data), written);
  }
}

// The range has to be checked before the pin becomes a bit number: pin - 1 overflows for
// INT32_MIN. The single recorded write of 0x04 is the one for pin 3, so refused pins do not even
// repeat the old byte.
TEST(Outputs, PinsOutsideZeroToEightChangeNothing) {
  Rig rig;
  rig.Bank(0x7F, 0, 0);
  ASSERT_EQ(rig.lib->Begin(1), 1);
  rig.lib->OutputDataPin(3, 1);
  for (int32_t pin : {9, -1, 100, -100, INT32_MAX, INT32_MIN}) {
    rig.lib->OutputDataPin(pin, 1);
    rig.lib->OutputDataPin(pin, 0);
  }
  EXPECT_EQ(rig.lib->OutputByte(), 0x04);
  EXPECT_EQ(rig.Port().Writes(Register::Data), std::vector<uint8_t>{0x04});
}

// Pins 2 and 7 give 0x02 + 0x40 = 0x42 in the kept byte. The first output after Begin sends the
// whole byte, so pin 1 makes it 0x43 and the early pins reach the port with it.
TEST(Outputs, PinsSetBeforeThePortIsOpenAreKeptButNotWritten) {
  Rig rig;
  rig.lib->OutputDataPin(2, 1);
  rig.lib->OutputDataPin(7, 1);
  EXPECT_EQ(rig.lib->OutputByte(), 0x42);
  rig.Bank(0x7F, 0, 0);
  ASSERT_EQ(rig.lib->Begin(1), 1);
  EXPECT_TRUE(rig.Port().Writes(Register::Data).empty()) << "Begin does not write the data register";
  rig.lib->OutputDataPin(1, 1);
  EXPECT_EQ(rig.Port().Writes(Register::Data), std::vector<uint8_t>{0x43});
}

// The result is control << 16 | status << 8 | data, read in that order. Pins 2 and 4 make the data
// 0x02 + 0x08 = 0x0A, so 0x0C, 0x78 and 0x0A give 0x0C780A.
TEST(TtlRead, PacksControlStatusAndData) {
  Rig rig;
  EXPECT_EQ(rig.lib->TtlRead(), 0u) << "no port before Begin";
  rig.Bank(0x7F, 0, 0);
  ASSERT_EQ(rig.lib->Begin(1), 1);
  rig.lib->OutputDataPin(0, 0);
  rig.lib->OutputDataPin(2, 1);
  rig.lib->OutputDataPin(4, 1);
  rig.Port().SetInputs(0x78, 0x0C);
  rig.Port().ClearAccesses();
  EXPECT_EQ(rig.lib->TtlRead(), 0x0C780Au);
  EXPECT_EQ(rig.Port().Accesses(), (std::vector<PortAccessRecord>{{false, Register::Control, 0x0C},
                                                                    {false, Register::Status, 0x78},
                                                                    {false, Register::Data, 0x0A}}));
  rig.Port().FailReads(true);
  EXPECT_EQ(rig.lib->TtlRead(), 0u) << "registers that cannot be read count as 0";
  rig.Port().FailReads(false);
  // The queued value answers the status read in place of 0x78; control and data stay, so only the
  // middle byte changes.
  rig.Port().QueueReads(Register::Status, {0xFF});
  EXPECT_EQ(rig.lib->TtlRead(), 0x0CFF0Au);
}

// Busy and Auto feed are inverted in the port's hardware, so a register value of 0 stands for high
// on both lines; that is why a failed read still posts a command and not nothing.
TEST(TtlRead, AFailedReadInAPassReadsAsZero) {
  Rig rig;
  rig.Bank(0x7F, 0, 0);
  rig.Port().FailReads(true);
  rig.StartPolling();
  // status 0 and control 0: bank 1 with Busy and Auto feed high
  EXPECT_EQ(rig.TakePosted(), Posts{Command(0x30)});
}

}  // namespace
}  // namespace vyd::parport::testing
