/*
 * Draws small labelled pictures at run time from a table of names, indexed by resource id less
 * 500. Both public functions check the id with IsFlag before indexing, so an id outside the table
 * gives an empty name or a null pixmap.
 */
#include "configeditor/ui/FlagPictures.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>

#include <array>

namespace vyd::configeditor {
namespace {

// The short names of the countries of the installation's list, by picture (500 + i); the
// Australian states share 560.
constexpr std::array<const char*, kLastFlagPicture - kFirstFlagPicture + 1> kNames = {
    "ALB", "ALG", "AND", "AUT", "AZR", "BEL", "BLR", "BIH", "BUL", "CNR", "HRV", "CYP", "CZR", "DNK", "EGY",
    "EST", "FNL", "F",   "D",   "GIB", "GRC", "HNG", "ISL", "IRQ", "IRL", "ISR", "I",   "JOR", "LVA", "LBN",
    "LBY", "LIE", "LTU", "LUX", "MKD", "MDR", "MLT", "MRC", "MDA", "MCO", "MEN", "HOL", "NOR", "POL", "POR",
    "ROU", "RUS", "SM",  "SRB", "SVN", "SLR", "E",   "S",   "SUI", "SYR", "TUN", "TUR", "UKR", "G",   "CVA",
    "AUS", "",    "",    "",    "",    "",    "",    "",    "",    "SNG", "",    ""};
// Pins three entries so that a name added or dropped ahead of them fails the build instead of
// shifting the later pictures: 518 is index 18, "D".
static_assert(kNames[518 - kFirstFlagPicture][0] == 'D' && kNames[560 - kFirstFlagPicture][1] == 'U' &&
              kNames[569 - kFirstFlagPicture][0] == 'S');

bool IsFlag(int id) { return id >= kFirstFlagPicture && id <= kLastFlagPicture; }

}  // namespace

const char* FlagPictureName(int resourceId) { return IsFlag(resourceId) ? kNames[resourceId - kFirstFlagPicture] : ""; }

QPixmap FlagPicture(int resourceId) {
  if (!IsFlag(resourceId)) return QPixmap();
  const int i = resourceId - kFirstFlagPicture;
  QPixmap picture(kFlagPictureWidth, kFlagPictureHeight);
  const char* name = kNames[i];
  // 47 shares no factor with 360, so the 72 indexes get different hues; 518 gives 18 * 47 = 846,
  // hue 126.
  const QColor field = *name ? QColor::fromHsv((i * 47) % 360, 110, 235) : QColor(210, 210, 210);
  picture.fill(field);
  QPainter painter(&picture);
  painter.setPen(QColor(60, 60, 60));
  // The outline reaches one pixel beyond the given width and height, so 31 by 19 frames the full
  // 32 by 20.
  painter.drawRect(0, 0, kFlagPictureWidth - 1, kFlagPictureHeight - 1);
  QFont font = painter.font();
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(picture.rect(), Qt::AlignCenter, *name ? QString::fromLatin1(name) : QString::number(resourceId));
  return picture;
}

}  // namespace vyd::configeditor
