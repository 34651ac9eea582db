#include "figencoding/ui/FocusKeeperButton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

namespace vyd::figencoding {

CFocusKeeperButton::CFocusKeeperButton(QWidget* parent) : QPushButton(parent) {}

CFocusKeeperButton::~CFocusKeeperButton() = default;

int CFocusKeeperButton::AddAllowed(QWidget* window) {
  if (m_nAllowed >= kMaxAllowed) return m_nAllowed;
  m_allowed[static_cast<size_t>(m_nAllowed)] = window;
  m_nullEntry[static_cast<size_t>(m_nAllowed)] = window == nullptr;
  return ++m_nAllowed;
}

int CFocusKeeperButton::ClearAllowed() {
  for (auto& entry : m_allowed) entry = nullptr;
  m_nullEntry.fill(false);
  m_nAllowed = 0;
  return 0;
}

bool CFocusKeeperButton::Allows(const QWidget* next) const {
  for (int i = 0; i < m_nAllowed; ++i) {
    const auto k = static_cast<size_t>(i);
    if (m_nullEntry[k]) return true;
    const QWidget* allowed = m_allowed[k].data();
    // a combo box's edit field or list is part of the combo box
    if (allowed && next && (allowed == next || allowed->isAncestorOf(next))) return true;
  }
  return false;
}

void CFocusKeeperButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  // the window that receives the focus (Qt has made it the focus widget already)
  QWidget* next = QApplication::focusWidget();
  if (next == this || Allows(next)) return;
  // a popup or another window taking the focus away is not a change inside the dialog
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  QPointer<CFocusKeeperButton> self(this);
  // set back once the change has come to its end, as SetFocus in WM_KILLFOCUS does
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible() && self->isEnabled()) self->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace vyd::figencoding
