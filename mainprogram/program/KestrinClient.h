#pragma once
// The profile database object of the main program: the local server Kestrin
// (com.vandrel.Kestrin) reached on the session bus, seen through the main program's
// IKestrin (ProfileDatabase.h). A profile it hands out answers the four query interfaces
// the document asks for (profile block, capacity, stream limits, memory limits) by calls
// on the server's profile object.
#include <memory>

#include "mainprogram/config/ProfileDatabase.h"

namespace vyd::mainprogram {

// The client, or none when the server cannot be reached (the failure is logged).
std::unique_ptr<IKestrin> CreateKestrinClient();

}  // namespace vyd::mainprogram
