/*
 * Builds the ensemble model's two lists as a pair, so that a failed allocation never leaves one
 * new list beside an old one.
 */
#include "figencoding/model/EnsembleData.h"

#include <new>

#include "figencoding/model/MessageHolder.h"

namespace vyd::figencoding {

int CEnsembleData::Reset() {
  std::unique_ptr<CServiceList> services;
  std::unique_ptr<CRegionList> regions;
  try {
    services = std::make_unique<CServiceList>();
    regions = std::make_unique<CRegionList>();
  } catch (const std::bad_alloc&) {
    ShowNotEnoughMemory();
    return 1;
  }
  // These moves destroy the former lists; pointers taken from the getters before end here.
  m_pServiceList = std::move(services);
  m_pRegionList = std::move(regions);
  return 0;
}

}  // namespace vyd::figencoding
