#pragma once
// The editing dialog of FIG 0/21 frequency information (template 160): for a region and
// the "Other Ensemble" flag, a transmission named by its id (an ensemble id for DAB, an
// RDS PI code for FM with RDS, a dummy code otherwise), its range and modulation, the
// continuity flag and the frequencies it is received on, each checked against the raster
// of its R&M. The dialog builds the frequency-list record the coding takes; the coding,
// with the split over several FIGs, is CFrequencyInfoCoder's.
#include <memory>
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

namespace vyd::figencoding {

class CDataLists;

inline constexpr const char* kRmChangeQuestion =
    "Do you really want to change this key parameter?\n(This deletes the already inserted frequencies.)";
inline constexpr const char* kEnterFrequencyText = "Enter Frequency Value!";
inline constexpr const char* kRaster16Text = "Frequency not in 16 kHz Raster! You can take: %ld";
inline constexpr const char* kRaster9Text = "Frequency not in 9 kHz Raster! You can take: %ld";
inline constexpr const char* kRaster5Text = "Frequency not in 5 kHz Raster! You can take: %ld";
inline constexpr const char* kFrequencyIllegalText = "Frequency contains illegal Character!";
inline constexpr const char* kFrequencyRangeText = "Frequency is not in Range!";
inline constexpr const char* kFrequencyRasterFmText = "Frequency is not in 0.1 MHz Raster!";
inline constexpr const char* kSubchannelOrganizationQuestion =
    "The Subchannel organization of the referenced ensemble\nand of the current ensemble have to be equal.\nContinue "
    "coding?";
inline constexpr const char* kFrequencyListEmptyText = "Frequency List is empty !";
inline constexpr const char* kRangeDabText = "Range: 16kHz -- 8388592 kHz (in 16kHz Steps)";
inline constexpr const char* kRangeFmText = "Range: 87.6 MHz -- 107.9 MHz (in 0.1 MHz Steps)";
inline constexpr const char* kRangeAm9Text = "Range:153 kHz-279/531-1602 kHz (in 9 kHz Steps)";
inline constexpr const char* kRangeAm5Text = "Range: 5 kHz -- 327 675 kHz (in 5 kHz Steps)";

class CFrequencyInfoDlg : public CFigDialog {
 public:
  enum : int {
    IDC_OTHER_ENSEMBLE = 1174,
    IDC_REGION_UPPER = 1177,
    IDC_REGION_LOWER = 1178,
    IDC_RM = 1181,
    IDC_GROUP_ENSEMBLE = 1187,
    IDC_GROUP_RDS_PI = 1193,
    IDC_GROUP_DUMMY = 1403,
    IDC_CAPTION_ENSEMBLE = 1399,
    IDC_CAPTION_RDS_PI = 1400,
    IDC_CAPTION_DUMMY = 1401,
    IDC_ID_LIST = 1316,
    IDC_COUNTRY_CAPTION = 1179,
    IDC_COUNTRY = 1169,
    IDC_COVERAGE_CAPTION = 1185,
    IDC_COVERAGE = 1186,
    IDC_ENSEMBLE_REF_CAPTION = 1182,
    IDC_PROGRAMME_REF_CAPTION = 1184,
    IDC_DUMMY_ID_CAPTION = 1402,
    IDC_ID = 1166,
    IDC_CONTINUITY = 1189,
    IDC_CONTINUOUS_CAPTION = 1180,
    IDC_TIME_DELAY_CAPTION = 1206,
    IDC_CONTROL_FIELD_CAPTION = 1198,
    IDC_CONTROL_FIELD = 1197,
    IDC_RANGE = 1204,
    IDC_FREQUENCY = 1200,
    IDC_FREQUENCY_LIST = 1190,
    IDC_INSERT = 1195,
    IDC_DELETE = 1196,
    IDC_OK = 1202,
    IDC_CANCEL = 1203,
  };

  CFrequencyInfoDlg();
  explicit CFrequencyInfoDlg(CNeloView* view);
  ~CFrequencyInfoDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  void AfterCreate() override;

  // The key parameters (OE, region, R&M, id) enabled for a new list, disabled for a
  // stored one.
  void EnableKeyFields(bool enable);
  // The record from the controls: 0, or 1 after a refusal (its message shown).
  int BuildFrequencyRecord();
  // The record into the controls.
  void ShowFrequencyRecord();
  void FillDummyIdCombo();
  void SelectDummyIdText(const std::string& text);

  std::string m_strRecord;
  int m_bOtherEnsemble = 0;
  std::string m_strRegionLower;
  std::string m_strRegionUpper;
  std::string m_strIdText;
  std::string m_strFrequency;
  std::string m_strRange;
  int m_nRmLine = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  void OnOK() override;
  int OkButtonId() const override { return IDC_OK; }
  int CancelButtonId() const override { return IDC_CANCEL; }
  std::vector<QWidget*> ServerModeAllowed() override;
  std::vector<int> ServerModeReturnLists() override { return {IDC_FREQUENCY_LIST}; }

 private:
  enum class Kind { Dab, FmRds, Dummy };
  void MapHandlers();
  const CDataLists* Lists() const;
  bool OeForced() const;
  void ShowControl(int id, bool show);
  int RmLine() const;
  Kind KindOf(int line) const;
  void ShowContinuityCaption(int line);
  void FillIdList(int line);
  void OnRmChange();
  void OnOtherEnsemble();
  void OnIdListChange();
  void OnIdPartChange();
  void OnInsert();
  void OnDelete();
  void OnFrequencySelchange();

  std::unique_ptr<CComboPort> m_idListPort, m_countryPort, m_coveragePort;
  std::unique_ptr<CControlPort> m_idPort;
  EnsembleSelector m_ensembleSelector;
  RdsPiSelector m_rdsPiSelector;
};

}  // namespace vyd::figencoding
