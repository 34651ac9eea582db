#pragma once
// The main program's own data-exchange helpers, in the style of the dialog kit's DDX_ and
// DDV_ routines (platform/ui/DataExchange.h): called from a page's DoDataExchange with
// the exchange, a control id and a member; a refused value shows its message (with the
// exclamation icon), puts the focus on the control and fails the exchange, so the page
// stays open.
//
//   DDX_Hex              unsigned 32 bits as "%X"; reads only 0-9, A-F, a-f after the
//                        blanks around the text are trimmed; anything else, and more
//                        than 8 significant digits, is refused with 32810 "You entered
//                        an illegal hex number !"; an empty field reads 0
//   DDX_HexByte          the same for a byte (the low byte of what was read is kept)
//   DDX_RateMultipleOf8  decimal, within minimum and maximum (the framework's unsigned
//                        check); a value that is no multiple of 8 is rounded down into
//                        the member and the field, and refused with 32791 "The value
//                        entered must be divisible by 8 !"
//   DDX_RequiredCBIndex  the selection of a combo box; without a selection, when the
//                        combo has entries (item count above 0) and none is allowed,
//                        32798 "You have to select a MPEG Codec !\n"
//   DDV_MinMaxHex        a value outside minimum..maximum (unsigned): the prompt string
//                        with %1 and %2 the limits in lower-case hex ("%x")
#include <cstdint>

#include "platform/ui/DataExchange.h"

namespace vyd::mainprogram {

inline constexpr int IDS_ILLEGAL_HEX = 32810;
inline constexpr int IDS_RATE_DIVISIBLE_BY_8 = 32791;
inline constexpr int IDS_SELECT_MPEG_CODEC = 32798;

void DDX_Hex(platform::DataExchange& dx, int id, uint32_t& value);
void DDX_HexByte(platform::DataExchange& dx, int id, uint8_t& value);
void DDX_RateMultipleOf8(platform::DataExchange& dx, int id, unsigned& value, unsigned minimum, unsigned maximum);
void DDX_RequiredCBIndex(platform::DataExchange& dx, int id, int& index, int itemCount, bool allowNone);
// Returns the value.
uint32_t DDV_MinMaxHex(platform::DataExchange& dx, int promptId, uint32_t value, uint32_t minimum, uint32_t maximum);

// The text of a hex field as DDX_Hex reads it: false for an illegal one.
bool ParseHexField(const std::string& text, uint32_t& value);

}  // namespace vyd::mainprogram
