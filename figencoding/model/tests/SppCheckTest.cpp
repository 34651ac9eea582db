// The profile checks against a fake profile database: what a loaded profile allows, the
// tables' early ends, the blocks taken from files, the EGD, and the work without a
// database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Format.h"
#include "figencoding/model/SppCheck.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/TestSupport.h"

namespace vyd::figencoding {
namespace {

using test::FakeFactory;
using test::FakeProfile;
using test::WriteFile;

// One question to the check and its answer.
struct Probe {
  // Selects the method that Ask calls and thereby what the numbers below mean.
  enum Kind { Fig, Link, Cluster } kind;
  // The FIG key of Fig, the linkage type of Link or the cluster id of Cluster.
  int a;
  int b;  // the linkage set number of Link
  // 1 or 0 for Fig and Link, but the announcement flags themselves for Cluster.
  int expected;
};
Probe FigKey(int key, int expected) {
  return {Probe::Fig, key, 0, expected};
}
// Types 0 to 3 are answered from the rows of LIH, LIS, LNH and LNS, in that order.
Probe Link(int type, int lsn, int expected) {
  return {Probe::Link, type, lsn, expected};
}
Probe Cluster(int id, int expected) {
  return {Probe::Cluster, id, 0, expected};
}

int Ask(const CSppCheck& check, const Probe& p) {
  switch (p.kind) {
    case Probe::Fig:
      return check.IsFigAllowed(p.a);
    case Probe::Link:
      return check.IsLinkageAllowed(p.a, p.b);
    case Probe::Cluster:
      return check.GetClusterAnnouncements(p.a);
  }
  // Reached only with a kind outside the enum. No case expects -1, so such a probe would fail and
  // not pass by chance.
  return -1;
}
// Names the call in a failure message. The linkage set number is in hex, as most ranges in the
// table are.
std::string Describe(const Probe& p) {
  switch (p.kind) {
    case Probe::Fig:
      return "IsFigAllowed(" + std::to_string(p.a) + ")";
    case Probe::Link:
      return "IsLinkageAllowed(" + std::to_string(p.a) + ", " + Format("0x%X", p.b) + ")";
    case Probe::Cluster:
      return "GetClusterAnnouncements(" + std::to_string(p.a) + ")";
  }
  return "?";
}

struct ProfileCase {
  const char* name;
  // FIG type to its pair of masks, high then low. Only the low one has an effect on the answers.
  std::map<uint16_t, std::pair<uint32_t, uint32_t>> figBlocks;
  // Rows by the name of their kind, each with a first and a last id, or for CLUSTER an id and its
  // flags. A kind left out counts as having no rows.
  std::map<std::string, std::vector<IdRow>> ids;
  std::vector<Probe> probes;
};

// Each row covers a single id, so ManyRows(99, 0) covers 0 to 98 and 99 is the first id outside.
std::vector<IdRow> ManyRows(int n, int32_t first) {
  std::vector<IdRow> rows;
  for (int i = 0; i < n; ++i) rows.push_back({first + i, first + i});
  return rows;
}

// Built at the first call and shared from then on. In the FIG cases a set bit blocks: key 19 is
// bit 19 of FIG 0, and key 103 is bit 3 of FIG 1. Keys outside the asked extensions are allowed
// whatever the mask says, so 107 gives 1 although bit 7 is set. Key 51 is 32 + 19 and would hit
// bit 19 if the shift wrapped round.
const std::vector<ProfileCase>& ProfileCases() {
  // Linkage ranges include both ends, and a reversed row such as (0x200, 0x100) allows nothing,
  // not even 0x200. A row with an id outside 0..4095 enters nothing itself and stops the linkage
  // build: after (10, 4096) neither id 10 nor LIS 40 is allowed, while the earlier (1, 5) stays.
  // The cluster build stops separately, so a bad CLUSTER row leaves the linkage answers as they
  // are.
  static const std::vector<ProfileCase> cases = {
      {"nothing blocked, nothing allocated",
       {},
       {},
       {FigKey(6, 1), FigKey(19, 1), Link(0, 1, 0), Link(3, 0, 0), Cluster(1, 0), Cluster(0, 0)}},
      {"FIG 0 bit 19 and FIG 1 bits 3 and 7; the high masks are not kept",
       {{0, {0xFFFFFFFFu, 1u << 19}}, {1, {0xFFFFFFFFu, (1u << 3) | (1u << 7)}}, {2, {0, 0xFFFFFFFFu}}},
       {},
       {FigKey(19, 0), FigKey(20, 1), FigKey(0, 1), FigKey(31, 1), FigKey(32, 1), FigKey(51, 1),
        FigKey(103, 0), FigKey(107, 1), FigKey(106, 1), FigKey(200, 1), FigKey(201, 1), FigKey(1019, 1)}},
      {"FIG 0 bit 31 and FIG 1 bit 6, the last extensions asked",
       {{0, {0, 0x80000000u}}, {1, {0, 1u << 6}}},
       {},
       {FigKey(31, 0), FigKey(30, 1), FigKey(106, 0), FigKey(105, 1)}},
      {"LNS rows (0x100, 0x1FF) and (0x200, 0x100)",
       {},
       {{"LNS", {{0x100, 0x1FF}, {0x200, 0x100}}}},
       {Link(3, 0x150, 1), Link(3, 0x100, 1), Link(3, 0x1FF, 1), Link(3, 0x0FF, 0), Link(3, 0x200, 0),
        Link(2, 0x150, 0), Link(0, 0x150, 0), Link(4, 0x150, 0), Link(-1, 0x150, 0), Link(3, 4096, 0),
        Link(3, -1, 0)}},
      {"an LNH row covers the LNS row in part",
       {},
       {{"LNH", {{0x140, 0x160}}}, {"LNS", {{0x100, 0x1FF}}}},
       {Link(2, 0x150, 1), Link(3, 0x150, 1), Link(2, 0x13F, 0), Link(3, 0x13F, 1)}},
      {"each kind its bit, 0 and 4095 at the ends",
       {},
       {{"LIH", {{0, 0}}}, {"LIS", {{1, 2}}}, {"LNH", {{4095, 4095}}}, {"LNS", {{0, 4095}}}},
       {Link(0, 0, 1), Link(1, 0, 0), Link(1, 2, 1), Link(0, 2, 0), Link(2, 4095, 1), Link(2, 4094, 0),
        Link(3, 0, 1), Link(3, 4095, 1)}},
      {"an LIH row with last 4096 ends the build: its later rows and kinds stay out",
       {},
       {{"LIH", {{1, 5}, {10, 4096}, {20, 30}}}, {"LIS", {{40, 50}}}, {"LNS", {{0x100, 0x1FF}}}},
       {Link(0, 1, 1), Link(0, 5, 1), Link(0, 10, 0), Link(0, 20, 0), Link(1, 40, 0), Link(3, 0x150, 0)}},
      {"a first id above 4095 in a later kind keeps the earlier ones",
       {},
       {{"LIH", {{1, 5}}}, {"LNH", {{7, 8}, {5000, 5001}, {9, 9}}}, {"LNS", {{1, 1}}}},
       {Link(0, 3, 1), Link(2, 7, 1), Link(2, 9, 0), Link(3, 1, 0)}},
      {"a negative id lies above 4095",
       {},
       {{"LIS", {{-5, 3}, {6, 7}}}, {"LNS", {{1, 1}}}},
       {Link(1, 0, 0), Link(1, 6, 0), Link(3, 1, 0)}},
      {"100 rows of a kind enter nothing, 99 do",
       {},
       {{"LIS", ManyRows(100, 0)}, {"LNH", ManyRows(99, 0)}},
       {Link(1, 0, 0), Link(1, 50, 0), Link(2, 0, 1), Link(2, 98, 1), Link(2, 99, 0)}},
      {"CLUSTER rows (5, 0x0003) and (5, 0x0010): the later wins",
       {},
       {{"CLUSTER", {{5, 0x0003}, {5, 0x0010}, {0, 0xFFFF}, {255, 1}}}},
       {Cluster(5, 0x0010), Cluster(0, 0xFFFF), Cluster(255, 1), Cluster(4, 0), Cluster(256, 0),
        Cluster(-1, 0)}},
      {"a CLUSTER row with id 300 ends the cluster build",
       {},
       {{"CLUSTER", {{1, 1}, {300, 2}, {2, 4}}}},
       {Cluster(1, 1), Cluster(2, 0)}},
      {"CLUSTER flags outside 0..0xFFFF end the cluster build",
       {},
       {{"CLUSTER", {{1, 1}, {2, 0x10000}, {3, 4}}}, {"LIH", {{1, 1}}}},
       {Cluster(1, 1), Cluster(2, 0), Cluster(3, 0), Link(0, 1, 1)}},
  };
  return cases;
}

TEST(SppCheck, ALoadedProfileAnswersFromItsTables) {
  for (const ProfileCase& c : ProfileCases()) {
    SCOPED_TRACE(c.name);
    // A new database and check for each case, so no table of the case before can answer. The check
    // is declared after the factory and therefore ends first, while the database that it shuts
    // down still exists.
    FakeFactory factory;
    auto profile = std::make_shared<FakeProfile>();
    profile->figBlocks = c.figBlocks;
    profile->ids = c.ids;
    factory.kestrin->profiles["Profile"] = profile;
    CSppCheck check(factory.Get());
    // A failed load would still answer 1 for FIG keys and 0 for the rest, so many probes would
    // pass without any table behind them.
    ASSERT_EQ(check.LoadProfile("Profile"), 1);
    EXPECT_TRUE(check.IsLoaded());
    for (const Probe& p : c.probes) EXPECT_EQ(Ask(check, p), p.expected) << Describe(p);
  }
}

TEST(SppCheck, ALoadAsksTheFigBlocksThenTheSevenKindsInOrderAndKeepsTheirRows) {
  FakeFactory factory;
  auto profile = std::make_shared<FakeProfile>();
  profile->ids = {{"SUB", {{0, 0x1F}, {0x30, 0x3F}}}, {"DS", {{0x10000000, 0x1000000F}}}, {"LNS", {{1, 2}}}};
  factory.kestrin->profiles["P"] = profile;
  CSppCheck check(factory.Get());
  // -1 means that nothing is loaded, as opposed to 0 for a loaded kind without rows.
  for (int kind = 0; kind < kSppIdKinds; ++kind) EXPECT_EQ(check.RowCount(static_cast<SppIdKind>(kind)), -1);
  ASSERT_EQ(check.LoadProfile("P"), 1);
  // The fake notes each query as it comes, so a query added, dropped or moved in the load breaks
  // this comparison.
  EXPECT_EQ(profile->asked, (std::vector<std::string>{"FIGBLCK 0", "FIGBLCK 1", "SUB", "DS", "LIH", "LIS",
                                                      "LNH", "LNS", "CLUSTER"}));
  // In the order of the enum: SUB has two rows, DS one, and LNS, at index 5, one.
  const std::vector<int> counts = {2, 1, 0, 0, 0, 1, 0};
  for (int kind = 0; kind < kSppIdKinds; ++kind)
    EXPECT_EQ(check.RowCount(static_cast<SppIdKind>(kind)), counts[kind]) << kSppIdKindNames[kind];
  EXPECT_EQ(check.Rows(SPP_SUB), (std::vector<IdRow>{{0, 0x1F}, {0x30, 0x3F}}));
  EXPECT_EQ(check.Rows(SPP_DS), (std::vector<IdRow>{{0x10000000, 0x1000000F}}));
}

// A load that fails leaves nothing loaded, also of an earlier profile.
TEST(SppCheck, AFailedLoadLeavesNothingLoaded) {
  struct Case {
    const char* name;
    const char* profileName;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(FakeProfile&);
  };
  const std::vector<Case> cases = {
      {"no profile of that name", "Other", [](FakeProfile&) {}},
      {"the FIG block query fails", "Profile", [](FakeProfile& p) { p.failFigBlock = true; }},
      {"the SUB query fails", "Profile", [](FakeProfile& p) { p.failingKinds = {"SUB"}; }},
      {"the CLUSTER query fails", "Profile", [](FakeProfile& p) { p.failingKinds = {"CLUSTER"}; }},
      {"the LNS answer has fewer rows than its number", "Profile",
       [](FakeProfile& p) { p.shortKinds = {"LNS"}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFactory factory;
    auto good = std::make_shared<FakeProfile>();
    good->figBlocks = {{0, {0, 1u << 6}}};
    good->ids = {{"LIH", {{1, 1}}}, {"LNS", {{2, 2}}}, {"CLUSTER", {{3, 7}}}};
    factory.kestrin->profiles["Good"] = good;
    // Copied before it is spoilt, so the two profiles differ in the one fault of the case and the
    // good one stays intact.
    auto bad = std::make_shared<FakeProfile>(*good);
    c.spoil(*bad);
    factory.kestrin->profiles["Profile"] = bad;
    CSppCheck check(factory.Get());
    // The good profile blocks key 6 and allows linkage and a cluster. Without this load the
    // answers below would be the same for a check that never held anything, and leftovers would go
    // unnoticed.
    ASSERT_EQ(check.LoadProfile("Good"), 1);
    ASSERT_EQ(check.IsFigAllowed(6), 0);
    EXPECT_EQ(check.LoadProfile(c.profileName), 0);
    EXPECT_FALSE(check.IsLoaded());
    // All three answers turn round: key 6 from blocked to allowed, linkage id 1 from allowed to
    // refused, and cluster 3 from its flags 7 to 0.
    EXPECT_EQ(check.IsFigAllowed(6), 1);
    EXPECT_EQ(check.IsLinkageAllowed(0, 1), 0);
    EXPECT_EQ(check.GetClusterAnnouncements(3), 0);
    EXPECT_EQ(check.ShowProfile(), 0);
    // ShowProfile gave 0 without passing the earlier profile to the database.
    EXPECT_TRUE(factory.kestrin->shown.empty());
    for (int kind = 0; kind < kSppIdKinds; ++kind)
      EXPECT_EQ(check.RowCount(static_cast<SppIdKind>(kind)), -1);
  }
}

TEST(SppCheck, WithoutADatabaseEverythingIsAllowedAndNothingIsDone) {
  FakeFactory factory;
  factory.fail = true;
  // The file holds both blocks complete, so the zeros below come from the missing database and not
  // from the file.
  const auto file = WriteFile(
      "profile.fst", "RESOURC DEF 1;\nFIGBLCK DEF 0 40;\nRESOURC END;\nFIGFILE DEF EGD 1;\nFIGFILE END;\n");
  {
    // The inner scope ends the check before the counts below are read, so they also cover what its
    // destructor does.
    CSppCheck check(factory.Get());
    EXPECT_EQ(check.LoadProfile("Profile"), 0);
    // Without a profile only the FIG question is answered with yes; linkage and cluster
    // announcements still give 0.
    EXPECT_EQ(check.IsFigAllowed(6), 1);
    EXPECT_EQ(check.IsLinkageAllowed(0, 1), 0);
    EXPECT_EQ(check.GetClusterAnnouncements(1), 0);
    EXPECT_EQ(check.ShowProfile(), 0);
    // Tries to connect again, although the load before it has already failed to.
    EXPECT_EQ(check.InsertProfileFromFile(file, "Profile"), 0);
    EXPECT_EQ(check.SetEgdFromFile(file), 0);
    // A marker to show that a failed call leaves the caller's text alone.
    std::string egd = "unchanged";
    EXPECT_EQ(check.GetEgd(egd), 0);
    EXPECT_EQ(egd, "unchanged");
    EXPECT_FALSE(check.HasDatabase());
    // the load and the insert tried to make the connection; the EGD calls do not
    EXPECT_EQ(factory.attempts, 2);
  }
  EXPECT_EQ(factory.kestrin->shutDowns, 0);
  EXPECT_TRUE(factory.kestrin->inserted.empty());
  EXPECT_TRUE(factory.kestrin->egdSet.empty());
}

TEST(SppCheck, TheConnectionIsMadeOnceAndShutDownAtTheEnd) {
  FakeFactory factory;
  factory.kestrin->profiles["P"] = std::make_shared<FakeProfile>();
  {
    CSppCheck check(factory.Get());
    EXPECT_EQ(factory.attempts, 0);
    std::string egd;
    EXPECT_EQ(check.GetEgd(egd), 0);  // not a need that makes it
    EXPECT_EQ(factory.attempts, 0);
    // Gives 0 but still makes the connection, which the two loads after it use again. That is why
    // a single attempt is counted for all three.
    EXPECT_EQ(check.LoadProfile(""), 0);  // the document's first load, of no name
    EXPECT_EQ(check.LoadProfile("P"), 1);
    EXPECT_EQ(check.LoadProfile("P"), 1);
    EXPECT_EQ(factory.attempts, 1);
    // Still inside the scope: loading a profile again does not shut the database down, only the
    // end of the check does.
    EXPECT_EQ(factory.kestrin->shutDowns, 0);
  }
  EXPECT_EQ(factory.kestrin->shutDowns, 1);
}

TEST(SppCheck, ShowProfileHandsTheLoadedProfileToTheDatabase) {
  FakeFactory factory;
  auto profile = std::make_shared<FakeProfile>();
  factory.kestrin->profiles["P"] = profile;
  CSppCheck check(factory.Get());
  // Nothing is loaded yet, so there is no profile to hand over.
  EXPECT_EQ(check.ShowProfile(), 0);
  ASSERT_EQ(check.LoadProfile("P"), 1);
  EXPECT_EQ(check.ShowProfile(), 1);
  ASSERT_EQ(factory.kestrin->shown.size(), 1u);
  // The pointers are compared, so it has to be the very object that the database gave out, not a
  // copy with equal content.
  EXPECT_EQ(factory.kestrin->shown[0], profile);
}

// --- blocks from files

std::string Repeat(const std::string& line, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += line;
  return text;
}

TEST(SppCheck, InsertProfileFromFileTakesTheResourcBlock) {
  // Twenty lines of 1121 characters and the two frame lines make 22449, and each line is longer
  // than 1 KiB. A fixed line or block buffer of such a size would cut the text.
  const std::string block20k = "RESOURC DEF 21;\n" +
                               Repeat("IDALLOC DEF DS 1 A; " + std::string(1100, 'x') + "\n", 20) +
                               "RESOURC END;\n";
  ASSERT_GT(block20k.size(), 20u * 1024);
  // 1100 lines of 1000 characters come to 1,100,000 before the frame, against 1,048,576 in 1 MiB.
  const std::string huge = "RESOURC DEF 2;\n" + Repeat(std::string(999, 'y') + "\n", 1100) + "RESOURC END;\n";
  ASSERT_GT(huge.size(), kMaxFileBlock);
  // The two 13s are the lengths of the opening line with its line end and of the closing line with
  // the line end before it. The block thus has exactly the largest size allowed, and the bound
  // itself is still accepted.
  const std::string atBound = "RESOURC DEF;\n" + std::string(kMaxFileBlock - 13 - 13, 'z') + "\nRESOURC END;";
  ASSERT_EQ(atBound.size(), kMaxFileBlock);
  struct Case {
    const char* name;
    std::string file;  // as it stands on disk; "-" for no file
    // Whether the database is to receive the block at all. A refused or unreadable file must not
    // reach it, whereas a block that the database turns down has been passed on.
    bool called;
    std::string block;
    int expected;
    platform::HRESULT answer = platform::S_OK;
  };
  // The block is made of whole lines, so text around the words on the first and last line goes
  // along with them. Missing frame lines are no error here: without an end the rest of the file is
  // taken, and without a start an empty text is passed and the result is still 1.
  const std::vector<Case> cases = {
      {"the block between the lines that hold the words, with their line ends",
       "ENSEMBLE 1;\nxx RESOURC DEF 2;\nCHANCAP DEF MSC 10;\nRESOURC END; yy\nFIGFILE DEF A 1;\n", true,
       "xx RESOURC DEF 2;\nCHANCAP DEF MSC 10;\nRESOURC END; yy\n", 1},
      {"CR LF lines read as LF lines", "RESOURC DEF 1;\r\nIDALLOC DEF SUB 0 1;\r\nRESOURC END;\r\nrest\r\n",
       true, "RESOURC DEF 1;\nIDALLOC DEF SUB 0 1;\nRESOURC END;\n", 1},
      {"a last line without its end", "RESOURC DEF 1;\nRESOURC END;", true, "RESOURC DEF 1;\nRESOURC END;",
       1},
      {"no RESOURC DEF: an empty block is passed all the same", "FIGFILE DEF A 1;\nRESOURC END;\n", true, "",
       1},
      {"no RESOURC END: the block runs to the end of the file", "RESOURC DEF 1;\nIDALLOC DEF SUB 0 1;\n",
       true, "RESOURC DEF 1;\nIDALLOC DEF SUB 0 1;\n", 1},
      {"a 20 KiB block of long lines is taken whole", "head\n" + block20k + "tail\n", true, block20k, 1},
      {"a block of 1 MiB is taken", atBound, true, atBound, 1},
      {"a block over 1 MiB is refused", huge, false, "", 0},
      {"the database refuses the block", "RESOURC DEF 1;\nRESOURC END;\n", true,
       "RESOURC DEF 1;\nRESOURC END;\n", 0, platform::E_FAIL},
      {"no such file", "-", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFactory factory;
    factory.kestrin->insertResult = c.answer;
    CSppCheck check(factory.Get());
    const std::filesystem::path path =
        c.file == "-" ? vyd::testing::SandboxFolder() / "data" / "missing.fst" : WriteFile("spp.fst", c.file);
    // No profile is loaded first, since the insert makes the connection by itself.
    EXPECT_EQ(check.InsertProfileFromFile(path, "Profile"), c.expected);
    if (c.called) {
      ASSERT_EQ(factory.kestrin->inserted.size(), 1u);
      EXPECT_EQ(factory.kestrin->inserted[0].first, "Profile");
      // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not texts of up to
      // 1 MiB.
      EXPECT_TRUE(factory.kestrin->inserted[0].second == c.block)
          << factory.kestrin->inserted[0].second.size() << " characters, not " << c.block.size();
    } else {
      EXPECT_TRUE(factory.kestrin->inserted.empty());
    }
  }
  FakeFactory factory;
  CSppCheck check(factory.Get());
  // An empty path is treated like a missing file: 0, and no call to the database.
  EXPECT_EQ(check.InsertProfileFromFile({}, "Profile"), 0);
  EXPECT_TRUE(factory.kestrin->inserted.empty());
}

TEST(SppCheck, SetEgdFromFileTakesTheFigFileBlock) {
  // Twenty lines of 1034 characters with the frame give 20724, just over 20 KiB.
  const std::string egd20k = "FIGFILE DEF EnsGlobFigs_All 1;\n" +
                             Repeat("FIGFILE REC " + std::string(1020, 'a') + ";\n", 20) + "FIGFILE END;\n";
  ASSERT_GT(egd20k.size(), 20u * 1024);
  const std::string huge =
      "FIGFILE DEF E 1;\n" + Repeat("FIGFILE REC " + std::string(988, 'b') + "\n", 1100) + "FIGFILE END;\n";
  ASSERT_GT(huge.size(), kMaxFileBlock);
  struct Case {
    const char* name;
    std::string file;
    int expected;
    // A failure adds an empty text at the end, which clears the EGD. When the database refuses the
    // block, both calls are expected: the block and then the empty text.
    std::vector<std::string> sets;  // the texts given to Set_EGD, in order
    bool failSet = false;
  };
  // Lines are picked one by one up to the END line, so other lines between them drop out and the
  // REC after END is not taken. Unlike the RESOURC block, both DEF and END are required, and
  // without either the result is 0.
  const std::vector<Case> cases = {
      {"DEF, REC and END lines; the others skipped; a REC before the DEF taken too",
       "FIGFILE REC 0001;\nRESOURC DEF 1;\nFIGFILE DEF E 1;\nother\nFIGFILE REC 1502;\r\nFIGFILE "
       "END;\nFIGFILE REC 9;\n",
       1,
       {"FIGFILE REC 0001;\nFIGFILE DEF E 1;\nFIGFILE REC 1502;\nFIGFILE END;\n"}},
      {"FIGFILE DEF without FIGFILE END: the EGD is cleared",
       "FIGFILE DEF E 1;\nFIGFILE REC 1502;\n",
       0,
       {""}},
      {"FIGFILE END without FIGFILE DEF: cleared", "FIGFILE REC 1502;\nFIGFILE END;\n", 0, {""}},
      {"a 20 KiB block of long lines is taken whole", "x\n" + egd20k, 1, {egd20k}},
      {"a block over 1 MiB is refused and the EGD cleared", huge, 0, {""}},
      {"the database refuses the block: cleared",
       "FIGFILE DEF E 1;\nFIGFILE END;\n",
       0,
       {"FIGFILE DEF E 1;\nFIGFILE END;\n", ""},
       true},
      {"no such file: cleared", "-", 0, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFactory factory;
    factory.kestrin->failSetEgd = c.failSet;
    factory.kestrin->profiles["P"] = std::make_shared<FakeProfile>();
    CSppCheck check(factory.Get());
    // SetEgdFromFile does not connect by itself, so without this load it would return 0 and no
    // text would reach the database.
    ASSERT_EQ(check.LoadProfile("P"), 1);  // makes the connection
    const std::filesystem::path path =
        c.file == "-" ? vyd::testing::SandboxFolder() / "data" / "missing.fst" : WriteFile("egd.fst", c.file);
    EXPECT_EQ(check.SetEgdFromFile(path), c.expected);
    // Has to hold before the loop, which indexes both vectors by the expected size.
    ASSERT_EQ(factory.kestrin->egdSet.size(), c.sets.size());
    for (size_t i = 0; i < c.sets.size(); ++i)
      EXPECT_TRUE(factory.kestrin->egdSet[i] == c.sets[i])
          << i << ": " << factory.kestrin->egdSet[i].size() << " characters, not " << c.sets[i].size();
  }
}

TEST(SppCheck, GetEgdGivesTheDatabasesText) {
  FakeFactory factory;
  factory.kestrin->profiles["P"] = std::make_shared<FakeProfile>();
  CSppCheck check(factory.Get());
  ASSERT_EQ(check.LoadProfile("P"), 1);
  std::string text = "before";
  factory.kestrin->egd = "";
  // An empty EGD gives 0 and still overwrites the text, while the failing call further down gives
  // 0 and keeps it. The result alone does not tell a caller which of the two happened.
  EXPECT_EQ(check.GetEgd(text), 0);
  EXPECT_EQ(text, "");
  // The byte 0xE9 lies outside ASCII and must come back unchanged, without any conversion.
  factory.kestrin->egd = "FIGFILE DEF E 1;\nFIGFILE REC 1502 \xE9;\nFIGFILE END;\n";
  EXPECT_EQ(check.GetEgd(text), 1);
  EXPECT_EQ(text, factory.kestrin->egd);
  factory.kestrin->failGetEgd = true;
  text = "kept";
  EXPECT_EQ(check.GetEgd(text), 0);
  EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace vyd::figencoding
