#pragma once
// What the editor's model sees of a picture static: it can be shown or hidden and be
// given one of the program's bitmap resources, scaled to a size. The flag pictures are
// the resources 500 to 571 (configeditor/ui/FlagPictures.h); the widget behind it is
// configeditor/ui/PictureLabel.h, tests use a fake.
namespace vyd::configeditor {

class IPictureStatic {
 public:
  virtual ~IPictureStatic() = default;
  // SW_SHOWNORMAL or SW_HIDE.
  virtual void Show(bool show) = 0;
  // Loads the bitmap resource and shows it scaled to width x height; a resource id that
  // names no bitmap (-1 among them) leaves the static without a picture.
  virtual void SetBitmap(int resourceId, int width, int height) = 0;
};

}  // namespace vyd::configeditor
