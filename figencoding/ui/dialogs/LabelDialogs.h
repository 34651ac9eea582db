#pragma once
// The FIG 1 label dialogs made known to the view by their keys: FIG 1/0 (100) to FIG 1/6
// (106). The program registers them before it makes its view.
namespace vyd::figencoding {

void RegisterLabelDialogs();

}  // namespace vyd::figencoding
