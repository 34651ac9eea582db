/*
 * Plays short lives of a server against an IdleMonitor and checks when it tells the server to end.
 * The tests hand in every tick themselves, so nothing sleeps and a wrap of the counter can be
 * tried. Each scenario feeds its steps in order to a monitor of its own with a delay of 3000.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/component/IdleMonitor.h"

namespace vyd::component {
namespace {

// A server's life as steps at given ticks: the lock count changes ("locks N"), a creation
// request ends ("activity"), or the monitor looks ("check", with the verdict expected).
struct Step {
  uint32_t at;
  std::string what;
  // Read only for "locks" steps; expected counts only for "check" steps.
  size_t locks = 0;
  IdleMonitor::Verdict expected = IdleMonitor::Verdict::NotYet;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

using V = IdleMonitor::Verdict;

TEST(IdleMonitor, EndsOnlyAfterTheDelayWithoutLocks) {
  // In the last scenario the release at 0xFFFFFFF0 lies 16 ticks before the wrap, so the delay
  // ends at 3000 - 16 = 2984: the look at 2000 is too early, the one at 2990 ends the server. Stay
  // is given once, when the delay runs out while clients hold locks; later looks give NotYet until
  // a new release.
  const std::vector<Scenario> scenarios = {
      {"no client ever: no delay runs", {{0, "check", 0, V::NotYet}, {100000, "check", 0, V::NotYet}}},
      {"the last release starts the delay",
       {{0, "locks", 1}, {1000, "locks", 0}, {3999, "check", 0, V::NotYet}, {4000, "check", 0, V::End}}},
      {"a client that comes and goes within the delay starts it over",
       {{0, "locks", 1},
        {1000, "locks", 0},
        {2500, "locks", 1},
        {3000, "locks", 0},
        {4000, "check", 0, V::NotYet},
        {6000, "check", 0, V::End}}},
      {"a client that stays keeps the server",
       {{0, "locks", 1}, {1000, "locks", 0}, {2000, "locks", 2}, {4000, "check", 0, V::Stay},
        {90000, "check", 0, V::NotYet}, {90000, "locks", 0}, {93000, "check", 0, V::End}}},
      {"a failed creation with no lock counts as a release",
       {{0, "activity"}, {2999, "check", 0, V::NotYet}, {3000, "check", 0, V::End}}},
      {"a creation while clients hold it changes nothing",
       {{0, "locks", 1}, {10, "activity"}, {5000, "check", 0, V::NotYet}}},
      {"the tick wraps",
       {{0xFFFFFF00u, "locks", 1}, {0xFFFFFFF0u, "locks", 0}, {2000, "check", 0, V::NotYet},
        {2990, "check", 0, V::End}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    IdleMonitor m(3000);
    for (const Step& step : s.steps) {
      if (step.what == "locks") {
        m.LocksChanged(step.locks, step.at);
      } else if (step.what == "activity") {
        m.Activity(step.at);
      } else {
        EXPECT_EQ(m.Check(step.at), step.expected) << "at " << step.at;
      }
    }
  }
}

TEST(IdleMonitor, TellsWhenToLookNext) {
  IdleMonitor m(3000);
  EXPECT_FALSE(m.MsUntilCheck(0));
  m.LocksChanged(1, 0);
  EXPECT_FALSE(m.MsUntilCheck(10));
  // The release at 500 makes the look due at 3500: 1000 remain at 2500, and 9000 gives 0 rather
  // than a wrapped difference.
  m.LocksChanged(0, 500);
  EXPECT_EQ(m.MsUntilCheck(500), 3000u);
  EXPECT_EQ(m.MsUntilCheck(2500), 1000u);
  EXPECT_EQ(m.MsUntilCheck(9000), 0u);
  EXPECT_EQ(m.Check(9000), V::End);
  // Once End has been given, no further look is due.
  EXPECT_FALSE(m.MsUntilCheck(9000));
}

}  // namespace
}  // namespace vyd::component
