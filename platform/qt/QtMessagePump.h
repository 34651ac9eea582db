#pragma once
// Serves the windows, timers and queued calls of a thread (platform/winmsg) from that
// thread's Qt event loop, and makes the waits of MessageLoop.h run Qt's loop there:
// WaitPumping becomes a nested QEventLoop, PostQuitMessage ends the thread's loops
// (QCoreApplication::exit on the main thread), RunMessageLoop runs the Qt loop.
//
// A program calls Install() once after it has made its QCoreApplication (or
// QApplication); from then on every thread with a Qt event loop is served so: the
// calling thread at once, other QThreads when they make their queue.
namespace vyd::platform {

class ThreadQueue;

class QtMessagePump {
 public:
  static void Install();
  // Serves the calling thread's queue from its Qt event loop; false when the thread has
  // no Qt event dispatcher.
  static bool AttachCurrentThread();
};

}  // namespace vyd::platform
