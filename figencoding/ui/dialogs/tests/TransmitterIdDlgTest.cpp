// The transmitter identification dialog (FIG 0/22): both forms, the subfield list and
// its checks, the calculator with its coarse, fine and offset values and warnings, and the
// coded FIG read back by the codec.
#include <QAbstractButton>

#include "common/Format.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/ui/dialogs/TransmitterIdDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using D = CTransmitterIdDlg;

// Drives the FIG 0/22 dialog as an operator would, through control ids, and checks fields,
// messages and the coded FIG. Calc fills the degree calculator for one row and converts to coded
// values, and AddSubfield puts one line into the sub form's list. The first three tests stay
// inside the dialog; the last presses OK, decodes the stored text with ReadBackFig and opens the
// stored item again. Messages gather in messages_, so a test that compares the whole list must
// clear it between steps. A new dialog starts in the main form, and the sub form must be chosen
// before its controls can be used.
class TransmitterIdDlgTest : public DialogFixture {
 protected:
  D* OpenNew() { return static_cast<D*>(Open(22)); }
  static bool Negative(D* dlg) { return platform::FindControlAs<QAbstractButton>(dlg, D::IDC_NEGATIVE)->isChecked(); }
  // The row is clicked first because it decides which fields the result goes to. The sign is a
  // toggle, so it is clicked only when its state differs from the wanted one; a blind click would
  // flip a sign left over from the previous call. A failing ASSERT leaves only this helper, and
  // the calling test runs on.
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
  // All four fields are typed on each call, so nothing depends on what an earlier insert or a
  // selected line left in them. Success is not checked here: the caller looks at the list or at
  // the messages.
  static void AddSubfield(D* dlg, const char* sub, const char* delay, const char* lat, const char* lon) {
    ASSERT_TRUE(driver::Type(dlg, D::IDC_SUBID, sub));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_TIME_DELAY, delay));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_LAT_OFFSET, lat));
    ASSERT_TRUE(driver::Type(dlg, D::IDC_LONG_OFFSET, lon));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  }
};

TEST_F(TransmitterIdDlgTest, TheMainFormCalculatesCoarseAndFineValues) {
  D* dlg = OpenNew();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Transmitter Identification Information  (0/22)");
  EXPECT_EQ(dlg->CloseMessage(), 1063u);
  EXPECT_TRUE(Shown(dlg, D::IDC_LAT_COARSE));
  EXPECT_FALSE(Shown(dlg, D::IDC_SUBFIELD_LIST));
  EXPECT_TRUE(Shown(dlg, D::IDC_MAIN_ID_CAPTION));
  EXPECT_TRUE(Shown(dlg, D::IDC_DEGREE_89));
  EXPECT_FALSE(Shown(dlg, D::IDC_ROW_FOUR));
  EXPECT_TRUE(platform::FindControlAs<QAbstractButton>(dlg, D::IDC_ROW_LATITUDE)->isChecked());
  Calc(dlg, D::IDC_ROW_LATITUDE, "51", "3", "0", false);
  // 51°3' is 51.05 degrees, and 51.05 / 90 * 32768 = 18586.74. The whole part 18586 is 489a, and
  // the fraction in sixteenths, 0.74 * 16 = 11.8, is cut to b. Both parts are cut, not rounded,
  // which is why the way back lands just below 51°3'.
  EXPECT_EQ(driver::Text(dlg, D::IDC_LAT_COARSE), "489a");
  EXPECT_EQ(driver::Text(dlg, D::IDC_LAT_FINE), "b");
  EXPECT_FALSE(driver::Text(dlg, D::IDC_ROW1_TEXT).empty());
  // and back: 59.503 seconds are held at 59, nothing carried
  ASSERT_TRUE(driver::Click(dlg, D::IDC_CALC_TO_DEGREES));
  EXPECT_EQ(driver::Text(dlg, D::IDC_DEGREES), "51");
  EXPECT_EQ(driver::Text(dlg, D::IDC_MINUTES), "2");
  EXPECT_EQ(driver::Text(dlg, D::IDC_SECONDS), "59");
  EXPECT_FALSE(Negative(dlg));
  Calc(dlg, D::IDC_ROW_THREE, "13", "24", "0", true);
  EXPECT_TRUE(Shown(dlg, D::IDC_DEGREE_179));
  // 13°24' is 13.4 degrees, and 13.4 / 180 * 32768 = 2439.4. The coarse value is minus 2439 in 16
  // bits, f679, while the fine value 6 comes from the magnitude, 0.4 * 16 = 6.3. Flooring the
  // negative number would give 2440 and 9 instead.
  EXPECT_EQ(driver::Text(dlg, D::IDC_LONG_COARSE), "f679");
  EXPECT_EQ(driver::Text(dlg, D::IDC_LONG_FINE), "6");
  // Clears the sign by hand, so that the check after the conversion proves it was set again from
  // the negative coarse value.
  ASSERT_TRUE(driver::Click(dlg, D::IDC_NEGATIVE));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_CALC_TO_DEGREES));
  EXPECT_TRUE(Negative(dlg));
  EXPECT_EQ(driver::Text(dlg, D::IDC_DEGREES), "13");
  // the degree limit of the latitude row
  Calc(dlg, D::IDC_ROW_LATITUDE, "90", "0", "0", false);
  // The row ends at 89 degrees, so 90 is refused even with zero minutes and seconds.
  EXPECT_EQ(LastMessage(), "Value 'Degree' is too high !");
  Picture(dlg, "fig0_22_new");
}

TEST_F(TransmitterIdDlgTest, TheSubFormCalculatesOffsetsWithTheirWarning) {
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Click(dlg, D::IDC_SUB_IDENTIFIER));
  EXPECT_TRUE(Shown(dlg, D::IDC_SUBFIELD_LIST));
  EXPECT_FALSE(Shown(dlg, D::IDC_LAT_COARSE));
  EXPECT_FALSE(Shown(dlg, D::IDC_ROW_LATITUDE));
  EXPECT_TRUE(Shown(dlg, D::IDC_DEGREE_4));
  EXPECT_TRUE(platform::FindControlAs<QAbstractButton>(dlg, D::IDC_ROW_THREE)->isChecked());
  Calc(dlg, D::IDC_ROW_THREE, "5", "37", "29", false);
  // The latitude offset spans 5.625 degrees over 32768 steps. 5°37'29" gives 32766.4, cut to 7ffe;
  // one second more gives exactly 32768, which no longer fits a signed 16-bit value and brings the
  // warning.
  EXPECT_EQ(driver::Text(dlg, D::IDC_LAT_OFFSET), "7ffe");
  EXPECT_TRUE(messages_.Texts().empty());
  Calc(dlg, D::IDC_ROW_THREE, "5", "37", "30", false);
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kSigned16TooHighText});
  // The refused calculation leaves the earlier result in the field.
  EXPECT_EQ(driver::Text(dlg, D::IDC_LAT_OFFSET), "7ffe");
  messages_.Clear();
  // The longitude offset spans twice as much: 11°15' is 11.25 degrees and again gives exactly
  // 32768, one too many.
  Calc(dlg, D::IDC_ROW_FOUR, "11", "15", "0", false);
  EXPECT_TRUE(Shown(dlg, D::IDC_DEGREE_10));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kSigned16TooHighText});
  messages_.Clear();
  Calc(dlg, D::IDC_ROW_FOUR, "1", "0", "0", true);
  // One degree is 32768 / 11.25 = 2912.7 steps, cut to 2912 and stored as its two's complement,
  // f4a0.
  EXPECT_EQ(driver::Text(dlg, D::IDC_LONG_OFFSET), Format("%04x", (0x10000 - 2912) & 0xFFFF));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_NEGATIVE));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_CALC_TO_DEGREES));
  EXPECT_TRUE(Negative(dlg));
  // The cut fraction shows here: 2912 steps are 0.9998 degrees, so the result is 0 degrees and 59
  // minutes, not 1 degree.
  EXPECT_EQ(driver::Text(dlg, D::IDC_DEGREES), "0");
  EXPECT_EQ(driver::Text(dlg, D::IDC_MINUTES), "59");
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(TransmitterIdDlgTest, TheSubfieldListHoldsFourAndIsChecked) {
  // The first 16 bits hold the sub id above an 11-bit delay: 1 * 2048 + 2047 = 0fff. The two
  // offsets follow with four hex digits each.
  EXPECT_EQ(BuildSubfield(1, 2047, 0x7ffe, 0x0001), "0fff7ffe0001");
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Click(dlg, D::IDC_SUB_IDENTIFIER));
  struct Case {
    const char* sub;
    const char* delay;
    const char* lat;
    // Each row breaks one limit only, so exactly one message is expected: sub ids run from 1 to
    // 23, delays end at 2047, and an offset must fit 16 bits.
    const char* message;
  } refused[] = {{"0", "1", "0", "Value 'SubId' is too low !"},
                 {"24", "1", "0", "Value 'SubId' is too high !"},
                 {"1", "2048", "0", "Value 'Time Delay' is too high !"},
                 {"1", "1", "1ffff", "Value 'Lattitude Offset' is too high !"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    messages_.Clear();
    AddSubfield(dlg, c.sub, c.delay, c.lat, "0");
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(driver::Lines(dlg, D::IDC_SUBFIELD_LIST).empty());
  }
  messages_.Clear();
  for (int i = 1; i <= 4; ++i) AddSubfield(dlg, std::to_string(i).c_str(), "100", "0010", "fff0");
  EXPECT_EQ(driver::Lines(dlg, D::IDC_SUBFIELD_LIST).size(), 4u);
  // A successful insert empties the entry fields.
  EXPECT_EQ(driver::Text(dlg, D::IDC_SUBID), "");
  AddSubfield(dlg, "5", "1", "0", "0");
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kSubIdFieldListFullText});
  ASSERT_TRUE(driver::SelectLine(dlg, D::IDC_SUBFIELD_LIST, 2));
  EXPECT_EQ(driver::Text(dlg, D::IDC_SUBID), "3");
  EXPECT_EQ(driver::Text(dlg, D::IDC_TIME_DELAY), "100");
  EXPECT_EQ(driver::Text(dlg, D::IDC_LONG_OFFSET), "fff0");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_DELETE));
  EXPECT_EQ(Selection(dlg, D::IDC_SUBFIELD_LIST), 1);
  // The same subfield that the full list refused is taken now that a place is free.
  AddSubfield(dlg, "5", "1", "0", "0");
  EXPECT_EQ(driver::Lines(dlg, D::IDC_SUBFIELD_LIST).size(), 4u);
}

TEST_F(TransmitterIdDlgTest, BothFormsAreCodedAndReadBack) {
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Type(dlg, D::IDC_MAIN_ID, "5"));
  Calc(dlg, D::IDC_ROW_LATITUDE, "51", "3", "0", false);
  Calc(dlg, D::IDC_ROW_THREE, "13", "24", "0", true);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  // A closed window is the sign that OK accepted the input; on failure the last message tells why
  // it did not.
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  CFigList* list = EnsembleList(22);
  ASSERT_EQ(ItemTexts(list).size(), 1u);
  ReadBack fig = ReadBackFig(ItemTexts(list)[0]);
  ASSERT_EQ(fig.status, 0) << ItemTexts(list)[0];
  EXPECT_EQ(fig["Ext."], 22u);
  EXPECT_EQ(fig["0.M/S"], 0u);
  EXPECT_EQ(fig["0.MainId"], 5u);
  EXPECT_EQ(fig["0.Lat coarse"], 0x489au);
  EXPECT_EQ(fig["0.Long coarse"], 0xf679u);
  EXPECT_EQ(fig["0.Lat fine"], 0xbu);
  EXPECT_EQ(fig["0.Long fine"], 6u);
  D* stored = static_cast<D*>(OpenStored(list, list->GetFirstItem()));
  EXPECT_EQ(driver::Text(stored, D::IDC_MAIN_ID), "5");
  EXPECT_EQ(driver::Text(stored, D::IDC_LAT_COARSE), "489a");
  EXPECT_FALSE(driver::Text(stored, D::IDC_ROW2_TEXT).empty());
  Picture(stored, "fig0_22_stored_main");
  ASSERT_TRUE(driver::Click(stored, D::IDC_CANCEL));

  while (list->GetFirstItem()) list->RemoveItem(list->GetFirstItem());
  dlg = OpenNew();
  ASSERT_TRUE(driver::Type(dlg, D::IDC_MAIN_ID, "69"));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_SUB_IDENTIFIER));
  // OK with no subfields is refused and the dialog stays open, so the test goes on in the same
  // window.
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  EXPECT_EQ(LastMessage(), "Subfield List (left side) is empty");
  EXPECT_TRUE(dlg->HasWindow());
  // The two subfields sit at the edges of their ranges: the longest delay, the highest sub id, and
  // offsets on both sides of the sign bit. A wrong field width or a sign extension would show in
  // the decoded values.
  AddSubfield(dlg, "1", "2047", "7ffe", "0001");
  AddSubfield(dlg, "23", "0", "8000", "ffff");
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  fig = ReadBackFig(ItemTexts(list)[0]);
  ASSERT_EQ(fig.status, 0) << ItemTexts(list)[0];
  EXPECT_EQ(fig["0.M/S"], 1u);
  EXPECT_EQ(fig["0.MainId"], 69u);
  EXPECT_EQ(fig["0.Num SubId"], 2u);
  EXPECT_EQ(fig["0.SubId[0]"], 1u);
  EXPECT_EQ(fig["0.TD[0]"], 2047u);
  EXPECT_EQ(fig["0.Lat offset[0]"], 0x7ffeu);
  EXPECT_EQ(fig["0.Long offset[0]"], 1u);
  EXPECT_EQ(fig["0.SubId[1]"], 23u);
  EXPECT_EQ(fig["0.Lat offset[1]"], 0x8000u);
  EXPECT_EQ(fig["0.Long offset[1]"], 0xffffu);
  D* storedSub = static_cast<D*>(OpenStored(list, list->GetFirstItem()));
  EXPECT_EQ(driver::Lines(storedSub, D::IDC_SUBFIELD_LIST).size(), 2u);
  // The stored dialog opens with the values of its first subfield already in the entry fields.
  EXPECT_EQ(driver::Text(storedSub, D::IDC_SUBID), "1");
  EXPECT_TRUE(Shown(storedSub, D::IDC_SUBFIELD_LIST));
  Picture(storedSub, "fig0_22_stored_sub");
  ASSERT_TRUE(driver::Click(storedSub, D::IDC_CANCEL));
  // a new FIG after it starts in the main form, empty
  D* fresh = OpenNew();
  EXPECT_EQ(driver::Text(fresh, D::IDC_MAIN_ID), "");
  EXPECT_TRUE(Shown(fresh, D::IDC_LAT_COARSE));
  EXPECT_EQ(fresh->m_bContinuation, 0);
  // the main id limit of DAB mode 3
  ASSERT_TRUE(driver::Click(fresh, D::IDC_CANCEL));
  // The mode must be set before the dialog opens, which then shows the mode 3 caption.
  doc_.dabMode = 3;
  fresh = OpenNew();
  EXPECT_TRUE(Shown(fresh, D::IDC_MAIN_ID_CAPTION_MODE3));
  ASSERT_TRUE(driver::Type(fresh, D::IDC_MAIN_ID, "6"));
  // Both positions are filled in, so that the main id is the value left to refuse. Id 6 is too
  // high in this mode, although 69 was accepted earlier in this test.
  Calc(fresh, D::IDC_ROW_LATITUDE, "1", "0", "0", false);
  Calc(fresh, D::IDC_ROW_THREE, "1", "0", "0", false);
  ASSERT_TRUE(driver::Click(fresh, D::IDC_OK));
  EXPECT_EQ(LastMessage(), "Value 'Main Id' is too high !");
  EXPECT_TRUE(fresh->HasWindow());
}

}  // namespace
}  // namespace vyd::figencoding::testing
