// The id manager: profile and configuration ids, stored names, the limits of the name
// prefix, IDMAP.BIN, and the upkeep from the maps of stored names.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Files.h"
#include "mainprogram/config/CfgIdMng.h"
#include "mainprogram/config/FFMap.h"
#include "mainprogram/config/MCIMap.h"
#include "mainprogram/config/tests/TestSupport.h"
#include "platform/Archive.h"

namespace vyd::mainprogram {
namespace {

using testing::RecordingProtocol;

// Every test gets its own manager, recording log and folder, so ids start from an empty table and
// an IDMAP.BIN written by one test is not met by another.
class IdManager : public ::testing::Test {
 protected:
  IdManager() : ids_(&protocol_) {
    // The test's name can be taken here because gtest builds the fixture while that test is
    // current; outside a running test current_test_info() is null.
    folder_ = std::filesystem::path(ProgramFolder()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
  }
  std::string Folder() const { return folder_.string() + "/"; }
  // Besides collecting the texts this checks category and padded source of the records, so a test
  // that calls it also fails on a log line of another kind.
  std::vector<std::string> ErrLines() {
    std::vector<std::string> lines;
    for (const auto& r : protocol_.Records()) {
      EXPECT_EQ(r.category, "ERR");
      EXPECT_EQ(r.source, "MK       ");
      lines.push_back(r.text);
    }
    return lines;
  }

  // The recorder has to be declared before the manager: members are built in this order, and the
  // manager is given the recorder's address.
  RecordingProtocol protocol_;
  CfgIdMng ids_;
  std::filesystem::path folder_;
};

TEST_F(IdManager, ProfilesGetTheSmallestFreeId) {
  // Blanks around a name do not count, so both spellings of RADIO share id 1.
  EXPECT_EQ(ids_.GetProfileIdOf(" RADIO "), 1);
  EXPECT_EQ(ids_.GetProfileIdOf("RADIO"), 1);
  EXPECT_EQ(ids_.GetProfileIdOf("TV"), 2);
  ASSERT_NE(ids_.FindOrAddProfile("FIXED", false, 7), nullptr);
  EXPECT_EQ(ids_.GetProfileIdOf("FIXED"), 7);
  // With 1, 2 and 7 taken the answer is 3, not 8: profile ids fill the gap below an id that was
  // asked for explicitly.
  EXPECT_EQ(ids_.NextFreeProfileId(), 3);
  EXPECT_EQ(ids_.GetProfileNameById(2), "TV");
  EXPECT_EQ(ids_.GetProfileNameById(9), "");
}

TEST_F(IdManager, NextFreeConfigurationIds) {
  EXPECT_EQ(ids_.NextFreeId(), 1);
  ids_.AddEntry("A", "P", 3, 1, false);
  ids_.AddEntry("B", "P", 7, 1, false);
  // Configuration ids first go on after the highest one: with 3 and 7 taken the next is 8, though
  // 1 is free.
  EXPECT_EQ(ids_.NextFreeId(), 8);
  for (uint16_t id = 1; id <= 145; ++id) ids_.AddEntry("N" + std::to_string(id), "P", id, 1, true);
  ids_.AddEntry("C", "P", 150, 1, false);
  // Ids 1 to 145 and 150 are taken. Highest plus one would be 151, but with ids this high the
  // smallest gap, 146, is handed out instead.
  EXPECT_EQ(ids_.NextFreeId(), 146);
}

TEST_F(IdManager, AnEntryOfANameIsFoundAgainNotAddedAgain) {
  CfgIdEntry* first = ids_.FindOrAddEntry("NEWS", "RADIO");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Id, 1);
  EXPECT_EQ(first->ProfileId, 1);
  // The same pointer comes back for other case and outer blanks, so the lookup ignores both.
  EXPECT_EQ(ids_.FindOrAddEntry(" news ", "RADIO"), first);
  EXPECT_EQ(ids_.GetProfileId("NEWS", " RADIO "), 1);
  // Despite the method's name the result is the id of the configuration entry: SPORT gets 2
  // although its profile RADIO has id 1. An unknown name is added on the way.
  EXPECT_EQ(ids_.GetProfileId("SPORT", "RADIO"), 2);
  EXPECT_EQ(ids_.GetProfileId("NEWS", "TV"), 3);
  EXPECT_EQ(ids_.GetEntries().size(), 3u);
  // A stored name is two hex digits of the entry's id, one hex digit of the profile's id, then the
  // name: entry 3 in profile 2 gives "032NEWS".
  EXPECT_EQ(ids_.MakeIdName("NEWS", "RADIO"), "011NEWS");
  EXPECT_EQ(ids_.MakeIdName("NEWS", "TV"), "032NEWS");
  EXPECT_EQ(ids_.GetEntries().size(), 3u);
}

TEST_F(IdManager, AddEntryReturnsWhatMatches) {
  CfgIdEntry* a = ids_.AddEntry("A", "P", 5, 1, false);
  EXPECT_EQ(ids_.AddEntry("a", "P", 5, 1, false), a);     // same names and ids
  // With false as the last argument equal ids are enough for a match, whatever the name; with true
  // the name has to match too.
  EXPECT_EQ(ids_.AddEntry("OTHER", "P", 5, 1, false), a);  // same ids
  EXPECT_EQ(ids_.AddEntry("A", "P", 5, 1, true), a);
  CfgIdEntry* b = ids_.AddEntry("OTHER", "P", 5, 1, true);  // by ids, another name: new
  EXPECT_NE(b, a);
  CfgIdEntry* c = ids_.AddEntry("X", "", 9, 4, false);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(ids_.FindOrAddProfile("DMProfile4", false), nullptr);
  EXPECT_EQ(ids_.GetEntries().size(), 3u);
}

TEST_F(IdManager, NamingHelpers) {
  EXPECT_EQ(ids_.FormatIdName(0x1a, "NEWS", 2), "1a2NEWS");
  // The name is cut to 13 characters, so that with the three of the prefix a stored name has at
  // most 16.
  EXPECT_EQ(ids_.FormatIdName(0x1a, "ABCDEFGHIJKLMNOPQ", 2), "1a2ABCDEFGHIJKLM");
  EXPECT_EQ(ids_.MakeIdNameOrUnknown("NEWS", "FF1", "", false), "??????");
  EXPECT_EQ(ids_.MakeIdNameOrUnknown("", "FF1", "RADIO", false), "??????");
  EXPECT_EQ(ids_.MakeIdNameOrUnknown("NEWS", "FF1", "RADIO", true), "???FF1");
  EXPECT_TRUE(ids_.GetEntries().empty());
  // With false the entry for NEWS is made. The prefix comes from the configuration, the text after
  // it from the second argument.
  EXPECT_EQ(ids_.MakeIdNameOrUnknown("NEWS", "FF1", "RADIO", false), "011FF1");
  EXPECT_EQ(ids_.MakeIdNameOrUnknown("NEWS", "FF2", "RADIO", true), "011FF2");
  EXPECT_EQ(ids_.MakeIdNameForIds("NEWS", "RADIO", 1, 1), "011NEWS");
  // No entry has ids 9 and 1, so SPORT gets a new one with the next free id 2; the 9 passed in is
  // not used.
  EXPECT_EQ(ids_.MakeIdNameForIds("SPORT", "RADIO", 9, 1), "021SPORT");

  EXPECT_EQ(ids_.GetNameOfIds(1, 1), "NEWS");
  EXPECT_EQ(ids_.GetNameOfIds(1, 9), "???");
  EXPECT_EQ(CfgIdMng::GetIdPrefix("011NEWS"), "011");
  EXPECT_EQ(CfgIdMng::GetIdPrefix("011"), "011");
  EXPECT_EQ(CfgIdMng::StripIdPrefix("011NEWS"), "NEWS");
  EXPECT_EQ(CfgIdMng::StripIdPrefix("01"), "01");
  EXPECT_TRUE(ErrLines().empty());
}

TEST_F(IdManager, NamesOfStoredNames) {
  // Eleven profiles are needed to reach id 11, the first id but one whose hex digit is a letter:
  // 11 is written "b".
  for (int i = 1; i <= 11; ++i) ids_.GetProfileIdOf("P" + std::to_string(i));
  ids_.AddEntry("NEWS", "P11", 0x20, 11, false);
  EXPECT_EQ(ids_.GetProfileOfIdName("20bNEWS"), "P11");
  EXPECT_EQ(ids_.GetProfileOfIdName("20cNEWS"), "???");
  EXPECT_EQ(ids_.GetProfileOfIdName("200NEWS"), "???");
  // A bare prefix without a name behind it does not count as a stored name.
  EXPECT_EQ(ids_.GetProfileOfIdName("20b"), "???");

  std::string name = "x", profile = "y";
  EXPECT_TRUE(ids_.CheckIdName(" 20bNEWS ", name, profile));
  EXPECT_EQ(name, "NEWS");
  EXPECT_EQ(profile, "P11");
  // The profile is filled in even though the result is false, so callers must not read a set
  // profile as success.
  EXPECT_FALSE(ids_.CheckIdName("21bNEWS", name, profile));  // profile but no entry
  EXPECT_EQ(profile, "P11");
  EXPECT_FALSE(ids_.CheckIdName("20cNEWS", name, profile));  // neither
  EXPECT_FALSE(ids_.CheckIdName("20b", name, profile));

  uint16_t id = 0, profileId = 0;
  // Digits that are not hex do not make the parse fail: "zz" is read as id 0 and the result is
  // still true. Callers have to look at the id as well.
  EXPECT_TRUE(CfgIdMng::ParseIdPrefix("zzbNAME", id, profileId));
  EXPECT_EQ(id, 0);
  EXPECT_EQ(profileId, 11);
  // When the text is too short both outputs are set to kNoId, so values of an earlier call do not
  // linger.
  EXPECT_FALSE(CfgIdMng::ParseIdPrefix("20b", id, profileId));
  EXPECT_EQ(id, CfgIdMng::kNoId);
  EXPECT_EQ(profileId, CfgIdMng::kNoId);

  ids_.RemoveIdName(" 20bNEWS");
  EXPECT_EQ(ids_.FindEntryByIds(0x20, 11), nullptr);
}

TEST_F(IdManager, ASixteenthProfileIsRefused) {
  // The profile has one hex digit in the prefix, which leaves the ids 1 to 15.
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(ids_.GetProfileIdOf("P" + std::to_string(i)), i);
  EXPECT_EQ(ids_.GetProfileIdOf("P16"), CfgIdMng::kNoId);
  EXPECT_EQ(ids_.FindOrAddProfile("P17", false, 16), nullptr);
  EXPECT_EQ(ids_.FindOrAddEntry("NEWS", "P16"), nullptr);
  EXPECT_EQ(ids_.GetProfileId("NEWS", "P16"), CfgIdMng::kNoId);
  EXPECT_EQ(ids_.MakeIdName("NEWS", "P16"), "");
  EXPECT_EQ(ids_.GetProfiles().size(), 15u);
  const auto lines = ErrLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("P16"), std::string::npos);
  // the known profiles go on working
  EXPECT_EQ(ids_.MakeIdName("NEWS", "P15"), "01fNEWS");
}

TEST_F(IdManager, AnIdAbove255IsRefused) {
  for (uint16_t id = 1; id <= 255; ++id) ASSERT_NE(ids_.AddEntry("N" + std::to_string(id), "P", id, 1, true), nullptr);
  // NextFreeId itself reports 256 without an error; it is the adding and formatting methods that
  // refuse what two hex digits cannot hold.
  EXPECT_EQ(ids_.NextFreeId(), 256);
  EXPECT_EQ(ids_.FindOrAddEntry("ONE MORE", "P"), nullptr);
  EXPECT_EQ(ids_.MakeIdName("ONE MORE", "P"), "");
  EXPECT_EQ(ids_.AddEntry("X", "P", 256, 1, false), nullptr);
  EXPECT_EQ(ids_.AddEntry("X", "P", 1, 16, false), nullptr);
  EXPECT_EQ(ids_.FormatIdName(0x100, "X", 1), "");
  EXPECT_EQ(ids_.FormatIdName(1, "X", 0xFFFF), "");
  EXPECT_EQ(ids_.GetEntries().size(), 255u);
  // One line for each of the six refused calls above, the two lookups of "ONE MORE" included.
  EXPECT_EQ(ErrLines().size(), 6u);
  // a freed id is handed out again
  ids_.RemoveIdName("641N100");
  // Hex 64 is 100, the id that N100 gave back and now the only gap.
  EXPECT_EQ(ids_.MakeIdName("ONE MORE", "P"), "641ONE MORE");
}

TEST_F(IdManager, IdMapFileRoundTrip) {
  // 300 characters do not fit a one-byte length, which brings the longer form of the length into
  // the file.
  const std::string longName(300, 'L');
  ids_.FindOrAddProfile("RADIO", true);
  ids_.FindOrAddProfile(longName, false, 5);
  ids_.FindOrAddEntry("NEWS", "RADIO");
  ASSERT_TRUE(ids_.Save(Folder()));
  auto bytes = ReadWholeFile(folder_ / "IDMAP.BIN");
  ASSERT_TRUE(bytes);
  // Layout: a four-byte count, then for each profile a two-byte id and the name behind its length,
  // low byte first. The long name has FF and then 2C 01, which is 300. The explicit size is needed
  // because the text contains NUL bytes.
  std::string expected("\x02\x00\x00\x00" "\x01\x00" "\x05" "RADIO" "\x05\x00" "\xFF\x2C\x01", 4 + 2 + 1 + 5 + 2 + 3);
  expected += longName;
  EXPECT_EQ(*bytes, expected);

  CfgIdMng loaded;
  loaded.FindOrAddProfile("OLD", true);
  loaded.AddEntry("KEEP", "OLD", 9, 1, false);
  ASSERT_TRUE(loaded.Load(Folder()));
  EXPECT_EQ(loaded.GetProfiles(), ids_.GetProfiles());
  EXPECT_EQ(loaded.GetEntries().size(), 1u);  // the entries are not touched
}

TEST_F(IdManager, DamagedIdMapFilesLeaveTheTableAsItWas) {
  // One valid record of nine bytes: count 1, id 3 and "TV" behind its length byte. The damaged
  // variants are cut from it or built around it.
  platform::ArchiveWriter good;
  good.WriteU32(1);
  good.WriteU16(3);
  good.WriteString("TV");
  const std::string base = good.Text();
  auto withCount = [](uint32_t n) {
    platform::ArchiveWriter w;
    w.WriteU32(n);
    return w.Text();
  };
  const std::string damaged[] = {
      base.substr(0, base.size() - 1),            // truncated inside the name
      base.substr(0, 5),                           // truncated inside the id
      base + "x",                                  // a byte after the last record
      withCount(0x40000000) + base.substr(4),      // a count beyond the bytes
      withCount(1) + std::string("\x10\x00\x00", 3),  // an id that does not fit the prefix
      "",
  };
  ids_.FindOrAddProfile("RADIO", true);
  const auto before = ids_.GetProfiles();
  // Load has to read the whole file before it replaces the table; taking over records as they come
  // would leave half of a damaged file behind.
  for (const std::string& bytes : damaged) {
    ASSERT_TRUE(AtomicReplaceFile(folder_ / "IDMAP.BIN", bytes));
    EXPECT_FALSE(ids_.Load(Folder())) << bytes.size();
    EXPECT_EQ(ids_.GetProfiles(), before);
  }
  // The undamaged bytes load and replace RADIO, which shows that the refusals above came from the
  // damage.
  ASSERT_TRUE(AtomicReplaceFile(folder_ / "IDMAP.BIN", base));
  ASSERT_TRUE(ids_.Load(Folder()));
  EXPECT_EQ(ids_.GetProfiles(), (std::list<ProfileIdEntry>{{3, "TV"}}));
  std::filesystem::remove(folder_ / "IDMAP.BIN");
  EXPECT_FALSE(ids_.Load(Folder()));
}

TEST_F(IdManager, UpkeepFromTheMaps) {
  CMCIMap mci;
  CFFMap ff;
  ids_.GetProfileIdOf("RADIO");
  ids_.GetProfileIdOf("TV");
  ids_.FindOrAddEntry("NEWS", "RADIO");
  // Both maps are empty, so no stored name uses a profile or an entry and everything goes.
  ids_.RemoveUnused(mci, ff);
  EXPECT_TRUE(ids_.GetProfiles().empty());
  EXPECT_TRUE(ids_.GetEntries().empty());

  // the multiplexer reports names of profiles this program has not seen
  mci.SetCapacity(10);
  ff.SetCapacity(10);
  mci.Add("123NEWS");
  mci.Add("054SPORT");
  // Neither this nor ZZ3FOREIGN leads to an entry: one has no name after the prefix, the other no
  // hex id.
  mci.Add("xyz");
  mci.Add("ZZ3FOREIGN");
  ff.Add("124FF");
  ff.Add("993ONLYFIG");
  // Profile 3 is known by name before the rebuild and keeps it; profile 4 is met only in stored
  // names and gets the made-up name DProfile4.
  ids_.FindOrAddProfile("RADIO", false, 3);
  // The expected entries below are written profile id first, then configuration id: "123NEWS"
  // becomes {3, 0x12, "NEWS"}.
  ids_.RebuildFromMaps(mci, ff);
  EXPECT_EQ(ids_.GetProfiles(), (std::list<ProfileIdEntry>{{3, "RADIO"}, {4, "DProfile4"}}));
  // FIG files whose ids no configuration has get FIG-file-only entries "X"
  EXPECT_EQ(ids_.GetEntries(),
            (std::list<CfgIdEntry>{{3, 0x12, "NEWS"}, {4, 0x05, "SPORT"}, {4, 0x12, "X"}, {3, 0x99, "X"}}));

  // the upkeep keeps what a stored name uses
  mci.Remove("054SPORT");
  // SPORT's entry goes, but profile 4 stays because "124FF" in the FIG file map still names it; it
  // goes once that name is removed too.
  ids_.RemoveUnused(mci, ff);
  EXPECT_EQ(ids_.GetProfiles(), (std::list<ProfileIdEntry>{{3, "RADIO"}, {4, "DProfile4"}}));
  EXPECT_EQ(ids_.GetEntries(), (std::list<CfgIdEntry>{{3, 0x12, "NEWS"}, {4, 0x12, "X"}, {3, 0x99, "X"}}));
  ff.Remove("124FF");
  ids_.RemoveUnused(mci, ff);
  EXPECT_EQ(ids_.GetProfiles(), (std::list<ProfileIdEntry>{{3, "RADIO"}}));
  EXPECT_EQ(ids_.GetEntries(), (std::list<CfgIdEntry>{{3, 0x12, "NEWS"}, {3, 0x99, "X"}}));
}

TEST_F(IdManager, DebugTracesOnlyWithTheSwitch) {
  std::vector<std::string> traces;
  SetDebugTrace([&](const std::string& t) { traces.push_back(t); });
  CMCIMap mci;
  CFFMap ff;
  ids_.GetProfileIdOf("RADIO");
  // This removes RADIO with the switch off and must leave no trace; the same removal is repeated
  // below with the switch on.
  ids_.RemoveUnused(mci, ff);
  EXPECT_TRUE(traces.empty());
  SetDebugSwitch(true);
  ids_.GetProfileIdOf("RADIO");
  ids_.FindOrAddEntry("NEWS", "RADIO");
  ids_.RemoveUnused(mci, ff);
  mci.Add("015X");
  ids_.RebuildFromMaps(mci, ff);
  SetDebugSwitch(false);
  // The trace function refers to the local vector, so it has to be taken out before the test
  // returns.
  SetDebugTrace(nullptr);
  EXPECT_EQ(traces, (std::vector<std::string>{"CfgIdMng: remove profile RADIO\n", "CfgIdMng: remove mci 011\n",
                                              "CfgIdMng: Profile found : DProfile5 5\n"}));
}

}  // namespace
}  // namespace vyd::mainprogram
