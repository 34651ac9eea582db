#pragma once
// What halvet-check reads and prints: frames as hex text, one frame per line (spaces
// between the digits allowed; empty lines and lines starting with '#' skipped), and the
// check engine's tables as text.
#include <optional>
#include <ostream>
#include <string>

#include "figverify/FigCheck.h"

namespace vyd::figverify {

// The bytes of a hex line; nothing when it holds anything but pairs of hex digits.
std::optional<std::string> FrameFromHex(const std::string& line);

// The in and out counts per FIG type and extension, then the scanned ids of each kind,
// valid and false, in the display formats of the state report.
void PrintTables(std::ostream& out, const CFigCheck& check);

}  // namespace vyd::figverify
