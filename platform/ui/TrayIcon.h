#pragma once
// The icon of a program in the notification area. A desktop without a tray (a server,
// the offscreen platform) is no failure: the program goes on without its icon, and says
// so in one line of the log.
#include <QIcon>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string_view>

class QMenu;

namespace vyd::platform {

class TrayIcon {
 public:
  TrayIcon();
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Whether the desktop has a tray.
  static bool Available();

  void SetIcon(const QIcon& icon);
  // The tooltip, in the program's text (Windows-1252).
  void SetToolTip(std::string_view text);
  // The menu of the icon; the caller keeps it alive.
  void SetContextMenu(QMenu* menu);
  void OnActivated(std::function<void(QSystemTrayIcon::ActivationReason)> handler);

  // Shows the icon; false when there is no tray.
  bool Show();
  void Hide();
  bool Visible() const;
  // A balloon message over the icon (nothing without a tray).
  void ShowBalloon(std::string_view title, std::string_view text, int milliseconds = 10000);

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace vyd::platform
