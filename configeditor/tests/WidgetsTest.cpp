// The editor's widgets on the offscreen platform: the label edit control with its
// underlined short label and typing, the extended label written into it and read back,
// the flag pictures with their picture static, the dialog kit's combo box as the model's
// list. Saves configeditor_label_edit.png and configeditor_flags.png in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "configeditor/EditorModel.h"
#include "configeditor/ExtLabel.h"
#include "configeditor/ui/ComboListBox.h"
#include "configeditor/ui/FlagPictures.h"
#include "configeditor/ui/LabelRichEdit.h"
#include "configeditor/ui/PictureLabel.h"
#include "platform/Folders.h"

namespace vyd::configeditor {
namespace {

// Drives the editor's Qt widgets with real key events and selections, and reads back text and
// effects. The cases share one application object, created once and left alive for the process.
// Underlines turns the state of a label field into a string of marks, but moves the selection
// while doing so, so a case has to set its selection again before it types. Save writes what a
// widget paints to a picture and needs VYD_BUILD_DIR in the environment.
class WidgetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and the argv pointer, so both have to live as long as
    // the application: hence static.
    static int argc = 1;
    static char name[] = "configeditor_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }
  // Selects one character after another and asks for its underline, since a query over a longer
  // range would not tell which character has it. Afterwards the last character is left selected.
  static std::string Underlines(CLabelRichEdit& edit) {
    std::string marks;
    const int n = static_cast<int>(edit.GetWindowText().size());
    for (int i = 0; i < n; ++i) {
      edit.SetSel(i, i + 1);
      marks += edit.IsSelectionEffect(CFE_UNDERLINE) ? '_' : '.';
    }
    return marks;
  }
  static void Save(QWidget& w, const char* file) {
    const char* build = std::getenv("VYD_BUILD_DIR");
    // A failed ASSERT leaves this helper alone; the calling case runs on.
    ASSERT_NE(build, nullptr);
    const QImage image = w.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString::fromStdString((std::filesystem::path(build) / file).string()), "PNG"));
  }
};

TEST_F(WidgetsTest, TypedCharactersAreNeverUnderlined) {
  CLabelRichEdit edit;
  edit.show();
  edit.SetWindowText(u"Radio");
  EXPECT_EQ(Underlines(edit), ".....");
  edit.SetSel(0, -1);
  edit.SetSelectionEffect(CFE_UNDERLINE, true);
  EXPECT_EQ(Underlines(edit), "_____");

  struct Row {
    const char* name;
    int start, end;  // the selection before typing
    const char* typed;
    std::u16string text;
    const char* marks;
  };
  // Traced for the second row: the caret stands behind "Ra", "yz" comes in plain, and "dio" keeps
  // its underline, giving "__..___". In the last two rows "adi" is replaced, and the selection 4
  // to 1 has to act like 1 to 4.
  const Row rows[] = {
      {"behind an underlined character", 5, 5, "X", u"RadioX", "_____."},
      {"inside the short label", 2, 2, "yz", u"Rayzdio", "__..___"},
      {"over an underlined selection", 1, 4, "Q", u"RQo", "_._"},
      {"over a backwards selection", 4, 1, "Q", u"RQo", "_._"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from a freshly underlined "Radio", because the row before changed the text
    // and Underlines moved the selection.
    edit.SetWindowText(u"Radio");
    edit.SetSel(0, -1);
    edit.SetSelectionEffect(CFE_UNDERLINE, true);
    edit.SetSel(r.start, r.end);
    QTest::keyClicks(&edit, QString::fromLatin1(r.typed));
    EXPECT_EQ(edit.GetWindowText(), r.text);
    EXPECT_EQ(Underlines(edit), r.marks);
  }
  // Return is left to the dialog: the field stays one line.
  edit.SetSel(3, 3);
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(edit.GetWindowText(), u"RQo");
}

// A pasted text comes in plain, on one line and without underline.
class PastingEdit : public CLabelRichEdit {
 public:
  using CLabelRichEdit::insertFromMimeData;
};

TEST_F(WidgetsTest, PastedTextIsPlain) {
  PastingEdit edit;
  edit.SetWindowText(u"AB");
  edit.SetSel(0, -1);
  edit.SetSelectionEffect(CFE_UNDERLINE, true);
  edit.SetSel(2, 2);
  QMimeData data;
  data.setHtml("<u>u</u>");
  // Both formats are offered: the plain text has to win over the HTML, and its line break becomes
  // a space.
  data.setText("c\nd");
  edit.insertFromMimeData(&data);
  EXPECT_EQ(edit.GetWindowText(), u"ABc d");
  EXPECT_EQ(Underlines(edit), "__...");
}

TEST_F(WidgetsTest, SelectionEffects) {
  CLabelRichEdit edit;
  edit.SetWindowText(u"abcdef");
  edit.SetSel(1, 3);
  edit.SetSelectionEffect(CFE_BOLD | CFE_ITALIC, true);
  struct Row {
    int start, end;
    uint32_t effects;
    bool has;
  };
  // A mask of several effects asks for one of them, so underline with bold is true on bold text.
  // The effect must cover the whole selection: 0 to 3 fails because of the plain "a".
  const Row rows[] = {
      {1, 3, CFE_BOLD, true},          {1, 3, CFE_ITALIC, true},     {1, 3, CFE_UNDERLINE, false},
      {1, 3, CFE_UNDERLINE | CFE_BOLD, true},                          {0, 3, CFE_BOLD, false},
      {2, 3, CFE_ITALIC, true},        {3, 6, CFE_BOLD | CFE_ITALIC, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.start) + "-" + std::to_string(r.end) + " " + std::to_string(r.effects));
    edit.SetSel(r.start, r.end);
    EXPECT_EQ(edit.IsSelectionEffect(r.effects), r.has);
  }
  edit.SetSel(1, 2);
  // Clears bold on the "b" alone and must leave its italic as it was.
  edit.SetSelectionEffect(CFE_BOLD, false);
  edit.SetSel(1, 2);
  EXPECT_FALSE(edit.IsSelectionEffect(CFE_BOLD));
  EXPECT_TRUE(edit.IsSelectionEffect(CFE_ITALIC));
  // A new text has no effects.
  edit.SetWindowText(u"new");
  edit.SetSel(0, -1);
  EXPECT_FALSE(edit.IsSelectionEffect(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT));
}

TEST_F(WidgetsTest, ExtendedLabelThroughTheEditControl) {
  CLabelRichEdit edit;
  edit.show();
  CExtLabel label(8);
  label.SetEncoding(true);
  // The top bit stands for the first character: 0xF8000000 has its five highest bits set and marks
  // "Radio".
  const ShortLabelBits bits = {0xF8000000u, 0};
  label.SetText(u"Radio One", &bits);
  // With false the label is written into the field; the calls with true below read the field into
  // the label.
  label.ExchangeRichEdit(edit, false, false);
  EXPECT_EQ(edit.GetWindowText(), u"Radio One");
  EXPECT_EQ(Underlines(edit), "_____....");

  // The operator types behind the text and marks the "O" too.
  edit.SetSel(9, 9);
  QTest::keyClicks(&edit, " FM");
  edit.SetSel(6, 7);
  edit.SetSelectionEffect(CFE_UNDERLINE, true);
  label.ExchangeRichEdit(edit, true, false);
  EXPECT_EQ(label.GetText(), u"Radio One FM");
  EXPECT_EQ(label.GetShortText(), u"RadioO");
  // In this encoding a character takes two flag bits, the first one set if it is marked. "Radio
  // On" gives 10 10 10 10 10 00 10 00, which is 0xAA88.
  EXPECT_EQ(label.GetSegmentFlags(0), 0xAA88u);

  // Too long without the cut flag: the field shows the label again.
  edit.SetWindowText(std::u16string(40, u'x'));
  label.ExchangeRichEdit(edit, true, false);
  EXPECT_EQ(edit.GetWindowText(), u"Radio One FM");
  EXPECT_EQ(Underlines(edit), "_____._.....");

  // A picture of the field with its short label.
  QWidget window;
  QVBoxLayout layout(&window);
  CLabelRichEdit shown(&window);
  shown.setFixedSize(220, 30);
  layout.addWidget(&shown);
  label.ExchangeRichEdit(shown, false, false);
  window.show();
  QCoreApplication::processEvents();
  Save(window, "configeditor_label_edit.png");
}

TEST_F(WidgetsTest, FlagPicturesAndTheirStatic) {
  for (int id = kFirstFlagPicture; id <= kLastFlagPicture; ++id) {
    const QPixmap p = FlagPicture(id);
    ASSERT_FALSE(p.isNull()) << id;
    EXPECT_EQ(p.size(), QSize(kFlagPictureWidth, kFlagPictureHeight));
  }
  for (int id : {-1, 0, 499, 572}) EXPECT_TRUE(FlagPicture(id).isNull()) << id;
  EXPECT_STREQ(FlagPictureName(518), "D");
  EXPECT_STREQ(FlagPictureName(558), "G");
  EXPECT_STREQ(FlagPictureName(565), "");
  // Two pictures of different countries differ.
  EXPECT_NE(FlagPicture(518).toImage(), FlagPicture(558).toImage());

  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the model is made. A banner index counts from 500: 18 gives picture 518 and 58 gives
  // 558.
  std::ofstream(platform::StationFolder() / "nelo_sett.ini", std::ios::binary)
      << "[ECCs]\r\necc00=E0\r\necc01=E1\r\n"
      << "[ECC_E0]\r\ncountry01=D/Germany\r\nbannerindex01=18\r\ncountry02=9/Albania\r\n"
      << "[ECC_E1]\r\ncountry01=C/United Kingdom\r\nbannerindex01=58\r\n";
  CEditorModel model;
  QWidget window;
  QHBoxLayout layout(&window);
  CPictureLabel germany(&window), uk(&window), albania(&window), unknown(&window);
  for (CPictureLabel* l : {&germany, &uk, &albania, &unknown}) layout.addWidget(l);
  window.show();
  EXPECT_EQ(model.ShowCountry(germany, "E0", 'D', 48, 30), "Germany");
  EXPECT_EQ(model.ShowCountry(uk, "E1", 'C', 48, 30), "United Kingdom");
  EXPECT_EQ(model.ShowCountry(albania, "E0", '9', 48, 30), "Albania");  // no banner: no picture
  // E2 is not in the list of ECCs: the static is hidden, whereas a known country without a banner
  // stays visible and empty.
  EXPECT_EQ(model.ShowCountry(unknown, "E2", '1', 48, 30), "unknown");
  EXPECT_TRUE(germany.isVisible());
  EXPECT_EQ(germany.Bitmap(), 518);
  EXPECT_EQ(germany.pixmap().size(), QSize(48, 30));
  EXPECT_EQ(uk.Bitmap(), 558);
  EXPECT_TRUE(albania.isVisible());
  EXPECT_TRUE(albania.pixmap().isNull());
  EXPECT_FALSE(unknown.isVisible());
  QCoreApplication::processEvents();
  Save(window, "configeditor_flags.png");
}

TEST_F(WidgetsTest, ComboBoxAsTheModelsList) {
  platform::ComboBox box;
  CComboListBox list(box);
  CEditorModel model;
  // The ids are given out of order; the list has to show 3 before 12.
  model.SetFreeIds("SubChId", {12, 3}, 2);
  model.FillIdCombo(list, "SubChId", 10);
  ASSERT_EQ(box.GetCount(), 2);
  EXPECT_EQ(box.GetLBText(0), "03");
  EXPECT_EQ(box.GetItemData(1), 12);
  model.UsePacketAddress(0x100, 0x20);
  // Two streams use the same address, yet it may appear once in the list, and it comes ahead of
  // 001 and 021.
  model.UsePacketAddress(0x200, 0x20);
  model.FillPacketAddressCombo(list, 0x300, 10);
  ASSERT_EQ(box.GetCount(), 3);
  EXPECT_EQ(box.GetLBText(0), "020");
  EXPECT_EQ(box.GetLBText(1), "001");
  EXPECT_EQ(box.GetLBText(2), "021");
  // -1 starts the search at the top, and the prefix "02" also fits "021", so the first match
  // counts.
  EXPECT_EQ(list.FindString(-1, "02"), 0);
}

}  // namespace
}  // namespace vyd::configeditor
