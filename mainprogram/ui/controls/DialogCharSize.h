#pragma once
// The character cell of a window's dialog font in pixels, for layouts worked out at run
// time: a rectangle of 40 x 80 dialog units mapped to pixels gives height = 8 units and
// width = 4 units. Nothing happens for no window.
class QWidget;

namespace vyd::mainprogram {

void GetDialogCharSize(const QWidget* window, int& height, int& width);

}  // namespace vyd::mainprogram
