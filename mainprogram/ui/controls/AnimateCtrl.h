#pragma once
// The animation control of the main program's dialogs (CAnimateCtrl): plays the frames of
// a clip of the program (ProgramPictures.h) centred in its rectangle, from a first to a
// last frame, a number of times or repeating until stopped.
#include <QTimer>
#include <QWidget>

#include <vector>

namespace vyd::mainprogram {

class CAnimateCtrl : public QWidget {
 public:
  // One frame every frameMs.
  explicit CAnimateCtrl(QWidget* parent = nullptr, int frameMs = 100);

  // Takes the clip of the id; false (and no clip) when the program has none.
  bool Open(int clipId);
  // Plays frames from..to (-1: the last), repeat times (-1: until stopped). False
  // without a clip.
  bool Play(int from = 0, int to = -1, int repeat = -1);
  void Stop();
  // Shows one frame without playing.
  bool Seek(int frame);

  bool IsPlaying() const { return timer_.isActive(); }
  int CurrentFrame() const { return current_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  // The next frame, as the frame timer shows it.
  void Step();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QPixmap> frames_;
  QTimer timer_;
  int current_ = 0;
  int from_ = 0;
  int to_ = 0;
  int repeatsLeft_ = -1;
};

}  // namespace vyd::mainprogram
