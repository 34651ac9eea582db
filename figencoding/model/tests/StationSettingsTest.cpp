// The settings file a new service-provider station starts with (figencoding/station): the
// FIG-encoding program works for the main program, and the ECC and country boxes of its
// dialogs offer the European broadcasting area's codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/testing/Sandbox.h"

namespace vyd::figencoding {
namespace {

const std::filesystem::path kStationSettings = NELO_STATION_SETTINGS;

TEST(StationSettings, TheProgramWorksForTheMainProgram) {
  const auto folder = vyd::testing::SandboxFolder() / "station";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kStationSettings, folder / "nelo_sett.ini",
                             std::filesystem::copy_options::overwrite_existing);
  test::FakeFactory factory;
  CNeloDoc doc(factory.Get(), folder);
  doc.ReadSettings();
  EXPECT_EQ(doc.m_nProviderMode, PROVIDER_MODE_SP);
  EXPECT_EQ(doc.m_nWorkMode, WORK_MODE_CODING);
}

TEST(StationSettings, EccAndCountryBoxesHoldTheEuropeanCodes) {
  CDataLists lists;
  lists.LoadFromIni(kStationSettings);
  test::FakeCombo ecc, country;
  std::string eccText;
  EXPECT_EQ(lists.FillEccCombo(&ecc, &eccText, -1), 0xE0);
  ASSERT_EQ(ecc.lines.size(), 5u);
  for (size_t i = 0; i < ecc.lines.size(); ++i)
    EXPECT_EQ(ecc.lines[i].substr(0, 3), std::string("E") + static_cast<char>('0' + i) + " ");
  // the default: Germany (D) of ECC E0
  EXPECT_EQ(lists.FillCountryCombo(&country, -1, -1), 0x0D);
  EXPECT_EQ(country.Selected(), "D/Germany");
  struct Row {
    int ecc, id;
    const char* line;
  };
  for (const Row& r : {Row{0xE0, 0xA, "A/Austria"}, Row{0xE1, 0xC, "C/United Kingdom"}, Row{0xE1, 0xF, "F/France"},
                       Row{0xE2, 0xE, "E/Spain"}, Row{0xE3, 0x8, "8/Netherlands"}, Row{0xE4, 0x8, "8/Portugal"},
                       Row{0xE2, 0x8, "8"}}) {
    EXPECT_EQ(lists.FillCountryCombo(&country, r.ecc, r.id), r.id);
    EXPECT_EQ(country.Selected(), r.line) << std::hex << r.ecc << " " << r.id;
  }
}

}  // namespace
}  // namespace vyd::figencoding
