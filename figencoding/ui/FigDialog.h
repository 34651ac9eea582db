#pragma once
// The frame of the FIG editing dialogs: one modeless dialog per FIG key (type x 100 +
// extension), owned by the view (CNeloView) as a long-lived object whose window exists
// only while it is on screen. The frame places the window beside the FIG list or FIG
// browser, gives it the look the document's modes ask for, and runs the OK and Cancel
// protocol with the view:
//
//   OK:     guard -> UpdateData, EncodeFig (a refusal keeps the window and its input)
//           -> the framework's OK (hides) -> view's AcceptCodedList -> close message (1)
//   Cancel: the framework's Cancel (hides) -> close message (2)
//
// The view answers the close message by destroying the window. Guards: standard (codes in
// coding mode only), label (coding mode and not the EP installation), none (always codes).
// In show mode the OK button reads "Close" and Cancel is hidden; in server mode the
// caption loses its close box, Cancel is hidden and the OK button keeps the focus except
// towards the dialog's allowed controls.
//
// A dialog C<Name>Dlg binds to its coder C<Name>Coder (figencoding/model/coders):
// EncodeFig fills the coder's value record from its members and controls and calls the
// coder; DecodeFig fills the members from the record the coder read.
#include <string>
#include <vector>

#include "figencoding/ui/FigDialogTable.h"
#include "platform/ui/Dialog.h"

namespace vyd::figencoding {

class CFigItem;
class CFigList;
class CFocusKeeperButton;
class CNeloView;
class INeloDocument;

class CFigDialog : public platform::Dialog {
 public:
  // The template's id must be the key's template of the table; the close message is the
  // key's. view may be null: such a dialog only codes and decodes, it never gets a window.
  CFigDialog(CNeloView* view, int key, platform::DialogTemplate t);
  ~CFigDialog() override;

  int GetKey() const { return m_nKey; }
  const FigDialogEntry& Entry() const { return *m_pEntry; }
  unsigned CloseMessage() const { return m_pEntry->CloseMessage(); }

  // Every type-specific member to its reset value; m_pItem null. Derived dialogs run
  // their base's reset first.
  virtual void ResetFields();
  // Codes the members into the document's FIG library: the list that received the FIG,
  // or null after a refusal (its message shown).
  virtual CFigList* EncodeFig() = 0;
  // Loads the FIG of m_pItem into the members.
  virtual int DecodeFig() = 0;
  // The step some dialogs run after the view has created their window (enabling or
  // disabling controls).
  virtual void AfterCreate() {}
  // The FIG list the shown item belongs to (kept for the dialogs that need it).
  void SetList(CFigList* list) { m_pList = list; }

  // The window: created from the template with no parent (owned by the main window), shown.
  void Create();
  bool HasWindow() const { return IsRunning(); }
  // Destroys the window (no close message); nothing without one.
  void DestroyWindow();
  // Brings the window to the foreground; nothing without one.
  void BringToForeground();
  // The coder closes the dialog as its Cancel does (the edited item has vanished).
  void CancelFromCoder() { OnCancel(); }

  CNeloView* m_pView = nullptr;
  CFigItem* m_pItem = nullptr;
  CFigList* m_pList = nullptr;
  CFocusKeeperButton* m_buttonOk = nullptr;

  // Whether the last OK ran EncodeFig (for the frame's own checks and tests).
  bool EncodeRanOnLastOk() const { return m_bEncodeRan; }

 protected:
  // The document of the view (null without a view).
  INeloDocument* Document() const;

  // Steps 1 to 7 of the frame; InitFigDialog is step 6.
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual void InitFigDialog() {}
  // The controls the focus may go to in server mode (besides OK).
  virtual std::vector<QWidget*> ServerModeAllowed() { return {}; }
  // The lists that, in server mode, give the focus back to OK when they lose it.
  virtual std::vector<int> ServerModeReturnLists() { return {}; }

  // The OK and Cancel buttons' ids (IDOK and IDCANCEL unless the template has its own).
  virtual int OkButtonId() const { return 1; }
  virtual int CancelButtonId() const { return 2; }

  // Makes the OK button a focus keeper (the dialogs place it with this in CreateControls).
  CFocusKeeperButton* OkButton(platform::DialogBuilder& b, std::string_view text, int x, int y, int cx, int cy);
  // For the dialogs that code nothing (they only show a stored FIG): OK is disabled where
  // pressing it would code, and enabled where it only closes the window (show mode, the
  // EP installation, server mode), so that "Close" always leaves the dialog. Called from
  // InitFigDialog, after the frame's own steps.
  void DisableOkWhereItWouldCode();

  void showEvent(QShowEvent* event) override;

 private:
  bool GuardHolds() const;
  bool ShowOnly() const;

  int m_nKey;
  const FigDialogEntry* m_pEntry;
  bool m_bEncodeRan = false;
};

}  // namespace vyd::figencoding
