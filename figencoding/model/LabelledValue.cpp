/*
 * Takes settings values apart into numbers and a label, walks the numbered default keys, and turns
 * a FIG header word into a key. The scan stops at the first part that does not read and returns
 * what it has so far.
 */
#include "figencoding/model/LabelledValue.h"

#include "common/Format.h"
#include "figencoding/model/TextHelpers.h"
#include "figencoding/model/TextScanner.h"
#include "platform/IniFile.h"

namespace vyd::figencoding {

LabelledValue ScanLabelledValue(std::string_view value, std::initializer_list<FieldFormat> format) {
  LabelledValue out;
  // Sized up front, so fields that are not reached stay 0.
  out.fields.assign(format.size(), 0);
  TextScanner scan(value);
  size_t i = 0;
  for (const FieldFormat& f : format) {
    if (i > 0) scan.Space();
    if (f.conversion == 'd') {
      const auto v = scan.Decimal(f.width);
      if (!v) return out;
      out.fields[i] = static_cast<uint32_t>(*v);
    } else {
      const auto v = scan.Hex(f.width);
      if (!v) return out;
      out.fields[i] = *v;
    }
    out.fieldsRead = ++i;
  }
  scan.Space();
  if (!scan.Literal('\'')) return out;
  std::string_view rest = scan.Rest();
  if (rest.size() >= kLabelLength) {
    rest = rest.substr(0, kLabelLength);
  } else {
    // Searching from the end keeps quotes inside a short label: Rock'n'Roll' gives Rock'n'Roll.
    const size_t close = rest.rfind('\'');
    if (close != std::string_view::npos) rest = rest.substr(0, close);
  }
  out.label = std::string(rest);
  out.labelRead = true;
  return out;
}

void ForEachLocalDefault(const std::filesystem::path& settingsPath, const char* pattern, int count,
                         const std::function<void(const std::string&)>& f) {
  const platform::IniFile ini(settingsPath);
  for (int n = 0; n < count; ++n) {
    const std::string value = ini.GetString("LocalDefault", Format(pattern, n), "", 200);
    // A gap in the numbering ends the walk, even if later keys exist.
    if (value.empty()) return;
    f(value);
  }
}

int FigRecordKey(uint32_t headerWord) {
  const int type = static_cast<int>((headerWord >> 13) & 0x7);
  if (type == 0) return static_cast<int>(headerWord & 0x1F);
  // 0x2105 has type 1 and extension 5, which gives 105.
  if (type == 1) return 100 + static_cast<int>(headerWord & 0x7);
  return type * 100;
}

}  // namespace vyd::figencoding
