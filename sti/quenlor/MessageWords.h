#pragma once
// The words of one STI-C message and the reading of its fields in the notations of the
// message language. Used inside the parser only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vyd::sti {

// At most this many words of a message are looked at; later words are not seen.
inline constexpr size_t kMaxMessageWords = 30;
// The longest word the parser takes.
inline constexpr size_t kMaxWordLength = 60;

// White space between words: the C library's set (blank, tab, line feed, vertical tab,
// form feed, carriage return), independent of any locale.
inline bool IsWordSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

class MessageWords {
 public:
  explicit MessageWords(std::string_view text);

  // The message as parsed (as a block stores it).
  std::string_view Text() const { return text_; }
  // The number of words seen, at most kMaxMessageWords.
  size_t Count() const { return count_; }
  // Word n, counted from 1 (1 the type, 2 the action); empty when there is no such word.
  std::string_view Word(size_t n) const {
    return n >= 1 && n <= count_ ? words_[n - 1] : std::string_view();
  }
  bool Has(size_t n) const { return n >= 1 && n <= count_; }
  // A word seen is longer than kMaxWordLength.
  bool HasOverlongWord() const { return overlong_; }

 private:
  std::string_view text_;
  std::array<std::string_view, kMaxMessageWords> words_{};
  size_t count_ = 0;
  bool overlong_ = false;
};

// Reads the fields of one message. A number that reads but does not fit the width of its
// field (as a signed or an unsigned number of that many bits) still gives its low bits,
// and marks the message as refused; the family parser refuses such a message once its
// own checks have passed.
class FieldReader {
 public:
  explicit FieldReader(const MessageWords& m) : m_(m) {}

  // "%d" and "%X" of word n: the low `bits` bits of the value, or nullopt when the word
  // does not read as a number (a missing word does not read).
  std::optional<uint32_t> Dec(size_t n, unsigned bits);
  std::optional<uint32_t> Hex(size_t n, unsigned bits);
  // "%I64X": up to 64 bits.
  std::optional<uint64_t> Hex64(size_t n);
  // Optional fields: all bits set when the word does not read ("N").
  uint32_t OptDec(size_t n, unsigned bits) { return Dec(n, bits).value_or(AllBits(bits)); }
  uint32_t OptHex(size_t n, unsigned bits) { return Hex(n, bits).value_or(AllBits(bits)); }
  // "%d" as a signed value, for counts; the width check as for Dec.
  std::optional<int64_t> DecValue(size_t n, unsigned bits);
  // "%c": a word of exactly one character, as its code.
  std::optional<uint8_t> Char(size_t n) const;
  // "%2d:%2d:%2d" as h*3600 + m*60 + s.
  std::optional<uint32_t> Time(size_t n);
  // "%2d:%2d:%2d:%3d" as ((h*60 + m)*60 + s)*1000 + l.
  std::optional<uint32_t> TimeMs(size_t n);
  // "%2d:%3d" as high*250 + low, in a field of `bits` bits.
  std::optional<uint32_t> CifCount(size_t n, unsigned bits);

  // A number did not fit its width, or a word is longer than kMaxWordLength.
  bool Refused() const { return !fit_ || m_.HasOverlongWord(); }

  static uint32_t AllBits(unsigned bits) {
    return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
  }

 private:
  std::optional<uint32_t> Combined(size_t n, const int* widths, size_t parts, unsigned bits);
  const MessageWords& m_;
  bool fit_ = true;
};

// A number read from the start of a text as the C library's scanf reads it: an optional
// sign, for hexadecimal an optional "0x", then digits; what follows is not looked at.
struct ScannedNumber {
  bool negative = false;
  uint64_t magnitude = 0;
  bool overflow = false;  // more than 64 bits of magnitude
  size_t used = 0;        // characters taken
  // Representable in `bits` bits as a signed or an unsigned number.
  bool Fits(unsigned bits) const;
  // The low `bits` bits of the value (two's complement).
  uint64_t LowBits(unsigned bits) const;
  // The value, for numbers that fit 64 signed bits.
  int64_t Value() const;
};
// maxChars limits the characters taken, sign included (as "%2d" does).
std::optional<ScannedNumber> ScanDecimal(std::string_view text, size_t maxChars = SIZE_MAX);
std::optional<ScannedNumber> ScanHex(std::string_view text);

}  // namespace vyd::sti
