/*
 * Lets the operator walk from signalling type to category, FIG and item, and add, open or delete
 * items. The choice at one level fills the next: the signalling type sets the document's current
 * library, the library fills the categories, a category its FIGs, and a FIG its items, filtered by
 * the document's current service. Handlers call the next handler themselves after setting a combo
 * line. Lists and items are found again from the displayed text, not from stored pointers. The
 * view's notify flag holds back the guarded handlers.
 */
#include "figencoding/ui/FigBrowserDlg.h"

#include <QPushButton>

#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/FigCoder.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/FigLines.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

// A key is the FIG type times 100 plus the extension, so 104 is FIG 1/4. Show mode makes every key
// read only; otherwise only the four label keys are, and only in EP mode.
bool IsFigKeyReadOnly(int key, int workMode, int providerMode) {
  // everything is shown only in show mode; the EP installation keeps the SP's labels
  if (workMode == kWorkModeShow) return true;
  if (providerMode == kProviderModeEp) return key == 100 || key == 101 || key == 104 || key == 105;
  return false;
}

bool IsConditionalOnlyKey(int key) { return key == 19 || key == 28; }

// Decides whether a FIG gets a line in the FIG combo. A FIG that is not allowed can still pass
// through the exempt mask of its type: key 113 splits into type 1 and extension 13 and tests bit
// 13 of that mask. Extensions outside 0 to 31 are refused before the shift, which would be
// undefined for them.
bool IsFigListOffered(INeloDocument& doc, const CFigList& list) {
  const int key = list.GetKey();
  const int mode = doc.GetWorkMode();
  if (mode == kWorkModeShow && list.GetCount() == 0) return false;
  if (doc.IsFigAllowed(key)) return true;
  const int type = key / 100;
  const int extension = key % 100;
  if ((type != 0 && type != 1) || extension < 0 || extension > 31) return false;
  if (((doc.GetExemptMask(type) >> extension) & 1u) == 0) return false;
  // Asking has a side effect: in coding and show mode, just filling the FIG combo marks the
  // exemption as used.
  if (mode == kWorkModeCoding || mode == kWorkModeShow) doc.MarkExemptUsed(type, extension);
  return true;
}

CFigBrowserDlg::CFigBrowserDlg(CNeloView* view)
    : CToolDialog(view, kCloseFigBrowser, platform::DialogTemplate{IDD_FIG_BROWSER, "Nelo: FIG Browser", 226, 228}) {}

CFigBrowserDlg::~CFigBrowserDlg() = default;

void CFigBrowserDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Signalling Type", 7, 9, 58, 8);
  m_comboSignalling = b.Combo(IDC_BROWSER_SIGNALLING, 70, 7, 149, 60, platform::CBS_DROPDOWNLIST);
  b.Text("Category", 7, 26, 58, 8);
  m_comboCategory = b.Combo(IDC_BROWSER_CATEGORY, 70, 24, 149, 120, platform::CBS_DROPDOWNLIST);
  b.Text("FIG", 7, 43, 58, 8);
  m_comboFig = b.Combo(IDC_BROWSER_FIG, 70, 41, 149, 120, platform::CBS_DROPDOWNLIST);
  b.GroupBox("Specified FIGs", 4, 58, 218, 144, IDC_BROWSER_GROUP);
  b.Text("Service", 10, 73, 55, 8);
  m_comboService = b.Combo(IDC_BROWSER_SERVICE, 70, 71, 146, 120, platform::CBS_DROPDOWNLIST);
  b.Text("Index", 10, 89, 40, 8, platform::SS_LEFT, IDC_INDEX_CAPTION);
  m_listItems = b.List(IDC_BROWSER_ITEMS, 10, 99, 206, 97);
  m_buttonAdd = b.PushButton(IDC_BROWSER_ADD, "Add", 4, 208, 50, 14);
  m_buttonDelete = b.PushButton(IDC_BROWSER_DELETE, "Delete", 58, 208, 50, 14);
  m_buttonModify = b.PushButton(IDC_BROWSER_MODIFY, "Modify", 112, 208, 50, 14);
  b.PushButton(platform::IDOK, "Close", 172, 208, 50, 14, true);

  MapNotify(IDC_BROWSER_SIGNALLING, platform::CBN_SELCHANGE, [this] { OnSelchangeSignalling(); });
  MapNotify(IDC_BROWSER_CATEGORY, platform::CBN_SELCHANGE, [this] { OnSelchangeCategory(); });
  MapNotify(IDC_BROWSER_FIG, platform::CBN_SELCHANGE, [this] { OnSelchangeFig(); });
  MapNotify(IDC_BROWSER_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(IDC_BROWSER_ITEMS, platform::LBN_SELCHANGE, [this] { OnSelchangeItem(); });
  MapNotify(IDC_BROWSER_ITEMS, platform::LBN_DBLCLK, [this] { OnModify(); });
  MapCommand(IDC_BROWSER_MODIFY, [this] { OnModify(); });
  MapCommand(IDC_BROWSER_ADD, [this] { OnAdd(); });
  MapCommand(IDC_BROWSER_DELETE, [this] { OnDelete(); });
}

bool CFigBrowserDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  setWindowTitle(QString::fromStdString(Template().caption));
  // 1. the placement reference of the FIG dialogs is the window as created
  const QRect created = frameGeometry();
  // Must be taken before the move below, or the reference would be the browser's moved position.
  // Right and bottom are computed as left plus width and top plus height, because QRect::right()
  // and bottom() are one less.
  SetFigBrowserRect(FigRect{created.left(), created.top(), created.left() + width(), created.top() + height()});
  move(10, 100);

  // 2. show mode: one action button, "Show", in Add's place
  if (ShowMode()) {
    m_buttonAdd->hide();
    m_buttonDelete->hide();
    // The button keeps its command id, so "Show" still runs OnModify.
    m_buttonModify->move(m_buttonAdd->pos());
    m_buttonModify->setText("Show");
  }

  // 3. no current service; the libraries; the configuration's services
  if (INeloDocument* doc = Document()) doc->ClearCurrentService();
  RefillSignallingCombo();
  RefreshServiceCombo();

  // 4. the same FIG as the FIG list, else the first of the libraries
  IFigListWindow* list = m_pView ? m_pView->FigListWindow() : nullptr;
  if (list && list->HasWindow() && list->HasSelectedLine()) {
    list->OnSelchangeList();
  } else {
    OnSelchangeSignalling();
    OnSelchangeCategory();
  }
  return false;
}

void CFigBrowserDlg::DestroyWindow() {
  if (!HasToolWindow()) return;
  OnClosing();
  DestroyToolWindow();
}

// The current service lives in the document, so without this the browser's filter would outlast
// its window.
void CFigBrowserDlg::OnClosing() {
  if (INeloDocument* doc = Document()) doc->ClearCurrentService();
}

// Without a view the browser counts as free to react. With one, a zero m_bBrowserNotify turns the
// guarded handlers into no-ops.
bool CFigBrowserDlg::Notify() const { return !m_pView || m_pView->m_bBrowserNotify != 0; }

CFigLibrary* CFigBrowserDlg::ServiceLibrary() const {
  INeloDocument* doc = Document();
  return doc ? doc->CodingContext().GetServiceLibrary() : nullptr;
}

CFigLibrary* CFigBrowserDlg::EnsembleLibrary() const {
  INeloDocument* doc = Document();
  return doc ? doc->CodingContext().GetEnsembleLibrary() : nullptr;
}

CServiceList* CFigBrowserDlg::Services() const {
  INeloDocument* doc = Document();
  CEnsembleData* data = doc ? doc->CodingContext().GetEnsembleData() : nullptr;
  return data ? data->GetServiceList() : nullptr;
}

bool CFigBrowserDlg::ShowMode() const {
  INeloDocument* doc = Document();
  return doc && doc->GetWorkMode() == kWorkModeShow;
}

void CFigBrowserDlg::UpdateTitle() {
  INeloDocument* doc = Document();
  const std::string name = doc ? doc->GetFigFileName() : std::string();
  platform::SetWindowText(this, std::string(kFigFileTitleText) + "\"" + name + "\"");
}

void CFigBrowserDlg::RefillSignallingCombo() {
  if (!m_comboSignalling || !IsWindowCreated()) return;
  m_comboSignalling->ResetContent();
  m_comboSignalling->AddString(kServiceInfoText);
  m_comboSignalling->AddString(kEnsembleInfoText);
  m_comboSignalling->SetCurSel(0);
}

void CFigBrowserDlg::FillCategories() {
  m_comboCategory->ResetContent();
  INeloDocument* doc = Document();
  CFigLibrary* library = doc ? doc->GetCurrentLibrary() : nullptr;
  for (CFigGroup* group = library ? library->GetFirstGroup() : nullptr; group; group = group->GetNext()) {
    if (ShowMode() && group->GetItemCount() == 0) continue;
    m_comboCategory->AddString(group->GetName());
  }
  // The placeholder guarantees one line, so the SetCurSel(0) that follows in OnSelchangeSignalling
  // has something to select.
  if (m_comboCategory->GetCount() == 0) m_comboCategory->AddString(kNoCategoriesText);
}

void CFigBrowserDlg::FillFigs() {
  m_comboFig->ResetContent();
  INeloDocument* doc = Document();
  CFigLibrary* library = doc ? doc->GetCurrentLibrary() : nullptr;
  const int sel = m_comboCategory->GetCurSel();
  CFigGroup* group = library && sel >= 0 ? library->FindGroupByName(m_comboCategory->GetLBText(sel)) : nullptr;
  for (CFigList* list = group ? group->GetFirstList() : nullptr; list; list = list->GetNext()) {
    // A group can only come from a document's library, so doc is not null inside this loop.
    if (IsFigListOffered(*doc, *list)) m_comboFig->AddString(list->GetName());
  }
  if (m_comboFig->GetCount() == 0) m_comboFig->AddString(kNoFigsText);
}

void CFigBrowserDlg::OnSelchangeSignalling() {
  if (!IsWindowCreated()) return;
  // The title is refreshed before the notify check, so it follows the file name even while
  // selections are held back.
  UpdateTitle();
  if (!Notify()) return;
  INeloDocument* doc = Document();
  if (!doc) return;
  const int sel = m_comboSignalling->GetCurSel();
  const bool ensemble = sel >= 0 && m_comboSignalling->GetLBText(sel) == kEnsembleInfoText;
  // The library has to be set before the combos are filled, because FillCategories and FillFigs
  // read it from the document. With no line selected the service library is taken.
  doc->SetCurrentLibrary(ensemble ? EnsembleLibrary() : ServiceLibrary());
  FillCategories();
  m_comboCategory->SetCurSel(0);
  OnSelchangeCategory();
}

void CFigBrowserDlg::OnSelchangeCategory() {
  if (!IsWindowCreated() || !Notify() || !Document()) return;
  FillFigs();
  m_comboFig->SetCurSel(0);
  // the first offered FIG of the group with its items (a list that is not offered shows
  // none of its items)
  OnSelchangeFig();
}

std::string CFigBrowserDlg::SelectedFigName() const {
  const int sel = m_comboFig ? m_comboFig->GetCurSel() : -1;
  return sel < 0 ? std::string() : m_comboFig->GetLBText(sel);
}

// Searches both libraries by the displayed name, whichever is current. A name present in both
// gives the service library's list.
CFigList* CFigBrowserDlg::SelectedList() const {
  const std::string name = SelectedFigName();
  if (name.empty()) return nullptr;
  CFigList* list = nullptr;
  if (CFigLibrary* services = ServiceLibrary()) list = services->FindListByName(name);
  if (!list) {
    if (CFigLibrary* ensemble = EnsembleLibrary()) list = ensemble->FindListByName(name);
  }
  return list;
}

// Modify stays enabled when read only, since OnModify is also the way to look at an item; only its
// caption changes.
void CFigBrowserDlg::SetReadOnly(bool readOnly) {
  m_buttonAdd->setEnabled(!readOnly);
  m_buttonDelete->setEnabled(!readOnly);
  m_buttonModify->setText(readOnly ? "Show" : "Modify");
}

void CFigBrowserDlg::OnSelchangeFig() {
  if (!IsWindowCreated() || !Notify()) return;
  INeloDocument* doc = Document();
  if (!doc || m_comboFig->GetCurSel() < 0) {
    m_listItems->ResetContent();
    return;
  }
  const std::string name = SelectedFigName();
  if (m_pView) m_pView->ListSelectByName(name);
  CFigList* list = SelectedList();
  if (!list) {
    m_listItems->ResetContent();
    return;
  }
  SetReadOnly(IsFigKeyReadOnly(list->GetKey(), doc->GetWorkMode(), doc->GetProviderMode()));
  ShowItems(list);
}

void CFigBrowserDlg::ShowItems(CFigList* list) {
  if (!IsWindowCreated()) return;
  if (!list) {
    m_listItems->ResetContent();
    return;
  }
  const int key = list->GetKey();
  CFigLibrary* services = ServiceLibrary();
  CFigLibrary* ensemble = EnsembleLibrary();
  // A key that belongs to no group of either library leaves the displayed items as they are,
  // unlike a null list, which empties them.
  if (!(services && services->FindGroup(key)) && !(ensemble && ensemble->FindGroup(key))) return;
  m_listItems->ResetContent();
  INeloDocument* doc = Document();
  const CServiceEntry* service = doc ? doc->GetCurrentService() : nullptr;
  CEnsembleData* data = doc ? doc->CodingContext().GetEnsembleData() : nullptr;
  for (CFigItem* item = list->GetFirstItem(); item; item = item->GetNext()) {
    // Number and kind must both match: with current service 4660 and long flag 0, an item with
    // value 4660 and kind 1 is left out. Without a current service all items pass.
    if (service && (item->GetKeyValue() != static_cast<long>(service->GetSId()) ||
                    item->GetKeyKind() != service->GetLongSId()))
      continue;
    // Items without a line and filtered items are skipped, so a line's position says nothing about
    // the item. That is why selection works with the sequence number read from the text.
    if (std::optional<std::string> line = BrowserItemLine(*item, data)) m_listItems->AddString(*line);
  }
}

// The output is written only on success; on false the caller's value is unchanged.
bool CFigBrowserDlg::SelectedSequence(int& sequence) const {
  const int sel = m_listItems ? m_listItems->GetCurSel() : -1;
  if (sel < 0) return false;
  const std::optional<int> number = ReadBrowserSequence(m_listItems->GetText(sel));
  if (!number) return false;
  sequence = *number;
  return true;
}

void CFigBrowserDlg::OnSelchangeItem() {
  if (!IsWindowCreated() || !Notify()) return;
  int sequence = 0;
  if (!SelectedSequence(sequence)) return;
  const std::string name = SelectedFigName();
  CFigList* list = SelectedList();
  if (m_pView) m_pView->ListSelectItem(name, sequence);
  CFigItem* item = list ? list->FindItem(sequence) : nullptr;
  if (!item) return;
  // The calls are quiet, so the combo shows the item's service but the document's current service
  // stays. Otherwise OnSelchangeService would refill the list and drop the selection just made.
  if (item->IsOtherEnsemble())
    SelectService(0, 1, 1);
  else
    SelectService(item->GetKeyValue(), item->GetKeyKind(), 1);
}

void CFigBrowserDlg::RefreshServiceCombo() {
  if (!IsWindowCreated()) return;
  CComboPort port(m_comboService);
  port.ResetContent();
  CServiceList* services = Services();
  if (services)
    services->FillCombo(port);
  else
    port.AddString(kServiceNotDefinedLine);
  port.SetCurSel(0);
  // the line of the current service, so that the combo shows the filter of the item list
  INeloDocument* doc = Document();
  const CServiceEntry* current = doc ? doc->GetCurrentService() : nullptr;
  if (current && services) {
    for (const CServiceEntry& entry : *services) {
      if (&entry != current) continue;
      std::string sid;
      entry.FormatSId(sid);
      SelectComboService(port, sid, entry.GetLongSId(), *services);
      break;
    }
  }
}

void CFigBrowserDlg::SelectServiceText(std::string_view sidText, int keyKind) {
  if (!IsWindowCreated()) return;
  CComboPort port(m_comboService);
  CServiceList* services = Services();
  if (sidText.empty() || !services) {
    port.SetCurSel(0);
    return;
  }
  SelectComboService(port, sidText, keyKind, *services);
}

void CFigBrowserDlg::ResetServiceSelection() {
  if (IsWindowCreated()) m_comboService->SetCurSel(0);
}

void CFigBrowserDlg::SelectLibrary(int library) {
  if (!IsWindowCreated() || !Notify()) return;
  INeloDocument* doc = Document();
  if (!doc) return;
  const bool ensemble = library == kEnsembleLibraryKind;
  doc->SetCurrentLibrary(ensemble ? EnsembleLibrary() : ServiceLibrary());
  // The combo line must be right before OnSelchangeSignalling runs, because that handler derives
  // the library again from the combo's text.
  m_comboSignalling->SetCurSel(m_comboSignalling->FindStringExact(-1, ensemble ? kEnsembleInfoText : kServiceInfoText));
  OnSelchangeSignalling();
}

void CFigBrowserDlg::SelectService(long sid, int longFlag, int quiet) {
  if (!IsWindowCreated() || !Notify()) return;
  CServiceList* services = Services();
  if (services) {
    if (const CServiceEntry* entry = services->Find(static_cast<uint32_t>(sid), longFlag)) {
      std::string text;
      entry->FormatSId(text);
      CComboPort port(m_comboService);
      SelectComboService(port, text, longFlag, *services);
    }
  }
  // An unknown service leaves the combo as it was, yet a call that is not quiet still applies the
  // displayed line as filter.
  if (!quiet) OnSelchangeService();
}

void CFigBrowserDlg::OnSelchangeService() {
  if (!IsWindowCreated()) return;
  INeloDocument* doc = Document();
  if (!doc) return;
  CServiceList* services = Services();
  CComboPort port(m_comboService);
  // There is no notify check here, so the current service is stored even while notifications are
  // held back; OnSelchangeFig then returns without refilling. A null service removes the filter.
  doc->SetCurrentService(services ? services->GetSelected(port) : nullptr);
  OnSelchangeFig();
}

void CFigBrowserDlg::SelectCategory(int group) {
  if (!IsWindowCreated() || !Notify()) return;
  INeloDocument* doc = Document();
  CFigLibrary* library = doc ? doc->GetCurrentLibrary() : nullptr;
  CFigGroup* g = library ? library->GetFirstGroup() : nullptr;
  // The index counts the library's groups, not combo lines, since show mode leaves empty groups
  // out. With groups A (empty), B and C, index 2 is C although its line is 1, hence the search by
  // name.
  for (int i = 0; g && i < group; ++i) g = g->GetNext();
  if (!g || group < 0) return;
  const int line = m_comboCategory->FindStringExact(-1, g->GetName());
  if (line < 0) return;
  m_comboCategory->SetCurSel(line);
  OnSelchangeCategory();
}

// Sets all three combos directly instead of going through OnSelchangeSignalling, which would first
// select the first category and FIG and report that to the view. An index of -1 takes the group
// that FindGroup returns for the key; 0 or more takes that group of the chain.
void CFigBrowserDlg::ShowKeyInGroup(int key, int groupIndex) {
  INeloDocument* doc = Document();
  if (!doc) return;
  CFigLibrary* services = ServiceLibrary();
  CFigLibrary* ensemble = EnsembleLibrary();
  CFigLibrary* library = nullptr;
  const char* signalling = nullptr;
  if (services && services->FindGroup(key)) {
    library = services;
    signalling = kServiceInfoText;
  } else if (ensemble && ensemble->FindGroup(key)) {
    library = ensemble;
    signalling = kEnsembleInfoText;
  } else {
    return;
  }
  CFigGroup* group = library->FindGroup(key);
  if (groupIndex >= 0) {
    group = library->GetFirstGroup();
    for (int i = 0; group && i < groupIndex; ++i) group = group->GetNext();
    if (!group) return;
  }
  const int signallingLine = m_comboSignalling->FindStringExact(-1, signalling);
  if (signallingLine < 0) return;
  m_comboSignalling->SetCurSel(signallingLine);
  UpdateTitle();
  doc->SetCurrentLibrary(library);
  FillCategories();
  const int categoryLine = m_comboCategory->FindStringExact(-1, group->GetName());
  if (categoryLine < 0) return;
  m_comboCategory->SetCurSel(categoryLine);
  FillFigs();
  CFigList* list = group->FindList(key);
  if (!list) return;
  const int figLine = m_comboFig->FindStringExact(-1, list->GetName());
  // A FIG that IsFigListOffered refused has no line, and the item list then keeps its content.
  if (figLine < 0) return;
  m_comboFig->SetCurSel(figLine);
  // the item list follows the FIG line (ShowItems of the list)
  OnSelchangeFig();
}

void CFigBrowserDlg::ShowKey(int key) {
  if (!IsWindowCreated() || !Notify()) return;
  ShowKeyInGroup(key, -1);
}

void CFigBrowserDlg::ShowFig(int key, int group) {
  if (!IsWindowCreated() || !Notify()) return;
  // A negative group means the first group here, while ShowKey passes -1 on to have the key's
  // group looked up.
  ShowKeyInGroup(key, group < 0 ? 0 : group);
}

// Looks only through the lines now displayed, so the right FIG must be selected first, and an item
// hidden by the service filter is not found. The service combo is not moved.
void CFigBrowserDlg::SelectItem(int sequence) {
  if (!IsWindowCreated() || !Notify()) return;
  for (int i = 0; i < m_listItems->GetCount(); ++i) {
    const std::optional<int> number = ReadBrowserSequence(m_listItems->GetText(i));
    if (!number || *number != sequence) continue;
    m_listItems->SetCurSel(i);
    if (m_pView) m_pView->ListSelectItem(SelectedFigName(), sequence);
    return;
  }
}

void CFigBrowserDlg::OnAdd() {
  INeloDocument* doc = Document();
  CFigList* list = SelectedList();
  if (!doc || !list) return;
  const int key = list->GetKey();
  // With key 19 and a file type other than conditional, for example, the message appears and no
  // dialog opens.
  if (IsConditionalOnlyKey(key) && doc->GetFigFileType() != kFigFileConditional) {
    platform::AfxMessageBox(kConditionalOnlyText);
    return;
  }
  if (m_pView) m_pView->OpenNewFigDialog(key);
}

void CFigBrowserDlg::OnModify() {
  CFigList* list = SelectedList();
  int sequence = 0;
  if (!list || !SelectedSequence(sequence)) return;
  CFigItem* item = list->FindItem(sequence);
  if (item && m_pView) m_pView->OpenStoredFig(list, item);
}

void CFigBrowserDlg::OnDelete() {
  CFigList* list = SelectedList();
  int sequence = 0;
  if (!list || !SelectedSequence(sequence)) return;
  CFigItem* item = list->FindItem(sequence);
  if (!item) return;
  const int key = list->GetKey();
  // Only type 0 keys, 0 to 99, can raise the question, and only for extensions that
  // IsListFigExtension accepts. An item under key 101 goes without asking.
  if (key >= 0 && key < 100 && IsListFigExtension(key) &&
      platform::AfxMessageBox(kDeleteQuestionText, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  // Neither pointer is used after this call, as the item may no longer exist.
  if (m_pView) m_pView->DeleteFigItem(list, item);
}

}  // namespace vyd::figencoding
