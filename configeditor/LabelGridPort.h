#pragma once
// The hex grid port of the extended label (common/LabelGridPort.h), under the editor's
// names.
#include "common/LabelGridPort.h"

namespace vyd::configeditor {

using vyd::ILabelGrid;
using vyd::kCellAlternate;
using vyd::kCellShortChar;
using vyd::kGridColumns;
using vyd::kGridRows;

}  // namespace vyd::configeditor
