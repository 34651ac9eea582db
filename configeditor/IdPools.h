#pragma once
// Loading the editor model's free-id pools from the profile (the info view's attach):
// for SubChId, SCId, FIDCId, PSId and DSId, when the profile allows ids of the kind
// (IProviderIDLimits::*_ID_Possible not 0), the usable number of ids is asked of
// IProviderProfile::Get_Ids for the profile type ("SUB", "SC", "FIDC", "PS", "DS") and
// the returned ids become the pool. Id lists of the configuration object as plain
// vectors.
#include <cstdint>
#include <functional>
#include <vector>

#include "configeditor/VYD_GUIDoc.h"

namespace vyd::configeditor {

// Called after each kind is loaded, with its pool name (the info view empties its lists
// there).
void LoadFreeIdPools(CVYD_GUIDoc& doc, const std::function<void(const char* pool)>& afterKind = {});

// The ids an id-list method of the configuration object returns, low 32 bits; empty
// when the call fails.
using IdListCall = std::function<platform::HRESULT(mci::IdVariant*, uint16_t*)>;
std::vector<uint32_t> IdList(const IdListCall& call);

// The profile's limits, 0 when the call fails.
struct IdLimits {
  int32_t subUsable = 0, subPossible = 0, scPossible = 0, fidcPossible = 0, psPossible = 0, dsPossible = 0,
          scsPossible = 0;
};
IdLimits ReadIdLimits(profiles::IProviderIDLimits* limits);

// The low mask of Get_FIGBLCK for the FIG type, 0 when the call fails.
uint32_t FigBlockLow(profiles::IProviderProfile* profile, uint16_t figType);

}  // namespace vyd::configeditor
