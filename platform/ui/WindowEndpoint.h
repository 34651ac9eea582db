#pragma once
// A top-level window of the program that other programs of the station find by its title
// (FindWindow of platform/winmsg) and ask to show, enable or close it: the main program
// shows the log viewer's "Message Browser" this way instead of starting a second one.
//
//   WindowEndpoint endpoint(&dialog);
//   endpoint.Create("Message Browser");      // after QtMessagePump::Install()
//
// The requests arrive in the thread's Qt event loop (modal loops included) and are applied
// to the widget: WM_VYD_SHOWWINDOW (the SW_ commands: hide, minimise, maximise, restore,
// show, each show also raising and activating the window), WM_VYD_ENABLEWINDOW,
// WM_VYD_SETTOPMOST, WM_VYD_PICTURE (a picture of the widget, WindowPicture.h),
// WM_VYD_DRIVE (the remote driver's requests: RemoteDriver.h), and WM_CLOSE, which closes
// the widget as its close box would. The endpoint goes when the
// object goes.
#include <string>
#include <string_view>

#include <QPointer>
#include <QWidget>

#include "platform/winmsg/Window.h"

namespace vyd::platform {

class WindowEndpoint {
 public:
  explicit WindowEndpoint(QWidget* window);
  ~WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

  // False (with the reason) when the runtime folder cannot hold the window's socket.
  bool Create(std::string_view title, std::string* error = nullptr);
  Window& Endpoint() { return endpoint_; }

 private:
  void Show(int command);

  QPointer<QWidget> window_;
  Window endpoint_;
};

}  // namespace vyd::platform
