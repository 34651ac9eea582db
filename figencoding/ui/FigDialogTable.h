#pragma once
// The FIG dialogs of the editor as data: per FIG key (type x 100 + extension) its class,
// template, close message (WM_USER + n), whether the view opens it for a new FIG, which
// OK guard it keeps and whether its show-only look also holds in the EP installation;
// the tool windows' close messages; and the registry through which each dialog class
// makes itself known to the view by its key.
#include <array>
#include <functional>
#include <memory>

namespace vyd::figencoding {

class CFigDialog;
class CNeloView;

inline constexpr unsigned kWmUser = 0x0400;

enum class FigGuard {
  Standard,  // codes in coding mode
  Label,     // codes in coding mode outside the EP installation
  None,      // always codes (FIG 0/10)
};

struct FigDialogEntry {
  int key;
  const char* className;
  int templateId;
  int closeOffset;  // the close message is WM_USER + closeOffset
  bool canOpenNew;
  FigGuard guard;
  // The show-only look ("Close", no Cancel) also in the EP installation.
  bool showOnlyInEp;
  // FIG 0/10: no show-only look, no focus rule.
  bool plainFrame;
  constexpr unsigned CloseMessage() const { return kWmUser + static_cast<unsigned>(closeOffset); }
};

// The 32 dialogs of the FIG types, and the place of FIG 0/12 (no editing dialog).
inline constexpr int kFigDialogCount = 32;
const std::array<FigDialogEntry, kFigDialogCount>& FigDialogTable();
// The entry of a key, null for a key without a dialog.
const FigDialogEntry* FindFigDialogEntry(int key);
// The entry that stands for FIG 0/12: never opened, never shown.
const FigDialogEntry& Fig12PlaceholderEntry();

// The close messages of the view's tool windows.
inline constexpr unsigned kCloseFigBrowser = kWmUser + 6;    // 1030
inline constexpr unsigned kCloseFigList = kWmUser + 7;       // 1031
inline constexpr unsigned kCloseTestDialog = kWmUser + 50;   // 1074
inline constexpr unsigned kCloseEgdDialog = kWmUser + 51;    // 1075

// The registry of dialog classes: each dialog class registers the maker of its object
// under its key; the view makes one object of every registered key in its constructor.
using FigDialogMaker = std::function<std::unique_ptr<CFigDialog>(CNeloView* view)>;
// Registers (or replaces) the maker of a key; false for a key without a table entry.
bool RegisterFigDialog(int key, FigDialogMaker maker);
void UnregisterFigDialog(int key);
// The maker of a key (empty when none is registered).
FigDialogMaker FindFigDialogMaker(int key);

}  // namespace vyd::figencoding
