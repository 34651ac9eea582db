/*
 * Edits the extended label of one region, moving data between the controls, the members and
 * CExtRegionLabelCoder. Opening ties the selector to the controls, fills the region list and
 * selects the region in m_nRegionId. A pick in the list can load a stored label through DecodeFig,
 * and a typed lower part selects its region. Both region handlers work between UpdateData(true)
 * and UpdateData(false), because the selector works on m_strRegionLower and not only on the
 * controls. EncodeFig hands the members to the coder and takes its results back only on success.
 */
#include "figencoding/ui/dialogs/ExtRegionLabelDlg.h"

#include <QLabel>
#include <QLineEdit>

#include <cstdio>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigLibrary.h"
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

constexpr int IDC_REGION = 1477;
constexpr int IDC_REGION_LOWER = 1475;
constexpr int IDC_REGION_CAPTION = 1455;
// Lower-part edit enabled, the region label list, only regions whose upper part is 0.
constexpr int kRegionFlags = kRegionEditable | kRegionLabels | kRegionUpperZero;

}  // namespace

CExtRegionLabelDlg::CExtRegionLabelDlg(CNeloView* view)
    : CFigDialog(view, kExtRegionLabelKey, {195, "Nelo: Extended Region Label [2/3]", 307, 159}) {
  MapNotify(IDC_REGION, platform::CBN_SELCHANGE, [this] { OnSelchangeRegion(); });
  MapNotify(IDC_REGION_LOWER, platform::EN_CHANGE, [this] { OnChangeRegionLower(); });
  MapCommand(IDC_EXT_EDIT, [this] { OnEdit(); });
  ResetFields();
}

// The controls go while the ports, the selector and the exchanged strings still exist.
CExtRegionLabelDlg::~CExtRegionLabelDlg() { DestroyControls(); }

void CExtRegionLabelDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_nRegionId = 0;
  m_nStoredSegments = 0;
  m_label.SetText("", nullptr);
}

void CExtRegionLabelDlg::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("Region Id", 7, 7, 293, 48, 1478);
  b.Text("Region", 14, 21, 40, 8, platform::SS_LEFT, IDC_REGION_CAPTION);
  b.Combo(IDC_REGION, 110, 19, 182, 100, platform::CBS_DROPDOWNLIST);
  b.Text("Region Id Lower Part (0..3f)", 14, 37, 94, 8, platform::SS_LEFT, 1476);
  b.Edit(IDC_REGION_LOWER, 110, 35, 30, 12);
  CreateLabelControls(b, "Region Label", 7, 62, 293);
  OkButton(b, "OK", 193, 138, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 250, 138, 50, 14);
}

void CExtRegionLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Control(dx, IDC_EXT_CODING_NAME, m_staticEncoding);
  platform::DDX_Control(dx, IDC_EXT_RICH_LABEL, m_richLabel);
  platform::DDX_Control(dx, IDC_REGION_LOWER, m_editRegionLower);
  platform::DDX_Control(dx, IDC_REGION_CAPTION, m_staticRegion);
  platform::DDX_Control(dx, IDC_REGION, m_comboRegion);
  platform::DDX_Text(dx, IDC_REGION_LOWER, m_strRegionLower);
  // This limits the length only; two characters are enough for the largest lower part in the
  // caption, 3f.
  platform::DDV_MaxChars(dx, m_strRegionLower, 2);
}

void CExtRegionLabelDlg::BuildSelector() {
  m_regionPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_REGION));
  m_lowerPort = std::make_unique<CControlPort>(GetDlgItem(IDC_REGION_LOWER));
  // The selector keeps plain pointers to the ports and to m_strRegionLower, so the ports are
  // members that must live as long as it is used. Whenever the ports are made anew, it has to be
  // assigned again.
  m_regionSelector = RegionSelector{m_regionPort.get(), nullptr, nullptr, m_lowerPort.get(), &m_strRegionLower};
}

// The selector comes first because the filling and the selecting both go through it, and the list
// is filled before a line in it is selected. Without a document or its lists the filling is
// skipped, while the selection and the label are still shown. The upper part passed is 0, which
// matches kRegionUpperZero.
void CExtRegionLabelDlg::InitFigDialog() {
  BuildSelector();
  INeloDocument* doc = Document();
  if (CDataLists* lists = doc ? doc->CodingContext().GetDataLists() : nullptr)
    lists->FillRegionCombo(kRegionFlags, &m_regionSelector);
  SelectRegion(0, m_nRegionId, &m_regionSelector);
  ShowLabel(*this, m_label);
}

void CExtRegionLabelDlg::OnSelchangeRegion() {
  UpdateData(true);
  if (m_regionPort && m_regionPort->GetCurSel() >= 0) {
    const std::string line = SelectedLineText(*m_regionPort);
    unsigned upper = 0, lower = 0;
    INeloDocument* doc = Document();
    CFigLibrary* library = doc ? doc->CodingContext().GetEnsembleLibrary() : nullptr;
    CFigList* list = library ? library->FindList(kExtRegionLabelKey) : nullptr;
    // Both numbers must be read: "00/1a" gives upper 0 and lower 26, and what follows them in the
    // line is ignored. The stored label is looked up by its segment 0.
    if (std::sscanf(line.c_str(), "%02x/%02x", &upper, &lower) == 2) {
      if (CFigItem* stored = CExtRegionLabelCoder::FindSegmentItem(list, static_cast<int>(lower), 0)) {
        // DecodeFig reads from m_pItem, so the item is set before the call. For a region with no
        // stored label, the item and the label stay as they were.
        m_pItem = stored;
        DecodeFig();
        ShowLabel(*this, m_label);
      }
    }
    SelectRegionText(line, &m_regionSelector);
  }
  UpdateData(false);
}

void CExtRegionLabelDlg::OnChangeRegionLower() {
  UpdateData(true);
  int upper = 0, lower = 0;
  if (ReadRegionId(&m_regionSelector, upper, lower) == 0) {
    // SelectRegion can reach m_strRegionLower through the selector. Putting the typed text back
    // afterwards keeps UpdateData(false) from replacing what the user is still typing.
    const std::string typed = m_strRegionLower;
    SelectRegion(upper, lower, &m_regionSelector);
    m_strRegionLower = typed;
  }
  UpdateData(false);
}

void CExtRegionLabelDlg::OnEdit() {
  INeloDocument* doc = Document();
  // Without a document the coding setting passed is 2.
  EditLabel(*this, m_label, doc ? doc->GetExtLabelCoding() : 2, this);
}

// The coder works on a copy of the members. If it returns null, they keep their values; otherwise
// the item, region, segment count and text are taken over, so a later coding starts from them. The
// label only goes in.
CFigList* CExtRegionLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  if (!doc) return nullptr;
  CExtRegionLabelValues v;
  v.m_pItem = m_pItem;
  v.m_label = m_label;
  v.m_nRegionId = m_nRegionId;
  v.m_nStoredSegments = m_nStoredSegments;
  v.m_strRegionLower = m_strRegionLower;
  CFigList* list = CExtRegionLabelCoder(&doc->CodingContext()).Encode(v);
  if (!list) return nullptr;
  m_pItem = v.m_pItem;
  m_nRegionId = v.m_nRegionId;
  m_nStoredSegments = v.m_nStoredSegments;
  m_strRegionLower = v.m_strRegionLower;
  return list;
}

// Decoding fills a local value first, so a nonzero result leaves the members untouched.
// m_strRegionLower is not set here; the selection steps that follow a decode work on it.
int CExtRegionLabelDlg::DecodeFig() {
  CExtRegionLabelValues v;
  const int result = CExtRegionLabelCoder(nullptr).Decode(m_pItem, v);
  if (result != 0) return result;
  m_pItem = v.m_pItem;
  m_label = v.m_label;
  m_nStoredSegments = v.m_nStoredSegments;
  m_nRegionId = v.m_nRegionId;
  return 0;
}

}  // namespace vyd::figencoding
