#pragma once
// The coders of FIG 0/11 region definition (one FIG) and FIG 0/13 user application
// information (a record of 1 to 10 FIGs) (figencoding/model/coders/FigCoder.h).
#include <string>
#include <vector>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr const char* kRegionZeroText = "Region Id=0 is reserved !!";
inline constexpr const char* kTiiListTooLongText = "TII List to long for a FIB !!";
inline constexpr const char* kTiiListEmptyText = "TII List is empty !!";
inline constexpr const char* kAppListEmptyText = "Application list is empty!";
inline constexpr const char* kMaxAppsText = "Max. %d Applications are allowed in one list!";
inline constexpr const char* kMaxFigItemsText = "Max. %d FIG items are allowed in one list!";
inline constexpr const char* kUserAppDuplicateText =
    "There is already a FIG List with the same key parameters (Service Id and SCIdS).\nChange Service Id and SCIdS or "
    "Cancel the Dialog.";
inline constexpr int kMaxUserApplications = 64;
inline constexpr int kMaxUserAppFigs = 10;

// FIG 0/11, dialog 161.
struct CRegionDefinitionValues {
  CFigItem* m_pItem = nullptr;
  bool m_bContinuation = false;     // check box 1150
  int m_nAreaType = 0;              // combo 1205 index (GATy): 0 transmitter groups
  int m_nGeFlag = 0;                // combo 1316 index
  std::string m_strRegionUpper;     // edit 1151
  std::string m_strRegionLower;     // edit 1152
  std::vector<std::string> m_tiiLines;  // list box 1157, hex text per transmitter group
  std::string m_strLatCoarse;       // edit 1168
  std::string m_strLongCoarse;      // edit 1171
  std::string m_strLatExtent;       // edit 1169
  std::string m_strLongExtent;      // edit 1170
  // read back
  bool m_bNewFig = true;
  std::string m_strTiiList;         // the groups without the count byte
};

// FIG 0/13, dialog 181.
struct CUserApplicationValues {
  CFigItem* m_pItem = nullptr;
  bool m_bDataService = false;      // check box 1307
  std::string m_strEccCombo;        // text of combo 1392
  std::string m_strCountryCombo;    // text of combo 1384
  std::string m_strServiceRef;      // edit 1386
  std::string m_strComponentLine;   // selected line of combo 1398 ("%04lx/%01x" label), empty: none
  std::vector<std::string> m_apps;  // the applications: type (11 bits), length (5 bits), data, as hex
  // read back
  int m_nApps = 0;
  std::string m_strServiceId;
  std::string m_strSCIdS;
};

class CRegionDefinitionCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CRegionDefinitionValues& values);
  int Decode(CFigItem* item, CRegionDefinitionValues& values);
};

class CUserApplicationCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CUserApplicationValues& values);
  // 1 when the item is not the first FIG of a record.
  int Decode(CFigItem* item, CUserApplicationValues& values);
};

}  // namespace vyd::figencoding
