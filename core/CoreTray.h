#pragma once
// The icon of the core in the notification area: icon 173 with the tooltip "VYD_Core" at
// start, the three icons 173, 176 and 175 in turn every 250 ms while a channel to the
// main program is open, the tooltips of the command parser, and the menu 172 with its
// one item "E&xit", which sends 57665 to the core's window.
//
// Made on the thread of the Qt application; SetTip and SetAnimated may be called from
// any thread and take effect on that thread.
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QTimer>

#include <mutex>
#include <string>

#include "core/VYDCore.h"
#include "platform/ui/TrayIcon.h"

namespace vyd::core {

class CoreTray final : public ICoreTray {
 public:
  explicit CoreTray(platform::WindowHandle window);
  ~CoreTray() override;
  CoreTray(const CoreTray&) = delete;
  CoreTray& operator=(const CoreTray&) = delete;

  // False when the desktop has no tray.
  bool Shown() const { return shown_; }

  void SetTip(const std::string& tip) override;
  void SetAnimated(bool animated) override;
  void Remove() override;

  std::string Tip() const;
  bool Animated() const;
  // 0 to 2: which of the icons 173, 176, 175 shows.
  int Frame() const { return frame_; }
  QMenu* Menu() { return &menu_; }

 private:
  void NextFrame();

  platform::WindowHandle window_;
  QObject context_;
  platform::TrayIcon tray_;
  QMenu menu_;
  QTimer animation_;
  QIcon icons_[3];
  int frame_ = 0;
  bool shown_ = false;
  mutable std::mutex mutex_;
  std::string tip_;
  bool animated_ = false;
};

}  // namespace vyd::core
