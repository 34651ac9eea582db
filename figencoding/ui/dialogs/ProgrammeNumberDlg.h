#pragma once
// The editing dialog of FIG 0/16, programme number (template 148): for one programme
// service (16-bit SId) the programme number as day, hour and minutes, the continuation
// and update flags and, for a re-direction, the new service with the new programme number
// or one of its special codes. A new FIG takes the FIG browser's current service and a
// programme number preset from the clock (day of today, the next hour, minute 0). The
// coding is CProgrammeNumberCoder's.
#include <ctime>
#include <functional>
#include <string>

#include "figencoding/ui/dialogs/InfoFigDialog.h"

namespace vyd::figencoding {

inline constexpr const char* kNoDataServiceIdsText = "This FIG not handles Data Service Ids";

class CProgrammeNumberDlg : public CInfoFigDialog {
 public:
  // The local time of the preset (the system's unless a test sets another).
  using Clock = std::function<std::tm()>;

  explicit CProgrammeNumberDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  void SetClock(Clock clock) { m_clock = std::move(clock); }

  // The FIG values.
  std::string m_strServiceId;
  std::string m_strCountryId;
  int m_bContinuation = 0;
  int m_bUpdate = 0;
  std::string m_strNewServiceId;
  std::string m_strNewCountryId;
  int m_nNewServiceRef = 0;
  int m_nNewDay = 0, m_nNewHour = 0, m_nNewMinutes = 0;
  int m_nSpecialCode = 3;
  // 3 idle, 2 entered from the reference edit, 1 at work, 0 at work from the new service combo.
  int m_nUpdateGuard = 3;
  // Exchanged with the controls.
  std::string m_strDay, m_strHour, m_strMinutes, m_strServiceRef;
  int m_bOtherEnsemble = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  void ShowRedirection(bool show);
  void OnOtherEnsemble();
  void OnSelchangeService();
  void OnChangeServiceId();
  void OnSelchangeUpdate();
  void OnSelchangeNewService();
  void OnChangeNewServiceId(bool fromEdit);
  void OnSelchangeSpecialCode();
  void OnChangeNewNumber();
  void SelectService(int comboId, const std::string& sidText);

  Clock m_clock;
};

}  // namespace vyd::figencoding
