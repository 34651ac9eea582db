/*
 * Turns layout calls in dialog units into Qt widgets that report to their dialog as commands. Each
 * factory method makes a child of the dialog, connects the signals it has to report to SendCommand
 * with the control's id, and passes it to Place, which names, marks, scales and shows it. The
 * scale comes from the template's font, so the dialog has to use the same font for texts to fit.
 * The order of calls matters for radio buttons, because radioGroup_ carries the open group from
 * one call to the next.
 */
#include "platform/ui/DialogBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>

#include <algorithm>

#include "common/QtText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/DialogHost.h"

namespace vyd::platform {

QFont TemplateFont(const DialogTemplate& t) {
  // QFont needs a positive point size, so zero or less falls back to 8.
  QFont font(ToQString(t.fontFace), t.fontPoints > 0 ? t.fontPoints : 8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The 52 letters divided by 26 give twice the average width, and adding 1 before halving rounds
  // it: 390 pixels give 15, then 8. At least 1 is kept so that no layout collapses to nothing.
  baseX_ = std::max(1, (letters / 26 + 1) / 2);
  baseY_ = std::max(1, fm.height());
}

// Adding half the divisor rounds to the nearest pixel for lengths that are not negative: with a
// base of 6, 7 units are 44 / 4 = 11 pixels.
int DialogUnits::X(int dlu) const { return (dlu * baseX_ + 2) / 4; }
int DialogUnits::Y(int dlu) const { return (dlu * baseY_ + 4) / 8; }
// Position and size are rounded separately, so a right edge can differ by a pixel from its own
// mapping: with a base of 6, x = 1 and cx = 1 end at 2 + 2 = 4, while X(2) is 3.
QRect DialogUnits::Map(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }
QSize DialogUnits::Map(int cx, int cy) const { return QSize(X(cx), Y(cy)); }

DialogBuilder::DialogBuilder(QWidget* dialog, DialogHost* host, const DialogTemplate& t)
    : dialog_(dialog), host_(host), units_(TemplateFont(t)) {}

void DialogBuilder::Place(QWidget* control, int id, QRect dlu, uint32_t style) {
  // Any other kind of control closes the open radio group, so the next radio button begins a new
  // one.
  if (!qobject_cast<QRadioButton*>(control)) radioGroup_ = nullptr;
  SetControlId(control, id);
  control->setProperty(kControlProperty, true);
  control->setGeometry(units_.Map(dlu.x(), dlu.y(), dlu.width(), dlu.height()));
  if (style & WS_DISABLED) control->setEnabled(false);
  // Qt does not show a child added to a parent that is already visible, so each control is shown
  // explicitly.
  control->show();
}

QGroupBox* DialogBuilder::GroupBox(std::string_view text, int x, int y, int cx, int cy, int id) {
  auto* box = new QGroupBox(ToQString(text), dialog_);
  box->setFocusPolicy(Qt::NoFocus);
  Place(box, id, QRect(x, y, cx, cy), 0);
  return box;
}

QLabel* DialogBuilder::Text(std::string_view text, int x, int y, int cx, int cy, uint32_t style, int id) {
  auto* label = new QLabel(ToQString(text), dialog_);
  Qt::Alignment horizontal = Qt::AlignLeft;
  // The alignment is a value in the two lowest bits, not a set of flags, so it is masked and
  // compared; anything but centre or right stays left.
  if ((style & 0x3) == SS_CENTER) horizontal = Qt::AlignHCenter;
  if ((style & 0x3) == SS_RIGHT) horizontal = Qt::AlignRight;
  label->setAlignment(horizontal | Qt::AlignTop);
  label->setWordWrap(true);
  // Keeps Qt from reading a text that looks like markup as rich text.
  label->setTextFormat(Qt::PlainText);
  Place(label, id, QRect(x, y, cx, cy), style);
  return label;
}

QLineEdit* DialogBuilder::Edit(int id, int x, int y, int cx, int cy, uint32_t style) {
  auto* edit = new QLineEdit(dialog_);
  // The pattern also matches the empty text, so the field can be cleared. The validator is a child
  // of the edit and goes with it.
  if (style & ES_NUMBER)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  if (style & ES_READONLY) edit->setReadOnly(true);
  if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
  DialogHost* host = host_;
  // The lambda copies the host pointer instead of capturing the builder, which may be gone when
  // the signal comes. The edit as context object ends the connection with the edit.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [host, id] { host->SendCommand(id, EN_CHANGE); });
  Place(edit, id, QRect(x, y, cx, cy), style);
  return edit;
}

QCheckBox* DialogBuilder::CheckBox(int id, std::string_view text, int x, int y, int cx, int cy, uint32_t style) {
  auto* box = new QCheckBox(ToQString(text), dialog_);
  DialogHost* host = host_;
  // clicked comes from the operator's action and not from setCheckState, so showing a value during
  // data exchange sends no command.
  QObject::connect(box, &QCheckBox::clicked, box, [host, id] { host->SendCommand(id, BN_CLICKED); });
  Place(box, id, QRect(x, y, cx, cy), style);
  return box;
}

ComboBox* DialogBuilder::Combo(int id, int x, int y, int cx, int cy, uint32_t comboStyle,
                               std::initializer_list<std::string_view> items) {
  auto* combo = new ComboBox(dialog_, comboStyle);
  for (std::string_view item : items) combo->AddString(item);
  DialogHost* host = host_;
  QObject::connect(combo, &QComboBox::activated, combo, [host, id] { host->SendCommand(id, CBN_SELCHANGE); });
  // Only the disabled bit is passed on, since the rest of comboStyle is meant for the ComboBox.
  // The height set here is the dropped list's and is replaced below.
  Place(combo, id, QRect(x, y, cx, cy), comboStyle & WS_DISABLED);
  // one line high; the resource's height is the dropped list's
  const int boxHeight = combo->sizeHint().height();
  combo->setGeometry(combo->x(), combo->y(), combo->width(), boxHeight);
  const int lineHeight = std::max(1, QFontMetrics(combo->font()).height() + 2);
  // The list gets the height left under the box: 120 pixels less a box of 24, at 16 a line, show 6
  // entries. A small cy still shows one.
  combo->setMaxVisibleItems(std::max(1, (units_.Y(cy) - boxHeight) / lineHeight));
  return combo;
}

platform::ListBox* DialogBuilder::List(int id, int x, int y, int cx, int cy, uint32_t listStyle) {
  auto* list = new platform::ListBox(dialog_, listStyle);
  DialogHost* host = host_;
  QObject::connect(list, &QListWidget::itemClicked, list, [host, id] { host->SendCommand(id, LBN_SELCHANGE); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list, [host, id] { host->SendCommand(id, LBN_DBLCLK); });
  list->OnFocusLost([host, id](QWidget*) { host->SendCommand(id, LBN_KILLFOCUS); });
  Place(list, id, QRect(x, y, cx, cy), listStyle & WS_DISABLED);
  return list;
}

QSlider* DialogBuilder::Slider(int id, int x, int y, int cx, int cy, uint32_t style) {
  auto* slider = new QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, dialog_);
  slider->setRange(0, 100);
  if (style & TBS_NOTICKS) {
    slider->setTickPosition(QSlider::NoTicks);
  } else {
    // When both bits are set, TBS_BOTH wins over TBS_TOP.
    slider->setTickPosition((style & TBS_BOTH)  ? QSlider::TicksBothSides
                            : (style & TBS_TOP) ? QSlider::TicksAbove
                                                : QSlider::TicksBelow);
    // Over the range 0 to 100 set above, an interval of 100 leaves ticks at the two ends only.
    slider->setTickInterval((style & TBS_AUTOTICKS) ? 1 : 100);
  }
  Place(slider, id, QRect(x, y, cx, cy), style);
  return slider;
}

QPushButton* DialogBuilder::PushButton(int id, std::string_view text, int x, int y, int cx, int cy, bool isDefault,
                                       uint32_t style) {
  auto* button = new QPushButton(ToQString(text), dialog_);
  button->setDefault(isDefault);
  DialogHost* host = host_;
  QObject::connect(button, &QPushButton::clicked, button, [host, id] { host->SendCommand(id, BN_CLICKED); });
  Place(button, id, QRect(x, y, cx, cy), style);
  return button;
}

QRadioButton* DialogBuilder::RadioButton(int id, std::string_view text, int x, int y, int cx, int cy,
                                         uint32_t style) {
  auto* button = new QRadioButton(ToQString(text), dialog_);
  if ((style & WS_GROUP) || !radioGroup_) {
    // the group lives as long as its first button, which goes with the other controls
    radioGroup_ = new QButtonGroup(button);
    radioGroup_->setExclusive(true);
  }
  radioGroup_->addButton(button);
  QButtonGroup* group = radioGroup_;
  DialogHost* host = host_;
  QObject::connect(button, &QRadioButton::clicked, button, [host, id] { host->SendCommand(id, BN_CLICKED); });
  Place(button, id, QRect(x, y, cx, cy), style);
  radioGroup_ = group;  // Place ends a group only for other kinds of control
  return button;
}

void DialogBuilder::PlaceControl(QWidget* control, int id, int x, int y, int cx, int cy, uint32_t style) {
  // setParent hides the widget, and Place shows it again. A radio button placed this way neither
  // joins the open group nor closes it.
  if (control->parentWidget() != dialog_) control->setParent(dialog_);
  Place(control, id, QRect(x, y, cx, cy), style);
}

}  // namespace vyd::platform
