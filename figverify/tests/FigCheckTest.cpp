// The check engine with a profile of fixed ranges: every FIG of the tests against its field
// layout, then a table of frames, each compared as the whole state it leaves (in and out
// counts, scanned ids with their verdicts) and the frame it hands back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "figverify/FigCheck.h"
#include "figverify/tests/FakeProfile.h"
#include "figverify/tests/FigCatalogue.h"

namespace vyd::figverify {
namespace {

using namespace testing;

constexpr uint64_t kAll = ~uint64_t{0};
// The masks stand in the order FIG 0, FIG 1, FIG 5, and bit n allows extension n. Clearing the
// value 2 in the first therefore forbids FIG 0/1, and clearing the value 1 in the third forbids
// FIG 5/0.
const LegalMasks kAllLegal{kAll, kAll, kAll};

// The engine's tables as one line: "in 0/1=1 ... | out 0/1=2 ... | SUB 01+ 14- ...".
std::string Dump(const CFigCheck& check) {
  // Every piece brings its own leading space, so empty tables give exactly "in | out |" with no
  // space at the end.
  std::string text = "in";
  for (const auto& [type, exts] : check.InCounts())
    for (const auto& [ext, n] : exts) text += Format(" %u/%u=%llu", type, ext, static_cast<unsigned long long>(n));
  text += " | out";
  // An extension counted in but never out still shows up here with 0, so expected states must
  // spell out "0/2=0".
  for (const auto& [type, exts] : check.OutCounts())
    for (const auto& [ext, n] : exts) text += Format(" %u/%u=%llu", type, ext, static_cast<unsigned long long>(n));
  text += " |";
  // Kinds and ids come in the order of the engine's table, not in the order of the frame: SubChIds
  // 1, 14, 2 read "SUB 1+ 2+ 14-". Ids are hex without leading zeros, types and extensions
  // decimal.
  for (const auto& [kind, ids] : check.Scanned()) {
    text += " " + kind;
    for (const auto& [id, valid] : ids) text += Format(" %X%c", id, valid ? '+' : '-');
  }
  return text;
}

std::vector<Bytes> Figs(std::initializer_list<const char*> names) {
  std::vector<Bytes> figs;
  for (const char* n : names) figs.push_back(Fig(n));
  return figs;
}

// Run over the whole catalogue, so a new entry is covered as soon as it is added. Where an entry
// has no codec form, as 0/13, both sides come from the bit packer and are equal by construction;
// such entries serve only as input for the frame table.
TEST(FigLayout, EveryFigOfTheTestsIsWrittenByTheCodecInItsFieldLayout) {
  for (const auto& [name, fig] : Catalogue()) {
    EXPECT_EQ(Hex(Frame({fig.codec})), Hex(Frame({fig.standard}))) << name;
  }
  // the EN 300 401 examples: FIG 0/1 of three short entries has Length 10, header byte 0x0A
  EXPECT_EQ(Fig("0/1 SUB 1 14 2")[0], 0x0A);
  // The header byte is the type in the upper 3 bits and the length in the lower 5. A short entry
  // takes 24 bits, so two entries give 1 + 2 * 3 = 7 bytes after the header, the extension byte
  // included.
  EXPECT_EQ(Fig("0/1 SUB 1 2")[0], 0x07);
  // One extension byte, 2 of SId, 16 of label and 2 of character flags make 21 = 0x15; type 1 adds
  // 0x20.
  EXPECT_EQ(Fig("1/1 C001")[0], 0x35);  // type 1, Length 21
}

// An aggregate filled in by position: the members' order is the order of the table's columns, and
// a row that stops after four values gets all extensions legal.
struct FrameCase {
  const char* name;
  std::string frame;
  std::string state;       // Dump after the frame
  std::string result;      // the frame handed back
  LegalMasks masks = kAllLegal;
};

// For FIG 0 the in count goes up once per FIG and the out count once per entry kept: 0/1 with
// SubChIds 1, 14, 2 gives in 1, out 2. An id shows up in the state only if it was really checked:
// in the 0/3 row SubChId 28 fails first, so SCId 102 is absent. A FIG that ends the check is
// itself not counted in, nor is anything behind it. Literals with zero bytes inside need their
// explicit length, since a plain C string would stop at the first zero.
std::vector<FrameCase> Cases() {
  // The marker is added by hand only where a row needs it; no expected result has it at its end.
  const std::string end = "\xFF";
  return {
      // the examples
      {"a FIG 0/1 whose second SubChId lies outside: in + 1, out + 2, three ids scanned",
       Frame(Figs({"0/1 SUB 1 14 2"})), "in 0/1=1 | out 0/1=2 | SUB 1+ 2+ 14-", Frame(Figs({"0/1 SUB 1 2"}))},
      {"a FIG 0/2 whose only service has a false SId is dropped", Frame(Figs({"0/2 PS 1234"})),
       "in 0/2=1 | out 0/2=0 | PS 1234-", ""},
      {"OE = 1: counted in, nothing out, passes unchanged, no id checked", Frame(Figs({"0/1 SUB 28 OE"})),
       "in 0/1=1 | out 0/1=0 |", Frame(Figs({"0/1 SUB 28 OE"}))},
      {"a frame that starts with the end marker counts nothing", end + Frame(Figs({"0/1 SUB 5"})), "in | out |", ""},
      {"FIG 1/1 counted under type 1, extension 1; its out count stays 0",
       Frame(Figs({"1/1 C001", "1/1 C001"})) + end, "in 1/1=2 | out 1/1=0 | PS C001+",
       Frame(Figs({"1/1 C001", "1/1 C001"}))},
      // every FIG 0 row
      {"0/2: a false component goes, a service with a false SC and a true FIDC keeps the rest",
       Frame(Figs({"0/2 DS 3 comps SC 050"})), "in 0/2=1 | out 0/2=1 | DS E1000010+ FIDC 1+ SC 50- SUB 3+",
       Frame(Figs({"0/2 DS 2 comps"}))},
      {"0/2: a service that loses its only component goes", Frame(Figs({"0/2 PS C001 SUB 1E, C002 SC 123"})),
       "in 0/2=1 | out 0/2=1 | PS C001+ C002+ SC 123+ SUB 1E-", Frame(Figs({"0/2 PS C002"}))},
      {"0/3: SubChId first, then SCId; the first failing check decides",
       Frame(Figs({"0/3 ok, SC 050, SUB 28"})), "in 0/3=1 | out 0/3=1 | SC 50- 101+ SUB 2+ 3+ 28-",
       Frame(Figs({"0/3 ok"}))},
      {"0/4: M/F 1 FIDCId, M/F 0 SubChId", Frame(Figs({"0/4 FIDC 2, SUB C"})),
       "in 0/4=1 | out 0/4=1 | FIDC 2+ SUB C-", Frame(Figs({"0/4 FIDC 2"}))},
      {"0/5: L/S 1 SCId, L/S 0 by MSC/FIC", Frame(Figs({"0/5 SC 1FF, SUB 3, FIDC 7"})),
       "in 0/5=1 | out 0/5=2 | FIDC 7- SC 1FF+ SUB 3+", Frame(Figs({"0/5 SC 1FF, SUB 3"}))},
      {"0/6 with 16-bit ids: no list kept, a false PS id leaves the list, a false LSN the entry",
       Frame(Figs({"0/6 LNH 1 PS C010 2222, LIS 20"})), "in 0/6=1 | out 0/6=2 | LIS 20- LNH 1+ PS 2222- C010+",
       Frame(Figs({"0/6 LNH 1 PS C010"}))},
      {"0/6 with IdLQ not 0: the ids are not checked", Frame(Figs({"0/6 LNS 2 IdLQ 1"})),
       "in 0/6=1 | out 0/6=1 | LNS 2+", Frame(Figs({"0/6 LNS 2 IdLQ 1"}))},
      {"0/6 with 32-bit ids: an entry whose ids all fail goes", Frame(Figs({"0/6 P/D LIH 3 DS false, LNS 4"})),
       "in 0/6=1 | out 0/6=1 | DS E1000005+ E1000100- E2000000- LIH 3+ LNS 4+", Frame(Figs({"0/6 P/D LNS 4"}))},
      {"0/7: components by the entry's TMId", Frame(Figs({"0/7 SUB 1 15, SC 020"})),
       "in 0/7=1 | out 0/7=1 | SC 20- SUB 1+ 15-", Frame(Figs({"0/7 SUB 1"}))},
      {"0/8: SId, then SCId or FIDCId or SubChId", Frame(Figs({"0/8 SC 110, FIDC 6, PS 1234"})),
       "in 0/8=1 | out 0/8=1 | FIDC 6- PS 1234- C003+ C004+ SC 110+", Frame(Figs({"0/8 SC 110"}))},
      {"0/16: SId and New SId (only with the Update flag)", Frame(Figs({"0/16 C005, new 0001, C008"})),
       "in 0/16=1 | out 0/16=2 | PS 1- C005+ C006+ C007+ C008+", Frame(Figs({"0/16 C005, C008"}))},
      {"0/17: SId", Frame(Figs({"0/17 C009, 0009"})), "in 0/17=1 | out 0/17=1 | PS 9- C009+",
       Frame(Figs({"0/17 C009"}))},
      {"0/18: SId", Frame(Figs({"0/18 C00A, 000A"})), "in 0/18=1 | out 0/18=1 | PS A- C00A+",
       Frame(Figs({"0/18 C00A"}))},
      {"0/19: SubChId", Frame(Figs({"0/19 SUB 4 32"})), "in 0/19=1 | out 0/19=1 | SUB 4+ 32-",
       Frame(Figs({"0/19 SUB 4"}))},
      {"0/20 both forms: long SCId and, with the packet flag, SubChId; short by MSC/FIC",
       Frame(Figs({"0/20 long SC 105 SUB 5, long SC 106, short FIDC 9"})),
       "in 0/20=1 | out 0/20=2 | FIDC 9- SC 105+ 106+ SUB 5+", Frame(Figs({"0/20 long SC 105 SUB 5, long SC 106"}))},
      {"0/23: SId as DS with P/D", Frame(Figs({"0/23 DS E10000AA, E2000000"})),
       "in 0/23=1 | out 0/23=1 | DS E10000AA+ E2000000-", Frame(Figs({"0/23 DS E10000AA"}))},
      {"0/27: SId", Frame(Figs({"0/27 C00B, 000B"})), "in 0/27=1 | out 0/27=1 | PS B- C00B+",
       Frame(Figs({"0/27 C00B"}))},
      {"0/0 is always dropped and counts nothing out", Frame(Figs({"0/0"})), "in 0/0=1 | out 0/0=0 |", ""},
      {"0/10 passes as it is and counts nothing out", Frame(Figs({"0/10"})), "in 0/10=1 | out 0/10=0 |",
       Frame(Figs({"0/10"}))},
      // FIG 1 and FIG 5
      {"FIG 1: a false SId drops it, OE passes unchecked, 1/0 passes",
       Frame(Figs({"1/1 1234", "1/1 1234 OE", "1/0"})), "in 1/0=1 1/1=2 | out 1/0=0 1/1=0 | PS 1234-",
       Frame(Figs({"1/1 1234 OE", "1/0"}))},
      {"FIG 1/4 by its P/D flag, 1/5 as DS",
       Frame(Figs({"1/4 DS E1000002", "1/4 PS 4444", "1/5 DS E1000003", "1/5 DS E3000000"})),
       "in 1/4=2 1/5=2 | out 1/4=0 1/5=0 | DS E1000002+ E1000003+ E3000000- PS 4444-",
       Frame(Figs({"1/4 DS E1000002", "1/5 DS E1000003"}))},
      {"FIG 5/0 with D1: its SubChId", Frame(Figs({"5/0 SUB 7", "5/0 SUB 21"})),
       "in 5/0=2 | out 5/0=0 | SUB 7+ 21-", Frame(Figs({"5/0 SUB 7"}))},
      // the legal masks
      {"an extension not legal is dropped without a check", Frame(Figs({"0/1 SUB 5", "1/1 C001", "5/0 SUB 7"})),
       "in 0/1=1 1/1=1 5/0=1 | out 0/1=0 1/1=0 5/0=0 |", "", LegalMasks{kAll & ~uint64_t{2}, ~uint64_t{2}, ~uint64_t{1}}},
      {"OE passes even where the extension is not legal", Frame(Figs({"0/1 SUB 28 OE"})), "in 0/1=1 | out 0/1=0 |",
       Frame(Figs({"0/1 SUB 28 OE"})), LegalMasks{0, 0, 0}},
      // frames
      {"zero bytes are data: SubChId 0 at address 0", Frame(Figs({"0/1 SUB 0 0", "0/1 SUB 0 long"})) + end,
       "in 0/1=2 | out 0/1=3 | SUB 0+ 3+", Frame(Figs({"0/1 SUB 0 0", "0/1 SUB 0 long"}))},
      {"the end marker ends the frame", Frame(Figs({"0/1 SUB 5"})) + end + Frame(Figs({"0/19 SUB 4"})),
       "in 0/1=1 | out 0/1=1 | SUB 5+", Frame(Figs({"0/1 SUB 5"}))},
      {"padding ends the frame", Frame(Figs({"0/1 SUB 5"})) + std::string(3, '\0') + Frame(Figs({"0/19 SUB 4"})),
       "in 0/1=1 | out 0/1=1 | SUB 5+", Frame(Figs({"0/1 SUB 5"}))},
      {"a truncated FIG ends the check; what came before stays",
       Frame(Figs({"0/1 SUB 5"})) + Frame(Figs({"1/1 C001"})).substr(0, 12), "in 0/1=1 | out 0/1=1 | SUB 5+",
       Frame(Figs({"0/1 SUB 5"}))},
      {"a FIG 0/13 the codec cannot decode ends the check", Frame(Figs({"0/1 SUB 5", "0/13", "0/19 SUB 4"})),
       "in 0/1=1 | out 0/1=1 | SUB 5+", Frame(Figs({"0/1 SUB 5"}))},
      {"an entry count out of its range ends the check", Frame(Figs({"0/1 SUB 5", "0/6 no list, Number Ids 0", "0/19 SUB 4"})),
       "in 0/1=1 | out 0/1=1 | SUB 5+", Frame(Figs({"0/1 SUB 5"}))},
      {"an unknown FIG type ends the check", Frame(Figs({"0/1 SUB 5"})) + "\x62\x01\x02" + Frame(Figs({"0/19 SUB 4"})),
       "in 0/1=1 | out 0/1=1 | SUB 5+", Frame(Figs({"0/1 SUB 5"}))},
      // FIG 2 labels: counted under 2 and their header's extension, the check goes on
      {"FIG 2 counts under its own type and extension", Frame(Figs({"0/1 SUB 5"})) + std::string("\x44\x01\x00\x41\x42", 5) +
           std::string("\x43\x0D\x00\x41", 4) + Frame(Figs({"0/19 SUB 4"})),
       "in 0/1=1 0/19=1 2/1=1 2/5=1 | out 0/1=1 0/19=1 2/1=0 2/5=0 | SUB 4+ 5+", Frame(Figs({"0/1 SUB 5", "0/19 SUB 4"}))},
      {"a FIG 2 that runs past the frame ends the check", Frame(Figs({"0/1 SUB 5"})) + std::string("\x45\x01\x00", 3),
       "in 0/1=1 | out 0/1=1 | SUB 5+", Frame(Figs({"0/1 SUB 5"}))},
      {"the empty frame", "", "in | out |", ""},
  };
}

// Empty on purpose of the parameter alone: each row becomes a test of its own with a fresh engine,
// so no counts or verdicts pass from one row to the next.
class FigCheckFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FigCheckFrames, LeaveTheirStateAndHandBackWhatPassed) {
  const FrameCase& c = GetParam();
  CFigCheck check;
  check.SetProfile(std::make_shared<FakeIdLimits>(TestRanges()), c.masks);
  const std::string result = check.Check_FIGs(c.frame);
  // Both expectations are non-fatal, so a failing row shows its state and its frame together.
  EXPECT_EQ(Dump(check), c.state) << c.name;
  EXPECT_EQ(Hex(result), Hex(c.result)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, FigCheckFrames, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           // Test names may hold only letters, digits and underscores, which the
                           // rows' descriptions do not keep to, hence the index. A row put in the
                           // middle renumbers those after it; the description is printed on
                           // failure.
                           return "case" + std::to_string(info.index);
                         });

// Without any SetProfile call even the OE FIG is held back, though with a profile it passes
// whatever the masks are. No id is scanned either, so the last part of the state stays empty.
TEST(FigCheck, BeforeAProfileEveryFigIsCountedInAndNonePasses) {
  CFigCheck check;
  const std::string result = check.Check_FIGs(Frame(Figs({"0/1 SUB 1 14 2", "1/1 C001", "0/1 SUB 28 OE"})));
  EXPECT_EQ(Dump(check), "in 0/1=2 1/1=1 | out 0/1=0 1/1=0 |");
  EXPECT_EQ(result, "");
}

TEST(FigCheck, TheFirstVerdictOfAnIdStaysAndCountsAccumulate) {
  CFigCheck check;
  // The range 0-63 takes in 0x14 = 20, which TestRanges, ending at 9, does not.
  auto wide = std::make_shared<FakeIdLimits>(FakeIdLimits::Ranges{{"SUB", {{0, 63}}}});
  check.SetProfile(wide, kAllLegal);
  check.Check_FIGs(Frame(Figs({"0/1 SUB 1 14 2"})));
  // another profile: 0x14 is now false and 5 new, but 0x14 keeps its first verdict
  check.SetProfile(std::make_shared<FakeIdLimits>(TestRanges()), kAllLegal);
  const std::string result = check.Check_FIGs(Frame(Figs({"0/1 SUB 1 14 2", "0/1 SUB 5"})));
  // In is 1 + 2 FIGs. Out is 3 entries under the wide profile, then 2 from the first FIG and 1
  // from the second, 6 in all.
  EXPECT_EQ(Dump(check), "in 0/1=3 | out 0/1=6 | SUB 1+ 2+ 5+ 14+");
  // The kept verdict is that of the scanned table only: it still says 14+, yet the entry with 0x14
  // is gone from the frame, as filtering follows the new profile.
  EXPECT_EQ(Hex(result), Hex(Frame(Figs({"0/1 SUB 1 2", "0/1 SUB 5"}))));
}

TEST(FigCheck, AFailingCheckCallIsFalse) {
  CFigCheck check;
  auto limits = std::make_shared<FakeIdLimits>(TestRanges());
  // The test keeps its own pointer to the object the engine holds, so it can set failing here and
  // read calls afterwards.
  limits->failing = true;
  check.SetProfile(limits, kAllLegal);
  EXPECT_EQ(check.Check_FIGs(Frame(Figs({"0/1 SUB 5", "1/1 C001"}))), "");
  EXPECT_EQ(Dump(check), "in 0/1=1 1/1=1 | out 0/1=0 1/1=0 | PS C001- SUB 5-");
  // One call per id, in the order of the frame, whereas the state above lists PS before SUB.
  EXPECT_EQ(limits->calls, (std::vector<std::string>{"SUB", "PS"}));
  // no profile at all: every id false as well
  CFigCheck none;
  // A null profile set explicitly differs from none set: the id is looked at and recorded as
  // false.
  none.SetProfile(nullptr, kAllLegal);
  // Called directly, CheckId records the verdict but touches neither count.
  EXPECT_FALSE(none.CheckId("SUB", 1));
  EXPECT_EQ(Dump(none), "in | out | SUB 1-");
}

TEST(FigCheck, ExtensionThirtyOneIsAlsoLegalByAnyBitOfTheHighHalf) {
  EXPECT_TRUE(IsLegal(uint64_t{1} << 31, 31));
  // Bit 40 is in the high half, so it allows 31; the next line shows that it does nothing for 30.
  EXPECT_TRUE(IsLegal(uint64_t{1} << 40, 31));
  EXPECT_FALSE(IsLegal(uint64_t{1} << 40, 30));
  // The mask is 0x7FFFFFFF: bits 0 to 30 set, bit 31 and the whole high half clear, so neither way
  // to allow 31 is open.
  EXPECT_FALSE(IsLegal(0xFFFFFFFFu & ~(uint64_t{1} << 31), 31));
  EXPECT_TRUE(IsLegal(1, 0));
  // 64 is past the last bit even of a full mask. Shifting a 64-bit value by 64 is undefined in
  // C++, so such an extension has to be refused without a shift.
  EXPECT_FALSE(IsLegal(kAll, 64));
}

}  // namespace
}  // namespace vyd::figverify
