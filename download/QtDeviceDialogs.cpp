/*
 * Shows the device dialogs for callers on any thread. Each call is wrapped in OnGuiThread, which
 * runs it on the user-interface thread and returns when it is done, so lambdas may capture the
 * caller's locals by reference. Results travel back through those references, and only after OK. A
 * wait window lives as long as the object handed to the caller.
 */
#include "download/QtDeviceDialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <functional>

#include "download/LoginDlg.h"
#include "download/Rs232ParameterDlg.h"
#include "download/WaitDlg.h"
#include "platform/MessageService.h"

namespace vyd::download {
namespace {

// Runs the call on the user-interface thread and waits for it.
void OnGuiThread(const std::function<void()>& call) {
  QCoreApplication* app = QCoreApplication::instance();
  // On the user-interface thread the call is made directly, because a blocking queued call to the
  // own thread would deadlock.
  if (!app || QThread::currentThread() == app->thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
}

class QtWaitWindow : public CWaitWindow {
 public:
  explicit QtWaitWindow(QWidget* parent) {
    OnGuiThread([&] {
      dialog_ = new CWaitDlg();
      dialog_->Create(parent);
    });
  }
  ~QtWaitWindow() override {
    // The pointer is null if the parent has already deleted the dialog, and deleting null does
    // nothing.
    OnGuiThread([this] { delete dialog_.data(); });
  }
  void Show(std::string_view text) override {
    const std::string t(text);
    OnGuiThread([&] {
      if (dialog_) dialog_->Show(t);
    });
  }
  void Hide() override {
    OnGuiThread([&] {
      if (dialog_) dialog_->Hide();
    });
  }

 private:
  // gone with its owner window, when that goes first
  QPointer<CWaitDlg> dialog_;
};

}  // namespace

QWidget* CQtDeviceDialogs::Parent(UiOwner owner) const {
  // With no owner and the main window gone, this is null and the dialog has no parent.
  return owner.window ? static_cast<QWidget*>(owner.window) : mainWindow_.data();
}

bool CQtDeviceDialogs::EditPortSettings(PortSettingsValues& values) {
  bool ok = false;
  OnGuiThread([&] {
    CRs232ParameterDlg dlg(mainWindow_.data());
    dlg.SetValues(values);
    // Leaving here keeps the caller's values as they were and the result false.
    if (dlg.DoModal() != platform::IDOK) return;
    values = dlg.Values();
    ok = true;
  });
  return ok;
}

bool CQtDeviceDialogs::RunLogin(UiOwner owner, std::string& password) {
  bool ok = false;
  OnGuiThread([&] {
    CLoginDlg dlg(Parent(owner));
    if (dlg.DoModal() != platform::IDOK) return;
    password = dlg.m_password;
    ok = true;
  });
  return ok;
}

std::unique_ptr<CWaitWindow> CQtDeviceDialogs::CreateWaitWindow(UiOwner owner) {
  return std::make_unique<QtWaitWindow>(Parent(owner));
}

}  // namespace vyd::download
