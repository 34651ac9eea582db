// The profile editor offscreen, driven as the operator drives it: the choice of a
// profile, the rename, the file dialog, the 13 pages of the sheet with their rows, the
// sheet's logo and buttons, and the used/free bar on rendered images. The pictures of
// the pages, the dialogs and the bar go to kestrin_gui/ in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/QtText.h"
#include "common/TextFile.h"
#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "profiles/database/SppRecord.h"
#include "profiles/kestrin_gui/ChangeProfileNameDlg.h"
#include "profiles/kestrin_gui/CtrlGUIKestrin.h"
#include "profiles/kestrin_gui/PP_IdPage.h"
#include "profiles/kestrin_gui/SelectProfileDlg.h"
#include "profiles/kestrin_gui/UsageBar.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::profiles {
namespace {

namespace fs = std::filesystem;
using platform::S_OK;
using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

// Without the variable the pictures go below the working folder. A folder that is already there is
// no error.
fs::path PictureFolder() {
  const char* build = std::getenv("VYD_BUILD_DIR");
  fs::path folder = fs::path(build ? build : ".") / "kestrin_gui";
  fs::create_directories(folder);
  return folder;
}

void SavePicture(QWidget* w, const std::string& name) {
  // Pending layout and paint events are handled first, so that the picture shows the widget in its
  // settled state.
  QCoreApplication::processEvents();
  const QPixmap picture = w->grab();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(QString::fromStdString((PictureFolder() / name).string()), "PNG")) << name;
}

// Runs drive on the modal dialog that the call opens, once it runs.
template <class Dialog>
void WhenOpen(std::function<void(Dialog&)> drive) {
  // The timer fires once an event loop runs, which here is the loop of the modal dialog. WhenOpen
  // therefore has to be called before the call that opens the dialog. The function is copied into
  // the timer because WhenOpen returns before it fires; what the function itself holds by
  // reference has to live until the dialog is closed.
  QTimer::singleShot(0, [drive] {
    auto* dlg = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr) << "no dialog of the kind";
    drive(*dlg);
  });
}

// sendEvent delivers the key directly and returns after it was handled, so neither the keyboard
// focus nor a turn of the event loop is needed.
void PressEscape(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// The count in the head is taken from the records, so the two agree. Records "a" and "b" give
// "RESOURC DEF 2;", "a;", "b;" and "RESOURC END;", each on a line of its own.
std::string Block(const std::vector<std::string>& records) {
  std::string b = Format("RESOURC DEF %d;\n", static_cast<int>(records.size()));
  for (const auto& r : records) b += r + ";\n";
  return b + "RESOURC END;";
}

// A profile with something on every page: eleven SUB ranges (rows 0 to 10), DS 1 to A.
std::shared_ptr<IProviderProfile> RichProfile() {
  // The expected rows further down depend on these records. In a FIGBLCK mask a set bit blocks the
  // extension of that number: 22 in hex has bits 1 and 5 set, so type 2 keeps 0, 2, 3, 4, 6 and 7.
  // In STLIMIT records for FIG and PMC the lower rate stands first, while the page shows BPSmax
  // before BPSave.
  std::vector<std::string> r = {"CHANCAP DEF MSC 864",
                                "CHANCAP DEF FIC 32",
                                "STLIMIT DEF SUB 12 384000",
                                "STLIMIT DEF FIG 2 8000 16000",
                                "STLIMIT DEF PMC 3 32000 64000",
                                "IDALLOC DEF DS 1 A",
                                "IDALLOC DEF PS E001 E00F",
                                "IDALLOC DEF SC 10 1F",
                                "IDALLOC DEF FIDC 1 3",
                                "IDALLOC DEF LIH 100 1FF",
                                "IDALLOC DEF LIS 200 20F",
                                "IDALLOC DEF LNH 300 3FF",
                                "IDALLOC DEF LNS 400 41F",
                                "IDLIMIT DEF SCS 6",
                                "ANNSEND DEF 1 3",
                                "ANNSEND DEF 2 7FF",
                                "FIGBLCK DEF 0 FFFF0FFE",
                                "FIGBLCK DEF 2 22"};
  // Each range holds two ids and leaves a gap of two, so neighbours do not touch and eleven rows
  // remain. The records are in hex but the SUB page shows decimal: i = 10 writes 28 29, which
  // appears as 40 and 41.
  for (int i = 0; i < 11; ++i) r.push_back(Format("IDALLOC DEF SUB %X %X", i * 4, i * 4 + 1));
  std::shared_ptr<IProviderProfile> p;
  // The ASSERT macros return without a value and cannot be used in a function that returns one,
  // hence EXPECT.
  EXPECT_EQ(CreateProviderProfile(&p), S_OK);
  EXPECT_EQ(p->Set(Block(r)), S_OK);
  // The memory limits are not part of the records. They give the last two rows of the "Limits"
  // page.
  p->Set_MemoryLimit(20, 50);
  return p;
}

class KestrinGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps referring to argc and argv for as long as it lives, so they have to be
    // static.
    static int argc = 1;
    static char name[] = "kestrin_gui_tests";
    static char* argv[] = {name, nullptr};
    // The set-up runs once for each suite built on this fixture, but a process can hold one
    // application object, so later suites use the one that is there.
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }
  void SetUp() override { ASSERT_EQ(CreateCtrlGUIKestrin(&editor), S_OK); }

  std::shared_ptr<ICtrlGUIKestrin> editor;
};

// ----------------------------------------------------------------------- the choice

struct SelectCase {
  const char* name;
  // In the form SetProfiles takes: the current name first, each name followed by a newline.
  const char* list;
  Texts entries;
  const char* selected;  // at the start
  const char* click;     // an entry the operator selects, or nullptr
  bool cancel;
  // "CURRENT" stands both for a dialog that was cancelled and for "SELECT" without a selection.
  const char* result;
};
// GoogleTest finds this by its name and prints the case's name instead of its bytes.
void PrintTo(const SelectCase& c, std::ostream* os) {
  *os << c.name;
}

class SelectProfile : public KestrinGui, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectProfile, ShowsTheNamesSortedWithTheCurrentOneSelected) {
  const SelectCase& c = GetParam();
  Texts entries;
  // A value that no dialog gives, so a driver that never ran is not taken for an empty selection.
  std::string selected = "unset";
  // Captures by reference work here because SelectProfile returns after the dialog is closed,
  // while the locals are still alive.
  WhenOpen<CSelectProfileDlg>([&](CSelectProfileDlg& dlg) {
    entries = dlg.Entries();
    selected = dlg.Selection();
    EXPECT_EQ(dlg.windowTitle(), "Select SPP");
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(platform::GetWindowText(platform::FindControl(&dlg, platform::IDOK)), "SELECT");
    if (c.click) {
      for (int i = 0; i < dlg.List()->count(); ++i)
        if (FromQString(dlg.List()->item(i)->text()) == c.click) dlg.List()->setCurrentRow(i);
    }
    if (c.cancel) {
      // In the case "Closed" the entry A is selected before Escape, so the result shows that a
      // cancelled dialog gives neither that entry nor the current name B.
      PressEscape(&dlg);
    } else {
      EXPECT_TRUE(platform::driver::Click(&dlg, platform::IDOK));
    }
  });
  std::string result;
  ASSERT_EQ(editor->SelectProfile(c.list, &result), S_OK);
  EXPECT_EQ(entries, c.entries);
  EXPECT_EQ(selected, c.selected);
  EXPECT_EQ(result, c.result);
}

// "NoCurrent" begins with a newline, so its first name is empty and nothing is selected.
// "NotAnotherCase" holds two names that differ in case alone: they keep the order given, and the
// selection has to tell them apart. The case names become parts of the test names, so they consist
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Lists, SelectProfile,
    ::testing::Values(
        SelectCase{"CurrentSelected", "B\nA\n", {"A", "B"}, "B", nullptr, false, "B"},
        SelectCase{"NoCurrent", "\nA\nB\n", {"A", "B"}, "", nullptr, false, "CURRENT"},
        // the entry equal to the current name, not the first that begins with it
        SelectCase{"NotAPrefix", "A\nAB\n", {"A", "AB"}, "A", nullptr, false, "A"},
        SelectCase{"NotAnotherCase", "ab\nAB\nAbc\n", {"ab", "AB", "Abc"}, "ab", nullptr, false, "ab"},
        SelectCase{"SortedWithoutCase", "m\nZ\na\nB\n", {"a", "B", "m", "Z"}, "m", nullptr, false, "m"},
        SelectCase{"AnotherChosen", "B\nA\nC\n", {"A", "B", "C"}, "B", "C", false, "C"},
        SelectCase{"Closed", "B\nA\n", {"A", "B"}, "B", "A", true, "CURRENT"},
        SelectCase{"EmptyPiecesPassedOver", "A\n\n\nB\n", {"A", "B"}, "A", nullptr, false, "A"}),
    [](const ::testing::TestParamInfo<SelectCase>& i) { return std::string(i.param.name); });

TEST_F(KestrinGui, PictureOfTheChoice) {
  WhenOpen<CSelectProfileDlg>([](CSelectProfileDlg& dlg) {
    SavePicture(&dlg, "select_profile.png");
    // The two controls are compared by geometry in the dialog's own coordinates: they must not
    // overlap and must lie wholly inside it.
    const QRect list = platform::FindControl(&dlg, IDC_PROFILE_LIST)->geometry();
    const QRect button = platform::FindControl(&dlg, platform::IDOK)->geometry();
    EXPECT_FALSE(list.intersects(button));
    EXPECT_TRUE(dlg.rect().contains(list) && dlg.rect().contains(button));
    dlg.EndDialog(platform::IDOK);
  });
  std::string result;
  editor->SelectProfile("2026121412_07_03\ne2026121500_00_01\nProfile\n", &result);
}

// ----------------------------------------------------------------------- the rename

TEST_F(KestrinGui, TheRenameKeepsTheNameWhenCancelledAndTakesAtMostSixteen) {
  // The third case types twenty characters, of which the first sixteen remain.
  struct Case {
    const char* typed;  // nullptr: cancelled
    const char* result;
  } cases[] = {
      {nullptr, "Old"},
      {"New", "New"},
      {"12345678901234567890", "1234567890123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancelled");
    WhenOpen<CChangeProfileNameDlg>([&](CChangeProfileNameDlg& dlg) {
      EXPECT_EQ(dlg.windowTitle(), "Change Profile Name");
      EXPECT_EQ(platform::driver::Text(&dlg, IDC_PROFILE_NAME), "Old");
      // Returning here leaves the driver, not the test; the loop goes on after ChangeProfileName
      // has returned.
      if (!c.typed) {
        PressEscape(&dlg);
        return;
      }
      EXPECT_TRUE(platform::driver::Type(&dlg, IDC_PROFILE_NAME, c.typed));
      EXPECT_TRUE(platform::driver::Click(&dlg, platform::IDOK));
    });
    // The same string goes in as the name shown and comes out as the new one, so it is set afresh
    // for each case.
    std::string name = "Old";
    ASSERT_EQ(editor->ChangeProfileName(&name), S_OK);
    EXPECT_EQ(name, c.result);
  }
}

TEST_F(KestrinGui, TheRenameRefusesANameTheDatabaseCannotStore) {
  // Gathers the refusals of all four names, so it has to outlive the loop. Their texts are
  // compared in order at the end.
  platform::ScriptedMessageService boxes;
  for (const char* bad : {"Two words", "CURRENT", "", "A}"}) {
    SCOPED_TRACE(bad);
    bool stayed = false;
    WhenOpen<CChangeProfileNameDlg>([&](CChangeProfileNameDlg& dlg) {
      EXPECT_TRUE(platform::driver::Type(&dlg, IDC_PROFILE_NAME, bad));
      EXPECT_TRUE(platform::driver::Click(&dlg, platform::IDOK));
      // A refused name leaves the dialog running after the click. Escape then has to close it, or
      // ChangeProfileName would not return.
      stayed = dlg.IsRunning();
      if (stayed) SavePicture(&dlg, "change_profile_name.png");
      PressEscape(&dlg);
    });
    std::string name = "Old";
    ASSERT_EQ(editor->ChangeProfileName(&name), S_OK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(name, "Old");
  }
  EXPECT_EQ(boxes.Texts(), (Texts{ProfileNameRefusal("Two words", 16), ProfileNameRefusal("CURRENT", 16),
                                  ProfileNameRefusal("", 16), ProfileNameRefusal("A}", 16)}));
}

// ----------------------------------------------------------------------- the file dialog

TEST_F(KestrinGui, TheFileDialogGivesPathAndNameOrNothing) {
  const fs::path file = platform::StationFolder() / "Chosen.spp";
  ASSERT_TRUE(WriteTextFile(file, "SPP A VALID FROM 01.01.2026 00:00:00\n{\n}\n"));
  // The dialog is expected to open in the station folder, so the test enters that folder first.
  ASSERT_TRUE(platform::EnterStationFolder());
  WhenOpen<QFileDialog>([](QFileDialog& dlg) {
    EXPECT_EQ(dlg.windowTitle(), "Open Profile Data Base !");
    EXPECT_EQ(dlg.nameFilters(), QStringList{"Profile Files (*.spp)"});
    EXPECT_EQ(dlg.defaultSuffix(), "spp");
    EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(fs::path(FromQString(dlg.directory().absolutePath())),
              fs::canonical(platform::StationFolder()));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    dlg.reject();
  });
  // Both strings start with a text so that the checks show that a rejected dialog empties them.
  std::string path = "unset", name = "unset";
  ASSERT_EQ(editor->GetLocalProfileFile(&path, &name), S_OK);
  EXPECT_EQ(path, "");
  EXPECT_EQ(name, "");

  WhenOpen<QFileDialog>([&](QFileDialog& dlg) {
    dlg.selectFile(QString::fromStdString(file.string()));
    // accept is a protected slot of QFileDialog, so it is called by name through the meta-object
    // system.
    QMetaObject::invokeMethod(&dlg, "accept");
  });
  ASSERT_EQ(editor->GetLocalProfileFile(&path, &name), S_OK);
  EXPECT_EQ(fs::path(path), fs::canonical(file));
  EXPECT_EQ(name, "Chosen.spp");
}

// ----------------------------------------------------------------------- the sheet

const char* const kCaptions[] = {"Limits", "Stream Limits", "SUB", "SC",  "FIDC",    "PS",        "DS",
                                 "LIH",    "LIS",           "LNH", "LNS", "Annsend", "Valid FIGs"};
// Runs parallel to the captions: entry i of both belongs to page i, so a page that is added or
// moved changes both tables.
const int kTemplates[] = {219, 214, 106, 205, 208, 203, 202, 209, 210, 211, 212, 220, 217};

class ProfileSheet : public KestrinGui {
 protected:
  // Shows every page once (each fills itself when it is first shown).
  void ShowAll(CProfileSheet& s) {
    // Create starts the sheet without a modal loop, so the test goes on at once and has to end the
    // sheet itself.
    s.Sheet().Create();
    ASSERT_TRUE(s.Sheet().IsRunning());
    for (int i = 0; i < s.PageCount(); ++i) ASSERT_TRUE(s.Sheet().SetActivePage(i));
    QCoreApplication::processEvents();
  }
};

TEST_F(ProfileSheet, ThirteenPagesInOrderInATopMostSheetWithoutApply) {
  CProfileSheet s("2026121412_07_03", RichProfile());
  ShowAll(s);
  CPropertySheetWithLogoDlg& sheet = s.Sheet();
  EXPECT_EQ(sheet.windowTitle(), "2026121412_07_03");
  EXPECT_TRUE(sheet.windowFlags() & Qt::WindowStaysOnTopHint);
  // ASSERT rather than EXPECT, because the loop below would otherwise index pages and tabs that do
  // not exist.
  ASSERT_EQ(s.PageCount(), 13);
  auto* tabs = sheet.findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 13);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(FromQString(tabs->tabText(i)), kCaptions[i]);
    EXPECT_EQ(s.Page(i)->TemplateId(), kTemplates[i]);
    EXPECT_NE(platform::FindControl(s.Page(i), IDC_LIST), nullptr);
  }
  // OK and Cancel at the right edge, no Apply, no Help
  QPushButton* ok = sheet.Button(platform::IDOK);
  QPushButton* cancel = sheet.Button(platform::IDCANCEL);
  EXPECT_TRUE(ok->isVisible());
  EXPECT_TRUE(cancel->isVisible());
  EXPECT_FALSE(sheet.Button(platform::ID_APPLY_NOW)->isVisible());
  EXPECT_LT(ok->geometry().right(), cancel->geometry().left());
  // The 30 pixels leave room for the margin between Cancel and the edge of the sheet.
  EXPECT_GE(cancel->geometry().right(), tabs->parentWidget()->width() - 30);
  // the logo: from the tabs' left edge to OK, as high as OK, in bold italic Arial of 24
  const QRect logo = sheet.LogoRect();
  EXPECT_EQ(logo.left(), tabs->mapTo(&sheet, QPoint(0, 0)).x());
  // QRect::right() names the last column inside, so the logo ends one pixel before OK begins.
  EXPECT_EQ(logo.right(), ok->geometry().left() - 1);
  EXPECT_EQ(logo.top(), ok->geometry().top());
  EXPECT_EQ(logo.bottom(), ok->geometry().bottom());
  EXPECT_EQ(sheet.LogoText(), "SPP");
  EXPECT_TRUE(sheet.LogoFont().bold());
  EXPECT_TRUE(sheet.LogoFont().italic());
  EXPECT_FALSE(sheet.LogoFont().underline());
  EXPECT_EQ(sheet.LogoFont().pixelSize(), 24);
  EXPECT_EQ(sheet.LogoFont().family(), "Arial");
  SavePicture(&sheet, "sheet.png");
  sheet.PressButton(platform::PSBTN_OK);
  EXPECT_FALSE(sheet.IsRunning());
}

// The logo is painted in the dark shade of the buttons, left of OK; without a logo text
// nothing is painted there.
TEST_F(ProfileSheet, TheLogoIsPaintedOnlyWithAText) {
  // the pixels of the logo's place that are not the sheet's background
  const auto darkPixels = [](CPropertySheetWithLogoDlg& sheet) {
    // grab paints the sheet anew, so a text changed just before is seen without handling the
    // pending update first.
    const QImage image = sheet.grab().toImage();
    const QRect r = sheet.LogoRect();
    const QColor background = sheet.palette().color(QPalette::Window);
    const QColor dark = sheet.palette().color(QPalette::Dark);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor p = image.pixelColor(x, y);
        // The 24 steps of brightness let in pixels that smoothing has made a little lighter or
        // darker than the dark shade. The background is excluded by itself, since its brightness
        // could lie within that distance.
        if (p != background && std::abs(p.value() - dark.value()) < 24) ++n;
      }
    return n;
  };
  CProfileSheet s("A", RichProfile());
  s.Sheet().Create();
  QCoreApplication::processEvents();
  // A lower bound is enough, as the exact number of dark pixels depends on the font that is found.
  EXPECT_GT(darkPixels(s.Sheet()), 20);
  s.Sheet().SetLogoText("");
  EXPECT_EQ(darkPixels(s.Sheet()), 0);
  s.Sheet().EndDialog(platform::IDCANCEL);
}

TEST_F(ProfileSheet, EveryPageShowsItsRows) {
  CProfileSheet s("A", RichProfile());
  ShowAll(s);
  const Rows sub = s.Page(2)->Rows();
  ASSERT_EQ(sub.size(), 11u);
  // sorted as text: 0, 1, 10, 2, ...
  EXPECT_EQ(sub[0], (std::vector<std::string>{"0", " 0", " 1"}));
  // The row numbered 10 comes third, before 2. It is the last of the eleven ranges, 28 29 in hex.
  EXPECT_EQ(sub[2], (std::vector<std::string>{"10", "40", "41"}));
  EXPECT_EQ(sub[3], (std::vector<std::string>{"2", " 8", " 9"}));
  // The page numbers are positions in the table of captions. Page 2 is missing because its rows
  // were checked above. On page 12 a type with more than fifteen extensions goes on in rows with
  // an empty first cell: the 64 of type 6 make four full rows and one of four. Types 1, 5 and 6
  // have no blocking record and show all their extensions.
  struct Expected {
    int page;
    Texts columns;
    Rows rows;
  } pages[] = {
      {0,
       {"Description", "Max Value"},
       {{"Capacity Units", "864"},
        {"FIC Rate (byte/s)", "  32"},
        {"max. Service Components", "   6"},
        {"", ""},
        {"Max Number of MCIs storeable", "  20"},
        {"Max Number of FIGFiles storeable", "  50"}}},
      {1,
       {"Type", "Max Number", "BPSmax", "BPSave"},
       {{"SUB", "12", "384000", ""}, {"FIG", " 2", " 16000", "  8000"}, {"PMC", " 3", " 64000", " 32000"}}},
      {3, {"Range", "From (hex)", "To (hex)"}, {{"0", "010", "01F"}}},
      {4, {"Range", "From (hex)", "To (hex)"}, {{"0", "01", "03"}}},
      {5, {"Range", "From (hex)", "To (hex)"}, {{"0", "E001", "E00F"}}},
      {6, {"Range", "From (hex)", "To (hex)"}, {{"0", "00000001", "0000000A"}}},
      {7, {"Range", "From (hex)", "To (hex)"}, {{"0", "100", "1FF"}}},
      {8, {"Range", "From (hex)", "To (hex)"}, {{"0", "200", "20F"}}},
      {9, {"Range", "From (hex)", "To (hex)"}, {{"0", "300", "3FF"}}},
      {10, {"Range", "From (hex)", "To (hex)"}, {{"0", "400", "41F"}}},
      {11, {"Number", "Cluster (hex)", "Valid Types (hex)"}, {{"0", "01", "0003"}, {"1", "02", "07FF"}}},
      {12,
       {"Type", "Extensions"},
       {{"0", "00 12 13 14 15 "},
        {"1", "00 01 02 03 04 05 06 07 "},
        {"2", "00 02 03 04 06 07 "},
        {"5", "00 01 02 03 04 05 06 07 "},
        {"6", "00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 "},
        {"", "15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 "},
        {"", "30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 "},
        {"", "45 46 47 48 49 50 51 52 53 54 55 56 57 58 59 "},
        {"", "60 61 62 63 "}}},
  };
  for (const Expected& e : pages) {
    SCOPED_TRACE(kCaptions[e.page]);
    EXPECT_EQ(s.Page(e.page)->Columns(), e.columns);
    EXPECT_EQ(s.Page(e.page)->Rows(), e.rows);
  }
  // every text whole in its column
  for (int i = 0; i < s.PageCount(); ++i) {
    CReportList* list = s.Page(i)->List();
    const std::vector<int> widths = s.Page(i)->ColumnWidths();
    // The loop below indexes the widths by column, so the counts have to agree first.
    ASSERT_EQ(static_cast<int>(widths.size()), list->columnCount());
    for (int c = 0; c < list->columnCount(); ++c) {
      // Holds for any font, because OnInitDialog widens the columns after the page has filled
      // itself.
      EXPECT_GE(widths[c], list->ContentWidth(c)) << kCaptions[i] << " " << c;
      EXPECT_GE(widths[c], list->header()->sectionSizeHint(c)) << kCaptions[i] << " " << c;
    }
  }
  // the limits of the id pages; no bars without usage counts
  const std::pair<int, const char*> limits[] = {{2, "22"}, {3, "0016"}, {4, "03"}, {5, "0015"}, {6, "0010"}};
  // Each limit is the number of ids in the ranges of RichProfile, in decimal: eleven SUB ranges of
  // two give 22, SC 10 to 1F gives 16, FIDC 1 to 3 gives 3, PS E001 to E00F gives 15 and DS 1 to A
  // gives 10. The number of digits differs from page to page.
  for (const auto& [page, limit] : limits) {
    auto* idPage = dynamic_cast<CPP_IdPage*>(s.Page(page));
    ASSERT_NE(idPage, nullptr);
    EXPECT_EQ(idPage->LimitText(), limit);
    auto* edit = platform::FindControlAs<QLineEdit>(idPage, IDC_LIMIT);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    // isHidden asks for the control's own state. isVisible would be false for a control on a page
    // that is not in front, whether or not the control itself was hidden.
    EXPECT_TRUE(platform::FindControl(idPage, IDC_USAGEBAR)->isHidden());
    EXPECT_TRUE(platform::FindControl(idPage, IDC_USAGETEXT)->isHidden());
  }
  s.Sheet().EndDialog(platform::IDCANCEL);
}

TEST_F(ProfileSheet, WithUsageCountsTheIdPagesShowTheirBars) {
  // These counts become the positions of the bars, while the maxima come from the ids the profile
  // allows.
  UsageCounts usage;
  usage.sub = 3;
  usage.ds = 4;
  usage.ps = 5;
  usage.sc = 20;
  usage.fidc = 1;
  CProfileSheet s("e2026121412_07_03", RichProfile(), usage);
  ShowAll(s);
  // SC has 20 ids in use of 16, so its free count is 16 - 20 = -4, shown as -004: the three digits
  // do not count the sign.
  const struct {
    int page;
    int maximum, position;
    const char* text;
  } bars[] = {{2, 22, 3, "Used:003 / Free:019"},
              {3, 16, 20, "Used:020 / Free:-004"},
              {4, 3, 1, "Used:001 / Free:002"},
              {5, 15, 5, "Used:005 / Free:010"},
              {6, 10, 4, "Used:004 / Free:006"}};
  for (const auto& b : bars) {
    SCOPED_TRACE(kCaptions[b.page]);
    auto* bar = platform::FindControlAs<CUsageBar>(s.Page(b.page), IDC_USAGEBAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(platform::FindControl(s.Page(b.page), IDC_USAGETEXT)->isHidden());
    EXPECT_EQ(bar->Minimum(), 0);
    EXPECT_EQ(bar->Maximum(), b.maximum);
    EXPECT_EQ(bar->Pos(), b.position);
    EXPECT_EQ(bar->ShownText(), b.text);
  }
  // every page, for the eye
  for (int i = 0; i < s.PageCount(); ++i) {
    // Each page was filled before, but its controls are visible while it is in front, and both the
    // picture and the checks below need that.
    s.Sheet().SetActivePage(i);
    SavePicture(&s.Sheet(), Format("page_%02d_%s.png", i, kCaptions[i]));
    // nothing of a page lies outside it or over another control
    const auto controls = s.Page(i)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* a : controls) {
      if (!a->isVisible()) continue;
      EXPECT_TRUE(s.Page(i)->rect().contains(a->geometry())) << kCaptions[i];
      for (QWidget* b : controls) {
        // Every pair is met twice, once from each side; the first test keeps a control from being
        // compared with itself.
        if (a != b && b->isVisible()) {
          EXPECT_FALSE(a->geometry().intersects(b->geometry())) << kCaptions[i];
        }
      }
    }
    // A label cuts a text that is wider than itself, so the width of the text in the label's font
    // is measured.
    for (QLabel* label : s.Page(i)->findChildren<QLabel*>())
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << kCaptions[i];
  }
  s.Sheet().EndDialog(platform::IDOK);
}

// ShowSPP and ShowSPP_Usage run the sheet modally and return when it is closed.
TEST_F(ProfileSheet, ShowSppRunsTheSheetUntilItIsClosed) {
  const auto profile = RichProfile();
  std::string caption;
  // Starts as true so that the check fails if the driver never ran.
  bool barShown = true;
  WhenOpen<CPropertySheetWithLogoDlg>([&](CPropertySheetWithLogoDlg& sheet) {
    caption = FromQString(sheet.windowTitle());
    // Page 6 is DS. It has to be activated before its bar is looked up, because the controls of a
    // page are made when it is first shown.
    sheet.SetActivePage(6);
    barShown = !platform::FindControl(sheet.GetPage(6), IDC_USAGEBAR)->isHidden();
    sheet.PressButton(platform::PSBTN_CANCEL);
  });
  ASSERT_EQ(editor->ShowSPP("Shown", profile), S_OK);
  EXPECT_EQ(caption, "Shown");
  EXPECT_FALSE(barShown);

  std::string text;
  WhenOpen<CPropertySheetWithLogoDlg>([&](CPropertySheetWithLogoDlg& sheet) {
    sheet.SetActivePage(6);
    text = platform::FindControlAs<CUsageBar>(sheet.GetPage(6), IDC_USAGEBAR)->ShownText();
    // Closes the window itself instead of pressing a button; the modal call has to return after
    // that as well.
    sheet.close();
  });
  // Five different counts show which argument reaches which page: DS gets the second, so with ten
  // ids allowed it shows 2 used and 8 free.
  ASSERT_EQ(editor->ShowSPP_Usage("Used", profile, 1, 2, 3, 4, 5), S_OK);
  EXPECT_EQ(text, "Used:002 / Free:008");
  // No driver waits for this call, as a null profile is refused without opening a sheet.
  EXPECT_EQ(editor->ShowSPP("Nothing", nullptr), platform::E_POINTER);
}

// ----------------------------------------------------------------------- the bar

struct BarCase {
  const char* name;
  int maximum, position;
  // The position's share of the width, cut to the bar: 5 of 20 gives 50, and 25 of 20 gives 200.
  int usedColumns;   // of 200
  const char* text;  // nullptr: nothing painted
};
void PrintTo(const BarCase& c, std::ostream* os) {
  *os << c.name;
}

class UsageBar : public KestrinGui, public ::testing::WithParamInterface<BarCase> {};

TEST_P(UsageBar, PaintsTheUsedAndTheFreePartWithTheCounts) {
  const BarCase& c = GetParam();
  CUsageBar bar;
  bar.resize(200, 20);
  // The text over each part has the colour of the other part, so a pixel in a part that lacks its
  // colour belongs to the text.
  bar.SetUsedColour(Qt::blue);
  bar.SetFreeColour(Qt::green);
  bar.SetTextOverUsedColour(Qt::green);
  bar.SetTextOverFreeColour(Qt::blue);
  bar.SetRange(0, c.maximum);
  bar.SetPos(c.position);
  QImage image(200, 20, QImage::Format_ARGB32);
  // Neither part uses magenta, so it remains wherever the bar paints nothing.
  image.fill(Qt::magenta);
  // The default flags would also draw the window background and cover the magenta, so empty ones
  // are passed. The bar needs no parent and is not shown for this.
  bar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  image.save(QString::fromStdString((PictureFolder() / Format("bar_%s.png", c.name)).string()), "PNG");
  if (!c.text) {
    // nothing painted: the magenta stays
    for (int x = 0; x < 200; x += 7) EXPECT_EQ(image.pixelColor(x, 10), QColor(Qt::magenta)) << x;
    return;
  }
  EXPECT_EQ(bar.ShownText(), c.text);
  EXPECT_EQ(bar.UsedWidth(), c.usedColumns);
  // the top row has no text: used columns blue, the rest green
  for (int x = 0; x < 200; ++x)
    EXPECT_EQ(image.pixelColor(x, 0), x < c.usedColumns ? QColor(Qt::blue) : QColor(Qt::green)) << x;
  // the text is drawn in both colours where it crosses the cut, in the free colour's
  // opposite elsewhere: somewhere in the middle row there is text colour on each part
  int textOnFree = 0, textOnUsed = 0;
  // With nothing or everything used, one of the parts has no columns, so the sum of both counts is
  // checked and not each by itself.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) {
      const QColor p = image.pixelColor(x, y);
      if (x >= c.usedColumns && p != QColor(Qt::green)) ++textOnFree;
      if (x < c.usedColumns && p != QColor(Qt::blue)) ++textOnUsed;
    }
  EXPECT_GT(textOnFree + textOnUsed, 0);
}

// "OverTheMaximum" fills the bar and has a negative free count. "MaximumZero" has an empty range,
// for which paintEvent returns before it draws.
INSTANTIATE_TEST_SUITE_P(Ranges, UsageBar,
                         ::testing::Values(BarCase{"QuarterUsed", 20, 5, 50, "Used:005 / Free:015"},
                                           BarCase{"NoneUsed", 20, 0, 0, "Used:000 / Free:020"},
                                           BarCase{"AllUsed", 20, 20, 200, "Used:020 / Free:000"},
                                           BarCase{"OverTheMaximum", 20, 25, 200, "Used:025 / Free:-005"},
                                           BarCase{"MaximumZero", 0, 0, 0, nullptr}),
                         [](const ::testing::TestParamInfo<BarCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(KestrinGui, TheBarRedrawsForANewWidthAndTakesAWindowText) {
  CUsageBar bar;
  bar.resize(100, 20);
  bar.show();
  // No position has been set yet, so no width has been computed.
  EXPECT_EQ(bar.LastWidth(), -1);
  bar.SetRange(0, 10);
  EXPECT_EQ(bar.SetPos(3), 0);
  // 3 of 10 on 100 pixels is 30.
  EXPECT_EQ(bar.LastWidth(), 30);
  EXPECT_EQ(bar.SetPos(3), 3);
  bar.SetStep(2);
  // StepIt returns the old position 3 and moves on by 2 to 5, which makes the width 50.
  EXPECT_EQ(bar.StepIt(), 3);
  EXPECT_EQ(bar.Pos(), 5);
  EXPECT_EQ(bar.LastWidth(), 50);
  bar.resize(120, 20);
  QCoreApplication::processEvents();
  // The resize event forgets the width, and it stays -1 until the next SetPos computes it for 120
  // pixels.
  EXPECT_EQ(bar.LastWidth(), -1);
  // the window text replaces the counts
  platform::SetWindowText(&bar, "Full");
  // The text was set through the platform's general function, and the bar reads the same window
  // title.
  EXPECT_EQ(bar.GetWindowText(), "Full");
  EXPECT_EQ(bar.ShownText(), "Full");
  bar.SetWindowText("");
  // An empty window text brings the counts back, still for position 5 of 10.
  EXPECT_EQ(bar.ShownText(), "Used:005 / Free:005");
  bar.SetShowText(false);
  EXPECT_FALSE(bar.ShowsText());
}

}  // namespace
}  // namespace vyd::profiles
