#pragma once
// The menu and toolbar resources of the main program: menu 128 (the main frame's menu
// bar), the toolbar 205 of the main frame and the toolbar images 128 that the menu shows
// beside its items. The buttons of the main form are hidden; their ids are the commands
// of the toolbar and the menu.
#include <QIcon>
#include <QPixmap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace vyd::mainprogram {

inline constexpr int IDR_MAIN_MENU = 128;
inline constexpr int IDR_MAIN_TOOLBAR = 205;
inline constexpr int IDR_MENU_IMAGES = 128;

// One item of a menu resource: a popup (with items), a command (id), or a separator
// (empty text, id 0, no items).
struct MenuItemDef {
  std::string text;
  int id = 0;
  std::vector<MenuItemDef> items;
  bool IsSeparator() const { return text.empty() && id == 0 && items.empty(); }
  bool IsPopup() const { return !items.empty(); }
};

// The menu resource of the id (its top-level popups as items); nothing for another id.
std::optional<MenuItemDef> LoadMavrokMenu(int id);
// Adds the items of the popup to the menu; a chosen command goes to onCommand. Every
// command item is named by its id (the object name of its QAction).
void FillMenu(QMenu& menu, const MenuItemDef& popup, const std::function<void(int)>& onCommand);

// The command ids of a toolbar resource's buttons in order, 0 for a separator; empty for
// another id.
std::vector<int> LoadMavrokToolbar(int id);
// The image of a command in the toolbar images 128 (16 x 15); null for a command without.
QPixmap ToolbarImage(int imagesId, int commandId);
// The tool tip of a toolbar command; empty when it has none.
std::string ToolbarTip(int commandId);

}  // namespace vyd::mainprogram
