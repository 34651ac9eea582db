#pragma once
// The last page of the settings sheet: CPPConfigScheduler (dialog 121 "Scheduler"), the
// scheduler's times and its start-up behaviour (program settings section "Scheduler":
// KorvaTime, AsapTime, MinMciTime, MaxMciTime, SclFile, AutoLoad, StartAfterLoading).
// The page shows and returns the scheduler's own values; the document sets them before
// the sheet runs and reads them afterwards.
//
// The ranges follow each other (K = KorvaTime, M = MinMciTime) and stand beside the
// fields as "( %d...%d )":
//   KorvaTime 10..30 (1407 beside 1023); the second ASAP row K+5..K+60 (1408 beside 1022)
//   and K+10..K+3600 (1409 beside 1311), fields without a value; MinMciTime K+20..115
//   (1410 beside 1020); MaxMciTime max(M+20, 115)..86400 (1411 beside 1309); AsapTime
//   5..30 (1021).
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/PropertyPage.h"

namespace vyd::platform {
struct FileDialogRequest;
}

namespace vyd::mainprogram {

inline constexpr int IDD_PP_SCHEDULER = 121;
enum SchedulerPageControl : int {
  IDC_SCH_KORVA = 1023,
  IDC_SCH_ASAP2_FIRST = 1022,
  IDC_SCH_ASAP2_SECOND = 1311,
  IDC_SCH_ASAP = 1021,
  IDC_SCH_MIN_MCI = 1020,
  IDC_SCH_MAX_MCI = 1309,
  IDC_SCH_RANGE_KORVA = 1407,
  IDC_SCH_RANGE_ASAP2_FIRST = 1408,
  IDC_SCH_RANGE_ASAP2_SECOND = 1409,
  IDC_SCH_RANGE_MIN_MCI = 1410,
  IDC_SCH_RANGE_MAX_MCI = 1411,
  IDC_SCH_AUTOLOAD = 1412,
  IDC_SCH_START_AFTER_LOADING = 1414,
  IDC_SCH_FILE = 1415,
  IDC_SCH_BROWSE = 1416,
};

class CPPConfigScheduler : public platform::PropertyPage {
 public:
  CPPConfigScheduler();

  void SetMaxMciTime(std::time_t seconds) { m_nMaxMciTime = static_cast<unsigned>(seconds); }
  void SetMinMciTime(std::time_t seconds) { m_nMinMciTime = static_cast<unsigned>(seconds); }
  void SetKorvaTime(std::time_t seconds) { m_nKorvaTime = static_cast<unsigned>(seconds); }
  void SetAsapTime(std::time_t seconds) { m_nAsapTime = static_cast<unsigned>(seconds); }
  std::time_t GetMaxMciTime() const { return m_nMaxMciTime; }
  std::time_t GetMinMciTime() const { return m_nMinMciTime; }
  std::time_t GetKorvaTime() const { return m_nKorvaTime; }
  std::time_t GetAsapTime() const { return m_nAsapTime; }

  // The range of each field: {minimum, maximum}.
  struct Range {
    unsigned minimum = 0, maximum = 0;
  };
  Range KorvaRange() const { return {10, 30}; }
  Range Asap2FirstRange() const { return {m_nKorvaTime + 5, m_nKorvaTime + 60}; }
  Range Asap2SecondRange() const { return {m_nKorvaTime + 10, m_nKorvaTime + 3600}; }
  Range MinMciRange() const { return {m_nKorvaTime + 20, 115}; }
  Range MaxMciRange() const { return {std::max(m_nMinMciTime + 20, 115u), 86400}; }

  // The file dialog of Browse (the kit's unless a test gives another).
  std::function<std::optional<std::string>(const platform::FileDialogRequest&)> runFileDialog;

  unsigned m_nMaxMciTime = 0;
  unsigned m_nSpan2 = 0;  // kept, never shown or exchanged
  unsigned m_nSpan3 = 0;
  unsigned m_nMinMciTime = 0;
  unsigned m_nKorvaTime = 0;
  std::string m_strRange[5];
  int m_bAutoLoad = 0;
  int m_bStartAfterLoading = 0;
  std::string m_strSclFile;
  unsigned m_nAsapTime = 0;

  bool OnSetActive() override;
  bool OnWizardFinish() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void ComputeRanges();
  void ShowRanges();
  void EnableStartup();
  void OnBrowse();
  // Reads the fields (with the checks) and shows them again.
  void Refresh();
  bool m_bRefreshing = false;
};

}  // namespace vyd::mainprogram
