/*
 * Draws the program's pictures with QPainter at the moment they are asked for, so no image file is
 * needed. LoadProgramBitmap picks the drawing function for an id, and LoadProgramImageList cuts
 * one of those strips into single images and replaces its mask colour. LoadProgramAnimation
 * renders the frames of the wait clip one after another. Nothing is cached or shared between
 * calls: each call paints new pixmaps. Painting on a QPixmap needs a running QGuiApplication, so
 * none of these functions may be called before the application object exists.
 */
#include "mainprogram/ui/dialogs/ProgramPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>


namespace vyd::mainprogram {
namespace {

constexpr int kSplashWidth = 420;
constexpr int kSplashHeight = 300;

// Paints from back to front: the gradient covers the whole pixmap first, because a new QPixmap has
// undefined content, and the mast, waves and texts go on top. All positions are fixed for 420 x
// 300 pixels, so a change of kSplashWidth or kSplashHeight moves only the background.
QPixmap SplashBitmap() {
  QPixmap pixmap(kSplashWidth, kSplashHeight);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kSplashHeight);
  sky.setColorAt(0, QColor(10, 36, 106));
  sky.setColorAt(1, QColor(58, 110, 165));
  p.fillRect(pixmap.rect(), sky);

  // the transmitter with its waves
  const QPointF mast(330, 150);
  p.setPen(QPen(QColor(230, 230, 240), 3));
  p.drawLine(mast, QPointF(310, 205));
  p.drawLine(mast, QPointF(350, 205));
  p.drawLine(QPointF(318, 185), QPointF(342, 185));
  // Four arcs around the mast top with radii 14, 28, 42 and 56, fading outwards with alpha 180,
  // 140, 100 and 60. A fifth wave would still have alpha 20, a sixth would go below zero.
  for (int i = 1; i <= 4; ++i) {
    const double r = 14.0 * i;
    p.setPen(QPen(QColor(255, 255, 255, 220 - 40 * i), 2));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
    // starts at 30 degrees and spans 120, which keeps it above the mast.
    p.drawArc(QRectF(mast.x() - r, mast.y() - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
  }

  // the name and what the program is
  QFont title("Arial");
  title.setPixelSize(46);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(28, 48, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, "Mavrok");
  QFont sub("Arial");
  sub.setPixelSize(17);
  p.setFont(sub);
  p.setPen(QColor(220, 230, 255));
  p.drawText(QRect(30, 108, 300, 24), Qt::AlignLeft | Qt::AlignVCenter, "Service Controller Software");
  QFont small("Arial");
  small.setPixelSize(12);
  p.setFont(small);
  p.drawText(QRect(30, 134, 280, 20), Qt::AlignLeft | Qt::AlignVCenter, "DAB service provider station");
  // This translucent pen also serves the last text line, which therefore looks dimmer than the
  // lines above it.
  p.setPen(QPen(QColor(255, 255, 255, 120), 1));
  p.drawLine(30, 160, 260, 160);
  p.drawText(QRect(30, 166, 280, 20), Qt::AlignLeft | Qt::AlignVCenter, "KORVA service multiplexers");
  return pixmap;
}

// The clip of the wait box: a telegram travels from the PC to the multiplexer and back.
constexpr int kFrames = 16;
constexpr int kClipWidth = 200;
constexpr int kClipHeight = 56;

// Leaves its pen, brush and font set on the painter, so the caller has to choose its own before
// drawing on. The label goes below the box: for a box from y 6 to 40 it takes y 41 to 52, which
// still fits the 56 pixel high clip.
void DrawBox(QPainter& p, QRectF r, const QString& label) {
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(QColor(225, 228, 235));
  p.drawRoundedRect(r, 3, 3);
  p.setBrush(QColor(40, 70, 140));
  // The dark field ends 45 % of the height above the lower edge: in a box 34 high it is 34 - 5 -
  // 15.3 = 13.7 high.
  p.drawRect(r.adjusted(5, 5, -5, -r.height() * 0.45));
  QFont f("Arial");
  f.setPixelSize(9);
  p.setFont(f);
  p.setPen(QColor(30, 30, 30));
  p.drawText(QRectF(r.left(), r.bottom() + 1, r.width(), 11), Qt::AlignCenter, label);
}

// Expects n from 0 to kFrames - 1. The background stays transparent, so the clip can stand on any
// dialog colour.
QPixmap ClipFrame(int n) {
  QPixmap pixmap(kClipWidth, kClipHeight);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF pc(8, 6, 46, 34);
  const QRectF mux(146, 6, 46, 34);
  DrawBox(p, pc, "PC");
  DrawBox(p, mux, "KORVA");
  const double y = 23;
  p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
  p.drawLine(QPointF(pc.right() + 4, y), QPointF(mux.left() - 4, y));
  // there in the first half, back in the second
  const double half = kFrames / 2.0;
  // t runs from 0 at the PC to 1 at the multiplexer and back: frame 4 gives 0.5, frame 8 gives 1,
  // frame 15 gives 0.125. The next step would be 0 again, so the clip loops without a jump.
  const double t = n < half ? n / half : (kFrames - n) / half;
  // With the boxes' inner edges at 54 and 146 the centre moves between 64 and 136. The telegram is
  // 14 wide, so it keeps 3 pixels clear of either box.
  const double x = pc.right() + 10 + t * (mux.left() - pc.right() - 20);
  p.setPen(Qt::NoPen);
  p.setBrush(n < half ? QColor(0, 140, 60) : QColor(200, 120, 0));
  p.drawRoundedRect(QRectF(x - 7, y - 5, 14, 10), 2, 2);
  return pixmap;
}

// The LED bars and balls: the shape in its colour, white outside; the masks black inside.
constexpr int kBarWidth = 24;
constexpr int kLedHeight = 16;
// Antialiasing stays off here, which leaves the mask with pure black and pure white pixels and no
// blended edge. For a mask the colour argument has no effect.
QPixmap LedBitmap(QColor colour, bool ball, bool mask) {
  QPixmap pixmap(ball ? kLedHeight : kBarWidth, kLedHeight);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  const QRectF shape = ball ? QRectF(2, 2, 12, 12) : QRectF(1, 4, 22, 8);
  if (mask) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
  } else {
    p.setPen(QPen(colour.darker(160), 1));
    QLinearGradient g(shape.topLeft(), shape.bottomLeft());
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour);
    p.setBrush(g);
  }
  if (ball)
    p.drawEllipse(shape);
  else
    p.drawRect(shape.adjusted(0, 0, -1, -1));
  return pixmap;
}

// Stream state images (13 x 13): 0 format error, 1 content error, 2 inconsistency, 3 no
// error, 4 unknown, 5 a stream outside CURRENT.
QPixmap StreamStates() {
  const QColor colours[] = {QColor(200, 0, 0), QColor(230, 120, 0), QColor(220, 200, 0),
                            QColor(0, 160, 60), QColor(128, 128, 128), QColor(40, 90, 180)};
  QPixmap strip(13 * 6, 13);
  strip.fill(Qt::white);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 6; ++i) {
    p.setPen(QPen(colours[i].darker(150), 1));
    p.setBrush(colours[i]);
    if (i == 5)
      p.drawRect(QRectF(13 * i + 2.5, 2.5, 8, 8));
    else
      p.drawEllipse(QRectF(13 * i + 2, 2, 9, 9));
  }
  return strip;
}

// Tab images (16 x 15): CURRENT (on air), NEXT (clock), WORK (pencil).
QPixmap ConfigTabs() {
  QPixmap strip(16 * 3, 15);
  strip.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 120, 0), 1.5));
  p.setBrush(QColor(0, 190, 70));
  p.drawEllipse(QRectF(4, 3.5, 8, 8));
  p.setPen(QPen(QColor(40, 40, 120), 1.2));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(16 + 2, 1.5, 12, 12));
  p.drawLine(QPointF(16 + 8, 7.5), QPointF(16 + 8, 3.5));
  p.drawLine(QPointF(16 + 8, 7.5), QPointF(16 + 11, 7.5));
  p.setPen(QPen(QColor(120, 70, 0), 2.5));
  p.drawLine(QPointF(32 + 3, 12), QPointF(32 + 12, 3));
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.drawLine(QPointF(32 + 2, 13), QPointF(32 + 4, 11));
  return strip;
}

// The picture of the main form: a multiplexer with its streams.
QPixmap MainPicture() {
  QPixmap pixmap(64, 40);
  pixmap.fill(QColor(0xEF, 0xEF, 0xEF));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 4; ++i) {
    p.setPen(QPen(QColor(40, 90, 180), 1.5));
    p.drawLine(QPointF(2, 6 + 9 * i), QPointF(26, 20));
  }
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(40, 70, 140));
  p.drawRoundedRect(QRectF(26, 10, 18, 20), 2, 2);
  p.setPen(QPen(QColor(0, 150, 60), 2));
  p.drawLine(QPointF(44, 20), QPointF(62, 20));
  return pixmap;
}

}  // namespace

QPixmap LoadProgramBitmap(int id) {
  switch (id) {
    case IDB_SPLASH: return SplashBitmap();
    case IDB_LED_RED: return LedBitmap(QColor(220, 0, 0), false, false);
    case IDB_LED_GREY: return LedBitmap(QColor(150, 150, 150), false, false);
    case IDB_LED_GREEN: return LedBitmap(QColor(0, 200, 40), false, false);
    case IDB_LED_MASK: return LedBitmap(Qt::black, false, true);
    case IDB_BALL_GREEN: return LedBitmap(QColor(0, 200, 40), true, false);
    case IDB_BALL_GREY: return LedBitmap(QColor(150, 150, 150), true, false);
    case IDB_BALL_MASK: return LedBitmap(Qt::black, true, true);
    case IDB_STREAM_STATES: return StreamStates();
    case IDB_CONFIG_TABS: return ConfigTabs();
    case IDB_MAIN_PICTURE: return MainPicture();
    default: return {};
  }
}

// An unknown id or a size of zero or less gives an empty list; a zero width would otherwise keep
// the loop below from advancing.
std::vector<QPixmap> LoadProgramImageList(int id, int width, int height, const QColor& mask,
                                          const QColor& background) {
  std::vector<QPixmap> images;
  const QPixmap strip = LoadProgramBitmap(id);
  if (strip.isNull() || width <= 0 || height <= 0) return images;
  // Only whole images are taken: a strip 78 wide cut at 13 gives six, and a narrower rest at the
  // right end is dropped.
  for (int x = 0; x + width <= strip.width(); x += width) {
    // A format with an alpha channel is needed, as masked pixels may become fully transparent.
    QImage img = strip.copy(x, 0, width, height).toImage().convertToFormat(QImage::Format_ARGB32);
    // The match is exact in red, green and blue. Pixels that antialiasing has blended with the
    // mask colour differ from it and stay as they are.
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx)
        if (QColor(img.pixel(xx, yy)).rgb() == mask.rgb())
          img.setPixel(xx, yy, background.isValid() ? background.rgba() : qRgba(0, 0, 0, 0));
    images.push_back(QPixmap::fromImage(img));
  }
  return images;
}

std::vector<QPixmap> LoadProgramAnimation(int id) {
  std::vector<QPixmap> frames;
  if (id != IDR_WAIT_ANIMATION) return frames;
  for (int n = 0; n < kFrames; ++n) frames.push_back(ClipFrame(n));
  return frames;
}

}  // namespace vyd::mainprogram
