#pragma once
// The FIG editing dialogs of the editor: RegisterFigDialogs makes every dialog class known
// to the view under its FIG key (FigDialogTable.h), so that a view made afterwards holds
// one object of each. The program calls it once at its start; tests may call it again.
namespace vyd::figencoding {

void RegisterFigDialogs();

}  // namespace vyd::figencoding
