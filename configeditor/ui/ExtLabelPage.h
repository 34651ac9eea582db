#pragma once
// The extended label page (dialog 156): the label of a service or service component as
// up to 64 bytes of UTF-8 or 32 characters of UCS-2 in segments of 16 bytes, edited in a
// one-line text field (underlined characters are the short label) and shown in a grid of
// 16 cells per segment, as characters or as byte codes. The page edits m_Label; the
// caller fills it before the sheet runs and reads it after OK.
#include "configeditor/ExtLabel.h"
#include "configeditor/ui/EditorControls.h"
#include "configeditor/ui/LabelRichEdit.h"
#include "platform/ui/PropertyPage.h"

namespace vyd::configeditor {

class CppExtLabel : public platform::PropertyPage {
 public:
  CppExtLabel();
  CExtLabel m_Label;
  // Set on construction; every sheet of the editor clears it (the list stays disabled).
  bool m_bEncodingChoice = true;
  // 0 characters, 1 codes.
  int m_nView = 0;
  bool OnSetActive() override;

  CLabelRichEdit* TextField() const { return m_pText; }
  CGridListCtrl* Grid() const { return m_pGrid; }
  // The text field's text changed (the operator typed).
  void OnTextChanged();
  void OnToggleView();
  void OnGridEdit();

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void Refresh();
  CLabelRichEdit* m_pText = nullptr;
  CGridListCtrl* m_pGrid = nullptr;
  bool m_bReports = true;
};

}  // namespace vyd::configeditor
