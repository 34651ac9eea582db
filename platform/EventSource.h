#pragma once
// The connection point of a component: the sinks of one event interface, held in the
// order they were connected and called synchronously, one after the other, on the thread
// that raises the event. Sinks may connect or disconnect while an event is raised (the
// event goes to the sinks connected when it started). Results of sinks are ignored.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vyd::platform {

template <typename Sink>
class EventSource {
 public:
  using Cookie = uint32_t;

  // Connects a sink; the cookie (never 0) disconnects it again.
  Cookie Advise(std::shared_ptr<Sink> sink) {
    if (!sink) return 0;
    std::lock_guard<std::mutex> g(mutex_);
    Cookie c = ++lastCookie_;
    sinks_.emplace_back(c, std::move(sink));
    return c;
  }
  // False when no sink has that cookie.
  bool Unadvise(Cookie cookie) {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
      if (it->first == cookie) {
        sinks_.erase(it);
        return true;
      }
    }
    return false;
  }
  void UnadviseAll() {
    std::lock_guard<std::mutex> g(mutex_);
    sinks_.clear();
  }
  size_t Count() const {
    std::lock_guard<std::mutex> g(mutex_);
    return sinks_.size();
  }

  // Calls f(sink) for each connected sink, in connection order.
  template <typename F>
  void Fire(F&& f) const {
    std::vector<std::shared_ptr<Sink>> now;
    {
      std::lock_guard<std::mutex> g(mutex_);
      now.reserve(sinks_.size());
      for (const auto& s : sinks_) now.push_back(s.second);
    }
    for (const auto& s : now) f(*s);
  }

 private:
  mutable std::mutex mutex_;
  Cookie lastCookie_ = 0;
  std::vector<std::pair<Cookie, std::shared_ptr<Sink>>> sinks_;
};

}  // namespace vyd::platform
