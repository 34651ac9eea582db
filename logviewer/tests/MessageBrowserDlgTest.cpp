// The "Message Browser" dialog as a real window on the offscreen platform: its controls,
// the list over a log, Day and File mode, reloading while a second process writes, the
// filter with its settings and the operator's place, resizing, and the About box.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "logviewer/AboutDlg.h"
#include "logviewer/tests/ViewerFixture.h"
#include "platform/AppProfile.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/testing/HelperProcess.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::logviewer::testing {
namespace {

namespace driver = platform::driver;

const std::vector<std::string> kDayLog = {
    "10:14:59:000 INF MK        Program started",
    "10:15:00:000 INF MK        Configuration loaded",
    "10:15:00:000 ALM MK        SMUX alarm 3 raised",
    "10:15:00:000 TL  VYD >ZUDE CONNECT CL:0080",
    "10:15:00:000 inf MK        lower-case entry",
    "10:15:01:000 MCI MK        Reconfiguration at 10:20:00",
    "10:15:02:000 ERR ZUDE> VYD ZUDE alarm 12",
    "10:15:03:000 TL  ZUDE> VYD CONNECT OK",
};

class MessageBrowser : public ViewerFixture {};

TEST_F(MessageBrowser, TheDialogListsTheLogOfTheDayInItsFourColumns) {
  WriteLog("Logfiles/11_03_03.txt", kDayLog);
  Open();
  QAbstractItemModelTester tester(List()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

  EXPECT_EQ(dialog_->windowTitle(), "Message Browser");
  struct Control {
    int id;
    const char* text;
  } controls[] = {{IDC_DAY, "Day"},         {IDC_FILE, "File"},     {IDC_BROWSE, "Browse"},
                  {IDC_RELOAD, "Reload"},   {IDC_PRINT, "Print"},   {platform::IDCANCEL, "Close"}};
  for (const Control& c : controls) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(dialog_->GetDlgItem(c.id), nullptr);
    EXPECT_EQ(driver::Text(dialog_.get(), c.id), c.text);
  }
  std::vector<std::string> groups;
  for (QGroupBox* g : dialog_->findChildren<QGroupBox*>()) groups.push_back(FromQString(g->title()));
  EXPECT_EQ(groups, (std::vector<std::string>{"Logfile Selection", "Message Filter"}));
  EXPECT_TRUE(platform::FindControlAs<QRadioButton>(dialog_.get(), IDC_DAY)->isChecked());
  EXPECT_EQ(platform::FindControlAs<QDateEdit>(dialog_.get(), IDC_DAY_PICKER)->date(), QDate(2011, 3, 3));
  EXPECT_EQ(driver::Text(dialog_.get(), IDC_PATH), "");

  ASSERT_EQ(Filter()->count(), kFilterEntryCount);
  for (int i = 0; i < kFilterEntryCount; ++i) {
    EXPECT_EQ(FromQString(Filter()->item(i)->text()), kFilterEntries[i]);
    EXPECT_TRUE(Filter()->item(i)->isSelected());  // nothing stored: all selected
  }
  EXPECT_EQ(Filter()->selectionMode(), QAbstractItemView::MultiSelection);

  const QAbstractItemModel* model = List()->model();
  ASSERT_EQ(model->columnCount(), 4);
  const char* headings[] = {"Time", "Type", "Direction", "Message"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headings[c]);
  EXPECT_EQ(List()->columnWidth(0), 75);
  EXPECT_EQ(List()->columnWidth(1), 42);
  EXPECT_EQ(List()->columnWidth(2), 78);
  EXPECT_FALSE(List()->horizontalHeader()->sectionsClickable());
  EXPECT_EQ(List()->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(List()->selectionBehavior(), QAbstractItemView::SelectRows);

  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "10:14:59|INF|MK|Program started",
                         "10:15:00|INF|MK|Configuration loaded",
                         "|ALM|MK|SMUX alarm 3 raised",
                         "|TL|VYD >ZUDE|CONNECT CL:0080",
                         "|inf|MK|lower-case entry",
                         "10:15:01|MCI|MK|Reconfiguration at 10:20:00",
                         "10:15:02|ERR|ZUDE> VYD|ZUDE alarm 12",
                         "10:15:03|TL|ZUDE> VYD|CONNECT OK",
                     }));
  EXPECT_EQ(SelectedRow(), -1);
  SavePicture(dialog_.get(), "logviewer_dialog.png");

  // the tester watches the model through the refills of a filter change and a reload
  List()->selectRow(1);
  SetFilterEntry(2, false);
  driver::Click(dialog_.get(), IDC_RELOAD);
  EXPECT_EQ(Rows(), 7);
}

TEST_F(MessageBrowser, TheListFollowsTheDialogsSizeAndTheMessageColumnNeverWraps) {
  WriteLog("Logfiles/11_03_03.txt", kDayLog);
  Open();
  const int scrollBar = List()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, List());
  const int top = List()->geometry().top();
  const int left = List()->geometry().left();
  struct Case {
    int width;
    int height;
    const char* picture;
  } cases[] = {
      {1100, 620, "logviewer_dialog_resized.png"},
      {900, 500, nullptr},
      // narrower than the first three columns: the Message column keeps 20 pixels
      {230, 300, nullptr},
      {60, 150, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    dialog_->resize(c.width, c.height);
    QApplication::processEvents();
    const QRect outer = dialog_->frameGeometry().translated(-dialog_->geometry().topLeft());
    const int width = std::max(0, outer.width() - 27);
    EXPECT_EQ(List()->geometry(), QRect(left, top, width, std::max(0, outer.top() + outer.height() - top - 14)));
    const int message = width - 75 - 42 - 78 - scrollBar - 8;
    EXPECT_EQ(List()->columnWidth(3), std::max(20, message));
    EXPECT_GE(List()->columnWidth(3), 20);
    EXPECT_LT(List()->columnWidth(3), 10000);
    if (c.picture) SavePicture(dialog_.get(), c.picture);
  }
}

TEST_F(MessageBrowser, DayModeTriesTheThreeNamesOfTheDayInOrder) {
  // 3 March 2011: Logfiles/11_03_03.txt, then Logfiles/030311.txt, then 030311.txt
  struct Step {
    const char* write;  // the file that appears before the reload
    bool folder;        // ... as a folder, which cannot be read
    const char* shown;  // the message of the one line listed
  } steps[] = {
      {nullptr, false, nullptr},
      {"030311.txt", false, "beside the viewer"},
      {"Logfiles/030311.txt", false, "older name"},
      {"Logfiles/11_03_03.txt", false, "the day's name"},
  };
  Open();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.write ? s.write : "nothing");
    if (s.write) WriteLog(s.write, {std::string("10:00:00:000 INF MK        ") + s.shown});
    driver::Click(dialog_.get(), IDC_RELOAD);
    if (!s.shown) {
      EXPECT_EQ(Rows(), 0);
      continue;
    }
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 3), s.shown);
  }
  // a first name that cannot be opened: the next is taken
  fs::remove(station_ / "Logfiles/11_03_03.txt");
  fs::create_directories(station_ / "Logfiles/11_03_03.txt");
  driver::Click(dialog_.get(), IDC_RELOAD);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 3), "older name");
  // names are found without regard to case
  fs::remove_all(station_ / "Logfiles");
  WriteLog("LOGFILES/11_03_03.TXT", {"10:00:00:000 INF MK        upper case"});
  driver::Click(dialog_.get(), IDC_RELOAD);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 3), "upper case");

  // another day in the picker: its file, or an empty list
  auto* picker = platform::FindControlAs<QDateEdit>(dialog_.get(), IDC_DAY_PICKER);
  picker->setDate(QDate(2011, 3, 4));
  EXPECT_EQ(Rows(), 0);
  WriteLog("Logfiles/11_03_05.txt", {"10:00:00:000 INF MK        the fifth"});
  picker->setDate(QDate(2011, 3, 5));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 3), "the fifth");
}

TEST_F(MessageBrowser, ReloadShowsTheLinesThatTheLoggerAppendedMeanwhile) {
  const fs::path file = station_ / "Logfiles" / "11_03_03.txt";
  fs::create_directories(file.parent_path());
  vyd::testing::HelperProcess logger("log_writer_helper");
  logger.Command("open " + file.string());
  ASSERT_EQ(logger.Line(), "ok");
  logger.Command("entry 10:00:00:000 INF MK        first");
  ASSERT_EQ(logger.Line(), "ok");
  Open();
  ASSERT_EQ(Rows(), 1);
  // the last line is being written: it counts as it stands
  logger.Command("entry 10:00:01:000 TL  VYD >ZUDE sec");
  ASSERT_EQ(logger.Line(), "ok");
  logger.Command("entry 10:00:01:000 ERR ZUDE> VYD third");
  ASSERT_EQ(logger.Line(), "ok");
  EXPECT_EQ(Rows(), 1);  // not before the operator asks
  driver::Click(dialog_.get(), IDC_RELOAD);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"10:00:00|INF|MK|first", "10:00:01|TL|VYD >ZUDE|sec",
                                               "|ERR|ZUDE> VYD|third"}));
  // the logger writes on: nothing of the viewer stands in its way
  logger.Command("entry 10:00:02:000 MCI MK        fourth");
  ASSERT_EQ(logger.Line(), "ok");
  driver::Click(dialog_.get(), IDC_RELOAD);
  EXPECT_EQ(Rows(), 4);
}

TEST_F(MessageBrowser, AFilterChangeKeepsTheOperatorsPlace) {
  // A long log, so that the place lies far down the list.
  std::vector<std::string> log;
  for (int i = 0; i < 300; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "09:%02d:%02d:000 ERR MK        early %d", i / 60, i % 60, i);
    log.push_back(line);
  }
  log.insert(log.end(), kDayLog.begin(), kDayLog.end());
  WriteLog("Logfiles/11_03_03.txt", log);

  struct Case {
    const char* select;    // the message of the row the operator selects
    int entry;             // the filter entry the operator deselects
    const char* selected;  // the message of the row selected after the change
  } cases[] = {
      // 10:15:00, shown: the first remaining line at or after it
      {"Configuration loaded", 0, "SMUX alarm 3 raised"},
      // a repeated time, its cell empty: no place to keep, no row selected afterwards
      {"CONNECT CL:0080", 4, nullptr},
      {"lower-case entry", 1, nullptr},
      {"SMUX alarm 3 raised", 3, nullptr},
      // the selected line itself goes: the next one at or after its time
      {"Reconfiguration at 10:20:00", 4, "ZUDE alarm 12"},
      {"Program started", 0, "SMUX alarm 3 raised"},
      // nothing at or after it is left: no selection
      {"CONNECT OK", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.select) + ", entry " + std::to_string(c.entry));
    Open();
    QAbstractItemModelTester tester(List()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int row = RowOfMessage(c.select);
    ASSERT_GE(row, 0);
    List()->selectRow(row);
    SetFilterEntry(c.entry, false);
    if (!c.selected) {
      EXPECT_EQ(SelectedRow(), -1);
    } else {
      ASSERT_GE(SelectedRow(), 0);
      EXPECT_EQ(Cell(SelectedRow(), 3), c.selected);
      EXPECT_EQ(List()->currentIndex().row(), SelectedRow());
      // scrolled into view
      const QRect shown = List()->visualRect(List()->model()->index(SelectedRow(), 0));
      EXPECT_TRUE(List()->viewport()->rect().intersects(shown));
    }
    SetFilterEntry(c.entry, true);
    dialog_.reset();
  }
  // no row selected: none after the change either
  Open();
  SetFilterEntry(0, false);
  EXPECT_EQ(SelectedRow(), -1);
  EXPECT_EQ(List()->verticalScrollBar()->value(), 0);
}

TEST_F(MessageBrowser, TheFilterIsKeptInTheSettingsAndReadBack) {
  WriteLog("Logfiles/11_03_03.txt", kDayLog);
  Open();
  SetFilterEntry(1, false);  // "TL " with its blank
  SetFilterEntry(3, false);
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "10:14:59|INF|MK|Program started",
                         "10:15:00|INF|MK|Configuration loaded",
                         "|inf|MK|lower-case entry",
                         "10:15:01|MCI|MK|Reconfiguration at 10:20:00",
                         "10:15:02|ERR|ZUDE> VYD|ZUDE alarm 12",
                     }));
  const platform::AppProfile settings("Lanthe");
  const char* names[] = {"INF", "TL ", "ERR", "ALM", "MCI"};
  const int values[] = {1, 0, 1, 0, 1};
  for (int i = 0; i < kFilterEntryCount; ++i) EXPECT_EQ(settings.GetProfileInt("Filter", names[i], -1), values[i]);
  dialog_.reset();

  // the next start shows the stored selection, and lists by it
  Open();
  for (int i = 0; i < kFilterEntryCount; ++i) EXPECT_EQ(Filter()->item(i)->isSelected(), values[i] == 1) << i;
  EXPECT_EQ(Rows(), 5);
  // with nothing selected the list is empty
  for (int i = 0; i < kFilterEntryCount; ++i) SetFilterEntry(i, false);
  EXPECT_EQ(Rows(), 0);
  for (int i = 0; i < kFilterEntryCount; ++i) EXPECT_EQ(settings.GetProfileInt("Filter", names[i], -1), 0);
}

TEST_F(MessageBrowser, FileModeReadsTheFileOfThePathFieldOrOfBrowse) {
  WriteLog("Logfiles/11_03_03.txt", kDayLog);
  WriteLog("elsewhere/other.txt", {"11:00:00:000 INF MK        other file"});
  Open();
  std::vector<platform::FileDialogRequest> asked;
  std::optional<std::string> answer;
  dialog_->SetFileChooser([&](QWidget* parent, const platform::FileDialogRequest& r) {
    EXPECT_EQ(parent, dialog_.get());
    asked.push_back(r);
    return answer;
  });
  auto* picker = dialog_->GetDlgItem(IDC_DAY_PICKER);
  auto* path = dialog_->GetDlgItem(IDC_PATH);
  auto* browse = dialog_->GetDlgItem(IDC_BROWSE);
  EXPECT_TRUE(picker->isEnabled());
  EXPECT_FALSE(path->isEnabled());
  EXPECT_FALSE(browse->isEnabled());

  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_FILE));
  EXPECT_EQ(dialog_->Mode(), 1);
  EXPECT_FALSE(picker->isEnabled());
  EXPECT_TRUE(path->isEnabled());
  EXPECT_TRUE(browse->isEnabled());
  EXPECT_EQ(Rows(), 0);  // no path yet

  const std::string other = (station_ / "elsewhere" / "other.txt").string();
  ASSERT_TRUE(driver::Type(dialog_.get(), IDC_PATH, other));
  EXPECT_EQ(Rows(), 0);  // read on Reload
  driver::Click(dialog_.get(), IDC_RELOAD);
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 3), "other file");

  // Browse starts in the folder of the path; a cancelled choice changes nothing
  driver::Click(dialog_.get(), IDC_BROWSE);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].open);
  EXPECT_EQ(asked[0].defaultExt, "txt");
  EXPECT_EQ(asked[0].filter, "Logfiles (*.txt)|*.txt|All Files (*.*)|*.*||");
  EXPECT_EQ(asked[0].initialDir, (station_ / "elsewhere").string() + "/");
  EXPECT_EQ(driver::Text(dialog_.get(), IDC_PATH), other);
  EXPECT_EQ(Rows(), 1);

  answer = (station_ / "Logfiles" / "11_03_03.txt").string();
  driver::Click(dialog_.get(), IDC_BROWSE);
  EXPECT_EQ(driver::Text(dialog_.get(), IDC_PATH), *answer);
  EXPECT_EQ(Rows(), 8);

  // back to Day mode: the day's log again
  WriteLog("Logfiles/11_03_03.txt", {"10:00:00:000 INF MK        rewritten"});
  ASSERT_TRUE(driver::Click(dialog_.get(), IDC_DAY));
  EXPECT_EQ(dialog_->Mode(), 0);
  EXPECT_TRUE(picker->isEnabled());
  EXPECT_FALSE(browse->isEnabled());
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 3), "rewritten");
}

TEST_F(MessageBrowser, TheWindowMenuOpensTheAboutBox) {
  Open();
  QMenu* menu = dialog_->SystemMenu();
  ASSERT_NE(menu, nullptr);
  QAction* about = menu->findChild<QAction*>(QString::number(IDM_ABOUTBOX));
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(FromQString(about->text()), "Inf&o \xFC" "ber Lanthe...");
  const QList<QAction*> actions = menu->actions();
  ASSERT_GE(actions.size(), 2);
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());  // after a separator
  EXPECT_EQ(actions.back(), about);

  std::string title, version;
  bool hadOk = false;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    title = FromQString(box->windowTitle());
    for (QLabel* label : box->findChildren<QLabel*>())
      if (!label->text().isEmpty()) version = FromQString(label->text());
    SavePicture(box, "logviewer_about.png");
    hadOk = driver::Click(box, platform::IDOK);
  });
  about->trigger();
  EXPECT_EQ(title, "Info \xFC" "ber Lanthe");
  EXPECT_EQ(version, "Lanthe Version 1.1");
  EXPECT_TRUE(hadOk);
  EXPECT_TRUE(dialog_->IsRunning());

  // the right mouse button opens the menu on the dialog's free space, not on its list
  struct Click {
    QPoint at;
    bool opens;
  } clicks[] = {{QPoint(dialog_->width() - 5, 5), true},
                {List()->geometry().center(), false},
                {Filter()->geometry().center(), false}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.at.x());
    menu->hide();
    QWidget* target = dialog_->childAt(c.at) ? dialog_->childAt(c.at) : dialog_.get();
    QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFrom(dialog_.get(), c.at), dialog_->mapToGlobal(c.at));
    QApplication::sendEvent(target, &event);
    EXPECT_EQ(menu->isVisible(), c.opens);
  }
  menu->hide();

  // Close in the same menu ends the dialog as the Close button does
  menu->findChild<QAction*>(QString::number(SC_CLOSE))->trigger();
  EXPECT_FALSE(dialog_->IsRunning());
  EXPECT_EQ(dialog_->Result(), platform::IDCANCEL);
}

TEST_F(MessageBrowser, CloseEndsTheDialog) {
  Open();
  ASSERT_TRUE(driver::Click(dialog_.get(), platform::IDCANCEL));
  EXPECT_FALSE(dialog_->IsRunning());
  EXPECT_EQ(dialog_->Result(), platform::IDCANCEL);
}

}  // namespace
}  // namespace vyd::logviewer::testing
