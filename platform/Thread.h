#pragma once
// Named worker threads with bounded joins.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Event.h"

namespace vyd::platform {

// Linux keeps 15 characters of a thread name.
inline constexpr size_t kMaxThreadName = 15;
std::string CutThreadName(std::string_view name);
// Names the calling thread (cut to what Linux allows).
void SetCurrentThreadName(std::string_view name);
std::string CurrentThreadName();

// A thread that runs one function. Join waits at most the given time; a thread that does
// not end in time stays joinable and Join can be called again.
class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(std::string name, std::function<void()> body) { Start(std::move(name), std::move(body)); }
  // A thread still running at destruction is waited for 2000 ms, then left to end on
  // its own (detached), so that a stuck thread never hangs its owner. Destroyed from its
  // own thread, it is detached at once.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts the thread; false when one is already running.
  bool Start(std::string name, std::function<void()> body);
  bool Join(uint32_t timeoutMs);
  bool Running() const;
  bool Joinable() const { return thread_.joinable(); }
  std::thread::id Id() const { return thread_.get_id(); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::thread thread_;
  std::shared_ptr<Event> done_;
};

}  // namespace vyd::platform
