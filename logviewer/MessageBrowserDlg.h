#pragma once
// The log viewer's one dialog, "Message Browser" (dialog 102, resizable): it lists the
// main program's log of a day, or any log file the operator picks, in four columns; filters
// the lines by category, keeping the operator's place when the filter changes; and prints
// the list.
//
//   1010 "Day" / 1011 "File"   mode 0: the log of the day in 1009; mode 1: the file in 1005
//   1009 date picker           the day of Day mode
//   1005 path, 1006 "Browse"   the file of File mode
//   1016 "Reload"              reads the file again
//   1002 category filter       five entries, several may be selected (kept in "Filter")
//   1000 the list              "Time", "Type", "Direction", "Message"
//   1015 "Print", 2 "Close"
//
// Day mode reads the station folder's daily log (see DayLogFile.h). The file is read only;
// the logger may go on writing it, and "Reload" shows what it added. The window's menu
// (the right mouse button on the dialog's free space or frames, or Alt+Space) holds
// "Close" and the About box.
#include <QDateEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableView>

#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "logviewer/FilterEntries.h"
#include "logviewer/LogLine.h"
#include "logviewer/LogListModel.h"
#include "platform/AppProfile.h"
#include "platform/Clock.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"

namespace vyd::logviewer {

// Control ids of dialog 102.
inline constexpr int IDC_LIST = 1000;
inline constexpr int IDC_FILTER = 1002;
inline constexpr int IDC_PATH = 1005;
inline constexpr int IDC_BROWSE = 1006;
inline constexpr int IDC_DAY_PICKER = 1009;
inline constexpr int IDC_DAY = 1010;
inline constexpr int IDC_FILE = 1011;
inline constexpr int IDC_PRINT = 1015;
inline constexpr int IDC_RELOAD = 1016;

// Notifications of the list box and the date picker.
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int DTN_DATETIMECHANGE = -759;

// The window menu: the About box (string 101) and the system's Close.
inline constexpr int IDM_ABOUTBOX = 0x0010;
inline constexpr int SC_CLOSE = 0xF060;
inline constexpr const char* kAboutMenuText = "Inf&o \xFC" "ber Lanthe...";

inline constexpr const char* kLogFileFilter = "Logfiles (*.txt)|*.txt|All Files (*.*)|*.*||";

// The list's columns and their widths in pixels.
inline constexpr std::array<const char*, 4> kColumnHeadings = {"Time", "Type", "Direction", "Message"};
inline constexpr std::array<int, 4> kColumnWidths = {75, 42, 78, 640};
// The Message column is never narrower than this, however narrow the dialog.
inline constexpr int kMinMessageWidth = 20;

class CMessageBrowserDlg : public platform::Dialog {
 public:
  // The file chooser of "Browse": the path chosen, or nullopt when the operator cancelled.
  using FileChooser = std::function<std::optional<std::string>(QWidget*, const platform::FileDialogRequest&)>;

  explicit CMessageBrowserDlg(std::filesystem::path stationFolder, QWidget* parent = nullptr);
  ~CMessageBrowserDlg() override;

  void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  // The window menu's commands (WM_SYSCOMMAND).
  void OnSysCommand(int id);
  QMenu* SystemMenu() const { return systemMenu_; }

  QTableView* List() const { return list_; }
  const LogListModel& Model() const { return *model_; }
  int Mode() const { return m_nMode; }

  // Operations of the dialog.
  void FillFilterList();
  void SetupColumns();
  void LoadLog();
  bool ReadLogFile(const std::filesystem::path& path);
  void FillList(const std::optional<std::string>& target = std::nullopt);
  void EnableControls();
  void ResizeList();

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnMode();
  void OnDateChange();
  void OnBrowse();
  void OnReload();
  void OnFilterChange();
  void OnPrint();
  void MakeSystemMenu();
  std::array<bool, kFilterEntryCount> FilterSelection() const;

  // the members shown in the controls
  int m_nMode = 0;                  // 0 Day, 1 File
  platform::SystemTime m_day;       // the day of Day mode (with the time of start-up)
  std::string m_path;               // the file of File mode

  std::filesystem::path folder_;    // the station folder
  platform::AppProfile settings_;
  LogLineStore lines_;
  LogListModel* model_;
  FileChooser chooser_;
  QMenu* systemMenu_ = nullptr;

  QDateEdit* day_ = nullptr;
  QListWidget* filter_ = nullptr;
  QTableView* list_ = nullptr;
};

}  // namespace vyd::logviewer
