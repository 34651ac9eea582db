#pragma once
// An allocator for large buffers that are filled at once after they are made (a whole
// file read into memory, a table of its lines): the memory comes straight from the kernel,
// in transparent huge pages where it allows them, so that touching a hundred megabytes
// costs a few dozen page faults instead of tens of thousands; and elements are not
// zero-filled when a vector grows (resize leaves chars and other trivial types as they
// come, for the read that fills them). Small allocations go to operator new as usual.
//
//   std::vector<char, HugePageAllocator<char>> buffer;
//   buffer.resize(size);                // no memset
//   ::read(fd, buffer.data(), size);
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace vyd {

namespace hugepages {

inline constexpr size_t kHugePage = size_t(2) << 20;
// Below this, operator new serves.
inline constexpr size_t kThreshold = size_t(4) << 20;

inline size_t RoundUp(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

inline void* Allocate(size_t bytes) {
  if (bytes < kThreshold) return ::operator new(bytes);
  const size_t size = RoundUp(bytes);
  // map one huge page more, then cut the start to a huge-page boundary
  void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a wish: without it, normal pages
  return reinterpret_cast<void*>(aligned);
}

inline void Deallocate(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kThreshold) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, RoundUp(bytes));
}

}  // namespace hugepages

template <class T>
class HugePageAllocator {
 public:
  using value_type = T;

  HugePageAllocator() noexcept = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(hugepages::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { hugepages::Deallocate(p, n * sizeof(T)); }

  // default-initialises: no zero-fill for trivial types
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace vyd
