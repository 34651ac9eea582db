// The label block: the label records written as a block and read back from one.
#include <algorithm>

#include "common/Cp1252.h"
#include "common/Format.h"
#include "common/Hex.h"
#include "common/StringUtil.h"
#include "configeditor/ExtLabel.h"
#include "configeditor/VYD_GUIDoc.h"
#include "platform/MessageService.h"

namespace vyd::configeditor {
namespace {

constexpr size_t kSIdDigits = 8;
constexpr size_t kHexLabelDigits = 32;
constexpr size_t kLabelCharacters = 16;
constexpr size_t kMaskDigits = 4;
constexpr size_t kMaxSegmentDigits = 32;

// The column of each field of a normal line.
constexpr size_t kLabelColumn = 9;
constexpr size_t kMaskColumn = 42;
constexpr size_t kLineTypeColumn = 47;
constexpr size_t kTypeLetterColumn = 49;
constexpr size_t kSCIdSColumn = 51;
constexpr size_t kServiceTextColumn = 51;
constexpr size_t kComponentTextColumn = 53;

// The characters of a line from pos, as far as the line goes.
std::string_view Field(std::string_view line, size_t pos, size_t n = std::string_view::npos) {
  return pos < line.size() ? line.substr(pos, n) : std::string_view();
}

std::optional<uint32_t> HexOf(std::string_view text, size_t digits) {
  if (text.size() != digits) return std::nullopt;
  const auto value = ParseHex(text, digits);
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// A failed check: the message, then the offending characters where there are any.
bool Refuse(const char* message, std::optional<std::string_view> offending = std::nullopt) {
  platform::AfxMessageBox(message);
  if (offending) platform::AfxMessageBox(*offending);
  return false;
}

char TypeChar(char16_t type) { return type < 0x100 ? static_cast<char>(type) : '?'; }

// A text field: the record's text on one line. A line break in it would end the line and
// make the rest of the text a line of its own, so control characters are written as
// blanks.
std::string TextField(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}

// The label field: 32 hex digits. A record whose hex label is not 32 characters long (a
// new record's empty one) is written as the label control gives it back: two digits per
// character, blanks where the text has no pair.
std::string LabelField(const std::string& hexLabel) {
  if (hexLabel.size() == kHexLabelDigits) return hexLabel;
  std::string field;
  for (size_t i = 0; i < kLabelCharacters; ++i) {
    const size_t pos = 2 * i;
    const bool pair = pos + 1 < hexLabel.size() && HexDigitValue(hexLabel[pos]) >= 0 && HexDigitValue(hexLabel[pos + 1]) >= 0;
    field += pair ? ToUpperAscii(hexLabel.substr(pos, 2)) : std::string("20");
  }
  return field;
}

// An empty segment (its bytes ended at once, as a segment of one NUL byte does) has no
// hex of its own; it is written as the one NUL byte "00", which reads back as the same
// empty segment in either coding, and the fields behind it stay in their places.
constexpr const char* kEmptySegmentHex = "00";

std::string SegmentFields(const ExtLabelRecord& record) {
  std::string fields;
  const size_t n = std::min<size_t>(record.segmentCount, kExtLabelRecordSegments);
  for (size_t i = 0; i < n; ++i) {
    const std::string& hex = record.segments[i].hex;
    fields += " " + (hex.empty() ? std::string(kEmptySegmentHex) : hex) + Format(" %04X", record.segments[i].flags);
  }
  return fields;
}

// The next line of text from pos (without its line feed); pos moves behind it.
std::string_view NextLine(std::string_view text, size_t& pos) {
  const size_t end = std::min(text.find('\n', pos), text.size());
  const std::string_view line = text.substr(pos, end - pos);
  pos = end < text.size() ? end + 1 : text.size();
  return line;
}

}  // namespace

std::string CVYD_GUIDoc::GetLabelBlock() const {
  std::string block;
  for (const auto& [sid, record] : m_ServiceLabels) {
    if (sid == 0) continue;
    const auto components = m_ComponentLabels.find(sid);
    if (components == m_ComponentLabels.end() || components->second.empty()) continue;
    block += Format("%08X %s %04X %c %c %-16s\n", sid, LabelField(record.hexLabel).c_str(), record.mask, 'S',
                    TypeChar(record.type), TextField(record.text).c_str());
  }
  for (const auto& [sid, components] : m_ComponentLabels) {
    if (sid == 0) continue;
    for (const auto& [scids, record] : components) {
      // The one blank component of a programme service is the service itself.
      if (record.type == kProgrammeType && components.size() == 1 && scids == 0 && record.hexLabel == kBlankHexLabel)
        continue;
      block += Format("%08X %s %04X %c %c %1X %-16s\n", sid, LabelField(record.hexLabel).c_str(), record.mask, 'C',
                      TypeChar(record.type), scids, TextField(record.text).c_str());
    }
  }
  const std::string extended = GetExtLabelLines();
  const std::string_view lines = Trim(extended);
  if (!lines.empty()) {
    block += kExtLabelMarker;
    block += '\n';
    block += lines;
  }
  return block;
}

std::string CVYD_GUIDoc::GetExtLabelLines() const {
  std::string lines;
  const unsigned coding = ExtLabelsInUcs2() ? 8 : 0;
  const auto text = [](const ExtLabelRecord& r) { return TextField(Utf8ToCp1252(Utf16ToUtf8(r.text))); };
  for (const auto& [sid, record] : m_ExtServiceLabels) {
    if (sid == 0 || (record.type != kProgrammeType && record.type != kDataType)) continue;
    lines += Format("%08X %x%s %c %c %-16s\n", sid, record.segmentCount + coding, SegmentFields(record).c_str(), 'S',
                    TypeChar(record.type), text(record).c_str());
  }
  for (const auto& [sid, components] : m_ExtComponentLabels) {
    if (sid == 0) continue;
    for (const auto& [scids, record] : components) {
      const bool onlyEmpty = components.size() == 1 && scids == 0 && record.segmentCount == 0;
      if (record.type != kDataType && (record.type != kProgrammeType || onlyEmpty)) continue;
      lines += Format("%08X %x%s %c %c %1X %-16s\n", sid, record.segmentCount + coding, SegmentFields(record).c_str(),
                      'C', TypeChar(record.type), scids, text(record).c_str());
    }
  }
  return lines;
}

bool CVYD_GUIDoc::ReadLabelBlock(std::string block) {
  const std::string_view text = Trim(block);
  std::unique_ptr<ILabelControl> control = m_Services.createLabelControl();
  if (!control) return false;
  control->SetLabelLength(static_cast<int16_t>(kLabelCharacters));
  control->SetShortLabelLength(8);
  bool complete = true;
  size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view line = NextLine(text, pos);
    if (line.empty()) break;
    if (line == kExtLabelMarker) {
      control.reset();
      const std::string_view rest = text.substr(pos);
      if (!rest.empty() && !ReadExtLabelLines(rest)) complete = false;
      break;
    }
    // A bad line is reported and left out; the lines after it are read all the same.
    if (!ReadNormalLine(line, *control)) complete = false;
  }
  return complete;
}

bool CVYD_GUIDoc::ReadNormalLine(std::string_view line, ILabelControl& control) {
  const std::string_view sidText = Field(line, 0, kSIdDigits);
  const auto sid = HexOf(sidText, kSIdDigits);
  if (!sid) return Refuse(kBadServId, sidText);
  const std::string_view label = Field(line, kLabelColumn, kHexLabelDigits);
  const std::string_view maskText = Field(line, kMaskColumn, kMaskDigits);
  const auto mask = HexOf(maskText, kMaskDigits);
  if (!mask) return Refuse(kBadLabelFlag, maskText);
  const char type = kLineTypeColumn < line.size() ? line[kLineTypeColumn] : '\0';
  if (type != 'S' && type != 'C') return Refuse(kUnknownLabelType);
  const char letter = kTypeLetterColumn < line.size() ? line[kTypeLetterColumn] : ' ';
  uint32_t scids = 0;
  std::string_view text = Field(line, kServiceTextColumn);
  if (type == 'C') {
    const std::string_view scidsText = Field(line, kSCIdSColumn, 1);
    const auto value = HexOf(scidsText, 1);
    if (!value) return Refuse(kBadScIds, scidsText);
    scids = *value;
    text = Field(line, kComponentTextColumn);
  }

  control.SetHexLabel(label);
  control.SetSelctedChars(static_cast<int32_t>(*mask));
  LabelRecord record;
  record.hexLabel = control.GetHexLabel();
  record.mask = static_cast<uint16_t>(control.GetSelctedChars());
  record.unicodeLabel = control.GetUnicodeLabel();
  record.type = static_cast<unsigned char>(letter);
  record.text = std::string(text);
  if (type == 'S')
    m_ServiceLabels[*sid] = std::move(record);
  else
    m_ComponentLabels[*sid][static_cast<uint8_t>(scids)] = std::move(record);
  return true;
}

bool CVYD_GUIDoc::ReadExtLabelLines(std::string_view lines) {
  const std::string_view text = Trim(lines);
  bool complete = true;
  size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view line = NextLine(text, pos);
    if (line.empty()) break;
    if (!ReadExtLine(line)) complete = false;
  }
  return complete;
}

bool CVYD_GUIDoc::ReadExtLine(std::string_view line) {
  const std::string_view sidText = Field(line, 0, kSIdDigits);
  const auto sid = HexOf(sidText, kSIdDigits);
  if (!sid) return Refuse(kBadServId, sidText);
  const std::string_view countText = Field(line, kSIdDigits + 1, 1);
  const auto digit = HexOf(countText, 1);
  if (!digit) return Refuse(kBadSegmentCount, countText);
  const size_t segments = *digit & 7;
  const bool ucs2 = (*digit & 8) != 0;

  CExtLabel label(kExtLabelCapacity);
  label.SetEncoding(ucs2);
  label.SetSegmentCount(segments);
  size_t pos = kSIdDigits + 3;
  for (size_t i = 0; i < segments; ++i) {
    // The segment's hex runs up to the next blank (at least one character); at most 32
    // digits of it count. A blank right at the start is an empty hex field, as blocks
    // hold that were written with an empty segment's hex left out: the segment is empty
    // and its flag field follows, instead of the flag field being taken for its hex.
    const bool emptyField = pos < line.size() && line[pos] == ' ';
    const size_t blank = pos < line.size() ? line.find(' ', emptyField ? pos : pos + 1) : std::string_view::npos;
    if (blank == std::string_view::npos) return Refuse(kBadHexLabel, Field(line, pos));
    const std::string_view hex = line.substr(pos, std::min(blank - pos, kMaxSegmentDigits));
    pos = blank + 1;
    const std::string_view flagText = Field(line, pos, kMaskDigits);
    const auto flags = HexOf(flagText, kMaskDigits);
    if (!flags) return Refuse(kBadLabelFlag, flagText);
    pos += kMaskDigits + 1;
    label.SetSegmentHex(i, hex);
    label.SetSegmentFlags(i, *flags);
  }
  label.ChangeEncoding(ExtLabelsInUcs2());

  // Line type, type letter and SCIdS, each followed by a blank.
  const auto next = [&](char missing) {
    const char c = pos < line.size() ? line[pos] : missing;
    pos = std::min(pos + 2, std::max(pos, line.size()));
    return c;
  };
  const char type = next('\0');
  if (type != 'S' && type != 'C') return Refuse(kUnknownLabelType);
  const char letter = next(' ');
  uint32_t scids = 0;
  if (type == 'C') {
    const std::string_view scidsText = Field(line, pos, 1);
    const auto value = HexOf(scidsText, 1);
    if (!value) return Refuse(kBadScIds, scidsText);
    scids = *value;
    next(' ');
  }

  ExtLabelRecord record;
  record.segmentCount = static_cast<uint8_t>(label.GetSegmentCount());
  for (size_t i = 0; i < label.GetSegmentCount() && i < kExtLabelRecordSegments; ++i) {
    record.segments[i].hex = label.GetSegmentHex(i);
    record.segments[i].flags = static_cast<uint16_t>(label.GetSegmentFlags(i));
    record.segments[i].text = label.GetSegmentText(i);
  }
  record.type = static_cast<unsigned char>(letter);
  record.text = Utf8ToUtf16(Cp1252ToUtf8(Field(line, pos)));
  if (type == 'S')
    m_ExtServiceLabels[*sid] = std::move(record);
  else
    m_ExtComponentLabels[*sid][static_cast<uint8_t>(scids)] = std::move(record);
  return true;
}

}  // namespace vyd::configeditor
