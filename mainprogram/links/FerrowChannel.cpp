/*
 * Passes short texts between two processes through one shared-memory block that serves both
 * directions, with one event per direction. An outgoing text goes from the channel's Send into a
 * queue, and the send thread copies it into the block and signals this end's event; an incoming
 * text is taken out by the receive thread, queued and announced to a window. Each queue has its
 * own lock, shared with its thread's running flag, and the mailbox lock covers the block. Opening
 * maps the memory before the threads start, and stopping joins them before it unmaps.
 */
#include "mainprogram/links/FerrowChannel.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/Log.h"

namespace vyd::mainprogram {

// A manual-reset event that two processes share: a robust process-shared mutex, a
// condition on the monotonic clock and the signalled flag.
struct CFerrowMailbox::SharedEvent {
  // The struct is used in place in shared memory, so both processes must agree on the order and
  // size of these fields.
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  int signalled;

  // Run by the creator only, before the partner uses the event; default attributes would make the
  // mutex and condition valid inside one process only.
  void Init() {
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&mutex, &ma);
    pthread_mutexattr_destroy(&ma);
    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
    // Wait computes its deadline from the same clock, so a change of the wall clock neither
    // shortens nor extends a wait.
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(&cond, &ca);
    pthread_condattr_destroy(&ca);
    signalled = 0;
  }
  // Returns 0 with the mutex held, or a pthread error code with it not held. After EOWNERDEAD the
  // caller owns the mutex, but unlocking it without marking it consistent would make it unusable
  // for both processes.
  int Lock() {
    const int r = pthread_mutex_lock(&mutex);
    if (r == EOWNERDEAD) {
      pthread_mutex_consistent(&mutex);  // the partner died holding it; the flag is whole
      return 0;
    }
    return r;
  }
  int Set() {
    const int r = Lock();
    if (r != 0) return r;
    signalled = 1;
    pthread_cond_broadcast(&cond);
    pthread_mutex_unlock(&mutex);
    return 0;
  }
  int Reset() {
    const int r = Lock();
    if (r != 0) return r;
    signalled = 0;
    pthread_mutex_unlock(&mutex);
    return 0;
  }
  // A lock that fails reads as not signalled.
  bool IsSet() {
    if (Lock() != 0) return false;
    const bool on = signalled != 0;
    pthread_mutex_unlock(&mutex);
    return on;
  }
  // Waits up to ms milliseconds and tells whether the flag is set. The flag stays set afterwards;
  // only Reset clears it.
  bool Wait(uint32_t ms) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // pthread_cond_timedwait rejects a nanosecond part of a full second or more. For 1500 ms from
    // .7 s the parts add up to 1 s and 1200000000 ns, carried to 2 s and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    if (Lock() != 0) return false;
    int r = 0;
    // Wake-ups without a signal are possible, so the flag decides; the deadline is absolute, so
    // going round again does not lengthen the wait.
    while (!signalled && r != ETIMEDOUT) {
      r = pthread_cond_timedwait(&cond, &mutex, &deadline);
      // The partner died while this side was re-acquiring the mutex: it is held now, and the flag
      // is tested again.
      if (r == EOWNERDEAD) {
        pthread_mutex_consistent(&mutex);
        r = 0;
      }
    }
    const bool on = signalled != 0;
    pthread_mutex_unlock(&mutex);
    return on;
  }
};

namespace {

// Maps a shared-memory object of the size; creator: a new one (EEXIST when it exists).
void* MapShared(const std::string& name, size_t size, bool creator, int& error) {
  const int fd = ::shm_open(name.c_str(), creator ? (O_RDWR | O_CREAT | O_EXCL) : O_RDWR, 0600);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  if (creator) {
    ::fchmod(fd, 0600);  // whatever the umask says
    // A new object has length 0, and touching a mapping beyond the object's end raises SIGBUS.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      error = errno;
      ::close(fd);
      ::shm_unlink(name.c_str());
      return nullptr;
    }
  } else {
    struct stat st {};
    // A creator makes the object first and sizes it second, so an opener can find it still too
    // short; that is EINVAL here.
    if (::fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < size) {
      error = EINVAL;
      ::close(fd);
      return nullptr;
    }
  }
  // The mapping keeps the object alive, so the descriptor can be closed whether or not this
  // succeeds.
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) {
    error = errno;
    if (creator) ::shm_unlink(name.c_str());
    return nullptr;
  }
  return p;
}

}  // namespace

CFerrowMailbox::CFerrowMailbox(std::string namePrefix) : m_prefix(std::move(namePrefix)) {}

CFerrowMailbox::~CFerrowMailbox() { Close(); }

// POSIX shared-memory names begin with a slash: the prefix "t1_" gives "/t1_FERROW_MK_SharedData".
std::string CFerrowMailbox::Name(const char* base) const { return "/" + m_prefix + base; }

// Throws instead of returning null. EEXIST becomes 183, and other errno values pass unchanged.
CFerrowMailbox::SharedEvent* CFerrowMailbox::MapEvent(const std::string& name, bool creator) {
  int error = 0;
  void* p = MapShared(name, sizeof(SharedEvent), creator, error);
  if (!p) throw FerrowOpenError{error == EEXIST ? static_cast<int>(kFerrowAlreadyExists) : error};
  auto* e = static_cast<SharedEvent*>(p);
  if (creator) e->Init();
  return e;
}

// m_view is set last, so a non-null view means that both events are mapped too; the other methods
// test only the view.
void CFerrowMailbox::Open(bool creator) {
  if (m_view) throw FerrowOpenError{kFerrowAlreadyExists};
  m_creator = creator;
  try {
    m_toPartner = MapEvent(Name(kFerrowToPartnerEvent), creator);
    m_fromPartner = MapEvent(Name(kFerrowFromPartnerEvent), creator);
    int error = 0;
    void* p = MapShared(Name(kFerrowBlockName), kFerrowBlockSize, creator, error);
    if (!p) throw FerrowOpenError{error == EEXIST ? static_cast<int>(kFerrowAlreadyExists) : error};
    m_view = static_cast<char*>(p);
    m_view[0] = '\0';
  } catch (const FerrowOpenError&) {
    // only what this call made is removed: another creator's objects stay
    if (m_toPartner) ::munmap(m_toPartner, sizeof(SharedEvent));
    if (m_fromPartner) ::munmap(m_fromPartner, sizeof(SharedEvent));
    if (creator) {
      if (m_toPartner) ::shm_unlink(Name(kFerrowToPartnerEvent).c_str());
      if (m_fromPartner) ::shm_unlink(Name(kFerrowFromPartnerEvent).c_str());
    }
    // Nulled so that the Close in the destructor does not unmap the same addresses again.
    m_toPartner = m_fromPartner = nullptr;
    m_view = nullptr;
    throw;
  }
}

// Can be called repeatedly, since the pointers are null after the first call. Names are removed
// only by a creator whose Open succeeded; a failed Open has already cleaned up after itself.
void CFerrowMailbox::Close() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_view) ::munmap(m_view, kFerrowBlockSize);
  if (m_toPartner) ::munmap(m_toPartner, sizeof(SharedEvent));
  if (m_fromPartner) ::munmap(m_fromPartner, sizeof(SharedEvent));
  if (m_view && m_creator) {
    ::shm_unlink(Name(kFerrowBlockName).c_str());
    ::shm_unlink(Name(kFerrowToPartnerEvent).c_str());
    ::shm_unlink(Name(kFerrowFromPartnerEvent).c_str());
  }
  m_view = nullptr;
  m_toPartner = m_fromPartner = nullptr;
}

// Does not look whether the block is in use: the caller asks IsFree first, or an unread text is
// overwritten. The text is copied before the event is set, so a reader that sees the signal finds
// it complete.
int CFerrowMailbox::Send(const char* text) {
  if (!text) return kFerrowNoTextGiven;
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_view || text[0] == '\0') return kFerrowNothingToSend;
  const size_t length = std::strlen(text);
  // 4095 characters and the zero fill the block exactly; 4096 characters are refused.
  if (length + 1 > kFerrowBlockSize) {
    platform::LogLine(platform::LogLevel::Error, "Ferrow text of " + std::to_string(length) +
                                                     " bytes refused: the mailbox holds at most 4095");
    return kFerrowNothingToSend;
  }
  std::memcpy(m_view, text, length + 1);
  // Either end can run this class: the creator signals m_toPartner and waits on m_fromPartner, and
  // the other end does the reverse.
  SharedEvent* own = m_creator ? m_toPartner : m_fromPartner;
  return own->Set();
}

std::optional<std::string> CFerrowMailbox::Receive() {
  if (!m_view) {
    m_status = kFerrowNotOpen;
    return std::nullopt;
  }
  SharedEvent* partner = m_creator ? m_fromPartner : m_toPartner;
  // Waits without m_lock, so that a Send is not held up for these 20 ms.
  if (!partner->Wait(20)) {
    m_status = kFerrowNoText;
    return std::nullopt;
  }
  std::string text;
  {
    // the block is this end's sending block too: the send thread writes it under the lock
    std::lock_guard<std::mutex> g(m_lock);
    // Tested again because Close may have run during the wait.
    if (!m_view) {
      m_status = kFerrowNotOpen;
      return std::nullopt;
    }
    // read only up to a zero inside the block, whatever the partner wrote
    text.assign(m_view, ::strnlen(m_view, kFerrowBlockSize));
    // Cleared before the event is reset: after the reset the block counts as free, and a later
    // clear could wipe out a new text.
    m_view[0] = '\0';
  }
  const int r = partner->Reset();
  if (r != 0) {
    m_status = r;
    return std::nullopt;
  }
  m_status = kFerrowDone;
  return text;
}

int CFerrowMailbox::IsFree() {
  if (!m_view) {
    m_status = kFerrowNotOpen;
    return 0;
  }
  // Both events count because the block is shared: an unread text in either direction occupies it.
  return (!m_toPartner->IsSet() && !m_fromPartner->IsSet()) ? kFerrowFree : 0;
}

// ---- the channel

CFerrowChannel::CFerrowChannel(std::string namePrefix) : m_mailbox(std::move(namePrefix)) {}

// The result of Open is not passed on; IsOpen tells whether it worked.
CFerrowChannel::CFerrowChannel(bool creator, const platform::WindowHandle& window, int commandId,
                               std::string namePrefix)
    : m_mailbox(std::move(namePrefix)) {
  Open(creator, window, commandId);
}

CFerrowChannel::~CFerrowChannel() { Stop(); }

bool CFerrowChannel::Open(bool creator, const platform::WindowHandle& window, int commandId) {
  try {
    m_mailbox.Open(creator);
  } catch (const FerrowOpenError&) {
    // Leaves the channel closed, even one that was open before this call.
    Stop();
    return false;
  }
  // Set before the receive thread starts, so its first notification already has a target.
  m_window = window;
  m_commandId = commandId;
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    if (!m_sendRunning) {
      m_sendRunning = true;
      m_sendThread.Start("SendMmfMessageThread", [this] { SendLoop(); });
    }
  }
  {
    std::lock_guard<std::mutex> g(m_receiveLock);
    if (!m_receiveRunning) {
      m_receiveRunning = true;
      m_receiveThread.Start("WaitForMmfMessageThread", [this] { ReceiveLoop(); });
    }
  }
  return true;
}

// Texts left in either queue are kept, so unsent ones go out after a later Open.
void CFerrowChannel::Stop() {
  m_window = platform::WindowHandle();
  m_commandId = 0;
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    m_sendRunning = false;
    m_wakeUp.Set();
  }
  {
    std::lock_guard<std::mutex> g(m_receiveLock);
    m_receiveRunning = false;
  }
  // both notice within 100 ms and 20 ms; the joins are bounded
  m_sendThread.Join(2000);
  m_receiveThread.Join(2000);
  m_mailbox.Close();
}

void CFerrowChannel::SetTrace(std::function<void(const std::string&)> trace) {
  std::lock_guard<std::mutex> g(m_traceLock);
  m_trace = std::move(trace);
}

// The sink runs under m_traceLock, which is not recursive: it must not call SetTrace, Send or
// Receive of this channel.
void CFerrowChannel::Trace(const std::string& text) {
  std::lock_guard<std::mutex> g(m_traceLock);
  if (m_trace) m_trace(text);
}

bool CFerrowChannel::Send(const std::string& text) {
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    // With 50 texts waiting the next one is refused, neither queued nor traced.
    if (m_toSend.size() >= kFerrowQueueLimit) return false;
    m_toSend.push_back(text);
    m_wakeUp.Set();
  }
  Trace("MK -> API : " + text + "\n");
  return true;
}

bool CFerrowChannel::Receive(std::string& text) {
  text.clear();
  {
    std::lock_guard<std::mutex> g(m_receiveLock);
    if (m_received.empty()) return false;
    text = std::move(m_received.front());
    m_received.pop_front();
  }
  Trace("API -> MK : " + text + "\n");
  return true;
}

size_t CFerrowChannel::SendQueueLength() {
  std::lock_guard<std::mutex> g(m_sendLock);
  return m_toSend.size();
}

void CFerrowChannel::SendLoop() {
  for (;;) {
    // Nothing wakes this thread when the partner empties the block, so the 100 ms time-out is what
    // makes it look again.
    m_wakeUp.Wait(100);
    std::lock_guard<std::mutex> g(m_sendLock);
    if (!m_sendRunning) return;
    // At most one text per round, because the block stays occupied until the partner has read it.
    if (!m_toSend.empty() && m_mailbox.IsFree() == kFerrowFree) {
      const int r = m_mailbox.Send(m_toSend.front().c_str());
      // a text the mailbox cannot carry at all is dropped; a failed signal is tried again
      if (r == kFerrowDone || r == kFerrowNothingToSend) m_toSend.pop_front();
    }
  }
}

void CFerrowChannel::ReceiveLoop() {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(m_receiveLock);
      if (!m_receiveRunning) return;
    }
    // Called without m_receiveLock, so that taking a text from the queue never waits for the
    // partner.
    std::optional<std::string> text = m_mailbox.Receive();
    if (!text) continue;
    std::lock_guard<std::mutex> g(m_receiveLock);
    // Stop may have come during the wait; a text that arrives then is discarded.
    if (!m_receiveRunning) return;
    if (m_received.size() < kFerrowQueueLimit) m_received.push_back(std::move(*text));
    // Posted after the text is queued, so the window's handler finds it there; it is also posted
    // for a text dropped from a full queue.
    if (m_window && m_commandId)
      platform::PostMessage(m_window, platform::WM_COMMAND, static_cast<platform::WPARAM>(m_commandId));
  }
}

}  // namespace vyd::mainprogram
