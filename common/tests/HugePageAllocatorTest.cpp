// Large buffers in huge pages: what a vector keeps across growth, and where its memory lies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/HugePageAllocator.h"

namespace vyd {
namespace {

TEST(HugePageAllocator, LargeBuffersStartOnAHugePageAndKeepTheirContentWhenTheyGrow) {
  std::vector<char, HugePageAllocator<char>> buffer;
  buffer.resize(100);  // small: operator new
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(i);
  buffer.resize(size_t(9) << 20);  // large: its own huge pages
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % hugepages::kHugePage, 0u);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(buffer[i], static_cast<char>(i));
  buffer.back() = 'x';
  buffer.resize(size_t(30) << 20);
  EXPECT_EQ(buffer[(size_t(9) << 20) - 1], 'x');
  EXPECT_EQ(buffer[99], static_cast<char>(99));

  struct Place {
    size_t offset;
    size_t length;
  };
  std::vector<Place, HugePageAllocator<Place>> table;
  for (size_t i = 0; i < 600000; ++i) table.push_back({i, i * 2});  // grows through both kinds
  EXPECT_EQ(table[123456].length, 246912u);
  table.clear();
  table.shrink_to_fit();
  EXPECT_EQ(table.capacity(), 0u);
}

}  // namespace
}  // namespace vyd
