#pragma once
// The lines of the FIG browser's item list and of the FIG list, and how the windows read
// a FIG key and an item's sequence number back from a line.
//
//   browser item:   "%02d: %s" (first FIG of a record: number, description), "%02d" (a
//                   FIG of its own); continuation FIGs get no line
//   list header:    " %01d/%02d --------\t%s" (type, extension, the list's name)
//   list item:      " %01d/%02d\t%02d: %s\t%s" (first FIG of a record: number,
//                   description, hex text), " %01d/%02d\t%02d\t%s" (a FIG of its own)
//
// A sequence number is read whole ("%d" from the start of the number), so that item 100
// and later are found as themselves although the line shows them with more than two
// digits.
#include <optional>
#include <string>
#include <string_view>

namespace vyd::figencoding {

class CEnsembleData;
class CFigItem;

// The browser's line of an item; nothing for a continuation FIG.
std::optional<std::string> BrowserItemLine(const CFigItem& item, const CEnsembleData* data);
// The list's lines.
std::string FigListHeaderLine(int key, std::string_view name);
std::optional<std::string> FigListItemLine(int key, const CFigItem& item, const CEnsembleData* data);

// The number at the start of a browser item line; nothing when the line does not begin
// with one.
std::optional<int> ReadBrowserSequence(std::string_view line);
// The FIG key of a list line (its first five characters: type, one character,
// extension); nothing for an empty or unreadable line.
std::optional<int> ReadFigListKey(std::string_view line);
// Whether a list line is an item line (its seventh character is not "-").
bool IsFigListItemLine(std::string_view line);
// The sequence number of a list item line (from its seventh character on).
std::optional<int> ReadFigListSequence(std::string_view line);

}  // namespace vyd::figencoding
