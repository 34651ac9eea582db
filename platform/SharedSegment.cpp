/*
 * Opens a block of memory backed by a file in the runtime folder and decides by file locks who has
 * to fill it. Three files share one base path: .lock serialises opening and closing, .users
 * carries one shared lock for each open segment, and .data is mapped. Open tests, sizes, maps and
 * fills under the guard, then keeps its shared lock until the destructor runs.
 */
#include "platform/SharedSegment.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Files.h"
#include "platform/Folders.h"

namespace vyd::platform {
namespace {

// Serialises the openings and closings of one segment across processes.
class GuardLock {
 public:
  explicit GuardLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      // A signal can interrupt the wait for the lock, so only EINTR leads to another try.
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~GuardLock() {
    // Closing the descriptor also releases the flock.
    if (fd_ >= 0) ::close(fd_);
  }
  GuardLock(const GuardLock&) = delete;
  GuardLock& operator=(const GuardLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<SharedSegment> SharedSegment::Open(std::string_view name, size_t size,
                                                   const std::function<void(void*)>& init,
                                                   std::string* error) {
  std::unique_ptr<SharedSegment> seg(new SharedSegment);
  auto fail = [&](const std::string& what) -> std::unique_ptr<SharedSegment> {
    if (error) *error = what + ": " + std::strerror(errno);
    // not a user yet: the destructor must neither count nor take the guard we hold
    if (seg->usersFd_ >= 0) ::close(seg->usersFd_);
    // With usersFd_ at -1 the destructor returns early; otherwise it would wait for the guard that
    // Open itself still holds.
    seg->usersFd_ = -1;
    return nullptr;
  };
  if (!IsSafeFileName(name) || size == 0) {
    // fail appends the text of errno, so a value has to be set where no system call has failed.
    errno = EINVAL;
    return fail("bad shared segment name or size");
  }
  std::string base;
  try {
    base = (RuntimeFolder() / ("shm-" + std::string(name))).string();
  } catch (const FolderError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  GuardLock guard(base + ".lock");
  if (!guard.ok()) return fail("cannot open " + base + ".lock");

  seg->base_ = base;
  seg->size_ = size;
  seg->usersFd_ = ::open((base + ".users").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (seg->usersFd_ < 0) return fail("cannot open " + base + ".users");

  // The exclusive lock is granted only when nobody holds the shared one, so success means that no
  // other user is alive.
  const bool first = ::flock(seg->usersFd_, LOCK_EX | LOCK_NB) == 0;
  int fd = ::open((base + ".data").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot open " + base + ".data");
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return fail("cannot examine " + base + ".data");
  }
  const bool fresh = first || static_cast<size_t>(st.st_size) != size;
  if (fresh) {
    if (!first) {
      // a user with another size is alive: refuse rather than disturb it
      ::close(fd);
      errno = EEXIST;
      return fail("shared segment " + std::string(name) + " is in use with another size");
    }
    // Cutting to 0 first drops leftover bytes; the file then grows with zeros, so init starts from
    // zeroed memory.
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      ::close(fd);
      return fail("cannot size " + base + ".data");
    }
  }
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return fail("cannot map " + base + ".data");
  seg->data_ = p;
  if (fresh) {
    // Still under the guard, so no other opener can map the segment half filled.
    if (init) init(p);
    seg->created_ = true;
  }
  // count as a user for as long as the segment is open
  ::flock(seg->usersFd_, LOCK_SH);
  return seg;
}

SharedSegment::~SharedSegment() {
  if (data_) ::munmap(data_, size_);
  if (usersFd_ < 0) return;
  GuardLock guard(base_ + ".lock");
  // Fails while another user holds its shared lock, and the data file then stays.
  if (::flock(usersFd_, LOCK_EX | LOCK_NB) == 0) {
    // the last user: nothing of the contents has to outlive us
    ::unlink((base_ + ".data").c_str());
  }
  ::close(usersFd_);
}

}  // namespace vyd::platform
