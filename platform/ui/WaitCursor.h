#pragma once
// The hourglass over the program's windows for as long as the object lives (CWaitCursor):
// it is removed when the scope ends, whichever way it ends. Nested ones stack.
#include <QApplication>
#include <QCursor>

namespace vyd::platform {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The normal arrow on top of a wait cursor, while the operator has something to answer (a
// dialog inside a long operation).
class ArrowCursor {
 public:
  ArrowCursor() { QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
  ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
  ArrowCursor(const ArrowCursor&) = delete;
  ArrowCursor& operator=(const ArrowCursor&) = delete;
};

}  // namespace vyd::platform
