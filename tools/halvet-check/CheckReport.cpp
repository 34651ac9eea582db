/*
 * Turns a line of hex text into the bytes of a frame, and writes the counts and id verdicts of a
 * finished check as text without changing them.
 */
#include "tools/halvet-check/CheckReport.h"

#include <cctype>

#include "common/Format.h"

namespace vyd::figverify {

// A line of blanks alone gives an empty frame, not nullopt. A '#' is refused like any other
// character, so callers skip comment lines first.
std::optional<std::string> FrameFromHex(const std::string& line) {
  std::string digits;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    digits += c;
  }
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string frame;
  for (size_t i = 0; i < digits.size(); i += 2) frame += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return frame;
}

void PrintTables(std::ostream& out, const CFigCheck& check) {
  out << "FIG     in      out\n";
  for (const auto& [type, extensions] : check.InCounts()) {
    for (const auto& [extension, in] : extensions) {
      // Stays 0 when no FIG of this type and extension came out, so the row still appears.
      uint64_t passed = 0;
      if (auto t = check.OutCounts().find(type); t != check.OutCounts().end())
        if (auto e = t->second.find(extension); e != t->second.end()) passed = e->second;
      out << Format("%u/%-4u %-7llu %llu\n", type, extension, static_cast<unsigned long long>(in),
                    static_cast<unsigned long long>(passed));
    }
  }
  for (const IdKind& kind : kIdKinds) {
    const auto ids = check.Scanned().find(kind.name);
    if (ids == check.Scanned().end()) continue;
    // A kind with scanned ids gets both lines, even when one of them lists no id.
    for (bool valid : {true, false}) {
      std::string line = Format("%-4s %-5s", kind.name, valid ? "valid" : "false");
      for (const auto& [id, verdict] : ids->second)
        if (verdict == valid) line += " " + Format(kind.format, id);
      out << line << "\n";
    }
  }
}

}  // namespace vyd::figverify
