// Test helper: a stand-in for the control-file core (built as mavrok_core_peer) or for the
// FIG-encoding program Nelo (mavrok_nelo_peer), in a process of its own.
//
// Started without arguments it plays its part by itself: the core creates its window
// "VYD Command Handler" and opens its ends of both channels when asked; Nelo creates its
// window "Nelo" and answers every hand-over with an export in generate mode of the FIG file
// it was given. Either ends when its window gets WM_CLOSE.
//
// Started with "scripted" it is driven line by line through its standard input:
//   window / close      creates or destroys its window; "window created" / "window closed"
//   send TEXT           (core) writes the lines of TEXT as records of one message to the
//                       main program and posts 4000 and 4001 to "Mavrok"; "sent STATUS"
//   export TEXT         (Nelo) writes TEXT as neloexport.fst and sends 4020 to "Mavrok";
//                       "exported STATUS"
//   cancel              (Nelo) sends 4021 to "Mavrok"; "cancelled STATUS"
//   quit                "bye"
// and it reports what reaches its window: "connect 4004", "connect 4009", "read N" (the
// records read), "envelope TEXT" (each envelope the process notification completes),
// "tl TEXT" (each transport-layer record), "import TEXT" (Nelo: neloimport.fst).
// Texts are escaped: "\\" for a backslash, "\n" for a line feed, "\r" for a carriage return.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/mailslot/Mailslot.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/ThreadQueue.h"
#include "platform/winmsg/Window.h"

using namespace vyd::platform;

namespace {

std::mutex g_out;
void Say(const std::string& line) {
  std::lock_guard<std::mutex> g(g_out);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
  }
  return out;
}

std::string Station() {
  const char* home = std::getenv("VYD_HOME");
  return home ? std::string(home) + "/" : std::string("./");
}

[[maybe_unused]] std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

[[maybe_unused]] void ReadRecords(Mailslot* slot, std::deque<std::string>& records) {
  if (!slot) return;
  slot->SetReadTimeout(0);
  std::string m;
  while (slot->Read(m) == MailslotRead::Message) {
    if (!m.empty() && m.back() == '\0') m.pop_back();
    size_t pos = 0, sep;
    while ((sep = m.find("\n\n", pos)) != std::string::npos) {
      records.push_back(m.substr(pos, sep - pos));
      pos = sep + 2;
    }
  }
}

int SendToMavrok(int id) {
  const WindowHandle mavrok = FindWindow("Mavrok");
  if (!mavrok) return 0;
  return SendMessageTimeout(mavrok, WM_COMMAND, static_cast<WPARAM>(id), 0, kDefaultSendTimeoutMs).Ok() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool scripted = argc > 1 && std::string(argv[1]) == "scripted";
#ifdef PEER_NELO
  const char* title = "Nelo";
#else
  const char* title = "VYD Command Handler";
#endif
  auto queue = ThreadQueue::ForCurrentThread();
  Window window;
  std::unique_ptr<MailslotWriter> toMavrok, tlToMavrok;
  std::unique_ptr<Mailslot> own, ownTl;
  std::deque<std::string> records, tlRecords;

  window.OnMessage(WM_CLOSE, [&](const Message&) -> LRESULT {
    window.Destroy();
    if (!scripted) PostQuitMessage(0);
    return 0;
  });
  window.OnAnyMessage([&](const Message& m) -> LRESULT {
    if (m.message != WM_COMMAND) return DefWindowProc(window.Handle(), m);
    const int id = LOWORD(m.wParam);
#ifdef PEER_NELO
    if (id == 4020) {
      const std::string import = ReadFile(Station() + "neloimport.fst");
      if (scripted) {
        Say("import " + Escape(import));
        return 0;
      }
      // generate: the FIG file of the import comes back as it is
      std::string name = "UNKNOWN";
      const size_t at = import.find("FIGFILE=");
      if (at != std::string::npos) name = import.substr(at + 8, import.find_first_of("\r\n", at) - at - 8);
      std::ofstream(Station() + "neloexport.fst", std::ios::binary)
          << "; generated\r\n[Header]\r\nMode=FIGFILE_GENERATE\r\nFIGFILE=" << name
          << "\r\nType=NOCOND\r\nFIG_BPS=16\r\n\r\n[FIGFILE]\r\nFIGFILE DEF " << name << " 1;\r\n";
      queue->PostCall([] { SendToMavrok(4020); });
    }
#else
    switch (id) {
      case 4004:
        toMavrok = MailslotWriter::Open("\\\\.\\MAILSLOT\\MKVYDCH");
        if (toMavrok) own = Mailslot::Create("\\\\.\\MAILSLOT\\VYDCHMK", 8000, 0);
        if (scripted) Say("connect 4004");
        break;
      case 4009:
        tlToMavrok = MailslotWriter::Open("\\\\.\\MAILSLOT\\MKVYDTLH");
        if (tlToMavrok) ownTl = Mailslot::Create("\\\\.\\MAILSLOT\\VYDTLHMK", 8000, 0);
        if (scripted) Say("connect 4009");
        break;
      case 4002: {
        const size_t before = records.size();
        ReadRecords(own.get(), records);
        if (scripted) Say("read " + std::to_string(records.size() - before));
        break;
      }
      case 4003: {
        std::string text;
        while (!records.empty()) {
          const std::string r = records.front();
          records.pop_front();
          text += (text.empty() ? "" : "\n") + r;
          if (r.find("[END]") != std::string::npos) {
            if (scripted) Say("envelope " + Escape(text));
            text.clear();
          }
        }
        if (!text.empty() && scripted) Say("envelope " + Escape(text));
        break;
      }
      case 4007:
        ReadRecords(ownTl.get(), tlRecords);
        break;
      case 4008:
        while (!tlRecords.empty()) {
          if (scripted) Say("tl " + Escape(tlRecords.front()));
          tlRecords.pop_front();
        }
        break;
      default:
        if (scripted) Say("command " + std::to_string(id));
        break;
    }
#endif
    return 0;
  });

  if (!scripted) {
    std::string error;
    if (!window.Create(title, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return RunMessageLoop();
  }

  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      queue->PostCall([&, line] {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (cmd == "window") {
          std::string error;
          Say(window.Create(title, &error) ? "window created" : "window error " + error);
        } else if (cmd == "close") {
          window.Destroy();
          Say("window closed");
        } else if (cmd == "send") {
          std::string message;
          std::istringstream lines(Unescape(rest));
          std::string l;
          while (std::getline(lines, l)) message += l + "\n\n";
          message.push_back('\0');
          const bool written = toMavrok && toMavrok->Write(message);
          const WindowHandle mavrok = FindWindow("Mavrok");
          if (mavrok) {
            PostMessage(mavrok, WM_COMMAND, 4000, 0);
            PostMessage(mavrok, WM_COMMAND, 4001, 0);
          }
          Say(std::string("sent ") + (written && mavrok ? "1" : "0"));
        } else if (cmd == "export") {
          std::ofstream(Station() + "neloexport.fst", std::ios::binary) << Unescape(rest);
          Say("exported " + std::to_string(SendToMavrok(4020)));
        } else if (cmd == "cancel") {
          Say("cancelled " + std::to_string(SendToMavrok(4021)));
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
