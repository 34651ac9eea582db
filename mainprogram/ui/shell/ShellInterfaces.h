#pragma once
// How the application object and the program's small windows reach the configuration
// document, the frames and the views without knowing their classes: the main frame
// (CMainFrame) and the schedule frame are IFrameWindow, the configuration document
// (CMavrokDoc) is IConfigDocument. The real classes implement these; tests give
// stand-ins.
#include <string>

#include "mainprogram/ui/shell/DocTemplate.h"
#include "platform/winmsg/Messages.h"
#include "platform/winmsg/Window.h"

class QWidget;

namespace vyd::mainprogram {

// A top-level frame window of a document.
class IFrameWindow {
 public:
  virtual ~IFrameWindow() = default;
  // The frame's window.
  virtual QWidget* Widget() = 0;
  // Its endpoint for other programs and threads (the main frame's is "Mavrok"); a null
  // handle without one.
  virtual platform::WindowHandle Hwnd() = 0;
  // WM_COMMAND sent to the frame: routed as the framework routes commands (the active
  // view, the document, the application). True when a handler took it.
  virtual bool SendCommand(int id) = 0;
  // A message sent to the frame's active view; 0 when there is no view.
  virtual platform::LRESULT SendToActiveView(platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam) = 0;
};

// What the application object asks of the configuration document.
class IConfigDocument : public IDocument {
 public:
  // Opens the configuration file into the document (the document reports its own
  // errors); TRUE when it was read.
  virtual bool OpenConfigFile(const std::string& path) = 0;
  // Loads a schedule file into the document's scheduler (CScheduler::Load); FALSE when
  // it cannot be read.
  virtual bool LoadSchedule(const std::string& path) = 0;
  // Whether the connection that the device's answer starts has run already, while the
  // document started (a device that answers at once): the document has let the main
  // window take input then, and the start-up leaves it so.
  virtual bool ConnectedDuringStartup() { return false; }
};

}  // namespace vyd::mainprogram
