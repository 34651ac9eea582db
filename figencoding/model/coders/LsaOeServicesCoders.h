#pragma once
// The coders of FIG 0/23 local service area (one FIG) and FIG 0/24 OE services (a record
// of as many FIGs as the ensemble ids need) (figencoding/model/coders/FigCoder.h).
#include <string>
#include <vector>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr const char* kEIdListEmptyText = "EId list is empty!";
inline constexpr const char* kKeyParameterDuplicateText =
    "There is already a FIG List with the same keyparameter (Service Id).\nChange the Service Id or Cancel the Dialog.";
inline constexpr int kMaxOeServiceFigs = 20;

// FIG 0/23, dialog 168.
struct CLocalServiceAreaValues {
  CFigItem* m_pItem = nullptr;
  bool m_bContinuation = false;    // check box 1254
  bool m_bOtherEnsemble = false;   // check box 1256
  bool m_bDataService = false;     // check box 1255
  std::string m_strEccCombo;       // text of combo 1263
  std::string m_strCountryCombo;   // text of combo 1265
  std::string m_strServiceRef;     // edit 1267
  std::string m_strRegionUpper;    // edit 1152
  std::string m_strRegionLower;    // edit 1156
  // read back
  std::string m_strServiceId;
  std::string m_strRegionId;       // "%02x/%02x"
};

// FIG 0/24, dialog 158.
struct COeServicesValues {
  CFigItem* m_pItem = nullptr;
  bool m_bDataService = false;     // check box 1048
  std::string m_strEccCombo;       // text of combo 1160
  std::string m_strCountryCombo;   // text of combo 1007
  std::string m_strServiceRef;     // edit 1153
  std::string m_strCaLine;         // selected line of combo 1006
  std::vector<std::string> m_eidLines;  // list box 1161: country id first, ensemble reference last 3
  // read back
  bool m_bContinuation = false;
  bool m_bLongSId = false;
  std::string m_strServiceId;
  std::string m_strCaId;
  std::vector<std::string> m_strEIds;
  int m_nEIdCount = 0;
};

class CLocalServiceAreaCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CLocalServiceAreaValues& values);
  int Decode(CFigItem* item, CLocalServiceAreaValues& values);
};

class COeServicesCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(COeServicesValues& values);
  // 1 when the item is not the first FIG of a record.
  int Decode(CFigItem* item, COeServicesValues& values);
};

}  // namespace vyd::figencoding
