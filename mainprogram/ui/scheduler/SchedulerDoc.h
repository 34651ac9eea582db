#pragma once
// The scheduler document CSchedulerDoc: the operator's handle on the scheduler engine
// (CScheduler), which lives in the configuration document. It keeps no list of its own:
// every command works on the engine through the configuration document, and does nothing
// before the document is linked (WM_COMMAND 32819, posted by the application object at
// the end of its start-up). Its document type is string 136 ("Korva Scheduler", ".SCL").
//
// It also shows the notification-area icon that tells whether the scheduler runs (icon
// 136 "Scheduler is running", icon 152 "Scheduler is not running"). Where the desktop has
// no tray (headless, offscreen) the document goes on without the icon and logs that in
// one line.
//
// Commands (the frame routes them: view, then document):
//   32806 New (Clear), 32813 Open, 32799 Save, 32800 Save As, 33201 convert the list to
//   the current profile, 1209 cancel the next item, 1231 redraw, 1317 consistency check,
//   33166 redraw and status panel, 32825 redraw, 32819 link.
// The running flag changes only through SetRunning; a stop of the engine by Ferrow or the
// shutdown leaves flag and icon as they were.
#include <QIcon>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokViews.h"
#include "mainprogram/ui/shell/DocTemplate.h"

namespace vyd::platform {
class Clock;
class TrayIcon;
struct FileDialogRequest;
}  // namespace vyd::platform

class QWidget;

namespace vyd::mainprogram {

class CSchedulerView;
class CSchedulerFrame;
class IFrameWindow;

enum SchedulerCommand : int {
  ID_SCL_NEW = 32806,
  ID_SCL_OPEN = 32813,
  ID_SCL_SAVE = 32799,
  ID_SCL_SAVE_AS = 32800,
  ID_SCL_CONVERT = 33201,
  ID_SCL_ADD = 32801,
  ID_SCL_DELETE = 32802,
  ID_SCL_EDIT = 32803,
  ID_SCL_START = 32804,
  ID_SCL_STOP = 32805,
  IDC_SCL_CANCEL = 1209,
  IDC_SCL_SET_TIMES = 1231,
  IDC_SCL_CHECK = 1317,
  ID_SCL_UPDATE_ALL = 33166,
  ID_SCL_REDRAW = 32825,
  ID_SCL_LINK = 32819,
  ID_SCL_MAYBE_NEXT_ITEM = 33197,
  ID_SCL_SORT_NAME = 33123,
  ID_SCL_SORT_START = 33124,
  ID_SCL_SORT_DATE = 33125,
  ID_SCL_SORT_DAY = 33126,
  ID_SCL_RECALC_LAYOUT = 33137,
};

inline constexpr int IDI_SCHEDULER_RUNNING = 136;
inline constexpr int IDI_SCHEDULER_STOPPED = 152;
inline constexpr int IDS_SCHEDULER_RUNNING = 32787;
inline constexpr int IDS_SCHEDULER_STOPPED = 32788;
inline constexpr int IDS_EDIT_NEXT_REFUSED = 32847;
inline constexpr unsigned kTrayCallbackMessage = 1034;
inline constexpr const char* kMsgSchedulerRunning = "Scheduler is running";
inline constexpr const char* kMsgSchedulerStopped = "Scheduler is not running";
inline constexpr const char* kMsgEditNextRefused =
    "It is not allowed to change the scheduler entry which will be scheduled next.";
inline constexpr const char* kSchedulerFilter = "Scheduler Configurations *.SCL|*.SCL| All Files (*.*) |*.*||";
inline constexpr const char* kConsistencyTitle = "Check consistency of scheduler items";
inline constexpr const char* kFerrowSchedulerNotice = "DATABSE DEF SCEDINF;";
inline constexpr const char* kNoTrayLogLine = "Scheduler: the desktop has no notification area; the scheduler runs without its icon";

// The icon of the scheduler (136 running, 152 stopped); drawn by the program.
QIcon SchedulerIcon(int id);

struct SchedulerDocContext {
  // The configuration document and the main frame, taken when the document is linked
  // (the application object's unless given).
  std::function<CMavrokDoc*()> mainDocument;
  std::function<IFrameWindow*()> mainFrame;
  // The clock of "now" (the process's unless given).
  platform::Clock* clock = nullptr;
  // The file dialogs of Open, Save, Save As (none: the kit's).
  std::function<std::optional<std::string>(const platform::FileDialogRequest&)> runFileDialog;
  // The rich-text box of the consistency check (none: CButtonMessageBox with one " OK ").
  std::function<void(const std::string& title, const std::string& rtf)> showRichBox;
  // Whether the desktop has a tray (none: platform::TrayIcon::Available()).
  std::function<bool()> trayAvailable;
};

class CSchedulerDoc final : public IDocument, public ISchedulerDocument {
 public:
  using Context = SchedulerDocContext;

  explicit CSchedulerDoc(Context context = {});
  ~CSchedulerDoc() override;
  CSchedulerDoc(const CSchedulerDoc&) = delete;
  CSchedulerDoc& operator=(const CSchedulerDoc&) = delete;

  // The framework's new document, then the tray icon (callback 1034, empty tooltip, icon
  // 152) and UpdateTrayIcon; without a tray the document still opens.
  bool OnNewDocument();
  // 32819: the configuration document and the main frame; the document registers itself
  // in the configuration document.
  void OnLinkMainDocument();
  // Links to this configuration document and main frame directly.
  void LinkMainDocument(CMavrokDoc* doc, IFrameWindow* mainFrame);
  // Leaves the configuration document (it forgets this document). The destructor does it
  // too, so the scheduler document goes before the configuration document, or unlinks
  // first.
  void Unlink();

  // ISchedulerDocument
  void SetRunning(bool run, bool selectNext) override;
  void CancelNextItem() override { OnCancelNextItem(); }
  void CancelPendingReconfiguration() override {}

  void UpdateTrayIcon();
  void OnCancelNextItem();
  void OnCheckConsistency();
  // The rich text of a consistency problem (7021, 7022, 7023); empty for none.
  std::string FormatConsistencyMessage(uint8_t kind, const CSchedulerData& first, const CSchedulerData& second,
                                       int value, int capacity) const;

  // The document's commands; FALSE for another id.
  bool OnCommand(int id);
  // The enabling of a command (nothing for one without a rule).
  std::optional<bool> IsCommandEnabled(int id) const;

  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnConvertToCurrentProfile();
  // "DATABSE DEF SCEDINF;" on the configuration document's Ferrow link.
  void SendFerrowNotice();
  // Redraws every view.
  void UpdateAllViews() override;
  // 33197 from the configuration document: the first view's ReselectNextItem.
  void ReselectNextItem() override;

  void AddView(CSchedulerView* view);
  void RemoveView(CSchedulerView* view);
  const std::vector<CSchedulerView*>& Views() const { return m_views; }
  CSchedulerView* FirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  void SetFrame(CSchedulerFrame* frame) { m_frame = frame; }
  CSchedulerFrame* Frame() const { return m_frame; }

  std::time_t Now() const;
  platform::Clock* ClockPointer() const { return m_context.clock; }
  uint8_t ReconfigState() const;
  bool IsRunning() const { return m_bRunning; }
  const platform::TrayIcon* Tray() const { return m_tray.get(); }
  // What the icon shows now: its id and tooltip (also without a tray).
  int TrayIconId() const { return m_nTrayIcon; }
  const std::string& TrayToolTip() const { return m_strTrayTip; }

  CMavrokDoc* m_pMainDoc = nullptr;
  IFrameWindow* m_pMainWnd = nullptr;
  bool m_bRunning = false;
  bool m_bNextItemSelected = false;
  std::string m_strFileName;

 private:
  std::optional<std::string> AskFile(bool open, const std::string& initialName);
  void LogProtocol(const char* text);

  Context m_context;
  std::vector<CSchedulerView*> m_views;
  CSchedulerFrame* m_frame = nullptr;
  std::unique_ptr<platform::TrayIcon> m_tray;
  int m_nTrayIcon = IDI_SCHEDULER_STOPPED;
  std::string m_strTrayTip;
};

}  // namespace vyd::mainprogram
