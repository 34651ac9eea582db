/*
 * Turns hex text into bytes and prints a readable account of each FIG found in them. PrintLine
 * walks the bytes of one line and lets PrintFig handle the FIG at each offset; the step it returns
 * leads to the next FIG, and 0 ends the line. PrintFig has the codec library decode the FIG and
 * build its keys, then fetches the listing of that decoding, so the two calls must stay in this
 * order. The helpers above them turn numbers, raw bytes, status values and flag bits into text.
 */
#include "tools/fig-decode/FigPrinter.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "common/Hex.h"
#include "figfields/FigCodec.h"

namespace vyd::figdecode {

namespace {

using brannic::ListedEntry;
using brannic::ListedField;
using brannic::ListedFig;

// Below 10 the hex form would be the same digit and is left out; 517 becomes "517 (0x205)". The
// longest result has 23 characters and fits the buffer.
std::string Number(uint32_t v) {
  char buf[32];
  if (v < 10) {
    std::snprintf(buf, sizeof buf, "%u", v);
  } else {
    std::snprintf(buf, sizeof buf, "%u (0x%X)", v, v);
  }
  return buf;
}

// The quote and the backslash are escaped like unprintable bytes, so the text can be read back
// without doubt: 41 22 becomes "A\x22".
std::string Quoted(const std::vector<uint8_t>& bytes) {
  std::string s = "\"";
  for (uint8_t b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      s += static_cast<char>(b);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      s += buf;
    }
  }
  return s + "\"";
}

// A negative index means the field does not repeat on that level. Trailing blanks go first, so
// that "Id " with outer 2 and inner 0 becomes "Id[2][0]".
std::string FieldName(const ListedField& f) {
  std::string name = f.name;
  while (!name.empty() && name.back() == ' ') name.pop_back();  // some labels end in a blank
  if (f.outer >= 0) name += "[" + std::to_string(f.outer) + "]";
  if (f.inner >= 0) name += "[" + std::to_string(f.inner) + "]";
  return name;
}

std::string FieldText(const ListedField& f) {
  if (f.raw) return FieldName(f) + " " + Quoted(f.bytes) + " (" + ToHex(f.bytes, false) + ")";
  return FieldName(f) + " " + Number(f.value);
}

std::string Joined(const std::vector<ListedField>& fields) {
  std::string s;
  for (const auto& f : fields) {
    if (!s.empty()) s += ", ";
    s += FieldText(f);
  }
  return s;
}

const char* StageText(uint32_t stage) {
  switch (stage) {
    case 1: return "started";
    case 2: return "FIG header read";
    case 3: return "type header read";
    case 4: return "data read";
    case 32: return "count out of range";
    default: return "?";
  }
}

// Bits combine in table order: 5 gives the texts for 1 and 4. Bits outside the table add nothing,
// so 64 alone reads "none".
std::string ErrorText(uint32_t bits) {
  static const struct {
    uint32_t bit;
    const char* text;
  } kBits[] = {
      {1, "unknown FIG type"},
      {2, "unknown or unsupported extension"},
      {4, "entry beyond the FIG's Length or its bytes"},
      {8, "end marker"},
      {16, "more entries than the extension allows"},
      {32, "more than 12 service components"},
  };
  std::string s;
  for (const auto& b : kBits) {
    if (bits & b.bit) {
      if (!s.empty()) s += ", ";
      s += b.text;
    }
  }
  return s.empty() ? "none" : s;
}

// 0, 1024 and 2048 are whole values; other statuses are read as error bits. 4 and 16 have a second
// meaning that only the record can tell: 4 with Length 0 is padding, and 16 without bit 16 in
// errorBits means that no entry was decoded.
std::string StatusText(int32_t status, const BrDecodedFig& r) {
  switch (status) {
    case 0: return "decoded";
    case 1024: return "no FIG bytes";
    case 2048: return "not decoded";
    case 4:
      if (r.length == 0) return "padding";
      break;
    case 16:
      if (!(r.errorBits & 16)) return "no entry decoded";
      break;
    default:
      break;
  }
  return ErrorText(static_cast<uint32_t>(status) & 0x3F);
}

// Marks a field the decoding did not write. Zero would not do, since 0 is a real extension.
constexpr uint16_t kNotWritten = 0xFFFF;

std::string FlagText(uint32_t flags) {
  std::string s;
  if (flags & 1) s += "C/N";
  if (flags & 2) s += s.empty() ? "P/D" : " P/D";
  if (flags & 4) s += s.empty() ? "OE" : " OE";
  return s.empty() ? "none" : s;
}

}  // namespace

// White space goes first, so an indented # still marks a comment line. Blank and comment lines
// count as success, and so does a FIG that fails to decode: that is reported in the output, not in
// the result.
bool FigPrinter::PrintLine(std::string_view line, const std::string& where) {
  std::string digits;
  for (char c : line) {
    if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
  }
  if (digits.empty() || digits[0] == '#') return true;
  auto bytes = FromHex(digits);
  if (!bytes) return false;
  std::string data(bytes->begin(), bytes->end());
  size_t offset = 0;
  while (offset < data.size()) {
    size_t step = PrintFig(data, offset, where);
    // A step of 0 has to leave the loop, as the offset would never move on.
    if (step == 0) break;
    offset += step;
  }
  return true;
}

size_t FigPrinter::PrintFig(const std::string& data, size_t offset, const std::string& where) {
  const auto* fig = reinterpret_cast<const uint8_t*>(data.data()) + offset;
  size_t left = data.size() - offset;
  bool endMarker = fig[0] == 0xFF;
  // The low five bits of the header byte are the Length without the header itself: 0x05 makes 6
  // bytes. The end marker 0xFF would come out as 32 and is taken as one byte instead.
  size_t own = endMarker ? 1 : 1 + (fig[0] & 0x1F);
  // A FIG cut off by the end of the text shows just the bytes that are there.
  std::vector<uint8_t> shown(fig, fig + std::min(left, own));
  ++figs_;

  BrDecodedFig r{};
  r.extension = kNotWritten;  // the record's words that the decoding leaves say so
  r.count = kNotWritten;
  const uint8_t* end = nullptr;
  uint16_t count = 0;
  std::vector<uint8_t> keys(brannic::kKeyRoom);
  std::vector<uint16_t> lengths(brannic::kLengthRoom);
  int32_t keyStatus = brannic::GetKey(fig, left, &end, keys.data(), keys.size(), &r, &count, lengths.data(),
                                      lengths.size());
  // GetKey passes the decoding result on; 1024 after a decoded FIG means: no keys for its type
  bool keysKnown = keyStatus == 0;
  // At least one byte is left here, so 1024 concerns the keys alone. The status line shows 0 for
  // it, while keyStatus keeps the value for the keys line.
  int32_t status = keyStatus == 1024 ? 0 : keyStatus;
  ListedFig listed = brannic::ListDecodedFig();

  out_ << "FIG " << ToHex(shown, false) << " (" << where << ", byte " << offset << ")\n";
  out_ << "  status " << status << ": " << StatusText(status, r) << "\n";
  if (status == 2048) return 0;
  out_ << "  stage " << r.stage << " (" << StageText(r.stage) << "), error bits " << r.errorBits << " ("
       << ErrorText(r.errorBits) << ")\n";
  out_ << "  FIG header: " << Joined(listed.figHeader) << "\n";
  bool padding = r.length == 0;
  if (!padding && !listed.typeHeader.empty()) out_ << "  type header: " << Joined(listed.typeHeader) << "\n";
  if (r.extension != kNotWritten) {
    // attributes packs three bytes: least Length, greatest Length and allowed flags, from the
    // lowest up. 0x021D02 reads as P/D allowed, Length 2 to 29.
    out_ << "  FIG " << r.type << "/" << r.extension << ", header flags " << FlagText(r.headerFlags)
         << ", allowed " << FlagText(r.attributes >> 16 & 0xFF) << ", Length " << (r.attributes & 0xFF) << " to "
         << (r.attributes >> 8 & 0xFF) << "\n";
    out_ << "  count " << (r.count == kNotWritten ? 0 : r.count) << "\n";
    for (const ListedEntry& e : listed.entries) {
      if (e.positioned) {
        out_ << "  entry " << e.index << ": offset " << e.offset << ", length " << e.length << "\n";
      } else {
        out_ << "  record:\n";
      }
      for (const auto& f : e.fields) out_ << "    " << FieldText(f) << "\n";
    }
  }
  if (keysKnown) {
    out_ << "  keys:";
    size_t at = 0;
    for (uint16_t i = 0; i < count; ++i) {
      // The keys lie end to end without separators, so the lengths alone divide them: with lengths
      // 2 and 3 the second key starts at byte 2.
      out_ << " " << ToHex(keys.data() + at, lengths[i], false);
      at += lengths[i];
    }
    out_ << "\n";
  } else if (keyStatus == 1024) {
    out_ << "  keys: none for FIG type " << r.type << "\n";
  }
  if (end) out_ << "  end: byte " << (end - fig) << " of the FIG\n";

  if (padding) return 1;
  if (endMarker) {
    if (left > 1) out_ << "  " << left - 1 << " bytes after the end marker are not decoded\n";
    return 0;
  }
  // With 6 bytes announced and 4 left, the FIG runs 2 past the text, and no next FIG can follow.
  if (own > left) {
    out_ << "  the FIG's Length runs " << own - left << " bytes past the text\n";
    return 0;
  }
  // At least 1, so PrintLine always moves forward.
  return own;
}

}  // namespace vyd::figdecode
