#pragma once
// The coders of FIG 0/21 frequency information (a record of as many FIGs as the list
// needs) and FIG 0/22 transmitter identification information (one FIG)
// (figencoding/model/coders/FigCoder.h).
#include <string>
#include <vector>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr const char* kWrongRmText = "Wrong value for R&M!";
inline constexpr const char* kFmAmNoteText =
    "Note the requirement for deselected 'Other Ensemble':\nThe specified FM/AM service has to be also given as primary "
    "\nservice component in the current DAB ensemble.\nContinue coding?";
inline constexpr const char* kFrequencyDuplicateText =
    "There is already a FIG List with the same key parameters.\nChange the key parameters or Cancel the dialog.";
inline constexpr const char* kSubfieldListEmptyText = "Subfield List (left side) is empty";
inline constexpr int kMaxFrequencyFigs = 50;

// FIG 0/21, dialog 160.
struct CFrequencyInfoValues {
  CFigItem* m_pItem = nullptr;
  // The FI list as the dialog builds it: Id field (4 digits), R&M (1 digit), the
  // continuity flag in bit 3 of the next digit (bits 2-0 0), then the elements.
  std::string m_strFiList;
  bool m_bOtherEnsemble = false;   // check box 1174
  std::string m_strRegionUpper;    // edit 1177
  std::string m_strRegionLower;    // edit 1178
};

// FIG 0/22, dialog 162.
struct CTransmitterIdValues {
  CFigItem* m_pItem = nullptr;
  bool m_bContinuation = false;    // check box 1245
  bool m_bSubIdentifier = false;   // check box 1206 (M/S)
  std::string m_strMainId;         // edit 1208, decimal
  std::string m_strLatCoarse, m_strLongCoarse;  // edits 1225, 1228
  std::string m_strLatFine, m_strLongFine;      // edits 1230, 1231
  std::vector<std::string> m_subfieldLines;     // list box 1233, one sub-field as hex each
  // read back
  bool m_bNewFig = true;
  std::string m_strSubfields;      // the sub-fields from hex digit 8 on
};

class CFrequencyInfoCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CFrequencyInfoValues& values);
  // 1 when the item is not the first FIG of a record or its text is empty.
  int Decode(CFigItem* item, CFrequencyInfoValues& values);
};

class CTransmitterIdCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  CFigList* Encode(CTransmitterIdValues& values);
  int Decode(CFigItem* item, CTransmitterIdValues& values);
};

}  // namespace vyd::figencoding
