/*
 * Looks up another program's window by title on each call, either to test that it exists or to
 * send it a command with a limited wait; false when none is found.
 */
#include "figencoding/model/NeloPeers.h"

#include "platform/winmsg/Window.h"

namespace vyd::figencoding {

bool FindPeerWindow(std::string_view title) { return static_cast<bool>(platform::FindWindow(title)); }

bool SendPeerCommand(std::string_view title, int id) {
  const platform::WindowHandle window = platform::FindWindow(title);
  if (!window) return false;
  return platform::SendMessageTimeout(window, platform::WM_COMMAND, static_cast<platform::WPARAM>(id), 0,
                                      platform::kDefaultSendTimeoutMs)
      .Ok();
}

}  // namespace vyd::figencoding
