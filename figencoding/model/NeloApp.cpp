/*
 * The start check looks for a window titled "Nelo" and shows the message before it returns false.
 */
#include "figencoding/model/NeloApp.h"

#include "figencoding/model/MessageHolder.h"
#include "figencoding/model/NeloPeers.h"

namespace vyd::figencoding {

bool CNeloApp::CheckSingleInstance() {
  if (!FindPeerWindow(kNeloWindowTitle)) return true;
  CMessageHolder(kNeloAlreadyRunningText).ShowStored();
  return false;
}

}  // namespace vyd::figencoding
