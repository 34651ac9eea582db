// The id lists of the settings file, loaded from the fixture nelo_sett.ini: every loaded
// entry written back in its key's value format is the fixture's value byte for byte,
// gaps end a list, the first of two values of one entry wins, and the file stays as it
// was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Format.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/IniFile.h"

namespace vyd::figencoding {
namespace {

// The macro has to expand to a string literal, since it is joined to the file name at compile
// time. The tests read this file where it stands and not from a copy, so a load that wrote to it
// would change the data of every later run.
const std::filesystem::path kFixture = NELO_TEST_DATA_DIR "/nelo_sett.ini";

// Reads the expected text straight from the file, past the lists under test, so the fixture is the
// one place where these values are kept.
std::string Value(const std::filesystem::path& path, const std::string& key) {
  return platform::IniFile(path).GetString("LocalDefault", key);
}

// The list's entries, each written back by `format`, against the values of `keys`.
template <class List, class FormatEntry>
void ExpectEntries(const List& list, const std::vector<std::string>& keys, FormatEntry format,
                   const std::filesystem::path& path = kFixture) {
  // Both sides are gathered first and compared as whole vectors, so a missing, surplus or
  // reordered entry fails as well as a wrong text. `keys` must not be empty, because the failure
  // message names its first element.
  std::vector<std::string> loaded, values;
  for (const auto& e : list) loaded.push_back(format(e));
  for (const auto& key : keys) values.push_back(Value(path, key));
  EXPECT_EQ(loaded, values) << keys.front();
}

// The cast matches the `l` in %08lx. SId 0xD123 with flag 0 and the label Short gives 0000d123 0
// 'Short           ', the label in its padded form of 16 characters.
std::string ServiceValue(const CServiceLabelEntry& e) {
  return Format("%08lx %1d '%s'", static_cast<unsigned long>(e.GetSId()), e.GetLongSId(),
                e.GetLabel().c_str());
}
// As for a service, with the SCIdS as a hex digit between the flag and the label.
std::string ComponentValue(const CComponentLabelEntry& e) {
  return Format("%08lx %1d %01x '%s'", static_cast<unsigned long>(e.GetSId()), e.GetLongSId(), e.GetSCIdS(),
                e.GetLabel().c_str());
}
// The three numbers are hex without a prefix, as in d 3 12; only the last is padded to two digits.
std::string RdsPiValue(const CRdsPiEntry& e) {
  return Format("%01x %01x %02x '%s'", e.GetCountryCode(), e.GetCoverageArea(), e.GetProgrammeReference(),
                e.GetLabel().c_str());
}
std::string SugValue(const CSugEntry& e) {
  return Format("%08lx '%s'", static_cast<unsigned long>(e.GetGroup()), e.GetName().c_str());
}
std::string AppIdValue(const CAppIdEntry& e) {
  return Format("%03x '%s'", e.GetId(), e.GetName().c_str());
}
std::string ClusterValue(const CClusterEntry& e) {
  return Format("%02x %04x '%s'", e.GetClusterId(), e.GetAnnouncementFlags(), e.GetName().c_str());
}
std::string DummyValue(const CDummyIdEntry& e) {
  return Format("%04x '%s'", e.GetId(), e.GetName().c_str());
}
// The id is written in two parts, the country as one hex digit and the reference as three.
std::string EnsembleValue(const CEnsembleIdEntry& e) {
  return Format("%01x %03x '%s'", e.GetCountryId(), e.GetReference(), e.GetName().c_str());
}

// Both ends are included: 0 to 10 gives eleven keys. The pattern must take exactly one int.
std::vector<std::string> Keys(const char* pattern, int from, int to) {
  std::vector<std::string> keys;
  for (int n = from; n <= to; ++n) keys.push_back(Format(pattern, n));
  return keys;
}

TEST(SettingsFixture, DataListsLoadEveryLocalDefaultList) {
  // Taken before the load for the comparison at the end. The check for content matters, since two
  // failed reads would also compare equal.
  const std::string before = test::ReadBytes(kFixture);
  ASSERT_FALSE(before.empty());

  CDataLists lists;
  lists.LoadFromIni(kFixture);
  EXPECT_EQ(lists.GetSettingsPath(), kFixture);

  // Service02 repeats Service00's SId (the first wins), Service04 has the flag 2 (nothing),
  // Service06 is missing (Service07 is never read).
  ExpectEntries(lists.LocalServices(), {"Service00", "Service01", "Service03", "Service05"}, ServiceValue);
  ExpectEntries(lists.OeServices(), {"OE_Service00", "OE_Service01"}, ServiceValue);
  // Only the other-ensemble components load; OE_ServComp02 has the flag 2, 03 repeats 00.
  ExpectEntries(lists.OeComponents(), {"OE_ServComp00", "OE_ServComp01"}, ComponentValue);
  // The fixture does hold a ServComp00, which the next test loads on its own, so an empty list
  // here shows that the load passes that key by.
  EXPECT_TRUE(lists.ConfComponents().IsEmpty());
  ExpectEntries(lists.LocalRdsPis(), {"RDSPI00", "RDSPI01"}, RdsPiValue);
  ExpectEntries(lists.OeRdsPis(), {"OE_RDSPI00"}, RdsPiValue);  // 00 and 02 without 01: one entry
  ExpectEntries(lists.Sugs(), {"SUG00", "SUG01"}, SugValue);
  ExpectEntries(lists.AppIds(), {"AppId00"}, AppIdValue);
  ExpectEntries(lists.LocalClusters(), {"Cluster00", "Cluster01"}, ClusterValue);  // Cluster02 repeats id 01
  ExpectEntries(lists.OeEnsembles(), Keys("OE_Ensemble%02d", 0, 10), EnsembleValue);  // 11 is never read
  ExpectEntries(lists.LocalDummyIds(), {"Dummy00", "Dummy01"}, DummyValue);
  ExpectEntries(lists.OeDummyIds(), {"OE_Dummy00"}, DummyValue);

  // What the settings file does not fill.
  EXPECT_TRUE(lists.ConfSubChannels().IsEmpty());
  EXPECT_TRUE(lists.ConfServices().IsEmpty());
  EXPECT_TRUE(lists.RegionLabels().IsEmpty());
  EXPECT_TRUE(lists.LinkageSets().IsEmpty());
  EXPECT_TRUE(lists.ProfileClusters().IsEmpty());
  EXPECT_TRUE(lists.MciComponents().IsEmpty());
  EXPECT_TRUE(lists.PtyLabels().IsEmpty());

  // The first service: 16-bit SId 0xD123 with its label.
  const CServiceLabelEntry* first = lists.LocalServices().Find(0xD123, 0);
  // Stops the test here, as the next line dereferences the pointer.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetLabel(), "Radio Eins      ");
  // The index counts from 0, so 10 is the eleventh and last entry, the one from OE_Ensemble10.
  EXPECT_EQ(lists.OeEnsembles().GetAt(10)->GetEnsembleId(), 0xE10A);

  // Compared as bytes, so even a changed line end would show.
  EXPECT_EQ(test::ReadBytes(kFixture), before);
}

// Loads these lists directly with 0 as the second argument, which reads the keys without the OE_
// prefix. It proves that the fixture has values under both names.
TEST(SettingsFixture, ListsTheDataListsLeaveAlone) {
  CComponentLabelList own;
  own.LoadFromIni(kFixture, 0);
  ExpectEntries(own, {"ServComp00"}, ComponentValue);
  CEnsembleIdList ensembles;
  ensembles.Load(kFixture, 0);
  ExpectEntries(ensembles, {"Ensemble00"}, EnsembleValue);
}

TEST(SettingsFixture, LoadingAgainStartsAfresh) {
  CDataLists lists;
  lists.LoadFromIni(kFixture);
  // These two calls fill lists that the settings file does not, so the second load has to empty
  // them itself and cannot rely on overwriting.
  lists.TakeConfDef("CONFDEF DEF\nSUBCHAN DEF 01 L ;\n");
  lists.RegionLabels().SetEntry(0, 5, "North", 0);
  lists.LoadFromIni(kFixture);
  EXPECT_TRUE(lists.ConfSubChannels().IsEmpty());
  EXPECT_TRUE(lists.RegionLabels().IsEmpty());
  // Four and not eight: the second load replaces the entries of the first.
  EXPECT_EQ(lists.LocalServices().GetCount(), 4);
  // A missing file empties the lists too; the entries of the last good load do not survive it.
  lists.LoadFromIni(vyd::testing::SandboxFolder() / "data" / "missing.ini");
  EXPECT_TRUE(lists.LocalServices().IsEmpty());
}

TEST(SettingsFixture, ValuesThatDoNotFollowTheFormat) {
  const auto path = test::WriteFile("odd_sett.ini",
                                    "[LocalDefault]\r\n"
                                    "Service00=0000d123 0 'Short'\r\n"
                                    "Service01=0000d124 0 'Rock'n'roll'\r\n"
                                    "Service02=0000d125 0 'No closing quote\r\n"
                                    "Service03=0000d126\r\n"
                                    "Service04=garbage\r\n"
                                    "Service05=0000d127 0 'After odd ones  '\r\n"
                                    "RDSPI00=d 3 12 'Tab\t\t'\r\n"
                                    "Cluster00=01 0003 'Short'\r\n"
                                    "OE_Dummy00=eff0 'Tab\t'\r\n");
  const std::string before = test::ReadBytes(path);
  CDataLists lists;
  lists.LoadFromIni(path);
  std::vector<std::string> services;
  for (const auto& e : lists.LocalServices()) services.push_back(ServiceValue(e));
  // An inner quote stays in the label, and without a closing quote the label runs to the end of
  // the line. A bare SId gets a blank label. The value garbage still makes an entry, with SId 0,
  // so it is no gap and Service05 is reached.
  EXPECT_EQ(services,
            (std::vector<std::string>{"0000d123 0 'Short           '", "0000d124 0 'Rock'n'roll     '",
                                      "0000d125 0 'No closing quote'", "0000d126 0 '                '",
                                      "00000000 0 '                '", "0000d127 0 'After odd ones  '"}));
  ASSERT_EQ(lists.LocalRdsPis().GetCount(), 1);
  EXPECT_EQ(lists.LocalRdsPis().GetAt(0)->GetLabel(), "Tab             ");  // trailing white space trimmed
  ASSERT_EQ(lists.LocalClusters().GetCount(), 1);
  EXPECT_EQ(lists.LocalClusters().GetAt(0)->GetName(), "Short           ");
  ASSERT_EQ(lists.OeDummyIds().GetCount(), 1);
  // Here the tab stays and twelve blanks fill the name up to 16, while the RDSPI label above loses
  // its tabs before it is padded.
  EXPECT_EQ(lists.OeDummyIds().GetAt(0)->GetName(), "Tab\t            ");
  EXPECT_EQ(test::ReadBytes(path), before);
}

}  // namespace
}  // namespace vyd::figencoding
