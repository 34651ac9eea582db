/*
 * Paints one picture with coordinates laid out on a 32 by 32 grid, scaled to the size asked for,
 * and gathers the sizes 16, 32 and 48 into one QIcon.
 */
#include "logviewer/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace vyd::logviewer {

QPixmap ProgramPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  // the page
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 2.5, 20, 26));
  // its lines, in the colours of the categories
  const QColor lines[] = {QColor(0, 0, 160), QColor(0, 128, 0), QColor(192, 0, 0), QColor(0, 0, 160),
                          QColor(200, 120, 0)};
  for (int i = 0; i < 5; ++i) {
    p.setPen(QPen(lines[i], 2));
    // The y runs from 7.5 to 23.5, and the odd lines end at x 17 instead of 21.
    p.drawLine(QPointF(8, 7.5 + i * 4), QPointF(21 - (i % 2) * 4, 7.5 + i * 4));
  }
  // the magnifying glass
  p.setPen(QPen(QColor(40, 40, 40), 3));
  p.drawLine(QPointF(23, 23), QPointF(29, 29));
  p.setPen(QPen(QColor(40, 40, 40), 2));
  p.setBrush(QColor(200, 225, 255, 180));
  // Painted after the handle, so the glass covers the handle's inner end: (23, 23) lies within the
  // radius of 6.
  p.drawEllipse(QPointF(19, 19), 6, 6);
  return pixmap;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(ProgramPixmap(size));
  return icon;
}

}  // namespace vyd::logviewer
