// The elements on their own: referrer sets, the rules that decide which lines a block
// gets, the sub-channel sizes and reduction steps, and the service's SCIdS bookkeeping
// and CA rule.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "mci/STI_Channel.h"
#include "mci/STI_Component.h"
#include "mci/STI_Element.h"
#include "mci/STI_Service.h"
#include "mci/STI_Stream.h"
#include "settings/VYDInitiation.h"
#include "sti/quenlor/Quenlor.h"

namespace vyd::mci {
namespace {

// Fixture that builds the elements directly, with no configuration object around them. Elements
// hold plain pointers to each other, so the tests declare what is referred to first: channel,
// stream, component, service. C++ destroys locals in reverse, so each referrer normally goes
// before the element it names.
class ElementTest : public ::testing::Test {
 protected:
  // Every test process has shared settings of its own.
  void SetUp() override { VYD_DefineSCIdSForEveryComponent = 0; }
  // GetDescription formats its line through this parser. The test framework makes a new fixture
  // for each test, so no parser state passes from one test to the next.
  sti::CQuenlor parser;
};

TEST_F(ElementTest, ReferrerSetHoldsEachElementOnceAndRemovingAnAbsentOneChangesNothing) {
  STI_Channel channel(3, 0, 2, 96);
  // The constructor itself enters the stream in the channel's referrer set, so the count is 1
  // before any AddReferrer call.
  STI_SubChannelStream stream(0x10, &channel);
  EXPECT_EQ(channel.GetReferrerCount(), 1);
  // AddReferrer returns the count after the call. It stays 1 because the set already holds the
  // stream.
  EXPECT_EQ(channel.AddReferrer(&stream), 1);
  STI_FIGStream other(0x11, 0, 0);
  EXPECT_EQ(channel.RemoveReferrer(&other), 1);
  EXPECT_EQ(channel.GetReferrerIds(), (std::set<uint32_t>{0x10}));
  // Moving the stream leaves the old sub-channel's set and joins the new one's.
  STI_Channel second(4, 1, 5);
  // SetChannel updates both referrer sets and the stream's own link in one call, so a caller must
  // not add or remove the referrer by hand.
  stream.SetChannel(&second);
  EXPECT_EQ(channel.GetReferrerCount(), 0);
  EXPECT_EQ(second.GetReferrerCount(), 1);
  uint8_t id = 0;
  EXPECT_TRUE(stream.GetSubChId(&id));
  EXPECT_EQ(id, 4);
  stream.SetChannel(nullptr);
  EXPECT_FALSE(stream.GetSubChId(&id));
  // A failed read still writes the output: the 4 from the earlier call is replaced by 0xFF, the
  // mark for no sub-channel.
  EXPECT_EQ(id, 0xFF);
}

// Links run both ways, from a referrer to its target and from the target's set back to the
// referrer. The elements are held by unique_ptr here so that the test can destroy either end first
// and check that the other end is updated.
TEST_F(ElementTest, DestroyedElementsLeaveTheSetsTheyWereInAndClearLinksToThemselves) {
  STI_Channel channel(3, 0, 2, 96);
  auto stream = std::make_unique<STI_SubChannelStream>(0x10, &channel);
  auto audio = std::make_unique<STI_AudioComponent>(1, stream.get(), 0, kNoSCCA);
  EXPECT_EQ(stream->GetReferrerCount(), 1);
  audio.reset();
  EXPECT_EQ(stream->GetReferrerCount(), 0);
  // A stream removed before its component: the component is left without a stream
  // instead of pointing at freed memory.
  audio = std::make_unique<STI_AudioComponent>(1, stream.get(), 0, kNoSCCA);
  // The stream sits in the middle of the chain, so its destructor has two sides to clear: the
  // component's stream pointer and the channel's referrer set.
  stream.reset();
  EXPECT_EQ(audio->GetStream(), nullptr);
  uint16_t stid = 0;
  EXPECT_FALSE(audio->GetSTID(&stid));
  EXPECT_EQ(stid, 0xFFFF);
  EXPECT_EQ(channel.GetReferrerCount(), 0);
}

// A component's line already names its stream and sub-channel, so a separate stream line would say
// the same twice. Whether a line is written is decided from the referrer sets at the time of the
// call, which is why the same objects give different text before, during and after the service's
// life.
TEST_F(ElementTest, StreamLineIsLeftOutWhileAComponentItCarriesBelongsToAService) {
  STI_Channel channel(7, 0, 2, 96);
  STI_SubChannelStream stream(0x100, &channel);
  STI_AudioComponent audio(1, &stream, 2, kNoSCCA);
  // Stream ids are written in hexadecimal without a prefix, sub-channel ids in decimal: 0x100
  // gives 100, and channel 7 gives 7.
  EXPECT_EQ(stream.GetDescription(parser), "USESTRM DEF 100 SUB 7;");
  EXPECT_EQ(audio.GetDescription(parser), "");
  {
    // The inner scope ends the service's life before the audio component's, so its destructor has
    // to take it out of the component's referrer set.
    STI_Service service(0xC001, 0, 0, 0);
    ASSERT_TRUE(service.AddComponent(0, &audio));
    EXPECT_EQ(stream.GetDescription(parser), "");
    EXPECT_EQ(audio.GetDescription(parser), "CMPNENT DEF 1 A 100 7 2 N;");
  }
  // The service is gone: the component leaves the block and the stream comes back.
  EXPECT_EQ(audio.GetReferrerCount(), 0);
  EXPECT_EQ(stream.GetDescription(parser), "USESTRM DEF 100 SUB 7;");
  EXPECT_EQ(audio.GetDescription(parser), "");
}

TEST_F(ElementTest, EveryKindWritesItsLine) {
  STI_Channel longForm(1, 1, 3, 120);
  STI_Channel shortForm(2, 1, 37);
  STI_SubChannelStream sub(0x101, &shortForm);
  STI_FIGStream fig(0x200, 8000, 4000);
  STI_FIBStream fib(0x300, 16000, 8000);
  STI_PMCStream pmc(0x400, 32000, 16000, 48, 'E', 0);
  STI_AudioComponent audio(1, &sub, 1, 0);
  STI_StreamModeComponent streamMode(2, &sub, 5, 0x3FF, kNoSCCA);
  // The data-group flag shares a number with the type in the written line: with the flag 1, 60
  // becomes 60 + 128 = 188. The absent extended type is written as N and the access field 0xABC as
  // ABC.
  STI_PacketModeComponent packet(3, &sub, 60, kNoExtDSCTy, 0xABC, 0x20, 0x30, 1);
  STI_FIDCComponent fidc(4, &fig, 7, 2, 0x11, kNoSCCA);
  STI_ExternalComponent external(5, 0x42, 17);
  STI_FIGFile figFile("FIG1");
  EXPECT_EQ(longForm.GetDescription(parser), "SUBCHAN DEF 1 L 1 3 120;");
  EXPECT_EQ(shortForm.GetDescription(parser), "SUBCHAN DEF 2 S 1 37;");
  EXPECT_EQ(fib.GetDescription(parser), "USESTRM DEF 300 FIB 16000 8000;");
  EXPECT_EQ(pmc.GetDescription(parser), "USESTRM DEF 400 PMC 32000 16000 48 E 0;");
  EXPECT_EQ(figFile.GetDescription(parser), "USEFIGF DEF FIG1;");
  // The name alone identifies a FIG file, so its numeric id is 0 and cannot tell two files apart.
  EXPECT_EQ(figFile.GetId(), 0u);

  // A component without a service writes an empty line, so both services have to be filled before
  // the component lines below are compared.
  STI_Service prog(0xC001, 1, 0, 0);
  STI_Service data(0xE0000001, 0, 0, 1);
  ASSERT_TRUE(prog.AddComponent(0, &audio));
  ASSERT_TRUE(prog.AddComponent(1, &streamMode));
  ASSERT_TRUE(data.AddComponent(0, &packet));
  ASSERT_TRUE(data.AddComponent(1, &fidc));
  ASSERT_TRUE(data.AddComponent(2, &external));
  EXPECT_EQ(audio.GetDescription(parser), "CMPNENT DEF 1 A 101 2 1 0;");
  EXPECT_EQ(streamMode.GetDescription(parser), "CMPNENT DEF 2 S 101 2 5 3FF N;");
  EXPECT_EQ(packet.GetDescription(parser), "CMPNENT DEF 3 P 101 2 188 N ABC 20 30;");
  EXPECT_EQ(fidc.GetDescription(parser), "CMPNENT DEF 4 F 200 7 2 11 N;");
  EXPECT_EQ(external.GetDescription(parser), "CMPNENT DEF 5 E 42 17;");
  // The streams of components in services write no line of their own.
  EXPECT_EQ(sub.GetDescription(parser), "");
  EXPECT_EQ(fig.GetDescription(parser), "");
  // After the SId come the local flag, the CA id, the number of components and then pairs of SCIdS
  // and component id. The CA id was constructed as 0 but is written as 1, because the audio
  // component carries an SCCA. The pairs 0 1 and 1 2 put component 1 under SCIdS 0 and component 2
  // under 1.
  EXPECT_EQ(prog.GetDescription(parser), "SERVICE DEF C001 1 1 2 0 1 1 2;");
  // A data service writes its SId with eight hexadecimal digits. Here too the CA id becomes 1,
  // since the packet-mode component has an SCCA.
  EXPECT_EQ(data.GetDescription(parser), "SERVICE DEF E0000001 0 1 3 0 3 1 4 2 5;");
}

TEST_F(ElementTest, ConditionalAccessOfTheComponentKinds) {
  STI_FIGStream fig(0x200, 0, 0);
  STI_Channel channel(1, 0, 2, 96);
  STI_SubChannelStream sub(0x100, &channel);
  EXPECT_FALSE(STI_AudioComponent(1, &sub, 0, kNoSCCA).HasSCCA());
  // An SCCA of 0 is a real value and counts as conditional access; kNoSCCA is what marks its
  // absence. A test for non-zero would get this case wrong.
  EXPECT_TRUE(STI_AudioComponent(1, &sub, 0, 0).HasSCCA());
  EXPECT_TRUE(STI_StreamModeComponent(2, &sub, 0, 0, 5).HasSCCA());
  EXPECT_TRUE(STI_PacketModeComponent(3, &sub, 0, 0, 5, 0, 0, 0).HasSCCA());
  EXPECT_TRUE(STI_FIDCComponent(4, &fig, 0, 0, 0, 5).HasSCCA());
  EXPECT_FALSE(STI_ExternalComponent(5, 1, 1).HasSCCA());
  STI_AudioComponent root(9, nullptr, 0, kNoSCCA);
  // The qualified name bypasses the virtual call and reaches the base class's own answer, which is
  // false for a kind that does not override it.
  EXPECT_EQ(root.STI_Component::HasSCCA(), false);
}

// Referrers are counted per service, while the component's line is written once however many
// services use it. The SCIdS belongs to the service's entry, so the 0 in one service and the 3 in
// the other do not show in the component's line.
TEST_F(ElementTest, ComponentInTwoServicesHasTwoReferrersAndOneLine) {
  STI_Channel channel(1, 0, 2, 96);
  STI_SubChannelStream sub(0x100, &channel);
  STI_AudioComponent audio(1, &sub, 0, kNoSCCA);
  STI_Service a(0xC001, 0, 0, 0), b(0xC002, 0, 0, 0);
  a.AddComponent(0, &audio);
  b.AddComponent(3, &audio);
  EXPECT_EQ(audio.GetReferrerCount(), 2);
  EXPECT_EQ(audio.GetReferrerIds(), (std::set<uint32_t>{0xC001, 0xC002}));
  EXPECT_EQ(audio.GetDescription(parser), "CMPNENT DEF 1 A 100 1 0 N;");
}

TEST_F(ElementTest, ElementRootAndTypeCodes) {
  STI_Element root(5);
  EXPECT_EQ(root.GetType(), 0u);
  EXPECT_EQ(root.GetDescription(parser), "No description for this Element !\n");
  STI_Channel channel(1, 0, 2, 96);
  STI_SubChannelStream sub(0x100, &channel);
  STI_FIGStream fig(1, 0, 0);
  STI_FIBStream fib(2, 0, 0);
  STI_PMCStream pmc(3, 0, 0, 0, 'U', 1);
  // The upper 16 bits give the family (1 channel, 2 stream, 3 component, 4 service, 5 FIG file)
  // and the lower 16 the kind within it, 0 where the family has no kinds. So 0x20003 is a stream
  // of kind 3, FIG.
  EXPECT_EQ(channel.GetType(), 0x10000u);
  EXPECT_EQ(sub.GetType(), 0x20001u);
  EXPECT_EQ(pmc.GetType(), 0x20002u);
  EXPECT_EQ(fig.GetType(), 0x20003u);
  EXPECT_EQ(fib.GetType(), 0x20004u);
  EXPECT_EQ(STI_AudioComponent(1, &sub, 0, 0).GetType(), 0x30001u);
  EXPECT_EQ(STI_ExternalComponent(1, 0, 0).GetType(), 0x30002u);
  EXPECT_EQ(STI_FIDCComponent(1, &fig, 0, 0, 0, 0).GetType(), 0x30003u);
  EXPECT_EQ(STI_PacketModeComponent(1, &sub, 0, 0, 0, 0, 0, 0).GetType(), 0x30004u);
  EXPECT_EQ(STI_StreamModeComponent(1, &sub, 0, 0, 0).GetType(), 0x30005u);
  EXPECT_EQ(STI_Service(1, 0, 0, 0).GetType(), 0x40000u);
  EXPECT_EQ(STI_FIGFile("X").GetType(), 0x50000u);
  // A sub-channel stream carries no rates of its own.
  EXPECT_EQ(sub.GetBPSmax(), 0xFFFFFFFFu);
  EXPECT_EQ(sub.GetBPSave(), 0xFFFFFFFFu);
}

// --- sub-channel sizes ------------------------------------------------------------------

TEST(ChannelSizeTest, UEPTableRowsOfTheStandard) {
  // EN 300 401, sub-channel sizes for audio with unequal error protection: every row of
  // the table that the short form indexes (index, size in CUs, protection level, bit
  // rate in kbit/s).
  struct Row {
    int index, size, level, rate;
  };
  const Row rows[] = {
      // 32 kbit/s
      {0, 16, 5, 32}, {1, 21, 4, 32}, {2, 24, 3, 32}, {3, 29, 2, 32}, {4, 35, 1, 32},
      // 48 kbit/s
      {5, 24, 5, 48}, {6, 29, 4, 48}, {7, 35, 3, 48}, {8, 42, 2, 48}, {9, 52, 1, 48},
      // 56 kbit/s (no level 1)
      {10, 29, 5, 56}, {11, 35, 4, 56}, {12, 42, 3, 56}, {13, 52, 2, 56},
      // 64 kbit/s
      {14, 32, 5, 64}, {15, 42, 4, 64}, {16, 48, 3, 64}, {17, 58, 2, 64}, {18, 70, 1, 64},
      // 80 kbit/s
      {19, 40, 5, 80}, {20, 52, 4, 80}, {21, 58, 3, 80}, {22, 70, 2, 80}, {23, 84, 1, 80},
      // 96 kbit/s
      {24, 48, 5, 96}, {25, 58, 4, 96}, {26, 70, 3, 96}, {27, 84, 2, 96}, {28, 104, 1, 96},
      // 112 kbit/s (no level 1)
      {29, 58, 5, 112}, {30, 70, 4, 112}, {31, 84, 3, 112}, {32, 104, 2, 112},
      // 128 kbit/s
      {33, 64, 5, 128}, {34, 84, 4, 128}, {35, 96, 3, 128}, {36, 116, 2, 128},
      {37, 140, 1, 128},
      // 160 kbit/s
      {38, 80, 5, 160}, {39, 104, 4, 160}, {40, 116, 3, 160}, {41, 140, 2, 160},
      {42, 168, 1, 160},
      // 192 kbit/s
      {43, 96, 5, 192}, {44, 116, 4, 192}, {45, 140, 3, 192}, {46, 168, 2, 192},
      {47, 208, 1, 192},
      // 224 kbit/s
      {48, 116, 5, 224}, {49, 140, 4, 224}, {50, 168, 3, 224}, {51, 208, 2, 224},
      {52, 232, 1, 224},
      // 256 kbit/s
      {53, 128, 5, 256}, {54, 168, 4, 256}, {55, 192, 3, 256}, {56, 232, 2, 256},
      {57, 280, 1, 256},
      // 320 kbit/s (levels 5, 4 and 2 only)
      {58, 160, 5, 320}, {59, 208, 4, 320}, {60, 280, 2, 320},
      // 384 kbit/s (levels 5, 3 and 1 only)
      {61, 192, 5, 384}, {62, 280, 3, 384}, {63, 416, 1, 384},
  };
  // The short form's index runs from 0 to 63, so a row dropped from or added to the list above
  // stops the build.
  static_assert(std::size(rows) == 64);
  const auto& table = STI_Channel::UEPTable();
  // This has to end the test on failure, because the loops below index the table without a further
  // check.
  ASSERT_EQ(table.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.index);
    // Checks the expected list itself: a row typed out of order would otherwise be compared with
    // the wrong table entry.
    ASSERT_EQ(r.index, static_cast<int>(i));
    EXPECT_EQ(table[i].size, r.size);
    EXPECT_EQ(table[i].protection, r.level);
    EXPECT_EQ(table[i].bitRate, r.rate);
    // The short form takes its size from the row.
    EXPECT_EQ(STI_Channel::UEPSize(static_cast<uint8_t>(i)), r.size);
    // The constructor with three arguments makes a short form, which is given no size and has to
    // look it up by index.
    EXPECT_EQ(STI_Channel(1, 0, static_cast<uint8_t>(i)).GetSize(), r.size);
  }
  // Inside one bit rate the levels run from 5 down and the sizes grow.
  for (size_t i = 1; i < table.size(); ++i) {
    // Sizes grow only within one bit rate. From index 4 to 5 the rate rises from 32 to 48 kbit/s
    // while the size falls from 35 to 24 CUs, so the whole table is not sorted by size.
    if (table[i].bitRate == table[i - 1].bitRate) {
      EXPECT_LT(table[i].protection, table[i - 1].protection) << i;
      EXPECT_GT(table[i].size, table[i - 1].size) << i;
    } else {
      EXPECT_GT(table[i].bitRate, table[i - 1].bitRate) << i;
    }
  }
}

TEST(ChannelSizeTest, ShortFormTakesTheTableSizeForBothTableSwitches) {
  sti::CQuenlor parser;
  STI_Channel t0(1, 0, 37), t1(2, 1, 37);
  EXPECT_EQ(t0.GetSize(), 140);
  EXPECT_EQ(t1.GetSize(), 140);
  EXPECT_EQ(t1.GetDescription(parser), "SUBCHAN DEF 2 S 1 37;");
  // The outputs start at 0 so that an expected 0xFF shows that the call wrote it. GetParameters
  // fills the fields of both forms and marks those of the form not in use with 0xFF.
  uint8_t option = 0, protection = 0, table = 0, index = 0;
  uint16_t size = 0;
  t1.GetParameters(&option, &protection, &size, &table, &index);
  EXPECT_EQ(option, 0xFF);
  EXPECT_EQ(protection, 0xFF);
  EXPECT_EQ(size, 140);
  EXPECT_EQ(table, 1);
  EXPECT_EQ(index, 37);
  STI_Channel l(3, 1, 2, 300);
  l.GetParameters(&option, &protection, &size, &table, &index);
  EXPECT_EQ(table, 0xFF);
  EXPECT_EQ(index, 0xFF);
  EXPECT_EQ(size, 300);
  // Changing the form clears the other form's fields.
  l.SetShortForm(0, 63);
  EXPECT_FALSE(l.IsLongForm());
  // The size now comes from table row 63; the 300 of the long form is gone.
  EXPECT_EQ(l.GetSize(), 416);
  l.SetLongForm(0, 1, 96);
  EXPECT_TRUE(l.IsLongForm());
  EXPECT_EQ(l.GetTable(), 0xFF);
  EXPECT_EQ(l.GetIndex(), 0xFF);
}

// One reduction step: the channel before it and the expected state after it. Fields of the form
// not in use are filled with 0xFF and are not compared.
struct ReductionCase {
  const char* name;
  bool longForm;
  uint8_t a, b;  // long: option, protection; short: table, index
  // Used by the long form only. Short-form cases leave it 0, since their size follows from the
  // index.
  uint16_t size;
  // after one step
  uint8_t option, protection, index;
  uint16_t newSize;
};
// The test framework finds this by argument lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const ReductionCase& c, std::ostream* os) { *os << c.name; }

class ReductionTest : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(ReductionTest, OneStep) {
  const ReductionCase& c = GetParam();
  STI_Channel ch = c.longForm ? STI_Channel(1, c.a, c.b, c.size) : STI_Channel(1, c.a, c.b);
  // ReduceSize both changes the channel and returns the resulting size, so the returned and the
  // stored value are checked against the same number.
  EXPECT_EQ(ch.ReduceSize(), c.newSize);
  EXPECT_EQ(ch.GetSize(), c.newSize);
  if (c.longForm) {
    EXPECT_EQ(ch.GetOption(), c.option);
    EXPECT_EQ(ch.GetProtection(), c.protection);
  } else {
    EXPECT_EQ(ch.GetIndex(), c.index);
  }
}

// A step scales the size by the ratio of the two levels' CUs, multiplying before dividing. Set A
// uses 12, 8, 6 and 4 CUs per 8 kbit/s: 100 * 8 / 12 gives 66, where dividing first would give 64.
// Set B uses 27, 21, 18 and 15 CUs per 32 kbit/s: 54 becomes 42. At 4-A, 32 CUs are 64 kbit/s, two
// units of 32, so 4-B needs 2 * 15 = 30. With 24 CUs, 48 kbit/s, no 4-B size exists and the
// channel stays.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReductionTest,
    ::testing::Values(
        // short form: the neighbouring row; at index 0 nothing changes
        ReductionCase{"ShortIndex0Stays", false, 0, 0, 0, 0xFF, 0xFF, 0, 16},
        ReductionCase{"ShortIndex5GivesIndex4Larger", false, 0, 5, 0, 0xFF, 0xFF, 4, 35},
        ReductionCase{"ShortIndex37", false, 1, 37, 0, 0xFF, 0xFF, 36, 116},
        // EEP set A: next level, truncating
        ReductionCase{"A1To2", true, 0, 1, 96, 0, 2, 0xFF, 64},
        ReductionCase{"A1To2Truncates", true, 0, 1, 100, 0, 2, 0xFF, 66},
        ReductionCase{"A2To3", true, 0, 2, 64, 0, 3, 0xFF, 48},
        ReductionCase{"A3To4", true, 0, 3, 48, 0, 4, 0xFF, 32},
        // 4-A moves to 4-B at a multiple of 32 kbit/s
        ReductionCase{"A4To4B64k", true, 0, 4, 32, 1, 4, 0xFF, 30},
        ReductionCase{"A4To4B96k", true, 0, 4, 48, 1, 4, 0xFF, 45},
        ReductionCase{"A4At8kStays", true, 0, 4, 4, 0, 4, 0xFF, 4},
        ReductionCase{"A4At40kStays", true, 0, 4, 20, 0, 4, 0xFF, 20},
        // a multiple of 16 kbit/s that is no multiple of 32 stays at 4-A
        ReductionCase{"A4At48kStays", true, 0, 4, 24, 0, 4, 0xFF, 24},
        ReductionCase{"A4At80kStays", true, 0, 4, 40, 0, 4, 0xFF, 40},
        ReductionCase{"A4To4B128k", true, 0, 4, 64, 1, 4, 0xFF, 60},
        // EEP set B; every non-zero option counts as set B
        ReductionCase{"B1To2", true, 1, 1, 54, 1, 2, 0xFF, 42},
        ReductionCase{"B3To4", true, 1, 3, 36, 1, 4, 0xFF, 30},
        ReductionCase{"B4Stays", true, 1, 4, 30, 1, 4, 0xFF, 30},
        ReductionCase{"Option5IsSetB", true, 5, 2, 42, 5, 3, 0xFF, 36},
        // protection 0 is no level: nothing changes, nothing is divided by 0
        ReductionCase{"AProtection0Stays", true, 0, 0, 96, 0, 0, 0xFF, 96},
        ReductionCase{"BProtection0Stays", true, 1, 0, 96, 1, 0, 0xFF, 96}),
    [](const auto& info) { return std::string(info.param.name); });

// 4-B is the end of the chain. Further calls return the same size and leave the option and level
// alone, so a loop that reduces until a size fits also has to stop when nothing changes.
TEST(ChannelSizeTest, A4ToBThenNoFurtherStep) {
  STI_Channel ch(1, 0, 4, 32);
  EXPECT_EQ(ch.ReduceSize(), 30);
  EXPECT_EQ(ch.ReduceSize(), 30);
  EXPECT_EQ(ch.GetOption(), 1);
  EXPECT_EQ(ch.GetProtection(), 4);
}

// --- service ----------------------------------------------------------------------------

class ServiceTest : public ElementTest {
 protected:
  // Members are initialised in the order of their declaration, and sub registers itself with
  // channel, so channel has to stay declared before it.
  ServiceTest() : channel(1, 0, 2, 96), sub(0x100, &channel), fig(0x200, 0, 0) {
    // Fourteen components with ids equal to their index: twelve fill a service, number 12 is one
    // too many, and number 13 is kept for the entry whose SCIdS the service chooses.
    for (uint16_t i = 0; i < 14; ++i) {
      audio.push_back(std::make_unique<STI_AudioComponent>(i, &sub, 0, kNoSCCA));
    }
  }
  STI_Channel channel;
  STI_SubChannelStream sub;
  STI_FIGStream fig;
  // Services keep plain pointers to the components. Holding each through unique_ptr keeps its
  // address fixed while the vector grows, and being declared last they are destroyed before the
  // stream they refer to.
  std::vector<std::unique_ptr<STI_AudioComponent>> audio;
};

// The service starts at its smallest used SCIdS and takes the first free number above it; an empty
// service starts at 0. Gaps below the smallest are not used: {1, 2} gives 3 and not 0, and {7, 8,
// 15} gives 9.
TEST_F(ServiceTest, AssignedSCIdSFollowsTheRunFromTheSmallest) {
  struct Case {
    std::vector<uint8_t> present;
    uint8_t assigned;
  };
  const Case cases[] = {{{}, 0},         {{0}, 1},  {{0, 1, 2, 5}, 3}, {{1, 2}, 3},
                        {{0, 1, 3}, 2},    {{14}, 15}, {{7, 8, 15}, 9}};
  for (const Case& c : cases) {
    STI_Service s(0xC001, 0, 0, 0);
    uint16_t i = 0;
    for (uint8_t scids : c.present) ASSERT_TRUE(s.AddComponent(scids, audio[i++].get()));
    // The SCIdS 0xFF asks the service to choose. Component 13 is in none of the present lists, so
    // finding it under the expected number proves the choice.
    ASSERT_TRUE(s.AddComponent(0xFF, audio[13].get()));
    EXPECT_EQ(s.Components().count(c.assigned), 1u) << +c.assigned;
    EXPECT_EQ(s.Components().at(c.assigned), audio[13].get());
  }
}

TEST_F(ServiceTest, NoSCIdSAbove15IsAssigned) {
  // The run from the smallest ends at 15: the service would choose 16.
  for (const std::vector<uint8_t>& present :
       {std::vector<uint8_t>{15}, std::vector<uint8_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}) {
    // The longer list has eleven entries, below the limit of twelve, so the refusal below comes
    // from the range of the SCIdS and not from a full service.
    STI_Service s(0xC001, 0, 0, 0);
    uint16_t i = 0;
    for (uint8_t scids : present) ASSERT_TRUE(s.AddComponent(scids, audio[i++].get()));
    // NextSCIdS only computes the number and may return one out of range; AddComponent is what
    // refuses it.
    EXPECT_EQ(s.NextSCIdS(), 16);
    EXPECT_FALSE(s.AddComponent(0xFF, audio[13].get()));
    EXPECT_EQ(s.Components().size(), present.size());
    // A refused add must leave no trace: with the service still in the component's referrer set,
    // the component would be written as if it belonged to a service.
    EXPECT_EQ(audio[13]->GetReferrerCount(), 0);
    // A free SCIdS of the caller's choice is still taken.
    EXPECT_TRUE(s.AddComponent(0, audio[13].get()));
  }
}

TEST_F(ServiceTest, AFullServiceTakesANewComponentOnlyUnderAnSCIdSItUses) {
  STI_Service s(0xC001, 0, 0, 0);
  for (uint8_t i = 0; i < 12; ++i) ASSERT_TRUE(s.AddComponent(i, audio[i].get()));
  // 12 is free and within 0 to 15, so only the count of twelve components can refuse it.
  EXPECT_FALSE(s.AddComponent(12, audio[12].get()));
  EXPECT_FALSE(s.AddComponent(0xFF, audio[12].get()));
  EXPECT_EQ(audio[12]->GetReferrerCount(), 0);
  // Replacing an entry keeps the count at twelve, so the limit does not apply.
  EXPECT_TRUE(s.AddComponent(5, audio[12].get()));
  EXPECT_EQ(s.GetNComp(), 12);
  // The replaced component has left the service.
  EXPECT_EQ(audio[5]->GetReferrerCount(), 0);
  EXPECT_EQ(audio[12]->GetReferrerCount(), 1);
}

// The service maps SCIdS to component, while the component's set holds the service once. The set
// may therefore lose the service only when the last entry for that component goes, which each
// replacement or removal has to check.
TEST_F(ServiceTest, SCIdSSetAgainOrTwiceKeepsTheReferrerSetsMirrored) {
  STI_Service s(0xC001, 0, 0, 0);
  // The same component under two SCIdS: the service stays its referrer while any entry
  // holds it.
  ASSERT_TRUE(s.AddComponent(1, audio[0].get()));
  ASSERT_TRUE(s.AddComponent(2, audio[0].get()));
  EXPECT_EQ(audio[0]->GetReferrerCount(), 1);
  ASSERT_TRUE(s.RemoveComponent(1));
  EXPECT_EQ(audio[0]->GetReferrerCount(), 1);
  ASSERT_TRUE(s.RemoveComponent(2));
  EXPECT_EQ(audio[0]->GetReferrerCount(), 0);
  // An SCIdS set again with another component: the old one leaves, unless it is still
  // held under another SCIdS.
  ASSERT_TRUE(s.AddComponent(1, audio[0].get()));
  ASSERT_TRUE(s.AddComponent(1, audio[1].get()));
  EXPECT_EQ(audio[0]->GetReferrerCount(), 0);
  EXPECT_EQ(audio[1]->GetReferrerCount(), 1);
  ASSERT_TRUE(s.AddComponent(2, audio[1].get()));
  // Component 1 was held under 1 and 2. The entry under 1 is replaced, but the one under 2 keeps
  // the service as its referrer.
  ASSERT_TRUE(s.AddComponent(1, audio[2].get()));
  EXPECT_EQ(audio[1]->GetReferrerCount(), 1);
  // Setting an entry to the component it already holds changes nothing.
  ASSERT_TRUE(s.AddComponent(1, audio[2].get()));
  EXPECT_EQ(audio[2]->GetReferrerCount(), 1);
  EXPECT_EQ(s.GetNComp(), 2);
  // Removing everywhere takes every entry of the component.
  ASSERT_TRUE(s.AddComponent(3, audio[2].get()));
  // Component 2 is held under 1 and 3 and both entries go, which leaves the one entry of component
  // 1 under SCIdS 2.
  EXPECT_TRUE(s.RemoveComponentEverywhere(audio[2].get()));
  EXPECT_EQ(audio[2]->GetReferrerCount(), 0);
  EXPECT_EQ(s.GetNComp(), 1);
  EXPECT_FALSE(s.RemoveComponentEverywhere(audio[2].get()));
  EXPECT_FALSE(s.RemoveComponent(9));
}

// The CA id follows the components: 0 while none has an SCCA, and 1 once one is added, unless
// SetParameters then gives another value. The 5 passed to the constructor does not survive: it
// reads 0 at first and 1 after the component with an SCCA joins.
TEST_F(ServiceTest, CARule) {
  STI_AudioComponent withCA(20, &sub, 0, 0x12);
  STI_Service s(0xC001, 0, 5, 0);
  ASSERT_TRUE(s.AddComponent(0, audio[0].get()));
  uint8_t local = 9, caid = 9, ncomp = 0;
  // Null lists with a capacity of 0 ask for the parameters alone, without the entries. The outputs
  // start at 9 so that an untouched value would be noticed.
  s.GetParameters(&local, &caid, &ncomp, nullptr, nullptr, 0);
  EXPECT_EQ(caid, 0);  // no component with SCCA
  EXPECT_EQ(s.GetDescription(parser), "SERVICE DEF C001 0 0 1 N 0;");
  ASSERT_TRUE(s.AddComponent(1, &withCA));
  s.GetParameters(&local, &caid, &ncomp, nullptr, nullptr, 0);
  EXPECT_EQ(caid, 1);
  s.SetParameters(1, 3);
  s.GetParameters(&local, &caid, &ncomp, nullptr, nullptr, 0);
  EXPECT_EQ(caid, 3);
  EXPECT_EQ(local, 1);
  // With the last SCCA gone the id reads 0 again, although 3 was set explicitly.
  ASSERT_TRUE(s.RemoveComponent(1));
  s.GetParameters(&local, &caid, &ncomp, nullptr, nullptr, 0);
  EXPECT_EQ(caid, 0);
}

// N replaces the SCIdS only when five conditions hold together: the setting is 0, the service is a
// programme service, it has one component, that component is audio, and its SCIdS is 0. The first
// case meets all five, and each later case breaks one of them.
TEST_F(ServiceTest, PrimaryAudioComponentWithoutSCIdSUnlessEveryComponentGetsOne) {
  STI_StreamModeComponent data(30, &sub, 1, kNoExtDSCTy, kNoSCCA);
  struct Case {
    const char* name;
    int setting;
    // Copied into the process-wide setting before the service is made, so each case has to state
    // it.
    uint8_t dataFlag;
    std::vector<std::pair<uint8_t, STI_Component*>> entries;
    const char* line;
  };
  const Case cases[] = {
      {"audio at 0", 0, 0, {{0, audio[0].get()}}, "SERVICE DEF C001 0 0 1 N 0;"},
      {"setting on", 1, 0, {{0, audio[0].get()}}, "SERVICE DEF C001 0 0 1 0 0;"},
      {"stream mode at 0", 0, 0, {{0, &data}}, "SERVICE DEF C001 0 0 1 0 30;"},
      {"audio at 1", 0, 0, {{1, audio[0].get()}}, "SERVICE DEF C001 0 0 1 1 0;"},
      {"two components", 0, 0, {{0, audio[0].get()}, {1, audio[1].get()}},
       "SERVICE DEF C001 0 0 2 0 0 1 1;"},
      {"data service", 0, 1, {{0, audio[0].get()}}, "SERVICE DEF 0000C001 0 0 1 0 0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VYD_DefineSCIdSForEveryComponent = c.setting;
    STI_Service s(0xC001, 0, 0, c.dataFlag);
    for (const auto& [scids, component] : c.entries) ASSERT_TRUE(s.AddComponent(scids, component));
    EXPECT_EQ(s.GetDescription(parser), c.line);
  }
  // The setting is shared by the whole process, so it is put back before anything else is checked.
  VYD_DefineSCIdSForEveryComponent = 0;
  // A service without components writes no line at all.
  EXPECT_EQ(STI_Service(0xC001, 0, 0, 0).GetDescription(parser), "");
}

TEST_F(ServiceTest, DestroyedServiceLeavesItsComponentsReferrerSets) {
  auto s = std::make_unique<STI_Service>(0xC001, 0, 0, 0);
  s->AddComponent(0, audio[0].get());
  s->AddComponent(1, audio[1].get());
  s.reset();
  EXPECT_EQ(audio[0]->GetReferrerCount(), 0);
  EXPECT_EQ(audio[1]->GetReferrerCount(), 0);
  // A component destroyed while a service still holds it leaves the service.
  STI_Service t(0xC002, 0, 0, 0);
  // The component is entered under two SCIdS, so its destructor has to clear every entry and not
  // only the first one found; a leftover would point at freed memory.
  t.AddComponent(0, audio[2].get());
  t.AddComponent(4, audio[2].get());
  audio[2].reset();
  EXPECT_EQ(t.GetNComp(), 0);
}

}  // namespace
}  // namespace vyd::mci
