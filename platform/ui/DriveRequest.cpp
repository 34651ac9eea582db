/*
 * Turns a request into lines of text, sends it to a window found by its title and turns the reply
 * into an Answer. Drive encodes before it looks for the window, and a failure at any step leaves
 * delivered false with the reason in text. Decode is the receiving side of Encode, while Fields
 * and Lines take the text of a reply apart.
 */
#include "platform/ui/DriveRequest.h"

#include "platform/winmsg/Messages.h"
#include "platform/winmsg/Window.h"

namespace vyd::platform::drive {

// Target "modal", action "type" and argument "1005" give "modal\ntype\n1005\n". Even an empty
// target and action produce two line breaks, so an empty result can only mean that a line was
// refused.
std::string Encode(const Request& request) {
  std::string out;
  const auto add = [&out](std::string_view line) {
    if (line.find('\n') != std::string_view::npos) return false;
    out.append(line);
    out.push_back('\n');
    return true;
  };
  if (!add(request.target) || !add(request.action)) return {};
  for (const std::string& a : request.args)
    if (!add(a)) return {};
  return out;
}

std::optional<Request> Decode(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with its break
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // The target may be empty but the action may not: "\nread\n" is accepted, "modal\n" and
  // "modal\n\n" are refused. Lines after the second become the arguments, empty ones included.
  if (lines.size() < 2 || lines[1].empty()) return std::nullopt;
  Request r;
  r.target = std::move(lines[0]);
  r.action = std::move(lines[1]);
  r.args.assign(std::make_move_iterator(lines.begin() + 2), std::make_move_iterator(lines.end()));
  return r;
}

Answer Drive(std::string_view windowTitle, const Request& request, uint32_t timeoutMs) {
  Answer a;
  const std::string bytes = Encode(request);
  if (bytes.empty()) {
    a.text = "not sent: a line break in the request";
    return a;
  }
  const WindowHandle w = FindWindow(windowTitle);
  if (!w) {
    a.text = "no window \"" + std::string(windowTitle) + "\"";
    return a;
  }
  const SendResult r = SendMessageTimeout(w, WM_VYD_DRIVE, 0, 0, timeoutMs, bytes);
  switch (r.status) {
    case SendStatus::Ok:
      a.delivered = true;
      // Delivered and done are separate: a window that replies with a result other than 1 got the
      // request but did not carry it out, and its text is kept in both cases.
      a.done = r.result == 1;
      a.text = r.text;
      break;
    case SendStatus::NoWindow:
      a.text = "the window \"" + std::string(windowTitle) + "\" has gone";
      break;
    case SendStatus::Timeout:
      a.text = "no answer from \"" + std::string(windowTitle) + "\" within " + std::to_string(timeoutMs) + " ms";
      break;
    case SendStatus::Failed:
      a.text = "the request could not be delivered to \"" + std::string(windowTitle) + "\"";
      break;
  }
  return a;
}

std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> out;
  for (;;) {
    const size_t tab = line.find('\t');
    // Without a further tab the position is npos and substr takes the rest. "a\t\tb" gives "a", ""
    // and "b"; an empty line gives one empty field.
    out.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return out;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  // Unlike Fields, an empty text gives no entry, and a closing line break adds none: "a\nb\n" and
  // "a\nb" both give two lines.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    out.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace vyd::platform::drive
