/*
 * Lets the operator look through the stored MCIs and FIG files and choose what to request or
 * delete. BuildZudeTree turns the database view into plain items, which the first dialog keeps in
 * m_store; the tree widget carries their keys, and a selection is looked up in the store again by
 * key. The second dialog lists either FIG files or MCIs, depending on its mode. The buttons leave
 * the chosen names in members and end the dialog with a code, and the Run functions at the end
 * copy both into a StoredDataChoice for the caller.
 */
#include "mainprogram/ui/dialogs/ZudeDialogs.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

#include "common/Format.h"
#include "common/QtText.h"
#include "common/StringUtil.h"
#include "mainprogram/config/StoredMap.h"
#include "mainprogram/ui/dialogs/DialogPictures.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

namespace {

constexpr const char* kEndOfBroadcast = "000EndOfBrdcst";
constexpr int kKeyRole = Qt::UserRole;

std::string FormatTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  // With a four-digit year the text takes 19 characters and the closing zero, in the machine's
  // local time.
  char text[64];
  std::strftime(text, sizeof text, "%H:%M:%S %d.%m.%Y", &local);
  return text;
}

std::string Trimmed(const std::string& s) { return std::string(Trim(s)); }

ZudeTreeItem* FindKey(std::vector<ZudeTreeItem>& items, const std::string& key) {
  for (ZudeTreeItem& item : items) {
    if (item.key == key) return &item;
    if (ZudeTreeItem* found = FindKey(item.children, key)) return found;
  }
  return nullptr;
}

// Marks bold the first item of the kind (any kind: -1) with the key, through all levels.
void MarkBold(std::vector<ZudeTreeItem>& items, const std::string& key, int kind) {
  // The walk does not stop at a match: each item with this key and kind becomes bold, at whatever
  // level it stands.
  for (ZudeTreeItem& item : items) {
    if (item.key == key && (kind < 0 || item.kind == kind)) item.bold = true;
    MarkBold(item.children, key, kind);
  }
}

QTreeWidgetItem* MakeTreeItem(const ZudeTreeItem& item, const std::vector<QPixmap>& images) {
  auto* node = new QTreeWidgetItem(QStringList{ToQString(item.text)});
  node->setData(0, kKeyRole, ToQString(item.key));
  // An image number outside the list leaves the item without an icon instead of reading past the
  // vector.
  if (item.image >= 0 && static_cast<size_t>(item.image) < images.size()) node->setIcon(0, QIcon(images[item.image]));
  if (item.bold) {
    QFont f = node->font(0);
    f.setBold(true);
    node->setFont(0, f);
  }
  // addChild hands each child to its node, so only the top node still needs an owner; it gets one
  // from addTopLevelItem.
  for (const ZudeTreeItem& child : item.children) node->addChild(MakeTreeItem(child, images));
  return node;
}

const ZudeTreeItem* FindByKey(const std::vector<ZudeTreeItem>& items, const std::string& key) {
  for (const ZudeTreeItem& item : items) {
    if (item.key == key) return &item;
    if (const ZudeTreeItem* found = FindByKey(item.children, key)) return found;
  }
  return nullptr;
}

}  // namespace

// Gives "[prefix] name" and adds the time in brackets unless the activation time is still the
// initial one. The blanks before the bracket differ by kind: four for a FIG file, three for an
// MCI.
std::string ZudeEntryText(const std::string& storedName, std::time_t activation, bool figFile) {
  std::string text = vyd::Format("[%s] %s", CfgIdMng::GetIdPrefix(storedName).c_str(),
                                 CfgIdMng::StripIdPrefix(storedName).c_str());
  if (!IsInitialActivationTime(activation))
    text += vyd::Format(figFile ? "    ( %s )" : "   ( %s )", FormatTime(activation).c_str());
  return text;
}

// The order of the steps matters: MCIs look for their profile among the roots, FIG files look for
// their MCI below the profile, and only when all are placed can empty profiles be told from used
// ones. An entry whose parent is not found is kept one or more levels higher, so nothing stored
// drops out of the tree.
std::vector<ZudeTreeItem> BuildZudeTree(const ZudeDatabaseView& view, CfgIdMng& ids) {
  std::vector<ZudeTreeItem> roots;
  // 2. the profiles
  for (const std::string& name : view.profileNames) {
    ZudeTreeItem p;
    p.key = p.text = Trimmed(name);
    p.kind = ZudeTreeItem::kProfile;
    p.image = 0;
    roots.push_back(p);
  }
  auto findRoot = [&roots](const std::string& key) -> ZudeTreeItem* {
    // The pointer goes into roots and is invalid after the next push_back there, so callers use it
    // at once. The kind is checked because MCIs and FIG files without a profile stand among the
    // roots too.
    for (ZudeTreeItem& r : roots)
      if (r.kind == ZudeTreeItem::kProfile && r.key == key) return &r;
    return nullptr;
  };
  // 3. the MCIs
  for (const CMCIMapEntry& e : view.mcis) {
    ZudeTreeItem m;
    m.key = m.entryName = e.Name;
    m.text = ZudeEntryText(e.Name, e.ActivationTime, false);
    m.kind = ZudeTreeItem::kMci;
    m.image = 1;
    if (ZudeTreeItem* profile = findRoot(ids.GetProfileOfIdName(e.Name)))
      profile->children.push_back(m);
    else
      roots.push_back(m);
  }
  // 4. the FIG files
  for (const CFFMapEntry& e : view.figFiles) {
    ZudeTreeItem f;
    f.key = f.entryName = e.Name;
    f.text = ZudeEntryText(e.Name, e.ActivationTime, true);
    f.kind = ZudeTreeItem::kFigFile;
    f.image = 4;
    std::string cfgName, profile;
    ids.CheckIdName(e.Name, cfgName, profile);
    // An MCI's key is its full stored name, so the parent is found by putting the FIG file's own
    // prefix directly before the configuration name: prefix "P" and configuration "C" look for the
    // key "PC".
    const std::string parentKey = CfgIdMng::GetIdPrefix(e.Name) + cfgName;
    ZudeTreeItem* profileItem = profile.empty() ? nullptr : findRoot(profile);
    if (!profileItem) {
      roots.push_back(f);
      continue;
    }
    auto mci = std::find_if(profileItem->children.begin(), profileItem->children.end(),
                            [&](const ZudeTreeItem& c) { return c.key == parentKey; });
    // The search compares keys only and may stop at a FIG file placed here earlier; the kind check
    // then puts this file directly below the profile.
    if (mci != profileItem->children.end() && mci->kind == ZudeTreeItem::kMci)
      mci->children.push_back(f);
    else
      profileItem->children.push_back(f);
  }
  // 5. profiles without anything stored go
  roots.erase(std::remove_if(roots.begin(), roots.end(),
                             [](const ZudeTreeItem& r) { return r.kind == ZudeTreeItem::kProfile && r.children.empty(); }),
              roots.end());
  // 7. the bold marks
  if (!view.currentProfile.empty()) MarkBold(roots, Trimmed(view.currentProfile), -1);
  std::string currentKey;
  // The end-of-broadcast entry is matched by its plain name; any other current name is built anew
  // from the ids, in the form the stored names have.
  if (view.currentName == kEndOfBroadcast) {
    currentKey = view.currentName;
  } else {
    const std::string name = ids.GetNameOfIds(view.currentProfileId, view.currentId);
    currentKey = CfgIdMng::BuildIdName(view.currentId, name, view.currentProfileId).value_or(std::string());
  }
  // An empty key means that no name could be built from the ids; no MCI is marked then.
  if (!currentKey.empty()) MarkBold(roots, currentKey, ZudeTreeItem::kMci);
  for (const CFIGFileData& f : view.currentFigFiles) {
    // A FIG file of the current configuration that does not belong to the broadcast gets no mark,
    // even if a stored entry has its name.
    if (!f.BelongsToBroadcast()) continue;
    const std::string key = ids.FormatIdName(view.currentId, f.GetName(), view.currentProfileId);
    if (!key.empty()) MarkBold(roots, key, ZudeTreeItem::kFigFile);
  }
  return roots;
}

// ---- dialog 9137

CZudeDatabaseDlg::CZudeDatabaseDlg(ZudeDatabaseView view, std::function<void()> deleteAll, QWidget* parent)
    : Dialog({IDD_ZUDE_DATABASE, "MCIs and FIG Files stored on the Ensemble Multiplexer", 296, 206}, parent),
      m_view(std::move(view)),
      m_deleteAll(std::move(deleteAll)) {
  // The dialog works on its own copy of the id manager and clears the pointer, so it does not
  // depend on the caller's object afterwards. Without one, m_ids stays as constructed.
  if (m_view.ids) m_ids = *m_view.ids;
  m_view.ids = nullptr;
  MapCommand(IDC_REQUEST_FF, [this] { OnRequestFf(); });
  MapCommand(IDC_REQUEST_MCI, [this] { OnRequestMci(); });
  MapCommand(IDC_NEXT_MCI, [this] {
    m_strResult = "NEXT";
    EndByButton(2);
  });
  MapCommand(IDC_REQUEST_LIST, [this] { EndByButton(3); });
  MapCommand(IDC_DEL_UNUSED, [this] { OnDelUnused(); });
  MapCommand(IDC_DEL_ALL, [this] { OnDelAll(); });
  MapCommand(platform::IDOK, [this] { EndByButton(0); });
}

// This runs while the members still exist. The base destructor comes after they are gone, and a
// selection change in the tree ends in OnSelChanged, which reads m_store.
CZudeDatabaseDlg::~CZudeDatabaseDlg() { DestroyControls(); }

void CZudeDatabaseDlg::CreateControls(platform::DialogBuilder& b) {
  m_tree = new QTreeWidget(this);
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->setIconSize(QSize(16, 16));
  QObject::connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
  b.Control(m_tree, IDC_ZUDE_TREE, 7, 7, 212, 192, platform::WS_TABSTOP);
  b.PushButton(IDC_REQUEST_MCI, "Request MCI", 228, 7, 60, 14, false, platform::WS_DISABLED);
  b.PushButton(IDC_REQUEST_FF, "Request FF", 228, 25, 60, 14, false, platform::WS_DISABLED);
  b.PushButton(IDC_REQUEST_LIST, "Request List", 228, 43, 60, 14);
  b.PushButton(IDC_NEXT_MCI, "NEXT MCI", 228, 61, 60, 14);
  b.PushButton(IDC_DEL_UNUSED, "Del. Unused", 228, 97, 60, 14);
  b.PushButton(IDC_DEL_ALL, "Try to Del. All", 228, 115, 60, 14);
  b.PushButton(platform::IDOK, "OK", 228, 185, 60, 14, true);
}

bool CZudeDatabaseDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The order fixes the numbers that BuildZudeTree puts into image: 0 profile, 1 MCI, 4 FIG file.
  // A bitmap inserted before the last one would shift them.
  const std::vector<QPixmap> images =
      DialogImageList({IDB_PROFILE, IDB_MCI, IDB_KIND_SERVICE, IDB_KIND_CONDITIONAL, IDB_KIND_FIG},
                      m_tree->palette().color(QPalette::Base));
  m_store = BuildZudeTree(m_view, m_ids);
  m_tree->clear();
  for (const ZudeTreeItem& item : m_store) m_tree->addTopLevelItem(MakeTreeItem(item, images));
  m_tree->expandAll();
  return true;
}

// Selects the first item with the key in tree order, which also sets the request buttons through
// the selection signal. An unknown key gives false and leaves the selection as it was.
bool CZudeDatabaseDlg::SelectKey(const std::string& key) {
  const QString k = ToQString(key);
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    if ((*it)->data(0, kKeyRole).toString() == k) {
      m_tree->setCurrentItem(*it);
      (*it)->setSelected(true);
      return true;
    }
  }
  return false;
}

const ZudeTreeItem* CZudeDatabaseDlg::Selected() const {
  if (!m_tree) return nullptr;
  const QList<QTreeWidgetItem*> items = m_tree->selectedItems();
  if (items.isEmpty()) return nullptr;
  // The result points into m_store and holds only until the store is rebuilt. If two items share a
  // key, the one higher up in the tree is returned, whichever was clicked.
  return FindByKey(m_store, FromQString(items.front()->data(0, kKeyRole).toString()));
}

void CZudeDatabaseDlg::OnSelChanged() {
  const ZudeTreeItem* item = Selected();
  // The end-of-broadcast entry is shown as an MCI but cannot be requested. OnRequestMci checks the
  // kind alone, so this rule rests on the button state.
  const bool mci = item && item->kind == ZudeTreeItem::kMci && item->key != kEndOfBroadcast;
  const bool ff = item && item->kind == ZudeTreeItem::kFigFile;
  GetDlgItem(IDC_REQUEST_MCI)->setEnabled(mci);
  GetDlgItem(IDC_REQUEST_FF)->setEnabled(ff);
}

void CZudeDatabaseDlg::OnRequestFf() {
  const ZudeTreeItem* item = Selected();
  if (!item || item->kind != ZudeTreeItem::kFigFile) return;
  m_strResult = item->entryName;
  // An entry without a name keeps the dialog open, since the caller would have nothing to request.
  if (!m_strResult.empty()) EndByButton(1);
}

void CZudeDatabaseDlg::OnRequestMci() {
  const ZudeTreeItem* item = Selected();
  if (!item || item->kind != ZudeTreeItem::kMci) return;
  m_strResult = item->entryName;
  if (!m_strResult.empty()) EndByButton(2);
}

void CZudeDatabaseDlg::OnDelUnused() {
  m_mciDeletes.clear();
  m_figFileDeletes.clear();
  // Unused means not needed by the current configuration. With A, B and C stored and B current,
  // the MCI list becomes A and C; a FIG file is spared only if its stored name equals the one
  // built for a current file that belongs to the broadcast.
  const std::string keep =
      m_ids.MakeIdNameForIds(m_view.currentName, m_view.currentProfile, m_view.currentId, m_view.currentProfileId);
  for (const CMCIMapEntry& e : m_view.mcis)
    if (e.Name != keep) m_mciDeletes.push_back(e.Name);
  std::vector<std::string> used;
  for (const CFIGFileData& f : m_view.currentFigFiles)
    if (f.BelongsToBroadcast()) used.push_back(m_ids.FormatIdName(m_view.currentId, f.GetName(), m_view.currentProfileId));
  for (const CFFMapEntry& e : m_view.figFiles)
    if (std::find(used.begin(), used.end(), e.Name) == used.end()) m_figFileDeletes.push_back(e.Name);
  EndByButton(4);
}

void CZudeDatabaseDlg::OnDelAll() {
  // everything stored goes: the operator agrees first; No keeps the dialog open
  if (platform::AfxMessageBox(kMsgDeleteAllStored, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  // The callback does the deleting. The dialog then ends with the same code as "Del. Unused" but
  // with both lists empty, so the caller gets no single names to delete.
  if (m_deleteAll) m_deleteAll();
  m_mciDeletes.clear();
  m_figFileDeletes.clear();
  EndByButton(4);
}

// ---- dialog 9135

CZudeFigFilesDlg::CZudeFigFilesDlg(std::vector<CFFMapEntry> figFiles, std::vector<CMCIMapEntry> mcis, bool mciMode,
                                   QWidget* parent)
    : Dialog({IDD_ZUDE_FIG_FILES, "FIG Files stored on the Ensemble Multiplexer", 276, 160}, parent),
      m_figFiles(std::move(figFiles)),
      m_mcis(std::move(mcis)),
      m_bMciMode(mciMode) {
  // The codes differ from those of the database dialog: 1 is the request in both modes and 2 asks
  // for the list, whereas there 2 requests an MCI and 3 asks for the list.
  MapCommand(IDC_REQUEST_FF, [this] { OnRequest(); });
  MapCommand(IDC_REQUEST_LIST, [this] { EndByButton(2); });
  MapCommand(platform::IDOK, [this] { EndByButton(0); });
}

CZudeFigFilesDlg::~CZudeFigFilesDlg() { DestroyControls(); }

void CZudeFigFilesDlg::CreateControls(platform::DialogBuilder& b) {
  m_list = new QListWidget(this);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { EnableRequest(); });
  b.Control(m_list, IDC_ZUDE_LIST, 7, 7, 200, 146, platform::WS_TABSTOP);
  b.PushButton(IDC_REQUEST_FF, "Request FF", 216, 7, 53, 14, false, platform::WS_DISABLED);
  b.PushButton(IDC_REQUEST_LIST, "Request List", 216, 25, 53, 14);
  b.PushButton(platform::IDOK, "OK", 216, 139, 53, 14, true);
}

bool CZudeFigFilesDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // 1. one tab stop at 55 % of the width, in dialog units
  const int average = std::max(1, QFontMetrics(font()).averageCharWidth());
  // A horizontal dialog unit is a quarter of the average character width. A list 300 pixels wide
  // with an average of 7 gives 300 * 4 * 0.55 / 7 = 94.3, cut to 94, plus 1 = 95 units; turned
  // back into pixels below, that is about 166, just past 55 %.
  m_tabStop = static_cast<int>(m_list->width() * 4 * 0.55 / average) + 1;
  m_list->clear();
  if (m_bMciMode) {
    setWindowTitle(QStringLiteral("MCI Configurations stored on the Ensemble Multiplexer"));
    platform::SetWindowText(GetDlgItem(IDC_REQUEST_FF), "Request MCI");
    // These two lines are no stored names; OnRequest returns them as they stand, so the caller has
    // to know both words. The stored MCIs follow in the order given, unsorted.
    m_list->addItem(QStringLiteral("CURRENT"));
    m_list->addItem(QStringLiteral("NEXT"));
    for (const CMCIMapEntry& e : m_mcis) m_list->addItem(ToQString(e.Name));
  } else {
    std::vector<std::string> lines;
    for (const CFFMapEntry& e : m_figFiles)
      lines.push_back(IsInitialActivationTime(e.ActivationTime)
                          ? e.Name
                          : vyd::Format("%s\t%s", e.Name.c_str(), FormatTime(e.ActivationTime).c_str()));
    // Case is ignored. The time is part of the compared line, but the tab before it sorts below
    // the printable characters, so "AB" with a time still comes before "ABC".
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
      return ToUpperAscii(a) < ToUpperAscii(b);
    });
    const int tabPixels = m_tabStop * platform::DialogUnits(font()).BaseX() / 4;
    for (const std::string& line : lines) {
      auto* item = new QListWidgetItem(ToQString(line));
      // the tab stop: the time column starts at the stop
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) {
        const QString name = ToQString(line.substr(0, tab));
        // A list item has no tab stops, so blanks are added until the name is as wide as the stop,
        // measured in the list's own font.
        QString padded = name;
        const QFontMetrics fm(m_list->font());
        while (fm.horizontalAdvance(padded) < tabPixels) padded += ' ';
        item->setText(padded + ToQString(line.substr(tab + 1)));
        // The padded text no longer shows where the name ends, so the line with its tab is kept
        // beside it for OnRequest to cut.
        item->setData(Qt::UserRole, ToQString(line));
      }
      m_list->addItem(item);
    }
  }
  EnableRequest();
  return true;
}

void CZudeFigFilesDlg::EnableRequest() {
  GetDlgItem(IDC_REQUEST_FF)->setEnabled(m_list && !m_list->selectedItems().isEmpty());
}

void CZudeFigFilesDlg::OnRequest() {
  if (!m_list || m_list->selectedItems().isEmpty()) return;
  QListWidgetItem* item = m_list->selectedItems().front();
  // Only lines with a time carry user data; MCIs and FIG files without a time are read from the
  // shown text. The cut at the tab leaves the bare name in both cases.
  std::string text = FromQString(item->data(Qt::UserRole).isValid() ? item->data(Qt::UserRole).toString() : item->text());
  const size_t tab = text.find('\t');
  if (tab != std::string::npos) text.erase(tab);
  text = Trimmed(text);
  m_strSelected = text;
  // A line that is blank after trimming does not end the dialog.
  if (!text.empty()) EndByButton(1);
}

// ---- the runs

StoredDataChoice RunZudeDatabaseDialog(const ZudeDatabaseView& view, std::function<void()> deleteAll, QWidget* parent) {
  CZudeDatabaseDlg dialog(view, std::move(deleteAll), parent);
  StoredDataChoice choice;
  choice.result = dialog.DoModal();
  // Button code 2 equals the Win32 value of IDCANCEL, so the result alone cannot tell an MCI
  // request from a closed window; EndedByButton decides.
  choice.closedByCancel = choice.result == platform::IDCANCEL && !dialog.EndedByButton();
  choice.name = dialog.m_strResult;
  choice.figFileDeletes = dialog.m_figFileDeletes;
  choice.mciDeletes = dialog.m_mciDeletes;
  return choice;
}

StoredDataChoice RunZudeFigFilesDialog(const std::vector<CFFMapEntry>& figFiles, QWidget* parent) {
  CZudeFigFilesDlg dialog(figFiles, {}, false, parent);
  StoredDataChoice choice;
  choice.result = dialog.DoModal();
  choice.name = dialog.m_strSelected;
  // Here the code that needs telling apart from IDCANCEL is the 2 of "Request List".
  choice.closedByCancel = choice.result == platform::IDCANCEL && !dialog.EndedByButton();
  return choice;
}

StoredDataChoice RunZudeMciDialog(const std::vector<CMCIMapEntry>& mcis, QWidget* parent) {
  CZudeFigFilesDlg dialog({}, mcis, true, parent);
  StoredDataChoice choice;
  choice.result = dialog.DoModal();
  choice.name = dialog.m_strSelected;
  choice.closedByCancel = choice.result == platform::IDCANCEL && !dialog.EndedByButton();
  return choice;
}

}  // namespace vyd::mainprogram
