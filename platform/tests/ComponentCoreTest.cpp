/*
 * Exercises the event source and the per-thread error record through their public calls. Sinks
 * append to a log shared by reference, so the order of its entries shows the order of the calls. A
 * connection is known by the cookie that Advise returns, and Unadvise takes the same cookie back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/EventSource.h"
#include "platform/Status.h"

namespace vyd::platform {
namespace {

struct INameEvents {
  virtual ~INameEvents() = default;
  virtual void NameChanged(const std::string& name) = 0;
};

struct Recorder : INameEvents {
  Recorder(std::vector<std::string>& log, std::string id) : log_(log), id_(std::move(id)) {}
  void NameChanged(const std::string& name) override { log_.push_back(id_ + ":" + name); }
  std::vector<std::string>& log_;
  std::string id_;
};

TEST(EventSource, SinksAreCalledInConnectionOrder) {
  std::vector<std::string> log;
  EventSource<INameEvents> source;
  auto c1 = source.Advise(std::make_shared<Recorder>(log, "a"));
  auto c2 = source.Advise(std::make_shared<Recorder>(log, "b"));
  auto c3 = source.Advise(std::make_shared<Recorder>(log, "c"));
  // Advise answers a null sink with 0, so a real connection must have a nonzero cookie.
  EXPECT_NE(c1, 0u);
  EXPECT_NE(c1, c2);
  source.Fire([](INameEvents& s) { s.NameChanged("x"); });
  EXPECT_EQ(log, (std::vector<std::string>{"a:x", "b:x", "c:x"}));
  log.clear();
  EXPECT_TRUE(source.Unadvise(c2));
  EXPECT_FALSE(source.Unadvise(c2));
  source.Fire([](INameEvents& s) { s.NameChanged("y"); });
  EXPECT_EQ(log, (std::vector<std::string>{"a:y", "c:y"}));
  EXPECT_EQ(source.Count(), 2u);
  EXPECT_EQ(source.Advise(nullptr), 0u);
  (void)c3;
}

// Cuts its own connection from inside the call, so Fire has to cope with its list of sinks
// changing while it runs.
struct SelfRemover : INameEvents {
  EventSource<INameEvents>* source = nullptr;
  EventSource<INameEvents>::Cookie cookie = 0;
  int calls = 0;
  void NameChanged(const std::string&) override {
    ++calls;
    source->Unadvise(cookie);
  }
};

TEST(EventSource, ASinkMayDisconnectWhileCalled) {
  EventSource<INameEvents> source;
  auto remover = std::make_shared<SelfRemover>();
  // Both fields must be set before the first Fire, as NameChanged uses them unchecked.
  remover->source = &source;
  remover->cookie = source.Advise(remover);
  source.Fire([](INameEvents& s) { s.NameChanged("1"); });
  source.Fire([](INameEvents& s) { s.NameChanged("2"); });
  EXPECT_EQ(remover->calls, 1);
}

TEST(Status, ErrorInfoBelongsToTheCallingThread) {
  EXPECT_EQ(Error("The SubChId is too big"), E_FAIL);
  // Reading takes the record away, so a record shared between threads would be seen here and be
  // missing below.
  std::thread other([] { EXPECT_FALSE(GetErrorInfo()); });
  other.join();
  auto e = GetErrorInfo();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->description, "The SubChId is too big");
  EXPECT_FALSE(GetErrorInfo());  // read once
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

}  // namespace
}  // namespace vyd::platform
