#pragma once
// Drives the controls of a dialog or page as the operator would, by control id: for
// tests and demonstration tools. Each call reports false when the control is missing
// or of another kind, or the operator could not do it (a disabled control, an entry
// that does not exist).
#include <string>
#include <string_view>
#include <vector>

#include <Qt>

class QWidget;

namespace vyd::platform::driver {

// Replaces the text of an edit as typed (EN_CHANGE follows).
bool Type(QWidget* dialog, int id, std::string_view text);
// Chooses an entry of a combo box (CBN_SELCHANGE follows), by index or by its text.
bool Choose(QWidget* dialog, int id, int index);
bool ChooseText(QWidget* dialog, int id, std::string_view text);
// Clicks a button or check box.
bool Click(QWidget* dialog, int id);
// Moves a slider.
bool Slide(QWidget* dialog, int id, int position);
// Chooses a line of a list box as a click would (LBN_SELCHANGE follows).
bool SelectLine(QWidget* dialog, int id, int index);
// Double-clicks a line of a list box (it is chosen first; LBN_SELCHANGE, then LBN_DBLCLK).
bool DoubleClickLine(QWidget* dialog, int id, int index);
// The lines of a list box.
std::vector<std::string> Lines(QWidget* dialog, int id);
// Types characters into a control as key presses (each goes through the control's own
// key handling, as the operator's typing does).
bool TypeKeys(QWidget* dialog, int id, std::string_view keys);
// The entries of a combo box.
std::vector<std::string> Entries(QWidget* dialog, int id);
// The shown text of a control (also of a rich text field).
std::string Text(QWidget* dialog, int id);
// Clicks a cell of a grid (a table or list view) with the left button; a row at or beyond
// the row count clicks below the last row in that column.
bool ClickCell(QWidget* dialog, int id, int row, int column);
// The text of a grid's cell.
std::string CellText(QWidget* dialog, int id, int row, int column);
// Presses and releases one key (Qt::Key_Tab, Qt::Key_Return ...) in the control that has
// the focus inside the dialog's control with the id (the control itself when none inside
// has it).
bool PressKey(QWidget* dialog, int id, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace vyd::platform::driver
