#include "platform/ui/DialogDriver.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QValidator>

#include "common/QtText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"

namespace vyd::platform::driver {

bool Type(QWidget* dialog, int id, std::string_view text) {
  auto* edit = FindControlAs<QLineEdit>(dialog, id);
  if (!edit || !edit->isEnabled() || edit->isReadOnly()) return false;
  QString typed = ToQString(text);
  if (const QValidator* v = edit->validator()) {
    int pos = 0;
    if (v->validate(typed, pos) == QValidator::Invalid) return false;
  }
  if (edit->maxLength() < typed.size()) typed.truncate(edit->maxLength());
  edit->setFocus(Qt::OtherFocusReason);
  edit->setText(typed);
  emit edit->textEdited(typed);
  return true;
}

bool Choose(QWidget* dialog, int id, int index) {
  auto* combo = FindControlAs<ComboBox>(dialog, id);
  if (!combo || !combo->isEnabled() || index < 0 || index >= combo->count()) return false;
  combo->setFocus(Qt::OtherFocusReason);
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  return true;
}

bool ChooseText(QWidget* dialog, int id, std::string_view text) {
  auto* combo = FindControlAs<ComboBox>(dialog, id);
  if (!combo) return false;
  return Choose(dialog, id, combo->FindStringExact(-1, text));
}

bool Click(QWidget* dialog, int id) {
  auto* button = FindControlAs<QAbstractButton>(dialog, id);
  if (!button || !button->isEnabled()) return false;
  button->click();
  return true;
}

bool Slide(QWidget* dialog, int id, int position) {
  auto* slider = FindControlAs<QSlider>(dialog, id);
  if (!slider || !slider->isEnabled()) return false;
  slider->setFocus(Qt::OtherFocusReason);
  slider->setValue(position);
  return true;
}

std::vector<std::string> Entries(QWidget* dialog, int id) {
  std::vector<std::string> out;
  if (auto* combo = FindControlAs<ComboBox>(dialog, id))
    for (int i = 0; i < combo->GetCount(); ++i) out.push_back(combo->GetLBText(i));
  return out;
}

std::string Text(QWidget* dialog, int id) { return GetWindowText(FindControl(dialog, id)); }

}  // namespace vyd::platform::driver
