#pragma once
// The main program put together: the configuration document with its main frame, main
// view, System Status panel, trace window, alarm and error windows, and the adapters
// through which the windows and the document reach one another.
//
//   CMavrokProgram program(context);
//   OpenedDocument opened = program.OpenConfigDocument();  // the document type's factory
//
// The frame is made first (it becomes the main window "Mavrok" and shows the splash),
// then the document (it reaches the frame's endpoint), the view, the panels, then the
// document's start-up (OnNewDocument) and last the view's initial update, as the
// framework does for a new document.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mainprogram/config/MavrokDialogs.h"
#include "mainprogram/config/MavrokViews.h"
#include "mainprogram/program/ProgramDocument.h"
#include "mainprogram/ui/sheets/StreamSheet.h"
#include "mainprogram/ui/shell/DocTemplate.h"
#include "mainprogram/ui/shell/UiDocument.h"
#include "mainprogram/ui/shell/ViewCommands.h"
#include "mainprogram/ui/shell/ViewSheets.h"

namespace vyd::mainprogram {

class CMainFrame;
class CMavrokView;
class CSystemStatusDlg;
class CTraceWindowDlg;
class CAlarmsDlg;
class CErrorListDlg;
class CMavrokApp;

// The display, the commands and the stream sheet of the main view on the document.
class CDocUiAdapter final : public IUiDocument, public IViewCommandDocument, public IStreamSheetDocument {
 public:
  CDocUiAdapter(CMavrokDoc& doc, IMavrokViews& views) : doc_(doc), views_(views) {}

  // IUiDocument
  void Lock() override { doc_.Lock(); }
  void Unlock() override { doc_.Unlock(); }
  int GetViewMode() override { return doc_.m_nViewTab; }
  CConfiguration& GetShownConfig() override { return doc_.m_cfgShown; }
  CConfiguration& GetCurrentConfig() override { return doc_.m_cfgCurrent; }
  CConfiguration& GetNextConfig() override { return doc_.m_cfgNext; }
  CConfiguration& GetWorkConfig() override { return doc_.m_cfgWork; }
  // the mark of the conformity check: it has planned a reconfiguration to bring the
  // multiplexer back to CURRENT, and View/Current Config waits for it as well
  bool IsCurrentConfigUnknown() override { return doc_.m_bStartupReconfiguration; }
  const CCodecTable& GetCodecTable() override { return doc_.m_codecs[0]; }
  std::string GetFigFileDeviceName(const CConfiguration& configuration, const CFIGFileData& file) override;
  bool IsFigFileStored(const std::string& deviceName) override { return doc_.m_ffMap.Contains(deviceName); }
  bool IsUni() override { return doc_.m_bUni; }
  int GetOUsedSlots() override { return doc_.m_nOUsedSlots; }
  int GetCfLength() override { return doc_.m_nCfLength; }
  bool IsModified() override { return doc_.IsModified(); }
  void SetModifiedFlag(bool modified) override { doc_.SetModifiedFlag(modified); }
  void SetTitle(const std::string& title) override { views_.SetDocumentTitle(title); }
  bool IsCommandHandlerConnected() override { return doc_.IsCommandHandlerConnected(); }
  bool IsWaitingForAnswer() override { return doc_.m_bEditorWait; }
  // the connection to the ensemble provider (HandleConnectionLoss) or the conformity check
  // runs (an open lost-link box is no such work)
  bool IsBusy() override { return doc_.m_bEpConnecting || doc_.m_bSystemCheckRunning; }
  bool CanCloseFrame() override { return doc_.SaveModified(); }
  void OnTtlInput(int input, bool level) override { doc_.OnTtlInput(input, level); }
  bool IsPaneShown(int paneId) override;
  bool IsDeviceConnected() override { return doc_.IsDeviceConnected(); }
  void UpdateStatusPanel() override { views_.UpdateStatusPanel(); }
  bool IsRedundant() override { return doc_.m_bTwoDevices; }
  bool IsEpLinkUp() override { return doc_.IsCommandHandlerConnected(); }
  bool IsExecuteReceived() override { return doc_.m_bExecuteReceived != 0; }
  bool IsSchedulerRunning() override { return doc_.m_scheduler.IsRunning(); }
  std::time_t GetPendingStartTime() override;
  int GetReconfigState() override { return doc_.m_nReconfigState; }
  const CAlarmTable& GetMainAlarmTable() override { return doc_.m_alarms[0]; }
  int GetEncoderSlotsInUse() override { return doc_.m_nCodecCount[0]; }
  bool AreEncodersSynchronous() override { return doc_.m_bEncodersSynchronous; }
  uint16_t GetDeviceStatusFlags() override { return doc_.m_wDeviceStatus[0]; }
  // the device setting Uni: a one-way link, without control-file back channel (whether a
  // reconfiguration may start is CanStartReconfiguration)
  bool IsBackChannelOff() override { return doc_.m_bUni; }
  RedundancyRecord GetRedundancyRecord(int device) override;
  int ToggleConditionalFigs(int condition, int mode) override { return doc_.ToggleConditionalFigs(condition, mode != 0); }
  bool IsProtocolOn() override { return doc_.m_log.IsOn(); }
  void WriteProtocol(std::string_view category, std::string_view source, std::string_view text) override {
    doc_.m_log.Write(category, source, text);
    doc_.m_log.Flush();
  }
  void SelectNextSchedulerItem(bool success, int state) override { doc_.m_scheduler.SelectNextItem(success, state); }
  void SetCancelEvent() override { doc_.m_evCancel.Set(); }

  // IViewCommandDocument
  void StoreShownConfig(bool updateViews) override { doc_.StoreShownConfig(updateViews); }
  void ReloadShownStreams() override { doc_.ReloadShownStreams(); }
  void SetViewMode(int mode) override;
  void AddShownStream(const CStreamData& stream) override { doc_.AddShownStream(stream); }
  void RemoveShownStream(int position) override { doc_.RemoveShownStream(position); }
  void ReplaceShownStream(int position, const CStreamData& stream) override;
  void SendShownConfigCommand(int command, int mode) override { doc_.SendShownConfigCommand(command, mode); }
  bool CanStartReconfiguration() override { return doc_.CanStartReconfiguration(); }
  bool SaveShownConfigFile(const std::string& fileName) override;
  void TryReconfigurationAt(CSchedulerData& item, bool modified) override { doc_.TryReconfigurationAt(item, modified); }
  void OnViewNextConfig() override { doc_.OnViewNextConfig(); }
  int GetSchedulerSetting(const std::string& key, int defaultValue) override {
    return doc_.m_profile.GetProfileInt("Scheduler", key, defaultValue);
  }
  CCodecTable& GetCodecTableForUpdate() override { return doc_.m_codecs[0]; }
  void CountStreamType(int type, int delta) override;
  bool IsOffline() override { return doc_.m_bOffline; }
  bool HasLsdHsdInputOption() override { return doc_.HasLsdHsdInputOption(); }
  bool IsHsdInputOn() override { return doc_.m_nHsdInput != 0; }
  bool IsLsdInputOn() override { return doc_.m_nLsdInput != 0; }
  std::vector<std::string> GetProfileNames() override;
  void UpdateViews(int hint) override { doc_.UpdateViews(nullptr, hint, nullptr); }
  void RenameShownConfig(const std::string& name) override;
  void CreateFigFile(const std::string& name, bool notWork, const CFIGFileData* record) override;
  void ActivateFigFile(const CFIGFileData& record) override { doc_.ActivateFigFile(record); }
  void DeactivateFigFile(const CFIGFileData& record) override { doc_.DeactivateFigFile(record); }
  void RenameFigFile(const CFIGFileData& record) override { doc_.RenameFigFile(record); }
  void RemoveFigFileFromWorkConfig(const CFIGFileData& record) override { doc_.RemoveFigFileFromWorkConfig(record); }
  void StartReconfiguration() override { doc_.StartReconfiguration(); }
  void RequestCounter(int mode) override { doc_.RequestCounter(mode != 0); }
  void SetRequestPending(uint64_t value) override { doc_.SetRequestPending(value); }
  void ReceiveDeviceMessages() override { doc_.ReceiveDeviceMessages(); }

  // IStreamSheetDocument
  bool IsHsdInput() override { return doc_.m_nHsdInput != 0; }
  bool IsLsdInput() override { return doc_.m_nLsdInput != 0; }
  int GetHsdDataRate() override { return doc_.GetHsdDataRate(); }
  uint32_t GetFreeStreamId(uint32_t start, uint32_t end) override { return doc_.GetFreeStreamId(start, end); }
  std::optional<int> RequestMaxRate(uint32_t streamId, const CConfiguration& configuration) override;

 private:
  CMavrokDoc& doc_;
  IMavrokViews& views_;
};

// The scheduler window's parts that the configuration document's windows use; none of
// them given: the reconfiguration sheet counts as cancelled and the TTL input dialog as
// not shown.
struct SchedulerSide {
  CProgramViewSheets::SchedulerSheetRunner schedulerSheet;
  std::function<bool(FigInputSettings&, CTtlInputSettings&, CTtlInputSettings&)> ttlInputDialog;
};

class CMavrokProgram final : public IMavrokViews, public IMavrokDialogs {
 public:
  struct Options {
    CMavrokApp* app = nullptr;
    SchedulerSide scheduler;
  };
  explicit CMavrokProgram(Options options);
  ~CMavrokProgram() override;

  // The factory of the configuration document type.
  OpenedDocument OpenConfigDocument();

  CMavrokProgramDoc* Document() const { return doc_.get(); }
  CMainFrame* Frame() const { return frame_; }
  CMavrokView* View() const { return view_; }

  // IMavrokViews
  void UpdateAllViews(const void* sender, int hint, const void* object) override;
  void UpdateStatusPanel() override;
  void SetStatusPanelFigFiles(const CFIGFileList& files, int figI) override;
  void UpdateConfigTabs() override;
  void DrawMenuBar() override;
  void SetStatusBarText(const std::string& text) override;
  void SetDocumentTitle(const std::string& title) override;
  std::optional<std::string> AskConfigName() override;
  bool IsTraceWindowOpen() override;
  void OpenTraceWindow() override;
  void TraceText(const std::string& text) override;
  void UpdateAlarmsDialog(int device, int code, const uint8_t* data, size_t length, int codecCount) override;
  bool RunAlarmPriorityDialog(CAlarmTable& definitions) override;
  bool RunTtlInputDialog(FigInputSettings& settings, CTtlInputSettings& input4, CTtlInputSettings& input5) override;

  // IMavrokDialogs
  void SetSplashText(const std::string& text, int progress) override;
  void AddTrace(int pane, const std::string& text) override;
  void ShowError(const std::string& text) override;
  void OpenWaitBox(int slot, int seconds, const std::string& text, const std::string& unit) override;
  void CloseWaitBox(int slot) override;
  void EnableMainWindow(bool enable) override;
  bool IsMainWindowEnabled() override;
  void ScheduleStateCheck(uint32_t ms) override;
  void ShowAlarmDialog(bool show) override;
  bool IsAlarmDialogVisible() override;
  std::optional<FileDialogChoice> RunFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> RunFigFileDialog(const CFIGFileList& files, const std::string& name,
                                              const std::string& copyFolder, bool generate) override;
  std::optional<std::string> AskFigFileName(const std::string& oldName) override;
  bool RunFigConfigOverview(CFIGFileList& files, bool current) override;
  StoredDataChoice RunZudeDatabaseInfo(const ZudeDatabaseView& view) override;
  StoredDataChoice RunFigFilesInfo(const std::vector<CFFMapEntry>& figFiles) override;
  StoredDataChoice RunMciInfo(const std::vector<CMCIMapEntry>& mcis) override;
  int RunButtonBox(const std::string& title, const std::string& richText, uint32_t icon,
                   const std::vector<std::pair<std::string, int>>& buttons) override;
  void EndButtonBox(int id) override;
  std::optional<ComSettings> RunComSettingsDialog(bool flag, const ComSettings& settings) override;
  void SetStatusPane(int pane, const std::string& text) override;
  void ScheduleReconnect(uint32_t ms) override;
  void ScheduleConnectCheck(uint32_t ms) override;
  void EndModalDialogs() override;
  void ShowPrintList(const std::string& text) override;
  int RunButtonMessageBox(const std::string& title, const std::string& text,
                          const std::vector<std::string>& buttons) override;
  std::optional<ComPortSettings> RunComPortSettingsDialog() override;
  std::optional<std::string> RunCopyProfileFilesDialog() override;
  std::optional<ConvertChoice> RunConvertConfigsDialog(const ConvertRequest& request) override;
  void RunIdMappingDialog(const CfgIdMng& ids) override;

 private:
  QWidget* Parent() const;

  Options options_;
  // Calls that other threads posted to the windows run only while this is set.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<IKestrin> kestrin_;
  std::unique_ptr<CMavrokProgramDoc> doc_;
  std::unique_ptr<CDocUiAdapter> adapter_;
  std::unique_ptr<class CMavrokSheetDocument> sheetDocument_;
  std::unique_ptr<CProgramViewSheets> sheets_;
  CMainFrame* frame_ = nullptr;  // owned here until the program ends
  std::unique_ptr<CMainFrame> frameOwner_;
  CMavrokView* view_ = nullptr;  // the frame's
  std::unique_ptr<CSystemStatusDlg> statusPanel_;
  std::unique_ptr<CTraceWindowDlg> trace_;
  std::unique_ptr<CAlarmsDlg> alarms_;
  std::unique_ptr<CErrorListDlg> errors_;
  class CButtonMessageBox* openButtonBox_ = nullptr;
};

}  // namespace vyd::mainprogram
