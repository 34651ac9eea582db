/*
 * Shows and codes the ensemble label of one record, moving it between the stored item, the dialog
 * members and the controls. DecodeFig fills the members from the item, InitFigDialog builds the
 * ensemble selector and shows them, and EncodeFig hands the edited values to the coder. The
 * selector and the data exchange share m_strEnsembleRef, so the change handlers first read the
 * controls, then let the selector alter that string, then write the controls again. An empty
 * m_strEnsembleId means a new label.
 */
#include "figencoding/ui/dialogs/EnsembleLabelDlg.h"

#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

CEnsembleLabelDlg::CEnsembleLabelDlg(CNeloView* view)
    : CFigDialog(view, 100, platform::DialogTemplate{kTemplate, "Nelo: Ensemble Label [1/0]", 275, 180}) {
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
  MapNotify(IDC_ENSEMBLE, platform::CBN_SELCHANGE, [this] { OnSelchangeEnsemble(); });
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_ENSEMBLE_REF, platform::EN_CHANGE, [this] { OnChangeEnsembleRef(); });
  // Inside a constructor this virtual call runs this class's version, so a derived class would
  // have to reset its own fields itself.
  ResetFields();
}

void CEnsembleLabelDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_nCharFlags = 0;
  m_strLabelHex = kBlankLabelHex;
  // The empty id is what InitFigDialog takes as the sign of a new label.
  m_strEnsembleId.clear();
  m_bOtherEnsemble = 0;
}

void CEnsembleLabelDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.CheckBox(IDC_OTHER_ENSEMBLE, "Other Ensemble", 7, 5, 69, 10, WS_TABSTOP);
  b.GroupBox("Ensemble Id", 7, 20, 255, 55, 1341);
  b.Text("Ensemble", 15, 36, 33, 8, SS_LEFT, IDC_ENSEMBLE_CAPTION);
  b.Combo(IDC_ENSEMBLE, 50, 35, 120, 62, CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 14, 56, 34, 18, SS_LEFT, 1235);
  b.Combo(IDC_COUNTRY, 50, 55, 80, 72, CBS_DROPDOWNLIST);
  b.Text("Ens. Reference (0..fff)", 142, 56, 71, 8, SS_LEFT, 1106);
  b.Edit(IDC_ENSEMBLE_REF, 215, 55, 20, 12, ES_AUTOHSCROLL);
  b.GroupBox("Ensemble Label", 7, 80, 255, 55);
  b.Text("String", 10, 96, 19, 8);
  b.Text("Hex", 16, 112, 16, 9);
  PlaceLabelControl(b, IDC_LABEL, 37, 94, 217, 28);
  OkButton(b, "OK", 29, 160, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 165, 160, 50, 14);
}

void CEnsembleLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Control(dx, IDC_ENSEMBLE_CAPTION, m_staticEnsemble);
  DDX_Control(dx, IDC_ENSEMBLE_REF, m_editEnsembleRef);
  DDX_Control(dx, IDC_ENSEMBLE, m_comboEnsemble);
  DDX_Control(dx, IDC_COUNTRY, m_comboCountry);
  DDX_Control(dx, IDC_LABEL, m_ctlLabel);
  DDX_Text(dx, IDC_ENSEMBLE_REF, m_strEnsembleRef);
  // Three hex digits hold the 12-bit reference, at most fff (4095).
  DDV_MaxChars(dx, m_strEnsembleRef, 3);
  DDX_Check(dx, IDC_OTHER_ENSEMBLE, m_nOtherEnsembleCheck);
  DDX_HexLabel(dx, IDC_LABEL, m_strLabelHex);
}

void CEnsembleLabelDlg::InitFigDialog() {
  m_staticEnsemble = GetDlgItemAs<QLabel>(IDC_ENSEMBLE_CAPTION);
  m_editEnsembleRef = GetDlgItemAs<QLineEdit>(IDC_ENSEMBLE_REF);
  m_comboEnsemble = GetDlgItemAs<platform::ComboBox>(IDC_ENSEMBLE);
  m_comboCountry = GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY);
  m_ctlLabel = GetDlgItemAs<CMirrel>(IDC_LABEL);
  INeloDocument* doc = Document();
  const int ecc = doc ? doc->GetEnsembleEcc() : 0xE0;

  // 1. a new label is an other-ensemble label
  if (m_strEnsembleId.empty()) m_bOtherEnsemble = 1;
  m_nOtherEnsembleCheck = m_bOtherEnsemble;

  // 2. the selector
  m_ports.Clear();
  // The selector is blanked together with the ports it points to, so no pointer from an earlier
  // opening stays in it.
  m_ensembleSelector = EnsembleSelector{};
  m_ensembleSelector.ensembleCombo = m_ports.Combo(m_comboEnsemble);
  m_ensembleSelector.countryCombo = m_ports.Combo(m_comboCountry);
  m_ensembleSelector.referenceEdit = m_ports.Control(m_editEnsembleRef);
  // The selector works on the very string that DDX_Text exchanges, so a reference it sets reaches
  // the edit at the next UpdateData(false).
  m_ensembleSelector.referenceText = &m_strEnsembleRef;

  // 3. other ensembles from the list; the own ensemble only by its country and reference
  CDataLists* lists = DataListsOf(doc);
  const bool oe = m_bOtherEnsemble != 0;
  if (lists) {
    if (oe)
      lists->FillEnsembleCombo(&m_ensembleSelector, ecc);
    else
      lists->FillCountryCombo(m_ensembleSelector.countryCombo, ecc, kNoCountryLine);
  }
  if (m_comboEnsemble) m_comboEnsemble->setVisible(oe);
  if (m_staticEnsemble) m_staticEnsemble->setVisible(oe);

  // 4. the EId's line, country and reference
  SelectEnsembleIdText(m_strEnsembleId, &m_ensembleSelector);

  // 5. the label control
  if (m_ctlLabel) {
    if (doc) m_ctlLabel->SetCharacterSet(static_cast<short>(doc->CodingContext().GetCharacterSet()));
    // The decoded mask only sets the starting choice. EncodeFig reads the mask back from the
    // control, not from m_nCharFlags.
    m_ctlLabel->SetSelctedChars(m_nCharFlags);
  }
}

void CEnsembleLabelDlg::OnOtherEnsemble() {
  // the OE flag cannot be changed while the window is open
  m_nOtherEnsembleCheck = m_bOtherEnsemble;
  // The click has already flipped the box, and this writes the kept flag back: with
  // m_bOtherEnsemble 1 a cleared box is checked again.
  UpdateData(false);
}

void CEnsembleLabelDlg::OnSelchangeEnsemble() {
  // The controls are read first because the closing UpdateData(false) rewrites them from the
  // members, and text not yet read would be lost.
  UpdateData(true);
  std::string text;
  // Without a selected line the text stays empty and the selector is given no EId.
  if (m_comboEnsemble && m_comboEnsemble->GetCurSel() >= 0) text = m_comboEnsemble->GetLBText(m_comboEnsemble->GetCurSel());
  SelectEnsembleIdText(text, &m_ensembleSelector);
  UpdateData(false);
}

// Also runs on each change of the reference edit, through OnChangeEnsembleRef. Country and
// reference together form the EId: country 1 and reference 234 give 0x1234.
void CEnsembleLabelDlg::OnSelchangeCountry() {
  UpdateData(true);
  int eid = 0;
  // without a country line there is no EId to look for: the typing stays as it is
  if (ReadEnsembleId(&m_ensembleSelector, eid) == 0) SelectEnsembleId(eid, &m_ensembleSelector);
  UpdateData(false);
}

// Gathers the values from members and controls and returns the coder's list, or null when it codes
// nothing; the members are then left as they were.
CFigList* CEnsembleLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CEnsembleLabelCoder coder(doc ? &doc->CodingContext() : nullptr);
  CEnsembleLabelValues v;
  v.m_pItem = m_pItem;
  // The check box copy is used here; OnOtherEnsemble holds it equal to m_bOtherEnsemble while the
  // dialog is open.
  v.m_bOtherEnsemble = m_nOtherEnsembleCheck != 0;
  v.m_strCountryCombo = m_comboCountry ? m_comboCountry->GetWindowText() : std::string();
  v.m_strEnsembleRef = m_strEnsembleRef;
  v.m_strLabelHex = m_strLabelHex;
  v.m_nSelectedChars = m_ctlLabel ? static_cast<uint32_t>(m_ctlLabel->GetSelctedChars()) : 0u;
  CFigList* list = coder.Encode(v);
  if (!list) return nullptr;
  // Taken back only after success, as the coder may have changed the form of the reference.
  m_strEnsembleRef = v.m_strEnsembleRef;
  return list;
}

int CEnsembleLabelDlg::DecodeFig() {
  CEnsembleLabelCoder coder(nullptr);
  CEnsembleLabelValues v;
  // Each nonzero result of the coder becomes 1, and the members keep their former values because
  // nothing has been copied yet.
  if (coder.Decode(m_pItem, v) != 0) return 1;
  m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_strEnsembleId = v.m_strEnsembleId;
  m_strLabelHex = v.m_strLabelHex;
  m_nCharFlags = static_cast<int>(v.m_nCharFlags);
  return 0;
}

}  // namespace vyd::figencoding
