#pragma once
// Pictures of a whole program's window, for tests and demonstrations without a display:
// when the environment variable VYD_WINDOW_PICTURE names a file, the window is drawn
// into it (PNG) once it has been shown and the events waiting then have been handled, and
// the program writes "picture <file>" (or "picture failed <file>") as a line to its
// standard output. Without the variable nothing happens.
class QWidget;

namespace vyd::platform {

void SaveWindowPictureWhenShown(QWidget* window);

}  // namespace vyd::platform
