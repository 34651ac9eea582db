#pragma once
// The pictures of the main program, drawn here instead of being read from resource files:
// bitmap 120 (the splash window), the frames of the animation clip 172 (the wait box),
// the LED bitmaps of the System Status panel (236 red bar, 237 grey bar, 238 green bar,
// 239 the bars' mask; 218 green ball, 219 grey ball, 231 the balls' mask: each white
// outside its shape, each mask black inside it), the image strips of the main view (259:
// the stream state images, 13 x 13, mask colour white; 261: the tab images, 16 x 15, mask
// colour 0xC0C0C0) and its picture 266. An id without a picture gives a null pixmap or no
// frames.
#include <QPixmap>

#include <vector>

namespace vyd::mainprogram {

inline constexpr int IDB_SPLASH = 120;
inline constexpr int IDR_WAIT_ANIMATION = 172;
inline constexpr int IDB_LED_RED = 236;
inline constexpr int IDB_LED_GREY = 237;
inline constexpr int IDB_LED_GREEN = 238;
inline constexpr int IDB_LED_MASK = 239;
inline constexpr int IDB_BALL_GREEN = 218;
inline constexpr int IDB_BALL_GREY = 219;
inline constexpr int IDB_BALL_MASK = 231;
inline constexpr int IDB_STREAM_STATES = 259;
inline constexpr int IDB_CONFIG_TABS = 261;
inline constexpr int IDB_MAIN_PICTURE = 266;

QPixmap LoadProgramBitmap(int id);
std::vector<QPixmap> LoadProgramAnimation(int id);
// An image list made from a bitmap strip: images of the size, the mask colour made
// transparent over the background colour given (an invalid colour: left transparent).
std::vector<QPixmap> LoadProgramImageList(int id, int width, int height, const QColor& mask,
                                          const QColor& background = QColor());

}  // namespace vyd::mainprogram
