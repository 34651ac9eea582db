// The maps of the MCIs and FIG files stored on the multiplexer: capacity, refresh,
// planning of a reconfiguration, matching, and their files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Files.h"
#include "mainprogram/config/CfgIdMng.h"
#include "mainprogram/config/Configuration.h"
#include "mainprogram/config/FFMap.h"
#include "mainprogram/config/MCIMap.h"
#include "mainprogram/config/SchedulerData.h"
#include "mainprogram/config/tests/TestSupport.h"

namespace vyd::mainprogram {
namespace {

using testing::TimeZone;
using testing::Utc;

// Checks the two stored maps against literal file bytes and hand-set times. The fixture gives each
// test its own folder and one manual clock shared by both maps, so an entry's age is whatever the
// clock shows when SetActivationTime is called. The planning tests build on it: they fill the FIG
// file map, give CURRENT and an item their FIG files, call PlanReconfiguration and look at the
// names to delete and at what moved to the overflow item. The file tests load the literals, save
// them back, and then truncate or patch them to see that a refused load changes nothing.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// FFMAP.BIN with capacity 4 and the entries 123NEWS (activated at 1000 s) and 124FF
// (at 0x01020304 s).
const std::string kFFMapFile = Bytes({1, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,                                    //
                                      1, 0, 0, 0, 7, '1', '2', '3', 'N', 'E', 'W', 'S', 0xE8, 0x03, 0, 0,  //
                                      1, 0, 0, 0, 5, '1', '2', '4', 'F', 'F', 4, 3, 2, 1});

// MCIMAP.BIN with capacity 3 and the entry 123NEWS (at 2000 s) using 123FF and 124FF.
const std::string kMCIMapFile = Bytes({1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0,  //
                                       1, 0, 0, 0, 0, 7, '1', '2', '3', 'N', 'E', 'W', 'S', 0xD0, 0x07, 0, 0, 2, 0,
                                       5, '1', '2', '3', 'F', 'F', 5, '1', '2', '4', 'F', 'F'});

// The clock starts at 0 and moves when a test sets it, so expected times are exact seconds. The id
// table starts empty; a test that expects real prefixes in FIG file names has to fill it first.
class StoredMaps : public ::testing::Test {
 protected:
  // The folder carries the running test's name, which keeps the map files of different tests
  // apart. create_directories accepts a folder that exists already and leaves its content in
  // place.
  StoredMaps() : tz_("Europe/Berlin"), clock_(0, 0), ff_(&clock_), mci_(&clock_) {
    folder_ = std::filesystem::path(ProgramFolder()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
  }
  // The slash at the end lets a test append a subfolder name directly, as the failing Save with
  // "missing/" does.
  std::string Folder() const { return folder_.string() + "/"; }
  // A failed ASSERT returns from this helper, not from the test that called it. It also needs a
  // function returning void.
  void Write(const char* file, const std::string& bytes) { ASSERT_TRUE(AtomicReplaceFile(folder_ / file, bytes)); }
  // A static FIG file; on air (selected for the broadcast) with the flag.
  static CFIGFileData Fig(const std::string& name, bool onAir = false) {
    CFIGFileData f;
    f.SetName(name);
    f.SetSelected(onAir);
    return f;
  }
  // The two flags are independent: selected puts the file in the configuration's broadcast,
  // switchedOn tells whether its condition has it on at the moment. Planning is tested with the
  // flags set against each other.
  static CFIGFileData Conditional(const std::string& name, bool selected, bool switchedOn) {
    CFIGFileData f;
    f.SetName(name);
    f.SetType(kFigFileConditional);
    f.SetSelected(selected);
    f.SetCondFlag(switchedOn);
    return f;
  }
  // SetActivationTime takes the time from the clock, so the clock is moved first: 50 seconds
  // become 50000 ms and the entry gets 50. Calls may go back in time, as 100 followed by 50 does.
  void AddAt(CFFMap& map, const std::string& name, int64_t seconds) {
    ASSERT_TRUE(map.Add(name));
    clock_.SetUnixTimeMs(seconds * 1000);
    ASSERT_TRUE(map.SetActivationTime(name));
  }

  TimeZone tz_;
  // Declared before the maps because their constructors take its address; members are built in
  // this order and destroyed in reverse.
  platform::ManualClock clock_;
  CFFMap ff_;
  CMCIMap mci_;
  CfgIdMng ids_;
  std::filesystem::path folder_;
};

TEST_F(StoredMaps, TheInitialActivationTimeIs2January1970At0100Local) {
  EXPECT_EQ(InitialActivationTime(), Utc(1970, 1, 2, 0, 0, 0));  // Berlin is UTC+1 in January
  CFFMapEntry e;
  EXPECT_TRUE(IsInitialActivationTime(e.ActivationTime));
  const std::tm local = testing::Local(e.ActivationTime);
  // std::tm counts years from 1900 and months from 0, hence the two corrections.
  EXPECT_EQ((std::vector<int>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min}),
            (std::vector<int>{1970, 1, 2, 1, 0}));
  // Tests that set no capacity depend on these defaults, such as the planning test that has to
  // make room in a map of 5.
  EXPECT_EQ(ff_.GetCapacity(), 5);
  EXPECT_EQ(mci_.GetCapacity(), 3);
}

TEST_F(StoredMaps, NamesAreComparedWithoutCase) {
  ff_.Add("123News");
  ff_.Add("124FF");
  ff_.Add("22aX");
  EXPECT_TRUE(ff_.Contains("123NEWS"));
  EXPECT_FALSE(ff_.Contains("123NEW"));
  EXPECT_TRUE(ff_.ContainsPrefix("123"));
  EXPECT_FALSE(ff_.ContainsPrefix("124FF"));  // a name must be longer than the prefix
  // The profile digit is the third character of a stored name: "22aX" has the a, while the other
  // two names have 3 and 4, so 5 is free.
  EXPECT_TRUE(ff_.UsesProfileDigit("A"));
  EXPECT_FALSE(ff_.UsesProfileDigit("5"));
  std::vector<std::string> names{"stale"};
  // The vector is replaced, not extended: "stale" disappears. Found names keep the map's order and
  // the spelling they were added with, and a search without a hit leaves the vector empty.
  EXPECT_TRUE(ff_.GetNamesWithPrefix("12", names));
  EXPECT_EQ(names, (std::vector<std::string>{"123News", "124FF"}));
  EXPECT_FALSE(ff_.GetNamesWithPrefix("9", names));
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(ff_.Remove("124ff"));
  EXPECT_FALSE(ff_.Remove("124ff"));
  EXPECT_FALSE(ff_.SetActivationTime("missing"));
}

TEST_F(StoredMaps, AFullMapRefusesAndARefreshKeepsWhatItKnew) {
  CFIGFileList figs{Fig("A")};
  // Without this id entry the FIG file name below could not get its prefix 011, and "011A" would
  // not be expected.
  ids_.FindOrAddEntry("NEWS", "RADIO");
  ASSERT_TRUE(mci_.AddWithFigFiles("011NEWS", figs, "RADIO", ids_));
  ASSERT_TRUE(mci_.Add("021SPORT"));
  ASSERT_TRUE(mci_.Add("031MUSIC"));
  EXPECT_TRUE(mci_.IsFull());
  EXPECT_FALSE(mci_.Add("041MORE"));
  EXPECT_FALSE(mci_.AddWithFigFiles("041MORE", figs, "RADIO", ids_));
  // The refresh below adds entries by name alone, so this text can come back only if the merge
  // restores it from the backup.
  mci_.GetEntries()[0].Spare = "spare";
  clock_.SetUnixTimeMs(5000'000);
  mci_.SetActivationTime("021sport");
  // A copy is needed, because BeginUpdate empties the entries it is compared with later.
  const auto before = mci_.GetEntries();

  // the multiplexer reports the same three names, in another order, and one new one
  mci_.BeginUpdate();
  EXPECT_TRUE(mci_.GetEntries().empty());
  ASSERT_TRUE(mci_.Add("031MUSIC"));
  // Added in lower case on purpose: the merge must find the old entry whatever the case.
  ASSERT_TRUE(mci_.Add("011news"));
  ASSERT_TRUE(mci_.Add("021SPORT"));
  mci_.MergeBackup();
  EXPECT_TRUE(mci_.GetBackup().empty());
  ASSERT_EQ(mci_.GetEntries().size(), 3u);
  // The new order wins: 031MUSIC was third before the refresh and is first now, with its old data.
  EXPECT_EQ(mci_.GetEntries()[0], before[2]);
  EXPECT_EQ(mci_.GetEntries()[1], before[0]);  // spare text, FIG file names and time came back
  EXPECT_EQ(mci_.GetEntries()[1].FigFileNames, (std::vector<std::string>{"011A"}));
  EXPECT_EQ(mci_.GetEntries()[2].ActivationTime, 5000);

  mci_.BeginUpdate();
  // This refresh names just one known entry. 011NEWS and 031MUSIC are not added again, so they do
  // not come back from the backup.
  mci_.Add("021SPORT");
  mci_.Add("051NEW");
  mci_.MergeBackup();
  EXPECT_EQ(mci_.GetEntries()[0].ActivationTime, 5000);
  EXPECT_TRUE(IsInitialActivationTime(mci_.GetEntries()[1].ActivationTime));
  std::string oldest;
  // The name asked for is left out of the search for the oldest. With two entries each query
  // therefore gives the other one, although 5000 s for 021SPORT is below the initial time of 86400
  // s.
  ASSERT_TRUE(mci_.HasName("021SPORT", oldest));
  EXPECT_EQ(oldest, "051NEW");  // the new name is the first to go
  ASSERT_TRUE(mci_.HasName("051NEW", oldest));
  EXPECT_EQ(oldest, "021SPORT");
  CMCIMap one;
  // The name is there, but with no second entry there is nothing to offer as the oldest, and the
  // result is false.
  one.Add("X");
  EXPECT_FALSE(one.HasName("x", oldest));
}

TEST_F(StoredMaps, FigFileNamesOfAStoredMci) {
  ids_.FindOrAddProfile("RADIO", true);
  // Id 2 and profile id 1 make the prefix 021 that the FIG files of CFG get below: two digits for
  // the configuration, one for the profile.
  ids_.AddEntry("CFG", "RADIO", 2, 1, false);
  mci_.SetCapacity(10);
  ASSERT_TRUE(mci_.AddWithFigFiles("021CFG", {Fig("A"), Fig("B")}, "RADIO", ids_));
  // The prefix is looked up in the ids under the configuration's name and is not copied from the
  // MCI's own 071. An unknown name gives three question marks before the FIG file name.
  ASSERT_TRUE(mci_.AddWithFigFiles("071UNKNOWN", {Fig("A")}, "RADIO", ids_));
  ASSERT_TRUE(mci_.AddWithFigFiles("021CFG2", {Fig("A")}, "", ids_));
  EXPECT_EQ(mci_.GetEntries()[0].FigFileNames, (std::vector<std::string>{"021A", "021B"}));
  EXPECT_EQ(mci_.GetEntries()[1].FigFileNames, (std::vector<std::string>{"???A"}));
  EXPECT_EQ(mci_.GetEntries()[2].FigFileNames, (std::vector<std::string>{"??????"}));
  EXPECT_EQ(ids_.GetEntries().size(), 1u);  // no ids were added

  // differs is 0 when both lists hold the same names, in whatever order or case; a FIG file too
  // few, one too many or a different one gives 1.
  struct Case {
    CFIGFileList figs;
    int differs;
  } cases[] = {
      {{Fig("B"), Fig("A")}, 0},
      {{Fig("a"), Fig("b")}, 0},
      {{Fig("A")}, 1},
      {{Fig("A"), Fig("B"), Fig("C")}, 1},
      {{Fig("A"), Fig("X")}, 1},
  };
  for (const Case& c : cases) {
    // A value that is neither 0 nor 1 shows that the call has written its result.
    int differs = -1;
    EXPECT_TRUE(mci_.FindMatching("021cfg", c.figs, differs, "RADIO", ids_));
    EXPECT_EQ(differs, c.differs);
  }
  int differs = -1;
  // With no MCI of that name the result is false, and differs is still set, to 1.
  EXPECT_FALSE(mci_.FindMatching("099NONE", {}, differs, "RADIO", ids_));
  EXPECT_EQ(differs, 1);
}

// CURRENT has the ids 1 and 1, the item 2 and 1, so their stored FIG files begin with 011 and 021.
// Names beginning with 031 belong to neither.
class Planning : public StoredMaps {
 protected:
  Planning() {
    item_.SetId(2);
    item_.SetProfileId(1);
    current_.SetId(1);
    current_.SetProfileId(1);
    current_.GetFigFileList() = {Fig("CUR", true), Fig("OLD1")};
  }
  CSchedulerData item_, overflow_;
  CConfiguration current_;
  // Filled beforehand to show that planning replaces the list, even when nothing has to be
  // deleted.
  std::vector<std::string> deletes_{"stale"};
};

TEST_F(Planning, TheOldestUnprotectedFigFileMakesRoom) {
  AddAt(ff_, "011CUR", 10);
  AddAt(ff_, "021ITEM", 20);
  AddAt(ff_, "011OLD1", 100);
  AddAt(ff_, "031OLD2", 50);
  // Four entries are stored and ITEM is one of them, so NEW1 and NEW2 make six for five places:
  // one must go. 011CUR (10) and 021ITEM (20) are older but in use, which leaves 031OLD2 (50)
  // before 011OLD1 (100).
  item_.GetFigFiles() = {Fig("ITEM"), Fig("NEW1"), Fig("NEW2")};
  EXPECT_EQ(ff_.PlanReconfiguration(item_, deletes_, ids_, current_, overflow_), 1);
  EXPECT_EQ(deletes_, (std::vector<std::string>{"031OLD2"}));
  EXPECT_EQ(item_.GetFigFiles().size(), 3u);
  EXPECT_TRUE(overflow_.GetFigFiles().empty());
}

TEST_F(Planning, WhatBelongsToCurrentsBroadcastIsNeverMadeRoomWith) {
  // the oldest entries are CURRENT's: a static FIG file on air and a conditional one that
  // its condition keeps off; the FIG files CURRENT does not broadcast make the room
  current_.GetFigFileList() = {Fig("STAT", true), Conditional("CONDOFF", true, false), Fig("SPARE"),
                               Conditional("STRAY", false, true)};
  // The map is full with four entries and the item brings two new files, so two must go. STRAY has
  // its condition on but is not selected, so it is not protected; CONDOFF is selected and stays
  // although it is off.
  ff_.SetCapacity(4);
  AddAt(ff_, "011STAT", 10);
  AddAt(ff_, "011CONDOFF", 20);
  AddAt(ff_, "011SPARE", 30);
  AddAt(ff_, "011STRAY", 40);
  item_.GetFigFiles() = {Fig("N1"), Fig("N2")};
  EXPECT_EQ(ff_.PlanReconfiguration(item_, deletes_, ids_, current_, overflow_), 2);
  EXPECT_EQ(deletes_, (std::vector<std::string>{"011SPARE", "011STRAY"}));
}

TEST_F(Planning, NothingToDoWhenThereIsRoom) {
  AddAt(ff_, "011OLD1", 100);
  // One stored and two new make three of five places.
  item_.GetFigFiles() = {Fig("A"), Fig("B")};
  EXPECT_EQ(ff_.PlanReconfiguration(item_, deletes_, ids_, current_, overflow_), 0);
  EXPECT_TRUE(deletes_.empty());
}

TEST_F(Planning, EqualTimesDeleteTheFirstInMapOrder) {
  ff_.SetCapacity(3);
  AddAt(ff_, "031B", 70);
  AddAt(ff_, "031A", 70);
  AddAt(ff_, "031C", 90);
  // Three stored and two new need five places where there are three. 031B and 031A share the time
  // 70 and go in the order they were added, not by name; 031C (90) stays.
  item_.GetFigFiles() = {Fig("N1"), Fig("N2")};
  EXPECT_EQ(ff_.PlanReconfiguration(item_, deletes_, ids_, current_, overflow_), 2);
  EXPECT_EQ(deletes_, (std::vector<std::string>{"031B", "031A"}));
}

TEST_F(Planning, WhenEverythingIsProtectedTheItemGivesUpItsLastFigFiles) {
  ff_.SetCapacity(2);
  AddAt(ff_, "011CUR", 10);
  AddAt(ff_, "021ITEM", 20);
  item_.GetFigFiles() = {Fig("ITEM"), Fig("A"), Fig("B")};
  overflow_.GetFigFiles() = {Fig("Z")};
  // The result counts the deletions, so it is 0 here although A and B did not fit.
  EXPECT_EQ(ff_.PlanReconfiguration(item_, deletes_, ids_, current_, overflow_), 0);
  EXPECT_TRUE(deletes_.empty());
  ASSERT_EQ(item_.GetFigFiles().size(), 1u);
  EXPECT_EQ(item_.GetFigFiles()[0].GetName(), "ITEM");
  std::vector<std::string> moved;
  for (const auto& f : overflow_.GetFigFiles()) moved.push_back(f.GetName());
  // The files moved over stand before those already waiting, in the item's own order.
  EXPECT_EQ(moved, (std::vector<std::string>{"A", "B", "Z"}));
}

// A FIG file of the item that is stored already takes no new room: the one that would
// take it waits, even when it stands before the stored one in the item's list.
TEST_F(Planning, TheFigFileThatWaitsIsOneThatWouldTakeNewRoom) {
  ff_.SetCapacity(2);
  AddAt(ff_, "011CUR", 10);
  AddAt(ff_, "021A", 20);
  // Moving the last file, A, would gain nothing: 021A is in the map already, and B would still be
  // the third name for two places.
  item_.GetFigFiles() = {Fig("B"), Fig("A")};
  EXPECT_EQ(ff_.PlanReconfiguration(item_, deletes_, ids_, current_, overflow_), 0);
  ASSERT_EQ(item_.GetFigFiles().size(), 1u);
  EXPECT_EQ(item_.GetFigFiles()[0].GetName(), "A") << "stored already, it goes on air with the item";
  ASSERT_EQ(overflow_.GetFigFiles().size(), 1u);
  EXPECT_EQ(overflow_.GetFigFiles()[0].GetName(), "B");
}

TEST_F(StoredMaps, MapFilesByteForByte) {
  Write("FFMAP.BIN", kFFMapFile);
  Write("MCIMAP.BIN", kMCIMapFile);
  ASSERT_TRUE(ff_.Load(Folder()));
  ASSERT_TRUE(mci_.Load(Folder()));
  EXPECT_EQ(ff_.GetCapacity(), 4);
  EXPECT_EQ(ff_.GetEntries(), (std::vector<CFFMapEntry>{{"123NEWS", 1000}, {"124FF", 0x01020304}}));
  EXPECT_EQ(mci_.GetCapacity(), 3);
  EXPECT_EQ(mci_.GetEntries(), (std::vector<CMCIMapEntry>{{"", "123NEWS", {"123FF", "124FF"}, 2000}}));

  // Removed so that the comparison below sees what Save wrote and not the bytes put there by
  // Write.
  std::filesystem::remove(folder_ / "FFMAP.BIN");
  std::filesystem::remove(folder_ / "MCIMAP.BIN");
  ASSERT_TRUE(ff_.Save(Folder()));
  ASSERT_TRUE(mci_.Save(Folder()));
  EXPECT_EQ(ReadWholeFile(folder_ / "FFMAP.BIN"), kFFMapFile);
  EXPECT_EQ(ReadWholeFile(folder_ / "MCIMAP.BIN"), kMCIMapFile);
  // nothing but the two files is left behind
  int files = 0;
  // A temporary file left over from saving would be counted too and make three.
  for (const auto& e : std::filesystem::directory_iterator(folder_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);
  EXPECT_FALSE(ff_.Save(Folder() + "missing/"));
}

TEST_F(StoredMaps, ACapacityWrittenIsACapacityRead) {
  ff_.SetCapacity(4);
  ASSERT_TRUE(ff_.Save(Folder()));
  CFFMap loaded;
  // A new map starts with 5, so the 4 must have come from the file.
  ASSERT_TRUE(loaded.Load(Folder()));
  EXPECT_EQ(loaded.GetCapacity(), 4);
}

TEST_F(StoredMaps, DamagedMapFilesLeaveTheMapsAsTheyWere) {
  // A name that neither file holds, so entries taken over from a damaged file would show. The
  // capacity 4 in the FF file differs from the map's 5 for the same reason.
  ff_.Add("011KEEP");
  mci_.Add("011KEEP");
  const auto ffBefore = ff_.GetEntries();
  const auto mciBefore = mci_.GetEntries();
  auto checkFF = [&](const std::string& bytes, const std::string& what) {
    Write("FFMAP.BIN", bytes);
    EXPECT_FALSE(ff_.Load(Folder())) << what;
    EXPECT_EQ(ff_.GetEntries(), ffBefore) << what;
    EXPECT_EQ(ff_.GetCapacity(), 5) << what;
  };
  auto checkMCI = [&](const std::string& bytes, const std::string& what) {
    Write("MCIMAP.BIN", bytes);
    EXPECT_FALSE(mci_.Load(Folder())) << what;
    EXPECT_EQ(mci_.GetEntries(), mciBefore) << what;
    EXPECT_EQ(mci_.GetCapacity(), 3) << what;
  };
  // Works on its own copy of the bytes and overwrites in place, so the length of the file stays
  // the same.
  auto patched = [](std::string bytes, size_t at, std::initializer_list<int> with) {
    for (int b : with) bytes[at++] = static_cast<char>(b);
    return bytes;
  };
  // every truncation, from an empty file to one byte short
  for (size_t n = 0; n < kFFMapFile.size(); ++n) checkFF(kFFMapFile.substr(0, n), "truncated to " + std::to_string(n));
  for (size_t n = 0; n < kMCIMapFile.size(); ++n)
    checkMCI(kMCIMapFile.substr(0, n), "truncated to " + std::to_string(n));
  struct Damage {
    size_t at;
    // The list does not own its bytes. The array behind it lives as long as the table, because the
    // table is filled in place with braces.
    std::initializer_list<int> bytes;
    const char* what;
  };
  // These offsets fit both files, whose headers are laid out alike. At 16 stands the first string
  // length of an entry: 7 for 123NEWS in the FF file, 0 for the empty spare text in the MCI file.
  const Damage both[] = {
      {8, {0xFF, 0xFF, 0, 0}, "count too large"},
      {8, {0xFF, 0xFF, 0xFF, 0xFF}, "negative count"},
      {4, {0xFF, 0xFF, 0xFF, 0xFF}, "negative capacity"},
      {12, {2}, "unknown entry version"},
      {16, {0xFF, 0xFF, 0xFF}, "a string longer than the file"},
  };
  for (const Damage& d : both) {
    checkFF(patched(kFFMapFile, d.at, d.bytes), d.what);
    checkMCI(patched(kMCIMapFile, d.at, d.bytes), d.what);
  }
  // Added as a char: the string literal "\0" would append nothing.
  checkFF(kFFMapFile + '\0', "a byte after the last entry");
  checkMCI(kMCIMapFile + '\0', "a byte after the last entry");
  // Bytes 29 and 30 hold the number of FIG file names, 2 in the intact file.
  checkMCI(patched(kMCIMapFile, 29, {0xFF, 0xFF}), "a FIG file list longer than the file");

  // a file of another version is not read, and not refused
  CFFMap other;
  // Byte 0 belongs to the file's version, unlike byte 12, which is the version of an entry and
  // makes the load fail. The missing file below is a failure as well.
  Write("FFMAP.BIN", patched(kFFMapFile, 0, {2}));
  EXPECT_TRUE(other.Load(Folder()));
  EXPECT_TRUE(other.GetEntries().empty());
  std::filesystem::remove(folder_ / "FFMAP.BIN");
  EXPECT_FALSE(other.Load(Folder()));
}

}  // namespace
}  // namespace vyd::mainprogram
