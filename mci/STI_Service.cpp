/*
 * Maintains a service's map from SCIdS to component, the matching entries in the components'
 * referrer sets and the CAId that depends on them. One component may stand under several SCIdS but
 * is registered as a link only once, so removals change the map first and then leave the referrer
 * set if no entry is left. ApplyCARule runs after removals and before values are reported, which
 * is why the reading methods GetNComp and GetParameters are not const. GetDescription finally
 * copies the map into arrays for the parser's builder.
 */
#include "mci/STI_Service.h"

#include <vector>

#include "settings/VYDInitiation.h"

namespace vyd::mci {

STI_Service::~STI_Service() {
  // A component under two SCIdS is visited twice; the second RemoveReferrer finds nothing and
  // changes nothing.
  for (const auto& [scids, component] : m_Components) component->RemoveReferrer(this);
}

bool STI_Service::Holds(const STI_Component* component) const {
  for (const auto& entry : m_Components) {
    if (entry.second == component) return true;
  }
  return false;
}

// Call it only after the map has been changed: an entry still present would make Holds true and
// keep the service registered.
void STI_Service::Release(STI_Component* component) {
  if (component && !Holds(component)) component->RemoveReferrer(this);
}

void STI_Service::ApplyCARule() {
  bool anySCCA = false;
  for (const auto& entry : m_Components) {
    if (entry.second->HasSCCA()) {
      anySCCA = true;
      break;
    }
  }
  if (!anySCCA) {
    m_CAId = 0;
  } else if (m_CAId == 0) {
    m_CAId = 1;
  }
}

uint8_t STI_Service::NextSCIdS() const {
  if (m_Components.empty()) return 0;
  // One above the end of the run of consecutive values that starts at the smallest.
  auto it = m_Components.begin();
  // SCIdS 0, 1, 2 and 5 give 3; 3 and 4 give 5, although 0 to 2 are free. The result is never a
  // key in use.
  unsigned last = it->first;
  for (++it; it != m_Components.end() && it->first == last + 1; ++it) last = it->first;
  return static_cast<uint8_t>(last + 1);
}

bool STI_Service::AddComponent(uint8_t SCIdS, STI_Component* component) {
  if (!component) return false;
  // kAssignSCIdS itself never becomes a key, so a full service also refuses a request to choose
  // one.
  if (IsFull() && m_Components.count(SCIdS) == 0) return false;
  if (SCIdS == kAssignSCIdS) {
    // Never one that the block cannot carry.
    const unsigned chosen = NextSCIdS();
    if (chosen > kMaxSCIdS) return false;
    SCIdS = static_cast<uint8_t>(chosen);
  }
  // A new key starts with a null pointer, which Release ignores. The entry is overwritten before
  // Release so that Holds sees the new state.
  STI_Component*& entry = m_Components[SCIdS];
  STI_Component* replaced = entry;
  entry = component;
  if (replaced != component) Release(replaced);
  component->AddReferrer(this);
  // Only raises CAId. If a replacement took away the last component with conditional access, the
  // next ApplyCARule sets it to 0.
  if (component->HasSCCA() && m_CAId == 0) m_CAId = 1;
  return true;
}

bool STI_Service::RemoveComponent(uint8_t SCIdS) {
  const auto it = m_Components.find(SCIdS);
  if (it == m_Components.end()) return false;
  STI_Component* component = it->second;
  m_Components.erase(it);
  Release(component);
  ApplyCARule();
  return true;
}

bool STI_Service::RemoveComponentEverywhere(STI_Component* component) {
  bool found = false;
  for (auto it = m_Components.begin(); it != m_Components.end();) {
    if (it->second == component) {
      it = m_Components.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  if (!found) return false;
  // No entry can be left after the loop, so the Holds test of Release is not needed.
  component->RemoveReferrer(this);
  ApplyCARule();
  return true;
}

void STI_Service::DropLinkTo(STI_Element* target) {
  // The target is being destroyed: compare addresses only, call nothing of it but the
  // referrer set of its root.
  bool found = false;
  for (auto it = m_Components.begin(); it != m_Components.end();) {
    if (static_cast<STI_Element*>(it->second) == target) {
      it = m_Components.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  target->RemoveReferrer(this);
  // Runs after the erasure because ApplyCARule calls the virtual HasSCCA on each remaining entry,
  // which must not reach the dying target.
  if (found) ApplyCARule();
}

uint16_t STI_Service::GetNComp() {
  ApplyCARule();
  return static_cast<uint16_t>(m_Components.size());
}

bool STI_Service::SetParameters(uint8_t Local, uint8_t CAId) {
  m_Local = Local;
  m_CAId = CAId;
  // Corrects the value just stored: 0 becomes 1 if a component has conditional access, and 5
  // becomes 0 if none has.
  ApplyCARule();
  return true;
}

bool STI_Service::GetParameters(uint8_t* Local, uint8_t* CAId, uint8_t* NComp, uint8_t* SCIdS,
                                uint16_t* CmpId, size_t capacity) {
  ApplyCARule();
  if (Local) *Local = m_Local;
  if (CAId) *CAId = m_CAId;
  size_t i = 0;
  for (const auto& [scids, component] : m_Components) {
    if (i >= capacity) break;
    if (SCIdS) SCIdS[i] = scids;
    if (CmpId) CmpId[i] = static_cast<uint16_t>(component->GetId());
    ++i;
  }
  // Reports the entries visited, not the map's size: five components with a capacity of 3 give 3,
  // even if both arrays are null.
  if (NComp) *NComp = static_cast<uint8_t>(i);
  return true;
}

std::string STI_Service::GetDescription(sti::IQuenlorConfig& parser) {
  ApplyCARule();
  if (m_Components.empty()) return {};
  std::vector<uint8_t> scids;
  std::vector<int16_t> cmpIds;
  scids.reserve(m_Components.size());
  cmpIds.reserve(m_Components.size());
  for (const auto& [id, component] : m_Components) {
    scids.push_back(id);
    cmpIds.push_back(static_cast<int16_t>(component->GetId()));
  }
  // The primary audio component of a programme service goes without an SCIdS unless
  // every component is to have one.
  if (VYD_DefineSCIdSForEveryComponent == 0 && !m_Data && m_Components.size() == 1 &&
      scids[0] == 0 && m_Components.begin()->second->GetType() == kTypeAudioComponent) {
    // Changes only the local copy passed to the builder; the key in the map stays 0.
    scids[0] = 0xFF;
  }
  const auto ncomp = static_cast<uint8_t>(m_Components.size());
  std::string m;
  const HRESULT hr =
      m_Data ? parser.Create_DService_DEF(GetId(), m_Local, m_CAId, ncomp, scids, cmpIds, &m)
             : parser.Create_PService_DEF(static_cast<uint16_t>(GetId()), m_Local, m_CAId, ncomp,
                                          scids, cmpIds, &m);
  return BuilderText(hr, std::move(m));
}

}  // namespace vyd::mci
