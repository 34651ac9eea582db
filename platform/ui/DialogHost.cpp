/*
 * Builds a dialog's controls, exchanges values between them and the members, and routes commands
 * to handlers. CreateDialogControls removes the old controls, makes new ones and then runs
 * OnInitDialog, whose default fills them through UpdateData. SendCommand tries the command map
 * first and falls back to OnCommand. While UpdateData runs it refuses commands, so filling a
 * control does not set off its handler.
 */
#include "platform/ui/DialogHost.h"

#include <QWidget>

#include "platform/MessageService.h"
#include "platform/ui/DataExchange.h"

namespace vyd::platform {

DialogHost::DialogHost(DialogTemplate t) : template_(std::move(t)) {}

DialogHost::~DialogHost() { *alive_ = false; }

QWidget* DialogHost::GetDlgItem(int id) { return FindControl(DialogWidget(), id); }

bool DialogHost::UpdateData(bool saveAndValidate) {
  const bool wasInUpdate = inUpdate_;
  inUpdate_ = true;
  bool ok = true;
  try {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
  } catch (const DataExchangeFailure&) {
    ok = false;
  }
  // Puts back the earlier value instead of false, so an exchange nested in another keeps commands
  // blocked until the outer one ends.
  inUpdate_ = wasInUpdate;
  return ok;
}

void DialogHost::DoDataExchange(DataExchange&) {}

bool DialogHost::SendCommand(int id, int code) {
  if (inUpdate_) return false;  // notifications of controls during an exchange
  struct Running {
    DialogHost& host;
    std::shared_ptr<bool> alive;
    explicit Running(DialogHost& h) : host(h), alive(h.alive_) { ++host.commandsRunning_; }
    ~Running() {
      // The struct holds its own share of the flag, so it can still be read after a handler has
      // deleted the host. With two nested commands the inner return takes the count from 2 to 1
      // and stops here; the outer one reaches 0 and calls the callback.
      if (!*alive || --host.commandsRunning_ > 0 || !host.commandsDone_) return;
      std::function<void()> done = host.commandsDone_;
      done();
    }
  } running(*this);
  auto it = commands_.find({id, code});
  if (it != commands_.end()) {
    // a copy: the handler may map commands anew
    std::function<void()> handler = it->second;
    handler();
    return true;
  }
  return OnCommand(id, code);
}

void DialogHost::MapNotify(int id, int code, std::function<void()> handler) {
  commands_[{id, code}] = std::move(handler);
}

bool DialogHost::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

bool DialogHost::OnInitDialog() {
  UpdateData(false);
  return true;
}

void DialogHost::DestroyControls() {
  created_ = false;
  QWidget* dialog = DialogWidget();
  // Deleting a direct child also deletes the widgets inside it; those are not in this list, so the
  // loop does not meet them again.
  for (QWidget* old : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (old->property(DialogBuilder::kControlProperty).toBool()) delete old;
  }
}

bool DialogHost::CreateDialogControls() {
  QWidget* dialog = DialogWidget();
  DestroyControls();  // the controls of an earlier window, with their ids
  {
    DialogBuilder builder(dialog, this, template_);
    CreateControls(builder);
  }
  created_ = true;
  return OnInitDialog();
}

}  // namespace vyd::platform
