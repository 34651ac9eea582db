/*
 * Draws one of kFrames side-by-side frames from a strip that the caller keeps, centred across the
 * widget, with an optional caption below it. Attach has to come first: until it has set strip_ and
 * the frame size, painting draws nothing. The two timers change frame_ and blinkOff_ and ask for a
 * repaint; paintEvent reads that state and does the drawing.
 */
#include "download/AnimatedBitmap.h"

#include <QPainter>

#include "common/QtText.h"
#include "platform/ui/Controls.h"

namespace vyd::download {

CAnimatedBitmap::CAnimatedBitmap() {
  QObject::connect(&frameTimer_, &QTimer::timeout, this, [this] { SetFrame((frame_ + 1) % kFrames); });
  QObject::connect(&blinkTimer_, &QTimer::timeout, this, [this] {
    blinkOff_ = !blinkOff_;
    update();
  });
}

bool CAnimatedBitmap::Attach(int controlId, const QPixmap* strip, const QBitmap* mask, QWidget* parent) {
  QWidget* placeholder = parent ? platform::FindControl(parent, controlId) : nullptr;
  if (!placeholder || !strip) return false;
  strip_ = strip;
  mask_ = mask;
  // Integer division: a strip 100 pixels wide gives frames of 33, and its last column is not
  // shown.
  frameSize_ = QSize(strip->width() / kFrames, strip->height());
  setParent(parent);
  setGeometry(placeholder->geometry());
  placeholder->hide();
  // The placeholder gives up the id before this widget takes it, so a lookup by controlId cannot
  // find the hidden static.
  platform::SetControlId(placeholder, platform::IDC_STATIC);
  platform::SetControlId(this, controlId);
  frame_ = 0;
  show();
  update();
  return true;
}

bool CAnimatedBitmap::SetFrame(int n) {
  if (n < 0 || n >= kFrames || n == frame_) return false;
  frame_ = n;
  update();
  return true;
}

void CAnimatedBitmap::StartAnimation(int periodMs) {
  if (periodMs > 0)
    frameTimer_.start(periodMs);
  else
    frameTimer_.stop();
}

void CAnimatedBitmap::StartBlink(int periodMs) {
  if (periodMs > 0) {
    blinkTimer_.start(periodMs);
  } else {
    blinkTimer_.stop();
    // Stopping in the hidden half would otherwise leave the picture hidden, as only the stopped
    // timer flips the flag back.
    blinkOff_ = false;
    update();
  }
}

void CAnimatedBitmap::SetCaption(const std::string& text, const QColor& color, const QColor& background) {
  caption_ = ToQString(text);
  captionColor_ = color;
  captionBackground_ = background;
  update();
}

void CAnimatedBitmap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!strip_ || blinkOff_) return;
  QPixmap frame = strip_->copy(QRect(QPoint(frame_ * frameSize_.width(), 0), frameSize_));
  if (mask_)
    frame.setMask(
        QBitmap::fromPixmap(mask_->copy(QRect(QPoint(frame_ * frameSize_.width(), 0), frameSize_))));
  const QPoint at((width() - frameSize_.width()) / 2, 0);
  p.drawPixmap(at, frame);
  if (!caption_.isEmpty()) {
    const QRect band(0, frameSize_.height(), width(), height() - frameSize_.height());
    p.fillRect(band, captionBackground_);
    p.setPen(captionColor_);
    p.drawText(band, Qt::AlignCenter, caption_);
  }
}

}  // namespace vyd::download
