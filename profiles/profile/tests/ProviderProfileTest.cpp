// The profile object through its interfaces: the profile block both ways, the set and
// clear methods, the queries and the id locks. Built twice: in process and over a bus.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "profiles/profile/tests/ProfileFixture.h"

namespace vyd::profiles::testing {
namespace {

using Rows = std::vector<std::pair<uint32_t, uint32_t>>;
// The arrays hold int32_t, where this id is stored as -1; the fixture's helpers cast it there and
// back.
constexpr uint32_t kTop = 0xFFFFFFFFu;

// A profile with every table, as Get writes it: the parts in their order, the id types in
// theirs, packet connections in order of arrival, FIG blocks and clusters ascending.
const char* const kFullBlock =
    "RESOURC DEF 29;\n"
    "CHANCAP DEF MSC 864;\n"
    "CHANCAP DEF FIC 2000;\n"
    "STLIMIT DEF SUB 4 384000;\n"
    "STLIMIT DEF FIB 2 1000 2000;\n"
    "STLIMIT DEF FIG 3 4000 8000;\n"
    "STLIMIT DEF PMC 1 8000 16000;\n"
    "IDALLOC DEF SUB 0 1F;\n"
    "IDALLOC DEF SUB 30 3F;\n"
    "IDALLOC DEF DS 10000000 1000000F;\n"
    "IDALLOC DEF PS C000 C0FF;\n"
    "IDALLOC DEF SC 1 A;\n"
    "IDALLOC DEF FIDC 0 3;\n"
    "IDALLOC DEF LIH 0 F;\n"
    "IDALLOC DEF LIS 10 1F;\n"
    "IDALLOC DEF LNH 20 2F;\n"
    "IDALLOC DEF LNS 30 3F;\n"
    "IDLIMIT DEF SUB 20;\n"
    "IDLIMIT DEF DS 8;\n"
    "IDLIMIT DEF PS 4;\n"
    "IDLIMIT DEF SC 16;\n"
    "IDLIMIT DEF SCS 6;\n"
    "IDLIMIT DEF FIDC 2;\n"
    "PACKCON DEF 1 P 2 5 3FF;\n"
    "PACKCON DEF 3 C 1 6 0;\n"
    "FIGBLCK DEF 0 00000011;\n"
    "FIGBLCK DEF 1 22;\n"
    "FIGBLCK DEF 6 8000000000000001;\n"
    "ANNSEND DEF 1 3;\n"
    "ANNSEND DEF 2 10;\n"
    "RESOURC END;";

// The same profile through the set methods, in another order.
void FillEveryTable(IProviderProfile& p) {
  // A failed ASSERT in here leaves only this helper. The calling test goes on and fails when it
  // compares the block. Cluster 2 is set before cluster 1 because Get has to sort them.
  ASSERT_EQ(p.Set_ANNSEND(2, 0x10), S_OK);
  ASSERT_EQ(p.Set_ANNSEND(1, 3), S_OK);
  // The high and the low word make one 64-bit value, written as 8000000000000001. The number of
  // digits depends on the type: the block has 8 for type 0, 2 for type 1 and 16 for type 6.
  ASSERT_EQ(p.Set_FIGBLCK(6, 0x80000000u, 1), S_OK);
  ASSERT_EQ(p.Set_FIGBLCK(0, 0, 0x11), S_OK);
  ASSERT_EQ(p.Set_FIGBLCK(1, 0, 0x22), S_OK);
  // Packet connections are written in order of arrival, so unlike the other tables these two calls
  // must stand in the order of the expected block.
  ASSERT_EQ(p.Set_PACKCON(1, 'P', 2, 5, 0x3FF), S_OK);
  ASSERT_EQ(p.Set_PACKCON(3, 'C', 1, 6, 0), S_OK);
  for (auto [type, n] : std::vector<std::pair<const char*, uint16_t>>{
           {"FIDC", 2}, {"SCS", 6}, {"SC", 16}, {"PS", 4}, {"DS", 8}, {"SUB", 20}})
    ASSERT_EQ(p.Set_IDLIMIT(type, n), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("LNS", 0x30, 0x3F), S_OK);
  // Given high end first; the block has it as 20 2F.
  ASSERT_EQ(p.Set_IDALLOC("LNH", 0x2F, 0x20), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("LIS", 0x10, 0x1F), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("LIH", 0, 0xF), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("FIDC", 0, 3), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("SC", 1, 0xA), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("PS", 0xC000, 0xC0FF), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("DS", 0x10000000, 0x1000000F), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("SUB", 0x30, 0x3F), S_OK);
  // 0-F and the 10-1F that follows are adjacent and merge to 0-1F, while 30-3F stays apart. Three
  // calls for SUB therefore give two records.
  ASSERT_EQ(p.Set_IDALLOC("SUB", 0, 0xF), S_OK);
  ASSERT_EQ(p.Set_IDALLOC("SUB", 0x10, 0x1F), S_OK);
  // The method takes the maximum before the average, the reverse of the record, which reads 8000
  // 16000.
  ASSERT_EQ(p.Set_STLIMIT("PMC", 1, 16000, 8000), S_OK);
  ASSERT_EQ(p.Set_STLIMIT("FIG", 3, 8000, 4000), S_OK);
  ASSERT_EQ(p.Set_STLIMIT("FIB", 2, 2000, 1000), S_OK);
  // The record for SUB has a single rate, the first of the two given here.
  ASSERT_EQ(p.Set_STLIMIT("SUB", 4, 384000, 384000), S_OK);
  ASSERT_EQ(p.Set_CHANCAP("FIC", 2000), S_OK);
  ASSERT_EQ(p.Set_CHANCAP("MSC", 864), S_OK);
  // words that are stored but never written
  ASSERT_EQ(p.Set_CHANCAP("msc", 1), S_OK);
  // Neither this entry nor the lower-case msc may appear in the text or be counted in its first
  // line.
  ASSERT_EQ(p.Set_IDALLOC("XX", 1, 2), S_OK);
}

// The 29 in the first line of the block is the number of records before the END: 2 CHANCAP, 4
// STLIMIT, 10 IDALLOC, 6 IDLIMIT, 2 PACKCON, 3 FIGBLCK and 2 ANNSEND.
TEST_F(ProfileTest, GetWritesEveryTableAndSetReadsItBack) {
  FillEveryTable(*profile);
  EXPECT_EQ(Block(), kFullBlock);
  // a copy: Get on one object, Set on a new one
  auto copy = NewProfile();
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->Set(Block()), S_OK);
  std::string again;
  ASSERT_EQ(copy->Get(&again), S_OK);
  EXPECT_EQ(again, kFullBlock);
  // and the same object loaded from its own text
  ASSERT_EQ(profile->Set(kFullBlock), S_OK);
  // Loading over a filled object gives the same text, so Set replaces the tables and doubles
  // nothing, not even the packet connections, which are kept as a sequence.
  EXPECT_EQ(Block(), kFullBlock);
}

TEST_F(ProfileTest, TheQueriesOfAFullProfile) {
  ASSERT_EQ(profile->Set(kFullBlock), S_OK);
  int32_t v = -1;
  EXPECT_EQ(capacity->get_MSC(&v), S_OK);
  EXPECT_EQ(v, 864);
  EXPECT_EQ(capacity->get_FIC(&v), S_OK);
  EXPECT_EQ(v, 2000);
  uint8_t n = 0;
  uint32_t max = 0, ave = 0;
  EXPECT_EQ(streams->Get_SubChannelLimit(&n, &max), S_OK);
  EXPECT_EQ(std::make_pair(n, max), std::make_pair(uint8_t{4}, 384000u));
  // the block gives BPSave before BPSmax
  EXPECT_EQ(streams->Get_FIBLimits(&n, &max, &ave), S_OK);
  EXPECT_EQ(std::make_tuple(n, max, ave), std::make_tuple(uint8_t{2}, 2000u, 1000u));
  EXPECT_EQ(streams->Get_FIGLimits(&n, &max, &ave), S_OK);
  EXPECT_EQ(std::make_tuple(n, max, ave), std::make_tuple(uint8_t{3}, 8000u, 4000u));
  EXPECT_EQ(streams->Get_PMCLimits(&n, &max, &ave), S_OK);
  EXPECT_EQ(std::make_tuple(n, max, ave), std::make_tuple(uint8_t{1}, 16000u, 8000u));
  // Possible is the IDLIMIT where there is one, even above the number of ids: SC has a limit of 16
  // but only the ten ids 1-A. Usable counts the ids themselves, which the block gives in hex: SUB
  // has 32 in 0-1F and 16 in 30-3F, together 48.
  const struct {
    const char* what;
    HRESULT (IProviderIDLimits::*get)(int32_t*);
    int32_t expected;
  } counts[] = {
      {"SUB possible: its limit", &IProviderIDLimits::get_SUB_ID_Possible, 20},
      {"SUB usable", &IProviderIDLimits::get_SUB_ID_Usable, 48},
      {"DS possible", &IProviderIDLimits::get_DS_ID_Possible, 8},
      {"DS usable", &IProviderIDLimits::get_DS_ID_Usable, 16},
      {"PS possible", &IProviderIDLimits::get_PS_ID_Possible, 4},
      {"PS usable", &IProviderIDLimits::get_PS_ID_Usable, 256},
      {"SC possible", &IProviderIDLimits::get_SC_ID_Possible, 16},
      {"SC usable", &IProviderIDLimits::get_SC_ID_Usable, 10},
      {"FIDC possible", &IProviderIDLimits::get_FIDC_ID_Possible, 2},
      {"FIDC usable", &IProviderIDLimits::get_FIDC_ID_Usable, 4},
      {"SCS possible: its limit", &IProviderIDLimits::get_SCS_ID_Possible, 6},
      {"LIH usable", &IProviderIDLimits::get_LIH_Usable, 16},
      {"LIS usable", &IProviderIDLimits::get_LIS_Usable, 16},
      {"LNH usable", &IProviderIDLimits::get_LNH_Usable, 16},
      {"LNS usable", &IProviderIDLimits::get_LNS_Usable, 16},
  };
  for (const auto& c : counts) EXPECT_EQ(Count(c.get), c.expected) << c.what;
  EXPECT_EQ(Valid("SUB"), (Rows{{0, 0x1F}, {0x30, 0x3F}}));
  // For CLUSTER the rows are not ranges: each holds the two numbers of an ANNSEND record, so 2 and
  // 0x10 is one cluster with its value.
  EXPECT_EQ(Valid("CLUSTER"), (Rows{{1, 3}, {2, 0x10}}));
  uint32_t high = 1, low = 1;
  EXPECT_EQ(profile->Get_FIGBLCK(6, &high, &low), S_OK);
  EXPECT_EQ(std::make_pair(high, low), std::make_pair(0x80000000u, 1u));
  // the low 8 bits of the type are looked up
  EXPECT_EQ(profile->Get_FIGBLCK(256 + 1, &high, &low), S_OK);
  EXPECT_EQ(std::make_pair(high, low), std::make_pair(0u, 0x22u));
  // A type without an entry gives S_OK and two zeros, so the status does not tell a caller that it
  // is absent.
  EXPECT_EQ(profile->Get_FIGBLCK(2, &high, &low), S_OK);
  EXPECT_EQ(std::make_pair(high, low), std::make_pair(0u, 0u));
}

TEST_F(ProfileTest, AnEmptyProfile) {
  ASSERT_EQ(profile->Set(""), S_OK);
  // An empty profile is written as no text at all, not as a block with a count of 0.
  EXPECT_EQ(Block(), "");
  int32_t v = -1;
  EXPECT_EQ(capacity->get_MSC(&v), S_OK);
  EXPECT_EQ(v, 0);
  // Starting values other than 0, so that the zeros below prove the outputs were written.
  uint8_t n = 9;
  uint32_t max = 9, ave = 9;
  EXPECT_EQ(streams->Get_FIGLimits(&n, &max, &ave), S_OK);
  EXPECT_EQ(std::make_tuple(n, max, ave), std::make_tuple(uint8_t{0}, 0u, 0u));
  EXPECT_EQ(Count(&IProviderIDLimits::get_DS_ID_Possible), 0);
  EXPECT_EQ(Count(&IProviderIDLimits::get_SCS_ID_Possible), 0);
  // a profile that holds only the two limits writes nothing
  ASSERT_EQ(profile->Set_MemoryLimit(4, 9), S_OK);
  EXPECT_EQ(Block(), "");
}

TEST_F(ProfileTest, SetReplacesTheContentButKeepsTheMemoryLimits) {
  // The first number of CONINFO becomes the MCI limit and the first of FIGINFO the limit of FIG
  // files. Both records stand before the RESOURC block.
  ASSERT_EQ(profile->Set("CONINFO DEF 5 2;\nFIGINFO DEF 7 1;\n" + std::string(kFullBlock)), S_OK);
  uint16_t mcis = 0, figs = 0;
  ASSERT_EQ(memory->get_MaxMCIs(&mcis), S_OK);
  ASSERT_EQ(memory->get_MaxFIGFiles(&figs), S_OK);
  EXPECT_EQ(std::make_pair(mcis, figs), std::make_pair(uint16_t{5}, uint16_t{7}));
  // This text has neither CONINFO nor FIGINFO, so the limits 5 and 7 must survive while the tables
  // are replaced.
  ASSERT_EQ(profile->Set("RESOURC DEF 1;\nCHANCAP DEF FIC 10;\nRESOURC END;"), S_OK);
  EXPECT_EQ(Block(), "RESOURC DEF 1;\nCHANCAP DEF FIC 10;\nRESOURC END;");
  EXPECT_EQ(Count(&IProviderIDLimits::get_SUB_ID_Possible), 0);
  ASSERT_EQ(memory->get_MaxMCIs(&mcis), S_OK);
  ASSERT_EQ(memory->get_MaxFIGFiles(&figs), S_OK);
  EXPECT_EQ(std::make_pair(mcis, figs), std::make_pair(uint16_t{5}, uint16_t{7}));
  // 0xFFFF keeps a limit
  ASSERT_EQ(profile->Set_MemoryLimit(0xFFFF, 20), S_OK);
  ASSERT_EQ(memory->get_MaxMCIs(&mcis), S_OK);
  ASSERT_EQ(memory->get_MaxFIGFiles(&figs), S_OK);
  EXPECT_EQ(std::make_pair(mcis, figs), std::make_pair(uint16_t{5}, uint16_t{20}));
  // The other way round: the first limit changes to 3 and the 20 set just before stays.
  ASSERT_EQ(profile->Set_MemoryLimit(3, 0xFFFF), S_OK);
  ASSERT_EQ(memory->get_MaxMCIs(&mcis), S_OK);
  ASSERT_EQ(memory->get_MaxFIGFiles(&figs), S_OK);
  EXPECT_EQ(std::make_pair(mcis, figs), std::make_pair(uint16_t{3}, uint16_t{20}));
}

TEST_F(ProfileTest, APrerrorAfterTheBlockEmptiesTheTables) {
  // The tables are already filled when the error arrives behind the END, and it must still empty
  // them. Set returns S_OK all the same; the loss shows only in the content.
  ASSERT_EQ(profile->Set(std::string(kFullBlock) + "\nPRERROR SYN RESOURC DEF;"), S_OK);
  EXPECT_EQ(Block(), "");
  EXPECT_EQ(Valid("SUB"), Rows{});
  // every kind of PRERROR
  for (const char* error :
       {"PRERROR GBG;", "PRERROR UKN RESOURC DEF;", "PRERROR SEM RESOURC DEF;", "PRERROR PRT RESOURC DEF;"}) {
    SCOPED_TRACE(error);
    // The full block goes first each time, so there is something for the error to empty.
    ASSERT_EQ(profile->Set(std::string(kFullBlock) + "\n" + error), S_OK);
    EXPECT_EQ(Block(), "");
  }
  // a block that the parser refuses before its end leaves nothing
  ASSERT_EQ(profile->Set("RESOURC DEF 2;\nCHANCAP DEF MSC 1;\nSTLIMIT DEF XYZ 1 2;\nRESOURC END;"), S_OK);
  EXPECT_EQ(Block(), "");
}

// A block cut before its END loads nothing, and the next Set is not swallowed by it.
TEST_F(ProfileTest, ATornBlockDoesNotSpoilTheNextSet) {
  // Both announced records are there and only the END is missing. That is enough to load nothing,
  // again with S_OK.
  ASSERT_EQ(profile->Set("RESOURC DEF 2;\nCHANCAP DEF MSC 864;\nCHANCAP DEF FIC 2000;"), S_OK);
  EXPECT_EQ(Block(), "");
  // The same object is used, so a parser still waiting for the END of the torn block would take
  // this text as its continuation.
  ASSERT_EQ(profile->Set(kFullBlock), S_OK);
  EXPECT_EQ(Block(), kFullBlock);
}

TEST_F(ProfileTest, SetMethodsReplaceAndKeysAreCaseSensitive) {
  ASSERT_EQ(profile->Set_CHANCAP("MSC", 864), S_OK);
  // Stored under a key of its own, so the 864 under MSC stays.
  ASSERT_EQ(profile->Set_CHANCAP("msc", 100), S_OK);
  int32_t v = -1;
  EXPECT_EQ(capacity->get_MSC(&v), S_OK);
  EXPECT_EQ(v, 864);
  ASSERT_EQ(profile->Set_CHANCAP("MSC", 700), S_OK);
  EXPECT_EQ(capacity->get_MSC(&v), S_OK);
  EXPECT_EQ(v, 700);
  // the number of streams is stored in 16 bits and given out in 8
  ASSERT_EQ(profile->Set_STLIMIT("SUB", 300, 5, 6), S_OK);
  uint8_t n = 0;
  uint32_t max = 0;
  EXPECT_EQ(streams->Get_SubChannelLimit(&n, &max), S_OK);
  // 300 is 256 + 44, so 8 bits leave 44. The 5 is the first rate given; the 6 does not come out
  // for SUB.
  EXPECT_EQ(std::make_pair(n, max), std::make_pair(uint8_t{44}, 5u));
  // the add operation normalises
  ASSERT_EQ(profile->Set_IDALLOC("SUB", 9, 5), S_OK);
  // Three records are counted: the msc entry is left out, and the stream number is written as 44,
  // the same as the query gives it.
  EXPECT_EQ(
      Block(),
      "RESOURC DEF 3;\nCHANCAP DEF MSC 700;\nSTLIMIT DEF SUB 44 5;\nIDALLOC DEF SUB 5 9;\nRESOURC END;");
  // clearing the allocation leaves usable and locked ids
  ASSERT_EQ(profile->Unlock_All_IDs(), S_OK);
  // Unlock_All_IDs has just made the allocation 5-9 the usable list, and this takes 5 out of it.
  // Both lists are then filled when the allocation is cleared.
  EXPECT_EQ(Lock("SUB", 5, 5), 1);
  ASSERT_EQ(profile->Clear_IDALLOC(), S_OK);
  EXPECT_EQ(Valid("SUB"), (Rows{{6, 9}}));
  EXPECT_EQ(Locked("SUB"), (Rows{{5, 5}}));
  // The possible count comes from the allocation, so it falls to 0 although 6-9 are still usable.
  EXPECT_EQ(Count(&IProviderIDLimits::get_SUB_ID_Possible), 0);
  // every clear empties its table
  ASSERT_EQ(profile->Set(kFullBlock), S_OK);
  // Pointers to the six clear methods. The full block was loaded before, so a method that emptied
  // nothing would leave its records in the text below.
  for (auto clear :
       {&IProviderProfile::Clear_CHANCAP, &IProviderProfile::Clear_STLIMIT, &IProviderProfile::Clear_IDALLOC,
        &IProviderProfile::Clear_PACKCON, &IProviderProfile::Clear_FIGBLCK, &IProviderProfile::Clear_ANNSEND})
    ASSERT_EQ(((*profile).*clear)(), S_OK);
  // there is no clear of the id limits
  EXPECT_EQ(Block(),
            "RESOURC DEF 6;\nIDLIMIT DEF SUB 20;\nIDLIMIT DEF DS 8;\nIDLIMIT DEF PS 4;\nIDLIMIT DEF SC 16;\n"
            "IDLIMIT DEF SCS 6;\nIDLIMIT DEF FIDC 2;\nRESOURC END;");
}

// FIG types are 8 bits: 300 would be filed under 44.
TEST_F(ProfileTest, AFigTypeAbove255IsRefused) {
  EXPECT_EQ(profile->Set_FIGBLCK(300, 0, 1), E_INVALIDARG);
  // The first value that does not fit; its low 8 bits are 0, so it would land on type 0.
  EXPECT_EQ(profile->Set_FIGBLCK(256, 0, 1), E_INVALIDARG);
  uint32_t high = 9, low = 9;
  // Type 44 is where 300 would have gone, and it must still be empty after the refusal.
  EXPECT_EQ(profile->Get_FIGBLCK(44, &high, &low), S_OK);
  EXPECT_EQ(std::make_pair(high, low), std::make_pair(0u, 0u));
  EXPECT_EQ(Block(), "");
  EXPECT_EQ(profile->Set_FIGBLCK(255, 0, 1), S_OK);
  EXPECT_EQ(profile->Get_FIGBLCK(255, &high, &low), S_OK);
  EXPECT_EQ(low, 1u);
}

TEST_F(ProfileTest, PossibleAndUsableCounts) {
  struct Case {
    const char* what;
    std::string block;
    std::vector<std::pair<uint32_t, uint32_t>> locks;  // SUB ranges locked after Set
    HRESULT (IProviderIDLimits::*get)(int32_t*);
    // The getters return a signed 32-bit number, so a larger count is held at INT32_MAX and does
    // not turn negative or wrap to 0.
    int32_t expected;
  };
  // Writes the number of records into the first line, so a case lists only its records and the
  // count cannot be wrong.
  auto block = [](std::vector<std::string> records) {
    std::string b = "RESOURC DEF " + std::to_string(records.size()) + ";\n";
    for (const auto& r : records) b += r + ";\n";
    return b + "RESOURC END;";
  };
  // The ids in the blocks are hex: 1-A and 14-1D are 10 + 10 = 20 ids, and 1-14 is 20 ids, of
  // which locking 5-7 leaves 17. SCS without a limit gives the number of DS ids, but at most 12.
  // For saturation, 80000000-FFFFFFFF holds 2^31 ids, one too many; 1-7FFFFFFF holds exactly
  // INT32_MAX, and starting at 2 gives one less.
  const Case cases[] = {
      {"DS without a limit counts its ranges",
       block({"IDALLOC DEF DS 1 A", "IDALLOC DEF DS 14 1D"}),
       {},
       &IProviderIDLimits::get_DS_ID_Possible,
       20},
      {"SCS without a limit: 40 DS ids give 12",
       block({"IDALLOC DEF DS 1 28"}),
       {},
       &IProviderIDLimits::get_SCS_ID_Possible,
       12},
      {"SCS without a limit: 5 DS ids give 5",
       block({"IDALLOC DEF DS 1 5"}),
       {},
       &IProviderIDLimits::get_SCS_ID_Possible,
       5},
      {"SCS with a limit",
       block({"IDALLOC DEF DS 1 5", "IDLIMIT DEF SCS 30"}),
       {},
       &IProviderIDLimits::get_SCS_ID_Possible,
       30},
      {"a lock leaves the possible count",
       block({"IDALLOC DEF SUB 1 14"}),
       {{5, 7}},
       &IProviderIDLimits::get_SUB_ID_Possible,
       20},
      {"a lock lowers the usable count",
       block({"IDALLOC DEF SUB 1 14"}),
       {{5, 7}},
       &IProviderIDLimits::get_SUB_ID_Usable,
       17},
      {"a limit of 0 is a limit",
       block({"IDALLOC DEF SUB 1 14", "IDLIMIT DEF SUB 0"}),
       {},
       &IProviderIDLimits::get_SUB_ID_Possible,
       0},
      {"the full DS range does not wrap to 0",
       block({"IDALLOC DEF DS 0 FFFFFFFF"}),
       {},
       &IProviderIDLimits::get_DS_ID_Possible,
       INT32_MAX},
      {"nor does its usable count",
       block({"IDALLOC DEF DS 0 FFFFFFFF"}),
       {},
       &IProviderIDLimits::get_DS_ID_Usable,
       INT32_MAX},
      {"half of it saturates",
       block({"IDALLOC DEF DS 80000000 FFFFFFFF"}),
       {},
       &IProviderIDLimits::get_DS_ID_Usable,
       INT32_MAX},
      {"just below saturation",
       block({"IDALLOC DEF DS 1 7FFFFFFF"}),
       {},
       &IProviderIDLimits::get_DS_ID_Usable,
       INT32_MAX},
      {"and one less",
       block({"IDALLOC DEF DS 2 7FFFFFFF"}),
       {},
       &IProviderIDLimits::get_DS_ID_Usable,
       INT32_MAX - 1},
      {"SCS of the full DS range",
       block({"IDALLOC DEF DS 0 FFFFFFFF"}),
       {},
       &IProviderIDLimits::get_SCS_ID_Possible,
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set also ends earlier locks, so the cases do not affect each other.
    ASSERT_EQ(profile->Set(c.block), S_OK);
    for (auto [low, high] : c.locks) EXPECT_EQ(Lock("SUB", low, high), 1);
    EXPECT_EQ(Count(c.get), c.expected);
  }
}

TEST_F(ProfileTest, GetIdsHandsOutTheFirstUsableIds) {
  struct Case {
    const char* what;
    std::string type;
    uint32_t asked;
    std::vector<uint32_t> ids;
  };
  // The walk crosses from one range to the next: 4 and 5, then 9, 10, 11. In the DS case 100 ids
  // are asked for but the range ends at the top id; one step further would be 0, so the walk has
  // to end there with four ids.
  const Case cases[] = {
      {"five of 4-5 and 9-20", "SUB", 5, {4, 5, 9, 10, 11}},
      {"one", "SUB", 1, {4}},
      {"none asked", "SUB", 0, {}},
      {"more than there are", "PS", 5, {0x100, 0x101, 0x102}},
      {"a type the profile does not have", "SC", 5, {}},
      {"a type word in lower case", "sub", 5, {}},
      {"a huge number: only the usable ids", "PS", kTop, {0x100, 0x101, 0x102}},
      {"up to the top id, which ends the walk", "DS", 100, {kTop - 3, kTop - 2, kTop - 1, kTop}},
  };
  ASSERT_EQ(
      profile->Set("RESOURC DEF 4;\nIDALLOC DEF SUB 4 5;\nIDALLOC DEF SUB 9 14;\nIDALLOC DEF PS 100 102;\n"
                   "IDALLOC DEF DS FFFFFFFC FFFFFFFF;\nRESOURC END;"),
      S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes in as the number asked for and comes back as the number found, which may be smaller;
    // having too few ids is not an error.
    uint32_t n = c.asked;
    // Starts as a two-dimensional array, so a result left unwritten would show even where no ids
    // are expected.
    VariantArray list = VariantArray::Rows(2, {1, 2});
    ASSERT_EQ(profile->Get_Ids(c.type, &n, &list), S_OK);
    EXPECT_EQ(n, c.ids.size());
    EXPECT_TRUE(list == Ids(c.ids)) << list.Count();
  }
  // the ids handed out are not locked
  uint32_t n = 2;
  VariantArray list;
  ASSERT_EQ(profile->Get_Ids("SUB", &n, &list), S_OK);
  // 4-5 and 9-20 are 2 + 12 = 14 ids, as before the call. A caller who wants to keep the ids has
  // to lock them.
  EXPECT_EQ(Count(&IProviderIDLimits::get_SUB_ID_Usable), 14);
  // a locked id is not handed out
  EXPECT_EQ(Lock("SUB", 5, 5), 1);
  // Set again, because the calls before have written their results into it.
  n = 3;
  ASSERT_EQ(profile->Get_Ids("SUB", &n, &list), S_OK);
  EXPECT_TRUE(list == Ids({4, 9, 10}));
}

TEST_F(ProfileTest, GetIdsOfTheFullRangeStopsAtTheNumberAsked) {
  ASSERT_EQ(profile->Set("RESOURC DEF 1;\nIDALLOC DEF DS 0 FFFFFFFF;\nRESOURC END;"), S_OK);
  // The range holds 2^32 ids, so the method must stop after three and not list the range first.
  uint32_t n = 3;
  VariantArray list;
  ASSERT_EQ(profile->Get_Ids("DS", &n, &list), S_OK);
  EXPECT_EQ(n, 3u);
  EXPECT_TRUE(list == Ids({0, 1, 2}));
}

TEST_F(ProfileTest, CheckIds) {
  ASSERT_EQ(profile->Set("RESOURC DEF 3;\nIDALLOC DEF SUB 1 A;\nIDALLOC DEF SUB 14 1D;\n"
                         "IDALLOC DEF DS 0 FFFFFFFF;\nRESOURC END;"),
            S_OK);
  // Takes 5 out of the usable ids 1-10, so that the case with 4 and 5 fails on the second id.
  EXPECT_EQ(Lock("SUB", 5, 5), 1);
  struct Case {
    const char* what;
    std::string key;
    VariantArray ids;
    uint32_t number;
    HRESULT status;
    int32_t ok;
  };
  // The usable SUB ids are 1-10 without 5, and 20-29. One unusable id among those asked about
  // gives 0 with S_OK, while an array that does not fit gives an error status. In "the first ids
  // only" the 99 lies beyond the number of 2 and is not looked at. The two-dimensional array is
  // read element by element, so its row 1, 2 counts as the ids 1 and 2.
  const Case cases[] = {
      {"a number of 0, even for an absent type", "XX", VariantArray(), 0, S_OK, 1},
      {"all usable", "SUB", Ids({1, 10, 20, 29}), 4, S_OK, 1},
      {"the first ids only", "SUB", Ids({1, 2, 99}), 2, S_OK, 1},
      {"one in a gap", "SUB", Ids({1, 15}), 2, S_OK, 0},
      {"a locked id", "SUB", Ids({4, 5}), 2, S_OK, 0},
      {"a type the profile does not have", "SC", Ids({1}), 1, S_OK, 0},
      {"a type word in lower case", "sub", Ids({1}), 1, S_OK, 0},
      {"the ends of the full range", "DS", Ids({0, kTop}), 2, S_OK, 1},
      {"the data of a two-dimensional array", "SUB", Ranges({{1, 2}}), 2, S_OK, 1},
      {"no array", "SUB", VariantArray(), 1, kNoArrayStatus, 0},
      {"a number above the array's size", "SUB", Ids({1, 2}), 3, E_INVALIDARG, 0},
      {"a huge number", "SUB", Ids({1}), kTop, E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (kOverBus && c.ids.Dimensions() == 2) continue;  // cannot travel as a list
    int32_t ok = -1;
    EXPECT_EQ(ids->Check_IDs(c.key, c.ids, c.number, &ok), c.status);
    // Starts at -1, so this also shows that the output is set to 0 when the call is refused.
    EXPECT_EQ(ok, c.ok);
  }
}

TEST_F(ProfileTest, GetValidIds) {
  ASSERT_EQ(profile->Set("RESOURC DEF 3;\nIDALLOC DEF DS 0 FFFFFFFF;\nIDALLOC DEF LIH 20 1;\n"
                         "ANNSEND DEF 3 FFFF;\nRESOURC END;"),
            S_OK);
  EXPECT_EQ(Valid("DS"), (Rows{{0, kTop}}));
  // The block gives 20 1; the order is put right on loading from text, as it is in Set_IDALLOC.
  EXPECT_EQ(Valid("LIH"), (Rows{{1, 0x20}}));
  EXPECT_EQ(Valid("CLUSTER"), (Rows{{3, 0xFFFF}}));
  struct Case {
    const char* what;
    const char* type;
  };
  // Only the exact word CLUSTER selects the cluster table. Other words are looked up among the id
  // types, and a word that is not found there gives no rows with S_OK.
  for (const Case& c : {Case{"cluster in lower case looks for a usable list", "cluster"},
                        Case{"a type the profile does not have", "SC"}}) {
    SCOPED_TRACE(c.what);
    // Holds a list beforehand, so the test sees that the old content is removed.
    VariantArray v = VariantArray::List({7});
    uint32_t n = 99;
    ASSERT_EQ(profile->Get_Valid_IDs(c.type, &v, &n), S_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(v == NoRanges());
  }
  // no clusters: nothing
  ASSERT_EQ(profile->Clear_ANNSEND(), S_OK);
  VariantArray v = VariantArray::List({7});
  uint32_t n = 99;
  ASSERT_EQ(profile->Get_Valid_IDs("CLUSTER", &v, &n), S_OK);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(v == NoRanges());
}

// A lock takes ids out of the usable list and puts them into the locked one, and unlocking is the
// way back. Both lists keep their ranges merged and sorted.
TEST_F(ProfileTest, LockingMovesUsableIdsToTheLockedList) {
  ASSERT_EQ(profile->Set("RESOURC DEF 1;\nIDALLOC DEF SUB 1 14;\nRESOURC END;"), S_OK);
  EXPECT_EQ(Lock("SUB", 5, 7), 1);
  EXPECT_EQ(Valid("SUB"), (Rows{{1, 4}, {8, 20}}));
  EXPECT_EQ(Locked("SUB"), (Rows{{5, 7}}));
  // the locked ranges merge
  EXPECT_EQ(Lock("SUB", 1, 4), 1);
  EXPECT_EQ(Valid("SUB"), (Rows{{8, 20}}));
  EXPECT_EQ(Locked("SUB"), (Rows{{1, 7}}));
  // the same id twice
  EXPECT_EQ(Lock("SUB", 9, 9), 1);
  // 9 left the usable list with the first lock, so the second finds nothing to take. The answer is
  // 0, not an error status.
  EXPECT_EQ(Lock("SUB", 9, 9), 0);
  // a row with low above high
  EXPECT_EQ(Lock("SUB", 12, 10), 1);
  // The usable list was 8 and 10-20. The row 12, 10 is read as 10-12, which leaves 8 and 13-20; on
  // the locked side 10-12 joins the 9 already there to make 9-12.
  EXPECT_EQ(Valid("SUB"), (Rows{{8, 8}, {13, 20}}));
  EXPECT_EQ(Locked("SUB"), (Rows{{1, 7}, {9, 12}}));
  // a range equal to a whole usable range
  EXPECT_EQ(Lock("SUB", 8, 8), 1);
  EXPECT_EQ(Valid("SUB"), (Rows{{13, 20}}));
  // unlocking
  EXPECT_EQ(Unlock("SUB", 30, 30), 0);
  // After the lock of 8 the locked list is the single range 1-12. Taking 3-5 out of its middle
  // splits it into 1-2 and 6-12.
  EXPECT_EQ(Unlock("SUB", 3, 5), 1);
  EXPECT_EQ(Valid("SUB"), (Rows{{3, 5}, {13, 20}}));
  EXPECT_EQ(Locked("SUB"), (Rows{{1, 2}, {6, 12}}));
  // A type without any locked ids gives 0 as well.
  EXPECT_EQ(Unlock("XX", 1, 1), 0);
  // the allocation never changes
  EXPECT_EQ(Count(&IProviderIDLimits::get_SUB_ID_Possible), 20);
  // Set ends every lock
  ASSERT_EQ(profile->Set("RESOURC DEF 1;\nIDALLOC DEF SUB 1 14;\nRESOURC END;"), S_OK);
  EXPECT_EQ(Valid("SUB"), (Rows{{1, 20}}));
  EXPECT_EQ(Locked("SUB"), Rows{});
}

TEST_F(ProfileTest, ALockThatSpansTwoRangesFailsAndChangesNothing) {
  ASSERT_EQ(profile->Set("RESOURC DEF 2;\nIDALLOC DEF SUB 1 5;\nIDALLOC DEF SUB 8 14;\nRESOURC END;"), S_OK);
  // 3 and 12 are both usable, but 6 and 7 between them are not, so no single range holds the row
  // and it is refused as a whole.
  EXPECT_EQ(Lock("SUB", 3, 12), 0);
  EXPECT_EQ(Valid("SUB"), (Rows{{1, 5}, {8, 20}}));
  EXPECT_EQ(Locked("SUB"), Rows{});
  // rows before a failing row stay locked, the rows after it are not read
  int32_t ok = -1;
  // The rows are taken one by one and nothing is rolled back: 1 is locked, 3-12 fails, and 8 stays
  // usable. A caller who gets 0 must be ready for part of the rows being locked.
  ASSERT_EQ(profile->Lock_IDs("SUB", Ranges({{1, 1}, {3, 12}, {8, 8}}), 3, &ok), S_OK);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(Valid("SUB"), (Rows{{2, 5}, {8, 20}}));
  EXPECT_EQ(Locked("SUB"), (Rows{{1, 1}}));
  // only PNumber rows are taken
  ASSERT_EQ(profile->Lock_IDs("SUB", Ranges({{2, 2}, {3, 12}}), 1, &ok), S_OK);
  // The second row would fail, so a 1 proves it was not read.
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(Locked("SUB"), (Rows{{1, 2}}));
}

TEST_F(ProfileTest, RangeArraysThatDoNotFitAreRefused) {
  ASSERT_EQ(profile->Set("RESOURC DEF 1;\nIDALLOC DEF SUB 1 14;\nRESOURC END;"), S_OK);
  struct Case {
    const char* what;
    VariantArray rows;
    // Lock_IDs takes this in 16 bits and Unlock_IDs in 32. The cases stay within 0xFFFF so that
    // both receive the same number.
    uint32_t number;
    HRESULT status;
    int32_t ok;
  };
  // Only an array with rows of two columns fits. The one-column array and the list hold the same
  // two numbers as a proper row and are still refused for their shape.
  const Case cases[] = {
      {"a number of 0 takes nothing, whatever the variant holds", VariantArray(), 0, S_OK, 1},
      {"no array", VariantArray(), 1, kNoArrayStatus, 0},
      {"a number above the rows", Ranges({{1, 1}, {2, 2}}), 3, E_INVALIDARG, 0},
      {"the largest number", Ranges({{1, 1}}), 0xFFFF, E_INVALIDARG, 0},
      {"rows of three columns", VariantArray::Rows(3, {1, 1, 0}), 1, E_INVALIDARG, 0},
      {"rows of one column", VariantArray::Rows(1, {1, 1}), 1, E_INVALIDARG, 0},
      {"a list", VariantArray::List({1, 1}), 1, E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t ok = -1;
    EXPECT_EQ(profile->Lock_IDs("SUB", c.rows, static_cast<uint16_t>(c.number), &ok), c.status);
    EXPECT_EQ(ok, c.ok);
    ok = -1;
    EXPECT_EQ(profile->Unlock_IDs("SUB", c.rows, c.number, &ok), c.status);
    EXPECT_EQ(ok, c.ok);
  }
  int32_t ok = -1;
  // Tried on Unlock_IDs alone, because a number this large does not fit the parameter of Lock_IDs.
  EXPECT_EQ(profile->Unlock_IDs("SUB", Ranges({{1, 1}}), kTop, &ok), E_INVALIDARG);
  EXPECT_EQ(ok, 0);
  // nothing moved
  EXPECT_EQ(Valid("SUB"), (Rows{{1, 20}}));
  // Both lists are as loaded, so the refusals came before a row was moved.
  EXPECT_EQ(Locked("SUB"), Rows{});
}

TEST_F(ProfileTest, UnlockingAll) {
  ASSERT_EQ(profile->Set("RESOURC DEF 2;\nIDALLOC DEF SUB 1 14;\nIDALLOC DEF DS 1 14;\nRESOURC END;"), S_OK);
  EXPECT_EQ(Lock("SUB", 5, 7), 1);
  EXPECT_EQ(Lock("DS", 5, 7), 1);
  // a type without an allocation keeps its locks
  ASSERT_EQ(profile->Clear_IDALLOC(), S_OK);
  // Only DS gets its allocation back, the same 1-20 as before, while SUB stays without one. The
  // next calls depend on this difference.
  ASSERT_EQ(profile->Set_IDALLOC("DS", 1, 20), S_OK);
  // Returns S_OK although it has nothing to restore the SUB list from and leaves the locks in
  // place.
  ASSERT_EQ(profile->Unlock_All_IDs_FromType("SUB"), S_OK);
  EXPECT_EQ(Locked("SUB"), (Rows{{5, 7}}));
  EXPECT_EQ(Valid("SUB"), (Rows{{1, 4}, {8, 20}}));
  // one type: an array of no rows, not an empty variant
  ASSERT_EQ(profile->Unlock_All_IDs_FromType("DS"), S_OK);
  VariantArray v;
  uint32_t n = 99;
  ASSERT_EQ(profile->Get_Locked_Ids("DS", &v, &n), S_OK);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(v == Ranges({}));
  // The usable list is the allocation again, with the gap at 5-7 closed.
  EXPECT_EQ(Valid("DS"), (Rows{{1, 20}}));
  // all types: the usable lists are the allocation, nothing is locked
  ASSERT_EQ(profile->Unlock_All_IDs(), S_OK);
  for (const char* type : {"SUB", "DS"}) {
    SCOPED_TRACE(type);
    n = 99;
    ASSERT_EQ(profile->Get_Locked_Ids(type, &v, &n), S_OK);
    EXPECT_EQ(n, 0u);
    // After Unlock_All_IDs a type has no locked list left, whereas unlocking the one type left an
    // array without rows.
    EXPECT_TRUE(v == NoRanges());
  }
  // SUB has no allocation to start again from, so here its usable 1-4 and 8-20 disappear together
  // with its locks.
  EXPECT_EQ(Valid("SUB"), Rows{});
  EXPECT_EQ(Valid("DS"), (Rows{{1, 20}}));
}

}  // namespace
}  // namespace vyd::profiles::testing
