/*
 * Runs a set of pages as a tabbed dialog or as a wizard, modal or modeless. Start resets the state
 * of the run and activates the first page that accepts; a page's controls are made on its first
 * activation. Moving to another page first asks the current one to let go, then looks for a page
 * that takes over. OK, Cancel and the wizard's Finish consult the pages and then close the run
 * through Finish. Callbacks of a page may themselves end the run, which is why running_ is looked
 * at again after many of them.
 */
#include "platform/ui/PropertySheet.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PropertyPage.h"

namespace vyd::platform {

PropertySheet::PropertySheet(std::string_view caption, QWidget* parent, int selectPage)
    : QDialog(parent), selectPage_(selectPage) {
  setWindowTitle(ToQString(caption));
  setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  tabs_ = new QTabBar(this);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  stack_ = new QStackedWidget(this);
  stack_->setFrameShape(QFrame::StyledPanel);
  line_ = new QFrame(this);
  line_->setFrameShape(QFrame::HLine);
  line_->setFrameShadow(QFrame::Sunken);
  layout->addWidget(tabs_);
  layout->setSpacing(0);
  layout->addWidget(stack_);
  layout->addSpacing(8);
  layout->addWidget(line_);
  layout->addSpacing(8);
  // BuildButtons adds its row to layout(), so the layout must already be installed.
  BuildButtons();
  line_->hide();

  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
}

PropertySheet::~PropertySheet() {
  // the pages belong to whoever made them
  for (PropertyPage* page : LivePages()) {
    stack_->removeWidget(page);
    page->hide();
    // Qt deletes children with their parent, so the page is cut loose before the stack is
    // destroyed.
    page->setParent(nullptr);
    page->sheet_ = nullptr;
    page->WindowEnded();  // its window went with the sheet's
  }
  pages_.clear();
}

void PropertySheet::BuildButtons() {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto make = [this, row](int id, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(ControlName(id));
    // An auto-default button would take over the Enter key when focused; the default is set
    // explicitly instead.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
  };
  back_ = make(ID_WIZBACK, "< &Back");
  next_ = make(ID_WIZNEXT, "&Next >");
  finish_ = make(ID_WIZFINISH, "Finish");
  ok_ = make(IDOK, "OK");
  cancel_ = make(IDCANCEL, "Cancel");
  apply_ = make(ID_APPLY_NOW, "&Apply");
  static_cast<QVBoxLayout*>(layout())->addLayout(row);

  QObject::connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
  QObject::connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
  QObject::connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  QObject::connect(back_, &QPushButton::clicked, this, [this] { Back(); });
  QObject::connect(next_, &QPushButton::clicked, this, [this] { Next(); });
  QObject::connect(finish_, &QPushButton::clicked, this, [this] { WizardFinish(); });
}

// Returns a copy without the pages that were deleted meanwhile, so a loop over it does not depend
// on pages_ staying unchanged.
std::vector<PropertyPage*> PropertySheet::LivePages() const {
  std::vector<PropertyPage*> out;
  for (const auto& p : pages_)
    if (p) out.push_back(p.data());
  return out;
}

void PropertySheet::Prune() {
  pages_.erase(std::remove_if(pages_.begin(), pages_.end(), [](const QPointer<PropertyPage>& p) { return p.isNull(); }),
               pages_.end());
}

void PropertySheet::AddPage(PropertyPage* page) {
  if (!page || GetPageIndex(page) >= 0) return;
  // A page is in one sheet at a time; leaving the other one also ends its window there.
  if (page->sheet_ && page->sheet_ != this) page->sheet_->RemovePage(page);
  pages_.emplace_back(page);
  page->sheet_ = this;
  stack_->addWidget(page);
  if (running_ && !wizard_) {
    guardTabs_ = true;
    tabs_->addTab(ToQString(page->Template().caption));
    guardTabs_ = false;
  }
  // The active page may no longer be the last: on the second of two pages, a third one turns
  // Finish into Next.
  if (running_ && wizard_ && active_ >= 0) DefaultWizardButtons(active_);
}

void PropertySheet::RemovePage(PropertyPage* page) {
  const int index = GetPageIndex(page);
  if (index >= 0) RemovePage(index);
}

void PropertySheet::RemovePage(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  QPointer<PropertyPage> page = pages_[index];
  const bool wasActive = index == active_;
  pages_.erase(pages_.begin() + index);
  if (running_ && !wizard_ && index < tabs_->count()) {
    guardTabs_ = true;
    tabs_->removeTab(index);
    guardTabs_ = false;
  }
  if (page) {
    stack_->removeWidget(page);
    page->hide();
    page->setParent(nullptr);
    page->sheet_ = nullptr;
    page->WindowEnded();
  }
  // Keeps active_ on the same page: with page 3 active, removing page 1 makes it 2.
  if (active_ > index) --active_;
  if (wasActive) {
    active_ = -1;
    // The page that moved into the gap is tried first, or the new last one: removing index 2 of
    // three pages tries index 1.
    if (running_ && !pages_.empty()) ActivateFrom(std::min(index, static_cast<int>(pages_.size()) - 1), +1);
  }
  if (!running_ && selectPage_ > index) --selectPage_;
  PageModified();
}

int PropertySheet::GetPageCount() const { return static_cast<int>(pages_.size()); }

PropertyPage* PropertySheet::GetPage(int index) const {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[index].data();
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].data() == page) return static_cast<int>(i);
  return -1;
}

PropertyPage* PropertySheet::GetActivePage() const { return GetPage(active_); }

bool PropertySheet::SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

bool PropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  // Before the run this only records the page that Start is to open.
  if (!running_) {
    selectPage_ = index;
    return true;
  }
  if (index == active_) return true;
  const int old = active_;
  PropertyPage* current = GetActivePage();
  if (current && !current->OnKillActive()) {
    // A click has already moved the tab bar, so its tab must be set back to the page that refused
    // to be left.
    ShowPage(old);
    return false;
  }
  // Refusing pages are passed over in the direction of travel: from 4 to 2, the pages 2, 1 and 0
  // are tried in turn.
  if (ActivateFrom(index, index < old ? -1 : +1)) return true;
  if (old >= 0 && running_) {  // no page took it: the old one stays
    active_ = old;
    ShowPage(old);
    if (wizard_) DefaultWizardButtons(old);
  }
  return false;
}

void PropertySheet::SetTitle(std::string_view caption) { setWindowTitle(ToQString(caption)); }

void PropertySheet::SetWizardMode() { wizard_ = true; }

void PropertySheet::SetWizardButtons(uint32_t flags) {
  back_->setEnabled(flags & PSWIZB_BACK);
  // Next and Finish replace each other, and the default moves along so that Enter follows the
  // visible one. PSWIZB_DISABLEDFINISH alone shows Finish greyed.
  if (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) {
    next_->hide();
    finish_->show();
    finish_->setEnabled(flags & PSWIZB_FINISH);
    next_->setDefault(false);
    finish_->setDefault(true);
  } else {
    finish_->hide();
    next_->show();
    next_->setEnabled(flags & PSWIZB_NEXT);
    finish_->setDefault(false);
    next_->setDefault(true);
  }
}

// Of three pages, index 0 gets Next, index 1 Back and Next, and index 2 Back and Finish.
void PropertySheet::DefaultWizardButtons(int index) {
  uint32_t flags = 0;
  if (index > 0) flags |= PSWIZB_BACK;
  flags |= index + 1 < GetPageCount() ? PSWIZB_NEXT : PSWIZB_FINISH;
  SetWizardButtons(flags);
}

void PropertySheet::SetCloseCommand(PropertyPage* page, int id) {
  closePage_ = page;
  closeCommand_ = page ? id : 0;
}

QPushButton* PropertySheet::Button(int id) const {
  switch (id) {
    case IDOK: return ok_;
    case IDCANCEL: return cancel_;
    case ID_APPLY_NOW: return apply_;
    case ID_WIZBACK: return back_;
    case ID_WIZNEXT: return next_;
    case ID_WIZFINISH: return finish_;
    default: return nullptr;
  }
}

void PropertySheet::PressButton(int button) {
  // The PSBTN_ code is the position in this table, so the order here must match those constants.
  static constexpr int kIds[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL};
  if (button < 0 || button >= static_cast<int>(std::size(kIds))) return;
  QPushButton* b = Button(kIds[button]);
  // isVisibleTo also holds while the sheet itself is not shown yet; a hidden or disabled button is
  // not pressed.
  if (running_ && b && b->isVisibleTo(this) && b->isEnabled()) b->click();
}

void PropertySheet::Start() {
  // Tabs are built from the live pages but addressed by index in pages_, so deleted pages must go
  // first.
  Prune();
  result_ = 0;
  // Must be set before the first activation, since ActivateFrom stops as soon as the sheet is not
  // running.
  running_ = true;
  ending_ = false;
  active_ = -1;
  if (!pages_.empty()) setFont(TemplateFont(pages_.front()->Template()));
  for (PropertyPage* page : LivePages()) page->modified_ = false;

  // Changing the tabs emits currentChanged, which TabChanged would otherwise take for the
  // operator's choice.
  guardTabs_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  if (!wizard_)
    for (PropertyPage* page : LivePages()) tabs_->addTab(ToQString(page->Template().caption));
  guardTabs_ = false;
  tabs_->setVisible(!wizard_);
  stack_->setFrameShape(wizard_ ? QFrame::NoFrame : QFrame::StyledPanel);
  line_->setVisible(wizard_);
  ok_->setVisible(!wizard_);
  apply_->setVisible(!wizard_ && !noApply_);
  apply_->setEnabled(false);
  back_->setVisible(wizard_);
  next_->setVisible(wizard_);
  finish_->setVisible(false);
  ok_->setDefault(!wizard_);

  // buttons of 50 x 14 dialog units in the sheet's font
  const DialogUnits units(font());
  for (QPushButton* b : {back_, next_, finish_, ok_, cancel_, apply_}) b->setFixedSize(units.Map(50, 14));
  layout()->setContentsMargins(units.X(7), units.Y(7), units.X(7), units.Y(7));

  if (!pages_.empty()) {
    // A start index beyond the end falls back to the last page: 7 with three pages gives 2.
    const int first = std::clamp(selectPage_, 0, GetPageCount() - 1);
    ActivateFrom(first, +1);
  }
  OnInitDialog();
}

void PropertySheet::ShowPage(int index) {
  PropertyPage* page = GetPage(index);
  if (!page) return;
  stack_->setCurrentWidget(page);
  if (!wizard_ && index < tabs_->count()) {
    guardTabs_ = true;
    tabs_->setCurrentIndex(index);
    guardTabs_ = false;
  }
}

bool PropertySheet::Activate(int index) {
  PropertyPage* page = GetPage(index);
  if (!page) return false;
  if (!page->IsWindowCreated()) page->CreatePage();
  if (!running_ || GetPage(index) != page) return false;  // the page's start ended the sheet
  ShowPage(index);
  // Comes before OnSetActive, so that buttons the page sets there with SetWizardButtons are not
  // overwritten.
  if (wizard_) DefaultWizardButtons(index);
  const int before = active_;
  // Set before the call so that GetActivePage already names this page inside OnSetActive; a
  // refusal puts the former index back.
  active_ = index;
  if (!page->OnSetActive()) {
    active_ = before;
    return false;
  }
  return true;
}

bool PropertySheet::ActivateFrom(int index, int direction) {
  for (int i = index; running_ && i >= 0 && i < GetPageCount(); i += direction)
    if (Activate(i)) return true;
  return false;
}

void PropertySheet::TabChanged(int index) {
  if (guardTabs_ || !running_ || index == active_) return;
  SetActivePage(index);
}

bool PropertySheet::ApplyPages() {
  PropertyPage* current = GetActivePage();
  if (current && !current->OnKillActive()) return false;
  for (PropertyPage* page : LivePages()) {
    // A page never shown in this run has no controls and nothing to apply.
    if (!page->IsWindowCreated()) continue;
    if (!page->OnApply()) return false;
    // OnApply may have ended the run; false then keeps Ok from going on to Finish.
    if (!running_) return false;
  }
  // Reached only when all asked pages agreed; after a refusal the marks stay, though pages before
  // it have already applied.
  for (PropertyPage* page : LivePages()) page->modified_ = false;
  apply_->setEnabled(false);
  return true;
}

void PropertySheet::Ok() {
  if (ApplyPages()) Finish(IDOK);
}

void PropertySheet::Apply() { ApplyPages(); }

void PropertySheet::Cancel() {
  PropertyPage* current = GetActivePage();
  if (current && !current->OnQueryCancel()) return;
  for (PropertyPage* page : LivePages())
    if (page->IsWindowCreated()) page->OnReset();
  // One of the OnReset calls may have ended the run already.
  if (running_) Finish(IDCANCEL);
}

void PropertySheet::Back() {
  PropertyPage* current = GetActivePage();
  if (!current) return;
  const int answer = current->OnWizardBack();
  if (answer == -1 || !running_) return;
  int target = active_ - 1;
  if (answer != 0) {
    // An id that no page has leaves -1, and the wizard stays where it is.
    target = -1;
    for (int i = 0; i < GetPageCount(); ++i)
      if (GetPage(i)->TemplateId() == answer) target = i;
  }
  if (target < 0 || target >= GetPageCount()) return;
  // The current page's OnKillActive is asked here too, so its checks can also stop a step back.
  SetActivePage(target);
}

void PropertySheet::Next() {
  PropertyPage* current = GetActivePage();
  if (!current) return;
  const int answer = current->OnWizardNext();
  if (answer == -1 || !running_) return;
  int target = active_ + 1;
  if (answer != 0) {
    target = -1;
    for (int i = 0; i < GetPageCount(); ++i)
      if (GetPage(i)->TemplateId() == answer) target = i;
  }
  // On the last page an answer of 0 points one past the end, and nothing happens.
  if (target < 0 || target >= GetPageCount()) return;
  SetActivePage(target);
}

void PropertySheet::WizardFinish() {
  PropertyPage* current = GetActivePage();
  if (current && !current->OnWizardFinish()) return;
  if (running_) Finish(ID_WIZFINISH);
}

void PropertySheet::PageModified() {
  bool any = false;
  for (PropertyPage* page : LivePages()) any = any || page->modified_;
  if (apply_) apply_->setEnabled(running_ && any);
}

void PropertySheet::Finish(int result) {
  // The first result stands; a second call during or after the end is ignored.
  if (!running_) return;
  result_ = result;
  // Cleared before done(), so that a close event raised on the way is accepted and does not start
  // another Cancel.
  running_ = false;
  for (PropertyPage* page : LivePages()) page->WindowEnded();
  ending_ = true;
  done(result);
  ending_ = false;
}

void PropertySheet::EndDialog(int result) { Finish(result); }

int PropertySheet::DoModal() {
  Start();
  // A page or OnInitDialog can end the run inside Start; exec() would then open a sheet that is
  // already finished.
  if (running_) exec();
  return result_;
}

void PropertySheet::Create() {
  Start();
  if (running_) show();
}

void PropertySheet::OnClose() {
  // The command goes out only while its page is still in the sheet, and may end the run itself,
  // hence the check below.
  if (closePage_ && closeCommand_ && GetPageIndex(closePage_) >= 0) closePage_->SendCommand(closeCommand_);
  if (running_) Cancel();
}

void PropertySheet::closeEvent(QCloseEvent* event) {
  if (ending_ || !running_) {
    event->accept();
    return;
  }
  // The window must not close by itself, as a page can refuse the Cancel; if none does, Finish
  // closes it.
  event->ignore();
  OnClose();
}

// Escape arrives here and takes the way of the Cancel button, so it does nothing while that button
// is disabled.
void PropertySheet::reject() {
  if (running_)
    PressButton(PSBTN_CANCEL);
  else
    QDialog::reject();
}

void PropertySheet::accept() {
  if (!running_) return QDialog::accept();
  // Enter presses the button that leads on in the current mode; in a wizard, the visible one of
  // Finish and Next.
  PressButton(wizard_ ? (finish_->isVisibleTo(this) ? PSBTN_FINISH : PSBTN_NEXT) : PSBTN_OK);
}

}  // namespace vyd::platform
