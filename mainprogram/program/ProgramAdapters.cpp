#include "mainprogram/program/ProgramAdapters.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QMenuBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include "common/StringUtil.h"
#include "mainprogram/config/Names.h"
#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/program/KestrinClient.h"
#include "mainprogram/ui/AlarmPriorityDlg.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/dialogs/AlarmDialogs.h"
#include "mainprogram/ui/dialogs/ButtonMessageBox.h"
#include "mainprogram/ui/dialogs/ComSettingsDlg.h"
#include "mainprogram/ui/dialogs/ConfigDialogs.h"
#include "mainprogram/ui/dialogs/FigDialogs.h"
#include "mainprogram/ui/dialogs/FileDialogs.h"
#include "mainprogram/ui/dialogs/SplashWnd.h"
#include "mainprogram/ui/dialogs/SystemStatusDlg.h"
#include "mainprogram/ui/dialogs/TraceWindowDlg.h"
#include "mainprogram/ui/dialogs/WaitAnimationDlg.h"
#include "mainprogram/ui/dialogs/ZudeDialogs.h"
#include "mainprogram/ui/shell/CommandLine.h"
#include "mainprogram/ui/shell/MainFrame.h"
#include "mainprogram/ui/shell/MavrokSheetDocument.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "mainprogram/ui/shell/MavrokView.h"
#include "platform/ui/Dialog.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/ui/WindowPicture.h"
#include "platform/winmsg/ThreadQueue.h"

namespace vyd::mainprogram {

namespace {

using DocGuard = std::lock_guard<std::recursive_mutex>;

// The user-interface thread (the program's is made there) and its queue of calls.
const std::thread::id g_uiThread = std::this_thread::get_id();
std::weak_ptr<platform::ThreadQueue> g_uiQueue;

// The reconfiguration thread shows its requests in the status bar and its damaged files
// in the error list: the windows take them on their own thread, in the order they came,
// and only while the program that posted them is still there.
bool CalledOffUiThread(const std::shared_ptr<bool>& alive, std::function<void()> call) {
  if (std::this_thread::get_id() == g_uiThread) return false;
  if (const std::shared_ptr<platform::ThreadQueue> queue = g_uiQueue.lock())
    queue->PostCall([program = std::weak_ptr<bool>(alive), call = std::move(call)] {
      if (program.lock()) call();
    });
  return true;
}

// The priority editor of the alarm priority dialog: dialog 262 per alarm.
class CAlarmEditor final : public IAlarmEditor {
 public:
  explicit CAlarmEditor(QWidget* parent) : parent_(parent) {}
  std::optional<int> EditPriority(int number, int priority, const std::string& name) override {
    return EditAlarmPriority(number, priority, name, parent_);
  }

 private:
  QWidget* parent_;
};

// The end of the main window ends the program's message loop, as the framework's main
// window does when it is destroyed (other windows of the program may still be shown).
class QuitWhenFrameDestroyed final : public QObject {
 public:
  explicit QuitWhenFrameDestroyed(CMainFrame* frame) : QObject(frame), frame_(frame) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // the close of the second pass (the first only starts the shutdown); once it has been
    // handled and the frame is gone, the loop ends
    if (watched == frame_ && event->type() == QEvent::Close && !frame_->IsFirstClosePending() && !quitting_) {
      QTimer::singleShot(0, this, [this] {
        if (quitting_ || frame_->isVisible()) return;
        platform::LogLine(platform::LogLevel::Info, "the main window is closed: the program ends");
        quitting_ = true;
        // exit, not quit: quit would ask every window to close first, and the panels refuse
        QCoreApplication::exit(0);
      });
    }
    return false;
  }

 private:
  CMainFrame* frame_;
  bool quitting_ = false;
};

}  // namespace

// ---- the program's document

bool CMavrokProgramDoc::LoadSchedule(const std::string& path) {
  DocGuard g(m_cs);
  return m_scheduler.Load(path);
}

// ---- the adapter of the main view, the frame and the panel

std::string CDocUiAdapter::GetFigFileDeviceName(const CConfiguration& configuration, const CFIGFileData& file) {
  // a configuration that was never stored (WORK, a new one) shows its FIG files' own names
  return doc_.StoredFigFileName(configuration, file.GetName()).value_or(file.GetName());
}

bool CDocUiAdapter::IsPaneShown(int paneId) {
  const std::optional<CommandUi> ui = doc_.GetCommandUi(paneId);
  return ui && ui->enabled;
}

std::time_t CDocUiAdapter::GetPendingStartTime() {
  DocGuard g(doc_.m_cs);
  const CScheduler::Position next = doc_.m_scheduler.GetNextItem();
  if (!next) return 0;
  const std::time_t base = doc_.m_scheduler.GetBaseTime();
  return next->GetNextStartTime(base, false);
}

IUiDocument::RedundancyRecord CDocUiAdapter::GetRedundancyRecord(int device) {
  const int i = device == 2 ? 1 : 0;
  return RedundancyRecord{doc_.m_bDeviceLinkUp[i], doc_.m_nDeviceState[i], doc_.m_nDeviceState2[i]};
}

void CDocUiAdapter::SetViewMode(int mode) {
  // only the mode: the view stores the shown configuration into its new source itself
  // (StoreShownConfig), which makes it WORK with its name made valid
  DocGuard g(doc_.m_cs);
  doc_.m_nViewTab = static_cast<uint8_t>(mode);
}

void CDocUiAdapter::ReplaceShownStream(int position, const CStreamData& stream) {
  {
    DocGuard g(doc_.m_cs);
    CStreamList& list = doc_.m_cfgShown.GetStreamList();
    if (position < 0 || position >= static_cast<int>(list.size())) return;
    list[static_cast<size_t>(position)] = stream;
  }
  doc_.SetModifiedFlag(true);
}

bool CDocUiAdapter::SaveShownConfigFile(const std::string& fileName) {
  CConfiguration shown;
  {
    DocGuard g(doc_.m_cs);
    shown = doc_.m_cfgShown;
  }
  const std::string profile(TrimRight(shown.GetProfileName()));
  if (!IsValidProfileName(profile) || !IsValidFileNamePart(fileName)) {
    platform::LogLine(platform::LogLevel::Error, "the configuration file \"" + fileName + "\" of profile \"" + profile +
                                                     "\" is refused: not a valid file name");
    return false;
  }
  return doc_.SaveConfigFile(ProgramFolder() + profile + "/" + fileName, false, shown, true, true);
}

void CDocUiAdapter::CountStreamType(int type, int delta) {
  if (type < 0 || type >= 9) return;
  DocGuard g(doc_.m_cs);
  doc_.m_nStreamCount[type] = static_cast<uint8_t>(std::max(0, doc_.m_nStreamCount[type] + delta));
}

std::vector<std::string> CDocUiAdapter::GetProfileNames() {
  DocGuard g(doc_.m_cs);
  return doc_.m_profileNames;
}

void CDocUiAdapter::RenameShownConfig(const std::string& name) {
  // the FIG file named after the configuration follows it, and so do the label lines that
  // name that FIG file
  DocGuard g(doc_.m_cs);
  doc_.m_cfgShown.Rename(name);
}

void CDocUiAdapter::CreateFigFile(const std::string& name, bool notWork, const CFIGFileData* record) {
  // outside WORK the FIG file is only shown; in WORK it is edited (and refused while the
  // multiplexer stores it). The view's record names the same FIG file as the name: the
  // document finds it in the shown configuration by that name, and hands no previous MCI.
  (void)record;
  doc_.CreateFigFile(false, name, notWork, nullptr);
}

std::optional<int> CDocUiAdapter::RequestMaxRate(uint32_t streamId, const CConfiguration& configuration) {
  uint32_t rate = 0;
  if (!doc_.RequestMaxRate(streamId, rate, configuration)) return std::nullopt;
  return static_cast<int>(rate);
}

// ---- the program

CMavrokProgram::CMavrokProgram(Options options) : options_(std::move(options)) {
  if (std::this_thread::get_id() == g_uiThread) g_uiQueue = platform::ThreadQueue::ForCurrentThread();
}

CMavrokProgram::~CMavrokProgram() {
  // the document's threads end first: they trace into the windows and post calls to them
  if (doc_) doc_->EndThreads();
  alive_.reset();
  // the windows go before the document they show
  statusPanel_.reset();
  trace_.reset();
  alarms_.reset();
  errors_.reset();
  frameOwner_.reset();
  sheets_.reset();
  sheetDocument_.reset();
  doc_.reset();
  kestrin_.reset();
}

QWidget* CMavrokProgram::Parent() const { return frame_; }

OpenedDocument CMavrokProgram::OpenConfigDocument() {
  CMavrokApp* app = options_.app ? options_.app : CMavrokApp::Current();
  // the frame first: it is the main window "Mavrok" and shows the splash
  CMainFrame::Context fc;
  fc.deviceLink = app ? &app->DeviceLinkInterface() : nullptr;
  fc.documentCommand = [this](int id) { return doc_ && doc_->OnCommand(id); };
  fc.applicationCommand = [app](int id) { return app && app->OnCommand(id); };
  frameOwner_ = std::make_unique<CMainFrame>(fc);
  frame_ = frameOwner_.get();
  std::string error;
  if (!frame_->Create(&error)) {
    platform::LogLine(platform::LogLevel::Error, "the main frame cannot be made: " + error);
    frameOwner_.reset();
    frame_ = nullptr;
    return {};
  }

  // the document
  CMavrokDoc::Context dc;
  dc.app = app;
  dc.views = this;
  dc.deviceLink = fc.deviceLink;
  dc.dialogs = this;
  dc.withSimulator = Switches().Get().woe;
  dc.startCompanionsEarly = true;
  dc.systemPanelSwitch = Switches().Get().sp;
  dc.createKestrin = [this]() -> IKestrin* {
    kestrin_ = CreateKestrinClient();
    return kestrin_.get();
  };
  dc.releaseKestrin = [this] { kestrin_.reset(); };
  doc_ = std::make_unique<CMavrokProgramDoc>(dc);
  doc_->m_bInitialConfigSwitch = Switches().Get().ic;
  adapter_ = std::make_unique<CDocUiAdapter>(*doc_, *this);
  // the frame came first; from now on it asks the document (its panes, the close, the
  // state check, the parallel-port inputs)
  frame_->SetDocument(adapter_.get());
  // the settings sheet and the stream sheet read the document through its sheet document,
  // which plugs the real settings sheet into the document
  sheetDocument_ = std::make_unique<CMavrokSheetDocument>(*doc_, frame_);
  sheets_ = std::make_unique<CProgramViewSheets>(sheetDocument_.get(), frame_, options_.scheduler.schedulerSheet);

  // the view, which the frame owns
  CMavrokView::Context vc;
  vc.document = adapter_.get();
  vc.deviceLink = fc.deviceLink;
  vc.enableMainWindow = [this](bool on) { EnableMainWindow(on); };
  vc.postToMainWindow = [this](int id) {
    platform::PostMessage(frame_->Hwnd(), platform::WM_COMMAND, static_cast<platform::WPARAM>(id));
  };
  vc.postToView = vc.postToMainWindow;
  vc.commands = adapter_.get();
  vc.sheets = sheets_.get();
  view_ = new CMavrokView(vc);
  frame_->SetView(view_);

  // the panels
  statusPanel_ = std::make_unique<CSystemStatusDlg>(nullptr);
  statusPanel_->SetDocument(adapter_.get());
  CTraceWindowDlg::Context tc;
  tc.deviceLink = fc.deviceLink;
  tc.sendStiMessage = [this](const std::string& text) { doc_->SendStiMessage(text); };
  tc.debugSwitch = [] { return Switches().Get().dbg; };
  trace_ = std::make_unique<CTraceWindowDlg>(tc);
  // (from any thread: the window takes the text on its own thread, and only while open)
  SetDebugTrace([this](const std::string& text) {
    if (trace_) trace_->TraceDebug(text);
  });

  // the framework's new document: the start-up of the main program, then the view's
  // initial update (its first request to the device goes out on the port the start-up
  // opened), then the frame is shown (a picture of it is taken then when the environment
  // asks for one)
  // (a close during the start-up, at one of its questions, ends the program as well)
  frame_->installEventFilter(new QuitWhenFrameDestroyed(frame_));
  if (!doc_->OnNewDocument()) {
    if (doc_->IsShutDown())
      platform::LogLine(platform::LogLevel::Info, "the program was closed during its start-up");
    else
      platform::LogLine(platform::LogLevel::Error, "the configuration document did not start");
    return {};
  }
  view_->OnInitialUpdate();
  platform::SaveWindowPictureWhenShown(frame_);
  frame_->ActivateFrame(true);
  return OpenedDocument{doc_.get(), frame_};
}

// ---- IMavrokViews

void CMavrokProgram::UpdateAllViews(const void* sender, int hint, const void* object) {
  if (view_ && sender != view_) view_->OnUpdate(sender, hint, object);
}

void CMavrokProgram::UpdateStatusPanel() {
  if (statusPanel_) statusPanel_->UpdateStatus();
}

void CMavrokProgram::SetStatusPanelFigFiles(const CFIGFileList& files, int figI) {
  if (statusPanel_) statusPanel_->UpdateConditionButtons(files, figI != 0);
}

void CMavrokProgram::UpdateConfigTabs() {
  if (view_) view_->UpdateConfigTabs();
}

void CMavrokProgram::DrawMenuBar() {
  if (frame_) frame_->menuBar()->update();
}

void CMavrokProgram::SetStatusBarText(const std::string& text) {
  if (CalledOffUiThread(alive_, [this, text] { SetStatusBarText(text); })) return;
  if (frame_) frame_->SetMessageText(text);
}

void CMavrokProgram::SetDocumentTitle(const std::string& title) {
  if (!frame_) return;
  frame_->setWindowTitle(QString::fromStdString(title.empty() ? std::string(kMainFrameTitle)
                                                              : std::string(kMainFrameTitle) + " - " + title));
}

std::optional<std::string> CMavrokProgram::AskConfigName() { return AskNewConfigName(Parent()); }

bool CMavrokProgram::IsTraceWindowOpen() { return trace_ && trace_->IsOpen(); }

void CMavrokProgram::OpenTraceWindow() {
  if (trace_) trace_->Open();
}

void CMavrokProgram::TraceText(const std::string& text) {
  if (trace_) trace_->TraceDebug(text);
}

void CMavrokProgram::UpdateAlarmsDialog(int device, int code, const uint8_t* data, size_t length, int codecCount) {
  if (alarms_) alarms_->UpdateFromDevice(device, code, data, length, codecCount);
}

bool CMavrokProgram::RunAlarmPriorityDialog(CAlarmTable& definitions) {
  CAlarmEditor editor(Parent());
  return vyd::mainprogram::RunAlarmPriorityDialog(definitions, &editor, Parent());
}

bool CMavrokProgram::RunTtlInputDialog(FigInputSettings& settings, CTtlInputSettings& input4,
                                       CTtlInputSettings& input5) {
  if (options_.scheduler.ttlInputDialog) return options_.scheduler.ttlInputDialog(settings, input4, input5);
  platform::LogLine(platform::LogLevel::Warning, "the TTL input dialog is not available");
  return false;
}

// ---- IMavrokDialogs

void CMavrokProgram::SetSplashText(const std::string& text, int progress) { SetSplashProgress(progress, text); }

void CMavrokProgram::AddTrace(int pane, const std::string& text) {
  // the command channel's flushes trace from the reconfiguration thread as well
  if (trace_) trace_->AddTrace(pane, text);
}

void CMavrokProgram::ShowError(const std::string& text) {
  if (CalledOffUiThread(alive_, [this, text] { ShowError(text); })) return;
  if (!errors_) errors_ = std::make_unique<CErrorListDlg>(nullptr);
  errors_->ShowError(text);
}

void CMavrokProgram::OpenWaitBox(int slot, int seconds, const std::string& text, const std::string& unit) {
  if (!frame_ || !frame_->WaitBox()) return;
  // the Cancel button ends the document's wait through the main view (message 1043)
  frame_->WaitBox()->SetCancelMessage(kCmdWaitBoxCancel);
  frame_->WaitBox()->ShowText(static_cast<platform::WPARAM>(slot), seconds, text, unit, false);
}

void CMavrokProgram::CloseWaitBox(int) {
  if (frame_ && frame_->WaitBox()) frame_->WaitBox()->Close();
}

void CMavrokProgram::EnableMainWindow(bool enable) {
  if (frame_) frame_->setEnabled(enable);
}

bool CMavrokProgram::IsMainWindowEnabled() { return frame_ && frame_->isEnabled(); }

void CMavrokProgram::ScheduleStateCheck(uint32_t ms) {
  if (frame_) frame_->ScheduleStateCheck(ms);
}

void CMavrokProgram::ShowAlarmDialog(bool show) {
  if (!alarms_) alarms_ = std::make_unique<CAlarmsDlg>(nullptr);
  // two devices: the tables of devices 1 and 2; one: the system table with device 2's
  const bool two = doc_ && doc_->m_bTwoDevices;
  if (doc_) {
    alarms_->m_pAlarms[0] = two ? &doc_->m_alarms[1] : &doc_->m_alarms[0];
    alarms_->m_pAlarms[1] = &doc_->m_alarms[2];
    alarms_->m_pCodecs[0] = two ? &doc_->m_codecs[1] : &doc_->m_codecs[0];
    alarms_->m_pCodecs[1] = &doc_->m_codecs[2];
    alarms_->m_pRedundant = &doc_->m_bTwoDevices;
  }
  alarms_->ShowWindow(show);
}

bool CMavrokProgram::IsAlarmDialogVisible() { return alarms_ && alarms_->isVisible(); }

std::optional<FileDialogChoice> CMavrokProgram::RunFileDialog(const FileDialogRequest& request) {
  return RunMKFileDialog(request, Parent());
}

std::optional<std::string> CMavrokProgram::RunFigFileDialog(const CFIGFileList& files, const std::string& name,
                                                            const std::string& copyFolder, bool) {
  return vyd::mainprogram::RunFigFileDialog(files, name, copyFolder, Parent());
}

std::optional<std::string> CMavrokProgram::AskFigFileName(const std::string& oldName) {
  return AskNewName("FIG File", oldName, Parent());
}

bool CMavrokProgram::RunFigConfigOverview(CFIGFileList& files, bool current) {
  return vyd::mainprogram::RunFigConfigOverview(files, current, Parent());
}

StoredDataChoice CMavrokProgram::RunZudeDatabaseInfo(const ZudeDatabaseView& view) {
  return RunZudeDatabaseDialog(view, [this] { doc_->DeleteUnusedStuff(true, nullptr); }, Parent());
}

StoredDataChoice CMavrokProgram::RunFigFilesInfo(const std::vector<CFFMapEntry>& figFiles) {
  return RunZudeFigFilesDialog(figFiles, Parent());
}

StoredDataChoice CMavrokProgram::RunMciInfo(const std::vector<CMCIMapEntry>& mcis) {
  return RunZudeMciDialog(mcis, Parent());
}

int CMavrokProgram::RunButtonBox(const std::string& title, const std::string& richText, uint32_t icon,
                                 const std::vector<std::pair<std::string, int>>& buttons) {
  CButtonMessageBox box(Parent());
  box.SetTitle(title);
  box.SetRichText(true);
  box.SetMessageText(richText);
  if (icon != 0) box.SetIcon(static_cast<int>(icon));
  for (size_t i = 0; i < buttons.size(); ++i)
    box.AddButton(buttons[i].second, i == 0, i + 1 == buttons.size(), buttons[i].first);
  openButtonBox_ = &box;
  const int answer = box.DoModal();
  openButtonBox_ = nullptr;
  return answer;
}

void CMavrokProgram::EndButtonBox(int id) {
  if (openButtonBox_) openButtonBox_->EndDialog(id);
}

std::optional<ComSettings> CMavrokProgram::RunComSettingsDialog(bool flag, const ComSettings& settings) {
  CComSettingsDlg dlg(Parent());
  dlg.m_bAllowCancel = flag ? 1 : 0;
  dlg.SetBaudRate(settings.baud);
  dlg.SetComPort(settings.port1);
  dlg.SetComPort2(settings.port2);
  if (dlg.DoModal() != platform::IDOK) return std::nullopt;
  return ComSettings{dlg.GetBaudRate(), dlg.GetComPort(), dlg.GetComPort2()};
}

void CMavrokProgram::SetStatusPane(int pane, const std::string& text) {
  if (pane == 0) SetStatusBarText(text);
}

void CMavrokProgram::ScheduleReconnect(uint32_t ms) {
  if (frame_) frame_->ScheduleReconnect(ms);
}

void CMavrokProgram::ScheduleConnectCheck(uint32_t ms) {
  if (frame_) frame_->ScheduleConnectCheck(ms);
}

void CMavrokProgram::EndModalDialogs() {
  if (const int ended = platform::EndModalDialogs())
    platform::LogLine(platform::LogLevel::Info, "the shutdown ended " + std::to_string(ended) + " open dialog(s)");
}

void CMavrokProgram::ShowPrintList(const std::string& text) {
  CPrintListDlg dlg(text, Parent());
  dlg.DoModal();
}

int CMavrokProgram::RunButtonMessageBox(const std::string& title, const std::string& text,
                                        const std::vector<std::string>& buttons) {
  CButtonMessageBox box(Parent());
  box.SetTitle(title);
  box.SetMessageText(text);
  for (size_t i = 0; i < buttons.size(); ++i)
    box.AddButton(static_cast<int>(i), i == 0, i + 1 == buttons.size(), buttons[i]);
  openButtonBox_ = &box;
  const int answer = box.DoModal();
  openButtonBox_ = nullptr;
  return answer;
}

std::optional<ComPortSettings> CMavrokProgram::RunComPortSettingsDialog() {
  CComPortSettingsDlg dlg(Parent());
  if (dlg.DoModal() != platform::IDOK) return std::nullopt;
  return ComPortSettings{dlg.m_nBaudRate, dlg.m_cParity};
}

std::optional<std::string> CMavrokProgram::RunCopyProfileFilesDialog() {
  CCopyProfileFilesDlg dlg(Parent());
  if (dlg.DoModal() != platform::IDOK) return std::nullopt;
  return dlg.m_strPath;
}

std::optional<ConvertChoice> CMavrokProgram::RunConvertConfigsDialog(const ConvertRequest& request) {
  CConvertConfigsDlg dlg(request.profiles, request.programFolder, Parent());
  dlg.m_strOldProfile = request.oldProfile;
  dlg.m_strNewProfile = request.newProfile;
  if (dlg.DoModal() != platform::IDOK) return std::nullopt;
  return ConvertChoice{dlg.m_strOldProfile, dlg.m_strNewProfile, dlg.m_selected};
}

void CMavrokProgram::RunIdMappingDialog(const CfgIdMng& ids) {
  CIdMappingDlg dlg(&ids, Parent());
  dlg.DoModal();
}

}  // namespace vyd::mainprogram
