// Test helper: the ensemble controller's end of Nelo's mailslot link, driven line by line
// through its standard input and answering on its standard output. Its main thread runs
// the plain message loop; the commands run there in turn with the window messages.
//   window          creates the window "Ensemble Controller for TZ482"; "window created"
//   close           destroys it; "window closed"
//   mailslot        creates its mailslot MUXNELOMAIL; "mailslot created" or "mailslot error"
//   mailslot-close  closes it; "mailslot closed"
//   connect         sends WM_COMMAND 4004 to "Nelo"; "connect sent STATUS"
//   write TEXT      writes TEXT (escaped) as one message into NELOMAIL and sends
//                   4002 to "Nelo"; "wrote OPENED WRITTEN STATUS"
//   process         sends 4003 to "Nelo"; "process sent STATUS"
//   quit            ends the loop; "bye"
// STATUS is 1 when the window was found and its handler ran, else 0. The window prints
// each command it receives: 4000 reads one message from the mailslot,
// "4000 message SIZE TEXT left WAITING" (TEXT escaped, WAITING the messages still unread)
// or "4000 no message"; every other command "command ID".
// Texts are escaped as PeerText.h does.
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "figencoding/model/tests/PeerText.h"
#include "platform/mailslot/Mailslot.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/ThreadQueue.h"
#include "platform/winmsg/Window.h"

using namespace vyd::platform;
using vyd::figencoding::test::Escape;
using vyd::figencoding::test::Unescape;

namespace {

constexpr const char* kTitle = "Ensemble Controller for TZ482";
constexpr const char* kOwnMailslot = "\\\\.\\MAILSLOT\\MUXNELOMAIL";
constexpr const char* kNeloMailslot = "\\\\.\\MAILSLOT\\NELOMAIL";
constexpr const char* kNelo = "Nelo";

std::mutex g_out;
void Say(const std::string& line) {
  std::lock_guard<std::mutex> g(g_out);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return rest;
}

int SendToNelo(int command) {
  const WindowHandle nelo = FindWindow(kNelo);
  if (!nelo) return 0;
  return SendMessageTimeout(nelo, WM_COMMAND, static_cast<WPARAM>(command), 0, kDefaultSendTimeoutMs).Ok()
             ? 1
             : 0;
}

}  // namespace

int main() {
  auto queue = ThreadQueue::ForCurrentThread();
  std::unique_ptr<Mailslot> slot;
  Window window;
  window.OnAnyMessage([&](const Message& m) -> LRESULT {
    if (m.message != WM_COMMAND) return DefWindowProc(window.Handle(), m);
    const int id = LOWORD(m.wParam);
    if (id != 4000) {
      Say("command " + std::to_string(id));
      return 0;
    }
    std::string message;
    if (!slot || slot->Read(message) != MailslotRead::Message) {
      Say("4000 no message");
      return 0;
    }
    Say("4000 message " + std::to_string(message.size()) + " " + Escape(message) + " left " +
        std::to_string(slot->Waiting()));
    return 0;
  });

  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      queue->PostCall([&, line] {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "window") {
          std::string error;
          Say(window.Create(kTitle, &error) ? "window created" : "window error " + error);
        } else if (cmd == "close") {
          window.Destroy();
          Say("window closed");
        } else if (cmd == "mailslot") {
          std::string error;
          slot = Mailslot::Create(kOwnMailslot, 8000, 500, &error);
          Say(slot ? "mailslot created" : "mailslot error " + error);
        } else if (cmd == "mailslot-close") {
          slot.reset();
          Say("mailslot closed");
        } else if (cmd == "connect") {
          Say("connect sent " + std::to_string(SendToNelo(4004)));
        } else if (cmd == "write") {
          auto writer = MailslotWriter::Open(kNeloMailslot);
          const bool written = writer && writer->Write(Unescape(Rest(in)));
          const int status = SendToNelo(4002);
          Say("wrote " + std::to_string(writer != nullptr) + " " + std::to_string(written) + " " +
              std::to_string(status));
        } else if (cmd == "process") {
          Say("process sent " + std::to_string(SendToNelo(4003)));
        } else if (cmd == "quit") {
          Say("bye");
          PostQuitMessage(0);
        } else {
          Say("unknown " + cmd);
        }
      });
    }
    queue->PostCall([] { PostQuitMessage(0); });
  });
  Say("ready");
  const int code = RunMessageLoop();
  reader.detach();
  return code;
}
