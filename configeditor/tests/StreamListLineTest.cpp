// The lines of the stream list: fields of 11, 10 and 9, names bound to the record, every
// field checked.
#include <gtest/gtest.h>

#include "configeditor/StreamListLine.h"

namespace vyd::configeditor {
namespace {

TEST(StreamListLine, FieldsOfElevenTenAndNine) {
  struct Row {
    const char* line;
    size_t fields;
    StreamListLine expected;
  };
  const Row rows[] = {
      {"Radio1 100 0 0 0 180 0 0 1 10 1", 11, {"Radio1", 0x100, 0, 0, 0, 0x180, 0, 0, 1, 0x10, 1}},
      {"Radio1 100 0 0 0 180 0 0 1 10", 10, {"Radio1", 0x100, 0, 0, 0, 0x180, 0, 0, 1, 0x10, 0}},
      // With 9 fields the ninth is the change flags.
      {"Radio1 100 99 0 0 180 0 0 11", 9, {"Radio1", 0x100, 0x99, 0, 0, 0x180, 0, 0, 0, 0x11, 0}},
      {"\tFig  0x300\t0 4 0 0 3E80 1F40 0 60 0\r", 11, {"Fig", 0x300, 0, 4, 0, 0, 0x3E80, 0x1F40, 0, 0x60, 0}},
      {"Radio1 100 0 0 0 180 0 0", 8, {}},
      {"", 0, {}},
      // A field that is no hex number ends the fields there.
      {"Radio1 100 0 0 0 180 0 0 1 1Z 1", 9, {"Radio1", 0x100, 0, 0, 0, 0x180, 0, 0, 0, 1, 0}},
      {"Radio1 100 0 0 0 -180 0 0 1 10 1", 5, {}},
      {"Radio1 100 0 0 0 180 0 0 1 10 100000000", 10, {"Radio1", 0x100, 0, 0, 0, 0x180, 0, 0, 1, 0x10, 0}},
      // STIDs are 16 bits: a larger one is no STID.
      {"Radio1 10100 0 0 0 180 0 0 1 10 1", 1, {}},
      {"Radio1 100 10000 0 0 180 0 0 1 10 1", 2, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    StreamListLine line;
    EXPECT_EQ(ReadStreamListLine(r.line, &line), r.fields);
    if (r.fields < 9) continue;
    EXPECT_EQ(line.name, r.expected.name);
    EXPECT_EQ(line.stid, r.expected.stid);
    EXPECT_EQ(line.previousStid, r.expected.previousStid);
    EXPECT_EQ(line.streamClass, r.expected.streamClass);
    EXPECT_EQ(line.subtype, r.expected.subtype);
    EXPECT_EQ(line.rateValue, r.expected.rateValue);
    EXPECT_EQ(line.bpsMax, r.expected.bpsMax);
    EXPECT_EQ(line.bpsAve, r.expected.bpsAve);
    EXPECT_EQ(line.lsf, r.expected.lsf);
    EXPECT_EQ(line.changeFlags, r.expected.changeFlags);
    EXPECT_EQ(line.dabPlus, r.expected.dabPlus);
  }
}

TEST(StreamListLine, NamesAreBoundToNineteenCharacters) {
  StreamListLine line;
  const std::string name(400, 'N');
  ASSERT_EQ(ReadStreamListLine(name + " 100 0 0 0 180 0 0 1 10 1", &line), 11u);
  EXPECT_EQ(line.name, std::string(19, 'N'));
  ASSERT_EQ(ReadStreamListLine("ExactlyNineteenChar 100 0 0 0 180 0 0 1 10 1", &line), 11u);
  EXPECT_EQ(line.name, "ExactlyNineteenChar");
  EXPECT_EQ(line.DataRate(), 0x180u / 3);
}

}  // namespace
}  // namespace vyd::configeditor
