#pragma once
// The Software Download dialog (resource 104): the kind of software to load (interface
// board, S0 unit, audio boards), the software file, Start and Cancel, three progress
// bars with their labels, the retry count and the message list. It is the base of the
// program's main dialog. The downloads run on the device object's worker threads; the
// dialog starts them, passes the cancel request and shows their reports, which arrive
// as blocking calls from the worker into the dialog's thread (the data word 1006).
#include <atomic>
#include <string>

#include "download/DownloadJob.h"
#include "platform/Event.h"
#include "platform/ui/Dialog.h"

class QListWidget;
class QProgressBar;
class QPushButton;

namespace vyd::platform {
class ComboBox;
}

namespace vyd::download {

class CKorva;

inline constexpr int IDC_DL_LABEL_1004 = 1000;  // beside bar 1004
inline constexpr int IDC_DL_START = 1001;
inline constexpr int IDC_DL_BAR_1002 = 1002;
inline constexpr int IDC_DL_BAR_1003 = 1003;
inline constexpr int IDC_DL_BAR_1004 = 1004;
inline constexpr int IDC_DL_FILE = 1005;
inline constexpr int IDC_DL_RETRIES = 1007;
inline constexpr int IDC_DL_CANCEL = 1008;
inline constexpr int IDC_DL_MESSAGES = 1009;
inline constexpr int IDC_DL_LABEL_1003 = 1010;  // beside bar 1003
inline constexpr int IDC_DL_LABEL_1002 = 1012;  // beside bar 1002
inline constexpr int IDC_DL_KIND = 1013;
inline constexpr int IDC_DL_BROWSE = 1040;

class CSoftwareDownloadDlg : public platform::Dialog, public CProgressTarget, public CMessageList {
 public:
  static constexpr int IDD = 104;
  explicit CSoftwareDownloadDlg(QWidget* parent = nullptr, platform::DialogTemplate t = {IDD, "Software Download", 290, 206});
  ~CSoftwareDownloadDlg() override;

  // The device the downloads go to (null: none; Start and Cancel do nothing).
  void AttachDevice(CKorva* device) { m_device = device; }
  // The INI file of the default software files.
  void SetIniPath(std::string path) { m_iniPath = std::move(path); }
  const std::string& IniPath() const { return m_iniPath; }

  void FillKinds();
  void SetDefaultFile();
  // Selection change of the kind list.
  void OnSelChangeKind();
  void OnBrowse();
  void OnStart();
  void OnCancelDownload();
  virtual void OnProgress(const DownloadProgress& p);
  // WM_COPYDATA: the data word 1006 is a progress report; other words are not handled.
  bool OnCopyData(uint32_t dataWord, const void* data, size_t size);

  // ---- CProgressTarget, CMessageList (called from the download worker)
  void ReportProgress(uint32_t copyDataId, const DownloadProgress& progress) override;
  void ResetContent() override;
  void AddLine(std::string_view text) override;

  int SelectedKind() const;
  std::vector<std::string> MessageLines() const;

  // ---- the members, in their order
  std::atomic<int> m_cancel{0};
  QPushButton* m_browse = nullptr;
  platform::ComboBox* m_kinds = nullptr;
  QPushButton* m_close = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QPushButton* m_start = nullptr;
  QListWidget* m_messages = nullptr;
  QWidget* m_retries = nullptr;
  QProgressBar* m_bar1004 = nullptr;
  QProgressBar* m_bar1003 = nullptr;
  QProgressBar* m_bar1002 = nullptr;
  std::string m_filePath;
  int m_kindIndex = -1;
  std::string m_label1010;
  std::string m_label1000;
  std::string m_label1012;
  CKorva* m_device = nullptr;
  platform::Event m_cancelEvent{platform::Event::Kind::Auto};
  bool m_showAll = false;
  int m_running = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  // While a download runs the dialog does not end (its worker reports into it).
  void OnOK() override;
  void OnCancel() override;

 private:
  // Sets labels and bars for the selected kind and, when it differs from the previous
  // kind, the kind's default file.
  void ApplySelection(int previousKind);
  std::string m_iniPath;
};

}  // namespace vyd::download
