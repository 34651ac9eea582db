// The FIG 2 dialogs as real windows of the view on the offscreen platform, driven by the
// dialog kit's driver: labels edited on the extended label page and coded by OK (the
// records checked against golden hex and read back by their decoders, the reopened dialog
// compared field by field), refused OKs that keep the stored records, the show-only
// dialogs of 2/1, 2/4 and 2/5, and a picture of each dialog. The FIG browser and FIG list
// are not part of these tests: the view's close message, which destroys the window after
// OK and Cancel, stands for the view's side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "common/Hex.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/ExtEnsembleRegionXpadCoders.h"
#include "figencoding/model/coders/ExtLabelCoders.h"
#include "figencoding/ui/ExtLabelPage.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/LabelRichEdit.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/ExtComponentLabelDlg.h"
#include "figencoding/ui/dialogs/ExtEnsembleLabelDlg.h"
#include "figencoding/ui/dialogs/ExtLabelDialogs.h"
#include "figencoding/ui/dialogs/ExtRegionLabelDlg.h"
#include "figencoding/ui/dialogs/ExtServiceLabelDlg.h"
#include "figencoding/ui/dialogs/ExtXpadLabelDlg.h"
#include "figencoding/ui/tests/FakeNeloDocument.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::figencoding::testing {
namespace {

namespace driver = platform::driver;

// Expected records are written as header digits plus this hex of the readable text, which fits
// labels coded one byte per character. The UCS-2 expectations spell out their two-byte characters
// as digits instead.
std::string HexOf(const std::string& text) { return ToHex(text.data(), text.size(), false); }

// Copies the record texts, so a result taken before a click stays comparable after the list's
// items were replaced. A null list gives an empty vector, which lets a test ask for the records of
// a key before anything has been coded.
std::vector<std::string> Texts(const CFigList* list) {
  std::vector<std::string> texts;
  for (CFigItem* item = list ? list->GetFirstItem() : nullptr; item; item = item->GetNext()) texts.push_back(item->Text());
  return texts;
}

// Builds a label for the tests that call a coder directly to prepare stored records, without going
// through the label page.
CExtLabel Utf8Label(const std::string& text) {
  CExtLabel label(kExtLabelCapacity);
  label.SetEncoding(false);
  label.SetText(text);
  return label;
}

// Members are destroyed in reverse order of declaration, and the view keeps a pointer to the
// document, so doc_ must stay declared before view_. Each test gets a fresh document, message
// script and view; only the application and the dialog registration are shared by the suite.
class ExtLabelDialogsTest : public ::testing::Test {
 protected:
  // The application must exist before the first widget is created, and the dialogs must be
  // registered before a view is asked for them by key.
  static void SetUpTestSuite() {
    EnsureApplication();
    RegisterExtLabelDialogs();
  }
  void SetUp() override { view_ = std::make_unique<CNeloView>(&doc_); }
  // Some tests end with a window still open, for example after a refused OK, so the windows are
  // closed while view and document still exist.
  void TearDown() override {
    view_->CloseAllDialogs();
    view_.reset();
  }
  // The pointer belongs to the view's dialog object, not to its window. Tests keep it across OK or
  // Cancel, see HasWindow() turn false, and use the same pointer again after the next
  // OpenStoredFig.
  CFigDialog* Dialog(int key) { return view_->FigDialog(key); }
  // Looks in the ensemble library first and falls back to the service library, so a test needs
  // just the FIG key (type times 100 plus extension, 203 for FIG 2/3). The result is null if
  // neither library has the list.
  CFigList* List(int key) {
    CFigList* list = doc_.GetEnsembleLibrary()->FindList(key);
    return list ? list : doc_.GetServiceLibrary()->FindList(key);
  }
  // Clicks "Edit" of the dialog; the page gets the keys typed into its text, then OK.
  bool EditOnPage(QWidget* dialog, const std::string& keys, bool* comboEnabled = nullptr) {
    // Stays false when no property sheet came up or the keys were not accepted, which makes the
    // helper report failure.
    bool typed = false;
    // The click on "Edit" blocks inside the sheet's modal loop, so the work on the page has to be
    // queued beforehand and runs from within that loop. The captured references stay valid because
    // the click returns after the sheet has closed.
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<platform::PropertySheet*>(QApplication::activeModalWidget());
      if (!sheet) return;
      QWidget* page = sheet->GetPage(0);
      if (comboEnabled) *comboEnabled = platform::FindControl(page, IDC_EXT_LABEL_CODING)->isEnabled();
      // Moves the caret behind the existing text, so typed keys append: "Nordbayern" with the keys
      // " 1" becomes "Nordbayern 1", and backspaces delete from the end.
      if (auto* rich = platform::FindControlAs<CLabelRichEdit>(page, IDC_EXT_LABEL_TEXT)) rich->SetSel(-1, -1);
      typed = driver::TypeKeys(page, IDC_EXT_LABEL_TEXT, keys);
      // Pressed even when typing failed, because otherwise the modal loop would keep running and
      // the test would hang instead of failing.
      sheet->PressButton(platform::PSBTN_OK);
    });
    // The order of the operands matters: typed is set by the timer while Click is running, so it
    // may be read only afterwards.
    return driver::Click(dialog, IDC_EXT_EDIT_BUTTON) && typed;
  }
  static constexpr int IDC_EXT_EDIT_BUTTON = 1470;

  FakeNeloDocument doc_;
  platform::ScriptedMessageService boxes_;
  std::unique_ptr<CNeloView> view_;
};

// ---- FIG 2/0 ---------------------------------------------------------------------------

TEST_F(ExtLabelDialogsTest, EnsembleLabelIsEditedOnThePageAndCodedPerSegment) {
  doc_.extLabelCoding = 0;  // UTF-8, the page's combo disabled
  view_->OpenNewFigDialog(200);
  CFigDialog* dialog = Dialog(200);
  ASSERT_TRUE(dialog && dialog->HasWindow());
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Nelo: Extended Ensemble Label [2/0]");
  // a new label is another ensemble's: the ensemble combo is shown
  EXPECT_TRUE(platform::FindControlAs<QCheckBox>(dialog, 1473)->isChecked());
  EXPECT_TRUE(platform::FindControl(dialog, 1316)->isVisible());
  EXPECT_TRUE(platform::FindControl(dialog, 1460)->isVisible());

  // Starts as true so that the expectation of false below also proves that the page was reached
  // and the value written.
  bool comboEnabled = true;
  // Twenty one-byte characters are more than the 16 bytes of text that one record carries, so this
  // label has to be split into 16 and 4.
  ASSERT_TRUE(EditOnPage(dialog, "ABCDEFGHIJKLMNOPQRST", &comboEnabled));
  EXPECT_FALSE(comboEnabled);
  EXPECT_EQ(driver::Text(dialog, 1469), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(driver::Text(dialog, 1480), "UTF-8");
  ASSERT_TRUE(driver::ChooseText(dialog, 1471, "E"));
  ASSERT_TRUE(driver::Type(dialog, 1472, "123"));
  SavePicture(dialog, "nelo_ext_ensemble_label_dlg");
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_FALSE(dialog->HasWindow());  // the view's answer to 1049

  const std::vector<std::string> figs = Texts(List(200));
  ASSERT_EQ(figs.size(), 2u);
  // Worked through: 56 is type 2 with length 22, which is 6 header bytes plus 16 of text. In 08
  // the high digit is segment 0 and the 8 marks the other ensemble; e123 is country E with
  // reference 123. The 1 in the next byte is the number of segments minus one.
  EXPECT_EQ(figs[0], "5608e123100000" + HexOf("ABCDEFGHIJKLMNOP"));
  // The same header for segment 1, hence 18 instead of 08, and 4a for length 10, being 6 bytes
  // plus the 4 remaining characters.
  EXPECT_EQ(figs[1], "4a18e123100000" + HexOf("QRST"));

  // reopened on the stored record: the dialog shows what its decoder reads
  CExtEnsembleLabelValues decoded;
  // Decoding works without a document, so the expected values come from the record and its list,
  // independently of the dialog.
  ASSERT_EQ(CExtEnsembleLabelCoder(nullptr).Decode(List(200)->GetFirstItem(), decoded), 0);
  view_->OpenStoredFig(List(200), List(200)->GetFirstItem());
  ASSERT_TRUE(dialog->HasWindow());
  EXPECT_EQ(driver::Text(dialog, 1469), decoded.m_label.GetText());
  EXPECT_EQ(driver::Text(dialog, 1480), decoded.m_label.IsUcs2() ? "UCS-2" : "UTF-8");
  // The decoded id starts with the country digit, which the dialog shows in a control of its own:
  // "e123" is split into "E" and "123".
  EXPECT_EQ(driver::Text(dialog, 1472), decoded.m_strEnsembleId.substr(1));
  EXPECT_EQ(driver::Text(dialog, 1471), "E");
  EXPECT_EQ(platform::FindControlAs<QCheckBox>(dialog, 1473)->isChecked(), decoded.m_bOtherEnsemble != 0);

  // re-coded as one segment: both old records go
  doc_.extLabelCoding = 2;
  // Twenty backspaces, one for each character of the label, leave it empty. The empty text is
  // accepted by the page and is the starting point of the next edit.
  ASSERT_TRUE(EditOnPage(dialog, std::string(16, '\b') + "\b\b\b\b"));
  EXPECT_EQ(driver::Text(dialog, 1469), "");
  ASSERT_TRUE(EditOnPage(dialog, "Bayern"));
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  // Comparing the whole list shows that the second segment of the longer label did not stay
  // behind. Length 12 (4c) is 6 header bytes plus "Bayern", and the count digit is 0 for a single
  // segment.
  EXPECT_EQ(Texts(List(200)), (std::vector<std::string>{"4c08e123000000" + HexOf("Bayern")}));
}

TEST_F(ExtLabelDialogsTest, RefusedOkKeepsTheStoredLabelAndTheWindow) {
  CExtEnsembleLabelValues v;
  // Twenty characters give two records, so the comparisons below would also notice if just one
  // segment were dropped or rewritten.
  v.m_label = Utf8Label(std::string(20, 'a'));
  v.m_strCountryCombo = "1";
  v.m_strEnsembleRef = "234";
  ASSERT_NE(CExtEnsembleLabelCoder(&doc_).Encode(v), nullptr);
  const std::vector<std::string> before = Texts(List(200));
  view_->OpenStoredFig(List(200), List(200)->GetFirstItem());
  CFigDialog* dialog = Dialog(200);
  ASSERT_TRUE(dialog->HasWindow());
  // an own ensemble's label: only country and reference
  EXPECT_FALSE(platform::FindControl(dialog, 1316)->isVisible());
  // A valid change of the label comes first, so that a partly executed OK would show up in the
  // records; the refusal itself is caused by the reference typed next.
  ASSERT_TRUE(EditOnPage(dialog, "b"));
  ASSERT_TRUE(driver::Type(dialog, 1472, "xyz"));
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  // Exactly one box: the first illegal value stops the OK, and no second message follows.
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0], "Value 'EId: Ensemble Reference' contains illegal characters !");
  EXPECT_TRUE(dialog->HasWindow());
  EXPECT_EQ(Texts(List(200)), before);
  // Cancel codes nothing either
  ASSERT_TRUE(driver::Click(dialog, platform::IDCANCEL));
  EXPECT_FALSE(dialog->HasWindow());
  EXPECT_EQ(Texts(List(200)), before);
}

TEST_F(ExtLabelDialogsTest, CancellingThePageLeavesTheDialogsLabel) {
  view_->OpenNewFigDialog(200);
  CFigDialog* dialog = Dialog(200);
  ASSERT_TRUE(EditOnPage(dialog, "Antenne"));
  ASSERT_EQ(driver::Text(dialog, 1469), "Antenne");
  bool typed = false;
  // EditOnPage always leaves the page with OK, so this test queues its own steps in order to end
  // with Cancel.
  QTimer::singleShot(0, [&] {
    auto* sheet = dynamic_cast<platform::PropertySheet*>(QApplication::activeModalWidget());
    if (!sheet) return;
    // Both the text and the coding are changed, and typed becomes true only if both driver calls
    // succeed. Without that check the test would pass even if nothing had been altered before
    // Cancel.
    typed = driver::TypeKeys(sheet->GetPage(0), IDC_EXT_LABEL_TEXT, "XYZ") &&
            driver::Choose(sheet->GetPage(0), IDC_EXT_LABEL_CODING, 1);
    sheet->PressButton(platform::PSBTN_CANCEL);
  });
  ASSERT_TRUE(driver::Click(dialog, 1470));
  EXPECT_TRUE(typed);
  EXPECT_EQ(driver::Text(dialog, 1469), "Antenne");
  EXPECT_EQ(driver::Text(dialog, 1480), "UTF-8");
  // The controls could show the old text while the label behind them had changed, so the member
  // that holds the dialog's label is checked as well.
  EXPECT_EQ(static_cast<CExtEnsembleLabelDlg*>(dialog)->m_label.GetText(), "Antenne");
}

// ---- FIG 2/3 ---------------------------------------------------------------------------

TEST_F(ExtLabelDialogsTest, RegionLabelLoadsTheStoredLabelOfAChosenRegion) {
  // These entries fill the region list of the dialog. They are separate from the stored FIG
  // records, and just region 5 gets a record below.
  doc_.GetDataLists()->RegionLabels().SetEntry(0, 5, "Nordbayern", 0);
  doc_.GetDataLists()->RegionLabels().SetEntry(0, 7, "Suedbayern", 0);
  CExtRegionLabelValues v;
  v.m_label = Utf8Label("Nordbayern");
  v.m_strRegionLower = "05";
  ASSERT_NE(CExtRegionLabelCoder(&doc_).Encode(v), nullptr);
  // Length 15 (4f) is 5 header bytes plus 10 characters. The header is one byte shorter than in
  // FIG 2/0 because the region id 05 takes one byte where the ensemble id takes two.
  ASSERT_EQ(Texts(List(203)), (std::vector<std::string>{"4f0305000000" + HexOf("Nordbayern")}));

  view_->OpenNewFigDialog(203);
  CFigDialog* dialog = Dialog(203);
  ASSERT_TRUE(dialog->HasWindow());
  EXPECT_EQ(driver::Text(dialog, 1469), "");
  const std::vector<std::string> lines = driver::Entries(dialog, 1477);
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(driver::Choose(dialog, 1477, 1));  // 00/05: its stored label
  EXPECT_EQ(driver::Text(dialog, 1469), "Nordbayern");
  EXPECT_EQ(driver::Text(dialog, 1475), "05");
  ASSERT_TRUE(driver::Choose(dialog, 1477, 2));  // 00/07: none stored, the label stays
  // Region 7 has the name "Suedbayern" in the data lists, yet the text does not change: the label
  // is taken from a stored record and not from the region's name.
  EXPECT_EQ(driver::Text(dialog, 1469), "Nordbayern");
  EXPECT_EQ(driver::Text(dialog, 1475), "07");
  // Back to region 5, so that OK replaces the existing record of that region instead of adding one
  // for region 7.
  ASSERT_TRUE(driver::Choose(dialog, 1477, 1));

  // UCS-2 forced by the setting: the page converts, OK codes bit 7 of the coding byte
  doc_.extLabelCoding = 1;
  // The label grows to 12 characters, which are 24 bytes in UCS-2. It therefore needs two segments
  // of 16 and 8 bytes, although it would fit into one as UTF-8.
  ASSERT_TRUE(EditOnPage(dialog, " 1"));
  EXPECT_EQ(driver::Text(dialog, 1480), "UCS-2");
  SavePicture(dialog, "nelo_ext_region_label_dlg");
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  EXPECT_FALSE(dialog->HasWindow());
  const std::vector<std::string> figs = Texts(List(203));
  ASSERT_EQ(figs.size(), 2u);
  // The coding byte 90 combines 80 for UCS-2 with 10 for two segments. The 16 bytes of text hold
  // the eight characters "Nordbaye", so the split falls between whole characters; "rn 1" follows
  // in the second record.
  EXPECT_EQ(figs[0], "550305900000" "004e006f007200640062006100790065");
  EXPECT_EQ(figs[1], "4d1305900000" "0072006e00200031");
  CExtRegionLabelValues back;
  // The last record is decoded on purpose: although it carries just "rn 1", the decoder must
  // return the complete label, so it has to collect the other segment from the list.
  ASSERT_EQ(CExtRegionLabelCoder(nullptr).Decode(List(203)->GetLastItem(), back), 0);
  EXPECT_TRUE(back.m_label.IsUcs2());
  EXPECT_EQ(back.m_label.GetText(), "Nordbayern 1");
  view_->OpenStoredFig(List(203), List(203)->GetFirstItem());
  EXPECT_EQ(driver::Text(dialog, 1480), "UCS-2");
  EXPECT_EQ(driver::Text(dialog, 1469), "Nordbayern 1");
  EXPECT_EQ(driver::Text(dialog, 1475), "05");

  // region "40" is refused and the records stay
  ASSERT_TRUE(driver::Type(dialog, 1475, "40"));
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0], "Value 'Region Id' is too high !");
  EXPECT_TRUE(dialog->HasWindow());
  // Compared with both segments coded before, since a refused OK must not remove the old records
  // ahead of its checks.
  EXPECT_EQ(Texts(List(203)), figs);
}

// ---- FIG 2/6 ---------------------------------------------------------------------------

TEST_F(ExtLabelDialogsTest, XpadLabelOfAComponent) {
  // The component line "1234/1" needs the service and its component in the data lists before the
  // dialog is opened, because the combo is filled from them.
  doc_.GetDataLists()->ConfServices().SetLabel(0x1234, 0, "Radio Eins", 0);
  doc_.GetDataLists()->ConfComponents().SetEntry(0x1234, 0, 1, "Radio Eins Text", 0);
  view_->OpenNewFigDialog(206);
  CFigDialog* dialog = Dialog(206);
  ASSERT_TRUE(dialog->HasWindow());
  EXPECT_FALSE(platform::FindControl(dialog, 1355)->isVisible());
  EXPECT_TRUE(platform::FindControl(dialog, 1307)->isEnabled());
  const std::vector<std::string> types = driver::Entries(dialog, 1464);
  // Twenty-six entries, so the indices follow from the groups: 0 is the dynamic label, 1 to 8 the
  // next group, 9 and 10 the two MOT entries, and 25 the last of the final fifteen.
  ASSERT_EQ(types.size(), 1u + 8u + 2u + 15u);
  EXPECT_EQ(types[0], "Dynamic Label");
  EXPECT_EQ(types[9], "MOT");
  EXPECT_EQ(types[10], "MOT (CA)");
  EXPECT_EQ(types[25], "App. type 30");

  // without a component the SId is 0000: country id 0 is refused
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0], "Value 'Country Id' is too low !");
  EXPECT_TRUE(Texts(List(206)).empty());

  ASSERT_TRUE(driver::Choose(dialog, 1317, 1));  // 1234/1
  // The service id 1234 is split into country digit 1 and reference "234".
  EXPECT_EQ(driver::Text(dialog, 1273), "234");
  ASSERT_TRUE(driver::ChooseText(dialog, 1464, "Dynamic Label"));
  ASSERT_TRUE(EditOnPage(dialog, "Hello"));
  SavePicture(dialog, "nelo_ext_xpad_label_dlg");
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  EXPECT_FALSE(dialog->HasWindow());
  // Length 13 (4d) is 8 header bytes plus "Hello". After the extension byte 06 come component 01,
  // service 1234, the type byte 02 for the dynamic label, the coding byte and two flag bytes.
  ASSERT_EQ(Texts(List(206)), (std::vector<std::string>{"4d0601123402000000" + HexOf("Hello")}));

  // reopened: the decoder's values in the controls; OK codes the same record again
  CExtXpadLabelValues decoded;
  ASSERT_EQ(CExtXpadLabelCoder(nullptr).Decode(List(206)->GetFirstItem(), decoded), 0);
  view_->OpenStoredFig(List(206), List(206)->GetFirstItem());
  ASSERT_TRUE(dialog->HasWindow());
  EXPECT_EQ(driver::Text(dialog, 1469), decoded.m_label.GetText());
  EXPECT_EQ(driver::Text(dialog, 1464), "Dynamic Label");
  EXPECT_EQ(driver::Text(dialog, 1273), decoded.m_strServiceRef);
  EXPECT_EQ(driver::Text(dialog, 1272).substr(0, 1), "1");
  EXPECT_FALSE(platform::FindControlAs<QCheckBox>(dialog, 1307)->isChecked());
  ASSERT_TRUE(driver::Choose(dialog, 1317, 1));
  ASSERT_TRUE(driver::ChooseText(dialog, 1464, "MOT"));
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  // The type byte changes from 02 to 0c and the list still has one record, so coding another type
  // for the reopened record replaces it.
  EXPECT_EQ(Texts(List(206)), (std::vector<std::string>{"4d060112340c000000" + HexOf("Hello")}));

  // in show mode OK ("Close") codes nothing
  doc_.workMode = kWorkModeShow;
  view_->OpenStoredFig(List(206), List(206)->GetFirstItem());
  EXPECT_EQ(driver::Text(dialog, platform::IDOK), "Close");
  // The controls are set to values that would code 02 instead of 0c, so a record written in show
  // mode would be noticed.
  ASSERT_TRUE(driver::Choose(dialog, 1317, 1));
  ASSERT_TRUE(driver::ChooseText(dialog, 1464, "Dynamic Label"));
  ASSERT_TRUE(driver::Click(dialog, platform::IDOK));
  EXPECT_FALSE(dialog->HasWindow());
  EXPECT_EQ(Texts(List(206)), (std::vector<std::string>{"4d060112340c000000" + HexOf("Hello")}));
}

// ---- the show-only dialogs ---------------------------------------------------------------

CFigItem* Store(CFigList* list, const std::string& text) {
  auto* item = new CFigItem;
  item->SetText(text.c_str());
  list->AddItem(item);
  return item;
}

TEST_F(ExtLabelDialogsTest, ServiceLabelSegmentIsShownOnly) {
  doc_.GetDataLists()->ConfServices().SetLabel(0xc001, 0, "Segment", 0);
  CFigList* list = List(201);
  // A label of three segments: the high digits of 01, 11 and 21 number them 0 to 2, and the 2 in
  // the byte 20 is the count minus one. The flag bytes 8000, 0000 and 4000 differ, so the test can
  // tell which record is displayed.
  Store(list, "5601c001208000" + HexOf("Segment 1 Segmen"));
  Store(list, "5611c001200000" + HexOf("t 2 Segment 3 Se"));
  CFigItem* last = Store(list, "4821c00120400041" "42");
  CExtServiceLabelValues decoded;
  ASSERT_EQ(CExtServiceLabelCoder(nullptr).Decode(last, decoded), 0);
  const std::vector<std::string> before = Texts(list);

  view_->OpenStoredFig(list, last);
  CFigDialog* dialog = Dialog(201);
  ASSERT_TRUE(dialog->HasWindow());
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Nelo: Extended Programme Service Label [2/1]");
  // Both numbers are shown counted from one: segment index 2 and count digit 2 each become "3".
  EXPECT_EQ(driver::Text(dialog, 1001), "3");
  EXPECT_EQ(driver::Text(dialog, 1002), "3");
  EXPECT_EQ(driver::Entries(dialog, 1316), (std::vector<std::string>{"UTF-8"}));
  // The flag bytes 4000 belong to the last segment, which shows that the dialog displays the
  // opened record and not the first one of the list.
  EXPECT_EQ(driver::Text(dialog, 1003), "4000");
  EXPECT_EQ(driver::Text(dialog, 1004), decoded.m_strSegmentHex);
  EXPECT_EQ(driver::Text(dialog, 1014), "1");  // the service lookup writes the reference "%x"
  EXPECT_EQ(driver::Text(dialog, 1018).substr(0, 1), "C");
  EXPECT_FALSE(platform::FindControlAs<QCheckBox>(dialog, 1021)->isChecked());
  EXPECT_FALSE(platform::FindControl(dialog, platform::IDOK)->isEnabled());
  SavePicture(dialog, "nelo_ext_service_label_dlg");
  // Enter codes nothing
  driver::PressKey(dialog, 1014, Qt::Key_Return);
  EXPECT_EQ(Texts(list), before);
  ASSERT_TRUE(driver::Click(dialog, platform::IDCANCEL));
  EXPECT_FALSE(dialog->HasWindow());
}

TEST_F(ExtLabelDialogsTest, DataServiceLabelShowsEccCountryAndReference) {
  CFigList* list = List(205);
  // A data service has a four-byte id: e1 is the ECC, the next digit c the country, and 12345 the
  // reference. With 1 extension byte, 1 coding byte and 2 flag bytes this makes 8, plus 2 of text,
  // which is the length 10 in 4a.
  CFigItem* item = Store(list, "4a05e1c12345000000" "4142");
  view_->OpenStoredFig(list, item);
  CFigDialog* dialog = Dialog(205);
  ASSERT_TRUE(dialog->HasWindow());
  EXPECT_EQ(driver::Text(dialog, 1306).substr(0, 2), "E1");
  EXPECT_EQ(driver::Text(dialog, 1272).substr(0, 1), "C");
  EXPECT_EQ(driver::Text(dialog, 1273), "12345");
  EXPECT_EQ(driver::Text(dialog, 1004), "4142");
  EXPECT_EQ(driver::Text(dialog, 1001), "1");
  EXPECT_FALSE(platform::FindControl(dialog, platform::IDOK)->isEnabled());
  SavePicture(dialog, "nelo_ext_data_service_label_dlg");
  ASSERT_TRUE(driver::Click(dialog, platform::IDCANCEL));

  // a record without an SId while an audio service is current
  CServiceEntry* audio = doc_.GetEnsembleData()->GetServiceList()->Add(0x1234, 0, "Radio Eins");
  doc_.currentService = audio;
  // Length 1 leaves room for the extension byte alone. Without an id in the record the dialog
  // turns to the current service, and an audio service does not fit this FIG.
  CFigItem* empty = Store(list, "4105");
  view_->OpenStoredFig(list, empty);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0], "Service 'Radio Eins' is a Audio Service which can not be handled by this FIG !");
  // The message is a notice and no refusal to open: the window is there, with the reference left
  // empty.
  EXPECT_TRUE(dialog->HasWindow());
  EXPECT_EQ(driver::Text(dialog, 1273), "");
}

TEST_F(ExtLabelDialogsTest, ComponentLabelOfAnotherEnsemblesDataService) {
  CFigList* list = List(204);
  // OE, segment 0 of 1; data service (first digit of byte 2 "8"), SCIdS a
  CFigItem* item = Store(list, "4a0c8ae1c12345000000" "4142");
  CExtComponentLabelValues decoded;
  ASSERT_EQ(CExtComponentLabelCoder(nullptr).Decode(item, decoded), 0);
  view_->OpenStoredFig(list, item);
  CFigDialog* dialog = Dialog(204);
  ASSERT_TRUE(dialog->HasWindow());
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Nelo: Service Component Label [2/4]");
  EXPECT_TRUE(platform::FindControlAs<QCheckBox>(dialog, 1355)->isChecked());
  auto* free = platform::FindControlAs<QCheckBox>(dialog, 1397);
  EXPECT_TRUE(free->isVisible());
  EXPECT_FALSE(free->isChecked());
  EXPECT_TRUE(platform::FindControlAs<QCheckBox>(dialog, 1307)->isChecked());
  // The two service combos exclude each other: 1308 is shown for the four-byte id of a data
  // service, and 1309 for the two-byte id of the own record further down.
  EXPECT_TRUE(platform::FindControl(dialog, 1308)->isVisible());
  EXPECT_FALSE(platform::FindControl(dialog, 1309)->isVisible());
  EXPECT_EQ(driver::Text(dialog, 1273), decoded.m_strServiceRef);
  EXPECT_EQ(driver::Text(dialog, 1004), decoded.m_strSegmentHex);
  EXPECT_EQ(driver::Text(dialog, 1003), "0000");
  EXPECT_FALSE(platform::FindControl(dialog, platform::IDOK)->isEnabled());
  EXPECT_FALSE(platform::FindControl(dialog, 1317)->isEnabled());
  SavePicture(dialog, "nelo_ext_component_label_dlg");
  ASSERT_TRUE(driver::Click(dialog, platform::IDCANCEL));

  // an own record of SCIdS a of service 1234 selects its component line
  doc_.GetDataLists()->ConfComponents().SetEntry(0x1234, 0, 0x3, "Other", 0);
  doc_.GetDataLists()->ConfComponents().SetEntry(0x1234, 0, 0xa, "Text", 0);
  // The first digit of 0a is 0 where the record above had 8, so the id that follows has two bytes,
  // 1234, and a is again the component.
  CFigItem* own = Store(list, "49040a123400000041");
  view_->OpenStoredFig(list, own);
  ASSERT_TRUE(dialog->HasWindow());
  EXPECT_FALSE(platform::FindControlAs<QCheckBox>(dialog, 1355)->isChecked());
  EXPECT_FALSE(platform::FindControl(dialog, 1397)->isVisible());
  EXPECT_EQ(driver::Text(dialog, 1317).substr(0, 6), "1234/a");
  EXPECT_TRUE(platform::FindControl(dialog, 1309)->isVisible());
}

// The dialogs that only show a stored record: where OK would code (the SP installation's
// coding mode) it is disabled and Cancel closes; in every other mode the OK button is the
// way out and closes the window without touching the record.
TEST_F(ExtLabelDialogsTest, ShowOnlyDialogsCanAlwaysBeClosed) {
  doc_.GetDataLists()->ConfServices().SetLabel(0xc001, 0, "Segment", 0);
  const struct Record {
    int key;
    const char* fig;
    const char* picture;
  } records[] = {
      {201, "4821c00120400041" "42", "nelo_ext_service_label_dlg_show"},
      {204, "4a0c8ae1c12345000000" "4142", "nelo_ext_component_label_dlg_show"},
      {205, "4a05e1c12345000000" "4142", "nelo_ext_data_service_label_dlg_show"},
  };
  // Expected state of the two buttons per mode. OK is disabled in the first row alone, which is
  // also the one row where Cancel is shown, so every row leaves exactly one way out. The server
  // row differs from the show rows in keeping the text "OK".
  const struct Mode {
    int work;
    int provider;
    const char* name;
    bool okEnabled;
    const char* okText;
    bool cancelShown;
  } modes[] = {
      {kWorkModeCoding, kProviderModeSp, "coding SP", false, "OK", true},
      {kWorkModeShow, kProviderModeSp, "show SP", true, "Close", false},
      {kWorkModeCoding, kProviderModeEp, "coding EP", true, "Close", false},
      {kWorkModeShow, kProviderModeEp, "show EP", true, "Close", false},
      {kWorkModeServer, kProviderModeSp, "server", true, "OK", false},
  };
  for (const Record& r : records) {
    CFigList* list = List(r.key);
    // Stored once per dialog and opened again in each mode, so a change made in one mode would
    // also be seen in the modes after it.
    CFigItem* item = Store(list, r.fig);
    const std::vector<std::string> before = Texts(list);
    for (const Mode& m : modes) {
      // The loop runs 15 combinations through the same lines; the trace names the key and the mode
      // in a failure.
      SCOPED_TRACE(std::to_string(r.key) + " " + m.name);
      doc_.workMode = m.work;
      doc_.providerMode = m.provider;
      // The modes are set before the opening, because the dialog's buttons are expected to reflect
      // them as soon as its window exists.
      view_->OpenStoredFig(list, item);
      CFigDialog* dialog = Dialog(r.key);
      ASSERT_TRUE(dialog->HasWindow());
      QWidget* ok = platform::FindControl(dialog, platform::IDOK);
      EXPECT_EQ(ok->isEnabled(), m.okEnabled);
      EXPECT_EQ(driver::Text(dialog, platform::IDOK), m.okText);
      EXPECT_EQ(platform::FindControl(dialog, platform::IDCANCEL)->isVisible(), m.cancelShown);
      // One picture per dialog is enough here, since the coding mode is already pictured by the
      // tests above.
      if (m.work == kWorkModeShow && m.provider == kProviderModeSp) SavePicture(dialog, r.picture);
      // Clicks whichever button the row declares as the way out. The window must be gone
      // afterwards, so the next mode starts with a newly opened one.
      ASSERT_TRUE(driver::Click(dialog, m.okEnabled ? platform::IDOK : platform::IDCANCEL));
      EXPECT_FALSE(dialog->HasWindow());
      EXPECT_EQ(Texts(list), before);
    }
  }
  // Checked once at the end, as the boxes collect the messages of all openings and closings.
  EXPECT_TRUE(boxes_.Texts().empty());
}

}  // namespace
}  // namespace vyd::figencoding::testing
