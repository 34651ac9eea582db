#pragma once
// The small pictures of the main program's database, FIG file, file and about dialogs,
// drawn here: the kind icons 212 to 217 (folder-like, 16 x 16, mask colour 0xC0C0C0), the
// configuration icon 220, the profile, MCI and FIG file icons 228 to 230, and the LED
// pictures 132 to 134 of the about box. 218 and 219 (the green and grey balls) come from
// ProgramPictures.h. An image list of these ids has the mask colour made transparent over
// the background given.
#include <QColor>
#include <QPixmap>

#include <vector>

namespace vyd::mainprogram {

inline constexpr int IDB_LED_OFF_A = 132;
inline constexpr int IDB_LED_ON_B = 133;
inline constexpr int IDB_LED_OFF_B = 134;
inline constexpr int IDB_KIND_SERVICE = 212;
inline constexpr int IDB_KIND_CONDITIONAL = 213;
inline constexpr int IDB_KIND_ACCESS = 214;
inline constexpr int IDB_KIND_FIG = 215;
inline constexpr int IDB_KIND_UNKNOWN = 216;
inline constexpr int IDB_KIND_EMPTY = 217;
inline constexpr int IDB_CONFIG_FILE = 220;
inline constexpr int IDB_LED_ON_A = 228;
inline constexpr int IDB_MCI = 229;
inline constexpr int IDB_PROFILE = 230;

// The 16 x 16 picture of the id with its mask colour 0xC0C0C0 (null for an unknown id).
QPixmap DialogBitmap(int id);
// One image per id, the mask colour transparent over the background.
std::vector<QPixmap> DialogImageList(const std::vector<int>& ids, const QColor& background);

}  // namespace vyd::mainprogram
