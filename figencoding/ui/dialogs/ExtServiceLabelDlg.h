#pragma once
// The show-only dialogs of stored extended service labels: FIG 2/1, dialog 191 "Nelo:
// Extended Programme Service Label [2/1]" (key 201, close message 1050, a 16-bit SId), and
// FIG 2/5, dialog 192 "Nelo: Data Service Label [2/5]" (key 205, close message 1054, a
// 32-bit SId with its ECC). Each shows the service and one segment of the label; OK is
// disabled and the segment fields are read-only, so nothing is coded from them.
#include <memory>
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

namespace vyd::figencoding {

inline constexpr const char* kDataServiceNotHandled = "' is a Data Service which can not be handled by this FIG !";
inline constexpr const char* kAudioServiceNotHandled = "' is a Audio Service which can not be handled by this FIG !";

class CExtServiceLabelDlg : public CFigDialog {
 public:
  explicit CExtServiceLabelDlg(CNeloView* view);
  ~CExtServiceLabelDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override { return nullptr; }
  int DecodeFig() override;

  int m_bOtherEnsemble = 0;
  int m_nCharFlags = 0;
  std::string m_strServiceId;
  int m_nSegmentIndex = 0;
  int m_nSegmentCount = 0;
  bool m_bUcs2 = false;
  std::string m_strSegmentHex;
  ServiceSelector m_serviceSelector;
  std::string m_strServiceRef;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  std::unique_ptr<CComboPort> m_servicePort;
  std::unique_ptr<CComboPort> m_countryPort;
  std::unique_ptr<CControlPort> m_referencePort;
};

class CExtDataServiceLabelDlg : public CFigDialog {
 public:
  explicit CExtDataServiceLabelDlg(CNeloView* view);
  ~CExtDataServiceLabelDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override { return nullptr; }
  int DecodeFig() override;

  int m_bOtherEnsemble = 0;
  int m_nCharFlags = 0;
  std::string m_strServiceId;
  int m_nSegmentIndex = 0;
  int m_nSegmentCount = 0;
  bool m_bUcs2 = false;
  std::string m_strSegmentHex;
  ServiceSelector m_serviceSelector;
  std::string m_strServiceRef;
  std::string m_strEcc;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  std::unique_ptr<CComboPort> m_servicePort;
  std::unique_ptr<CComboPort> m_eccPort;
  std::unique_ptr<CComboPort> m_countryPort;
  std::unique_ptr<CControlPort> m_referencePort;
};

}  // namespace vyd::figencoding
