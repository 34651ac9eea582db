/*
 * Draws the small dialog icons in code and turns lists of icon ids into images ready for a given
 * background. Each picture starts as a 16 x 16 square filled with one mask colour, on which a
 * folder, sheet or LED shape is painted. DialogBitmap picks shape and colours by id, and
 * DialogImageList then replaces the remaining mask pixels.
 */
#include "mainprogram/ui/dialogs/DialogPictures.h"

#include <QImage>
#include <QPainter>

#include "mainprogram/ui/dialogs/ProgramPictures.h"  // the ball ids

namespace vyd::mainprogram {

namespace {

// Shape colours must differ from this value, since DialogImageList replaces every pixel equal to
// it.
const QColor kMask(0xC0, 0xC0, 0xC0);

QPixmap Folder(const QColor& body, const QColor& mark) {
  QPixmap p(16, 16);
  p.fill(kMask);
  QPainter g(&p);
  g.setPen(QColor(64, 64, 64));
  g.setBrush(body.darker(115));
  g.drawRect(1, 3, 6, 2);
  // The body is drawn after the tab, covering the tab's lower edge at y = 5. An invalid mark
  // colour leaves the folder without a dot.
  g.setBrush(body);
  g.drawRect(1, 5, 13, 9);
  if (mark.isValid()) {
    g.setPen(Qt::NoPen);
    g.setBrush(mark);
    g.drawEllipse(8, 8, 5, 5);
  }
  return p;
}

QPixmap Sheet(const QColor& band) {
  QPixmap p(16, 16);
  p.fill(kMask);
  QPainter g(&p);
  g.setPen(QColor(64, 64, 64));
  g.setBrush(Qt::white);
  g.drawRect(3, 1, 10, 13);
  g.setPen(band);
  for (int y = 4; y <= 11; y += 2) g.drawLine(5, y, 11, y);
  return p;
}

QPixmap Led(const QColor& colour) {
  QPixmap p(16, 16);
  p.fill(kMask);
  QPainter g(&p);
  // Smoothing mixes edge pixels with the mask colour, so these no longer equal kMask and are kept
  // by DialogImageList.
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QColor(64, 64, 64));
  g.setBrush(colour);
  g.drawEllipse(2, 2, 11, 11);
  return p;
}

}  // namespace

QPixmap DialogBitmap(int id) {
  switch (id) {
    case IDB_KIND_SERVICE: return Folder(QColor(255, 220, 96), QColor(0, 128, 0));
    case IDB_KIND_CONDITIONAL: return Folder(QColor(255, 220, 96), QColor(0, 64, 200));
    case IDB_KIND_ACCESS: return Folder(QColor(255, 220, 96), QColor(200, 0, 0));
    case IDB_KIND_FIG: return Sheet(QColor(0, 128, 0));
    case IDB_KIND_UNKNOWN: return Folder(QColor(255, 220, 96), QColor(128, 128, 128));
    case IDB_KIND_EMPTY: return Folder(QColor(255, 240, 180), QColor());
    case IDB_CONFIG_FILE: return Sheet(QColor(0, 0, 160));
    case IDB_PROFILE: return Folder(QColor(120, 170, 255), QColor());
    case IDB_MCI: return Sheet(QColor(160, 0, 0));
    case IDB_LED_ON_A: return Led(QColor(0, 220, 0));
    case IDB_LED_OFF_A: return Led(QColor(0, 80, 0));
    case IDB_LED_ON_B: return Led(QColor(255, 60, 60));
    case IDB_LED_OFF_B: return Led(QColor(110, 0, 0));
    case IDB_BALL_GREEN: return Led(QColor(0, 200, 0));
    case IDB_BALL_GREY: return Led(QColor(150, 150, 150));
    default: return QPixmap();
  }
}

// The result has one entry per id in the same order, because callers use positions as image
// numbers; an unknown id yields a null picture rather than being skipped. An invalid background
// makes the mask pixels fully transparent, which is why the image is first converted to a format
// with alpha.
std::vector<QPixmap> DialogImageList(const std::vector<int>& ids, const QColor& background) {
  std::vector<QPixmap> images;
  for (int id : ids) {
    QImage image = DialogBitmap(id).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, y)) == kMask)
          image.setPixelColor(x, y, background.isValid() ? background : QColor(0, 0, 0, 0));
    images.push_back(QPixmap::fromImage(image));
  }
  return images;
}

}  // namespace vyd::mainprogram
