/*
 * Operates a dialog's controls from code the way an operator would. Each action finds its control
 * by id and returns false, with nothing changed, when the control is absent, disabled or of an
 * unsuitable kind. Where a Qt setter does not emit the signal of a user's action, the signal is
 * emitted by hand so that the dialog's handlers run. Events are sent, not posted, so they have
 * been handled when the function returns.
 */
#include "platform/ui/DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTextEdit>
#include <QSlider>
#include <QValidator>

#include "common/QtText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ListBox.h"

namespace vyd::platform::driver {

bool Type(QWidget* dialog, int id, std::string_view text) {
  auto* edit = FindControlAs<QLineEdit>(dialog, id);
  if (!edit || !edit->isEnabled() || edit->isReadOnly()) return false;
  QString typed = ToQString(text);
  if (const QValidator* v = edit->validator()) {
    int pos = 0;
    // Only an invalid text is refused; an intermediate one passes, as it would while typing. The
    // whole text is judged before it is cut to the maximum length.
    if (v->validate(typed, pos) == QValidator::Invalid) return false;
  }
  if (edit->maxLength() < typed.size()) typed.truncate(edit->maxLength());
  edit->setFocus(Qt::OtherFocusReason);
  edit->setText(typed);
  // setText emits textChanged but not textEdited, which Qt keeps for changes made by the user.
  emit edit->textEdited(typed);
  return true;
}

bool Choose(QWidget* dialog, int id, int index) {
  auto* combo = FindControlAs<ComboBox>(dialog, id);
  if (!combo || !combo->isEnabled() || index < 0 || index >= combo->count()) return false;
  combo->setFocus(Qt::OtherFocusReason);
  combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, the signal that carries CBN_SELCHANGE. It is sent
  // even if the entry was already current, as when an operator picks it again.
  emit combo->activated(index);
  return true;
}

bool ChooseText(QWidget* dialog, int id, std::string_view text) {
  auto* combo = FindControlAs<ComboBox>(dialog, id);
  if (!combo) return false;
  // The entry has to match as a whole; without one the search gives CB_ERR, a negative index that
  // Choose refuses.
  return Choose(dialog, id, combo->FindStringExact(-1, text));
}

bool Click(QWidget* dialog, int id) {
  auto* button = FindControlAs<QAbstractButton>(dialog, id);
  if (!button || !button->isEnabled()) return false;
  // click() changes a checkable button's state before it emits clicked. If the handler opens a
  // modal dialog, this call returns only after that dialog has ended.
  button->click();
  return true;
}

bool Slide(QWidget* dialog, int id, int position) {
  auto* slider = FindControlAs<QSlider>(dialog, id);
  if (!slider || !slider->isEnabled()) return false;
  slider->setFocus(Qt::OtherFocusReason);
  // QSlider clamps the value to its range, so 150 on a slider from 0 to 100 sets 100 and still
  // returns true.
  slider->setValue(position);
  return true;
}

bool SelectLine(QWidget* dialog, int id, int index) {
  auto* list = FindControlAs<ListBox>(dialog, id);
  if (!list || !list->isEnabled() || index < 0 || index >= list->count()) return false;
  list->setFocus(Qt::OtherFocusReason);
  list->SetCurSel(index);
  // Emitted by hand because selecting a line from code is no click; it carries LBN_SELCHANGE.
  emit list->itemClicked(list->item(index));
  return true;
}

bool DoubleClickLine(QWidget* dialog, int id, int index) {
  // The single click goes first, so the dialog receives LBN_SELCHANGE before LBN_DBLCLK, as with a
  // mouse.
  if (!SelectLine(dialog, id, index)) return false;
  auto* list = FindControlAs<ListBox>(dialog, id);
  emit list->itemDoubleClicked(list->item(index));
  return true;
}

std::vector<std::string> Lines(QWidget* dialog, int id) {
  auto* list = FindControlAs<ListBox>(dialog, id);
  return list ? list->Lines() : std::vector<std::string>{};
}

bool TypeKeys(QWidget* dialog, int id, std::string_view keys) {
  QWidget* control = FindControl(dialog, id);
  if (!control || !control->isEnabled()) return false;
  control->setFocus(Qt::OtherFocusReason);
  for (char c : keys) {
    const auto u = static_cast<unsigned char>(c);
    int key = 0;
    const QString text = QString(QChar(u));
    // Tested before the control characters below, where 8 would otherwise become Ctrl+H.
    if (u == 8) {
      key = Qt::Key_Backspace;
    } else if (u >= 'a' && u <= 'z') {
      // Both cases share one key code: b and B are Key_B, and only the event's text tells them
      // apart, as no Shift is sent.
      key = Qt::Key_A + (u - 'a');
    } else if (u >= 'A' && u <= 'Z') {
      key = Qt::Key_A + (u - 'A');
    } else if (u >= 0x20 && u < 0x7F) {
      // Qt's key codes for the other printable ASCII characters equal the characters themselves.
      key = u;
    } else if (u >= 1 && u <= 26) {  // control characters: Ctrl with a letter
      // Byte 3, for example, becomes Ctrl+C. Bytes that fit no branch, such as 27, keep key 0 and
      // are sent with their text alone.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (u - 1), Qt::ControlModifier, text);
      QApplication::sendEvent(control, &press);
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(control, &release);
  }
  return true;
}

std::vector<std::string> Entries(QWidget* dialog, int id) {
  std::vector<std::string> out;
  if (auto* combo = FindControlAs<ComboBox>(dialog, id))
    for (int i = 0; i < combo->GetCount(); ++i) out.push_back(combo->GetLBText(i));
  return out;
}

std::string Text(QWidget* dialog, int id) {
  // A list gives its selected line and a QTextEdit its plain text; other controls are left to
  // GetWindowText.
  if (auto* list = FindControlAs<ListBox>(dialog, id)) return list->GetText(list->GetCurSel());
  if (auto* rich = FindControlAs<QTextEdit>(dialog, id)) return FromQString(rich->toPlainText());
  return GetWindowText(FindControl(dialog, id));
}

bool ClickCell(QWidget* dialog, int id, int row, int column) {
  auto* view = FindControlAs<QTableView>(dialog, id);
  if (!view || !view->isEnabled() || !view->model() || column < 0 || column >= view->model()->columnCount()) return false;
  const int rows = view->model()->rowCount();
  QPoint at;
  if (row < rows) {
    at = view->visualRect(view->model()->index(row, column)).center();
  } else {
    // below the last row: the column's middle, half a row under the rows
    const int bottom = rows > 0 ? view->visualRect(view->model()->index(rows - 1, column)).bottom() : 0;
    const int x = view->columnViewportPosition(column) + view->columnWidth(column) / 2;
    // A row past the end aims at the empty area: if the last row ends at 59, row == rows gives 64
    // and the next one 72. Points beneath the visible area are refused.
    at = QPoint(x, bottom + 1 + 4 + (row - rows) * 8);
    if (at.y() >= view->viewport()->height()) return false;
  }
  // Item views take mouse events through their viewport, and the coordinates above are relative to
  // it.
  QWidget* target = view->viewport();
  const QPointF local(at);
  const QPointF global(target->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  // On a release, Qt's set of held buttons no longer contains the one let go, hence NoButton.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  return true;
}

std::string CellText(QWidget* dialog, int id, int row, int column) {
  auto* view = FindControlAs<QTableView>(dialog, id);
  if (!view || !view->model()) return {};
  return FromQString(view->model()->index(row, column).data().toString());
}

bool PressKey(QWidget* dialog, int id, int key, Qt::KeyboardModifiers modifiers) {
  QWidget* control = FindControl(dialog, id);
  if (!control || !control->isEnabled()) return false;
  QWidget* target = control;
  // If the focus is inside the control, for instance in a cell's editor, the key goes there;
  // otherwise the control gets it, and the focus is not moved.
  if (QWidget* focus = QApplication::focusWidget(); focus && (focus == control || control->isAncestorOf(focus)))
    target = focus;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
  return true;
}

}  // namespace vyd::platform::driver
