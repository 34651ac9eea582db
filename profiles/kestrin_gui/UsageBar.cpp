/*
 * Draws a two-coloured bar from a range and a position of its own, with a text that changes colour
 * where the used part ends. ComputedWidth turns the position into pixels; SetPos compares that
 * width with the last one to decide on a repaint, and painting uses the same width clamped to the
 * bar. A new range or size resets the remembered width, which belonged to the old one.
 */
#include "profiles/kestrin_gui/UsageBar.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "common/Format.h"
#include "common/QtText.h"

namespace vyd::profiles {

CUsageBar::CUsageBar(QWidget* parent) : QProgressBar(parent) {
  const QPalette& p = palette();
  used_ = p.color(QPalette::Highlight);
  free_ = p.color(QPalette::Window);
  textOverFree_ = p.color(QPalette::Highlight);
  textOverUsed_ = p.color(QPalette::Window);
  QProgressBar::setTextVisible(false);
}

void CUsageBar::SetRange(int32_t minimum, int32_t maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  lastWidth_ = -1;
  update();
}

int CUsageBar::ComputedWidth() const {
  if (minimum_ >= maximum_) return 0;
  // The differences are taken in double, since those of two 32-bit values can overflow. Position 5
  // in 0 .. 20 on 200 pixels gives 0.25 * 200 = 50, and position 25 gives 250, which UsedWidth
  // cuts to 200.
  const double fraction =
      (static_cast<double>(position_) - minimum_) / (static_cast<double>(maximum_) - minimum_);
  return static_cast<int>(fraction * width());
}

int32_t CUsageBar::SetPos(int32_t position) {
  const int32_t old = position_;
  position_ = position;
  const int w = ComputedWidth();
  if (w != lastWidth_) {
    lastWidth_ = w;
    repaint();
  }
  return old;
}

void CUsageBar::SetShowText(bool show) {
  if (show == showText_) return;
  showText_ = show;
  update();
}

void CUsageBar::SetUsedColour(const QColor& c) {
  used_ = c;
  update();
}
void CUsageBar::SetFreeColour(const QColor& c) {
  free_ = c;
  update();
}
void CUsageBar::SetTextOverUsedColour(const QColor& c) {
  textOverUsed_ = c;
  update();
}
void CUsageBar::SetTextOverFreeColour(const QColor& c) {
  textOverFree_ = c;
  update();
}

void CUsageBar::SetWindowText(std::string_view text) {
  setWindowTitle(ToQString(text));
}

std::string CUsageBar::GetWindowText() const {
  return FromQString(windowTitle());
}

std::string CUsageBar::ShownText() const {
  const std::string text = GetWindowText();
  if (!text.empty()) return text;
  // Position 25 with a range of 0 .. 20 gives "Used:025 / Free:-005".
  return Format(kUsageFormat, static_cast<int>(static_cast<int64_t>(position_) - minimum_),
                static_cast<int>(static_cast<int64_t>(maximum_) - position_));
}

int CUsageBar::UsedWidth() const {
  return std::clamp(ComputedWidth(), 0, width());
}

bool CUsageBar::event(QEvent* e) {
  // A new window text repaints the bar (Qt tells only of a text that differs).
  if (e->type() == QEvent::WindowTitleChange) update();
  return QProgressBar::event(e);
}

void CUsageBar::resizeEvent(QResizeEvent* event) {
  lastWidth_ = -1;
  QProgressBar::resizeEvent(event);
}

void CUsageBar::paintEvent(QPaintEvent*) {
  if (minimum_ >= maximum_) return;
  const QRect client = rect();
  QPixmap buffer(client.size());
  {
    // The inner scope ends this painter before the pixmap is drawn on the widget.
    QPainter g(&buffer);
    const int cut = client.left() + UsedWidth();
    const QRect used(client.left(), client.top(), cut - client.left(), client.height());
    // QRect::right() is the last column inside, hence the + 1: on 200 pixels with the cut at 50
    // the free part is 150 wide.
    const QRect free(cut, client.top(), client.right() + 1 - cut, client.height());
    g.fillRect(used, used_);
    g.fillRect(free, free_);
    if (showText_) {
      const QString text = ToQString(ShownText());
      g.setFont(font());
      g.setBackgroundMode(Qt::TransparentMode);
      const int flags = Qt::AlignCenter | Qt::TextSingleLine;
      // The same text is drawn twice at the same place, each time clipped to one part, so a letter
      // that crosses the cut changes colour within itself.
      g.setClipRect(used);
      g.setPen(textOverUsed_);
      g.drawText(client, flags, text);
      g.setClipRect(free);
      g.setPen(textOverFree_);
      g.drawText(client, flags, text);
    }
  }
  QPainter screen(this);
  screen.drawPixmap(0, 0, buffer);
}

}  // namespace vyd::profiles
