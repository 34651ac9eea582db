/*
 * Implements the program's document, which holds the configurations CURRENT, NEXT and WORK plus
 * the shown copy that the operator edits. View commands for CURRENT and NEXT first write the shown
 * copy back to the configuration of its tab, then load the other one. A reconfiguration fetches
 * the scheduler's item, builds NEXT from it and later moves NEXT into CURRENT, posting commands to
 * the main window so that the views follow. Command ids reach their handlers through a map filled
 * in the constructor. Shared data is guarded by two recursive locks, and whoever needs both takes
 * the FIG-list section before the document lock.
 */
#include "mainprogram/config/MavrokDoc.h"

#include <algorithm>
#include <ctime>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/Names.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::mainprogram {

namespace {

// The views of a document that has none (a headless document): nothing to show.
class NoViews final : public IMavrokViews {
 public:
  void UpdateAllViews(const void*, int, const void*) override {}
  void UpdateStatusPanel() override {}
  void SetStatusPanelFigFiles(const CFIGFileList&, int) override {}
  void UpdateConfigTabs() override {}
  void DrawMenuBar() override {}
  void SetStatusBarText(const std::string&) override {}
  void SetDocumentTitle(const std::string&) override {}
  // With no answer here, OnNewConfig ends before it touches WORK, so a headless document keeps its
  // configuration.
  std::optional<std::string> AskConfigName() override { return std::nullopt; }
  bool IsTraceWindowOpen() override { return false; }
  void OpenTraceWindow() override {}
  void TraceText(const std::string&) override {}
  void UpdateAlarmsDialog(int, int, const uint8_t*, size_t, int) override {}
  bool RunAlarmPriorityDialog(CAlarmTable&) override { return false; }
  bool RunTtlInputDialog(FigInputSettings&, CTtlInputSettings&, CTtlInputSettings&) override { return false; }
};

// One object serves every document without views; it holds no state, so sharing it does no harm.
NoViews& TheNoViews() {
  static NoViews views;
  return views;
}

// Bounds the index into the stream counters: CountShownStreamTypes leaves out a stream whose type
// is 9 or more.
constexpr int kStreamTypeCount = 9;
// The single %s takes kEndOfBroadcastName. SetNextConfig and OnNewNextConfigData both format this
// text, so a change here reaches NEXT and the configuration held for the reconfiguration.
constexpr const char* kEndOfBroadcastMci = "CONFDEF DEF %s 0 0 0 0 0;\nCONFDEF END;";

// Takes both locks in their order: the FIG-list section, then the document lock (for
// changes of CURRENT, whose FIG file list the section guards).
class CurrentGuard {
 public:
  explicit CurrentGuard(std::recursive_mutex& documentLock)
      : fig_(FigListSection()), document_(documentLock) {}

 private:
  // Members are constructed in the order of their declaration, whatever the initialiser list says,
  // and released in reverse. Swapping these two lines would swap the lock order and could deadlock
  // with BuildConditionalFigMenus.
  std::lock_guard<std::recursive_mutex> fig_;
  std::lock_guard<std::recursive_mutex> document_;
};

using DocGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace

// One section for the whole process, shared by all documents. It is recursive, so a thread that
// already holds it may enter again, but it must be taken before a document lock and not while
// holding only that lock.
std::recursive_mutex& FigListSection() {
  static std::recursive_mutex section;
  return section;
}

CMavrokDoc::CMavrokDoc(const Context& context)
    : m_context(context),
      m_profile(context.profile ? *context.profile : ProgramProfile()),
      m_clock(context.clock ? *context.clock : platform::DefaultClock()),
      m_log(&m_profile, &m_clock),
      m_eventFlags(context.steadyClock),
      m_scheduler(&m_log, &m_evCancel, context.app, &m_profile, &m_clock, &m_cs),
      m_mciMap(&m_clock),
      m_ffMap(&m_clock),
      m_idMap(&m_log),
      m_ttlInputs{CTtlInputSettings(1, 10), CTtlInputSettings(2, 11), CTtlInputSettings(3, 12),
                  CTtlInputSettings(4, 13), CTtlInputSettings(5, 15)},
      m_pKestrin(context.kestrin) {
  // the start-up settings first: the early start of the companions needs the program paths
  ReadStartupSettings();
  if (context.startCompanionsEarly) StartCompanionsEarly();
  // the profile database object; the program goes on without it
  if (!m_pKestrin && context.createKestrin) {
    m_pKestrin = context.createKestrin();
    if (!m_pKestrin) platform::AfxMessageBox(kMsgKestrinNotCreated, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  m_log.Init("MK");
  m_log.SwitchOn();
  // Codec numbers start at 1 in each table: the entry at index 0 gets number 1.
  for (CCodecTable& table : m_codecs)
    for (size_t i = 0; i < table.size(); ++i) table[i].SetNumber(static_cast<int32_t>(i + 1));
  m_scheduler.LoadSettings();
  LoadAlarmTables();
  // The handlers are mapped last, after the settings and alarm tables are loaded. MapCommand
  // overwrites an existing entry, so if two of these calls map the same id, the later one wins.
  MapDocumentCommands();
  MapChannelCommands();
  MapDeviceCommands();
  MapMcfCommands();
  MapReceiveCommands();
  MapReconfigCommands();
  MapConformityCommands();
  MapStartupCommands();
  MapSheetCommands();
}

CMavrokDoc::~CMavrokDoc() {
  // No reconfiguration thread outlives the document: it ends on the shutdown event.
  EndThreads();
}

// The running flag and the shutdown event come before the join, because the thread being joined
// ends on that event. Clearing the flag also makes the external and internal FIG triggers return
// without doing anything.
void CMavrokDoc::EndThreads() {
  m_bRunning = false;
  m_evShutdown.Set();
  JoinReconfigThread(5000);
}

// Callers need no null check: a context without views gets the shared object that shows nothing.
IMavrokViews& CMavrokDoc::Views() { return m_context.views ? *m_context.views : TheNoViews(); }

platform::WindowHandle CMavrokDoc::MainWindow() {
  return m_context.app ? m_context.app->GetMainFrameHwnd() : platform::WindowHandle();
}

// Posts the id as a WM_COMMAND, so the handler runs later from the window's message loop and not
// inside the caller. Before the main window exists the handle is null and the command is dropped.
void CMavrokDoc::PostToMainWindow(int id) {
  if (const platform::WindowHandle w = MainWindow())
    platform::PostMessage(w, platform::WM_COMMAND, static_cast<platform::WPARAM>(id));
}

// ---- framework overrides

bool CMavrokDoc::OnOpenDocument(const std::string& path) {
  return OpenConfigFile(path, kConfigWork, nullptr, false, false, nullptr);
}

// Asks before saving a file under the name of CURRENT, and returns false when the operator answers
// No. What gets saved is the shown configuration, copied under the lock so that the save itself
// runs on a private copy without it.
bool CMavrokDoc::OnSaveDocument(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
  // The title ends at the first dot, not the last: "C:\x\Morning.MKC" gives "Morning", and
  // "a.b.MKC" gives "a". A name without a dot stays whole, since substr accepts npos as the
  // length.
  title = title.substr(0, title.find('.'));
  if (EqualsNoCase(title, GetConfigName(kConfigCurrent))) {
    if (platform::AfxMessageBox(kMsgSaveUnderCurrentName, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
        platform::IDNO)
      return false;
  }
  CConfiguration shown;
  {
    DocGuard g(m_cs);
    shown = m_cfgShown;
  }
  return SaveConfigFile(path, false, shown, true, true);
}

// Decides whether closing may go on. An unnamed or unmodified WORK passes without a question, No
// passes without saving, Cancel stops the closing, and Yes passes only if the save succeeds.
bool CMavrokDoc::SaveModified() {
  std::string name;
  {
    DocGuard g(m_cs);
    name = m_cfgWork.GetName();
  }
  if (name.empty() || !IsModified()) return true;
  const int answer = platform::AfxMessageBox(platform::FormatString(kMsgSaveChanges, {name}),
                                             platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
  if (answer == platform::IDCANCEL) return false;
  // a WORK configuration that could not be saved keeps the program open: nothing is lost
  if (answer == platform::IDYES) return SaveWorkConfig();
  return true;
}

// ---- the shown configuration

CMavrokDoc::StreamPosition CMavrokDoc::GetFirstShownStreamPosition() {
  // Positions are plain indexes into the shown stream list, with -1 as the end mark, so an empty
  // list starts at its end.
  DocGuard g(m_cs);
  return m_cfgShown.GetStreamList().empty() ? -1 : 0;
}

// Returns the stream at the position and moves the position on: with three streams it runs 0, 1,
// 2, then -1. Calling it with -1 throws, because the cast makes a huge index that at() rejects.
// The reference points into the shown list, so it must not be kept across a removal or a
// replacement of that list.
CStreamData& CMavrokDoc::GetNextShownStream(StreamPosition& position) {
  DocGuard g(m_cs);
  CStreamList& list = m_cfgShown.GetStreamList();
  CStreamData& stream = list.at(static_cast<size_t>(position));
  position = position + 1 < static_cast<int>(list.size()) ? position + 1 : -1;
  return stream;
}

CStreamData& CMavrokDoc::GetShownStreamAt(StreamPosition position) {
  DocGuard g(m_cs);
  return m_cfgShown.GetStreamList().at(static_cast<size_t>(position));
}

CMavrokDoc::StreamPosition CMavrokDoc::FindShownStreamPosition(int index) {
  DocGuard g(m_cs);
  return index >= 0 && index < static_cast<int>(m_cfgShown.GetStreamList().size()) ? index : -1;
}

// The lock covers just the change of the list; the views are told after its release, since they
// may read the document in their turn. The returned position is the new last index.
CMavrokDoc::StreamPosition CMavrokDoc::AddShownStream(const CStreamData& stream) {
  StreamPosition position;
  {
    DocGuard g(m_cs);
    m_cfgShown.GetStreamList().push_back(stream);
    position = static_cast<int>(m_cfgShown.GetStreamList().size()) - 1;
  }
  UpdateViews(nullptr, 0, nullptr);
  SetModifiedFlag(true);
  return position;
}

void CMavrokDoc::RemoveShownStream(StreamPosition position) {
  {
    DocGuard g(m_cs);
    CStreamList& list = m_cfgShown.GetStreamList();
    // A position outside the list, -1 included, changes nothing: the views are not updated and the
    // document is not marked as modified.
    if (position < 0 || position >= static_cast<int>(list.size())) return;
    // Streams behind the removed one move down by one, so positions that were saved earlier for
    // them no longer fit.
    list.erase(list.begin() + position);
  }
  UpdateViews(nullptr, 0, nullptr);
  SetModifiedFlag(true);
}

// Finds the lowest id in the range that no shown stream uses. With the range 1 to 3 and ids 1 and
// 2 taken it returns 3; with all three taken it returns 4, so a result above the last id means
// that none is free.
uint32_t CMavrokDoc::GetFreeStreamId(uint32_t first, uint32_t last) {
  DocGuard g(m_cs);
  const CStreamList& list = m_cfgShown.GetStreamList();
  // The 64-bit counter lets the loop end even when the last id is the largest 32-bit value; a
  // 32-bit counter would wrap to 0 and never pass it.
  for (uint64_t id = first; id <= last; ++id)
    if (std::none_of(list.begin(), list.end(), [id](const CStreamData& s) { return s.GetId() == id; }))
      return static_cast<uint32_t>(id);
  return last + 1;
}

std::string CMavrokDoc::GetConfigName(int kind) {
  DocGuard g(m_cs);
  switch (kind) {
    case kConfigCurrent:
      return m_cfgCurrent.GetName();
    case kConfigNext:
      return m_cfgNext.GetName();
    case kConfigNew:
      // A new configuration has no stored name, so it gets this fixed one.
      return "NewConfig";
    case kConfigWork:
      return m_cfgWork.GetName();
    case kConfigShown:
      return m_cfgShown.GetName();
    default:
      return {};
  }
}

// Writes the shown copy back to the configuration of the current tab. It must run before another
// configuration is loaded into the shown copy, otherwise the operator's edits are lost. It also
// means that whoever replaces or clears CURRENT or NEXT must refresh the shown copy too, or the
// next call here brings the old content back.
void CMavrokDoc::StoreShownConfig(bool updateViews) {
  {
    // CURRENT's FIG file list may be replaced: both locks, in their order
    CurrentGuard g(m_cs);
    std::string name = m_cfgShown.GetName();
    m_cfgShown.SetName(MakeValidName(name));
    // CURRENT and NEXT keep their own configuration and profile ids; the shown copy's ids must not
    // replace them. WORK is copied whole, ids included.
    auto keepIds = [this](CConfiguration& target) {
      const uint16_t id = target.GetId(), profileId = target.GetProfileId();
      target = m_cfgShown;
      target.SetId(id);
      target.SetProfileId(profileId);
    };
    switch (m_nViewTab) {
      case kConfigCurrent:
        keepIds(m_cfgCurrent);
        break;
      case kConfigNext:
        keepIds(m_cfgNext);
        break;
      case kConfigNew:
        m_cfgWork = m_cfgShown;
        // A new configuration becomes WORK once it is stored, so the tab changes with it and the
        // next store goes the same way.
        m_nViewTab = kConfigWork;
        break;
      case kConfigWork:
        m_cfgWork = m_cfgShown;
        break;
      default:
        break;
    }
  }
  if (updateViews) UpdateViews(nullptr, kHintUpdateAll, nullptr);
}

// Throws away edits in the shown copy, the reverse direction of StoreShownConfig. For CURRENT and
// NEXT just the stream list is taken back and the other shown values stay; WORK is reloaded whole,
// and a new configuration becomes empty.
void CMavrokDoc::ReloadShownStreams() {
  {
    DocGuard g(m_cs);
    m_cfgShown.GetStreamList().clear();
    switch (m_nViewTab) {
      case kConfigCurrent:
        m_cfgShown.GetStreamList() = m_cfgCurrent.GetStreamList();
        break;
      case kConfigNext:
        m_cfgShown.GetStreamList() = m_cfgNext.GetStreamList();
        break;
      case kConfigNew:
        m_cfgShown = CConfiguration();
        break;
      case kConfigWork:
        m_cfgShown = m_cfgWork;
        break;
      default:
        break;
    }
  }
  UpdateViews(nullptr, kHintUpdateAll, nullptr);
}

// Only WORK is counted from its own list; the other known kinds count the shown copy, whichever
// tab it belongs to. An unknown kind returns before the counters are cleared, so the previous
// counts stay.
void CMavrokDoc::CountShownStreamTypes(int kind) {
  DocGuard g(m_cs);
  const CConfiguration* source = nullptr;
  if (kind == kConfigWork)
    source = &m_cfgWork;
  else if (kind == kConfigCurrent || kind == kConfigNext || kind == kConfigNew || kind == kConfigShown)
    source = &m_cfgShown;
  if (!source) return;
  std::fill(std::begin(m_nStreamCount), std::end(m_nStreamCount), 0);
  for (const CStreamData& s : source->GetStreamList())
    if (s.GetType() < kStreamTypeCount) ++m_nStreamCount[s.GetType()];
}

// Checks that each DAB audio stream that is neither external nor virtual finds its encoder in the
// first codec table. One message per failing stream is shown and the result is false. NEW, SHOWN
// and unknown kinds also return false, but without a message.
bool CMavrokDoc::CheckStreamCodecs(int kind) {
  std::vector<std::string> missing;
  {
    DocGuard g(m_cs);
    const CConfiguration* c = kind == kConfigCurrent ? &m_cfgCurrent
                              : kind == kConfigNext  ? &m_cfgNext
                              : kind == kConfigWork  ? &m_cfgWork
                                                     : nullptr;
    if (!c) return false;
    for (const CStreamData& s : c->GetStreamList())
      if (s.GetType() == kStreamDabAudio && !s.IsExternal() && !s.IsVirtual() && s.FindCodecIndex(m_codecs[0]) < 0) {
        std::string name(s.GetName());
        // Drops leading blanks for the message. If the name is all blanks, find_first_not_of gives
        // npos and the whole name is erased.
        name.erase(0, name.find_first_not_of(" \t"));
        missing.push_back(name);
      }
  }
  // the messages wait for the operator: shown without the lock
  for (const std::string& name : missing)
    platform::AfxMessageBox(platform::FormatString(kMsgNoSelectedEncoder, {name}), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return missing.empty();
}

// The count comes from m_nCodecCount and not from the table's size, so callers should loop to the
// count.
CCodecTable& CMavrokDoc::GetCodecTable(int& count) {
  count = m_nCodecCount[0];
  return m_codecs[0];
}

void CMavrokDoc::UpdateViews(const void* sender, int hint, const void* object) {
  Views().UpdateAllViews(sender, hint, object);
  Views().UpdateStatusPanel();
}

// Rebuilds the assigned marks of the first codec table from this configuration, and changes the
// configuration where two streams claim one codec. If two DAB audio streams both carry address 7,
// the first in the list keeps it and the second is set to kNoCodecAddress. Callers in the view
// commands pass the shown copy, so such a change reaches the stored configuration with the next
// StoreShownConfig.
void CMavrokDoc::MarkAssignedCodecs(CConfiguration& configuration) {
  DocGuard g(m_cs);
  // All marks are cleared first, otherwise those of the previously shown configuration would look
  // like a second claim.
  for (CCodecData& codec : m_codecs[0]) codec.SetAssigned(false);
  for (CStreamData& stream : configuration.GetStreamList()) {
    if (stream.GetType() != kStreamDabAudio || stream.GetCodecAddress() == kNoCodecAddress) continue;
    for (CCodecData& codec : m_codecs[0]) {
      if (codec.GetAddress() != stream.GetCodecAddress()) continue;
      if (codec.IsAssigned()) {
        stream.SetCodecAddress(kNoCodecAddress);
        break;
      }
      codec.SetAssigned(true);
    }
  }
}

// ---- lock and waits

bool CMavrokDoc::Wait(std::atomic<int>* abort, unsigned flag, int seconds, bool commandHandler) {
  // Waits until the flag is set, the abort value is nonzero or, for command handler waits, the
  // link is down, and pumps messages meanwhile. A flag that is already set ends the wait at once.
  // On return both the flag and the abort value are cleared, so each signal serves one wait, and a
  // caller must look at the result and not at the flag.
  std::atomic<int> local{0};
  // Without an abort value from the caller, a local zero stands in, so the code below can read and
  // clear it without a null check.
  if (!abort) abort = &local;
  bool quitting = false;
  auto done = [&] {
    return m_eventFlags.IsFlagSet(flag) || abort->load() != 0 || (commandHandler && !m_bCommandHandlerConnected);
  };
  if (!done()) {
    platform::WaitOptions options;
    options.clock = &m_clock;
    options.recheckMs = commandHandler ? platform::kInfinite : 500;
    // Zero or negative seconds give a timeout of 0, and the test also keeps a negative number from
    // turning into a huge unsigned one.
    const uint32_t timeout = seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0u;
    if (platform::WaitPumping(done, timeout, options) == platform::WaitOutcome::Quitting) {
      // the quit request stays in force for the loop outside
      m_eventFlags.SetFlag(flag, true);
      quitting = true;
    }
  }
  bool result;
  if (quitting || abort->load() != 0)
    result = false;
  else if (flag == CEventFlags::kPauseFlag)
    result = true;
  else
    result = m_eventFlags.IsFlagSet(flag);
  // A lost link overrides a flag that was set just before, so a command handler wait reports
  // success only while the link is up.
  if (commandHandler && !m_bCommandHandlerConnected) result = false;
  abort->store(0);
  m_eventFlags.SetFlag(flag, false);
  return result;
}

bool CMavrokDoc::WaitForEvent(std::atomic<int>* abort, unsigned flag, int seconds) {
  return Wait(abort, flag, seconds, false);
}

bool CMavrokDoc::WaitForCommandHandlerEvent(std::atomic<int>* abort, unsigned flag, int seconds) {
  return Wait(abort, flag, seconds, true);
}

// Keeps the document, the scheduler and the waiting code in step about the link. Losing the link
// also sets the cancel event and the abort value to release waiters; connecting resets only the
// link-down event and leaves those two as they are.
void CMavrokDoc::SetCommandHandlerConnected(bool connected) {
  m_bCommandHandlerConnected = connected;
  m_scheduler.SetCommandHandlerConnected(connected);
  if (connected) {
    m_evLinkDown.Reset();
  } else {
    m_evLinkDown.Set();
    m_evCancel.Set();
    m_bAbortWait = 1;
  }
}

// Bit 0 of the first device status word blocks a start: a value of 5 (binary 101) blocks it, 4
// does not. With m_bUni set the status is not looked at.
bool CMavrokDoc::CanStartReconfiguration() const { return m_bUni || (m_wDeviceStatus[0] & 1) == 0; }

// Adds the item to the scheduler and, if the reconfiguration state is 0 or 1, makes it the next
// item and starts at once. In other states the item is still added, but nothing is started here.
// Without the command handler link nothing is added.
void CMavrokDoc::TryReconfigurationAt(CSchedulerData& item) {
  if (!m_bCommandHandlerConnected) return;
  const std::time_t start = item.GetNextStartTime(m_clock.UnixTime(), false);
  std::tm tm{};
  localtime_r(&start, &tm);
  char when[128] = {};
  std::strftime(when, sizeof when, " %c", &tm);
  Views().SetStatusBarText(platform::FormatString(kMsgTryingReconfiguration, {when}));
  item.SetUseStoredMci(true);
  if (m_scheduler.IsRunning()) item.SetReserved(1);
  m_scheduler.AddItem(item);
  // The state is read once, so both comparisons below see the same value even if another thread
  // changes it in between.
  const uint8_t state = m_nReconfigState;
  if (state == 0 || state == 1) {
    // Must follow AddItem, because it selects the last position in the list that the item was just
    // added to.
    m_scheduler.SetNextItem(m_scheduler.GetLastItemPosition());
    if (!m_scheduler.IsRunning()) {
      if (m_pSchedulerDoc) {
        m_pSchedulerDoc->SetRunning(true, false);
      } else {
        // the engine runs without its window: the scheduler document takes over its state
        // when it is linked
        if (m_log.IsOn()) {
          m_log.Write("INF", kSourceMK, "Scheduler started");
          m_log.Flush();
        }
        std::string current;
        {
          DocGuard g(m_cs);
          current = m_cfgCurrent.GetName();
        }
        m_scheduler.Start(false, current);
      }
    }
    StartReconfiguration();
  }
}

// ---- View and File commands

void CMavrokDoc::OnViewCurrentConfig() {
  StoreShownConfig(false);
  {
    DocGuard g(m_cs);
    m_cfgShown = m_cfgCurrent;
    m_nViewTab = kConfigCurrent;
    MarkAssignedCodecs(m_cfgShown);
    CountShownStreamTypes(kConfigShown);
  }
  UpdateViews(nullptr, kHintUpdateAll, nullptr);
}

void CMavrokDoc::OnViewNextConfig() {
  StoreShownConfig(false);
  bool shown = false;
  {
    // An unnamed NEXT counts as no NEXT. The fallback to CURRENT runs after this block, so that
    // the FIG-list section inside StoreShownConfig is not requested while the document lock is
    // held.
    DocGuard g(m_cs);
    if (!m_cfgNext.GetName().empty()) {
      m_cfgShown = m_cfgNext;
      m_nViewTab = kConfigNext;
      MarkAssignedCodecs(m_cfgShown);
      CountShownStreamTypes(kConfigShown);
      shown = true;
    }
  }
  if (!shown) {
    OnViewCurrentConfig();
    return;
  }
  UpdateViews(nullptr, kHintUpdateAll, nullptr);
}

// Unlike the view commands for CURRENT and NEXT, this does not store the shown copy first; a
// caller that wants to keep its edits must call StoreShownConfig before.
void CMavrokDoc::ShowWorkConfig(bool openWhenUnnamed) {
  bool unnamed;
  {
    DocGuard g(m_cs);
    m_cfgShown = m_cfgWork;
    m_nViewTab = kConfigWork;
    MarkAssignedCodecs(m_cfgShown);
    CountShownStreamTypes(kConfigShown);
    unnamed = m_cfgShown.GetName().empty();
  }
  UpdateViews(nullptr, kHintUpdateAll, nullptr);
  if (openWhenUnnamed && unnamed) OnOpenConfig();
}

void CMavrokDoc::OnNewConfig() {
  StoreShownConfig(false);
  std::optional<std::string> entered = Views().AskConfigName();
  if (!entered) return;
  std::string name = MakeValidName(*entered);
  // a name of blanks only is no name
  if (name.empty()) return;
  {
    DocGuard g(m_cs);
    m_cfgWork = CConfiguration();
    // The profile name is set before the limits are loaded, as LoadProfileLimits is called on the
    // configuration that carries it. A new configuration starts with the profile of CURRENT.
    m_cfgWork.SetProfileName(m_cfgCurrent.GetProfileName());
    m_cfgWork.LoadProfileLimits(m_pKestrin);
    m_nViewTab = kConfigWork;
    m_cfgShown = m_cfgWork;
    // Only the shown copy gets the name here; WORK stays unnamed until StoreShownConfig copies the
    // shown one over it.
    m_cfgShown.SetName(name);
  }
  Views().SetDocumentTitle(name);
  for (CCodecData& codec : m_codecs[0]) codec.SetAssigned(false);
  std::fill(std::begin(m_nStreamCount), std::end(m_nStreamCount), 0);
  UpdateViews(nullptr, kHintUpdateAll, nullptr);
}

void CMavrokDoc::OnSyncTime() {
  m_bSyncTime = !m_bSyncTime;
  m_profile.WriteProfileInt("CONFIG", "SyncTime", m_bSyncTime ? 1 : 0);
  // Switching the option on requests the counter right away; switching it off only stores the
  // setting.
  if (m_bSyncTime) RequestCounter(false);
}

void CMavrokDoc::OnRequestCurrentAtStartup() {
  m_bRequestCurrentAtStartup = !m_bRequestCurrentAtStartup;
  m_profile.WriteProfileInt("CONFIG", "RequestCurrentAtStartup", m_bRequestCurrentAtStartup ? 1 : 0);
}

void CMavrokDoc::OnSoftwareDownload() {
  if (m_context.deviceLink) m_context.deviceLink->SoftwareDownload(MainWindow());
}

// ---- NEXT and CURRENT around a reconfiguration

void CMavrokDoc::SetNextConfig(const CSchedulerData& item, const CConfiguration& configuration, bool clear) {
  DocGuard g(m_cs);
  if (clear) {
    m_cfgNext = CConfiguration();
    return;
  }
  if (item.IsEndOfBroadcast()) {
    m_cfgNext.SetName(item.GetConfigName());
    m_cfgNext.GetStreamList().clear();
    m_cfgNext.GetLabelList().clear();
    m_cfgNext.GetFigFileList().clear();
    CMCIData mci;
    mci.Fill(vyd::Format(kEndOfBroadcastMci, std::string(kEndOfBroadcastName).c_str()), 0);
    m_cfgNext.GetMCIData() = mci;
  } else {
    m_cfgNext = configuration;
    m_cfgNext.LoadProfileLimits(m_pKestrin);
    m_cfgNext.ActivateFigFilesOf(item);
  }
}

// Uses the item and configuration that OnNewNextConfigData put aside, copied together under one
// lock so that they belong to each other.
void CMavrokDoc::OnNewNextConfig() {
  CSchedulerData item;
  CConfiguration configuration;
  {
    DocGuard g(m_cs);
    item = m_reconfigItem;
    configuration = m_cfgReconfig;
  }
  SetNextConfig(item, configuration, false);
  bool showsNext;
  {
    DocGuard g(m_cs);
    showsNext = m_nViewTab == kConfigNext;
    if (showsNext) m_cfgShown = m_cfgNext;
  }
  if (showsNext) PostToMainWindow(kCmdUpdateAll);
  Views().UpdateConfigTabs();
}

void CMavrokDoc::OnClearNextConfig() {
  SetNextConfig(CSchedulerData(), CConfiguration(), true);
  bool showsNext;
  {
    DocGuard g(m_cs);
    showsNext = m_nViewTab == kConfigNext;
    // The shown copy is emptied before the switch to CURRENT, because OnViewCurrentConfig first
    // stores it into NEXT; the old content would otherwise return to the configuration just
    // cleared.
    if (showsNext) m_cfgShown = CConfiguration();
  }
  if (showsNext) OnViewCurrentConfig();
  Views().UpdateConfigTabs();
}

// Completes the change: NEXT becomes CURRENT and NEXT is emptied under one hold of both locks, so
// no other holder sees a state in between. The refresh then runs after their release.
void CMavrokDoc::OnShowNewCurrentConfig() {
  {
    CurrentGuard g(m_cs);
    m_cfgCurrent = m_cfgNext;
    // Comes after the copy, which brought NEXT's profile name along, and before the limits, which
    // must match this name.
    m_cfgCurrent.SetProfileName(m_strCurrentProfile);
    // the limits of the profile it now runs under (FIC capacity among them)
    m_cfgCurrent.LoadProfileLimits(m_pKestrin);
    m_cfgNext = CConfiguration();
  }
  OnRefreshCurrentConfig();
}

void CMavrokDoc::OnRefreshCurrentConfig() {
  // Called before the document lock is taken, since it enters the FIG-list section first; calling
  // it inside the block below would reverse the lock order.
  BuildConditionalFigMenus();
  bool replaced = false, nextUnnamed = false;
  uint8_t tab;
  {
    DocGuard g(m_cs);
    tab = m_nViewTab;
    if (tab == kConfigCurrent) {
      m_cfgShown = m_cfgCurrent;
      replaced = true;
    } else if (tab == kConfigNext) {
      // After NEXT was moved to CURRENT, this loads the empty NEXT into the shown copy, so the
      // posted switch to CURRENT cannot store the old one back.
      m_cfgShown = m_cfgNext;
      replaced = true;
    }
    nextUnnamed = m_cfgNext.GetName().empty();
  }
  Views().DrawMenuBar();
  m_bStartupReconfiguration = false;
  if (replaced) PostToMainWindow(kCmdUpdateAll);
  if (tab == kConfigNext && nextUnnamed) PostToMainWindow(kCmdViewCurrentConfig);
  // Posted last, so the save of CURRENT is queued behind the view updates.
  PostToMainWindow(kCmdSaveCurrentConfig);
}

void CMavrokDoc::OnClearCurrentConfig() {
  bool showsCurrent;
  {
    CurrentGuard g(m_cs);
    m_cfgCurrent = CConfiguration();
    showsCurrent = m_nViewTab == kConfigCurrent;
    // Without this the next store from the CURRENT tab would write the old configuration back.
    if (showsCurrent) m_cfgShown = CConfiguration();
  }
  if (showsCurrent) PostToMainWindow(kCmdUpdateAll);
}

// Loads what the scheduler's next item asks for, from one of three sources: a built-in end of
// broadcast, the file CURRENT.MKC, or the file named by the item's profile and configuration. For
// profile "Day" and name "News" that is Day/News.MKC below the program folder. A failed load
// clears NEXT.
void CMavrokDoc::OnNewNextConfigData() {
  const CSchedulerData item = m_scheduler.GetNextItemCopy();
  {
    DocGuard g(m_cs);
    m_reconfigItem = item;
  }
  CConfiguration configuration;
  bool ok;
  if (item.IsEndOfBroadcast()) {
    configuration.SetName("End Of Broadcast");
    configuration.GetMCIData().GetTextRef() = vyd::Format(kEndOfBroadcastMci, std::string(kEndOfBroadcastName).c_str());
    ok = true;
  } else if (item.IsCurrentFolder()) {
    ok = OpenConfigFile(ProgramFolder() + "CURRENT.MKC", 10, &configuration, true, true, nullptr);
    // The file holds CURRENT's name, so the item's name replaces it, whether or not the load
    // succeeded.
    configuration.SetName(item.GetConfigName());
  } else {
    // The names come from the scheduler file (the profile name padded to 16 characters,
    // which a Windows path dropped) or from Ferrow: only plain names become a path.
    const std::string profile(TrimRight(item.GetProfileName()));
    const std::string name(TrimRight(item.GetConfigName()));
    // The checks come first in the chain, so a name that fails them never reaches OpenConfigFile.
    ok = IsValidProfileName(profile) && IsValidFileNamePart(name) &&
         OpenConfigFile(ProgramFolder() + profile + "/" + name + ".MKC", 10, &configuration, true, false, nullptr);
  }
  {
    DocGuard g(m_cs);
    m_cfgReconfig = configuration;
  }
  if (ok)
    OnNewNextConfig();
  else
    OnClearNextConfig();
}

// ---- conditional-FIG menus and commands

void CMavrokDoc::BuildConditionalFigMenus() {
  std::lock_guard<std::recursive_mutex> section(FigListSection());
  DocGuard g(m_cs);
  m_externalTriggers.clear();
  m_internalTriggers.clear();
  const int figI = m_nFigI;
  if (figI == 0) m_internalTriggers.push_back(MenuEntry{});  // the separator
  CFIGFileList& files = m_cfgCurrent.GetFigFileList();
  // Sorts CURRENT's own list in place, so the status panel gets the same order as the menus. A
  // file goes before another when the comparison rates the other higher, and equal ones keep their
  // order.
  std::stable_sort(files.begin(), files.end(), [](const CFIGFileData& a, const CFIGFileData& b) {
    return CFIGFileData::CompareConditional(b, a) > 0;
  });
  Views().SetStatusPanelFigFiles(files, figI);
  int external = 0, internal = 0, class0 = 0, class3 = 0;
  for (const CFIGFileData& fig : files) {
    if (!fig.BelongsToBroadcast() || fig.GetType() != kFigFileConditional) continue;
    const int cls = fig.GetConditionClass();
    if (figI != 0) {
      if (cls == 0)
        fig.AddMenuEntry(m_externalTriggers, external, true);
      else if (cls == 3)
        fig.AddMenuEntry(m_internalTriggers, internal, false);
    } else {
      if (cls == 0)
        fig.AddMenuEntry(m_internalTriggers, class0, true);
      else if (cls == 3)
        fig.AddMenuEntryAfter(m_internalTriggers, class3, class0);
    }
  }
}

// Returns a copy made under the section, so the caller can build its menu while
// BuildConditionalFigMenus refills the original.
MenuEntries CMavrokDoc::GetExternalTriggerMenu() {
  std::lock_guard<std::recursive_mutex> section(FigListSection());
  return m_externalTriggers;
}

MenuEntries CMavrokDoc::GetInternalTriggerMenu() {
  std::lock_guard<std::recursive_mutex> section(FigListSection());
  return m_internalTriggers;
}

void CMavrokDoc::OnExternalFigTrigger(int id) {
  if (!m_bRunning) return;
  const int value = id - kFirstExternalTriggerId;
  // The second argument is true for offsets 384 to 511: offset 390 gives 390 / 128 = 3, while
  // offset 130 gives 1 and passes false. The internal trigger passes true throughout.
  ToggleConditionalFigs(value, value / 128 == 3);
}

void CMavrokDoc::OnInternalFigTrigger(int id) {
  if (!m_bRunning) return;
  // With m_nFigI nonzero the internal menu is for display: choosing an entry brings a message and
  // toggles nothing.
  if (m_nFigI != 0) {
    platform::AfxMessageBox(kMsgExternTriggerOnly, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  ToggleConditionalFigs(id - kFirstInternalTriggerId, true);
}

void CMavrokDoc::OnSystemPanel() {
  if (!Views().IsTraceWindowOpen()) Views().OpenTraceWindow();
}

void CMavrokDoc::OnTraceTest() { Views().TraceText(kTraceTestText); }

// ---- command routing

void CMavrokDoc::MapCommand(int id, std::function<void()> handler) { m_commands[id] = std::move(handler); }

void CMavrokDoc::MapDocumentCommands() {
  MapCommand(kCmdViewCurrentConfig, [this] { OnViewCurrentConfig(); });
  MapCommand(kCmdViewNextConfig, [this] { OnViewNextConfig(); });
  MapCommand(kCmdViewWorkConfig, [this] { OnViewWorkConfig(); });
  MapCommand(kCmdNewConfig, [this] { OnNewConfig(); });
  // the main view's OK button stores and refreshes the views
  MapCommand(kCmdMainViewOk, [this] { StoreShownConfig(true); });
  MapCommand(kCmdSyncTime, [this] { OnSyncTime(); });
  MapCommand(kCmdRequestCurrentAtStartup, [this] { OnRequestCurrentAtStartup(); });
  MapCommand(kCmdSoftwareDownload, [this] { OnSoftwareDownload(); });
  MapCommand(kCmdUpdateAll, [this] {
    OnUpdateAll();
    // the scheduler's window shows the engine's list too
    if (m_pSchedulerDoc) m_pSchedulerDoc->UpdateAllViews();
  });
  // MAYBE_NEXT_ITEM (Ferrow added an item): the scheduler window selects the next item again
  MapCommand(kCmdSchedulerReselect, [this] {
    if (m_pSchedulerDoc) m_pSchedulerDoc->ReselectNextItem();
  });
  MapCommand(kCmdNewNextConfig, [this] { OnNewNextConfig(); });
  MapCommand(kCmdClearNextConfig, [this] { OnClearNextConfig(); });
  MapCommand(kCmdShowNewCurrentConfig, [this] { OnShowNewCurrentConfig(); });
  MapCommand(kCmdRefreshCurrentConfig, [this] { OnRefreshCurrentConfig(); });
  MapCommand(kCmdClearCurrentConfig, [this] { OnClearCurrentConfig(); });
  MapCommand(kCmdNewNextConfigData, [this] { OnNewNextConfigData(); });
  MapCommand(kCmdSystemPanel, [this] { OnSystemPanel(); });
  MapCommand(kCmdTraceTest, [this] { OnTraceTest(); });
  MapCommand(kCmdAlarmPriorityConfiguration, [this] { OnAlarmPriorityConfiguration(); });
  MapCommand(kCmdTtlInputSettings, [this] { OnTtlInputSettings(); });
  // These ids get empty handlers so that OnCommand reports them as handled; unmapped, they would
  // return false.
  for (int id : {kCmdChangeDirectories, kCmdUnused32828, kCmdProtocolFiles, kCmdKillFigStreams}) MapCommand(id, [] {});
}

// The two trigger ranges are tested before the map, so a handler mapped to an id inside them would
// never run. False means that nothing here handles the id.
bool CMavrokDoc::OnCommand(int id) {
  if (id >= kFirstExternalTriggerId && id <= kLastExternalTriggerId) {
    OnExternalFigTrigger(id);
    return true;
  }
  if (id >= kFirstInternalTriggerId && id <= kLastInternalTriggerId) {
    OnInternalFigTrigger(id);
    return true;
  }
  auto it = m_commands.find(id);
  if (it == m_commands.end()) return false;
  // a copy: the handler may map commands in its turn
  const std::function<void()> handler = it->second;
  // No lock is held here, so handlers are free to take the two locks in their own order.
  handler();
  return true;
}

// Gives the menu state of a command, or nothing for an id whose state is not decided here. A
// trigger id without a matching FIG file still gets an answer, the default state, because it
// belongs to the document's ranges.
std::optional<CommandUi> CMavrokDoc::GetCommandUi(int id) {
  if ((id >= kFirstExternalTriggerId && id <= kLastExternalTriggerId) ||
      (id >= kFirstInternalTriggerId && id <= kLastInternalTriggerId)) {
    std::lock_guard<std::recursive_mutex> section(FigListSection());
    DocGuard g(m_cs);
    CommandUi ui;
    for (const CFIGFileData& fig : m_cfgCurrent.GetFigFileList())
      if (fig.BelongsToBroadcast() && fig.GetType() == kFigFileConditional && fig.IsMenuCommand(id)) {
        ui.checked = fig.RunsNow();
        ui.enabled = m_bCommandHandlerConnected;
      }
    return ui;
  }
  // Taken only after the trigger branch, which needs the FIG-list section before this lock.
  DocGuard g(m_cs);
  switch (id) {
    case kCmdViewCurrentConfig:
      return CommandUi{!m_bStartupReconfiguration, m_nViewTab == kConfigCurrent};
    case kCmdViewNextConfig:
      return CommandUi{!m_cfgNext.GetName().empty(), m_nViewTab == kConfigNext};
    case kCmdViewWorkConfig:
      return CommandUi{true, m_nViewTab == kConfigWork};
    case kCmdNewConfig:
      return CommandUi{true, m_nViewTab == kConfigNew};
    case kCmdSaveConfig:
      return CommandUi{IsModified(), false};
    case kCmdNeloButton:
      return OnUpdateNeloButton();
    case kCmdToggleDebugSwitch:
      return CommandUi{true, m_nDebugSwitch != 0};
    case kCmdToggleCommandHandlerTrace:
      return CommandUi{true, m_nCommandHandlerTraceSwitch != 0};
    case kCmdViewSpStatus:
      return CommandUi{true, Dialogs().IsAlarmDialogVisible()};
    case kCmdSyncTime:
      return CommandUi{m_bDeviceInitialised, m_bSyncTime};
    case kCmdRequestCurrentAtStartup:
      return CommandUi{true, m_bRequestCurrentAtStartup};
    case kCmdSystemPanel:
      return CommandUi{!Views().IsTraceWindowOpen(), false};
    case kCmdPaneInputError:
      return CommandUi{!m_bInputOk, false};
    case kCmdPaneEncoderError:
      return CommandUi{!m_bEncodersSynchronous, false};
    case kCmdPaneZudeError:
      return CommandUi{!m_bUni && !m_bCommandHandlerConnected, false};
    case kCmdMciInfo:
    case kCmdFigFileInfo:
    case kCmdRequestCounterHidden:
    case kCmdRequestCounter:
    case kCmdZudeDatabaseInfo:
      return CommandUi{m_bCommandHandlerConnected, false};
    case kCmdSelectProfileForWork:
      if (m_nViewTab == kConfigNew || m_nViewTab == kConfigWork) return CommandUi{true, false};
      if (m_nViewTab == kConfigCurrent || m_nViewTab == kConfigNext) return CommandUi{false, false};
      // A tab that is none of the four leaves the state of this command open.
      return std::nullopt;
    case kCmdEditMci:
      return CommandUi{!m_cfgShown.GetStreamList().empty() && !m_bEditorWait, false};
    case kCmdSoftwareDownload:
      return CommandUi{m_bDeviceInitialised && !m_bTwoDevices, false};
    case kCmdSendSettingsToInactiveDevice:
      return CommandUi{m_bTwoDevices, false};
    default:
      return std::nullopt;
  }
}

// The window keeps a handler that uses this document, so it must not deliver commands after the
// document is gone.
void CMavrokDoc::ServeCommands(platform::Window& window) {
  window.OnMessage(platform::WM_COMMAND, [this](const platform::Message& m) -> platform::LRESULT {
    // In WM_COMMAND the low word of wParam is the command id and the high word a notification
    // code, which is ignored. The answer is 0 even for an id that OnCommand does not know.
    OnCommand(platform::LOWORD(m.wParam));
    return 0;
  });
}

// ---- what the operator interface reads besides

void CMavrokDoc::SendDeleteStored(const std::string& mciName, const std::vector<std::string>& figFileNames,
                                  const std::vector<std::string>& mciNames) {
  std::string profile;
  {
    DocGuard g(m_cs);
    // Read once, so all deletions of this call name the same profile even if CURRENT changes in
    // between.
    profile = m_cfgCurrent.GetProfileName();
  }
  // The FIG file names travel with this first call only. Each further MCI name gets a call of its
  // own with an empty list, so two extra names make three calls in all.
  SendDeleteStored(mciName, figFileNames, profile);
  for (const std::string& name : mciNames) SendDeleteStored(name, std::vector<std::string>{}, profile);
}

}  // namespace vyd::mainprogram
