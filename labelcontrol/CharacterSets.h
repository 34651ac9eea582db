#pragma once
// The label control's three character-set tables: how a DAB label's one-byte character
// codes are shown and converted to Unicode (one UTF-16 code unit per code), and the plain
// view that the hosts store as text.
//
// Table 0 is the control's rendering of the EBU Latin-based set, table 1 adds Greek,
// Cyrillic and further Latin letters in the upper half, table 2 is table 1 with Hebrew
// letters from 0xA0 and the codes 0x7E to 0x9F kept as they are. Every table shows the
// codes 0x00 to 0x1F as U+00AE. Any other character-set number means no conversion: the
// code itself is the code unit.
#include <cstdint>

namespace vyd::labelcontrol {

inline constexpr int kCharacterSetCount = 3;

// The code a character shows as when it cannot be shown: 0xAE, in the plain view and in
// every table for the codes below 0x20.
inline constexpr uint8_t kUnshownCode = 0xAE;

// The UTF-16 code unit of the code in the table of characterSet (0, 1 or 2); with any
// other character set the code itself.
char16_t CodeToUnicode(uint8_t code, int characterSet);

// The plain view of a code: 0x20 to 0x7D are kept, except 0x24, 0x5E and 0x60; every
// other code becomes kUnshownCode.
uint8_t PlainViewCode(uint8_t code);

}  // namespace vyd::labelcontrol
