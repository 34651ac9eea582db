// IMCIComponent: adding, changing, reading, renumbering and removing the components of
// the five kinds, their id lists and the replacement of whole id sets.
#include <algorithm>
#include <new>
#include <set>

#include "mci/Tavrin.h"
#include "mci/TavrinHelpers.h"

namespace vyd::mci {

using namespace detail;

namespace {

constexpr const char* kNoComponent = "There exists no component with this ID !";
constexpr const char* kNoStream = "There exists no stream with this ID !";
// Also the answer when ReadIds yields no list.
constexpr const char* kNotUnique = "The CmpIds are not unique !";

// The values are unsigned, so only the upper bound needs a test: CmpId 9999 passes and 10000 is
// refused. These checks only return a result and change nothing, so callers run them before
// touching any element.
HRESULT CheckCmpId(uint32_t id) { return id > 9999 ? TooBig("CmpId", "[0,9999]") : S_OK; }
HRESULT CheckExtCmpId(uint32_t id) { return id > 9999 ? TooBig("ExtCmpId", "[0,9999]") : S_OK; }
HRESULT CheckSTID(uint32_t id) { return id > 0xFFF ? TooBig("STID", "[0,0xFFF]") : S_OK; }
HRESULT CheckASCTy(uint32_t v) { return v > 63 ? TooBig("ASCTy", "[0,63]") : S_OK; }
HRESULT CheckDSCTy(uint32_t v) { return v > 63 ? TooBig("DSCTy", "[0,63]") : S_OK; }
HRESULT CheckFIDCId(uint32_t v) { return v > 63 ? TooBig("FIDCId", "[0,63]") : S_OK; }
// The marker for "no extended type" passes even though it may lie outside the range.
HRESULT CheckExtDSCTy(uint16_t v) {
  return v > 0x3FF && v != kNoExtDSCTy ? TooBig("ExtDSCTy", "[0,0x3FF]") : S_OK;
}
HRESULT CheckSCId(uint32_t v) { return v > 0xFFF ? TooBig("SCId", "[0,0xFFF]") : S_OK; }
HRESULT CheckPA(uint32_t v) { return v > 0x3FF ? TooBig("PA", "[0,0x3FF]") : S_OK; }
// The data-group flag is one bit of the component's line.
HRESULT CheckDG(uint32_t v) { return v > 1 ? TooBig("DG", "[0,1]") : S_OK; }

// The first failure of a list of checks.
template <typename... Checks>
HRESULT First(Checks... results) {
  // The checks arrive as callables and run from left to right; once one has failed, the rest are
  // skipped and its result is kept. With CmpId 10000 and STID 0x1000, only the CmpId is reported.
  HRESULT hr = S_OK;
  ((FAILED(hr) ? void() : void(hr = results())), ...);
  return hr;
}

// The range checks of a component of the kind, in order; stid gets the stream it names.
HRESULT CheckComponentRanges(uint16_t cmpId, _TE_COMPONENT type, const _TU_COMPONENT& c, uint16_t* stid) {
  // Reads only the record that belongs to the kind. stid is filled in before the checks run, so a
  // caller must look at the result before using it.
  HRESULT hr = S_OK;
  *stid = 0;
  switch (type) {
    case _TE_COMPONENT::A:
      *stid = c.A.STID;
      hr = First([&] { return CheckCmpId(cmpId); }, [&] { return CheckSTID(c.A.STID); },
                 [&] { return CheckASCTy(c.A.SCTy); });
      break;
    case _TE_COMPONENT::S:
      *stid = c.S.STID;
      hr = First([&] { return CheckCmpId(cmpId); }, [&] { return CheckSTID(c.S.STID); },
                 [&] { return CheckDSCTy(c.S.SCTy); }, [&] { return CheckExtDSCTy(c.S.ExtDSCTy); });
      break;
    case _TE_COMPONENT::P:
      // The packet-mode kind takes any ExtDSCTy.
      *stid = c.P.STID;
      hr = First([&] { return CheckCmpId(cmpId); }, [&] { return CheckSTID(c.P.STID); },
                 [&] { return CheckDSCTy(c.P.SCTy); }, [&] { return CheckSCId(c.P.SCId); },
                 [&] { return CheckPA(c.P.PA); }, [&] { return CheckDG(c.P.DG); });
      break;
    case _TE_COMPONENT::F:
      *stid = c.F.STID;
      hr = First([&] { return CheckCmpId(cmpId); }, [&] { return CheckSTID(c.F.STID); },
                 [&] { return CheckFIDCId(c.F.FIDCId); }, [&] { return CheckDSCTy(c.F.SCTy); },
                 [&] { return CheckExtDSCTy(c.F.ExtDSCTy); });
      break;
    case _TE_COMPONENT::E:
      // An external component names no stream, so stid stays 0 and must not be looked up.
      hr = First([&] { return CheckCmpId(cmpId); },
                 [&] { return CheckExtCmpId(c.E.ExtCmpId); });
      break;
  }
  return hr;
}

// These are the streams that can carry a FIDC component; the audio, stream-mode and packet-mode
// kinds need a sub-channel stream instead.
bool IsFIGorFIB(const STI_Stream& s) {
  return s.GetType() == kTypeFIGStream || s.GetType() == kTypeFIBStream;
}

// An enum parameter can hold a number outside its enumerators, so the value is tested before any
// switch relies on it.
bool KnownComponentType(_TE_COMPONENT t) {
  return static_cast<int32_t>(t) >= 0 && static_cast<int32_t>(t) <= 4;
}

}  // namespace

// Walks the whole map and matches the exact type. It takes no lock of its own, so the caller must
// hold m_Lock.
uint16_t CTavrin::CountComponents(uint32_t type) const {
  uint16_t n = 0;
  for (const auto& entry : m_Components) {
    if (entry.second->GetType() == type) ++n;
  }
  return n;
}

HRESULT CTavrin::get_NComp(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = static_cast<uint16_t>(m_Components.size());
  return S_OK;
}

// Generates the five per-kind counters, which differ only in the type they pass on. Each takes the
// lock before it tests the pointer and counts afresh, so there is no stored total to keep in step.
#define VYD_COMPONENT_COUNTER(method, type)  \
  HRESULT CTavrin::method(uint16_t* pVal) {  \
    Lock g(m_Lock);                          \
    if (!pVal) return E_POINTER;             \
    *pVal = CountComponents(type);           \
    return S_OK;                             \
  }
VYD_COMPONENT_COUNTER(get_NAComp, kTypeAudioComponent)
VYD_COMPONENT_COUNTER(get_NSComp, kTypeStreamModeComponent)
VYD_COMPONENT_COUNTER(get_NPComp, kTypePacketModeComponent)
VYD_COMPONENT_COUNTER(get_NFComp, kTypeFIDCComponent)
VYD_COMPONENT_COUNTER(get_NEComp, kTypeExternalComponent)
#undef VYD_COMPONENT_COUNTER

HRESULT CTavrin::AddComponent(uint16_t PCmpId, _TE_COMPONENT PComponentType,
                              _TU_COMPONENT PComponent) {
  Lock g(m_Lock);
  // An unknown kind is answered with S_OK and changes nothing.
  if (!KnownComponentType(PComponentType)) return S_OK;
  constexpr const char* kPresent = "There allways exists a component with this ID !";
  const _TU_COMPONENT& c = PComponent;

  // The range checks of the kind, in order.
  uint16_t stid = 0;
  HRESULT hr = CheckComponentRanges(PCmpId, PComponentType, c, &stid);
  if (FAILED(hr)) return hr;

  STI_Stream* stream = nullptr;
  // Every kind but the external one must name an existing stream; for the external kind the
  // pointer stays null and is not used below. The stream is looked up before the id is tested for
  // duplicates, so when both are wrong the caller hears about the stream.
  if (PComponentType != _TE_COMPONENT::E) {
    const auto it = m_Streams.find(stid);
    if (it == m_Streams.end()) return Fail(kNoStream);
    stream = it->second.get();
  }
  if (m_Components.count(PCmpId) != 0) return Fail(kPresent);
  // Ties the kind to the stream type: FIDC needs a FIG or FIB stream, the other stream-bound kinds
  // a sub-channel stream. A PMC stream satisfies neither test, so no component can be added to
  // one.
  if (PComponentType == _TE_COMPONENT::F) {
    if (!IsFIGorFIB(*stream)) return Fail("The stream is not a FIG-stream or FIB-stream !");
  } else if (PComponentType != _TE_COMPONENT::E) {
    if (stream->GetType() != kTypeSubChannelStream) {
      return Fail("The stream is not a channel-stream !");
    }
  }

  // All refusals are behind us here, so running out of memory is the one failure handled from now
  // on. Until the map takes it over, the new component belongs to made and is freed if the
  // insertion throws.
  try {
    std::unique_ptr<STI_Component> made;
    switch (PComponentType) {
      case _TE_COMPONENT::A:
        made = std::make_unique<STI_AudioComponent>(PCmpId, stream, c.A.SCTy, c.A.SCCA);
        break;
      case _TE_COMPONENT::S:
        made = std::make_unique<STI_StreamModeComponent>(PCmpId, stream, c.S.SCTy, c.S.ExtDSCTy,
                                                         c.S.SCCA);
        break;
      case _TE_COMPONENT::P:
        made = std::make_unique<STI_PacketModeComponent>(PCmpId, stream, c.P.SCTy, c.P.ExtDSCTy,
                                                         c.P.SCCA, c.P.SCId, c.P.PA, c.P.DG);
        break;
      case _TE_COMPONENT::F:
        made = std::make_unique<STI_FIDCComponent>(PCmpId, stream, c.F.FIDCId, c.F.SCTy,
                                                   c.F.ExtDSCTy, c.F.SCCA);
        break;
      case _TE_COMPONENT::E:
        made = std::make_unique<STI_ExternalComponent>(PCmpId, c.E.SPID, c.E.ExtCmpId);
        break;
    }
    // The id was found free above; emplace would otherwise keep the old entry and drop the new
    // component.
    m_Components.emplace(PCmpId, std::move(made));
  } catch (const std::bad_alloc&) {
    return Fail("Not enough memory to allocate a new Component-Object !");
  }
  return S_OK;
}

HRESULT CTavrin::RemoveComponent(uint16_t PCmpId) {
  Lock g(m_Lock);
  if (HRESULT hr = CheckCmpId(PCmpId); FAILED(hr)) return hr;
  const auto it = m_Components.find(PCmpId);
  if (it == m_Components.end()) return Fail(kNoComponent);
  STI_Component* component = it->second.get();
  // The services that hold it, in ascending SId.
  std::vector<STI_Element*> services = component->Referrers();
  // Sorts a local list, so the component's own referrer set is neither reordered nor walked while
  // the services let go of the component. Sorting by id makes the order of removal independent of
  // the order in which the services were linked.
  std::sort(services.begin(), services.end(),
            [](const STI_Element* a, const STI_Element* b) { return a->GetId() < b->GetId(); });
  for (STI_Element* s : services) {
    // The cast is made only after the type test; a referrer of another type gives null and is
    // refused on the next line.
    auto* service = s->GetType() == kTypeService ? static_cast<STI_Service*>(s) : nullptr;
    if (!service || !service->RemoveComponentEverywhere(component)) {
      return Fail("Cannot remove the Component from Services !");
    }
  }
  // Erasing destroys the component, so it comes last, once each service has given it up. The
  // pointer taken above is dead after this.
  m_Components.erase(it);
  return S_OK;
}

HRESULT CTavrin::ChangeComponentId(uint16_t POldCmpId, uint16_t PNewCmpId) {
  Lock g(m_Lock);
  if (HRESULT hr = CheckCmpId(POldCmpId); FAILED(hr)) return hr;
  if (HRESULT hr = CheckCmpId(PNewCmpId); FAILED(hr)) return hr;
  auto node = m_Components.find(POldCmpId);
  if (node == m_Components.end()) return Fail(kNoComponent);
  // This also refuses a change to the same id, since the component itself then occupies the new
  // one.
  if (m_Components.count(PNewCmpId) != 0) {
    return Fail("There exists always a component with this new ID !");
  }
  // Taking the node out is what allows its key to be changed. The component object stays at its
  // address, so pointers held by services and streams remain valid. Changing 5 to 12 sets both the
  // element's id and the map key to 12; the two must agree, because lookups use the key while the
  // element writes its own id.
  auto moved = m_Components.extract(node);
  moved.mapped()->SetId(PNewCmpId);
  moved.key() = PNewCmpId;
  m_Components.insert(std::move(moved));
  return S_OK;
}

HRESULT CTavrin::ChangeComponent(uint16_t PCmpId, _TE_COMPONENT PComponentType,
                                 _TU_COMPONENT PComponent) {
  // Replaces the parameters of an existing component but never its kind: the kind passed in must
  // match the one stored. Id, map entry and the services' links stay as they are. The refusals
  // come in a fixed order: ranges, missing component, missing stream, stream type, component kind.
  Lock g(m_Lock);
  if (!KnownComponentType(PComponentType)) return S_OK;
  const _TU_COMPONENT& c = PComponent;
  uint16_t stid = 0;
  HRESULT hr = CheckComponentRanges(PCmpId, PComponentType, c, &stid);
  if (FAILED(hr)) return hr;

  const auto it = m_Components.find(PCmpId);
  if (it == m_Components.end()) return Fail(kNoComponent);
  STI_Component& component = *it->second;
  const uint32_t kind = component.GetType();

  // Handled before the stream lookup, as this kind names no stream and stid 0 would be searched
  // for by mistake.
  if (PComponentType == _TE_COMPONENT::E) {
    if (kind != kTypeExternalComponent) {
      return Fail("The component is'nt a external-component !");
    }
    static_cast<STI_ExternalComponent&>(component).SetParameters(c.E.SPID, c.E.ExtCmpId);
    return S_OK;
  }

  const auto st = m_Streams.find(stid);
  if (st == m_Streams.end()) return Fail(kNoStream);
  STI_Stream* stream = st->second.get();
  // Computed once for the three kinds that need a sub-channel stream; FIDC has its own test below.
  const bool sub = stream->GetType() == kTypeSubChannelStream;
  switch (PComponentType) {
    case _TE_COMPONENT::A:
      if (!sub) return Fail("The stream is'nt a channel-stream !");
      if (kind != kTypeAudioComponent) return Fail("The component is'nt a audio-component !");
      // The stream passed may differ from the present one, so this call can also move the
      // component to another stream. The cast relies on the kind test just above, as it does in
      // the other cases.
      static_cast<STI_AudioComponent&>(component).SetParameters(stream, c.A.SCTy, c.A.SCCA);
      break;
    case _TE_COMPONENT::S:
      if (!sub) return Fail("The stream is not a channel-stream !");
      if (kind != kTypeStreamModeComponent) {
        return Fail("The component is'nt a stream-mode-component !");
      }
      static_cast<STI_StreamModeComponent&>(component).SetParameters(stream, c.S.SCTy,
                                                                     c.S.ExtDSCTy, c.S.SCCA);
      break;
    case _TE_COMPONENT::P:
      if (!sub) return Fail("The stream is not a channel-stream !");
      if (kind != kTypePacketModeComponent) {
        return Fail("The component is'nt a packet-mode-component !");
      }
      static_cast<STI_PacketModeComponent&>(component).SetParameters(
          stream, c.P.SCTy, c.P.ExtDSCTy, c.P.SCCA, c.P.SCId, c.P.PA, c.P.DG);
      break;
    case _TE_COMPONENT::F:
      if (!IsFIGorFIB(*stream)) return Fail("The stream is not a FIG-stream or FIB-stream !");
      if (kind != kTypeFIDCComponent) return Fail("The component is'nt a FIDC-component !");
      static_cast<STI_FIDCComponent&>(component).SetParameters(stream, c.F.FIDCId, c.F.SCTy,
                                                               c.F.ExtDSCTy, c.F.SCCA);
      break;
    // Not reached, since the external kind has returned above; it keeps the switch complete over
    // the enumerators.
    case _TE_COMPONENT::E:
      break;
  }
  return S_OK;
}

HRESULT CTavrin::GetComponent(uint16_t PCmpId, _TE_COMPONENT* PComponentType,
                              _TU_COMPONENT* PComponent) {
  Lock g(m_Lock);
  // The pointers are tested before the id, so a null pointer gives E_POINTER even when the id is
  // out of range as well.
  if (!PComponentType || !PComponent) return E_POINTER;
  if (HRESULT hr = CheckCmpId(PCmpId); FAILED(hr)) return hr;
  const auto it = m_Components.find(PCmpId);
  if (it == m_Components.end()) return Fail(kNoComponent);
  const STI_Component& component = *it->second;
  switch (component.GetType()) {
    case kTypeAudioComponent: {
      // Each case fills a zeroed local record and copies it out whole, together with the matching
      // kind. On a refusal neither output is written.
      _TS_A_COMPONENT r{};
      static_cast<const STI_AudioComponent&>(component).GetParameters(&r.STID, &r.SCTy, &r.SCCA);
      // Asked of the component separately because GetParameters does not deliver it. AddComponent
      // does not pass on the SubChId of the caller's record, so the value read here need not be
      // the one given there.
      r.SubChId = component.GetSubChId();
      *PComponentType = _TE_COMPONENT::A;
      PComponent->A = r;
      return S_OK;
    }
    case kTypeStreamModeComponent: {
      _TS_S_COMPONENT r{};
      static_cast<const STI_StreamModeComponent&>(component).GetParameters(&r.STID, &r.SCTy,
                                                                           &r.ExtDSCTy, &r.SCCA);
      r.SubChId = component.GetSubChId();
      *PComponentType = _TE_COMPONENT::S;
      PComponent->S = r;
      return S_OK;
    }
    case kTypePacketModeComponent: {
      _TS_P_COMPONENT r{};
      static_cast<const STI_PacketModeComponent&>(component).GetParameters(
          &r.STID, &r.SCTy, &r.ExtDSCTy, &r.SCCA, &r.SCId, &r.PA, &r.DG);
      r.SubChId = component.GetSubChId();
      *PComponentType = _TE_COMPONENT::P;
      PComponent->P = r;
      return S_OK;
    }
    case kTypeFIDCComponent: {
      // No SubChId is filled in here: the component sits in a FIG or FIB stream, not in a
      // sub-channel.
      _TS_F_COMPONENT r{};
      static_cast<const STI_FIDCComponent&>(component).GetParameters(&r.STID, &r.FIDCId, &r.SCTy,
                                                                     &r.ExtDSCTy, &r.SCCA);
      *PComponentType = _TE_COMPONENT::F;
      PComponent->F = r;
      return S_OK;
    }
    case kTypeExternalComponent: {
      _TS_E_COMPONENT r{};
      static_cast<const STI_ExternalComponent&>(component).GetParameters(&r.SPID, &r.ExtCmpId);
      *PComponentType = _TE_COMPONENT::E;
      PComponent->E = r;
      return S_OK;
    }
    default:
      return Fail("The component is'nt a component !");
  }
}

// --- id lists ---------------------------------------------------------------------------

HRESULT CTavrin::ComponentList(IdVariant* PIds, uint16_t* PNumber, uint32_t type,
                               ComponentField field) {
  // The lock is taken here for all the list methods below and held until the ids are written out,
  // so the list is one consistent state.
  Lock g(m_Lock);
  std::vector<uint32_t> ids;
  for (const auto& [id, component] : m_Components) {
    // kTypeComponent acts as the wildcard that lets every kind through; any other value must match
    // exactly.
    if (type != kTypeComponent && component->GetType() != type) continue;
    // Whatever the field, the order is that of ascending CmpId. If component 3 has FIDCId 9 and
    // component 7 has FIDCId 2, the list reads 9, 2. Equal values are not merged.
    switch (field) {
      case ComponentField::CmpId:
        ids.push_back(id);
        break;
      case ComponentField::FIDCId:
        // The cast is valid only because the type filter let through nothing but FIDC components.
        // A caller asking for this field must pass that type, and likewise the packet-mode type
        // for SCId.
        ids.push_back(static_cast<const STI_FIDCComponent&>(*component).GetFIDCId());
        break;
      case ComponentField::SCId:
        ids.push_back(static_cast<const STI_PacketModeComponent&>(*component).GetSCId());
        break;
    }
  }
  return WriteIds<int32_t>(PIds, PNumber, ids.size(), ids);
}

// The order matches the one in which ReplaceCmpIds hands out new ids, so a list can be read,
// edited in place and given back.
HRESULT CTavrin::GetCmpIds(IdVariant* PIds, uint16_t* PNumber) {
  return ComponentList(PIds, PNumber, kTypeComponent, ComponentField::CmpId);
}
HRESULT CTavrin::GetFIDCIds(IdVariant* PIds, uint16_t* PNumber) {
  return ComponentList(PIds, PNumber, kTypeFIDCComponent, ComponentField::FIDCId);
}
HRESULT CTavrin::GetSCIds(IdVariant* PIds, uint16_t* PNumber) {
  return ComponentList(PIds, PNumber, kTypePacketModeComponent, ComponentField::SCId);
}
HRESULT CTavrin::GetAIds(IdVariant* PIds, uint16_t* PNumber) {
  return ComponentList(PIds, PNumber, kTypeAudioComponent, ComponentField::CmpId);
}
HRESULT CTavrin::GetPIds(IdVariant* PIds, uint16_t* PNumber) {
  return ComponentList(PIds, PNumber, kTypePacketModeComponent, ComponentField::CmpId);
}
HRESULT CTavrin::GetSIds(IdVariant* PIds, uint16_t* PNumber) {
  return ComponentList(PIds, PNumber, kTypeStreamModeComponent, ComponentField::CmpId);
}
HRESULT CTavrin::GetEIds(IdVariant* PIds, uint16_t* PNumber) {
  return ComponentList(PIds, PNumber, kTypeExternalComponent, ComponentField::CmpId);
}
HRESULT CTavrin::GetFIds(IdVariant* PIds, uint16_t* PNumber) {
  return ComponentList(PIds, PNumber, kTypeFIDCComponent, ComponentField::CmpId);
}

// --- id replacement -----------------------------------------------------------------------

HRESULT CTavrin::ReplaceCmpIds(const IdVariant& PIds, uint16_t PNumber) {
  Lock g(m_Lock);
  const auto ids = ReadIds(PIds, PNumber);
  if (!ids) return Fail(kNotUnique);
  // A longer list is accepted; the surplus ids are neither checked nor used.
  if (ids->size() < m_Components.size()) return Fail(kNotEnoughIds);
  std::set<uint16_t> given;
  // First pass: only checks, so a refused id leaves the configuration as it was.
  for (size_t k = 0; k < m_Components.size(); ++k) {
    // Only the low 16 bits count. 0x10005 becomes 5 and therefore clashes with a plain 5 elsewhere
    // in the list.
    const auto id = static_cast<uint16_t>((*ids)[k] & 0xFFFFu);
    if (HRESULT hr = CheckCmpId(id); FAILED(hr)) return hr;
    if (!given.insert(id).second) return Fail(kNotUnique);
  }
  // Second pass: builds a new map, because new ids may equal old ones that are still taken.
  // Components 1, 2 and 5 with the list 7, 1, 2 become 7, 1 and 2; renumbering in place could
  // collide along the way. Only the owning pointers move, so links to the components hold.
  decltype(m_Components) renumbered;
  size_t k = 0;
  for (auto& [old, component] : m_Components) {
    const auto id = static_cast<uint16_t>((*ids)[k++] & 0xFFFFu);
    component->SetId(id);
    renumbered.emplace(id, std::move(component));
  }
  // Until here the old map still has its keys but only emptied pointers; after the swap those go
  // away with the local map.
  m_Components.swap(renumbered);
  return S_OK;
}

namespace {

// Gives the components of one kind, in ascending CmpId, the ids of the list in turn; each
// id is checked (its low 16 bits) before it is set.
template <typename Kind, typename Components, typename Check, typename Set>
HRESULT ReplaceIdsOfKind(Components& components, uint32_t kind, const std::vector<uint32_t>& ids,
                         Check check, Set set) {
  // k counts the components of this kind, not all of them. With component 1 audio, 2 and 4 FIDC,
  // and the list 10, 20, component 2 gets 10 and component 4 gets 20. If there are none of the
  // kind, even an empty list succeeds.
  size_t k = 0;
  for (auto& [id, component] : components) {
    // This test is also what makes the cast to Kind below valid.
    if (component->GetType() != kind) continue;
    if (k >= ids.size()) return Fail(kNotEnoughIds);
    const uint32_t value = ids[k++] & 0xFFFFu;
    if (HRESULT hr = check(value); FAILED(hr)) return hr;
    set(static_cast<Kind&>(*component), value);
  }
  return S_OK;
}

}  // namespace

HRESULT CTavrin::ReplaceFIDCIds(const IdVariant& PIds, uint16_t PNumber) {
  Lock g(m_Lock);
  const auto ids = ReadIds(PIds, PNumber);
  if (!ids) return Fail(kNotUnique);
  // The check limits the value to 63, so the narrowing to eight bits loses nothing. The FIDCId is
  // not the map key, so the map needs no rebuilding, unlike in ReplaceCmpIds.
  return ReplaceIdsOfKind<STI_FIDCComponent>(
      m_Components, kTypeFIDCComponent, *ids, CheckFIDCId,
      [](STI_FIDCComponent& c, uint32_t v) { c.SetFIDCId(static_cast<uint8_t>(v)); });
}

HRESULT CTavrin::ReplaceSCIds(const IdVariant& PIds, uint16_t PNumber) {
  Lock g(m_Lock);
  const auto ids = ReadIds(PIds, PNumber);
  if (!ids) return Fail(kNotUnique);
  // Works on the packet-mode components in the order GetSCIds lists them; values up to 0xFFF fit
  // the 16-bit setter.
  return ReplaceIdsOfKind<STI_PacketModeComponent>(
      m_Components, kTypePacketModeComponent, *ids, CheckSCId,
      [](STI_PacketModeComponent& c, uint32_t v) { c.SetSCId(static_cast<uint16_t>(v)); });
}

}  // namespace vyd::mci
