/*
 * Measures the character cell of a window's font by mapping ten cells of dialog units at once and
 * dividing by ten.
 */
#include "mainprogram/ui/controls/DialogCharSize.h"

#include <QWidget>

#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

void GetDialogCharSize(const QWidget* window, int& height, int& width) {
  if (!window) return;
  const platform::DialogUnits units(window->font());
  const QSize mapped = units.Map(40, 80);
  // Dividing whole pixels drops the fraction: 132 gives 13.
  height = mapped.height() / 10;
  width = mapped.width() / 10;
}

}  // namespace vyd::mainprogram
