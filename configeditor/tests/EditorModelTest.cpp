// The editor's bookkeeping: the free-id pools with their groups and lists, the packet
// addresses of packet-mode streams, and the country table of the settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configeditor/EditorModel.h"
#include "configeditor/tests/FakeControls.h"
#include "platform/Folders.h"

namespace vyd::configeditor {
namespace {

using testing::FakeComboList;
using testing::FakePicture;

// The bytes go out in binary mode, so the \r\n line ends in the test strings reach the disk
// unchanged. The temporary stream closes at the end of the statement, so the file is complete
// before a model reads it. A subfolder in the name has to exist already, as the stream does not
// create folders.
void WriteStationFile(const std::string& name, const std::string& content) {
  std::ofstream(platform::StationFolder() / name, std::ios::binary) << content;
}

// Pools that were never loaded answer -1, while the component pool is full from the start with the
// ids 0 to 9999.
TEST(EditorModelPools, EmptyPoolsAndTheComponentIds) {
  CEditorModel model;
  EXPECT_EQ(model.TakeFreeId("SubChId"), -1);
  EXPECT_EQ(model.CountFreeIds("SubChId"), 0u);
  EXPECT_EQ(model.TakeFreeId("PSId"), -1);
  EXPECT_EQ(model.TakeFreeId("DSId"), -1);
  EXPECT_EQ(model.TakeFreeCompId(), 0);
  EXPECT_EQ(model.TakeFreeCompId(), 1);
  // Taking the top id out by hand shows that a reservation and TakeFreeCompId work on the same
  // pool: the loop below then ends at 9998.
  EXPECT_TRUE(model.ReserveId("CompId", 9999));
  EXPECT_FALSE(model.ReserveId("CompId", 9999));
  for (int i = 2; i < 9999; ++i) ASSERT_EQ(model.TakeFreeCompId(), i);
  // An exhausted component pool answers 0xFFFF, not the -1 of TakeFreeId. Callers must check for
  // the value that belongs to the method they use.
  EXPECT_EQ(model.TakeFreeCompId(), 0xFFFF);
  model.ReleaseId("CompId", 17);
  EXPECT_EQ(model.TakeFreeCompId(), 17);
}

TEST(EditorModelPools, SetFreeIdsReplacesPlainPoolsAndAddsToGroupedOnes) {
  CEditorModel model;
  model.SetFreeIds("SubChId", {1, 2, 3}, 3);
  // The second call drops 1, 2 and 3. 0x105 is cut to 5, which is in the list already, so three
  // inputs leave the two ids 5 and 7.
  model.SetFreeIds("SubChId", {7, 5, 0x105}, 3);  // low 8 bits
  EXPECT_EQ(model.FreeIds("SubChId"), (std::vector<uint32_t>{5, 7}));
  // With a count of 1 just 0x12345 is read and cut to 0x2345; the 3 behind it is ignored.
  model.SetFreeIds("SCId", {0x12345, 3}, 1);  // the count limits, low 16 bits
  EXPECT_EQ(model.FreeIds("SCId"), (std::vector<uint32_t>{0x2345}));
  model.SetFreeIds("PSId", {0xD001, 0xD002}, 2);
  // 0xD002 is in the pool already and is kept once, so two calls with two ids each give three. The
  // ids come back by country digit, which puts 0x1003 before the D group.
  model.SetFreeIds("PSId", {0xD002, 0x1003}, 2);
  EXPECT_EQ(model.FreeIds("PSId"), (std::vector<uint32_t>{0x1003, 0xD001, 0xD002}));
  EXPECT_EQ(model.CountFreeIds("PSId"), 3u);
  // The component pool is not loaded this way; other kinds do nothing.
  model.SetFreeIds("CompId", {1}, 1);
  // The lower-case kind matches no pool, so the 9 must not show up under SubChId below.
  model.SetFreeIds("subchid", {9}, 1);
  EXPECT_EQ(model.FreeIds("CompId").size(), 10000u);
  EXPECT_EQ(model.FreeIds("SubChId"), (std::vector<uint32_t>{5, 7}));
}

TEST(EditorModelPools, KindsAreComparedExactly) {
  CEditorModel model;
  model.SetFreeIds("FIDCId", {4}, 1);
  FakeComboList list;
  // The old entry proves that a fill call clears the list even when it does not know the kind.
  list.AddString("old");
  for (const char* kind : {"fidcid", "FIDCID", "Foo", ""}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(model.TakeFreeId(kind), -1);
    EXPECT_FALSE(model.ReserveId(kind, 4));
    // Releasing 5 under an unknown kind must add it nowhere; the check after the loop finds the 4
    // alone.
    model.ReleaseId(kind, 5);
    EXPECT_EQ(model.CountFreeIds(kind), 0u);
    model.FillIdCombo(list, kind, 10);
    EXPECT_EQ(list.GetCount(), 0);
    model.FillEccCombo(list, kind);
    EXPECT_EQ(list.GetCount(), 0);
    model.FillCountryCombo(list, "E0", kind);
    EXPECT_EQ(list.GetCount(), 0);
  }
  EXPECT_EQ(model.FreeIds("FIDCId"), (std::vector<uint32_t>{4}));
  // CountFreeIds knows neither the component nor the SPID pool.
  model.SetFreeIds("SPID", {1, 2}, 2);
  EXPECT_EQ(model.CountFreeIds("SPID"), 0u);
  EXPECT_EQ(model.CountFreeIds("CompId"), 0u);
}

// The steps run in order on one model, so each result depends on the reservations and releases
// before it. A reservation succeeds once for a free id; a release gives no result and is judged by
// the pools at the end.
TEST(EditorModelPools, ReserveAndReleaseKeepTheGroups) {
  struct Step {
    const char* kind;
    bool reserve;  // else release
    uint32_t id;
    bool result;   // of a reservation
  };
  CEditorModel model;
  model.SetFreeIds("PSId", {0xD001, 0xD002, 0x1003}, 3);
  // Ids with the top bit set do not fit a signed 32-bit value, and a braced list refuses such a
  // narrowing. The cast keeps the bits, so 0xE1C0A001 still means ECC E1, country C and the rest
  // 0A001.
  model.SetFreeIds("DSId", {static_cast<int32_t>(0xE1C0A001u), static_cast<int32_t>(0xE0D00005u)}, 2);
  model.SetFreeIds("SubChId", {1, 2}, 2);
  // ReserveId does not cut ids as SetFreeIds does: 0x101 is refused although its low byte 1 is
  // free, and 1 itself can still be reserved afterwards. 0xE001 fails because there is no group E.
  // Reserving 0xE1C0A001 empties the group E1/C, and releasing 0xE1C0A002 has to build it again.
  const Step steps[] = {
      {"PSId", true, 0xD001, true},  {"PSId", true, 0xD001, false}, {"PSId", true, 0xE001, false},
      {"PSId", true, 0x10000, false}, {"SubChId", true, 0x101, false}, {"SubChId", true, 1, true},
      {"DSId", true, 0xE1C0A001u, true}, {"DSId", true, 0xE1C0A001u, false}, {"DSId", false, 0xE1C0A002u, false},
      {"PSId", false, 0xD005, false}, {"PSId", false, 0xD005, false},  // already free: nothing changes
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.kind) + " " + std::to_string(s.id));
    if (s.reserve)
      EXPECT_EQ(model.ReserveId(s.kind, s.id), s.result);
    else
      model.ReleaseId(s.kind, s.id);
  }
  // 0xD001 is gone, and 0xD005 is there once although it was released twice.
  EXPECT_EQ(model.FreeIds("PSId"), (std::vector<uint32_t>{0x1003, 0xD002, 0xD005}));
  EXPECT_EQ(model.FreeIds("DSId"), (std::vector<uint32_t>{0xE0D00005u, 0xE1C0A002u}));
  EXPECT_EQ(model.FreeIds("SubChId"), (std::vector<uint32_t>{2}));
}

TEST(EditorModelPools, TheLastIdOfACountryTakesItsGroupAlong) {
  CEditorModel model;
  model.SetFreeIds("PSId", {0xD001, 0x1003}, 2);
  FakeComboList list;
  // PSId groups have no ECC, so the ECC text is empty. The country is the top hex digit of the id,
  // 0xD001 giving D, and the item data holds the character code of that digit, not its value.
  model.FillCountryCombo(list, "", "PSId");
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"1", "D"}));
  EXPECT_EQ(list.Data(), (std::vector<intptr_t>{'1', 'D'}));
  ASSERT_TRUE(model.ReserveId("PSId", 0xD001));
  EXPECT_EQ(model.CountFreeIds("PSId"), 1u);
  model.FillCountryCombo(list, "", "PSId");
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"1"}));
  // Asking for the country that has just vanished gives an empty list and does not bring the group
  // back.
  model.FillServiceIdCombo(list, "", 'D', "PSId");
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(EditorModelPools, TakeFreeIdTakesFromTheFirstGroup) {
  CEditorModel model;
  // Order of input does not matter: group 2 comes before D, and inside it 0x2001 comes before
  // 0x2FFF.
  model.SetFreeIds("PSId", {0xD001, 0x2FFF, 0x2001}, 3);
  EXPECT_EQ(model.TakeFreeId("PSId"), 0x2001);
  EXPECT_EQ(model.TakeFreeId("PSId"), 0x2FFF);
  EXPECT_EQ(model.TakeFreeId("PSId"), 0xD001);
  EXPECT_EQ(model.TakeFreeId("PSId"), -1);
  // ECC E0 before E1; inside E0 country 1 before D.
  model.SetFreeIds("DSId", {static_cast<int32_t>(0xE1C0A001u), static_cast<int32_t>(0xE0D00005u),
                            static_cast<int32_t>(0xE0100009u), static_cast<int32_t>(0xE0100003u)},
                   4);
  // TakeFreeId returns a signed value, so a DSId such as 0xE0100003 arrives as a negative number.
  // Callers must compare with -1 and not test for less than zero.
  EXPECT_EQ(static_cast<uint32_t>(model.TakeFreeId("DSId")), 0xE0100003u);
  EXPECT_EQ(static_cast<uint32_t>(model.TakeFreeId("DSId")), 0xE0100009u);
  EXPECT_EQ(static_cast<uint32_t>(model.TakeFreeId("DSId")), 0xE0D00005u);
  FakeComboList list;
  model.FillEccCombo(list, "DSId");
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"E1"}));
  // The item data of an ECC is its number 0xE1, unlike the country list, where it is a character
  // code. E0 is missing because its last id was taken just above.
  EXPECT_EQ(list.Data(), (std::vector<intptr_t>{0xE1}));
  EXPECT_EQ(static_cast<uint32_t>(model.TakeFreeId("DSId")), 0xE1C0A001u);
  EXPECT_EQ(model.TakeFreeId("DSId"), -1);
  model.FillEccCombo(list, "DSId");
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(EditorModelLists, IdAndServiceIdListsShowTheirFormsAndCarryTheIds) {
  CEditorModel model;
  model.SetFreeIds("SubChId", {9, 3, 12, 40}, 4);
  model.SetFreeIds("SCId", {0x5, 0xABC}, 2);
  model.SetFreeIds("SPID", {0x1F}, 1);
  model.SetFreeIds("PSId", {0xD3E1, 0xD00A}, 2);
  model.SetFreeIds("DSId", {static_cast<int32_t>(0xE0D12345u), static_cast<int32_t>(0xE0D00001u)}, 2);
  struct Row {
    const char* what;
    std::vector<std::string> texts;
    std::vector<intptr_t> data;
  };
  FakeComboList list;
  list.AddString("old");
  // Four ids are free but three are asked for, so the lowest three are listed and 40 is left out.
  // Sub-channel ids show as two decimal digits.
  model.FillIdCombo(list, "SubChId", 3);
  const Row subch{"SubChId", {"03", "09", "12"}, {3, 9, 12}};
  EXPECT_EQ(list.Texts(), subch.texts);
  EXPECT_EQ(list.Data(), subch.data);
  // These ids show as three hex digits, so 5 becomes 005.
  model.FillIdCombo(list, "SCId", 10);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"005", "ABC"}));
  EXPECT_EQ(list.Data(), (std::vector<intptr_t>{5, 0xABC}));
  model.FillIdCombo(list, "SPID", 10);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"01F"}));
  // PSId is a grouped kind and has no plain list: the call clears the list and adds nothing,
  // although ids are free.
  model.FillIdCombo(list, "PSId", 10);
  EXPECT_EQ(list.GetCount(), 0);
  // The text leaves out the country digit chosen before, so 0xD00A shows as 00A, while the item
  // data keeps the whole id. Code that needs the id must take it from the data.
  model.FillServiceIdCombo(list, "", 'D', "PSId");
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"00A", "3E1"}));
  EXPECT_EQ(list.Data(), (std::vector<intptr_t>{0xD00A, 0xD3E1}));
  // Here ECC and country are both left out of the text: 0xE0D12345 shows as 12345. The data must
  // be the positive number, not one with its sign extended from 32 bits.
  model.FillServiceIdCombo(list, "E0", 'D', "DSId");
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"00001", "12345"}));
  EXPECT_EQ(list.Data(), (std::vector<intptr_t>{0xE0D00001, 0xE0D12345}));
  model.FillServiceIdCombo(list, "E1", 'D', "DSId");
  EXPECT_EQ(list.GetCount(), 0);
  model.FillCountryCombo(list, "E0", "DSId");
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"D"}));
  model.FillCountryCombo(list, "E2", "DSId");
  EXPECT_EQ(list.GetCount(), 0);
}

// The packet addresses of two streams s and t, step by step: the sets of s and t and the
// candidates after each step.
TEST(EditorModelPacketAddresses, SequenceForTwoStreams) {
  constexpr uint16_t s = 0x100, t = 0x200;
  // The three vectors are the full state expected after the step, not just the change it makes.
  struct Step {
    const char* name;
    bool use;  // else release
    uint16_t stream;
    uint16_t address;
    std::vector<uint16_t> inS, inT, candidates;
  };
  const Step steps[] = {
      {"use 1 in s", true, s, 1, {1}, {}, {2}},
      {"use 1 in t: 2 is already a candidate", true, t, 1, {1}, {1}, {2}},
      {"use 2 in s: 3 becomes one", true, s, 2, {1, 2}, {1}, {3}},
      {"release 1 from s: t still uses it", false, s, 1, {2}, {1}, {3}},
      {"release 1 from t: a candidate again", false, t, 1, {2}, {}, {1, 3}},
      {"release what s does not hold: nothing", false, s, 7, {2}, {}, {1, 3}},
      {"use 3 in t while 4 is free", true, t, 3, {2}, {3}, {1, 4}},
  };
  CEditorModel model;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.use)
      model.UsePacketAddress(step.stream, step.address);
    else
      model.ReleasePacketAddress(step.stream, step.address);
    // Copies the set into a vector so that it can be compared with the step. The candidates are
    // read through the same method under a key of their own, and a stream without addresses gives
    // an empty set.
    const auto set = [&](uint16_t key) {
      const auto& a = model.PacketAddresses(key);
      return std::vector<uint16_t>(a.begin(), a.end());
    };
    EXPECT_EQ(set(s), step.inS);
    EXPECT_EQ(set(t), step.inT);
    EXPECT_EQ(set(kCandidateKey), step.candidates);
    // Free is meant for this one stream: after a use the address is taken in it, after a release
    // it is free, whatever the other stream holds.
    EXPECT_EQ(model.IsPacketAddressFree(step.stream, step.address), !step.use);
  }
  // Stream s still holds 2 at this point, which does not make it taken for 0x300.
  EXPECT_TRUE(model.IsPacketAddressFree(0x300, 2));  // a stream without an entry
}

TEST(EditorModelPacketAddresses, ListOffersOtherStreamsAddressesAndCandidatesOnce) {
  CEditorModel model;
  // Each use below makes the following address a candidate, for example 0x10 gives 0x11. 0x20 and
  // 0x10 are used by two streams to show that the list has no doubles.
  model.UsePacketAddress(0x100, 0x10);
  model.UsePacketAddress(0x200, 0x20);
  model.UsePacketAddress(0x300, 0x20);
  model.UsePacketAddress(0x300, 0x10);
  model.UsePacketAddress(0x400, 0x3FF);
  // candidates: 1, 0x11, 0x21 and 0x400
  FakeComboList list;
  // Addresses of other streams come first in ascending order, then the candidates. 0x10 is left
  // out because 0x100 holds it itself, even though 0x300 uses it too.
  model.FillPacketAddressCombo(list, 0x100, 100);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"020", "3FF", "001", "011", "021", "400"}));
  EXPECT_EQ(list.Data(), (std::vector<intptr_t>{0x20, 0x3FF, 1, 0x11, 0x21, 0x400}));
  // At most the count asked for.
  model.FillPacketAddressCombo(list, 0x100, 2);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"020", "3FF"}));
  model.FillPacketAddressCombo(list, 0x100, 0);
  EXPECT_EQ(list.GetCount(), 0);
  // A stream of its own sees every other address.
  model.FillPacketAddressCombo(list, 0x500, 100);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"010", "020", "3FF", "001", "011", "021", "400"}));
}

// Every case writes the settings files it needs into a station folder without them.
class EditorModelCountries : public ::testing::Test {
 protected:
  void SetUp() override {
    // remove_all accepts a missing path and takes a folder with its content. A nelo.ini left by an
    // earlier test would send the next one to the wrong settings file.
    for (const char* name : {"nelo.ini", "nelo_sett.ini", "Settings"})
      std::filesystem::remove_all(platform::StationFolder() / name);
  }
};

TEST_F(EditorModelCountries, TableFromTheSettingsFile) {
  // The path is written with a backslash and mixed case, while the file below has a slash and
  // lower case. The model has to find it all the same.
  WriteStationFile("nelo.ini", "[NELO]\r\nINI_FILE=Settings\\Nelo_Sett.INI\r\n");
  std::filesystem::create_directories(platform::StationFolder() / "Settings");
  // ZZ is skipped without ending the list, and "e1 second" counts as E1. Reading does end at the
  // first missing number. Inside an ECC section the numbers go up to 15, so country16 is ignored.
  WriteStationFile("Settings/nelo_sett.ini",
                   "[ECCs]\r\necc00=E0\r\necc01=ZZ\r\necc02=e1 second\r\necc04=F0\r\n"
                   "[ECC_E0]\r\ncountry01=D/ Germany \r\nbannerindex01=18\r\n"
                   "country02=D\r\nbannerindex02=3\r\n"   // D again, no name
                   "country03=A/Austria\r\n"              // no banner
                   "country04=/Nowhere\r\nbannerindex04=-5\r\n"
                   "country16=9/Beyond the fifteenth\r\n"
                   "[ECC_E1]\r\ncountry15=C/United Kingdom\r\nbannerindex15=58\r\n"
                   "[ECC_F0]\r\ncountry01=1/Australia/ACT\r\nbannerindex01=60\r\n");
  CEditorModel model;
  // The bitmap number is 500 plus the banner index, so 58 gives 558; a missing or negative index
  // gives -1. The second D replaces Germany with its own values, "?" and 503. A line that starts
  // with the slash is kept under the slash, without a name.
  const CountryTable expected = {
      {"E0", {{'D', {"?", 503}}, {'A', {"Austria", -1}}, {'/', {"?", -1}}}},
      {"E1", {{'C', {"United Kingdom", 558}}}},
  };
  EXPECT_EQ(model.Countries(), expected);  // ecc03 is missing, so F0 is never read
  EXPECT_EQ(std::filesystem::path(model.GetSettingsFilePath()).filename(), "nelo_sett.ini");

  FakePicture picture;
  EXPECT_EQ(model.ShowCountry(picture, "E1", 'C', 32, 20), "United Kingdom");
  EXPECT_TRUE(picture.shown);
  EXPECT_EQ(picture.bitmap, 558);
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.height, 20);
  // The picture was visible from the call before, so this proves that an unknown country hides it.
  EXPECT_EQ(model.ShowCountry(picture, "E1", 'D', 32, 20), "unknown");
  EXPECT_FALSE(picture.shown);
  // The lookup compares the ECC exactly, though the table reader accepted e1 in lower case.
  EXPECT_EQ(model.ShowCountry(picture, "e1", 'C', 32, 20), "unknown");
}

TEST_F(EditorModelCountries, NamesAfterTheSlash) {
  // The blanks around Germany are cut off. Banner index 0 is a valid one and gives 500, not the -1
  // of a missing index.
  WriteStationFile("nelo_sett.ini",
                   "[ECCs]\r\necc00=E0\r\n[ECC_E0]\r\ncountry01=D/ Germany \r\nbannerindex01=18\r\n"
                   "country02=9/Albania\r\nbannerindex02=0\r\n");
  CEditorModel model;  // without nelo.ini: nelo_sett.ini of the station folder
  const CountryTable expected = {{"E0", {{'D', {"Germany", 518}}, {'9', {"Albania", 500}}}}};
  EXPECT_EQ(model.Countries(), expected);
  FakePicture picture;
  EXPECT_EQ(model.ShowCountry(picture, "E0", '9', 16, 10), "Albania");
  EXPECT_EQ(picture.bitmap, 500);
}

TEST_F(EditorModelCountries, NoFirstEccGivesAnEmptyTable) {
  // The list has to start with ecc00. Without it the reader stops at once, and the valid ecc01 is
  // not used.
  WriteStationFile("nelo_sett.ini", "[ECCs]\r\necc01=E0\r\n[ECC_E0]\r\ncountry01=D/Germany\r\n");
  CEditorModel model;
  EXPECT_TRUE(model.Countries().empty());
  FakePicture picture;
  EXPECT_EQ(model.ShowCountry(picture, "E0", 'D', 16, 10), "unknown");
  EXPECT_FALSE(picture.shown);
  // Reading again after the file changed empties the table first.
  WriteStationFile("nelo_sett.ini", "[ECCs]\r\necc00=E0\r\n[ECC_E0]\r\ncountry01=D/Germany\r\n");
  // The model keeps its table until it is told to load again, so the changed file needs this call.
  EXPECT_TRUE(model.LoadCountryTable());
  EXPECT_EQ(model.Countries().size(), 1u);
  std::filesystem::remove(platform::StationFolder() / "nelo_sett.ini");
  // A missing settings file does not count as a failure: the result is true and the table is
  // empty. Callers have to look at the table itself.
  EXPECT_TRUE(model.LoadCountryTable());
  EXPECT_TRUE(model.Countries().empty());
}

}  // namespace
}  // namespace vyd::configeditor
