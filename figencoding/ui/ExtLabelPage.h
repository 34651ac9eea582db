#pragma once
// The extended label page, property page 156 "Define Extended Label": the editor of one
// extended label (up to eight segments of 16 bytes in UTF-8 or UCS-2, with a character
// flag field per segment). It shows the label three ways at once: as text in the label
// rich edit 1214 (flagged characters underlined), as the grid 1212 of one row per segment
// in character or code view (button 1213 switches), and as the name of its coding in the
// combo box 1004. Every change made through one view is taken into the label first, then
// all views are rewritten from the label.
//
// The page works on its own copy, m_label; OpenExtLabelPage runs it in a sheet without
// caption for the "Edit" buttons of the FIG 2/0, 2/3 and 2/6 dialogs and hands the label
// back after OK.
#include <string>

#include "figencoding/model/ComboPort.h"
#include "figencoding/model/ExtLabel.h"
#include "platform/ui/PropertyPage.h"

class QPushButton;

namespace vyd::platform {
class ComboBox;
}

namespace vyd::figencoding {

class CExtLabelGrid;
class CLabelRichEdit;

inline constexpr int IDD_EXT_LABEL = 156;
inline constexpr int IDC_EXT_LABEL_CODING = 1004;
inline constexpr int IDC_EXT_LABEL_GRID = 1212;
inline constexpr int IDC_EXT_LABEL_VIEW = 1213;
inline constexpr int IDC_EXT_LABEL_TEXT = 1214;
inline constexpr int kExtLabelTextChars = 64;

inline constexpr const char* kViewUtf8Codes = "View UTF-8 Codes";
inline constexpr const char* kViewUcs2Codes = "View UCS-2 Codes";
inline constexpr const char* kViewCharacter = "View Character";

class CppExtLabel : public platform::PropertyPage {
 public:
  CppExtLabel();
  ~CppExtLabel() override;

  bool OnSetActive() override;

  void OnViewCode();
  void OnChangeLabelText();
  void OnEndLabelEditGrid();
  void OnSelchangeEncoding();
  void InitGrid();
  void RefreshViews();

  // Whether the coding combo box is enabled.
  bool m_bCodingSelectable = true;
  platform::ComboBox* m_comboEncoding = nullptr;
  CExtLabelGrid* m_grid = nullptr;
  CLabelRichEdit* m_richLabel = nullptr;
  QPushButton* m_buttonView = nullptr;
  // The rich edit's text, exchanged with at most 64 characters; nothing else reads it.
  std::string m_strText;
  // The coding combo's selection: 0 UTF-8, 1 UCS-2; -1 until the page is activated.
  int m_nCoding = -1;
  CExtLabel m_label{kExtLabelCapacity};
  // 0 character view, 1 code view.
  int m_nViewMode = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
};

// The coding of a label as the combo's index: 1 UCS-2, 0 UTF-8 (also without segments).
int ExtLabelCodingIndex(const CExtLabel& label);

// Opens the page on a copy of the label in a sheet without caption. The coding setting
// (the document's copy of NELO_ExtendedLabelEncodingFlag) 0 converts the copy to UTF-8
// and 1 to UCS-2 and keeps the coding combo disabled; any other value leaves the coding
// to the operator. After OK the label takes the page's label, the opener's rich edit shows
// it and the coding static its coding's name: true. Any other end leaves all three as they
// were: false.
bool OpenExtLabelPage(CExtLabel& label, int codingSetting, CLabelRichEdit* rich, IControlPort* codingStatic,
                      QWidget* parent = nullptr);

}  // namespace vyd::figencoding
