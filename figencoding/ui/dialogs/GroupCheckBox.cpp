#include "figencoding/ui/dialogs/GroupCheckBox.h"

#include <QFontMetrics>
#include <QGroupBox>

#include "platform/ui/Controls.h"
#include "platform/ui/DialogHost.h"

namespace vyd::figencoding {

namespace {

platform::DialogHost* HostOf(QWidget* control) {
  for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* host = dynamic_cast<platform::DialogHost*>(w)) return host;
  return nullptr;
}

}  // namespace

CGroupCheckBox::CGroupCheckBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::clicked, this, [this] {
    ApplyState();
    if (platform::DialogHost* host = HostOf(this)) host->SendCommand(platform::ControlIdOf(this));
  });
}

void CGroupCheckBox::AttachToGroupBox(int groupBoxId, bool showHide) {
  QWidget* dialog = parentWidget();
  m_group = dialog ? platform::FindControlAs<QGroupBox>(dialog, groupBoxId) : nullptr;
  m_bShowHide = showHide;
  if (!m_group) return;
  if (!isHidden()) m_group->setTitle(QString());
  const QFontMetrics metrics(font());
  const QSize text = metrics.size(Qt::TextSingleLine, this->text());
  resize(text.width() + 25, text.height());
  const QRect g = m_group->geometry();
  move(g.left() + 10, g.top());
  raise();
  ApplyState();
}

void CGroupCheckBox::SetCheck(int state) {
  setChecked(state != 0);
  ApplyState();
}

void CGroupCheckBox::ApplyState() {
  QWidget* dialog = parentWidget();
  if (!dialog || !m_group) return;
  const bool on = isChecked();
  const QRect g = m_group->geometry();
  for (QObject* child : dialog->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w == this || w == m_group.data() || w->isWindow()) continue;
    // a control belongs to the group when its rectangle lies in the group box; the
    // frames of neighbours that only touch it (a combo box drawn a few pixels taller than
    // its template line) do not count
    const QRect common = w->geometry().intersected(g);
    if (common.isEmpty() || common == g || !g.contains(w->geometry().center())) continue;
    w->setEnabled(on);
    if (m_bShowHide) w->setVisible(on);
  }
  if (m_bShowHide) m_group->setVisible(on);
  if (isHidden()) m_group->setEnabled(on);
}

}  // namespace vyd::figencoding
