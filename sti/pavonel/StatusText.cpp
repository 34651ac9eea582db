/*
 * Turns polled link states into tooltip updates. OnState maps a state to its group, drops it if
 * the group is unknown or already shown, and otherwise picks a text that Build stamps with the
 * time. The wording depends on flags left by earlier calls, so states must come in the order they
 * were read.
 */
#include "sti/pavonel/StatusText.h"

#include <ctime>

namespace vyd::sti {

std::optional<StatusText::Group> StatusText::GroupOf(int state) {
  switch (state) {
    case CLOSED:
    case LAST_ACK:
      return Group::Closed;
    case SYN_SENT:
      return Group::SynSent;
    case SYN_RCVD:
    case ESTABLISHED:
      return Group::Connected;
    case CLOSING:
      return Group::Closing;
    case NOT_INIT:
      return Group::NotInit;
    case END_WAIT_1:
    case END_WAIT_2:
    case CLOSE_WAIT:
    case TIME_WAIT:
      return Group::Waiting;
    default:
      return std::nullopt;
  }
}

std::string StatusText::Build(const char* format, const platform::SystemTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_wday = t.dayOfWeek;
  tm.tm_isdst = -1;
  char text[100];
  const size_t n = std::strftime(text, sizeof text, format, &tm);
  // strftime gives 0 when the text and its closing null do not fit in the 100 bytes; the buffer's
  // contents are then unspecified.
  if (n == 0) return "Error in building string !";
  return std::string(text, n);
}

std::optional<StatusUpdate> StatusText::OnState(int state, const platform::SystemTime& localTime) {
  const auto group = GroupOf(state);
  if (!group || *group == shown_) return std::nullopt;
  shown_ = *group;
  StatusUpdate u;
  switch (*group) {
    case Group::Closed:
      // With reconnecting_ set the tip stays empty. After a loss, SYN_SENT sets the flag, so
      // further rounds of CLOSED and SYN_SENT keep the time of the first attempt until a
      // connection clears it.
      if (neverConnected_)
        u.tip = Build("Pavonel building connection canceld at %d.%m %H:%M:%S !", localTime);
      else if (!reconnecting_)
        u.tip = Build("Pavonel lost connection at %d.%m %H:%M:%S !", localTime);
      break;
    case Group::SynSent:
      if (neverConnected_) {
        u.tip = Build("Pavonel try to connecting since %d.%m %H:%M:%S !", localTime);
      } else if (!reconnecting_) {
        u.tip = Build("Pavonel try to reconnecting since %d.%m %H:%M:%S !", localTime);
        reconnecting_ = true;
      }
      break;
    case Group::Connected:
      u.animated = true;
      u.tip = Build(neverConnected_ ? "Pavonel connect at %d.%m %H:%M:%S !" : "Pavonel reconnect at %d.%m %H:%M:%S !",
                    localTime);
      // Cleared only after the text is built, since the wording above depends on it.
      neverConnected_ = false;
      reconnecting_ = false;
      break;
    case Group::Closing:
      u.tip = Build("Pavonel try to close since %d.%m %H:%M:%S !", localTime);
      break;
    case Group::NotInit:
      u.tip = Build(neverConnected_ ? "Pavonel started at %d.%m %H:%M:%S !" : "Pavonel is uninitilized since %d.%m %H:%M:%S !",
                    localTime);
      break;
    case Group::Waiting:
      u.tip = Build("Pavonel wait for closing since %d.%m %H:%M:%S !", localTime);
      break;
  }
  return u;
}

}  // namespace vyd::sti
