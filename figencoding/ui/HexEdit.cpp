/*
 * Reduces each key press to at most one character, runs it through Filter and hands the line edit
 * a newly built key event for what was accepted. Editing and navigation keys bypass the filter.
 */
#include "figencoding/ui/HexEdit.h"

#include <QApplication>
#include <QKeyEvent>

namespace vyd::figencoding {

CHexEdit::CHexEdit(QWidget* parent, int upperCase) : QLineEdit(parent), m_bUpperCase(upperCase) {}

// With upper-casing on, 'c' becomes 99 - 97 + 65 = 67, which is 'C'. The result 0 cannot be
// mistaken for the digit '0', whose code is 48.
char CHexEdit::Filter(char typed) const {
  if (typed >= '0' && typed <= '9') return typed;
  if (typed == '\b') return typed;
  if (typed >= 'a' && typed <= 'f') return m_bUpperCase ? static_cast<char>(typed - 'a' + 'A') : typed;
  if (typed >= 'A' && typed <= 'F') return typed;
  return 0;
}

void CHexEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Up:
    case Qt::Key_Down: case Qt::Key_Delete: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return:
    case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt:
      QLineEdit::keyPressEvent(event);
      return;
    case Qt::Key_Backspace:
      // Ctrl+Backspace would delete a whole word in the line edit, so it goes on to the filter and
      // is rejected there.
      if (!(event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
      }
      break;
    default:
      break;
  }
  const QString text = event->text();
  // a key that types nothing and has no meaning of its own here
  if (text.isEmpty() && !(event->modifiers() & Qt::ControlModifier)) {
    // Ignoring the event lets Qt offer it to the parent widget, whereas a rejected character is
    // accepted below and goes no further.
    event->ignore();
    return;
  }
  char typed = 0;
  if (text.size() == 1 && text.at(0).unicode() < 0x80) typed = static_cast<char>(text.at(0).unicode());
  // Ctrl with a letter is a control character
  if (event->modifiers() & Qt::ControlModifier) typed = 1;
  const char accepted = typed ? Filter(typed) : 0;
  if (!accepted) {
    if (m_bBell) QApplication::beep();
    event->accept();
    return;
  }
  const QString out(QChar(static_cast<ushort>(static_cast<unsigned char>(accepted))));
  const Qt::KeyboardModifiers mods = (accepted >= 'A' && accepted <= 'F') ? Qt::ShiftModifier : Qt::NoModifier;
  // The original event still carries the letter as typed, so a new one is needed to insert the
  // upper-case form.
  QKeyEvent passed(QEvent::KeyPress, event->key(), mods, out, event->isAutoRepeat(),
                   static_cast<quint16>(event->count()));
  QLineEdit::keyPressEvent(&passed);
}

}  // namespace vyd::figencoding
