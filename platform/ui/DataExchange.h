#pragma once
// Dialog data exchange (see DialogKit.h): the members of a dialog are shown in its
// controls and read back with the framework's checks and messages.
//
// A DoDataExchange is a list of calls, one per control, each followed by the checks of its
// value:
//   DDX_Control(dx, 1026, m_comboECC);
//   DDX_Text(dx, 1005, m_nSeconds);
//   DDV_MinMaxUInt(dx, m_nSeconds, 1, 10);
// When reading back, a check that fails shows its message (through the message service,
// with the exclamation icon and the program's name as caption), puts the focus on the
// control just exchanged (an edit's text selected), and ends the exchange: the members
// exchanged before keep their new values (so does the member whose value a DDV_ check
// refused; a text that is no number leaves its member alone), the rest stay as they
// were. When showing, the
// checks do nothing, except DDV_MaxChars, which limits the edit to the length.
//
// Own exchanges and checks follow the same form: PrepareCtrl or PrepareEditCtrl to get
// the control, SaveAndValidate for the direction, and a message box then Fail when the
// value is refused.
#include <string>

#include "platform/ui/DialogHost.h"

class QWidget;

namespace vyd::platform {

// The framework's messages of the exchange.
inline constexpr const char* kParseIntMessage = "Please enter an integer.";
inline constexpr const char* kParseUIntMessage = "Please enter a positive integer.";
inline constexpr const char* kIntRangeMessage = "Please enter an integer between %1 and %2.";
inline constexpr const char* kStringSizeMessage = "Please enter no more than %1 characters.";

class DataExchange {
 public:
  DataExchange(DialogHost& dialog, bool saveAndValidate) : dialog_(dialog), save_(saveAndValidate) {}

  // True when the controls are read into the members (and checked).
  bool SaveAndValidate() const { return save_; }
  DialogHost& Dialog() const { return dialog_; }

  // The control with the id, remembered as the one a failed check puts the focus on.
  // A missing control is a fault of the dialog: it is logged and ends the exchange.
  QWidget* PrepareCtrl(int id);
  // The same for an edit, whose text a failed check selects.
  QWidget* PrepareEditCtrl(int id);
  QWidget* LastControl() const { return last_; }

  // Ends the exchange as failed: focus on the last control prepared.
  [[noreturn]] void Fail();

 private:
  DialogHost& dialog_;
  bool save_;
  QWidget* last_ = nullptr;
  bool lastIsEdit_ = false;
};

// Thrown by DataExchange::Fail, caught by DialogHost::UpdateData.
struct DataExchangeFailure {};

// Shows the message of a refused value (exclamation icon) and fails the exchange.
[[noreturn]] void FailWithMessage(DataExchange& dx, const std::string& text);

// Edits (and static texts). Numbers are read as the framework reads them: blanks around
// them, an optional sign (none for unsigned), decimal digits, nothing else; a number
// beyond the type's range counts as its largest (or smallest) value.
void DDX_Text(DataExchange& dx, int id, int& value);
void DDX_Text(DataExchange& dx, int id, unsigned& value);
void DDX_Text(DataExchange& dx, int id, std::string& value);

// Check boxes: 0 unchecked, 1 checked, 2 indeterminate (a value beyond shows as 0).
void DDX_Check(DataExchange& dx, int id, int& value);

// Radio buttons: the index of the checked button in the group that begins with the button
// id (-1: none is checked; showing -1 or an index beyond the group unchecks them all).
void DDX_Radio(DataExchange& dx, int id, int& value);

// Combo boxes: the index of the selection (-1: none) and the shown text. Showing a text
// selects the first entry that begins with it (DDX_CBString) or equals it
// (DDX_CBStringExact); without such an entry the edit field of a drop-down shows the text.
void DDX_CBIndex(DataExchange& dx, int id, int& index);
void DDX_CBString(DataExchange& dx, int id, std::string& value);
void DDX_CBStringExact(DataExchange& dx, int id, std::string& value);

// A control of another kind than its binding expects: logged, and the exchange ends.
[[noreturn]] void ControlOfWrongKind(DataExchange& dx, int id);

// Binds a control object of the dialog to the control with the id.
template <class T>
void DDX_Control(DataExchange& dx, int id, T*& control) {
  control = dynamic_cast<T*>(dx.PrepareCtrl(id));
  if (!control) ControlOfWrongKind(dx, id);
}

// Checks of the value just exchanged.
void DDV_MinMaxInt(DataExchange& dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(DataExchange& dx, unsigned value, unsigned minValue, unsigned maxValue);
void DDV_MaxChars(DataExchange& dx, const std::string& value, int count);

// The framework's reading of a number typed into an edit.
bool ParseDialogInt(const std::string& text, int& value);
bool ParseDialogUInt(const std::string& text, unsigned& value);

}  // namespace vyd::platform
