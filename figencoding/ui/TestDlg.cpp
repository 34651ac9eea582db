/*
 * Drives a service selector by hand from a small dialog. CreateControls wraps the controls in
 * ports, gives m_selector their addresses and maps the notifications; OnInitDialog then fills the
 * service combo. The handlers that refill or select something read the controls into the members
 * with UpdateData(true), let the data lists work through the selector, and show the members again
 * with UpdateData(false). The data lists come from the document's coding context, and without them
 * the step that needs them is skipped.
 */
#include "figencoding/ui/TestDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>

#include "figencoding/model/ClusterList.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/ui/ComboBox.h"
#include "platform/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

namespace {
// The test entries of the profile's cluster list: (cluster id, announcement flags).
constexpr int kTestClusters[][2] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}};
}  // namespace

// CToolDialog sends kCloseTestDialog to the view once OK or Cancel has ended the dialog.
CTestDlg::CTestDlg(CNeloView* view)
    : CToolDialog(view, kCloseTestDialog, platform::DialogTemplate{IDD_TEST, "Test Dialog", 262, 150}) {}

CTestDlg::~CTestDlg() = default;

void CTestDlg::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("Service Id", 4, 4, 254, 92);
  b.Text("Service", 10, 18, 60, 8);
  auto* service = b.Combo(IDC_TEST_SERVICE, 80, 16, 172, 100, platform::CBS_DROPDOWNLIST);
  auto* eccCaption = b.Text("ECC (0..ff)", 10, 35, 66, 8, platform::SS_LEFT, IDC_TEST_ECC_CAPTION);
  auto* ecc = b.Combo(IDC_TEST_ECC, 80, 33, 60, 100, platform::CBS_DROPDOWN);
  b.Text("Country Id (0..f)", 10, 52, 66, 8);
  auto* country = b.Combo(IDC_TEST_COUNTRY, 80, 50, 120, 120, platform::CBS_DROPDOWNLIST);
  // Both captions lie at the same coordinates, one for a reference of five hex digits and one for
  // three.
  auto* caption32 = b.Text("Service Reference (0..fffff)", 10, 69, 100, 8, platform::SS_LEFT, IDC_TEST_REF_CAPTION32);
  auto* caption16 = b.Text("Service Reference (0..fff)", 10, 69, 100, 8, platform::SS_LEFT, IDC_TEST_REF_CAPTION16);
  auto* reference = b.Edit(IDC_TEST_SERVICE_REF, 114, 67, 50, 12);
  auto* dataService = b.CheckBox(IDC_TEST_DATA_SERVICE, "Data Service", 174, 67, 60, 10);
  b.CheckBox(IDC_TEST_OE, "OE", 174, 81, 40, 10);
  b.Combo(IDC_TEST_COMBO, 10, 102, 120, 60, platform::CBS_DROPDOWNLIST);
  b.PushButton(IDC_TEST_BUTTON1, "Button1", 140, 101, 54, 14);
  b.PushButton(IDC_TEST_BUTTON2, "Button2", 200, 101, 54, 14);
  b.PushButton(IDC_TEST_FILL_CLUSTERS, "Fill RES Cluster List", 10, 124, 90, 14);
  b.PushButton(platform::IDOK, "OK", 148, 130, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 204, 130, 50, 14);

  // The dialog owns the ports and the selector only points to them. If this runs again, the
  // assignments destroy the earlier ports, so m_selector is reset and every pointer in it set anew
  // below.
  m_portCountry = std::make_unique<CComboPort>(country);
  m_portService = std::make_unique<CComboPort>(service);
  m_portEcc = std::make_unique<CComboPort>(ecc);
  m_portReference = std::make_unique<CControlPort>(reference);
  m_portEccCaption = std::make_unique<CControlPort>(eccCaption);
  m_portCaption16 = std::make_unique<CControlPort>(caption16);
  m_portCaption32 = std::make_unique<CControlPort>(caption32);
  m_portDataService = std::make_unique<CCheckPort>(dataService);
  m_selector = ServiceSelector{};
  m_selector.serviceCombo = m_portService.get();
  m_selector.eccCombo = m_portEcc.get();
  // The selector works on the member itself, not on the control, so a text it changes shows only
  // after the next UpdateData(false). The same holds for referenceText.
  m_selector.eccText = &m_strEcc;
  m_selector.eccCaption = m_portEccCaption.get();
  m_selector.countryCombo = m_portCountry.get();
  m_selector.referenceEdit = m_portReference.get();
  m_selector.referenceText = &m_strServiceRef;
  m_selector.caption16 = m_portCaption16.get();
  m_selector.caption32 = m_portCaption32.get();
  m_selector.longSIdCheck = m_portDataService.get();

  // Both check boxes share one handler, since each of them is an input of the same refill of the
  // service combo.
  MapCommand(IDC_TEST_OE, [this] { OnCheckOption(); });
  MapCommand(IDC_TEST_DATA_SERVICE, [this] { OnCheckOption(); });
  MapNotify(IDC_TEST_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_TEST_ECC, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(); });
  MapNotify(IDC_TEST_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapCommand(IDC_TEST_BUTTON1, [this] { OnButton1(); });
  MapCommand(IDC_TEST_BUTTON2, [this] { OnButton2(); });
  MapCommand(IDC_TEST_FILL_CLUSTERS, [this] { OnFillClusterList(); });
}

// The service and country combos are not exchanged here; the handlers reach them through their
// ports.
void CTestDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_TEST_SERVICE_REF, m_strServiceRef);
  platform::DDX_CBString(dx, IDC_TEST_ECC, m_strEcc);
  platform::DDX_Check(dx, IDC_TEST_DATA_SERVICE, m_bDataService);
  platform::DDX_Check(dx, IDC_TEST_OE, m_bOtherEnsemble);
}

// Looked up on each call instead of being kept. The result is null without a document, so callers
// test it first.
CDataLists* CTestDlg::Lists() const {
  INeloDocument* doc = Document();
  return doc ? doc->CodingContext().GetDataLists() : nullptr;
}

bool CTestDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  // placed as the FIG dialogs are
  const QRect frame = frameGeometry();
  // QRect::right() is left + width - 1, so the far edges are computed from the size: a left edge
  // of 100 and a width of 400 give 500, not 499.
  FigRect r{frame.left(), frame.top(), frame.left() + width(), frame.top() + height()};
  PositionFigDialog(r);
  move(r.left, r.top);
  // the configuration's services with 16-bit SIds
  if (CDataLists* lists = Lists()) lists->FillServiceCombo(kServiceConf16, 0, 0, &m_selector);
  // Needed after the fill, so that the texts behind the selector's pointers reach the edit and the
  // ECC combo.
  UpdateData(false);
  return true;
}

void CTestDlg::OnCheckOption() {
  UpdateData(true);
  if (CDataLists* lists = Lists()) {
    // 0x7E sets bits 1 to 6 of the service kinds; a checked OE box adds kServiceTyped to them.
    const int flags = 0x7E | (m_bOtherEnsemble ? kServiceTyped : 0);
    lists->FillServiceCombo(flags, m_bDataService, m_bOtherEnsemble, &m_selector);
  }
  UpdateData(false);
}

void CTestDlg::OnSelchangeCountry() {
  UpdateData(true);
  if (CDataLists* lists = Lists()) lists->SelectServiceText(SelectedLineText(*m_portCountry), &m_selector);
  UpdateData(false);
}

void CTestDlg::OnSelchangeEcc() {
  UpdateData(true);
  // The selected line replaces the combo text that the exchange has just read.
  m_strEcc = SelectedLineText(*m_portEcc);
  // Read as hex, so "e0" gives 224. A text that does not begin with a hex number gives 0.
  const int ecc = static_cast<int>(std::strtol(m_strEcc.c_str(), nullptr, 16));
  if (CDataLists* lists = Lists()) {
    // the countries of that ECC, none preselected, then the first
    lists->FillCountryCombo(m_portCountry.get(), ecc, kComboNone - 1);
    m_portCountry->SetCurSel(0);
  }
  UpdateData(false);
}

void CTestDlg::OnSelchangeService() {
  m_portCountry->SetCurSel(0);
  UpdateData(false);
}

void CTestDlg::OnButton1() {
  UpdateData(true);
  if (INeloDocument* doc = Document()) doc->CheckFig(kTestFigRecord);
  UpdateData(false);
}

// Changes the data lists and no control, hence no UpdateData. Each pair goes in as cluster id and
// flags with an empty text.
void CTestDlg::OnFillClusterList() {
  CDataLists* lists = Lists();
  if (!lists) return;
  for (const auto& entry : kTestClusters) lists->ProfileClusters().SetEntry(entry[0], entry[1], "", 0);
}

}  // namespace vyd::figencoding
