// The ensemble's services and regions and their combos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Format.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/tests/TestSupport.h"

namespace vyd::figencoding {
namespace {

using test::FakeCombo;

// Entries are kept in the order they were added, which the later GetAt calls rely on: 5678, d210,
// e1c0a001, 0000d210, d123.
TEST(ServiceList, SIdsAndTheirParts) {
  CServiceList services;
  // With the 16-bit form only the low 16 bits are kept, so 0x12345678 becomes 0x5678. A form other
  // than 0 or 1 is refused and adds nothing.
  CServiceEntry* cut = services.Add(0x12345678, 0, "");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetSId(), 0x5678u);
  EXPECT_EQ(services.Add(0x12345678, 2, "x"), nullptr);
  EXPECT_EQ(services.GetCount(), 1);

  // A 16-bit SId is a 4-bit country and a 12-bit reference and has no ECC, shown as -1. A 32-bit
  // one is split into 8, 4 and 20 bits: e1c0a001 gives ECC E1, country C and reference 0A001. The
  // text keeps leading zeros, so its length tells the two forms apart.
  struct {
    uint32_t sid;
    int longSId;
    const char* text;
    int country;
    int reference;
    int ecc;
  } cases[] = {
      {0xD210, 0, "d210", 0xD, 0x210, -1},
      {0xE1C0A001, 1, "e1c0a001", 0xC, 0x0A001, 0xE1},
      {0x0000D210, 1, "0000d210", 0x0, 0x0D210, 0x00},
  };
  for (const auto& c : cases) {
    CServiceEntry* e = services.Add(c.sid, c.longSId, "");
    ASSERT_NE(e, nullptr);
    std::string text;
    e->FormatSId(text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(e->GetCountryId(), c.country) << c.text;
    EXPECT_EQ(e->GetServiceReference(), c.reference) << c.text;
    EXPECT_EQ(e->GetEcc(), c.ecc) << c.text;
  }
  CServiceEntry* labelled = services.Add(0xD123, 0, "A label longer than sixteen");
  // Labels are cut to 16 characters.
  EXPECT_EQ(labelled->GetLabel(), "A label longer t");
  labelled->SetLabel("Radio");
  EXPECT_EQ(labelled->GetLabel(), "Radio");

  // The number alone does not identify a service: 0xD210 is in the list in both forms, and the
  // second argument decides which one is found.
  EXPECT_EQ(services.Find(0xD210, 0), services.GetAt(1));
  EXPECT_EQ(services.Find(0xD210, 1), services.GetAt(3));  // 0000d210, the 32-bit one
  EXPECT_EQ(services.Find(0xD211, 0), nullptr);
  EXPECT_EQ(services.FindText("e1c0a001", 1), services.GetAt(2));
  EXPECT_EQ(services.FindText("xyz", 0), nullptr);
  EXPECT_EQ(services.RemoveAll(), 0);
  // 1 says that there was nothing left to remove.
  EXPECT_EQ(services.RemoveAll(), 1);
}

// A combo line is turned back into a service through the SId in its last brackets, so the format
// written by FillCombo and the reading in GetSelected must change together.
TEST(ServiceList, ComboLinesReadBackAsTheirServices) {
  CServiceList services;
  FakeCombo combo;
  // An empty list gives 1, but the placeholder line is still written.
  EXPECT_EQ(services.FillCombo(combo), 1);
  EXPECT_EQ(combo.lines, std::vector<std::string>{"(Service not defined)"});

  // The label has brackets of its own, which must not be taken for the SId.
  services.Add(0xD210, 0, "Radio (One)");
  services.Add(0x0000D210, 1, "");
  services.Add(0xE1C0A001, 1, "Data");
  combo.selection = 2;
  EXPECT_EQ(services.FillCombo(combo), 0);
  EXPECT_EQ(combo.lines,
            (std::vector<std::string>{"(Service not defined)", "Radio (One)   (d210)",
                                      std::string(21, ' ') + "   (0000d210)", "Data   (e1c0a001)"}));
  EXPECT_EQ(combo.selection, kComboNone);  // emptied with the lines, not set again

  for (int line = 1; line <= 3; ++line) {
    combo.SetCurSel(line);
    EXPECT_EQ(services.GetSelected(combo), services.GetAt(line - 1)) << line;
  }
  combo.SetCurSel(0);
  EXPECT_EQ(services.GetSelected(combo), nullptr);
  combo.SetCurSel(kComboNone);
  EXPECT_EQ(services.GetSelected(combo), nullptr);
  // Added behind the four filled lines, at 4 and 5. Neither has a bracket pair in the right order,
  // so no service comes back.
  combo.lines.push_back("no brackets");
  combo.lines.push_back("odd ) order (");
  combo.SetCurSel(4);
  EXPECT_EQ(services.GetSelected(combo), nullptr);
  combo.SetCurSel(5);
  EXPECT_EQ(services.GetSelected(combo), nullptr);
}

// One text for the whole list, so a single comparison checks order, ids, kinds and labels at once.
std::string Dump(const CRegionList& list) {
  std::string out;
  for (const auto& e : list)
    out += Format("%03x/%d '%s' ", e.GetRegionId(), e.GetKind(), e.GetOwnLabel().c_str());
  return out;
}

TEST(RegionList, UpdateModes) {
  CRegionList regions;
  // 0x045 is 1 * 64 + 5, hence upper part 1 and lower part 5.
  CRegionEntry* r = regions.Update(0x045, 1, "", kRegionAddOrUpdate);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetUpperPart(), 1);
  EXPECT_EQ(r->GetLowerPart(), 5);
  regions.Update(0x005, 0, "North", kRegionAddOrUpdate);
  EXPECT_EQ(Dump(regions), "045/1 '' 005/0 'North' ");

  // A non-empty label never replaces one; an empty one clears it; id and kind stay.
  EXPECT_EQ(regions.Update(0x005, 1, "South", kRegionAddOrUpdate), regions.GetAt(1));
  EXPECT_EQ(Dump(regions), "045/1 '' 005/0 'North' ");
  // The entry had no label yet, so it takes this one. Its kind stays 1 although the call passes 0.
  regions.Update(0x045, 0, "East", kRegionAddOrUpdate);
  EXPECT_EQ(Dump(regions), "045/1 'East' 005/0 'North' ");
  regions.Update(0x005, 0, "", kRegionAddOrUpdate);  // a lower-part region registered again
  EXPECT_EQ(Dump(regions), "045/1 'East' 005/0 '' ");

  // Finding returns the entry and ignores the label passed with it. The unknown mode 7 below
  // behaves the same for an id in the list.
  EXPECT_EQ(regions.Update(0x045, 0, "x", kRegionFind), regions.GetAt(0));
  EXPECT_EQ(regions.Update(0x046, 0, "x", kRegionFind), nullptr);
  EXPECT_EQ(regions.Update(0x045, 0, "x", 7), regions.GetAt(0));
  EXPECT_EQ(Dump(regions), "045/1 'East' 005/0 '' ");

  // Removing returns null whether or not the id was there, so the result does not tell if anything
  // was removed.
  EXPECT_EQ(regions.Update(0x045, 0, "", kRegionRemove), nullptr);
  EXPECT_EQ(regions.Update(0x077, 0, "", kRegionRemove), nullptr);
  EXPECT_EQ(Dump(regions), "005/0 '' ");
}

TEST(RegionList, LookupsByIdAndText) {
  CRegionList regions;
  regions.Update(0x000, 1, "", kRegionAddOrUpdate);
  regions.Update(0x045, 1, "", kRegionAddOrUpdate);
  regions.Update(0x005, 0, "North", kRegionAddOrUpdate);
  EXPECT_EQ(regions.Find(0x800), regions.GetAt(0));  // compared in the low 11 bits
  EXPECT_EQ(regions.Find(0x845), regions.GetAt(1));
  EXPECT_EQ(regions.Find(0x046), nullptr);
  // The parts are hexadecimal texts. An empty upper part counts as 00, but an empty lower part or
  // an unreadable upper one finds nothing.
  EXPECT_EQ(regions.FindText("01", "05"), regions.GetAt(1));
  EXPECT_EQ(regions.FindText("", "05"), regions.GetAt(2));
  EXPECT_EQ(regions.FindText("00", "05"), regions.GetAt(2));
  EXPECT_EQ(regions.FindText("zz", "05"), nullptr);
  EXPECT_EQ(regions.FindText("01", ""), nullptr);

  std::string label = "unchanged";
  regions.GetAt(1)->GetLabel(label);  // 01/05 finds the label of lower part 5
  EXPECT_EQ(label, "North");
  label = "unchanged";
  // No entry with lower part 0 has a label, so the caller's string is left as it was; callers must
  // set it beforehand.
  regions.GetAt(0)->GetLabel(label);
  EXPECT_EQ(label, "unchanged");
}

TEST(RegionList, ComboLinesSelectionAndReadBack) {
  CRegionList regions;
  FakeCombo combo;
  EXPECT_EQ(regions.FillCombo(combo), 1);
  EXPECT_EQ(combo.lines, std::vector<std::string>{"[No Region Label]"});
  EXPECT_EQ(combo.selection, kComboNone);

  regions.Update(0x045, 1, "", kRegionAddOrUpdate);
  regions.Update(0x005, 0, "North", kRegionAddOrUpdate);
  regions.Update(0x7ff, 1, "", kRegionAddOrUpdate);
  EXPECT_EQ(regions.FillCombo(combo), 0);
  // The label shown is the one found through the lower part, so 01 / 05 shows "North" although its
  // own label is empty.
  EXPECT_EQ(combo.lines, (std::vector<std::string>{"[No Region Label]", "01 / 05  'North'",
                                                   "00 / 05  'North'", "1f / 3f"}));
  EXPECT_EQ(combo.selection, 0);

  // Selecting sets the combo to the entry's position plus one, because of the placeholder line.
  EXPECT_EQ(regions.GetSelectedRegion(combo, "", "05"), 0);  // the region whose id is 5
  EXPECT_EQ(combo.selection, 2);
  EXPECT_EQ(regions.GetSelectedRegion(combo, "01", "05"), 0);
  EXPECT_EQ(combo.selection, 1);
  // A region missing from the list selects the placeholder. One that is in the list but has no
  // combo line also gives 1, yet leaves the selection alone, as the case below shows.
  EXPECT_EQ(regions.GetSelectedRegion(combo, "02", "05"), 1);
  EXPECT_EQ(combo.selection, 0);
  combo.lines.pop_back();  // a region the combo does not show
  combo.SetCurSel(2);
  EXPECT_EQ(regions.GetSelectedRegion(combo, "1f", "3f"), 1);
  EXPECT_EQ(combo.selection, 2);

  std::string upper = "u", lower = "l";
  combo.SetCurSel(0);
  EXPECT_EQ(ReadRegionComboText(combo, upper, lower), 1);
  combo.SetCurSel(kComboNone);
  EXPECT_EQ(ReadRegionComboText(combo, upper, lower), 1);
  // Neither failed read touched the two strings.
  EXPECT_EQ(upper + lower, "ul");
  combo.SetCurSel(1);
  EXPECT_EQ(ReadRegionComboText(combo, upper, lower), 0);
  EXPECT_EQ(upper, "01");
  EXPECT_EQ(lower, "05");
  // The parts are taken by position without a check of the format: a line of two characters still
  // gives 0, with an empty lower part.
  combo.lines.push_back("ab");
  combo.SetCurSel(3);
  EXPECT_EQ(ReadRegionComboText(combo, upper, lower), 0);
  EXPECT_EQ(upper, "ab");
  EXPECT_EQ(lower, "");
}

// Both lists exist from construction on. They are fetched again after Reset instead of being kept
// in variables, so the test does not depend on the old pointers staying valid.
TEST(EnsembleData, ResetGivesEmptyLists) {
  CEnsembleData data;
  ASSERT_NE(data.GetServiceList(), nullptr);
  ASSERT_NE(data.GetRegionList(), nullptr);
  data.GetServiceList()->Add(0xD123, 0, "x");
  data.GetRegionList()->Update(5, 0, "", kRegionAddOrUpdate);
  EXPECT_EQ(data.Reset(), 0);
  EXPECT_TRUE(data.GetServiceList()->IsEmpty());
  EXPECT_TRUE(data.GetRegionList()->IsEmpty());
}

}  // namespace
}  // namespace vyd::figencoding
