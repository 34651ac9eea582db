/*
 * Scales a bitmap resource to the requested size and shows it; a missing picture or non-positive
 * size empties the label and records -1.
 */
#include "configeditor/ui/PictureLabel.h"

#include "configeditor/ui/FlagPictures.h"

namespace vyd::configeditor {

void CPictureLabel::SetBitmap(int resourceId, int width, int height) {
  const QPixmap picture = FlagPicture(resourceId);
  if (picture.isNull() || width <= 0 || height <= 0) {
    clear();
    m_nBitmap = -1;
    return;
  }
  setPixmap(picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  m_nBitmap = resourceId;
}

}  // namespace vyd::configeditor
