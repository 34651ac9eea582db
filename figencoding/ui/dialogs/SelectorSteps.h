#pragma once
// The steps on the lookup selectors (figencoding/model/LookupCombos.h) that several FIG
// dialogs run alike: the service a new FIG takes from the FIG browser, the service combo
// filled and its service selected, the handlers of the service, country and reference
// controls, the cluster combos and their text, and the RDS PI combo's chosen PI. Each
// handler step sits between the dialog's reading of its controls and the putting back of
// its members.
#include <memory>
#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"

namespace vyd::platform {
class ComboBox;
class DataExchange;
}  // namespace vyd::platform

namespace vyd::figencoding {

class CDataLists;
class INeloDocument;

// The service controls of a dialog of 16-bit SIds without ECC: the service and country
// combos and the reference edit with its member, on their selector.
class CServiceControls {
 public:
  void Build(QWidget* service, QWidget* country, QWidget* reference, std::string* referenceText);
  const ServiceSelector& Selector() const { return m_selector; }
  // The country combo's text (empty without the combo).
  std::string CountryText() const { return m_country ? m_country->GetText() : std::string(); }

 private:
  std::unique_ptr<CComboPort> m_service, m_country;
  std::unique_ptr<CControlPort> m_reference;
  ServiceSelector m_selector;
};

// The tails of the message on a current service of the other SId width than the dialog's.
inline constexpr const char* kDataServiceNotHandledText = "' is a Data Service which can not be handled by this FIG !";
inline constexpr const char* kAudioServiceNotHandledText = "' is a Audio Service which can not be handled by this FIG !";

// The data lists of a dialog's document (null without a document).
CDataLists* DataListsOf(INeloDocument* document);

// A dialog of 16-bit (longSId 0) or 32-bit (1) SIds without an SId yet takes the SId of the
// document's current service when that has the dialog's width ("%04lx" / "%08lx"); a
// current service of the other width is named in a message and the SId stays empty.
void TakeCurrentServiceSId(INeloDocument* document, int longSId, std::string& serviceId);

// The service combo gets the services of the kind, the other ensembles' ones (typed
// freely) or the configuration's, and the SId, when there is one, is selected among them;
// this also sets the country, the reference (and the ECC).
void FillServicesAndSelect(const CDataLists* lists, int longSId, bool otherEnsemble, const std::string& serviceId,
                           const ServiceSelector& selector);

// The country or reference changed: the SId they make is selected among the
// configuration's lines (configuration 1) or the other ensembles' ones (0). False without
// data lists (nothing done).
bool ReselectTypedService(const CDataLists* lists, const ServiceSelector& selector, int longSId, int configuration);

// The service combo's chosen line sets country and reference; nothing without a chosen
// line. False without data lists.
bool SelectChosenService(const CDataLists* lists, const ServiceSelector& selector);

// The text of an editable cluster combo: an empty text shows as empty (no line chosen for
// it), any other as the framework exchanges it.
void ExchangeClusterText(platform::DataExchange& dx, int id, std::string& text);

// The lines of a cluster combo, emptied first: the profile's cluster ids ("%02x"), then
// extraLine when it is given, then the named clusters of the settings ("%02x <>" or
// "%02x  <\"name\">"); with minId and maxId only the ids in that range.
void FillClusterCombo(platform::ComboBox* combo, const CDataLists* lists, const char* extraLine = nullptr,
                      int minId = 0x00, int maxId = 0xFF);

// The RDS PI combo's chosen line as the PI it names: its first four characters after
// leading blanks, empty when they do not read as hex.
std::string ChosenPiText(const IComboPort* combo);

}  // namespace vyd::figencoding
