/*
 * Builds and fills the controls that the extended label dialogs share. One pair of functions
 * creates and shows the read-only fields of a single segment, the other creates and shows a whole
 * label, which EditLabel opens for changing. The functions keep no state: they find the controls
 * by id in the dialog they are given, so the create function must have run there first.
 */
#include "figencoding/ui/dialogs/ExtLabelDialogSupport.h"

#include <QLabel>
#include <QLineEdit>

#include "common/Format.h"
#include "figencoding/ui/ExtLabelPage.h"
#include "figencoding/ui/LabelRichEdit.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/DialogHost.h"

namespace vyd::figencoding {

void CreateSegmentControls(platform::DialogBuilder& b, int x, int y, int cx) {
  b.GroupBox("Service Label Segment", x, y, cx, 62);
  b.Text("Segment", x + 7, y + 14, 30, 8);
  b.Edit(IDC_SEGMENT_NUMBER, x + 40, y + 12, 20, 12, platform::ES_READONLY);
  b.Text("/", x + 63, y + 14, 6, 8);
  b.Edit(IDC_SEGMENT_COUNT, x + 70, y + 12, 20, 12, platform::ES_READONLY);
  b.Combo(IDC_SEGMENT_CODING, x + 100, y + 12, 50, 40, platform::CBS_DROPDOWNLIST, {});
  b.Edit(IDC_SEGMENT_FLAGS, x + cx - 47, y + 12, 40, 12, platform::ES_READONLY);
  b.Edit(IDC_SEGMENT_BYTES, x + 7, y + 30, cx - 14, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  // The combo is created without a read-only style, so it is disabled to keep it for display.
  if (QWidget* coding = platform::FindControl(b.Dialog(), IDC_SEGMENT_CODING)) coding->setEnabled(false);
}

void ShowSegmentFields(platform::DialogHost& dialog, bool ucs2, int flags, const std::string& bytes, int count,
                       int index) {
  if (auto* coding = dialog.GetDlgItemAs<platform::ComboBox>(IDC_SEGMENT_CODING)) {
    // Emptied first, so that a repeated call still leaves a single line, the one selected below.
    coding->ResetContent();
    coding->AddString(ucs2 ? "UCS-2" : "UTF-8");
    coding->SetCurSel(0);
  }
  // The mask keeps 16 bits, so the text has four digits even for a negative int: -256 gives FF00.
  platform::SetWindowText(dialog.GetDlgItem(IDC_SEGMENT_FLAGS), Format("%04X", flags & 0xFFFF));
  platform::SetWindowText(dialog.GetDlgItem(IDC_SEGMENT_BYTES), bytes);
  platform::SetWindowText(dialog.GetDlgItem(IDC_SEGMENT_COUNT), Format("%d", count));
  // The index counts from 0 but is shown from 1: index 0 of 3 segments reads 1 / 3.
  platform::SetWindowText(dialog.GetDlgItem(IDC_SEGMENT_NUMBER), Format("%d", index + 1));
}

CLabelRichEdit* CreateLabelControls(platform::DialogBuilder& b, std::string_view group, int x, int y, int cx) {
  b.GroupBox(group, x, y, cx, 50);
  b.Text("Character Encoding :", x + 7, y + 14, 70, 8);
  b.Text("UTF-8", x + 80, y + 14, 40, 8, platform::SS_LEFT, IDC_EXT_CODING_NAME);
  // With cx 293 the field is 221 wide and ends at x + 228; the button starts at x + 236.
  auto* rich = b.Control(new CLabelRichEdit(b.Dialog()), IDC_EXT_RICH_LABEL, x + 7, y + 28, cx - 72, 14);
  b.PushButton(IDC_EXT_EDIT, "Edit", x + cx - 57, y + 28, 50, 14);
  return rich;
}

void ShowLabel(platform::DialogHost& dialog, const CExtLabel& label) {
  auto* rich = dialog.GetDlgItemAs<CLabelRichEdit>(IDC_EXT_RICH_LABEL);
  if (rich) {
    rich->SetReadOnly(true);
    // The exchange works on a copy, so the caller's label cannot change by being shown.
    CExtLabel shown = label;
    shown.ExchangeRichEdit(rich, false, false);
  }
  CControlPort coding(dialog.GetDlgItem(IDC_EXT_CODING_NAME));
  label.ShowEncodingName(&coding);
}

void EditLabel(platform::DialogHost& dialog, CExtLabel& label, int codingSetting, QWidget* parent) {
  CControlPort coding(dialog.GetDlgItem(IDC_EXT_CODING_NAME));
  // The label is changed in place. The port lives only until this function returns, so the page
  // must not keep its pointer.
  OpenExtLabelPage(label, codingSetting, dialog.GetDlgItemAs<CLabelRichEdit>(IDC_EXT_RICH_LABEL), &coding, parent);
}

}  // namespace vyd::figencoding
