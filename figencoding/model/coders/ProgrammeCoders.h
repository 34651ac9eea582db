#pragma once
// The coders of FIG 0/16 programme number and FIG 0/17 programme type, one FIG each
// (figencoding/model/coders/FigCoder.h).
#include <string>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr const char* kSpecialCodeHourText =
    "New Programme Number: this special code (using Date = 0)is not allowed (only Hour = 0) !";
inline constexpr const char* kSpecialCodeMinutesText =
    "New Programme Number: this special code (using Date = 0)is not allowed (only Minutes = 0,1,2) !";
inline constexpr const char* kInvalidIntCodeText = "Invalid value for Internat. Code!";
inline constexpr const char* kInvalidCoarseCodeText = "Invalid value for Coarse Code!";

// FIG 0/16, dialog 148 "Programme Number (0/16)".
struct CProgrammeNumberValues {
  CFigItem* m_pItem = nullptr;
  bool m_bOtherEnsemble = false;    // check box 1356
  std::string m_strCountryLine;     // selected line of combo 1007 (empty: none)
  std::string m_strServiceRef;      // edit 1075
  std::string m_strDate, m_strHour, m_strMinutes;           // edits 1064, 1066, 1067
  int m_nContinuationSel = 0;       // combo 1072
  int m_nUpdateSel = 0;             // combo 1073
  std::string m_strNewCountryLine;  // selected line of combo 1009
  std::string m_strNewServiceRef;   // edit 1076
  std::string m_strNewDate, m_strNewHour, m_strNewMinutes;  // edits 1069, 1070, 1071
  // read back
  std::string m_strServiceId, m_strCountryId;
  bool m_bContinuation = false, m_bUpdate = false;
  std::string m_strNewServiceId, m_strNewCountryId;
  int m_nSpecialCode = 3;           // 0 to 2 for a New PNum of date 0 and hour 0, else 3
};

// FIG 0/17, dialog 146 "Programme Type (0/17)".
struct CProgrammeTypeValues {
  CFigItem* m_pItem = nullptr;
  bool m_bOtherEnsemble = false;    // check box 1357
  std::string m_strCountryCombo;    // text of combo 1061
  std::string m_strServiceRef;      // edit 1062
  int m_nStaticDynamicSel = 0;      // combo 1057 (S/D)
  int m_nPrimarySecondarySel = 0;   // combo 1058 (P/S)
  bool m_bLanguage = false;         // check box 1060 "Specify Language"
  bool m_bCoarseCode = false;       // check box 1153 "Specify Coarse Code"
  bool m_bFineCode1 = false;        // check box 1411
  bool m_bFineCode2 = false;        // check box 1412
  std::string m_strLanguage;        // edit 1065
  std::string m_strIntCodeLine;     // selected line of combo 1006 (empty: none)
  std::string m_strCoarseCode;      // text of combo 1316
  std::string m_strFineCode1;       // text of combo 1415
  std::string m_strFineCode2;       // text of combo 1416
  // read back
  std::string m_strServiceId;
  int m_nFineCodes = 0;
  bool m_bEuropean = false;
  int m_nIntCode = 0, m_nCoarse = 0, m_nFine1 = 0, m_nFine2 = 0;
};

class CProgrammeNumberCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CProgrammeNumberValues& values);
  int Decode(CFigItem* item, CProgrammeNumberValues& values);
};

class CProgrammeTypeCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CProgrammeTypeValues& values);
  int Decode(CFigItem* item, CProgrammeTypeValues& values);
};

}  // namespace vyd::figencoding
