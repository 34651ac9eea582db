/*
 * Holds a page's default answers to its sheet: activation fills the controls from the members, and
 * leaving reads them back.
 */
#include "platform/ui/PropertyPage.h"

#include "platform/ui/PropertySheet.h"

namespace vyd::platform {

PropertyPage::PropertyPage(DialogTemplate t) : QWidget(nullptr), DialogHost(std::move(t)) {
  const QFont font = TemplateFont(Template());
  setFont(font);
  setFixedSize(DialogUnits(font).Map(Template().cx, Template().cy));
}

PropertyPage::~PropertyPage() {
  // Has to run here, while the sheet's QPointer still finds the page; QWidget's destructor comes
  // later.
  if (sheet_) sheet_->RemovePage(this);
  DestroyControls();
}

void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_) sheet_->PageModified();
}

bool PropertyPage::CreatePage() {
  // Set again for each new set of controls, so OnSetActive skips its refresh once per set.
  firstSetActive_ = true;
  return CreateDialogControls();
}

bool PropertyPage::OnInitDialog() { return DialogHost::OnInitDialog(); }

bool PropertyPage::OnSetActive() {
  if (firstSetActive_)
    firstSetActive_ = false;
  else
    UpdateData(false);
  return true;
}

bool PropertyPage::OnKillActive() { return UpdateData(true); }

bool PropertyPage::OnApply() {
  OnOK();
  return true;
}

bool PropertyPage::OnQueryCancel() { return true; }

void PropertyPage::OnReset() { OnCancel(); }

int PropertyPage::OnWizardBack() { return 0; }

int PropertyPage::OnWizardNext() { return 0; }

bool PropertyPage::OnWizardFinish() { return true; }

}  // namespace vyd::platform
