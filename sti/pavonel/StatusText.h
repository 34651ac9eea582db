#pragma once
// The texts of the controller's tray icon: from the link states that the status thread
// reads every 100 ms, the tooltip and whether the icon turns, shown once on each change
// between the groups of states.
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "sti/transport/ZntSocket.h"

namespace vyd::sti {

// What changes on the icon when the link enters another group of states.
struct StatusUpdate {
  bool animated = false;           // the animation icons in turn, else the still main icon
  std::optional<std::string> tip;  // a new tooltip, or the old one stays
};

class StatusText {
 public:
  // The groups of states that the icon tells apart.
  enum class Group { Closed, SynSent, Connected, Closing, NotInit, Waiting };
  static std::optional<Group> GroupOf(int state);

  // The icon starts as if NOT_INIT had been shown.
  StatusText() = default;

  // A state read at the local time given: the update when the state lies in another group
  // than the last one shown, else nothing. States outside 100 to 110 are ignored.
  std::optional<StatusUpdate> OnState(int state, const platform::SystemTime& localTime);

  bool NeverConnected() const { return neverConnected_; }
  bool Reconnecting() const { return reconnecting_; }

  // A text of the table with the time put in ("%d.%m %H:%M:%S"), at most 100 characters;
  // "Error in building string !" when it cannot be built.
  static std::string Build(const char* format, const platform::SystemTime& localTime);

 private:
  Group shown_ = Group::NotInit;
  bool neverConnected_ = true;
  bool reconnecting_ = false;
};

}  // namespace vyd::sti
