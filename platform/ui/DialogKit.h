#pragma once
// The dialog kit: dialogs, property pages and property sheets on Qt widgets, with the
// behaviour the station's dialogs are written against (library vydplatform_ui).
//
// Control ids
//   Every control carries its numeric id as its Qt object name, in decimal: the edit
//   1005 is the child named "1005"; the buttons of dialogs and sheets likewise ("1" OK,
//   "2" Cancel, "12321" Apply, "12323" Back, "12324" Next, "12325" Finish). Labels and
//   group boxes (IDC_STATIC) carry no name. FindControl(dialog, id) finds a control,
//   ControlIdOf(widget) gives the id back (Controls.h).
//
// A dialog or page is a class with
//   - a DialogTemplate: id, caption, size in dialog units, font ("MS Sans Serif" 8 unless
//     said otherwise; a missing face becomes the desktop's sans-serif font), and whether
//     the dialog has a sizing border (resizable; the others keep the template's size);
//   - CreateControls(DialogBuilder&): the template's controls in tab order, placed in
//     dialog units (GroupBox, Text, Edit, CheckBox, RadioButton, Combo, Slider,
//     PushButton; Control places a widget of another kind that the dialog made);
//   - DoDataExchange(DataExchange&): DDX_Control / DDX_Text / DDX_Check / DDX_Radio /
//     DDX_CBIndex / DDX_CBString calls, each followed by its DDV_ checks (DataExchange.h), with the
//     framework's messages "Please enter an integer.", "Please enter a positive
//     integer.", "Please enter an integer between %1 and %2.", "Please enter no more than
//     %1 characters." through the message service (platform/MessageService.h); a failed
//     check leaves the focus on the control and UpdateData returns false;
//   - OnInitDialog: after the controls are made; the default shows the members;
//   - a command map in the constructor: MapCommand(id, handler) for buttons (and for
//     commands other windows send with SendCommand), MapNotify(id, CBN_SELCHANGE, ...)
//     or EN_CHANGE for lists and edits. Notifications that arrive while an exchange runs
//     are not dispatched.
//
//   class CExampleDlg : public Dialog {                  // or PropertyPage
//    public:
//     CExampleDlg() : Dialog({4711, "Example", 200, 80}) {
//       MapNotify(1001, CBN_SELCHANGE, [this] { OnSelChangeList(); });
//     }
//    protected:
//     void CreateControls(DialogBuilder& b) override {
//       b.Text("Name:", 7, 9, 40, 8);
//       b.Edit(1000, 50, 7, 100, 12);
//       b.Combo(1001, 50, 25, 100, 60, CBS_DROPDOWNLIST | CBS_SORT, {"A", "B"});
//       b.PushButton(IDOK, "OK", 143, 59, 50, 14, true);
//       b.PushButton(IDCANCEL, "Cancel", 89, 59, 50, 14);
//     }
//     void DoDataExchange(DataExchange& dx) override {
//       DDX_Control(dx, 1001, m_list);
//       DDX_Text(dx, 1000, m_name);
//       DDV_MaxChars(dx, m_name, 16);
//     }
//     ComboBox* m_list = nullptr;
//     std::string m_name;
//   };
//
// Dialog (Dialog.h): DoModal runs it and returns the id given to EndDialog; OnOK reads
// the controls back and ends with IDOK when the checks pass; Cancel, Escape and the
// close box end with IDCANCEL.
//
// PropertyPage and PropertySheet (PropertyPage.h, PropertySheet.h): pages from any
// library are added to a sheet, which never owns them; normal mode with OK, Cancel,
// Apply, wizard mode (SetWizardMode) with Back, Next/Finish, Cancel; DoModal returns
// IDOK, IDCANCEL or ID_WIZFINISH. Which page handlers each button runs is listed in
// PropertySheet.h; SetCloseCommand makes the close box send a command (IDOK) to a page
// before the sheet closes.
//
// Texts are the program's byte strings (Windows-1252) everywhere in the kit; they are
// converted at the widgets.
//
// Around dialogs: FileDialog.h (CFileDialog with the framework's filter strings),
// WaitCursor.h, WindowEndpoint.h (a window other programs find by its title),
// WindowPicture.h (a window drawn into a file for tests), PrintKit.h (printing),
// RtfReader.h and RichText.h (RTF texts read into a QTextEdit, in place of the rich edit).
//
// Tests drive dialogs through DialogDriver.h (typing, choosing, clicking by id) and answer
// the message boxes with ScriptedMessageService.
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
