/*
 * Fills one list box with the document's stored FIGs and turns the operator's selection and
 * buttons into requests to the view. The box holds only text: a selected line is read back into a
 * FIG key and a sequence number, which are looked up in the libraries again at each event, so no
 * item pointer outlives one. The remembered key, set just while the view handles a request, lets a
 * rebuild during that time select the same header again.
 */
#include "figencoding/ui/FigListDlg.h"

#include <QPushButton>

#include "figencoding/model/FigCategories.h"
#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/coders/FigCoder.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/FigBrowserDlg.h"
#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/FigLines.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

CFigListDlg::CFigListDlg(CNeloView* view)
    : CToolDialog(view, kCloseFigList, platform::DialogTemplate{IDD_FIG_LIST, "Nelo: FIG list", 390, 226}) {}

CFigListDlg::~CFigListDlg() = default;

void CFigListDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Type/Ext", 9, 6, 38, 8, platform::SS_LEFT, IDC_TYPE_EXT_CAPTION);
  // The captions start at 9, two units right of the list's edge at 7, so Index stands at 9 + 42 =
  // 51, two units right of the first tab stop at 7 + 42 = 49.
  b.Text("Index", 9 + kFigListTabStop1, 6, 40, 8, platform::SS_LEFT, IDC_INDEX_CAPTION);
  m_list = b.List(IDC_FIGLIST_LIST, 7, 16, 376, 184);
  m_buttonAdd = b.PushButton(IDC_FIGLIST_ADD, "Add", 7, 206, 50, 14);
  m_buttonDelete = b.PushButton(IDC_FIGLIST_DELETE, "Delete", 61, 206, 50, 14);
  m_buttonModify = b.PushButton(IDC_FIGLIST_MODIFY, "Modify", 115, 206, 50, 14);
  m_buttonTest = b.PushButton(IDC_FIGLIST_TEST, "Test", 223, 206, 50, 14);
  m_buttonTest->hide();  // hidden by the template
  b.PushButton(platform::IDOK, "Close", 333, 206, 50, 14, true);

  MapNotify(IDC_FIGLIST_LIST, platform::LBN_SELCHANGE, [this] { OnSelchangeList(); });
  MapNotify(IDC_FIGLIST_LIST, platform::LBN_DBLCLK, [this] { OnModify(); });
  MapCommand(IDC_FIGLIST_MODIFY, [this] { OnModify(); });
  MapCommand(IDC_FIGLIST_ADD, [this] { OnAdd(); });
  MapCommand(IDC_FIGLIST_DELETE, [this] { OnDelete(); });
  MapCommand(IDC_FIGLIST_TEST, [this] { OnTest(); });
}

bool CFigListDlg::OnInitDialog() {
  setWindowTitle(QString::fromStdString(Template().caption));
  RecordRect();
  platform::Dialog::OnInitDialog();
  move(340, 100);
  if (ShowMode()) {
    m_buttonAdd->hide();
    m_buttonDelete->hide();
    m_buttonModify->move(m_buttonAdd->pos());
    m_buttonModify->setText("Show");
  }
  m_list->SetTabStops({kFigListTabStop1, kFigListTabStop2});
  INeloDocument* doc = Document();
  // Replaces the hidden state set when the controls were created; without a document the button
  // stays hidden.
  m_buttonTest->setVisible(doc && doc->IsTestMode());
  Refresh();
  return false;
}

// True without a view as well. SelectHeader, SelectItem and OnSelchangeList ask this first, so
// that a selection passed on to the other window does not come back; Refresh does not ask.
bool CFigListDlg::Notify() const { return !m_pView || m_pView->m_bListNotify != 0; }

bool CFigListDlg::ShowMode() const {
  INeloDocument* doc = Document();
  return doc && doc->GetWorkMode() == kWorkModeShow;
}

void CFigListDlg::RecordRect() {
  const QRect r = frameGeometry();
  SetFigListRect(FigRect{r.left(), r.top(), r.left() + width(), r.top() + height()});
}

void CFigListDlg::SetReadOnly(bool readOnly) {
  m_buttonAdd->setEnabled(!readOnly);
  m_buttonDelete->setEnabled(!readOnly);
  m_buttonModify->setText(readOnly ? "Show" : "Modify");
}

// The ensemble library is asked only when the service library has no group for the key. A group
// that is found but lacks the list ends the search with null, so callers must check the result.
CFigList* CFigListDlg::ListOfKey(int key) const {
  INeloDocument* doc = Document();
  if (!doc) return nullptr;
  CFigGroup* group = nullptr;
  if (CFigLibrary* services = doc->CodingContext().GetServiceLibrary()) group = services->FindGroup(key);
  if (!group) {
    if (CFigLibrary* ensemble = doc->CodingContext().GetEnsembleLibrary()) group = ensemble->FindGroup(key);
  }
  return group ? group->FindList(key) : nullptr;
}

void CFigListDlg::Refresh() {
  if (!IsWindowCreated()) return;
  INeloDocument* doc = Document();
  // 1. the buttons
  const bool show = ShowMode();
  m_buttonAdd->setVisible(!show);
  m_buttonDelete->setVisible(!show);
  m_buttonModify->setVisible(true);
  // 2. the title
  const std::string name = doc ? doc->GetFigFileName() : std::string();
  platform::SetWindowText(this, std::string(kFigFileTitleText) + "\"" + name + "\"");
  // 3. the lines
  m_list->ResetContent();
  if (!doc) return;
  const int fileType = doc->GetFigFileType();
  CEnsembleData* data = doc->CodingContext().GetEnsembleData();
  const int mode = doc->GetWorkMode();
  for (int key : kFigListKeyOrder) {
    CFigList* list = ListOfKey(key);
    if (!list) continue;
    // A conditional file shows conditional-only keys alone, and these must still be allowed.
    // Outside a static file a key that is not allowed is dropped at once; in a static file the
    // exempt mask can still let it in.
    bool allowed = doc->IsFigAllowed(key);
    if (fileType == kFigFileConditional && !IsConditionalOnlyKey(key)) allowed = false;
    if (fileType != kFigFileStatic && !allowed) continue;
    if (!allowed) {
      // Key 105 gives type 1 and extension 5, so bit 5 of type 1's mask decides; key 205 gives
      // type 2, which has no exemption. For types 0 and 1 the key order goes no higher than
      // extension 31, which keeps the shift within 32 bits.
      const int type = key / 100;
      const int extension = key % 100;
      if ((type != 0 && type != 1) || ((doc->GetExemptMask(type) >> extension) & 1u) == 0) continue;
      if (mode == kWorkModeCoding || mode == kWorkModeShow) doc->MarkExemptUsed(type, extension);
    }
    if (show && list->GetCount() == 0) continue;
    // The empty line ends the previous block, and FindItemLine relies on it to stay within one
    // list.
    if (key != kFigListKeyOrder.front()) m_list->AddString("");
    const int header = m_list->AddString(FigListHeaderLine(key, list->GetName()));
    if (key == m_nRememberedKey) m_list->SetCurSel(header);
    for (CFigItem* item = list->GetFirstItem(); item; item = item->GetNext()) {
      if (std::optional<std::string> line = FigListItemLine(key, *item, data)) m_list->AddString(*line);
    }
  }
}

int CFigListDlg::FindLine(std::string_view name) const {
  if (!m_list || name.empty()) return -1;
  for (int i = 0; i < m_list->GetCount(); ++i)
    if (m_list->GetText(i).find(name) != std::string::npos) return i;
  return -1;
}

int CFigListDlg::FindItemLine(std::string_view name, int sequence) const {
  const int header = FindLine(name);
  if (header < 0) return -1;
  for (int i = header + 1; i < m_list->GetCount(); ++i) {
    const std::string line = m_list->GetText(i);
    if (line.empty()) break;
    const std::optional<int> number = ReadFigListSequence(line);
    if (!number) break;
    if (*number == sequence) return i;
  }
  return -1;
}

void CFigListDlg::SelectHeader(std::string_view name) {
  if (!IsWindowCreated() || !Notify()) return;
  const int line = FindLine(name);
  if (line >= 0) m_list->SetCurSel(line);
}

void CFigListDlg::SelectItem(std::string_view name, int sequence) {
  if (!IsWindowCreated() || !Notify()) return;
  const int line = FindItemLine(name, sequence);
  if (line >= 0) m_list->SetCurSel(line);
}

bool CFigListDlg::HasSelectedLine() const { return m_list && IsWindowCreated() && m_list->GetCurSel() >= 0; }

bool CFigListDlg::SelectedKey(int& key) const {
  const int sel = m_list ? m_list->GetCurSel() : -1;
  if (sel < 0) return false;
  // An empty separator line yields no key, so the buttons open or delete nothing while one is
  // selected.
  const std::optional<int> k = ReadFigListKey(m_list->GetText(sel));
  if (!k) return false;
  key = *k;
  return true;
}

// The list is set on a header line too, with null returned, so a caller can tell a header (list
// but no item) from a key without a list (neither).
CFigItem* CFigListDlg::SelectedItem(CFigList*& list) const {
  list = nullptr;
  int key = 0;
  if (!SelectedKey(key)) return nullptr;
  list = ListOfKey(key);
  const std::string line = m_list->GetText(m_list->GetCurSel());
  if (!list || !IsFigListItemLine(line)) return nullptr;
  const std::optional<int> sequence = ReadFigListSequence(line);
  return sequence ? list->FindItem(*sequence) : nullptr;
}

void CFigListDlg::OnSelchangeList() {
  if (!IsWindowCreated() || !Notify()) return;
  INeloDocument* doc = Document();
  int key = 0;
  if (!doc || !SelectedKey(key)) return;
  // 1. read-only or editable
  SetReadOnly(IsFigKeyReadOnly(key, doc->GetWorkMode(), doc->GetProviderMode()));
  // 2. the key's list
  CFigList* list = nullptr;
  CFigItem* item = SelectedItem(list);
  if (!list) return;
  // 3. and 4. the FIG browser shows the FIG, the item's service and the item
  if (!m_pView) return;
  m_pView->BrowserShowKey(key);
  if (item) {
    m_pView->BrowserSelectService(item->GetKeyValue(), item->GetKeyKind());
    m_pView->BrowserSelectItem(item->GetSequence());
  }
}

void CFigListDlg::OnAdd() {
  RecordRect();
  INeloDocument* doc = Document();
  int key = 0;
  if (!doc || !SelectedKey(key)) return;
  if (IsConditionalOnlyKey(key) && doc->GetFigFileType() != kFigFileConditional) {
    platform::AfxMessageBox(kConditionalOnlyText);
    return;
  }
  // A Refresh that runs inside the view's call selects this key's header again. The reset to -1
  // keeps later rebuilds from doing so, as no key is negative.
  m_nRememberedKey = key;
  if (m_pView) m_pView->OpenNewFigDialog(key);
  m_nRememberedKey = -1;
}

void CFigListDlg::OnModify() {
  RecordRect();
  INeloDocument* doc = Document();
  int key = 0;
  if (!doc || !SelectedKey(key)) return;
  CFigList* list = nullptr;
  CFigItem* item = SelectedItem(list);
  const std::string line = m_list->GetText(m_list->GetCurSel());
  if (IsFigListItemLine(line)) {
    if (!item) return;
    m_nRememberedKey = key;
    if (m_pView) m_pView->OpenStoredFig(list, item);
    m_nRememberedKey = -1;
    return;
  }
  // a header: a new FIG of the key, in coding mode only
  if (doc->GetWorkMode() == kWorkModeCoding) OnAdd();
}

void CFigListDlg::OnDelete() {
  int key = 0;
  if (!SelectedKey(key)) return;
  // Keys 0 to 99 are type 0, where key and extension are equal, so the key can be passed as the
  // extension. For these FIGs any answer but Yes keeps the item.
  if (key >= 0 && key < 100 && IsListFigExtension(key) &&
      platform::AfxMessageBox(kDeleteQuestionText, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  CFigList* list = nullptr;
  CFigItem* item = SelectedItem(list);
  if (!item) return;
  m_nRememberedKey = key;
  if (m_pView) m_pView->DeleteFigItem(list, item);
  m_nRememberedKey = -1;
}

void CFigListDlg::OnTest() {
  if (m_pView) m_pView->OpenTestDialog();
}

}  // namespace vyd::figencoding
