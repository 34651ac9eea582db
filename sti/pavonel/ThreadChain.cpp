#include "sti/pavonel/ThreadChain.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Log.h"
#include "platform/Thread.h"

namespace vyd::sti {

struct ThreadChain::Link::State {
  std::string name;
  mutable std::mutex mutex;
  std::condition_variable ended;
  int live = 0;
  std::vector<std::thread::id> liveIds;
  bool hasCurrent = false;
  uint64_t started = 0;
  // The done event of the thread started last: the predecessor of the next one.
  std::shared_ptr<platform::Event> lastDone;
  // Free while no thread of the chain delivers.
  platform::Event token{platform::Event::Kind::Auto, true};

  // Starts a thread that runs body; the caller holds the mutex. False when the system
  // cannot make one.
  bool Launch(const std::shared_ptr<State>& self, Body body);
};

bool ThreadChain::Link::State::Launch(const std::shared_ptr<State>& self, Body body) {
  auto predecessor = lastDone;
  auto done = std::make_shared<platform::Event>(platform::Event::Kind::Manual);
  try {
    std::thread t([self, body, predecessor, done]() mutable {
      platform::SetCurrentThreadName(self->name);
      {
        Link link(self, body, std::move(predecessor));
        body(link);
      }
      // What the body holds (its owner, perhaps the owner's last reference) is let go
      // before the thread counts as ended, so that a join that has seen it end finds
      // nothing of it still at work.
      body = nullptr;
      done->Set();
      std::lock_guard<std::mutex> g(self->mutex);
      --self->live;
      for (auto it = self->liveIds.begin(); it != self->liveIds.end(); ++it) {
        if (*it == std::this_thread::get_id()) {
          self->liveIds.erase(it);
          break;
        }
      }
      self->ended.notify_all();
    });
    ++live;
    liveIds.push_back(t.get_id());
    t.detach();
  } catch (const std::system_error& e) {
    platform::LogLine(platform::LogLevel::Error, "thread '" + name + "' could not be started: " + e.what());
    return false;
  }
  lastDone = std::move(done);
  hasCurrent = true;
  ++started;
  return true;
}

ThreadChain::Link::Link(std::shared_ptr<State> chain, Body body, std::shared_ptr<platform::Event> predecessorDone)
    : chain_(std::move(chain)), body_(std::move(body)), predecessorDone_(std::move(predecessorDone)) {}

ThreadChain::Link::~Link() {
  if (hasToken_) chain_->token.Set();
  if (current_) {
    std::lock_guard<std::mutex> g(chain_->mutex);
    chain_->hasCurrent = false;
  }
}

void ThreadChain::Link::HandOver() {
  if (!current_) return;
  current_ = false;
  std::lock_guard<std::mutex> g(chain_->mutex);
  chain_->hasCurrent = false;
  chain_->Launch(chain_, body_);
}

bool ThreadChain::Link::AwaitTurn(const std::vector<platform::Event*>& stop) {
  if (hasToken_) return true;
  std::vector<platform::Event*> events = stop;
  if (predecessorDone_) {
    events.push_back(predecessorDone_.get());
    if (platform::WaitForAny(events) != static_cast<int>(stop.size())) return false;
    events.pop_back();
  }
  events.push_back(&chain_->token);
  if (platform::WaitForAny(events) != static_cast<int>(stop.size())) return false;
  hasToken_ = true;
  return true;
}

ThreadChain::ThreadChain(std::string threadName) : state_(std::make_shared<Link::State>()) {
  state_->name = platform::CutThreadName(threadName);
}

ThreadChain::~ThreadChain() {
  if (!Join(5000))
    platform::LogLine(platform::LogLevel::Error,
                      "thread chain '" + state_->name + "' did not end within 5000 ms; left to end on its own");
}

bool ThreadChain::Start(Body body) {
  std::lock_guard<std::mutex> g(state_->mutex);
  if (state_->hasCurrent) return false;
  return state_->Launch(state_, std::move(body));
}

bool ThreadChain::Running() const {
  std::lock_guard<std::mutex> g(state_->mutex);
  return state_->hasCurrent;
}

uint64_t ThreadChain::ThreadsStarted() const {
  std::lock_guard<std::mutex> g(state_->mutex);
  return state_->started;
}

bool ThreadChain::Join(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  const auto me = std::this_thread::get_id();
  auto done = [&] {
    for (const auto& id : state_->liveIds)
      if (id != me) return false;
    return true;
  };
  return state_->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

}  // namespace vyd::sti
