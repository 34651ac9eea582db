/*
 * Keeps a text field and a grid showing the same m_Label. An edit in either control is first read
 * into m_Label, then Refresh writes the label back to both, so they show what the label accepted.
 * Writing to the text field raises its change signal again, so m_bReports is off during these
 * transfers to keep OnTextChanged from being re-entered.
 */
#include "configeditor/ui/ExtLabelPage.h"

#include <QHeaderView>
#include <QPushButton>

#include "platform/ui/ComboBox.h"

namespace vyd::configeditor {

CppExtLabel::CppExtLabel() : PropertyPage({156, "Define Extended Label", 260, 150}), m_Label(kExtLabelCapacity) {
  MapCommand(1213, [this] { OnToggleView(); });
}

void CppExtLabel::CreateControls(platform::DialogBuilder& b) {
  b.Text("Character Encoding : ", 7, 9, 75, 8);
  b.Combo(1004, 85, 7, 60, 40, platform::CBS_DROPDOWNLIST, {"UTF-8", "UCS-2"});
  b.Text("Extended Label:", 7, 27, 60, 8);
  m_pText = b.Control(new CLabelRichEdit(), 1214, 70, 24, 183, 14);
  b.PushButton(1213, "", 160, 6, 93, 14);
  m_pGrid = b.Control(new CGridListCtrl(), 1212, 7, 44, 246, 100);
}

bool CppExtLabel::OnInitDialog() {
  PropertyPage::OnInitDialog();
  m_pGrid->DeleteAllItems();
  m_pGrid->setColumnCount(kGridColumns);
  m_pGrid->SetGridStyle(true, true);
  // Integer division leaves the remainder unused at the right: with 16 columns, 330 pixels give 20
  // each and 10 over.
  const int w = std::max(1, m_pGrid->viewport()->width() / kGridColumns);
  for (int c = 0; c < kGridColumns; ++c) m_pGrid->setColumnWidth(c, w);
  m_pGrid->verticalHeader()->setDefaultSectionSize(std::max(12, m_pGrid->height() / (kGridRows + 1)));
  m_pGrid->setFocus();
  m_pGrid->SetVisibleRows(kGridRows);
  m_pGrid->onEndLabelEdit = [this](int, int) { OnGridEdit(); };
  QObject::connect(m_pText, &QTextEdit::textChanged, m_pText, [this] {
    if (m_bReports) OnTextChanged();
  });
  return true;
}

bool CppExtLabel::OnSetActive() {
  const bool first = !IsWindowCreated();
  const bool ok = PropertyPage::OnSetActive();
  (void)first;
  if (!IsWindowCreated()) return ok;
  m_pText->setReadOnly(!m_Label.IsUcs2() && m_Label.HasInvalidUtf8());
  GetDlgItem(1004)->setEnabled(m_bEncodingChoice);
  Refresh();
  return ok;
}

void CppExtLabel::Refresh() {
  if (!m_pText) return;
  GetDlgItemAs<platform::ComboBox>(1004)->SetCurSel(m_Label.IsUcs2() ? 1 : 0);
  // The former value is put back at the end, not simply true, because OnGridEdit calls in with
  // reports off and relies on them staying off until it is done.
  const bool reports = m_bReports;
  m_bReports = false;
  m_pGrid->DeleteAllItems();
  m_Label.ExchangeRichEdit(*m_pText, false, false);
  const bool characters = m_nView == 0;
  m_Label.ExchangeGrid(*m_pGrid, characters, false);
  // The caption names the view a click leads to, not the one on show.
  platform::SetWindowText(GetDlgItem(1213), characters ? (m_Label.IsUcs2() ? "View UCS-2 Codes" : "View UTF-8 Codes")
                                                       : "View Character");
  m_bReports = reports;
}

void CppExtLabel::OnToggleView() {
  m_nView = m_nView == 0 ? 1 : 0;
  Refresh();
}

void CppExtLabel::OnTextChanged() {
  if (m_pText->isReadOnly()) return;
  QTextCursor cursor = m_pText->textCursor();
  const int anchor = cursor.anchor(), position = cursor.position();
  m_bReports = false;
  // A text beyond the label's limit is refused: the field gets the label's text again.
  m_Label.ExchangeRichEdit(*m_pText, true, false);
  m_bReports = true;
  Refresh();
  QTextCursor restored = m_pText->textCursor();
  const int end = static_cast<int>(m_pText->toPlainText().size());
  // Refresh has rewritten the field, perhaps with a shorter text, so both ends are clamped: a
  // cursor at 6 in a text now 5 long lands at 5. Setting the anchor first and then moving with
  // KeepAnchor preserves a selection and its direction.
  restored.setPosition(std::min(anchor, end));
  restored.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
  m_pText->setTextCursor(restored);
}

void CppExtLabel::OnGridEdit() {
  m_bReports = false;
  m_Label.ExchangeGrid(*m_pGrid, m_nView == 0, true);
  Refresh();
  m_bReports = true;
}

}  // namespace vyd::configeditor
