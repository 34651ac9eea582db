/*
 * Draws the tray icons in code and drives the icon from two requests, a tooltip text and an
 * animated flag. ShowTip and SetAnimated store the request under mutex_, then queue ApplyTip or
 * ApplyAnimated to the thread of context_, where the tray icon and the timer are changed. Tip and
 * Animated read the stored request and can therefore run ahead of the icon. While animated, the
 * timer steps through the frames.
 */
#include "sti/pavonel/PavonelTray.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

#include "platform/Log.h"
#include "platform/QueuedCall.h"

namespace vyd::sti {
namespace {

// The main icon (201): a blue disc with the letter P, 32 x 32.
QIcon MainIcon() {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(QColor(0, 70, 160));
  g.setPen(Qt::NoPen);
  g.drawEllipse(1, 1, 30, 30);
  g.setPen(Qt::white);
  QFont f = g.font();
  f.setBold(true);
  f.setPixelSize(20);
  g.setFont(f);
  g.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("P"));
  return QIcon(p);
}

// The animation icons (173, 176, 175): a mast sending one, two and three waves, 16 x 16.
QIcon AnimationIcon(int waves) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0, 70, 160), 2));
  g.drawLine(4, 15, 4, 5);
  g.setPen(QPen(QColor(0, 150, 60), 1.5));
  for (int w = 0; w < waves; ++w) {
    // The radii are 3, 7 and 11 about the mast's top at (4, 5), so the widest wave reaches x = 15.
    // Qt counts arc angles in sixteenths of a degree, here from -60 to +60 degrees.
    const int r = 3 + 4 * w;
    g.drawArc(QRectF(4 - r, 5 - r, 2 * r, 2 * r), -60 * 16, 120 * 16);
  }
  return QIcon(p);
}

}  // namespace

PavonelTray::PavonelTray(std::function<void()> onExit) : onExit_(std::move(onExit)) {
  mainIcon_ = MainIcon();
  frames_[0] = AnimationIcon(1);
  frames_[1] = AnimationIcon(2);
  frames_[2] = AnimationIcon(3);

  // Menu 172: one popup with one item, the default one.
  QAction* exit = menu_.addAction(QStringLiteral("E&xit"));
  exit->setObjectName(QString::number(kIdAppExit));
  menu_.setDefaultAction(exit);
  QObject::connect(exit, &QAction::triggered, &context_, [this] {
    if (onExit_) onExit_();
  });

  animation_.setInterval(kAnimationPeriodMs);
  QObject::connect(&animation_, &QTimer::timeout, &context_, [this] { NextFrame(); });

  tray_.SetIcon(mainIcon_);
  tray_.SetToolTip("Pavonel");
  tip_ = "Pavonel";
  tray_.SetContextMenu(&menu_);
  tray_.OnActivated([this](QSystemTrayIcon::ActivationReason r) { Activated(r); });
  shown_ = tray_.Show();
}

PavonelTray::~PavonelTray() {
  animation_.stop();
  tray_.Hide();
}

void PavonelTray::Activated(QSystemTrayIcon::ActivationReason reason) {
  // Triggering the action takes the same path to onExit_ as a click in the menu.
  if (reason == QSystemTrayIcon::DoubleClick && menu_.defaultAction()) menu_.defaultAction()->trigger();
}

void PavonelTray::ShowTip(const std::string& text) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    tip_ = text;
  }
  if (!shown_) {
    platform::LogLine(platform::LogLevel::Info, text);
    return;
  }
  platform::PostQueued(&context_, [this, text] { ApplyTip(text); });
}

void PavonelTray::SetAnimated(bool animated) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    animated_ = animated;
  }
  platform::PostQueued(&context_, [this, animated] { ApplyAnimated(animated); });
}

std::string PavonelTray::Tip() const {
  std::lock_guard<std::mutex> g(mutex_);
  return tip_;
}

bool PavonelTray::Animated() const {
  std::lock_guard<std::mutex> g(mutex_);
  return animated_;
}

void PavonelTray::ApplyTip(const std::string& text) { tray_.SetToolTip(text); }

void PavonelTray::ApplyAnimated(bool animated) {
  if (animated) {
    // A repeated request must not restart the cycle at frame 1. The first frame is set directly
    // because the timer first fires a full period after its start.
    if (!animation_.isActive()) {
      frame_ = 0;
      NextFrame();
      animation_.start();
    }
    return;
  }
  // Still: the animation stops and the main icon comes back.
  animation_.stop();
  frame_ = 0;
  tray_.SetIcon(mainIcon_);
}

void PavonelTray::NextFrame() {
  // Runs 1, 2, 3, 1: both 0 and 3 leave the remainder 0 and so give 1.
  frame_ = frame_ % 3 + 1;
  tray_.SetIcon(frames_[frame_ - 1]);
}

}  // namespace vyd::sti
