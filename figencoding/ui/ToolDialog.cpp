/*
 * Gives a modeless dialog its window handling and its close protocol. CreateToolWindow and
 * DestroyToolWindow do nothing when the window is already in the wanted state, so the view may
 * call them at any time. A close by the user runs through Close, which also informs the view; a
 * close by the view does not, so no message comes back to it.
 */
#include "figencoding/ui/ToolDialog.h"

#include "figencoding/ui/NeloView.h"
#include "platform/MessageService.h"

namespace vyd::figencoding {

namespace {
constexpr int kCloseAfterOk = 1;
constexpr int kCloseAfterCancel = 2;
}  // namespace

CToolDialog::CToolDialog(CNeloView* view, unsigned closeMessage, platform::DialogTemplate t)
    : platform::Dialog(std::move(t)), m_pView(view), m_nCloseMessage(closeMessage) {
  // modeless, no parent: owned by the main window, a window of its own on the desktop
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

CToolDialog::~CToolDialog() = default;

INeloDocument* CToolDialog::Document() const { return m_pView ? m_pView->GetDocument() : nullptr; }

void CToolDialog::CreateToolWindow() {
  if (HasToolWindow()) return;
  platform::Dialog::Create();
}

void CToolDialog::DestroyToolWindow() {
  if (!HasToolWindow()) return;
  EndDialog(platform::IDCANCEL);
  hide();
}

void CToolDialog::BringToolWindowToForeground() {
  if (!HasToolWindow()) return;
  show();
  raise();
  activateWindow();
}

// The message goes out last, when the dialog has ended and is hidden, because the view answers it
// by destroying the window.
void CToolDialog::Close(int wParam) {
  CNeloView* view = m_pView;
  EndDialog(wParam == kCloseAfterOk ? platform::IDOK : platform::IDCANCEL);
  hide();
  if (view) view->SendMessage(m_nCloseMessage, static_cast<platform::WPARAM>(wParam), 0);
}

void CToolDialog::OnOK() { Close(kCloseAfterOk); }
void CToolDialog::OnCancel() { Close(kCloseAfterCancel); }

}  // namespace vyd::figencoding
