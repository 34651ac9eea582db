/*
 * Turns a message box into one log line and answers at once with the box's default button, so no
 * caller waits for a user.
 */
#include "platform/LoggingMessageService.h"

#include "platform/Log.h"

namespace vyd::platform {

int LoggingMessageService::Show(const MessageBoxRequest& request) {
  LogLevel level = LogLevel::Info;
  switch (request.type & MB_ICONMASK) {
    case MB_ICONERROR: level = LogLevel::Error; break;
    case MB_ICONWARNING: level = LogLevel::Warning; break;
    // Question and information boxes, and those without an icon, stay at Info.
    default: break;
  }
  const int answer = DefaultButtonOf(request.type);
  std::string buttons;
  for (int b : ButtonsOf(request.type)) {
    if (!buttons.empty()) buttons += "/";
    buttons += ButtonName(b);
  }
  LogLine(level, "message box \"" + request.caption + "\": " + request.text + " [" + buttons + "] -> " +
                     ButtonName(answer));
  return answer;
}

}  // namespace vyd::platform
