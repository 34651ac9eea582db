#pragma once
// The log of a bounded queue. Every queue that something outside the process fills (a
// peer's messages, a device's telegrams, an application that queues faster than a line
// carries) has a bound: once it holds that many entries it refuses new ones, and what it
// holds already stays. A full spell is logged twice: when the first entry is refused, and
// when the queue takes entries again, with the number refused in between. The owner calls
// Refused (or RefusedWhole, for a message of several entries that is refused whole) and
// Accepted under the queue's own lock; the log needs no lock of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/Log.h"

namespace vyd::platform {

class QueueBoundLog {
 public:
  explicit QueueBoundLog(std::string what) : what_(std::move(what)) {}

  // An entry was refused: the queue holds limit entries.
  void Refused(size_t limit) { RefusedWhole(1, limit, limit); }
  // A whole message of `entries` entries was refused: the queue holds `held` of its `limit`
  // and has no room for all of them (a message is taken whole or not at all).
  void RefusedWhole(size_t entries, size_t held, size_t limit) {
    if (refused_ == 0) {
      if (held >= limit)
        LogF(LogLevel::Warning, "%s holds %zu entries, as many as it takes: new ones are refused until it has room",
             what_.c_str(), limit);
      else
        LogF(LogLevel::Warning,
             "%s holds %zu of %zu entries, no room for a whole message of %zu: new ones are refused until it has room",
             what_.c_str(), held, limit, entries);
    }
    refused_ += entries;
    total_ += entries;
  }
  // An entry was taken.
  void Accepted() {
    if (refused_ == 0) return;
    LogF(LogLevel::Warning, "%s takes entries again; %llu were refused while it was full", what_.c_str(),
         static_cast<unsigned long long>(refused_));
    refused_ = 0;
  }
  // Refused over the queue's whole life.
  uint64_t TotalRefused() const { return total_; }

 private:
  std::string what_;
  uint64_t refused_ = 0;  // in the present full spell
  uint64_t total_ = 0;
};

}  // namespace vyd::platform
