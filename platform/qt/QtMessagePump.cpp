/*
 * Ties a thread's ThreadQueue to that thread's Qt event loop. A socket notifier on the queue's
 * descriptor pumps the queue when it becomes readable, and a blocking wait runs as a nested
 * QEventLoop whose exit code tells why it ended. Install sets a creation hook, so a queue made
 * later attaches itself, and attaches the calling thread directly.
 */
#include "platform/qt/QtMessagePump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/ThreadQueue.h"

namespace vyd::platform {
namespace {

// Exit codes of our own nested loops; anything else means that the program quits.
constexpr int kWaitDone = 0x7A5E0001;
constexpr int kWaitTimedOut = 0x7A5E0002;

class QtDriver final : public QObject, public LoopDriver {
 public:
  // The shared pointer keeps the queue, and with it the descriptor the notifier watches, alive as
  // long as the driver.
  explicit QtDriver(std::shared_ptr<ThreadQueue> queue) : queue_(std::move(queue)) {
    notifier_ = new QSocketNotifier(queue_->WaitFd(), QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { queue_->PumpPending(); });
    queue_->SetDriver(this);
    // something may wait already
    queue_->Wake();
  }
  ~QtDriver() override { queue_->SetDriver(nullptr); }

  // The check runs from the timer and each time the dispatcher is about to sleep, so a condition
  // changed by an event handler is seen without waiting for the timer. With timeoutMs 1000,
  // recheckMs 50 and 980 ms passed, the next timer runs 20 ms.
  WaitOutcome WaitPumping(const std::function<bool()>& done, uint32_t timeoutMs, const WaitOptions& options) override {
    if (done()) return WaitOutcome::Done;
    Clock& clock = options.clock ? *options.clock : DefaultClock();
    const uint32_t start = clock.TickCount();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    const int depth = ++depth_;
    auto check = [&] {
      // An outer timer that fires during an inner wait is spent here; the outer check runs again,
      // and restarts it, when its own loop is next about to block.
      if (depth != depth_) return;  // only the innermost wait looks at its condition
      if (done()) {
        loop.exit(kWaitDone);
        return;
      }
      uint32_t wait = options.recheckMs;
      if (timeoutMs != kInfinite) {
        uint32_t passed = TicksSince(start, clock.TickCount());
        if (passed >= timeoutMs) {
          loop.exit(kWaitTimedOut);
          return;
        }
        wait = std::min(wait, timeoutMs - passed);
      }
      if (wait != kInfinite) timer.start(static_cast<int>(std::min<uint32_t>(wait, 0x7FFFFFFF)));
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, check);
    auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    QMetaObject::Connection idle;
    if (dispatcher) idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, check);
    // first the queue's messages, as the plain wait does, then the first look
    queue_->Wake();
    timer.start(0);
    const int rc = loop.exec();
    QObject::disconnect(idle);
    // Makes the enclosing wait the innermost again, so its check works once more.
    --depth_;
    if (rc == kWaitDone) return WaitOutcome::Done;
    if (rc == kWaitTimedOut) return WaitOutcome::TimedOut;
    // QCoreApplication::exit and QThread::exit also end nested loops, with a code of their own.
    return WaitOutcome::Quitting;
  }

  int Run() override {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) return QCoreApplication::exec();
    QEventLoop loop;
    return loop.exec();
  }

  void Quit(int code) override {
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
      QCoreApplication::exit(code);
    else
      QThread::currentThread()->exit(code);
  }

  // Counts only the queue's messages; Qt's events are handled but not counted.
  size_t PumpMessages() override {
    size_t n = queue_->PumpPending();
    QCoreApplication::processEvents();
    return n;
  }

 private:
  std::shared_ptr<ThreadQueue> queue_;
  QSocketNotifier* notifier_ = nullptr;
  int depth_ = 0;
};

// A second call for the same queue keeps the driver it has and returns true.
bool Attach(ThreadQueue& queue) {
  QThread* thread = QThread::currentThread();
  if (!thread || !QAbstractEventDispatcher::instance(thread)) return false;
  if (queue.Driver()) return true;
  auto* driver = new QtDriver(queue.shared_from_this());
  QCoreApplication* app = QCoreApplication::instance();
  if (app && thread == app->thread()) {
    driver->setParent(app);  // goes with the application
  } else {
    // Direct, so the delete runs in the finishing thread, where the notifier lives; its event loop
    // has already ended and would deliver no queued call.
    QObject::connect(thread, &QThread::finished, driver, [driver] { delete driver; }, Qt::DirectConnection);
  }
  return true;
}

}  // namespace

void QtMessagePump::Install() {
  ThreadQueue::SetCreationHook([](ThreadQueue& q) { Attach(q); });
  AttachCurrentThread();
}

bool QtMessagePump::AttachCurrentThread() { return Attach(*ThreadQueue::ForCurrentThread()); }

}  // namespace vyd::platform
