// app_helper gui|tray|trayicon|server: starts through the platform's application start and prints
// what it got ("widgets=1 platform=offscreen"); a program with widgets also shows and
// draws a window, as a program with windows would at its start.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>

#include <cstdio>
#include <cstring>

#include "platform/qt/Application.h"

int main(int argc, char** argv) {
  using vyd::platform::ApplicationKind;
  if (argc != 2) return 2;
  ApplicationKind kind = ApplicationKind::Gui;
  if (std::strcmp(argv[1], "tray") == 0) kind = ApplicationKind::TrayServer;
  else if (std::strcmp(argv[1], "trayicon") == 0) kind = ApplicationKind::TrayIconServer;
  else if (std::strcmp(argv[1], "server") == 0) kind = ApplicationKind::Server;
  else if (std::strcmp(argv[1], "gui") != 0) return 2;
  auto app = vyd::platform::StartApplication(argc, argv, {kind, "app_helper"});
  const bool widgets = qobject_cast<QApplication*>(app.get()) != nullptr;
  if (widgets) {
    QLabel label("app_helper");
    label.show();
    if (label.grab().isNull()) return 3;
  }
  std::printf("widgets=%d platform=%s\n", widgets ? 1 : 0,
              widgets ? QGuiApplication::platformName().toUtf8().constData() : "-");
  return 0;
}
