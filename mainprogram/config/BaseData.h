#pragma once
// The text records of the main program's configuration model and the token scanner their
// readers share.
//
// A configuration travels as text: lines of the command envelopes exchanged with the
// control-file core, lines of the configuration files, the blocks handed to the
// FIG-encoding program and the lines of the scheduler file. Each record class
// (CStreamData, CLabelData, CCommandData, CMCIData, CFIGFileData, CSchedulerData) derives
// from CBaseData, is copied by value, writes itself with Format(mode) and reads itself
// with Fill(line, mode).
//
// Tokens: a token is a run of characters other than blank and line feed; blanks and line
// feeds separate tokens. A number is read from the characters of its token (or of a
// fixed field) in the manner of scanf with a field width: leading blanks of the field,
// an optional sign, for hexadecimal an optional 0x, then digits; the number ends at the
// first character that is no digit. A field yields a number when at least one digit was
// read; every reader stays inside its text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vyd::mainprogram {

class CBaseData {
 public:
  virtual ~CBaseData() = default;
};

inline bool IsTokenSeparator(char c) { return c == ' ' || c == '\n'; }

// The start of the next token at or after pos; -1 when pos lies outside the text or only
// separators follow.
int NextTokenStart(std::string_view text, int pos);
// The end of the token that starts at start: the first separator after it, or the end of
// the text.
int TokenEnd(std::string_view text, int start);

// A hexadecimal field; the value is cut to 32 bits (a negative one wraps, as scanf's %x).
std::optional<uint32_t> ScanHexField(std::string_view field);
// The field read as a hexadecimal number only when each of its characters is a
// hexadecimal digit (the parts of a stored name's id prefix: "CURRENT" has none).
std::optional<uint32_t> ScanWholeHexField(std::string_view field);
// A decimal field; values beyond 32 bits saturate.
std::optional<int32_t> ScanDecimalField(std::string_view field);
// The field [start, start + width) of the text, cut at its end; empty when start lies
// outside.
std::string_view FieldAt(std::string_view text, int start, int width);

// Reads tokens of one line in order. A missing or bad token yields 0 and a false result;
// the reading goes on with the next token, so that the fields after a bad one are still
// read, and a missing token leaves every later one missing too.
class TokenReader {
 public:
  explicit TokenReader(std::string_view text, int pos = 0) : text_(text), pos_(pos) {}

  // The next token as a number.
  bool ReadHex(uint32_t& value);
  bool ReadDecimal(int32_t& value);
  // The first character of the next token as one hexadecimal digit.
  bool ReadHexDigit(uint32_t& value);
  // The next token as text; empty when there is none.
  std::string_view ReadToken();
  // Passes over the next token; false when there is none.
  bool Skip();
  // The start of the next token, or -1.
  int PeekStart() const { return NextTokenStart(text_, pos_); }

  // The position after the last token read (-1 once the text is used up).
  int Position() const { return pos_; }
  void SetPosition(int pos) { pos_ = pos; }
  std::string_view Text() const { return text_; }

 private:
  // The next token's bounds; false when there is none (the position becomes -1).
  bool Next(int& start, int& end);
  std::string_view text_;
  int pos_;
};

}  // namespace vyd::mainprogram
