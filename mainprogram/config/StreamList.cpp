/*
 * Finds streams by id with a linear search that stops at the first match, and uses it to merge
 * change records into the list; the pointers given out are lost once the vector reallocates.
 */
#include "mainprogram/config/StreamData.h"

namespace vyd::mainprogram {

bool CStreamList::ApplyStreamChanges(const CStreamData& change) {
  const uint16_t mask = change.GetChangeFlags();
  // With bit 0 set the list still holds the old id: a change from 5 to 9 must be looked up as 5.
  const uint32_t key = (mask & kChangeStreamId) ? change.GetOldId() : change.GetId();
  CStreamData* stream = FindById(key);
  if (!stream) return false;
  if (mask & kChangeStreamId) stream->SetId(change.GetId());
  if (mask & kChangeName) stream->SetName(change.GetName());
  if (mask & kChangeRate) stream->SetRate(change.GetRate());
  if (mask & kChangeBpsMax) stream->SetBPSmax(change.GetBPSmax());
  if (mask & kChangeBpsAve) stream->SetBPSave(change.GetBPSave());
  stream->SetChangeFlags(0);
  return true;
}

CStreamData* CStreamList::FindById(uint32_t id) {
  for (CStreamData& s : *this)
    if (s.GetId() == id) return &s;
  return nullptr;
}

const CStreamData* CStreamList::FindById(uint32_t id) const {
  for (const CStreamData& s : *this)
    if (s.GetId() == id) return &s;
  return nullptr;
}

void CStreamList::ClearChangeFlags() {
  for (CStreamData& s : *this) s.SetChangeFlags(0);
}

}  // namespace vyd::mainprogram
