#pragma once
// The label control's property page "General" (dialog 200): the persisted properties of
// one control, edited by the operator in a property sheet of the host.
//
// Controls: edit 201 LabelLength and edit 202 ShortLabelLength (16-bit numbers; a number
// beyond that range counts as its largest or smallest value, as the dialogs read numbers),
// check box 203 ShowHexcode, edit 204 ToolTipText, check box 205 ShowToolTip, combo box
// 207 FontSize with the entries "0" to "20", whose selected index is the font size.
//
// The page shows the control's values when it is made; OK and Apply write back into the
// control each property whose value the operator changed (so an unchanged LabelLength
// leaves the label alone). No value is range-tested.
#include <cstdint>
#include <string>

#include "platform/ui/PropertyPage.h"

namespace vyd::labelcontrol {

class CMirrelCtrl;

class CMirrelPropPage : public platform::PropertyPage {
 public:
  static constexpr int IDD = 200;
  static constexpr int IDC_LABELLENGTH = 201;
  static constexpr int IDC_SHORTLABELLENGTH = 202;
  static constexpr int IDC_SHOWHEXCODE = 203;
  static constexpr int IDC_TOOLTIPTEXT = 204;
  static constexpr int IDC_SHOWTOOLTIP = 205;
  static constexpr int IDC_FONTSIZE = 207;

  // The page of a control (none: the page edits nothing).
  explicit CMirrelPropPage(CMirrelCtrl* control = nullptr);
  ~CMirrelPropPage() override;

  void SetControl(CMirrelCtrl* control) { control_ = control; }
  CMirrelCtrl* Control() const { return control_; }

  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  // The control's values into the members.
  void ReadProperties();
  // The members that differ from the control's values into the control.
  void WriteProperties();

  CMirrelCtrl* control_;
  int m_nLabelLength = 0;
  int m_nShortLabelLength = 0;
  int m_bShowHexcode = 0;
  std::string m_strToolTipText;
  int m_bShowToolTip = 0;
  int m_nFontSize = 0;  // index of the combo box
};

}  // namespace vyd::labelcontrol
