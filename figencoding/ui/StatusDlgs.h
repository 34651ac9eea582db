#pragma once
// The two modal report dialogs of the view: Statistics (template 175, "Nelo:
// Statistics": the FIC byte rate the FIG file and the configuration take, "%.2f" bytes
// per second; the capacity against the profile is not known, "no SPP", and its bar stays
// hidden) and Status (template 164, "Nelo: Status": profile, FIG file name, FIG file type
// (SP installation only), character set, DAB mode and the document's error buffer).
// Both live as long as the view; each run makes and ends the window. Neither sends a
// close message.
#include <string>

#include "figencoding/ui/ToolWindows.h"
#include "platform/ui/Dialog.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace vyd::platform {
class ListBox;
}  // namespace vyd::platform

namespace vyd::figencoding {

class CNeloView;
class INeloDocument;

inline constexpr int IDD_STATISTICS = 175;
inline constexpr int IDC_STAT_RATE = 1002;
inline constexpr int IDC_STAT_MAXIMUM = 1005;
inline constexpr int IDC_STAT_RATE_CAPTION = 1106;
inline constexpr int IDC_STAT_PROGRESS = 1323;
inline constexpr int IDC_STAT_MAXIMUM_CAPTION = 1324;
inline constexpr int IDC_STAT_CAPACITY_CAPTION = 1325;
inline constexpr int IDC_STAT_GROUP = 1337;
inline constexpr int IDC_STAT_USED_CAPTION = 1339;

inline constexpr int IDD_STATUS = 164;
inline constexpr int IDC_STATUS_CHARSET = 1002;
inline constexpr int IDC_STATUS_FIGFILE = 1233;
inline constexpr int IDC_STATUS_TYPE_CAPTION = 1378;
inline constexpr int IDC_STATUS_PROFILE = 1379;
inline constexpr int IDC_STATUS_DABMODE = 1380;
inline constexpr int IDC_STATUS_TYPE = 1381;
inline constexpr int IDC_STATUS_ERRORS = 1382;
inline constexpr int kStatusErrorExtent = 500;  // pixels

inline constexpr const char* kNoSppText = "no SPP";

class CStatisticsDlg : public platform::Dialog, public IModalToolDialog {
 public:
  explicit CStatisticsDlg(CNeloView* view);
  ~CStatisticsDlg() override;
  int DoModal() override { return platform::Dialog::DoModal(); }

  CNeloView* m_pView = nullptr;
  std::string m_strRate;
  std::string m_strMaximum;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  QLabel* m_staticCapacity = nullptr;
  QProgressBar* m_progress = nullptr;
};

class CStatusDlg : public platform::Dialog, public IModalToolDialog {
 public:
  explicit CStatusDlg(CNeloView* view);
  ~CStatusDlg() override;
  int DoModal() override { return platform::Dialog::DoModal(); }

  CNeloView* m_pView = nullptr;
  std::string m_strProfile;
  std::string m_strFigFileName;
  std::string m_strType;
  std::string m_strCharset;
  std::string m_strDabMode;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  platform::ListBox* m_listErrors = nullptr;
  QLabel* m_staticType = nullptr;
  QLineEdit* m_editType = nullptr;
};

}  // namespace vyd::figencoding
