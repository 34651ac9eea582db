#pragma once
// The icon of the Pavonel server in the notification area: the main icon with the
// tooltip "Pavonel" at start, the link's status texts as tooltips, the three animation
// icons in turn while the link is up, and the menu with "E&xit". Without a tray (a
// server without a display, the offscreen platform) the server goes on without its icon
// and writes the status texts to the log instead.
//
// Made and used on the thread of the Qt application; ShowTip and SetAnimated may be
// called from any thread (the status thread) and take effect on that thread.
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QTimer>

#include <functional>
#include <mutex>
#include <string>

#include "platform/ui/TrayIcon.h"
#include "sti/pavonel/Pavonel.h"

namespace vyd::sti {

// The menu command of "E&xit".
inline constexpr int kIdAppExit = 57665;
// The period of the animation.
inline constexpr int kAnimationPeriodMs = 250;

class PavonelTray final : public IStatusDisplay {
 public:
  // onExit runs (on the application's thread) when the operator chooses Exit.
  explicit PavonelTray(std::function<void()> onExit);
  ~PavonelTray() override;
  PavonelTray(const PavonelTray&) = delete;
  PavonelTray& operator=(const PavonelTray&) = delete;

  // False when the desktop has no tray.
  bool Shown() const { return shown_; }

  // IStatusDisplay
  void ShowTip(const std::string& text) override;
  void SetAnimated(bool animated) override;

  // What the icon shows now (on the application's thread).
  std::string Tip() const;
  bool Animated() const;
  // 0 for the main icon, 1 to 3 for the animation icons.
  int Frame() const { return frame_; }
  QMenu* Menu() { return &menu_; }
  // The mouse on the icon: a double click carries out the default item (Exit); the
  // context menu opens by itself.
  void Activated(QSystemTrayIcon::ActivationReason reason);

 private:
  void ApplyTip(const std::string& text);
  void ApplyAnimated(bool animated);
  void NextFrame();

  std::function<void()> onExit_;
  QObject context_;  // the target of the calls from other threads
  platform::TrayIcon tray_;
  QMenu menu_;
  QTimer animation_;
  QIcon mainIcon_;
  QIcon frames_[3];
  int frame_ = 0;
  bool shown_ = false;
  mutable std::mutex mutex_;
  std::string tip_;
  bool animated_ = false;
};

}  // namespace vyd::sti
