#pragma once
// What every dialog and property page of the dialog kit has (see DialogKit.h): its
// template, its controls found by id, the data exchange between controls and members,
// and the command map through which its controls and other windows reach it.
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/ui/DialogBuilder.h"

class QWidget;

namespace vyd::platform {

class DataExchange;

class DialogHost {
 public:
  explicit DialogHost(DialogTemplate t);
  virtual ~DialogHost();
  DialogHost(const DialogHost&) = delete;
  DialogHost& operator=(const DialogHost&) = delete;

  const DialogTemplate& Template() const { return template_; }
  int TemplateId() const { return template_.id; }
  // The widget that is the dialog (the QDialog or the page itself).
  virtual QWidget* DialogWidget() = 0;

  // Whether the controls exist (between the dialog's creation and its end).
  bool IsWindowCreated() const { return created_; }
  QWidget* GetDlgItem(int id);
  template <class T>
  T* GetDlgItemAs(int id) {
    return dynamic_cast<T*>(GetDlgItem(id));
  }

  // Runs the data exchange: true reads the controls into the members and checks them,
  // false shows the members in the controls. On a failed check the operator has seen the
  // check's message, the focus is on the control, and false is returned. Notifications of
  // the controls are not dispatched while the exchange runs.
  bool UpdateData(bool saveAndValidate = true);

  // WM_COMMAND: a command from a control (with its notification code) or from another
  // window. Runs the handler mapped for the id and code, else the dialog's OnCommand.
  // True when something handled it.
  bool SendCommand(int id, int code = BN_CLICKED);
  // How many of the host's commands run now: more than one when a command waits with the
  // messages flowing (a box, a call to a server) and another one comes in meanwhile.
  int CommandsRunning() const { return commandsRunning_; }
  // Called each time the last running command has returned.
  void SetCommandsDone(std::function<void()> done) { commandsDone_ = std::move(done); }

 protected:
  // The command map. A handler mapped for BN_CLICKED also serves a command sent by
  // another window with the id.
  void MapCommand(int id, std::function<void()> handler) { MapNotify(id, BN_CLICKED, std::move(handler)); }
  void MapNotify(int id, int code, std::function<void()> handler);

  // The dialog template's controls.
  virtual void CreateControls(DialogBuilder& builder) = 0;
  // Binds controls and exchanges values, in the order of the calls.
  virtual void DoDataExchange(DataExchange& dx);
  // After the controls are made: the default shows the members (UpdateData(false)).
  // True gives the focus to the first control that takes it.
  virtual bool OnInitDialog();
  // Commands no handler is mapped for: IDOK runs OnOK, IDCANCEL OnCancel.
  virtual bool OnCommand(int id, int code);
  virtual void OnOK() {}
  virtual void OnCancel() {}

  // Makes the controls anew (earlier ones are removed first) and runs OnInitDialog; its
  // answer.
  bool CreateDialogControls();
  // The dialog's window has ended: the next creation makes its controls anew. The
  // controls stay until then, so a handler that ended the dialog runs to its end.
  void WindowEnded() { created_ = false; }
  // Removes the controls (the destructors of dialogs call it, before the host goes).
  void DestroyControls();

 private:
  DialogTemplate template_;
  bool created_ = false;
  bool inUpdate_ = false;
  std::map<std::pair<int, int>, std::function<void()>> commands_;
  int commandsRunning_ = 0;
  std::function<void()> commandsDone_;
  // false once the host is gone (a handler may end its own host)
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vyd::platform
