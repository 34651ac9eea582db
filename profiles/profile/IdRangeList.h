#pragma once
// The ids of one type that a profile allocates, leaves usable or holds locked: ranges of
// 32-bit ids (low ≤ high), sorted by low. Adding merges a range with every range it
// overlaps or touches (one range's high + 1 is the other's low; 0 and 0xFFFFFFFF do not
// wrap), so a list built by adding holds disjoint ranges with gaps between them.
// Removing takes a range out of the one stored range that contains all of it, cutting or
// splitting that range.
#include <cstdint>
#include <vector>

namespace vyd::profiles {

struct IdRange {
  uint32_t low = 0;
  uint32_t high = 0;
  friend bool operator==(const IdRange&, const IdRange&) = default;
};

class IdRangeList {
 public:
  IdRangeList() = default;
  IdRangeList(std::initializer_list<IdRange> ranges);

  // Adds the ids from a to b (in either order). Always succeeds.
  void Add(uint32_t a, uint32_t b);
  // Removes the ids from a to b (in either order): a stored range equal to them goes, the
  // first stored range that contains them all is cut or split. False, and nothing
  // changes, when no stored range contains them all (a request across two ranges).
  bool Remove(uint32_t a, uint32_t b);

  bool Contains(uint32_t id) const;
  // The number of ids, the sum of high - low + 1 over the ranges (up to 2^32).
  uint64_t Count() const;
  bool Empty() const { return m_Ranges.empty(); }
  const std::vector<IdRange>& Ranges() const { return m_Ranges; }

  friend bool operator==(const IdRangeList&, const IdRangeList&) = default;

 private:
  std::vector<IdRange> m_Ranges;
};

}  // namespace vyd::profiles
