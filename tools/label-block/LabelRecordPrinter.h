#pragma once
// The label records of an editor document as lines for operators: one line per service
// and component label, then one per extended label with its coding and segments.
#include <string>

#include "configeditor/VYD_GUIDoc.h"

namespace vyd::tools {

std::string PrintLabelRecords(const configeditor::CVYD_GUIDoc& doc, bool extendedUcs2);

// A programme service's line without component lines stands for the one blank component
// that the writer leaves out: its record is put back, as the editor's work view does for
// every component, so that the service line is written again.
void RestoreOmittedComponents(configeditor::CVYD_GUIDoc& doc);

}  // namespace vyd::tools
