#pragma once
// The label records of the editor's document: the labels of services and service
// components as the label block carries them (configeditor/VYD_GUIDoc.h), and their
// extended labels in segments (configeditor/ExtLabel.h).
#include <array>
#include <cstdint>
#include <string>

namespace vyd::configeditor {

// Type letters of a record: the kind of the service (of the component's service).
inline constexpr char16_t kProgrammeType = u'P';
inline constexpr char16_t kDataType = u'D';

// The label of a service or of a service component.
struct LabelRecord {
  char16_t type = kProgrammeType;
  // Bit 15 - i marks character i of the label as one of the short label.
  uint16_t mask = 0;
  // The 16 characters in the DAB character set as hex text, as the label control gives it.
  std::string hexLabel;
  // The label through the label control's character-set table.
  std::u16string unicodeLabel;
  // The label as the label block writes it (Windows-1252).
  std::string text;
  bool operator==(const LabelRecord&) const = default;
};

inline constexpr size_t kExtLabelRecordSegments = 8;

// One segment of an extended label record.
struct ExtLabelSegmentRecord {
  uint16_t flags = 0;
  std::string hex;
  std::u16string text;
  bool operator==(const ExtLabelSegmentRecord&) const = default;
};

// The extended label of a service or of a service component.
struct ExtLabelRecord {
  char16_t type = kProgrammeType;
  // 0 to 8.
  uint8_t segmentCount = 0;
  std::array<ExtLabelSegmentRecord, kExtLabelRecordSegments> segments{};
  // The whole extended label as text.
  std::u16string text;
  bool operator==(const ExtLabelRecord&) const = default;
};

}  // namespace vyd::configeditor
