#pragma once
// The single top-level window of the FIG-encoding program: a small fixed frame titled
// "Nelo" (450 x 93 at 10, 10, no close box, no maximise box) with the main menu 128, the
// toolbar and a status bar of two panes around the view. It starts hidden and lives in
// the notification area; it comes to the screen when the main program hands over a FIG
// file to edit or the ensemble controller sends one.
//
// Other programs find it by its title: the main program posts WM_COMMAND 4020 (the frame
// posts itself 4021 and imports "neloimport.fst"), 4030 (show the FIG of the import file's
// first line) and WM_CLOSE; the ensemble controller reaches it with 4002, 4003 (the frame
// posts itself 4005 and imports the received FIG file) and 4004 (connect the link).
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "figencoding/model/SppCheck.h"  // ID_VIEW_SPP
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowEndpoint.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace vyd::figencoding {

class CNeloView;
class CPIC;
class INeloDocument;

// Commands of the frame and the program.
inline constexpr int ID_EXPORT_FIG_FILE = 32786;
inline constexpr int ID_TB_EXPORT_FIG_FILE = 32801;
inline constexpr int ID_CANCEL_FIG_FILE = 32803;
inline constexpr int ID_TB_CANCEL_FIG_FILE = 32802;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_ABOUT_NELO = 57664;
inline constexpr int ID_APP_EXIT = 57665;

// Window commands from other programs and to itself.
inline constexpr int kCmdImportRequest = 4020;
inline constexpr int kCmdImport = 4021;
inline constexpr int kCmdShowImportFig = 4030;
inline constexpr int kCmdConnectLink = 4004;
inline constexpr int kCmdLinkRead = 4002;
inline constexpr int kCmdLinkNotify = 4003;
inline constexpr int kCmdLinkProcess = 4005;

// The status texts (string ids 10004 to 10012).
inline constexpr const char* kStatusCoding = "Mode: Coding";
inline constexpr const char* kStatusShow = "Mode: Show";
inline constexpr const char* kStatusEp = "Mode: EP";
inline constexpr const char* kStatusSpDeputy = "Mode: SP deputy";
inline constexpr const char* kStatusError = "ERROR";
inline constexpr const char* kStatusWarnings = "Warnings";
inline constexpr int kPane1Blanks = 30;
inline constexpr int kPane2Blanks = 20;

inline constexpr const char* kNeloTitle = "Nelo";
inline constexpr const char* kTrayIconFailed = "Failed to create tray icon";
inline constexpr const char* kReceivedLogFile = "received.txt";

class CMainFrame : public QMainWindow {
 public:
  // link: the process-wide ensemble controller link (may be null: no link).
  CMainFrame(INeloDocument* document, CPIC* link);
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // Creates the frame hidden: the window "Nelo" for the other programs, bars, tray icon,
  // the view and its first update. False (with the reason) when the title's window cannot
  // be made.
  bool Create(std::string* error = nullptr);

  CNeloView* GetView() const { return m_pView; }
  INeloDocument* GetDocument() const { return m_pDocument; }
  platform::Window& Endpoint() { return m_endpoint.Endpoint(); }

  // Runs a menu, toolbar or window command: the frame's own, else the view's.
  void OnCommand(int id);
  // Both status panes from the document.
  void UpdateStatusTexts();
  // The enabled states of the commands from the document (the update handlers).
  void UpdateCommandStates();
  bool IsCommandEnabled(int id) const;
  // The menu's action of a command id (the toolbar's own ids included); null for none.
  QAction* CommandAction(int id) const;
  // The text of a status pane (1 or 2).
  std::string PaneText(int pane) const;
  bool HasTrayIcon() const { return m_trayIcon.Visible(); }

  // Queues the text on the link, one record per line, and sends it with the second
  // notification; false when it could not be sent.
  bool SendMailslotText(const std::string& text);
  void HideFrame();
  // The About box of the application (the program puts it in place).
  void SetAboutHandler(std::function<void()> handler) { m_about = std::move(handler); }

  const std::string m_strTitle = kNeloTitle;
  const std::string m_strPeerTitle;
  const std::string m_strOwnSlot;
  const std::string m_strPeerSlot;
  // The text last received over the link (the document's import of received FIG files reads it).
  std::string m_strReceived;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildMenu();
  void BuildToolBar();
  void BuildStatusBar();
  void BuildTray();
  QAction* MakeAction(int id, const QString& text, const char* prompt);
  void OnImport();
  void OnMsgEcSecondary();
  void OnSize();
  void ShowAndForeground(bool normal);

  INeloDocument* m_pDocument;
  CPIC* m_pLink;
  CNeloView* m_pView = nullptr;
  platform::WindowEndpoint m_endpoint;
  platform::TrayIcon m_trayIcon;
  std::unique_ptr<QMenu> m_trayMenu;
  QToolBar* m_wndToolBar = nullptr;
  QLabel* m_pane1 = nullptr;
  QLabel* m_pane2 = nullptr;
  std::map<int, QAction*> m_actions;
  std::function<void()> m_about;
  bool m_bClosing = false;
};

// The frame, while one exists.
extern CMainFrame* g_pMainFrame;

}  // namespace vyd::figencoding
