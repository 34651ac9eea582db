#pragma once
// The frame of the view's modeless tool windows (the FIG browser, the FIG list, the
// Ensemble Global Data and the Test dialog): a window of its own without a parent, made
// on demand from its template and gone again when the view answers its close message.
// OK and Cancel code nothing: the framework's end of the dialog (hidden), then the close
// message to the view with wParam 1 (OK) or 2 (Cancel), which destroys the window.
#include "platform/ui/Dialog.h"

namespace vyd::figencoding {

class CNeloView;
class INeloDocument;

class CToolDialog : public platform::Dialog {
 public:
  CToolDialog(CNeloView* view, unsigned closeMessage, platform::DialogTemplate t);
  ~CToolDialog() override;

  unsigned CloseMessage() const { return m_nCloseMessage; }

  // The window: created (shown) when it has none.
  void CreateToolWindow();
  bool HasToolWindow() const { return IsRunning(); }
  // Ends and hides the window (no close message); nothing without one.
  void DestroyToolWindow();
  void BringToolWindowToForeground();

  CNeloView* m_pView = nullptr;

 protected:
  // The view's document (null without a view or document).
  INeloDocument* Document() const;
  void OnOK() override;
  void OnCancel() override;

 private:
  void Close(int wParam);
  unsigned m_nCloseMessage;
};

}  // namespace vyd::figencoding
