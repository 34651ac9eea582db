// The daily protocol file: its name, the records and their columns as the log viewer
// cuts them, the day change, the switch in the program settings, and writers on two
// threads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <thread>

#include "common/Files.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/TestSupport.h"
#include "mainprogram/links/ProtocolFile.h"

namespace vyd::mainprogram {
namespace {

using testing::FakeProfile;
using testing::Utc;

// Gives each test its own station folder, named after the test, along with fake settings and a
// clock that moves only when told. The clock starts at 09:30:15 UTC, which is 10:30:15 in Berlin's
// winter time, hence the times and the file name 26_12_14.txt expected below. Make builds a
// protocol file on these parts, and Day returns the raw bytes of a day's file, or "<missing>" so
// that an absent file differs from an empty one. The tests switch the protocol on, write, and
// compare bytes or columns.
class ProtocolFile : public ::testing::Test {
 protected:
  ProtocolFile() : tz_("Europe/Berlin"), clock_(0, Utc(2026, 12, 14, 9, 30, 15) * 1000) {
    folder_ = std::filesystem::path(ProgramFolder()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
  }
  std::unique_ptr<CProtocolFile> Make() { return std::make_unique<CProtocolFile>(&profile_, &clock_, folder_); }
  std::string Day(const char* name) {
    return ReadWholeFile(folder_ / "Logfiles" / name).value_or("<missing>");
  }

  testing::TimeZone tz_;
  platform::ManualClock clock_;
  FakeProfile profile_;
  std::filesystem::path folder_;
};

TEST_F(ProtocolFile, RecordsOfAText) {
  auto log = Make();
  log->Init("MK");
  EXPECT_FALSE(log->IsOn());
  log->SwitchOn();
  ASSERT_TRUE(log->IsOn());
  EXPECT_EQ(profile_.Get("ProtocolFiles", "MK"), "1");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "Logfiles"));  // made on the way

  log->Write("INF", kSourceMK, "Mavrok started\nline two\nline three\n");
  log->Write("TL ", "VYD >ZUDE", "one record");
  // A text without any line leaves no record, not even a header, so no MCI line is expected below.
  log->Write("MCI", kSourceMK, "");
  // The two leading line feeds give no records. The CR after the LF is skipped before "B", but the
  // one before the LF belongs to the line and stays at its end.
  log->Write("ERR", kSourceMK, "\n\nA\n\rB\r\nC");
  // 10:30:15 in Berlin; the file of 14 December 2026
  EXPECT_EQ(Day("26_12_14.txt"),
            "\r\n10:30:15:000 INF MK        Mavrok started"
            "\r\n10:30:15:000 INF MK        line two"
            "\r\n10:30:15:000 INF MK        line three"
            "\r\n10:30:15:000 TL  VYD >ZUDE one record"
            "\r\n10:30:15:000 ERR MK        A"
            "\r\n10:30:15:000 ERR MK        B\r"
            "\r\n10:30:15:000 ERR MK        C");
}

TEST_F(ProtocolFile, TheViewersColumns) {
  auto log = Make();
  log->SwitchOn();
  log->Write("ALM", "ENC  3   ", "Alarm 45");
  log->Write("TL", "ZUDE> VYD", "short category");
  auto lines = ReadTextLines(folder_ / "Logfiles" / "26_12_14.txt");
  ASSERT_TRUE(lines);
  // The file begins with a line break, so an empty line comes before the two records.
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0], "");
  for (const std::string& line : {(*lines)[1], (*lines)[2]}) {
    // The time takes columns 0 to 11, the category 13 to 15 and the source 17 to 25, with single
    // spaces at 12, 16 and 26; the text therefore starts at 27.
    EXPECT_EQ(line.substr(0, 12), "10:30:15:000");
    EXPECT_EQ(line[12], ' ');
    EXPECT_EQ(line[16], ' ');
    EXPECT_EQ(line[26], ' ');
  }
  EXPECT_EQ((*lines)[1].substr(13, 3), "ALM");
  EXPECT_EQ((*lines)[1].substr(17, 9), "ENC  3   ");
  EXPECT_EQ((*lines)[1].substr(27), "Alarm 45");
  // The two-character category was padded to three, which keeps the source at column 17.
  EXPECT_EQ((*lines)[2].substr(13, 3), "TL ");
  EXPECT_EQ((*lines)[2].substr(17, 9), "ZUDE> VYD");
}

TEST_F(ProtocolFile, TheFirstRecordAfterMidnightGoesToTheNewDay) {
  auto log = Make();
  log->SwitchOn();
  clock_.SetUnixTimeMs(Utc(2026, 12, 31, 22, 59, 59) * 1000);  // 23:59:59 local
  log->Write("INF", kSourceMK, "old year");
  const std::string oldDay = Day("26_12_31.txt");
  // One second on is midnight in Berlin but still 23:00 UTC on 31 December, so a file named by UTC
  // would fail here.
  clock_.Advance(1000);
  log->Write("INF", kSourceMK, "new year");
  log->Write("INF", kSourceMK, "again");
  // The old day's file must keep exactly the bytes read before midnight.
  EXPECT_EQ(Day("26_12_31.txt"), oldDay);
  EXPECT_EQ(oldDay, "\r\n23:59:59:000 INF MK        old year");
  EXPECT_EQ(Day("27_01_01.txt"),
            "\r\n00:00:00:000 INF MK        new year\r\n00:00:00:000 INF MK        again");
}

TEST_F(ProtocolFile, AnExistingFileIsWrittenAtItsEnd) {
  std::filesystem::create_directories(folder_ / "Logfiles");
  ASSERT_TRUE(AtomicReplaceFile(folder_ / "Logfiles" / "26_12_14.txt", "\r\nearlier"));
  auto log = Make();
  log->SwitchOn();
  log->Write("INF", kSourceMK, "later");
  EXPECT_EQ(Day("26_12_14.txt"), "\r\nearlier\r\n10:30:15:000 INF MK        later");
}

TEST_F(ProtocolFile, TheSwitchLivesInTheProgramSettings) {
  // Stored before Init, as an earlier run of the program would have left it.
  profile_.WriteProfileInt("ProtocolFiles", "MK", 1);
  profile_.WriteProfileString("ProtocolFiles", "MKName", "Main");
  auto log = Make();
  log->Init("MK");
  EXPECT_TRUE(log->IsOn());
  EXPECT_EQ(log->GetName(), "Main");
  // Outside Init a switch is written back, so the stored 1 becomes 0.
  log->SwitchOff();
  EXPECT_FALSE(log->IsOn());
  EXPECT_EQ(profile_.Get("ProtocolFiles", "MK"), "0");
  log->Write("INF", kSourceMK, "not written");
  EXPECT_EQ(Day("26_12_14.txt"), "");  // switching on made the day's file, and nothing went into it

  FakeProfile fresh;
  CProtocolFile other(&fresh, &clock_, folder_);
  other.Init("XY");
  // With no name entry the key itself serves as the name.
  EXPECT_EQ(other.GetName(), "XY");
  EXPECT_FALSE(fresh.Has("ProtocolFiles", "XY"));  // Init writes nothing
}

TEST_F(ProtocolFile, AFolderThatCannotBeWrittenLeavesTheProtocolOff) {
  // "Logfiles" is a file here, so the day's file cannot be made
  ASSERT_TRUE(AtomicReplaceFile(folder_ / "Logfiles", "in the way"));
  auto log = Make();
  log->Init("MK");
  log->SwitchOn();
  // Switch turned the request into off when the file could not be opened, and stored that result,
  // not the wish.
  EXPECT_FALSE(log->IsOn());
  EXPECT_EQ(profile_.Get("ProtocolFiles", "MK"), "0");
  // With the switch off, all three calls return before they touch a file.
  log->Write("INF", kSourceMK, "lost");
  log->WriteString("lost too");
  log->Flush();
}

TEST_F(ProtocolFile, AGroupThatCannotBeWrittenIsLostAndTheSwitchStaysOn) {
  auto log = Make();
  log->SwitchOn();
  // SwitchOn had already made the folder and the day's file, so the obstacle can only be put in
  // place afterwards.
  std::filesystem::remove_all(folder_ / "Logfiles");
  ASSERT_TRUE(AtomicReplaceFile(folder_ / "Logfiles", "in the way"));
  log->Write("INF", kSourceMK, "lost");
  EXPECT_TRUE(log->IsOn());
  std::filesystem::remove(folder_ / "Logfiles");
  // Each Write opens the file anew, so the protocol recovers by itself once the folder can be made
  // again.
  log->Write("INF", kSourceMK, "kept");
  EXPECT_EQ(Day("26_12_14.txt"), "\r\n10:30:15:000 INF MK        kept");
}

TEST_F(ProtocolFile, TheStationFolderByDefault) {
  CProtocolFile log(&profile_, &clock_);
  // Without a folder argument the path starts at ProgramFolder().
  EXPECT_EQ(log.PathOf(clock_.UnixTime()), std::filesystem::path(ProgramFolder()) / "Logfiles" / "26_12_14.txt");
}

TEST_F(ProtocolFile, WritersOnTwoThreadsNeverInterleave) {
  auto log = Make();
  log->SwitchOn();
  constexpr int kGroups = 200;
  auto writer = [&](char who) {
    std::string text;
    // Each group is five lines such as "A0" to "A4", so both the writer and the position in the
    // group can be read back.
    for (int line = 0; line < 5; ++line) text += std::string(1, who) + std::to_string(line) + "\n";
    for (int g = 0; g < kGroups; ++g) log->Write("INF", kSourceMK, text);
  };
  std::thread a(writer, 'A'), b(writer, 'B');
  a.join();
  b.join();
  auto lines = ReadTextLines(folder_ / "Logfiles" / "26_12_14.txt");
  ASSERT_TRUE(lines);
  // One empty line at the start and 2 * 200 * 5 = 2000 records make 2001 lines.
  ASSERT_EQ(lines->size(), 1u + 2 * kGroups * 5);
  std::map<char, int> groups;
  // Starts behind the empty line and goes group by group; the first record names the writer, and
  // the next four must carry the same letter with rising digits.
  for (size_t i = 1; i < lines->size(); i += 5) {
    const char who = (*lines)[i].at(27);
    for (int line = 0; line < 5; ++line)
      ASSERT_EQ((*lines)[i + line].substr(27), std::string(1, who) + std::to_string(line)) << "record " << i + line;
    ++groups[who];
  }
  EXPECT_EQ(groups['A'], kGroups);
  EXPECT_EQ(groups['B'], kGroups);
}

}  // namespace
}  // namespace vyd::mainprogram
