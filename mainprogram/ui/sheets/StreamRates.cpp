/*
 * Builds the choice lists for an audio stream as pairs of text and value, without keeping any
 * state. BuildRateList picks a set of steps from the request, FromSteps turns the permitted steps
 * into entries and a default, and LimitRateList then cuts the entries to a maximum. Callers find
 * entries again by value, so a text may change but a value may not.
 */
#include "mainprogram/ui/sheets/StreamRates.h"

#include <algorithm>

#include "common/Format.h"

namespace vyd::mainprogram {
namespace {

bool IsSbrMode(int mode) { return mode == 11 || mode == 12 || mode == 13 || mode == 15 || mode == 16; }

// Builds a list from steps: each step has its rates, its condition and the default it
// gives when it is included.
struct Step {
  std::vector<int> rates;
  bool condition;
  int defaultRate;  // 0: the step keeps the default before it
};

// Both ends are included when they lie a multiple of 8 apart: Range(8, 64) gives the eight rates
// 8, 16 ... 64.
std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int v = from; v <= to; v += 8) r.push_back(v);
  return r;
}

// Included steps add up, and the last one with a default wins. With four slots in the MPEG list
// for STI input the rates run up to 256 and the default is 192, because the 224/256 step carries
// 0.
RateList FromSteps(const std::vector<Step>& steps, bool all, bool wideUpTo96 = false) {
  RateList list;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    // The first step goes in whatever its condition says, so even zero slots give a list.
    if (i > 0 && !s.condition && !all) continue;
    for (int r : s.rates) list.entries.push_back({RateText(r, wideUpTo96 && r <= 96), r});
    if (s.defaultRate) list.defaultRate = s.defaultRate;
  }
  return list;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

std::string RateText(int kbps, bool wide) { return vyd::Format(wide ? "%4d kBit/s" : "%3d kBit/s", kbps); }

std::vector<ValueEntry> CodingModeEntries(bool dabPlus) {
  if (!dabPlus)
    return {{"mono (L+R)/2", 2}, {"mono L", 6}, {"mono R", 7}, {"dual channel", 4}, {"stereo", 3}, {"joint stereo", 5}};
  return {{"mono (L+R)/2", 8},  {"mono L", 9},  {"mono R", 10},         {"mono (L+R)/2 + SBR ", 11},
          {"mono L + SBR", 12}, {"mono R + SBR", 13}, {"stereo", 14}, {"stereo + SBR", 15},
          {"parametric stereo + SBR", 16}};
}

// The values 0 and 1 serve all three lists, so a stored choice stays selectable when the mode
// changes, but its frequency differs: 0 is 48 kHz for mode 14 and 24 kHz for mode 15.
std::vector<ValueEntry> SamplingEntries(bool dabPlus, int codingMode) {
  if (!dabPlus) return {{"48 kHz", 0}, {"24 kHz (LSF)", 1}};
  if (IsSbrMode(codingMode)) return {{"24 kHz", 0}, {"16 kHz", 1}};
  return {{"48 kHz", 0}, {"32 kHz", 1}};
}

RateList BuildRateList(const RateRequest& q) {
  const bool all = q.virtualStream;
  const int slots = q.reservedSlots, half = q.half;
  // STI input is settled before the coding mode is looked at, so an unset mode still gets real
  // rates here.
  if (q.fromStiInput) {
    if (!q.dabPlus)
      return FromSteps({{Range(8, 64), true, 64},
                        {{80, 96, 112, 128}, slots > 1, 128},
                        {{144, 160, 192}, slots > 2, 192},
                        {{224, 256}, slots > 3, 0},
                        {{320}, slots > 4, 0},
                        {{384}, slots > 5, 0}},
                       all);
    return FromSteps({{Range(8, 48), true, 48},
                      {Range(56, 112), slots > 1, 64},
                      {Range(120, 176), slots > 2, 128},
                      {{184, 192}, slots > 3, 0}},
                     all);
  }
  if (!q.dabPlus) {
    if (q.codingMode == 0) return {};
    // Value 0 can be selected, but the rate page refuses to finish with it.
    if (q.codingMode == 1) return {{{"not selected", 0}}, 0};
    const bool twoChannels = q.codingMode == 3 || q.codingMode == 4 || q.codingMode == 5;
    if (q.sampling == 0) {
      if (twoChannels)
        return FromSteps({{{64, 96, 112, 128}, true, 128},
                          {{160, 192}, slots > 2, 192},
                          {{224, 256}, slots > 3, 0},
                          {{320}, slots > 4, 0},
                          {{384}, slots > 5, 0}},
                         all);
      // Mono goes by half the slots: four slots make half 2, which admits 80 to 128 but not 160
      // and 192.
      return FromSteps({{{32, 48, 56, 64}, true, 64}, {{80, 96, 112, 128}, half > 1, 128}, {{160, 192}, half > 2, 192}},
                       all, true);
    }
    if (twoChannels)
      return FromSteps({{Join(Range(8, 64), {80, 96, 112, 128}), true, 128}, {{160}, slots > 2, 160}}, all);
    return FromSteps({{Range(8, 64), true, 64}, {{80, 96, 112, 128}, half > 1, 128}, {{144, 160}, half > 2, 160}}, all);
  }
  switch (q.codingMode) {
    case 14:
      return FromSteps({{Range(16, 48), true, 48},
                        {Range(56, 112), slots > 1, 64},
                        {Range(120, 176), slots > 2, 128},
                        {{184, 192}, slots > 3, 0}},
                       all);
    case 15:
      return FromSteps({{Range(24, 48), true, 48}, {Range(56, 112), slots > 1, 64}, {{120, 128, 136}, slots > 2, 128}},
                       all);
    case 11:
    case 12:
    case 13:
    case 16:
      return FromSteps({{Range(16, 48), true, 48}, {{56, 64}, slots > 1, 64}}, all);
    default:
      return FromSteps({{Range(8, 48), true, 48},
                        {Range(56, 112), slots > 1, 64},
                        {Range(120, 176), slots > 2, 128},
                        {{184, 192}, slots > 3, 0}},
                       all);
  }
}

// An entry equal to the maximum stays. The default is not adjusted and may no longer have an
// entry, so the caller needs a fallback.
void LimitRateList(RateList& list, int maximum) {
  list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(),
                                    [maximum](const ValueEntry& e) { return e.value > maximum; }),
                     list.entries.end());
}

}  // namespace vyd::mainprogram
