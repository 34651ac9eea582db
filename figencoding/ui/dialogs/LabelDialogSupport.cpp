/*
 * Connects label dialogs to their label control, to the lookups that fill their combos and to the
 * service they open on. A dialog places the control once, then exchanges its text with a member in
 * either direction. CDialogPorts owns the adapters that selectors refer to by raw pointer, so it
 * must outlive their use.
 */
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/NeloDocument.h"

namespace vyd::figencoding {

CMirrel* PlaceLabelControl(platform::DialogBuilder& b, int id, int x, int y, int cx, int cy) {
  auto* host = new CMirrel(b.Dialog());
  b.Control(host, id, x, y, cx, cy, platform::WS_TABSTOP);
  // The stored properties are applied only once the control exists inside its host.
  if (host->CreateControl()) host->ApplyTemplateProperties();
  return host;
}

void DDX_HexLabel(platform::DataExchange& dx, int id, std::string& hexLabel) {
  auto* host = dynamic_cast<CMirrel*>(dx.PrepareCtrl(id));
  if (!host) platform::ControlOfWrongKind(dx, id);
  if (dx.SaveAndValidate())
    hexLabel = host->GetHexLabel();
  else
    host->SetHexLabel(hexLabel);
}

unsigned long HexOr(std::string_view text, unsigned long fallback) {
  const auto value = ScanHex(text);
  // Tests for a reading, not for non-zero: "0" yields 0, not the fallback.
  return value ? static_cast<unsigned long>(*value) : fallback;
}

CComboPort* CDialogPorts::Combo(QWidget* combo) {
  auto* box = dynamic_cast<platform::ComboBox*>(combo);
  if (!box) return nullptr;
  auto port = std::make_unique<CComboPort>(box);
  // Taken before the move, which empties port. The pointer stays valid while the vector grows,
  // since only the unique_ptr moves, and ends with Clear.
  CComboPort* raw = port.get();
  m_ports.push_back(std::move(port));
  return raw;
}

CCheckPort* CDialogPorts::Check(QWidget* check) {
  auto* box = dynamic_cast<QCheckBox*>(check);
  if (!box) return nullptr;
  auto port = std::make_unique<CCheckPort>(box);
  CCheckPort* raw = port.get();
  m_ports.push_back(std::move(port));
  return raw;
}

CControlPort* CDialogPorts::Control(QWidget* control) {
  if (!control) return nullptr;
  auto port = std::make_unique<CControlPort>(control);
  CControlPort* raw = port.get();
  m_ports.push_back(std::move(port));
  return raw;
}

void SelectLabelService(INeloDocument* document, int longSId, int& otherEnsemble, std::string& serviceId,
                        const ServiceSelector& selector) {
  // Must precede the fill, which uses both values; an SId already set leaves both untouched.
  if (serviceId.empty()) {
    otherEnsemble = 1;
    TakeCurrentServiceSId(document, longSId, serviceId);
  }
  FillServicesAndSelect(DataListsOf(document), longSId, otherEnsemble != 0, serviceId, selector);
}

}  // namespace vyd::figencoding
