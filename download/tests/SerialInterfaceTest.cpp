// The serial interface against an emulated device on a pseudo-terminal: sending with
// attempts and the counters, the link reports, received frames, raw mode, the receive
// pause, opening and closing, the line settings and the settings dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "download/V24Parameter.h"
#include "download/tests/DeviceBench.h"
#include "download/tests/FakeInterface.h"
#include "platform/testing/Sandbox.h"

namespace vyd::download::testing {
namespace {

using A = PlannedAnswer;

TEST(SerialInterfaceSend, EachAttemptAndItsAcknowledgementCount) {
  struct Case {
    std::string name;
    bool silent = false;
    std::vector<PlannedAnswer> plan;
    size_t attempts;
    // The counters that differ from the snapshot, each with its increase; one that is not named
    // must not have moved.
    std::string counters;
    std::vector<std::string> reports;
  };
  // Success counts as ok1, rep1 or rep2 by the attempt that brought it, and three failures as rep3
  // and failed. A lost acknowledgement and one with a wrong CRC both count as noAck, the latter
  // also as wrong. Codes 2 and 3 arrive in proper frames, so they raise correct and ackMessage
  // although the attempt failed.
  const Case cases[] = {
      {"acknowledged at the first attempt", false, {A::Ack()}, 1, "ok1+1 correct+1 ackMessage+1", {"up"}},
      {"at the second, the first lost",
       false,
       {A::Lose(), A::Ack()},
       2,
       "rep1+1 noAck+1 correct+1 ackMessage+1",
       {"up"}},
      {"at the third, an acknowledgement lost and one with a wrong CRC",
       false,
       {A::LoseAck(), A::CorruptAck(), A::Ack()},
       3,
       "rep2+1 noAck+2 correct+1 wrong+1 ackMessage+1",
       {"up"}},
      {"code 2, then code 1",
       false,
       {A::Refuse(), A::Ack()},
       2,
       "rep1+1 crcSignalled+1 correct+2 ackMessage+2",
       {"up"}},
      {"code 3 is a failed attempt that counts nothing",
       false,
       {A::Ack(3), A::Ack()},
       2,
       "rep1+1 correct+2 ackMessage+2",
       {"up"}},
      {"none: three attempts and the link down", true, {}, 3, "failed+1 rep3+1 noAck+3", {"down"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfaceBench bench;
    ASSERT_TRUE(bench.Open());
    bench.device.SetSilent(c.silent);
    bench.device.PlanAnswers(c.plan);
    // The statistics are shared rather than kept for each port, so only the difference from this
    // snapshot belongs to the case.
    const auto before = TelegramStatistics::Snapshot();
    bench.Queue(28);
    bench.Drive();
    EXPECT_EQ(bench.device.History().size(), c.attempts);
    EXPECT_EQ(CountersSince(before), c.counters);
    EXPECT_EQ(bench.TakeReceived(), c.reports);
    EXPECT_EQ(bench.port->GetLinkState(), c.reports[0] == "up" ? 1 : 0);
    // The notification may come after Drive has returned, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return bench.posts == 1; }));  // one notification per telegram queued
  }
}

TEST(SerialInterfaceSend, ALinkThatNeverCameUpReportsDownOnceThenUpOnce) {
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  bench.device.SetSilent(true);
  for (uint8_t code : {28, 29, 56}) bench.Queue(code);
  bench.Drive();
  // Three telegrams with three attempts each make nine, yet the link is reported down only once.
  EXPECT_EQ(bench.device.History().size(), 9u);
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{"down"});
  bench.device.SetSilent(false);
  bench.Queue(28);
  bench.Queue(29);
  bench.Drive();
  // The report comes with the first acknowledged telegram; the second finds the link already up
  // and adds none.
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{"up"});
  // once up, the next failure reports down again, and only once
  bench.device.SetSilent(true);
  bench.Queue(28);
  bench.Queue(29);
  bench.Drive();
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{"down"});
}

TEST(SerialInterfaceSend, ThePostSendDelayKeepsTheNextTelegramBack) {
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  // The second argument is the pause that follows this telegram, and it holds back whatever is
  // queued behind it.
  bench.Queue(1, 5000);
  bench.Queue(28);
  ASSERT_TRUE(bench.DriveUntilWait(5000, true));
  // the second telegram waits for the pause
  EXPECT_EQ(bench.device.History().size(), 1u);
  EXPECT_EQ(bench.port->GetSendQueueCount(), 1u);
  // The pause runs on the bench's clock, so the test ends it by moving that clock on.
  bench.clock.Advance(5000);
  bench.Drive();
  EXPECT_EQ(bench.device.History().size(), 2u);
}

TEST(SerialInterfaceSend, WithoutTheAcknowledgementWaitEachTelegramIsWrittenOnce) {
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  bench.port->SetWaitForAck(false);
  bench.device.SetSilent(true);
  bench.Queue(28);
  bench.Queue(29);
  ASSERT_TRUE(bench.device.WaitForReceived(2));
  // With no acknowledgement expected, writing alone counts as success, so the link is reported up
  // although the device is silent.
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{"up"});
  EXPECT_EQ(bench.device.History().size(), 2u);
}

// ---- received frames, end to end

TEST(SerialInterfaceReceive, FramesReachTheQueueByTheirLengthAndCrc) {
  const Bytes command = DeviceTelegram('l', {28, 0, 2, 5});
  Bytes bad = Frame(command);
  // The last byte belongs to the CRC, so flipping one bit of it spoils the frame and leaves the
  // telegram itself intact.
  bad.back() ^= 0x40;
  // Six bytes come before the data, so 249 data bytes give the greatest length the length byte can
  // hold, 255.
  const Bytes longest = DeviceTelegram('l', Bytes(249, 0x33));
  const Bytes frame = Frame(command);
  struct Case {
    std::string name;
    std::vector<Bytes> pieces;
    std::vector<std::string> received;
  };
  // The length counts the telegram without the 0xFE and the CRC. Six is the smallest valid value,
  // that of a telegram without data. After a wrong length or CRC the receiver has to find the next
  // 0xFE, so the good frame that follows must still arrive.
  const Case cases[] = {
      {"L = 5 is dropped and the hunt goes on",
       {{0xFE, 3, 0, 7, 0, 5, 0x55}, Frame(command)},
       {"l 00: 1C 00 02 05"}},
      {"L = 6", {Frame(DeviceTelegram('n', {}))}, {"n 00: "}},
      {"L = 255", {Frame(longest)}, {DescribeTelegram([&] {
         CCommandTelegram t;
         t.CopyBytes(0, longest.data(), longest.size());
         return t;
       }())}},
      {"a bad CRC", {bad, Frame(command)}, {"l 00: 1C 00 02 05"}},
      {"a frame in three pieces",
       {Bytes(frame.begin(), frame.begin() + 2), Bytes(frame.begin() + 2, frame.begin() + 9),
        Bytes(frame.begin() + 9, frame.end())},
       {"l 00: 1C 00 02 05"}},
      {"stray bytes before 0xFE", {{0x00, 0x42}, Frame(command)}, {"l 00: 1C 00 02 05"}},
      {"an 'r' text without its NUL", {Frame(DeviceTelegram('r', {'o', 'k'}))}, {"r 00 \"ok\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfaceBench bench;
    ASSERT_TRUE(bench.Open());
    for (const Bytes& piece : c.pieces) {
      bench.device.SendNoise(piece);
      // Waiting for each piece to leave the device keeps the pieces apart as separate writes.
      ASSERT_TRUE(bench.device.WaitForOutputDone());
    }
    ASSERT_TRUE(WaitUntil([&] { return bench.port->GetReceiveQueueCount() >= c.received.size(); }));
    EXPECT_EQ(bench.TakeReceived(), c.received);
  }
}

// ---- raw mode

// Raw mode lasts from the first byte read until it is ended: bytes that come between two
// reads are kept in order and no telegram is read meanwhile; once it is ended, what is
// still queued is dropped and the next telegram is read as a telegram.
TEST(SerialInterfaceRaw, BytesBetweenReadsAreKeptUntilRawModeEndsThenTelegramsAreReadAgain) {
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  bench.clock.RunFree();  // raw waits that find nothing end at once
  uint8_t b = 0;
  EXPECT_FALSE(bench.port->ReadByte(b, 15000));  // nothing yet; raw mode is now on
  EXPECT_TRUE(bench.port->IsRawMode());
  bench.device.SendNoise({'y', '1', '2', 'z'});
  // All four bytes are in the queue before reading starts, so none of the reads depends on timing.
  ASSERT_TRUE(WaitUntil([&] { return bench.port->RawBytesQueued() == 4; }));
  std::string got;
  for (int i = 0; i < 3 && bench.port->ReadByte(b, 1000); ++i) got += static_cast<char>(b);
  EXPECT_EQ(got, "y12");
  EXPECT_TRUE(bench.port->IsRawMode());
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{});

  // Ending raw mode also empties its queue; otherwise the 'z' would turn up in the next raw read.
  bench.port->EndRawMode();
  EXPECT_FALSE(bench.port->IsRawMode());
  EXPECT_EQ(bench.port->RawBytesQueued(), 0u);  // the 'z' is gone
  bench.device.Send(DeviceTelegram('l', {29}));
  ASSERT_TRUE(WaitUntil([&] { return bench.port->GetReceiveQueueCount() == 1; }));
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{"l 00: 1D"});
  EXPECT_EQ(bench.port->RawBytesQueued(), 0u);
}

TEST(SerialInterfaceRaw, WaitForBytePassesOverOtherBytesAndEchoesItsOwn) {
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  const uint8_t set[] = {'A', 'S', 'B'};
  uint8_t got = 0;
  bool found = false;
  // The call blocks until a byte of the set comes, so it runs in a thread of its own while the
  // test plays the device.
  std::thread waiter([&] { found = bench.port->WaitForByte(got, 20000, 3, set); });
  // The bytes may be sent only once the call is really waiting. Before that raw mode is off, and
  // the receiver would discard them in its search for a telegram.
  ASSERT_TRUE(bench.clock.WaitForWaiter(20000));
  // The order of arrival decides, not the order in the set: 'x' and 'z' are passed over, and 'B'
  // ends the wait before 'A' is looked at.
  bench.device.SendNoise({'x', 'z', 'B', 'A'});
  waiter.join();
  EXPECT_TRUE(found);
  EXPECT_EQ(got, 'B');
  ASSERT_TRUE(bench.device.WaitForInput(1));
  EXPECT_EQ(bench.device.Input(), Bytes{'B'});  // the echo
  EXPECT_FALSE(bench.port->IsRawMode());        // over with the call
}

TEST(SerialInterfaceRaw, AWaitEndsWithItsTimeOrWhenRawModeIsCancelled) {
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  const uint8_t set[] = {'A'};
  uint8_t got = 0;
  // Starts as true, so that a false afterwards can only come from the call.
  bool found = true;
  std::thread waiter([&] { found = bench.port->WaitForByte(got, 20000, 1, set); });
  ASSERT_TRUE(bench.clock.WaitForWaiter(20000));
  // Moves the clock on by exactly the time allowed, with no byte sent.
  bench.clock.Advance(20000);
  waiter.join();
  EXPECT_FALSE(found);

  found = true;
  std::thread cancelled([&] { found = bench.port->WaitForByte(got, 20000, 1, set); });
  ASSERT_TRUE(bench.clock.WaitForWaiter(20000));
  // The clock stands still here, so only the cancel can end this wait.
  bench.port->CancelRawMode();
  cancelled.join();
  EXPECT_FALSE(found);
  // back to telegrams
  bench.device.Send(DeviceTelegram('l', {29}));
  ASSERT_TRUE(WaitUntil([&] { return bench.port->GetReceiveQueueCount() == 1; }));
}

TEST(SerialInterfacePause, KeepsTelegramsOnTheLineUntilItEnds) {
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  bench.port->PauseReceive(true);
  bench.device.Send(DeviceTelegram('l', {29}));
  // The telegram has left the device by now, so an empty receive queue is due to the pause and not
  // to a late send.
  ASSERT_TRUE(bench.device.WaitForOutputDone());
  EXPECT_EQ(bench.port->GetReceiveQueueCount(), 0u);
  bench.port->PauseReceive(false);
  // The bytes waited on the line during the pause and must now be read complete and in order.
  ASSERT_TRUE(WaitUntil([&] { return bench.port->GetReceiveQueueCount() == 1; }));
  EXPECT_EQ(bench.TakeReceived(), std::vector<std::string>{"l 00: 1D"});
}

// ---- opening, closing, line settings

TEST(SerialInterfaceOpen, RefusesTheNamesOfNoPortWithoutTouchingOne) {
  InterfaceBench bench;
  // a device by the name "<none>" in the working folder: opening it would succeed
  const std::filesystem::path station = vyd::testing::SandboxFolder() / "station";
  // The names are relative, so the links count only if the working folder is the one that holds
  // them.
  ASSERT_EQ(::chdir(station.c_str()), 0);
  for (const char* name : {"<none>", "<keine>"}) {
    // A link left from an earlier run is removed first, because create_symlink fails on an
    // existing name.
    std::filesystem::remove(station / name);
    std::filesystem::create_symlink(bench.device.PortPath(), station / name);
  }
  for (const char* name : {"<none>", "<keine>", ""}) {
    SCOPED_TRACE(name);
    SetPortSetting("Port", name);
    EXPECT_FALSE(bench.port->Open("Download"));
    EXPECT_FALSE(bench.port->IsPortOpen());
    EXPECT_FALSE(bench.port->ThreadsRunning());
  }
  CSerialInterface other;
  // The refusal goes by the exact name. Under this path the same link opens, which shows that the
  // failures above did not come from the device.
  EXPECT_TRUE(other.OpenPort("./<none>"));  // the same device under another name
  other.Close();
}

TEST(SerialInterfaceOpen, ConfiguresTheLineFromTheProfile) {
  struct Case {
    int baud;
    uint32_t writeMultiplier;
  };
  // The multipliers agree with 19200 divided by the baud rate in whole numbers: 1 for 19200, 2 for
  // 9600 and 0 for 38400.
  for (const Case& c : {Case{19200, 1}, Case{9600, 2}, Case{38400, 0}}) {
    SCOPED_TRACE(c.baud);
    InterfaceBench bench;
    // Written before Open, which takes the line settings from the profile.
    SetPortSetting("BaudRate", c.baud);
    ASSERT_TRUE(bench.Open());
    platform::SerialLineSettings s;
    ASSERT_TRUE(bench.device.LineSettings(&s));
    EXPECT_EQ(s.baud, static_cast<uint32_t>(c.baud));
    EXPECT_TRUE(s.raw);
    EXPECT_FALSE(s.hardwareFlow);
    EXPECT_FALSE(s.softwareFlow);
    const CommTimeouts& t = bench.port->Timeouts();
    EXPECT_EQ(t.writeTotalTimeoutMultiplier, c.writeMultiplier);
    EXPECT_EQ(t.writeTotalTimeoutConstant, 10u);
    EXPECT_EQ(t.readIntervalTimeout, 0xFFFFFFFFu);
    EXPECT_EQ(t.readTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(t.readTotalTimeoutConstant, 1000u);
  }
  EXPECT_EQ(FormatModeText(19200, 'N', 8, "1.5"), "baud=19200 parity=N data=8 stop=1.5");
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  // Configure takes the data bits before the parity, the other way round from FormatModeText. Each
  // call has one value out of range: nine data bits, parity 'X' and stop bits "3".
  EXPECT_FALSE(bench.port->Configure(19200, 9, 'N', "1"));
  EXPECT_FALSE(bench.port->Configure(19200, 8, 'X', "1"));
  EXPECT_FALSE(bench.port->Configure(19200, 8, 'N', "3"));
}

TEST(SerialInterfaceOpen, TheThreadsWaitAtTheirGateUntilResumed) {
  InterfaceBench bench;
  // Opens the port directly and not through the bench, so the threads still stand at the gate.
  ASSERT_TRUE(bench.port->Open("Download"));
  bench.Queue(28);
  // The gate counts: Open leaves it at 1 and this call raises it to 2, so two releases are needed
  // before a telegram goes out.
  EXPECT_EQ(bench.port->SuspendThreads(true), 2);
  EXPECT_EQ(bench.port->SuspendThreads(false), 1);
  EXPECT_EQ(bench.device.History().size(), 0u);  // nothing goes out through a closed gate
  EXPECT_EQ(bench.port->SuspendThreads(false), 0);
  bench.Drive();
  EXPECT_EQ(bench.device.History().size(), 1u);
  // The count stays at 0 when released too often; a negative count would swallow a later suspend.
  EXPECT_EQ(bench.port->SuspendThreads(false), 0);
}

TEST(SerialInterfaceClose, EndsBothThreadsEvenInAPostSendPause) {
  InterfaceBench bench;
  ASSERT_TRUE(bench.Open());
  CTextTelegram reset;
  BuildText(reset, "reset", 5000, 0);
  bench.port->Send(reset);
  // The send thread is now inside the pause of 5000 that follows the telegram. The test does not
  // advance the clock after this, so Close itself has to wake the thread.
  ASSERT_TRUE(bench.DriveUntilWait(5000, true));
  bench.port->Close();  // the pause is not waited out
  EXPECT_FALSE(bench.port->IsPortOpen());
  EXPECT_FALSE(bench.port->ThreadsRunning());
  EXPECT_FALSE(bench.port->IsRunning());
  // and the port can be opened again
  ASSERT_TRUE(bench.Open());
  EXPECT_TRUE(bench.port->ThreadsRunning());
}

// ---- settings

TEST(SerialInterfaceSettings, TheDialogShowsTheProfileAndWritesItBack) {
  struct Case {
    int dataBits;
    int parity;
    int shownData;
    char shownParity;
  };
  // A value the dialog does not offer is shown as its default: five data bits become 8, and parity
  // 0 or 'M' becomes 'N'.
  for (const Case& c :
       {Case{7, 'E', 7, 'E'}, Case{5, 'O', 8, 'O'}, Case{8, 0, 8, 'N'}, Case{8, 'M', 8, 'N'}}) {
    SCOPED_TRACE(c.dataBits);
    InterfaceBench bench;
    SetPortSetting("DataBits", c.dataBits);
    SetPortSetting("Parity", c.parity);
    SetPortSetting("BaudRate", 38400);
    SetPortSetting("StopBits", "1.5");
    ScriptedDialogs dialogs;
    bench.port->SetDialogs(&dialogs);
    // The interface name selects the profile that is read here and checked below.
    bench.port->SetInterfaceName("Download");
    PortSettingsValues chosen{"COM4", "9600", 7, 'O', "2"};
    // The scripted dialog answers with values that differ from every case, so finding them in the
    // profile proves the write.
    dialogs.settingsAnswers = {chosen};
    EXPECT_TRUE(bench.port->EditSettings(false));
    ASSERT_EQ(dialogs.shownSettings.size(), 1u);
    const PortSettingsValues& shown = dialogs.shownSettings[0];
    EXPECT_EQ(shown.port, "COM1");
    EXPECT_EQ(shown.baud, "38400");
    EXPECT_EQ(shown.dataBits, c.shownData);
    EXPECT_EQ(shown.parity, c.shownParity);
    EXPECT_EQ(shown.stopBits, "1.5");
    platform::AppProfile profile("Download");
    EXPECT_EQ(profile.GetProfileString(kSection, "Port"), "COM4");
    EXPECT_EQ(profile.GetProfileInt(kSection, "BaudRate", 0), 9600);
    EXPECT_EQ(profile.GetProfileInt(kSection, "DataBits", 0), 7);
    // The parity is kept as the number of its character, while port and stop bits are kept as
    // text.
    EXPECT_EQ(profile.GetProfileInt(kSection, "Parity", 0), 'O');
    EXPECT_EQ(profile.GetProfileString(kSection, "StopBits"), "2");
  }
}

TEST(SerialInterfaceSettings, AReopenOnAMissingPortAsksAgainUntilCancel) {
  InterfaceBench bench;
  ScriptedDialogs dialogs;
  bench.port->SetDialogs(&dialogs);
  bench.port->SetInterfaceName("Download");
  // COM7 leads to a device that does not exist, so opening it fails each time.
  MapPort("COM7", "/dev/vyd-no-such-port");
  const PortSettingsValues missing{"COM7", "19200", 8, 'N', "1"};
  // Two failed openings and a cancel make three dialogs, and the cancel is what makes the call
  // return false.
  dialogs.settingsAnswers = {missing, missing, std::nullopt};
  EXPECT_FALSE(bench.port->EditSettings(true));
  EXPECT_EQ(dialogs.shownSettings.size(), 3u);
  EXPECT_EQ(dialogs.shownSettings[1].port, "COM7");  // shown again with what was chosen
  EXPECT_FALSE(bench.port->IsPortOpen());

  // then a port that exists: opened, threads running
  dialogs.settingsAnswers = {missing, PortSettingsValues{"COM1", "19200", 8, 'N', "1"}};
  EXPECT_TRUE(bench.port->EditSettings(true));
  EXPECT_TRUE(bench.port->IsPortOpen());
  bench.Queue(28);
  bench.Drive();
  EXPECT_EQ(bench.device.History().size(), 1u);

  // Cancel at once leaves the profile alone
  dialogs.settingsAnswers = {std::nullopt};
  EXPECT_FALSE(bench.port->EditSettings(true));
  EXPECT_EQ(platform::AppProfile("Download").GetProfileString(kSection, "Port"), "COM1");
}

TEST(SerialInterfaceSettings, TravelThroughAnArchiveAsOneRecord) {
  CSerialInterface port;
  port.SetInterfaceName("Download");
  SetPortSetting("Port", "COM2");
  SetPortSetting("BaudRate", 9600);
  SetPortSetting("DataBits", 7);
  SetPortSetting("Parity", 'E');
  SetPortSetting("StopBits", "2");
  platform::ArchiveWriter w;
  CArchive out(w);
  ASSERT_TRUE(port.SerializeSettings(out));
  // 9600 = 0x2580 goes out low byte first as 80 25 00 00, the same layout that CV24Parameter
  // writes.
  EXPECT_EQ(w.Bytes(), (Bytes{4, 'C', 'O', 'M', '2', 0x80, 0x25, 0, 0, 7, 'E', 2}));

  CV24Parameter record;
  record.port = "COM5";
  // Stop bits travel as a code: 1 comes back in the profile as "1.5", while "2" was written as 2
  // above. The fields not set here keep the record's defaults, such as 19200 baud and parity 0.
  record.stopBits = 1;
  platform::ArchiveWriter w2;
  CArchive out2(w2);
  record.Serialize(out2);
  platform::ArchiveReader r(w2.Bytes());
  CArchive in(r);
  // The same method reads or writes according to the direction of the archive; here it fills the
  // profile from the record.
  ASSERT_TRUE(port.SerializeSettings(in));
  platform::AppProfile profile("Download");
  EXPECT_EQ(profile.GetProfileString(kSection, "Port"), "COM5");
  EXPECT_EQ(profile.GetProfileString(kSection, "StopBits"), "1.5");
  EXPECT_EQ(profile.GetProfileInt(kSection, "BaudRate", 0), 19200);
  EXPECT_EQ(profile.GetProfileInt(kSection, "Parity", -1), 0);  // the record's parity as it came

  // Six bytes hold the port name with its length and only one of the four baud bytes, so the
  // record ends in the middle of a value and the call has to return false.
  const Bytes truncated(w2.Bytes().begin(), w2.Bytes().begin() + 6);
  platform::ArchiveReader tr(truncated);
  CArchive tin(tr);
  EXPECT_FALSE(port.SerializeSettings(tin));
  EXPECT_EQ(profile.GetProfileString(kSection, "Port"), "COM5");

  // a record without a parity opens the line without one
  InterfaceBench bench;
  // Parity 0 is what a record with default parity leaves in the profile, and opening has to accept
  // it like 'N'.
  SetPortSetting("Parity", 0);
  SetPortSetting("BaudRate", 38400);
  ASSERT_TRUE(bench.Open());
  // 38400 baud gives 0 where 19200 would give 1, so this value shows that the line was set up from
  // the profile.
  EXPECT_EQ(bench.port->Timeouts().writeTotalTimeoutMultiplier, 0u);  // configured
  platform::SerialLineSettings line;
  ASSERT_TRUE(bench.device.LineSettings(&line));
  EXPECT_EQ(line.baud, 38400u);
}

}  // namespace
}  // namespace vyd::download::testing
