// The reconfiguration thread: when the scheduler's next item comes due, the thread loads
// its configuration, stores it at the ensemble provider through the control-file core,
// asks for the reconfiguration at the item's start, waits for the EXECUTE that names the
// execution time, switches the device KorvaTime seconds before it and makes NEXT the
// CURRENT configuration at that time. Every wait also ends on the shutdown event, most of
// them on the cancel and the link-down events.
//
// The thread sends 32824, 33169 and 33187 to the main window and waits until the
// user-interface thread has handled them; everything else it posts.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "mainprogram/config/ProgramContext.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {

using docinternal::DocGuard;

namespace {

// The view's command that updates the cancel button of the status panel.
constexpr int kCmdUpdateCancelStatus = 33173;
constexpr const char* kEndOfBroadcastConfigName = "End Of Broadcast";
constexpr const char* kEobMciFormat = "CONFDEF DEF %s 0 0 0 0 0;\nCONFDEF END;";
// String 32832.
constexpr const char* kMsgReconfigurationAt = "Reconfiguration at %1";

std::string FormatLocal(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[128] = {};
  std::strftime(text, sizeof text, "%c", &tm);
  return text;
}

// The start of that time of day nearest to the reference (the same day, the day before or
// the day after), in local time.
std::time_t TimeOfDayNear(int hour, int minute, int second, std::time_t reference) {
  std::tm r{};
  localtime_r(&reference, &r);
  std::time_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int d = -1; d <= 1; ++d) {
    std::tm t = r;
    t.tm_mday += d;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    const std::time_t candidate = std::mktime(&t);
    const int64_t distance = std::llabs(static_cast<int64_t>(candidate) - static_cast<int64_t>(reference));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

}  // namespace

void CMavrokDoc::MapReconfigCommands() {
  if (!m_context.ferrow) m_context.ferrow = &m_ferrow;
  MapCommand(kCmdRequestCounter, [this] { RequestCounter(false); });
  MapCommand(kCmdFerrowMessage, [this] { HandleFerrowMessage(); });
  MapCommand(kCmdDeleteUnusedStuff, [this] { DeleteUnusedStuff(false, nullptr); });
  MapCommand(kCmdReconfigurationEnded, [this] {
    if (m_context.ferrow) m_context.ferrow->Send("DATABSE DEF CONFDEF;");
    // what the reconfiguration thread had to give up on, for the operator
    std::string outcome;
    {
      DocGuard g(m_cs);
      outcome.swap(m_strReconfigOutcome);
    }
    if (!outcome.empty()) Views().SetStatusBarText(outcome);
  });
}

void CMavrokDoc::SetReconfigState(uint8_t state) {
  m_nReconfigState = state;
  PostToMainWindow(kCmdUpdateCancelStatus);
}

bool CMavrokDoc::JoinReconfigThread(uint32_t timeoutMs) { return m_reconfigThread.Join(timeoutMs); }

namespace {
// Sends the command to the main window and waits until it has been handled; without a
// window the document runs it itself.
void SendToMainWindow(CMavrokDoc& doc, const platform::WindowHandle& window, int id) {
  if (window)
    platform::SendMessage(window, platform::WM_COMMAND, static_cast<platform::WPARAM>(id));
  else
    doc.OnCommand(id);
}
}  // namespace

// ---- starting and stopping

void CMavrokDoc::StartReconfiguration() {
  auto launch = [this] {
    m_nStopRequest = 0;
    m_reconfigThread.Start("Reconfig Thread", [this] {
      m_evThreadFinished.Reset();
      RunReconfiguration();
      m_evThreadFinished.Set();
    });
  };
  if (m_bReconfigStartDeferred) {
    // a due start waits for the end of the thread that did not stop in time
    if (m_reconfigThread.Running()) return;
    m_reconfigThread.Join(0);
    m_bReconfigStartDeferred = false;
    if (m_bCommandHandlerConnected) launch();
    return;
  }
  if (!m_scheduler.CheckTime(m_nReconfigState)) return;
  if (m_bCommandHandlerConnected) {
    if (m_nReconfigState != 0 || m_reconfigThread.Running()) {
      m_nStopRequest = 1;
      m_evCancel.Set();
      if (!m_reconfigThread.Join(1000)) {
        if (m_log.IsOn()) m_log.Write("INF", kSourceMK, "Reconfig lock failure");
        platform::LogLine(platform::LogLevel::Warning,
                          "reconfiguration thread did not end within 1000 ms; the new one starts after it");
        // never two threads at once: the new one starts once the old one has ended
        m_bReconfigStartDeferred = true;
        return;
      }
    }
    launch();
    return;
  }
  // Link down: the configuration that should be on air becomes CURRENT, from its file;
  // nothing goes to the core or the device.
  CSchedulerData item;
  std::string currentProfile;
  {
    DocGuard g(m_cs);
    CScheduler::Position current = m_scheduler.GetCurrentItem();
    if (!current) return;
    item = m_scheduler.GetItemAt(current);
    currentProfile = m_cfgCurrent.GetProfileName();
  }
  const std::string profile(TrimRight(item.GetProfileName()));
  const std::string name(TrimRight(item.GetConfigName()));
  if (!IsValidProfileName(profile)) {
    LogRefusedName("scheduler profile", profile);
    return;
  }
  if (!IsValidFileNamePart(name)) {
    LogRefusedName("scheduler configuration", name);
    return;
  }
  CConfiguration configuration;
  if (!OpenConfigFile(ProgramFolder() + profile + "/" + name + ".MKC", 10, &configuration, true, false,
                      &currentProfile))
    return;
  {
    DocGuard g(m_cs);
    m_cfgNext = configuration;
    m_cfgNext.ActivateFigFilesOf(item);
  }
  SendToMainWindow(*this, MainWindow(), kCmdShowNewCurrentConfig);
}

bool CMavrokDoc::RunReconfiguration() {
  const CSchedulerData item = m_scheduler.GetNextItemCopy();
  return ExecuteReconfiguration(item);
}

// ---- the waits

bool CMavrokDoc::WaitUntilTime(std::time_t time, platform::Event* event, bool resultOnEvent, bool withoutLinkDown) {
  return WaitUntilUs(static_cast<int64_t>(time) * 1000000, event, resultOnEvent, withoutLinkDown);
}

// The waits end at the wall-clock time itself, not after whole steps: the clock waits to
// the absolute time (the system clock on the real-time clock, so that a PC clock set
// meanwhile moves the end at once), and the document's clock-changed event makes the wait
// look at the time again for clocks that cannot do that. The re-check bound stays as a
// safety net.
bool CMavrokDoc::WaitUntilUs(int64_t unixUs, platform::Event* event, bool resultOnEvent, bool withoutLinkDown) {
  // A lost link ends the waits that watch it, also before they begin; the waits after the
  // device switch (withoutLinkDown) go on without the link.
  if (!withoutLinkDown && !m_bCommandHandlerConnected) return false;
  std::vector<platform::Event*> events;
  if (event) events.push_back(event);
  events.push_back(&m_evShutdown);
  if (!withoutLinkDown) events.push_back(&m_evLinkDown);
  const size_t clockIndex = events.size();
  events.push_back(&m_evClockChanged);
  for (;;) {
    if (unixUs - m_clock.UnixTimeUs() <= 0) return true;
    const int r = m_clock.WaitAnyUntil(events, unixUs, m_nWaitRecheckMs);
    if (r == platform::kWaitTimeout || r == static_cast<int>(clockIndex)) continue;
    if (event && r == 0) {
      // the shutdown comes first even when both are signalled
      if (m_evShutdown.IsSet() || !m_bRunning) return false;
      return resultOnEvent;
    }
    return false;  // shutdown or link down
  }
}

bool CMavrokDoc::WaitForExecute(const CSchedulerData& item, std::atomic<int32_t>& cancelled) {
  std::time_t start = item.GetNextStartTime(m_scheduler.GetBaseTime(), false);
  const int64_t due = (static_cast<int64_t>(start) - m_scheduler.GetKorvaTime()) * 1000000;
  bool result = false;
  if (due - m_clock.UnixTimeUs() <= 0) {
    cancelled = 1;  // the deadline has passed: no wait at all
  } else {
    std::vector<platform::Event*> events{&m_evCancel, &m_evShutdown, &m_evExecute, &m_evLinkDown,
                                         &m_evClockChanged};
    for (;;) {
      if (due - m_clock.UnixTimeUs() <= 0) break;
      const int r = m_clock.WaitAnyUntil(events, due, m_nWaitRecheckMs);
      if (r == platform::kWaitTimeout || r == 4) continue;
      if (r == 0) cancelled = 1;
      if (r == 2) result = true;
      break;
    }
  }
  m_evExecute.Reset();
  return result;
}

bool CMavrokDoc::SwitchDeviceAt(int64_t dueUs) {
  // the telegram must leave within a frame of its time, whatever else the machine does
  platform::DeadlineTiming timing;
  if (!WaitUntilUs(dueUs, &m_evCancel, false, true)) return false;
  SetReconfigState(3);
  CSchedulerData execution;
  {
    DocGuard g(m_cs);
    execution = m_scheduler.GetExecutionItem();
  }
  SendScheduledSmuxReconfiguration(execution);
  return true;
}

// ---- the EXECUTE

void CMavrokDoc::ExecuteFromCommandHandler(int hour, int minute, int second, int frameCount, bool createdLocally) {
  CSchedulerData execution;
  {
    DocGuard g(m_cs);
    CScheduler::Position next = m_scheduler.GetNextItem();
    CSchedulerData& exec = m_scheduler.GetExecutionItem();
    if (!createdLocally) {
      // UTC to local time, with the carry; hours modulo 24
      const std::time_t now = m_clock.UnixTime();
      std::tm local{};
      localtime_r(&now, &local);
      int64_t seconds = static_cast<int64_t>(hour) * 3600 + minute * 60 + second + local.tm_gmtoff;
      seconds = ((seconds % 86400) + 86400) % 86400;
      hour = static_cast<int>(seconds / 3600);
      minute = static_cast<int>(seconds / 60 % 60);
      second = static_cast<int>(seconds % 60);
      exec.SetTime(hour, minute, second);
      m_reconfigItem.SetTime(hour, minute, second);
    } else if (next) {
      m_scheduler.GetItemAt(next).GetTime(hour, minute, second);
      frameCount = TimeToFrameCount(hour, minute, second, 0);
      exec.SetTime(hour, minute, second);
    }
    // the execution item names the configuration it executes (for Ferrow's RCONFIG DEF)
    if (next)
      exec.SetConfigName(m_scheduler.GetItemAt(next).GetConfigName());
    else
      exec.SetConfigName(m_reconfigItem.GetConfigName());
    m_scheduler.SetItemStates(next, kStateScheduled);
    exec.SetState(kStateScheduled);
    exec.SetFrameCount(static_cast<uint16_t>(frameCount));
    execution = exec;
  }
  int h = 0, m = 0, s = 0;
  execution.GetTime(h, m, s);
  const std::time_t at = TimeOfDayNear(h, m, s, m_clock.UnixTime());
  const std::string text = platform::FormatString(kMsgReconfigurationAt, {FormatLocal(at)});
  Views().SetStatusBarText(text);
  if (m_log.IsOn()) m_log.Write("MCI", kSourceMK, text);
  m_evExecute.Set();
  m_bExecuteReceived = 1;
  if (m_context.ferrow) m_context.ferrow->Send(execution.FormatRconfigDef());
}

// ---- the reconfiguration

void CMavrokDoc::HoldBackFigFiles(const CSchedulerData& item) {
  std::lock_guard<std::recursive_mutex> fig(FigListSection());
  DocGuard g(m_cs);
  for (const CFIGFileData& f : item.GetFigFiles()) {
    const std::string text = Format(
        "FIG file %s is not stored: the multiplexer has no room for it beside the other FIG files of %s\n",
        f.GetName().c_str(), m_cfgCurrent.GetName().c_str());
    platform::LogLine(platform::LogLevel::Warning, text);
    if (m_log.IsOn()) m_log.Write("MCI", kSourceMK, text);
    if (CFIGFileData* current = m_cfgCurrent.FindFigFile(f.GetName())) current->SetSelected(false);
  }
}

bool CMavrokDoc::ExecuteReconfiguration(CSchedulerData item) {
  const platform::WindowHandle window = MainWindow();
  auto send = [&](int id) { SendToMainWindow(*this, window, id); };
  auto logMci = [&](const std::string& text) {
    if (m_log.IsOn()) m_log.Write("MCI", kSourceMK, text);
  };
  auto markUsed = [&](const CSchedulerData& of, bool staticOnly) {
    DocGuard g(m_cs);
    for (const CFIGFileData& f : of.GetFigFiles()) {
      if (staticOnly && f.GetType() != kFigFileStatic) continue;
      m_ffMap.SetActivationTime(m_idMap.FormatIdName(of.GetId(), f.GetName(), of.GetProfileId()));
    }
    m_mciMap.SetActivationTime(
        m_idMap.MakeIdNameForIds(std::string(Trim(of.GetConfigName())), of.GetProfileName(), of.GetId(),
                                 of.GetProfileId()));
  };

  std::time_t S = 0, E = 0;
  bool breakOff = false;
  // 1.
  m_bCancelByFerrow = 0;
  {
    DocGuard g(m_cs);
    m_unansweredMcis.clear();
    m_unansweredFigFiles.clear();
    m_bTrackStores = true;
  }
  item.SetId(kNoId);
  item.SetProfileId(kNoId);
  std::string currentProfile;
  {
    DocGuard g(m_cs);
    currentProfile = m_cfgCurrent.GetProfileName();
  }
  // 2. the target
  CConfiguration local;
  const std::string profile(TrimRight(item.GetProfileName()));
  const std::string name(TrimRight(item.GetConfigName()));
  const std::string path = ProgramFolder() + profile + "/" + name + ".MKC";
  bool loaded = false;
  bool configMissing = false;
  bool conversionFailed = false;
  CSchedulerData overflow;
  std::atomic<int32_t>& cancelled = m_bReconfigCancelled;

  // The main road; a `goto`-free chain of steps that leaves through giveUp or breakOff.
  [&] {
    if (item.IsEndOfBroadcast()) {
      local.SetName(kEndOfBroadcastConfigName);
      local.GetMCIData().GetTextRef() = Format(kEobMciFormat, std::string(kEndOfBroadcastName).c_str());
      loaded = true;
    } else if (item.IsCurrentFolder()) {
      loaded = OpenConfigFile(ProgramFolder() + "CURRENT.MKC", 10, &local, true, true, nullptr);
      if (loaded) local.SetName(item.GetConfigName());
    } else if (!IsValidProfileName(profile)) {
      LogRefusedName("scheduler profile", profile);
      return;
    } else if (!IsValidFileNamePart(name)) {
      LogRefusedName("scheduler configuration", name);
      return;
    } else {
      loaded = OpenConfigFile(path, 10, &local, true, false, nullptr);
    }
    if (!loaded) {
      logMci(Format("Configuration %s not found. Reconfiguration canceled\n", path.c_str()));
      // the list and the status bar say so, not "pending" and "Trying ..." long after the time
      configMissing = true;
      DocGuard g(m_cs);
      m_strReconfigOutcome = platform::FormatString(kMsgReconfigConfigMissing, {name, path});
      return;
    }
    // 3.
    {
      DocGuard g(m_cs);
      m_reconfigItem = item;
      m_cfgReconfig = local;
    }
    // 4. the profile
    if (!EqualsNoCase(TrimRight(item.GetProfileName()), TrimRight(currentProfile))) {
      logMci(Format("Configuration %s have to be converted from profile %s to %s\n", path.c_str(),
                    item.GetProfileName().c_str(), currentProfile.c_str()));
      CConfiguration copy = local;
      if (ConvertConfiguration(copy, currentProfile)) {
        logMci("Profile conversion successful\n");
        item.SetProfileName(currentProfile);
        local = copy;
        DocGuard g(m_cs);
        m_reconfigItem = item;
        m_cfgReconfig = copy;
      } else {
        logMci("Profile conversion failed !\n");
        conversionFailed = true;
      }
    }
    // 5.
    PostToMainWindow(kCmdNewNextConfig);
    PostToMainWindow(kCmdUpdateAll);
    // 6.
    overflow = item;
    overflow.GetFigFiles().clear();
    // 7.
    if (conversionFailed) return;
    // 8.
    SetReconfigState(1);
    // 9.
    S = item.GetNextStartTime(m_scheduler.GetBaseTime(), false);
    const std::time_t T1 = S - m_scheduler.GetMaxMciTime();
    const std::time_t T2 = S - m_scheduler.GetMinMciTime();
    // 10.
    {
      DocGuard g(m_cs);
      m_scheduler.SetItemStates(m_scheduler.GetNextItem(), kStateNext);
    }
    PostToMainWindow(kCmdUpdateAll);
    // 11.
    cancelled = 0;
    m_evCancel.Reset();
    // 12.
    if (!item.IsAsap() && !WaitUntilTime(T1, &m_evCancel, false, false)) {
      breakOff = true;
      return;
    }
    // 13.
    if (!item.IsAsap() && m_clock.UnixTime() >= T2) return;
    // 14.
    m_evCounter.Reset();
    send(kCmdRequestCounter);
    if (!WaitUntilTime(m_clock.UnixTime() + 5, &m_evCounter, true, false)) return;
    // 15.
    m_bExecuteReceived = 0;
    // 16.
    if (!StoreForActivation(item, true, true, true, local, overflow)) return;
    // 17.
    {
      DocGuard g(m_cs);
      m_cfgNext.SetId(local.GetId());
      m_cfgNext.SetProfileId(local.GetProfileId());
    }
    // 18.
    StoreForActivation(item, false, true, false, local, overflow);
    // 19.
    if (item.IsAsap()) {
      m_evCounter.Reset();
      send(kCmdRequestCounter);
      WaitUntilTime(m_clock.UnixTime() + 15, &m_evCounter, true, false);
    }
    // 20.
    if (!item.IsAsap() && !WaitUntilTime(S - 119, &m_evCancel, false, false)) return;
    // 21.
    m_evExecute.Reset();
    // 22.
    if (item.IsAsap()) {
      S = m_clock.UnixTime() + m_scheduler.GetKorvaTime() + m_scheduler.GetAsapTime();
      std::tm tm{};
      localtime_r(&S, &tm);
      item.SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
      DocGuard g(m_cs);
      m_reconfigItem.SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
    // 23.
    SendActivate(item, false, true, true, false);
    // 24.
    SetReconfigState(2);
    // 25.
    if (!m_bUni && !WaitForExecute(item, cancelled)) {
      if (m_bExecuteReceived || cancelled) breakOff = true;
      return;
    }
    // 26.
    {
      DocGuard g(m_cs);
      // the ensemble provider has answered the request: what was stored for it stays
      m_bTrackStores = false;
      m_unansweredMcis.clear();
      m_unansweredFigFiles.clear();
      int h = 0, m = 0, s = 0;
      m_scheduler.GetExecutionItem().GetTime(h, m, s);
      E = TimeOfDayNear(h, m, s, S);
      CScheduler::Position next = m_scheduler.GetNextItem();
      if (next) {
        m_scheduler.GetItemAt(next).SetTime(h, m, s);
        m_scheduler.SetItemStates(next, kStateScheduled);
      }
    }
    item.SetState(kStateScheduled);
    PostToMainWindow(kCmdUpdateAll);
    // 27. - 29. (the wait for E - KorvaTime, state 3, the device switch)
    if (!SwitchDeviceAt((static_cast<int64_t>(E) - m_scheduler.GetKorvaTime()) * 1000000)) {
      breakOff = true;
      return;
    }
    {
      platform::DeadlineTiming timing;
      // 30.
      send(kCmdRequestCounter);
      // 31.
      platform::Event never{platform::Event::Kind::Manual};
      if (!WaitUntilTime(E, &never, false, true)) {
        if (m_bRunning) {
          SetReconfigState(1);
          breakOff = true;
        }
        return;
      }
    }
    // 32.
    if (IsSystemCheckRunning() || !m_scheduler.GetNextItem()) return;
    // 33.
    markUsed(item, true);
    // 34.
    send(kCmdShowNewCurrentConfig);
    // 35. the FIG files that had no room before the switch; what finds none even now
    // (the multiplexer's store cannot hold all that the configuration broadcasts) is held
    // back: neither stored nor activated, and no longer part of CURRENT's broadcast
    if (!overflow.GetFigFiles().empty()) {
      CSchedulerData withoutRoom = overflow;
      withoutRoom.GetFigFiles().clear();
      StoreForActivation(overflow, false, true, false, local, withoutRoom);
      if (!withoutRoom.GetFigFiles().empty()) HoldBackFigFiles(withoutRoom);
      SendActivate(overflow, false, true, false, false);
      PostToMainWindow(kCmdRefreshCurrentConfig);
    }
    // 36.
    {
      DocGuard g(m_cs);
      CScheduler::Position next = m_scheduler.GetNextItem();
      if (next) {
        m_scheduler.GetItemAt(next).SetState(kStateRunning);
        m_scheduler.GetItemAt(next).SetTriggered(false);
      }
    }
    PostToMainWindow(kCmdUpdateAll);
    // 37.
    m_scheduler.SelectNextItem(true, kStatePending);
    // 38.
    SetReconfigState(0);
    // 39.
    {
      DocGuard g(m_cs);
      if (!m_strIdPrefix.empty()) {
        std::vector<std::string> mciNames, figNames;
        m_mciMap.GetNamesWithPrefix(m_strIdPrefix, mciNames);
        m_ffMap.GetNamesWithPrefix(m_strIdPrefix, figNames);
        SendDeleteStored(mciNames.empty() ? std::string() : mciNames.front(), figNames, currentProfile);
      }
      // 40.
      m_idMap.RemoveUnused(m_mciMap, m_ffMap);
      // 41.
      m_bRekeyed = false;
    }
    m_evExecute.Reset();
    PostToMainWindow(kCmdUpdateAll);
    PostToMainWindow(kCmdRequestCounter);
    // 42.
    if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_GET_STREAM_CONFIG, nullptr);
    // 43.
    if (m_bCommandHandlerConnected) PostToMainWindow(kCmdDeleteUnusedStuff);
    // 44.
    m_bExecuteReceived = 0;
    PostToMainWindow(kCmdReconfigurationEnded);
    loaded = true;
    S = -1;  // the mark of success
  }();
  if (S == -1) return true;

  // ---- the end handling after giving up or breaking off
  // 1.
  m_evExecute.Reset();
  // 2.
  if (!m_bRunning) {
    DocGuard g(m_cs);
    m_bTrackStores = false;
    m_idMap.RemoveUnused(m_mciMap, m_ffMap);
    m_idMap.RebuildFromMaps(m_mciMap, m_ffMap);
    return false;
  }
  // 3.
  const bool linkUp = m_bCommandHandlerConnected;
  const uint8_t stateAtEnd = m_nReconfigState;
  bool storedSome = false;
  {
    DocGuard g(m_cs);
    m_bTrackStores = false;
    storedSome = !m_unansweredMcis.empty() || !m_unansweredFigFiles.empty();
    if (!linkUp) {
      // the ensemble provider was lost before it answered: the maps keep only what it has
      // confirmed, and the list shows that the request failed
      std::string removed;
      for (const std::string& n : m_unansweredMcis)
        if (m_mciMap.Remove(n)) removed += (removed.empty() ? "MCI " : ", MCI ") + n;
      for (const std::string& n : m_unansweredFigFiles)
        if (m_ffMap.Remove(n)) removed += (removed.empty() ? "FIG file " : ", FIG file ") + n;
      if (!removed.empty())
        logMci(Format("The maps no longer name %s: the Ensemble Provider did not answer their request\n",
                      removed.c_str()));
    }
    m_unansweredMcis.clear();
    m_unansweredFigFiles.clear();
  }
  if (!linkUp) {
    if (loaded && (stateAtEnd >= 1 || storedSome)) {
      {
        DocGuard g(m_cs);
        CScheduler::Position next = m_scheduler.GetNextItem();
        if (next) m_scheduler.GetItemAt(next).SetState(kStateNoAckFromEP);
        m_strReconfigOutcome = platform::FormatString(kMsgReconfigLinkLost, {name});
      }
      const std::string text = platform::FormatString(kMsgReconfigLinkLost, {name});
      platform::LogLine(platform::LogLevel::Warning, text);
      logMci(text + "\n");
      PostToMainWindow(kCmdUpdateAll);
    }
    if (!breakOff) {
      if (m_nReconfigState != 1 && m_nReconfigState != 3) send(kCmdClearNextConfig);
    } else {
      SetReconfigState(1);
    }
  }
  int newState = configMissing ? kStateConfigMissing : kStatePending;
  if (breakOff) {
    // 4.
    markUsed(item, false);
    const uint8_t remembered = m_nReconfigState;
    SetReconfigState(4);
    if (remembered == 1) {
      newState = kStateCancelledBySP;
      SetReconfigState(0);
    } else if (remembered == 2) {
      m_bAckReceived = 0;
      m_evAck.Reset();
      RequestCancel();
      newState = kStateCancelledBySP;
      if (!m_bUni) {
        {
          DocGuard g(m_cs);
          CScheduler::Position next = m_scheduler.GetNextItem();
          if (next) m_scheduler.GetItemAt(next).SetState(kStateCancelRequested);
        }
        PostToMainWindow(kCmdUpdateAll);
        const bool executed = E != 0;
        if (WaitUntilTime(executed ? E : S, &m_evAck, true, false)) {
          newState = kStateCancelledBySP;
          if (m_bCancelByFerrow && m_context.ferrow) m_context.ferrow->Send("RCONFIG ACK;");
        } else {
          newState = kStateNoAckFromEP;
          if (m_bCancelByFerrow && m_context.ferrow) m_context.ferrow->Send("RCONFIG ERR LATE;");
        }
      }
      SetReconfigState(0);
    }
    // a break-off in the device switch (or any other state) gives the item back as
    // pending
    if (!m_bRunning) {
      // the program went down meanwhile: as giving up
      DocGuard g(m_cs);
      m_idMap.RemoveUnused(m_mciMap, m_ffMap);
      m_idMap.RebuildFromMaps(m_mciMap, m_ffMap);
      return false;
    }
  }
  // 6.
  if (linkUp && m_bCommandHandlerConnected && m_nStopRequest == 0) {
    send(kCmdClearNextConfig);
    if (m_bRunning && m_scheduler.IsRunning()) {
      m_scheduler.SelectNextItem(false, newState);
      PostToMainWindow(kCmdUpdateAll);
    }
    if (m_bRekeyed) {
      CfgIdEntry current;
      {
        DocGuard g(m_cs);
        if (m_strIdPrefix.empty()) {
          const CfgIdEntry* entry = m_idMap.AddEntry(m_cfgCurrent.GetName(), m_cfgCurrent.GetProfileName(),
                                                     m_cfgCurrent.GetId(), m_cfgCurrent.GetProfileId(), false);
          (void)entry;
          m_strIdPrefix = Format("%02x%1x", m_cfgCurrent.GetId() & 0xFF, m_cfgCurrent.GetProfileId() & 0xF);
        }
        current.Id = m_cfgCurrent.GetId();
        current.ProfileId = m_cfgCurrent.GetProfileId();
        m_bRefreshMciMap = true;
        m_bRefreshFfMap = true;
      }
      m_eventFlags.SetFlag(1, false);
      RequestConfigInfo("");
      m_eventFlags.WaitForFlag(1, 60000);
      m_eventFlags.SetFlag(2, false);
      RequestFigFileInfo("");
      m_eventFlags.WaitForFlag(2, 60000);
      {
        DocGuard g(m_cs);
        if (CfgIdEntry* entry = m_idMap.FindEntryByIds(current.Id, current.ProfileId)) {
          entry->Id = m_savedIdEntry.Id;
          entry->ProfileId = m_savedIdEntry.ProfileId;
          entry->Name = m_savedIdEntry.Name;
        }
        m_bRekeyed = false;
      }
      PostToMainWindow(kCmdUpdateAll);
    }
  }
  // 7.
  SetReconfigState(0);
  // 8.
  {
    DocGuard g(m_cs);
    m_idMap.RemoveUnused(m_mciMap, m_ffMap);
    m_idMap.RebuildFromMaps(m_mciMap, m_ffMap);
  }
  // 9.
  PostToMainWindow(kCmdRequestCounter);
  m_bExecuteReceived = 0;
  PostToMainWindow(kCmdReconfigurationEnded);
  return false;
}

}  // namespace vyd::mainprogram
