/*
 * Puts a program's icon into the notification area and keeps the program running where there is
 * none. The Qt icon object exists from construction, so picture, tooltip, menu and handlers can be
 * set before Show. Show and ShowBalloon ask Available first, and Show reports a missing tray by
 * returning false.
 */
#include "platform/ui/TrayIcon.h"

#include <QApplication>
#include <QMenu>

#include <atomic>

#include "common/QtText.h"
#include "platform/Log.h"

namespace vyd::platform {
namespace {
// Shared by all icons of the process: exchange returns the old value, so just the first failed
// Show writes the log line.
std::atomic<bool> g_noTrayLogged{false};
}

TrayIcon::TrayIcon() : icon_(std::make_unique<QSystemTrayIcon>()) {}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::Available() {
  // a plain QCoreApplication (a server without a display) has no tray
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetIcon(const QIcon& icon) { icon_->setIcon(icon); }

void TrayIcon::SetToolTip(std::string_view text) { icon_->setToolTip(ToQString(text)); }

void TrayIcon::SetContextMenu(QMenu* menu) { icon_->setContextMenu(menu); }

void TrayIcon::OnActivated(std::function<void(QSystemTrayIcon::ActivationReason)> handler) {
  // The icon is also the connection's context, so the handler goes with it. A second call adds a
  // handler beside the first; an empty one is skipped, since calling it would throw.
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                   [handler = std::move(handler)](QSystemTrayIcon::ActivationReason r) {
                     if (handler) handler(r);
                   });
}

bool TrayIcon::Show() {
  if (!Available()) {
    if (!g_noTrayLogged.exchange(true))
      LogLine(LogLevel::Info, "the desktop has no notification area: the program runs without its tray icon");
    return false;
  }
  icon_->show();
  return true;
}

void TrayIcon::Hide() { icon_->hide(); }

bool TrayIcon::Visible() const { return icon_->isVisible(); }

void TrayIcon::ShowBalloon(std::string_view title, std::string_view text, int milliseconds) {
  if (!Available() || !icon_->isVisible()) return;
  icon_->showMessage(ToQString(title), ToQString(text), QSystemTrayIcon::Information, milliseconds);
}

}  // namespace vyd::platform
