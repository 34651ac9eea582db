#pragma once
// Calls run on another thread through Qt's queues (queued and blocking-queued calls of an
// object's thread, a thread pool), with the order that the queue keeps made visible to
// ThreadSanitizer.
//
// Qt orders a queued call before its delivery with locks inside its own libraries, which
// are not instrumented: the sanitizer sees the job written on one thread and read on the
// other without any order between them. HandOff (on the posting thread, once the job is
// complete) and TakeOver (on the running thread, before the job is touched) tell it the
// order that Qt keeps; in a build without the sanitizer both do nothing. The carrier that
// Qt allocates for the call (its slot object) is Qt's own: scripts/sanitize-thread.supp
// names it.
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <functional>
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

// Runs the job on the target's thread, later; FALSE when Qt refused the call.
template <class Job>
bool PostQueued(QObject* target, Job job) {
  auto call = [target, job = std::move(job)]() mutable {
    TakeOver(target);
    job();
  };
  HandOff(target);
  return QMetaObject::invokeMethod(target, std::move(call), Qt::QueuedConnection);
}

// Runs the job on the target's thread and waits until it has run; the calling thread is
// not the target's. What the job did is seen by the caller afterwards.
template <class Job>
bool RunQueuedAndWait(QObject* target, Job job) {
  char done = 0;
  auto call = [target, &job, &done] {
    TakeOver(target);
    job();
    HandOff(&done);
  };
  HandOff(target);
  const bool ran = QMetaObject::invokeMethod(target, call, Qt::BlockingQueuedConnection);
  TakeOver(&done);
  return ran;
}

// The order of the pools' jobs (a job's own storage is read only after it is taken over).
inline char g_poolJobs = 0;

// Starts the job on a thread of the pool.
inline void StartInPool(QThreadPool* pool, std::function<void()> job) {
  std::function<void()> call = [job = std::move(job)] {
    TakeOver(&g_poolJobs);
    job();
  };
  HandOff(&g_poolJobs);
  pool->start(std::move(call));
}

}  // namespace vyd::platform
