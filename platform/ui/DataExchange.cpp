/*
 * Moves values between a dialog's members and its controls, one call at a time, in the direction
 * the DataExchange object holds. Each exchange first prepares its control, which records it as the
 * last one; the check that follows relies on that record to focus or limit the right control, so
 * it has to come directly after its exchange. A refusal ends in a thrown DataExchangeFailure,
 * which skips the remaining calls of the list. Signed and unsigned numbers share one parser and
 * differ in the limit and sign they allow.
 */
#include "platform/ui/DataExchange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QWidget>

#include <cctype>
#include <climits>
#include <cstdint>

#include "common/Format.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"

namespace vyd::platform {
namespace {

// Throws directly and not through Fail, so a fault of the dialog is logged without a message box
// and without moving the focus.
[[noreturn]] void MissingControl(DataExchange& dx, int id, const char* what) {
  LogF(LogLevel::Error, "dialog %d: %s %d", dx.Dialog().TemplateId(), what, id);
  throw DataExchangeFailure{};
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Blanks, a sign where allowed, digits, blanks. The magnitude saturates at limit.
bool ParseNumber(const std::string& text, bool allowMinus, uint64_t limit, bool& negative, uint64_t& magnitude) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') {
      if (!allowMinus) return false;
      negative = true;
    }
    ++i;
  }
  // The start of the digits is kept so that a text of blanks or a lone sign, which has none, is
  // refused below.
  const size_t digits = i;
  magnitude = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    // With the limit 2147483648, the text 99999999999 passes it at the tenth digit and is set to
    // 2147483649; the next digit makes 21474836499, which is cut back again. Limits of about 32
    // bits therefore never overflow the 64-bit product, however long the text.
    if (magnitude > limit) magnitude = limit + 1;  // stays beyond, without overflow
    ++i;
  }
  if (i == digits) return false;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return false;
  if (magnitude > limit) magnitude = limit;
  return true;
}

template <class T>
T* ControlAs(DataExchange& dx, QWidget* w, int id) {
  // PrepareCtrl has already ruled out a missing control, so a null here means a control of another
  // kind.
  auto* c = dynamic_cast<T*>(w);
  if (!c) ControlOfWrongKind(dx, id);
  return c;
}

}  // namespace

QWidget* DataExchange::PrepareCtrl(int id) {
  QWidget* w = dialog_.GetDlgItem(id);
  if (!w) MissingControl(*this, id, "no control with the id");
  // Recorded only after the lookup succeeded, so an unknown id leaves the previous control as the
  // last one.
  last_ = w;
  lastIsEdit_ = false;
  return w;
}

QWidget* DataExchange::PrepareEditCtrl(int id) {
  QWidget* w = PrepareCtrl(id);
  // Has to follow PrepareCtrl, which clears the flag.
  lastIsEdit_ = true;
  return w;
}

void DataExchange::Fail() {
  if (last_) {
    if (lastIsEdit_) {
      // PrepareEditCtrl accepts a widget of any kind, so the cast decides whether there is a text
      // to select; other widgets just get the focus.
      if (auto* edit = qobject_cast<QLineEdit*>(last_)) edit->selectAll();
    }
    last_->setFocus(Qt::OtherFocusReason);
  }
  throw DataExchangeFailure{};
}

void FailWithMessage(DataExchange& dx, const std::string& text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx.Fail();
}

void ControlOfWrongKind(DataExchange& dx, int id) { MissingControl(dx, id, "the control has another kind:"); }

bool ParseDialogInt(const std::string& text, int& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  // The limit is one above INT_MAX because the magnitude of INT_MIN is 2147483648.
  if (!ParseNumber(text, true, static_cast<uint64_t>(INT_MAX) + 1, negative, magnitude)) return false;
  // A magnitude above INT_MAX is never cast to int: -2147483648 becomes INT_MIN directly,
  // 2147483648 becomes INT_MAX, and -5 takes the plain path.
  if (negative)
    value = magnitude > static_cast<uint64_t>(INT_MAX) ? INT_MIN : -static_cast<int>(magnitude);
  else
    value = magnitude > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(magnitude);
  return true;
}

bool ParseDialogUInt(const std::string& text, unsigned& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  // A minus sign is refused even before a zero. The parser clamps to UINT_MAX, so 4294967296 reads
  // as 4294967295 and the cast below loses nothing.
  if (!ParseNumber(text, false, UINT_MAX, negative, magnitude)) return false;
  value = static_cast<unsigned>(magnitude);
  return true;
}

void DDX_Text(DataExchange& dx, int id, int& value) {
  QWidget* w = dx.PrepareEditCtrl(id);
  if (dx.SaveAndValidate()) {
    int v = 0;
    // FailWithMessage does not return, so the member is assigned only from a text that parsed. An
    // empty field has no digits and is refused too.
    if (!ParseDialogInt(GetWindowText(w), v)) FailWithMessage(dx, kParseIntMessage);
    value = v;
  } else {
    SetWindowText(w, Format("%d", value));
  }
}

void DDX_Text(DataExchange& dx, int id, unsigned& value) {
  QWidget* w = dx.PrepareEditCtrl(id);
  if (dx.SaveAndValidate()) {
    unsigned v = 0;
    if (!ParseDialogUInt(GetWindowText(w), v)) FailWithMessage(dx, kParseUIntMessage);
    value = v;
  } else {
    SetWindowText(w, Format("%u", value));
  }
}

void DDX_Text(DataExchange& dx, int id, std::string& value) {
  QWidget* w = dx.PrepareEditCtrl(id);
  if (dx.SaveAndValidate())
    value = GetWindowText(w);
  else
    SetWindowText(w, value);
}

void DDX_Check(DataExchange& dx, int id, int& value) {
  auto* box = ControlAs<QCheckBox>(dx, dx.PrepareCtrl(id), id);
  if (dx.SaveAndValidate()) {
    switch (box->checkState()) {
      case Qt::Unchecked: value = 0; break;
      case Qt::Checked: value = 1; break;
      default: value = 2; break;
    }
  } else {
    const int shown = (value < 0 || value > 2) ? 0 : value;
    // Tristate is switched on only when the third state is shown, and showing 0 or 1 later does
    // not switch it off.
    if (shown == 2) box->setTristate(true);
    box->setCheckState(shown == 0 ? Qt::Unchecked : shown == 1 ? Qt::Checked : Qt::PartiallyChecked);
  }
}

void DDX_Radio(DataExchange& dx, int id, int& value) {
  auto* first = ControlAs<QRadioButton>(dx, dx.PrepareCtrl(id), id);
  QList<QAbstractButton*> buttons{first};
  if (QButtonGroup* group = first->group()) {
    buttons = group->buttons();
    // Indexes count from the button with the id, not from the start of the group: if it is the
    // second of four, it has index 0 and the fourth has index 2.
    buttons.erase(buttons.begin(), buttons.begin() + buttons.indexOf(first));
  }
  if (dx.SaveAndValidate()) {
    value = -1;
    for (qsizetype i = 0; i < buttons.size(); ++i)
      if (buttons[i]->isChecked()) value = static_cast<int>(i);
    return;
  }
  QButtonGroup* group = first->group();
  const bool exclusive = group && group->exclusive();
  if (exclusive) group->setExclusive(false);  // so that all may be unchecked
  // setChecked does not emit clicked, so showing a value sends no BN_CLICKED to the dialog.
  for (qsizetype i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == value);
  if (exclusive) group->setExclusive(true);
}

void DDX_CBIndex(DataExchange& dx, int id, int& index) {
  auto* combo = ControlAs<ComboBox>(dx, dx.PrepareCtrl(id), id);
  if (dx.SaveAndValidate())
    index = combo->GetCurSel();
  else
    combo->SetCurSel(index);
}

void DDX_CBString(DataExchange& dx, int id, std::string& value) {
  auto* combo = ControlAs<ComboBox>(dx, dx.PrepareCtrl(id), id);
  if (dx.SaveAndValidate()) {
    value = combo->GetWindowText();
  } else if (combo->SelectString(-1, value) == CB_ERR) {
    combo->SetWindowText(value);
  }
}

void DDX_CBStringExact(DataExchange& dx, int id, std::string& value) {
  auto* combo = ControlAs<ComboBox>(dx, dx.PrepareCtrl(id), id);
  if (dx.SaveAndValidate()) {
    value = combo->GetWindowText();
  } else {
    // FindStringExact only searches, so the entry found still has to be selected, whereas
    // SelectString in DDX_CBString does both.
    const int i = combo->FindStringExact(-1, value);
    if (i == CB_ERR)
      combo->SetWindowText(value);
    else
      combo->SetCurSel(i);
  }
}

void DDV_MinMaxInt(DataExchange& dx, int value, int minValue, int maxValue) {
  // Both bounds are allowed: with 1 and 10, the values 1 and 10 pass while 0 and 11 are refused.
  if (!dx.SaveAndValidate() || (value >= minValue && value <= maxValue)) return;
  FailWithMessage(dx, FormatString(kIntRangeMessage, {Format("%d", minValue), Format("%d", maxValue)}));
}

void DDV_MinMaxUInt(DataExchange& dx, unsigned value, unsigned minValue, unsigned maxValue) {
  if (!dx.SaveAndValidate() || (value >= minValue && value <= maxValue)) return;
  FailWithMessage(dx, FormatString(kIntRangeMessage, {Format("%u", minValue), Format("%u", maxValue)}));
}

void DDV_MaxChars(DataExchange& dx, const std::string& value, int count) {
  if (!dx.SaveAndValidate()) {
    if (auto* edit = qobject_cast<QLineEdit*>(dx.LastControl())) edit->setMaxLength(count);
    else if (auto* combo = dynamic_cast<ComboBox*>(dx.LastControl())) combo->LimitText(count);
    return;
  }
  // Compared as signed 64-bit numbers, since a negative count converted to size_t would become
  // huge and let every text pass.
  if (static_cast<int64_t>(value.size()) > count) FailWithMessage(dx, FormatString(kStringSizeMessage, {Format("%d", count)}));
}

}  // namespace vyd::platform
