#pragma once
// The requests of the remote driver (RemoteDriver.h and README-RemoteDriver.md) as the
// sender builds them, and the send itself. This half needs no Qt: station-check and other
// tools drive the station's programs with it.
//
//   using namespace vyd::platform::drive;
//   Answer a = Drive("Mavrok", {"modal", "type", {"1005", "TwoRadios"}});
//   if (!a.done) std::printf("%s\n", a.text.c_str());
//
// A request is lines of text: the target, the action, then one line per argument. An
// argument holds no line break.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::platform::drive {

struct Request {
  // "self" (or empty): the window the request is sent to; "modal": the program's active
  // modal dialog or message box; "popup": its open pop-up menu; "title:TEXT": its
  // top-level window of that title (letters without regard to case)
  std::string target;
  std::string action;
  std::vector<std::string> args;
};

// Empty when an argument holds a line break (or the target or action does).
std::string Encode(const Request& request);
std::optional<Request> Decode(std::string_view text);

struct Answer {
  // the window got the request and its program served it
  bool delivered = false;
  // the action was done, the read gave its text
  bool done = false;
  // what was read, or why it was not done (or not delivered)
  std::string text;
};

// Sends the request to the window of the title (FindWindow) and waits up to timeoutMs for
// the answer. The answer of an action that opens a modal loop (a message box, a dialog, a
// wait) comes when the loop runs, with the text "running".
Answer Drive(std::string_view windowTitle, const Request& request, uint32_t timeoutMs = 10000);

// The fields of one line of a read's answer (tab-separated).
std::vector<std::string> Fields(std::string_view line);
// The lines of a read's answer.
std::vector<std::string> Lines(std::string_view text);

}  // namespace vyd::platform::drive
