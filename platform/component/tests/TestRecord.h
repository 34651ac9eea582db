#pragma once
// A record of the test interfaces that a header of its own defines, as the value types
// of a component's interfaces are: the interface file declares its fields, the glue
// checks them and carries it.
#include <cstdint>

namespace vyd::componenttest {

inline constexpr unsigned kTestRecordIds = 3;

struct TestRecord {
  uint8_t Kind;
  int16_t Level;
  uint16_t Ids[kTestRecordIds];
  friend bool operator==(const TestRecord&, const TestRecord&) = default;
};

}  // namespace vyd::componenttest
