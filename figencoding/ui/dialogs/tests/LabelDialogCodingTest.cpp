// What the FIG 1 label dialogs code: every FIG a dialog stores is read back by the codec
// library and compared field by field with what the operator entered (FIG 1/6, which the
// codec does not decode, against its golden text); the refusals, after which the dialog
// stays open with its input; and what the view does after OK.
#include <QApplication>

#include "figencoding/model/RegionLabelList.h"
#include "figencoding/model/ServiceLabelList.h"
#include "figencoding/model/coders/FigCoder.h"
#include "figencoding/ui/Mirrel.h"
#include "figencoding/ui/ToolWindows.h"
#include "figencoding/ui/dialogs/ComponentLabelDlg.h"
#include "figencoding/ui/dialogs/DataServiceLabelDlg.h"
#include "figencoding/ui/dialogs/EnsembleLabelDlg.h"
#include "figencoding/ui/dialogs/PtyDownloadDlg.h"
#include "figencoding/ui/dialogs/RegionLabelDlg.h"
#include "figencoding/ui/dialogs/ServiceLabelDlg.h"
#include "figencoding/ui/dialogs/XpadLabelDlg.h"
#include "figencoding/ui/dialogs/tests/LabelDialogFixture.h"

namespace vyd::figencoding::testing {
namespace {

// Types the label into the dialog's label control and marks the short label.
void EnterLabel(QWidget* dialog, int id, const std::string& text, long mask) {
  // The cast gives null when the id is missing or belongs to another kind of control. The ASSERT
  // then leaves this helper only, and the calling test goes on.
  auto* label = dynamic_cast<CMirrel*>(platform::FindControl(dialog, id));
  ASSERT_NE(label, nullptr);
  label->SetHexLabel(LabelHex(text));
  // The mask has one bit per character with the highest bit for the first: 0xf800 marks the first
  // five, 0 marks none.
  label->SetSelctedChars(mask);
}

// Chooses the first entry that begins with the prefix, ignoring quotation marks. With no match it
// returns false and leaves the combo alone.
bool ChoosePrefix(QWidget* dialog, int id, const std::string& prefix) {
  const auto lines = driver::Entries(dialog, id);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Works on a copy because the quotation marks are removed only for the comparison. The index
    // still refers to the entry as listed.
    std::string line = lines[i];
    std::erase(line, '"');
    if (line.rfind(prefix, 0) == 0) return driver::Choose(dialog, id, static_cast<int>(i));
  }
  return false;
}

// The FIG the list received last.
std::string LastFig(CFigList* list) {
  // No list and no added item both give an empty string, which then shows up as a failed decode or
  // comparison.
  CFigItem* item = list ? list->GetLastAddedItem() : nullptr;
  return item ? item->Text() : std::string();
}

// Adds the codec to the label dialog fixture. The codec holds one decoded FIG at a time, so a test
// reads the fields of one label before it decodes the next.
class LabelCodingTest : public LabelDialogTest {
 protected:
  Codec codec_;
};

// ---- coded and read back --------------------------------------------------------------

TEST_F(LabelCodingTest, EnsembleLabelFig10) {
  auto* dlg = OpenNew<CEnsembleLabelDlg>(100);
  // The e101 entry is another ensemble, hence the OE flag expected below.
  ASSERT_TRUE(ChoosePrefix(dlg, 1316, "e101 <"));
  EnterLabel(dlg, 1451, "Ensemble Sued", 0xf800);
  ASSERT_TRUE(driver::Click(dlg, 1));
  // The text streamed after the check is evaluated only when the check fails, so front() is never
  // called on an empty list.
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  EXPECT_FALSE(dlg->HasWindow());
  const std::string fig = LastFig(List(100));
  // Decoding comes first, as the field checks below read what this call left in the codec. The FIG
  // text is printed if it cannot be decoded.
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  EXPECT_EQ(codec_.Fig().fig1Header[0], 0u);  // character set
  EXPECT_EQ(codec_.Fig().fig1Header[1], 1u);  // OE
  EXPECT_EQ(codec_.Fig().fig1Header[2], 0u);  // extension
  EXPECT_EQ(codec_.Fig().fig1_0[0], 0xe101u);
  EXPECT_EQ(codec_.Fig().fig1_0[1], 0xf800u);
  // The label is padded with blanks to 16 characters. It is read from word 2 on, after the
  // ensemble id and the character flags.
  EXPECT_EQ(codec_.Label(codec_.Fig().fig1_0, 2), "Ensemble Sued   ");
}

TEST_F(LabelCodingTest, ServiceLabelFig11OtherEnsemble) {
  auto* dlg = OpenNew<CServiceLabelDlg>(101);
  // The country digit e and the reference 456 make the SId e456.
  ASSERT_TRUE(driver::ChooseText(dlg, 1272, "E Germany"));
  ASSERT_TRUE(driver::Type(dlg, 1273, "456"));
  EnterLabel(dlg, 1452, "Fremd Radio", 0xfc00);
  // Messages from filling in the dialog are dropped, so that the check after OK sees only those of
  // OK itself.
  messages_.Clear();
  ASSERT_TRUE(driver::Click(dlg, 1));
  EXPECT_TRUE(messages_.Texts().empty());
  const std::string fig = LastFig(List(101));
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  EXPECT_EQ(codec_.Fig().fig1Header[1], 1u);
  EXPECT_EQ(codec_.Fig().fig1Header[2], 1u);
  EXPECT_EQ(codec_.Fig().fig1_1[0], 0xe456u);
  EXPECT_EQ(codec_.Fig().fig1_1[1], 0xfc00u);
  EXPECT_EQ(codec_.Label(codec_.Fig().fig1_1, 2), "Fremd Radio     ");
  // the item carries its SId as key; an OE label names no service of the ensemble
  EXPECT_EQ(List(101)->GetLastAddedItem()->GetKeyValue(), 0xe456);
}

// Covers both forms of the label: a fine code with a language taken from the list, then a coarse
// code with a typed language code, an ECC and a country.
TEST_F(LabelCodingTest, PtyDownloadingFig12FineAndCoarse) {
  auto* dlg = OpenNew<CPtyDownloadDlg>(102);
  ASSERT_TRUE(driver::ChooseText(dlg, 1316, "Fine Code"));
  ASSERT_TRUE(driver::ChooseText(dlg, 1441, "04 Sport"));
  ASSERT_TRUE(driver::Type(dlg, 1001, "17"));
  ASSERT_TRUE(driver::Click(dlg, 1443));  // the other languages
  ASSERT_TRUE(driver::ChooseText(dlg, 1007, "Russian"));
  EnterLabel(dlg, 1438, "Sport RU", 0xff00);
  ASSERT_TRUE(driver::Click(dlg, 1));
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  std::string fig = LastFig(List(102));
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  // The words lie in the codec's own order: ECC flag, fine or coarse, coarse code, language, fine
  // code, then the label from word 5 and the character flags in word 9.
  const uint32_t* w = codec_.Fig().fig1_2;
  EXPECT_EQ(codec_.Fig().fig1Header[2], 2u);
  EXPECT_EQ(w[0], 0u);     // no ECC
  EXPECT_EQ(w[1], 1u);     // fine code label
  EXPECT_EQ(w[2], 4u);     // coarse code
  EXPECT_EQ(w[4], 17u);    // fine code
  EXPECT_EQ(w[3], 0x56u);  // Russian
  EXPECT_EQ(codec_.Label(w, 5), "Sport RU        ");
  EXPECT_EQ(w[9], 0xff00u);

  dlg = OpenNew<CPtyDownloadDlg>(102);
  // The coarse code is entered by key strokes here, as 33 is typed and not picked from the list.
  ASSERT_TRUE(driver::TypeKeys(dlg, 1441, "33"));
  ASSERT_TRUE(driver::Type(dlg, 1233, "0f"));
  // Turns on the country part. It is what sets word 0 to 1 and fills words 10 and 11.
  ASSERT_TRUE(driver::Click(dlg, 1446));
  ASSERT_TRUE(driver::ChooseText(dlg, 1448, "E1 Austria"));
  ASSERT_TRUE(driver::Choose(dlg, 1450, 10));
  EnterLabel(dlg, 1438, "Drama", 0xf000);
  ASSERT_TRUE(driver::Click(dlg, 1));
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  fig = LastFig(List(102));
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  // Taken again after the second decode, so that the values belong to the new FIG.
  w = codec_.Fig().fig1_2;
  EXPECT_EQ(w[0], 1u);
  EXPECT_EQ(w[1], 0u);
  EXPECT_EQ(w[2], 33u);
  EXPECT_EQ(w[3], 0x0fu);
  EXPECT_EQ(codec_.Label(w, 5), "Drama           ");
  EXPECT_EQ(w[9], 0xf000u);
  EXPECT_EQ(w[10], 0xe1u);
  EXPECT_EQ(w[11], 0xau);
}

TEST_F(LabelCodingTest, RegionLabelFig13ReplacesTheRegionsLabel) {
  // The stored label belongs to region 12, the one chosen in the dialog, so OK has to replace it
  // instead of adding another.
  CFigItem* north = Store(103, kNorthRegionFig);
  auto* dlg = OpenNew<CRegionLabelDlg>(103);
  ASSERT_TRUE(ChoosePrefix(dlg, 1255, "00/12"));
  EnterLabel(dlg, 1452, "North East", 0xc000);
  // The OK button of this dialog has the id 1192, not 1 as in the other label dialogs.
  ASSERT_TRUE(driver::Click(dlg, 1192));
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  EXPECT_FALSE(dlg->HasWindow());
  // one label per region: the stored one was replaced, its number kept
  ASSERT_EQ(List(103)->GetCount(), 1);
  EXPECT_EQ(List(103)->GetFirstItem()->GetSequence(), 1);
  const std::string fig = List(103)->GetFirstItem()->Text();
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  EXPECT_EQ(codec_.Fig().fig1Header[2], 3u);
  EXPECT_EQ(codec_.Fig().fig1_3[1], 0x12u);
  EXPECT_EQ(codec_.Fig().fig1_3[2], 0xc000u);
  EXPECT_EQ(codec_.Label(codec_.Fig().fig1_3, 3), "North East      ");
  // The region label list of the document has to follow the change too, not just the FIG.
  EXPECT_EQ(doc_.GetDataLists()->RegionLabels().Find(0, 0x12)->GetLabel(), "North East      ");
  (void)north;

  // a typed lower part of a region without a label adds one
  dlg = OpenNew<CRegionLabelDlg>(103);
  ASSERT_TRUE(driver::Type(dlg, 1157, "2a"));
  EnterLabel(dlg, 1452, "Neu", 0x8000);
  ASSERT_TRUE(driver::Click(dlg, 1192));
  // Region 2a had no label, so the count rises from 1 to 2, and the last added item is the new
  // one.
  ASSERT_EQ(List(103)->GetCount(), 2);
  ASSERT_EQ(codec_.Decode(LastFig(List(103))), 0);
  EXPECT_EQ(codec_.Fig().fig1_3[1], 0x2au);
  EXPECT_NE(doc_.GetDataLists()->RegionLabels().Find(0, 0x2a), nullptr);
}

TEST_F(LabelCodingTest, ComponentLabelFig14FreeInputAndDataService) {
  auto* dlg = OpenNew<CComponentLabelDlg>(104);
  // Switches to free input, which lets the component and service be typed instead of chosen.
  ASSERT_TRUE(driver::Click(dlg, 1397));
  ASSERT_TRUE(driver::Type(dlg, 1312, "5"));
  ASSERT_TRUE(driver::ChooseText(dlg, 1272, "E Germany"));
  ASSERT_TRUE(driver::Type(dlg, 1273, "456"));
  EnterLabel(dlg, 1452, "Fremd Info", 0xf000);
  messages_.Clear();
  ASSERT_TRUE(driver::Click(dlg, 1));
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  std::string fig = LastFig(List(104));
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  EXPECT_EQ(codec_.Fig().fig1Header[1], 1u);
  EXPECT_EQ(codec_.Fig().fig1Header[2], 4u);
  // Word 0 tells the kind of service: 0 here with a 16-bit SId in word 4, and 1 for the data
  // service below.
  EXPECT_EQ(codec_.Fig().fig1_4[0], 0u);
  EXPECT_EQ(codec_.Fig().fig1_4[2], 5u);
  EXPECT_EQ(codec_.Fig().fig1_4[4], 0xe456u);
  EXPECT_EQ(codec_.Fig().fig1_4[10], 0xf000u);
  EXPECT_EQ(codec_.Label(codec_.Fig().fig1_4, 5), "Fremd Info      ");

  // a data service's component: ECC, country and the 20-bit reference
  dlg = OpenNew<CComponentLabelDlg>(104);
  ASSERT_TRUE(driver::Click(dlg, 1307));
  ASSERT_TRUE(driver::Click(dlg, 1397));
  ASSERT_TRUE(driver::Type(dlg, 1312, "3"));
  ASSERT_TRUE(driver::ChooseText(dlg, 1306, "E2 Germany 2"));
  ASSERT_TRUE(driver::Choose(dlg, 1272, 12));
  ASSERT_TRUE(driver::Type(dlg, 1273, "b002"));
  // No character is marked for the short label. This is accepted without a message.
  EnterLabel(dlg, 1452, "Daten Fremd", 0);
  messages_.Clear();
  ASSERT_TRUE(driver::Click(dlg, 1));
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  fig = LastFig(List(104));
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  EXPECT_EQ(codec_.Fig().fig1_4[0], 1u);
  EXPECT_EQ(codec_.Fig().fig1_4[2], 3u);
  EXPECT_EQ(codec_.Fig().fig1_4[3], 0xe2c0u);
  EXPECT_EQ(codec_.Fig().fig1_4[4], 0xb002u);
  // The item's key kind is 1 for a label of a data service component.
  EXPECT_EQ(List(104)->GetLastAddedItem()->GetKeyKind(), 1);
}

TEST_F(LabelCodingTest, DataServiceLabelFig15OtherEnsemble) {
  auto* dlg = OpenNew<CDataServiceLabelDlg>(105);
  // Choosing the known service e2c0b002 fills the reference field, so nothing needs to be typed.
  // The SId comes back split into e2c0 and b002.
  ASSERT_TRUE(ChoosePrefix(dlg, 1019, "e2c0b002 <"));
  EXPECT_EQ(driver::Text(dlg, 1273), "b002");
  // The mask has nine bits set, one more than a short label may have, to show that the ninth is
  // dropped.
  EnterLabel(dlg, 1452, "Nachbar Daten", 0xff80);
  messages_.Clear();
  ASSERT_TRUE(driver::Click(dlg, 1));
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  const std::string fig = LastFig(List(105));
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  EXPECT_EQ(codec_.Fig().fig1Header[1], 1u);
  EXPECT_EQ(codec_.Fig().fig1Header[2], 5u);
  EXPECT_EQ(codec_.Fig().fig1_5[0], 0xe2c0u);
  EXPECT_EQ(codec_.Fig().fig1_5[1], 0xb002u);
  // the control marks at most the 8 characters of a short label
  EXPECT_EQ(codec_.Fig().fig1_5[2], 0xff00u);
  EXPECT_EQ(codec_.Label(codec_.Fig().fig1_5, 4), "Nachbar Daten   ");
}

TEST_F(LabelCodingTest, XpadLabelFig16ByGoldenText) {
  // the codec does not decode FIG 1/6: the text of its layout
  struct XpadCase {
    const char* name;
    const char* type;  // "" for none
    // The three texts differ in the last byte alone, which depends on the type: 0C for MOT, 02 for
    // Dynamic Label and 00 without a type.
    const char* golden;
  };
  const XpadCase cases[] = {
      {"MOT", "MOT", "370601d1010C"},
      {"Dynamic Label", "Dynamic Label", "370601d10102"},
      {"no type", "", "370601d10100"},
  };
  for (const XpadCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* dlg = OpenNew<CXpadLabelDlg>(106);
    ASSERT_TRUE(ChoosePrefix(dlg, 1316, "d101/1 ("));
    // An empty type leaves the combo untouched, which must be coded as 00.
    if (*c.type) {
      ASSERT_TRUE(driver::ChooseText(dlg, 1464, c.type));
    }
    EnterLabel(dlg, 1452, "Eins MOT", 0xf000);
    ASSERT_TRUE(driver::Click(dlg, 1));
    EXPECT_TRUE(messages_.Texts().empty());
    EXPECT_FALSE(dlg->HasWindow());
    // The comparison is case-sensitive, so the hex text of the label is turned to lower case as in
    // the stored FIG. The mask f000 ends the text.
    EXPECT_EQ(LastFig(List(106)), std::string(c.golden) + Lower(LabelHex("Eins MOT")) + "f000");
    // Removed so that the next case, which labels the same component, does not meet this label.
    List(106)->RemoveItem(List(106)->GetLastAddedItem());
  }
}

TEST_F(LabelCodingTest, AModifiedOwnServiceLabelRenamesTheService) {
  CFigItem* item = Store(101, kOwnServiceLabelFig);
  auto* dlg = OpenStored<CServiceLabelDlg>(101, item);
  EnterLabel(dlg, 1452, "Radio Eins Neu", 0xff00);
  ASSERT_TRUE(driver::Click(dlg, 1));
  EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
  // The stored label was replaced: the list holds one item, as before.
  ASSERT_EQ(List(101)->GetCount(), 1);
  const std::string fig = List(101)->GetFirstItem()->Text();
  ASSERT_EQ(codec_.Decode(fig), 0) << fig;
  // The service belongs to the own ensemble, so the OE flag is 0.
  EXPECT_EQ(codec_.Fig().fig1Header[1], 0u);
  EXPECT_EQ(codec_.Fig().fig1_1[0], 0xd101u);
  EXPECT_EQ(codec_.Label(codec_.Fig().fig1_1, 2), "Radio Eins Neu  ");
  // the ensemble's service list and the configuration's label list know the new label
  EXPECT_EQ(doc_.GetEnsembleData()->GetServiceList()->Find(0xd101, 0)->GetLabel().substr(0, 14), "Radio Eins Neu");
  EXPECT_EQ(doc_.GetDataLists()->ConfServices().Find(0xd101, 0)->GetLabel(), "Radio Eins Neu  ");
}

// ---- refusals -------------------------------------------------------------------------

struct Refusal {
  const char* name;
  // The same key opens the dialog and finds its list: 100 plus the FIG 1 extension.
  int key;
  // 1 for most dialogs, 1192 for the region label.
  int okId;
  // Fills in the dialog before OK. Null stands for the one case that works on a stored label. The
  // lambdas capture nothing, as a plain function pointer requires, and get the fixture as an
  // argument.
  void (*enter)(LabelDialogTest&, QWidget*);
  const char* message;
  int field;  // a control whose text must stay as typed (0: none)
  // What the control must show after the refusal. This can differ from the keys sent, as in the
  // ECC case, where the leading control character does not appear.
  const char* fieldText;
};

// Each case breaks one rule and leaves the rest of its input acceptable, so that exactly the
// expected message appears. The same loop then checks that the dialog, its input and the list are
// unchanged.
TEST_F(LabelCodingTest, RefusedInputKeepsTheDialogOpenWithItsInput) {
  const Refusal refusals[] = {
      {"1/1 blank label", 101, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::ChooseText(d, 1272, "E Germany");
         driver::Type(d, 1273, "456");
       },
       "Character field is not defined !", 1273, "456"},
      // no entry: the stored own label of d101 given the service d102
      {"1/1 another SId for an own label", 101, 1, nullptr, "For Service Id d102 a service label exists already", 0,
       ""},
      {"1/0 blank label", 100, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::ChooseText(d, 1114, "E Germany");
         driver::Type(d, 1115, "123");
       },
       "Character field is not defined !", 1115, "123"},
      {"1/2 coarse code of a coarse-code label", 102, 1,
       [](LabelDialogTest&, QWidget* d) {
         // 20 is too low for a coarse-code label, while the 40 of the later cases passes and lets
         // the check reach the language or country.
         driver::TypeKeys(d, 1441, "20");
         EnterLabel(d, 1438, "Pty", 0);
       },
       "Value 'Coarse Code' is too low !", 1441, "20"},
      {"1/2 fine code", 102, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::ChooseText(d, 1316, "Fine Code");
         driver::ChooseText(d, 1441, "04 Sport");
         // 256 is the first value that does not fit into 8 bits.
         driver::Type(d, 1001, "256");
         EnterLabel(d, 1438, "Pty", 0);
       },
       "Value 'Fine Code' is too high !", 1001, "256"},
      {"1/2 language code", 102, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::TypeKeys(d, 1441, "40");
         // The field is read as hex, so the g makes the text illegal.
         driver::Type(d, 1233, "1g");
         EnterLabel(d, 1438, "Pty", 0);
       },
       "Value 'Language Code' contains illegal characters !", 1233, "1g"},
      {"1/2 no country", 102, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::TypeKeys(d, 1441, "40");
         // With the country part on and an ECC chosen, a country is required as well. It is left
         // out here.
         driver::Click(d, 1446);
         driver::ChooseText(d, 1448, "E1 Austria");
         EnterLabel(d, 1438, "Pty", 0);
       },
       "Country Id not selected!", 1441, "40"},
      {"1/3 region id", 103, 1192,
       [](LabelDialogTest&, QWidget* d) {
         // Read as hex, 40 is 64, one more than the six bits of the lower region part can hold.
         driver::Type(d, 1157, "40");
         EnterLabel(d, 1452, "Region", 0);
       },
       "Value 'Region Id' is too high !", 1157, "40"},
      {"1/3 blank label", 103, 1192, [](LabelDialogTest&, QWidget* d) { driver::Type(d, 1157, "13"); },
       "Character field is not defined !", 1157, "13"},
      {"1/4 SCIdS", 104, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::Click(d, 1397);
         driver::Type(d, 1312, "g");
         EnterLabel(d, 1452, "Comp", 0);
       },
       "Value 'SCIdS' contains illegal characters !", 1312, "g"},
      {"1/4 country 0", 104, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::Click(d, 1397);
         driver::Type(d, 1312, "1");
         driver::Choose(d, 1272, 0);
         driver::Type(d, 1273, "123");
         EnterLabel(d, 1452, "Comp", 0);
       },
       "Value 'Country Id' is too low !", 1273, "123"},
      {"1/5 ECC", 105, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::Type(d, 1273, "1");
         // The escape ends before the first z, because z is no hex digit: the keys sent are the
         // character 1 and then zz.
         driver::TypeKeys(d, 1306, "\x01zz");
         EnterLabel(d, 1452, "Data", 0);
       },
       "Value 'Extent.Country Code' contains illegal characters !", 1306, "zz"},
      {"1/5 blank label", 105, 1,
       [](LabelDialogTest&, QWidget* d) {
         driver::ChooseText(d, 1272, "E Germany");
         driver::Type(d, 1273, "1");
       },
       "Character field is not defined !", 1273, "1"},
      {"1/6 blank label", 106, 1, [](LabelDialogTest&, QWidget* d) { ChoosePrefix(d, 1316, "d101/1 ("); },
       "Character field is not defined !", 0, ""},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    QWidget* dlg = nullptr;
    if (!r.enter) {
      CFigItem* item = Store(101, kOwnServiceLabelFig);
      dlg = OpenStored<CServiceLabelDlg>(101, item);
      // The dialog holds the stored label of d101. Giving it the service d102, which has a label
      // of its own, must be refused.
      ASSERT_TRUE(ChoosePrefix(dlg, 1019, "d102 ("));
    } else {
      view_->OpenNewFigDialog(r.key);
      dlg = view_->FigDialog(r.key);
      r.enter(*this, dlg);
    }
    // The view hands out a plain widget, and the cast gives access to the window state. A null
    // result fails the check below before it is used.
    auto* fig = dynamic_cast<CFigDialog*>(dlg);
    ASSERT_TRUE(fig && fig->HasWindow());
    // Counted after any stored item was added, so that the comparison sees only what OK did.
    const int before = List(r.key)->GetCount();
    messages_.Clear();
    // The answer must be set before OK is clicked, since the message comes up during the click.
    messages_.Answer(platform::IDOK);
    ASSERT_TRUE(driver::Click(dlg, r.okId));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{r.message});
    EXPECT_TRUE(fig->HasWindow());
    EXPECT_TRUE(fig->isVisible());
    EXPECT_EQ(List(r.key)->GetCount(), before);
    // Cases with field 0 have no control to compare.
    if (r.field) {
      EXPECT_EQ(driver::Text(dlg, r.field), r.fieldText);
    }
    // The dialogs are closed before the item is taken from the list, as one of them may be open on
    // that item.
    view_->CloseAllDialogs();
    List(r.key)->RemoveItem(List(r.key)->GetFirstItem());
  }
}

// ---- the view after OK ---------------------------------------------------------------

// The FIG browser and FIG list as the view drives them: what it asked of them.
class RecordingBrowser : public IFigBrowserWindow {
 public:
  // Reports an open window from the start, so the view treats the browser as visible and passes
  // its updates on.
  bool HasWindow() const override { return open; }
  void CreateWindow() override { open = true; }
  void DestroyWindow() override { open = false; }
  void BringToForeground() override {}
  void RefillSignallingCombo() override {}
  void OnSelchangeSignalling() override {}
  void OnSelchangeCategory() override {}
  // Only the calls that matter after OK are recorded, with their arguments. The overrides with an
  // empty body leave no trace in the list.
  void RefreshServiceCombo() override { calls.push_back("RefreshServiceCombo"); }
  void SelectServiceText(std::string_view sid, int kind) override {
    calls.push_back("SelectServiceText " + std::string(sid) + " " + std::to_string(kind));
  }
  void ResetServiceSelection() override {}
  void SelectLibrary(int) override {}
  void SelectService(long, int, int) override {}
  void SelectCategory(int) override {}
  void ShowKey(int) override {}
  void ShowFig(int, int) override {}
  void SelectItem(int sequence) override { calls.push_back("SelectItem " + std::to_string(sequence)); }
  // A null list is recorded as key -1.
  void ShowItems(CFigList* list) override { calls.push_back("ShowItems " + std::to_string(list ? list->GetKey() : -1)); }
  bool open = true;
  std::vector<std::string> calls;
};

// The counterpart for the FIG list window, always open. It records the refresh and the selection,
// in the order in which they come.
class RecordingFigList : public IFigListWindow {
 public:
  bool HasWindow() const override { return true; }
  void CreateWindow() override {}
  void DestroyWindow() override {}
  void BringToForeground() override {}
  void Refresh() override { calls.push_back("Refresh"); }
  void SelectHeader(std::string_view) override {}
  void SelectItem(std::string_view name, int sequence) override {
    calls.push_back("SelectItem " + std::string(name) + " " + std::to_string(sequence));
  }
  std::vector<std::string> calls;
};

TEST_F(LabelCodingTest, AfterOkTheViewShowsTheNewItemInTheBrowserAndTheList) {
  auto browser = std::make_unique<RecordingBrowser>();
  auto list = std::make_unique<RecordingFigList>();
  // The raw pointers are taken before the windows are moved into the view, which owns them from
  // then on. They are how the test reads the recorded calls.
  RecordingBrowser* b = browser.get();
  RecordingFigList* l = list.get();
  view_->SetFigBrowser(std::move(browser));
  view_->SetFigListWindow(std::move(list));

  // an own-ensemble service label: the browser's service combo refilled, its service chosen
  CFigItem* item = Store(101, kOwnServiceLabelFig);
  // A second label, for service e456, gives the list another item, so that selecting the right one
  // is a real choice.
  Store(101, "3509e456" + Lower(LabelHex("Fremd")) + "0000");
  auto* dlg = OpenStored<CServiceLabelDlg>(101, item);
  EnterLabel(dlg, 1452, "Radio Eins Neu", 0xff00);
  ASSERT_TRUE(driver::Click(dlg, 1));
  CFigItem* coded = List(101)->GetLastAddedItem();
  ASSERT_NE(coded, nullptr);
  // The number is read from the coded item rather than assumed, since both windows select by it.
  const std::string sequence = std::to_string(coded->GetSequence());
  // The order counts: the service combo is refilled before a service is selected in it, and the
  // items are shown before one of them is selected.
  EXPECT_EQ(b->calls, (std::vector<std::string>{"RefreshServiceCombo", "SelectServiceText d101 0", "ShowItems 101",
                                                "SelectItem " + sequence}));
  EXPECT_EQ(l->calls, (std::vector<std::string>{"Refresh", "SelectItem " + std::string(List(101)->GetName()) + " " + sequence}));

  // a new region label: selected in both windows, and given to the region label list
  b->calls.clear();
  l->calls.clear();
  auto* region = OpenNew<CRegionLabelDlg>(103);
  ASSERT_TRUE(driver::Type(region, 1157, "13"));
  EnterLabel(region, 1452, "East", 0x8000);
  ASSERT_TRUE(driver::Click(region, 1192));
  coded = List(103)->GetLastAddedItem();
  ASSERT_NE(coded, nullptr);
  // A region label belongs to no service, so the service combo is neither refilled nor set.
  EXPECT_EQ(b->calls, (std::vector<std::string>{"ShowItems 103", "SelectItem " + std::to_string(coded->GetSequence())}));
  EXPECT_EQ(l->calls, (std::vector<std::string>{
                          "Refresh", "SelectItem " + std::string(List(103)->GetName()) + " " + std::to_string(coded->GetSequence())}));
  ASSERT_FALSE(doc_.regionFigs.empty());
  // The document received the same FIG text that the list holds.
  EXPECT_EQ(doc_.regionFigs.back(), coded->Text());

  // a refused OK tells the windows nothing
  b->calls.clear();
  l->calls.clear();
  region = OpenNew<CRegionLabelDlg>(103);
  // 40 is beyond the highest region id, so OK is refused and neither window may be refreshed or
  // given a selection.
  ASSERT_TRUE(driver::Type(region, 1157, "40"));
  messages_.Answer(platform::IDOK);
  ASSERT_TRUE(driver::Click(region, 1192));
  EXPECT_TRUE(b->calls.empty());
  EXPECT_TRUE(l->calls.empty());
}

}  // namespace
}  // namespace vyd::figencoding::testing
