/*
 * Edits one region label at a time, keyed by the lower part of the region id. Opening runs from
 * the item through DecodeFig to the members, and InitFigDialog then builds the region selector,
 * fills its combo and selects the region. Choosing a line loads the label stored for it or blanks
 * the label, while typing a lower part only moves the selection. EncodeFig hands the members to
 * the coder and takes the new item back. The short-label mask bypasses the data exchange, so it is
 * set on and read from the label control directly.
 */
#include "figencoding/ui/dialogs/RegionLabelDlg.h"

#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/FigCoder.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

namespace {
// FIG type times 100 plus extension, so 1/3 gives 1 * 100 + 3 = 103. The same number finds the
// list in the library and checks an item's kind.
constexpr int kRegionLabelKey = 103;
// The regions of the region label list whose upper part is 0, the lower part typed.
constexpr int kRegionComboFlags = kRegionEditable | kRegionLabels | kRegionUpperZero;  // 0x0B
}  // namespace

CRegionLabelDlg::CRegionLabelDlg(CNeloView* view)
    : CFigDialog(view, kRegionLabelKey, platform::DialogTemplate{kTemplate, "Nelo: Region Label [1/3]", 275, 165}) {
  MapCommand(IDC_OK, [this] { OnOk(); });
  MapCommand(IDC_CANCEL, [this] { OnCancelButton(); });
  MapNotify(IDC_REGION, platform::CBN_SELCHANGE, [this] { OnSelchangeRegion(); });
  MapNotify(IDC_LOWER_PART, platform::EN_CHANGE, [this] { OnChangeLowerPart(); });
  ResetFields();
}

// The constructor calls this too; at that point the call reaches this class's version, not one of
// a class derived from it.
void CRegionLabelDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_szLabel.clear();
  m_nCharFlags = 0;
  m_strLabelHex = kBlankLabelHex;
  m_strRegionId.clear();
}

void CRegionLabelDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.GroupBox("Region Id", 0, 8, 268, 51, 1256);
  b.Text("Region", 44, 19, 23, 8, SS_LEFT, IDC_REGION_CAPTION);
  b.Combo(IDC_REGION, 70, 18, 120, 72, CBS_DROPDOWNLIST);
  b.Text("Region Id Lower Part (0..3f)", 78, 40, 89, 8, SS_LEFT, 1195);
  b.Edit(IDC_LOWER_PART, 169, 39, 20, 12, ES_AUTOHSCROLL);
  b.GroupBox("Label", 1, 66, 267, 57);
  b.Text("String", 17, 83, 22, 8);
  b.Text("Hex", 22, 99, 16, 8);
  PlaceLabelControl(b, IDC_LABEL, 41, 82, 217, 28);
  OkButton(b, "OK", 47, 143, 50, 14);
  b.PushButton(IDC_CANCEL, "Cancel", 155, 143, 50, 14);
}

// The label's hex digits travel here but its mask does not, so code that changes m_nCharFlags must
// also call SetSelctedChars.
void CRegionLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Control(dx, IDC_LOWER_PART, m_editLowerPart);
  DDX_Control(dx, IDC_REGION_CAPTION, m_staticRegion);
  DDX_Control(dx, IDC_REGION, m_comboRegion);
  DDX_Control(dx, IDC_LABEL, m_ctlLabel);
  DDX_HexLabel(dx, IDC_LABEL, m_strLabelHex);
  DDX_Text(dx, IDC_LOWER_PART, m_strLowerPart);
  // The length check follows the exchange of the same text, because on saving it has to test what
  // was just read.
  DDV_MaxChars(dx, m_strLowerPart, 2);
}

// The order matters: controls are bound before the ports wrap them, and the combo is filled before
// a line is selected in it.
void CRegionLabelDlg::InitFigDialog() {
  m_editLowerPart = GetDlgItemAs<QLineEdit>(IDC_LOWER_PART);
  m_staticRegion = GetDlgItemAs<QLabel>(IDC_REGION_CAPTION);
  m_comboRegion = GetDlgItemAs<platform::ComboBox>(IDC_REGION);
  m_ctlLabel = GetDlgItemAs<CMirrel>(IDC_LABEL);
  INeloDocument* doc = Document();

  // 1. the selector: region combo and lower part only
  m_ports.Clear();
  // The selector is reset together with the ports, so that it keeps no pointer from an earlier
  // opening.
  m_regionSelector = RegionSelector{};
  m_regionSelector.regionCombo = m_ports.Combo(m_comboRegion);
  m_regionSelector.lowerEdit = m_ports.Control(m_editLowerPart);
  m_regionSelector.lowerText = &m_strLowerPart;

  // 2. and 3. the labelled regions of upper part 0, the shown one selected
  if (CDataLists* lists = DataListsOf(doc)) lists->FillRegionCombo(kRegionComboFlags, &m_regionSelector);
  // If no hex number can be read from the region id, region 0 is selected.
  const auto lower = ScanHex(m_strRegionId, 2);
  SelectRegion(0, lower ? static_cast<int>(*lower) : 0, &m_regionSelector);

  // 4. the label control
  if (m_ctlLabel) {
    // Without a document the control keeps the character set it has.
    if (doc) m_ctlLabel->SetCharacterSet(static_cast<short>(doc->CodingContext().GetCharacterSet()));
    m_ctlLabel->SetSelctedChars(m_nCharFlags);
  }
}

// Returns null when there is no document, no Ensemble Info library or no matching item; the caller
// then shows a blank label.
CFigItem* CRegionLabelDlg::FindRegionLabelItem(int lowerPart) const {
  INeloDocument* doc = Document();
  CFigLibrary* library = doc ? doc->CodingContext().GetEnsembleLibrary() : nullptr;
  if (!library) return nullptr;
  // every item of the list, so that a gap in the sequence numbers hides no label
  return CRegionLabelCoder::FindRegionLabelItem(library->FindList(kRegionLabelKey), lowerPart);
}

bool CRegionLabelDlg::DecodeRegionLabelItem(const CFigItem* item, std::string& label, std::string& hex,
                                            int& flags) const {
  // A null item or a wrong key leaves the output arguments untouched.
  if (!item || item->GetFigType() * 100 + item->GetFigExtension() != kRegionLabelKey) return false;
  flags = 0;
  label.clear();
  const std::string_view fig = item->Text();
  // The character set is the high half of the byte at digits 2 and 3: 0x43 gives (0x43 >> 4) & 0xF
  // = 4. An unreadable byte counts as set 0.
  const long header = HexValueAt(fig, 2, 2);
  const int characterSet = header < 0 ? 0 : static_cast<int>((header >> 4) & 0xF);
  // 32 hex digits are the 16 label bytes. They end at digit 37, so the mask follows at 38 with 4
  // digits, one bit per character.
  hex = HexDigits(fig, 6, 32);
  LabelHexToText(label, hex, characterSet);
  const long mask = HexValueAt(fig, 38, 4);
  flags = mask < 0 ? 0 : static_cast<int>(mask);
  return true;
}

// The controls are read first, so that the closing UpdateData(false) puts back current values
// where nothing was changed here.
void CRegionLabelDlg::OnSelchangeRegion() {
  UpdateData(true);
  if (m_comboRegion && m_comboRegion->GetCurSel() >= 0) {
    const std::string text = m_comboRegion->GetLBText(m_comboRegion->GetCurSel());
    // "upper/lower" as two hex numbers of two digits
    int lower = -1;
    // For "00/2A" the two digits after the slash give 0x2A = 42. A line of another shape leaves
    // lower at -1, which skips the lookup and blanks the label.
    if (text.size() >= 5 && text[2] == '/') {
      if (const auto value = ScanHex(std::string_view(text).substr(3, 2), 2)) lower = static_cast<int>(*value);
    }
    std::string label;
    int flags = 0;
    // The decoder writes the hex digits straight into m_strLabelHex; the label text it also
    // returns is not used here.
    if (CFigItem* stored = lower >= 0 ? FindRegionLabelItem(lower) : nullptr;
        stored && DecodeRegionLabelItem(stored, label, m_strLabelHex, flags)) {
      m_nCharFlags = flags;
    } else {
      m_strLabelHex = kBlankLabelHex;
      m_nCharFlags = 0;
    }
    if (m_ctlLabel) m_ctlLabel->SetSelctedChars(m_nCharFlags);
    SelectRegionText(text, &m_regionSelector);
  }
  UpdateData(false);
}

// Unlike the choice of a line, this loads no stored label, so a label being edited survives a
// change of the lower part.
void CRegionLabelDlg::OnChangeLowerPart() {
  UpdateData(true);
  int upper = 0;
  int lower = 0;
  if (ReadRegionId(&m_regionSelector, upper, lower) == 0) {
    // the region's line, the text kept as the operator typed it
    const std::string typed = m_strLowerPart;
    // The selector's lowerText points at m_strLowerPart, so the selection can rewrite the text
    // under the operator's cursor; hence the copy before and the restore after.
    SelectRegion(0, lower, &m_regionSelector);
    m_strLowerPart = typed;
  }
  UpdateData(false);
}

// The lower part and the hex digits come from the members, so the controls must have been read
// before this runs. When the coder returns null, the members and the item stay as they were.
CFigList* CRegionLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CRegionLabelCoder coder(doc ? &doc->CodingContext() : nullptr);
  CRegionLabelValues v;
  v.m_pItem = m_pItem;
  v.m_strLowerPart = m_strLowerPart;
  v.m_strLabelHex = m_strLabelHex;
  v.m_nSelectedChars = m_ctlLabel ? static_cast<uint32_t>(m_ctlLabel->GetSelctedChars()) : 0u;
  CFigList* list = coder.Encode(v);
  if (!list) return nullptr;
  m_strLowerPart = v.m_strLowerPart;
  m_pItem = v.m_pItem;
  return list;
}

// Decoding needs no coding context. On failure it returns 1 before any member changes; on success
// the region id waits in m_strRegionId until InitFigDialog selects it.
int CRegionLabelDlg::DecodeFig() {
  CRegionLabelCoder coder(nullptr);
  CRegionLabelValues v;
  if (coder.Decode(m_pItem, v) != 0) return 1;
  m_strRegionId = v.m_strRegionId;
  m_strLabelHex = v.m_strLabelHex;
  m_szLabel = v.m_szLabel;
  m_nCharFlags = static_cast<int>(v.m_nCharFlags);
  return 0;
}

}  // namespace vyd::figencoding
