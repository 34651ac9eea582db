/*
 * Turns the id counts and id lists of the profile and the configuration object into plain values
 * for the editor. The pool loader reads a kind's possible count, then its usable count, then asks
 * the profile for that many ids and hands them to the document's model. The other functions keep
 * no state and give an empty or zero result when there is nothing to ask.
 */
#include "configeditor/IdPools.h"

namespace vyd::configeditor {

using platform::FAILED;
using platform::SUCCEEDED;

void LoadFreeIdPools(CVYD_GUIDoc& doc, const std::function<void(const char*)>& afterKind) {
  struct Kind {
    platform::HRESULT (profiles::IProviderIDLimits::*possible)(int32_t*);
    platform::HRESULT (profiles::IProviderIDLimits::*usable)(int32_t*);
    const char* type;
    const char* pool;
  };
  const Kind kinds[] = {
      {&profiles::IProviderIDLimits::get_SUB_ID_Possible, &profiles::IProviderIDLimits::get_SUB_ID_Usable, "SUB",
       "SubChId"},
      {&profiles::IProviderIDLimits::get_SC_ID_Possible, &profiles::IProviderIDLimits::get_SC_ID_Usable, "SC", "SCId"},
      {&profiles::IProviderIDLimits::get_FIDC_ID_Possible, &profiles::IProviderIDLimits::get_FIDC_ID_Usable, "FIDC",
       "FIDCId"},
      {&profiles::IProviderIDLimits::get_PS_ID_Possible, &profiles::IProviderIDLimits::get_PS_ID_Usable, "PS", "PSId"},
      {&profiles::IProviderIDLimits::get_DS_ID_Possible, &profiles::IProviderIDLimits::get_DS_ID_Usable, "DS", "DSId"},
  };
  for (const Kind& k : kinds) {
    int32_t possible = 0;
    // A kind that fails this test keeps the pool it had, since SetFreeIds is not reached.
    if (doc.m_pIdLimits && SUCCEEDED((doc.m_pIdLimits.get()->*k.possible)(&possible)) && possible != 0) {
      // The result of this getter is not tested; the start value 0 means that no ids are asked for
      // if it writes nothing.
      int32_t usable = 0;
      (doc.m_pIdLimits.get()->*k.usable)(&usable);
      // A negative count becomes 0 here, as the plain cast would turn -1 into 4294967295.
      uint32_t count = usable > 0 ? static_cast<uint32_t>(usable) : 0;
      component::VariantArray ids;
      if (doc.m_pProfile && count > 0 && SUCCEEDED(doc.m_pProfile->Get_Ids(k.type, &count, &ids))) {
        std::vector<int32_t> list;
        // Get_Ids may change count, so the copy ends at the smaller of count and the array size:
        // count 5 with 3 elements gives 3 ids.
        for (size_t i = 0; i < count && i < ids.Elements().size(); ++i) list.push_back(ids.Elements()[i]);
        doc.m_Model.SetFreeIds(k.pool, list, list.size());
      }
    }
    // Runs for a skipped or failed kind too, so the caller hears of all five pools.
    if (afterKind) afterKind(k.pool);
  }
}

std::vector<uint32_t> IdList(const IdListCall& call) {
  mci::IdVariant ids;
  // Goes in as the largest 16-bit count; the loops below also stop at the list's own size.
  uint16_t n = 0xFFFF;
  std::vector<uint32_t> out;
  if (FAILED(call(&ids, &n))) return out;
  // Signed ids keep their bit pattern, so -1 comes out as 0xFFFFFFFF.
  if (auto* s = std::get_if<std::vector<int32_t>>(&ids))
    for (size_t i = 0; i < n && i < s->size(); ++i) out.push_back(static_cast<uint32_t>((*s)[i]));
  if (auto* u = std::get_if<std::vector<uint32_t>>(&ids))
    for (size_t i = 0; i < n && i < u->size(); ++i) out.push_back((*u)[i]);
  return out;
}

IdLimits ReadIdLimits(profiles::IProviderIDLimits* l) {
  IdLimits r;
  if (!l) return r;
  l->get_SUB_ID_Usable(&r.subUsable);
  l->get_SUB_ID_Possible(&r.subPossible);
  l->get_SC_ID_Possible(&r.scPossible);
  l->get_FIDC_ID_Possible(&r.fidcPossible);
  l->get_PS_ID_Possible(&r.psPossible);
  l->get_DS_ID_Possible(&r.dsPossible);
  l->get_SCS_ID_Possible(&r.scsPossible);
  return r;
}

uint32_t FigBlockLow(profiles::IProviderProfile* profile, uint16_t figType) {
  uint32_t high = 0, low = 0;
  if (!profile || FAILED(profile->Get_FIGBLCK(figType, &high, &low))) return 0;
  return low;
}

}  // namespace vyd::configeditor
