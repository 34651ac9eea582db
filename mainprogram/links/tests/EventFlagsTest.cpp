// The numbered answer flags, with a waiter on another thread in simulated time.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "mainprogram/links/EventFlags.h"

namespace vyd::mainprogram {
namespace {

// Checks how flags 0 to 79 map onto five 16-bit words, and how WaitForFlag ends by a flag, by its
// timeout or at once. The waiting tests run WaitForFlag on a second thread through Waiter and use
// the wait count of the simulated clock to know when that thread is blocked again. Only then do
// they set a flag or advance the time, so the outcome does not depend on thread scheduling.
TEST(EventFlags, FlagsLiveInFiveWords) {
  CEventFlags flags;
  struct Case {
    unsigned flag, word;
    // The word is flag / 16 and the bit flag % 16: 37 = 2 * 16 + 5 gives word 2 and bit 5, which
    // is 0x0020.
    uint16_t bit;
  } cases[] = {{0, 0, 0x0001}, {15, 0, 0x8000}, {16, 1, 0x0001}, {37, 2, 0x0020}, {79, 4, 0x8000}};
  for (const Case& c : cases) {
    EXPECT_TRUE(flags.SetFlag(c.flag, true));
    EXPECT_TRUE(flags.IsFlagSet(c.flag));
    EXPECT_EQ(flags.GetWord(c.word), c.bit) << c.flag;
    EXPECT_TRUE(flags.SetFlag(c.flag, false));
    EXPECT_FALSE(flags.IsFlagSet(c.flag));
    EXPECT_EQ(flags.GetWord(c.word), 0) << c.flag;
  }
}

TEST(EventFlags, NumbersAbove79AreRefused) {
  CEventFlags flags;
  EXPECT_FALSE(flags.SetFlag(80, true));
  EXPECT_FALSE(flags.SetFlag(1000, true));
  EXPECT_FALSE(flags.IsFlagSet(80));
  // The refused numbers must not have spilled into a valid word either.
  for (unsigned w = 0; w < 5; ++w) EXPECT_EQ(flags.GetWord(w), 0);
  EXPECT_FALSE(flags.WaitForFlag(80, 0));
}

// A waiter on its own thread; the test drives the simulated clock.
class Waiter {
 public:
  Waiter(CEventFlags& flags, unsigned flag, uint32_t timeoutMs)
      : result_(std::async(std::launch::async, [&flags, flag, timeoutMs, this] {
          const bool r = flags.WaitForFlag(flag, timeoutMs);
          done_ = true;
          return r;
        })) {}
  bool Done() const { return done_; }
  // The future gives its value once, so a test may call this a single time; it blocks until the
  // wait has ended.
  bool Result() { return result_.get(); }

 private:
  // Declared before result_ so that it exists when the thread starts. Destruction runs the other
  // way round: the future of std::async joins the thread first, while done_ is still alive.
  std::atomic<bool> done_{false};
  std::future<bool> result_;
};

TEST(EventFlags, AFlagSetBeforeTheWaitEndsItAtOnce) {
  SimulatedSteadyClock clock;
  CEventFlags flags(&clock);
  flags.SetFlag(1, true);
  EXPECT_TRUE(flags.WaitForFlag(1, 60000));
  EXPECT_EQ(clock.WaitsBegun(), 0u);
  EXPECT_TRUE(flags.IsFlagSet(1));  // the wait leaves it set
}

TEST(EventFlags, OtherFlagsDoNotShortenTheWait) {
  SimulatedSteadyClock clock;
  CEventFlags flags(&clock);
  Waiter waiter(flags, 2, 60000);
  ASSERT_TRUE(clock.AwaitWaitsBegun(1));
  // Flags 1 and 3 are neighbours of flag 2 in word 0; 18 = 16 + 2 is the same bit in word 1.
  for (unsigned other : {1u, 3u, 18u}) {
    // Read before the flag is set, because the waiter may be back in its wait before SetFlag
    // returns.
    const uint64_t waits = clock.WaitsBegun();
    flags.SetFlag(other, true);
    ASSERT_TRUE(clock.AwaitWaitsBegun(waits + 1));  // woke and went back to waiting
    EXPECT_FALSE(waiter.Done());
  }
  const uint64_t waits = clock.WaitsBegun();
  // One millisecond short of the timeout: the waiter wakes, finds time left and begins another
  // wait. The next advance reaches 60000 and ends it.
  clock.Advance(59999);
  ASSERT_TRUE(clock.AwaitWaitsBegun(waits + 1));
  EXPECT_FALSE(waiter.Done());
  clock.Advance(1);
  EXPECT_FALSE(waiter.Result());
  EXPECT_EQ(clock.NowMs(), 60000);
}

TEST(EventFlags, AClearWakesTheWaiterWhichWaitsOn) {
  SimulatedSteadyClock clock;
  CEventFlags flags(&clock);
  Waiter waiter(flags, 5, 10000);
  ASSERT_TRUE(clock.AwaitWaitsBegun(1));
  flags.SetFlag(5, false);
  ASSERT_TRUE(clock.AwaitWaitsBegun(2));
  EXPECT_FALSE(waiter.Done());
  clock.Advance(4000);
  ASSERT_TRUE(clock.AwaitWaitsBegun(3));
  flags.SetFlag(5, true);  // the answer, on "the user-interface thread"
  EXPECT_TRUE(waiter.Result());
  EXPECT_EQ(clock.NowMs(), 4000);
}

TEST(EventFlags, APauseFlagEndsWithItsTime) {
  SimulatedSteadyClock clock;
  CEventFlags flags(&clock);
  Waiter waiter(flags, CEventFlags::kPauseFlag, 3000);
  ASSERT_TRUE(clock.AwaitWaitsBegun(1));
  clock.Advance(3000);
  EXPECT_FALSE(waiter.Result());  // nobody raises it; the document's wait reads this as "time is over"
}

TEST(EventFlags, WaitsOnTheSystemClockEndToo) {
  CEventFlags flags;
  // Nobody has set flag 9 yet, so this wait runs out after one real millisecond.
  EXPECT_FALSE(flags.WaitForFlag(9, 1));
  std::thread raiser([&] { flags.SetFlag(9, true); });
  // Holds whether the raiser runs before or during the wait, because a flag already set ends it at
  // once.
  EXPECT_TRUE(flags.WaitForFlag(9, 60000));
  raiser.join();
}

TEST(EventFlags, ThreadsChangingOneWordLoseNothing) {
  CEventFlags flags;
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 8; ++t)
    threads.emplace_back([&flags, t] {
      for (int i = 0; i < 2000; ++i) {
        flags.SetFlag(16 + t, true);
        // Flags 16 to 23 are the low byte of word 1 and 24 to 31 the high byte. The last round has
        // i = 1999, which is odd, so the high byte ends clear and 0x00FF remains; a lost update
        // would show as a wrong bit.
        flags.SetFlag(24 + t, i % 2 == 0);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(flags.GetWord(1), 0x00FF);
}

}  // namespace
}  // namespace vyd::mainprogram
