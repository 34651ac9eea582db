#pragma once
// The top-level windows of the peers the FIG-encoding program tells about a finished or
// cancelled FIG file ("Mavrok"), reached through the platform's windows by title: the
// main frame's INeloFrame (figencoding/model/NeloDoc.h) uses these.
#include <string_view>

namespace vyd::figencoding {

// Whether a window of that title exists.
bool FindPeerWindow(std::string_view title);
// Sends WM_COMMAND id (lParam 0) to the window and returns when its handler has run;
// false when the window is missing or did not answer.
bool SendPeerCommand(std::string_view title, int id);

}  // namespace vyd::figencoding
