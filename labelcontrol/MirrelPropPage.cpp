/*
 * Edits six properties of a control through plain members that stand between it and the dialog.
 * Opening the page fills the members from the control, and DoDataExchange ties each member to its
 * dialog item. Applying runs the other way: UpdateData fetches the input, then WriteProperties
 * passes on the values that differ. The control is held by a plain pointer that the page does not
 * own, so it has to outlive its use here or be replaced through SetControl.
 */
#include "labelcontrol/MirrelPropPage.h"

#include <algorithm>
#include <limits>

#include "labelcontrol/MirrelCtrl.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::labelcontrol {

using namespace vyd::platform;

namespace {

// A 16-bit property from a number read as an int: beyond the range, its end.
int16_t To16Bit(int value) {
  // Clamping avoids the wrap a bare cast would give: 40000 becomes 32767, not -25536.
  return static_cast<int16_t>(
      std::clamp<int>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

CMirrelPropPage::CMirrelPropPage(CMirrelCtrl* control)
    : PropertyPage({IDD, "General", 250, 76}), control_(control) {
  // Input in a field marks the page as modified; the control itself stays untouched until OnApply.
  for (int id : {IDC_LABELLENGTH, IDC_SHORTLABELLENGTH, IDC_TOOLTIPTEXT})
    MapNotify(id, EN_CHANGE, [this] { SetModified(true); });
  for (int id : {IDC_SHOWHEXCODE, IDC_SHOWTOOLTIP}) MapCommand(id, [this] { SetModified(true); });
  MapNotify(IDC_FONTSIZE, CBN_SELCHANGE, [this] { SetModified(true); });
}

CMirrelPropPage::~CMirrelPropPage() = default;

void CMirrelPropPage::CreateControls(DialogBuilder& b) {
  b.Text("LabelLength:", 7, 9, 66, 8);
  b.Edit(IDC_LABELLENGTH, 75, 7, 40, 12);
  b.Text("ShortLabelLength:", 7, 25, 66, 8);
  b.Edit(IDC_SHORTLABELLENGTH, 75, 23, 40, 12);
  b.CheckBox(IDC_SHOWHEXCODE, "Show Hex String", 130, 8, 110, 10);
  b.Text("ToolTip Text:", 7, 57, 66, 8);
  b.Edit(IDC_TOOLTIPTEXT, 75, 55, 168, 12);
  b.CheckBox(IDC_SHOWTOOLTIP, "Show ToolTip", 130, 24, 110, 10);
  b.Text("Font Size:", 7, 41, 66, 8);
  // The entries must stay in this order and without gaps, because DoDataExchange transfers the
  // index and not the text: index 10 has to be the entry "10".
  b.Combo(IDC_FONTSIZE, 75, 39, 40, 100, CBS_DROPDOWNLIST,
          {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18",
           "19", "20"});
}

void CMirrelPropPage::DoDataExchange(DataExchange& dx) {
  DDX_Text(dx, IDC_LABELLENGTH, m_nLabelLength);
  DDX_Text(dx, IDC_SHORTLABELLENGTH, m_nShortLabelLength);
  DDX_Check(dx, IDC_SHOWHEXCODE, m_bShowHexcode);
  DDX_Text(dx, IDC_TOOLTIPTEXT, m_strToolTipText);
  DDX_Check(dx, IDC_SHOWTOOLTIP, m_bShowToolTip);
  DDX_CBIndex(dx, IDC_FONTSIZE, m_nFontSize);
}

bool CMirrelPropPage::OnInitDialog() {
  // The members are filled before the base class initialises the dialog, so that it finds the
  // control's values in them rather than the zeros they start with.
  ReadProperties();
  return PropertyPage::OnInitDialog();
}

bool CMirrelPropPage::OnApply() {
  // If the input cannot be taken over, nothing is written to the control and the page stays marked
  // as modified.
  if (!UpdateData(true)) return false;
  WriteProperties();
  SetModified(false);
  return true;
}

void CMirrelPropPage::ReadProperties() {
  if (!control_) return;
  m_nLabelLength = control_->GetLabelLength();
  m_nShortLabelLength = control_->GetShortLabelLength();
  m_bShowHexcode = control_->GetShowHexcode() ? 1 : 0;
  m_strToolTipText = control_->GetToolTipText();
  m_bShowToolTip = control_->GetShowToolTip() ? 1 : 0;
  m_nFontSize = control_->GetFontSize();
}

void CMirrelPropPage::WriteProperties() {
  if (!control_) return;
  CMirrelCtrl& c = *control_;
  // The comparison uses the clamped number. Entering 40000 when the control already holds 32767
  // therefore counts as unchanged and does not set the length again.
  if (To16Bit(m_nLabelLength) != c.GetLabelLength()) c.SetLabelLength(To16Bit(m_nLabelLength));
  if (To16Bit(m_nShortLabelLength) != c.GetShortLabelLength()) c.SetShortLabelLength(To16Bit(m_nShortLabelLength));
  if ((m_bShowHexcode == 1) != c.GetShowHexcode()) c.SetShowHexcode(m_bShowHexcode == 1);
  if (m_strToolTipText != c.GetToolTipText()) c.SetToolTipText(m_strToolTipText);
  if ((m_bShowToolTip == 1) != c.GetShowToolTip()) c.SetShowToolTip(m_bShowToolTip == 1);
  // a size the list does not hold shows no entry, and stays as long as none is chosen
  if (m_nFontSize >= 0 && To16Bit(m_nFontSize) != c.GetFontSize()) c.SetFontSize(To16Bit(m_nFontSize));
}

}  // namespace vyd::labelcontrol
