/*
 * Draws the tray icon and turns the operator's choices into WM_COMMAND messages for the database
 * window. A menu item holds its command number twice: in the lambda that posts it, and in its
 * object name, which a double click reads back. Icon, tip and menu are set before the icon is
 * shown.
 */
#include "profiles/kestrin/KestrinTray.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>

namespace vyd::profiles {
namespace {

// The icons 201 and 202: a stack of three discs (the data base) in green, or in grey
// while no profile is current, 32 x 32.
QIcon DatabaseIcon(const QColor& colour) {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(colour.darker(160), 1.5));
  g.setBrush(colour);
  // Goes from the lowest disc (i = 2, top at 20) to the highest (i = 0, top at 4). Discs are 10
  // high at steps of 8, so each upper one covers 2 units of the one below.
  for (int i = 2; i >= 0; --i) g.drawEllipse(QRectF(4, 4 + 8 * i, 24, 10));
  return QIcon(p);
}

}  // namespace

KestrinTray::KestrinTray(platform::WindowHandle window) : window_(std::move(window)) {
  profileIcon_ = DatabaseIcon(QColor(0, 150, 70));
  noProfileIcon_ = DatabaseIcon(QColor(150, 150, 150));

  // Menu 4589, one popup.
  const auto item = [this](platform::UINT id, const char* text) {
    QAction* a = menu_.addAction(QString::fromLatin1(text));
    a->setObjectName(QString::number(id));
    QObject::connect(a, &QAction::triggered, &menu_,
                     [this, id] { platform::PostMessage(window_, platform::WM_COMMAND, id); });
    return a;
  };
  item(ID_LOAD_LOCAL, "Load local profiles");
  item(ID_SELECT_CURRENT, "SelectCurrent");
  menu_.setDefaultAction(item(ID_SHOW_PROFILE, "Show current profile"));
  menu_.addSeparator();
  item(ID_APP_EXIT, "E&xit");

  SetIcon(IDI_NO_PROFILE);
  SetTip(kTrayTip);
  tray_.SetContextMenu(&menu_);
  tray_.OnActivated([this](QSystemTrayIcon::ActivationReason r) { Activated(r); });
  shown_ = tray_.Show();
}

KestrinTray::~KestrinTray() {
  // tray_ is declared before menu_ and so is destroyed after it; hiding here takes the icon away
  // while its menu still exists.
  tray_.Hide();
}

void KestrinTray::SetIcon(int id) {
  icon_ = id;
  tray_.SetIcon(id == IDI_PROFILE ? profileIcon_ : noProfileIcon_);
}

void KestrinTray::SetTip(const std::string& tip) {
  tip_ = tip;
  tray_.SetToolTip(tip);
}

void KestrinTray::Remove() {
  tray_.Hide();
  shown_ = false;
}

void KestrinTray::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason != QSystemTrayIcon::DoubleClick) return;
  QAction* item = menu_.defaultAction();
  if (item && item->isEnabled())
    platform::SendMessage(window_, platform::WM_COMMAND,
                          static_cast<platform::WPARAM>(item->objectName().toUInt()));
}

}  // namespace vyd::profiles
