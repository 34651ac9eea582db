#pragma once
// An animated picture of the About box: a strip of frames side by side drawn through its
// mask, one frame at a time; a frame timer steps the frames and a blink timer shows and
// hides the picture. It takes the place and the id of a static of the dialog.
#include <QBitmap>
#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <string>

namespace vyd::download {

class CAnimatedBitmap : public QWidget {
 public:
  static constexpr int kFrames = 3;

  CAnimatedBitmap();

  // Takes the place of the static with the id in the parent, with the strip and its mask
  // (the parent keeps both); starts at frame 0. False when the parent has no such control.
  bool Attach(int controlId, const QPixmap* strip, const QBitmap* mask, QWidget* parent);
  // Shows frame n when it is another frame below the frame count; whether it changed.
  bool SetFrame(int n);
  int Frame() const { return frame_; }
  QSize FrameSize() const { return frameSize_; }

  // The frame timer steps the frames every periodMs (0 stops it); the blink timer shows
  // and hides the picture.
  void StartAnimation(int periodMs);
  void StartBlink(int periodMs);
  bool BlinkHidden() const { return blinkOff_; }
  // A caption below the picture.
  void SetCaption(const std::string& text, const QColor& color, const QColor& background = Qt::white);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QPixmap* strip_ = nullptr;
  const QBitmap* mask_ = nullptr;
  QSize frameSize_;
  int frame_ = 0;
  QTimer frameTimer_;
  QTimer blinkTimer_;
  bool blinkOff_ = false;
  QString caption_;
  QColor captionColor_ = Qt::black;
  QColor captionBackground_ = Qt::white;
};

}  // namespace vyd::download
