#pragma once
// The window of one configuration in work: the info view (or the show view in SHOW)
// above the work view in a splitter whose bar does not move, tool bar 128 with its three
// commands ("Service Provider Profile", Export, Cancel), and a status bar whose pane 1
// shows the mode. The frame owns its document; closing it destroys both.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "configeditor/VYD_GUIDoc.h"
#include "profiles/kestrin/KestrinInterfaces.h"

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;

namespace vyd::configeditor {

class CVYD_GUIApp;
class CSplitter_WorkView;
class CSplitter_InfoView;
class CSplitter_InfoViewShow;
class CSplitter;
class IInfoPanels;

// The frame's messages (string resources 144 to 147).
inline constexpr const char* kProgramLabelsBlocked =
    "Sorry, the Program Service Labels are not exported,\nbecause they are not allowed !";
inline constexpr const char* kDataLabelsBlocked =
    "Sorry, the Data Service Labels are not exported,\nbecause they are not allowed !";
inline constexpr const char* kReallyCancel = "Do you really want to cancel actions ?";

enum : int {
  ID_VIEW_SPP = 32771,
  ID_CONFIG_EXPORT = 32772,
  ID_CONFIG_CANCEL = 32773,
  ID_FILE_PRINT = 57607,
};

class CChildFrame : public QWidget {
 public:
  CChildFrame(CVYD_GUIApp& app, std::unique_ptr<CVYD_GUIDoc> doc, QWidget* parent = nullptr);
  ~CChildFrame() override;

  CVYD_GUIDoc& Doc() const { return *m_pDoc; }
  QWidget* GetInfoView() const { return m_pUpper; }
  CSplitter_WorkView* GetWorkView() const { return m_pWork; }
  IInfoPanels* InfoPanels() const { return m_pPanels; }
  CSplitter_InfoView* InfoView() const { return m_pInfo; }
  CSplitter_InfoViewShow* ShowView() const { return m_pShow; }
  std::string StatusMode() const;
  QToolBar* ToolBar() const { return m_pToolBar; }

  // After the document was prepared: the mode into pane 1 of the status bar.
  void Prepare();
  // Export and Cancel that come while a command of the views still runs (it waits with the
  // messages flowing, for a box or a server) are done once that command has returned; so is
  // a close: the frame never goes from under a running command.
  void OnExport();
  void OnCancel();
  void OnShowProfile();
  bool CommandRunning() const;
  // The label block to export: the lines of FIG 1/1 (programme) or FIG 1/5 (data)
  // service labels and their extended lines left out when the profile blocks them.
  static std::string FilterLabelBlock(const std::string& block, bool programmeBlocked, bool dataBlocked);

  // The profile database for "Service Provider Profile" (empty: the command does nothing).
  std::shared_ptr<profiles::IKestrin> m_pKestrin;
  // Closes the frame (by default: deleteLater of the frame's window).
  std::function<void()> m_Close;
  // False while the core's event is still being read into the frame: its bus calls wait
  // in nested loops that also serve the menu, and an Export or Cancel then is dropped.
  bool m_bReady = false;

 private:
  void Close();
  void closeEvent(QCloseEvent* event) override;
  // What waits for the running command to return, done then on a queued call.
  enum class Pending { kNothing, kExport, kCancel, kClose };
  void Defer(Pending what);
  void RunPending();
  Pending m_Pending = Pending::kNothing;
  CVYD_GUIApp& m_App;
  std::unique_ptr<CVYD_GUIDoc> m_pDoc;
  CSplitter* m_pSplitter = nullptr;
  QWidget* m_pUpper = nullptr;
  CSplitter_WorkView* m_pWork = nullptr;
  IInfoPanels* m_pPanels = nullptr;
  CSplitter_InfoView* m_pInfo = nullptr;
  CSplitter_InfoViewShow* m_pShow = nullptr;
  QToolBar* m_pToolBar = nullptr;
  QStatusBar* m_pStatus = nullptr;
  QLabel* m_pModePane = nullptr;
  bool m_bClosed = false;
  bool m_bAnswered = false;  // the core has this configuration's answer
};

}  // namespace vyd::configeditor
