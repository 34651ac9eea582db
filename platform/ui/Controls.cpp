/*
 * Ties numeric control ids to Qt object names, and reads and writes a control's text according to
 * its actual widget type. The two text functions try one type after another and end at the window
 * title. Byte strings are converted to and from Unicode on the way, and a null control is accepted
 * throughout.
 */
#include "platform/ui/Controls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "common/QtText.h"
#include "platform/ui/ComboBox.h"

namespace vyd::platform {

QString ControlName(int id) { return id == IDC_STATIC ? QString() : QString::number(id); }

void SetControlId(QWidget* control, int id) {
  if (control) control->setObjectName(ControlName(id));
}

int ControlIdOf(const QWidget* control) {
  if (!control) return IDC_STATIC;
  bool ok = false;
  // An empty name or one that is not wholly a number fails the conversion and counts as no id.
  const int id = control->objectName().toInt(&ok);
  return ok ? id : IDC_STATIC;
}

QWidget* FindControl(const QWidget* dialog, int id) {
  // The name for IDC_STATIC is a null string, with which findChild would accept any child widget.
  if (!dialog || id == IDC_STATIC) return nullptr;
  return dialog->findChild<QWidget*>(ControlName(id));
}

std::string GetWindowText(const QWidget* control) {
  if (!control) return {};
  // ComboBox declares no Q_OBJECT, so qobject_cast cannot be used for it. It is asked for before
  // the plain QComboBox below, which would match it too.
  if (auto* combo = dynamic_cast<const ComboBox*>(control)) return combo->GetWindowText();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return FromQString(edit->text());
  if (auto* multi = qobject_cast<const QPlainTextEdit*>(control)) {
    QString text = multi->toPlainText();
    // Qt separates lines with a bare LF: "a\nb" leaves as "a\r\nb", and SetWindowText turns it
    // back.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return FromQString(text);
  }
  if (auto* label = qobject_cast<const QLabel*>(control)) return FromQString(label->text());
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return FromQString(button->text());
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return FromQString(group->title());
  if (auto* other = qobject_cast<const QComboBox*>(control)) return FromQString(other->currentText());
  return FromQString(control->windowTitle());
}

void SetWindowText(QWidget* control, std::string_view text) {
  if (!control) return;
  if (auto* combo = dynamic_cast<ComboBox*>(control)) return combo->SetWindowText(text);
  const QString qtext = ToQString(text);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->setText(qtext);
  if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
    QString plain = qtext;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return multi->setPlainText(plain);
  }
  if (auto* label = qobject_cast<QLabel*>(control)) return label->setText(qtext);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->setText(qtext);
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->setTitle(qtext);
  control->setWindowTitle(qtext);
}

}  // namespace vyd::platform
