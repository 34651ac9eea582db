#pragma once
// The flag pictures of the configuration editor: its bitmap resources 500 to 571, which
// the country table of the settings file names by banner index (500 + index). These are
// plain pictures of our own: the country's short name on a field of a colour of its own,
// with a frame; a resource without a country of the installation's list shows its number.
#include <QPixmap>

namespace vyd::configeditor {

inline constexpr int kFirstFlagPicture = 500;
inline constexpr int kLastFlagPicture = 571;
// The size the pictures are drawn in.
inline constexpr int kFlagPictureWidth = 32;
inline constexpr int kFlagPictureHeight = 20;

// The short name drawn on the picture; empty for a resource without a country.
const char* FlagPictureName(int resourceId);
// The picture of the resource; a null pixmap for any other id (-1 among them).
QPixmap FlagPicture(int resourceId);

}  // namespace vyd::configeditor
