/*
 * Keeps one reusable message box: Create builds it hidden, Show fills and raises it, and m_text
 * reaches the label through the data exchange.
 */
#include "download/WaitDlg.h"

#include <QLabel>

#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::download {

CWaitDlg::CWaitDlg() : Dialog({IDD, "", 140, 70}) {}

void CWaitDlg::CreateControls(platform::DialogBuilder& b) {
  QLabel* text = b.Text(kWaitDefaultText, 0, 0, 140, 70, platform::SS_CENTER, IDC_WAIT_TEXT);
  text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void CWaitDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_WAIT_TEXT, m_text);
}

void CWaitDlg::Create(QWidget* parent) {
  if (parent != parentWidget()) setParent(parent, windowFlags());
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  m_text.clear();
  Dialog::Create();
  hide();
}

void CWaitDlg::Show(std::string_view text) {
  if (!IsWindowCreated()) Create(parentWidget());
  // Assigned only after the window exists, because Create clears m_text.
  m_text = std::string(text);
  UpdateData(false);
  show();
  raise();
}

void CWaitDlg::Hide() {
  hide();
}

void CWaitDlg::Recreate(int resourceId, QWidget* parent) {
  (void)resourceId;  // the program has the one wait box
  EndDialog(0);
  // The new box is hidden and its text cleared, so a caller must use Show again.
  Create(parent);
}

}  // namespace vyd::download
