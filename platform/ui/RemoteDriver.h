#pragma once
// The remote driver: another program of the same user drives this program's windows as
// the operator would, through a top-level window that other programs find by its title
// (WindowEndpoint serves it for every window it stands for). The request names a target
// (the active modal dialog or message box, the open pop-up menu, a top-level window by its
// title, or the endpoint's own window) and an action on one of its controls by control
// id (type, choose, click, check, select a line, double-click it, press a key, pick a menu
// item), or a read (a control's text, a list's lines, a combo box's entries, a grid's
// cells, a tree's items, the active message box, the open top-level windows). The sender
// gets the answer text back (DriveRequest.h builds and sends requests; README-RemoteDriver.md
// lists them).
//
// Requests arrive in the thread's Qt event loop, nested loops included, so a program
// inside a message box, a wizard or a modal wait is still driven. An action that opens
// such a loop is answered as soon as the loop runs ("running"), so the sender never waits
// for the operator it plays.
#include <string>

#include "platform/winmsg/Messages.h"

class QWidget;

namespace vyd::platform {

// Serves one WM_VYD_DRIVE request sent to the window that stands for `own`; answers with
// ReplyMessage and gives the result (1 done, 0 not).
LRESULT ServeDriveRequest(QWidget* own, const Message& message);

}  // namespace vyd::platform
