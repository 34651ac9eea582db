#pragma once
// The FIG 2 dialogs of the editor: the extended ensemble, region and X-PAD user
// application labels (2/0, 2/3, 2/6), which code their labels through the extended label
// page, and the show-only dialogs of stored extended programme service, service
// component and data service labels (2/1, 2/4, 2/5). Registers each class under its FIG
// key for the view (figencoding/ui/FigDialogTable.h).
namespace vyd::figencoding {

void RegisterExtLabelDialogs();

}  // namespace vyd::figencoding
