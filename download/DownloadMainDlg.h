#pragma once
// The main window of the download program: the Software Download dialog (104) with the
// device link, the buttons "Identify Hardware" (1014), "View Info" (1015) and "Search
// Codecs" (1016), the menu "System" (menu 130: "COM Port", "System Panel", "Show All
// Download Selections"), the window menu entries "&COM Port", "&System Panel" and
// "Inf&o über Download...", and a poll timer of 3500 ms that asks the device for its
// information while no download runs.
//
// Commands: 40001 KORVA_TG (a telegram was queued: drain and dispatch), 40002
// KORVA_NOTIFY (nothing here), 40003 COM_PORT, 40004 SYSTEM_PANEL, 40005
// BRING_WINDOW_TO_TOP, 40008 INIT_KORVA_COMM (posted at start: open the device link),
// 1047 "Show All Download Selections", 16 the About box (window menu). The serial
// interface and the device object post 40001 and 40002 to the window's message endpoint.
#include <QPointer>
#include <memory>
#include <string>

#include "download/Korva.h"
#include "download/QtDeviceDialogs.h"
#include "download/SoftwareDownloadDlg.h"
#include "download/SystemPanelDlg.h"
#include "download/WaitDlg.h"
#include "platform/winmsg/Window.h"

class QAction;
class QMenu;
class QMenuBar;

namespace vyd::download {

inline constexpr uint32_t COM_PORT = 40003;
inline constexpr uint32_t SYSTEM_PANEL = 40004;
inline constexpr uint32_t BRING_WINDOW_TO_TOP = 40005;
inline constexpr uint32_t INIT_KORVA_COMM = 40008;
inline constexpr int ID_SHOW_ALL_SELECTIONS = 1047;
inline constexpr int IDM_ABOUTBOX = 16;
inline constexpr int IDC_SEARCH_CODECS = 1016;
inline constexpr int IDC_IDENTIFY_HARDWARE = 1014;
inline constexpr int IDC_VIEW_INFO = 1015;
inline constexpr platform::UINT_PTR kPollTimer = 1;
inline constexpr uint32_t kPollPeriodMs = 3500;

inline constexpr const char* kMainWindowTitle = "Software Download";
inline constexpr const char* kNoConnectionText =
    "\nNo connection to\nthe KORVA !\n\nPlease check the COM Port\nand/or\nthe RS232 cable.";
inline constexpr const char* kReadingDataText = "\n\nReading Data\n\nPlease Wait";
inline constexpr const char* kPortNotOpenedText =
    "The COM port couldn't be opend !\nCommunication with the KORVA will not work !";
inline constexpr const char* kIdentifyFailedText = "It was not possible to read the data from the system!";
// String 101, the About entry of the window menu.
inline constexpr const char* kAboutMenuText = "Inf&o \xFC" "ber Download...";

class CDownloadMainDlg : public CSoftwareDownloadDlg {
 public:
  // The clock of the device object's waits (the process clock when null).
  explicit CDownloadMainDlg(QWidget* parent = nullptr, platform::Clock* clock = nullptr);
  ~CDownloadMainDlg() override;

  void OnProgress(const DownloadProgress& p) override;

  // ---- the window's commands
  void OnKorvaTelegram();
  void OnInitKorvaComm();
  void OnBringWindowToTop();
  void OnComPort();
  void OnSystemPanel();
  void OnShowAllSelections();
  // WM_SYSCOMMAND of the window menu: 16 (low four bits masked) the About box, 40003 and
  // 40004 as their commands; false for every other command (default processing).
  bool OnSysCommand(int id);
  void OnPollTimer();
  void OnIdentifyHardware();
  void OnSearchCodecs();
  void OnViewInfo();

  CKorva& Device() { return m_korva; }
  CSystemPanelDlg& Panel() { return m_panel; }
  CWaitDlg& WaitWindow() { return m_wait; }
  platform::Window& Endpoint() { return m_endpoint; }
  platform::UINT_PTR TimerId() const { return m_timerId; }
  QMenuBar* MenuBar() const { return m_menuBar; }
  QMenu* SystemMenu() const { return m_systemMenu; }
  QMenu* SystemPopup() const { return m_systemPopup; }
  // The menu's update handlers (WM_MENUSELECT runs them when the popup opens).
  void UpdateMenu();

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus();
  void EnableDeviceButtons(bool on);

  CKorva m_korva;
  CQtDeviceDialogs m_dialogs;
  QPushButton* m_searchCodecs = nullptr;
  QPushButton* m_identify = nullptr;
  QPushButton* m_viewInfo = nullptr;
  CSystemPanelDlg m_panel;
  CWaitDlg m_wait;
  platform::UINT_PTR m_timerId = 0;
  platform::Window m_endpoint;
  QMenuBar* m_menuBar = nullptr;
  QMenu* m_systemPopup = nullptr;
  QAction* m_showAllAction = nullptr;
  QMenu* m_systemMenu = nullptr;
  bool m_identifying = false;
};

}  // namespace vyd::download
