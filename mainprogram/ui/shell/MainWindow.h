#pragma once
// The main window of the program (the main frame), as the application object remembers
// it: the owner of boxes that are given no parent.
class QWidget;

namespace vyd::mainprogram {

QWidget* ProgramMainWindow();
void SetProgramMainWindow(QWidget* window);

}  // namespace vyd::mainprogram
