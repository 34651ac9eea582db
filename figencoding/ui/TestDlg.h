#pragma once
// The developer's Test dialog (template 182, "Test Dialog"), reachable in test mode from
// the FIG list: it exercises the service selector of the FIG dialogs (service, country,
// ECC and service reference controls filled from the data lists), runs the FIG checker on
// the record "123456" (its warnings go to the document's messages, which the Status
// dialog shows) and fills the profile's cluster list with the test entries (1, 1),
// (2, 2), (3, 3) and (5, 5). A modeless window of the view with the FIG dialogs' close
// protocol (WM_USER + 50).
#include <memory>
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/ToolDialog.h"
#include "figencoding/ui/ToolWindows.h"

namespace vyd::figencoding {

class CDataLists;

inline constexpr int IDD_TEST = 182;
inline constexpr int IDC_TEST_BUTTON1 = 1000;
inline constexpr int IDC_TEST_BUTTON2 = 1012;
inline constexpr int IDC_TEST_SERVICE_REF = 1014;
inline constexpr int IDC_TEST_SERVICE = 1018;
inline constexpr int IDC_TEST_OE = 1021;
inline constexpr int IDC_TEST_FILL_CLUSTERS = 1026;
inline constexpr int IDC_TEST_DATA_SERVICE = 1307;
inline constexpr int IDC_TEST_ECC_CAPTION = 1310;
inline constexpr int IDC_TEST_COMBO = 1316;
inline constexpr int IDC_TEST_REF_CAPTION16 = 1385;
inline constexpr int IDC_TEST_REF_CAPTION32 = 1391;
inline constexpr int IDC_TEST_ECC = 1392;
inline constexpr int IDC_TEST_COUNTRY = 1393;
inline constexpr const char* kTestFigRecord = "123456";

class CTestDlg : public CToolDialog, public IToolWindow {
 public:
  explicit CTestDlg(CNeloView* view);
  ~CTestDlg() override;

  bool HasWindow() const override { return HasToolWindow(); }
  void CreateWindow() override { CreateToolWindow(); }
  void DestroyWindow() override { DestroyToolWindow(); }
  void BringToForeground() override { BringToolWindowToForeground(); }

  void OnCheckOption();
  void OnSelchangeCountry();
  void OnSelchangeEcc();
  void OnSelchangeService();
  void OnButton1();
  void OnButton2() {}
  void OnFillClusterList();

  std::string m_strServiceRef;
  std::string m_strEcc;
  int m_bDataService = 0;
  int m_bOtherEnsemble = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  CDataLists* Lists() const;

  std::unique_ptr<CComboPort> m_portCountry;
  std::unique_ptr<CComboPort> m_portService;
  std::unique_ptr<CComboPort> m_portEcc;
  std::unique_ptr<CControlPort> m_portReference;
  std::unique_ptr<CControlPort> m_portEccCaption;
  std::unique_ptr<CControlPort> m_portCaption16;
  std::unique_ptr<CControlPort> m_portCaption32;
  std::unique_ptr<CCheckPort> m_portDataService;
  ServiceSelector m_selector;
};

}  // namespace vyd::figencoding
