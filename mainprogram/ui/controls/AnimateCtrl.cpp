/*
 * Plays the frames of a clip on a timer. Open loads the frames, Play sets the range and the repeat
 * count and starts the timer, and each tick runs Step, which advances, returns to the first frame
 * or stops. Open has to succeed before Play, which refuses to run without frames.
 */
#include "mainprogram/ui/controls/AnimateCtrl.h"

#include <QPainter>

#include <algorithm>

#include "mainprogram/ui/dialogs/ProgramPictures.h"

namespace vyd::mainprogram {

CAnimateCtrl::CAnimateCtrl(QWidget* parent, int frameMs) : QWidget(parent) {
  timer_.setInterval(frameMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

bool CAnimateCtrl::Open(int clipId) {
  // Stopped first, so that no tick carries the old range over to the new clip.
  Stop();
  frames_ = LoadProgramAnimation(clipId);
  current_ = 0;
  update();
  return !frames_.empty();
}

bool CAnimateCtrl::Play(int from, int to, int repeat) {
  if (frames_.empty()) return false;
  const int last = FrameCount() - 1;
  from_ = std::clamp(from, 0, last);
  // With ten frames, a last frame of 20 becomes 9; one below the first frame becomes the first,
  // which gives a range of a single frame.
  to_ = to < 0 ? last : std::clamp(to, from_, last);
  repeatsLeft_ = repeat;
  current_ = from_;
  update();
  if (repeat != 0) timer_.start();
  return true;
}

void CAnimateCtrl::Stop() { timer_.stop(); }

bool CAnimateCtrl::Seek(int frame) {
  if (frame < 0 || frame >= FrameCount()) return false;
  Stop();
  current_ = frame;
  update();
  return true;
}

void CAnimateCtrl::Step() {
  if (frames_.empty()) return;
  // The count is of whole passes: with 2, the first end lowers it to 1 and starts again, the
  // second lowers it to 0 and stops on the last frame. A negative count is not lowered and so does
  // not run out.
  if (current_ < to_) {
    ++current_;
  } else if (repeatsLeft_ < 0 || --repeatsLeft_ > 0) {
    current_ = from_;
  } else {
    Stop();
  }
  update();
}

void CAnimateCtrl::paintEvent(QPaintEvent*) {
  if (frames_.empty() || current_ >= FrameCount()) return;
  QPainter p(this);
  const QPixmap& f = frames_[static_cast<size_t>(current_)];
  p.drawPixmap((width() - f.width()) / 2, (height() - f.height()) / 2, f);
}

}  // namespace vyd::mainprogram
