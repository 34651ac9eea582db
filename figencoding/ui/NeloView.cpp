/*
 * Turns menu ids, close messages and FIG keys into calls on dialog objects that are made once and
 * outlive their windows. To show a stored FIG, the dialog is reset, given its item and list,
 * decoded, and only then given a window; a new FIG skips the middle steps. A coded list comes back
 * through AcceptCodedList, which completes it in the document before the windows show it. The FIG
 * browser and FIG list are refreshed or selected in only while they have a window, and a selection
 * made here runs with a notify flag cleared.
 */
#include "figencoding/ui/NeloView.h"

#include <fstream>
#include <iterator>

#include "figencoding/model/BitCoding.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/FigCoder.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/Fig12PlaceholderDlg.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/MessageService.h"

namespace vyd::figencoding {

// Set at the end of the constructor. The destructor clears it only if it still points to that
// view, so destroying an older view leaves a newer one registered.
CNeloView* g_pView = nullptr;

namespace {

// The keys the view opens for a new FIG, and the stored-only ones.
bool OpensNew(int key) {
  // A key missing from the table gives null and so false. Key 12 is ruled out because its dialog
  // object is the placeholder.
  const FigDialogEntry* e = FindFigDialogEntry(key);
  return e && e->key != 12 && e->canOpenNew;
}
bool OpensStored(int key) {
  // The same test without canOpenNew: some keys may be shown from a stored FIG but not opened for
  // a new one.
  const FigDialogEntry* e = FindFigDialogEntry(key);
  return e && e->key != 12;
}

// Keys are type x 100 + extension, so 104 is FIG 1/4. Null means that the dialog opens without a
// notice.
const char* NewLabelNotice(int key) {
  switch (key) {
    case 101: return kServiceLabelNotice;
    case 104: return kComponentLabelNotice;
    case 105: return kDataServiceLabelNotice;
    default: return nullptr;
  }
}

// The first line of a text file, read whole (up to its line end); nothing for an empty file.
bool ReadFirstLine(std::ifstream& in, std::string& line) {
  // An empty first line still counts as read: a file holding just a line break gives true and an
  // empty text, a file of no bytes gives false.
  if (!std::getline(in, line)) return false;
  // The caller opens the file in binary mode, so the carriage return of a CR LF line end is still
  // there and would otherwise reach the hex parser.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

CNeloView::CNeloView(INeloDocument* document, QWidget* parent) : QWidget(parent), m_pDocument(document) {
  // one object per FIG dialog, made once; FIG 0/12 has its placeholder
  m_dialogs[12] = std::make_unique<CFig12PlaceholderDlg>(this);
  for (const FigDialogEntry& e : FigDialogTable()) {
    // A key without a maker, or whose maker returns null, gets no entry, and FigDialog then gives
    // null for it.
    if (FigDialogMaker maker = FindFigDialogMaker(e.key)) {
      if (std::unique_ptr<CFigDialog> dialog = maker(this)) m_dialogs[e.key] = std::move(dialog);
    }
  }
  g_pView = this;
}

CNeloView::~CNeloView() {
  // Windows go first, then the dialog objects, and g_pView last, so code run by either step can
  // still reach the view through it.
  for (auto& [key, dialog] : m_dialogs) dialog->DestroyWindow();
  m_dialogs.clear();
  if (g_pView == this) g_pView = nullptr;
}

CFigDialog* CNeloView::FigDialog(int key) const {
  // Uses find because operator[] would add an empty entry for an unknown key, and the loops over
  // m_dialogs call through each pointer unchecked.
  const auto it = m_dialogs.find(key);
  return it == m_dialogs.end() ? nullptr : it->second.get();
}

void CNeloView::OnInitialUpdate() {
  if (m_bFramePlaced) return;
  // For a view without a parent, window() returns the view itself, and there is no frame to place.
  if (QWidget* frame = window(); frame && frame != this) {
    frame->setGeometry(m_nFrameX, m_nFrameY, 450, 93);
    frame->raise();
  }
  m_bFramePlaced = 1;
}

// True means that the id is known, not that a window opened: a tool window that was never handed
// over gives true as well.
bool CNeloView::OnCommand(int id) {
  switch (id) {
    case ID_FIG_LIST:
      if (m_pFigList && !m_pFigList->HasWindow()) m_pFigList->CreateWindow();
      return true;
    case ID_FIG_BROWSER:
      if (m_pFigBrowser && !m_pFigBrowser->HasWindow()) m_pFigBrowser->CreateWindow();
      return true;
    case ID_ENSEMBLE_GLOBAL_DATA:
      if (m_pEgd) {
        if (!m_pEgd->HasWindow()) m_pEgd->CreateWindow();
        m_pEgd->BringToForeground();
      }
      return true;
    case ID_VIEW_STATISTICS:
    case ID_TB_STATISTICS:
      if (m_pStatistics) m_pStatistics->DoModal();
      return true;
    case ID_VIEW_STATUS:
      if (m_pStatus) m_pStatus->DoModal();
      return true;
    case ID_CLOSE_ALL:
      CloseAllDialogs();
      return true;
    case ID_LOCAL_SETUP:
      return true;  // disabled; nothing
    default:
      return false;
  }
}

platform::LRESULT CNeloView::SendMessage(platform::UINT message, platform::WPARAM, platform::LPARAM) {
  // wParam (1 after OK, 2 after Cancel) is not looked at
  switch (message) {
    case kCloseFigBrowser:
      if (m_pDocument) m_pDocument->ClearCurrentService();
      if (m_pFigBrowser) m_pFigBrowser->DestroyWindow();
      return 0;
    case kCloseFigList:
      if (m_pFigList) m_pFigList->DestroyWindow();
      return 0;
    case kCloseTestDialog:
      if (m_pTest) m_pTest->DestroyWindow();
      return 0;
    case kCloseEgdDialog:
      if (m_pEgd) m_pEgd->DestroyWindow();
      return 0;
    default:
      break;
  }
  // Each FIG dialog has its own close message, so the map is searched for the one that matches.
  for (auto& [key, dialog] : m_dialogs) {
    if (key != 12 && dialog->CloseMessage() == message) {
      dialog->DestroyWindow();
      return 0;
    }
  }
  return 0;
}

void CNeloView::OpenNewFigDialog(int key) {
  if (!OpensNew(key)) return;
  CFigDialog* dialog = FigDialog(key);
  if (!dialog) return;
  // An open dialog keeps what the operator has entered and is just raised; the fields are reset
  // only for a fresh window.
  if (!dialog->HasWindow()) {
    // the configuration's services, components and data services come from the MCI
    const char* notice = NewLabelNotice(key);
    if (notice && m_pDocument) {
      CEnsembleData* data = m_pDocument->CodingContext().GetEnsembleData();
      CServiceList* services = data ? data->GetServiceList() : nullptr;
      if (services && !services->IsEmpty()) platform::AfxMessageBox(notice, platform::MB_OK);
    }
    dialog->ResetFields();
    dialog->Create();
    dialog->AfterCreate();
  }
  dialog->BringToForeground();
}

void CNeloView::OpenStoredFig(CFigList* list, CFigItem* item) {
  if (!list) return;
  OpenStoredItem(list->GetKey(), list, item);
}

void CNeloView::OpenStoredItem(int key, CFigList* list, CFigItem* item) {
  if (!OpensStored(key)) return;
  CFigDialog* dialog = FigDialog(key);
  if (!dialog) return;
  // The reset must come before the item, list and decoding, or it could wipe what they put into
  // the dialog.
  dialog->ResetFields();
  dialog->m_pItem = item;
  dialog->SetList(list);
  dialog->DecodeFig();
  // a stored FIG always starts a fresh window
  dialog->DestroyWindow();
  dialog->Create();
  dialog->AfterCreate();
  dialog->BringToForeground();
}

void CNeloView::DeleteFigItem(CFigList* list, CFigItem* item) {
  if (!list || !item) return;
  if (m_pDocument) {
    // Must run before the removal below, while the item still belongs to the list.
    if (CEnsembleData* data = m_pDocument->CodingContext().GetEnsembleData()) data->RecodeFigItem(item);
  }
  const int key = list->GetKey();
  // Below 100 the type is 0 and the key equals the extension: 21 is FIG 0/21, while FIG 1/0 has
  // key 100 and takes the other branch.
  if (key >= 0 && key < 100 && IsListFigExtension(key))
    list->RemoveRecord(item);
  else
    list->RemoveItem(item);
  if (BrowserOpen()) {
    m_pFigBrowser->RefreshServiceCombo();
    m_pFigBrowser->ShowItems(list);
  }
  if (ListOpen()) m_pFigList->Refresh();
}

void CNeloView::AcceptCodedList(CFigList* list) {
  if (!list) return;
  // Comes first so that the windows and the region label step below work on an item that already
  // has its SId.
  if (m_pDocument) m_pDocument->ApplyCurrentServiceKey(list);
  CFigItem* last = list->GetLastAddedItem();
  if (BrowserOpen()) {
    m_pFigBrowser->ShowItems(list);
    if (last) BrowserSelectItem(last->GetSequence());
  }
  if (ListOpen()) m_pFigList->Refresh();
  // No ListOpen test is needed, since ListSelectItem makes it.
  if (last) ListSelectItem(list->GetName(), last->GetSequence());
  if (last && m_pDocument) m_pDocument->AddRegionLabelFromFig(last->Text());
}

void CNeloView::CloseAllDialogs() {
  if (m_pFigBrowser) m_pFigBrowser->DestroyWindow();
  if (m_pFigList) m_pFigList->DestroyWindow();
  for (auto& [key, dialog] : m_dialogs) dialog->DestroyWindow();
  if (m_pTest) m_pTest->DestroyWindow();
  if (m_pEgd) m_pEgd->DestroyWindow();
}

void CNeloView::CheckImportFile() {
  if (!m_pDocument) return;
  const std::filesystem::path path = m_pDocument->GetFolder() / kCheckedImportFile;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ReportValueError(1, std::string(kUnableToOpenText) + kCheckedImportFile + " !");
    return;
  }
  std::string line;
  if (!ReadFirstLine(in, line)) return;
  auto item = std::make_unique<CFigItem>();
  // Any result other than 0 is a failure. The item is still local here, so a bad line leaves the
  // open dialogs and the previous import item untouched.
  if (SetFigItemHex(item.get(), line) != 0) {
    ReportValueError(1, std::string(kSyntaxErrorText) + kCheckedImportFile);
    return;
  }
  const int key = item->GetFigType() * 100 + item->GetFigExtension();
  INeloCodingContext& context = m_pDocument->CodingContext();
  CFigGroup* group = nullptr;
  if (CFigLibrary* services = context.GetServiceLibrary()) group = services->FindGroup(key);
  // The ensemble library is asked only when the service library has no group for the key.
  if (!group) {
    if (CFigLibrary* ensemble = context.GetEnsembleLibrary()) group = ensemble->FindGroup(key);
  }
  CFigList* list = group ? group->FindList(key) : nullptr;
  // FIG 0/10 has no list in the library; its dialog shows the line all the same
  if (!list && key != 10) return;
  // Closing comes before m_pImportItem is replaced, because the replacement frees the previous
  // item, which an open dialog may still be showing.
  CloseAllDialogs();
  // the dialog shows the line's FIG, which goes into no list
  m_pImportItem = std::move(item);
  // OpenStoredFig reads the key from the list, so without a list the key is passed on directly.
  if (list)
    OpenStoredFig(list, m_pImportItem.get());
  else
    OpenStoredItem(key, nullptr, m_pImportItem.get());
}

void CNeloView::OpenTestDialog() {
  if (!m_pTest) return;
  if (!m_pTest->HasWindow()) m_pTest->CreateWindow();
  m_pTest->BringToForeground();
}

void CNeloView::ShowImportedFigs() {
  // The window must exist before the refresh, which skips a browser without one.
  if (m_pFigBrowser && !m_pFigBrowser->HasWindow()) m_pFigBrowser->CreateWindow();
  RefreshFigBrowser();
}

void CNeloView::RefreshFigBrowser() {
  if (BrowserOpen()) {
    m_pFigBrowser->RefillSignallingCombo();
    m_pFigBrowser->OnSelchangeSignalling();
    m_pFigBrowser->OnSelchangeCategory();
    m_pFigBrowser->RefreshServiceCombo();
  }
  if (ListOpen()) m_pFigList->Refresh();
}

void CNeloView::ListSelectByName(std::string_view name) {
  if (!ListOpen()) return;
  // With m_bBrowserNotify at 0, a selection made here is not echoed to the FIG browser.
  WithFlagCleared(m_bBrowserNotify, [&] { m_pFigList->SelectHeader(name); });
}

void CNeloView::ListSelectItem(std::string_view name, int sequence) {
  if (!ListOpen()) return;
  WithFlagCleared(m_bBrowserNotify, [&] { m_pFigList->SelectItem(name, sequence); });
}

void CNeloView::BrowserSelectLibrary(int library) {
  if (!BrowserOpen()) return;
  // The opposite direction: m_bListNotify is cleared so that the browser's change is not echoed to
  // the FIG list.
  WithFlagCleared(m_bListNotify, [&] { m_pFigBrowser->SelectLibrary(library); });
}

void CNeloView::BrowserSelectService(long sid, int longFlag) {
  if (!BrowserOpen()) return;
  WithFlagCleared(m_bListNotify, [&] { m_pFigBrowser->SelectService(sid, longFlag, 0); });
}

void CNeloView::BrowserSelectCategory(int group) {
  if (!BrowserOpen()) return;
  WithFlagCleared(m_bListNotify, [&] { m_pFigBrowser->SelectCategory(group); });
}

void CNeloView::BrowserShowKey(int key) {
  if (!BrowserOpen()) return;
  WithFlagCleared(m_bListNotify, [&] { m_pFigBrowser->ShowKey(key); });
}

void CNeloView::BrowserShowFig(int key, int group) {
  if (!BrowserOpen()) return;
  WithFlagCleared(m_bListNotify, [&] { m_pFigBrowser->ShowFig(key, group); });
}

void CNeloView::BrowserSelectItem(int sequence) {
  if (!BrowserOpen()) return;
  WithFlagCleared(m_bListNotify, [&] { m_pFigBrowser->SelectItem(sequence); });
}

bool CNeloView::IsFigBrowserOpen() const { return BrowserOpen(); }

void CNeloView::RefreshBrowserServices(std::string_view sidText, int keyKind) {
  if (!BrowserOpen()) return;
  // The combo is refilled first, so that a service just added can be found by its text.
  m_pFigBrowser->RefreshServiceCombo();
  m_pFigBrowser->SelectServiceText(sidText, keyKind);
}

void CNeloView::ResetBrowserServiceSelection() {
  if (BrowserOpen()) m_pFigBrowser->ResetServiceSelection();
}

void CNeloView::CancelDialog() {
  // The pointer is null unless an EncodeFig call is running, and then there is nothing to cancel.
  if (m_pCodingDialog) m_pCodingDialog->CancelFromCoder();
}

}  // namespace vyd::figencoding
