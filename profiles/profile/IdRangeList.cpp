#include "profiles/profile/IdRangeList.h"

#include <algorithm>

namespace vyd::profiles {

namespace {

// Whether two ranges overlap or are adjacent, in 64 bits so that neither end wraps.
bool Touch(const IdRange& a, const IdRange& b) {
  return uint64_t{a.low} <= uint64_t{b.high} + 1 && uint64_t{b.low} <= uint64_t{a.high} + 1;
}

}  // namespace

IdRangeList::IdRangeList(std::initializer_list<IdRange> ranges) {
  for (const IdRange& r : ranges) Add(r.low, r.high);
}

void IdRangeList::Add(uint32_t a, uint32_t b) {
  const IdRange added{std::min(a, b), std::max(a, b)};
  for (size_t i = 0; i < m_Ranges.size(); ++i) {
    IdRange& r = m_Ranges[i];
    if (!Touch(r, added)) continue;
    r.low = std::min(r.low, added.low);
    r.high = std::max(r.high, added.high);
    // the widened range may now reach the ranges after it
    size_t next = i + 1;
    while (next < m_Ranges.size() && Touch(r, m_Ranges[next])) {
      r.high = std::max(r.high, m_Ranges[next].high);
      ++next;
    }
    m_Ranges.erase(m_Ranges.begin() + static_cast<std::ptrdiff_t>(i + 1),
                   m_Ranges.begin() + static_cast<std::ptrdiff_t>(next));
    return;
  }
  // before the first range whose low is not below the new range's high
  auto at =
      std::find_if(m_Ranges.begin(), m_Ranges.end(), [&](const IdRange& r) { return r.low >= added.high; });
  m_Ranges.insert(at, added);
}

bool IdRangeList::Remove(uint32_t a, uint32_t b) {
  const uint32_t low = std::min(a, b);
  const uint32_t high = std::max(a, b);
  for (auto it = m_Ranges.begin(); it != m_Ranges.end(); ++it) {
    if (it->low == low && it->high == high) {
      m_Ranges.erase(it);
      return true;
    }
    if (it->low > low || high > it->high) continue;
    // it contains the whole of low to high, and is not equal to it
    if (low == it->low) {
      it->low = high + 1;
    } else if (high == it->high) {
      it->high = low - 1;
    } else {
      const IdRange before{it->low, low - 1};
      it->low = high + 1;
      m_Ranges.insert(it, before);
    }
    return true;
  }
  return false;
}

bool IdRangeList::Contains(uint32_t id) const {
  // the last range whose low is not above id
  auto it = std::upper_bound(m_Ranges.begin(), m_Ranges.end(), id,
                             [](uint32_t v, const IdRange& r) { return v < r.low; });
  if (it == m_Ranges.begin()) return false;
  --it;
  return id <= it->high;
}

uint64_t IdRangeList::Count() const {
  uint64_t n = 0;
  for (const IdRange& r : m_Ranges) n += uint64_t{r.high} - r.low + 1;
  return n;
}

}  // namespace vyd::profiles
