#pragma once
// The dialog "Software Download" (template 104) of the device link library: the operator
// chooses what to load (the interface board or one of three kinds of audio boards) and
// the file, starts the download on a worker thread (DownloadProcedure.h), follows its
// progress, messages and transfer errors, and may cancel it.
//
// The dialog has a window of its own (platform/winmsg) through which the worker reaches
// it: the progress report (WM_COPYDATA 1006), the lines of the message list and the
// worker's message boxes, which all run here, on the dialog's thread. While a download
// runs (the last report said busy) Start, Close and the kind list are disabled and Cancel
// enabled; Esc, Enter and the title-bar close are refused, so the dialog never goes while
// its worker runs. A dialog that is destroyed anyway cancels the run, closes its window
// (the worker's calls then find no window) and waits for the worker's end.
#include <QDialog>

#include <memory>
#include <string>

#include "devicelink/DownloadLink.h"
#include "devicelink/DownloadProcedure.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ItemDataComboBox.h"
#include "platform/winmsg/Window.h"

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace vyd::devicelink {

using platform::CItemDataComboBox;

// The download kinds: the integer each kind list entry carries.
inline constexpr int kKindQib = 0;
inline constexpr int kKindAudioCodec = 2;
inline constexpr int kKindAudioEncoder = 3;
inline constexpr int kKindAudioDecoder = 4;

struct DownloadKind {
  const char* text;
  int kind;
  int audioType;  // -1 for the interface board
  const char* defaultExt;
  const char* prefix;
  const char* filter;
  const char* programLabel;  // empty: the bar is hidden
  const char* dataLabel;
  const char* epromLabel;
};
// The four kinds in the order of the list.
const DownloadKind* DownloadKinds(size_t* count);
// The kind with the integer (the interface board for an unknown one).
const DownloadKind& KindOf(int kind);

class CSoftwareDownloadDlg : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 104;

  explicit CSoftwareDownloadDlg(CDownloadLink* link, QWidget* parent = nullptr);
  ~CSoftwareDownloadDlg() override;

  // The dialog's window: receiver of the progress report, the list lines and the boxes.
  platform::WindowHandle NotifyHandle() const { return m_Window.Handle(); }
  // Whether the last progress report said busy.
  bool IsBusy() const { return m_Busy; }
  // Whether a worker started by this dialog is still running.
  bool WorkerRunning() const;
  // The result of the last run that has ended (1 success), -1 while none has.
  int LastResult() const;
  const std::shared_ptr<DownloadCancel>& CancelState() const { return m_Cancel; }

  // The members exchanged with the controls.
  std::string FileName;
  int KindIndex = 0;
  std::string ProgramLabel;
  std::string DataLabel;
  std::string EpromLabel;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnSelChangeKind();
  void OnBrowse();
  void OnStart();
  void OnCancelDownload();
  int SelectedKind() const;
  platform::LRESULT OnCopyData(const platform::Message& m);
  platform::LRESULT OnList(const platform::Message& m);
  platform::LRESULT OnBox(const platform::Message& m);
  // Waits (serving the worker's calls) until a worker that has reported idle has ended.
  bool FinishWorker();
  void StopWorker();

  CDownloadLink* m_Link;
  std::shared_ptr<DownloadCancel> m_Cancel;
  platform::Window m_Window;
  std::unique_ptr<DownloadThread> m_Thread;
  int m_LastResult = -1;
  bool m_Busy = false;

  CItemDataComboBox* m_Kind = nullptr;
  QPushButton* m_Close = nullptr;
  QPushButton* m_CancelButton = nullptr;
  QPushButton* m_Start = nullptr;
  QListWidget* m_List = nullptr;
  QLineEdit* m_CrcErrors = nullptr;
  QProgressBar* m_ProgramBar = nullptr;
  QProgressBar* m_DataBar = nullptr;
  QProgressBar* m_EpromBar = nullptr;
};

// The export SoftwareDownload: the dialog, modal, with the link. 1 once it has closed; 0
// when no dialog can be shown (no Qt application in the process).
int RunSoftwareDownloadDialog(CDownloadLink& link, const platform::WindowHandle* parent);

}  // namespace vyd::devicelink
