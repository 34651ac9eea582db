#pragma once
// The choices of the stream wizard's coding-mode and rate pages, without windows: the
// coding modes of an MPEG or a DAB+ encoder, the sampling frequencies per kind and mode,
// and the rate lists by encoder kind, sampling, coding mode and the encoder's reserved
// 64 kbit/s slots. Rates are in kbit/s; stream records keep bytes per 24 ms frame
// (kbit/s x 3).
#include <string>
#include <vector>

namespace vyd::mainprogram {

struct ValueEntry {
  std::string text;
  int value = 0;
  bool operator==(const ValueEntry&) const = default;
};

// The coding-mode list in the order it is offered: MPEG "mono (L+R)/2" 2, "mono L" 6,
// "mono R" 7, "dual channel" 4, "stereo" 3, "joint stereo" 5; DAB+ 8 to 16.
std::vector<ValueEntry> CodingModeEntries(bool dabPlus);
// The sampling list: MPEG "48 kHz" 0, "24 kHz (LSF)" 1; DAB+ with an SBR mode (11, 12,
// 13, 15, 16) "24 kHz" 0, "16 kHz" 1; DAB+ otherwise "48 kHz" 0, "32 kHz" 1.
std::vector<ValueEntry> SamplingEntries(bool dabPlus, int codingMode);

struct RateRequest {
  bool dabPlus = false;
  bool fromStiInput = false;  // an audio stream taken from the STI input
  int sampling = 0;           // 0 or 1 as in SamplingEntries
  int codingMode = 3;
  int reservedSlots = 0;      // the encoder's reserved slots
  int half = 0;               // half of them, rounded down
  bool virtualStream = false; // every step is included
};
struct RateList {
  std::vector<ValueEntry> entries;  // value in kbit/s; "not selected" carries 0
  int defaultRate = 0;
};
// The rate list of the request, before the granted maximum is applied.
RateList BuildRateList(const RateRequest& request);
// Removes the entries above the maximum (kbit/s).
void LimitRateList(RateList& list, int maximum);
// The entry's text: the rate right-aligned in three places and " kBit/s" (one blank more
// with the wide form).
std::string RateText(int kbps, bool wide = false);

// Bytes per 24 ms frame and kbit/s.
inline int RateFromBytes(int bytesPerFrame) { return bytesPerFrame / 24 * 8; }
inline int BytesFromRate(int kbps) { return kbps * 3; }

}  // namespace vyd::mainprogram
