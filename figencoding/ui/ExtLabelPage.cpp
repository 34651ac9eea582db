/*
 * Keeps one label, m_label, as the source of everything shown. A handler first reads its own view
 * into the label and then calls RefreshViews, which rewrites the text, the grid, the combo line
 * and the button caption together. Writing into the rich edit could raise EN_CHANGE and start the
 * cycle again, so the event mask is set to ENM_NONE around those exchanges. OpenExtLabelPage must
 * hand over the label before the sheet runs, since activation draws from it.
 */
#include "figencoding/ui/ExtLabelPage.h"

#include <QHeaderView>
#include <QPushButton>

#include <algorithm>

#include "common/QtText.h"
#include "figencoding/ui/ExtLabelGrid.h"
#include "figencoding/ui/LabelRichEdit.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::figencoding {

int ExtLabelCodingIndex(const CExtLabel& label) { return label.IsUcs2() ? 1 : 0; }

CppExtLabel::CppExtLabel() : platform::PropertyPage({IDD_EXT_LABEL, "Define Extended Label", 281, 161}) {
  MapCommand(IDC_EXT_LABEL_VIEW, [this] { OnViewCode(); });
  MapNotify(IDC_EXT_LABEL_TEXT, platform::EN_CHANGE, [this] { OnChangeLabelText(); });
  MapNotify(IDC_EXT_LABEL_CODING, platform::CBN_SELCHANGE, [this] { OnSelchangeEncoding(); });
}

// The rich edit and the grid hold callbacks that capture this page, so DestroyControls is called
// here, while the page's members still exist.
CppExtLabel::~CppExtLabel() { DestroyControls(); }

void CppExtLabel::CreateControls(platform::DialogBuilder& b) {
  b.Text("Extended Label:", 7, 7, 80, 8);
  auto* rich = b.Control(new CLabelRichEdit(b.Dialog()), IDC_EXT_LABEL_TEXT, 7, 17, 267, 14, platform::WS_TABSTOP);
  rich->OnChange([this] { SendCommand(IDC_EXT_LABEL_TEXT, platform::EN_CHANGE); });
  b.Text("Character Encoding : ", 7, 39, 72, 8);
  b.Combo(IDC_EXT_LABEL_CODING, 80, 37, 60, 40, platform::CBS_DROPDOWNLIST, {"UTF-8", "UCS-2"});
  b.PushButton(IDC_EXT_LABEL_VIEW, "View UTF-8 Code", 184, 36, 90, 14);
  auto* grid = b.Control(new CExtLabelGrid(b.Dialog()), IDC_EXT_LABEL_GRID, 7, 56, 267, 98, platform::WS_TABSTOP);
  grid->OnEndLabelEdit([this](int, int) { OnEndLabelEditGrid(); });
}

void CppExtLabel::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Control(dx, IDC_EXT_LABEL_CODING, m_comboEncoding);
  platform::DDX_Control(dx, IDC_EXT_LABEL_GRID, m_grid);
  platform::DDX_Control(dx, IDC_EXT_LABEL_TEXT, m_richLabel);
  platform::DDX_Control(dx, IDC_EXT_LABEL_VIEW, m_buttonView);
  // the text of the rich edit; showing it leaves the edit alone when it shows the text
  // already, so that its underlines stay
  dx.PrepareEditCtrl(IDC_EXT_LABEL_TEXT);
  if (dx.SaveAndValidate()) {
    m_strText = FromQString(m_richLabel->toPlainText());
  } else if (FromQString(m_richLabel->toPlainText()) != m_strText) {
    m_richLabel->setPlainText(ToQString(m_strText));
  }
  platform::DDV_MaxChars(dx, m_strText, kExtLabelTextChars);
  platform::DDX_CBIndex(dx, IDC_EXT_LABEL_CODING, m_nCoding);
}

bool CppExtLabel::OnInitDialog() {
  platform::PropertyPage::OnInitDialog();
  InitGrid();
  m_grid->setFocus(Qt::OtherFocusReason);
  m_grid->SetVisibleRows(8);
  m_richLabel->SetEventMask(ENM_CHANGE);
  return true;
}

bool CppExtLabel::OnSetActive() {
  // With invalid UTF-8 the text cannot stand for the bytes. Read only also makes OnChangeLabelText
  // return at once, so the displayed text is not read back over them.
  m_richLabel->SetReadOnly(m_label.HasInvalidUtf8());
  // Until this is set m_nCoding is -1 and OnSelchangeEncoding ignores the combo.
  m_nCoding = ExtLabelCodingIndex(m_label);
  RefreshViews();
  m_comboEncoding->setEnabled(m_bCodingSelectable);
  return platform::PropertyPage::OnSetActive();
}

void CppExtLabel::OnViewCode() {
  m_nViewMode = m_nViewMode == 0 ? 1 : 0;
  RefreshViews();
}

void CppExtLabel::OnChangeLabelText() {
  if (m_richLabel->isReadOnly()) return;
  // Both the exchange and the rewrite disturb the selection, so it is saved here and restored
  // last; otherwise the operator would lose the caret while typing.
  int start = 0, end = 0;
  m_richLabel->GetSel(start, end);
  // the label's reading selects each character and may write its text back: none of it is
  // the operator's change
  const uint32_t mask = m_richLabel->SetEventMask(ENM_NONE);
  m_label.ExchangeRichEdit(m_richLabel, true, false);
  m_richLabel->SetEventMask(mask);
  RefreshViews();
  m_richLabel->SetSel(start, end);
}

void CppExtLabel::OnEndLabelEditGrid() {
  m_richLabel->SetEventMask(ENM_NONE);
  // The view mode tells the label whether the cells hold characters or codes, so it must still be
  // the mode in which the grid was filled.
  m_label.ExchangeGrid(m_grid, m_nViewMode == 0, true);
  RefreshViews();
  // RefreshViews puts back the mask it found, which is ENM_NONE here, so change events have to be
  // switched on again explicitly.
  m_richLabel->SetEventMask(ENM_CHANGE);
}

void CppExtLabel::OnSelchangeEncoding() {
  if (m_nCoding < 0) return;  // not activated yet
  const int selection = m_comboEncoding->GetCurSel();
  if (selection < 0 || selection == ExtLabelCodingIndex(m_label)) return;
  // The label is rebuilt from the displayed text in a fresh object that gets its coding before the
  // text is read. m_label is replaced only after the text has been taken in.
  CExtLabel converted(kExtLabelCapacity);
  converted.SetEncoding(selection == 1);
  const uint32_t mask = m_richLabel->SetEventMask(ENM_NONE);
  converted.ExchangeRichEdit(m_richLabel, true, true);  // what does not fit is cut off at the end
  m_richLabel->SetEventMask(mask);
  m_label = converted;
  RefreshViews();
}

void CppExtLabel::InitGrid() {
  m_grid->DeleteAllItems();
  m_grid->setColumnCount(0);
  m_grid->SetGridStyle(true, true);
  const int width = std::max(1, m_grid->contentsRect().width()) / kGridColumns;
  for (int column = 0; column < kGridColumns; ++column) {
    // Each column goes in at index 0 and pushes the others right, so the width set on column 0 is
    // that of the new one. The division rounds down: 407 pixels over 16 columns give 25 each and
    // leave 7 unused.
    m_grid->insertColumn(0);
    m_grid->setColumnWidth(0, width);
  }
  const int rowHeight = std::max(m_grid->fontMetrics().height() + 2, m_grid->contentsRect().height() / kGridRows);
  // Qt does not go below the minimum section size, so it is lowered first to let the computed row
  // height take effect.
  m_grid->verticalHeader()->setMinimumSectionSize(1);
  m_grid->verticalHeader()->setDefaultSectionSize(rowHeight);
}

void CppExtLabel::RefreshViews() {
  m_comboEncoding->SetCurSel(ExtLabelCodingIndex(m_label));
  const uint32_t mask = m_richLabel->SetEventMask(ENM_NONE);
  m_grid->DeleteAllItems();
  switch (m_nViewMode) {
    case 0:
      m_label.ExchangeRichEdit(m_richLabel, false, false);
      m_label.ExchangeGrid(m_grid, true, false);
      m_buttonView->setText(m_label.IsUcs2() ? kViewUcs2Codes : kViewUtf8Codes);
      break;
    case 1:
      m_label.ExchangeRichEdit(m_richLabel, false, false);
      m_label.ExchangeGrid(m_grid, false, false);
      m_buttonView->setText(kViewCharacter);
      break;
    default:
      m_grid->SetCharacterView(true);
      break;
  }
  m_richLabel->SetEventMask(mask);
}

bool OpenExtLabelPage(CExtLabel& label, int codingSetting, CLabelRichEdit* rich, IControlPort* codingStatic,
                      QWidget* parent) {
  // The sheet keeps a pointer to the page; declared first, the page is destroyed after the sheet.
  CppExtLabel page;
  platform::PropertySheet sheet("", parent);
  sheet.AddPage(&page);
  page.m_label = label;
  if (codingSetting == 0 || codingSetting == 1) {
    page.m_label.ChangeEncoding(codingSetting == 1);
    page.m_bCodingSelectable = false;
  } else {
    page.m_bCodingSelectable = true;
  }
  if (sheet.DoModal() != platform::IDOK) return false;
  label = page.m_label;
  if (rich) label.ExchangeRichEdit(rich, false, false);
  if (codingStatic) label.ShowEncodingName(codingStatic);
  return true;
}

}  // namespace vyd::figencoding
