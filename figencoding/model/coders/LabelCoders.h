#pragma once
// The coders of the label FIGs 1/0 to 1/6 (figencoding/model/coders/FigCoder.h): 16
// characters as 32 hex digits and the 16-bit character flag field of the short label,
// behind the identifier of the ensemble, service, region or component.
#include <cstdint>
#include <string>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr const char* kServiceLabelExistsText = " a service label exists already";
inline constexpr const char* kCountryNotSelectedText = "Country Id not selected!";

// FIG 1/0, dialog 155 "Nelo: Ensemble Label [1/0]".
struct CEnsembleLabelValues {
  CFigItem* m_pItem = nullptr;
  bool m_bOtherEnsemble = false;   // check box 1113 (m_nOtherEnsembleCheck)
  std::string m_strCountryCombo;   // text of combo 1114: the first character is the country id
  std::string m_strEnsembleRef;    // edit 1115
  std::string m_strLabelHex;       // the label control's 32 hex digits
  uint32_t m_nSelectedChars = 0;   // the label control's short-label mask
  // read back
  std::string m_strEnsembleId;
  long m_nCharFlags = 0;
};

// FIG 1/1, dialog 171 "Nelo: Programme Service Label [1/1]".
struct CServiceLabelValues {
  CFigItem* m_pItem = nullptr;
  bool m_bOtherEnsemble = false;   // check box 1269
  std::string m_strCountryCombo;   // text of combo 1272
  std::string m_strServiceRef;     // edit 1273
  std::string m_strLabelHex;
  uint32_t m_nSelectedChars = 0;
  // read back and kept
  std::string m_strServiceId;
  std::string m_szLabel;
  long m_nCharFlags = 0;
};

// FIG 1/2, dialog 184 "Nelo: Programme Type Downloading (1/2)".
struct CPtyDownloadValues {
  CFigItem* m_pItem = nullptr;
  bool m_bEccPresent = false;      // check box 1446 "ECC and Country Id present"
  int m_nCodeKindSel = 0;          // combo 1316: line 1 = fine code
  std::string m_strCoarseCode;     // combo 1441: its first two characters, decimal
  std::string m_strFineCode;       // edit 1001
  std::string m_strLanguageCode;   // edit 1233
  std::string m_strLabelHex;
  uint32_t m_nSelectedChars = 0;
  std::string m_strEccCombo;       // text of combo 1448
  std::string m_strCountryLine;    // selected line of combo 1450
  bool m_bCountrySelected = false;
  // read back
  bool m_bFineCode = false;
  int m_nCode = 0;
  int m_nLanguage = 0;
  long m_nCharFlags = 0;
  int m_nEcc = 0;
  int m_nCountryId = 0;
  bool m_bEuropean = true;         // left alone by the decoder
};

// FIG 1/3, dialog 163 "Nelo: Region Label [1/3]".
struct CRegionLabelValues {
  CFigItem* m_pItem = nullptr;
  std::string m_strLowerPart;      // edit 1157
  std::string m_strLabelHex;
  uint32_t m_nSelectedChars = 0;
  // read back
  std::string m_strRegionId;
  std::string m_szLabel;
  long m_nCharFlags = 0;
};

// FIG 1/4, dialog 173 "Nelo: Service Component Label [1/4]"; FIG 1/6 adds the X-PAD type.
struct CComponentLabelValues {
  CFigItem* m_pItem = nullptr;
  bool m_bDataService = false;     // check box 1307 (32-bit SId)
  bool m_bOtherEnsemble = false;   // check box 1355
  std::string m_strSCIdSEdit;      // edit 1312
  std::string m_strEccCombo;       // text of combo 1306
  std::string m_strCountryCombo;   // text of combo 1272
  std::string m_strServiceRef;     // edit 1273
  std::string m_strLabelHex;
  uint32_t m_nSelectedChars = 0;
  // read back
  std::string m_strSCIdS;
  std::string m_strServiceId;
  std::string m_szLabel;
  long m_nCharFlags = 0;
};

struct CXpadLabelValues : CComponentLabelValues {
  int m_nXpadTypeSelection = -1;   // item data of the selected line of combo 1464, -1 none
  int m_nXpadAppType = 0;
};

// FIG 1/5, dialog 172 "Nelo: Data Service Label [1/5]".
struct CDataServiceLabelValues {
  CFigItem* m_pItem = nullptr;
  bool m_bOtherEnsemble = false;   // check box 1269
  std::string m_strEccCombo;       // text of combo 1306
  std::string m_strCountryCombo;   // text of combo 1272
  std::string m_strServiceRef;     // edit 1273
  std::string m_strLabelHex;
  uint32_t m_nSelectedChars = 0;
  // read back
  std::string m_strServiceId;
  std::string m_szLabel;
  long m_nCharFlags = 0;
};

class CEnsembleLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CEnsembleLabelValues& values);
  int Decode(CFigItem* item, CEnsembleLabelValues& values);
};

// What FIG 1/1 and FIG 1/5 share once their service id is read: the service id of a stored
// label stays, the label and its flags, and the storing. A new label of the own ensemble
// for a service whose label the list holds already is refused with the message the
// service id change gets ("For Service Id ... a service label exists already"): the
// operator edits that label instead.
class CServiceLabelCoderBase : public CFigCoder {
 public:
  explicit CServiceLabelCoderBase(INeloCodingContext* context) : CFigCoder(context) {}

 protected:
  struct Form {
    int extension;  // 1 or 5
    int key;        // 101 or 105
    int kind;       // 0 for a 16-bit service id, 1 for a 32-bit one
  };
  // The FIG of the service id text (4 or 8 hex digits) and the values' label into the
  // service library: the stored item, or null after a refusal (its message shown).
  template <class Values>
  CFigItem* EncodeLabel(Values& values, const Form& form, const std::string& sidText, CFigList*& list);
};

class CServiceLabelCoder : public CServiceLabelCoderBase {
 public:
  using CServiceLabelCoderBase::CServiceLabelCoderBase;
  CFigList* Encode(CServiceLabelValues& values);
  int Decode(CFigItem* item, CServiceLabelValues& values);
};

class CPtyDownloadCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CPtyDownloadValues& values);
  int Decode(CFigItem* item, CPtyDownloadValues& values);
};

class CRegionLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CRegionLabelValues& values);
  int Decode(CFigItem* item, CRegionLabelValues& values);
  // The stored FIG 1/3 of the lower part in the list, or null.
  static CFigItem* FindRegionLabelItem(const CFigList* list, int lowerPart);
};

class CComponentLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CComponentLabelValues& values);
  int Decode(CFigItem* item, CComponentLabelValues& values);

 protected:
  // The FIG 1/4 or 1/6 text (appType -1: none); false after a refusal.
  bool Build(CComponentLabelValues& values, int key, int appType, std::string& fig);
  CFigList* Store(CComponentLabelValues& values, int key, const std::string& fig);
  int DecodeAs(CFigItem* item, CComponentLabelValues& values, bool xpad, int* appType);
};

class CXpadLabelCoder : public CComponentLabelCoder {
 public:
  using CComponentLabelCoder::CComponentLabelCoder;
  CFigList* Encode(CXpadLabelValues& values);
  int Decode(CFigItem* item, CXpadLabelValues& values);
};

class CDataServiceLabelCoder : public CServiceLabelCoderBase {
 public:
  using CServiceLabelCoderBase::CServiceLabelCoderBase;
  CFigList* Encode(CDataServiceLabelValues& values);
  int Decode(CFigItem* item, CDataServiceLabelValues& values);
};

}  // namespace vyd::figencoding
