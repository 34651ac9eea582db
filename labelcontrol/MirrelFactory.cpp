/*
 * Turns registration names into objects, comparing them in Windows-1252 upper case and returning
 * nullptr for an unknown name before anything is made.
 */
#include "labelcontrol/Mirrel.h"

#include "common/Cp1252.h"

namespace vyd::labelcontrol {
namespace {

bool SameName(std::string_view a, std::string_view b) { return ToUpperCp1252(a) == ToUpperCp1252(b); }

}  // namespace

bool IsMirrelControlName(std::string_view name) {
  return SameName(name, kMirrelProgId) || SameName(name, kMirrelClassId);
}

CMirrelCtrl* CreateMirrelControl(std::string_view name, QWidget* parent) {
  if (!IsMirrelControlName(name)) return nullptr;
  auto* control = new CMirrelCtrl(parent);
  // Resizing directly leaves the modified flag alone, which SizeToInitialExtent would set on a
  // change of size.
  control->resize(control->sizeHint());
  control->CreateControlWindow();
  return control;
}

CMirrelPropPage* CreateMirrelPropPage(std::string_view progId, CMirrelCtrl* control) {
  if (!SameName(progId, kMirrelPropPageProgId)) return nullptr;
  return new CMirrelPropPage(control);
}

}  // namespace vyd::labelcontrol
