// Change records of the control-file core merged into a configuration's stream list, the
// lookup by id and the clearing of the change marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Format.h"
#include "mainprogram/config/StreamData.h"

namespace vyd::mainprogram {
namespace {

CStreamData Stream(const std::string& name, uint32_t id, uint32_t rate, uint32_t max, uint32_t ave, uint16_t mask) {
  CStreamData s;
  s.SetName(name);
  s.SetId(id);
  s.SetOldId(id);
  s.SetRate(rate);
  s.SetBPSmax(max);
  s.SetBPSave(ave);
  s.SetChangeFlags(mask);
  s.SetCodingMode(7);  // a field that no change record touches
  return s;
}

// The list in the fields the merge reads and writes, one stream after the other.
std::string Dump(const CStreamList& list) {
  // Padding stays visible inside the brackets: a name copied from a record keeps its 16-character
  // width, while names set by the tests print short. The previous id is not shown.
  std::string out;
  for (const CStreamData& s : list)
    out += Format("[%s %X %X %X %X m%X c%u]", s.GetName().c_str(), s.GetId(), s.GetRate(), s.GetBPSmax(),
                  s.GetBPSave(), static_cast<unsigned>(s.GetChangeFlags()), s.GetCodingMode());
  return out;
}

// Both masks are nonzero and different, so a cleared mask can be told from an untouched one: m2
// and m40 stay, m0 means that a record was applied to the stream.
CStreamList TwoStreams() {
  return {Stream("News", 0x12, 0x180, 0x100, 0x90, 0x02), Stream("Music", 0x13, 0x240, 0x200, 0x120, 0x40)};
}

// The record's mask picks both the key and the fields. With bit 01 set the stream is looked up by
// the previous id, otherwise by the id; then 01 copies the id, 02 the name, 10 the rate, 20 the
// maximum and 40 the average. For ids 015 012 with mask 01, stream 12 gets id 15 and keeps its
// rate 180 although the record says 999.
TEST(StreamListMerge, ChangeRecordsFromTheCore) {
  // change records as the core sends them, in the exchange form (the name as its
  // 16-character column): name, id, previous id, STI type and extension, rate, maximum,
  // average, LSF, mask, kind
  struct Case {
    const char* what;
    CStreamList list;
    const char* record;
    // True means that a stream was found, even when mask 0 copied no field and just cleared the
    // stream's mask.
    bool applied;
    const char* after;
  } cases[] = {
      {"the id renumbered: the previous id names the stream, the name stays", TwoStreams(),
       "Renamed          015 012 0 0 00000999 00000999 00000999 0 01 00", true,
       "[News 15 180 100 90 m0 c7][Music 13 240 200 120 m40 c7]"},
      {"mask 0 still finds the stream by its id and clears its mask", TwoStreams(),
       "Other            013 000 0 0 00000999 00000999 00000999 0 00 00", true,
       "[News 12 180 100 90 m2 c7][Music 13 240 200 120 m0 c7]"},
      {"the name", TwoStreams(), "Jazz             013 000 0 0 00000999 00000999 00000999 0 02 00", true,
       "[News 12 180 100 90 m2 c7][Jazz             13 240 200 120 m0 c7]"},
      {"the three 8-digit fields one by one", TwoStreams(),
       "x                012 000 0 0 00000A00 00000B00 00000C00 0 10 00", true,
       "[News 12 A00 100 90 m0 c7][Music 13 240 200 120 m40 c7]"},
      {"maximum", TwoStreams(), "x                012 000 0 0 00000A00 00000B00 00000C00 0 20 00", true,
       "[News 12 180 B00 90 m0 c7][Music 13 240 200 120 m40 c7]"},
      {"average", TwoStreams(), "x                012 000 0 0 00000A00 00000B00 00000C00 0 40 00", true,
       "[News 12 180 100 C00 m0 c7][Music 13 240 200 120 m40 c7]"},
      {"everything at once; bits 2 and 3 copy nothing", TwoStreams(),
       "All              020 013 0 0 00000A00 00000B00 00000C00 0 7F 00", true,
       "[News 12 180 100 90 m2 c7][All              20 A00 B00 C00 m0 c7]"},
      {"with the id bit the record's own id is no key", TwoStreams(),
       "x                012 077 0 0 00000A00 00000B00 00000C00 0 11 00", false,
       "[News 12 180 100 90 m2 c7][Music 13 240 200 120 m40 c7]"},
      {"two streams of the same id: only the first changes",
       {Stream("First", 0x12, 1, 1, 1, 3), Stream("Second", 0x12, 2, 2, 2, 3)},
       "Third            012 000 0 0 00000009 00000009 00000009 0 12 00", true,
       "[Third            12 9 1 1 m0 c7][Second 12 2 2 2 m3 c7]"},
      {"a key that no stream has", TwoStreams(), "Nobody           044 000 0 0 00000001 00000001 00000001 0 7F 00", false,
       "[News 12 180 100 90 m2 c7][Music 13 240 200 120 m40 c7]"},
      {"an empty list", {}, "Nobody           012 000 0 0 00000001 00000001 00000001 0 02 00", false, ""},
  };
  // The loop variable is not const because the merge works on the list in place. The list is
  // compared after a refusal as well, since a record without a match must leave it unchanged.
  for (Case& c : cases) {
    CStreamData change;
    ASSERT_TRUE(change.Fill(c.record, 0)) << c.what;
    EXPECT_EQ(c.list.ApplyStreamChanges(change), c.applied) << c.what;
    EXPECT_EQ(Dump(c.list), c.after) << c.what;
  }
}

TEST(StreamListMerge, FindByIdAndClearChangeFlags) {
  CStreamList list = {Stream("A", 0x12, 1, 1, 1, 1), Stream("B", 0x13, 2, 2, 2, 0x7F), Stream("C", 0x12, 3, 3, 3, 2)};
  ASSERT_NE(list.FindById(0x12), nullptr);
  // The address is compared, not the content: the result is the list's own element, not a copy.
  EXPECT_EQ(list.FindById(0x12), &list[0]);  // the first of two
  EXPECT_EQ(list.FindById(0x13)->GetName(), "B");
  EXPECT_EQ(list.FindById(0x14), nullptr);
  const CStreamList& constant = list;
  EXPECT_EQ(constant.FindById(0x13), &list[1]);
  EXPECT_EQ(CStreamList{}.FindById(0), nullptr);

  // Clearing does not go by id, so both streams with id 12 lose their marks, and the other fields
  // stay as they are.
  list.ClearChangeFlags();
  EXPECT_EQ(Dump(list), "[A 12 1 1 1 m0 c7][B 13 2 2 2 m0 c7][C 12 3 3 3 m0 c7]");
}

}  // namespace
}  // namespace vyd::mainprogram
