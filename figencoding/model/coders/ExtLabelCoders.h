#pragma once
// The window-less decoders of the extended label FIGs 2/1 (programme service), 2/4
// (service component) and 2/5 (data service): one FIG holds one segment of an extended
// label (figencoding/model/coders/FigCoder.h). Byte 1: toggle (7), segment index (6-4), OE
// (3), extension; behind the identifier a byte with the coding (7, 1 = UCS-2) and the
// segment count - 1 (6-4), the 16-bit character flag field and at most 16 bytes of
// characters. The dialogs of these FIGs only show; nothing is coded from them.
#include <string>

#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {

struct CExtServiceLabelValues {
  CFigItem* m_pItem = nullptr;
  int m_bOtherEnsemble = 0;
  int m_nCharFlags = 0;
  std::string m_strServiceId;
  std::string m_strServiceRef;
  int m_nSegmentIndex = 0;
  int m_nSegmentCount = 0;
  bool m_bUcs2 = false;
  std::string m_strSegmentHex;
};

struct CExtDataServiceLabelValues : CExtServiceLabelValues {};

struct CExtComponentLabelValues : CExtServiceLabelValues {
  int m_bDataService = 0;
  std::string m_strSCIdS;
};

class CExtServiceLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  // 0; the item's key becomes the SId (kind 0).
  int Decode(CFigItem* item, CExtServiceLabelValues& values);
};

class CExtDataServiceLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  // 0; the item's key becomes the 32-bit SId (kind 1).
  int Decode(CFigItem* item, CExtDataServiceLabelValues& values);
};

class CExtComponentLabelCoder : public CFigCoder {
 public:
  using CFigCoder::CFigCoder;
  // 0; the item's key becomes the SId (kind 1 for a data service).
  int Decode(CFigItem* item, CExtComponentLabelValues& values);
};

}  // namespace vyd::figencoding
