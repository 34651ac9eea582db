#pragma once
// The scheduler window CSchedulerFrame: a top-level frame (no sizing border, no maximise
// box, no Close, the title "Korva Scheduler" without a document name) around the
// scheduler view, with the menu 136 ("&File", "&Configuration", "Scheduler", "&?"), the
// toolbar 206 (New, Open, Save, Add, Delete, Cancel, Start, Stop), a status bar with the
// standard indicators and the time-info bar (dialog 106: "Current Time:" and edit 1046,
// which timer 2 sets to the present time every second). It always opens minimised; its
// place is kept in "WINDOWS\SCL" "X" (160) and "Y" (272).
//
// Commands are routed as the framework routes them: the frame's own (59392, 59393,
// 59396, 33137), the view, then the document. Its endpoint carries the frame's title, so
// that other programs find the top-level window "Korva Scheduler" as they find "Mavrok",
// and takes WM_COMMAND from other threads and programs; the application object posts
// 32819 to it.
//
// The scheduler document type of the program (string 136) is made by
// OpenSchedulerDocument: the document, the frame and the view, the document's new-document
// step, the view's initial update and the frame's activation, in the framework's order.
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "mainprogram/ui/scheduler/SchedulerDoc.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "mainprogram/ui/shell/ShellInterfaces.h"
#include "platform/ui/WindowEndpoint.h"

class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;

namespace vyd::mainprogram {

class CSchedulerView;
class IProgramProfile;

inline constexpr int IDR_SCHEDULER_MENU = 136;
inline constexpr int IDR_SCHEDULER_TOOLBAR = 206;
inline constexpr int IDD_TIMEINFO_BAR = 106;
inline constexpr int IDC_TIMEINFO_TIME = 1046;
inline constexpr int ID_VIEW_TOOLBAR_SCL = 59392;
inline constexpr int ID_VIEW_STATUS_BAR_SCL = 59393;
inline constexpr int ID_VIEW_TIMEINFO_BAR = 59396;
inline constexpr int kSchedulerClockTimer = 2;
inline constexpr const char* kSchedulerFrameTitle = "Korva Scheduler";
inline constexpr const char* kSchedulerPlaceSection = "WINDOWS\\SCL";

struct SchedulerFrameContext {
  // The settings (the program's unless given).
  IProgramProfile* profile = nullptr;
  // The application's commands (recent lists, about): true when handled.
  std::function<bool(int)> applicationCommand;
  // Registers the frame's endpoint with the application object (the application's
  // SetSchedulerWindow unless given).
  std::function<void(const platform::WindowHandle&)> registerWindow;
  // The recent scheduler lists of "&File/Last File" (the application's unless given).
  std::function<CMavrokApp::RecentMenu()> recentSchedules;
};

class CSchedulerFrame : public QMainWindow, public IFrameWindow {
 public:
  using Context = SchedulerFrameContext;

  CSchedulerFrame(CSchedulerDoc& doc, Context context = {});
  ~CSchedulerFrame() override;

  // Bars, menu, timer, place; false when the endpoint cannot be made.
  bool Create(std::string* error = nullptr);
  void SetView(CSchedulerView* view);
  CSchedulerView* View() const { return m_view; }
  // The frame always opens minimised (the offscreen platform keeps it hidden otherwise:
  // show true shows it normally for pictures).
  void ActivateFrame(bool showNormal = false);
  void RecalcLayout();
  // Writes the place (unless minimised).
  void SavePlace();

  // Draws the time into edit 1046.
  void OnClockTimer();
  // The "&File" menu on or off, and the menu bar drawn again.
  void EnableFileMenu(bool enable);
  bool IsFileMenuEnabled() const;
  // "&File/Last File": the recent scheduler lists (57625 + n), or the disabled placeholder.
  void UpdateRecentMenu();
  QAction* MenuAction(int id) const;
  QToolBar* ToolBar() const { return m_toolBar; }
  QToolBar* TimeInfoBar() const { return m_timeBar; }
  QLineEdit* TimeEdit() const { return m_timeEdit; }
  bool IsBarVisible(int which) const { return m_barVisible[static_cast<size_t>(which)]; }
  // The idle update of the commands' enabling.
  void UpdateCommandUi();

  // IFrameWindow
  QWidget* Widget() override { return this; }
  platform::WindowHandle Hwnd() override { return m_endpoint.Endpoint().Handle(); }
  bool SendCommand(int id) override;
  platform::LRESULT SendToActiveView(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ToggleBar(int which);

  CSchedulerDoc& m_doc;
  Context m_ctx;
  IProgramProfile& m_profile;
  platform::WindowEndpoint m_endpoint;
  CSchedulerView* m_view = nullptr;
  QToolBar* m_toolBar = nullptr;
  QToolBar* m_timeBar = nullptr;
  QLineEdit* m_timeEdit = nullptr;
  QTimer* m_clock = nullptr;
  QMenu* m_fileMenu = nullptr;
  // toolbar, status bar, time-info bar
  std::array<bool, 3> m_barVisible{true, true, true};
  bool m_bFirstRestore = true;
  bool m_bDestroyed = false;
};

// The document, frame and view of the scheduler document type, owned together.
struct SchedulerDocumentSet {
  std::unique_ptr<CSchedulerDoc> document;
  std::unique_ptr<CSchedulerFrame> frame;
  CSchedulerView* view = nullptr;  // the frame's
};

// Makes a new scheduler document into the set (an earlier one goes first): the document,
// the frame (Create, which registers its window), the view, OnNewDocument,
// OnInitialUpdate, ActivateFrame. What the document type's factory returns: {document,
// frame}; none when the frame cannot be made.
OpenedDocument OpenSchedulerDocument(SchedulerDocumentSet& set, CSchedulerDoc::Context doc,
                                     CSchedulerFrame::Context frame = {});

}  // namespace vyd::mainprogram
