// The frequency information dialog (FIG 0/21): the frequency checks of every R&M, the
// record bytes, the key-change question, the other-ensemble rule of the continuity flag,
// a stored list with its key fixed, and the coded record read back by the codec.
#include <QAbstractButton>

#include "figencoding/model/coders/FrequencyTiiCoders.h"
#include "figencoding/ui/dialogs/FrequencyInfoDlg.h"
#include "figencoding/ui/dialogs/tests/DialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

using D = CFrequencyInfoDlg;

constexpr int kDab = 0, kFmRds = 2, kFmDummy = 3, kAm9 = 4, kAm5 = 5;

// Opens the dialog of FIG 0/21 and inserts frequencies through its edit field and button, as the
// operator does.
class FrequencyInfoDlgTest : public DialogFixture {
 protected:
  D* OpenNew() { return static_cast<D*>(Open(21)); }
  // Does not look at the result, because the raster test also uses it for frequencies that must be
  // refused.
  static void Insert(D* dlg, const char* frequency) {
    ASSERT_TRUE(driver::Type(dlg, D::IDC_FREQUENCY, frequency));
    ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  }
};

TEST_F(FrequencyInfoDlgTest, ANewDialogStartsOnDab) {
  D* dlg = OpenNew();
  ASSERT_TRUE(dlg->HasWindow());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Nelo: Frequency Information (0/21)");
  EXPECT_EQ(dlg->CloseMessage(), 1062u);
  EXPECT_EQ(driver::Text(dlg, D::IDC_RM), "0 /DAB, no Local Window");
  EXPECT_EQ(driver::Text(dlg, D::IDC_RANGE), kRangeDabText);
  // The list of known ids is hidden for DAB and comes into use with the FM choices.
  EXPECT_FALSE(Shown(dlg, D::IDC_ID_LIST));
  // The continuity check box has two captions, one for DAB and one for AM and FM, and only the one
  // that fits the chosen R&M is shown.
  EXPECT_TRUE(Shown(dlg, D::IDC_CONTINUOUS_CAPTION));
  EXPECT_FALSE(Shown(dlg, D::IDC_TIME_DELAY_CAPTION));
  EXPECT_EQ(driver::Entries(dlg, D::IDC_CONTROL_FIELD).size(), 10u);
  // These controls form the key of the record. They are open in a new dialog and locked in a
  // stored one.
  for (int id : {D::IDC_OTHER_ENSEMBLE, D::IDC_REGION_UPPER, D::IDC_RM, D::IDC_COUNTRY, D::IDC_ID})
    EXPECT_TRUE(Enabled(dlg, id)) << id;
  Picture(dlg, "fig0_21_new");
}

TEST_F(FrequencyInfoDlgTest, FrequenciesAreCheckedAgainstTheirRaster) {
  // Exactly one of entry and message is set in each case. DAB counts in steps of 16 kHz: 225650 /
  // 16 is 14103.125, so the offered value is 14103 * 16 = 225648. The highest accepted value is
  // 524287 * 16 = 8388592, the largest 19-bit number of steps, and one step more is too high.
  struct Case {
    int rm;
    const char* typed;
    const char* entry;    // the line added, or null
    const char* message;  // the message shown, or null
  } cases[] = {
      {kDab, "225648", "0 0225648", nullptr},
      {kDab, "225650", nullptr, "Frequency not in 16 kHz Raster! You can take: 225648"},
      {kDab, "15", nullptr, "Value 'Frequency' is too low !"},
      {kDab, "8388608", nullptr, "Value 'Frequency' is too high !"},
      {kDab, "8388592", "0 8388592", nullptr},
      {kFmRds, "88,5", "088.5", nullptr},
      {kFmRds, "88.55", nullptr, kFrequencyRasterFmText},
      {kFmRds, "87.5", nullptr, kFrequencyRangeText},
      {kFmRds, "108", nullptr, kFrequencyRangeText},
      {kFmRds, "88.5x", nullptr, kFrequencyIllegalText},
      {kFmRds, "107.9", "107.9", nullptr},
      {kAm9, "153", "0153", nullptr},
      {kAm9, "279", "0279", nullptr},
      {kAm9, "280", nullptr, "Value 'Frequency' is too low !"},
      {kAm9, "530", nullptr, "Value 'Frequency' is too low !"},
      {kAm9, "1602", "1602", nullptr},
      {kAm9, "1611", nullptr, "Value 'Frequency' is too high !"},
      {kAm9, "535", nullptr, "Frequency not in 9 kHz Raster! You can take: 531"},
      {kAm5, "5", "000005", nullptr},
      {kAm5, "327675", "327675", nullptr},
      {kAm5, "327680", nullptr, "Value 'Frequency' is too high !"},
      {kAm5, "7", nullptr, "Frequency not in 5 kHz Raster! You can take: 5"},
  };
  // FM takes a comma or a point, steps of 0.1 MHz, and neither 87.5 nor 108 itself. The 9 kHz
  // raster has two ranges with a gap: 279 is still accepted, while 280 and 530 count as too low
  // for the upper one. 535 lies in the upper range but off the raster, so 59 * 9 = 531 is offered.
  // The 5 kHz raster ends at 65535 * 5 = 327675.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages_.Clear();
    D* dlg = OpenNew();
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_RM, c.rm));
    Insert(dlg, c.typed);
    if (c.entry) {
      // The line is padded to a fixed width for its R&M. A DAB line begins with the control field,
      // here 0.
      EXPECT_EQ(driver::Lines(dlg, D::IDC_FREQUENCY_LIST), std::vector<std::string>{c.entry});
      EXPECT_TRUE(messages_.Texts().empty());
    } else {
      EXPECT_TRUE(driver::Lines(dlg, D::IDC_FREQUENCY_LIST).empty());
      EXPECT_EQ(messages_.Texts(), std::vector<std::string>{c.message});
      // A refused frequency stays in the edit field so that it can be corrected.
      EXPECT_EQ(driver::Text(dlg, D::IDC_FREQUENCY), c.typed);
    }
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
  messages_.Clear();
  D* dlg = OpenNew();
  // An empty field gets its own message instead of the one for a value that is too low.
  ASSERT_TRUE(driver::Click(dlg, D::IDC_INSERT));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kEnterFrequencyText});
}

// The expected bytes follow from the raster. FM 107.9 is (107.9 - 87.5) / 0.1 = 204 = cc. AM 153
// is (153 - 144) / 9 = 1, and 1602 is (1602 - 387) / 9 = 135 = 87, as the upper range has another
// base. 327675 / 5 is ffff, and 225648 / 16 = 14103 = 3717 is written in three bytes.
TEST_F(FrequencyInfoDlgTest, TheRecordHoldsTheCodedFrequencies) {
  struct Case {
    int rm;
    const char* typed;
    const char* bytes;  // the record from byte 3 on
  } cases[] = {{kFmRds, "107.9", "cc"},  {kAm9, "153", "01"}, {kAm9, "1602", "87"},
               {kAm5, "327675", "ffff"}, {kDab, "225648", "003717"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    D* dlg = OpenNew();
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_RM, c.rm));
    // An FM id is entered as a two-digit reference beside the coverage, the other ids with three
    // digits.
    ASSERT_TRUE(driver::Type(dlg, D::IDC_ID, c.rm == kFmRds ? "12" : "123"));
    Insert(dlg, c.typed);
    // The record is built directly rather than through OK, so nothing is stored in the list.
    ASSERT_EQ(dlg->BuildFrequencyRecord(), 0) << LastMessage();
    ASSERT_GE(dlg->m_strRecord.size(), 6u);
    // The record is hex text with two characters per byte, so character 6 is where byte 3 begins.
    // The size check before it matters because substr throws when the start lies beyond the end.
    EXPECT_EQ(dlg->m_strRecord.substr(6), c.bytes);
    ASSERT_TRUE(driver::Click(dlg, D::IDC_CANCEL));
  }
}

TEST_F(FrequencyInfoDlgTest, TheKeyChangeQuestionKeepsOrEmptiesTheList) {
  D* dlg = OpenNew();
  Insert(dlg, "225648");
  // Left in the edit field without inserting it, to see that No keeps it and Yes empties it.
  ASSERT_TRUE(driver::Type(dlg, D::IDC_FREQUENCY, "1234"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, "1f"));  // typed, not yet read
  // The answer has to be set before the choice, because the question comes up while the choice is
  // being handled.
  messages_.Answer(platform::IDNO);
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_RM, kFmRds));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kRmChangeQuestion});
  EXPECT_EQ(driver::Lines(dlg, D::IDC_FREQUENCY_LIST), std::vector<std::string>{"0 0225648"});
  EXPECT_EQ(driver::Text(dlg, D::IDC_FREQUENCY), "1234");
  // After No the combo must go back to its old line, otherwise it would disagree with the DAB
  // lines still in the list.
  EXPECT_EQ(driver::Text(dlg, D::IDC_RM), "0 /DAB, no Local Window");
  EXPECT_EQ(driver::Text(dlg, D::IDC_REGION_UPPER), "1f");
  messages_.Answer(platform::IDYES);
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_RM, kFmRds));
  EXPECT_TRUE(driver::Lines(dlg, D::IDC_FREQUENCY_LIST).empty());
  EXPECT_EQ(driver::Text(dlg, D::IDC_FREQUENCY), "");
  EXPECT_EQ(driver::Text(dlg, D::IDC_RANGE), kRangeFmText);
  // The region is kept whichever answer is given. Only the frequencies depend on the R&M.
  EXPECT_EQ(driver::Text(dlg, D::IDC_REGION_UPPER), "1f");
  EXPECT_TRUE(Shown(dlg, D::IDC_COVERAGE));
  EXPECT_FALSE(Shown(dlg, D::IDC_CONTROL_FIELD));
  // FM: the check box with "Compensating Time Delay (AM/FM)"; OE clears and hides it
  EXPECT_TRUE(Shown(dlg, D::IDC_CONTINUITY));
  EXPECT_TRUE(Shown(dlg, D::IDC_TIME_DELAY_CAPTION));
  // Checked first, so that the unchecked state below is proved to come from the other-ensemble
  // box.
  ASSERT_TRUE(driver::Click(dlg, D::IDC_CONTINUITY));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
  EXPECT_FALSE(Shown(dlg, D::IDC_CONTINUITY));
  EXPECT_FALSE(Shown(dlg, D::IDC_TIME_DELAY_CAPTION));
  EXPECT_FALSE(platform::FindControlAs<QAbstractButton>(dlg, D::IDC_CONTINUITY)->isChecked());
  // the other ensembles' RDS PI codes
  EXPECT_EQ(driver::Entries(dlg, D::IDC_ID_LIST).size(), 2u);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OTHER_ENSEMBLE));
  EXPECT_TRUE(Shown(dlg, D::IDC_TIME_DELAY_CAPTION));
  // dummy ids for FM without RDS
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_RM, kFmDummy));
  EXPECT_EQ(driver::Entries(dlg, D::IDC_ID_LIST),
            (std::vector<std::string>{"(Dummy Id not defined)", "fff0 <\"Dummy One       \">", "fff1 <>"}));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ID_LIST, 2));
  EXPECT_EQ(driver::Text(dlg, D::IDC_ID), "fff1");
  ASSERT_TRUE(driver::Type(dlg, D::IDC_ID, "1234"));
  EXPECT_EQ(Selection(dlg, D::IDC_ID_LIST), 0);
}

TEST_F(FrequencyInfoDlgTest, TheCodedListIsReadBackAndReopensWithItsKeyFixed) {
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, "01"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_LOWER, "05"));
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_COUNTRY, 13));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_ID, "123"));
  ASSERT_TRUE(driver::Click(dlg, D::IDC_CONTINUITY));
  const char* frequencies[] = {"225648", "227360", "229072", "1452960", "1454672", "1456384"};
  for (int i = 0; i < 6; ++i) {
    // Alternates control fields 0 and 1, so the second line of the reopened list must begin with
    // 1.
    ASSERT_TRUE(driver::Choose(dlg, D::IDC_CONTROL_FIELD, i % 2));
    Insert(dlg, frequencies[i]);
  }
  messages_.Answer(platform::IDYES);  // the sub-channel organisation question
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kSubchannelOrganizationQuestion});
  CFigList* list = EnsembleList(21);
  const auto texts = ItemTexts(list);
  ASSERT_EQ(texts.size(), 2u);  // five DAB frequencies per FIG
  std::vector<uint32_t> back;
  for (size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE(k);
    const ReadBack fig = ReadBackFig(texts[k]);
    ASSERT_EQ(fig.status, 0) << texts[k];
    EXPECT_EQ(fig["Ext."], 21u);
    EXPECT_EQ(fig["C/N flag"], k == 0 ? 0u : 1u);
    EXPECT_EQ(fig["0.Region Id high"], 1u);
    EXPECT_EQ(fig["0.Region Id low"], 5u);
    // The decoded keys carry more text after the field name, so they are matched by their
    // beginning: rfind with position 0 only finds a match at the start.
    for (const auto& [key, value] : fig.fields) {
      if (key.rfind("0.Id Field", 0) == 0) {
        EXPECT_EQ(value, 0xd123u) << key;
      }
      if (key.rfind("0.R&M", 0) == 0) {
        EXPECT_EQ(value, 0u) << key;
      }
      if (key.rfind("0.Cont. Flag", 0) == 0) {
        EXPECT_EQ(value, 1u) << key;
      }
      // The coded value counts 16 kHz steps, and multiplying gives kHz again: 14103 * 16 = 225648.
      if (key.rfind("0.Frequency", 0) == 0) back.push_back(value * 16);
    }
  }
  EXPECT_EQ(back, (std::vector<uint32_t>{225648, 227360, 229072, 1452960, 1454672, 1456384}));

  D* stored = static_cast<D*>(OpenStored(list, list->GetFirstItem()));
  ASSERT_TRUE(stored->HasWindow());
  // Opened on the first item, the dialog shows the sixth frequency too, which is stored in the
  // second FIG.
  EXPECT_EQ(driver::Lines(stored, D::IDC_FREQUENCY_LIST).size(), 6u);
  EXPECT_EQ(driver::Lines(stored, D::IDC_FREQUENCY_LIST)[1], "1 0227360");
  EXPECT_EQ(driver::Text(stored, D::IDC_FREQUENCY), "0225648");
  EXPECT_EQ(driver::Text(stored, D::IDC_ID), "123");
  EXPECT_TRUE(platform::FindControlAs<QAbstractButton>(stored, D::IDC_CONTINUITY)->isChecked());
  for (int id : {D::IDC_OTHER_ENSEMBLE, D::IDC_REGION_UPPER, D::IDC_REGION_LOWER, D::IDC_RM, D::IDC_COUNTRY, D::IDC_ID})
    EXPECT_FALSE(Enabled(stored, id)) << id;
  Picture(stored, "fig0_21_stored");
  // the frequencies can still change
  ASSERT_TRUE(driver::SelectLine(stored, D::IDC_FREQUENCY_LIST, 5));
  ASSERT_TRUE(driver::Click(stored, D::IDC_DELETE));
  // Deleting the last line, number 5, moves the selection to the new last line.
  EXPECT_EQ(Selection(stored, D::IDC_FREQUENCY_LIST), 4);
  // 240000 is 15000 * 16 and so lies on the raster.
  Insert(stored, "240000");
  EXPECT_EQ(driver::Lines(stored, D::IDC_FREQUENCY_LIST).size(), 6u);
}

TEST_F(FrequencyInfoDlgTest, FmWithoutOtherEnsembleAsksAndRefusalsKeepTheDialog) {
  D* dlg = OpenNew();
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_RM, kFmRds));
  // no frequency
  ASSERT_TRUE(driver::Choose(dlg, D::IDC_ID_LIST, 1));  // d312
  // The empty list is refused before any question is asked.
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  EXPECT_EQ(LastMessage(), kFrequencyListEmptyText);
  EXPECT_TRUE(dlg->HasWindow());
  Insert(dlg, "88.5");
  // the FM/AM note answered No keeps the dialog
  messages_.Clear();
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_UPPER, "00"));
  ASSERT_TRUE(driver::Type(dlg, D::IDC_REGION_LOWER, "01"));
  messages_.Answer(platform::IDNO);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kFmAmNoteText});
  EXPECT_TRUE(dlg->HasWindow());
  messages_.Answer(platform::IDYES);
  ASSERT_TRUE(driver::Click(dlg, D::IDC_OK));
  ASSERT_FALSE(dlg->HasWindow()) << LastMessage();
  const ReadBack fig = ReadBackFig(ItemTexts(EnsembleList(21))[0]);
  ASSERT_EQ(fig.status, 0);
  uint32_t id = 0, rm = 0, frequency = 0;
  for (const auto& [key, value] : fig.fields) {
    if (key.rfind("0.Id Field", 0) == 0) id = value;
    if (key.rfind("0.R&M", 0) == 0) rm = value;
    if (key.rfind("0.Frequency", 0) == 0) frequency = value;
  }
  EXPECT_EQ(id, 0xd312u);
  EXPECT_EQ(rm, 8u);
  // (88.5 - 87.5) / 0.1 = 10 steps.
  EXPECT_EQ(frequency, 10u);  // 88.5 MHz
  // the same key again is refused
  D* again = OpenNew();
  ASSERT_TRUE(driver::Choose(again, D::IDC_RM, kFmRds));
  ASSERT_TRUE(driver::Choose(again, D::IDC_ID_LIST, 1));
  // Another frequency than the stored 88.5, to show that the duplicate is recognised by the key
  // and not by the list.
  Insert(again, "90.0");
  ASSERT_TRUE(driver::Type(again, D::IDC_REGION_UPPER, "00"));
  ASSERT_TRUE(driver::Type(again, D::IDC_REGION_LOWER, "01"));
  // The FM/AM note must be answered Yes, or OK would stop there and never reach the duplicate
  // check.
  messages_.Answer(platform::IDYES);
  ASSERT_TRUE(driver::Click(again, D::IDC_OK));
  EXPECT_EQ(LastMessage(), kFrequencyDuplicateText);
  EXPECT_TRUE(again->HasWindow());
}

}  // namespace
}  // namespace vyd::figencoding::testing
