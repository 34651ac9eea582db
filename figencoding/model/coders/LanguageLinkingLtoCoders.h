#pragma once
// The coders of FIG 0/5 service component language, FIG 0/6 service linking and FIG 0/9
// country, LTO and international table, one FIG each (figencoding/model/coders/
// FigCoder.h), with the check and coding of an LTO text.
#include <string>
#include <string_view>
#include <vector>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr const char* kNoIdsText = "There are no Ids !";
inline constexpr const char* kIdLimitText = " Depending on ILS and PD only %d Id's are allowed";
// An id of the list that P/D and ILS do not give room for (the id, its hex digits).
inline constexpr const char* kIdWidthText = "Id '%s' does not fit P/D and ILS (%d hex digits) !";
inline constexpr const char* kLtoIllegalText = "LTO contains illegal Character!";
inline constexpr const char* kLtoRangeText = "LTO is not in Range!";
inline constexpr const char* kLtoRasterText = "LTO is not in 0.5 Raster!";
inline constexpr const char* kOnlyOneFig09Text = "Only one FIG Item 0/09 is allowed!";
// Programme and data services mixed where the FIG carries one kind (FIG 0/6 ids, FIG 0/9
// sub-fields).
inline constexpr const char* kProgrammeOrDataServicesText = "Warning:Either Programm or Data Services are allowed!";
// A FIG 0/9 sub-field that is none of either kind (its text).
inline constexpr const char* kSubfieldMalformedText = "Subfield '%s' is no sub-field of 1 to 3 services !";

// The kind of a FIG 0/9 sub-field text: 0 for programme services (2 x n + 2 bytes), 1 for
// data services (4 x n + 1 bytes), with n, 1 to 3, in its first two bits; -1 for a text
// that is neither (the two sizes never meet).
int SubfieldKind(std::string_view text);

// FIG 0/5, dialog 167.
struct CComponentLanguageValues {
  CFigItem* m_pItem = nullptr;
  bool m_bPacketMode = false;      // radio button 1457 "Packet Mode"
  bool m_bFidc = false;            // radio button 1256 "FIDC Component"
  std::string m_strIdCombo;        // text of combo 1096: SCId (hex) or SubChId / FIDCId (decimal)
  std::string m_strLanguageCode;   // edit 1268
  // read back
  int m_nKind = 1;                 // 1 stream mode, 2 packet mode, 3 FIDC
  int m_nId = 0;
};

// FIG 0/6, dialog 150.
struct CServiceLinkingValues {
  CFigItem* m_pItem = nullptr;
  bool m_bContinuation = false;    // check box 1202
  bool m_bOtherEnsemble = false;   // check box 1203
  bool m_bDataServices = false;    // check box 1204 (P/D)
  bool m_bIdListPresent = false;   // check box 1088
  int m_nLaSel = 0;                // combo 1085 "Linkage Actuator"
  int m_nShSel = 0;                // combo 1086 "Soft/ Hard Link"
  int m_nIlsSel = 0;               // combo 1087 "Int. Linkage Set Indicator"
  int m_nIdLqSel = 0;              // combo 1213 "Identifier List Qualifier"
  bool m_bShorthandCheck = false;  // check box 1215
  std::string m_strLsn;            // text of combo 1018
  std::vector<std::string> m_idLines;  // list box 1096
  // derived from the controls by the coder, and read back
  bool m_bLa = false, m_bSh = false, m_bIls = false, m_bShd = false;
  int m_nIdLq = 0;
  int m_nIds = 0;
  std::vector<std::string> m_decodedIds;
};

// FIG 0/9, dialog 169.
struct CCountryLtoValues {
  CFigItem* m_pItem = nullptr;
  bool m_bDataServices = false;    // check box 1276 (P/D)
  bool m_bExtended = false;        // check box 1279 "Extented Field present"
  int m_nLtoUniqueSel = 0;         // combo 1278
  int m_nIntTableSel = 0;          // combo 1284
  std::string m_strLto;            // edit 1281
  std::string m_strEccCombo;       // text of combo 1287
  std::vector<std::string> m_subfieldLines;  // list box 1307
  // read back
  bool m_bNewFig = true;
  bool m_bContinuation = false;    // check box 1277
  int m_nLtoUnique = 0;
  std::string m_strLtoCode;        // the 6-bit code as hex
  std::string m_strEcc;
  int m_nIntTableId = 1;
  std::vector<std::string> m_subfields;
};

class CComponentLanguageCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CComponentLanguageValues& values);
  int Decode(CFigItem* item, CComponentLanguageValues& values);
};

class CServiceLinkingCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CServiceLinkingValues& values);
  int Decode(CFigItem* item, CServiceLinkingValues& values);
};

class CCountryLtoCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CCountryLtoValues& values);
  int Decode(CFigItem* item, CCountryLtoValues& values);
  // The 6-bit LTO code of a text of hours (-12 to +12 in half hours) as "%02x"; an empty
  // text after showing the reason.
  static std::string EncodeLto(std::string_view text);
};

}  // namespace vyd::figencoding
