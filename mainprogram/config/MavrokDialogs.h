#pragma once
// The dialogs, boxes and panes of the operator interface that the document's channel to
// the control-file core, its configuration files and its exchange with the FIG-encoding
// program use: the splash text, the trace window's panes, the error list, the wait box,
// the main window's enabling, the file dialog and the FIG file and stored-data dialogs.
// The operator interface implements them; tests answer them with stand-ins. A document
// without them (none given) shows nothing and takes every dialog as cancelled.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/CfgIdMng.h"
#include "mainprogram/config/FFMap.h"
#include "mainprogram/config/FIGFileData.h"
#include "mainprogram/config/MCIMap.h"

namespace vyd::mainprogram {

// The panes of the trace window.
enum TracePane : int {
  kTraceCommandHandler = 0,
  kTraceTransportLayer = 1,
  kTraceDevice = 2,
};

// The file dialog (CMKFileDialog): what the operator chose.
struct FileDialogRequest {
  bool open = true;
  std::string defaultExtension;
  std::string fileName;
  std::string filter;
  std::string initialFolder;
  bool hideReadOnly = true;
  bool overwritePrompt = false;
  bool keepCurrentFolder = false;
};
struct FileDialogChoice {
  std::string path;   // the whole path
  std::string title;  // the file name without its extension
};

// The answer of an inspection dialog (9135, 9137, the MCI list): the button and the chosen
// entry; 2 for Escape and the close box.
struct StoredDataChoice {
  int result = 0;
  std::string name;
  // The dialog was ended by Escape or its close box (result 2, the framework's cancel).
  bool closedByCancel = false;
  // "Try to Del. All" of dialog 9137: the deletions it collected.
  std::vector<std::string> figFileDeletes;
  std::vector<std::string> mciDeletes;
};

// What dialog 9137 "MCIs and FIG Files stored on the Ensemble Multiplexer" shows.
struct ZudeDatabaseView {
  std::vector<CFFMapEntry> figFiles;
  std::vector<CMCIMapEntry> mcis;
  // the service-provider profile names the document holds (the core's list): the tree's
  // profile level
  std::vector<std::string> profileNames;
  CFIGFileList currentFigFiles;
  std::string currentName;
  std::string currentProfile;
  uint16_t currentId = 0xFFFF;
  uint16_t currentProfileId = 0xFFFF;
  const CfgIdMng* ids = nullptr;
};

// The port dialog's values.
struct ComSettings {
  int baud = 19200;
  int port1 = 1;
  int port2 = 0;
};

// The COM port dialog of the link speed change: the speed and parity the device uses now.
struct ComPortSettings {
  int baud = 9600;
  char parity = 'O';
};

// What dialog 9142 "Convert Multiple Configurations" starts with and gives back.
struct ConvertRequest {
  std::vector<std::string> profiles;
  std::string oldProfile;
  std::string newProfile;
  std::string programFolder;
};
struct ConvertChoice {
  std::string oldProfile;
  std::string newProfile;
  std::vector<std::string> names;
};

class IMavrokDialogs {
 public:
  virtual ~IMavrokDialogs() = default;
  // The splash window's text and progress.
  virtual void SetSplashText(const std::string& text, int progress) = 0;
  // One text into a pane of the trace window (nothing while the window is closed).
  virtual void AddTrace(int pane, const std::string& text) = 0;
  // CErrorListDlg::ShowError: the text at the top of the error list (50 kept), window up.
  virtual void ShowError(const std::string& text) = 0;
  // The wait box of a slot: its animation slot, seconds, text (with %d %s) and unit word.
  virtual void OpenWaitBox(int slot, int seconds, const std::string& text, const std::string& unit) = 0;
  virtual void CloseWaitBox(int slot) = 0;
  virtual void EnableMainWindow(bool enable) = 0;
  virtual bool IsMainWindowEnabled() = 0;
  // The main frame's state check after the time.
  virtual void ScheduleStateCheck(uint32_t ms) = 0;
  // The alarm dialog: shown or hidden; whether it is visible.
  virtual void ShowAlarmDialog(bool show) = 0;
  virtual bool IsAlarmDialogVisible() = 0;
  // The file dialog; nothing after Cancel.
  virtual std::optional<FileDialogChoice> RunFileDialog(const FileDialogRequest& request) = 0;
  // Dialog 221 "FIG File" on the configuration's FIG files, the name and the copy folder;
  // the chosen name after OK, nothing otherwise.
  virtual std::optional<std::string> RunFigFileDialog(const CFIGFileList& files, const std::string& name,
                                                      const std::string& copyFolder, bool generate) = 0;
  // Dialog 217 "FIG File Name"; the entered name after OK.
  virtual std::optional<std::string> AskFigFileName(const std::string& oldName) = 0;
  // Dialog 216 "FIG Configuration Overview" on the FIG file list (edited in place); TRUE
  // after OK.
  virtual bool RunFigConfigOverview(CFIGFileList& files, bool current) = 0;
  // Dialog 9137.
  virtual StoredDataChoice RunZudeDatabaseInfo(const ZudeDatabaseView& view) = 0;
  // Dialog 9135 "FIG Files stored on the Ensemble Multiplexer".
  virtual StoredDataChoice RunFigFilesInfo(const std::vector<CFFMapEntry>& figFiles) = 0;
  // CZudeFigFilesDlg in MCI mode on the MCI map: 1 with a name, 2 refresh, else nothing.
  virtual StoredDataChoice RunMciInfo(const std::vector<CMCIMapEntry>& mcis) = 0;
  // CButtonMessageBox: the rich text, the title and the button texts (the first is the
  // default, the last the cancel button); the index of the button chosen.
  // CButtonMessageBox with buttons of their own ids: the id of the button chosen, or the id
  // that EndButtonBox gave the open box.
  virtual int RunButtonBox(const std::string& title, const std::string& richText, uint32_t icon,
                           const std::vector<std::pair<std::string, int>>& buttons) = 0;
  virtual void EndButtonBox(int id) = 0;
  // The port dialog (CComSettingsDlg); nothing after Cancel.
  virtual std::optional<ComSettings> RunComSettingsDialog(bool flag, const ComSettings& settings) = 0;
  // A pane of the main frame's status bar.
  virtual void SetStatusPane(int pane, const std::string& text) = 0;
  // The main frame's reconnect timer (command 33186 when it fires).
  virtual void ScheduleReconnect(uint32_t ms) = 0;
  // The main frame's timer of the wait for the device's SPP id answer (command 33199 when
  // it fires); a new call restarts it.
  virtual void ScheduleConnectCheck(uint32_t ms) { (void)ms; }
  // Ends the modal dialogs and boxes that are open (the shutdown's last step): the program
  // does not wait behind a question once it has shut down.
  virtual void EndModalDialogs() {}
  // The print-list dialog on a text (the settings report).
  virtual void ShowPrintList(const std::string& text) = 0;
  virtual int RunButtonMessageBox(const std::string& title, const std::string& text,
                                  const std::vector<std::string>& buttons) = 0;

  // The administration dialogs; without them every one counts as cancelled.
  // CComPortSettingsDlg; nothing after Cancel.
  virtual std::optional<ComPortSettings> RunComPortSettingsDialog() { return std::nullopt; }
  // Dialog 246 "Copy Files Of Current Profile": the destination after OK.
  virtual std::optional<std::string> RunCopyProfileFilesDialog() { return std::nullopt; }
  // Dialog 9142: the chosen profiles and configurations after "Convert".
  virtual std::optional<ConvertChoice> RunConvertConfigsDialog(const ConvertRequest&) { return std::nullopt; }
  // Dialog 226 "ID Mapping" on the configuration id map.
  virtual void RunIdMappingDialog(const CfgIdMng&) {}
};

}  // namespace vyd::mainprogram
