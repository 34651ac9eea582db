#pragma once
// Decodes FIGs given as hex text with the FIG codec library and prints, for each FIG, the
// result, the header fields, the count, every entry field by its descriptor name and the
// entries' identity keys. One line of hex text holds one FIG or a stream of FIGs.
#include <ostream>
#include <string>
#include <string_view>

namespace vyd::figdecode {

class FigPrinter {
 public:
  explicit FigPrinter(std::ostream& out) : out_(out) {}

  // Decodes every FIG of one line of hex text (white space between digits is allowed).
  // False when the line is not hex text; nothing is decoded then.
  bool PrintLine(std::string_view line, const std::string& where);

  int figsPrinted() const { return figs_; }

 private:
  // Decodes the FIG at bytes[offset..]; returns the bytes to step on to the next FIG, or 0
  // when the stream cannot go on.
  size_t PrintFig(const std::string& bytes, size_t offset, const std::string& where);

  std::ostream& out_;
  int figs_ = 0;
};

}  // namespace vyd::figdecode
