#pragma once
// A picture static of the configuration editor: a label that shows one of the program's
// bitmap resources (the flag pictures, configeditor/ui/FlagPictures.h) scaled to a size,
// as CEditorModel::ShowCountry gives it.
#include <QLabel>

#include "configeditor/PictureStaticPort.h"

namespace vyd::configeditor {

class CPictureLabel : public QLabel, public IPictureStatic {
 public:
  explicit CPictureLabel(QWidget* parent = nullptr) : QLabel(parent) {}

  void Show(bool show) override { setVisible(show); }
  void SetBitmap(int resourceId, int width, int height) override;
  // The resource shown, -1 for none.
  int Bitmap() const { return m_nBitmap; }

 private:
  int m_nBitmap = -1;
};

}  // namespace vyd::configeditor
