#pragma once
// Calls run on another thread through Qt's queues (queued and blocking-queued calls of an
// object's thread, a thread pool), with the order that the queue keeps made visible to
// ThreadSanitizer.
//
// Qt orders a queued call before its delivery with locks inside its own libraries, which
// are not instrumented: the sanitizer sees the job written on one thread and read on the
// other without any order between them. HandOff (on the posting thread, once the job is
// complete) and TakeOver (on the running thread, before the job is touched) tell it the
// order that Qt keeps; in a build without the sanitizer both do nothing.
//
// The job travels in a carrier that hands itself off where it ends up, inside the slot
// object that Qt allocates for the call: the carrier's address is the token, so the running
// thread takes it over without reading anything first. Whichever thread drops the last
// reference to Qt's slot object destroys the carrier, and the job with what it holds; the
// carrier hands itself back after running, so that destruction too is in order.
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace vyd::platform {

inline void HandOff(const void* token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(token));
#else
  (void)token;
#endif
}

inline void TakeOver(const void* token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<void*>(token));
#else
  (void)token;
#endif
}

namespace detail {

template <class Job>
class QueuedCarrier {
 public:
  explicit QueuedCarrier(Job job) : job_(std::move(job)) { HandOff(this); }
  QueuedCarrier(QueuedCarrier&& other) noexcept(std::is_nothrow_move_constructible_v<Job>)
      : job_(std::move(other.job_)) {
    HandOff(this);
  }
  QueuedCarrier(const QueuedCarrier& other) : job_(other.job_) { HandOff(this); }
  QueuedCarrier& operator=(const QueuedCarrier&) = delete;
  QueuedCarrier& operator=(QueuedCarrier&&) = delete;
  ~QueuedCarrier() { TakeOver(this); }

  void operator()() {
    TakeOver(this);
    job_();
    HandOff(this);
  }

 private:
  Job job_;
};

}  // namespace detail

// Runs the job on the target's thread, later; FALSE when Qt refused the call.
template <class Job>
bool PostQueued(QObject* target, Job job) {
  return QMetaObject::invokeMethod(target, detail::QueuedCarrier<Job>(std::move(job)), Qt::QueuedConnection);
}

// Runs the job on the target's thread and waits until it has run; the calling thread is
// not the target's. What the job did is seen by the caller afterwards.
template <class Job>
bool RunQueuedAndWait(QObject* target, Job job) {
  char done = 0;
  auto call = [&job, &done] {
    job();
    HandOff(&done);
  };
  const bool ran =
      QMetaObject::invokeMethod(target, detail::QueuedCarrier<decltype(call)>(call), Qt::BlockingQueuedConnection);
  TakeOver(&done);
  return ran;
}

// Starts the job on a thread of the pool.
inline void StartInPool(QThreadPool* pool, std::function<void()> job) {
  pool->start(std::function<void()>(detail::QueuedCarrier<std::function<void()>>(std::move(job))));
}

}  // namespace vyd::platform
