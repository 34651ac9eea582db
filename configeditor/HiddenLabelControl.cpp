/*
 * Creates the label control behind its interface; the caller owns it.
 */
#include "configeditor/HiddenLabelControl.h"

namespace vyd::configeditor {

std::unique_ptr<ILabelControl> CreateHiddenLabelControl() { return std::make_unique<CHiddenLabelControl>(); }

}  // namespace vyd::configeditor
