/*
 * Checks single events, waits on several events at once, and the named worker thread, using real
 * threads and real time. Where a wake-up is tested, a WorkerThread sleeps for a moment before it
 * signals, so that the main thread is normally already waiting. Waits and joins have time limits,
 * so a lost signal shows as a failed expectation and not as a hang. Lower time bounds prove that a
 * wait lasted; the wide upper ones leave room for a busy machine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/Log.h"
#include "platform/Thread.h"

namespace vyd::platform {
namespace {

using namespace std::chrono;

// The steady clock keeps changes of the wall clock out of the result. Parts of a millisecond are
// dropped, so 99.9 ms counts as 99.
uint32_t ElapsedMs(steady_clock::time_point since) {
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - since).count());
}

TEST(Event, AutoResetIsTakenByOneWait) {
  Event e(Event::Kind::Auto);
  EXPECT_FALSE(e.Wait(0));
  e.Set();
  // Asking IsSet must not take the signal, or the wait after it would fail.
  EXPECT_TRUE(e.IsSet());
  EXPECT_TRUE(e.Wait(0));
  EXPECT_FALSE(e.IsSet());
  EXPECT_FALSE(e.Wait(0));
}

TEST(Event, ManualResetStaysUntilReset) {
  Event e(Event::Kind::Manual, true);
  EXPECT_TRUE(e.Wait(0));
  EXPECT_TRUE(e.Wait(0));
  e.Reset();
  EXPECT_FALSE(e.Wait(0));
}

TEST(Event, WaitTimesOut) {
  Event e;
  auto t0 = steady_clock::now();
  EXPECT_FALSE(e.Wait(100));
  uint32_t ms = ElapsedMs(t0);
  EXPECT_GE(ms, 100u);
  EXPECT_LT(ms, 1000u);
}

TEST(Event, SetFromAnotherThreadWakesTheWaiter) {
  Event e;
  WorkerThread t("setter", [&] {
    std::this_thread::sleep_for(milliseconds(20));
    e.Set();
  });
  EXPECT_TRUE(e.Wait(5000));
  EXPECT_TRUE(t.Join(1000));
}

TEST(Event, FirstSignalledInListOrderWins) {
  Event a, b(Event::Kind::Manual), c;
  b.Set();
  c.Set();
  // The result is the index in the list: b (1) and c (2) are both set, and the lower index wins.
  EXPECT_EQ(WaitForAny({&a, &b, &c}, 0), 1);
  EXPECT_TRUE(c.IsSet());  // only the winner is taken
  // b is manual, so winning did not reset it; left set, it would win the next wait too.
  b.Reset();
  EXPECT_EQ(WaitForAny({&a, &b, &c}, 0), 2);
  EXPECT_FALSE(c.IsSet());
  EXPECT_EQ(WaitForAny({&a, &b, &c}, 50), kWaitTimeout);
  a.Set();
  c.Set();
  // The place in the list decides, not the order of the Set calls: a was set first, but c stands
  // at index 0.
  EXPECT_EQ(WaitForAny({&c, &a}, 0), 0);
}

TEST(Event, WaitForAnyWakesOnTheSignalledOne) {
  Event stop, work;
  WorkerThread t("worker", [&] {
    std::this_thread::sleep_for(milliseconds(20));
    work.Set();
  });
  EXPECT_EQ(WaitForAny({&stop, &work}, 5000), 1);
  EXPECT_TRUE(t.Join(1000));
}

TEST(Event, WaitForAllNeedsEveryEvent) {
  Event a, b(Event::Kind::Manual);
  a.Set();
  EXPECT_FALSE(WaitForAll({&a, &b}, 20));
  EXPECT_TRUE(a.IsSet());  // nothing taken while not all are set
  b.Set();
  EXPECT_TRUE(WaitForAll({&a, &b}, 0));
  // A successful wait for all takes the auto event and leaves the manual one set.
  EXPECT_FALSE(a.IsSet());
  EXPECT_TRUE(b.IsSet());
}

TEST(Event, PulseReleasesWaitersAndLeavesTheEventReset) {
  for (auto kind : {Event::Kind::Manual, Event::Kind::Auto}) {
    Event e(kind);
    std::atomic<int> released{0};
    // A pulse lets go all present waiters of a manual event but at most one of an auto event. For
    // the auto event one release is enough; threads left over run into their 2000 ms limit, which
    // the joins below allow for.
    const int waiters = kind == Event::Kind::Manual ? 3 : 1;
    std::vector<std::unique_ptr<WorkerThread>> threads;
    for (int i = 0; i < 3; ++i)
      threads.push_back(std::make_unique<WorkerThread>("waiter", [&] {
        if (e.Wait(2000)) ++released;
      }));
    // pulse until the waiters are in their wait
    for (int tries = 0; tries < 200 && released.load() < waiters; ++tries) {
      // At most 200 rounds of 5 ms, about one second of sleep, so the pulses come well inside the
      // 2000 ms waits.
      std::this_thread::sleep_for(milliseconds(5));
      e.Pulse();
    }
    EXPECT_FALSE(e.IsSet());
    for (auto& t : threads) EXPECT_TRUE(t->Join(5000));
    // Not an exact count: several pulses may each have released a thread of the auto event before
    // the loop saw it.
    EXPECT_GE(released.load(), waiters);
  }
  Event nobody;
  nobody.Pulse();
  EXPECT_FALSE(nobody.Wait(0));  // a pulse with nobody waiting is lost
}

TEST(WorkerThread, NamesAreCutAndJoinsAreBounded) {
  // 15 characters remain, which is what Linux keeps of a thread name besides the NUL.
  EXPECT_EQ(CutThreadName("VeryLongThreadNameIndeed"), "VeryLongThreadN");
  std::string seen;
  Event release;
  WorkerThread t("VeryLongThreadNameIndeed", [&] {
    // Written on the worker and read by the test only after the join, so it needs no lock.
    seen = CurrentThreadName();
    release.Wait(5000);
  });
  EXPECT_TRUE(t.Running());
  auto t0 = steady_clock::now();
  // The thread still waits for release, so this join must give up after 50 ms and leave the thread
  // fit for a second join.
  EXPECT_FALSE(t.Join(50));
  EXPECT_LT(ElapsedMs(t0), 1000u);
  release.Set();
  EXPECT_TRUE(t.Join(5000));
  EXPECT_EQ(seen, "VeryLongThreadN");
  EXPECT_FALSE(t.Running());
}

// The owner of a thread whose body holds the owner's last reference goes on that thread;
// the thread is then detached without complaint.
TEST(WorkerThread, DestroyedFromItsOwnThreadIsDetachedQuietly) {
  // Signals its event when it is destroyed. The event is shared, so the test can still wait on its
  // own copy once the owner is gone.
  struct Witness {
    std::shared_ptr<Event> gone = std::make_shared<Event>(Event::Kind::Manual);
    ~Witness() { gone->Set(); }
  };
  // Members are destroyed in reverse order, so a signal from witness means that the destructor of
  // thread has already finished.
  struct Owner {
    Witness witness;  // goes after the thread
    WorkerThread thread;
  };
  std::mutex m;
  std::vector<std::string> lines;
  SetLogSink([&](LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(line);
  });
  auto release = std::make_shared<Event>(Event::Kind::Manual);
  std::shared_ptr<Event> gone;
  {
    auto owner = std::make_shared<Owner>();
    gone = owner->witness.gone;
    // The body holds the owner and the owner holds the thread. Release keeps the body running
    // until the block has ended, which leaves the body's reference as the last one.
    owner->thread.Start("self", [owner, release] { release->Wait(5000); });
  }
  release->Set();
  EXPECT_TRUE(gone->Wait(5000));
  // The sink refers to m and lines, so it is taken out before they are read and destroyed.
  SetLogSink({});
  std::lock_guard<std::mutex> g(m);
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(lines.empty()) << lines.front();
}

}  // namespace
}  // namespace vyd::platform
