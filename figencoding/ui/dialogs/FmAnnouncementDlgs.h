#pragma once
// The editing dialogs of the FM announcements: FIG 0/27 FM announcement support (template
// 165: for one 16-bit service of the ensemble the RDS PI codes of the FM services that carry
// its announcements) and FIG 0/28 FM announcement switching (template 166: a cluster of
// the ensemble linked to one FM service by its PI code, with the trigger choice of a
// conditional FIG file). The PI code of both is entered through the same RDS PI controls.
// The coding is CFmAnnouncementSupportCoder's and CFmAnnouncementSwitchingCoder's.
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"

namespace vyd::figencoding {

class CDataLists;

// The RDS PI controls of both templates: their ports and selector, the fill with the local
// RDS PI codes, and the lookups when the PI combo or one of the PI's parts changes (each
// between the dialog's reading of its controls and the putting back of its members).
class CRdsPiControls {
 public:
  // The PI combo, the country and coverage-area combos and the programme reference edit
  // with its member.
  void Build(QWidget* pi, QWidget* country, QWidget* coverage, QWidget* reference, std::string* referenceText);
  // The PI combo gets the local RDS PI codes.
  void Fill(const CDataLists* lists);
  // A line of the PI combo chosen: its PI into the parts.
  void OnChosenPi();
  // A part changed: the PI combo back to its first line.
  void OnPartChanged();

  const RdsPiSelector& Selector() const { return m_selector; }
  const CComboPort* Country() const { return m_country.get(); }
  const CComboPort* Coverage() const { return m_coverage.get(); }

 private:
  std::unique_ptr<CComboPort> m_pi, m_country, m_coverage;
  std::unique_ptr<CControlPort> m_reference;
  RdsPiSelector m_selector;
};

class CFmAnnouncementSupportDlg : public CFigDialog {
 public:
  enum : int {
    IDC_SERVICE = 1234,
    IDC_COUNTRY = 1233,
    IDC_SERVICE_REF = 1235,
    IDC_PI_LIST = 1221,
    IDC_INSERT = 1222,
    IDC_DELETE = 1223,
    IDC_RDS_PI = 1316,
    IDC_PI_COUNTRY = 1228,
    IDC_COVERAGE = 1231,
    IDC_PROGRAMME_REF = 1230,
    IDC_OK = 1224,
    IDC_CANCEL = 1225,
  };

  CFmAnnouncementSupportDlg();
  explicit CFmAnnouncementSupportDlg(CNeloView* view);
  ~CFmAnnouncementSupportDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  void AfterCreate() override;
  // The service combo, its reference edit and its country combo together.
  void EnableServiceCombo();
  void DisableServiceCombo();

  std::string m_strServiceId;
  std::vector<std::string> m_strPiCodes;
  int m_nPiCount = 0;
  std::string m_strProgrammeRef;
  std::string m_strServiceRef;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  int OkButtonId() const override { return IDC_OK; }
  int CancelButtonId() const override { return IDC_CANCEL; }
  std::vector<QWidget*> ServerModeAllowed() override;
  std::vector<int> ServerModeReturnLists() override { return {IDC_PI_LIST}; }

 private:
  void MapHandlers();
  const CDataLists* Lists() const;
  void EnableService(bool enable);
  void OnInsertPi();
  void OnDeletePi();
  void OnSelchangePiList();
  void OnSelchangeService();
  void OnSelchangeCountry();
  void OnSelchangeRdsPi();
  void OnChangePiPart();

  CServiceControls m_service;
  CRdsPiControls m_rdsPi;
};

class CFmAnnouncementSwitchingDlg : public CFigDialog {
 public:
  enum : int {
    IDC_TRIGGER_GROUP = 1377,
    IDC_CONDITION_CAPTION = 1375,
    IDC_EXTERNAL_TRIGGER = 1374,
    IDC_CONDITION = 1376,
    IDC_NEW = 1241,
    IDC_CLUSTER = 1316,
    IDC_REGION_LOWER = 1244,
    IDC_RDS_PI = 1453,
    IDC_PI_COUNTRY = 1253,
    IDC_COVERAGE = 1248,
    IDC_PROGRAMME_REF = 1250,
    IDC_OK = 1251,
    IDC_CANCEL = 1252,
  };

  CFmAnnouncementSwitchingDlg();
  explicit CFmAnnouncementSwitchingDlg(CNeloView* view);
  ~CFmAnnouncementSwitchingDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  int m_bTriggerAllowed = 0;
  std::string m_strPiCode;
  int m_bNewFlag = 0;
  std::string m_strProgrammeRef;
  std::string m_strRegionLower;
  std::string m_strCondition;
  int m_bExternalTrigger = 0;
  std::string m_strClusterId;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  int OkButtonId() const override { return IDC_OK; }
  int CancelButtonId() const override { return IDC_CANCEL; }

 private:
  void MapHandlers();
  const CDataLists* Lists() const;
  void OnExternalTrigger();
  void OnSelchangeRdsPi();
  void OnChangePiPart();

  CRdsPiControls m_rdsPi;
};

}  // namespace vyd::figencoding
