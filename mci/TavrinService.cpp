// IMCIService and IMCIFigFile: the services with their components and SIds, and the
// names of the FIG files the configuration uses.
#include <algorithm>
#include <new>
#include <set>

#include "mci/Tavrin.h"
#include "mci/TavrinHelpers.h"

namespace vyd::mci {

using namespace detail;

namespace {

constexpr const char* kNoService = "There exists no service with this ID !";

// AddService and ChangeService share this check, so a changed service obeys the same bounds as a
// new one. Both values are unsigned, so only the upper bound needs a test.
HRESULT CheckRecord(uint8_t Local, uint8_t CAId) {
  if (Local > 1) return TooBig("Local", "[0,1]");
  if (CAId > 7) return TooBig("CAId", "[0,7]");
  return S_OK;
}

// Local and CAId of the record's member for the kind.
struct ServiceValues {
  uint8_t Local;
  uint8_t CAId;
};
// Every kind other than DATA reads the P member, so callers must first turn away unknown kinds
// with KnownServiceType. The record's component fields are not taken over.
ServiceValues ValuesOf(_TE_SERVICE type, const _TU_SERVICE& s) {
  return type == _TE_SERVICE::DATA ? ServiceValues{s.D.Local, s.D.CAId}
                                   : ServiceValues{s.P.Local, s.P.CAId};
}

// A caller can pass a number outside the enumerators. AddService and ChangeService then return
// S_OK and change nothing, so S_OK alone does not prove that a service was stored.
bool KnownServiceType(_TE_SERVICE t) { return t == _TE_SERVICE::PROG || t == _TE_SERVICE::DATA; }

// A programme service's SId has 16 bits in the block.
HRESULT CheckProgrammeSId(uint32_t SId) {
  return SId > 0xFFFF ? TooBig("SId", "[0,0xFFFF]") : S_OK;
}

}  // namespace

// The data record has the programme record's layout.
static_assert(sizeof(_TS_PROG_SERVICE) == sizeof(_TS_DATA_SERVICE));

HRESULT CTavrin::get_NServ(uint32_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = static_cast<uint32_t>(m_Services.size());
  return S_OK;
}

HRESULT CTavrin::get_NDServ(uint32_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  uint32_t n = 0;
  // Both kinds live in one map and each entry counts for exactly one of them, so this count and
  // that of get_NPServ add up to get_NServ.
  for (const auto& entry : m_Services) n += entry.second->IsDataService() ? 1 : 0;
  *pVal = n;
  return S_OK;
}

HRESULT CTavrin::get_NPServ(uint32_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  uint32_t n = 0;
  for (const auto& entry : m_Services) n += entry.second->IsDataService() ? 0 : 1;
  *pVal = n;
  return S_OK;
}

// The object is built only after every check has passed, so a refused call leaves the map as it
// was. The new service takes just Local and CAId from the record; components are attached later
// through AddComponentToService.
HRESULT CTavrin::AddService(uint32_t PSId, _TE_SERVICE PServiceType, _TU_SERVICE PService) {
  Lock g(m_Lock);
  if (!KnownServiceType(PServiceType)) return S_OK;
  const bool data = PServiceType == _TE_SERVICE::DATA;
  const ServiceValues r = ValuesOf(PServiceType, PService);
  if (HRESULT hr = CheckRecord(r.Local, r.CAId); FAILED(hr)) return hr;
  // Only programme services are held to 16 bits: 0x12345 is refused for PROG but accepted for
  // DATA.
  if (!data) {
    if (HRESULT hr = CheckProgrammeSId(PSId); FAILED(hr)) return hr;
  }
  // The kinds share one key space, so a data service also blocks its SId for a programme service.
  // Without this test emplace would keep the old entry and the call would still report success.
  if (m_Services.count(PSId) != 0) return Fail("There allways exists a service with this ID !");
  try {
    // The SId is stored twice, as map key and inside the object. Code that renumbers a service has
    // to change both.
    m_Services.emplace(PSId, std::make_unique<STI_Service>(PSId, r.Local, r.CAId, data ? 1 : 0));
  } catch (const std::bad_alloc&) {
    return Fail("Not enough memory to allocate a new Service-Object !");
  }
  return S_OK;
}

HRESULT CTavrin::AddComponentToService(uint32_t PSId, uint8_t PSCIdS, uint16_t PCmpId) {
  Lock g(m_Lock);
  // The SCIdS is either a real one from 0 to 15 or the marker kAssignSCIdS, which leaves the
  // choice to the service.
  if (PSCIdS > 15 && PSCIdS != STI_Service::kAssignSCIdS) return TooBig("SCIdS", "[0,0xF]");
  if (PCmpId > 9999) return TooBig("CmpId", "[0,9999]");
  const auto service = m_Services.find(PSId);
  if (service == m_Services.end()) return Fail(kNoService);
  const auto component = m_Components.find(PCmpId);
  if (component == m_Components.end()) return Fail("There exists no component with this ID !");
  STI_Service& s = *service->second;
  // The service gets a plain pointer while m_Components goes on owning the component, so a
  // component must leave its services before it is destroyed.
  if (!s.AddComponent(PSCIdS, component->second.get())) {
    // A service that is not full refuses to choose an SCIdS only when the one it would
    // choose is out of range.
    if (PSCIdS == STI_Service::kAssignSCIdS && !s.IsFull()) return TooBig("SCIdS", "[0,0xF]");
    return Fail("Can't add the component to service !");
  }
  return S_OK;
}

HRESULT CTavrin::RemoveService(uint32_t PSId) {
  Lock g(m_Lock);
  const auto it = m_Services.find(PSId);
  if (it == m_Services.end()) return Fail(kNoService);
  // This destroys the service object only; the entries of m_Components are not erased here.
  m_Services.erase(it);
  return S_OK;
}

HRESULT CTavrin::RemoveComponentFromService(uint32_t PSId, uint16_t PSCIdS) {
  Lock g(m_Lock);
  // The range is tested on the 16-bit value, before the cast below. Otherwise 259 would be cut to
  // 3 and the wrong component would be removed.
  if (PSCIdS > 15 && PSCIdS != STI_Service::kAssignSCIdS) return TooBig("SCIdS", "[0,0xF]");
  const auto it = m_Services.find(PSId);
  if (it == m_Services.end()) return Fail(kNoService);
  if (!it->second->RemoveComponent(static_cast<uint8_t>(PSCIdS))) {
    return Fail("There exists no component in this service with this SCIdS !");
  }
  return S_OK;
}

// The service's kind is not a condition, it only decides the range: a programme service found
// under the old SId may get at most 0xFFFF, a data service any 32-bit value.
HRESULT CTavrin::ChangeDataServiceId(uint32_t POldSId, uint32_t PNewSId) {
  Lock g(m_Lock);
  auto node = m_Services.find(POldSId);
  if (node == m_Services.end()) return Fail(kNoService);
  if (!node->second->IsDataService()) {
    if (HRESULT hr = CheckProgrammeSId(PNewSId); FAILED(hr)) return hr;
  }
  // This also refuses a new SId equal to the old one, because the service itself still holds it.
  if (m_Services.count(PNewSId) != 0) {
    return Fail("There exists always a service with this new ID !");
  }
  // A key cannot be changed while its node is in the map, so the node is taken out, given the new
  // key and put back. The service object is neither copied nor moved, and pointers to it stay
  // valid. The insert finds a free key because of the test above.
  auto moved = m_Services.extract(node);
  moved.mapped()->SetId(PNewSId);
  moved.key() = PNewSId;
  m_Services.insert(std::move(moved));
  return S_OK;
}

// The parameters have 16 bits, so no range check is needed. Old SIds above 0xFFFF cannot be
// addressed here.
HRESULT CTavrin::ChangeProgramServiceId(uint16_t POldSId, uint16_t PNewSId) {
  Lock g(m_Lock);
  auto node = m_Services.find(POldSId);
  if (node == m_Services.end()) return Fail(kNoService);
  if (m_Services.count(PNewSId) != 0) {
    return Fail("There exists allways a service with this ID !");
  }
  auto moved = m_Services.extract(node);
  moved.mapped()->SetId(PNewSId);
  moved.key() = PNewSId;
  m_Services.insert(std::move(moved));
  return S_OK;
}

// Only Local and CAId can be changed. The kind is fixed when the service is added, and a record of
// the other kind is refused without touching the service.
HRESULT CTavrin::ChangeService(uint32_t PSId, _TE_SERVICE PServiceType, _TU_SERVICE PService) {
  Lock g(m_Lock);
  if (!KnownServiceType(PServiceType)) return S_OK;
  const ServiceValues r = ValuesOf(PServiceType, PService);
  if (HRESULT hr = CheckRecord(r.Local, r.CAId); FAILED(hr)) return hr;
  const auto it = m_Services.find(PSId);
  if (it == m_Services.end()) return Fail(kNoService);
  STI_Service& service = *it->second;
  if (PServiceType == _TE_SERVICE::DATA && !service.IsDataService()) {
    return Fail("This service is not a data-service !");
  }
  if (PServiceType == _TE_SERVICE::PROG && service.IsDataService()) {
    return Fail("This service is not a program-service !");
  }
  service.SetParameters(r.Local, r.CAId);
  return S_OK;
}

HRESULT CTavrin::GetService(uint32_t PSId, _TE_SERVICE* PServiceType, _TU_SERVICE* PService) {
  Lock g(m_Lock);
  if (!PServiceType || !PService) return E_POINTER;
  const auto it = m_Services.find(PSId);
  if (it == m_Services.end()) return Fail(kNoService);
  STI_Service& service = *it->second;
  // Entries beyond NComp read as empty: SCIdS 255, CmpId 0.
  _TS_PROG_SERVICE r{};
  // Zero would not do as the empty mark, since 0 is a valid SCIdS. CmpId 0 is valid as well, so
  // readers should go by NComp.
  std::fill(std::begin(r.SCIdS), std::end(r.SCIdS), uint8_t{0xFF});
  service.GetParameters(&r.Local, &r.CAId, &r.NComp, r.SCIdS, r.CmpId, kServiceRecordEntries);
  if (service.IsDataService()) {
    *PServiceType = _TE_SERVICE::DATA;
    // The two record types have the same size but are distinct, so the data record is filled
    // member by member while the programme record is assigned whole.
    PService->D.Local = r.Local;
    PService->D.CAId = r.CAId;
    PService->D.NComp = r.NComp;
    std::copy(std::begin(r.SCIdS), std::end(r.SCIdS), PService->D.SCIdS);
    std::copy(std::begin(r.CmpId), std::end(r.CmpId), PService->D.CmpId);
  } else {
    *PServiceType = _TE_SERVICE::PROG;
    PService->P = r;
  }
  return S_OK;
}

HRESULT CTavrin::GetMaxServCompInServ(uint8_t* PMaxNum) {
  Lock g(m_Lock);
  if (!PMaxNum) return E_POINTER;
  // The type matches that of GetNComp because std::max needs two arguments of one type. Without
  // services the result is 0.
  uint16_t most = 0;
  for (auto& entry : m_Services) most = std::max(most, entry.second->GetNComp());
  *PMaxNum = static_cast<uint8_t>(most);
  return S_OK;
}

// The room asked of the caller is the number of services of this kind, not of all services as
// StreamList does.
HRESULT CTavrin::ServiceList(IdVariant* PIds, uint16_t* PNumber, bool data) {
  Lock g(m_Lock);
  std::vector<uint32_t> ids;
  for (const auto& [id, service] : m_Services) {
    if ((service->IsDataService() != 0) == data) ids.push_back(id);
  }
  return WriteIds<uint32_t>(PIds, PNumber, ids.size(), ids);
}

HRESULT CTavrin::GetDSIds(IdVariant* PIds, uint16_t* PNumber) {
  return ServiceList(PIds, PNumber, true);
}
HRESULT CTavrin::GetPSIds(IdVariant* PIds, uint16_t* PNumber) {
  return ServiceList(PIds, PNumber, false);
}

// The ids are matched by position: the first one goes to the service of the kind with the lowest
// SId. Everything is checked before the first service is touched, so a failure leaves all SIds
// unchanged.
HRESULT CTavrin::ReplaceServiceIds(const IdVariant& PIds, uint16_t PNumber, bool data) {
  Lock g(m_Lock);
  const auto ids = ReadIds(PIds, PNumber);
  if (!ids) return Fail(kErrorInParameter);
  // The services of the kind in ascending SId; the others keep theirs.
  std::vector<uint32_t> kept;
  size_t ofKind = 0;
  for (const auto& [id, service] : m_Services) {
    if ((service->IsDataService() != 0) == data) {
      ++ofKind;
    } else {
      kept.push_back(id);
    }
  }
  // Too few ids are an error; surplus ones are ignored and not checked.
  if (ids->size() < ofKind) return Fail(kNotEnoughIds);
  // Starting with the SIds of the other kind makes a clash with them fail in the same way as a
  // duplicate within the list.
  std::set<uint32_t> taken(kept.begin(), kept.end());
  std::vector<uint32_t> fresh;
  fresh.reserve(ofKind);
  for (size_t k = 0; k < ofKind; ++k) {
    // A programme service's SId has 16 bits.
    const uint32_t id = data ? (*ids)[k] : ((*ids)[k] & 0xFFFFu);
    // Uniqueness is tested after the masking. For programme services 0x10005 and 5 both become 5,
    // and the second one is refused.
    if (!taken.insert(id).second) return Fail("The SIds are not unique !");
    fresh.push_back(id);
  }
  // A second map is needed because a new SId may still belong to a service not yet reached. With
  // SIds 1 and 2 and the list 2, 1, renumbering in place would collide at the first step.
  decltype(m_Services) renumbered;
  size_t k = 0;
  for (auto& [old, service] : m_Services) {
    // This loop visits the services in the same order as the counting loop, so fresh[k] meets the
    // service it was meant for.
    const uint32_t id = (service->IsDataService() != 0) == data ? fresh[k++] : old;
    service->SetId(id);
    renumbered.emplace(id, std::move(service));
  }
  m_Services.swap(renumbered);
  return S_OK;
}

HRESULT CTavrin::ReplaceDSIds(const IdVariant& PIds, uint16_t PNumber) {
  return ReplaceServiceIds(PIds, PNumber, true);
}
HRESULT CTavrin::ReplacePSIds(const IdVariant& PIds, uint16_t PNumber) {
  return ReplaceServiceIds(PIds, PNumber, false);
}

// --- IMCIFigFile ------------------------------------------------------------------------

HRESULT CTavrin::get_NFigf(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = static_cast<uint16_t>(m_FigFiles.size());
  return S_OK;
}

HRESULT CTavrin::AddFIGFile(std::string_view PName) {
  Lock g(m_Lock);
  // The name is a word of the block that Get writes.
  if (const char* refusal = NameRefusal(PName)) return Fail(refusal);
  std::string name(PName);
  if (m_FigFiles.count(name) != 0) {
    return Fail("There allways exists a figfile reference with this Name !");
  }
  try {
    auto figFile = std::make_unique<STI_FIGFile>(name);
    // The object is built first, while name still holds its text; here the string is moved away to
    // become the key.
    m_FigFiles.emplace(std::move(name), std::move(figFile));
  } catch (const std::bad_alloc&) {
    return Fail("Not enough memory to allocate a new FIGFile-Object !");
  }
  return S_OK;
}

HRESULT CTavrin::RemoveFIGFile(std::string_view PName) {
  Lock g(m_Lock);
  // Testing the length first keeps an overlong text from being copied for the lookup.
  if (PName.size() > kMaxNameLength) return Fail(kNameTooLong);
  const auto it = m_FigFiles.find(std::string(PName));
  if (it == m_FigFiles.end()) return Fail("There exists no figfile reference with this Name !");
  m_FigFiles.erase(it);
  return S_OK;
}

// An empty list is a success here, whereas RemoveFIGFile fails when it finds nothing.
HRESULT CTavrin::RemoveFIGFiles() {
  Lock g(m_Lock);
  m_FigFiles.clear();
  return S_OK;
}

HRESULT CTavrin::GetFIGFiles(std::string* PFIGFiles) {
  Lock g(m_Lock);
  if (!PFIGFiles) return E_POINTER;
  std::string names;
  bool first = true;
  for (const auto& entry : m_FigFiles) {
    // The line break goes between names only: a and b give "a\nb", a single name has no break, and
    // no names give an empty string.
    if (!first) names += '\n';
    first = false;
    names += entry.first;
  }
  *PFIGFiles = std::move(names);
  return S_OK;
}

}  // namespace vyd::mci
