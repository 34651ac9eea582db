// Test helper: a second program with windows and mailslots, driven line by line through
// its standard input; it answers on its standard output. Its main thread runs the plain
// message loop; the commands run there in turn with the window messages.
//   create TITLE              a window (handlers below); "created"
//   destroy                   destroys it; "destroyed"
//   post N TITLE              posts WM_COMMAND wParam=i lParam=7*i for i = 1..N; "posted K"
//   send MSG W L TITLE        prints "sending", then sends; "sent STATUS RESULT"
//   hang / unhang             the main thread waits until "unhang" arrives
//   mailslot-create NAME      "mailslot created" or "mailslot error TEXT"
//   mailslot-read             "read message SIZE SUM" or "read timeout"
//   mailslot-write SIZE NAME  "write OPENED WRITTEN"
//   foreign-post TITLE        posts WM_COMMAND 99 with the credentials of uid 65534 (root only)
//   quit                      ends the loop; "bye"
// The window prints every posted message it receives: "got MSG W L" (a WM_CLOSE then
// destroys it), "wm_destroy" when it is destroyed, and answers:
//   WM_USER+1 with wParam * 1000 + lParam; WM_COPYDATA with the sum of its 32-bit
//   integers plus the data word.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Event.h"
#include "platform/mailslot/Mailslot.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/RuntimeSocket.h"
#include "platform/winmsg/ThreadQueue.h"
#include "platform/winmsg/Window.h"
#include "platform/winmsg/WireMessage.h"

using namespace vyd::platform;

namespace {

std::mutex g_out;
void Say(const std::string& line) {
  std::lock_guard<std::mutex> g(g_out);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

const char* StatusName(SendStatus s) {
  switch (s) {
    case SendStatus::Ok: return "Ok";
    case SendStatus::NoWindow: return "NoWindow";
    case SendStatus::Timeout: return "Timeout";
    case SendStatus::Failed: return "Failed";
  }
  return "?";
}

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return rest;
}

// A post with the credentials of another user, as only root may send them.
int ForeignPost(const WindowHandle& h) {
  winmsg::WireMessage w;
  w.kind = winmsg::WireKind::Post;
  w.message = WM_COMMAND;
  w.wParam = 99;
  std::string bytes = winmsg::EncodeWire(w);
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = winmsg::SocketPath(h.SocketName()).string();
  std::memcpy(addr.sun_path, path.data(), path.size());
  iovec iov{bytes.data(), bytes.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
  msghdr msg{};
  msg.msg_name = &addr;
  msg.msg_namelen = sizeof addr;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_CREDENTIALS;
  c->cmsg_len = CMSG_LEN(sizeof(ucred));
  ucred cred{::getpid(), 65534, 65534};
  std::memcpy(CMSG_DATA(c), &cred, sizeof cred);
  ssize_t n = ::sendmsg(fd, &msg, 0);
  int err = n < 0 ? errno : 0;
  ::close(fd);
  return err;
}

}  // namespace

int main() {
  auto queue = ThreadQueue::ForCurrentThread();
  Window window;
  window.OnAnyMessage([&window](const Message& m) -> LRESULT {
    if (!m.sent) Say("got " + std::to_string(m.message) + " " + std::to_string(m.wParam) + " " + std::to_string(m.lParam));
    return DefWindowProc(window.Handle(), m);
  });
  window.OnMessage(WM_DESTROY, [](const Message&) -> LRESULT {
    Say("wm_destroy");
    return 0;
  });
  window.OnMessage(WM_USER + 1, [](const Message& m) -> LRESULT {
    return static_cast<LRESULT>(m.wParam) * 1000 + m.lParam;
  });
  window.OnMessage(WM_COPYDATA, [](const Message& m) -> LRESULT {
    LRESULT sum = m.lParam;
    for (size_t i = 0; i + 4 <= m.data.size(); i += 4) {
      int32_t v;
      std::memcpy(&v, m.data.data() + i, 4);
      sum += v;
    }
    return sum;
  });
  std::unique_ptr<Mailslot> slot;
  Event unhang;

  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line == "unhang") {
        unhang.Set();
        continue;
      }
      queue->PostCall([&, line] {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "create") {
          std::string error;
          Say(window.Create(Rest(in), &error) ? "created" : "error " + error);
        } else if (cmd == "destroy") {
          window.Destroy();
          Say("destroyed");
        } else if (cmd == "post") {
          int n = 0;
          in >> n;
          WindowHandle h = FindWindow(Rest(in));
          int posted = 0;
          for (int i = 1; i <= n; ++i)
            if (PostMessage(h, WM_COMMAND, static_cast<WPARAM>(i), 7 * i)) ++posted;
          Say("posted " + std::to_string(posted));
        } else if (cmd == "send") {
          UINT msg = 0;
          WPARAM w = 0;
          LPARAM l = 0;
          in >> msg >> w >> l;
          WindowHandle h = FindWindow(Rest(in));
          Say("sending");
          SendResult r = SendMessageTimeout(h, msg, w, l, 10000);
          Say(std::string("sent ") + StatusName(r.status) + " " + std::to_string(r.result));
        } else if (cmd == "hang") {
          Say("hanging");
          unhang.Wait(60000);
          Say("unhung");
        } else if (cmd == "mailslot-create") {
          std::string error;
          slot = Mailslot::Create(Rest(in), kMailslotMaxMessage, kMailslotReadTimeoutMs, &error);
          Say(slot ? "mailslot created" : "mailslot error " + error);
        } else if (cmd == "mailslot-read") {
          std::string text;
          if (slot && slot->Read(text) == MailslotRead::Message) {
            unsigned sum = 0;
            for (unsigned char c : text) sum = sum * 31 + c;
            Say("read message " + std::to_string(text.size()) + " " + std::to_string(sum));
          } else {
            Say("read timeout");
          }
        } else if (cmd == "mailslot-write") {
          size_t size = 0;
          in >> size;
          auto w = MailslotWriter::Open(Rest(in));
          std::string text(size, 'x');
          bool ok = w && w->Write(text);
          Say(std::string("write ") + (w ? "1" : "0") + " " + (ok ? "1" : "0"));
        } else if (cmd == "foreign-post") {
          Say("foreign " + std::to_string(ForeignPost(FindWindow(Rest(in)))));
        } else if (cmd == "quit") {
          PostQuitMessage(0);
        } else {
          Say("unknown " + cmd);
        }
      });
    }
    queue->PostCall([] { PostQuitMessage(0); });
  });
  reader.detach();
  Say("ready");
  int code = RunMessageLoop();
  Say("bye");
  window.Destroy();
  std::fflush(stdout);
  std::exit(code);
}
