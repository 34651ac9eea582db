#include "mainprogram/ui/dialogs/ProgramPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>


namespace vyd::mainprogram {
namespace {

constexpr int kSplashWidth = 420;
constexpr int kSplashHeight = 300;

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
  for (int i = 1; i <= 4; ++i) {
    const double r = 14.0 * i;
    p.setPen(QPen(QColor(255, 255, 255, 220 - 40 * i), 2));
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
  p.setPen(QPen(QColor(255, 255, 255, 120), 1));
  p.drawLine(30, 160, 260, 160);
  p.drawText(QRect(30, 166, 280, 20), Qt::AlignLeft | Qt::AlignVCenter, "KORVA service multiplexers");
  return pixmap;
}

// The clip of the wait box: a telegram travels from the PC to the multiplexer and back.
constexpr int kFrames = 16;
constexpr int kClipWidth = 200;
constexpr int kClipHeight = 56;

void DrawBox(QPainter& p, QRectF r, const QString& label) {
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(QColor(225, 228, 235));
  p.drawRoundedRect(r, 3, 3);
  p.setBrush(QColor(40, 70, 140));
  p.drawRect(r.adjusted(5, 5, -5, -r.height() * 0.45));
  QFont f("Arial");
  f.setPixelSize(9);
  p.setFont(f);
  p.setPen(QColor(30, 30, 30));
  p.drawText(QRectF(r.left(), r.bottom() + 1, r.width(), 11), Qt::AlignCenter, label);
}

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
  const double t = n < half ? n / half : (kFrames - n) / half;
  const double x = pc.right() + 10 + t * (mux.left() - pc.right() - 20);
  p.setPen(Qt::NoPen);
  p.setBrush(n < half ? QColor(0, 140, 60) : QColor(200, 120, 0));
  p.drawRoundedRect(QRectF(x - 7, y - 5, 14, 10), 2, 2);
  return pixmap;
}

}  // namespace

QPixmap LoadProgramBitmap(int id) {
  if (id == IDB_SPLASH) return SplashBitmap();
  return {};
}

std::vector<QPixmap> LoadProgramAnimation(int id) {
  std::vector<QPixmap> frames;
  if (id != IDR_WAIT_ANIMATION) return frames;
  for (int n = 0; n < kFrames; ++n) frames.push_back(ClipFrame(n));
  return frames;
}

}  // namespace vyd::mainprogram
