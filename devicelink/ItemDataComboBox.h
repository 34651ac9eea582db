#pragma once
// The dialog kit's combo box whose entries each carry an integer (the download kinds of
// the software download dialog).
#include "platform/ui/ItemDataComboBox.h"

namespace vyd::devicelink {

using platform::CItemDataComboBox;

}  // namespace vyd::devicelink
