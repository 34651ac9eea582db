/*
 * Keeps the service, country and reference controls of a label dialog in step with each other. A
 * derived dialog calls BuildSelector, SelectService and ShowFlagAndLabel in that order when it
 * opens. From then on each handler reads the controls into the members, lets the data lists select
 * through the shared selector, and writes the members back. The SId width given at construction
 * steers every selection by country or reference.
 */
#include "figencoding/ui/dialogs/ServiceLabelDlgBase.h"

#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

// The fields are not reset here, since a virtual call in this constructor would not reach a
// derived override; CServiceLabelDlg calls ResetFields in its own constructor.
CServiceLabelDlgBase::CServiceLabelDlgBase(CNeloView* view, int key, platform::DialogTemplate t, int longSId)
    : CFigDialog(view, key, std::move(t)), m_nLongSId(longSId) {
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_SERVICE_REF, platform::EN_CHANGE, [this] { OnChangeServiceRef(); });
  MapNotify(IDC_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
}

void CServiceLabelDlgBase::ResetFields() {
  CFigDialog::ResetFields();
  m_bOtherEnsemble = 0;
  m_szLabel.clear();
  m_nCharFlags = 0;
  m_strServiceId.clear();
  m_strServiceRef.clear();
  m_strLabelHex = kBlankLabelHex;
}

// The country, the other-ensemble flag and the mask are not exchanged as values; EncodeLabel reads
// them from their controls.
void CServiceLabelDlgBase::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Control(dx, IDC_SERVICE_REF, m_editServiceRef);
  DDX_Control(dx, IDC_OTHER_ENSEMBLE, m_checkOtherEnsemble);
  DDX_Control(dx, IDC_SERVICE, m_comboService);
  DDX_Control(dx, IDC_COUNTRY, m_comboCountry);
  DDX_Control(dx, IDC_LABEL, m_ctlLabel);
  DDX_Text(dx, IDC_SERVICE_REF, m_strServiceRef);
  DDX_HexLabel(dx, IDC_LABEL, m_strLabelHex);
}

void CServiceLabelDlgBase::BuildSelector() {
  m_editServiceRef = GetDlgItemAs<QLineEdit>(IDC_SERVICE_REF);
  m_checkOtherEnsemble = GetDlgItemAs<QCheckBox>(IDC_OTHER_ENSEMBLE);
  m_comboService = GetDlgItemAs<platform::ComboBox>(IDC_SERVICE);
  m_comboCountry = GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY);
  m_ctlLabel = GetDlgItemAs<CMirrel>(IDC_LABEL);
  // no captions, no long-SId check
  m_ports.Clear();
  // Starting from an empty selector drops pointers to the ports just cleared. Fields a derived
  // dialog adds must be set again after each call.
  m_serviceSelector = ServiceSelector{};
  m_serviceSelector.serviceCombo = m_ports.Combo(m_comboService);
  m_serviceSelector.countryCombo = m_ports.Combo(m_comboCountry);
  m_serviceSelector.referenceEdit = m_ports.Control(m_editServiceRef);
  m_serviceSelector.referenceText = &m_strServiceRef;
}

// Needs BuildSelector first, as the selector has no controls before it.
void CServiceLabelDlgBase::SelectService() {
  SelectLabelService(Document(), m_nLongSId, m_bOtherEnsemble, m_strServiceId, m_serviceSelector);
}

void CServiceLabelDlgBase::ShowFlagAndLabel() {
  if (m_checkOtherEnsemble) m_checkOtherEnsemble->setChecked(m_bOtherEnsemble != 0);
  if (m_ctlLabel) {
    if (INeloDocument* doc = Document())
      m_ctlLabel->SetCharacterSet(static_cast<short>(doc->CodingContext().GetCharacterSet()));
    m_ctlLabel->SetSelctedChars(m_nCharFlags);
  }
}

// Also runs for each change of the reference text. The read must come first, because the selector
// takes the reference from m_strServiceRef, which would otherwise hold the previous text.
void CServiceLabelDlgBase::OnSelchangeCountry() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  const bool oe = m_checkOtherEnsemble && m_checkOtherEnsemble->isChecked();
  // A checked box means configuration 0, the other ensembles' lines; an unchecked or absent one
  // means 1, the configuration's own.
  ReselectTypedService(lists, m_serviceSelector, m_nLongSId, oe ? 0 : 1);
  UpdateData(false);
}

// Here the chosen line sets the country and reference, the reverse direction of
// OnSelchangeCountry.
void CServiceLabelDlgBase::OnSelchangeService() {
  CDataLists* lists = DataListsOf(Document());
  if (!lists) return;
  UpdateData(true);
  SelectChosenService(lists, m_serviceSelector);
  UpdateData(false);
}

// A click has already toggled the box, so the stored flag is put back and the click has no lasting
// effect.
void CServiceLabelDlgBase::OnOtherEnsemble() {
  // the OE flag was decided when the window opened
  if (m_checkOtherEnsemble) m_checkOtherEnsemble->setChecked(m_bOtherEnsemble != 0);
  UpdateData(false);
}

}  // namespace vyd::figencoding
