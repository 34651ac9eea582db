#pragma once
// Drives the controls of a dialog or page as the operator would, by control id: for
// tests and demonstration tools. Each call reports false when the control is missing
// or of another kind, or the operator could not do it (a disabled control, an entry
// that does not exist).
#include <string>
#include <string_view>
#include <vector>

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
// The entries of a combo box.
std::vector<std::string> Entries(QWidget* dialog, int id);
// The shown text of a control.
std::string Text(QWidget* dialog, int id);

}  // namespace vyd::platform::driver
