// The region definition dialog (FIG 0/11): transmitter groups packed and read back, the
// main and sub id checks, the coordinate calculator both ways, and the coded FIG of both
// area kinds read back by the codec.
#include <QAbstractButton>

#include "figencoding/model/TextScanner.h"
#include "figencoding/ui/dialogs/RegionDefinitionDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using D = CRegionDefinitionDlg;

// Drives the dialog through its controls, as a user would, and checks what it shows, what it
// refuses and what it codes. Each helper makes one whole entry step, and the tests string these
// together. Tests that store a FIG press OK, hand the stored text to the codec and open the stored
// item again, so both directions are compared with the same typed values. An ASSERT inside a
// helper ends that helper alone: the test is marked failed but runs on.
class RegionDefinitionDlgTest : public DialogFixture {
 protected:
  D* OpenNew() { return static_cast<D*>(Open(11)); }
  // The sub ids go in first because the group insert packs what the sub id list holds at that
  // moment and then empties it, so the next call starts from an empty list. Ids are typed in
  // decimal.
  static void AddGroup(D* dlg, const char* main, std::initializer_list<const char*> subs) {
    for (const char* s : subs) {
      ASSERT_TRUE(driver::Type(dlg, D::IDC_SUBID, s));
      ASSERT_TRUE(driver::Click(dlg, D::IDC_SUBID_INSERT));
    }
    ASSERT_TRUE(driver::Type(dlg, D::IDC_MAIN_ID, main));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_GROUP_INSERT));
  }
  static void Rectangle(D* dlg) { ASSERT_TRUE(driver::Choose(dlg, D::IDC_AREA_KIND, 1)); }
  static bool Negative(D* dlg) {
    return platform::FindControlAs<QAbstractButton>(dlg, D::IDC_NEGATIVE)->isChecked();
  }
  // Converts one coordinate with the calculator. The row is clicked first because it decides which
  // coded field receives the result and whether a sign is offered. The sign button toggles, so it
  // is clicked only when its state differs from the wanted one; extent rows hide it and are called
  // with false after a positive row, which leaves it alone.
  static void Calc(D* dlg, int row, const char* deg, const char* min, const char* sec, bool negative) {
    ASSERT_TRUE(driver::Click(dlg, row));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_DEGREES, deg));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_MINUTES, min));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_SECONDS, sec));
    if (Negative(dlg) != negative) {
      ASSERT_TRUE(driver::Click(dlg, D::IDC_NEGATIVE));
    }
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CALC_TO_CODED));
  }
};

TEST_F(RegionDefinitionDlgTest, TransmitterGroupsArePackedAndShownAgain) {
  // Packing by hand: 05 is the main id, 02 the number of bytes that follow, then five bits for
  // each sub id: 00001 00010 and six zero bits to fill up make 0880.
  EXPECT_EQ(BuildTransmitterGroup(5, {1, 2}), "05020880");
  D* dlg = OpenNew();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Region Definition (0/11)");
  EXPECT_EQ(dlg->CloseMessage(), 1061u);
  EXPECT_EQ(driver::Text(dlg, D::IDC_AREA_KIND), "0 /Defined by TII-List");
  EXPECT_TRUE(Shown(dlg, D::IDC_MAIN_ID_CAPTION));
  EXPECT_FALSE(Shown(dlg, D::IDC_MAIN_ID_CAPTION_MODE3));
  EXPECT_FALSE(Shown(dlg, D::IDC_CODED_BOX));
  AddGroup(dlg, "5", {"1", "2"});
  EXPECT_EQ(driver::Lines(dlg, D::IDC_GROUP_LIST), std::vector<std::string>{"05020880"});
  EXPECT_TRUE(driver::Lines(dlg, D::IDC_SUBID_LIST).empty());
  AddGroup(dlg, "69", {"23", "7", "9", "11"});
  // Four sub ids take 20 bits and so three bytes: 10111 00111 01001 01011 0000 is b9d2b0, behind
  // main id 45 (69 in hex) and length 03.
  EXPECT_EQ(driver::Lines(dlg, D::IDC_GROUP_LIST)[1], BuildTransmitterGroup(69, {23, 7, 9, 11}));
  ASSERT_TRUE(driver::SelectLine(dlg, D::IDC_GROUP_LIST, 0));
  EXPECT_EQ(driver::Text(dlg, D::IDC_MAIN_ID), "5");
  // The two bytes of this group have room for a third sub id of value 0; it must not turn up as a
  // line. Sub ids are shown in decimal with two digits, the main id without a leading zero.
  EXPECT_EQ(driver::Lines(dlg, D::IDC_SUBID_LIST), (std::vector<std::string>{"01", "02"}));
  EXPECT_EQ(driver::Text(dlg, D::IDC_SUBID), "01");
  ASSERT_TRUE(driver::SelectLine(dlg, D::IDC_GROUP_LIST, 1));
  EXPECT_EQ(driver::Lines(dlg, D::IDC_SUBID_LIST), (std::vector<std::string>{"23", "07", "09", "11"}));
  Picture(dlg, "fig0_11_new");
  // sub id Del selects the line before; group Del empties the sub ids
  ASSERT_TRUE(driver::SelectLine(dlg, D::IDC_SUBID_LIST, 2));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_SUBID_DELETE));
  EXPECT_EQ(Selection(dlg, D::IDC_SUBID_LIST), 1);
  // The second group is still the selected one here, so this delete leaves the group 05020880 in
  // the list.
  ASSERT_TRUE(driver::Click(dlg, D::IDC_GROUP_DELETE));
  EXPECT_TRUE(driver::Lines(dlg, D::IDC_SUBID_LIST).empty());
  EXPECT_EQ(driver::Lines(dlg, D::IDC_GROUP_LIST).size(), 1u);
  EXPECT_TRUE(messages_.Texts().empty());
}

// Sub ids run from 1 to 23. The main id may go up to 69, but in DAB mode 3 only up to 5. Both
// limits are tried on their last accepted and first refused main id.
TEST_F(RegionDefinitionDlgTest, MainAndSubIdsAreChecked) {
  struct Case {
    const char* name;
    int dabMode;
    const char* subId;  // null: no sub id inserted
    const char* mainId;
    const char* message;  // null: accepted
  } cases[] = {
      {"sub id 0", 1, "0", "1", "Value 'SubId' is too low !"},
      {"sub id 24", 1, "24", "1", "Value 'SubId' is too high !"},
      {"sub id x", 1, "x", "1", "Value 'SubId' contains illegal characters !"},
      {"no sub id", 1, nullptr, "1", "SubId List is empty !"},
      {"main id 6 in mode 3", 3, "1", "6", "Value 'MainId' is too high !"},
      {"main id 5 in mode 3", 3, "1", "5", nullptr},
      {"main id 69", 1, "1", "69", nullptr},
      {"main id 70", 1, "1", "70", "Value 'MainId' is too high !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    // The mode must be in the document before the dialog opens, as the caption that depends on it
    // is checked straight after opening.
    doc_.dabMode = c.dabMode;
    D* dlg = OpenNew();
    EXPECT_EQ(Shown(dlg, D::IDC_MAIN_ID_CAPTION_MODE3), c.dabMode == 3);
    if (c.subId) {
      ASSERT_TRUE(driver::Type(dlg, D::IDC_SUBID, c.subId));
      ASSERT_TRUE(driver::Click(dlg, D::IDC_SUBID_INSERT));
    }
    ASSERT_TRUE(driver::Type(dlg, D::IDC_MAIN_ID, c.mainId));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_GROUP_INSERT));
    if (c.message) {
      ASSERT_FALSE(messages_.Texts().empty());
      // Just the first message counts: after a refused sub id the group insert is still clicked,
      // and with an empty sub id list it has a complaint of its own.
      EXPECT_EQ(messages_.Texts().front(), c.message);
      EXPECT_TRUE(driver::Lines(dlg, D::IDC_GROUP_LIST).empty());
    } else {
      EXPECT_TRUE(messages_.Texts().empty());
      EXPECT_EQ(driver::Lines(dlg, D::IDC_GROUP_LIST).size(), 1u);
    }
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
}

TEST_F(RegionDefinitionDlgTest, TheCalculatorCodesAndReadsCoordinates) {
  D* dlg = OpenNew();
  AddGroup(dlg, "5", {"1"});
  Rectangle(dlg);
  EXPECT_TRUE(Shown(dlg, D::IDC_CODED_BOX));
  EXPECT_FALSE(Shown(dlg, D::IDC_GROUP_LIST));
  EXPECT_EQ(driver::Text(dlg, D::IDC_DEGREES), "0");
  EXPECT_TRUE(Shown(dlg, D::IDC_DEGREE_89));
  EXPECT_TRUE(platform::FindControlAs<QAbstractButton>(dlg, D::IDC_ROW_LAT_COARSE)->isChecked());
  // All four cases enter 10 degrees 30 minutes. Latitude counts 90 degrees as 32768 units: 10.5 *
  // 32768 / 90 = 3822.9, cut to 3822 = 0eee. Longitude counts 180 degrees as 32768: 1911.5, cut to
  // 1911 = 0777. South is the two's complement of the cut value, 65536 - 3822 = f112, so the cut
  // goes towards zero for both signs.
  struct Case {
    int row;
    bool negative;
    int edit;
    const char* coded;
  } cases[] = {{D::IDC_ROW_LAT_COARSE, false, D::IDC_LAT_COARSE, "0eee"},
               {D::IDC_ROW_LAT_COARSE, true, D::IDC_LAT_COARSE, "f112"},
               {D::IDC_ROW_LONG_COARSE, false, D::IDC_LONG_COARSE, "0777"},
               {D::IDC_ROW_LONG_EXTENT, false, D::IDC_LONG_EXTENT, "0777"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coded);
    Calc(dlg, c.row, "10", "30", "0", c.negative);
    EXPECT_EQ(driver::Text(dlg, c.edit), c.coded);
  }
  EXPECT_FALSE(driver::Text(dlg, D::IDC_LAT_COARSE_TEXT).empty());
  // the row's degree caption and sign check
  ASSERT_TRUE(driver::Click(dlg, D::IDC_ROW_LAT_EXTENT));
  EXPECT_TRUE(Shown(dlg, D::IDC_DEGREE_10));
  EXPECT_FALSE(Shown(dlg, D::IDC_DEGREE_89));
  EXPECT_FALSE(Shown(dlg, D::IDC_NEGATIVE));
  // 12 degrees of latitude extent are 4369 units, above fff
  ASSERT_TRUE(driver::Type(dlg, D::IDC_LAT_EXTENT, "123"));
  Calc(dlg, D::IDC_ROW_LAT_EXTENT, "12", "0", "0", false);
  EXPECT_EQ(LastMessage(), "Value 'Extent Latitude' is too high !");
  EXPECT_EQ(driver::Text(dlg, D::IDC_LAT_EXTENT), "123");
  messages_.Clear();
  // and back: f112 is 10 degrees 29 minutes 50.77 seconds south
  ASSERT_TRUE(driver::Click(dlg, D::IDC_ROW_LAT_COARSE));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_NEGATIVE));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_LAT_COARSE, "f112"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_DEGREES, ""));
  // The sign is switched off before converting, so a set sign afterwards can come from nothing but
  // the coded value f112.
  if (Negative(dlg)) {
    ASSERT_TRUE(driver::Click(dlg, D::IDC_NEGATIVE));
  }
  ASSERT_TRUE(driver::Click(dlg, D::IDC_CALC_TO_DEGREES));
  EXPECT_TRUE(Negative(dlg));
  EXPECT_EQ(driver::Text(dlg, D::IDC_DEGREES), "10");
  EXPECT_EQ(driver::Text(dlg, D::IDC_MINUTES), "29");
  // Seconds are rounded to the nearest whole one, 50.77 to 51. The 30 minutes entered above do not
  // come back exactly because coding cuts off the fraction of a unit, and one unit of latitude is
  // nearly 10 seconds.
  EXPECT_EQ(driver::Text(dlg, D::IDC_SECONDS), "51");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_ROW_LAT_EXTENT));
  // Hex 1000 is the first value above fff. The limit is the same in both directions, but the
  // message text differs: "Extent of Latitude" here, "Extent Latitude" when coding.
  ASSERT_TRUE(driver::Type(dlg, D::IDC_LAT_EXTENT, "1000"));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_CALC_TO_DEGREES));
  EXPECT_EQ(LastMessage(), "Value 'Extent of Latitude' is too high !");
  Picture(dlg, "fig0_11_rectangle");
  // back to the groups: the list is as it was
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_AREA_KIND, 0));
  // The group typed before the switch to the rectangle survives it: main id 5, one byte, 00001 and
  // three fill bits = 08.
  EXPECT_EQ(driver::Lines(dlg, D::IDC_GROUP_LIST), std::vector<std::string>{"050108"});
}

TEST_F(RegionDefinitionDlgTest, TransmitterGroupsAreCodedAndReadBack) {
  D* dlg = OpenNew();
  AddGroup(dlg, "5", {"1", "2"});
  AddGroup(dlg, "7", {"3"});
  AddGroup(dlg, "9", {"4", "5", "6"});
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_GE_FLAG, 1));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, "01"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_LOWER, "07"));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  CFigList* list = EnsembleList(11);
  ASSERT_EQ(ItemTexts(list).size(), 1u);
  const ReadBack fig = ReadBackFig(ItemTexts(list)[0]);
  ASSERT_EQ(fig.status, 0) << ItemTexts(list)[0];
  EXPECT_EQ(fig["Ext."], 11u);
  EXPECT_EQ(fig["0.GATy"], 0u);
  EXPECT_EQ(fig["0.G/E flag"], 1u);
  EXPECT_EQ(fig["0.Region Id high"], 1u);
  EXPECT_EQ(fig["0.Region Id low"], 7u);
  std::vector<uint32_t> mains, counts, subs;
  for (int g = 0; g < 3; ++g) {
    mains.push_back(fig["0.MainId[" + std::to_string(g) + "]"]);
    counts.push_back(fig["0.Length SubId[" + std::to_string(g) + "]"]);
  }
  // Zeros can be dropped without losing an id, since the dialog refuses sub id 0. The first group
  // yields one: its two ids use 10 of 16 bits, and the six left over read as a further sub id 0.
  for (const auto& [key, value] : fig.fields)
    if (key.rfind("0.SubId[", 0) == 0 && value != 0) subs.push_back(value);  // 0: the bits that fill a byte
  EXPECT_EQ(mains, (std::vector<uint32_t>{5, 7, 9})) << ItemTexts(list)[0];
  // The length counts bytes, not sub ids: the three ids of the last group need 15 bits and fit
  // into two bytes, the same as the two ids of the first.
  EXPECT_EQ(counts, (std::vector<uint32_t>{2, 1, 2}));
  EXPECT_EQ(subs, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6})) << ItemTexts(list)[0];

  // stored: three groups, the first one's sub ids shown
  D* stored = static_cast<D*>(OpenStored(list, list->GetFirstItem()));
  EXPECT_EQ(driver::Lines(stored, D::IDC_GROUP_LIST).size(), 3u);
  EXPECT_EQ(driver::Lines(stored, D::IDC_SUBID_LIST), (std::vector<std::string>{"01", "02"}));
  EXPECT_EQ(driver::Text(stored, D::IDC_MAIN_ID), "5");
  EXPECT_EQ(driver::Text(stored, D::IDC_GE_FLAG), "Global coverage area");
  // Compared as a number, so the digits the field pads with do not matter.
  EXPECT_EQ(ScanHex(driver::Text(stored, D::IDC_REGION_LOWER)).value_or(0), 7u);
  Picture(stored, "fig0_11_stored");
}

TEST_F(RegionDefinitionDlgTest, ASphericalRectangleIsCodedAndReadBack) {
  D* dlg = OpenNew();
  Rectangle(dlg);
  // The one negative value comes first; the longitude call switches the sign off again before the
  // extent rows hide the button.
  Calc(dlg, D::IDC_ROW_LAT_COARSE, "10", "30", "0", true);
  Calc(dlg, D::IDC_ROW_LONG_COARSE, "10", "30", "0", false);
  Calc(dlg, D::IDC_ROW_LAT_EXTENT, "1", "0", "0", false);
  Calc(dlg, D::IDC_ROW_LONG_EXTENT, "2", "0", "0", false);
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, "00"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_LOWER, "05"));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  CFigList* list = EnsembleList(11);
  const ReadBack fig = ReadBackFig(ItemTexts(list)[0]);
  ASSERT_EQ(fig.status, 0) << ItemTexts(list)[0];
  EXPECT_EQ(fig["0.GATy"], 1u);
  EXPECT_EQ(fig["0.Lat coarse"], 0xf112u);
  EXPECT_EQ(fig["0.Long coarse"], 0x0777u);
  // Both extents give 364 because a longitude unit is twice a latitude unit: 1 * 32768 / 90 and 2
  // * 32768 / 180 are both 364.09.
  EXPECT_EQ(fig["0.Lat extent"], 364u);
  EXPECT_EQ(fig["0.Long extent"], 364u);
  D* stored = static_cast<D*>(OpenStored(list, list->GetFirstItem()));
  EXPECT_EQ(driver::Text(stored, D::IDC_AREA_KIND), "1 /Defined by spherical Rectangle");
  EXPECT_EQ(ScanHex(driver::Text(stored, D::IDC_LAT_COARSE)).value_or(0), 0xf112u);
  EXPECT_FALSE(driver::Text(stored, D::IDC_LAT_COARSE_TEXT).empty());
  EXPECT_TRUE(Shown(stored, D::IDC_CODED_BOX));
}

// Each refusal must give exactly one message, keep the window open and leave the typed text alone.
// The region is reserved only when both parts are 0: the last case has 00/01 and gets as far as
// the missing group.
TEST_F(RegionDefinitionDlgTest, RefusalsAndTheContinuationFlag) {
  struct Case {
    const char* name;
    const char* upper;
    const char* lower;
    bool group;
    const char* message;
  } cases[] = {
      {"region 0", "00", "00", true, "Region Id=0 is reserved !!"},
      {"upper 20", "20", "01", true, "Value 'Region Id (Upper Part)' is too high !"},
      {"no group", "00", "01", false, "TII List is empty !!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    D* dlg = OpenNew();
    if (c.group) AddGroup(dlg, "1", {"1"});
    ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, c.upper));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_LOWER, c.lower));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dlg->HasWindow());
    EXPECT_EQ(driver::Text(dlg, D::IDC_REGION_UPPER), c.upper);
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
  // a stored FIG with C/N set; a new FIG after it codes C/N 0
  CFigList* list = EnsembleList(11);
  auto* item = new CFigItem();
  // Length 06 counts the six bytes after it; 8b is the C/N bit 80 plus extension 0b, which is 11.
  item->SetText("068b0001020180");  // C/N, TII list, region 00/01, group 01 01 80
  ASSERT_EQ(list->AddItem(item), 0);
  D* stored = static_cast<D*>(OpenStored(list, item));
  EXPECT_EQ(stored->m_bContinuation, 1);
  ASSERT_TRUE(driver::Click(stored, D::IDC_CANCEL));
  D* fresh = OpenNew();
  AddGroup(fresh, "2", {"3"});
  ASSERT_TRUE(driver::Type(fresh, D::IDC_REGION_UPPER, "00"));
  ASSERT_TRUE(driver::Type(fresh, D::IDC_REGION_LOWER, "02"));
  ASSERT_TRUE(driver::Click(fresh, D::IDC_OK));
  ASSERT_FALSE(fresh->HasWindow()) << LastMessage();
  // The list now holds the stored item and the new one behind it, hence the last text.
  const ReadBack fig = ReadBackFig(ItemTexts(list).back());
  ASSERT_EQ(fig.status, 0);
  EXPECT_EQ(fig["C/N flag"], 0u);
}

}  // namespace
}  // namespace vyd::figencoding::testing
