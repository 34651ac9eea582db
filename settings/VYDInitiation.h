#pragma once
// The shared settings of the station: ten variables that every process loading
// libvydinitiation.so sees in one shared block. A value written by one program is the
// value every other running program reads next, with no file, message or lock in
// between. The initial values hold when the first process loads the library, and again
// only after every process has gone.
//
// The variables are read and written as plain variables:
//   VYD_TimeoutCount = 400;            // 10 s in ticks of 25 ms
//   if (VYD_ProgramECC[0] == 'E') ...
#include <bit>
#include <cstdint>
#include <cstring>

#ifndef VYDINITIATION_EXPORT
#define VYDINITIATION_EXPORT __attribute__((visibility("default")))
#endif

// Acknowledgement time-out of the STI-C link in ticks of 25 ms (80 is 2 s).
extern VYDINITIATION_EXPORT uint16_t& VYD_TimeoutCount;
// Default protection level of programme sub-channels, 1 to 5.
extern VYDINITIATION_EXPORT uint16_t& VYD_ProtectionLevelProgram;
// Default protection level of data sub-channels, 1 to 4 (the low 16 bits are used).
extern VYDINITIATION_EXPORT int32_t& VYD_ProtectionLevelData;
// Protection levels may be edited: 0 no, 1 yes.
extern VYDINITIATION_EXPORT int32_t& VYD_EditProtectionLevel;
// The programme ECC as two hexadecimal characters, NUL-padded.
extern VYDINITIATION_EXPORT char (&VYD_ProgramECC)[4];
// DAB transmission mode 1 to 4.
extern VYDINITIATION_EXPORT uint16_t& NELO_DABMode;
// Label character set code 0 to 3.
extern VYDINITIATION_EXPORT uint16_t& NELO_CharSet;
// Read by the control-file core when it modifies a configuration automatically.
extern VYDINITIATION_EXPORT int32_t& VYD_Automodify_PL;
// Give every service component an SCIdS (needed for FIG 0/8 and FIG 0/13): 1 yes, 0 no.
extern VYDINITIATION_EXPORT int32_t& VYD_DefineSCIdSForEveryComponent;
// Coding of extended labels: 0 UTF-8, 1 UCS-2.
extern VYDINITIATION_EXPORT int32_t& NELO_ExtendedLabelEncodingFlag;

namespace vyd::platform {
class PropertyPage;
}

// A new settings page "Program Init" (CIniPage, settings/IniPage.h) for the caller's
// property sheet; the caller owns it and deletes it. nullptr when memory runs out, or when
// the program has no QApplication to show pages with.
VYDINITIATION_EXPORT vyd::platform::PropertyPage* GetVYDIniPage();

namespace vyd::settings {

// The shared block, in the order of the variables.
struct SharedSettings {
  uint16_t timeoutCount;
  uint16_t protectionLevelProgram;
  int32_t protectionLevelData;
  int32_t editProtectionLevel;
  char programECC[4];
  uint16_t dabMode;
  uint16_t charSet;
  int32_t automodifyPL;
  int32_t defineSCIdSForEveryComponent;
  int32_t extendedLabelEncodingFlag;
};

// The values the block holds when the first process loads the library.
VYDINITIATION_EXPORT SharedSettings InitialSettings();
// The low 16 bits of VYD_ProtectionLevelData, which the programs that keep the level as
// 16 bits read, and their 16-bit store that leaves the high half as it is.
inline uint16_t ProtectionLevelDataLow16() { return static_cast<uint16_t>(VYD_ProtectionLevelData & 0xFFFF); }
inline void SetProtectionLevelDataLow16(uint16_t value) {
  static_assert(std::endian::native == std::endian::little, "the low half lies first");
  std::memcpy(&VYD_ProtectionLevelData, &value, sizeof value);
}

// Whether the block is shared with other processes (false when the shared segment could
// not be opened and the library runs on a block of its own process).
VYDINITIATION_EXPORT bool SettingsAreShared();

}  // namespace vyd::settings
