#pragma once
// The coders of FIG 0/10 date and time and FIG 0/20 service component trigger, one FIG
// each (figencoding/model/coders/FigCoder.h).
#include <string>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

// The category tables hold no list for FIG 0/10: a coded FIG 0/10 is not stored, and the
// operator is told so the first time.
inline constexpr const char* kDateTimeNotStoredText =
    "FIG 0/10 (Date and Time) has no list in the FIG library: the coded FIG is not stored.";
inline constexpr const char* kInvalidScIdText = "Invalid value for SCId!";
inline constexpr const char* kInvalidSubChIdText = "Invalid value for SubChId!";
inline constexpr const char* kInvalidFidcIdText = "Invalid value for FIDCId!";
inline constexpr const char* kInvalidPacketAddressText = "Invalid value for Packet Address!";
inline constexpr const char* kSelectCaIdText = "Select value for CAId!";
inline constexpr const char* kInvalidSugText = "Invalid value for Service User Group!";

// FIG 0/10, dialog 157 "Nelo: Date and Time (0/10)".
struct CDateTimeValues {
  CFigItem* m_pItem = nullptr;
  int m_nUtcSel = 0;                 // combo 1142 "UTC Flag": not the first line gives the long form
  int m_nLsiSel = 0;                 // combo 1140 "Leap Second Ind."
  int m_nConfSel = 0;                // combo 1141 "Confidence Ind."
  std::string m_strMjd;              // edit 1072
  std::string m_strHour;             // edit 1146
  std::string m_strMinutes;          // edit 1147
  std::string m_strSeconds;          // edit 1065
  std::string m_strMilliSeconds;     // edit 1067
};

// FIG 0/20, dialog 183 "Service Component Trigger (0/20)".
struct CComponentTriggerValues {
  CFigItem* m_pItem = nullptr;
  bool m_bLongForm = false;          // check box 1417
  int m_nPacketFlagSel = 0;          // combo 1420: line 1 sets the packet flag
  int m_nMscFicSel = 0;              // combo 1316: line 1 is FIC
  // what the selected line of combo 1006 names ("SCId=", "SubCh=", "FIDCId=", "PA="), -1: nothing
  int m_nLineScId = -1, m_nLineSubChId = -1, m_nLineFidcId = -1, m_nLinePacketAddress = -1;
  std::string m_strScTy;             // edit 1001 (SCTy, or DSCTy in the long form)
  bool m_bTimePresent = false;       // check box 1421
  int m_nLfnInterpretationSel = 0;   // combo 1007
  bool m_bSugPresent = false;        // check box 1431
  std::string m_strLfn;              // edit 1233
  bool m_bTimeEffective = false;     // check box 1422
  std::string m_strHours;            // edit 1002
  std::string m_strMinutes;          // edit 1426
  std::string m_strCaLine;           // selected line of combo 1428
  bool m_bCaSelected = false;
  std::string m_strScca;             // edit 1430
  std::string m_strSugLine;          // selected line of combo 1433
  // read back
  bool m_bLongPacket = false, m_bFic = false, m_bEndOfService = false, m_bSugValid = false;
  int m_nScId = -1, m_nSubChId = -1, m_nPacketAddress = -1, m_nCaId = 0;
  unsigned long m_nSug = 0;
};

class CDateTimeCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  // The FIG 0/10 text of the values; false after a refusal (its message shown).
  bool BuildFig(CDateTimeValues& values, std::string& fig);
  // Codes and checks the FIG and stores nothing (null).
  CFigList* Encode(CDateTimeValues& values);
  // Reads a stored FIG 0/10 back into the values (MJD "%06lu", hour and minutes "%02lu",
  // seconds "%02lu" and milliseconds "%03lu" of the long form, the three selections); 1
  // without an item.
  int Decode(CFigItem* item, CDateTimeValues& values);
};

class CComponentTriggerCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CComponentTriggerValues& values);
  int Decode(CFigItem* item, CComponentTriggerValues& values);
};

}  // namespace vyd::figencoding
