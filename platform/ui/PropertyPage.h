#pragma once
// A page of a property sheet (see DialogKit.h and PropertySheet.h). A page may live in
// another library than the sheet that shows it; whoever made it owns it, and a sheet
// never deletes its pages.
//
// The page's controls are made when the sheet first activates it (CreateControls, then
// OnInitDialog) and made anew when it is activated after the sheet's run has ended or it
// left the sheet; its members keep their values in between.
//
// What the sheet asks of its pages, and the defaults:
//   OnSetActive     the page becomes the shown one; shows the members again (not at
//                   the first activation after the controls were made); false refuses
//   OnKillActive    the page is left (another tab, Back, Next, OK, Apply): reads the
//                   controls back with their checks; false keeps the page
//   OnApply         OK or Apply, to every page whose controls exist: runs OnOK, true;
//                   false keeps the sheet open on this page
//   OnOK            (also the command IDOK sent to the page) nothing
//   OnQueryCancel   Cancel: true lets the sheet cancel
//   OnReset         Cancel, to every page whose controls exist: runs OnCancel
//   OnWizardBack    Back: 0 goes to the page before, -1 stays, a template id goes to
//   OnWizardNext    Next: that page (the same for the page after)
//   OnWizardFinish  Finish: true ends the wizard
#include <QWidget>

#include <cstdint>

#include "platform/ui/DialogHost.h"

namespace vyd::platform {

class PropertySheet;

class PropertyPage : public QWidget, public DialogHost {
 public:
  // The template's id, caption (the tab's text), size and font.
  explicit PropertyPage(DialogTemplate t);
  ~PropertyPage() override;

  QWidget* DialogWidget() override { return this; }
  // The sheet showing the page, or nullptr.
  PropertySheet* Sheet() const { return sheet_; }
  // The page has changes that Apply would store: enables the sheet's Apply button.
  void SetModified(bool changed = true);
  bool IsModified() const { return modified_; }

  virtual bool OnSetActive();
  virtual bool OnKillActive();
  virtual bool OnApply();
  virtual bool OnQueryCancel();
  virtual void OnReset();
  virtual int OnWizardBack();
  virtual int OnWizardNext();
  virtual bool OnWizardFinish();

 protected:
  bool OnInitDialog() override;

 private:
  friend class PropertySheet;
  // The sheet makes the controls when it first activates the page.
  bool CreatePage();

  PropertySheet* sheet_ = nullptr;
  bool modified_ = false;
  bool firstSetActive_ = true;
};

}  // namespace vyd::platform
