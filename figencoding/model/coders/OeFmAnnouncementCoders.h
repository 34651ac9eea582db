#pragma once
// The coders of the announcements that concern other ensembles and FM services: FIG 0/25
// OE announcement support and FIG 0/26 OE announcement switching (one FIG each), FIG 0/27
// FM announcement support (a record) and FIG 0/28 FM announcement switching (one FIG,
// possibly conditional) (figencoding/model/coders/FigCoder.h).
#include <string>
#include <vector>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr const char* kNoEIdsText = "There are no EIds !";
inline constexpr const char* kMaxEIdsText = "Max. 11 EIds are allowed !";
inline constexpr const char* kPiListEmptyText = "PI-List is empty!";
inline constexpr int kMaxOeAnnouncementEIds = 11;
inline constexpr int kMaxFmAnnouncementFigs = 20;
// The cluster ids FIG 0/26 carries, for both ensembles.
inline constexpr int kMinOeClusterId = 0x01;
inline constexpr int kMaxOeClusterId = 0xFE;

// FIG 0/25, dialog 143.
struct COeAnnouncementSupportValues {
  CFigItem* m_pItem = nullptr;
  bool m_bContinuation = false;     // check box 1037
  std::string m_strCountryCombo;    // text of combo 1038
  std::string m_strServiceRef;      // edit 1039
  std::string m_strAsuFlags;        // edit 1045
  std::vector<std::string> m_szEIds;  // the EId table (list box 1041)
  int m_nEIdCount = 0;
  // read back
  std::string m_strServiceId;
  std::string m_strCountryId;
};

// FIG 0/26, dialog 144.
struct COeAnnouncementSwitchingValues {
  CFigItem* m_pItem = nullptr;
  std::string m_strClusterId;       // text of combo 1458: its first 2 characters
  std::string m_strAswFlags;        // edit 1049
  int m_nNewFlagSel = 0;            // combo 1047
  bool m_bRegionPresent = false;    // check box 1053
  std::string m_strRegionId;        // edit 1265
  std::string m_strOeCountryCombo;  // text of combo 1051
  std::string m_strEnsembleRef;     // edit 1052
  std::string m_strOeClusterId;     // text of combo 1459: its first 2 characters
  std::string m_strOeRegionId;      // edit 1054
  // read back
  bool m_bNewFlag = false;
  long m_nEId = 0;
};

// FIG 0/27, dialog 165.
struct CFmAnnouncementSupportValues {
  CFigItem* m_pItem = nullptr;
  std::string m_strCountryCombo;    // text of combo 1233
  std::string m_strServiceRef;      // edit 1235
  std::vector<std::string> m_piLines;  // list box 1221, four hex digits each
  // read back
  bool m_bContinuation = false;
  std::string m_strServiceId;
  std::vector<std::string> m_strPiCodes;
  int m_nPiCount = 0;
};

// FIG 0/28, dialog 166.
struct CFmAnnouncementSwitchingValues {
  CFigItem* m_pItem = nullptr;
  std::string m_strClusterId;       // text of combo 1316: its first 2 characters
  bool m_bNewFlag = false;          // check box 1241
  std::string m_strRegionLower;     // edit 1244
  std::string m_strPiCountryCombo;  // text of combo 1253
  std::string m_strPiCoverCombo;    // text of combo 1248
  std::string m_strProgrammeRef;    // edit 1250
  bool m_bTriggerAllowed = false;   // conditional mode
  bool m_bExternalTrigger = false;  // check box 1374
  std::string m_strCondition;       // edit 1376
  // read back
  std::string m_strPiCode;
};

class COeAnnouncementSupportCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(COeAnnouncementSupportValues& values);
  int Decode(CFigItem* item, COeAnnouncementSupportValues& values);
};

class COeAnnouncementSwitchingCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(COeAnnouncementSwitchingValues& values);
  int Decode(CFigItem* item, COeAnnouncementSwitchingValues& values);
};

class CFmAnnouncementSupportCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CFmAnnouncementSupportValues& values);
  // 1 when the item is not the first FIG of a record.
  int Decode(CFigItem* item, CFmAnnouncementSupportValues& values);
};

class CFmAnnouncementSwitchingCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CFmAnnouncementSwitchingValues& values);
  int Decode(CFigItem* item, CFmAnnouncementSwitchingValues& values);
};

}  // namespace vyd::figencoding
