#pragma once
// The editing dialog of FIG 0/25 other-ensemble announcement support (template 143): for
// one 16-bit service of another ensemble its announcement support flags, in step with the
// announcement types, and the ensembles (EIds) in which the announcements are supported.
// The coding is COeAnnouncementSupportCoder's.
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"

namespace vyd::figencoding {

class CDataLists;

// The message the dialog shows for a twelfth EId (its text names cluster ids).
inline constexpr const char* kOnly11EIdsText = "Only 11 Cluster Ids are allowed !";

class COeAnnouncementSupportDlg : public CFigDialog {
 public:
  enum : int {
    IDC_CONTINUATION = 1037,
    IDC_SERVICE = 1237,
    IDC_COUNTRY = 1038,
    IDC_SERVICE_REF = 1039,
    IDC_TYPES = 1040,
    IDC_ASU_FLAGS = 1045,
    IDC_EID_LIST = 1041,
    IDC_INSERT = 1042,
    IDC_DELETE = 1043,
    IDC_ENSEMBLE = 1316,
    IDC_EID_COUNTRY = 1044,
    IDC_ENSEMBLE_REF = 1046,
  };

  COeAnnouncementSupportDlg();
  explicit COeAnnouncementSupportDlg(CNeloView* view);
  ~COeAnnouncementSupportDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  std::string m_strServiceId;
  std::vector<std::string> m_szEIds;
  int m_nEIdCount = 0;
  std::string m_strAsuFlags;
  int m_bContinuation = 0;
  std::string m_strEnsembleRef;
  std::string m_strServiceRef;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  void OnOK() override;
  std::vector<QWidget*> ServerModeAllowed() override;
  std::vector<int> ServerModeReturnLists() override { return {IDC_EID_LIST}; }

 private:
  void MapHandlers();
  const CDataLists* Lists() const;
  void OnInsertEId();
  void OnDeleteEId();
  void OnSelchangeTypes();
  void OnChangeAsuFlags();
  void OnSelchangeEIdList();
  void OnSelchangeCountry();
  void OnSelchangeService();
  void OnSelchangeEnsemble();
  void OnSelchangeEIdCountry();

  CServiceControls m_service;
  std::unique_ptr<CComboPort> m_ensemblePort, m_eidCountryPort;
  std::unique_ptr<CControlPort> m_ensembleRefPort;
  EnsembleSelector m_ensembleSelector;
};

}  // namespace vyd::figencoding
