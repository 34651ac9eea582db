#pragma once
// The label edit field port of the extended label (common/LabelEditPort.h), under the
// editor's names.
#include "common/LabelEditPort.h"

namespace vyd::configeditor {

using vyd::CFE_BOLD;
using vyd::CFE_ITALIC;
using vyd::CFE_STRIKEOUT;
using vyd::CFE_UNDERLINE;
using vyd::ILabelEdit;

}  // namespace vyd::configeditor
