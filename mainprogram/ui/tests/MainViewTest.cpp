// The main view's display (dialog 101) on a fake document: the stream rows, the FIG file
// states per view mode, the capacities, the profile's colours, the names per mode, the
// tabs, the headers, the initial update and a refresh that throws.
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QValidator>

#include "common/QtText.h"
#include "mainprogram/ui/controls/DialogCharSize.h"
#include "mainprogram/ui/controls/EditEx.h"
#include "mainprogram/ui/controls/GroupCheckBox.h"
#include "mainprogram/ui/tests/ViewFixture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// FormatStreamRow needs no window, only a stream and the codec table, so the row texts are checked
// here as plain strings. The numbers given to Stream after the name are its type, its rate and its
// coding mode, with the codec last where there is one.
TEST(MainViewRows, StreamRowsShowTypeRateAndCodingMode) {
  const CCodecTable codecs = Codecs();
  struct Case {
    const char* what;
    CStreamData stream;
    const char* type;
    const char* rate;
    const char* coding;
    bool counts;
  };
  // These helpers take the stream by value and return the changed copy, so they can be nested, as
  // in ext(virt(...)).
  auto ext = [](CStreamData s) {
    s.SetExternal(2);
    return s;
  };
  auto virt = [](CStreamData s) {
    s.SetVirtual(1);
    return s;
  };
  auto lsf = [](CStreamData s) {
    s.SetLsf(1);
    return s;
  };
  auto typeExt = [](CStreamData s, uint16_t e) {
    s.SetTypeExtension(e);
    return s;
  };
  // The rate text is the stream's rate divided by 3 in whole numbers: 576 gives 192, 144 gives 48,
  // and 2 gives 0. Rates 0 and 1 read "not selected" instead. When a stream is both virtual and
  // external, "/Virt." wins in the type text, but the coding mode stays empty as for an external
  // one. The last column tells whether the stream's rate counts; FIG streams and unknown types do
  // not.
  const Case cases[] = {
      {"DAB encoder", Stream("A", 0, 576, 3, 129), "DAB Audio", "192 kBit/s", "stereo", true},
      {"DAB+ encoder", Stream("B", 0, 144, 11, 130), "DAB+ Audio", "48 kBit/s", "mono + SBR ", true},
      {"low sampling rate", lsf(Stream("C", 0, 144, 11, 130)), "DAB+ Audio", "48 kBit/s", "mono + SBR  / LSF", true},
      {"ADR converter", Stream("D", 0, 576, 3, 113), "DAB Audio", "192 kBit/s", "", true},
      {"external audio", ext(Stream("E", 0, 576, 3)), "DAB Audio/Ext.", "192 kBit/s", "", true},
      {"virtual audio", virt(Stream("F", 0, 576, 5, 129)), "DAB Audio/Virt.", "192 kBit/s", "joint stereo", true},
      {"virtual and external", ext(virt(Stream("G", 0, 576, 5, 129))), "DAB Audio/Virt.", "192 kBit/s", "", true},
      {"rate 0", Stream("H", 1, 0, 3), "MSC Data", "not selected", "", true},
      {"rate 1", Stream("I", 2, 1, 0), "Packet data", "not selected", "", true},
      {"rate 2", Stream("J", 3, 2, 1), "Packet contrib.", "0 kBit/s", "not selected", true},
      {"FIG system info", Stream("K", 4, 24, 0), "FIG/System Info", "", "", false},
      {"FIG FIDC", typeExt(Stream("L", 4, 24, 0), 1), "FIG/FIDC", "", "", false},
      {"FIG CA", typeExt(Stream("M", 4, 24, 0), 2), "FIG/CA", "", "", false},
      {"FIB", Stream("N", 5, 96, 0), "FIB", "32 kBit/s", "", true},
      {"rfu", Stream("O", 6, 96, 16), "rfu", "32 kBit/s", "par. stereo + SBR", true},
      {"in-house", ext(Stream("P", 7, 96, 0)), "In-house data/Ext.", "32 kBit/s", "", true},
      {"unknown type", Stream("Q", 9, 96, 3), "Unknown", "", "", false},
      {"coding mode beyond 16", Stream("R", 0, 96, 17, 129), "DAB Audio", "32 kBit/s", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StreamRowText row = FormatStreamRow(c.stream, codecs);
    EXPECT_EQ(row.type, c.type);
    EXPECT_EQ(row.rate, c.rate);
    EXPECT_EQ(row.codingMode, c.coding);
    EXPECT_EQ(row.countsRate, c.counts);
  }
  // the coding-mode names, the eleventh with its trailing blank
  const char* names[17] = {"",       "not selected", "mono (L+R)/2", "stereo",       "dual channel", "joint stereo",
                           "mono L", "mono R",       "mono (L+R)/2", "mono L",       "mono R",       "mono + SBR ",
                           "mono L + SBR", "mono R + SBR", "stereo", "stereo + SBR", "par. stereo + SBR"};
  // The position matters and not only the text, because a stream's coding mode is the index and
  // some names occur twice, such as "mono L" at 6 and 9. Index 16 is the last, which is why mode
  // 17 above gives an empty text.
  for (int i = 0; i < 17; ++i) EXPECT_STREQ(kCodingModeNames[i], names[i]) << i;
}

// Each used slot brings 64, from which fixed shares, the stream rates and 1.333 for each stream
// are taken; the result is rounded to a whole number.
TEST(MainViewRows, FreeTransmitCapacity) {
  // 64 - 42.668 - 9.333 = 11.999, right-aligned in five places
  EXPECT_EQ(FormatFreeTransmitCapacity(false, 1, 128, 0, 0, false), "   12");
  // With the first argument true no figure is worked out, and the question marks are not padded to
  // five places.
  EXPECT_EQ(FormatFreeTransmitCapacity(true, 1, 128, 0, 0, false), "???");
  // 128 - (42.668 + 48 + 1.333 + 9.333) = 26.666
  EXPECT_EQ(FormatFreeTransmitCapacity(false, 2, 128, 48, 1, false), "   27");
  // a FIG stream takes 3.533 more: 128 - (42.668 + 1.333 + 9.333 + 3.533) = 71.132
  EXPECT_EQ(FormatFreeTransmitCapacity(false, 2, 128, 0, 1, true), "   71");
  // With no slot the sum is 0 - 42.668 - 9.333 = -52.001. A negative result is shown as it is and
  // not held at zero.
  EXPECT_EQ(FormatFreeTransmitCapacity(false, 0, 128, 0, 0, false), "  -52");
}

TEST_F(ViewTest, InitialUpdateLaysOutTheForm) {
  OpenView();
  // the encoder status is asked for, the frame fits itself, the panel refreshes
  EXPECT_EQ(link_.sent, (std::vector<std::pair<unsigned, bool>>{{162u, false}}));
  // The command is posted to the main window through the view's context, since the view does not
  // resize the frame itself.
  EXPECT_EQ(toMain_, std::vector<int>{32820});
  EXPECT_TRUE(enables_.empty());
  EXPECT_EQ(doc_.statusPanelUpdates, 1);
  // the view timers
  EXPECT_EQ(view_->Timers().Period(kTimerLinkState), std::optional<uint32_t>(15000));
  EXPECT_EQ(view_->Timers().Period(kTimerCounter), std::optional<uint32_t>(300000));
  EXPECT_EQ(view_->Timers().Period(kTimerReconfig), std::optional<uint32_t>(5000));
  EXPECT_EQ(view_->Timers().Period(kTimerCountdown), std::optional<uint32_t>(500));
  // the size of dialog 101
  const platform::DialogUnits units(view_->font());
  // The expected size is worked out from the view's own font, so the check holds whatever font the
  // machine supplies.
  EXPECT_EQ(view_->size(), units.Map(430, 242));
  // the headers from the hidden column buttons
  CListHeaderCtrl* h = view_->StreamHeader();
  ASSERT_EQ(h->ItemCount(), 4);
  EXPECT_EQ(h->ItemText(0), "Stream Name");
  EXPECT_EQ(h->ItemText(1), "Type");
  EXPECT_EQ(h->ItemText(2), "Stream Rate");
  EXPECT_EQ(h->ItemText(3), "Coding Mode");
  QWidget* name = view_->GetDlgItem(IDC_COL_NAME);
  QWidget* type = view_->GetDlgItem(IDC_COL_TYPE);
  // The column buttons are never seen, but their texts and widths still feed the headers, so
  // changing their place or caption in the dialog changes the lists.
  EXPECT_TRUE(name->isHidden());
  EXPECT_EQ(h->ItemWidth(0), name->width());
  // The list's columns are not as wide as the header's sections: for a button of 100 pixels the
  // first section is 100 and the first column 93, while the second column is 10 pixels wider than
  // its button.
  EXPECT_EQ(view_->ColumnWidths()[0], name->width() - 7);
  EXPECT_EQ(view_->ColumnWidths()[1], type->width() + 10);
  EXPECT_EQ(h->geometry().right(), view_->StreamList()->geometry().right());
  CListHeaderCtrl* f = view_->FigHeader();
  ASSERT_EQ(f->ItemCount(), 4);
  EXPECT_EQ(f->ItemText(0), "Fig File Name");
  EXPECT_EQ(f->ItemText(3), "FIC Rate");
  // The third FIG column takes its width from the button of the stream list's coding column.
  EXPECT_EQ(f->ItemWidth(2), view_->GetDlgItem(IDC_COL_CODING)->width());
  int ch = 0, cw = 1;
  // The character width starts at 1, so the division below is defined even if the call were to
  // leave it alone.
  GetDialogCharSize(view_.get(), ch, cw);
  const int left = type->geometry().left() - view_->StreamList()->geometry().left();
  ASSERT_EQ(view_->TabStops().size(), 3u);
  // Tab stops are in dialog units, a quarter of the character width each. With left at 120 pixels
  // and a width of 6 this gives 120 * 4 / 6 + 1 = 81. Multiplying first keeps the precision that
  // whole-number division would lose.
  EXPECT_EQ(view_->TabStops()[0], left * 4 / cw + 1);
  // the tab control reaches 5 pixels below the FIG file list
  EXPECT_EQ(view_->Tabs()->geometry().bottom(), view_->FigList()->geometry().bottom() + 5);
  // the name edit takes 12 typed characters; the profile is bold
  const QValidator* limit = view_->GetDlgItemAs<QLineEdit>(IDC_CONFIG_NAME)->validator();
  ASSERT_NE(limit, nullptr);
  QString twelve(12, 'x'), thirteen(13, 'x');
  int at = 0;
  // The limit sits in a validator because that restricts typing only. Texts set by the program
  // pass it by, and they must: "End Of Broadcast", shown in this same field, has 16 characters.
  EXPECT_EQ(limit->validate(twelve, at), QValidator::Acceptable);
  // Invalid, rather than Intermediate, is what makes the line edit refuse the thirteenth
  // keystroke.
  EXPECT_EQ(limit->validate(thirteen, at), QValidator::Invalid);
  EXPECT_TRUE(view_->ProfileEdit()->font().bold());
  // the view's destruction stops the device link's notifications
  view_.reset();
  ASSERT_FALSE(link_.targets.empty());
  // The last target handed over must be null; otherwise the device link would go on notifying a
  // window that is gone.
  EXPECT_FALSE(link_.targets.back());
}

// This start differs from the plain one in three points: no status command goes to the device
// link, the main window is enabled, and 33183 is posted ahead of 32820. The order of the two posts
// is part of the check.
TEST_F(ViewTest, InitialConfigurationSwitchEnablesTheMainWindow) {
  ic_ = true;
  OpenView();
  EXPECT_TRUE(link_.sent.empty());
  EXPECT_EQ(enables_, std::vector<bool>{true});
  EXPECT_EQ(toMain_, (std::vector<int>{33183, 32820}));
}

TEST_F(ViewTest, NamesAndButtonsFollowTheViewMode) {
  FillShowcase(doc_);
  // A stored name can differ from the one on screen: this one is shown as "End Of Broadcast".
  doc_.current.SetName("000EndOfBrdcst");
  OpenView();
  // Mode 7 is none of the four view modes; it shows that an unknown mode gives an error text as
  // the name and the "MCI View" caption.
  struct Case {
    int mode;
    const char* name;
    bool activateShown, renameFfShown, cancelShown, renameEnabled;
    const char* mciButton;
  } cases[] = {
      {kViewCurrent, "End Of Broadcast", true, false, false, false, "MCI View"},
      {kViewNext, "NEWS", false, false, true, false, "MCI View"},
      {kViewNew, "NewConfig", false, true, false, true, "MCI Config"},
      {kViewWork, "MORNING", false, true, false, true, "MCI Config"},
      {7, "Fehler!!!", false, true, false, true, "MCI View"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    doc_.viewMode = c.mode;
    view_->OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
    EXPECT_EQ(driver::Text(view_.get(), IDC_CONFIG_NAME), c.name);
    EXPECT_TRUE(view_->GetDlgItemAs<QLineEdit>(IDC_CONFIG_NAME)->isReadOnly());
    if (c.mode != 7) {
      // isHidden tells whether the control itself was hidden, while isVisible would also be false
      // whenever its parent is not on screen.
      EXPECT_EQ(!view_->GetDlgItem(IDC_ACTIVATE_FF)->isHidden(), c.activateShown);
      EXPECT_EQ(!view_->GetDlgItem(IDC_DEACTIVATE_FF)->isHidden(), c.activateShown);
      EXPECT_EQ(!view_->GetDlgItem(IDC_RENAME_FF)->isHidden(), c.renameFfShown);
      EXPECT_EQ(!view_->GetDlgItem(IDC_DELETE_FF)->isHidden(), c.renameFfShown);
      EXPECT_EQ(!view_->GetDlgItem(IDC_CANCEL_NEXT)->isHidden(), c.cancelShown);
      EXPECT_EQ(!view_->GetDlgItem(IDC_COUNTDOWN)->isHidden(), c.cancelShown);
      EXPECT_EQ(view_->GetDlgItem(IDC_RENAME)->isEnabled(), c.renameEnabled);
    }
    EXPECT_EQ(driver::Text(view_.get(), IDC_MCI_CONFIG), c.mciButton);
    EXPECT_EQ(doc_.title, "EVENING");  // the document's title is WORK's name
    // Each refresh takes the document's lock and has to give it back, so the depth is zero again
    // after every mode.
    EXPECT_EQ(doc_.lockDepth, 0);
  }
  // Save and Reconfig in WORK by the document's modified flag; none in CURRENT
  doc_.viewMode = kViewWork;
  doc_.modified = true;
  view_->OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
  EXPECT_TRUE(view_->GetDlgItem(IDC_SAVE)->isEnabled());
  EXPECT_TRUE(view_->GetDlgItem(IDC_RECONFIG)->isEnabled());
  doc_.viewMode = kViewCurrent;
  // Both modified flags are set here, so the buttons can only be off because of the mode.
  view_->SetModified(true);
  view_->OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
  EXPECT_FALSE(view_->GetDlgItem(IDC_SAVE)->isEnabled());
  EXPECT_FALSE(view_->GetDlgItem(IDC_RECONFIG)->isEnabled());
  // The view's own flag, set just before, reads false again after a refresh in CURRENT.
  EXPECT_FALSE(view_->IsViewModified());
  // MCI Config needs a name of the mode's configuration
  doc_.current.SetName("");
  // The mode is still CURRENT, so it is the current configuration's name that counts.
  view_->OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
  EXPECT_FALSE(view_->GetDlgItem(IDC_MCI_CONFIG)->isEnabled());
}

TEST_F(ViewTest, StreamListAndCapacities) {
  // The codecs have to be in place before the view opens, because the rows' coding-mode texts are
  // looked up with them.
  doc_.codecs = Codecs();
  doc_.shown.SetFicCapacity(1000);
  OpenView();
  EXPECT_EQ(driver::Text(view_.get(), IDC_FREE_TRANSMIT), "   12");
  // No FIG file is running yet, so the free FIC rate equals the whole capacity.
  EXPECT_EQ(driver::Text(view_.get(), IDC_FREE_FIC), "1000 from 1000 Bytes/s");
  doc_.uni = true;
  view_->OnUpdate(nullptr, 0, nullptr);
  EXPECT_EQ(driver::Text(view_.get(), IDC_FREE_TRANSMIT), "???");

  doc_.uni = false;
  doc_.oUsedSlots = 2;
  CStreamData audio = Stream("Radio One", 0, 144, 3, 129);
  audio.SetErrorState(1);
  // The FIG stream's rate of 30 stays out of the sum below. It adds only its stream share of 1.333
  // and the 3.533 for a FIG stream, while the audio stream brings 144 / 3 = 48.
  doc_.shown.GetStreamList() = {audio, Stream("FIG", 4, 30, 0)};
  doc_.viewMode = kViewCurrent;
  view_->OnUpdate(nullptr, 0, nullptr);
  QTreeWidget* list = view_->StreamList();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  QTreeWidgetItem* row = list->topLevelItem(0);
  EXPECT_EQ(FromQString(row->text(0)), "Radio One");
  EXPECT_EQ(FromQString(row->text(1)), "DAB Audio");
  EXPECT_EQ(FromQString(row->text(2)), "48 kBit/s");
  EXPECT_EQ(FromQString(row->text(3)), "stereo");
  // Each row carries its stream's type number, 0 for the audio and 4 for the FIG stream, and not
  // its position in the list.
  EXPECT_EQ(row->data(0, Qt::UserRole).toInt(), 0);
  EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 4);
  EXPECT_FALSE(row->icon(0).isNull());
  // 128 - (42.668 + 48 + 2 x 1.333 + 9.333 + 3.533) = 21.8
  EXPECT_EQ(driver::Text(view_.get(), IDC_FREE_TRANSMIT), "   22");
  // The tree's built-in header stays hidden because the separate header control above the list
  // shows the captions.
  EXPECT_TRUE(list->isHeaderHidden());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

  // selecting the FIG row enables Nelo and, in CURRENT, FIG Info
  list->setCurrentItem(list->topLevelItem(1));
  EXPECT_TRUE(view_->GetDlgItem(IDC_NELO)->isEnabled());
  EXPECT_TRUE(view_->GetDlgItem(IDC_FIG_INFO)->isEnabled());
  EXPECT_TRUE(view_->GetDlgItem(IDC_DELETE_STREAM)->isEnabled());
  // Moving back to the audio row must switch both buttons off again; they follow every change of
  // the selection.
  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_FALSE(view_->GetDlgItem(IDC_NELO)->isEnabled());
  EXPECT_FALSE(view_->GetDlgItem(IDC_FIG_INFO)->isEnabled());
}

// The comparison is between the shown configuration's profile and the current one's, and it warns
// the operator when they differ.
TEST_F(ViewTest, ProfileOfAnotherProfileIsWhiteOnRed) {
  doc_.current.SetProfileName("spp_a");
  doc_.shown.SetProfileName("SPP_B");
  OpenView();
  CEditEx* profile = view_->ProfileEdit();
  EXPECT_EQ(driver::Text(view_.get(), IDC_PROFILE_NAME), "SPP_B");
  EXPECT_EQ(profile->GetTextColor(), QColor(255, 255, 255));
  EXPECT_EQ(profile->GetBkColor(), QColor(255, 0, 0));
  doc_.shown.SetProfileName("SPP_A");  // the same profile, whatever the case
  view_->OnUpdate(nullptr, 0, nullptr);
  // Both colours have to return to the palette's once the profiles match, or the warning would
  // outlast its cause. Taking them from the palette keeps the check independent of the desktop's
  // theme.
  EXPECT_EQ(profile->GetTextColor(), view_->palette().color(QPalette::ButtonText));
  EXPECT_EQ(profile->GetBkColor(), view_->palette().color(QPalette::Button));
}

TEST_F(ViewTest, FigFileStatesPerViewMode) {
  doc_.shown.SetFicCapacity(2000);
  // After the name come the kind (0 static, 4 conditional), the running flag, the error flag and
  // the FIC rate. The list shows the names with "01a" in front.
  doc_.shown.GetFigFileList() = {
      FigFile("S_ON", 0, true, false, 100),  FigFile("S_ERR", 0, false, true, 10),
      FigFile("S_STORED", 0, false, false, 20), FigFile("S_DEF", 0, false, false, 30),
      FigFile("C_ON", 4, true, false, 50),   FigFile("C_ERR", 4, false, true, 5),
  };
  // a conditional FIG file that its configuration does not broadcast
  CFIGFileData out = FigFile("C_OUT", 4, false, false, 7);
  out.SetSelected(false);
  doc_.shown.GetFigFileList().push_back(out);
  // The keys carry the "01a" prefix, as the lookup uses the full name. S_DEF is left out on
  // purpose, so that "stored" and "defined" can be told apart.
  doc_.stored["01aS_STORED"] = true;
  doc_.stored["01aC_ERR"] = true;
  doc_.stored["01aC_OUT"] = true;
  OpenView();
  // The stored files matter in CURRENT and NEXT only; WORK and NEW show "error" or "defined".
  // Being in the broadcast comes before being stored: C_ERR is stored, yet it reads "off" in
  // CURRENT and "scheduled" in NEXT, while C_OUT, which is not selected, reads "stored" in both.
  struct Case {
    int mode;
    std::map<std::string, std::string> states;
  } cases[] = {
      // a static FIG file runs when selected; a conditional one of the broadcast is
      // "running" or "off" by its condition
      {kViewCurrent, {{"01aS_ON", "running"}, {"01aS_ERR", "error"}, {"01aS_STORED", "stored"}, {"01aS_DEF", "defined"},
                      {"01aC_ON", "running"}, {"01aC_ERR", "off"}, {"01aC_OUT", "stored"}}},
      {kViewNext, {{"01aS_ON", "scheduled"}, {"01aS_ERR", "error"}, {"01aS_STORED", "stored"}, {"01aS_DEF", "defined"},
                   {"01aC_ON", "scheduled"}, {"01aC_ERR", "scheduled"}, {"01aC_OUT", "stored"}}},
      {kViewWork, {{"01aS_ON", "defined"}, {"01aS_ERR", "error"}, {"01aS_STORED", "defined"}, {"01aS_DEF", "defined"},
                   {"01aC_ON", "defined"}, {"01aC_ERR", "error"}, {"01aC_OUT", "defined"}}},
      {kViewNew, {{"01aS_ON", "defined"}, {"01aS_ERR", "error"}, {"01aS_STORED", "defined"}, {"01aS_DEF", "defined"},
                  {"01aC_ON", "defined"}, {"01aC_ERR", "error"}, {"01aC_OUT", "defined"}}},
  };
  // The free FIC rate is checked for every mode because it must not change with it: it counts the
  // files with the running flag, even where WORK calls them "defined".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    doc_.viewMode = c.mode;
    view_->OnUpdate(nullptr, 0, nullptr);
    QListWidget* list = view_->FigList();
    ASSERT_EQ(list->count(), 7);
    // The states are gathered by name, so the check does not depend on the order of the rows.
    std::map<std::string, std::string> states;
    for (int i = 0; i < list->count(); ++i) {
      // The fields are the name, the kind, the state and the rate, parted by tabs that the list's
      // three tab stops line up.
      const QStringList fields = list->item(i)->text().split('\t');
      ASSERT_EQ(fields.size(), 4);
      states[FromQString(fields[0])] = FromQString(fields[2]);
      EXPECT_TRUE(fields[1] == "Static" || fields[1] == "Conditional");
    }
    EXPECT_EQ(states, c.states);
    // what runs now takes its FIC rate: 2000 - 100 - 50
    EXPECT_EQ(driver::Text(view_.get(), IDC_FREE_FIC), "1850 from 2000 Bytes/s");
  }
  // a name with a per cent sign is shown as it is
  doc_.shown.GetFigFileList() = {FigFile("A%sB%n", 0, false, false, 1)};
  // If the name were used as a format string, "%s" and "%n" would be taken as directives and read
  // or write through arguments that are not there.
  view_->OnUpdate(nullptr, 0, nullptr);
  EXPECT_EQ(FromQString(view_->FigList()->item(0)->text()), "01aA%sB%n\tStatic\tdefined\t            1");
}

// A static file offers the one action that changes its running flag, even when it has an error; a
// conditional one offers neither, as its condition decides.
TEST_F(ViewTest, FigFileButtonsFollowTheSelection) {
  doc_.shown.GetFigFileList() = {FigFile("ON", 0, true, false, 1), FigFile("OFF", 0, false, false, 1),
                                 FigFile("BAD", 0, true, true, 1), FigFile("COND", 4, false, false, 1)};
  OpenView();
  QListWidget* list = view_->FigList();
  // The search text ends with the tab so that a whole name has to match and not just the start of
  // a longer one. Setting the row fires the list's selection change, which updates the buttons.
  auto select = [&](const char* name) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().startsWith(QString("01a") + name + "\t")) list->setCurrentRow(i);
  };
  struct Case {
    const char* file;
    bool activate, deactivate;
  } cases[] = {{"ON", false, true}, {"OFF", true, false}, {"BAD", false, true}, {"COND", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    select(c.file);
    EXPECT_EQ(view_->GetDlgItem(IDC_ACTIVATE_FF)->isEnabled(), c.activate);
    EXPECT_EQ(view_->GetDlgItem(IDC_DEACTIVATE_FF)->isEnabled(), c.deactivate);
  }
  // off unless the command handler is connected and no answer is awaited
  select("OFF");
  doc_.commandHandler = false;
  // The document's flags changed without a new selection, so the buttons have to be refreshed by
  // hand. "OFF" is selected because its Activate button would otherwise be on.
  view_->EnableFigFileButtons();
  EXPECT_FALSE(view_->GetDlgItem(IDC_ACTIVATE_FF)->isEnabled());
  // The handler is put back first, so that the awaited answer is the only reason left for the
  // button to be off.
  doc_.commandHandler = true;
  doc_.waiting = true;
  view_->EnableFigFileButtons();
  EXPECT_FALSE(view_->GetDlgItem(IDC_ACTIVATE_FF)->isEnabled());
}

TEST_F(ViewTest, TabsFollowTheDocument) {
  // A NEXT configuration without a name counts as absent, which is what disables its tab.
  doc_.next.SetName("");
  OpenView();
  CDisabledTabCtrl* tabs = view_->Tabs();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(FromQString(tabs->tabText(0)), "CURRENT Config");
  EXPECT_EQ(FromQString(tabs->tabText(1)), "NEXT Config");
  EXPECT_EQ(FromQString(tabs->tabText(2)), "WORK Config");
  EXPECT_TRUE(tabs->IsTabEnabled(0));
  EXPECT_FALSE(tabs->IsTabEnabled(1));
  EXPECT_TRUE(tabs->IsTabEnabled(2));
  EXPECT_EQ(tabs->currentIndex(), 0);
  doc_.next.SetName("NEWS");
  // An unknown current configuration disables the CURRENT tab, although the configuration object
  // is still there.
  doc_.currentUnknown = true;
  doc_.viewMode = kViewWork;
  view_->UpdateConfigTabs();
  EXPECT_FALSE(tabs->IsTabEnabled(0));
  EXPECT_TRUE(tabs->IsTabEnabled(1));
  EXPECT_EQ(tabs->currentIndex(), 2);
  doc_.viewMode = kViewNew;  // leaves the selection
  view_->UpdateConfigTabs();
  EXPECT_EQ(tabs->currentIndex(), 2);
  // Setting the tab from the document must post nothing; otherwise each refresh would send a mode
  // command back as if the operator had clicked.
  EXPECT_TRUE(toView_.empty());

  // the operator's tab change posts the document's command; a disabled tab posts none
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QApplication::processEvents();
  EXPECT_EQ(toView_, std::vector<int>{32772});
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  QApplication::processEvents();
  // The list still holds the one earlier command, so the click on the disabled tab added none.
  EXPECT_EQ(toView_, std::vector<int>{32772});
  EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(ViewTest, StreamHeaderClicksAreTheSortCommands) {
  FillShowcase(doc_);
  OpenView();
  CListHeaderCtrl* h = view_->StreamHeader();
  // The click is aimed 5 pixels inside the third section, "Stream Rate". It goes to the viewport
  // because that is the widget of a header view that receives the mouse.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
  QTest::mouseClick(view_->FigHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
  // the rate column's click sorts the streams by rate; the FIG header sorts nothing
  EXPECT_TRUE(view_->UnhandledCommands().empty());
  // The order is read from the document and not from the rows: the sort command rearranges the
  // configuration's stream list itself.
  std::vector<uint32_t> rates;
  for (const CStreamData& s : doc_.shown.GetStreamList()) rates.push_back(s.GetRate());
  EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
  EXPECT_EQ(rates.front(), 1u);
}

TEST_F(ViewTest, RefreshGivesTheLockBackOnEveryPath) {
  FillShowcase(doc_);
  OpenView();
  const int tabsBefore = view_->Tabs()->currentIndex();
  // something inside throws: the refresh ends, the lock is given back, the next one runs
  doc_.throwInShown = true;
  doc_.viewMode = kViewWork;
  view_->OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
  EXPECT_EQ(doc_.lockDepth, 0);
  // The tab did not move to WORK, so the refresh really was cut short, and OnUpdate kept the
  // exception to itself.
  EXPECT_EQ(view_->Tabs()->currentIndex(), tabsBefore);
  doc_.throwInShown = false;
  // This one must run to its end. If the throw had left the view marked as refreshing, the call
  // would be dropped and the tab would not reach 2.
  view_->OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
  EXPECT_EQ(doc_.lockDepth, 0);
  EXPECT_EQ(view_->Tabs()->currentIndex(), 2);
  // a refresh asked for while one runs is dropped
  int inner = 0;
  // The fake document calls this when the refresh sets its title, so the inner OnUpdate arrives
  // while the outer one is still at work.
  doc_.onTitle = [&] {
    ++inner;
    view_->OnUpdate(nullptr, 0, nullptr);
    // The depth is still 1: the dropped call took no second lock, nor did it release the outer
    // one's.
    EXPECT_EQ(doc_.lockDepth, 1);
  };
  view_->OnUpdate(nullptr, 0, nullptr);
  // A nested refresh that ran would set the title again and end up here once more, without end;
  // one call shows that it was stopped.
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(view_->DroppedRefreshes(), 1);
  EXPECT_EQ(doc_.lockDepth, 0);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
