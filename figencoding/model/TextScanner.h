#pragma once
// Reading numbers and words from the front of a text the way the C library's scan
// functions read them, without ever looking beyond the end of the text.
//
// The model of the FIG-encoding program reads ids out of settings values, combo lines
// and configuration lines with scan formats ("%lx", "%02x/%02x", "%01x %03x ..."). A
// TextScanner walks such a text step by step, one step per element of the format:
// - Space(): a blank of the format: skips any amount of white space, none included;
// - Literal(c): an ordinary character of the format: must be the next character;
// - Hex(width), Decimal(width): %x / %lx and %d / %ld: skip white space, then an
//   optional sign and (hex) an optional 0x prefix, then digits, all within the width
//   (0: no width); the value wraps to 32 bits as the 32-bit programs kept it;
// - Word(width): %s: skips white space and takes the characters up to the next white
//   space, at most width of them.
// A step that fails leaves the position where it was, so the caller can stop there as the
// scan function stops at its first failed conversion.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vyd::figencoding {

class TextScanner {
 public:
  explicit TextScanner(std::string_view text) : text_(text) {}

  void Space();
  bool Literal(char c);
  // Each character of the text as one format element: a blank is Space(), any other
  // character Literal(c).
  bool Literal(std::string_view format);
  std::optional<uint32_t> Hex(size_t width = 0);
  std::optional<int32_t> Decimal(size_t width = 0);
  std::optional<std::string> Word(size_t width = 0);

  size_t Position() const { return pos_; }
  std::string_view Rest() const { return text_.substr(pos_); }
  bool AtEnd() const { return pos_ >= text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// One number read from the start of a text ("%lx", "%x", "%d"); nullopt when none reads.
std::optional<uint32_t> ScanHex(std::string_view text, size_t width = 0);
std::optional<int32_t> ScanDecimal(std::string_view text, size_t width = 0);

}  // namespace vyd::figencoding
