/*
 * Runs a dialog from the making of its controls to its result, on top of QDialog. DoModal and
 * Create both go through Start, and since initialization may already end the dialog, running_ is
 * tested before anything is shown. While the dialog runs, Qt's accept, reject and close requests
 * become the commands IDOK and IDCANCEL, and EndDialog stores the result and closes the window.
 */
#include "platform/ui/Dialog.h"

#include <QApplication>
#include <QCloseEvent>

#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::platform {

Dialog::Dialog(DialogTemplate t, QWidget* parent) : QDialog(parent), DialogHost(std::move(t)) {
  const QFont font = TemplateFont(Template());
  setFont(font);
  setWindowTitle(ToQString(Template().caption));
  const QSize size = DialogUnits(font).Map(Template().cx, Template().cy);
  if (Template().resizable) {
    resize(size);
    setSizeGripEnabled(true);
  } else {
    setFixedSize(size);
  }
}

// DialogHost is destroyed before QDialog, which would otherwise delete the child controls last,
// while their connections still point to the host.
Dialog::~Dialog() { DestroyControls(); }

void Dialog::Start() {
  result_ = 0;
  // Set before the controls are made, because EndDialog does nothing unless the dialog is running.
  running_ = true;
  ending_ = false;
  const bool focusFirst = CreateDialogControls();
  if (running_ && focusFirst) focusNextChild();
}

int Dialog::DoModal() {
  Start();
  if (running_) exec();
  return result_;
}

void Dialog::Create() {
  Start();
  if (running_) show();
}

void Dialog::EndDialog(int result) {
  if (!running_) return;
  result_ = result;
  running_ = false;
  WindowEnded();
  ending_ = true;
  done(result);
  ending_ = false;
}

int EndModalDialogs() {
  int ended = 0;
  // the modal loops nest: each one ended returns once the loops inside it have (a bound
  // against a widget that stays modal after its end)
  for (int i = 0; i < 64; ++i) {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!modal || !modal->isVisible()) break;
    if (auto* dialog = dynamic_cast<Dialog*>(modal); dialog && dialog->IsRunning())
      dialog->EndDialog(IDCANCEL);
    else if (auto* sheet = dynamic_cast<PropertySheet*>(modal); sheet && sheet->IsRunning())
      sheet->EndDialog(IDCANCEL);
    else
      modal->done(QDialog::Rejected);
    ++ended;
    if (modal->isVisible()) modal->hide();
  }
  return ended;
}

void Dialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::closeEvent(QCloseEvent* event) {
  if (ending_ || !running_) {
    event->accept();
    return;
  }
  // The window stays open unless the command's handler ends the dialog.
  event->ignore();
  SendCommand(IDCANCEL);
}

void Dialog::reject() {
  if (running_)
    SendCommand(IDCANCEL);
  else
    QDialog::reject();
}

void Dialog::accept() {
  if (running_)
    SendCommand(IDOK);
  else
    QDialog::accept();
}

}  // namespace vyd::platform
