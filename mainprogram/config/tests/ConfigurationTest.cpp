// A configuration: id names, FIG files and their labels, the remaining capacity of the
// STI output and the limits read from the profile database.
#include <gtest/gtest.h>

#include <map>

#include "mainprogram/config/Configuration.h"
#include "mainprogram/config/SchedulerData.h"

namespace vyd::mainprogram {
namespace {

using platform::E_FAIL;
using platform::S_OK;

// A profile of the fake database: every query interface, with a failure switch each.
class FakeProfileObject : public IProviderProfile,
                          public IProviderCapacity,
                          public IProviderStreamLimits,
                          public IMemoryLimits {
 public:
  HRESULT Get(std::string* text) override {
    *text = block;
    return S_OK;
  }
  HRESULT get_FIC(int32_t* value) override {
    // Returns before the output is written, as the other two switches do, so a test can tell a
    // kept old limit from a newly read one.
    if (failFic) return E_FAIL;
    *value = fic;
    return S_OK;
  }
  HRESULT Get_SubChannelLimit(uint8_t* count, uint32_t* bpsMax) override {
    if (failSub) return E_FAIL;
    *count = subCount;
    *bpsMax = subBps;
    return S_OK;
  }
  HRESULT Get_FIGLimits(uint8_t* count, uint32_t* bpsMax, uint32_t* bpsAve) override {
    if (failFig) return E_FAIL;
    *count = figCount;
    *bpsMax = figMax;
    *bpsAve = figAve;
    return S_OK;
  }
  HRESULT get_MaxMCIs(uint16_t* value) override {
    *value = 4;
    return S_OK;
  }
  HRESULT get_MaxFIGFiles(uint16_t* value) override {
    *value = 8;
    return S_OK;
  }

  // The defaults all differ from one another, so a limit that ended up in the wrong member of the
  // configuration would show.
  std::string block = "RESOURC DEF P1;";
  int32_t fic = 1200;
  uint8_t subCount = 12, figCount = 3;
  uint32_t subBps = 96000, figMax = 2000, figAve = 1000;
  bool failFic = false, failSub = false, failFig = false;
};

// A profile that offers stream limits only.
class LimitsOnly : public IProviderStreamLimits {
 public:
  // Both queries report success without writing their outputs, so the caller keeps whatever it put
  // there before the call.
  HRESULT Get_SubChannelLimit(uint8_t*, uint32_t*) override { return S_OK; }
  HRESULT Get_FIGLimits(uint8_t*, uint32_t*, uint32_t*) override { return S_OK; }
};

// Stands in for the profile database: profiles are found by name and each request is noted. The
// interface asked for is recorded but not checked, so a profile is handed out even when it does
// not offer that interface, and the caller has to find that out.
class FakeKestrin : public IKestrin {
 public:
  HRESULT Get_Profile(std::string_view name, std::string_view riid, std::shared_ptr<IUnknown>* profile) override {
    // Noted before the lookup, so requests for unknown profiles are in the list too.
    asked.emplace_back(name, riid);
    // Clears the caller's pointer first; after a failure it cannot still hold an earlier profile.
    profile->reset();
    auto it = profiles.find(std::string(name));
    if (it == profiles.end()) return E_FAIL;
    *profile = it->second;
    return S_OK;
  }
  HRESULT AddProfile(std::string_view, std::string* name) override {
    *name = "20250611_10_00_00";
    return S_OK;
  }
  std::map<std::string, std::shared_ptr<IUnknown>> profiles;
  std::vector<std::pair<std::string, std::string>> asked;
};

CFIGFileData Fig(const std::string& name, bool selected = false) {
  CFIGFileData f;
  f.SetName(name);
  // The name is also part of the FIG text, so a rename has to change both places.
  f.SetFigText("FIGFILE DEF " + name + " 1;\r\n");
  f.SetSelected(selected);
  return f;
}

CLabelData Label(const std::string& figName) {
  CLabelData l;
  // The FIG file name is the last field of the line, behind the 32 characters of the label and its
  // flags; this is the part a rename replaces.
  l.SetText("0000D123 " + std::string(32, 'A') + " FFFF S P " + figName);
  return l;
}

std::string LabelFig(const CLabelData& l) {
  std::string name;
  l.GetLabelName(name);
  return name;
}

TEST(ConfigurationNames, IdNames) {
  CConfiguration c;
  c.SetName("NEWS");
  c.SetId(0x12);
  c.SetProfileId(3);
  // The prefix is the id in two hexadecimal digits and the profile id in one: 0x12 and 3 give 123.
  // An unset id prints as ffff, hence eight f's when both are missing. The end-of-broadcast name
  // gets no prefix at all.
  EXPECT_EQ(c.GetIdName(), "123NEWS");
  c.SetId(kNoId);
  c.SetProfileId(kNoId);
  EXPECT_EQ(c.GetIdName(), "ffffffffNEWS");
  c.SetName("000EndOfBrdcst");
  EXPECT_TRUE(c.IsEndOfBroadcast());
  EXPECT_EQ(c.GetIdName(), "000EndOfBrdcst");
}

TEST(ConfigurationNames, IdsFromAStoredName) {
  // The reverse of the id name: two hexadecimal digits for the id, one for the profile, each
  // judged on its own. "ZZ3NEWS" gives profile 3 without an id, and "1G2NEWS" no id since both
  // digits must be valid. "123" yields neither, as no name follows the prefix.
  struct Case {
    const char* name;
    uint16_t id, profileId;
  } cases[] = {
      {"123NEWS", 0x12, 3}, {"1a2X", 0x1a, 2}, {"123", kNoId, kNoId}, {"ZZ3NEWS", kNoId, 3}, {"12GNEWS", 0x12, kNoId},
      // names without a prefix: the multiplexer's own CURRENT and a half-hexadecimal start
      {"CURRENT", kNoId, kNoId}, {"1G2NEWS", kNoId, 2}, {"000EndOfBrdcst", 0, 0},
  };
  for (const Case& c : cases) {
    CConfiguration cfg;
    cfg.SetIdsFromName(c.name);
    EXPECT_EQ(cfg.GetId(), c.id) << c.name;
    EXPECT_EQ(cfg.GetProfileId(), c.profileId) << c.name;
  }
}

TEST(ConfigurationFigFiles, RenamingTakesTheLabelLinesAlong) {
  CConfiguration c;
  c.GetFigFileList() = {Fig("NEWS_FF"), Fig("SPORT_FF")};
  c.GetLabelList() = {Label("NEWS_FF"), Label("SPORT_FF"), Label("news_ff")};
  // The old name is matched without regard to case. The new one is trimmed, its inner blank
  // becomes an underscore and the exclamation mark an I, and this cleaned form goes into the list,
  // the FIG text and the label lines.
  ASSERT_TRUE(c.RenameFigFile("news_ff", " Late News! "));
  EXPECT_EQ(c.GetFigFileList()[0].GetName(), "Late_NewsI");
  EXPECT_EQ(c.GetFigFileList()[0].GetFigText(), "FIGFILE DEF Late_NewsI 1;\r\n");
  EXPECT_EQ(LabelFig(c.GetLabelList()[0]), "Late_NewsI");
  EXPECT_EQ(LabelFig(c.GetLabelList()[1]), "SPORT_FF");
  EXPECT_EQ(LabelFig(c.GetLabelList()[2]), "Late_NewsI");

  // Kept for comparison, because a refused rename must leave the FIG file and its labels as they
  // were.
  const CConfiguration before = c;
  EXPECT_FALSE(c.RenameFigFile("SPORT_FF", "late_newsi"));  // another FIG file has it
  EXPECT_FALSE(c.RenameFigFile("MISSING", "OTHER"));
  // Nothing is left of this name after trimming, and an empty name is refused.
  EXPECT_FALSE(c.RenameFigFile("SPORT_FF", "   "));
  EXPECT_EQ(c.GetFigFileList()[1].GetName(), "SPORT_FF");
  EXPECT_EQ(LabelFig(c.GetLabelList()[1]), LabelFig(before.GetLabelList()[1]));
}

TEST(ConfigurationFigFiles, RenameTheConfigurationAndItsOwnFigFile) {
  CConfiguration c;
  c.SetName("MORNING");
  c.GetFigFileList() = {Fig("MORNING"), Fig("OTHER")};
  // The FIG file that bears the configuration's own name follows the rename; others stay.
  EXPECT_TRUE(c.Rename("EVENING"));
  EXPECT_EQ(c.GetName(), "EVENING");
  EXPECT_EQ(c.GetFigFileList()[0].GetName(), "EVENING");
  EXPECT_EQ(c.GetFigFileList()[1].GetName(), "OTHER");
}

TEST(ConfigurationFigFiles, FindListAndActivate) {
  CConfiguration c;
  c.GetFigFileList() = {Fig(" A "), Fig("B", true), Fig("C", true)};
  CFIGFileData* found = c.FindFigFile(" b");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), "B");
  // The result points into the configuration's own list and not to a copy, so changes made through
  // it reach the configuration.
  EXPECT_EQ(c.FindFigFile("a"), &c.GetFigFileList()[0]);
  EXPECT_EQ(c.GetFigFileList()[0].GetName(), "A");  // trimmed on the way
  EXPECT_EQ(c.FindFigFile("D"), nullptr);

  // The list is replaced on each call and not extended, so the old entry must disappear. The flag
  // limits it to selected files, and the exclusion ignores case.
  std::vector<std::string> names{"stale"};
  c.GetFigFileNames(names, false);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  c.GetFigFileNames(names, true);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "C"}));
  const std::vector<std::string> exclude{"c"};
  c.GetFigFileNames(names, true, &exclude);
  EXPECT_EQ(names, (std::vector<std::string>{"B"}));

  CSchedulerData item;
  // The schedule item decides the whole selection: its "a" switches A on, its unknown X is
  // ignored, and B and C, selected until now, go off because the item does not list them.
  item.GetFigFiles() = {Fig("a"), Fig("X")};
  c.ActivateFigFilesOf(item);
  EXPECT_TRUE(c.GetFigFileList()[0].SelectedFlag());
  EXPECT_FALSE(c.GetFigFileList()[1].SelectedFlag());
  EXPECT_FALSE(c.GetFigFileList()[2].SelectedFlag());
  item.GetFigFiles() = {Fig("NONE")};
  c.ActivateFigFilesOf(item);
  for (const CFIGFileData& f : c.GetFigFileList()) EXPECT_FALSE(f.SelectedFlag());
}

CStreamData Stream(uint32_t id, uint16_t type, uint32_t rate) {
  CStreamData s;
  s.SetId(id);
  s.SetType(type);
  s.SetRate(rate);
  return s;
}

TEST(ConfigurationCapacity, RemainingCapacityOfTheOutputLine) {
  CConfiguration c;
  c.GetStreamList() = {Stream(1, kStreamDabAudio, 384), Stream(2, kStreamDabAudio, 384)};
  // Each stream of rate 384 costs 128, a third of its rate. The stream whose id is passed is left
  // out of the sum: 1865 remains when stream 1 is not counted, and 1737 when id 7 matches none and
  // both are.
  EXPECT_EQ(c.GetRemainingCapacity(1, 32, 128), 1865);
  EXPECT_EQ(c.GetRemainingCapacity(7, 32, 128), 1737);  // no such stream
  // a FIG stream counts with its share of the line, not with its rate
  c.GetStreamList().push_back(Stream(3, kStreamFig, 3000));
  // A third of 3000 would cost 1000, but the FIG stream takes only 5 from the 1737.
  EXPECT_EQ(c.GetRemainingCapacity(7, 32, 128), 1732);
  CConfiguration empty;
  // A result below zero is not raised to 0: even without streams a fixed share of 9 is taken off.
  EXPECT_EQ(empty.GetRemainingCapacity(1, 0, 0), -9);
}

TEST(ConfigurationProfile, LimitsComeFromTheProfileDatabase) {
  FakeKestrin db;
  auto profile = std::make_shared<FakeProfileObject>();
  db.profiles["P1"] = profile;
  CConfiguration c;
  c.SetProfileName("P1");
  ASSERT_TRUE(c.LoadProfileLimits(&db));
  // Checks the most recent request only; the stream limits are the last interface asked for.
  EXPECT_EQ(db.asked.back(), (std::pair<std::string, std::string>{"P1", "IProviderStreamLimits"}));
  EXPECT_EQ(c.GetMaxSubStreams(), 12);
  EXPECT_EQ(c.GetSubBpsMax(), 96000);
  EXPECT_EQ(c.GetMaxFigStreams(), 3);
  EXPECT_EQ(c.GetFigBpsMax(), 2000);
  EXPECT_EQ(c.GetFigBpsAve(), 1000);
  EXPECT_EQ(c.GetFicCapacity(), 1200);

  // a failing limit query fails the operation; what was read before keeps its new value
  profile->subCount = 20;
  profile->figCount = 9;
  profile->failFig = true;
  // The sub-channel limit is read before the FIG limits, so 20 is already stored when the failure
  // comes, while the 9 never arrives.
  EXPECT_FALSE(c.LoadProfileLimits(&db));
  EXPECT_EQ(c.GetMaxSubStreams(), 20);
  EXPECT_EQ(c.GetMaxFigStreams(), 3);
  profile->failFig = false;
  profile->failFic = true;
  profile->fic = 5;
  // Now the FIG limits succeed and the pending 9 is taken over. The capacity query fails, so
  // neither 0 nor the new 5 replaces the 1200.
  EXPECT_FALSE(c.LoadProfileLimits(&db));
  EXPECT_EQ(c.GetMaxFigStreams(), 9);
  EXPECT_EQ(c.GetFicCapacity(), 1200);
}

TEST(ConfigurationProfile, MissingProfilesAndInterfacesChangeNothing) {
  FakeKestrin db;
  db.profiles["LIMITS"] = std::make_shared<LimitsOnly>();
  CConfiguration c;
  // A value that no fake profile delivers, so finding it at the end proves that none of the three
  // failed loads wrote the capacity.
  c.SetFicCapacity(77);
  EXPECT_FALSE(c.LoadProfileLimits(nullptr));
  c.SetProfileName("NONE");
  EXPECT_FALSE(c.LoadProfileLimits(&db));
  c.SetProfileName("LIMITS");
  EXPECT_FALSE(c.LoadProfileLimits(&db));  // no capacity interface
  EXPECT_EQ(c.GetFicCapacity(), 77);
  EXPECT_EQ(c.GetMaxSubStreams(), 0);
}

TEST(ConfigurationProfile, TheProfileBlock) {
  FakeKestrin db;
  db.profiles["P1"] = std::make_shared<FakeProfileObject>();
  db.profiles["LIMITS"] = std::make_shared<LimitsOnly>();
  CConfiguration c;
  c.SetProfileName("P1");
  EXPECT_EQ(c.GetProfileBlock(&db), "RESOURC DEF P1;");
  EXPECT_EQ(db.asked.back().second, "IProviderProfile");
  // Two different placeholders: NULL when there is no database, a question mark when the profile
  // is unknown or does not offer the text interface.
  EXPECT_EQ(c.GetProfileBlock(nullptr), "NULL");
  c.SetProfileName("NONE");
  EXPECT_EQ(c.GetProfileBlock(&db), "?");
  c.SetProfileName("LIMITS");
  EXPECT_EQ(c.GetProfileBlock(&db), "?");
}

TEST(ConfigurationCopies, CopyAssignmentCopiesEveryList) {
  CConfiguration a;
  a.SetName("A");
  a.SetProfileName("P");
  a.SetId(5);
  a.SetProfileId(1);
  a.SetFromSchedule(true);
  a.GetStreamList() = {Stream(1, 0, 3)};
  a.GetLabelList() = {Label("F")};
  a.GetFigFileList() = {Fig("F")};
  a.GetMCIData().Fill("CONFDEF DEF A;", 0);
  CConfiguration b;
  b = a;
  // Changing the source after the assignment shows that the copy has lists of its own and does not
  // share them.
  a.GetFigFileList()[0].SetName("CHANGED");
  a.GetStreamList().clear();
  EXPECT_EQ(b.GetFigFileList()[0].GetName(), "F");
  EXPECT_EQ(b.GetStreamList().size(), 1u);
  EXPECT_EQ(b.GetLabelList().size(), 1u);
  EXPECT_EQ(b.GetMCIData().GetTextRef(), "CONFDEF DEF A;\n");
  // Id 5 is padded to two digits, then comes profile 1 and the name, so this one text checks three
  // copied members.
  EXPECT_EQ(b.GetIdName(), "051A");
  EXPECT_TRUE(b.IsFromSchedule());
}

}  // namespace
}  // namespace vyd::mainprogram
