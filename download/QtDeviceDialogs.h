#pragma once
// The device dialogs of the download program on Qt: the port settings dialog (130), the
// login dialog (162) and wait windows (164). The owner a caller names is the QWidget of
// its window; without one the dialogs stand over the main window given here. Called from
// another thread (a download worker), a dialog runs on the user-interface thread and the
// caller waits for it.
#include <QPointer>
#include <QWidget>

#include "download/DeviceDialogs.h"

namespace vyd::download {

class CQtDeviceDialogs : public CDeviceDialogs {
 public:
  explicit CQtDeviceDialogs(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}

  bool EditPortSettings(PortSettingsValues& values) override;
  bool RunLogin(UiOwner owner, std::string& password) override;
  std::unique_ptr<CWaitWindow> CreateWaitWindow(UiOwner owner) override;

  static UiOwner OwnerOf(QWidget* window) { return UiOwner{window}; }

 private:
  QWidget* Parent(UiOwner owner) const;
  QPointer<QWidget> mainWindow_;
};

}  // namespace vyd::download
