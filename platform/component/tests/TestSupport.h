/*
 * Turns each event into a line of text and queues it under a mutex, so a test can wait for a
 * number of events and then compare the list with expected text. Bundles are also kept whole, for
 * checks on their fields.
 */
#pragma once
// What the component tests share: an event recorder and a test-server helper.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/component/tests/ComponentTest.h"

namespace vyd::componenttest {

// Records the events of the shared test object; they may arrive on any thread.
class Recorder : public _ITestSharedEvents {
 public:
  void ValueChanged(const std::string& PValue, uint32_t PSerial) override {
    Add("value " + PValue + " " + std::to_string(PSerial));
  }
  void Tick(uint32_t PIndex) override { Add("tick " + std::to_string(PIndex)); }
  void BundleSent(const TestBundle& PBundle, uint32_t PSerial) override {
    {
      // Stored before the text line is added, so a test woken by that line already finds the
      // bundle. The block ends first because Add locks the same mutex.
      std::lock_guard<std::mutex> g(mutex_);
      bundles_.push_back(PBundle);
    }
    Add("bundle " + PBundle.Name + " " + std::to_string(PSerial));
  }

  bool WaitFor(size_t count, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> g(mutex_);
    // Counts everything recorded since construction, so a second wait must ask for the running
    // total, not for the new events alone.
    return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return events_.size() >= count; });
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> g(mutex_);
    return events_;
  }
  std::vector<TestBundle> Bundles() {
    std::lock_guard<std::mutex> g(mutex_);
    return bundles_;
  }

 private:
  void Add(std::string e) {
    {
      std::lock_guard<std::mutex> g(mutex_);
      events_.push_back(std::move(e));
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<TestBundle> bundles_;
};

// Builds the lines Tick records, in the same wording: Ticks(2, 3) gives "tick 2", "tick 3", "tick
// 4".
inline std::vector<std::string> Ticks(uint32_t from, uint32_t count) {
  std::vector<std::string> t;
  for (uint32_t i = from; i < from + count; ++i) t.push_back("tick " + std::to_string(i));
  return t;
}

}  // namespace vyd::componenttest
