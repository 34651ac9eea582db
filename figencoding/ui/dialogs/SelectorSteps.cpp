/*
 * Carries out the selector work shared by FIG dialogs, with CDataLists doing the lookups and a
 * ServiceSelector naming the controls and text it works on. A dialog first builds its selector,
 * then fills and selects, and later reselects from its handlers. The functions keep no state of
 * their own, so a handler must read its controls before a step and write its members back after
 * it. Missing data lists are tolerated throughout.
 */
#include "figencoding/ui/dialogs/SelectorSteps.h"

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/ComboPort.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"

namespace vyd::figencoding {

// The selector borrows the ports owned here and the caller's reference text. That text must
// outlive this object, and a copy of the selector taken earlier is stale after another Build. A
// widget that is not a combo box gives a port on null.
void CServiceControls::Build(QWidget* service, QWidget* country, QWidget* reference, std::string* referenceText) {
  m_service = std::make_unique<CComboPort>(dynamic_cast<platform::ComboBox*>(service));
  m_country = std::make_unique<CComboPort>(dynamic_cast<platform::ComboBox*>(country));
  m_reference = std::make_unique<CControlPort>(reference);
  m_selector = ServiceSelector{};
  m_selector.serviceCombo = m_service.get();
  m_selector.countryCombo = m_country.get();
  m_selector.referenceEdit = m_reference.get();
  m_selector.referenceText = referenceText;
}

CDataLists* DataListsOf(INeloDocument* document) {
  return document ? document->CodingContext().GetDataLists() : nullptr;
}

void TakeCurrentServiceSId(INeloDocument* document, int longSId, std::string& serviceId) {
  // An SId already present, such as one decoded from an item, is never replaced.
  if (!serviceId.empty()) return;
  const CServiceEntry* service = document ? document->GetCurrentService() : nullptr;
  if (!service) return;
  // Both sides are reduced to zero or nonzero, so only the width is compared. With longSId 0 and a
  // 32-bit current service they differ, and the data service message is shown.
  if ((service->GetLongSId() != 0) != (longSId != 0)) {
    ReportValueError(1, "Service '" + service->GetLabel() +
                            (longSId ? kAudioServiceNotHandledText : kDataServiceNotHandledText));
    return;
  }
  service->FormatSId(serviceId);
}

void FillServicesAndSelect(const CDataLists* lists, int longSId, bool otherEnsemble, const std::string& serviceId,
                           const ServiceSelector& selector) {
  if (!lists) return;
  // Only the other ensembles' list carries the typed flag.
  const int oeServices = (longSId ? kServiceOe32 : kServiceOe16) | kServiceTyped;
  const int ownServices = longSId ? kServiceConf32 : kServiceConf16;
  // The two calls take opposite flags: for another ensemble the fill gets 1 as its other-ensemble
  // flag, while the selection gets 0 as its configuration flag.
  lists->FillServiceCombo(otherEnsemble ? oeServices : ownServices, longSId, otherEnsemble ? 1 : 0, &selector);
  if (!serviceId.empty())
    lists->SelectService(ScanHex(serviceId).value_or(0), longSId, otherEnsemble ? 0 : 1, &selector);
}

// The width and configuration read back with the SId are dropped; the caller's own values decide
// where the line is looked for.
bool ReselectTypedService(const CDataLists* lists, const ServiceSelector& selector, int longSId, int configuration) {
  if (!lists) return false;
  unsigned long sid = 0;
  int readLong = 0, readConfiguration = 0;
  lists->ReadServiceId(&selector, sid, readLong, readConfiguration);
  lists->SelectService(sid, longSId, configuration, &selector);
  return true;
}

bool SelectChosenService(const CDataLists* lists, const ServiceSelector& selector) {
  if (!lists) return false;
  // Having no chosen line is not a failure: the result is still true.
  if (selector.serviceCombo && selector.serviceCombo->GetCurSel() >= 0)
    lists->SelectServiceText(SelectedLineText(*selector.serviceCombo), &selector);
  return true;
}

void ExchangeClusterText(platform::DataExchange& dx, int id, std::string& text) {
  // Only the showing of an empty text leaves the normal exchange. Saving always uses it, even when
  // the old text is empty.
  if (dx.SaveAndValidate() || !text.empty()) {
    platform::DDX_CBString(dx, id, text);
  } else if (auto* combo = dynamic_cast<platform::ComboBox*>(dx.PrepareCtrl(id))) {
    combo->SetCurSel(-1);
    combo->SetWindowText("");
  }
}

// The range includes both ends and applies to both id lists, but not to extraLine, which is added
// even without data lists. An id found in both lists is added twice.
void FillClusterCombo(platform::ComboBox* combo, const CDataLists* lists, const char* extraLine, int minId,
                      int maxId) {
  if (!combo) return;
  combo->ResetContent();
  const auto shown = [minId, maxId](const CClusterEntry& e) {
    return e.GetClusterId() >= minId && e.GetClusterId() <= maxId;
  };
  if (lists)
    for (const CClusterEntry& e : lists->ProfileClusters())
      if (shown(e)) combo->AddString(Format("%02x", e.GetClusterId()));
  if (extraLine) combo->AddString(extraLine);
  if (!lists) return;
  for (const CClusterEntry& e : lists->LocalClusters()) {
    if (!shown(e)) continue;
    const std::string name = e.GetName();
    // Id 10 named News becomes 0a  <"News">, and with a blank name 0a <>.
    combo->AddString(IsBlank(name) ? Format("%02x <>", e.GetClusterId())
                                   : Format("%02x  <\"%s\">", e.GetClusterId(), name.c_str()));
  }
}

// A line "  D3C2 Radio" gives "D3C2". A null combo gives an empty text.
std::string ChosenPiText(const IComboPort* combo) {
  std::string text = combo ? SelectedLineText(*combo) : std::string();
  TrimLeadingBlanks(text);
  if (text.size() > 4) text.resize(4);
  if (!ScanHex(text)) text.clear();
  return text;
}

}  // namespace vyd::figencoding
