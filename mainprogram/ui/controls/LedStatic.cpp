/*
 * Draws an indicator that shows one bitmap out of a set, and a label with its own font and
 * colours. The indicator accepts states only after Attach, which sets their number. State changes
 * and blink ticks then go through SetState, which asks for a repaint, and painting copies what
 * Render composes. The label's font and colour setters store their value and rebuild font and
 * palette together.
 */
#include "mainprogram/ui/controls/LedStatic.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPalette>

#include "common/QtText.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

CLedStatic::CLedStatic(QWidget* parent) : QWidget(parent), timers_(MakeTimerHost()) {}

CLedStatic::~CLedStatic() = default;

bool CLedStatic::Attach(int id, const QPixmap* state0, const QPixmap* state1, const QPixmap* state2,
                        const QPixmap* mask, QWidget* parentDialog) {
  QWidget* item = parentDialog ? platform::FindControl(parentDialog, id) : nullptr;
  if (item && item != this) {
    // take the place of the template's static
    setParent(item->parentWidget());
    setGeometry(item->geometry());
    setProperty(platform::DialogBuilder::kControlProperty, true);
    // setParent hides a widget, so the visibility has to be set after it.
    setVisible(!item->isHidden());
    // The item gives up the id before this control takes it, so the two do not share it.
    platform::SetControlId(item, platform::IDC_STATIC);
    item->hide();
    platform::SetControlId(this, id);
  }
  bitmaps_.fill(nullptr);
  bitmaps_[0] = state0;
  bitmaps_[1] = state1;
  bitmaps_[2] = state2;
  mask_ = mask;
  states_ = 3;
  if (state0 && !state0->isNull()) {
    width_ = state0->width();
    height_ = state0->height();
  }
  return true;
}

void CLedStatic::SetState(int state) {
  if (state == state_ || state < 0 || state >= states_) return;
  state_ = state;
  ++invalidates_;
  update();
}

void CLedStatic::SetBlinkStates(int a, int b) {
  if (a < 0 || b < 0 || a >= states_ || b >= states_) return;
  blinkA_ = a;
  blinkB_ = b;
}

void CLedStatic::StartBlink() {
  if (blinkTimer_ != 0) return;
  // The timer host belongs to this control, so the fixed id cannot clash with another LED's. The
  // first change comes after one full period.
  timers_->SetTimer(kLedBlinkTimer, kLedBlinkMs, [this] { OnBlinkTick(); });
  blinkTimer_ = kLedBlinkTimer;
}

void CLedStatic::StopBlink(int state) {
  if (blinkTimer_ != 0) timers_->KillTimer(blinkTimer_);
  blinkTimer_ = 0;
  SetState(state);
}

// From any state but A the tick goes to A: with blink states 1 and 2, an LED at 0 shows 1, 2, 1.
void CLedStatic::OnBlinkTick() { SetState(state_ == blinkA_ ? blinkB_ : blinkA_); }

QImage CLedStatic::Render() const {
  QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  const QWidget* bg = parentWidget() ? parentWidget() : this;
  image.fill(bg->palette().color(QPalette::Window));
  QPainter p(&image);
  if (mask_ && !mask_->isNull()) {
    // Per colour channel in hex, on background C0 a black mask pixel gives FF and a white one
    // leaves C0. The AND below then makes FF and a bitmap value of 30 into 30, and C0 and FF into
    // C0.
    p.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination);  // MERGEPAINT
    p.drawPixmap(0, 0, *mask_);
  }
  const QPixmap* bitmap = state_ >= 0 && state_ < kMaxStates ? bitmaps_[state_] : nullptr;
  if (bitmap && !bitmap->isNull()) {
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);  // SRCAND
    p.drawPixmap(0, 0, *bitmap);
  }
  return image;
}

void CLedStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Render());
}

// ---- CFontStatic

CFontStatic::CFontStatic(QWidget* parent) : QLabel(parent) {
  textColor_ = palette().color(QPalette::WindowText);
  background_ = palette().color(QPalette::Button);
  const QFont gui = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  face_ = FromQString(gui.family());
  // A font set in points has a pixelSize of -1, so QFontInfo supplies the resolved size. 12 pixels
  // are kept as -12.
  height_ = gui.pixelSize() > 0 ? -gui.pixelSize() : -QFontInfo(gui).pixelSize();
  weight_ = gui.bold() ? 700 : 400;
  setAutoFillBackground(true);
  RebuildFont();
}

CFontStatic::~CFontStatic() = default;

void CFontStatic::SetText(std::string_view text) {
  setText(ToQString(text));
  empty_ = text.empty();
}

std::string CFontStatic::Text() const { return FromQString(text()); }

void CFontStatic::SetFontName(std::string_view face) {
  face_ = std::string(face);
  RebuildFont();
}

void CFontStatic::SetFontSize(int n) {
  height_ = -n;
  RebuildFont();
}

void CFontStatic::SetFontBold(bool bold) {
  weight_ = bold ? 700 : 400;
  RebuildFont();
}

void CFontStatic::SetTextColor(const QColor& color) {
  textColor_ = color;
  RebuildFont();
}

void CFontStatic::RebuildFont() {
  QFont f(ToQString(face_));
  // Heights of -12 and 12 both give 12 pixels, and 0 gives 11.
  f.setPixelSize(std::max(1, height_ < 0 ? -height_ : (height_ > 0 ? height_ : 11)));
  f.setWeight(weight_ >= 700 ? QFont::Bold : QFont::Normal);
  setFont(f);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, textColor_);
  pal.setColor(QPalette::Window, background_);
  setPalette(pal);
  update();
}

}  // namespace vyd::mainprogram
