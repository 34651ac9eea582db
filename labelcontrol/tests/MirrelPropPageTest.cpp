// The label control's property page "General" in a property sheet, driven as the operator
// drives it, and a picture of it in the build folder (mirrel_property_page.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "labelcontrol/Mirrel.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::labelcontrol {
namespace {

namespace fs = std::filesystem;
namespace driver = platform::driver;
using platform::PropertySheet;

// The hex text of n blanks: each "20" is one blank byte, so Twenties(14) after "4142" makes a
// label of 16 bytes.
std::string Twenties(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += "20";
  return s;
}

class MirrelPropPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static and outlast this function.
    static int argc = 1;
    static char name[] = "labelcontrol_widget_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }

  void SetUp() override {
    host_ = std::make_unique<QWidget>();
    control_ = CreateMirrelControl(kMirrelProgId, host_.get());
    ASSERT_NE(control_, nullptr);
  }
  // The sheet goes first because it was given a raw pointer to the page, and the page before the
  // host because it was created with a pointer to the control.
  void TearDown() override {
    sheet_.reset();
    page_.reset();
    host_.reset();
  }

  // Tests set the control's properties before calling this, since they expect the fields to show
  // the values the control has when the sheet comes up.
  void Open() {
    page_.reset(CreateMirrelPropPage(kMirrelPropPageProgId, control_));
    ASSERT_NE(page_, nullptr);
    sheet_ = std::make_unique<PropertySheet>("Mirrel Control Properties");
    sheet_->AddPage(page_.get());
    sheet_->Create();
    ASSERT_TRUE(sheet_->IsRunning());
  }
  QWidget* Page() const { return page_.get(); }
  std::string Shown(int id) const { return driver::Text(Page(), id); }
  QCheckBox* Check(int id) const { return platform::FindControlAs<QCheckBox>(Page(), id); }
  platform::ComboBox* FontCombo() const {
    return platform::FindControlAs<platform::ComboBox>(Page(), CMirrelPropPage::IDC_FONTSIZE);
  }

  // Records the texts of message boxes and gives the answers queued with Answer. Declared first,
  // it outlives the host, the page and the sheet.
  platform::ScriptedMessageService boxes_;
  std::unique_ptr<QWidget> host_;
  // Not owned here: it is created with host_ as its parent argument, and SetUp sets it anew
  // together with the host.
  CMirrelCtrl* control_ = nullptr;
  std::unique_ptr<CMirrelPropPage> page_;
  std::unique_ptr<PropertySheet> sheet_;
};

TEST_F(MirrelPropPageTest, ShowsTheControlsProperties) {
  control_->SetLabelLength(12);
  control_->SetShortLabelLength(6);
  control_->SetShowToolTip(false);
  control_->SetToolTipText("Mark it");
  control_->SetFontSize(14);
  Open();
  EXPECT_EQ(page_->Template().caption, "General");
  EXPECT_EQ(page_->TemplateId(), 200);
  EXPECT_EQ(Shown(201), "12");
  EXPECT_EQ(Shown(202), "6");
  EXPECT_TRUE(Check(203)->isChecked());
  EXPECT_EQ(Shown(204), "Mark it");
  EXPECT_FALSE(Check(205)->isChecked());
  // The list runs from 0 to 20, so an entry's index equals its font size and 14 is both.
  EXPECT_EQ(FontCombo()->GetCurSel(), 14);
  std::vector<std::string> sizes;
  for (int i = 0; i <= 20; ++i) sizes.push_back(std::to_string(i));
  EXPECT_EQ(driver::Entries(Page(), 207), sizes);
  // Filling the fields from the control must not count as a change by the operator.
  EXPECT_FALSE(page_->IsModified());
}

// OK writes back what the operator changed, and only that: an unchanged LabelLength keeps
// the label.
TEST_F(MirrelPropPageTest, WritesBackWhatChanged) {
  struct Case {
    const char* what;
    int id;
    const char* typed;  // an edit's new text; nullptr: click (check box) or choose (combo)
    int choice;
    // The whole label after OK. Only the new label length replaces "4142" with blanks, 20 of them;
    // the other rows keep it, padded to the 16 bytes of the default length.
    std::string hexAfter;
  } cases[] = {
      {"label length", 201, "20", 0, Twenties(20)},
      {"short label length", 202, "3", 0, "4142" + Twenties(14)},
      {"hex row", 203, nullptr, 0, "4142" + Twenties(14)},
      {"tool tip text", 204, "Short label: click", 0, "4142" + Twenties(14)},
      {"tool tip", 205, nullptr, 0, "4142" + Twenties(14)},
      {"font size", 207, nullptr, 12, "4142" + Twenties(14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new host and control, so a value written by one row cannot show up as a
    // change in the next.
    host_.reset();
    SetUp();
    control_->SetHexLabel("4142");
    control_->SetSelctedChars(0xC000);
    // Taken after the label and selection are set, so the later comparison sees only what the page
    // wrote.
    PropertyBag before;
    control_->Save(before);
    Open();
    // A row with text is typed. Of the rest, 207 is chosen by index, and 203 and 205 are clicked,
    // which ignores the row's choice.
    if (c.typed)
      ASSERT_TRUE(driver::Type(Page(), c.id, c.typed));
    else if (c.id == 207)
      ASSERT_TRUE(driver::Choose(Page(), c.id, c.choice));
    else
      ASSERT_TRUE(driver::Click(Page(), c.id));
    EXPECT_TRUE(page_->IsModified());
    sheet_->PressButton(platform::PSBTN_OK);
    EXPECT_FALSE(sheet_->IsRunning());
    EXPECT_TRUE(boxes_.Texts().empty());
    EXPECT_EQ(control_->GetHexLabel(), c.hexAfter);

    PropertyBag after;
    control_->Save(after);
    std::vector<std::string> changed;
    // Entries are paired by position, which relies on Save writing the same properties in the same
    // order both times.
    for (size_t i = 0; i < after.Entries().size(); ++i)
      if (after.Entries()[i].second != before.Entries()[i].second) changed.push_back(after.Entries()[i].first);
    // The last branch takes any other id as the font size, so a row for a new control needs its
    // own branch here.
    const char* property = c.id == 201   ? "LabelLength"
                           : c.id == 202 ? "ShortLabelLength"
                           : c.id == 203 ? "ShowHexcode"
                           : c.id == 204 ? "ToolTipText"
                           : c.id == 205 ? "ShowToolTip"
                                         : "FontSize";
    // Exactly one name may differ. The first row also blanks the label, so its single entry
    // expects that the saved properties do not include the label.
    EXPECT_EQ(changed, std::vector<std::string>{property});
  }
  // Checks the control of the last row, so the font size row with choice 12 has to stay at the end
  // of the table.
  EXPECT_EQ(control_->GetFontSize(), 12);
}

TEST_F(MirrelPropPageTest, NumbersAsTheDialogsReadThem) {
  // Blanks around a number are ignored, and values outside 16 bits stop at the nearest limit:
  // 99999 gives 32767, where cutting it to its low 16 bits would give -31073.
  struct Case {
    const char* typed;
    int16_t written;
  } cases[] = {{"  7 ", 7}, {"0", 0}, {"-4", -4}, {"99999", 32767}, {"-70000", -32768}, {"99999999999", 32767}};
  // One control serves all rows. From the second row on, the expected value differs from the one
  // before, so an Apply that wrote nothing would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Open();
    ASSERT_TRUE(driver::Type(Page(), 202, c.typed));
    sheet_->PressButton(platform::PSBTN_APPLYNOW);
    EXPECT_TRUE(sheet_->IsRunning());
    EXPECT_FALSE(page_->IsModified());
    // Checked before Cancel, while the sheet is still open, so the value can only come from Apply.
    EXPECT_EQ(control_->GetShortLabelLength(), c.written);
    sheet_->PressButton(platform::PSBTN_CANCEL);
  }
}

TEST_F(MirrelPropPageTest, TextThatIsNoNumberKeepsThePage) {
  Open();
  ASSERT_TRUE(driver::Type(Page(), 201, "sixteen"));
  // The answer has to be queued before OK is pressed, because the message comes up during the
  // press.
  boxes_.Answer(platform::IDOK);
  sheet_->PressButton(platform::PSBTN_OK);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Please enter an integer."});
  EXPECT_TRUE(sheet_->IsRunning());
  EXPECT_EQ(control_->GetLabelLength(), 16);
  // Asks the sheet, not the application, for its focus widget: this also works when the window is
  // not active.
  EXPECT_EQ(sheet_->focusWidget(), platform::FindControl(Page(), 201));
}

TEST_F(MirrelPropPageTest, AFontSizeBeyondTheListStays) {
  control_->SetFontSize(24);
  Open();
  // 24 is not in the list of 0 to 20, so nothing is selected. OK must not write that -1 back as a
  // font size.
  EXPECT_EQ(FontCombo()->GetCurSel(), -1);
  // A change in another field makes OK write something, which the new LabelLength of 8 confirms.
  ASSERT_TRUE(driver::Type(Page(), 201, "8"));
  sheet_->PressButton(platform::PSBTN_OK);
  EXPECT_EQ(control_->GetFontSize(), 24);
  EXPECT_EQ(control_->GetLabelLength(), 8);
}

TEST_F(MirrelPropPageTest, CancelWritesNothing) {
  // One typed and one clicked change are left pending. The expected 16 and the shown hex row are
  // the values the control started with.
  Open();
  ASSERT_TRUE(driver::Type(Page(), 201, "4"));
  ASSERT_TRUE(driver::Click(Page(), 203));
  sheet_->PressButton(platform::PSBTN_CANCEL);
  EXPECT_FALSE(sheet_->IsRunning());
  EXPECT_EQ(control_->GetLabelLength(), 16);
  EXPECT_TRUE(control_->GetShowHexcode());
}

// Every control with its label, each text whole, and the picture.
TEST_F(MirrelPropPageTest, EveryControlShowsWithItsLabel) {
  Open();
  // Brings the sheet to its proper size before the page rectangle is taken and positions are
  // compared with it.
  sheet_->adjustSize();
  const QRect pageRect = Page()->rect();
  struct Control {
    int id;
    const char* kind;
  } controls[] = {{201, "QLineEdit"}, {202, "QLineEdit"}, {203, "QCheckBox"},
                  {204, "QLineEdit"}, {205, "QCheckBox"}, {207, "QComboBox"}};
  for (const Control& c : controls) {
    SCOPED_TRACE(c.id);
    QWidget* w = platform::FindControl(Page(), c.id);
    ASSERT_NE(w, nullptr);
    // inherits also accepts subclasses, so the platform::ComboBox of 207 passes as a QComboBox.
    EXPECT_TRUE(w->inherits(c.kind));
    EXPECT_TRUE(w->isVisible());
    // A widget's geometry is in its parent's coordinates and pageRect is in the page's own, so the
    // two compare directly for children of the page.
    EXPECT_TRUE(pageRect.contains(w->geometry()));
  }
  EXPECT_EQ(Check(203)->text(), "Show Hex String");
  EXPECT_EQ(Check(205)->text(), "Show ToolTip");
  for (QCheckBox* box : {Check(203), Check(205)}) EXPECT_LE(box->sizeHint().width(), box->width());
  std::vector<std::string> labels;
  // The search includes nested widgets, so an additional label anywhere in the page, or a
  // different order, breaks the comparison of the texts below.
  for (QLabel* label : Page()->findChildren<QLabel*>()) {
    labels.push_back(FromQString(label->text()));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << labels.back();
    EXPECT_LE(label->fontMetrics().height(), label->height()) << labels.back();
    EXPECT_TRUE(pageRect.contains(label->geometry()));
    // a label ends before the control beside it begins
    for (int id : {201, 202, 204, 207})
      EXPECT_FALSE(label->geometry().intersects(platform::FindControl(Page(), id)->geometry())) << labels.back();
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"LabelLength:", "ShortLabelLength:", "ToolTip Text:", "Font Size:"}));
  // the whole default tool-tip text is there, and the combo box is wide enough for "20"
  EXPECT_EQ(Shown(204), kDefaultToolTipText);
  EXPECT_LE(FontCombo()->fontMetrics().horizontalAdvance("20") + 24, FontCombo()->width());

  // Without this variable the test fails here, after the layout checks have run.
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QPixmap picture = sheet_->grab();
  EXPECT_FALSE(picture.isNull());
  const fs::path file = fs::path(build) / "mirrel_property_page.png";
  EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
}

}  // namespace
}  // namespace vyd::labelcontrol
