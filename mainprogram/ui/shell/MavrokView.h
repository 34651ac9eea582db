#pragma once
// The main view of the configuration document (CMavrokView), a form on dialog 101
// (430 x 242 dialog units): one of the document's configurations (CURRENT, NEXT or WORK,
// chosen by the tabs) with its streams, its FIG files, its profile, and the transmit and
// FIC capacity left. This file holds the form, its layout at start, the tabs and the
// refresh of the display; the commands, the timers' work and the device notification
// of the same view are handled through its command map.
//
//   1417 tabs "CURRENT Config", "NEXT Config", "WORK Config" (CDisabledTabCtrl)
//   1097 profile name (CEditEx: white on red for another profile than CURRENT's)
//   1096 configuration name (12 characters typed, 16 exchanged), 1403 "Rename"
//   1405 the stream list under header 999 ("Stream Name", "Type", "Stream Rate", "Coding
//        Mode": the texts and widths of the hidden column buttons 1034 to 1037, whose
//        ids are the sort commands)
//   1208 free transmit capacity ("%5.0f" kBit/s, "???" with the line setting Uni)
//   1300 free FIC capacity ("%d from %ld Bytes/s")
//   1295 the FIG files under header 998 ("Fig File Name", "Type", "State", "FIC Rate")
//   1298 "Activate FF", 1297 "Deactivate FF", 1301 "Rename FF", 1302 "Delete FF"
//   1236 the countdown and 1313 "Cancel" (NEXT mode); the hidden buttons whose ids are
//        the toolbar's and the menu's commands
//
// A refresh holds the document lock from its start to its end and gives it back on
// every path, also when something inside throws (the refresh then ends there); a refresh
// asked for while one runs is dropped.
#include <QWidget>

#include <array>
#include <ctime>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "mainprogram/config/CodecData.h"
#include "mainprogram/ui/controls/TimerHost.h"
#include "mainprogram/ui/shell/ViewCommands.h"
#include "platform/ui/DialogHost.h"

class QListWidget;
class QPushButton;
class QTreeWidget;
class QLabel;
class QLineEdit;

namespace vyd::platform {
class Clock;
}

namespace vyd::mainprogram {

class CDisabledTabCtrl;
class CEditEx;
class CListHeaderCtrl;
class CStreamData;
class IDeviceLink;
class IUiDocument;

inline constexpr int IDD_MAVROK_FORM = 101;
inline constexpr int kRefreshButtonsHint = 100;

enum MavrokViewControl : int {
  IDC_CONFIG_TABS = 1417,
  IDC_PROFILE_NAME = 1097,
  IDC_CONFIG_NAME = 1096,
  IDC_RENAME = 1403,
  IDC_STREAM_LIST = 1405,
  IDC_FREE_TRANSMIT = 1208,
  IDC_FREE_FIC = 1300,
  IDC_FIG_LIST = 1295,
  IDC_ACTIVATE_FF = 1298,
  IDC_DEACTIVATE_FF = 1297,
  IDC_RENAME_FF = 1301,
  IDC_DELETE_FF = 1302,
  IDC_COUNTDOWN = 1236,
  IDC_CANCEL_NEXT = 1313,
  IDC_COL_NAME = 1034,
  IDC_COL_TYPE = 1035,
  IDC_COL_RATE = 1036,
  IDC_COL_CODING = 1037,
  IDC_STREAM_HEADER = 999,
  IDC_FIG_HEADER = 998,
  IDC_ADD_STREAM = 1009,
  IDC_DELETE_STREAM = 1010,
  IDC_MCI_CONFIG = 1011,
  IDC_NELO = 1012,
  IDC_UNDO = 1013,
  IDC_RECONFIG = 1014,
  IDC_SAVE_AS = 1028,
  IDC_VIEW_OK = 1070,
  IDC_CONDITION_1 = 1074,
  IDC_CONDITION_2 = 1075,
  IDC_CONDITION_3 = 1076,
  IDC_SAVE = 1133,
  IDC_MCI_INFO = 1134,
  IDC_FIG_INFO = 1135,
  IDC_END_OF_BROADCAST = 1253,
};

// The view timers and their periods (their work is the view's OnTimer).
inline constexpr platform::UINT_PTR kTimerLinkState = 6;      // 15000 ms
inline constexpr platform::UINT_PTR kTimerCounter = 7;        // 300000 ms
inline constexpr platform::UINT_PTR kTimerReconfig = 1;       // 5000 ms
inline constexpr platform::UINT_PTR kTimerCountdown = 13;     // 500 ms

// The coding-mode names by coding-mode number 0 to 16.
extern const std::array<const char*, 17> kCodingModeNames;

// The columns of one stream row as the view shows it.
struct StreamRowText {
  std::string name, type, rate, codingMode;
  bool countsRate = false;  // the rate counts into the used transmit rate
};
StreamRowText FormatStreamRow(const CStreamData& stream, const CCodecTable& codecs);
// The free transmit capacity field: "???" with Uni, else "%5.0f".
std::string FormatFreeTransmitCapacity(bool uni, int oUsedSlots, int cfLength, int usedRate, int rows,
                                       bool hasFigStream);

class CMavrokView : public QWidget, public platform::DialogHost {
 public:
  // What the view reaches besides the document.
  struct Context {
    IUiDocument* document = nullptr;
    IDeviceLink* deviceLink = nullptr;
    // The main window (the frame): enabled or disabled, and a command posted to it.
    std::function<void(bool)> enableMainWindow;
    std::function<void(int)> postToMainWindow;
    // A command posted to the view itself (routed as the framework routes commands).
    std::function<void(int)> postToView;
    // The -IC switch (the program's start switches unless given).
    std::function<bool()> initialConfigSwitch;
    // Called at each tick of the view timers (kTimerLinkState, ...), after their work.
    std::function<void(platform::UINT_PTR)> onTimer;
    // The commands' document operations and sheets (none: the commands do nothing), the
    // clock of their times (none: the process's) and the -DBG switch (none: the
    // program's start switches).
    IViewCommandDocument* commands = nullptr;
    IViewSheets* sheets = nullptr;
    platform::Clock* clock = nullptr;
    std::function<bool()> debugSwitch;
  };

  explicit CMavrokView(Context context, QWidget* parent = nullptr);
  ~CMavrokView() override;

  QWidget* DialogWidget() override { return this; }

  // Makes the form's controls and runs the initial update.
  void OnInitialUpdate();
  void OnUpdate(const void* sender, int hint, const void* object);
  void UpdateConfigTabs();

  void SetModified(bool modified);
  bool IsViewModified() const { return m_bModified; }
  void EnableStreamButtons(bool allowed);
  void EnableFigFileButtons();

  // ---- the commands (MavrokViewCommands.cpp)
  // Asks 32815 (with ask) and makes the shown configuration WORK; FALSE unless agreed.
  bool ConfirmModifyToWork(bool ask);
  // The enabling of a command of the toolbar and menu; nothing for the others.
  std::optional<bool> GetCommandEnabled(int id);
  ViewCommandState CommandState();
  // The work of a view timer.
  void OnViewTimer(platform::UINT_PTR id);
  // WM_USER + 19: SetRequestPending(wParam); 0.
  long OnSetRequestPendingMessage(uint64_t wParam);
  // The double click on the stream list at a row and column.
  void EditStreamAt(int row, int column);
  bool IsBusy() const { return m_bBusy; }
  // The text of the countdown static 1236.
  std::string CountdownText() const;

  // The controls (tests, the frame).
  CDisabledTabCtrl* Tabs() const { return m_tabs; }
  QTreeWidget* StreamList() const { return m_streams; }
  QListWidget* FigList() const { return m_figs; }
  CListHeaderCtrl* StreamHeader() const { return m_streamHeader; }
  CListHeaderCtrl* FigHeader() const { return m_figHeader; }
  CEditEx* ProfileEdit() const { return m_profile; }
  const std::vector<int>& TabStops() const { return m_tabStops; }
  const std::array<int, 4>& ColumnWidths() const { return m_columnWidths; }
  ITimerHost& Timers() { return *m_timers; }
  // The commands that reached the view without a handler of their own.
  const std::vector<int>& UnhandledCommands() const { return m_unhandled; }
  // Refreshes that found one running and were dropped.
  int DroppedRefreshes() const { return m_droppedRefreshes; }

  // The configuration name member of the exchange (outside CURRENT and NEXT).
  std::string m_strConfigName;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

 private:
  void Refresh(int hint);
  void OnTabChanged();
  void MapViewCommands();
  void OnAddStream();
  void OnDeleteStream();
  void OnSort(int id);
  void OnReconfig(bool express);
  void OnEndOfBroadcast();
  void OnCancelReconfig();
  void OnSelectProfile();
  void OnRename();
  void OnFigFileButton(int id);
  void OnUpdateCancelStatus();
  int SelectedStreamRow() const;
  const CFIGFileData* SelectedFigFile(CFIGFileData& copy);
  std::time_t Now() const;
  bool DebugSwitch() const;
  int m_nClickColumn = 0;

  Context m_ctx;
  CDisabledTabCtrl* m_tabs = nullptr;
  CEditEx* m_profile = nullptr;
  QLineEdit* m_name = nullptr;
  QTreeWidget* m_streams = nullptr;
  QListWidget* m_figs = nullptr;
  QLineEdit* m_freeTransmit = nullptr;
  QLabel* m_freeFic = nullptr;
  CListHeaderCtrl* m_streamHeader = nullptr;
  CListHeaderCtrl* m_figHeader = nullptr;
  std::vector<QPixmap> m_streamImages;
  std::vector<QPixmap> m_tabImages;
  std::vector<int> m_tabStops;
  std::array<int, 4> m_columnWidths{};
  int m_nRows = 0;
  bool m_bModified = false;
  bool m_bUpdateRunning = false;
  bool m_bBusy = false;
  bool m_bStreamDeleteAllowed = false;
  bool m_bFigInfoAllowed = false;
  int m_droppedRefreshes = 0;
  std::vector<int> m_unhandled;
  std::unique_ptr<ITimerHost> m_timers;
};

}  // namespace vyd::mainprogram
