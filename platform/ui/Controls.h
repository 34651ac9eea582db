#pragma once
// Control ids and window texts of the dialog kit (see DialogKit.h).
//
// Every control of a dialog or page carries its numeric id as its Qt object name, in
// decimal: the edit 1005 is the child named "1005", the OK button of a dialog or sheet
// the child named "1". Controls without an id (IDC_STATIC, -1: labels, group boxes) carry
// no object name. Tests and the dialogs themselves find a control by its id with
// FindControl.
//
// Texts of controls are the program's byte strings (Windows-1252); they become Unicode
// only here, at the Qt boundary.
#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace vyd::platform {

inline constexpr int IDC_STATIC = -1;

// The object name that stands for a control id ("1005"); empty for IDC_STATIC.
QString ControlName(int id);
// Gives the control its id (IDC_STATIC clears the name).
void SetControlId(QWidget* control, int id);
// The id of a control, IDC_STATIC when its name is no id.
int ControlIdOf(const QWidget* control);
// The control with the id among the descendants of the dialog, or nullptr.
QWidget* FindControl(const QWidget* dialog, int id);
template <class T>
T* FindControlAs(const QWidget* dialog, int id) {
  return dynamic_cast<T*>(FindControl(dialog, id));
}

// GetWindowText and SetWindowText of a control: the text of an edit (a multi-line edit
// with CR LF line ends), a label, a button, a group box, the shown text of a combo box,
// and otherwise the window title.
std::string GetWindowText(const QWidget* control);
void SetWindowText(QWidget* control, std::string_view text);

}  // namespace vyd::platform
