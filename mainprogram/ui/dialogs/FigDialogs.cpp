/*
 * Lets the user look through FIG files by kind, delete entries, enter a new name and pick or type
 * a FIG file name. The overview dialog edits a list through a pointer and rebuilds its whole tree
 * after a deletion, with an image number stored in each tree item telling group nodes from files.
 * Its runner hands it a copy of the caller's list, so changes reach the caller only after OK. The
 * file name dialog gathers its text in one combo box, whether typed, selected or browsed for, and
 * cleans it on OK.
 */
#include "mainprogram/ui/dialogs/FigDialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

#include "common/Format.h"
#include "common/QtText.h"
#include "mainprogram/config/Names.h"
#include "mainprogram/ui/dialogs/DialogPictures.h"
#include "mainprogram/ui/dialogs/FileDialogs.h"
#include "mainprogram/ui/dialogs/ProgramPictures.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

namespace {

// Holds the item's image number: 0 to 4 for group nodes, 6 or 7 for files in read-only mode, and
// -1 for files otherwise.
constexpr int kImageRole = Qt::UserRole;
// Pairs of description and pattern separated by "|", closed by "||".
constexpr const char* kFigFilter = "Static FIG Files (*.FIG)|*.FIG|Dynamic FIG Files (*.DFF)|*.DFF||";

}  // namespace

// The image number also serves as the index into roots[5] in BuildTree, so it must stay within 0
// to 4. Types not listed, such as 1 or 9, go to the empty group.
FigKindRoot FigKindRootOf(uint8_t type) {
  switch (type) {
    case 0: return {"Service FIG Files", 0};
    case 4: return {"Conditional FIG Files", 1};
    case 2: return {"Conditional Access FIG Files", 2};
    case 3: return {"Unknown FIG Files", 3};
    default: return {"Empty FIG Files", 4};
  }
}

// ---- dialog 216

CFigConfigOverviewDlg::CFigConfigOverviewDlg(QWidget* parent)
    : Dialog({IDD_FIG_OVERVIEW, "FIG Configuration Overview", 200, 180}, parent) {
  MapCommand(IDC_FIG_DELETE, [this] { OnDelete(); });
}

CFigConfigOverviewDlg::~CFigConfigOverviewDlg() { DestroyControls(); }

void CFigConfigOverviewDlg::CreateControls(platform::DialogBuilder& b) {
  m_tree = new QTreeWidget(this);
  m_tree->setHeaderHidden(true);
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->setIconSize(QSize(16, 16));
  // The handler uses the Delete and Copy buttons, so nothing may be selected in the tree before
  // these are created below.
  QObject::connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
  b.Control(m_tree, IDC_FIG_TREE, 7, 7, 130, 166, platform::WS_TABSTOP);
  b.PushButton(platform::IDOK, "OK", 143, 7, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 143, 25, 50, 14);
  b.PushButton(IDC_FIG_COPY, "Copy", 143, 61, 50, 14, false, platform::WS_DISABLED)->hide();
  b.PushButton(IDC_FIG_DELETE, "Delete", 143, 79, 50, 14, false, platform::WS_DISABLED);
}

bool CFigConfigOverviewDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (m_bReadOnly) GetDlgItem(IDC_FIG_DELETE)->hide();
  // Must be filled before BuildTree, which leaves out an icon whose number is beyond the end of
  // m_images.
  m_images = DialogImageList({IDB_KIND_SERVICE, IDB_KIND_CONDITIONAL, IDB_KIND_ACCESS, IDB_KIND_FIG, IDB_KIND_UNKNOWN,
                              IDB_KIND_EMPTY, IDB_BALL_GREEN, IDB_BALL_GREY},
                             m_tree->palette().color(QPalette::Base));
  BuildTree();
  return true;
}

// Rebuilds everything from *m_pList; a null list gives an empty tree. Painting is switched off
// meanwhile, so the partly built tree is not shown.
void CFigConfigOverviewDlg::BuildTree() {
  if (!m_tree) return;
  m_tree->setUpdatesEnabled(false);
  m_tree->clear();
  QTreeWidgetItem* roots[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  auto icon = [this](QTreeWidgetItem* item, int image) {
    item->setData(0, kImageRole, image);
    if (image >= 0 && static_cast<size_t>(image) < m_images.size()) item->setIcon(0, QIcon(m_images[image]));
  };
  if (m_pList) {
    for (const CFIGFileData& f : *m_pList) {
      const FigKindRoot kind = FigKindRootOf(f.GetType());
      // A reference into roots, so that the node created for the first file of a kind is found
      // again by the next one. Kinds without files get no node.
      QTreeWidgetItem*& root = roots[kind.image];
      if (!root) {
        root = new QTreeWidgetItem(m_tree, QStringList{QString::fromLatin1(kind.text)});
        icon(root, kind.image);
      }
      auto* item = new QTreeWidgetItem(root, QStringList{ToQString(f.GetName())});
      // Read-only mode marks files that belong to the broadcast with image 6 and the others with
      // 7.
      icon(item, m_bReadOnly ? (f.BelongsToBroadcast() ? 6 : 7) : -1);
    }
  }
  // the roots by their text
  QList<QTreeWidgetItem*> top;
  while (m_tree->topLevelItemCount() > 0) top.append(m_tree->takeTopLevelItem(0));
  // The items are taken out, which passes their ownership to this function, and given back in text
  // order. "Conditional Access FIG Files" thus comes before "Conditional FIG Files", as 'A' sorts
  // before 'F'.
  std::sort(top.begin(), top.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return a->text(0) < b->text(0); });
  m_tree->addTopLevelItems(top);
  // Expanding works only for items that are in a tree, so it comes after they are added again.
  for (QTreeWidgetItem* root : top) root->setExpanded(true);
  m_tree->setUpdatesEnabled(true);
  // Brings the buttons in line with the new tree, where the former selection is gone.
  OnSelChanged();
}

// Searches group nodes as well as files, each group before its children, and selects the first
// exact match. The result is false if there is none.
bool CFigConfigOverviewDlg::SelectText(const std::string& text) {
  const QString t = ToQString(text);
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
    if ((*it)->text(0) == t) {
      m_tree->setCurrentItem(*it);
      (*it)->setSelected(true);
      return true;
    }
  return false;
}

// Without a selection both buttons are disabled, but m_strSelected keeps the last text.
void CFigConfigOverviewDlg::OnSelChanged() {
  const QList<QTreeWidgetItem*> items = m_tree->selectedItems();
  bool deletable = false;
  if (!items.isEmpty()) {
    QTreeWidgetItem* item = items.front();
    m_strSelected = FromQString(item->text(0));
    const int image = item->data(0, kImageRole).toInt();
    // Only a childless item whose number is outside 0 to 5 can be deleted: a file with -1
    // qualifies, a group node does not.
    deletable = item->childCount() == 0 && !(image >= 0 && image <= 5);
  }
  GetDlgItem(IDC_FIG_DELETE)->setEnabled(deletable);
  GetDlgItem(IDC_FIG_COPY)->setEnabled(deletable);
}

void CFigConfigOverviewDlg::OnDelete() {
  if (!m_pList) return;
  // Files are matched by name alone, so entries of the same name go together even if they stand
  // under different kinds.
  m_pList->erase(std::remove_if(m_pList->begin(), m_pList->end(),
                                [this](const CFIGFileData& f) { return f.GetName() == m_strSelected; }),
                 m_pList->end());
  BuildTree();
}

// Returns true after OK even if nothing was changed. Otherwise the edited copy is dropped and
// files stays as it was.
bool RunFigConfigOverview(CFIGFileList& files, bool current, QWidget* parent) {
  CFIGFileList edited = files;
  CFigConfigOverviewDlg dialog(parent);
  dialog.m_pList = &edited;
  dialog.m_bReadOnly = current ? 1 : 0;
  if (dialog.DoModal() != platform::IDOK) return false;
  files = edited;
  return true;
}

// ---- dialog 217

CFigFileNameDlg::CFigFileNameDlg(QWidget* parent) : Dialog({IDD_FIG_FILE_NAME, "FIG File Name", 186, 76}, parent) {}

CFigFileNameDlg::~CFigFileNameDlg() { DestroyControls(); }

void CFigFileNameDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("", 12, 12, 162, 8, platform::SS_LEFT, IDC_FIG_NAME_PROMPT);
  b.Edit(IDC_FIG_NAME_EDIT, 12, 26, 162, 12);
  b.PushButton(platform::IDCANCEL, "Cancel", 68, 52, 50, 14);
  b.PushButton(platform::IDOK, "OK", 124, 52, 50, 14, true);
}

void CFigFileNameDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_FIG_NAME_EDIT, m_strName);
  platform::DDV_MaxChars(dx, m_strName, 12);
}

// With m_strItem set to "FIG File" the prompt reads "Enter a new name for the FIG File:" and the
// title "FIG File Name". The member must therefore be set before DoModal, as AskNewName does.
bool CFigFileNameDlg::OnInitDialog() {
  platform::SetWindowText(GetDlgItem(IDC_FIG_NAME_PROMPT), vyd::Format("Enter a new name for the %s:", m_strItem.c_str()));
  setWindowTitle(ToQString(vyd::Format("%s Name", m_strItem.c_str())));
  return Dialog::OnInitDialog();
}

std::optional<std::string> AskNewName(const std::string& item, const std::string& preset, QWidget* parent) {
  CFigFileNameDlg dialog(parent);
  dialog.m_strItem = item;
  dialog.m_strName = preset;
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  return dialog.m_strName;
}

// ---- dialog 221

std::string CleanFigFileName(std::string name) {
  auto endsWith = [&](const char* ext) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ext) == 0; };
  if (endsWith(".FIG") || endsWith(".DFF")) name.erase(name.size() - 4);
  if (name.size() > 12) name.erase(12);
  return MakeValidName(name);
}

// Keeps the pointer, not a copy, so the list must outlive the dialog; with null the combo box is
// simply left unfilled.
CFigFileDlg::CFigFileDlg(const CFIGFileList* files, QWidget* parent)
    : Dialog({IDD_FIG_FILE, "FIG File", 220, 76}, parent), m_pFiles(files) {
  MapCommand(IDC_FIG_BROWSE, [this] { OnBrowse(); });
}

CFigFileDlg::~CFigFileDlg() { DestroyControls(); }

void CFigFileDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Select a FIG File or type in a new name:", 10, 10, 200, 8, platform::SS_LEFT, IDC_FIG_PROMPT);
  // Shares its place with the prompt above; OnInitDialog shows the first and hides this one.
  b.Text("Enter the name of the FIG File:", 10, 10, 200, 8, platform::SS_LEFT, IDC_FIG_PROMPT2);
  b.Combo(IDC_FIG_FILE_COMBO, 10, 24, 144, 90, platform::CBS_DROPDOWN);
  b.PushButton(IDC_FIG_BROWSE, "Browse...", 160, 23, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 104, 52, 50, 14);
  b.PushButton(platform::IDOK, "OK", 160, 52, 50, 14, true);
}

void CFigFileDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_CBString(dx, IDC_FIG_FILE_COMBO, m_strName);
  // The limit depends on the text just transferred: 14 characters without a dot, 18 with one, the
  // difference being room for an extension such as ".FIG".
  platform::DDV_MaxChars(dx, m_strName, m_strName.find('.') == std::string::npos ? 14 : 18);
}

bool CFigFileDlg::OnInitDialog() {
  auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_FIG_FILE_COMBO);
  const std::vector<QPixmap> images =
      DialogImageList({IDB_KIND_SERVICE, IDB_KIND_CONDITIONAL, IDB_KIND_FIG}, combo->palette().color(QPalette::Base));
  combo->setIconSize(QSize(16, 16));
  if (m_pFiles) {
    for (const CFIGFileData& f : *m_pFiles) {
      // The icon is set at the index AddString returns, which need not be the position in the file
      // list. Files of other types are listed without an icon.
      const int index = combo->AddString(f.GetName());
      const int image = f.GetType() == kFigFileStatic ? 0 : f.GetType() == kFigFileConditional ? 1 : -1;
      if (image >= 0) combo->setItemIcon(index, QIcon(images[image]));
    }
  }
  GetDlgItem(IDC_FIG_PROMPT)->show();
  GetDlgItem(IDC_FIG_PROMPT2)->hide();
  return Dialog::OnInitDialog();
}

// A chooser set in m_chooser takes the place of the standard file dialog. The choice goes only
// into the combo box and reaches m_strName when OnOK transfers it; cancelling leaves the text
// alone.
void CFigFileDlg::OnBrowse() {
  std::optional<std::string> chosen;
  if (m_chooser)
    chosen = m_chooser(this, m_strFolder);
  else
    chosen = RunFileOpenDialog(m_strFolder, kFigFilter, {IDB_KIND_SERVICE, IDB_KIND_CONDITIONAL, IDB_KIND_FIG}, this);
  if (!chosen) return;
  if (auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_FIG_FILE_COMBO)) combo->SetWindowText(*chosen);
}

void CFigFileDlg::OnOK() {
  // A failed transfer or length check keeps the dialog open.
  if (!UpdateData(true)) return;
  EndDialog(platform::IDOK);
  // Cleaning has to follow UpdateData(true), which would overwrite the cleaned name with the raw
  // text of the combo box.
  m_strName = CleanFigFileName(m_strName);
}

// The returned name has already been through CleanFigFileName and may be a new one that is not in
// files.
std::optional<std::string> RunFigFileDialog(const CFIGFileList& files, const std::string& name,
                                            const std::string& folder, QWidget* parent) {
  CFigFileDlg dialog(&files, parent);
  dialog.m_strName = name;
  dialog.m_strFolder = folder;
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  return dialog.m_strName;
}

}  // namespace vyd::mainprogram
