/*
 * Turns a document's label maps into text lines and puts blank components back where a programme
 * service has none. Printing only reads the document, while the restoring step changes it, so that
 * step must come after the block is read and before printing for the listing to show those
 * components.
 */
#include "tools/label-block/LabelRecordPrinter.h"

#include "common/Cp1252.h"
#include "common/Format.h"

namespace vyd::tools {
namespace {

using configeditor::ExtLabelRecord;
using configeditor::LabelRecord;

std::string Letter(char16_t type) { return Utf16ToUtf8(std::u16string(1, type)); }

std::string Normal(const std::string& what, const LabelRecord& r) {
  return what + " " + Letter(r.type) + Format(" mask %04X", r.mask) + " hex " + r.hexLabel + " label \"" +
         Utf16ToUtf8(r.unicodeLabel) + "\" text \"" + Cp1252ToUtf8(r.text) + "\"\n";
}

// The coding named comes from the caller, not from the record; the texts are converted from UTF-16
// either way.
std::string Extended(const std::string& what, const ExtLabelRecord& r, bool ucs2) {
  std::string line = what + " " + Letter(r.type) + (ucs2 ? " UCS-2 " : " UTF-8 ") +
                     std::to_string(r.segmentCount) + (r.segmentCount == 1 ? " segment" : " segments");
  // The line gives the count as stored, but the loop also stops at the array's size, so a larger
  // count cannot read past it.
  for (size_t i = 0; i < r.segmentCount && i < configeditor::kExtLabelRecordSegments; ++i) {
    const auto& s = r.segments[i];
    line += " [" + s.hex + Format(" %04X", s.flags) + " \"" + Utf16ToUtf8(s.text) + "\"]";
  }
  return line + " text \"" + Utf16ToUtf8(r.text) + "\"\n";
}

}  // namespace

std::string PrintLabelRecords(const configeditor::CVYD_GUIDoc& doc, bool extendedUcs2) {
  std::string out;
  for (const auto& [sid, r] : doc.m_ServiceLabels) out += Normal(Format("service %08X", sid), r);
  // Service 0xD3E1 with component key 10 gives "component 0000D3E1/A".
  for (const auto& [sid, components] : doc.m_ComponentLabels)
    for (const auto& [scids, r] : components) out += Normal(Format("component %08X/%X", sid, scids), r);
  for (const auto& [sid, r] : doc.m_ExtServiceLabels)
    out += Extended(Format("extended service %08X", sid), r, extendedUcs2);
  for (const auto& [sid, components] : doc.m_ExtComponentLabels)
    for (const auto& [scids, r] : components)
      out += Extended(Format("extended component %08X/%X", sid, scids), r, extendedUcs2);
  return out;
}

void RestoreOmittedComponents(configeditor::CVYD_GUIDoc& doc) {
  for (const auto& [sid, service] : doc.m_ServiceLabels) {
    // This test must precede the lookup below, which adds an empty entry for a service that has
    // none.
    if (sid == 0 || service.type != configeditor::kProgrammeType) continue;
    auto& components = doc.m_ComponentLabels[sid];
    if (!components.empty()) continue;
    LabelRecord blank;
    blank.type = configeditor::kProgrammeType;
    blank.hexLabel = configeditor::kBlankHexLabel;
    blank.unicodeLabel = std::u16string(16, u' ');
    components[0] = blank;
  }
}

}  // namespace vyd::tools
