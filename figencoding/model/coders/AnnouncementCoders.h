#pragma once
// The coders of FIG 0/18 announcement support (a record of up to 45 FIGs) and FIG 0/19
// announcement switching (one FIG, possibly conditional) (figencoding/model/coders/
// FigCoder.h).
#include <string>
#include <vector>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr const char* kMaxClusterIdsText = "Max. %d Cluster Ids are allowed !";
inline constexpr const char* kAnnouncementDuplicateText =
    "There is already a FIG List with the same key parameter (Service Id).\nChange the Service Id or Cancel the Dialog.";
inline constexpr const char* kNoAnnouncementTypeText = "You have to specify a Announcement Type!";
inline constexpr const char* kOneAnnouncementTypeText =
    "You can't specify more than one Announcement Type for external trigger!";
inline constexpr int kMaxClusterIds = 1024;
inline constexpr int kMaxAnnouncementFigs = 45;

// FIG 0/18, dialog 135 "Announcement Support (0/18)".
struct CAnnouncementSupportValues {
  CFigItem* m_pItem = nullptr;
  std::string m_strCountryCombo;         // text of combo 1018
  std::string m_strServiceRef;           // edit 1235
  std::string m_strAsuFlags;             // edit 1015
  std::vector<std::string> m_szClusterIds;  // list box 1016, two hex digits each
  // read back
  std::string m_strServiceId;
  int m_nClusterCount = 0;
  bool m_bContinuation = false;
};

// FIG 0/19, dialog 140 "Announcement Switching (0/19)".
struct CAnnouncementSwitchingValues {
  CFigItem* m_pItem = nullptr;
  std::string m_strAswFlags;             // edit 1015
  std::string m_strClusterLine;          // the text of the selected line of combo 1316
  int m_nNewFlagSel = 0;                 // combo 1029
  bool m_bRegionPresent = false;         // check box 1033
  std::string m_strSubChId;              // text of combo 1028
  std::string m_strRegionId;             // edit 1260
  bool m_bTriggerAllowed = false;        // the dialog edits a conditional FIG
  bool m_bExternalTrigger = false;       // check box 1370
  std::string m_strCondition;            // edit 1371
  // read back
  std::string m_strClusterId;
  bool m_bNewFlag = false;
};

class CAnnouncementSupportCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CAnnouncementSupportValues& values);
  // 1 when the item is not the first FIG of a record or a FIG does not read.
  int Decode(CFigItem* item, CAnnouncementSupportValues& values);
};

class CAnnouncementSwitchingCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CAnnouncementSwitchingValues& values);
  int Decode(CFigItem* item, CAnnouncementSwitchingValues& values);
};

}  // namespace vyd::figencoding
