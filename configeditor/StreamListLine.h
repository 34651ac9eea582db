#pragma once
// One line of the stream list that the control-file core hands to the editor with each
// request (the main program writes it): a stream's name and STID, the STID it had
// before, its class and subtype, its rate value and stream rates, its LSF flag, the change
// flags and the DAB+ flag, blank-separated, every number in hex.
//
// A line with 10 fields has DAB+ flag 0; a line with 9 fields has LSF and DAB+ flag 0 and
// its ninth field is the change flags; a line with fewer ends the list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd::configeditor {

// The name of a stream record holds at most this many characters.
inline constexpr size_t kStreamNameLength = 19;

// Change flags.
inline constexpr uint32_t kStidChanged = 0x01;
inline constexpr uint32_t kProtectionTypeChanged = 0x08;
inline constexpr uint32_t kDataRateChanged = 0x10;
inline constexpr uint32_t kStreamRatesChanged = 0x20 | 0x40;

struct StreamListLine {
  std::string name;
  uint32_t stid = 0;
  uint32_t previousStid = 0;
  uint32_t streamClass = 0;
  uint32_t subtype = 0;
  // The data rate in kbit/s times 3.
  uint32_t rateValue = 0;
  uint32_t bpsMax = 0;
  uint32_t bpsAve = 0;
  uint32_t lsf = 0;
  uint32_t changeFlags = 0;
  uint32_t dabPlus = 0;

  uint32_t DataRate() const { return rateValue / 3; }
};

// Reads the fields from the start of the line, as far as they are good: the name (cut to
// 19 characters), then hex numbers of 1 to 8 digits (an "0x" before them is allowed), the
// two STIDs at most 0xFFFF. The number of fields read, 0 to 11; the fields are arranged for
// a line of 9 or 10 fields.
size_t ReadStreamListLine(std::string_view line, StreamListLine* out);

}  // namespace vyd::configeditor
