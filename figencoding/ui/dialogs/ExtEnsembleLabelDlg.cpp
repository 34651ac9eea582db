/*
 * Edits an ensemble's extended label, with the text kept in m_label and the id spread over the
 * country, reference and ensemble controls. DecodeFig loads both from the stored item,
 * InitFigDialog shows them, and OnEdit lets the label page change m_label. EncodeFig copies
 * everything into one values object for the coder and takes the results back only if it succeeds.
 * The selector points at the ports and at m_strEnsembleRef, so BuildSelector has to run before any
 * list or id is handled.
 */
#include "figencoding/ui/dialogs/ExtEnsembleLabelDlg.h"

#include <QLabel>
#include <QLineEdit>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/ExtEnsembleRegionXpadCoders.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/LabelRichEdit.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/dialogs/ExtLabelDialogSupport.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {
namespace {

constexpr int IDC_OTHER_ENSEMBLE = 1473;
constexpr int IDC_ENSEMBLE = 1316;
constexpr int IDC_ENSEMBLE_CAPTION = 1460;
constexpr int IDC_COUNTRY = 1471;
constexpr int IDC_ENSEMBLE_REF = 1472;
// A country index that selects no line.
constexpr int kNoCountry = 16;

}  // namespace

CExtEnsembleLabelDlg::CExtEnsembleLabelDlg(CNeloView* view)
    : CFigDialog(view, kExtEnsembleLabelKey, {194, "Nelo: Extended Ensemble Label [2/0]", 307, 177}) {
  MapCommand(IDC_OTHER_ENSEMBLE, [this] { OnOtherEnsemble(); });
  MapNotify(IDC_ENSEMBLE, platform::CBN_SELCHANGE, [this] { OnSelchangeEnsemble(); });
  MapNotify(IDC_COUNTRY, platform::CBN_SELCHANGE, [this] { OnSelchangeCountry(); });
  MapNotify(IDC_ENSEMBLE_REF, platform::EN_CHANGE, [this] { OnChangeEnsembleRef(); });
  MapCommand(IDC_EXT_EDIT, [this] { OnEdit(); });
  ResetFields();
}

// Destroys the controls while the ports and the strings they work with are still alive; members of
// this class no longer exist when the base destructor runs.
CExtEnsembleLabelDlg::~CExtEnsembleLabelDlg() { DestroyControls(); }

void CExtEnsembleLabelDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_strEnsembleId.clear();
  m_bOtherEnsemble = 0;
  m_nStoredSegments = 0;
  // The label object stays and only its content is dropped: empty text and no segments.
  m_label.SetText("", nullptr);
  m_label.SetSegmentCount(0);
}

void CExtEnsembleLabelDlg::CreateControls(platform::DialogBuilder& b) {
  b.CheckBox(IDC_OTHER_ENSEMBLE, "Other Ensemble", 7, 7, 80, 10, platform::WS_TABSTOP);
  b.GroupBox("Ensemble Id", 7, 20, 293, 62, 1341);
  b.Text("Ensemble", 14, 34, 60, 8, platform::SS_LEFT, IDC_ENSEMBLE_CAPTION);
  b.Combo(IDC_ENSEMBLE, 92, 32, 200, 100, platform::CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 14, 50, 75, 8, platform::SS_LEFT, 1235);
  b.Combo(IDC_COUNTRY, 92, 48, 120, 100, platform::CBS_DROPDOWNLIST);
  b.Text("Ens. Reference (0..fff)", 14, 66, 78, 8, platform::SS_LEFT, 1106);
  b.Edit(IDC_ENSEMBLE_REF, 92, 64, 40, 12);
  // The shared helper creates the coding name, the label field and the Edit button, whose ids are
  // used in the constructor and in DoDataExchange.
  CreateLabelControls(b, "Ensemble Label", 7, 88, 293);
  OkButton(b, "OK", 193, 156, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 250, 156, 50, 14);
}

void CExtEnsembleLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Control(dx, IDC_EXT_CODING_NAME, m_staticEncoding);
  platform::DDX_Control(dx, IDC_EXT_RICH_LABEL, m_richLabel);
  platform::DDX_Control(dx, IDC_ENSEMBLE_CAPTION, m_staticEnsemble);
  platform::DDX_Control(dx, IDC_ENSEMBLE_REF, m_editEnsembleRef);
  platform::DDX_Control(dx, IDC_ENSEMBLE, m_comboEnsemble);
  platform::DDX_Control(dx, IDC_COUNTRY, m_comboCountry);
  platform::DDX_Text(dx, IDC_ENSEMBLE_REF, m_strEnsembleRef);
  // Three hex digits cover the 12-bit reference, 0 to fff (4095).
  platform::DDV_MaxChars(dx, m_strEnsembleRef, 3);
  platform::DDX_Check(dx, IDC_OTHER_ENSEMBLE, m_nOtherEnsembleCheck);
}

// Ties the selector to the current controls. It holds plain pointers, so it must be set again
// whenever a port is replaced, as is done here in one go.
void CExtEnsembleLabelDlg::BuildSelector() {
  m_ensemblePort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_ENSEMBLE));
  m_countryPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY));
  m_referencePort = std::make_unique<CControlPort>(GetDlgItem(IDC_ENSEMBLE_REF));
  m_ensembleSelector = EnsembleSelector{m_ensemblePort.get(), m_countryPort.get(), m_referencePort.get(),
                                        &m_strEnsembleRef};
}

void CExtEnsembleLabelDlg::InitFigDialog() {
  // No id means a new label, which belongs to another ensemble. This comes first because the check
  // box, the lists and the visible controls all follow the flag.
  if (m_strEnsembleId.empty()) m_bOtherEnsemble = 1;
  m_nOtherEnsembleCheck = m_bOtherEnsemble;
  BuildSelector();
  INeloDocument* doc = Document();
  CDataLists* lists = doc ? doc->CodingContext().GetDataLists() : nullptr;
  // 0xE0 is the extended country code used when there is no document to ask.
  const int ecc = doc ? doc->GetEnsembleEcc() : 0xE0;
  const bool oe = m_bOtherEnsemble != 0;
  if (lists) {
    if (oe)
      lists->FillEnsembleCombo(&m_ensembleSelector, ecc);
    else
      lists->FillCountryCombo(m_countryPort.get(), ecc, kNoCountry);
  }
  // The ensemble line is of use only for another ensemble; the own one is given by country and
  // reference alone.
  if (QWidget* combo = GetDlgItem(IDC_ENSEMBLE)) combo->setVisible(oe);
  if (QWidget* caption = GetDlgItem(IDC_ENSEMBLE_CAPTION)) caption->setVisible(oe);
  // Comes after the lists are filled, because it selects among their lines.
  SelectEnsembleIdText(m_strEnsembleId, &m_ensembleSelector);
  ShowLabel(*this, m_label);
}

// Puts the clicked state into m_nOtherEnsembleCheck only. m_bOtherEnsemble keeps its value and so
// do the lists; EncodeFig passes both flags to the coder.
void CExtEnsembleLabelDlg::OnOtherEnsemble() {
  UpdateData(true);
  UpdateData(false);
}

void CExtEnsembleLabelDlg::OnSelchangeEnsemble() {
  UpdateData(true);
  // Without a selected line the country and reference stay as they are.
  if (m_ensemblePort && m_ensemblePort->GetCurSel() >= 0)
    SelectEnsembleIdText(SelectedLineText(*m_ensemblePort), &m_ensembleSelector);
  UpdateData(false);
}

// Serves the country combo and, through OnChangeEnsembleRef, each change of the reference edit.
// Nothing is selected while the two give no EId.
void CExtEnsembleLabelDlg::OnSelchangeCountry() {
  UpdateData(true);
  int eid = 0;
  if (ReadEnsembleId(&m_ensembleSelector, eid) == 0) {
    // the ensemble line of the EId; the reference stays as typed
    const std::string typed = m_strEnsembleRef;
    SelectEnsembleId(eid, &m_ensembleSelector);
    // The selector points at this string, so SelectEnsembleId can rewrite it. Without the restore,
    // UpdateData(false) could replace the digits while they are being typed.
    m_strEnsembleRef = typed;
  }
  UpdateData(false);
}

void CExtEnsembleLabelDlg::OnEdit() {
  INeloDocument* doc = Document();
  // The page gets m_label itself, not a copy, so a change made there is what EncodeFig codes.
  // Setting 2 is used when there is no document.
  EditLabel(*this, m_label, doc ? doc->GetExtLabelCoding() : 2, this);
}

// Returns the coded list, or null without a document or when the coder refuses; in both cases the
// members are unchanged and the dialog can be corrected.
CFigList* CExtEnsembleLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  if (!doc) return nullptr;
  CExtEnsembleLabelValues v;
  v.m_pItem = m_pItem;
  v.m_label = m_label;
  v.m_strEnsembleId = m_strEnsembleId;
  v.m_bOtherEnsemble = m_bOtherEnsemble;
  // Tells the coder how many segments the stored label has, as the new label may need a different
  // number.
  v.m_nStoredSegments = m_nStoredSegments;
  // At most the first 20 characters of the country line are passed on.
  v.m_strCountryCombo = FirstChars(m_countryPort ? m_countryPort->GetText() : std::string(), 20);
  v.m_strEnsembleRef = m_strEnsembleRef;
  v.m_nOtherEnsembleCheck = m_nOtherEnsembleCheck;
  CFigList* list = CExtEnsembleLabelCoder(&doc->CodingContext()).Encode(v);
  if (!list) return nullptr;
  // The coder may have altered these values. Taking them back makes a further coding start from
  // the new state and not from the one before it.
  m_pItem = v.m_pItem;
  m_strEnsembleId = v.m_strEnsembleId;
  m_bOtherEnsemble = v.m_bOtherEnsemble;
  m_nStoredSegments = v.m_nStoredSegments;
  m_strEnsembleRef = v.m_strEnsembleRef;
  return list;
}

int CExtEnsembleLabelDlg::DecodeFig() {
  CExtEnsembleLabelValues v;
  const int result = CExtEnsembleLabelCoder(nullptr).Decode(m_pItem, v);
  if (result != 0) return result;
  // The item is taken back too, so the dialog goes on with the record the coder names. On failure
  // above, m_pItem and the label remain untouched.
  m_pItem = v.m_pItem;
  m_label = v.m_label;
  m_nStoredSegments = v.m_nStoredSegments;
  m_bOtherEnsemble = v.m_bOtherEnsemble;
  m_strEnsembleId = v.m_strEnsembleId;
  return 0;
}

}  // namespace vyd::figencoding
