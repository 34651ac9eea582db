// The document's "VYD" section pushed into the shared settings library and written back,
// on the library's own shared block (the test's runtime folder is its own).
#include <gtest/gtest.h>

#include <cstring>

#include "mainprogram/config/tests/DocTestHost.h"
#include "mainprogram/ui/VydSharedSettings.h"
#include "settings/VYDInitiation.h"

namespace vyd::mainprogram::testing {
namespace {

TEST(SharedSettings, TheDocumentPushesItsSettingsIntoTheSharedBlock) {
  FakeProfile profile;
  CVydSharedSettings shared;
  CMavrokDoc::Context c;
  c.profile = &profile;
  c.shared = &shared;
  TestDoc doc(c);

  VYD_ProtectionLevelData = 0x00070002;  // a high half the main program does not own
  std::memcpy(VYD_ProgramECC, "F1\0\0", 4);
  profile.WriteProfileInt("VYD", "TimeoutCount", 39);
  profile.WriteProfileInt("VYD", "ProtLevelData", 4);
  profile.WriteProfileInt("VYD", "DABMODE", 2);
  doc.ReadVydSettings();
  EXPECT_EQ(VYD_TimeoutCount, 120);
  EXPECT_EQ(std::string(VYD_ProgramECC, 3), std::string("E0\0", 3));  // no ECC keys: "E0"
  EXPECT_EQ(VYD_ProtectionLevelData, 0x00070004);
  EXPECT_EQ(VYD_ProtectionLevelProgram, 3);
  EXPECT_EQ(NELO_DABMode, 2);
  EXPECT_EQ(NELO_CharSet, 0);
  EXPECT_EQ(VYD_EditProtectionLevel, 1);
  EXPECT_EQ(VYD_DefineSCIdSForEveryComponent, 1);
  EXPECT_EQ(NELO_ExtendedLabelEncodingFlag, 1);

  doc.WriteVydSettings();
  EXPECT_EQ(profile.Get("VYD", "TimeoutCount"), "120");
  EXPECT_EQ(profile.Get("VYD", "ProtLevelData"), "4");
  EXPECT_EQ(profile.Get("VYD", "ECC_1"), "69");
  EXPECT_EQ(profile.Get("VYD", "ECC_2"), "48");
  EXPECT_EQ(profile.Get("VYD", "ECC_3"), "0");

  profile.WriteProfileInt("VYD", "TimeoutCount", 40);
  doc.ReadVydSettings();
  EXPECT_EQ(VYD_TimeoutCount, 40);
  // the settings page changed the shared value meanwhile: the write takes it, with the rule
  VYD_TimeoutCount = 12;
  doc.WriteVydSettings();
  EXPECT_EQ(VYD_TimeoutCount, 120);
  EXPECT_EQ(profile.Get("VYD", "TimeoutCount"), "120");
}

}  // namespace
}  // namespace vyd::mainprogram::testing
