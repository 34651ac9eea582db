/*
 * Draws the tray icons, shows them with a tooltip and a menu, and animates them by a timer.
 * Requests from other threads work in two steps: the wanted state is stored under the mutex at
 * once, and the change of the icon is queued to the thread of context_. Tip and Animated therefore
 * give the last request, which may not be visible yet.
 */
#include "core/CoreTray.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

#include "platform/QueuedCall.h"

namespace vyd::core {
namespace {

// The icons 173, 176 and 175: a handler box with one, two and three arrows, 16 x 16.
QIcon CoreIcon(int arrows) {
  QPixmap p(16, 16);
  // A new pixmap has undefined contents until it is filled.
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(120, 40, 0), 1));
  g.setBrush(QColor(240, 170, 40));
  g.drawRect(1, 4, 7, 8);
  g.setPen(QPen(QColor(0, 110, 40), 1.5));
  for (int a = 0; a < arrows; ++a) {
    // The arrows start at x = 9, 11 and 13; the third ends at 15, the last column of the icon.
    const int x = 9 + 2 * a;
    g.drawLine(x, 5, x + 2, 8);
    g.drawLine(x + 2, 8, x, 11);
  }
  return QIcon(p);
}

}  // namespace

CoreTray::CoreTray(platform::WindowHandle window) : window_(std::move(window)) {
  for (int i = 0; i < 3; ++i) icons_[i] = CoreIcon(i + 1);
  QAction* exit = menu_.addAction(QStringLiteral("E&xit"));
  exit->setObjectName(QString::number(ID_APP_EXIT));
  menu_.setDefaultAction(exit);
  QObject::connect(exit, &QAction::triggered, &context_,
                   [this] { platform::SendMessage(window_, platform::WM_COMMAND, ID_APP_EXIT); });
  animation_.setInterval(kTrayAnimationMs);
  QObject::connect(&animation_, &QTimer::timeout, &context_, [this] { NextFrame(); });
  tray_.SetIcon(icons_[0]);
  tray_.SetToolTip(kString101);
  tip_ = kString101;
  tray_.SetContextMenu(&menu_);
  shown_ = tray_.Show();
}

CoreTray::~CoreTray() {
  animation_.stop();
  tray_.Hide();
}

void CoreTray::SetTip(const std::string& tip) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    tip_ = tip;
  }
  // The text is captured by value, because the caller's string may be gone when the call runs.
  platform::PostQueued(&context_, [this, tip] { tray_.SetToolTip(tip); });
}

void CoreTray::SetAnimated(bool animated) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    animated_ = animated;
  }
  platform::PostQueued(&context_, [this, animated] {
    if (animated) {
      // Starting a running QTimer would begin its interval again, so repeated requests could hold
      // back the next frame.
      if (!animation_.isActive()) animation_.start();
    } else {
      animation_.stop();
      frame_ = 0;
      tray_.SetIcon(icons_[0]);
    }
  });
}

void CoreTray::Remove() {
  platform::PostQueued(&context_, [this] {
    animation_.stop();
    tray_.Hide();
  });
}

std::string CoreTray::Tip() const {
  std::lock_guard<std::mutex> g(mutex_);
  return tip_;
}

bool CoreTray::Animated() const {
  std::lock_guard<std::mutex> g(mutex_);
  return animated_;
}

void CoreTray::NextFrame() {
  frame_ = (frame_ + 1) % 3;
  tray_.SetIcon(icons_[frame_]);
}

}  // namespace vyd::core
