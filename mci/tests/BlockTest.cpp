// Writing the configuration as a CONFDEF block and reading one back.
#include <gmock/gmock.h>

#include <functional>
#include <string_view>

#include "mci/tests/TavrinFixture.h"

namespace vyd::mci::testing {
namespace {

using ::testing::HasSubstr;

TEST_F(TavrinTest, EmptyConfigurationGivesTheMainProgramsEmptyBlock) {
  ASSERT_EQ(T().put_Name("Cfg1"), S_OK);
  EXPECT_EQ(Block(), "CONFDEF DEF Cfg1 0 0 0 0 0;\nCONFDEF END;");
}

TEST_F(TavrinTest, WorkedExampleLeavesTheStreamOfTheServicesComponentOut) {
  ASSERT_EQ(T().put_Name("Cfg1"), S_OK);
  ASSERT_EQ(AddLong(1, 0, 2, 96), S_OK);
  ASSERT_EQ(AddSub(0x100, 1), S_OK);
  ASSERT_EQ(AddAudio(5, 0x100), S_OK);
  ASSERT_EQ(AddProg(0xC001), S_OK);
  ASSERT_EQ(Put(0xC001, 255, 5), S_OK);
  ASSERT_EQ(T().AddFIGFile("FIG1"), S_OK);
  const std::string block =
      "CONFDEF DEF Cfg1 1 0 1 1 1;\n"
      "SUBCHAN DEF 1 L 0 2 96;\n"
      "CMPNENT DEF 5 A 100 1 0 N;\n"
      "SERVICE DEF C001 0 0 1 N 5;\n"
      "USEFIGF DEF FIG1;\n"
      "CONFDEF END;";
  EXPECT_EQ(Block(), block);
  // Read back, the stream comes again from the component's line.
  const auto copy = NewObject();
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->Set(block), S_OK);
  _TE_STREAM kind{};
  _TU_STREAM s{};
  ASSERT_EQ(copy->GetStream(0x100, &kind, &s), S_OK);
  EXPECT_EQ(kind, _TE_STREAM::SUB);
  EXPECT_EQ(s.SUB.SubChId, 1);
  std::string again;
  ASSERT_EQ(copy->Get(&again), S_OK);
  EXPECT_EQ(again, block);
}

const char* const kEveryKindBlock =
    "CONFDEF DEF Every 2 2 5 2 2;\n"
    "SUBCHAN DEF 1 L 0 2 96;\n"
    "SUBCHAN DEF 2 S 0 5;\n"
    "USESTRM DEF 300 FIB 16000 8000;\n"
    "USESTRM DEF 400 PMC 32000 16000 96 U 3;\n"
    "CMPNENT DEF 1 A 100 1 1 12;\n"
    "CMPNENT DEF 2 S 100 1 5 3FF N;\n"
    "CMPNENT DEF 3 P 101 2 188 10 N 20 30;\n"
    "CMPNENT DEF 4 F 200 7 2 N N;\n"
    "CMPNENT DEF 5 E 42 17;\n"
    "SERVICE DEF C001 1 1 2 0 1 1 2;\n"
    "SERVICE DEF E0000001 0 0 3 2 3 3 4 4 5;\n"
    "USEFIGF DEF FIGA;\n"
    "USEFIGF DEF FIGB;\n"
    "CONFDEF END;";

TEST_F(TavrinTest, BlockOfEveryKind) {
  BuildEveryKind();
  // Only the FIB and PMC streams write lines: every other stream carries a component of
  // a service. Component 6 belongs to no service and is left out.
  EXPECT_EQ(Block(), kEveryKindBlock);
}

TEST_F(TavrinTest, SetOfGetGivesTheSameBlock) {
  BuildEveryKind();
  const std::string block = Block();
  const auto copy = NewObject();
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->Set(block), S_OK);
  std::string again;
  ASSERT_EQ(copy->Get(&again), S_OK);
  EXPECT_EQ(again, block);
  uint16_t cus = 0;
  copy->get_UsedCUs(&cus);
  EXPECT_EQ(cus, 120);
  // The left-out streams come back: 0x100 on its sub-channel, 0x200 as a FIG stream
  // with both rates 0.
  _TE_STREAM kind{};
  _TU_STREAM s{};
  ASSERT_EQ(copy->GetStream(0x100, &kind, &s), S_OK);
  EXPECT_EQ(kind, _TE_STREAM::SUB);
  EXPECT_EQ(s.SUB.SubChId, 1);
  ASSERT_EQ(copy->GetStream(0x200, &kind, &s), S_OK);
  EXPECT_EQ(kind, _TE_STREAM::FIG);
  EXPECT_EQ(s.FIG.BPSmax, 0u);
  EXPECT_EQ(s.FIG.BPSave, 0u);
  // The packet-mode component: DSCTy without the data-group bit, DG from the event.
  _TE_COMPONENT ck{};
  _TU_COMPONENT c{};
  ASSERT_EQ(copy->GetComponent(3, &ck, &c), S_OK);
  EXPECT_EQ(ck, _TE_COMPONENT::P);
  EXPECT_EQ(c.P.SCTy, 60);
  EXPECT_EQ(c.P.DG, 1);
  EXPECT_EQ(c.P.ExtDSCTy, 0x10);
  // And Set once more over a filled object gives the same again.
  ASSERT_EQ(copy->Set(block), S_OK);
  ASSERT_EQ(copy->Get(&again), S_OK);
  EXPECT_EQ(again, block);
}

// --- Set(Get(x)) gives x ----------------------------------------------------------------
//
// Whatever configuration the object accepts, the block it writes reads back into the same
// configuration. Each case builds a configuration and may then try operations that the
// object must refuse when their result could not be written and read again (their
// outcome is not looked at: what the object keeps is the configuration under test).
// Every element of the cases is in the block: each component belongs to a service, and
// an FIDC component's FIG stream has no rates (the block leaves the stream out and the
// reading makes it again from the component, without rates).

void BuildEveryElementKind(TavrinTest& t) {
  ASSERT_EQ(t.T().put_Name("Every"), S_OK);
  ASSERT_EQ(t.AddLong(1, 0, 2, 96), S_OK);
  ASSERT_EQ(t.AddShort(2, 0, 5), S_OK);
  ASSERT_EQ(t.AddLong(3, 1, 4, 30), S_OK);
  ASSERT_EQ(t.AddShort(4, 1, 63), S_OK);
  ASSERT_EQ(t.AddSub(0x100, 1), S_OK);
  ASSERT_EQ(t.AddSub(0x101, 2), S_OK);
  ASSERT_EQ(t.AddSub(0x102, 3), S_OK);  // no component: written
  ASSERT_EQ(t.AddFig(0x200, 0, 0), S_OK);
  ASSERT_EQ(t.AddFig(0x201, 8000, 4000), S_OK);
  ASSERT_EQ(t.AddFib(0x300), S_OK);
  ASSERT_EQ(t.AddPmc(0x400), S_OK);
  ASSERT_EQ(t.AddPmc(0x401, 0, 0, 0, 'E', 0), S_OK);
  ASSERT_EQ(t.AddAudio(1, 0x100, 1, 0x12), S_OK);
  ASSERT_EQ(t.AddStreamMode(2, 0x100, 5, 0x3FF), S_OK);
  ASSERT_EQ(t.AddPacket(3, 0x101), S_OK);
  ASSERT_EQ(t.AddFidc(4, 0x200), S_OK);
  ASSERT_EQ(t.AddExternal(5), S_OK);
  ASSERT_EQ(t.AddAudio(6, 0x101), S_OK);
  ASSERT_EQ(t.AddPacket(7, 0x100, 3, kNoExtDSCTy, 0, 0x21, 0x31, 0), S_OK);
  ASSERT_EQ(t.AddProg(0xC001, 1, 0), S_OK);
  ASSERT_EQ(t.AddData(0xE0000001, 0, 3), S_OK);
  ASSERT_EQ(t.AddProg(0xC002), S_OK);
  ASSERT_EQ(t.Put(0xC001, 0, 1), S_OK);
  ASSERT_EQ(t.Put(0xC001, 255, 2), S_OK);
  ASSERT_EQ(t.Put(0xE0000001, 2, 3), S_OK);
  ASSERT_EQ(t.Put(0xE0000001, 3, 4), S_OK);
  ASSERT_EQ(t.Put(0xE0000001, 4, 5), S_OK);
  ASSERT_EQ(t.Put(0xE0000001, 5, 7), S_OK);
  ASSERT_EQ(t.Put(0xC002, 0, 6), S_OK);  // the only audio component: "N"
  ASSERT_EQ(t.Put(0xC001, 255, 5), S_OK);  // in a second service
  ASSERT_EQ(t.T().AddFIGFile("FIGB"), S_OK);
  ASSERT_EQ(t.T().AddFIGFile("FIGA"), S_OK);
}

void BuildSixteenCharacterNames(TavrinTest& t) {
  ASSERT_EQ(t.T().put_Name("ABCDEFGHIJKLMNOP"), S_OK);
  for (const char* name : {"ABCDEFGHIJKLMNOP", "abcdefghijklmnop", "FIG", "FIGA", "N", "0",
                           "\xC4nderung-1.fig", "#$%&'()*+,-./:<=", ">?@[\\]^_`{|}~\x80\xFF",
                           "\x01\x1F\x7F\x81\x8D\x8F\x90\x9D\xA0"}) {
    ASSERT_EQ(t.T().AddFIGFile(name), S_OK) << name;
  }
}

// Sixteen components under the SCIdS 0 to 15, twelve of them (a full service) in one
// service, which also holds twelve under 4..15 in another.
void BuildSixteenComponents(TavrinTest& t) {
  ASSERT_EQ(t.T().put_Name("Sixteen"), S_OK);
  ASSERT_EQ(t.AddLong(1, 0, 2, 96), S_OK);
  ASSERT_EQ(t.AddSub(0x100, 1), S_OK);
  ASSERT_EQ(t.AddFig(0x200, 0, 0), S_OK);
  for (uint16_t cmp = 100; cmp < 108; ++cmp) ASSERT_EQ(t.AddAudio(cmp, 0x100), S_OK);
  for (uint16_t cmp = 108; cmp < 112; ++cmp) ASSERT_EQ(t.AddPacket(cmp, 0x100), S_OK);
  for (uint16_t cmp = 112; cmp < 114; ++cmp) ASSERT_EQ(t.AddFidc(cmp, 0x200), S_OK);
  for (uint16_t cmp = 114; cmp < 116; ++cmp) ASSERT_EQ(t.AddExternal(cmp), S_OK);
  ASSERT_EQ(t.AddProg(0xC001), S_OK);
  ASSERT_EQ(t.AddData(0xE0000001), S_OK);
  ASSERT_EQ(t.AddData(0xE0000002), S_OK);
  for (uint16_t cmp = 100; cmp < 112; ++cmp) ASSERT_EQ(t.Put(0xC001, 255, cmp), S_OK);
  for (uint8_t scids = 12; scids <= 15; ++scids) {
    ASSERT_EQ(t.Put(0xE0000001, scids, static_cast<uint16_t>(100 + scids)), S_OK);
  }
  for (uint8_t scids = 4; scids <= 15; ++scids) {
    ASSERT_EQ(t.Put(0xE0000002, scids, static_cast<uint16_t>(100 + scids)), S_OK);
  }
}

// The least and the greatest value of every field.
void BuildLimits(TavrinTest& t) {
  ASSERT_EQ(t.T().put_Name("Limits"), S_OK);
  ASSERT_EQ(t.AddLong(0, 7, 0, 4), S_OK);
  ASSERT_EQ(t.AddLong(63, 1, 4, 864), S_OK);
  ASSERT_EQ(t.AddShort(10, 1, 63), S_OK);
  ASSERT_EQ(t.AddShort(11, 0, 0), S_OK);
  ASSERT_EQ(t.AddSub(0, 0), S_OK);
  ASSERT_EQ(t.AddSub(0xFFF, 63), S_OK);
  ASSERT_EQ(t.AddFig(0x10, 228000, 228000), S_OK);
  ASSERT_EQ(t.AddFib(0x11, 0, 0), S_OK);
  ASSERT_EQ(t.AddPmc(0x12, 228000, 0, 24, 'U', 5), S_OK);
  ASSERT_EQ(t.AddPmc(0x13, 0, 228000, 72, 'U', 1), S_OK);
  ASSERT_EQ(t.AddPmc(0x14, 1, 1, 48, 'E', 255), S_OK);
  ASSERT_EQ(t.AddFig(0x20, 0, 0), S_OK);
  ASSERT_EQ(t.AddAudio(0, 0, 63, 0), S_OK);
  ASSERT_EQ(t.AddStreamMode(9999, 0xFFF, 63, 0x3FF, 0xFFFFFFFE), S_OK);
  ASSERT_EQ(t.AddStreamMode(1, 0, 0, 0), S_OK);
  ASSERT_EQ(t.AddPacket(2, 0xFFF, 63, 0xFFFE, kNoSCCA, 0xFFF, 0x3FF, 1), S_OK);
  ASSERT_EQ(t.AddPacket(3, 0, 0, 0, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(t.AddFidc(4, 0x20, 63, 63, 0x3FF, 7), S_OK);
  ASSERT_EQ(t.AddFidc(5, 0x20, 0, 0, kNoExtDSCTy), S_OK);
  ASSERT_EQ(t.AddExternal(6, 0xFFFF, 9999), S_OK);
  ASSERT_EQ(t.AddExternal(7, 0, 0), S_OK);
  ASSERT_EQ(t.AddProg(0xFFFF, 1, 7), S_OK);
  ASSERT_EQ(t.AddProg(0x0000, 0, 0), S_OK);
  ASSERT_EQ(t.AddData(0xFFFFFFFF, 1, 7), S_OK);
  ASSERT_EQ(t.AddData(0x00000001, 0, 0), S_OK);
  ASSERT_EQ(t.Put(0xFFFF, 0, 0), S_OK);
  ASSERT_EQ(t.Put(0xFFFF, 15, 9999), S_OK);
  ASSERT_EQ(t.Put(0xFFFF, 7, 2), S_OK);
  ASSERT_EQ(t.Put(0x0000, 0, 1), S_OK);
  ASSERT_EQ(t.Put(0xFFFFFFFF, 0, 3), S_OK);
  ASSERT_EQ(t.Put(0xFFFFFFFF, 1, 4), S_OK);
  ASSERT_EQ(t.Put(0xFFFFFFFF, 15, 5), S_OK);
  ASSERT_EQ(t.Put(0x00000001, 14, 6), S_OK);
  ASSERT_EQ(t.Put(0x00000001, 255, 7), S_OK);
}

struct RoundTrip {
  const char* name;
  std::function<void(TavrinTest&)> build;
};
void PrintTo(const RoundTrip& r, std::ostream* os) { *os << r.name; }

// A configuration of every kind, then the attempt.
RoundTrip WithAttempt(const char* name, std::function<void(TavrinTest&)> attempt) {
  return {name, [attempt](TavrinTest& t) {
            BuildEveryElementKind(t);
            if (!::testing::Test::HasFatalFailure()) attempt(t);
          }};
}

const RoundTrip kRoundTrips[] = {
    {"Empty", [](TavrinTest& t) { ASSERT_EQ(t.T().put_Name("E"), S_OK); }},
    {"EveryElementKind", BuildEveryElementKind},
    {"SixteenCharacterNames", BuildSixteenCharacterNames},
    {"SixteenComponentsWithSCIdS0To15", BuildSixteenComponents},
    {"LimitsOfEveryField", BuildLimits},
    // Names that are no single word of a block.
    WithAttempt("NameEmpty", [](TavrinTest& t) { t.T().put_Name(""); }),
    WithAttempt("NameWithBlank", [](TavrinTest& t) { t.T().put_Name("Two Words"); }),
    WithAttempt("NameWithTab", [](TavrinTest& t) { t.T().put_Name("Two\tWords"); }),
    WithAttempt("NameWithSemicolon", [](TavrinTest& t) { t.T().put_Name("Cfg;2"); }),
    WithAttempt("NameWithNul", [](TavrinTest& t) { t.T().put_Name(std::string_view("Cfg\0X", 5)); }),
    WithAttempt("FIGFileEmpty", [](TavrinTest& t) { t.T().AddFIGFile(""); }),
    WithAttempt("FIGFileWithBlank", [](TavrinTest& t) { t.T().AddFIGFile("A B"); }),
    WithAttempt("FIGFileWithLineFeed", [](TavrinTest& t) { t.T().AddFIGFile("A\nB"); }),
    WithAttempt("FIGFileWithSemicolon", [](TavrinTest& t) { t.T().AddFIGFile("A;B"); }),
    WithAttempt("FIGFileWithNul",
                [](TavrinTest& t) { t.T().AddFIGFile(std::string_view("FIGB\0", 5)); }),
    // With 5..15 taken the service would choose 16 for a component of its own choice.
    WithAttempt("SCIdSAboveTheRun5To15",
                [](TavrinTest& t) {
                  ASSERT_EQ(t.AddProg(0xC003), S_OK);
                  for (uint8_t scids = 5; scids <= 15; ++scids) {
                    const auto cmp = static_cast<uint16_t>(20 + scids);
                    ASSERT_EQ(t.AddAudio(cmp, 0x101), S_OK);
                    ASSERT_EQ(t.Put(0xC003, scids, cmp), S_OK);
                  }
                  t.Put(0xC003, 255, 6);
                }),
    // The block carries the data-group flag as one bit.
    WithAttempt("DataGroupFlag2", [](TavrinTest& t) {
      if (t.AddPacket(8, 0x101, 4, kNoExtDSCTy, kNoSCCA, 0x22, 0x32, 2) == S_OK) {
        t.Put(0xE0000001, 255, 8);
      }
    }),
    WithAttempt("DataGroupFlagChangedTo0xFFFF",
                [](TavrinTest& t) {
                  _TU_COMPONENT c{};
                  c.P = {0x100, 0, 3, kNoExtDSCTy, 0, 0x21, 0x31, 0xFFFF};
                  t.T().ChangeComponent(7, _TE_COMPONENT::P, c);
                }),
    // A programme service's SId has 16 bits in the block.
    WithAttempt("ProgrammeSIdAbove16Bits",
                [](TavrinTest& t) {
                  _TU_SERVICE s{};
                  if (t.T().AddService(0x1C001, _TE_SERVICE::PROG, s) == S_OK) {
                    t.Put(0x1C001, 255, 6);
                  }
                }),
    WithAttempt("ProgrammeServiceGivenA32BitSId",
                [](TavrinTest& t) { t.T().ChangeDataServiceId(0xC002, 0x1C002); }),
};

class RoundTripTest : public TavrinTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, SetOfGetGivesTheConfigurationAgain) {
  GetParam().build(*this);
  ASSERT_FALSE(HasFatalFailure());
  const std::string dump = Dump();
  const std::string block = Block();
  SCOPED_TRACE(block);
  object = NewObject();
  ASSERT_TRUE(object);
  EXPECT_EQ(Outcome([&] { return T().Set(block); }), "S_OK");
  EXPECT_EQ(Dump(), dump);
  EXPECT_EQ(Block(), block);
}

INSTANTIATE_TEST_SUITE_P(Configurations, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavrinTest, SCIdSOfTheOnlyAudioComponentRoundTripsWithEitherSetting) {
  for (int setting : {0, 1}) {
    SetSCIdSSetting(setting);
    object = NewObject();
    ASSERT_TRUE(object);
    T().put_Name("S");
    ASSERT_EQ(AddLong(1, 0, 2, 96), S_OK);
    ASSERT_EQ(AddSub(0x100, 1), S_OK);
    ASSERT_EQ(AddAudio(5, 0x100), S_OK);
    ASSERT_EQ(AddProg(0xC001), S_OK);
    ASSERT_EQ(Put(0xC001, 0, 5), S_OK);
    const std::string block = Block();
    EXPECT_THAT(block, HasSubstr(setting ? "SERVICE DEF C001 0 0 1 0 5;"
                                         : "SERVICE DEF C001 0 0 1 N 5;"));
    const auto copy = NewObject();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Set(block), S_OK);
    std::string again;
    copy->Get(&again);
    EXPECT_EQ(again, block);
  }
}

TEST_F(TavrinTest, SetReplacesTheWholeConfiguration) {
  BuildEveryKind();
  ASSERT_EQ(T().Set("CONFDEF DEF Other 1 0 0 0 0;\nSUBCHAN DEF 9 S 1 0;\nCONFDEF END;"), S_OK);
  EXPECT_EQ(Dump(), "name Other used 16\nsubch 9 S 1 0 16\nfigfiles \n");
}

TEST_F(TavrinTest, RecordsThatAnAddRefusesAreLeftOutAndTheOthersKept) {
  // A component whose stream is missing and whose sub-channel does not exist: the
  // stream completion and the component are refused, and so is its service entry; the
  // sub-channel with an id out of range is refused too.
  const char* block =
      "CONFDEF DEF Partly 2 0 2 1 0;\n"
      "SUBCHAN DEF 1 L 0 2 96;\n"
      "SUBCHAN DEF 70 L 0 2 96;\n"
      "CMPNENT DEF 1 A 100 1 0 N;\n"
      "CMPNENT DEF 2 A 200 9 0 N;\n"
      "SERVICE DEF C001 0 0 2 0 1 1 2;\n"
      "CONFDEF END;";
  ASSERT_EQ(T().Set(block), S_OK);
  EXPECT_EQ(Dump(),
            "name Partly used 96\n"
            "subch 1 L 0 2 96\n"
            "stream 256 SUB 1\n"
            "cmp 1 A 256 1 0 4294967295\n"
            "service c001 PROG 0 0 1 0:1\n"
            "figfiles \n");
#ifndef VYD_MCI_OVER_BUS
  // The last refusal's message stays with the thread.
  const auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "There exists no component with this ID !");
#endif
}

TEST_F(TavrinTest, TwoServicesOfOneSIdPutTheSecondsComponentsIntoTheFirst) {
  const char* block =
      "CONFDEF DEF Twice 1 0 2 2 0;\n"
      "SUBCHAN DEF 1 L 0 2 96;\n"
      "CMPNENT DEF 1 A 100 1 0 N;\n"
      "CMPNENT DEF 2 S 100 1 3 N N;\n"
      "SERVICE DEF C001 1 0 1 0 1;\n"
      "SERVICE DEF C001 0 0 1 0 2;\n"
      "CONFDEF END;";
  ASSERT_EQ(T().Set(block), S_OK);
  // The second service's SCIdS 0 replaces the first's entry; component 1 is in no
  // service any more and is left out; its stream is still named by component 2.
  EXPECT_THAT(Dump(), HasSubstr("service c001 PROG 1 0 1 0:2\n"));
  EXPECT_EQ(Block(),
            "CONFDEF DEF Twice 1 0 1 1 0;\n"
            "SUBCHAN DEF 1 L 0 2 96;\n"
            "CMPNENT DEF 2 S 100 1 3 N N;\n"
            "SERVICE DEF C001 1 0 1 0 2;\n"
            "CONFDEF END;");
}

// A block that the parser refuses is refused as a whole: Set fails and the configuration
// stays as it was, name included.
TEST_F(TavrinTest, ABlockWithABadRecordIsRefusedAsAWholeWithNothingChanged) {
  const char* const bad[] = {
      // a record that does not parse
      "CONFDEF DEF Bad 1 0 0 0 0;\nSUBCHAN DEF 1 X 0 2 96;\nCONFDEF END;",
      // a record of the wrong group order
      "CONFDEF DEF Bad 1 1 0 0 0;\nUSESTRM DEF 100 SUB 1;\nSUBCHAN DEF 1 L 0 2 96;\nCONFDEF END;",
      // counts that do not match the records
      "CONFDEF DEF Bad 2 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 96;\nCONFDEF END;",
      // no END
      "CONFDEF DEF Bad 1 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 96;",
      // records without their DEF
      "SUBCHAN DEF 1 L 0 2 96;\nCONFDEF END;",
      // no name, as the block of a configuration without one would read
      "CONFDEF DEF  0 0 0 0 0;\nCONFDEF END;",
      "",
  };
  BuildEveryKind();
  const std::string before = Dump();
  for (const char* block : bad) {
    SCOPED_TRACE(block);
    EXPECT_EQ(Outcome([&] { return T().Set(block); }), "Failed to read the config !");
    EXPECT_EQ(Dump(), before);
  }
  // The parser is left clean: a good block reads at once.
  ASSERT_EQ(T().Set(kEveryKindBlock), S_OK);
  EXPECT_EQ(Block(), kEveryKindBlock);
}

TEST_F(TavrinTest, BlockAfterAnIncompleteOneIsReadWhole) {
  EXPECT_EQ(Outcome([&] { return T().Set("CONFDEF DEF A 1 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 96;"); }),
            "Failed to read the config !");
  ASSERT_EQ(T().Set("CONFDEF DEF B 1 0 0 0 0;\nSUBCHAN DEF 2 S 0 4;\nCONFDEF END;"), S_OK);
  EXPECT_EQ(Dump(), "name B used 35\nsubch 2 S 0 4 35\nfigfiles \n");
}

TEST_F(TavrinTest, ABlockWithTextAfterItsEndIsRead) {
  ASSERT_EQ(T().Set("CONFDEF DEF B 1 0 0 0 0;\nSUBCHAN DEF 2 S 0 4;\nCONFDEF END;\nRCONFIG INF;"),
            S_OK);
  EXPECT_EQ(UsedCUs(), 35);
}

TEST_F(TavrinTest, FIDCComponentOnAMissingStreamGetsAFIGStreamWithoutRates) {
  ASSERT_EQ(T().Set("CONFDEF DEF F 0 0 1 1 0;\nCMPNENT DEF 4 F 2A 7 2 N N;\n"
                    "SERVICE DEF 00000001 0 0 1 0 4;\nCONFDEF END;"),
            S_OK);
  EXPECT_EQ(Dump(),
            "name F used 0\n"
            "stream 42 FIG 0 0\n"
            "cmp 4 F 42 7 2 65535 4294967295\n"
            "service 1 DATA 0 0 1 0:4\n"
            "figfiles \n");
}

}  // namespace
}  // namespace vyd::mci::testing
