#pragma once
// Reading the id lists' values of the settings file. Every value is a row of numbers,
// separated by blanks, then a label between single quotes:
//
//   [LocalDefault]
//   RDSPI00=d 3 12 'Radio Eins      '
//
// and was read with a scan format such as "%01x %01x %02x '%16c'". ScanLabelledValue
// reads such a value field by field as that format reads it, but never beyond the value:
// the fields up to the first one that does not read, then the label. The label is the 16
// characters behind the opening quote, blanks and quotes included, as the format takes
// them; when fewer than 16 characters follow the quote, the label is the characters
// before the closing (last) quote, or all of them without one. Fields that do not read
// are 0 and leave the label unread (empty).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::figencoding {

struct FieldFormat {
  char conversion;  // 'x' hexadecimal, 'd' decimal
  size_t width;     // the scan width
};

struct LabelledValue {
  std::vector<uint32_t> fields;  // one per format field, 0 when not read
  size_t fieldsRead = 0;
  bool labelRead = false;
  std::string label;  // not padded
};

LabelledValue ScanLabelledValue(std::string_view value, std::initializer_list<FieldFormat> format);

// The values of the keys that `pattern` numbers 00, 01, ... (at most `count` of them) in
// section [LocalDefault] of the settings file, each read with a 200-character buffer, up to the
// first key that is missing or empty: f(value) for each.
void ForEachLocalDefault(const std::filesystem::path& settingsPath, const char* pattern, int count,
                         const std::function<void(const std::string&)>& f);

// The "FIGFILE REC" records of a FIG file text, and the FIG key of a record.
//
// A record is the text behind the keyword up to the next ";", its leading white space
// removed. ForEachFigfileRecord calls f with each record in turn; it ends with 1 when a
// keyword has no ";" behind it or f returns non-zero, else with 0 after the last one.
template <class F>
int ForEachFigfileRecord(std::string_view text, F f) {
  static constexpr std::string_view kKeyword = "FIGFILE REC";
  size_t at = text.find(kKeyword);
  while (at != std::string_view::npos) {
    const size_t start = at + kKeyword.size();
    const size_t end = text.find(';', start);
    if (end == std::string_view::npos) return 1;
    std::string_view record = text.substr(start, end - start);
    while (!record.empty() && (record.front() == ' ' || record.front() == '\t' || record.front() == '\r' ||
                               record.front() == '\n' || record.front() == '\v' || record.front() == '\f'))
      record.remove_prefix(1);
    if (f(record) != 0) return 1;
    at = text.find(kKeyword, start);
  }
  return 0;
}

// The characters [from, from + count) of a record, as far as it has them.
inline std::string_view RecordCharacters(std::string_view record, size_t from, size_t count) {
  return from < record.size() ? record.substr(from, count) : std::string_view();
}

// The FIG key of a 16-bit FIG header word (the record's first four hex digits): FIG type
// = bits 15-13; FIG 0 gives the extension in bits 4-0, FIG 1 gives 100 + bits 2-0, any
// other type gives type x 100.
int FigRecordKey(uint32_t headerWord);

}  // namespace vyd::figencoding
