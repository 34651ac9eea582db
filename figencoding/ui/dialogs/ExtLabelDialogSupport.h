#pragma once
// What the FIG 2 dialogs share: the segment fields of the show-only dialogs (segment
// number and count, coding, flag field, the segment's bytes) and the ports of their
// controls for the lookups and the label model.
#include <memory>
#include <string>

#include "figencoding/model/ExtLabel.h"
#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"

class QWidget;

namespace vyd::platform {
class DialogBuilder;
class DialogHost;
}  // namespace vyd::platform

namespace vyd::figencoding {

class CLabelRichEdit;

inline constexpr int IDC_SEGMENT_NUMBER = 1001;
inline constexpr int IDC_SEGMENT_COUNT = 1002;
inline constexpr int IDC_SEGMENT_FLAGS = 1003;
inline constexpr int IDC_SEGMENT_BYTES = 1004;
inline constexpr int IDC_SEGMENT_CODING = 1316;
inline constexpr int IDC_EXT_RICH_LABEL = 1469;
inline constexpr int IDC_EXT_EDIT = 1470;
inline constexpr int IDC_EXT_CODING_NAME = 1480;

// The group "Service Label Segment" at (x, y) of a width: the read-only edits 1001 to
// 1004 and the disabled coding combo 1316.
void CreateSegmentControls(platform::DialogBuilder& b, int x, int y, int cx);
// Fills them: the one entry "UCS-2" or "UTF-8" selected, the flags "%04X", the bytes, the
// count "%d" and the segment number (index + 1) "%d".
void ShowSegmentFields(platform::DialogHost& dialog, bool ucs2, int flags, const std::string& bytes, int count,
                       int index);

// The group with the read-only label rich edit 1469, the coding static 1480 and the
// "Edit" button 1470, at (x, y) of a width.
CLabelRichEdit* CreateLabelControls(platform::DialogBuilder& b, std::string_view group, int x, int y, int cx);
// The rich edit made read-only and showing the label, the static its coding's name.
void ShowLabel(platform::DialogHost& dialog, const CExtLabel& label);
// Runs the extended label page on the label with the document's coding setting; after OK
// the rich edit and the static show it again.
void EditLabel(platform::DialogHost& dialog, CExtLabel& label, int codingSetting, QWidget* parent);

// The first characters of a text.
inline std::string FirstChars(const std::string& text, size_t n) { return text.substr(0, n); }

}  // namespace vyd::figencoding
