#pragma once
// The icon of the profile database in the notification area (identifier 4589): icon 202
// until a profile is current, 201 from then on, the tip "Profile Data Base" or "Profile
// Data Base [name]", and the menu 4589, whose items go to the database's window as
// commands:
//
//   32769 "Load local profiles"   32768 "SelectCurrent"   112 "Show current profile"
//   (the default item, which a double click on the icon sends)   57665 "E&xit"
//
// Made and used on the thread of the Qt application (the server's thread).
#include <QIcon>
#include <QMenu>
#include <string>

#include "platform/ui/TrayIcon.h"
#include "platform/winmsg/Window.h"
#include "profiles/kestrin/Kestrin.h"

namespace vyd::profiles {

class KestrinTray final : public IKestrinTray {
 public:
  explicit KestrinTray(platform::WindowHandle window);
  ~KestrinTray() override;
  KestrinTray(const KestrinTray&) = delete;
  KestrinTray& operator=(const KestrinTray&) = delete;

  // False when the desktop has no tray.
  bool Shown() const { return shown_; }

  // IKestrinTray
  void SetIcon(int id) override;
  void SetTip(const std::string& tip) override;
  void Remove() override;

  int Icon() const { return icon_; }
  const std::string& Tip() const { return tip_; }
  QMenu* Menu() { return &menu_; }
  // The mouse on the icon: a double click sends the default item's command when that
  // item is enabled; the menu opens by itself on the right button.
  void Activated(QSystemTrayIcon::ActivationReason reason);

 private:
  platform::WindowHandle window_;
  platform::TrayIcon tray_;
  QMenu menu_;
  QIcon profileIcon_;
  QIcon noProfileIcon_;
  int icon_ = 0;
  std::string tip_;
  bool shown_ = false;
};

}  // namespace vyd::profiles
