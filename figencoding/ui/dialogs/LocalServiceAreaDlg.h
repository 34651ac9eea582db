#pragma once
// The editing dialog of FIG 0/23 local service area (template 168): a service (a 16-bit
// SId, or a 32-bit one for a data service) and a region, with the other-ensemble flag.
// The operator picks the service and the region from the document's lists or, for another
// ensemble, types their parts. The coding is CLocalServiceAreaCoder's.
#include <memory>
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

namespace vyd::figencoding {

class CDataLists;

class CLocalServiceAreaDlg : public CFigDialog {
 public:
  enum : int {
    IDC_DATA_SERVICE = 1255,
    IDC_OTHER_ENSEMBLE = 1256,
    IDC_CONTINUATION = 1254,
    IDC_SERVICE_CAPTION = 1258,
    IDC_SERVICE = 1259,
    IDC_COUNTRY = 1265,
    IDC_REF16_CAPTION = 1266,
    IDC_REF32_CAPTION = 1275,
    IDC_SERVICE_REF = 1267,
    IDC_ECC_CAPTION = 1262,
    IDC_ECC = 1263,
    IDC_REGION_CAPTION = 1455,
    IDC_REGION = 1272,
    IDC_REGION_UPPER = 1152,
    IDC_REGION_LOWER = 1156,
    IDC_OK = 1269,
    IDC_CANCEL = 1270,
  };

  CLocalServiceAreaDlg();
  explicit CLocalServiceAreaDlg(CNeloView* view);
  ~CLocalServiceAreaDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  std::string m_strServiceId;
  std::string m_strRegionId;
  int m_bOtherEnsemble = 0;
  int m_bContinuation = 0;
  int m_bDataService = 0;
  std::string m_strServiceRef;
  std::string m_strEcc;
  std::string m_strRegionUpper;
  std::string m_strRegionLower;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  int OkButtonId() const override { return IDC_OK; }
  int CancelButtonId() const override { return IDC_CANCEL; }

 private:
  void MapHandlers();
  const CDataLists* Lists() const;
  bool OeForced() const;
  void ShowControl(int id, bool show);
  void FillService();
  void FillRegion();
  void OnOtherEnsemble();
  void OnDataService();
  void OnSelchangeService();
  void OnSelchangeRegion();
  void OnChangeServiceId();
  void OnSelchangeEcc();

  std::unique_ptr<CComboPort> m_servicePort, m_eccPort, m_countryPort, m_regionPort;
  std::unique_ptr<CControlPort> m_eccCaptionPort, m_referencePort, m_caption16Port, m_caption32Port, m_upperPort,
      m_lowerPort;
  std::unique_ptr<CCheckPort> m_dataCheckPort;
  ServiceSelector m_serviceSelector;
  RegionSelector m_regionSelector;
};

}  // namespace vyd::figencoding
