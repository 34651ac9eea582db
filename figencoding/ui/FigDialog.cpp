#include "figencoding/ui/FigDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "figencoding/model/FigCategories.h"
#include "figencoding/ui/FocusKeeperButton.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ListBox.h"
#include "platform/MessageService.h"

namespace vyd::figencoding {

namespace {
constexpr int kCloseAfterOk = 1;
constexpr int kCloseAfterCancel = 2;
}  // namespace

CFigDialog::CFigDialog(CNeloView* view, int key, platform::DialogTemplate t)
    : platform::Dialog(std::move(t)), m_pView(view), m_nKey(key), m_pEntry(FindFigDialogEntry(key)) {
  if (!m_pEntry) m_pEntry = &Fig12PlaceholderEntry();
  // modeless, no parent: owned by the main window, a window of its own on the desktop
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

CFigDialog::~CFigDialog() = default;

void CFigDialog::ResetFields() {
  m_pItem = nullptr;
  m_pList = nullptr;
}

INeloDocument* CFigDialog::Document() const { return m_pView ? m_pView->GetDocument() : nullptr; }

CFocusKeeperButton* CFigDialog::OkButton(platform::DialogBuilder& b, std::string_view text, int x, int y, int cx,
                                         int cy) {
  auto* button = new CFocusKeeperButton(b.Dialog());
  button->setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
  button->setDefault(true);
  button->setAutoDefault(true);
  const int id = OkButtonId();
  QObject::connect(button, &QPushButton::clicked, button, [this, id] { SendCommand(id); });
  b.Control(button, id, x, y, cx, cy, platform::WS_TABSTOP);
  m_buttonOk = button;
  return button;
}

void CFigDialog::DisableOkWhereItWouldCode() {
  if (m_buttonOk) m_buttonOk->setEnabled(!GuardHolds());
}

void CFigDialog::Create() {
  if (!m_pView) return;  // objects of the document's re-coding never get a window
  if (HasWindow()) return;
  m_bEncodeRan = false;
  platform::Dialog::Create();
}

void CFigDialog::DestroyWindow() {
  if (!HasWindow()) return;
  EndDialog(platform::IDCANCEL);
  hide();
}

void CFigDialog::BringToForeground() {
  if (!HasWindow()) return;
  show();
  raise();
  activateWindow();
}

bool CFigDialog::ShowOnly() const {
  INeloDocument* doc = Document();
  if (!doc || m_pEntry->plainFrame) return false;
  if (doc->GetWorkMode() == kWorkModeShow) return true;
  return m_pEntry->showOnlyInEp && doc->GetProviderMode() == kProviderModeEp;
}

bool CFigDialog::GuardHolds() const {
  switch (m_pEntry->guard) {
    case FigGuard::None:
      return true;
    case FigGuard::Label: {
      INeloDocument* doc = Document();
      return doc && doc->GetWorkMode() == kWorkModeCoding && doc->GetProviderMode() != kProviderModeEp;
    }
    case FigGuard::Standard:
    default: {
      INeloDocument* doc = Document();
      return doc && doc->GetWorkMode() == kWorkModeCoding;
    }
  }
}

bool CFigDialog::OnInitDialog() {
  // 1. objects without a view are never shown
  if (!m_pView) return true;
  INeloDocument* doc = Document();
  const bool server = doc && doc->GetWorkMode() == kWorkModeServer && !m_pEntry->plainFrame;

  // 2. beside the FIG list, else the FIG browser, else at the screen's right edge
  FigRect r;
  const QRect frame = frameGeometry();
  r.left = frame.left();
  r.top = frame.top();
  r.right = frame.left() + width();
  r.bottom = frame.top() + height();
  PositionFigDialog(r);
  move(r.left, r.top);

  // 3. the framework's initialisation: the controls exist with their template data
  QWidget* ok = GetDlgItem(OkButtonId());
  QWidget* cancel = GetDlgItem(CancelButtonId());

  if (!m_pEntry->plainFrame) {
    // 4. the show-only look
    if (ShowOnly()) {
      if (auto* button = qobject_cast<QPushButton*>(ok)) button->setText("Close");
      if (cancel) cancel->hide();
    }
    // 5. the focus rule
    if (m_buttonOk) m_buttonOk->AddAllowed(nullptr);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (server) {
      if (m_buttonOk) {
        m_buttonOk->ClearAllowed();
        for (QWidget* allowed : ServerModeAllowed()) m_buttonOk->AddAllowed(allowed);
      }
      // no system menu, so no close box
      flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (cancel) cancel->hide();
    }
    setWindowFlags(flags);
  }

  // 6. the dialog's own initialisation
  InitFigDialog();
  if (server && m_buttonOk) {
    const std::vector<int> lists = ServerModeReturnLists();
    for (int id : lists) {
      auto* list = GetDlgItemAs<platform::ListBox>(id);
      if (!list) continue;
      QPointer<CFocusKeeperButton> button(m_buttonOk);
      list->OnFocusLost([this, button, lists](QWidget* next) {
        for (int other : lists)
          if (QWidget* w = GetDlgItem(other); w && w == next) return;
        if (button) QTimer::singleShot(0, button, [button] { button->setFocus(Qt::OtherFocusReason); });
      });
    }
  }

  // 7. the members into the controls
  UpdateData(false);
  return true;
}

void CFigDialog::showEvent(QShowEvent* event) {
  platform::Dialog::showEvent(event);
  INeloDocument* doc = Document();
  if (!m_pEntry->plainFrame && doc && doc->GetWorkMode() == kWorkModeServer && m_buttonOk)
    m_buttonOk->setFocus(Qt::OtherFocusReason);
}

void CFigDialog::OnOK() {
  CFigList* list = nullptr;
  m_bEncodeRan = false;
  // 1. and 2. the guard, then the coding; a refusal keeps the window and the input
  if (GuardHolds()) {
    if (!UpdateData(true)) return;
    m_bEncodeRan = true;
    if (m_pView) m_pView->SetCodingDialog(this);
    list = EncodeFig();
    if (m_pView) m_pView->SetCodingDialog(nullptr);
    if (!list) return;
    if (!HasWindow()) return;  // the coding closed the dialog (its item had vanished)
  }
  CNeloView* view = m_pView;
  const unsigned closeMessage = CloseMessage();
  // 3. the framework's OK: the exchange and the end of the dialog (hidden); the 1/0 and
  // 2/0 dialogs leave it to the close message
  if (m_nKey != 100 && m_nKey != 200) {
    EndDialog(platform::IDOK);
    hide();
  }
  if (!view) return;
  // 4. the coded list to the view
  view->AcceptCodedList(list);
  // 5. the view destroys the window
  view->SendMessage(closeMessage, kCloseAfterOk, 0);
}

void CFigDialog::OnCancel() {
  CNeloView* view = m_pView;
  const unsigned closeMessage = CloseMessage();
  EndDialog(platform::IDCANCEL);
  hide();
  if (view) view->SendMessage(closeMessage, kCloseAfterCancel, 0);
}

}  // namespace vyd::figencoding
