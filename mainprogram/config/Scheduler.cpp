/*
 * Keeps timed items and works out from the clock which one should be on air and which follows.
 * FindCurrentItem and SearchNextItemIn turn items into distances in seconds and let a Candidate
 * keep the smallest. Start and SelectNextItem search from m_Base and pass the result to
 * SetNextItem, which stores a copy and tells the main window; CheckTime is the periodic question
 * whether something is due. m_Next and m_Current are plain pointers into m_Items, so code that
 * erases elements has to clear or spare them. m_Lock is recursive because methods call each other
 * while holding it.
 */
#include "mainprogram/config/Scheduler.h"

#include <algorithm>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "common/TextFile.h"
#include "mainprogram/config/MavrokApp.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {

namespace {

constexpr int64_t kDay = 24 * 60 * 60;
constexpr int64_t kWeek = 7 * kDay;

bool IsCancelled(int32_t state) {
  return state == kStateCancelRequested || state == kStateCancelledByEP || state == kStateCancelledBySP;
}

}  // namespace

// The objects passed in are referenced, not owned, so they must outlive the engine, the lock
// included.
CScheduler::CScheduler(IProtocolLog* log, platform::Event* cancelEvent, IMavrokApp* app, IProgramProfile* profile,
                       platform::Clock* clock, std::recursive_mutex* lock)
    : m_Cancel(cancelEvent),
      m_Log(log),
      m_App(app),
      m_Profile(profile),
      m_Clock(clock),
      m_Lock(lock ? *lock : m_OwnLock) {
  // Set in the body because m_Base is declared before m_Clock: in the initialiser list Now() would
  // read m_Clock before it has a value.
  m_Base = Now();
}

std::time_t CScheduler::Now() const { return (m_Clock ? *m_Clock : platform::DefaultClock()).UnixTime(); }

platform::WindowHandle CScheduler::MainWindow() const { return m_App ? m_App->GetMainFrameHwnd() : platform::WindowHandle(); }

void CScheduler::Log(const std::string& text) {
  if (m_Log && m_Log->IsOn()) m_Log->Write("INF", kSourceMK, text);
}

// Until this runs, the initialisers in the class apply (120, 60, 30 and 10 seconds). A missing key
// gives the defaults here instead.
void CScheduler::LoadSettings() {
  IProgramProfile& p = m_Profile ? *m_Profile : ProgramProfile();
  m_MaxMciTime = p.GetProfileInt("Scheduler", "MaxMciTime", 86400);
  m_MinMciTime = p.GetProfileInt("Scheduler", "MinMciTime", 40);
  m_KorvaTime = p.GetProfileInt("Scheduler", "KorvaTime", 15);
  m_AsapTime = p.GetProfileInt("Scheduler", "AsapTime", 20);
  m_SclFile = p.GetProfileString("Scheduler", "SclFile", "");
  m_AutoLoad = p.GetProfileInt("Scheduler", "AutoLoad", 0) != 0;
  m_StartAfterLoading = p.GetProfileInt("Scheduler", "StartAfterLoading", 0) != 0;
}

void CScheduler::SaveSettings() {
  IProgramProfile& p = m_Profile ? *m_Profile : ProgramProfile();
  p.WriteProfileInt("Scheduler", "MaxMciTime", m_MaxMciTime);
  p.WriteProfileInt("Scheduler", "MinMciTime", m_MinMciTime);
  p.WriteProfileInt("Scheduler", "KorvaTime", m_KorvaTime);
  p.WriteProfileInt("Scheduler", "AsapTime", m_AsapTime);
  p.WriteProfileString("Scheduler", "SclFile", m_SclFile);
  p.WriteProfileInt("Scheduler", "AutoLoad", m_AutoLoad ? 1 : 0);
  p.WriteProfileInt("Scheduler", "StartAfterLoading", m_StartAfterLoading ? 1 : 0);
}

std::time_t CScheduler::GetBaseTime() const {
  Guard g(m_Lock);
  return m_Base;
}

void CScheduler::SetBaseTime(std::time_t t) {
  Guard g(m_Lock);
  m_Base = t;
}

CScheduler::Position CScheduler::GetNextItem() const {
  Guard g(m_Lock);
  return m_Next;
}

CScheduler::Position CScheduler::GetCurrentItem() const {
  Guard g(m_Lock);
  return m_Current;
}

void CScheduler::SetCurrentItem(Position item) {
  Guard g(m_Lock);
  m_Current = item;
}

int CScheduler::GetItemCount() const {
  Guard g(m_Lock);
  return static_cast<int>(m_Items.size());
}

CSchedulerData CScheduler::GetNextItemCopy() const {
  Guard g(m_Lock);
  return m_NextCopy;
}

// Compares addresses, not contents: two equal items stay distinct, and the pointer passed in is
// not dereferenced.
CScheduler::ItemList::iterator CScheduler::Find(const CSchedulerData* item) {
  return std::find_if(m_Items.begin(), m_Items.end(), [item](const CSchedulerData& d) { return &d == item; });
}

CScheduler::Position CScheduler::AddItem(const CSchedulerData& item) {
  Position p;
  {
    Guard g(m_Lock);
    m_Items.push_back(item);
    p = &m_Items.back();
  }
  RequestUpdateAll();
  return p;
}

// A request for the current or the next item is ignored without notice; RemoveItemObject takes
// those out too.
void CScheduler::RemoveItem(Position position) {
  {
    Guard g(m_Lock);
    if (!position || position == m_Current || position == m_Next) return;
    auto it = Find(position);
    if (it == m_Items.end()) return;
    m_Items.erase(it);
  }
  RequestUpdateAll();
}

bool CScheduler::RemoveItemObject(const CSchedulerData* item) {
  bool found = false;
  {
    Guard g(m_Lock);
    auto it = Find(item);
    if (it != m_Items.end()) {
      // Both references are dropped before the erase, which would leave them dangling.
      if (m_Next == item) m_Next = nullptr;
      if (m_Current == item) m_Current = nullptr;
      m_Items.erase(it);
      found = true;
    }
  }
  RequestUpdateAll();
  return found;
}

CScheduler::Position CScheduler::GetFirstItemPosition() {
  Guard g(m_Lock);
  return m_Items.empty() ? nullptr : &m_Items.front();
}

// The position must not be null, as it is dereferenced before the lookup. Each step searches from
// the front, so a walk over the whole list takes quadratic time.
CSchedulerData& CScheduler::GetNextItemAt(Position& position) {
  Guard g(m_Lock);
  CSchedulerData& item = *position;
  auto it = Find(position);
  if (it == m_Items.end() || ++it == m_Items.end())
    position = nullptr;
  else
    position = &*it;
  return item;
}

CScheduler::Position CScheduler::FindItemPosition(int index) {
  Guard g(m_Lock);
  if (index < 0 || index >= static_cast<int>(m_Items.size())) return nullptr;
  auto it = m_Items.begin();
  std::advance(it, index);
  return &*it;
}

CScheduler::Position CScheduler::GetLastItemPosition() {
  Guard g(m_Lock);
  return m_Items.empty() ? nullptr : &m_Items.back();
}

// The month counts only for kind 2, and dayOrWeekday is ignored for kind 0.
CScheduler::Position CScheduler::FindItemByTime(int kind, int hour, int minute, int second, int dayOrWeekday,
                                                int month) {
  Guard g(m_Lock);
  for (CSchedulerData& item : m_Items) {
    if (item.GetKind() != kind) continue;
    int h = 0, m = 0, s = 0;
    item.GetTime(h, m, s);
    if (h != hour || m != minute || s != second) continue;
    if (kind == 1 && item.GetWeekday() != dayOrWeekday) continue;
    if (kind == 2) {
      int itemMonth = 0, itemDay = 0;
      item.GetDate(itemMonth, itemDay);
      if (itemDay != dayOrWeekday || itemMonth != month) continue;
    }
    return &item;
  }
  return nullptr;
}

void CScheduler::Clear() {
  {
    Guard g(m_Lock);
    m_FileName = "new.scl";
    m_Next = nullptr;
    m_Current = nullptr;
    m_Items.clear();
  }
  RequestUpdateAll();
}

bool CScheduler::Load(const std::string& path) {
  if (m_Started) return false;
  TextFileReader file;
  if (!file.Open(path)) return false;
  // The file is read into a local list without the lock; m_Items stays untouched until reading is
  // over.
  ItemList items;
  std::string line;
  while (file.ReadString(line)) {
    if (line.size() <= 4) continue;
    CSchedulerData item;
    // a line the item reader refuses (a time, date or count out of range) is no item
    if (item.FillFromText(line)) items.push_back(item);
  }
  file.Close();
  {
    Guard g(m_Lock);
    // The swap leaves the old items in the local list, which destroys them on return, so the
    // pointers to them are cleared under the same lock.
    m_Items.swap(items);
    m_Next = nullptr;
    m_Current = nullptr;
    m_FileName = path;
  }
  if (m_App) m_App->AddToRecentFileList(path, kRecentScheduler);
  RequestUpdateAll();
  return true;
}

std::string CScheduler::FormatFile() {
  Guard g(m_Lock);
  std::string text;
  for (CSchedulerData& item : m_Items) text += item.FormatListLine() + "\n";
  return text;
}

// FormatFile takes and releases the lock itself, so Save does not hold it during the disk write.
bool CScheduler::Save(const std::string& path) {
  if (!WriteTextFile(path, FormatFile())) return false;
  {
    Guard g(m_Lock);
    m_FileName = path;
  }
  if (m_App) m_App->AddToRecentFileList(path, kRecentScheduler);
  return true;
}

void CScheduler::SetProfileOfAllItems(const std::string& profile) {
  std::string file;
  {
    Guard g(m_Lock);
    for (CSchedulerData& item : m_Items) item.SetProfileName(profile);
    file = m_FileName;
  }
  Save(file);
}

// Each name is listed once, in order of first appearance; the comparison is exact, so spellings
// that differ in case both appear.
bool CScheduler::CollectProfileNames(std::vector<std::string>& names) const {
  Guard g(m_Lock);
  names.clear();
  for (const CSchedulerData& item : m_Items)
    if (std::find(names.begin(), names.end(), item.GetProfileName()) == names.end())
      names.push_back(item.GetProfileName());
  return !names.empty();
}

// Unlike CollectProfileNames, this ignores case in the profile name and keeps duplicate
// configuration names.
bool CScheduler::CollectConfigNamesOfProfile(const std::string& profile, std::vector<std::string>& names) const {
  Guard g(m_Lock);
  names.clear();
  for (const CSchedulerData& item : m_Items)
    if (EqualsNoCase(item.GetProfileName(), profile)) names.push_back(item.GetConfigName());
  return !names.empty();
}

void CScheduler::Start(bool selectNext, const std::string& currentName) {
  Position next;
  {
    Guard g(m_Lock);
    for (CSchedulerData& item : m_Items) item.SetState(kStatePending);
    m_Base = Now();
    if (!m_Current) {
      Position found = nullptr;
      FindCurrentItem(Now(), found, true);
      // The item due by the clock becomes current only if its configuration is the one the caller
      // names; otherwise m_Current stays empty.
      if (found && EqualsNoCase(found->GetConfigName(), currentName)) {
        m_Current = found;
        m_Current->SetState(kStateRunning);
      }
    }
    // Without selectNext the existing next item is kept and announced again.
    next = m_Next;
    if (selectNext) SearchNextItem(nullptr, next, &m_Base);
  }
  SetNextItem(next);
  {
    Guard g(m_Lock);
    if (m_Next) {
      m_Next->SetState(kStateNext);
      m_Next->SetTriggered(false);
    }
  }
  RequestUpdateAll();
  // Set last, so that CheckTime answers false until the next item and the states are in place.
  m_Started = true;
}

void CScheduler::Stop() {
  // Cleared first, so that a CheckTime call beginning after this answers false while the items are
  // being reset.
  m_Started = false;
  if (m_Cancel) m_Cancel->Set();
  {
    Guard g(m_Lock);
    m_Next = nullptr;
    m_Current = nullptr;
    for (CSchedulerData& item : m_Items) {
      item.SetState(kStatePending);
      item.SetTriggered(false);
    }
  }
  RequestUpdateAll();
  if (const platform::WindowHandle w = MainWindow())
    platform::SendMessage(w, platform::WM_COMMAND, kCommandClearNextConfig);
}

// Works in two modes. With a command handler connected, it answers whether the next item's start
// is due for preparation. Without one, it drops any next item and lets m_Current follow the clock;
// true then means that another item has become current.
bool CScheduler::CheckTime(uint8_t reconfigurationState) {
  if (!m_Started) return false;
  if (m_CommandHandler) {
    Guard g(m_Lock);
    // m_Base can be ahead of the clock, since AdvanceBaseTime puts it one second past a start that
    // may still be to come; the later of the two counts. With t at 10:00:00 and MaxMciTime 120,
    // the limit is 10:02:00.
    const std::time_t t = std::max(Now(), m_Base);
    const std::time_t limit = t + m_MaxMciTime;
    if (!m_Next || m_Next == m_Current) return false;
    return m_Next->CheckStart(limit, m_Base) >= 0;
  }
  if (reconfigurationState == 3) return false;
  bool hadNext;
  {
    Guard g(m_Lock);
    hadNext = m_Next != nullptr;
    if (hadNext) m_Next->SetState(kStatePending);
  }
  if (hadNext) {
    SetNextItem(nullptr);
    RequestUpdateAll();
  }
  Guard g(m_Lock);
  return FindCurrentItem(Now(), m_Current, false);
}

// Picks the item whose start lies the shortest time back. A daily start still ahead is moved back
// one day and a weekly one seven days: due in 2 hours gives -7200 + 86400 = 79200, as if begun 22
// hours ago. A once item still ahead is no candidate. At equal distance the higher kind wins, so
// once beats weekly and weekly beats daily.
bool CScheduler::FindCurrentItem(std::time_t now, Position& current, bool includeCancelled) {
  Guard g(m_Lock);
  Candidate best;
  for (CSchedulerData& item : m_Items) {
    const int64_t d = static_cast<int64_t>(now) - static_cast<int64_t>(item.GetNextStartTime(now, false));
    const int kind = item.GetKind();
    // A cancelled daily or weekly item falls through to its previous round: a daily one 600
    // seconds past its start counts as 600 + 86400 = 87000 seconds old, so an item started in
    // between wins. A cancelled once item drops out.
    if (d >= 0 && (!IsCancelled(item.GetState()) || includeCancelled))
      best.Offer(&item, d, kind);
    else if (kind == 0)
      best.Offer(&item, d + kDay, kind);
    else if (kind == 1)
      best.Offer(&item, d + kWeek, kind);
  }
  // With no candidate the answer is false even if the slot held an item before.
  if (!best.item) {
    current = nullptr;
    return false;
  }
  const bool changed = best.item != current;
  current = best.item;
  return changed;
}

bool CScheduler::SearchNextItem(Position previous, Position& result, const std::time_t* base) {
  Guard g(m_Lock);
  return SearchNextItemIn(previous, result, m_Items, base);
}

// Finds the item that starts soonest after the search point. This is more than a query: it also
// erases once items that are long past from the list it is given, so pointers to those become
// invalid.
bool CScheduler::SearchNextItemIn(Position previous, Position& result, ItemList& list, const std::time_t* base) {
  Guard g(m_Lock);
  // The next and the current item as they are before the result slot (which may be the
  // next-item slot itself) is cleared: neither is ever removed below, nor the item the
  // search starts from (the next item a moment ago).
  const Position keepNext = m_Next, keepCurrent = m_Current;
  result = nullptr;
  const std::time_t now = Now();
  const std::time_t b = base ? *base : now;
  // The search point lies one second past the previous item's start or, without one, past the
  // base. A daily start exactly at the base then gives d = -1 and counts as 86399 seconds away, so
  // it is not chosen again at once.
  std::time_t r = previous ? previous->GetNextStartTime(b, true) : b;
  r += 1;

  Candidate best;
  std::vector<ItemList::iterator> expired;
  for (auto it = list.begin(); it != list.end(); ++it) {
    CSchedulerData& item = *it;
    const int64_t d = static_cast<int64_t>(item.GetNextStartTime(b, false)) - static_cast<int64_t>(r);
    const int kind = item.GetKind();
    if (d >= 0) {
      best.Offer(&item, d, kind);
    } else if (kind == 0) {
      // The start has passed, so the item competes with its next round, one day later (seven days
      // for a weekly item).
      best.Offer(&item, d + kDay, kind);
    } else if (kind == 1) {
      best.Offer(&item, d + kWeek, kind);
    } else if (item.IsOnce()) {
      // Age is measured from the clock, not from the base. The limit is 86400 seconds: a once item
      // 90000 seconds past is marked for removal, one 80000 seconds past stays.
      const int64_t past = static_cast<int64_t>(now) - static_cast<int64_t>(item.GetNextStartTime(now, false));
      if (past > kDay && &item != keepNext && &item != keepCurrent && &item != previous) expired.push_back(it);
    }
  }
  // removed once the walk is over, and never the item found
  for (auto it : expired)
    if (&*it != best.item) list.erase(it);
  result = best.item;
  return result != nullptr;
}

// Retires the old next item and picks its successor. After a reconfiguration the old one becomes
// current through AdvanceToNextItem; otherwise it only receives stateOfOldNext and m_Current stays
// as it is. The base moves first, so that the search begins beyond the old start.
bool CScheduler::SelectNextItem(bool afterReconfiguration, int stateOfOldNext) {
  Position found = nullptr;
  bool ok;
  {
    Guard g(m_Lock);
    if (m_Next)
      AdvanceBaseTime(m_Next);
    else
      m_Base = Now();
    Position previous;
    if (afterReconfiguration) {
      previous = AdvanceToNextItem();
    } else {
      if (m_Next) m_Next->SetState(stateOfOldNext);
      previous = m_Next;
      m_Next = nullptr;
    }
    ok = SearchNextItem(previous, found, &m_Base);
  }
  // Called after the guarded block, because SetNextItem sends a message and waits for the
  // receiver.
  SetNextItem(found);
  const std::string suffix =
      afterReconfiguration ? std::string(" after a successfull reconfiguration") : vyd::Format(" (%d)", stateOfOldNext);
  std::string line;
  {
    Guard g(m_Lock);
    // The lock was free during the send, so m_Next is read again: RemoveItemObject or Clear may
    // have emptied it meanwhile.
    if (ok && m_Next) {
      m_Next->SetState(kStateNext);
      m_Next->SetTriggered(false);
      line = vyd::Format("Selecting %s as next configuration%s", m_Next->GetConfigName().c_str(), suffix.c_str());
    } else {
      line = vyd::Format("No configuration found to reconfigure%s", suffix.c_str());
    }
  }
  if (ok) RequestUpdateAll();
  Log(line);
  return ok;
}

CScheduler::Position CScheduler::AdvanceToNextItem() {
  Position current;
  {
    Guard g(m_Lock);
    if (m_Current) m_Current->SetState(kStatePending);
    m_Current = m_Next;
    m_Next = nullptr;
    if (m_Current) m_Current->SetState(kStateRunning);
    current = m_Current;
  }
  RequestUpdateAll();
  return current;
}

// Looks past the next item without replacing it. With its start at 1000, t is 1002 and the search
// point 1003, so the item itself can only return with a later round. The search may still erase
// old once items.
bool CScheduler::FindItemAfterNext(Position& result) {
  Guard g(m_Lock);
  std::time_t t = m_Base;
  if (m_Next) t = m_Next->GetNextStartTime(m_Base, false) + 2;
  return SearchNextItem(nullptr, result, &t);
}

// The message goes out for a null item too, so the window also learns that there is no next item
// any more.
void CScheduler::SetNextItem(Position item) {
  {
    Guard g(m_Lock);
    m_Next = item;
    m_NextCopy = item ? *item : CSchedulerData();
  }
  // the document takes the copy over on its own thread; the lock is free meanwhile
  if (const platform::WindowHandle w = MainWindow())
    platform::SendMessage(w, platform::WM_COMMAND, kCommandNewNextConfigData);
}

// A start at 10:00:00 moves the base to 10:00:01, so that the same start is not found again. A
// null item leaves the base alone.
void CScheduler::AdvanceBaseTime(Position item) {
  Guard g(m_Lock);
  if (item) m_Base = item->GetNextStartTime(m_Base, false) + 1;
}

// Other items in this state go back to pending, so for any state but pending at most the given
// item carries it afterwards. A null item just clears the state from the list.
void CScheduler::SetItemStates(Position item, int state) {
  {
    Guard g(m_Lock);
    for (CSchedulerData& d : m_Items)
      if (d.GetState() == state) d.SetState(kStatePending);
    if (item) item->SetState(state);
  }
}

// Reports the first problem found, in fixed order: same start and kind, too little distance, too
// many FIG files. The output arguments are written only when the answer is false, and value only
// for the last two problems.
bool CScheduler::CheckConsistency(int capacity, Position& first, Position& second, uint8_t& kind, int& value) {
  Guard g(m_Lock);
  if (m_Items.size() < 2) return true;
  IProgramProfile& p = m_Profile ? *m_Profile : ProgramProfile();
  // Read from the settings at each call, not from m_MinMciTime; without the key the gap is 60 + 5
  // = 65 seconds.
  const int64_t gap = p.GetProfileInt("Scheduler", "MinMciTime", 60) + 5;
  const std::time_t now = Now();

  struct Entry {
    Position item;
    int64_t start;
    int kind;
    size_t index;
  };
  std::vector<Entry> entries;
  size_t index = 0;
  for (CSchedulerData& item : m_Items)
    entries.push_back({&item, static_cast<int64_t>(item.GetNextStartTime(now, false)), item.GetKind(), index++});

  // Items of different kinds with equal starts pass this test; with a positive gap the distance
  // test below reports them as kTooClose.
  for (const Entry& a : entries)
    for (const Entry& b : entries)
      if (a.item != b.item && a.start == b.start && a.kind == b.kind) {
        first = a.item;
        second = b.item;
        kind = kSameStart;
        return false;
      }

  // in the order the items come due; at equal starts the higher kind first, then list order
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.kind != b.kind) return a.kind > b.kind;
    return a.index < b.index;
  });
  // The modulo pairs the last entry with the first, so the step round to the beginning is tested
  // as well.
  auto pairAt = [&](size_t i) { return std::make_pair(entries[i], entries[(i + 1) % entries.size()]); };
  for (size_t i = 0; i < entries.size(); ++i) {
    auto [a, b] = pairAt(i);
    int64_t d = b.start - a.start;
    // Only that wrapped pair can be negative, as the entries are sorted. From 23:59:50 to 00:00:10
    // of the same date gives -86380 + 86400 = 20 seconds, which is below a gap of 65.
    if (d < 0) d += kDay;
    if (d < gap) {
      first = a.item;
      second = b.item;
      kind = kTooClose;
      value = static_cast<int>(gap);
      return false;
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    auto [a, b] = pairAt(i);
    const int sum = static_cast<int>(a.item->GetFigFiles().size() + b.item->GetFigFiles().size());
    if (sum > capacity) {
      first = a.item;
      second = b.item;
      kind = kTooManyFigFiles;
      // Negative by the number of files in excess: capacity 60 with 40 + 25 files gives -5.
      value = capacity - sum;
      return false;
    }
  }
  return true;
}

std::vector<ListLine> CScheduler::DrawList(const ColumnWidths& widths, const TextWidth& width) {
  Guard g(m_Lock);
  std::vector<ListLine> lines;
  int block = 0;
  const std::time_t now = Now();
  for (const CSchedulerData& item : m_Items) {
    auto part = item.Draw(block++, widths, false, now, width);
    lines.insert(lines.end(), part.begin(), part.end());
  }
  return lines;
}

// Plays the coming selections through with a local time, leaving m_Next and m_Base alone. It ends
// early when the search finds nothing.
std::vector<ListLine> CScheduler::DrawPreview(int blocks, const ColumnWidths& widths, const TextWidth& width) {
  Guard g(m_Lock);
  // A copy, because SearchNextItemIn erases old once items from the list it works on.
  ItemList copy = m_Items;
  std::vector<ListLine> lines;
  // Two seconds before the next item's start, so that the search finds that item first: for a
  // start at 1000, t is 998, the search point 999 and the distance 1.
  std::time_t t = m_Next ? m_Next->GetNextStartTime(m_Base, false) - 2 : m_Base;
  for (int block = 0; block < blocks; ++block) {
    Position item = nullptr;
    if (!SearchNextItemIn(nullptr, item, copy, &t)) break;
    auto part = item->Draw(block, widths, true, t, width);
    lines.insert(lines.end(), part.begin(), part.end());
    // One second past the start just drawn, so that the following round begins after it.
    t = item->GetNextStartTime(t, false) + 1;
  }
  return lines;
}

// Posted, not sent: the call does not wait for the window, so it can be made with the lock held,
// as SelectNextItem does through AdvanceToNextItem.
void CScheduler::RequestUpdateAll() {
  if (const platform::WindowHandle w = MainWindow()) platform::PostMessage(w, platform::WM_COMMAND, kCommandUpdateAll);
}

}  // namespace vyd::mainprogram
