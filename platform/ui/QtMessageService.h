#pragma once
// The message boxes of programs with a display: QMessageBox with the buttons, the icon
// and the default button of the type, over the program's active window, answered with
// the button chosen. Boxes asked for on another thread are shown on the program's
// main thread while the asking thread waits.
#include "platform/MessageService.h"

namespace vyd::platform {

class QtMessageService : public MessageService {
 public:
  int Show(const MessageBoxRequest& request) override;
};

// Puts the service that fits the program in place for the whole process: Qt boxes when
// the program has a QApplication on a real display, the log otherwise (servers,
// the offscreen platform).
// A program named in VYD_DRIVEN (program names separated by commas, "mavrok,nelo") is
// driven from outside through its windows (RemoteDriver.h): it shows Qt boxes on the
// offscreen platform too, for the driver to read and answer.
void InstallMessageService();
bool DrivenFromOutside();

}  // namespace vyd::platform
