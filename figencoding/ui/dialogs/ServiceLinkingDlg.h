#pragma once
// The editing dialog of FIG 0/6 service linking (template 150): one linkage set (number,
// national or international, soft or hard, active or not) and, when the set carries an
// identifier list, the ids one at a time: DAB SIds, RDS PI codes or dummy ids of AM/FM
// services without RDS, or the 32-bit SIds of data services. Linkage set numbers come
// from the document's linkage set list by link type; services, RDS PI codes, ECCs and
// countries from the data lists. The coding is CServiceLinkingCoder's.
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

namespace vyd::figencoding {

class CDataLists;

inline constexpr const char* kOnlyIdsAllowedText = "Only %d Ids are allowed!";
inline constexpr const char* kProgrammeOrDataText = kProgrammeOrDataServicesText;
inline constexpr const char* kDummyIdNotDefinedLine = "(Dummy Id not defined)";

class CServiceLinkingDlg : public CFigDialog {
 public:
  // Control ids of template 150.
  enum : int {
    IDC_OTHER_ENSEMBLE = 1203,
    IDC_DATA_SERVICES = 1204,
    IDC_CONTINUATION = 1202,
    IDC_ILS = 1087,
    IDC_SOFT_HARD = 1086,
    IDC_LINKAGE_ACTUATOR = 1085,
    IDC_LSN = 1018,
    IDC_ID_LIST_PRESENT = 1088,
    IDC_SHORTHAND = 1215,
    IDC_IDLQ_CAPTION = 1214,
    IDC_IDLQ = 1213,
    IDC_ID_GROUP = 1089,
    IDC_ID_LIST = 1096,
    IDC_INSERT = 1097,
    IDC_DELETE = 1098,
    IDC_GROUP_SERVICE = 1090,
    IDC_GROUP_RDS_PI = 1405,
    IDC_GROUP_DUMMY = 1406,
    IDC_CAPTION_SERVICE = 1205,
    IDC_CAPTION_RDS_PI = 1400,
    IDC_CAPTION_DUMMY_LIST = 1404,
    IDC_ENTRY = 1206,
    IDC_COUNTRY_CAPTION = 1091,
    IDC_COUNTRY = 1216,
    IDC_REF16_CAPTION = 1209,
    IDC_REF32_CAPTION = 1210,
    IDC_PROG_REF_CAPTION = 1407,
    IDC_DUMMY_CAPTION = 1408,
    IDC_REFERENCE = 1095,
    IDC_ECC_CAPTION = 1094,
    IDC_ECC = 1017,
    IDC_COVERAGE_CAPTION = 1409,
    IDC_COVERAGE = 1316,
    IDC_OK = 1217,
    IDC_CANCEL = 1218,
  };

  // The template without a view (nothing in the program uses it).
  CServiceLinkingDlg();
  explicit CServiceLinkingDlg(CNeloView* view);
  ~CServiceLinkingDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  // FIG values.
  int m_nContinuation = 0;  // C/N, check 1202
  int m_nOtherEnsemble = 0;  // OE, check 1203
  int m_nIdListFlag = 0;     // check 1088
  int m_nDataCheck = 0;      // check 1204
  int m_nPd = 0;             // 1 for data services
  int m_nLa = 0;
  int m_nSh = 0;   // 1 hard
  int m_nIls = 0;  // 1 international
  std::string m_strLsn;  // hex
  int m_nShorthand = 0;  // check 1215
  int m_nIdLq = 0;       // 0..2
  std::vector<std::string> m_ids;
  int m_nIds = 0;
  // Exchanged with the controls.
  std::string m_strReference;  // edit 1095
  std::string m_strEcc;        // text of 1017
  std::string m_strLsnText;    // text of 1018

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  int OkButtonId() const override { return IDC_OK; }
  int CancelButtonId() const override { return IDC_CANCEL; }
  std::vector<QWidget*> ServerModeAllowed() override;
  std::vector<int> ServerModeReturnLists() override { return {IDC_ID_LIST}; }

 private:
  void MapHandlers();
  void MakePorts();
  const CDataLists* Lists() const;
  bool OeForced() const;
  platform::ListBox* IdList();
  platform::ComboBox* Combo(int id);
  void ShowControl(int id, bool show);

  // IdLQ and ILS as their combos show them (a missing or larger selection counts as 0).
  void RereadKind();
  void FillLinkageSetNumbers(long lsn, int ils, int sh, int oe);
  long StoredLsn() const;
  void SetupEntryControls();
  void ShowIdListPart();
  // Takes an id text apart into the entry controls; fromEntryCombo: the text is a line of
  // 1206 (no ECC taken from it, a dummy id without a line empties 1095).
  void ShowIdText(const std::string& text, bool fromEntryCombo);
  void ShowSelectedId();
  void EmptyIdList();

  void OnOtherEnsemble();
  void OnDataServices();
  void OnIlsChanged();
  void OnSoftHardChanged();
  void OnIdLqChanged();
  void OnInsert();
  void OnDelete();
  void OnEntryChanged();
  void OnEccChanged();
  void OnEntryPartChanged();

  std::unique_ptr<CComboPort> m_entryPort, m_eccPort, m_countryPort, m_coveragePort;
  std::unique_ptr<CControlPort> m_eccCaptionPort, m_referencePort, m_caption16Port, m_caption32Port;
  std::unique_ptr<CCheckPort> m_dataCheckPort;
  ServiceSelector m_serviceSelector;
  RdsPiSelector m_rdsPiSelector;
};

}  // namespace vyd::figencoding
