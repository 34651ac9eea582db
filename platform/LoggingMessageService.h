#pragma once
// The message service of a server without a display: every box becomes a line of the
// log, with its caption, text and buttons, and is answered with its default button.
#include "platform/MessageService.h"

namespace vyd::platform {

class LoggingMessageService : public MessageService {
 public:
  int Show(const MessageBoxRequest& request) override;
};

}  // namespace vyd::platform
