#pragma once
// The coders of the extended label FIGs that the operator edits: FIG 2/0 (ensemble), 2/3
// (region) and 2/6 (X-PAD user application) (figencoding/model/coders/FigCoder.h). An
// extended label of up to eight segments is coded as one FIG per segment, and every FIG
// carries the whole label's coding byte (bit 7 UCS-2, bits 6-4 segment count - 1) and its
// own segment's 16-bit character flag field:
//
//   2/0  header (0x40 | 6 + n), toggle/segment/OE/extension 0, EId (2), coding, flags (2), bytes
//   2/3  header (0x40 | 5 + n), toggle/segment/extension 3, region lower part, coding, flags, bytes
//   2/6  header (0x40 | 8 + n, or 10 + n for a 32-bit SId), toggle/segment/extension 6,
//        P/D (7) and SCIdS (3-0), SId (2 or 4), X-PAD application type (4-0), coding, flags, bytes
//
// The FIGs of one label are found again by their identity and segment index
// (FindSegmentItem). Encode checks every field first; only when all pass are the stored
// FIGs of the label (the m_nStoredSegments segments of the stored identity) withdrawn
// through the document and the new ones added, so a refused OK keeps the stored label.
// Decode reads the label back from the record of m_pItem and the records of the same
// identity beside it in its list; a missing segment stays empty with flag field 0.
#include <string>

#include "figencoding/model/ExtLabel.h"
#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

inline constexpr int kExtEnsembleLabelKey = 200;
inline constexpr int kExtRegionLabelKey = 203;
inline constexpr int kExtXpadLabelKey = 206;

// FIG 2/0, dialog 194 "Nelo: Extended Ensemble Label [2/0]".
struct CExtEnsembleLabelValues {
  CFigItem* m_pItem = nullptr;
  CExtLabel m_label{kExtLabelCapacity};
  // the stored label: its EId text, OE flag and segment count
  std::string m_strEnsembleId;
  int m_bOtherEnsemble = 0;
  int m_nStoredSegments = 0;
  // the controls: the country combo's text (the first character is the country id), the
  // reference edit 1472, the check of 1473
  std::string m_strCountryCombo;
  std::string m_strEnsembleRef;
  int m_nOtherEnsembleCheck = 0;
};

// FIG 2/3, dialog 195 "Nelo: Extended Region Label [2/3]".
struct CExtRegionLabelValues {
  CFigItem* m_pItem = nullptr;
  CExtLabel m_label{kExtLabelCapacity};
  // the stored label: region id lower part (0 to 63) and segment count
  int m_nRegionId = 0;
  int m_nStoredSegments = 0;
  // the lower-part edit 1475
  std::string m_strRegionLower;
};

// FIG 2/6, dialog 196 "Nelo: Extended X-PAD User Application Label [2/6]".
struct CExtXpadLabelValues {
  CFigItem* m_pItem = nullptr;
  CExtLabel m_label{kExtLabelCapacity};
  // the stored label: width (1 = 32-bit SId), SCIdS "%01x", SId "%04x" / "%08x", the
  // reference (its last 3 or 5 digits), application type and segment count
  int m_bDataService = 0;
  std::string m_strSCIdS;
  std::string m_strServiceId;
  std::string m_strServiceRef;
  int m_nXpadAppType = 0;
  int m_nStoredSegments = 0;
  int m_bOtherEnsemble = 0;
  // the controls: check 1307, SCIdS edit 1312, the ECC combo's text, the country combo's
  // text, the item data of the selected application type (-1 none); the reference is
  // m_strServiceRef, exchanged with edit 1273
  int m_bDataServiceCheck = 0;
  std::string m_strSCIdSEdit;
  std::string m_strEccCombo;
  std::string m_strCountryCombo;
  int m_nXpadTypeSelection = -1;
};

class CExtEnsembleLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  // The FIG 2/0 list, or null after a refusal ("EId: Country Id", "EId: Ensemble
  // Reference"). On success the values name the new records as the stored label.
  CFigList* Encode(CExtEnsembleLabelValues& values);
  // 0; 1 without an item.
  int Decode(CFigItem* item, CExtEnsembleLabelValues& values);
  // The first item of the list with a text, the EId text in bytes 2-3 (compared as text)
  // and the segment index; null when none.
  static CFigItem* FindSegmentItem(const CFigList* list, const std::string& ensembleId, int segment);
};

class CExtRegionLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  // The FIG 2/3 list, or null after a refusal ("Region Id").
  CFigList* Encode(CExtRegionLabelValues& values);
  int Decode(CFigItem* item, CExtRegionLabelValues& values);
  // The first item of the list with a text, the segment index and byte 2 read as the
  // region id lower part.
  static CFigItem* FindSegmentItem(const CFigList* list, int regionLower, int segment);
};

class CExtXpadLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  // The FIG 2/6 list, or null after a refusal ("SCIdS", "Extent.Country Code", "Country
  // Id", "Service Reference").
  CFigList* Encode(CExtXpadLabelValues& values);
  // 0; the item's key becomes the SId (kind 1 for a 32-bit SId).
  int Decode(CFigItem* item, CExtXpadLabelValues& values);
  static CFigItem* FindSegmentItem(const CFigList* list, int dataService, int scids, unsigned long sid, int appType,
                                   int segment);
};

// The FIG 2 coding byte of a label: bit 7 UCS-2, bits 6-4 segment count - 1.
int ExtLabelCodingByte(const CExtLabel& label);

}  // namespace vyd::figencoding
