// The lookups of the dialogs' combos over fake controls: fill, select and read back, with
// the lookup tables of the settings fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/tests/TestSupport.h"

namespace vyd::figencoding {
namespace {

using test::FakeCheck;
using test::FakeCombo;
using test::FakeControl;
using Lines = std::vector<std::string>;

// The macro must expand to a string literal, because the file name is joined to it at compile
// time.
const std::filesystem::path kFixture = NELO_TEST_DATA_DIR "/nelo_sett.ini";

class LookupTest : public ::testing::Test {
 protected:
  // The lists draw on two sources: the ini file for the tables and labelled entries, and a
  // configuration text with two unlabelled services, which appear below as "d123 ()" and "e1c0a001
  // ()".
  void SetUp() override {
    lists.LoadFromIni(kFixture);
    lists.TakeConfDef(
        "CONFDEF DEF\n"
        "SERVICE DEF d123 a b 1 3 x \n"
        "SERVICE DEF e1c0a001 a b 1 5 x \n"
        "CONFDEF END\n");
  }

  // The selector only points at the fixture's fake controls and texts, so after a call the tests
  // read the results straight from those members.
  ServiceSelector Services16() {
    ServiceSelector s;
    s.serviceCombo = &serviceCombo;
    s.countryCombo = &countryCombo;
    s.referenceEdit = &referenceEdit;
    s.referenceText = &referenceText;
    return s;
  }
  // Adds to the 16-bit selector what a 32-bit id needs: the ECC, the two captions that take turns,
  // and the check box for the long form.
  ServiceSelector Services32() {
    ServiceSelector s = Services16();
    s.eccCombo = &eccCombo;
    s.eccText = &eccText;
    s.eccCaption = &eccCaption;
    s.caption16 = &caption16;
    s.caption32 = &caption32;
    s.longSIdCheck = &longSIdCheck;
    return s;
  }

  CDataLists lists;
  FakeCombo serviceCombo, eccCombo, countryCombo;
  FakeControl referenceEdit, eccCaption, caption16, caption32;
  FakeCheck longSIdCheck;
  // Both texts start as "old", so a call that ought to clear or set them cannot pass by doing
  // nothing.
  std::string referenceText = "old", eccText = "old";
};

// Parentheses mark a line from the configuration, angle brackets one from the other lists. The
// same service id can stand in both forms, so a selection has to say which one it means.
TEST_F(LookupTest, ServiceLinesInParenthesesAndAngleBrackets) {
  // The configuration's d123 has a blank label; the local default d123 is labelled.
  ServiceSelector s = Services16();
  EXPECT_EQ(lists.FillServiceCombo(0x02, 0, 0, &s), 0);
  EXPECT_EQ(serviceCombo.lines, (Lines{"(Service not defined)", "d123 ()"}));
  EXPECT_EQ(serviceCombo.selection, 0);
  EXPECT_EQ(lists.SelectService(0xD123, 0, 1, &s), 0);
  EXPECT_EQ(serviceCombo.selection, 1);
  EXPECT_EQ(lists.SelectService(0xD123, 0, 0, &s), 0);
  EXPECT_EQ(serviceCombo.selection, 0);

  // Adding 0x08 brings in the 16-bit services of the local default, after those of the
  // configuration.
  EXPECT_EQ(lists.FillServiceCombo(0x0A, 0, 0, &s), 0);
  EXPECT_EQ(serviceCombo.lines, (Lines{"(Service not defined)", "d123 ()", "d123 <\"Radio Eins      \">",
                                       "d124 <\"Radio Zwei      \">", "d126 <>"}));
  EXPECT_EQ(lists.SelectServiceText("d123 ()", &s), 0);
  EXPECT_EQ(serviceCombo.selection, 1);
  // The whole line is compared, which tells the two d123 lines apart. The id is then split: d goes
  // to the country combo, 123 to the reference.
  EXPECT_EQ(lists.SelectServiceText("d123 <\"Radio Eins      \">", &s), 0);
  EXPECT_EQ(serviceCombo.selection, 2);
  EXPECT_EQ(referenceText, "123");
  EXPECT_EQ(countryCombo.selection, 0xD);

  // Other ensembles: only their list, whatever the other flags say.
  EXPECT_EQ(lists.FillServiceCombo(0x7E, 0, 1, &s), 0);
  EXPECT_EQ(serviceCombo.lines, (Lines{"(Service not defined)", "e123 <\"Nachbar Eins    \">"}));
  // Same flags, but the second argument 1 asks for 32-bit ids, so the other service of the
  // neighbouring ensemble appears.
  EXPECT_EQ(lists.FillServiceCombo(0x7E, 1, 1, &s), 0);
  EXPECT_EQ(serviceCombo.lines, (Lines{"(Service not defined)", "e2c0b002 <\"Nachbar Daten   \">"}));
  EXPECT_EQ(lists.FillServiceCombo(0x06, 1, 0, &s), 0);
  EXPECT_EQ(serviceCombo.lines, (Lines{"(Service not defined)", "e1c0a001 ()"}));
}

TEST_F(LookupTest, FillServiceComboSetsTheIdControls) {
  ServiceSelector s = Services32();
  EXPECT_EQ(lists.FillServiceCombo(0x14, 1, 0, &s), 0);
  EXPECT_EQ(serviceCombo.lines,
            (Lines{"(Service not defined)", "e1c0a001 ()", "e1c0a001 <\"Traffic Data    \">"}));
  EXPECT_FALSE(eccCombo.enabled);  // the SId is not typed without flag 0x01
  EXPECT_FALSE(countryCombo.enabled);
  EXPECT_FALSE(referenceEdit.enabled);
  // The second argument sets the width of the id: it ticks the check box, shows the ECC controls
  // and swaps the captions.
  EXPECT_EQ(longSIdCheck.state, 1);
  EXPECT_TRUE(eccCombo.visible);
  EXPECT_TRUE(eccCaption.visible);
  EXPECT_TRUE(caption32.visible);
  EXPECT_FALSE(caption16.visible);
  EXPECT_EQ(eccCombo.lines, (Lines{"E0 Germany", "E1 Austria, Greece"}));  // ecc03 lies after the gap
  EXPECT_EQ(eccCombo.selection, kComboNone);
  // The ECC is shown as text with no line selected, so this text is where the default can be read.
  EXPECT_EQ(eccText, "E0");
  // There is a line for each country id from 0 to F, so the line index equals the id; the tests
  // below count on that.
  ASSERT_EQ(countryCombo.lines.size(), 16u);
  EXPECT_EQ(countryCombo.lines[1], "1 Germany");
  EXPECT_EQ(countryCombo.lines[3], "3");  // a missing key is the id alone
  EXPECT_EQ(countryCombo.lines[13], "D Germany");
  EXPECT_EQ(countryCombo.selection, 0xD);  // default_country
  EXPECT_EQ(referenceText, "");

  EXPECT_EQ(lists.FillServiceCombo(0x03, 0, 0, &s), 0);
  // Enabling follows flag 0x01 and visibility follows the id width, so the ECC combo is enabled
  // here and hidden all the same.
  EXPECT_TRUE(eccCombo.enabled);
  EXPECT_TRUE(countryCombo.enabled);
  EXPECT_TRUE(referenceEdit.enabled);
  EXPECT_EQ(longSIdCheck.state, 0);
  EXPECT_FALSE(eccCombo.visible);
  EXPECT_FALSE(eccCaption.visible);
  EXPECT_FALSE(caption32.visible);
  EXPECT_TRUE(caption16.visible);

  // A selector without its required controls: 1, nothing touched.
  ServiceSelector noCountry = s;
  noCountry.countryCombo = nullptr;
  // A marker line: a refused call must return before it clears the combo.
  serviceCombo.lines = {"kept"};
  EXPECT_EQ(lists.FillServiceCombo(0x02, 0, 0, &noCountry), 1);
  EXPECT_EQ(lists.FillServiceCombo(0x02, 0, 0, nullptr), 1);
  EXPECT_EQ(serviceCombo.lines, Lines{"kept"});
}

TEST_F(LookupTest, SelectServiceOfA32BitSId) {
  ServiceSelector s = Services32();
  lists.FillServiceCombo(0x16, 1, 0, &s);
  // The fill has just written the default E0 here; emptying it shows that SelectService sets the
  // text itself.
  eccText = "";
  // The id is cut into ECC E0, country D and reference 12345. The controls take these parts even
  // though no line has this service.
  EXPECT_EQ(lists.SelectService(0xE0D12345, 1, 1, &s), 0);
  EXPECT_EQ(eccText, "E0");
  EXPECT_EQ(countryCombo.lines[13], "D Germany");  // from [ECC_E0]
  EXPECT_EQ(countryCombo.selection, 13);
  EXPECT_EQ(referenceText, "12345");
  EXPECT_EQ(serviceCombo.selection, 0);  // no such service line
  EXPECT_TRUE(eccCombo.visible);
  EXPECT_TRUE(caption32.visible);
  EXPECT_FALSE(caption16.visible);

  EXPECT_EQ(lists.SelectService(0xE1C0A001, 1, 1, &s), 0);
  EXPECT_EQ(serviceCombo.selection, 1);
  // The change of ECC from E0 to E1 also refills the country combo from the other table, so the
  // names change while the index still equals the id.
  EXPECT_EQ(eccText, "E1");
  EXPECT_EQ(countryCombo.lines[10], "A Austria");  // from [ECC_E1]
  EXPECT_EQ(countryCombo.selection, 0xC);
  // The reference part is 0a001 and is shown without its leading zero.
  EXPECT_EQ(referenceText, "a001");
  EXPECT_EQ(lists.SelectService(0xE1C0A001, 1, 0, &s), 0);
  EXPECT_EQ(serviceCombo.selection, 2);

  // SelectServiceEcc: the last line of the SId, whatever its bracket.
  EXPECT_EQ(lists.SelectServiceEcc(0xE1C0A001, &s), 0);
  EXPECT_EQ(serviceCombo.selection, 2);
  EXPECT_EQ(eccText, "E1");
  // A 16-bit SId keeps the ECC text, as no ECC belongs to it.
  lists.FillServiceCombo(0x0A, 0, 0, &s);
  // The 16-bit fill hid this caption. Showing it again by hand creates a state that
  // SelectServiceEcc would visibly undo if it touched the captions.
  caption32.visible = true;
  EXPECT_EQ(lists.SelectServiceEcc(0xD124, &s), 0);
  EXPECT_EQ(serviceCombo.selection, 3);
  EXPECT_EQ(countryCombo.selection, 0xD);
  EXPECT_EQ(referenceText, "124");
  EXPECT_TRUE(caption32.visible);  // captions stay as they were
  EXPECT_EQ(lists.SelectService(0xD123, 0, 1, nullptr), 1);
}

TEST_F(LookupTest, ReadServiceIdFromTheControls) {
  ServiceSelector s = Services16();
  s.eccCombo = &eccCombo;
  lists.FillServiceCombo(0x02, 0, 0, &s);
  // This selector has an ECC combo but no check box; with the combo hidden, the id is read as a
  // 16-bit one.
  eccCombo.visible = false;
  countryCombo.SetCurSel(0xD);
  referenceText = "123";
  serviceCombo.SetCurSel(1);
  unsigned long sid = 0;
  // Starting at -1, which is neither 0 nor 1, shows that the call really writes both results.
  int longSId = -1, configuration = -1;
  EXPECT_EQ(lists.ReadServiceId(&s, sid, longSId, configuration), 0);
  EXPECT_EQ(sid, 0xD123u);
  EXPECT_EQ(longSId, 0);
  EXPECT_EQ(configuration, 1);

  // 32-bit by the check box: ECC text, country, 20-bit reference.
  ServiceSelector w = Services32();
  lists.FillServiceCombo(0x16, 1, 0, &w);
  // Lower case is accepted, and the short reference counts as 0a001: e1, c and 0a001 make
  // E1C0A001.
  eccText = "e1";
  countryCombo.SetCurSel(0xC);
  referenceText = "a001";
  serviceCombo.SetCurSel(2);
  EXPECT_EQ(lists.ReadServiceId(&w, sid, longSId, configuration), 0);
  EXPECT_EQ(sid, 0xE1C0A001u);
  EXPECT_EQ(longSId, 1);
  EXPECT_EQ(configuration, 0);
  // No service line selected: the SId is written all the same, the result is 1.
  serviceCombo.SetCurSel(kComboNone);
  sid = 0;
  EXPECT_EQ(lists.ReadServiceId(&w, sid, longSId, configuration), 1);
  EXPECT_EQ(sid, 0xE1C0A001u);
  // No country selected: 1, nothing written.
  countryCombo.SetCurSel(kComboNone);
  // A marker value; it must survive a call that fails before the id is put together.
  sid = 7;
  EXPECT_EQ(lists.ReadServiceId(&w, sid, longSId, configuration), 1);
  EXPECT_EQ(sid, 7u);
}

TEST_F(LookupTest, EccAndCountryCombos) {
  EXPECT_EQ(lists.FillEccCombo(&eccCombo, &eccText, 0xE1), 0xE1);
  EXPECT_EQ(eccText, "E1");
  // The result is the ECC that ended up in the text; -1 asks for the default, E0 in this fixture.
  EXPECT_EQ(lists.FillEccCombo(&eccCombo, &eccText, -1), 0xE0);
  EXPECT_EQ(lists.FillEccCombo(nullptr, &eccText, -1), -1);
  EXPECT_EQ(lists.FillCountryCombo(&countryCombo, 0xE1, -1), kComboNone);  // no default_country
  // A country given by the caller is selected as it is, with no need for a default in the table.
  EXPECT_EQ(lists.FillCountryCombo(&countryCombo, 0xE1, 10), 10);
  EXPECT_EQ(lists.FillCountryCombo(nullptr, 0xE1, 10), -1);

  // Without the tables: an empty ECC combo, an empty ECC text, the country ids alone.
  CDataLists bare;
  // The file has nothing but an empty section, so no ECC or country table can be found.
  bare.LoadFromIni(test::WriteFile("bare.ini", "[LocalDefault]\r\n"));
  EXPECT_EQ(bare.FillEccCombo(&eccCombo, &eccText, -1), -1);
  EXPECT_TRUE(eccCombo.lines.empty());
  EXPECT_EQ(eccText, "");
  EXPECT_EQ(bare.FillCountryCombo(&countryCombo, -1, -1), kComboNone);
  EXPECT_EQ(countryCombo.lines,
            (Lines{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"}));
}

TEST_F(LookupTest, ComponentLines) {
  FakeCombo combo;
  FakeControl freeInput;
  std::string scids = "old";
  // The members are filled by position; the three null controls are optional for the calls below.
  ComponentSelector s{&combo, nullptr, nullptr, &scids, nullptr, &freeInput};
  // A component line is the service id, a slash and the component number, with the same brackets
  // as the service lines.
  EXPECT_EQ(lists.FillComponentCombo(0x02, 0, 0, &s), 0);
  EXPECT_EQ(combo.lines, (Lines{"(SC not defined)", "d123/3 ()"}));
  EXPECT_FALSE(freeInput.visible);
  EXPECT_EQ(scids, "");
  EXPECT_EQ(combo.selection, 0);
  EXPECT_EQ(lists.FillComponentCombo(0x05, 1, 0, &s), 0);
  EXPECT_EQ(combo.lines, (Lines{"(SC not defined)", "e1c0a001/5 ()"}));
  // Flag 0x01 in 0x05 shows the free input, which 0x02 alone kept hidden.
  EXPECT_TRUE(freeInput.visible);
  EXPECT_EQ(lists.FillComponentCombo(0x1E, 0, 1, &s), 0);
  EXPECT_EQ(combo.lines, (Lines{"(SC not defined)", "e123/2 <\"Nachbar Info    \">"}));
  EXPECT_EQ(lists.FillComponentCombo(0x1E, 1, 1, &s), 0);
  EXPECT_EQ(combo.lines, (Lines{"(SC not defined)", "e2c0b002/3 <\"Nachbar Daten 3 \">"}));

  // The combo still holds the line of the last fill; the service id and the component number must
  // both match.
  EXPECT_EQ(lists.SelectComponent(0xE2C0B002, 3, 0, &s), 0);
  EXPECT_EQ(combo.selection, 1);
  EXPECT_EQ(scids, "3");
  EXPECT_EQ(lists.SelectComponent(0xE2C0B002, 3, 1, &s), 0);  // not a configuration line
  EXPECT_EQ(combo.selection, 0);
  EXPECT_EQ(lists.SelectComponent(0xE2C0B002, 3, 0, nullptr), 1);
}

TEST_F(LookupTest, EnsembleLines) {
  FakeCombo combo;
  std::string reference = "old";
  EnsembleSelector s{&combo, &countryCombo, &referenceEdit, &reference};
  EXPECT_EQ(lists.FillEnsembleCombo(&s, -1), 0);
  // The placeholder and eleven ensembles, e100 to e10a. The ids count in hex, so "Ensemble 10" is
  // e10a.
  ASSERT_EQ(combo.lines.size(), 12u);
  EXPECT_EQ(combo.lines[0], "(Ens. not defined)");
  EXPECT_EQ(combo.lines[1], "e100 <\"Ensemble 00     \">");
  EXPECT_EQ(combo.lines[11], "e10a <\"Ensemble 10     \">");
  EXPECT_EQ(combo.selection, 0);
  EXPECT_EQ(countryCombo.selection, 0xD);
  EXPECT_EQ(reference, "");
  // An ECC is one byte, so 256 is refused.
  EXPECT_EQ(lists.FillEnsembleCombo(&s, 256), 1);

  EXPECT_EQ(SelectEnsembleId(0xE105, &s), 0);
  EXPECT_EQ(combo.selection, 6);
  EXPECT_EQ(countryCombo.selection, 14);
  EXPECT_EQ(reference, "105");
  int eid = 0;
  EXPECT_EQ(ReadEnsembleId(&s, eid), 0);
  EXPECT_EQ(eid, 0xE105);

  // One above the highest 16-bit id: the call fails but still clears all three controls, so no
  // older id stays on show.
  EXPECT_EQ(SelectEnsembleId(0x10000, &s), 1);
  EXPECT_EQ(combo.selection, 0);
  EXPECT_EQ(countryCombo.selection, kComboNone);
  EXPECT_EQ(reference, "");
  EXPECT_EQ(ReadEnsembleId(&s, eid), 1);  // no country line selected

  EXPECT_EQ(SelectEnsembleIdText("e10a <\"Ensemble 10     \">", &s), 0);
  EXPECT_EQ(combo.selection, 11);
  EXPECT_EQ(SelectEnsembleIdText("none", &s), 1);
  EXPECT_EQ(SelectEnsembleId(0xD001, &s), 0);  // not listed: line 0, its country all the same
  EXPECT_EQ(combo.selection, 0);
  EXPECT_EQ(countryCombo.selection, 13);
}

TEST_F(LookupTest, RdsPiLines) {
  FakeCombo pi, area;
  FakeControl edit;
  std::string reference = "old";
  RdsPiSelector s{&pi, &countryCombo, &edit, &reference, &area};
  // Flag 0x02 alone leaves just the neighbour's line, as the next fill shows; 0x01 adds the own PI
  // codes before it.
  EXPECT_EQ(lists.FillRdsPiCombo(0x03, &s, -1), 0);
  EXPECT_EQ(pi.lines, (Lines{"(RDS PI not defined)", "d312 <\"Radio Eins FM   \">",
                             "d240 <\"Radio Zwei FM   \">", "e105 <\"Nachbar FM      \">"}));
  // One line for each value of the coverage digit, so the line index is the digit itself.
  ASSERT_EQ(area.lines.size(), 16u);
  EXPECT_EQ(area.lines[0], "0 / Local");
  EXPECT_EQ(area.lines[3], "3 / Supra regional");
  EXPECT_EQ(area.lines[15], "f / Regional 12");
  EXPECT_EQ(area.selection, 0);
  EXPECT_EQ(reference, "");
  EXPECT_EQ(lists.FillRdsPiCombo(0x02, &s, -1), 0);
  EXPECT_EQ(pi.lines, (Lines{"(RDS PI not defined)", "e105 <\"Nachbar FM      \">"}));
  RdsPiSelector noEdit = s;
  noEdit.referenceEdit = nullptr;
  EXPECT_EQ(lists.FillRdsPiCombo(0x03, &noEdit, -1), 1);
  EXPECT_EQ(lists.FillRdsPiCombo(0x03, &s, 300), 1);

  lists.FillRdsPiCombo(0x03, &s, -1);
  // The PI code d312 comes in three parts: country d, coverage 3 and the programme byte 12, which
  // is hex.
  EXPECT_EQ(SelectRdsPi(0xD, 3, 0x12, &s), 0);
  EXPECT_EQ(pi.Selected(), "d312 <\"Radio Eins FM   \">");
  EXPECT_EQ(countryCombo.Selected(), "D Germany");
  EXPECT_EQ(area.Selected(), "3 / Supra regional");
  EXPECT_EQ(reference, "12");
  int country = 0, coverage = 0, programme = 0;
  EXPECT_EQ(ReadRdsPi(&s, country, coverage, programme), 0);
  EXPECT_EQ(country, 0xD);
  EXPECT_EQ(coverage, 3);
  EXPECT_EQ(programme, 0x12);

  EXPECT_EQ(SelectRdsPiText("e105 <\"Nachbar FM      \">", &s), 0);
  EXPECT_EQ(pi.selection, 3);
  // The programme byte of e105 is 05, shown without the leading zero.
  EXPECT_EQ(reference, "5");
  // A country above F cannot be part of a PI code, so every control is reset, and the read that
  // follows fails for lack of a country.
  EXPECT_EQ(SelectRdsPi(0x10, 3, 0x12, &s), 1);
  EXPECT_EQ(pi.selection, 0);
  EXPECT_EQ(countryCombo.selection, kComboNone);
  EXPECT_EQ(area.selection, kComboNone);
  EXPECT_EQ(reference, "");
  EXPECT_EQ(ReadRdsPi(&s, country, coverage, programme), 1);
  EXPECT_EQ(SelectRdsPiText("d3", &s), 1);  // the reference part does not read
}

TEST_F(LookupTest, RegionLines) {
  // The first two arguments are the upper and lower part of the region id; the entry 0/7 is stored
  // without a label to test how such a region is listed.
  lists.RegionLabels().SetEntry(0, 5, "North", 0);
  lists.RegionLabels().SetEntry(1, 6, "East", 0);
  lists.RegionLabels().SetEntry(0, 7, "", 0);
  FakeCombo combo;
  FakeControl upperEdit, lowerEdit;
  std::string upper = "u", lower = "l";
  RegionSelector s{&combo, &upperEdit, &upper, &lowerEdit, &lower};
  // Of the three entries only 00/05 appears with 0x0E: 01/06 has an upper part and 00/07 has no
  // label. With 0x03 all three are listed.
  EXPECT_EQ(lists.FillRegionCombo(0x0E, &s), 0);
  EXPECT_EQ(combo.lines, (Lines{"00/00 (no Region)", "00/05 (\"North           \")"}));
  EXPECT_EQ(combo.selection, kComboNone);
  // Without flag 0x01 the region id cannot be typed, so both edits are disabled.
  EXPECT_FALSE(upperEdit.enabled);
  EXPECT_FALSE(lowerEdit.enabled);
  EXPECT_EQ(upper + lower, "");
  EXPECT_EQ(lists.FillRegionCombo(0x03, &s), 0);
  EXPECT_EQ(combo.lines, (Lines{"00/00 (no Region)", "00/05 (\"North           \")",
                                "01/06 (\"East            \")", "00/07 ()"}));
  EXPECT_TRUE(upperEdit.enabled);
  EXPECT_EQ(lists.FillRegionCombo(0x01, &s), 0);
  EXPECT_EQ(combo.lines, Lines{"00/00 (no Region)"});

  lists.FillRegionCombo(0x03, &s);
  EXPECT_EQ(SelectRegion(0, 0, &s), 0);
  EXPECT_EQ(combo.selection, 0);
  EXPECT_EQ(upper + "/" + lower, "00/00");
  EXPECT_EQ(SelectRegion(1, 6, &s), 0);
  EXPECT_EQ(combo.selection, 2);
  // No line has 02/06, yet the id is valid: the selection is removed while the edits show the id.
  EXPECT_EQ(SelectRegion(2, 6, &s), 0);
  EXPECT_EQ(combo.selection, kComboNone);
  EXPECT_EQ(upper + "/" + lower, "02/06");
  // Both parts are one above their limits, 1f and 3f. The texts are emptied, but the result is
  // still 0.
  EXPECT_EQ(SelectRegion(32, 64, &s), 0);
  EXPECT_EQ(upper + "/" + lower, "/");
  EXPECT_EQ(SelectRegionText("00/07 ()", &s), 0);
  EXPECT_EQ(combo.selection, 3);
  // Text that does not read as a region also counts as success and just removes the selection,
  // unlike SelectEnsembleIdText, which returns 1.
  EXPECT_EQ(SelectRegionText("zz", &s), 0);
  EXPECT_EQ(combo.selection, kComboNone);

  int u = -1, l = -1;
  // These are the highest values, five bits for the upper part and six for the lower; 20 and 40
  // below are the first ones refused.
  upper = "1f";
  lower = "3f";
  EXPECT_EQ(ReadRegionId(&s, u, l), 0);
  EXPECT_EQ(u, 0x1f);
  EXPECT_EQ(l, 0x3f);
  upper = "20";
  EXPECT_EQ(ReadRegionId(&s, u, l), 1);
  upper = "1";
  lower = "40";
  EXPECT_EQ(ReadRegionId(&s, u, l), 1);
  lower = "zz";
  EXPECT_EQ(ReadRegionId(&s, u, l), 1);
  // A dialog may leave out the upper part, which is then read as 0; the lower edit is required, as
  // the last selector shows.
  RegionSelector lowerOnly{&combo, nullptr, nullptr, &lowerEdit, &lower};
  lower = "05";
  EXPECT_EQ(ReadRegionId(&lowerOnly, u, l), 0);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(l, 5);
  EXPECT_EQ(SelectRegion(0, 5, &lowerOnly), 0);
  EXPECT_EQ(combo.selection, 1);
  RegionSelector noLower{&combo, &upperEdit, &upper, nullptr, &lower};
  EXPECT_EQ(lists.FillRegionCombo(0x03, &noLower), 1);
  EXPECT_EQ(ReadRegionId(&noLower, u, l), 1);
}

TEST_F(LookupTest, ProgrammeTypeLines) {
  FakeCombo combo;
  EXPECT_EQ(lists.FillProgrammeTypeCombo(&combo, -1), 0);
  // The placeholder and the codes 0 to 29, so code n is on line n + 1.
  ASSERT_EQ(combo.lines.size(), 31u);
  EXPECT_EQ(combo.lines[0], "(Coarse C. not defined)");
  EXPECT_EQ(combo.lines[1], "00 No programme type");
  EXPECT_EQ(combo.lines[6], "05");  // a missing key is the number alone
  EXPECT_EQ(combo.lines[30], "29 Documentary");
  EXPECT_EQ(combo.selection, 5);  // default_progtype 4
  int code = 0;
  EXPECT_EQ(ReadProgrammeType(&combo, code), 0);
  EXPECT_EQ(code, 4);
  // The second argument picks another table of names; no default applies there, so the placeholder
  // stays selected and reads as code -1.
  EXPECT_EQ(lists.FillProgrammeTypeCombo(&combo, 2), 0);
  EXPECT_EQ(combo.lines[2], "01 News (RBDS)");
  EXPECT_EQ(combo.selection, 0);
  EXPECT_EQ(ReadProgrammeType(&combo, code), 1);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(lists.FillProgrammeTypeCombo(nullptr, 1), 1);

  EXPECT_EQ(SelectProgrammeType(&combo, 29), 0);
  EXPECT_EQ(combo.selection, 30);
  EXPECT_EQ(ReadProgrammeType(&combo, code), 0);
  EXPECT_EQ(code, 29);
  EXPECT_EQ(SelectProgrammeType(&combo, 30), 1);
  // A combo that cannot give its line count must make the call fail and keep the selection it had.
  combo.countFails = true;
  EXPECT_EQ(SelectProgrammeType(&combo, 3), 1);
  EXPECT_EQ(combo.selection, 30);
}

TEST_F(LookupTest, CoarseAndFineCodeLines) {
  // A fine code of -1 makes the entry a coarse code of its own; 33 with 7 is a fine code below
  // coarse code 33.
  lists.PtyLabels().SetEntry(33, -1, "Coarse 33", 0);
  lists.PtyLabels().SetEntry(33, 7, "Fine 7", 0);
  lists.PtyLabels().SetEntry(45, -1, "Coarse 45", 0);
  FakeCombo coarse, fine;
  std::string coarseText, fineText;
  EXPECT_EQ(lists.FillCoarseCodeCombo(&coarse, &coarseText), 0);
  EXPECT_EQ(coarse.lines,
            (Lines{"(Coarse C. not defined)", "33 (\"Coarse 33       \")", "45 (\"Coarse 45       \")"}));
  EXPECT_EQ(coarse.selection, 0);
  EXPECT_EQ(coarseText, "(Coarse C. not defined)");
  // Only the entry with a fine code is listed, as three digits and with its coarse code at the
  // end, where ReadFineCode finds it again.
  EXPECT_EQ(lists.FillFineCodeCombo(&fine, &fineText), 0);
  EXPECT_EQ(fine.lines, (Lines{"(Fine Code not defined)", "007 (\"Fine 7          \") Coarse= 33"}));
  EXPECT_EQ(fineText, "(Fine Code not defined)");
  EXPECT_EQ(lists.FillFineCodeCombo(&fine, nullptr), 1);

  EXPECT_EQ(SelectCoarseCode(&coarse, &coarseText, 45), 0);
  EXPECT_EQ(coarse.selection, 2);
  EXPECT_EQ(coarseText, "45 (\"Coarse 45       \")");
  EXPECT_EQ(SelectCoarseCode(&coarse, &coarseText, 40), 0);  // no line: the selection stays
  EXPECT_EQ(coarse.selection, 2);
  EXPECT_EQ(coarseText, "40");
  // Coarse codes with a label of their own start at 32, so 31 is refused and the text keeps its
  // last value.
  EXPECT_EQ(SelectCoarseCode(&coarse, &coarseText, 31), 1);
  EXPECT_EQ(coarseText, "40");
  EXPECT_EQ(SelectFineCode(&fine, &fineText, 7), 0);
  EXPECT_EQ(fine.selection, 1);
  // Fine code 8 has no line, so the text gets the bare number, filled up to three digits.
  EXPECT_EQ(SelectFineCode(&fine, &fineText, 8), 0);
  EXPECT_EQ(fineText, "008");
  EXPECT_EQ(SelectFineCode(&fine, &fineText, 256), 1);

  int code = 0;
  EXPECT_EQ(ReadCoarseCode("45 (\"Coarse 45       \")", code), 0);
  EXPECT_EQ(code, 45);
  EXPECT_EQ(ReadCoarseCode("31", code), 1);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(ReadCoarseCode("(Coarse C. not defined)", code), 1);

  int f = 0, c = 0;
  EXPECT_EQ(ReadFineCode("007 (\"Fine 7          \") Coarse= 33", f, c), 0);
  EXPECT_EQ(f, 7);
  EXPECT_EQ(c, 33);
  EXPECT_EQ(ReadFineCode("(Fine Code not defined)", f, c), 1);
  EXPECT_EQ(f, -1);
  EXPECT_EQ(c, -1);
  c = 99;
  EXPECT_EQ(ReadFineCode("12", f, c), 0);  // without "Coarse=" the coarse code is not written
  EXPECT_EQ(f, 12);
  EXPECT_EQ(c, 99);
  // Coarse code 64 is above the range, so it comes back as -1, but the fine code 12 is good and
  // decides the result.
  EXPECT_EQ(ReadFineCode("12 Coarse= 64", f, c), 0);
  EXPECT_EQ(c, -1);
  // A bad fine code spoils both values, even though coarse code 3 alone would be in range.
  EXPECT_EQ(ReadFineCode("256 Coarse= 3", f, c), 1);
  EXPECT_EQ(f, -1);
  EXPECT_EQ(c, -1);
  lists.EmptyTest();
}

}  // namespace
}  // namespace vyd::figencoding
