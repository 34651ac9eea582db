// The server kestrin with a line on its standard input for the commands of its window
// (which has no title, so no other program can reach it): "post <command>" posts the
// command as the tray menu would. It writes "serving" once it serves on the bus. For the
// tests of the Exit command.
#include <QTimer>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/winmsg/Window.h"
#include "profiles/kestrin/Kestrin.h"
#include "profiles/kestrin/KestrinServer.h"

int main(int argc, char** argv) {
  std::mutex mutex;
  vyd::platform::WindowHandle window;
  std::thread([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.rfind("post ", 0) != 0) continue;
      vyd::platform::WindowHandle target;
      {
        std::lock_guard<std::mutex> g(mutex);
        target = window;
      }
      const bool posted = vyd::platform::PostMessage(
          target, vyd::platform::WM_COMMAND, static_cast<vyd::platform::WPARAM>(std::stoul(line.substr(5))));
      std::cout << (posted ? "posted" : "not posted") << std::endl;
    }
  }).detach();
  return vyd::profiles::RunKestrinServer(argc, argv, [&](vyd::profiles::CKestrin& database) {
    std::lock_guard<std::mutex> g(mutex);
    window = database.Window();
    // the loop runs once the name is the server's
    QTimer::singleShot(0, [] { std::cout << "serving" << std::endl; });
  });
}
