/*
 * Turns messages sent to a titled endpoint into actions on a Qt widget. The constructor registers
 * the handlers, so they are in place before Create gives the endpoint its title. The widget is
 * held by a QPointer, which becomes null when the widget is destroyed, so the endpoint may outlive
 * it.
 */
#include "platform/ui/WindowEndpoint.h"

#include <QGuiApplication>

#include "platform/ui/RemoteDriver.h"
#include "platform/ui/WindowPicture.h"

namespace vyd::platform {

WindowEndpoint::WindowEndpoint(QWidget* window) : window_(window) {
  endpoint_.OnMessage(WM_VYD_SHOWWINDOW, [this](const Message& m) -> LRESULT {
    Show(static_cast<int>(m.wParam));
    return 0;
  });
  endpoint_.OnMessage(WM_VYD_ENABLEWINDOW, [this](const Message& m) -> LRESULT {
    if (window_) window_->setEnabled(m.wParam != 0);
    return 0;
  });
  endpoint_.OnMessage(WM_VYD_SETTOPMOST, [this](const Message& m) -> LRESULT {
    if (!window_) return 0;
    // Read before the flag changes, so that a window hidden until now stays hidden.
    const bool visible = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, m.wParam != 0);
    if (visible) window_->show();  // changing the flags hides a window
    return 0;
  });
  endpoint_.OnMessage(WM_VYD_PICTURE, [this](const Message& m) -> LRESULT {
    // The low 16 bits are the picture's number: 0x10004 gives picture 4. The sender gets 1 when
    // the file was written, otherwise 0.
    return window_ && SaveNumberedWindowPicture(window_, static_cast<unsigned>(m.wParam & 0xFFFF)) ? 1 : 0;
  });
  endpoint_.OnMessage(WM_VYD_DRIVE, [this](const Message& m) -> LRESULT { return ServeDriveRequest(window_, m); });
  endpoint_.OnMessage(WM_CLOSE, [this](const Message&) -> LRESULT {
    // The widget's close event may refuse; the sender gets 0 either way.
    if (window_) window_->close();
    return 0;
  });
}

WindowEndpoint::~WindowEndpoint() { endpoint_.Destroy(); }

bool WindowEndpoint::Create(std::string_view title, std::string* error) { return endpoint_.Create(title, error); }

void WindowEndpoint::Show(int command) {
  if (!window_) return;
  switch (command) {
    case SW_HIDE:
      window_->hide();
      return;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      window_->showMinimized();
      // Returns before the raise and activate below, which are meant for a window brought to the
      // front.
      return;
    case SW_SHOWMAXIMIZED:
      window_->showMaximized();
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      window_->showNormal();
      break;
    default:
      if (window_->isMinimized())
        window_->showNormal();
      else
        window_->show();
      break;
  }
  // These two commands show the window but leave out the explicit raise and activation.
  if (command == SW_SHOWNOACTIVATE || command == SW_SHOWNA) return;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // nothing to bring forward
  window_->raise();
  window_->activateWindow();
}

}  // namespace vyd::platform
