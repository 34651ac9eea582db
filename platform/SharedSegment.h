#pragma once
// A named block of memory shared by every process of the user that opens it, in place of
// a DLL's shared data section. The first process to open it (when no other user of it is
// alive) creates it and fills it with its initial contents; every other process sees the
// same bytes, and a write is visible to all at once. When the last user has gone, the
// next opener starts from the initial contents again. Users are counted by shared locks
// on a file in the runtime folder, so a process that crashed counts no longer.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vyd::platform {

class SharedSegment {
 public:
  // Opens the segment; init fills a new one. nullptr on failure (error says why).
  static std::unique_ptr<SharedSegment> Open(std::string_view name, size_t size,
                                             const std::function<void(void*)>& init,
                                             std::string* error = nullptr);
  ~SharedSegment();
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  void* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Whether this opening created the segment and filled it with its initial contents.
  bool Created() const { return created_; }

 private:
  SharedSegment() = default;
  std::string base_;  // path of the segment's files, without extension
  void* data_ = nullptr;
  size_t size_ = 0;
  int usersFd_ = -1;
  bool created_ = false;
};

}  // namespace vyd::platform
