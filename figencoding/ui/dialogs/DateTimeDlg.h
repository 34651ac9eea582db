#pragma once
// The editing dialog of FIG 0/10, date and time (template 157): the date as a Modified
// Julian Date, typed directly or as day, month and year and kept in step both ways, the
// UTC time in short or long form, and the leap second and confidence indicators. It uses
// less of the frame than the others: no show-only look, no focus keeper, and its OK codes
// in every mode. The library keeps no list for FIG 0/10, so a coded FIG is checked and
// not stored (CDateTimeCoder says so once); its OK then closes the dialog.
#include <string>

#include "figencoding/ui/dialogs/InfoFigDialog.h"

namespace vyd::figencoding {

class CDateTimeDlg : public CInfoFigDialog {
 public:
  explicit CDateTimeDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  int m_bUpdatingFromMjd = 0;
  int m_bUpdatingFromDate = 0;
  int m_nUtcForm = 0;
  int m_nLeapSecond = 0;
  int m_nConfidence = 0;
  std::string m_strHour, m_strMinutes, m_strDay, m_strMonth, m_strMjd, m_strYear;
  // The seconds and milliseconds of a decoded long form (shown at opening).
  std::string m_strSeconds, m_strMilliseconds;
  // Whether the last EncodeFig coded the FIG (it is then not stored), and its text.
  bool m_bCoded = false;
  std::string m_strCodedFig;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  void OnOK() override;

 private:
  void ShowLongForm(bool on);
  void OnChangeMjd();
  void OnSelchangeUtcFlag();
  void UpdateMjdFromDate();
};

}  // namespace vyd::figencoding
