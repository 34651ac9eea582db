/*
 * Moves hex numbers, rates and combo selections between a dialog's controls and its members, in
 * the direction that SaveAndValidate reports. When saving, a value is read, checked and refused
 * through FailWithMessage if it does not fit; otherwise the member is formatted into the control.
 * The two hex routines share ParseHexField, and the message texts come by number from the string
 * table.
 */
#include "mainprogram/ui/controls/DataExchangeHelpers.h"

#include <string>
#include <string_view>

#include "common/Format.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::mainprogram {
namespace {

// An id without a text gives an empty message, so the refusal itself still takes place.
std::string StringOf(int id) { return LoadMavrokString(id).value_or(std::string()); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

// Trims, checks the characters, then counts and converts the digits. Empty or blank text passes
// the checks and gives 0. The output is written only on success.
bool ParseHexField(const std::string& text, uint32_t& value) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  const std::string_view digits(text.data() + b, e - b);
  for (char c : digits)
    if (std::string_view("0123456789ABCDEFabcdef").find(c) == std::string_view::npos) return false;
  // Leading zeros do not count towards the limit: 000000001A has ten digits but two significant
  // ones, and reads as 26.
  size_t first = 0;
  while (first < digits.size() && digits[first] == '0') ++first;
  // more than 8 significant digits do not fit into 32 bits
  if (digits.size() - first > 8) return false;
  uint32_t v = 0;
  for (size_t i = first; i < digits.size(); ++i) {
    const char c = digits[i];
    // Setting bit 0x20 turns an upper-case letter into its lower-case one, so B gives 1 + 10 = 11.
    // This relies on the check above having left only hex digits.
    const uint32_t d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    v = v * 16 + d;
  }
  value = v;
  return true;
}

void DDX_Hex(platform::DataExchange& dx, int id, uint32_t& value) {
  QWidget* w = dx.PrepareEditCtrl(id);
  if (dx.SaveAndValidate()) {
    uint32_t v = 0;
    if (!ParseHexField(platform::GetWindowText(w), v)) platform::FailWithMessage(dx, StringOf(IDS_ILLEGAL_HEX));
    value = v;
  } else {
    platform::SetWindowText(w, vyd::Format("%X", value));
  }
}

void DDX_HexByte(platform::DataExchange& dx, int id, uint8_t& value) {
  QWidget* w = dx.PrepareEditCtrl(id);
  if (dx.SaveAndValidate()) {
    uint32_t v = 0;
    if (!ParseHexField(platform::GetWindowText(w), v)) platform::FailWithMessage(dx, StringOf(IDS_ILLEGAL_HEX));
    // Longer input is cut and not refused: 1FF is stored as FF.
    value = static_cast<uint8_t>(v & 0xFF);
  } else {
    platform::SetWindowText(w, vyd::Format("%X", static_cast<unsigned>(value)));
  }
}

void DDX_RateMultipleOf8(platform::DataExchange& dx, int id, unsigned& value, unsigned minimum, unsigned maximum) {
  if (!dx.SaveAndValidate()) {
    QWidget* w = dx.PrepareEditCtrl(id);
    platform::SetWindowText(w, vyd::Format("%d", static_cast<int>(value)));
    return;
  }
  platform::DDX_Text(dx, id, value);
  platform::DDV_MinMaxUInt(dx, value, minimum, maximum);
  // A rate of 100 is put back as 96 in both places before the message appears, so the user returns
  // to a value that is a multiple of 8.
  if (value % 8 != 0) {
    value -= value % 8;
    platform::SetWindowText(dx.LastControl(), vyd::Format("%d", static_cast<int>(value)));
    platform::FailWithMessage(dx, StringOf(IDS_RATE_DIVISIBLE_BY_8));
  }
}

void DDX_RequiredCBIndex(platform::DataExchange& dx, int id, int& index, int itemCount, bool allowNone) {
  platform::DDX_CBIndex(dx, id, index);
  // The selection has been transferred just before, so the fresh index is tested. An empty combo
  // offers nothing to pick and must not block the page.
  if (dx.SaveAndValidate() && !allowNone && index < 0 && itemCount > 0)
    platform::FailWithMessage(dx, StringOf(IDS_SELECT_MPEG_CODEC));
}

uint32_t DDV_MinMaxHex(platform::DataExchange& dx, int promptId, uint32_t value, uint32_t minimum, uint32_t maximum) {
  // Tested only when saving, so a member outside the range can still be displayed. The limits
  // themselves are accepted.
  if (dx.SaveAndValidate() && (value < minimum || value > maximum)) {
    const std::string lo = vyd::Format("%x", minimum);
    const std::string hi = vyd::Format("%x", maximum);
    platform::FailWithMessage(dx, platform::FormatString(StringOf(promptId), {lo, hi}));
  }
  return value;
}

}  // namespace vyd::mainprogram
