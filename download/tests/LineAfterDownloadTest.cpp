// The device link after a download: whichever way a procedure ends (success, an error of
// the device, a cancel, a time-out), the line that stayed open carries the next normal
// telegram and its answer, for the interface board, the S0 unit and every kind of audio
// board download.
#include <gtest/gtest.h>

#include <functional>

#include "download/tests/DownloadBench.h"

namespace vyd::download::testing {
namespace {

using korva::DownloadLoaders;

// Picks the start call in ExpectTheLineWorksAfterEach; Audio also selects the other bench value
// and has the boards identified before the start.
enum class Procedure { Qib, S0, Audio };

// One way for a download to end. prepare runs before the bench connects, during runs between the
// start and the wait for the end, and lastBox is compared with the last message box shown.
struct Ending {
  const char* name;
  Procedure procedure;
  // Read for Procedure::Audio only, as the second argument of Request. It has to fit the board
  // that prepare installs: the tables pair 0 with board type 2, 1 with type 8 and 2 with type 11.
  int audioType = 0;
  // Sets the device and its loaders up and writes the files; gives the base path.
  std::function<std::string(DownloadBench&)> prepare;
  // What ends the run while it goes on (a cancel); none: the run ends by itself.
  std::function<void(DownloadBench&)> during;
  // Only the last box counts, because a failed run can show another one first, such as the reset
  // notice of the interface board.
  const char* lastBox;
};

// Parameter 24 carries the board type. It must not be 0, since IdentifyBoards waits for a type
// other than 0.
korva::DownloadBoardModel BoardOfType(uint8_t type) {
  korva::DownloadBoardModel b;
  b.parameters = {{24, type}, {19, 0x13}, {54, 0}, {50, 7}};
  return b;
}

// The eleven signal-processor files and the controller file of an audio download: each
// signal file one section of 4 bytes.
std::string AudioFiles(const std::string& name) {
  // The file comes to 38 bytes: 16 at the front, 4 of data, 16 zeros and two closing bytes.
  std::vector<uint8_t> file(16, 0);
  file[0] = 1;
  // Byte 8 gives the section's size and has to agree with the four data bytes appended next.
  file[8] = 4;
  for (uint8_t b : {1, 2, 3, 4}) file.push_back(b);
  file.insert(file.end(), 16, 0);
  file.push_back(0xC1);
  file.push_back(0xC2);
  // The endings .0 to .10 are the eleven signal files, all with the same content; .11 below is the
  // controller file.
  for (int i = 0; i <= 10; ++i) WriteFixture(name + "." + std::to_string(i), file);
  WriteFixture(name + ".11", Pattern(30, 1));
  return FixtureBase(name);
}

std::string QibFiles(DownloadBench& b, const std::string& name, const std::function<void(DownloadLoaders::BootSettings&)>& boot) {
  b.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.hardwareType = 0x10; });
  DownloadLoaders::BootSettings s;
  // Set ahead of the row's own change, so that a row can replace it: the case without a boot sign
  // lowers it to 100.
  s.signDelayMs = 2500;
  if (boot) boot(s);
  b.loaders->SetBoot(s);
  // 150 bytes go out as two blocks, 99 and 51 bytes. The silent case needs the second one, because
  // it loses send number 1, counted from 0.
  WriteFixture(name + ".gpb", Pattern(150, 1));
  WriteFixture(name + ".gyb", Pattern(40, 2));
  return FixtureBase(name);
}

// A null unit function leaves the emulated S0 unit at its default settings, which is the success
// case.
std::string S0Files(DownloadBench& b, const std::string& name, const std::function<void(DownloadLoaders::S0Settings&)>& unit) {
  DownloadLoaders::S0Settings s;
  if (unit) unit(s);
  b.loaders->SetS0(s);
  std::vector<uint8_t> channel(20, 0);
  channel[1] = 1;  // the 1TR6 file is sent
  WriteFixture(name + ".ch", channel);
  // 297 bytes, so that the transfer is long enough for the cancel case, which waits until two
  // blocks have been recorded.
  WriteFixture(name + ".1tr", Pattern(99 * 3, 3));
  WriteFixture(name + ".eds", Pattern(10, 4));
  return FixtureBase(name);
}

// A device with one audio board of the type; the files of every download type.
std::string AudioBoards(DownloadBench& b, uint8_t type, const std::string& name,
                        const std::function<void(DownloadLoaders::AudioSettings&)>& boards) {
  // Replaces the unit's whole board list, so that exactly one board answers the codec list
  // request.
  b.device.UpdateUnit(0, [&](korva::DownloadUnitModel& u) { u.boards = {BoardOfType(type)}; });
  DownloadLoaders::AudioSettings s;
  // The emulated device reports this list after its boot; the same type is given again so that the
  // board is still the one the download was started for.
  s.boardsAfterBoot = std::vector<korva::DownloadBoardModel>{BoardOfType(type)};
  if (boards) boards(s);
  b.loaders->SetAudio(s);
  return AudioFiles(name);
}

// The boards known with their types, as Identify Hardware leaves them.
void IdentifyBoards(DownloadBench& b) {
  // The list has to be there first, because the parameter requests go out through the boards it
  // creates.
  ASSERT_TRUE(b.korva.RequestCodecList(true, 6));
  for (CAudioCodecBoard& board : b.korva.BoardsCopy()) board.RequestParameterList();
  // The requests above were sent through copies, while the answers are stored in the device
  // object's own boards. Each poll therefore takes a fresh copy; the old one would keep type 0.
  ASSERT_TRUE(WaitUntil([&] {
    const auto boards = b.korva.BoardsCopy();
    return !boards.empty() && boards.front().Type() != 0;
  }));
}

// Holds the test until the run has reached the wanted point, so that the cancel doesn't come too
// early. If the point isn't reached within 60 s, the assertion fails and no cancel is sent.
void CancelWhen(DownloadBench& b, const std::function<bool()>& reached) {
  ASSERT_TRUE(WaitUntil(reached, 60000));
  b.Cancel();
}

// Runs each ending on a bench of its own; after it, the next telegram goes on the same
// line and its answer is taken.
void ExpectTheLineWorksAfterEach(const std::vector<Ending>& endings) {
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    DownloadBench bench(e.procedure == Procedure::Audio ? 500 : 1500);
    // Has to come before IdentifyBoards, which asks for the board that prepare puts into the unit.
    const std::string base = e.prepare(bench);
    bench.Connect();
    if (e.procedure == Procedure::Audio) IdentifyBoards(bench);
    // Kept for the comparison after the run: an interface replaced during the download would show
    // as another pointer.
    CComInterface* line = bench.korva.Interface();
    ASSERT_NE(line, nullptr);
    switch (e.procedure) {
      case Procedure::Qib: ASSERT_TRUE(bench.korva.StartQibDownload(bench.Request(base))); break;
      case Procedure::S0: ASSERT_TRUE(bench.korva.StartS0Download(bench.Request(base))); break;
      case Procedure::Audio: ASSERT_TRUE(bench.korva.StartAudioBoardDownload(bench.Request(base, e.audioType))); break;
    }
    // The start calls return while the procedure is still running, which leaves room for a cancel
    // here.
    if (e.during) e.during(bench);
    ASSERT_TRUE(bench.WaitForEnd(120000));
    // back() on an empty list is undefined, so the row stops here if no box was shown.
    ASSERT_FALSE(bench.boxes.Texts().empty());
    EXPECT_EQ(bench.boxes.Texts().back(), e.lastBox);

    // the same line, back in telegram mode
    EXPECT_EQ(bench.korva.Interface(), line);
    // A download changes these states for its own protocol. Each has to be back, or the next
    // telegram would not be sent, answered or acknowledged in the normal way.
    EXPECT_TRUE(line->IsRunning());
    EXPECT_FALSE(line->IsRawMode());
    EXPECT_FALSE(line->IsReceivePaused());
    EXPECT_TRUE(line->WaitsForAck());
    const size_t before = bench.device.Line().History().size();
    // The version is changed after the download, so "2.42" can only come from a new answer and not
    // from data stored earlier. The minor byte is shown by its hex digits: 0x42 gives "42".
    bench.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.qibMinor = 0x42; });
    EXPECT_TRUE(bench.korva.RequestDeviceInfo(true, 6));
    EXPECT_EQ(bench.korva.DeviceInfo().GetQibVersionText(), "2.42");
    const auto history = bench.device.Line().History();
    ASSERT_GT(history.size(), before);
    // The request has to be the newest telegram the device received: byte 5 holds the type, byte 6
    // the command code.
    EXPECT_EQ(history.back().telegram[5], TGT_COMMAND);
    EXPECT_EQ(history.back().telegram[6], kCmdDeviceInfo);
    EXPECT_EQ(bench.korva.GetLinkState(), 1);
  }
}

TEST(LineAfterDownload, InterfaceBoard) {
  ExpectTheLineWorksAfterEach({
      {"interface board, success", Procedure::Qib, 0,
       [](DownloadBench& b) { return QibFiles(b, "lq_ok", nullptr); }, nullptr, "Download was successful"},
      {"interface board, CRC error of the boot loader", Procedure::Qib, 0,
       [](DownloadBench& b) {
         // The bytes end in 'x', the same answer that reports a CRC error for a block, instead of
         // the 'y' and 'w' that close a successful run.
         return QibFiles(b, "lq_crc", [](auto& s) { s.flashBytes = korva::Bytes{'y', 'p', 'x'}; });
       },
       nullptr, "Download failed"},
      {"interface board, cancel while the flash is programmed", Procedure::Qib, 0,
       [](DownloadBench& b) { return QibFiles(b, "lq_cancel", [](auto& s) { s.flashBytes = korva::Bytes{'p'}; }); },
       [](DownloadBench& b) {
         // With 'p' as the only flash byte the programming never completes, so the cancel is what
         // ends it.
         CancelWhen(b, [&] { return b.recorder.HasLine("Start programming FLASH-EPROM!"); });
       },
       "Download failed"},
      {"interface board, the boot loader falls silent", Procedure::Qib, 0,
       [](DownloadBench& b) { return QibFiles(b, "lq_silent", [](auto& s) { s.lostSends = {1}; }); }, nullptr,
       "Download failed"},
      {"interface board, no boot sign", Procedure::Qib, 0,
       [](DownloadBench& b) {
         return QibFiles(b, "lq_nosign", [](auto& s) {
           s.sign = 0;
           s.signDelayMs = 100;
         });
       },
       nullptr, "Download failed"},
  });
}

TEST(LineAfterDownload, S0Unit) {
  ExpectTheLineWorksAfterEach({
      {"S0 unit, success", Procedure::S0, 0, [](DownloadBench& b) { return S0Files(b, "ls_ok", nullptr); }, nullptr,
       "Download was successful"},
      {"S0 unit, memory error", Procedure::S0, 0,
       [](DownloadBench& b) {
         // A pair is an answer that reports an error; the last row uses std::nullopt for no answer
         // at all.
         return S0Files(b, "ls_mem", [](auto& s) { s.enterAnswer = std::make_pair<uint8_t, uint8_t>(0x01, 0x40); });
       },
       nullptr, "Download failed"},
      {"S0 unit, cancel during a protocol file", Procedure::S0, 0,
       [](DownloadBench& b) {
         b.deviceClock.SetCap(20000);
         // The first block is answered and the following ones are not. The sender then waits,
         // which keeps the count at 2 long enough for the exact comparison in the cancel
         // condition.
         return S0Files(b, "ls_cancel", [](auto& s) { s.lostBlocks = {1, 2, 3, 4}; });
       },
       [](DownloadBench& b) { CancelWhen(b, [&] { return b.loaders->S0Blocks().size() == 2; }); },
       "Download failed"},
      {"S0 unit, no answer to programming mode", Procedure::S0, 0,
       [](DownloadBench& b) { return S0Files(b, "ls_silent", [](auto& s) { s.enterAnswer = std::nullopt; }); },
       nullptr, "Download failed"},
  });
}

TEST(LineAfterDownload, AudioBoards) {
  ExpectTheLineWorksAfterEach({
      {"codec boards, success", Procedure::Audio, 0,
       [](DownloadBench& b) { return AudioBoards(b, 2, "la_codec", nullptr); }, nullptr, "Download was successful"},
      {"decoder boards, success", Procedure::Audio, 1,
       [](DownloadBench& b) { return AudioBoards(b, 8, "la_decoder", nullptr); }, nullptr, "Download was successful"},
      {"encoder boards, success", Procedure::Audio, 2,
       [](DownloadBench& b) { return AudioBoards(b, 11, "la_encoder", nullptr); }, nullptr, "Download was successful"},
      {"codec boards, the device refuses the login", Procedure::Audio, 0,
       [](DownloadBench& b) {
         // The single password the dialog supplies differs from the unit's, so the login is
         // refused.
         b.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.password = "korva"; });
         b.dialogs.passwords = {std::string("wrong")};
         return AudioBoards(b, 2, "la_login", nullptr);
       },
       nullptr, "Download failed"},
      {"codec boards, cancel during a file", Procedure::Audio, 0,
       [](DownloadBench& b) { return AudioBoards(b, 2, "la_cancel", [](auto& s) { s.lostSubCommands = {0x82}; }); },
       [](DownloadBench& b) {
         // Byte 8 of an audio telegram is its sub-command. Once 0x82 has been seen, the sender is
         // waiting for the answer that lostSubCommands holds back, so the cancel falls inside a
         // file.
         CancelWhen(b, [&] {
           for (const korva::Bytes& t : b.loaders->AudioTelegrams())
             if (t[8] == 0x82) return true;
           return false;
         });
       },
       "Download failed"},
      {"codec boards, no answer to the download mode", Procedure::Audio, 0,
       [](DownloadBench& b) { return AudioBoards(b, 2, "la_silent", [](auto& s) { s.lostSubCommands = {0x07}; }); },
       nullptr, "Download failed"},
  });
}

}  // namespace
}  // namespace vyd::download::testing
