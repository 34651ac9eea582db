/*
 * Runs the small modal dialogs that let the user pick a file, a profile, configurations to convert
 * or a destination folder, or that show id tables and settings text. A caller sets a dialog's
 * members, CreateControls builds the widgets, OnInitDialog fills them, and the caller reads the
 * result from the members once DoModal has returned. The free functions near the top do the work
 * on patterns, filters and folders, so both file lists match names by the same rules. Several
 * lists show a readable line while the item keeps the raw tabbed text, which ListLineText gives
 * back.
 */
#include "mainprogram/ui/dialogs/FileDialogs.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "common/Format.h"
#include "common/QtText.h"
#include "common/StringUtil.h"
#include "mainprogram/config/CfgIdMng.h"
#include "mainprogram/ui/dialogs/DialogPictures.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

namespace {

// Item data roles: the raw line with its tabs, and the file type index that selects the item's
// image.
constexpr int kRawRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
// The tab separates the profile name from the mark, so the name is recovered by cutting the raw
// line at its first tab.
constexpr const char* kCurrentMark = "\t(Current)";

// Matches one pattern without recursion: only the latest '*' is remembered, and on a mismatch it
// takes one character more. For "*.FIG" and "A.B.fig" the '*' first takes "A", then 'F' fails
// against 'B', so it grows to "A.B" and ".fig" matches the rest.
bool Wildcard(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    // The casts matter: toupper is undefined for a negative char, which bytes above 127 can be.
    if (pi < p.size() && (p[pi] == '?' || std::toupper(static_cast<unsigned char>(p[pi])) ==
                                              std::toupper(static_cast<unsigned char>(n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      // Go back to just after the '*' and retry one name character further on. The mark only moves
      // forward, so the loop ends.
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The name is used up here; a pattern remainder other than stars means that the name was too
  // short.
  return pi == p.size();
}

// Shows the first tab as four spaces and stores the unchanged line under kRawRole.
// "ABC\t(Current)" appears as "ABC    (Current)", yet can still be split at its tab. The list owns
// the new item.
QListWidgetItem* AddLine(QListWidget* list, const std::string& raw) {
  std::string shown = raw;
  for (char& c : shown)
    if (c == '\t') c = ' ';
  const size_t tab = raw.find('\t');
  if (tab != std::string::npos) shown = raw.substr(0, tab) + "    " + raw.substr(tab + 1);
  auto* item = new QListWidgetItem(ToQString(shown));
  item->setData(kRawRole, ToQString(raw));
  list->addItem(item);
  return item;
}

// Wrapping with a top-to-bottom flow fills one column and then starts the next; Adjust lays the
// columns out again when the list is resized. The parent widget owns the list.
QListWidget* SmallIconList(QWidget* parent, bool multi) {
  auto* list = new QListWidget(parent);
  list->setViewMode(QListView::ListMode);
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setIconSize(QSize(16, 16));
  list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  return list;
}

}  // namespace

bool MatchFilePattern(std::string_view pattern, std::string_view name) {
  size_t start = 0;
  // With "*.FIG;*.DFF" (11 characters) the pieces start at 0 and 6, then start becomes 12 and the
  // loop ends. Empty pieces are skipped, so an empty pattern matches nothing.
  while (start <= pattern.size()) {
    size_t end = pattern.find(';', start);
    if (end == std::string_view::npos) end = pattern.size();
    std::string_view one = Trim(pattern.substr(start, end - start));
    // "*.*" has to be handled apart: Wildcard would demand a dot and refuse a name such as
    // "README".
    if (one == "*.*" || one == "*") return true;
    if (!one.empty() && Wildcard(one, name)) return true;
    start = end + 1;
  }
  return false;
}

// Takes "description|pattern|" pairs, where each part must be closed by a '|', since text after
// the last bar is dropped. "FIG Files|*.FIG|All Files|*.*||" gives two pairs, while "FIG
// Files|*.FIG" gives none because its pattern is not closed.
std::vector<std::pair<std::string, std::string>> SplitFilter(std::string_view filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = filter.find('|'); at != std::string_view::npos; at = filter.find('|', start)) {
    parts.emplace_back(filter.substr(start, at - start));
    start = at + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    // An empty description ends the filter, even if more parts follow.
    if (parts[i].empty()) break;
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing: the loop does not
  // start, or it stops with the names found so far. Subfolders are not entered.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (MatchFilePattern(pattern, name)) names.push_back(name);
  }
  // The directory order is unspecified. This sort compares bytes, so upper-case letters come
  // before lower-case ones.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ListLineText(const QListWidgetItem* item) {
  // A null item gives an empty text, so callers may pass currentItem() of a list without a
  // selection. Items that were not made by AddLine have no raw text and give their visible text.
  if (!item) return {};
  const QVariant raw = item->data(kRawRole);
  return FromQString(raw.isValid() ? raw.toString() : item->text());
}

// ---- dialog 222

CFileOpenDlg::CFileOpenDlg(QWidget* parent) : Dialog({IDD_FILE_OPEN, "Open", 230, 150}, parent) {
  MapNotify(IDC_FILE_TYPE, platform::CBN_SELCHANGE, [this] {
    // Brings the combo's new index into m_nType, which the next call needs; the typed file name is
    // stored along with it.
    UpdateData(true);
    ListFiles(m_nType);
  });
}

// Done in this destructor's body, while the members used by the control handlers still exist; the
// base class is destroyed only after them.
CFileOpenDlg::~CFileOpenDlg() { DestroyControls(); }

void CFileOpenDlg::CreateControls(platform::DialogBuilder& b) {
  m_list = SmallIconList(this, false);
  m_list->setSortingEnabled(true);
  // Needed beside the handler below: clicking the item that is already current changes nothing
  // there, but must still put its name back after the user has typed another one.
  QObject::connect(m_list, &QListWidget::itemClicked, this,
                   [this](QListWidgetItem* item) { platform::SetWindowText(GetDlgItem(IDC_FILE_NAME), FromQString(item->text())); });
  QObject::connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item, QListWidgetItem*) {
    // The item is null when the list loses its current item, as when ListFiles clears it; the name
    // in the edit then stays.
    if (item) platform::SetWindowText(GetDlgItem(IDC_FILE_NAME), FromQString(item->text()));
  });
  QObject::connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { SendCommand(platform::IDOK); });
  b.Control(m_list, IDC_FILE_LIST, 7, 7, 216, 96, platform::WS_TABSTOP);
  b.Text("File name:", 7, 111, 50, 8);
  b.Edit(IDC_FILE_NAME, 60, 109, 106, 12);
  b.Text("Files of type:", 7, 129, 50, 8);
  b.Combo(IDC_FILE_TYPE, 60, 127, 106, 60, platform::CBS_DROPDOWNLIST);
  b.PushButton(platform::IDOK, "OK", 173, 108, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 173, 126, 50, 14);
}

void CFileOpenDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_FILE_NAME, m_strFileName);
  platform::DDX_CBIndex(dx, IDC_FILE_TYPE, m_nType);
}

bool CFileOpenDlg::OnInitDialog() {
  m_images.clear();
  for (int id : m_bitmaps) {
    // One picture is taken per id, so m_images has the same index as m_bitmaps. DialogImageList
    // must return at least one picture, because front() is read unchecked.
    std::vector<QPixmap> one = DialogImageList({id}, m_list->palette().color(QPalette::Base));
    m_images.push_back(one.front());
  }
  auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_FILE_TYPE);
  combo->ResetContent();
  m_patterns.clear();
  // Combo lines and patterns are added in step, so the combo index can be used directly as an
  // index into m_patterns.
  for (const auto& [text, pattern] : SplitFilter(m_strFilter)) {
    combo->AddString(text);
    m_patterns.push_back(pattern);
  }
  // The dialog starts with the first file type, whatever m_nType held before.
  m_nType = 0;
  Dialog::OnInitDialog();
  ListFiles(0);
  return true;
}

void CFileOpenDlg::ListFiles(int type) {
  m_list->clear();
  // Covers a combo without a selection (-1) and a filter that gave no pairs; the list is then left
  // empty.
  if (type < 0 || static_cast<size_t>(type) >= m_patterns.size()) return;
  for (const std::string& name : ListMatchingFiles(m_strFolder, m_patterns[type])) {
    auto* item = new QListWidgetItem(ToQString(name));
    item->setData(kImageRole, type);
    // There may be fewer images than file types; the items of a type without one have no icon.
    if (static_cast<size_t>(type) < m_images.size()) item->setIcon(QIcon(m_images[type]));
    m_list->addItem(item);
  }
  m_list->sortItems();
  m_list->scrollToTop();
}

int CFileOpenDlg::ItemImage(int row) const {
  // A row outside the list has no item and gives -1, as does a call before the list exists.
  const QListWidgetItem* item = m_list ? m_list->item(row) : nullptr;
  return item ? item->data(kImageRole).toInt() : -1;
}

// The bitmap at position i belongs to the filter's pair i. The result is the text of the name
// edit, not a list item, so a typed name need not be among the listed files.
std::optional<std::string> RunFileOpenDialog(const std::string& folder, const std::string& filter,
                                             const std::vector<int>& bitmaps, QWidget* parent) {
  CFileOpenDlg dialog(parent);
  dialog.SetInitialDir(folder);
  dialog.SetFilter(filter);
  dialog.SetImageBitmaps(static_cast<int>(bitmaps.size()), bitmaps.data());
  if (dialog.DoModal() != platform::IDOK) return std::nullopt;
  return dialog.GetPathName();
}

// ---- dialog 9142

CConvertConfigsDlg::CConvertConfigsDlg(std::vector<std::string> profiles, std::string programFolder, QWidget* parent)
    : Dialog({IDD_CONVERT_CONFIGS, "Convert Multiple Configurations", 260, 170}, parent),
      m_profiles(std::move(profiles)),
      m_strFolder(std::move(programFolder)) {
  MapNotify(IDC_OLD_PROFILE, platform::CBN_SELCHANGE, [this] { OnComboChanged(); });
  MapNotify(IDC_NEW_PROFILE, platform::CBN_SELCHANGE, [this] { OnComboChanged(); });
}

CConvertConfigsDlg::~CConvertConfigsDlg() { DestroyControls(); }

void CConvertConfigsDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Old Profile :", 7, 9, 50, 8);
  b.Combo(IDC_OLD_PROFILE, 60, 7, 100, 80, platform::CBS_DROPDOWNLIST);
  b.Text("New Profile :", 7, 27, 50, 8);
  b.Combo(IDC_NEW_PROFILE, 60, 25, 100, 80, platform::CBS_DROPDOWNLIST);
  b.Text("Configurations of the old profile :", 7, 45, 150, 8);
  m_list = SmallIconList(this, true);
  // This can be called while the buttons below do not exist yet, which is why EnableConvert tests
  // the button for null.
  QObject::connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { EnableConvert(); });
  b.Control(m_list, IDC_FILE_LIST, 7, 56, 246, 107, platform::WS_TABSTOP);
  b.PushButton(platform::IDOK, "Convert", 203, 7, 50, 14, true, platform::WS_DISABLED);
  b.PushButton(platform::IDCANCEL, "Cancel", 203, 25, 50, 14);
}

bool CConvertConfigsDlg::OnInitDialog() {
  // The callers' presets in m_strOldProfile and m_strNewProfile must be set before this, as the
  // combos and the list are filled from them.
  Dialog::OnInitDialog();
  FillCombos();
  ListConfigs();
  GetDlgItem(platform::IDOK)->setEnabled(false);
  return true;
}

// Each combo leaves out the profile chosen in the other, so old and new cannot be picked alike.
// With profiles A, B, C, old A and new B, the old combo offers A and C and the new one B and C.
// Equal presets would be missing from both.
void CConvertConfigsDlg::FillCombos() {
  // Filling can itself raise selection notices; the flag makes OnComboChanged ignore them, which
  // would otherwise read half-filled combos and call this method again.
  m_bFilling = true;
  auto* oldBox = GetDlgItemAs<platform::ComboBox>(IDC_OLD_PROFILE);
  auto* newBox = GetDlgItemAs<platform::ComboBox>(IDC_NEW_PROFILE);
  oldBox->ResetContent();
  newBox->ResetContent();
  for (const std::string& p : m_profiles) {
    if (p != m_strNewProfile) oldBox->AddString(p);
    if (p != m_strOldProfile) newBox->AddString(p);
  }
  oldBox->SetCurSel(oldBox->FindStringExact(-1, m_strOldProfile));
  newBox->SetCurSel(newBox->FindStringExact(-1, m_strNewProfile));
  m_bFilling = false;
}

void CConvertConfigsDlg::ListConfigs() {
  m_list->clear();
  const std::vector<QPixmap> image = DialogImageList({IDB_CONFIG_FILE}, m_list->palette().color(QPalette::Base));
  // Without an old profile the path would name the program folder itself, so nothing is listed.
  if (!m_strOldProfile.empty()) {
    for (const std::string& name : ListMatchingFiles(m_strFolder + "/" + m_strOldProfile, "*.MKC"))
      m_list->addItem(new QListWidgetItem(QIcon(image.front()), ToQString(name)));
  }
  m_list->scrollToTop();
  // The refilled list has no selection, so this disables Convert.
  EnableConvert();
}

void CConvertConfigsDlg::OnComboChanged() {
  if (m_bFilling) return;
  auto* oldBox = GetDlgItemAs<platform::ComboBox>(IDC_OLD_PROFILE);
  auto* newBox = GetDlgItemAs<platform::ComboBox>(IDC_NEW_PROFILE);
  // Both selections are saved before FillCombos empties the boxes. A box without a selection keeps
  // its earlier name.
  if (oldBox->GetCurSel() >= 0) m_strOldProfile = oldBox->GetLBText(oldBox->GetCurSel());
  if (newBox->GetCurSel() >= 0) m_strNewProfile = newBox->GetLBText(newBox->GetCurSel());
  FillCombos();
  // Also runs when only the new profile changed, so files selected so far are deselected.
  ListConfigs();
}

void CConvertConfigsDlg::EnableConvert() {
  if (QWidget* convert = GetDlgItem(platform::IDOK)) convert->setEnabled(!m_list->selectedItems().isEmpty());
}

void CConvertConfigsDlg::OnOK() {
  EndDialog(platform::IDOK);
  m_selected.clear();
  // Walking the rows gives the names in list order rather than in the order they were clicked.
  for (int i = 0; i < m_list->count(); ++i)
    if (m_list->item(i)->isSelected()) m_selected.push_back(FromQString(m_list->item(i)->text()));
}

// With profiles A, B, C and current A, a work profile C gives old C, while an empty work profile
// or A gives old B. If no other profile exists, old stays empty and the convert dialog lists no
// files.
void PresetConvertProfiles(const std::vector<std::string>& profiles, const std::string& currentProfile,
                           const std::string& workProfile, std::string& oldProfile, std::string& newProfile) {
  newProfile = currentProfile;
  oldProfile.clear();
  if (!workProfile.empty() && workProfile != currentProfile) {
    oldProfile = workProfile;
    return;
  }
  for (const std::string& p : profiles)
    if (p != newProfile) {
      oldProfile = p;
      return;
    }
}

// ---- dialog 229

CSelectProfileDlg::CSelectProfileDlg(std::vector<std::string> profiles, std::string currentProfile, QWidget* parent)
    : Dialog({IDD_SELECT_PROFILE, "Select Profile For Work Config", 180, 130}, parent),
      m_profiles(std::move(profiles)),
      m_strCurrent(std::move(currentProfile)) {}

CSelectProfileDlg::~CSelectProfileDlg() { DestroyControls(); }

void CSelectProfileDlg::CreateControls(platform::DialogBuilder& b) {
  m_list = new QListWidget(this);
  m_list->setSortingEnabled(true);
  QObject::connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { SendCommand(platform::IDOK); });
  b.Control(m_list, IDC_PROFILE_LIST, 7, 7, 110, 116, platform::WS_TABSTOP);
  b.PushButton(platform::IDOK, "Select", 123, 7, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 123, 25, 50, 14);
}

bool CSelectProfileDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_list->clear();
  for (const std::string& p : m_profiles) AddLine(m_list, p == m_strCurrent ? p + kCurrentMark : p);
  m_list->sortItems();
  // The preset row is searched only after sorting, since sorting moves the rows. The mark is cut
  // off first, so the current profile can be preset by its plain name.
  for (int i = 0; i < m_list->count(); ++i) {
    std::string name = ListLineText(m_list->item(i));
    const size_t tab = name.find('\t');
    if (tab != std::string::npos) name.erase(tab);
    if (name == m_strSelected) {
      m_list->setCurrentRow(i);
      break;
    }
  }
  return true;
}

void CSelectProfileDlg::OnOK() {
  EndDialog(platform::IDOK);
  // Without a current item the name becomes empty, which RunSelectProfileDialog treats like
  // Cancel.
  std::string name = ListLineText(m_list->currentItem());
  const size_t tab = name.find('\t');
  if (tab != std::string::npos) name.erase(tab);
  m_strSelected = name;
}

std::optional<std::string> RunSelectProfileDialog(const std::vector<std::string>& profiles,
                                                  const std::string& currentProfile, const std::string& preset,
                                                  QWidget* parent) {
  CSelectProfileDlg dialog(profiles, currentProfile, parent);
  dialog.m_strSelected = preset;
  if (dialog.DoModal() != platform::IDOK || dialog.m_strSelected.empty()) return std::nullopt;
  return dialog.m_strSelected;
}

// ---- dialog 246

CCopyProfileFilesDlg::CCopyProfileFilesDlg(QWidget* parent)
    : Dialog({IDD_COPY_PROFILE_FILES, "Copy Files Of Current Profile", 220, 70}, parent) {
  MapCommand(IDC_DESTINATION_BROWSE, [this] { OnBrowse(); });
}

CCopyProfileFilesDlg::~CCopyProfileFilesDlg() { DestroyControls(); }

void CCopyProfileFilesDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Destination folder :", 7, 9, 120, 8);
  b.Edit(IDC_DESTINATION, 7, 21, 150, 12);
  b.PushButton(IDC_DESTINATION_BROWSE, "Browse...", 163, 20, 50, 14);
  b.PushButton(platform::IDOK, "OK", 107, 49, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Cancel", 163, 49, 50, 14);
}

void CCopyProfileFilesDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_DESTINATION, m_strPath);
}

void CCopyProfileFilesDlg::OnBrowse() {
  // Takes over a path typed into the edit, so the chooser starts there and the final UpdateData
  // does not work from an older one.
  UpdateData(true);
  std::optional<std::string> chosen;
  // A chooser that has been set replaces the Qt folder dialog; both leave chosen empty when the
  // user cancels, and the path then stays as typed.
  if (m_chooser) {
    chosen = m_chooser(this, m_strPath);
  } else {
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), ToQString(m_strPath),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty()) chosen = FromQString(folder);
  }
  if (!chosen) return;
  m_strPath = *chosen;
  UpdateData(false);
}

// ---- dialog 226

CIdMappingDlg::CIdMappingDlg(const CfgIdMng* ids, QWidget* parent)
    : Dialog({IDD_ID_MAPPING, "ID Mapping", 260, 160}, parent), m_ids(ids) {}

CIdMappingDlg::~CIdMappingDlg() { DestroyControls(); }

void CIdMappingDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Profiles :", 7, 7, 100, 8);
  b.Control(new QListWidget(this), IDC_PROFILE_LIST, 7, 18, 100, 118, platform::WS_TABSTOP);
  b.Text("MCI Configurations :", 114, 7, 120, 8);
  b.Control(new QListWidget(this), IDC_CONFIG_ID_LIST, 114, 18, 139, 118, platform::WS_TABSTOP);
  b.PushButton(platform::IDOK, "OK", 203, 141, 50, 14, true);
}

// Lines keep the order of the id tables, with ids in lower-case hexadecimal before the tab:
// profile id 26 named "ABC" gives "1a\tABC", and a configuration "N" with profile id 10 and id 255
// gives "0a ff\tN". A null m_ids leaves both lists empty. The dialog does not own the object,
// which must live until this has run.
bool CIdMappingDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  auto* profiles = GetDlgItemAs<QListWidget>(IDC_PROFILE_LIST);
  auto* configs = GetDlgItemAs<QListWidget>(IDC_CONFIG_ID_LIST);
  profiles->clear();
  configs->clear();
  if (!m_ids) return true;
  for (const ProfileIdEntry& p : m_ids->GetProfiles())
    AddLine(profiles, vyd::Format("%x\t%s", p.ProfileId, p.ProfileName.c_str()));
  for (const CfgIdEntry& e : m_ids->GetEntries())
    AddLine(configs, vyd::Format("%02x %x\t%s", e.ProfileId, e.Id, e.Name.c_str()));
  return true;
}

std::vector<std::string> CIdMappingDlg::ProfileLines() const {
  std::vector<std::string> lines;
  // The list is null before the controls are created; the loop condition then yields no lines.
  auto* list = platform::FindControlAs<QListWidget>(this, IDC_PROFILE_LIST);
  for (int i = 0; list && i < list->count(); ++i) lines.push_back(ListLineText(list->item(i)));
  return lines;
}

std::vector<std::string> CIdMappingDlg::ConfigLines() const {
  std::vector<std::string> lines;
  auto* list = platform::FindControlAs<QListWidget>(this, IDC_CONFIG_ID_LIST);
  for (int i = 0; list && i < list->count(); ++i) lines.push_back(ListLineText(list->item(i)));
  return lines;
}

// ---- dialog 191

CPrintListDlg::CPrintListDlg(std::string text, QWidget* parent)
    : Dialog({IDD_PRINT_LIST, "Settings", 300, 200}, parent), m_strText(std::move(text)) {}

CPrintListDlg::~CPrintListDlg() { DestroyControls(); }

void CPrintListDlg::CreateControls(platform::DialogBuilder& b) {
  auto* text = new QPlainTextEdit(this);
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  b.Control(text, IDC_SETTINGS_TEXT, 7, 7, 286, 166, platform::WS_TABSTOP);
  // These two buttons are created hidden, so their ids exist but the user sees only OK.
  b.PushButton(IDC_SELECT_PRINTER, "Select Printer", 7, 179, 60, 14)->hide();
  b.PushButton(IDC_PRINT_SETTINGS, "Print Settings", 73, 179, 60, 14)->hide();
  b.PushButton(platform::IDOK, "OK", 243, 179, 50, 14, true);
}

// Ignores the direction of the exchange: the text only goes from m_strText to the read-only
// control, never back.
void CPrintListDlg::DoDataExchange(platform::DataExchange&) {
  if (auto* text = GetDlgItemAs<QPlainTextEdit>(IDC_SETTINGS_TEXT)) {
    QString shown = ToQString(m_strText);
    // The control gives its text back with "\n" line ends, so text with "\r\n" would differ in the
    // comparison below each time.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Setting equal text again would throw away the user's scroll position and selection.
    if (text->toPlainText() != shown) text->setPlainText(shown);
  }
}

}  // namespace vyd::mainprogram
