/*
 * Describes the main menu and toolbar as data and turns the menu description into Qt menus with
 * icons. Command numbers tie everything together: the menu tree, the toolbar list and kTools
 * repeat the same ids, so a changed id must change in all of them. FillMenu walks the tree from
 * LoadMavrokMenu and fetches icons through ToolbarImage, which draws them from the kTools row that
 * also supplies the tip.
 */
#include "mainprogram/ui/MavrokMenus.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include "common/QtText.h"

namespace vyd::mainprogram {
namespace {

MenuItemDef Popup(std::string text, std::vector<MenuItemDef> items) { return {std::move(text), 0, std::move(items)}; }
MenuItemDef Item(std::string text, int id) { return {std::move(text), id, {}}; }
MenuItemDef Separator() { return {}; }

struct ToolDef {
  int id;
  const char* glyph;  // what the button shows
  unsigned colour;    // 0xRRGGBB of its square
  const char* tip;
};

// The toolbar commands with their pictures.
constexpr ToolDef kTools[] = {
    {57600, "N", 0x3A6EA5, "New configuration"},
    {57601, "O", 0x3A6EA5, "Open a configuration"},
    {1133, "S", 0x3A6EA5, "Save"},
    {1028, "A", 0x3A6EA5, "Save As"},
    {1009, "+", 0x2E8B57, "Add stream"},
    {1010, "-", 0xB22222, "Delete stream"},
    {1011, "M", 0x6A5ACD, "MCI Config"},
    {1012, "F", 0x8B4513, "Nelo"},
    {1013, "U", 0x708090, "Undo"},
    {1014, "R", 0xD2691E, "Reconfig"},
    {33174, "X", 0xD2691E, "Express Reconfig"},
    {1253, "E", 0x800000, "End Of Broadcast"},
    {1134, "i", 0x4682B4, "MCI Info"},
    {1135, "f", 0x4682B4, "FIG Info"},
    {32771, "C", 0x228B22, "Current Config"},
    {32772, "Nx", 0xDAA520, "Next Config"},
    {32773, "W", 0x4169E1, "Work Config"},
    {57664, "?", 0x505050, "About"},
};

// Gives null for a command without a picture, such as Exit (57665), so callers must test the
// result. The pointer refers to the static table and stays valid.
const ToolDef* FindTool(int id) {
  for (const ToolDef& t : kTools)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace

// The outer popup has no text and only holds the top-level menus. Qt shows what follows a tab as
// shortcut text; no key is bound by it.
std::optional<MenuItemDef> LoadMavrokMenu(int id) {
  if (id != IDR_MAIN_MENU) return std::nullopt;
  return Popup("", {
                       Popup("&File", {Item("&New\tCtrl+N", 57600), Item("&Open...\tCtrl+O", 57601),
                                       Item("&Save\tCtrl+S", 1133), Item("Save &As...", 1028), Separator(),
                                       Item("E&xit", 57665)}),
                       Popup("&View", {Item("&Current Config", 32771), Item("&Next Config", 32772),
                                       Item("&Work Config", 32773), Separator(), Item("&Toolbar", 59392),
                                       Item("&Statusbar", 59393), Separator(), Item("System &Panel", 33134)}),
                       Popup("&Configuration",
                             {Item("&Add stream", 1009), Item("&Delete stream", 1010), Item("&Undo", 1013),
                              Separator(), Item("MCI Config", 1011), Item("Nelo", 1012), Separator(),
                              Item("&Reconfig", 1014), Item("&Express Reconfig", 33174),
                              Item("End Of &Broadcast", 1253), Separator(), Item("MCI &Info", 1134),
                              Item("&FIG Info", 1135)}),
                       Popup("temp", {Item("LOG Data to SM (Bin)", 32840)}),
                       Popup("&Help", {Item("&About Mavrok...", 57664)}),
                   });
}

// Recurses into each submenu with the same callback, so commands at any depth report to one place.
// The text of `popup` itself is not used here.
void FillMenu(QMenu& menu, const MenuItemDef& popup, const std::function<void(int)>& onCommand) {
  for (const MenuItemDef& item : popup.items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (item.IsPopup()) {
      QMenu* sub = menu.addMenu(ToQString(item.text));
      FillMenu(*sub, item, onCommand);
    } else {
      QAction* action = menu.addAction(ToQString(item.text));
      // The decimal id as object name, such as "1133", allows an action to be found by its
      // command.
      action->setObjectName(QString::number(item.id));
      const QPixmap image = ToolbarImage(IDR_MENU_IMAGES, item.id);
      if (!image.isNull()) action->setIcon(QIcon(image));
      // The lambda keeps its own copies of the id and callback, because the menu description may
      // be gone by the time the action is triggered.
      const int id = item.id;
      QObject::connect(action, &QAction::triggered, action, [onCommand, id] {
        if (onCommand) onCommand(id);
      });
    }
  }
}

// A 0 is not a command but marks the gap between two groups of buttons.
std::vector<int> LoadMavrokToolbar(int id) {
  if (id != IDR_MAIN_TOOLBAR) return {};
  return {57600, 57601, 1133, 0, 32771, 32772, 32773, 0, 1009, 1010, 1013, 0, 1011, 1012, 0,
          1014, 33174, 1253, 0, 1134, 1135, 0, 57664};
}

// Both image ids yield the same drawing. An unknown image id or command gives a null pixmap, which
// FillMenu takes as "no icon".
QPixmap ToolbarImage(int imagesId, int commandId) {
  if (imagesId != IDR_MENU_IMAGES && imagesId != IDR_MAIN_TOOLBAR) return {};
  const ToolDef* t = FindTool(commandId);
  if (!t) return {};
  QPixmap pixmap(16, 15);
  pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Unpacks 0xRRGGBB: 0x3A6EA5 gives red 58, green 110, blue 165.
  p.setBrush(QColor((t->colour >> 16) & 0xFF, (t->colour >> 8) & 0xFF, t->colour & 0xFF));
  p.drawRoundedRect(QRectF(1, 1, 14, 13), 3, 3);
  QFont f("Arial");
  // Two characters, as in "Nx", need the smaller size to fit the square.
  f.setPixelSize(std::string_view(t->glyph).size() > 1 ? 8 : 11);
  f.setBold(true);
  p.setFont(f);
  // The square was drawn without a pen to avoid an outline; text needs one to be visible.
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QString::fromLatin1(t->glyph));
  return pixmap;
}

std::string ToolbarTip(int commandId) {
  const ToolDef* t = FindTool(commandId);
  return t ? t->tip : "";
}

}  // namespace vyd::mainprogram
