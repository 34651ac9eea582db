// The range lists of a profile: adding merges and normalises, removing cuts and splits,
// and counts hold the full 32-bit range.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "profiles/profile/IdRangeList.h"

namespace vyd::profiles {
namespace {

using Ranges = std::vector<IdRange>;
// The highest id. In 32 bits kTop + 1 is 0, so the cases that use it show that neither the test
// for adjacent ranges nor the count wraps round.
constexpr uint32_t kTop = 0xFFFFFFFFu;

// Adds in the order given, because the merging cases depend on it. The Remove and Count tests
// build their start lists here too, so ranges written there must leave a gap between them, or Add
// would join them before the test begins.
IdRangeList Built(const Ranges& adds) {
  IdRangeList list;
  for (const IdRange& r : adds) list.Add(r.low, r.high);
  return list;
}

TEST(IdRangeList, AddingMergesAndNormalises) {
  struct Case {
    const char* what;
    Ranges adds;  // (a, b) as given to Add
    Ranges expected;
  };
  // Two ranges merge when they overlap or when one ends right before the other begins. Adding 3-18
  // to 1-2, 6-9 and 20-30 joins 1-2 (2 + 1 = 3) and swallows 6-9, but 18 + 1 is 19, so 20-30 stays
  // apart. With 3-21 the last range is reached as well and 1-30 results.
  const Case cases[] = {
      {"one range", {{5, 9}}, {{5, 9}}},
      {"low above high is normalised", {{9, 5}}, {{5, 9}}},
      {"a single id", {{7, 7}}, {{7, 7}}},
      {"disjoint ranges stay apart, sorted", {{20, 25}, {5, 9}, {12, 15}}, {{5, 9}, {12, 15}, {20, 25}}},
      {"adjacent above merges", {{5, 9}, {10, 12}}, {{5, 12}}},
      {"adjacent below merges", {{10, 12}, {5, 9}}, {{5, 12}}},
      {"overlapping merges", {{5, 9}, {8, 20}}, {{5, 20}}},
      {"contained changes nothing", {{5, 20}, {8, 9}}, {{5, 20}}},
      {"containing widens", {{8, 9}, {5, 20}}, {{5, 20}}},
      {"a gap of one stays", {{5, 9}, {11, 12}}, {{5, 9}, {11, 12}}},
      {"a chain of adds ends in one range", {{5, 9}, {10, 12}, {20, 25}, {13, 19}}, {{5, 25}}},
      {"a bridge over three ranges", {{1, 2}, {4, 5}, {7, 8}, {10, 11}, {3, 9}}, {{1, 11}}},
      {"a bridge reaching into a later range", {{1, 2}, {6, 9}, {20, 30}, {3, 21}}, {{1, 30}}},
      {"a bridge that stops before a range", {{1, 2}, {6, 9}, {20, 30}, {3, 18}}, {{1, 18}, {20, 30}}},
      {"inserted between", {{1, 2}, {20, 30}, {10, 12}}, {{1, 2}, {10, 12}, {20, 30}}},
      {"0 and the top do not wrap", {{kTop, kTop}, {0, 0}}, {{0, 0}, {kTop, kTop}}},
      {"the top adjacent below merges", {{kTop - 1, kTop - 1}, {kTop, kTop}}, {{kTop - 1, kTop}}},
      {"0 adjacent merges", {{1, 5}, {0, 0}}, {{0, 5}}},
      {"the full range", {{0, kTop}}, {{0, kTop}}},
      {"into the full range", {{0, kTop}, {5, 9}, {kTop, 0}}, {{0, kTop}}},
      {"halves make the full range", {{0x80000000u, kTop}, {0, 0x7FFFFFFFu}}, {{0, kTop}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Built(c.adds).Ranges(), c.expected);
  }
}

// Remove succeeds only if one range of the list holds the whole piece. A piece that touches a gap
// or spans two ranges gives false.
TEST(IdRangeList, RemovingCutsTheRangeThatHoldsItAll) {
  struct Case {
    const char* what;
    Ranges start;
    IdRange removed;  // as given to Remove
    bool ok;
    Ranges expected;
  };
  // Taking 5-7 out of 1-20 leaves 1-4 and 8-20. At the ends of the id space one side has no
  // remainder: below 0 and above kTop there is no id, so the cases there expect one range and not
  // a wrapped second one.
  const Case cases[] = {
      {"an equal range goes", {{1, 4}, {8, 20}}, {1, 4}, true, {{8, 20}}},
      {"from the low end", {{1, 20}}, {1, 4}, true, {{5, 20}}},
      {"from the high end", {{1, 20}}, {15, 20}, true, {{1, 14}}},
      {"out of the middle: split", {{1, 20}}, {5, 7}, true, {{1, 4}, {8, 20}}},
      {"reversed ids are normalised", {{1, 20}}, {7, 5}, true, {{1, 4}, {8, 20}}},
      {"a single id of a single range", {{5, 5}}, {5, 5}, true, {}},
      {"from the second range", {{1, 5}, {8, 20}}, {8, 8}, true, {{1, 5}, {9, 20}}},
      {"across two ranges fails", {{1, 5}, {8, 20}}, {3, 12}, false, {{1, 5}, {8, 20}}},
      {"beyond a range fails", {{1, 5}}, {4, 6}, false, {{1, 5}}},
      {"in a gap fails", {{1, 5}, {8, 20}}, {6, 7}, false, {{1, 5}, {8, 20}}},
      {"from an empty list fails", {}, {1, 1}, false, {}},
      {"the top id", {{0, kTop}}, {kTop, kTop}, true, {{0, kTop - 1}}},
      {"id 0", {{0, kTop}}, {0, 0}, true, {{1, kTop}}},
      {"the full range", {{0, kTop}}, {0, kTop}, true, {}},
      {"the middle of the full range", {{0, kTop}}, {1, kTop - 1}, true, {{0, 0}, {kTop, kTop}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IdRangeList list = Built(c.start);
    EXPECT_EQ(list.Remove(c.removed.low, c.removed.high), c.ok);
    // Compared after a refusal too: the failing cases expect their start list back, so a failed
    // Remove must not cut part of it.
    EXPECT_EQ(list.Ranges(), c.expected);
  }
}

TEST(IdRangeList, CountsAndMembership) {
  struct Case {
    const char* what;
    Ranges ranges;
    // 64 bits wide because the full range holds 2^32 ids, one more than 32 bits can count.
    uint64_t count;
    std::vector<std::pair<uint32_t, bool>> members;
  };
  // Both ends of a range belong to it: 1-10 and 20-29 count 10 + 10 = 20, with 10 and 29 inside
  // and 11 and 30 outside.
  const Case cases[] = {
      {"empty", {}, 0, {{0, false}, {kTop, false}}},
      {"two ranges",
       {{1, 10}, {20, 29}},
       20,
       {{0, false}, {1, true}, {10, true}, {11, false}, {29, true}, {30, false}}},
      {"the full range does not wrap to 0", {{0, kTop}}, uint64_t{1} << 32, {{0, true}, {kTop, true}}},
      {"both ends", {{0, 0}, {kTop, kTop}}, 2, {{0, true}, {1, false}, {kTop - 1, false}, {kTop, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IdRangeList list = Built(c.ranges);
    EXPECT_EQ(list.Count(), c.count);
    // The trace names only the case, so the id is printed as well.
    for (auto [id, in] : c.members) EXPECT_EQ(list.Contains(id), in) << id;
  }
}

}  // namespace
}  // namespace vyd::profiles
