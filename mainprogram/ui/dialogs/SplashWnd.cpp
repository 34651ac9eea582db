/*
 * Keeps the start-up splash window and its process-wide state. ShowSplashScreen builds the window
 * and hides the main frame, SetSplashProgress moves the bar and sets the text, and
 * HideSplashScreen brings the frame back, called at 100 % or by a key or mouse press. All static
 * methods share one SplashState, so enabling and a replacement bitmap source must be set before
 * the window is shown. The widgets are touched directly, so the calls belong on the GUI thread.
 */
#include "mainprogram/ui/dialogs/SplashWnd.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

#include "common/QtText.h"
#include "mainprogram/ui/dialogs/ProgramPictures.h"
#include "platform/ui/Controls.h"

namespace vyd::mainprogram {
namespace {

// Both pointers are QPointers and turn null by themselves when the widget is destroyed elsewhere,
// so a null window reliably means that no splash exists.
struct SplashState {
  bool enabled = false;
  int progress = 0;
  QPointer<CSplashWnd> window;
  QPointer<QWidget> frame;
  CSplashWnd::BitmapSource source;
};
SplashState& State() {
  static SplashState s;
  return s;
}

}  // namespace

void CSplashWnd::EnableSplashScreen(bool enable) { State().enabled = enable; }
bool CSplashWnd::IsSplashScreenEnabled() { return State().enabled; }
int CSplashWnd::SplashProgress() { return State().progress; }
CSplashWnd* CSplashWnd::Current() { return State().window.data(); }
void CSplashWnd::SetBitmapSource(BitmapSource source) { State().source = std::move(source); }

// For the 420 x 300 bitmap: left 70, right 350, top 300 - 27 = 273, bottom 294, so the bar is 280
// x 21. From a height of 320 on it takes 5 % of the height instead of 7 %.
QRect CSplashWnd::ProgressBarRect(int w, int h) {
  const int left = static_cast<int>(w / 6.0);
  const int right = static_cast<int>(w / 6.0 + w / 1.5);
  const int bottom = static_cast<int>(h - 0.02 * h);
  const int top = static_cast<int>(h >= 320 ? h - 0.07 * h : h - 0.09 * h);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));  // right and bottom outside, as in a RECT
}

CSplashWnd::CSplashWnd(const QPixmap& bitmap) : QWidget(nullptr), bitmap_(bitmap) {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::ArrowCursor);
  setFixedSize(bitmap_.size());

  const QRect barRect = ProgressBarRect(bitmap_.width(), bitmap_.height());
  bar_ = new QProgressBar(this);
  platform::SetControlId(bar_, IDC_SPLASH_PROGRESS);
  bar_->setGeometry(barRect);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);

  // one bar height tall, one bar height above the bar
  text_ = new QTextEdit(this);
  platform::SetControlId(text_, IDC_SPLASH_TEXT);
  // With a bar 21 high at y 273 the text box starts at y 231, leaving a gap of 21 pixels.
  text_->setGeometry(barRect.translated(0, -2 * barRect.height()));
  text_->setReadOnly(true);
  text_->setFrameShape(QFrame::Box);
  text_->setLineWidth(1);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setFocusPolicy(Qt::NoFocus);
  text_->document()->setDocumentMargin(1);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void CSplashWnd::ShowSplashScreen(QWidget* frame) {
  SplashState& s = State();
  if (!s.enabled || s.window) return;
  const QPixmap bitmap = s.source ? s.source(IDB_SPLASH) : LoadProgramBitmap(IDB_SPLASH);
  if (bitmap.isNull()) return;
  auto* splash = new CSplashWnd(bitmap);
  // centred on the screen of the frame
  QScreen* screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    splash->move(area.center() - splash->rect().center());
  }
  splash->bar_->setValue(s.progress);
  splash->show();
  // Paints at once, since start-up work may keep the event loop from delivering a paint event.
  splash->repaint();
  s.window = splash;
  s.frame = frame;
  if (frame) frame->hide();
}

// The raw value is stored, and only the bar is limited: 120 is kept as 120 but shown as 100.
void CSplashWnd::SetSplashProgress(int percent, std::string_view text) {
  SplashState& s = State();
  s.progress = percent;
  if (!s.window) return;
  s.window->bar_->setValue(std::clamp(percent, 0, 100));
  s.window->text_->setPlainText(ToQString(text));
  // Alignment belongs to a text block and every line of the text is its own block, so each one is
  // centred separately.
  for (QTextBlock b = s.window->text_->document()->begin(); b.isValid(); b = b.next()) {
    QTextCursor c(b);
    QTextBlockFormat f = b.blockFormat();
    f.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(f);
  }
  if (percent >= 100) HideSplashScreen();
}

// At exactly 60 input is still ignored; 61 is the first value that lets it close the splash.
bool CSplashWnd::PreTranslateAppMessage(QObject*, QEvent* event) {
  SplashState& s = State();
  if (!s.window || s.progress <= 60 || !event) return false;
  switch (event->type()) {
    case QEvent::KeyPress:  // with Alt too (the system keys)
      HideSplashScreen();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
      const auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton || m->button() == Qt::MiddleButton)
        HideSplashScreen();
      break;
    }
    default:
      break;
  }
  return false;
}

void CSplashWnd::HideSplashScreen() {
  SplashState& s = State();
  if (!s.window) return;
  CSplashWnd* splash = s.window.data();
  // Cleared before anything is hidden or shown, so a nested call caused by those steps returns at
  // the check above.
  s.window = nullptr;
  splash->hide();
  // the event that closed it may still be on its way to it
  splash->deleteLater();
  // The frame may be null or already destroyed; then only the splash goes away.
  if (QWidget* frame = s.frame.data()) {
    frame->update();
    frame->showNormal();
    frame->setEnabled(true);
  }
  s.frame = nullptr;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, bitmap_);
}

}  // namespace vyd::mainprogram
