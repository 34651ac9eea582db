/*
 * Shows one stored segment of a service component label, and serves as the base for a dialog with
 * the same service and component controls. DecodeFig copies the record into the members;
 * InitFigDialog then wraps the controls in ports, fills the service and component lists and
 * selects the decoded ids in them. The selectors hold plain pointers to the ports and to the text
 * members, so BuildSelectors must run before the lists are used. With m_bSegmentControls false,
 * the segment fields and the locking that goes with them are left out.
 */
#include "figencoding/ui/dialogs/ExtComponentLabelDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/ExtLabelCoders.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/FocusKeeperButton.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/dialogs/ExtLabelDialogSupport.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {
namespace {

constexpr int kComponentKey = 204;

// Reads hex text, so "1a" gives 26. Empty or unreadable text gives 0, which callers therefore
// cannot tell from a real id of 0.
unsigned long HexOr0(const std::string& text) {
  long value = 0;
  return !text.empty() && ParseNumberStrict(text, value, 'x') ? static_cast<unsigned long>(value) : 0;
}

}  // namespace

CExtComponentLabelDlg::CExtComponentLabelDlg(CNeloView* view)
    : CExtComponentLabelDlg(view, kComponentKey, {193, "Nelo: Service Component Label [2/4]", 286, 252}) {}

CExtComponentLabelDlg::CExtComponentLabelDlg(CNeloView* view, int key, platform::DialogTemplate t)
    : CFigDialog(view, key, std::move(t)) {
  // The qualified name states what a constructor does anyway: an override in a derived class is
  // not reached from here, so that class must reset its additional fields in its own constructor.
  CExtComponentLabelDlg::ResetFields();
}

// The controls are destroyed here, while the ports and strings still exist. In the base destructor
// it would be too late, since the members of this class are gone by then.
CExtComponentLabelDlg::~CExtComponentLabelDlg() { DestroyControls(); }

// Clears what belongs to a record. m_bSegmentControls is left alone because it tells which kind of
// dialog this is.
void CExtComponentLabelDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bOtherEnsemble = 0;
  m_bDataService = 0;
  m_nCharFlags = 0;
  m_strServiceId.clear();
  m_strSCIdS.clear();
  m_nSegmentIndex = 0;
  m_nSegmentCount = 0;
  m_bUcs2 = false;
  m_strSegmentHex.clear();
  m_strServiceRef.clear();
}

void CExtComponentLabelDlg::CreateServiceControls(platform::DialogBuilder& b, bool dataServiceEnabled) {
  b.CheckBox(IDC_COMP_OTHER_ENSEMBLE, "Other Ensemble", 7, 7, 80, 10, platform::WS_DISABLED);
  b.CheckBox(IDC_COMP_DATA_SERVICE, "Data Service", 100, 7, 80, 10, dataServiceEnabled ? platform::WS_TABSTOP : platform::WS_DISABLED);
  QCheckBox* free = b.CheckBox(IDC_COMP_FREE_INPUT, "free input", 200, 7, 70, 10, platform::WS_DISABLED);
  // Created hidden; InitFigDialog shows it only for a component of another ensemble.
  free->hide();
  b.Text("Service Components (SId/SCIdS)", 7, 22, 130, 8, platform::SS_LEFT, 1395);
  b.Combo(IDC_COMP_COMPONENT, 7, 32, 272, 100, platform::CBS_DROPDOWNLIST);
  b.Text("SCIdS (0..f)", 7, 51, 50, 8, platform::SS_LEFT, 1396);
  b.Edit(IDC_COMP_SCIDS, 60, 49, 20, 12);
  b.GroupBox("Service Id", 7, 66, 272, 80, 1271);
  b.Text("Service", 14, 80, 40, 8);
  b.Combo(IDC_COMP_SERVICE, 110, 78, 162, 100, platform::CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 14, 96, 80, 8);
  b.Combo(IDC_COMP_COUNTRY, 110, 94, 120, 100, platform::CBS_DROPDOWNLIST);
  // The two reference captions lie on the same spot, and the service selector gets both so that
  // one can be shown. A 16-bit SId has 4 bits of country and 12 of reference (fff); a 32-bit one
  // has 8 bits of ECC, 4 of country and 20 of reference (fffff).
  b.Text("Service Ref. (0..fffff)", 14, 112, 90, 8, platform::SS_LEFT, 1308);
  b.Text("Service Ref. (0..fff)", 14, 112, 90, 8, platform::SS_LEFT, 1309);
  b.Edit(IDC_COMP_SERVICE_REF, 110, 110, 50, 12);
  b.Text("Extend. Country Code (0..ff)", 14, 128, 94, 8, platform::SS_LEFT, 1310);
  // The only combo here with an editable text, which is why DoDataExchange exchanges it as a
  // string and not as a line index.
  b.Combo(IDC_COMP_ECC, 110, 126, 120, 100, platform::CBS_DROPDOWN);
}

void CExtComponentLabelDlg::CreateControls(platform::DialogBuilder& b) {
  CreateServiceControls(b, false);
  CreateSegmentControls(b, 7, 152, 272);
  OkButton(b, "OK", 172, 230, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 229, 230, 50, 14);
}

void CExtComponentLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  // A dialog with m_bSegmentControls false does not create these controls, so their ids may be
  // touched only when it is set.
  if (m_bSegmentControls) {
    for (int id : {IDC_SEGMENT_CODING, IDC_SEGMENT_FLAGS, IDC_SEGMENT_BYTES, IDC_SEGMENT_COUNT, IDC_SEGMENT_NUMBER})
      dx.PrepareCtrl(id);
  }
  for (int id : {IDC_COMP_FREE_INPUT, IDC_COMP_DATA_SERVICE, IDC_COMP_OTHER_ENSEMBLE, 1396, 1395, 1310, 1308, 1309,
                 IDC_COMP_SERVICE_REF, IDC_COMP_SCIDS, IDC_COMP_COMPONENT, IDC_COMP_ECC, IDC_COMP_SERVICE,
                 IDC_COMP_COUNTRY, OkButtonId()})
    dx.PrepareCtrl(id);
  platform::DDX_Text(dx, IDC_COMP_SERVICE_REF, m_strServiceRef);
  // Five digits fit the longer, 20-bit reference of a 32-bit SId.
  platform::DDV_MaxChars(dx, m_strServiceRef, 5);
  // This is the text of the edit, kept apart from m_strSCIdS, which holds the decoded value.
  platform::DDX_Text(dx, IDC_COMP_SCIDS, m_strSCIdSEdit);
  platform::DDX_CBString(dx, IDC_COMP_ECC, m_strEcc);
}

// Null without a document, and possibly with one, so callers must test the result.
CDataLists* CExtComponentLabelDlg::Lists() const {
  INeloDocument* doc = Document();
  return doc ? doc->CodingContext().GetDataLists() : nullptr;
}

// A control that is missing or is no check box counts as not checked.
bool CExtComponentLabelDlg::IsChecked(int id) {
  auto* box = GetDlgItemAs<QCheckBox>(id);
  return box && box->isChecked();
}

// Makes new ports for the current controls and then sets both selectors again. Replacing a port
// destroys the old one, so the selectors must not be used between these steps.
void CExtComponentLabelDlg::BuildSelectors() {
  m_servicePort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_COMP_SERVICE));
  m_eccPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_COMP_ECC));
  m_eccCaptionPort = std::make_unique<CControlPort>(GetDlgItem(1310));
  m_countryPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_COMP_COUNTRY));
  m_referencePort = std::make_unique<CControlPort>(GetDlgItem(IDC_COMP_SERVICE_REF));
  m_caption16Port = std::make_unique<CControlPort>(GetDlgItem(1309));
  m_caption32Port = std::make_unique<CControlPort>(GetDlgItem(1308));
  m_dataServicePort = std::make_unique<CCheckPort>(GetDlgItemAs<QCheckBox>(IDC_COMP_DATA_SERVICE));
  // The values are matched to the selector's fields by position, so their order must follow its
  // declaration; the 16-bit caption comes before the 32-bit one.
  m_serviceSelector = ServiceSelector{m_servicePort.get(),   m_eccPort.get(),      &m_strEcc,
                                      m_eccCaptionPort.get(), m_countryPort.get(),  m_referencePort.get(),
                                      &m_strServiceRef,       m_caption16Port.get(), m_caption32Port.get(),
                                      m_dataServicePort.get()};
  m_componentPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_COMP_COMPONENT));
  m_componentCaptionPort = std::make_unique<CControlPort>(GetDlgItem(1395));
  m_scidsPort = std::make_unique<CControlPort>(GetDlgItem(IDC_COMP_SCIDS));
  m_scidsCaptionPort = std::make_unique<CControlPort>(GetDlgItem(1396));
  m_componentSelector = ComponentSelector{m_componentPort.get(), m_componentCaptionPort.get(), m_scidsPort.get(),
                                          &m_strSCIdSEdit,       m_scidsCaptionPort.get(),      nullptr};
}

void CExtComponentLabelDlg::InitFigDialog() {
  BuildSelectors();
  // Must come before the flag is read below, as it decides which lists are filled. It applies only
  // with the segment controls; without them an empty service id leaves the flag as it was.
  if (m_bSegmentControls && m_strServiceId.empty()) m_bOtherEnsemble = 1;
  const unsigned long sid = HexOr0(m_strServiceId);
  const bool oe = m_bOtherEnsemble != 0;
  CDataLists* lists = Lists();
  if (auto* check = GetDlgItemAs<QCheckBox>(IDC_COMP_OTHER_ENSEMBLE)) check->setChecked(oe);
  if (lists) {
    if (oe) {
      // Another ensemble's services are listed from the OE kinds, the own ensemble's from the
      // configured kinds, each in 16 and 32 bits.
      lists->FillServiceCombo(kServiceOe16 | kServiceOe32, m_bDataService, 1, &m_serviceSelector);
      lists->SelectService(sid, m_bDataService, 0, &m_serviceSelector);
    } else {
      lists->FillServiceCombo(kServiceConf16 | kServiceConf32, m_bDataService, 0, &m_serviceSelector);
      lists->SelectService(sid, m_bDataService, 1, &m_serviceSelector);
    }
  }
  // The service is only shown; it is locked after the list has been filled and the decoded id
  // selected.
  if (QWidget* service = GetDlgItem(IDC_COMP_SERVICE)) service->setEnabled(false);
  if (QWidget* scids = GetDlgItem(IDC_COMP_SCIDS)) scids->hide();
  if (QWidget* caption = GetDlgItem(1396)) caption->hide();
  const int scids = static_cast<int>(HexOr0(m_strSCIdS));
  if (oe) {
    if (auto* free = GetDlgItemAs<QCheckBox>(IDC_COMP_FREE_INPUT)) {
      free->setChecked(false);
      free->show();
    }
  }
  if (lists) {
    // The two masks differ only in bit 0: 0x1f is 11111 and 0x1e is 11110 in binary, so that kind
    // is added for another ensemble alone.
    lists->FillComponentCombo(oe ? 0x1f : 0x1e, m_bDataService, m_bOtherEnsemble, &m_componentSelector);
    // The component is looked up by service id and SCIdS together; an empty text counts as 0 for
    // either.
    lists->SelectComponent(sid, scids, oe ? 0 : 1, &m_componentSelector);
  }
  if (m_bSegmentControls) {
    ShowSegmentFields(*this, m_bUcs2, m_nCharFlags, m_strSegmentHex, m_nSegmentCount, m_nSegmentIndex);
    DisableOkWhereItWouldCode();
    // Locked last, when the list already shows the component of the record.
    if (QWidget* component = GetDlgItem(IDC_COMP_COMPONENT)) component->setEnabled(false);
    if (QWidget* scidsEdit = GetDlgItem(IDC_COMP_SCIDS)) scidsEdit->setEnabled(false);
  }
}

// Decodes m_pItem without a coding context. On failure the coder's result is passed on and no
// member is changed; InitFigDialog shows the members set here.
int CExtComponentLabelDlg::DecodeFig() {
  CExtComponentLabelValues v;
  const int result = CExtComponentLabelCoder(nullptr).Decode(m_pItem, v);
  if (result != 0) return result;
  m_bOtherEnsemble = v.m_bOtherEnsemble;
  m_bDataService = v.m_bDataService;
  m_strSCIdS = v.m_strSCIdS;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_bUcs2 = v.m_bUcs2;
  m_nSegmentCount = v.m_nSegmentCount;
  m_nSegmentIndex = v.m_nSegmentIndex;
  m_nCharFlags = v.m_nCharFlags;
  m_strSegmentHex = v.m_strSegmentHex;
  return 0;
}

}  // namespace vyd::figencoding
