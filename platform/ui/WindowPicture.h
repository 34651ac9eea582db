#pragma once
// Pictures of a whole program's window, for tests and demonstrations without a display:
// when the environment variable VYD_WINDOW_PICTURE names a file, the window is drawn
// into it (PNG) once it has been shown and the events waiting then have been handled, and
// the program writes "picture <file>" (or "picture failed <file>") as a line to its
// standard output. A window that other programs find by its title (WindowEndpoint) also
// draws itself again when it is sent WM_VYD_PICTURE with a number n, into the file of the
// variable with "-n" before its extension ("main.png" gives "main-4.png"), so that a check
// takes a picture at the step it has reached. Without the variable nothing happens.
#include <string>

class QWidget;

namespace vyd::platform {

void SaveWindowPictureWhenShown(QWidget* window);
// Draws the window into picture n of VYD_WINDOW_PICTURE (above); false without the variable
// or when the file cannot be written. The file's name goes to *file.
bool SaveNumberedWindowPicture(QWidget* window, unsigned number, std::string* file = nullptr);

}  // namespace vyd::platform
