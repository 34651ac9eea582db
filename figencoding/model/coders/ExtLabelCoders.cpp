/*
 * Reads one stored segment of an extended service, data service or component label from its hex
 * text into a value record. Each Decode takes the service identifier, makes it the item's key and
 * tells DecodeSegment at which byte the identifier ends, because that position differs between the
 * layouts. Without an item the result is 1 and only m_pItem is written.
 */
#include "figencoding/model/coders/ExtLabelCoders.h"

#include "figencoding/model/coders/CoderText.h"

namespace vyd::figencoding {

using coding::Bits;

namespace {

// The segment part behind the identifier, from the byte `at` on.
void DecodeSegment(const std::string& fig, int at, CExtServiceLabelValues& v) {
  v.m_nSegmentIndex = static_cast<int>(Bits(fig, 1, 6, 3));
  v.m_bOtherEnsemble = static_cast<int>(Bits(fig, 1, 3, 1));
  v.m_bUcs2 = Bits(fig, at, 7, 1) == 1;
  v.m_nSegmentCount = static_cast<int>(Bits(fig, at, 6, 3)) + 1;
  v.m_nCharFlags = static_cast<int>(Bits(fig, at + 1, 7, 16));
  // The coding byte and two flag bytes come before the characters: with at = 4 they start at byte
  // 7, digit 14. The size test keeps substr from throwing on a FIG cut short.
  const size_t first = static_cast<size_t>(at + 3) * 2;
  v.m_strSegmentHex = first < fig.size() ? fig.substr(first, 32) : std::string();
}

}  // namespace

int CExtServiceLabelCoder::Decode(CFigItem* item, CExtServiceLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  v.m_strServiceId = HexDigits(fig, 4, 4);
  v.m_strServiceRef = v.m_strServiceId.size() == 4 ? v.m_strServiceId.substr(1) : std::string();
  item->SetKey(v.m_strServiceId.c_str(), 0);
  DecodeSegment(fig, 4, v);
  return 0;
}

int CExtDataServiceLabelCoder::Decode(CFigItem* item, CExtDataServiceLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  v.m_strServiceId = HexDigits(fig, 4, 8);
  // The reference drops the first three of eight digits, so "e0d12345" gives "12345"; a shortened
  // SId gives an empty reference.
  v.m_strServiceRef = v.m_strServiceId.size() == 8 ? v.m_strServiceId.substr(3) : std::string();
  item->SetKey(v.m_strServiceId.c_str(), 1);
  DecodeSegment(fig, 6, v);
  return 0;
}

int CExtComponentLabelCoder::Decode(CFigItem* item, CExtComponentLabelValues& v) {
  v.m_pItem = item;
  if (!item) return 1;
  const std::string fig = item->Text();
  v.m_bDataService = fig.size() > 4 && fig[4] == '8' ? 1 : 0;
  v.m_strSCIdS = Format("%01x", coding::DigitValue(fig.size() > 5 ? fig[5] : '0'));
  const size_t digits = v.m_bDataService ? 8 : 4;
  v.m_strServiceId = HexDigits(fig, 6, digits);
  v.m_strServiceRef = v.m_strServiceId.size() == digits ? v.m_strServiceId.substr(v.m_bDataService ? 3 : 1) : std::string();
  item->SetKey(v.m_strServiceId.c_str(), v.m_bDataService);
  // The P/D and SCIdS byte shifts the identifier by one, so the coding byte is byte 5 after a
  // 16-bit SId and byte 7 after a 32-bit one.
  DecodeSegment(fig, 3 + static_cast<int>(digits / 2), v);
  return 0;
}

}  // namespace vyd::figencoding
