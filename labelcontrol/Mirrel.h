#pragma once
// The label control Mirrel (libmirrel.so): a widget that edits one DAB label character by
// character, for the FIG-encoding program's label dialogs and the configuration editor.
//
// Hosts find the control by its registration name, the ProgID "MIRREL.MirrelCtrl.1" or
// the class id of Mirrel, and its property page by "MIRREL.MirrelPropPage.1":
//
//   CMirrelCtrl* label = vyd::labelcontrol::CreateMirrelControl(kMirrelProgId, dialog);
//   label->SetLabelLength(16);
//   label->SetShortLabelLength(8);
//   label->SetCharacterSet(NELO_CharSet);
//   label->SetHexLabel(hex);            // 32 hex digits
//   label->SetSelctedChars(mask);       // bit 15 - i marks character i
//   ...
//   hex = label->GetHexLabel();
//   mask = label->GetSelctedChars();
//
// The control comes with its window made; it belongs to the parent (or, without one, to
// the caller). The properties and methods are those of _DMirrel (MirrelInterfaces.h);
// the events of _DMirrelEvents are declared and never raised.
//
// Conversions of stored labels need no control: labelcontrol/LabelText.h (LabelHexToText
// and the other conversions) is in the Qt-free library mirrel_label.
#include <string_view>

#include "labelcontrol/LabelText.h"
#include "labelcontrol/MirrelCtrl.h"
#include "labelcontrol/MirrelInterfaces.h"
#include "labelcontrol/MirrelPropPage.h"

class QWidget;

namespace vyd::labelcontrol {

// Whether a name (compared without regard to case) is the control's ProgID or class id.
bool IsMirrelControlName(std::string_view name);

// The control for its ProgID or class id, with its window made, a child of parent;
// nullptr for any other name.
CMirrelCtrl* CreateMirrelControl(std::string_view name, QWidget* parent = nullptr);

// The property page for its ProgID, editing the control; nullptr for any other name. The
// caller owns the page (a sheet never deletes its pages).
CMirrelPropPage* CreateMirrelPropPage(std::string_view progId, CMirrelCtrl* control);

}  // namespace vyd::labelcontrol
