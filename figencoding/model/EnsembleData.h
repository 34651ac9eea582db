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

class CFigItem;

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

  // Keeps the region list and the item's key in step with the library: mode 0 registers
  // an item that entered it, mode 1 withdraws one that leaves it (any other mode does
  // nothing). The item is decoded by its type's coder into a plain record. 1 for a null
  // item, an item in no list, or a key without a routine; else 0.
  int FigCodingDispatch(CFigItem* item, int mode);
  // FigCodingDispatch(item, 1); 0.
  int RecodeFigItem(CFigItem* item);

 private:
  std::unique_ptr<CServiceList> m_pServiceList;
  std::unique_ptr<CRegionList> m_pRegionList;
};

}  // namespace vyd::figencoding
