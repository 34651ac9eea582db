#pragma once
// Hands the view its tool windows: the FIG browser, the FIG list, the Status and
// Statistics dialogs, the Test and the Ensemble Global Data dialog, one object each.
namespace vyd::figencoding {

class CNeloView;

void InstallToolWindows(CNeloView& view);

}  // namespace vyd::figencoding
