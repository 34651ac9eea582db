/*
 * Runs a function on a named thread and lets its owner wait for the end with a time limit. Start
 * creates an event that the thread sets after the body; Join and Running look at that event, not
 * at the thread itself.
 */
#include "platform/Thread.h"

#include <pthread.h>

#include "platform/Log.h"

namespace vyd::platform {

std::string CutThreadName(std::string_view name) {
  // Linux refuses a longer name instead of cutting it: "message-dispatcher" becomes
  // "message-dispatc".
  return std::string(name.substr(0, kMaxThreadName));
}

void SetCurrentThreadName(std::string_view name) {
  std::string cut = CutThreadName(name);
  pthread_setname_np(pthread_self(), cut.c_str());
}

std::string CurrentThreadName() {
  char buf[32] = {};
  pthread_getname_np(pthread_self(), buf, sizeof buf);
  return buf;
}

WorkerThread::~WorkerThread() {
  if (!thread_.joinable()) return;
  // Destroyed by its own thread (whose body held the owner's last reference): it ends
  // right after.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  if (!Join(2000)) {
    LogLine(LogLevel::Error, "thread '" + name_ + "' did not end within 2000 ms; left to end on its own");
    thread_.detach();
  }
}

bool WorkerThread::Start(std::string name, std::function<void()> body) {
  if (thread_.joinable()) {
    if (Running()) return false;
    // The earlier body has ended but was not joined; assigning to a joinable std::thread would
    // terminate the program.
    thread_.join();
  }
  name_ = std::move(name);
  done_ = std::make_shared<Event>(Event::Kind::Manual);
  // The thread shares ownership of the event, so it can still set it after being detached from a
  // destroyed WorkerThread.
  auto done = done_;
  std::string threadName = name_;
  thread_ = std::thread([done, threadName, body = std::move(body)] {
    SetCurrentThreadName(threadName);
    body();
    done->Set();
  });
  return true;
}

bool WorkerThread::Join(uint32_t timeoutMs) {
  if (!thread_.joinable()) return true;
  if (thread_.get_id() == std::this_thread::get_id()) return false;
  // std::thread has no timed join, so the limit is applied to the event.
  if (!done_->Wait(timeoutMs)) return false;
  thread_.join();
  return true;
}

bool WorkerThread::Running() const { return thread_.joinable() && done_ && !done_->IsSet(); }

}  // namespace vyd::platform
