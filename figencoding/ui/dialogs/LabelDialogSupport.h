#pragma once
// What the FIG 1 label dialogs (FIG 1/0 to 1/6) share: the label control of their
// templates (the control Mirrel by its class id, with the template's stored properties),
// the exchange of its HexLabel property with a member, the ports through which the
// dialogs hand their controls to the lookups of the data lists, small readers, and the
// service a service label dialog (FIG 1/1, 1/5, 2/1, 2/5) opens on.
#include <QCheckBox>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/Mirrel.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

class CDataLists;
class INeloDocument;

// The label of 16 blanks, the reset value of every label dialog's m_strLabelHex.
inline constexpr const char* kBlankLabelHex = "20202020202020202020202020202020";
// A country index beyond the 16 lines of a country combo: FillCountryCombo then selects
// no country.
inline constexpr int kNoCountryLine = 16;

// Places the label control of a template (a custom control of the class id of Mirrel)
// with the template's stored properties; the host window is returned even when no
// control answers to the class id.
CMirrel* PlaceLabelControl(platform::DialogBuilder& b, int id, int x, int y, int cx, int cy);

// Exchanges the label control's HexLabel property (dispatch id 6) with the member.
void DDX_HexLabel(platform::DataExchange& dx, int id, std::string& hexLabel);

// A text read as a hexadecimal number ("%lx"); the fallback when it does not read.
unsigned long HexOr(std::string_view text, unsigned long fallback);

// The ports a dialog's selectors point to, made anew for every window (the controls are).
class CDialogPorts {
 public:
  void Clear() { m_ports.clear(); }
  // Each gives null for a missing control, so that a selector sees "none".
  CComboPort* Combo(QWidget* combo);
  CCheckPort* Check(QWidget* check);
  CControlPort* Control(QWidget* control);

 private:
  std::vector<std::unique_ptr<IControlPort>> m_ports;
};

// The opening steps of a service label dialog of 16-bit (longSId 0) or 32-bit (1) SIds on
// its selector: a label without an SId is another ensemble's and takes the SId of the
// document's current service (TakeCurrentServiceSId); the service combo then gets the
// services of the label's kind and the label's SId is selected (FillServicesAndSelect).
void SelectLabelService(INeloDocument* document, int longSId, int& otherEnsemble, std::string& serviceId,
                        const ServiceSelector& selector);

}  // namespace vyd::figencoding
