#pragma once
// The pictures of the main program: bitmap 120 (the splash window) and the frames of the
// animation clip 172 (the wait box), drawn here instead of being read from resource
// files. An id without a picture gives a null pixmap or no frames.
#include <QPixmap>

#include <vector>

namespace vyd::mainprogram {

inline constexpr int IDB_SPLASH = 120;
inline constexpr int IDR_WAIT_ANIMATION = 172;

QPixmap LoadProgramBitmap(int id);
std::vector<QPixmap> LoadProgramAnimation(int id);

}  // namespace vyd::mainprogram
