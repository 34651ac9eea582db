#pragma once
// What the window tests of the log viewer share: the application on the offscreen
// platform, 3 March 2011 10:00 UTC as the time of start-up, and log files in the test's
// station folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPixmap>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "logviewer/MessageBrowserDlg.h"
#include "platform/Clock.h"
#include "platform/Folders.h"

namespace vyd::logviewer::testing {

namespace fs = std::filesystem;

// 3 March 2011, 10:00:00 UTC
inline constexpr int64_t kStartOfTest = 1299146400000;

class ViewerFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "logviewer_tests";
    static char* argv[] = {name, nullptr};
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }

  void SetUp() override {
    station_ = platform::StationFolder();
    for (const auto& entry : fs::directory_iterator(station_)) fs::remove_all(entry.path());
    fs::remove_all(platform::SettingsFolder());
    platform::SetDefaultClock(&clock_);
  }

  void TearDown() override {
    dialog_.reset();
    platform::SetDefaultClock(nullptr);
  }

  // Writes a file of the station folder as the logger writes it: each entry begins with
  // its line end, so the file starts with an empty line and the last has no end.
  void WriteLog(const fs::path& relative, const std::vector<std::string>& entries) {
    std::string content;
    for (const std::string& e : entries) content += "\r\n" + e;
    WriteFile(relative, content);
  }
  void WriteFile(const fs::path& relative, const std::string& content) {
    fs::create_directories((station_ / relative).parent_path());
    std::ofstream(station_ / relative, std::ios::binary) << content;
  }

  void Open() {
    dialog_ = std::make_unique<CMessageBrowserDlg>(station_);
    dialog_->Create();
    ASSERT_TRUE(dialog_->IsRunning());
  }

  QTableView* List() const { return dialog_->List(); }
  QListWidget* Filter() const { return platform::FindControlAs<QListWidget>(dialog_.get(), IDC_FILTER); }
  int Rows() const { return List()->model()->rowCount(); }
  std::string Cell(int row, int column) const {
    return FromQString(List()->model()->index(row, column).data().toString());
  }
  // The rows as "time|type|direction|message", one per row.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (int r = 0; r < Rows(); ++r) out.push_back(Cell(r, 0) + "|" + Cell(r, 1) + "|" + Cell(r, 2) + "|" + Cell(r, 3));
    return out;
  }
  int SelectedRow() const {
    const QModelIndexList rows = List()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
  }
  int RowOfMessage(const std::string& message) const {
    for (int r = 0; r < Rows(); ++r)
      if (Cell(r, 3) == message) return r;
    return -1;
  }
  // The operator selects or deselects a filter entry.
  void SetFilterEntry(int entry, bool selected) { Filter()->item(entry)->setSelected(selected); }

  // Saves a picture of the dialog into the build folder.
  void SavePicture(QWidget* window, const std::string& name) {
    const char* build = std::getenv("VYD_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    QApplication::processEvents();
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString((fs::path(build) / name).string()), "PNG"));
  }

  fs::path station_;
  platform::ManualClock clock_{0, kStartOfTest};
  std::unique_ptr<CMessageBrowserDlg> dialog_;
};

}  // namespace vyd::logviewer::testing
