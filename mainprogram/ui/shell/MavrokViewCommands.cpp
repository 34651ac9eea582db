// The main view's commands, the work of its timers and the device notification.
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/config/Names.h"
#include "mainprogram/ui/shell/CommandLine.h"
#include "mainprogram/ui/shell/MavrokView.h"
#include "mainprogram/ui/shell/UiDocument.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::mainprogram {

namespace {

constexpr const char* kProtocolSource = "MK       ";
// Seconds, handed to GetSchedulerSetting next to the setting's name. MinMciTime is asked for with
// two different values: 120 for the proposal of a plain reconfiguration, 60 for the start time of
// an express one.
constexpr int kDefaultMinMciReconfig = 120;
constexpr int kDefaultMaxMciExpress = 120;
constexpr int kDefaultMinMciExpress = 60;

}  // namespace

void CMavrokView::MapViewCommands() {
  MapCommand(IDC_ADD_STREAM, [this] { OnAddStream(); });
  MapCommand(IDC_DELETE_STREAM, [this] { OnDeleteStream(); });
  // The row comes from the selection at the moment of the double click, the column from
  // m_nClickColumn, which must be set before the notification arrives.
  MapNotify(IDC_STREAM_LIST, kNotifyDoubleClick, [this] { EditStreamAt(SelectedStreamRow(), m_nClickColumn); });
  // The id is captured by value because one handler serves four buttons and the loop variable is
  // gone when a command runs.
  for (int id : {IDC_COL_NAME, IDC_COL_TYPE, IDC_COL_RATE, IDC_COL_CODING}) MapCommand(id, [this, id] { OnSort(id); });
  MapCommand(IDC_RECONFIG, [this] { OnReconfig(false); });
  MapCommand(kCmdExpressReconfig, [this] { OnReconfig(true); });
  MapCommand(IDC_END_OF_BROADCAST, [this] { OnEndOfBroadcast(); });
  // Undo drops the edits by loading the shown streams again, and only then clears the modified
  // flag.
  MapCommand(IDC_UNDO, [this] {
    if (m_ctx.commands) m_ctx.commands->ReloadShownStreams();
    SetModified(false);
  });
  const int conditions[3] = {IDC_CONDITION_1, IDC_CONDITION_2, IDC_CONDITION_3};
  // n is captured by value; the document counts from 1, so button 1074 (n = 0) toggles condition 1
  // and 1076 condition 3.
  for (int n = 0; n < 3; ++n)
    MapCommand(conditions[n], [this, n] {
      if (m_ctx.document) m_ctx.document->ToggleConditionalFigs(n + 1, 1);
    });
  for (int id : {IDC_NELO, IDC_ACTIVATE_FF, IDC_DEACTIVATE_FF, IDC_RENAME_FF, IDC_DELETE_FF})
    MapCommand(id, [this, id] { OnFigFileButton(id); });
  MapCommand(IDC_CANCEL_NEXT, [this] { OnCancelReconfig(); });
  MapCommand(kCmdUpdateCancelStatus, [this] { OnUpdateCancelStatus(); });
  MapCommand(kCmdSelectProfile, [this] { OnSelectProfile(); });
  MapCommand(IDC_RENAME, [this] { OnRename(); });
  MapCommand(kCmdDeviceNotification, [this] {
    if (m_ctx.commands) m_ctx.commands->ReceiveDeviceMessages();
  });
}

std::time_t CMavrokView::Now() const {
  return (m_ctx.clock ? *m_ctx.clock : platform::DefaultClock()).UnixTime();
}

bool CMavrokView::DebugSwitch() const { return m_ctx.debugSwitch ? m_ctx.debugSwitch() : Switches().dbg.load(); }

// Gives -1 unless a current item exists and is also selected, since Qt can keep a current item
// without a selection. Callers use the result as an index into the document's stream list, so the
// rows must stand in the order of that list.
int CMavrokView::SelectedStreamRow() const {
  if (!m_streams) return -1;
  QTreeWidgetItem* item = m_streams->currentItem();
  if (!item || !item->isSelected()) return -1;
  return m_streams->indexOfTopLevelItem(item);
}

// Copies the selected record into the caller's variable under the lock and returns a pointer to
// that copy, or null. The pointer therefore stays usable after the lock is released, but only as
// long as the caller's variable lives.
const CFIGFileData* CMavrokView::SelectedFigFile(CFIGFileData& copy) {
  if (!m_figs || !m_ctx.document) return nullptr;
  QListWidgetItem* item = m_figs->currentItem();
  if (!item || !item->isSelected()) return nullptr;
  DocumentLock lock(*m_ctx.document);
  const CFIGFileList& files = m_ctx.document->GetShownConfig().GetFigFileList();
  // The index is the one stored with the item, not its row; it is checked because the document's
  // list can have changed since the widget was filled.
  const int index = item->data(Qt::UserRole).toInt();
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return nullptr;
  copy = files[static_cast<size_t>(index)];
  return &copy;
}

// ---- command states

ViewCommandState CMavrokView::CommandState() {
  // A snapshot: the view's own flags first, then the document's values under one lock so that they
  // belong together. Without a document those keep the defaults of ViewCommandState.
  ViewCommandState s;
  s.busy = m_bBusy;
  s.streamDeleteAllowed = m_bStreamDeleteAllowed;
  s.figInfoAllowed = m_bFigInfoAllowed;
  s.modified = m_bModified;
  if (IUiDocument* doc = m_ctx.document) {
    DocumentLock lock(*doc);
    s.viewMode = doc->GetViewMode();
    s.hasName = !doc->GetShownConfig().GetName().empty();
    s.mciEmpty = doc->GetShownConfig().GetMCIData().IsEmpty();
    s.backChannelOff = doc->IsBackChannelOff();
    s.commandHandlerConnected = doc->IsCommandHandlerConnected();
  }
  return s;
}

std::optional<bool> CMavrokView::GetCommandEnabled(int id) { return ViewCommandEnabled(id, CommandState()); }

bool CMavrokView::ConfirmModifyToWork(bool ask) {
  // With ask false the question is skipped and the switch is made at once. The result is also
  // false when there are no commands, so a caller that goes on after true knows that the view mode
  // was set to WORK.
  if (ask && platform::AfxMessageBox(kMsgCopyToWork, platform::MB_YESNO) != platform::IDYES) return false;
  if (!m_ctx.commands) return false;
  m_ctx.commands->SetViewMode(kViewWork);
  m_ctx.commands->StoreShownConfig(true);
  return true;
}

// ---- streams

void CMavrokView::OnAddStream() {
  // The sheet works on copies and hands back a finished stream; only then are the codec table, the
  // type counters and the stream list brought up to date. Cancelling the sheet adds nothing,
  // though a switch to WORK agreed before it stays.
  IUiDocument* doc = m_ctx.document;
  IViewCommandDocument* cmd = m_ctx.commands;
  if (!doc || !cmd || !m_ctx.sheets) return;
  const int mode = doc->GetViewMode();
  // CURRENT and NEXT are not edited in place: the change goes on in WORK or, when the user
  // declines, not at all.
  if ((mode == kViewCurrent || mode == kViewNext) && !ConfirmModifyToWork(true)) return;
  IViewSheets::StreamSheet sheet;
  {
    // The lock covers just the copying, so it is not held while the sheet waits for the user.
    DocumentLock lock(*doc);
    sheet.configuration = doc->GetShownConfig();
    sheet.codecs = doc->GetCodecTable();
  }
  sheet.warning = StreamInputWarning(cmd->IsOffline(), cmd->HasLsdHsdInputOption(), cmd->IsHsdInputOn(), cmd->IsLsdInputOn());
  const std::optional<CStreamData> stream = m_ctx.sheets->RunStreamSheet(sheet);
  if (!stream) return;
  cmd->StoreShownConfig(true);
  const int type = stream->GetType();
  if (type == kStreamDabAudio) {
    CCodecTable& codecs = cmd->GetCodecTableForUpdate();
    // Only DAB audio streams occupy an entry of the codec table. A negative index means that no
    // entry matches, and then nothing is marked.
    const int index = stream->FindCodecIndex(codecs);
    if (index >= 0) codecs[static_cast<size_t>(index)].SetAssigned(true);
  }
  // Types 0 to 8 have a counter; OnDeleteStream takes the same step back with -1 under the same
  // range check.
  if (type >= 0 && type <= 8) cmd->CountStreamType(type, +1);
  {
    DocumentLock lock(*doc);
    cmd->AddShownStream(*stream);
  }
  SetModified(true);
}

void CMavrokView::EditStreamAt(int row, int column) {
  IUiDocument* doc = m_ctx.document;
  IViewCommandDocument* cmd = m_ctx.commands;
  // A negative row is what SelectedStreamRow gives without a selection, so a double click on empty
  // space ends here.
  if (!doc || !cmd || !m_ctx.sheets || row < 0) return;
  IViewSheets::StreamSheet sheet;
  sheet.edit = true;
  sheet.startPage = EditPageOfColumn(column);
  CStreamData before;
  {
    DocumentLock lock(*doc);
    const CStreamList& streams = doc->GetShownConfig().GetStreamList();
    // The row comes from the widget and is checked against the document's list under the lock
    // before it is used as an index.
    if (static_cast<size_t>(row) >= streams.size()) return;
    before = streams[static_cast<size_t>(row)];
    sheet.configuration = doc->GetShownConfig();
    sheet.codecs = doc->GetCodecTable();
  }
  sheet.stream = before;
  sheet.warning = StreamInputWarning(cmd->IsOffline(), cmd->HasLsdHsdInputOption(), cmd->IsHsdInputOn(), cmd->IsLsdInputOn());
  const std::optional<CStreamData> edited = m_ctx.sheets->RunStreamSheet(sheet);
  if (edited) {
    CStreamData after = *edited;
    // What happens next depends on the comparison of the two copies, not on how the sheet was
    // closed: confirming it without a change stores and sends nothing.
    const StreamEdit change = CompareStreams(before, after);
    if (change.modified) m_bModified = true;
    if (change.modified) {
      cmd->StoreShownConfig(true);
      const int mode = doc->GetViewMode();
      // The question comes only after a real change. When it is declined, the edited copy is
      // dropped and the refresh shows the document's streams again.
      if ((mode == kViewCurrent || mode == kViewNext) && !ConfirmModifyToWork(true)) {
        Refresh(0);
        return;
      }
      CCodecTable& codecs = cmd->GetCodecTableForUpdate();
      if (change.mask & kChangeStreamId) {
        // the stream takes the new encoder's id and keeps the old one as its previous id
        after.SetOldId(before.GetId());
        // The old codec is released before the new one is taken further down. Should both lookups
        // find the same entry, it ends up assigned; the other order would leave it free.
        const int old = before.FindCodecIndex(codecs);
        if (old >= 0) codecs[static_cast<size_t>(old)].SetAssigned(false);
      }
      // The flags are set before the stream replaces the old one, so the stored stream carries
      // them.
      after.SetChangeFlags(change.mask);
      const int index = after.FindCodecIndex(codecs);
      if (index >= 0) codecs[static_cast<size_t>(index)].SetAssigned(true);
      {
        DocumentLock lock(*doc);
        cmd->ReplaceShownStream(row, after);
      }
      // Changes that touch only the bits outside 0x79 send no command: a mask of 0x06 gives 0, a
      // mask of 0x08 gives 8 and sends. The send follows the replacement so that the list already
      // holds the new stream.
      if (change.mask & 0x79) cmd->SendShownConfigCommand(3, 1);
      SetModified(true);
    }
  }
  // Runs after a cancelled sheet too. The edited row is then selected again, provided the list
  // still has that many rows.
  Refresh(0);
  if (m_streams && row < m_streams->topLevelItemCount()) {
    m_streams->setCurrentItem(m_streams->topLevelItem(row));
    m_streams->topLevelItem(row)->setSelected(true);
  }
}

void CMavrokView::OnDeleteStream() {
  IUiDocument* doc = m_ctx.document;
  IViewCommandDocument* cmd = m_ctx.commands;
  if (!doc || !cmd) return;
  const int mode = doc->GetViewMode();
  if ((mode == kViewCurrent || mode == kViewNext) && !ConfirmModifyToWork(true)) return;
  // Read after the question about WORK, so that the row is the one selected once the view has
  // settled.
  const int row = SelectedStreamRow();
  if (row < 0) return;
  DocumentLock lock(*doc);
  cmd->StoreShownConfig(false);
  if (platform::AfxMessageBox(kMsgDeleteStream, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  CStreamList& streams = doc->GetShownConfig().GetStreamList();
  if (static_cast<size_t>(row) >= streams.size()) return;
  CStreamData& stream = streams[static_cast<size_t>(row)];
  // marked for the DELSTREAM command while it is still in the list
  stream.SetRate(kRemovedStreamRate);
  const int type = stream.GetType();
  // Keeps the codec lookup below independent of the list entry, which the command and the removal
  // work on.
  const CStreamData removed = stream;
  cmd->SendShownConfigCommand(3, 4);
  if (type == kStreamDabAudio) {
    CCodecTable& codecs = cmd->GetCodecTableForUpdate();
    const int index = removed.FindCodecIndex(codecs);
    if (index >= 0) codecs[static_cast<size_t>(index)].SetAssigned(false);
  }
  if (type >= 0 && type <= 8) cmd->CountStreamType(type, -1);
  cmd->RemoveShownStream(row);
  // The selected stream is gone, so the buttons that act on a selection are switched off.
  EnableStreamButtons(false);
  SetModified(true);
}

void CMavrokView::OnSort(int id) {
  if (!m_ctx.document) return;
  {
    // The document's own list is sorted, not just the display, which keeps row numbers valid as
    // stream indexes. The lock is released before Refresh, which takes it itself.
    DocumentLock lock(*m_ctx.document);
    SortStreams(m_ctx.document->GetShownConfig().GetStreamList(), id);
  }
  Refresh(kRefreshButtonsHint);
}

// ---- reconfigurations

void CMavrokView::OnReconfig(bool express) {
  // Runs as a chain of checks in which the first failure shows its box and ends the command. After
  // them the configuration is written to its file, the scheduler sheet is shown, and an item built
  // from its answer goes to the document. The express form differs in the proposed time, the
  // sheet's page order and the final start time.
  IUiDocument* doc = m_ctx.document;
  IViewCommandDocument* cmd = m_ctx.commands;
  if (!doc || !cmd || !m_ctx.sheets) return;
  // 1., 2.
  cmd->StoreShownConfig(true);
  // The debug switch lets the command go on even when the document reports that no reconfiguration
  // can start.
  if (!DebugSwitch() && !cmd->CanStartReconfiguration()) {
    platform::AfxMessageBox(kMsgBackchannelProblem, platform::MB_OK);
    return;
  }
  // 3., 4.
  CConfiguration shown;
  // Both values are taken under one lock. The checks, the sheet and the scheduler item all use
  // this copy of the shown configuration, so they agree on name and profile.
  std::string currentProfile;
  {
    DocumentLock lock(*doc);
    shown = doc->GetShownConfig();
    currentProfile = doc->GetCurrentConfig().GetProfileName();
  }
  if (shown.GetName().empty()) {
    platform::AfxMessageBox(kMsgEnterConfigName, platform::MB_OK);
    return;
  }
  if (shown.GetMCIData().IsEmpty()) {
    platform::AfxMessageBox(kMsgDefineMciFirst, platform::MB_OK);
    return;
  }
  // The profile must be that of CURRENT; upper and lower case make no difference.
  if (!EqualsNoCase(shown.GetProfileName(), currentProfile)) {
    m_ctx.sheets->ShowOtherProfileBox();
    return;
  }
  // 5.
  struct Busy {
    // Sets m_bBusy for the rest of the function and clears it on every way out, including a failed
    // save, a cancelled sheet or an exception. CommandState passes the flag on, so the commands'
    // enabling can depend on it.
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(m_bBusy);
  // the name becomes a file name: it passes the name cleaning first; nothing is
  // scheduled from a file that was not written
  if (!cmd->SaveShownConfigFile(MakeValidNameOf(shown.GetName()) + ".MKC")) {
    platform::AfxMessageBox(kMsgCannotSaveConfig, platform::MB_OK);
    return;
  }
  const std::time_t now = Now();
  // The two forms read different settings with the same fallback of 120. If that applies, a start
  // at 12:00:00 proposes 12:02:00 either way.
  const std::time_t proposed =
      now + (express ? cmd->GetSchedulerSetting("MaxMciTime", kDefaultMaxMciExpress)
                     : cmd->GetSchedulerSetting("MinMciTime", kDefaultMinMciReconfig));
  // 6.
  IViewSheets::SchedulerSheet sheet;
  sheet.title = "Reconfiguration";
  sheet.removedPages = {3, 0};
  sheet.configName = shown.GetName();
  sheet.profileName = shown.GetProfileName();
  sheet.proposed = proposed;
  sheet.reconfigurationMode = true;
  sheet.ficCapacity = shown.GetFicCapacity();
  sheet.figPageLast = express;
  const std::optional<IViewSheets::SchedulerChoice> choice = m_ctx.sheets->RunSchedulerSheet(sheet);
  // A cancelled sheet schedules nothing, but the configuration file written above stays.
  if (!choice) return;
  // 7.
  CSchedulerData item;
  item.SetConfigName(shown.GetName());
  item.SetProfileName(shown.GetProfileName());
  item.SetItemName(choice->itemName);
  item.SetEndOfBroadcast(false);
  // Only the names of the chosen FIG files go into the item; the other fields of each record keep
  // their defaults.
  for (const std::string& name : choice->figFiles) {
    CFIGFileData f;
    f.SetName(name);
    item.GetFigFiles().push_back(f);
  }
  if (express) {
    // now + 5 s + MinMciTime, whatever the sheet shows
    const std::time_t at = Now() + 5 + cmd->GetSchedulerSetting("MinMciTime", kDefaultMinMciExpress);
    std::tm local{};
    localtime_r(&at, &local);
    item.SetTime(local.tm_hour, local.tm_min, local.tm_sec);
    PlaceItemOnDate(item, at, false);
  } else {
    item.SetTime(choice->hour, choice->minute, choice->second);
    // The sheet returns a time of day without a date, so the day is worked out from the proposed
    // time.
    PlaceItemOnDate(item, proposed, true);
  }
  cmd->TryReconfigurationAt(item, m_bModified);
  cmd->OnViewNextConfig();
}

void CMavrokView::OnEndOfBroadcast() {
  // Shorter than OnReconfig: no configuration file is saved, and name, MCI data and profile are
  // not checked, because the item stands for the end of broadcast and not for the shown
  // configuration. The debug switch does not bypass the back channel check here.
  IUiDocument* doc = m_ctx.document;
  IViewCommandDocument* cmd = m_ctx.commands;
  if (!doc || !cmd || !m_ctx.sheets) return;
  cmd->StoreShownConfig(true);
  if (!cmd->CanStartReconfiguration()) {
    platform::AfxMessageBox(kMsgBackchannelProblem, platform::MB_OK);
    return;
  }
  if (platform::AfxMessageBox(kMsgEndOfBroadcast, platform::MB_YESNO) != platform::IDYES) return;
  // A fixed two minutes ahead; no scheduler setting is read.
  const std::time_t proposed = Now() + 120;
  IViewSheets::SchedulerSheet sheet;
  sheet.title = "End Of Broadcast";
  sheet.removedPages = {3, 0, 0};
  sheet.configName = std::string(kEndOfBroadcastName);
  sheet.proposed = proposed;
  sheet.reconfigurationMode = true;
  const std::optional<IViewSheets::SchedulerChoice> choice = m_ctx.sheets->RunSchedulerSheet(sheet);
  if (!choice) return;
  CSchedulerData item;
  item.SetTime(choice->hour, choice->minute, choice->second);
  item.SetConfigName(std::string(kEndOfBroadcastName));
  item.SetItemName(std::string(kEndOfBroadcastName));
  item.SetEndOfBroadcast(true);
  {
    DocumentLock lock(*doc);
    // The profile is that of CURRENT, whichever configuration the tabs show.
    item.SetProfileName(doc->GetCurrentConfig().GetProfileName());
  }
  PlaceItemOnDate(item, proposed, false);
  cmd->TryReconfigurationAt(item, m_bModified);
  cmd->OnViewNextConfig();
}

void CMavrokView::OnCancelReconfig() {
  IUiDocument* doc = m_ctx.document;
  if (!doc) return;
  // The request is logged before it is carried out, whichever of the two ways below is taken.
  if (doc->IsProtocolOn()) doc->WriteProtocol("INF", kProtocolSource, kLogCancelRequest);
  // A state other than 0 means a reconfiguration is under way, which is told to stop through the
  // cancel event. In state 0 there is nothing to signal, so the scheduler moves on to its next
  // item with the cancelled state.
  if (doc->GetReconfigState() != 0)
    doc->SetCancelEvent();
  else
    doc->SelectNextSchedulerItem(false, kStateCancelledBySP);
}

void CMavrokView::OnUpdateCancelStatus() {
  if (!m_ctx.document) return;
  // Cancel is possible in states 0 to 2 and greyed from 3 on. The status panel is updated even
  // when the button does not exist.
  if (QWidget* cancel = GetDlgItem(IDC_CANCEL_NEXT)) cancel->setEnabled(m_ctx.document->GetReconfigState() < 3);
  m_ctx.document->UpdateStatusPanel();
}

// ---- profile and name

void CMavrokView::OnSelectProfile() {
  IUiDocument* doc = m_ctx.document;
  IViewCommandDocument* cmd = m_ctx.commands;
  if (!doc || !cmd || !m_ctx.sheets) return;
  std::string preset, current;
  {
    DocumentLock lock(*doc);
    current = doc->GetCurrentConfig().GetProfileName();
    preset = doc->GetShownConfig().GetProfileName();
  }
  // A configuration without a profile of its own starts the selection at the profile of CURRENT.
  if (preset.empty()) preset = current;
  const std::optional<std::string> chosen = m_ctx.sheets->SelectProfile(cmd->GetProfileNames(), current, preset);
  if (!chosen) return;
  cmd->StoreShownConfig(true);
  bool mci;
  {
    DocumentLock lock(*doc);
    doc->GetShownConfig().SetProfileName(*chosen);
    // Read under the lock but used after it, so that the views are updated and the command is sent
    // without holding it. A configuration without MCI data sends nothing.
    mci = !doc->GetShownConfig().GetMCIData().IsEmpty();
  }
  SetModified(true);
  cmd->UpdateViews(0);
  if (mci) cmd->SendShownConfigCommand(3, 3);
}

void CMavrokView::OnRename() {
  IUiDocument* doc = m_ctx.document;
  IViewCommandDocument* cmd = m_ctx.commands;
  if (!doc || !cmd || !m_ctx.sheets) return;
  std::optional<std::string> name = m_ctx.sheets->AskName("Configuration");
  if (!name) return;
  // the name becomes a file name: blanks, '!' and separators are cleaned
  *name = MakeValidNameOf(*name);
  if (EqualsNoCase(*name, "CURRENT")) {
    platform::AfxMessageBox(kMsgNameCurrent, platform::MB_OK);
    return;
  }
  cmd->RenameShownConfig(*name);
  cmd->StoreShownConfig(true);
  SetModified(true);
  cmd->UpdateViews(0);
  bool mci;
  {
    DocumentLock lock(*doc);
    mci = !doc->GetShownConfig().GetMCIData().IsEmpty();
  }
  // The second number differs with the kind of change: 1 after an edited stream, 2 after this
  // rename, 3 after a new profile, 4 for a deleted stream.
  if (mci) cmd->SendShownConfigCommand(3, 2);
}

// ---- FIG file buttons

void CMavrokView::OnFigFileButton(int id) {
  IViewCommandDocument* cmd = m_ctx.commands;
  if (!cmd || !m_ctx.document) return;
  CFIGFileData copy;
  const CFIGFileData* record = SelectedFigFile(copy);
  // The only one of these buttons that works without a selection: it then passes an empty name and
  // a null record. The record points to the local copy and is valid only during the call.
  if (id == IDC_NELO) {
    if (m_ctx.postToView) m_ctx.postToView(kCmdRefreshAll);
    cmd->CreateFigFile(record ? record->GetName() : std::string(), m_ctx.document->GetViewMode() != kViewWork, record);
    return;
  }
  // Without a selection the remaining buttons do nothing but ask for the refresh.
  if (record) {
    switch (id) {
      case IDC_ACTIVATE_FF: cmd->ActivateFigFile(*record); break;
      case IDC_DEACTIVATE_FF: cmd->DeactivateFigFile(*record); break;
      case IDC_RENAME_FF: cmd->RenameFigFile(*record); break;
      case IDC_DELETE_FF:
        cmd->RemoveFigFileFromWorkConfig(*record);
        // Of the four actions on a selected file, only deleting marks the configuration as
        // modified here.
        SetModified(true);
        break;
      default: break;
    }
  }
  if (m_ctx.postToView) m_ctx.postToView(kCmdRefreshAll);
}

// ---- timers and messages

void CMavrokView::OnViewTimer(platform::UINT_PTR id) {
  IUiDocument* doc = m_ctx.document;
  IViewCommandDocument* cmd = m_ctx.commands;
  switch (id) {
    case kTimerReconfig:
      if (cmd) cmd->StartReconfiguration();
      break;
    case kTimerLinkState:
      if (doc && m_ctx.deviceLink) {
        // The state is 1 only when the back channel is on and no command handler is connected;
        // either of the other conditions gives 0.
        const uint8_t state = doc->IsBackChannelOff() ? 0 : doc->IsCommandHandlerConnected() ? 0 : 1;
        m_ctx.deviceLink->SendCommand(SM_SET_LINK_STATE, &state);
      }
      break;
    case kTimerCounter:
      if (cmd) cmd->RequestCounter(0);
      break;
    case kTimerCountdown:
      // The tick can come before the form exists, so the text is set only once the window has been
      // created.
      if (doc && IsWindowCreated()) platform::SetWindowText(GetDlgItem(IDC_COUNTDOWN), CountdownText());
      break;
    default: break;
  }
}

std::string CMavrokView::CountdownText() const {
  if (!m_ctx.document) return {};
  // Worked out from the pending start time at each call, so a late or lost tick does not add up to
  // an error.
  return FormatCountdown(m_ctx.document->GetPendingStartTime(), Now());
}

long CMavrokView::OnSetRequestPendingMessage(uint64_t wParam) {
  if (m_ctx.commands) m_ctx.commands->SetRequestPending(wParam);
  return 0;
}

}  // namespace vyd::mainprogram
