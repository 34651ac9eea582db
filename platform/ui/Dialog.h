#pragma once
// A dialog of the dialog kit (see DialogKit.h): the controls of its template, data
// exchange, and a modal run that ends with the id given to EndDialog.
//   OK (the command IDOK, also Enter on the default button): reads the controls back
//      with their checks; when they pass, the dialog ends with IDOK
//   Cancel (IDCANCEL, also Escape and the close box): ends with IDCANCEL
#include <QDialog>

#include "platform/ui/DialogHost.h"

namespace vyd::platform {

class Dialog : public QDialog, public DialogHost {
 public:
  explicit Dialog(DialogTemplate t, QWidget* parent = nullptr);
  ~Dialog() override;

  QWidget* DialogWidget() override { return this; }

  // Makes the controls, runs OnInitDialog and the modal loop; the id the dialog ended with.
  int DoModal();
  // Shows the dialog without a modal loop; it ends as DoModal would, with Result.
  void Create();
  bool IsRunning() const { return running_; }
  int Result() const { return result_; }
  void EndDialog(int result);

  // Escape and Enter without a default button: the commands IDCANCEL and IDOK.
  void reject() override;
  void accept() override;

 protected:
  void OnOK() override;
  void OnCancel() override;

  void closeEvent(QCloseEvent* event) override;

 private:
  void Start();

  bool running_ = false;
  bool ending_ = false;
  int result_ = 0;
};

// Ends every modal dialog and message box the user-interface thread shows, innermost
// first, as their Cancel would but without their handlers (a dialog of the kit ends with
// IDCANCEL, a message box with its close answer): the program's end never waits behind a
// question nobody answers. Modeless windows stay. How many were ended.
int EndModalDialogs();

}  // namespace vyd::platform
