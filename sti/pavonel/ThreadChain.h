#pragma once
// A worker that hands over to a fresh successor thread after every result: each thread
// of the chain polls for work, starts its successor as soon as it has something to
// deliver, delivers it and ends. Deliveries keep their order and never overlap: a thread
// delivers only after its predecessor has ended, and one delivery token serves the whole
// chain, also across restarts. While a thread waits for its turn, the stop events end
// the wait, so that a delivery (an event handler) that stops the chain itself does not
// wait for its successor, nor the successor for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"

namespace vyd::sti {

class ThreadChain {
 public:
  class Link;
  using Body = std::function<void(Link&)>;

  explicit ThreadChain(std::string threadName);
  // Waits for the chain's threads for at most 5000 ms.
  ~ThreadChain();
  ThreadChain(const ThreadChain&) = delete;
  ThreadChain& operator=(const ThreadChain&) = delete;

  // Starts a first thread running body, unless a thread of the chain is current (still
  // polling: it has not handed over). False when one is current or no thread can be made.
  bool Start(Body body);
  // True while a thread of the chain is current.
  bool Running() const;
  // Waits until every thread of the chain has ended, the calling thread excepted, at most
  // timeoutMs; false when some have not. A thread has ended once its body is over and
  // has let go of what it held.
  bool Join(uint32_t timeoutMs);
  // How many threads the chain has started in all.
  uint64_t ThreadsStarted() const;

  // What a thread of the chain does with its place in it.
  class Link {
   public:
    ~Link();
    // Starts the successor; from now on this thread is no longer current.
    void HandOver();
    // Waits until the predecessor has ended and the delivery token is free, or until one
    // of the events is signalled; true when it is this thread's turn to deliver. The
    // turn lasts until the thread ends.
    bool AwaitTurn(const std::vector<platform::Event*>& stop);

   private:
    friend class ThreadChain;
    struct State;
    Link(std::shared_ptr<State> chain, Body body, std::shared_ptr<platform::Event> predecessorDone);
    std::shared_ptr<State> chain_;
    Body body_;
    std::shared_ptr<platform::Event> predecessorDone_;
    bool current_ = true;
    bool hasToken_ = false;
  };

 private:
  std::shared_ptr<Link::State> state_;
};

}  // namespace vyd::sti
