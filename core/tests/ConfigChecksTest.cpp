// The configuration checks and automatic changes on configuration objects and profile
// objects of this process.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ConfigChecks.h"
#include "mci/Tavrin.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::core {
namespace {

using platform::S_OK;

// MSC capacity, then the id ranges and limits.
std::string ProfileBlock(int msc) {
  // The 11 counts the lines between DEF and END, so it has to follow when a line is added. The id
  // ranges are wider than the limits (four sub-channel ids, but at most 2 sub-channels), which
  // lets a test break a limit with ids that are all allowed.
  return "RESOURC DEF 11;\n"
         "CHANCAP DEF MSC " + std::to_string(msc) + ";\n"
         "IDALLOC DEF SUB 0 3;\n"
         "IDALLOC DEF DS E0000000 E000000F;\n"
         "IDALLOC DEF PS C000 C00F;\n"
         "IDALLOC DEF SC 1 A;\n"
         "IDALLOC DEF FIDC 0 3;\n"
         "IDLIMIT DEF SUB 2;\n"
         "IDLIMIT DEF DS 2;\n"
         "IDLIMIT DEF PS 2;\n"
         "IDLIMIT DEF SCS 3;\n"
         "IDLIMIT DEF SC 2;\n"
         "RESOURC END;";
}

// The same object fills all three places of the view. A view without them is a case of its own,
// tested with ProfileView{}.
ProfileView Profile(int msc) {
  std::shared_ptr<profiles::CProviderProfile> p;
  EXPECT_EQ(profiles::CProviderProfile::CreateInstance(&p), S_OK);
  EXPECT_EQ(p->Set(ProfileBlock(msc)), S_OK);
  ProfileView v;
  v.profile = p;
  v.capacity = p;
  v.limits = p;
  return v;
}

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. A block
// that does not load is printed and the test runs on.
std::shared_ptr<mci::CTavrin> Config(const std::string& block) {
  std::shared_ptr<mci::CTavrin> c;
  EXPECT_EQ(mci::CTavrin::CreateInstance(&c), S_OK);
  EXPECT_EQ(c->Set(block), S_OK) << block;
  return c;
}

std::string BlockOf(mci::CTavrin& c) {
  std::string b;
  c.Get(&b);
  return b;
}

// The sub-channel takes 96 CUs, so the same block fits a capacity of 100 and fails one of 50.
// Component 5 ties stream 100 to sub-channel 1 and service C001 to both.
const std::string kFits =
    "CONFDEF DEF Cfg1 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
    "SERVICE DEF C001 0 0 1 N 5;\nCONFDEF END;";

TEST(ConfigChecks, CheckAgainstProfile) {
  struct Case {
    const char* name;
    std::string block;
    int msc;
    int expected;
  };
  // The last row breaks two rules at once, three sub-channels against a limit of 2 and 288 CUs
  // against 50. It fixes the order: the count is reported before the capacity.
  const Case cases[] = {
      {"fits", kFits, 100, 0},
      {"a sub-channel id outside the profile",
       "CONFDEF DEF C 1 0 1 1 0;\nSUBCHAN DEF 9 L 0 2 96;\nCMPNENT DEF 5 A 100 9 0 N;\nSERVICE DEF C001 0 0 1 N 5;\nCONFDEF END;",
       100, 7},
      {"a programme service outside the profile",
       "CONFDEF DEF C 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\nSERVICE DEF D001 0 0 1 N 5;\nCONFDEF END;",
       100, 9},
      {"the capacity", kFits, 50, 12},
      {"one sub-channel too many beats the capacity",
       "CONFDEF DEF C 3 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 96;\nSUBCHAN DEF 2 L 0 2 96;\nSUBCHAN DEF 3 L 0 2 96;\nCONFDEF END;",
       50, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cfg = Config(c.block);
    EXPECT_EQ(CheckAgainstProfile(*cfg, Profile(c.msc)), c.expected);
  }
  auto cfg = Config(kFits);
  // An empty view has its own result instead of counting as a profile that allows everything.
  EXPECT_EQ(CheckAgainstProfile(*cfg, ProfileView{}), kCheckMissing);
}

TEST(ConfigChecks, StreamTextsChangeTheSubChannels) {
  // The text in after must occur in the block once the stream line has been applied; if it is
  // empty, no SUBCHAN may be left. A row with applied false names the unchanged sub-channel.
  struct Case {
    const char* name;
    std::string subchannel;
    std::string stream;
    bool applied;
    std::string after;
  };
  // The sixth item of a stream line is hexadecimal and three times the rate: C0 is 192, so 64
  // kbit/s, and 78 is 120, so 40 kbit/s. Option B needs multiples of 32 kbit/s, which is why 40
  // moves to option A. FC gives 84 kbit/s, which the short form does not have.
  const Case cases[] = {
      {"48 to 64 kbit/s at level 3 keeps the short form", "SUBCHAN DEF 1 S 0 7;", "S1 100 100 0 0 C0 0 0 0 10", true,
       "SUBCHAN DEF 1 S 0 16;"},
      {"40 kbit/s makes option B option A", "SUBCHAN DEF 1 L 1 2 42;", "S1 100 100 0 0 78 0 0 1 10", true,
       "SUBCHAN DEF 1 L 0 2 40;"},
      {"a rate without a row of its level becomes the long form", "SUBCHAN DEF 1 S 0 7;",
       "S1 100 100 0 0 FC 0 0 0 10", true, "SUBCHAN DEF 1 L 0 3 63;"},
      {"level 5 cannot become the long form", "SUBCHAN DEF 1 S 0 0;", "S1 100 100 0 0 60 0 0 1 8", false,
       "SUBCHAN DEF 1 S 0 0;"},
      {"the long form back to the short form", "SUBCHAN DEF 1 L 0 3 48;", "S1 100 100 0 0 C0 0 0 0 8", true,
       "SUBCHAN DEF 1 S 0 16;"},
      {"eight fields: the eighth is the flags", "SUBCHAN DEF 1 S 0 7;", "S1 100 100 0 0 C0 0 0 10", true,
       "SUBCHAN DEF 1 S 0 16;"},
      {"a removed stream", "SUBCHAN DEF 1 S 0 7;", "S1 100 100 0 0 C0 0 0 0 4", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cfg = Config("CONFDEF DEF C 1 0 1 1 0;\n" + c.subchannel +
                      "\nCMPNENT DEF 5 A 100 1 0 N;\nSERVICE DEF C001 0 0 1 N 5;\nCONFDEF END;");
    EXPECT_EQ(ApplyStreamChanges(c.stream, *cfg), c.applied);
    const std::string b = BlockOf(*cfg);
    if (c.after.empty())
      EXPECT_EQ(b.find("SUBCHAN"), std::string::npos) << b;
    else
      EXPECT_NE(b.find(c.after), std::string::npos) << b;
  }
}

TEST(ConfigChecks, AutomaticModificationResults) {
  auto cfg = Config("CONFDEF DEF C 1 0 1 1 0;\nSUBCHAN DEF 1 S 0 0;\nCMPNENT DEF 5 A 100 1 0 N;\n"
                    "SERVICE DEF C001 0 0 1 N 5;\nCONFDEF END;");
  // The stream line that cannot be applied at level 5 comes back here as a result code of its own.
  EXPECT_EQ(AutoModifyStreams("S1 100 100 0 0 60 0 0 1 8", *cfg, Profile(100), {}), kCheckStreamText);
  // The cause depends on the command as well as on the code: the same capacity error reads CPTY
  // for STREAM and SPP but STRM for DELSTREAM, and a stream text error reads STRM only for STREAM.
  EXPECT_EQ(AutoModifyCause("STREAM", kCheckStreamText), "AMODIFY STRM");
  EXPECT_EQ(AutoModifyCause("STREAM", kCheckCapacity), "AMODIFY CPTY");
  EXPECT_EQ(AutoModifyCause("STREAM", 7), "AMODIFY SPP_");
  EXPECT_EQ(AutoModifyCause("SPP", kCheckStreamText), "AMODIFY SPP_");
  EXPECT_EQ(AutoModifyCause("SPP", kCheckCapacity), "AMODIFY CPTY");
  EXPECT_EQ(AutoModifyCause("DELSTREAM", kCheckCapacity), "AMODIFY STRM");

  // SPP mode stops at once on a count error
  auto three = Config("CONFDEF DEF C 3 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 96;\nSUBCHAN DEF 2 L 0 2 96;\n"
                      "SUBCHAN DEF 3 L 0 2 96;\nCONFDEF END;");
  std::string labels;
  EXPECT_EQ(AdaptToProfile(*three, Profile(50), {}, &labels), 1);

  // ids outside the profile are replaced by allowed ones, the labels follow
  auto foreign = Config("CONFDEF DEF C 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
                        "SERVICE DEF D001 0 0 1 N 5;\nCONFDEF END;");
  // A label line starts with the id as eight hexadecimal digits and a blank. D001 lies outside
  // C000 to C00F and is replaced by C000, in the configuration and in the label alike.
  labels = "0000D001 Radio One\n";
  EXPECT_EQ(AdaptToProfile(*foreign, Profile(100), {}, &labels), 0);
  EXPECT_NE(BlockOf(*foreign).find("SERVICE DEF C000"), std::string::npos) << BlockOf(*foreign);
  EXPECT_EQ(labels, "0000C000 Radio One\n");
}

// The two lists are paired by position. Lower-case digits match too and are written back in upper
// case, and the eight digits at the end of a longer number are left alone.
TEST(ConfigChecks, LabelIdsAreReplacedOncePerPlace) {
  // chained pairs: A to B and B to C must not turn A into C
  EXPECT_EQ(ReplaceLabelIds("0000000A one\n0000000b two\n1230000000A x\n", {0xA, 0xB}, {0xB, 0xC}),
            "0000000B one\n0000000C two\n1230000000A x\n");
  EXPECT_EQ(ReplaceLabelIds("0000000A", {0xA}, {0xB}), "0000000A");  // no blank after it
}

TEST(ConfigChecks, DeletedStreamsAndMaximumRates) {
  auto cfg = Config(kFits);
  // the audio component of stream 100 loses its sub-channel; what is left fits
  EXPECT_EQ(DeleteStreams("S1 100 100 0 0 FFFFFFFF 0 0 0 4", *cfg, Profile(100)), kCheckFits);
  EXPECT_EQ(BlockOf(*cfg).find("SUBCHAN"), std::string::npos);
  // a line that deletes nothing keeps the configuration
  auto kept = Config(kFits);
  EXPECT_EQ(DeleteStreams("S1 100 100 0 0 C0 0 0 0 4", *kept, Profile(100)), kCheckFits);
  EXPECT_NE(BlockOf(*kept).find("SUBCHAN"), std::string::npos);

  // The FIG stream's 1770 is 6000, a third of which is 2000 kbit/s or 07D0. Level 2 needs one CU
  // per kbit/s, so the whole capacity of 120 gives 0078; the 96 CUs that the stream already holds
  // count as free.
  auto rates = Config(kFits);
  CheckSettings settings;
  settings.protectionLevelData = 2;
  settings.protectionLevelProgram = 3;
  // a FIG stream: its own rate; a sub-channel stream: the free capacity at its level
  EXPECT_EQ(ComputeMaxStreamRates("F1 200 200 4 0 1770 0 0 0 0\nS1 100 100 0 1 120 0 0 1 0", *rates, Profile(120),
                                  settings),
            "0200 07D0 0\n0100 0078 1");
}

}  // namespace
}  // namespace vyd::core
