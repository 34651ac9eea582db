#pragma once
// The document's small model of the ensemble as the FIG dialogs need it: the services of
// the current configuration (CServiceList) and the regions that the library's FIGs define
// or name (CRegionList). Nothing of it is stored; the document rebuilds it from the
// configuration at each import and the FIG coding dispatcher keeps the regions in step
// with the library.
#include <memory>

#include "figencoding/model/RegionList.h"
#include "figencoding/model/ServiceList.h"

namespace vyd::figencoding {

class CEnsembleData {
 public:
  CEnsembleData() { Reset(); }
  ~CEnsembleData() = default;
  CEnsembleData(const CEnsembleData&) = delete;
  CEnsembleData& operator=(const CEnsembleData&) = delete;

  // Replaces both lists with empty ones; 0. On a memory shortage "Not enough memory to
  // proceed !" and 1, the lists staying as they were.
  int Reset();

  CServiceList* GetServiceList() const { return m_pServiceList.get(); }
  CRegionList* GetRegionList() const { return m_pRegionList.get(); }

 private:
  std::unique_ptr<CServiceList> m_pServiceList;
  std::unique_ptr<CRegionList> m_pRegionList;
};

}  // namespace vyd::figencoding
