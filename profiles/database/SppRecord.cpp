/*
 * Reads and writes the text form of stored profiles: a header with name and start time, an
 * optional end time, and a block in braces. ReadSppRecords walks the text with Scanner and notes
 * the position of each part, so that a caller can copy or cut the original text. It stops at the
 * first malformed record and keeps those before it. SppRecordText writes the same form and refuses
 * names and blocks that would not read back.
 */
#include "profiles/database/SppRecord.h"

#include <algorithm>
#include <cstdio>

namespace vyd::profiles {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a text from a position with the rules of a scanf pattern: a blank skips any white
// space, a word must follow at once, a number skips white space and takes an optional
// sign and digits within its width, a word field takes what is not white space.
class Scanner {
 public:
  // pos must not exceed the text's size, or substr in Literal throws. The methods below keep to
  // that, as they stop at the end.
  Scanner(std::string_view text, size_t pos) : text_(text), pos_(pos) {}

  size_t Pos() const { return pos_; }
  void Blank() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  // "%Nd"
  bool Number(size_t width, int* out) {
    Blank();
    size_t p = pos_;
    // The sign counts toward the width, but the white space skipped before it does not. With width
    // 2, "123" gives 12 and leaves the "3" unread.
    const size_t limit = std::min(text_.size(), pos_ + width);
    bool negative = false;
    if (p < limit && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
    const size_t digits = p;
    int value = 0;
    while (p < limit && text_[p] >= '0' && text_[p] <= '9') value = value * 10 + (text_[p++] - '0');
    // A sign without digits is no number. out then keeps its old value, though white space has
    // already been skipped.
    if (p == digits) return false;
    *out = negative ? -value : value;
    pos_ = p;
    return true;
  }
  // "%s", at most max characters (a longer word does not fit).
  bool Word(size_t max, std::string* out) {
    Blank();
    size_t p = pos_;
    while (p < text_.size() && !IsSpace(text_[p])) ++p;
    if (p == pos_ || p - pos_ > max) return false;
    // Kept apart from pos_, since the caller cannot tell where the word began once white space has
    // been skipped.
    wordBegin_ = pos_;
    out->assign(text_.substr(pos_, p - pos_));
    pos_ = p;
    return true;
  }
  size_t WordBegin() const { return wordBegin_; }

  // "%2d.%2d.%4d %2d:%2d:%2d"
  bool Time(SppTime* t) {
    // Blanks may stand before a number but not before a "." or ":", so "1. 2" passes and "1 .2"
    // does not. The values are not held against a calendar.
    return Number(2, &t->day) && Literal(".") && Number(2, &t->month) && Literal(".") &&
           Number(4, &t->year) && (Blank(), Number(2, &t->hour)) && Literal(":") && Number(2, &t->minute) &&
           Literal(":") && Number(2, &t->second);
  }

 private:
  std::string_view text_;
  size_t pos_;
  size_t wordBegin_ = 0;
};

// "SPP %s VALID FROM %2d.%2d.%4d %2d:%2d:%2d"
bool ReadHeader(std::string_view text, size_t at, SppRecord* r, size_t* after) {
  Scanner s(text, at);
  if (!s.Literal("SPP")) return false;
  s.Blank();
  if (!s.Word(kMaxReadNameLength, &r->name)) return false;
  r->nameBegin = s.WordBegin();
  r->nameEnd = s.Pos();
  s.Blank();
  // Marks where the part after the name begins, which RenameInFile copies unchanged behind the new
  // name.
  r->validBegin = s.Pos();
  if (!s.Literal("VALID")) return false;
  s.Blank();
  if (!s.Literal("FROM")) return false;
  s.Blank();
  if (!s.Time(&r->from)) return false;
  *after = s.Pos();
  return true;
}

}  // namespace

SppText ReadSppRecords(std::string_view text) {
  SppText out;
  size_t pos = 0;
  while (pos < text.size()) {
    // Text between records is passed over, but any "SPP" found there is taken as the start of a
    // record and must have a full header.
    const size_t at = text.find("SPP", pos);
    if (at == std::string_view::npos) break;
    SppRecord r;
    r.begin = at;
    size_t afterFrom = 0;
    if (!ReadHeader(text, at, &r, &afterFrom)) {
      out.complete = false;
      // The start of the whole record, not the place of the error, so that a writer cutting here
      // leaves no half header.
      out.stoppedAt = at;
      break;
    }
    // The brace counts only with a line break directly behind it, which is also why the block
    // starts 2 characters further on.
    const size_t brace = text.find("{\n", afterFrom);
    // an end part only after the FROM time (a "TO" in the name is not one)
    const size_t to = text.find("TO", afterFrom);
    // With the brace at 60, a "TO" at 45 is an end time, while one at 120 belongs to the block and
    // is ignored.
    if (to != std::string_view::npos && (brace == std::string_view::npos || to < brace)) {
      Scanner s(text, to);
      SppTime t;
      s.Literal("TO");
      s.Blank();
      if (!s.Time(&t)) {
        out.complete = false;
        out.stoppedAt = at;
        break;
      }
      r.to = t;
    }
    if (brace == std::string_view::npos) {
      out.complete = false;
      out.stoppedAt = at;
      break;
    }
    const size_t blockBegin = brace + 2;
    // The first "}" ends the block; there is no nesting or escaping, which is why SppRecordText
    // refuses a block that holds one.
    const size_t close = text.find('}', blockBegin);
    if (close == std::string_view::npos) {
      out.complete = false;
      out.stoppedAt = at;
      break;
    }
    // The line break before "}" belongs to the block: "X" written by SppRecordText comes back as
    // "X\n".
    r.block.assign(text.substr(blockBegin, close - blockBegin));
    r.end = close + 1;
    out.records.push_back(std::move(r));
    // Searching on behind the "}" keeps an "SPP" inside a block from being taken for a record.
    pos = close + 1;
  }
  return out;
}

// White space would end the name early in ReadHeader, and a zero character would end the whole
// text when the file is read.
bool IsStorableProfileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxProfileNameLength) return false;
  for (char c : name)
    if (IsSpace(c) || c == '}' || c == '\0') return false;
  return true;
}

// Gives the sentence to show to the user, or an empty string when the name can be used. The caller
// sets the length limit, and the reserved name is refused here but not by IsStorableProfileName.
std::string ProfileNameRefusal(std::string_view name, size_t maxLength) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  if (name.empty()) return "A profile name cannot be empty.";
  if (name.size() > maxLength)
    return "The profile name " + quoted + " is too long: a name has at most " + std::to_string(maxLength) +
           " characters.";
  for (char c : name)
    if (IsSpace(c) || c == '}' || c == '\0')
      return "The profile name " + quoted + " cannot be used: a name holds no blanks and no \"}\".";
  if (name == kCurrentProfileName)
    return "The profile name \"CURRENT\" cannot be used: it stands for the current profile.";
  return {};
}

std::string SppHeader(std::string_view name, std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char when[32];
  // The buffer's contents are undefined when strftime returns 0, so it is made an empty string
  // before it is appended.
  if (std::strftime(when, sizeof when, "%d.%m.%Y %H:%M:%S", &local) == 0) when[0] = '\0';
  std::string header = "SPP ";
  header.append(name);
  // A name of 12 characters gets 4 blanks; one of 16 or 17 gets none and is still set apart by the
  // blank before "VALID".
  if (name.size() < 16) header.append(16 - name.size(), ' ');
  header += " VALID FROM ";
  header += when;
  return header;
}

// An empty result means refusal, as a real record always starts with "SPP". The reason goes to
// error when one is given.
std::string SppRecordText(std::string_view name, std::string_view block, std::time_t t, std::string* error) {
  const auto refuse = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::string();
  };
  if (!IsStorableProfileName(name))
    return refuse("The profile name \"" + std::string(name) +
                  "\" cannot be stored: it must have 1 to 17 characters without blanks and \"}\"");
  if (block.find('}') != std::string_view::npos)
    return refuse("The profile " + std::string(name) + " cannot be stored: its block holds a \"}\"");
  std::string record = SppHeader(name, t);
  record += "\n{\n";
  record.append(block);
  record += "\n}\n";
  return record;
}

}  // namespace vyd::profiles
