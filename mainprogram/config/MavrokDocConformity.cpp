// The system conformity check (the main program's picture of what the multiplexer holds
// against the multiplexer's own answers), the profile's memory limits, the FIC capacity
// of CURRENT and the conversion of configurations to another profile through the command
// handler. Everything runs on the user-interface thread; the waits pump its messages.
#include <algorithm>
#include <ctime>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "mainprogram/config/ProgramContext.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"

namespace vyd::mainprogram {

using docinternal::DocGuard;

namespace {

// Stays true from the start of a check to either of its exits. A second command can arrive on the
// same thread while a wait pumps messages; it finds the flag set and gets false at once, so two
// checks never mix their requests and event flags.
std::atomic<bool> g_checkRunning{false};

// These names do not identify a stored configuration, so there is nothing to reconfigure to. Case
// does not matter.
bool IsPlaceholderName(const std::string& name) {
  return name.empty() || EqualsNoCase(name, "CURRENT") || EqualsNoCase(name, kEndOfBroadcastName);
}

// The names of a map's entries.
template <class Map>
std::vector<std::string> Names(const Map& map) {
  std::vector<std::string> names;
  for (const auto& e : map.GetEntries()) names.push_back(e.Name);
  return names;
}

// Compares names only, not contents or order. With equal sizes one missing name is enough: before
// {A, B} against a map {A, C} has two entries on both sides, but B is not contained, so the result
// is true.
template <class Map>
bool DiffersFrom(const Map& map, const std::vector<std::string>& before) {
  if (map.GetEntries().size() != before.size()) return true;
  for (const std::string& n : before)
    if (!map.Contains(n)) return true;
  return false;
}

}  // namespace

void CMavrokDoc::MapConformityCommands() {
  MapCommand(kCmdCheckState, [this] {
    // Each of the two commands has its own guard against being started again while it runs;
    // g_checkRunning is what keeps one of them out while the other one's check is still waiting.
    static std::atomic<bool> guard{false};
    if (guard.exchange(true)) return;
    try {
      CheckSystemConformity(true, nullptr, false);
      if (!m_bProfileAccepted) Dialogs().ScheduleReconnect(10000);
    } catch (...) {
      // the command ends quietly, without the timer
    }
    guard = false;
  });
  MapCommand(kCmdCheckStateAndReconfigure, [this] {
    static std::atomic<bool> guard{false};
    if (guard.exchange(true)) return;
    // The last argument forces a reconfiguration: CURRENT is sent again even if names and stored
    // lists agree.
    CheckSystemConformity(true, nullptr, true);
    if (!m_bProfileAccepted) Dialogs().ScheduleReconnect(10000);
    guard = false;
  });
}

// True means that the profile object was obtained. A missing limits interface or a getter that
// fails does not change the result; the capacity concerned then stays as it was.
bool CMavrokDoc::InitProfileLimits() {
  if (!m_pKestrin) return false;
  std::shared_ptr<IUnknown> object;
  if (platform::FAILED(m_pKestrin->Get_Profile("CURRENT", IID_IProviderStreamLimits, &object)) || !object)
    return false;
  std::shared_ptr<IMemoryLimits> memory;
  if (platform::SUCCEEDED(component::Query(object, &memory)) && memory) {
    uint16_t mcis = 0, figs = 0;
    DocGuard g(m_cs);
    if (platform::SUCCEEDED(memory->get_MaxMCIs(&mcis))) m_mciMap.SetCapacity(mcis);
    if (platform::SUCCEEDED(memory->get_MaxFIGFiles(&figs))) m_ffMap.SetCapacity(figs);
  }
  return true;
}

// Returns whether the running static FIG files fit. If they do not and deactivate is set, enough
// of them are switched off, yet the result is still false because it describes the state that was
// found. The names are collected under the lock and sent after it is released.
bool CMavrokDoc::CheckFicCapacity(bool deactivate) {
  std::vector<std::string> list;
  {
    DocGuard g(m_cs);
    // The static FIG files on air: the conditional ones come and go by their conditions,
    // and switching static ones off for them would leave those off when they end.
    const int64_t capacity = m_cfgCurrent.GetFicCapacity();
    int64_t sum = 0;
    for (const CFIGFileData& f : m_cfgCurrent.GetFigFileList())
      if (f.RunsNow() && f.GetType() == kFigFileStatic) sum += f.GetFigBps();
    const bool fits = sum <= capacity;
    if (fits || !deactivate) return fits;
    const int64_t excess = sum - capacity;
    int64_t freed = 0;
    const CFIGFileData* own = nullptr;
    // Takes files in list order until the excess is covered. With capacity 1000 and files of 400
    // (named like CURRENT), 500 and 300, the sum is 1200 and the excess 200: the first is put
    // aside, the second frees 500, and the loop ends with one name in the list.
    for (const CFIGFileData& f : m_cfgCurrent.GetFigFileList()) {
      if (!f.RunsNow() || f.GetType() != kFigFileStatic) continue;
      // The file that bears the configuration's own name is held back and given up last, when all
      // the others together do not free enough.
      if (!EqualsNoCase(Trim(f.GetName()), Trim(m_cfgCurrent.GetName()))) {
        list.push_back(f.GetName());
        freed += f.GetFigBps();
      } else {
        own = &f;
      }
      if (freed >= excess) break;
    }
    if (freed < excess && own && own->RunsNow()) list.push_back(own->GetName());
  }
  SendDeactivateFigFiles(list);
  return false;
}

// Sends the configuration under the new profile name and reads the answer from m_cfgConversion.
// There are three outcomes: no answer gives false and restores the argument; an answer marked as
// failed gives false and leaves the converted content with an empty profile name; otherwise the
// argument holds the converted configuration and the result is true. A caller that needs the old
// content after a failure must pass a copy.
bool CMavrokDoc::ConvertConfiguration(CConfiguration& configuration, const std::string& newProfile) {
  m_bConversionRunning = true;
  m_bConversionFailed = false;
  const CConfiguration original = configuration;
  configuration.SetProfileName(newProfile);
  {
    DocGuard g(m_cs);
    m_cfgConversion = configuration;
    m_bConversionTarget = true;
  }
  // Cleared before the command goes out: a flag left over from an earlier answer would end the
  // wait at once, and clearing it after the send could lose a quick answer.
  m_eventFlags.SetFlag(6, false);
  SendConfigCommand(kCmdAutoModify, 3, configuration);
  m_bAbortWait = 0;
  // The flag is looked at first because the answer may already have come in while the command was
  // being sent.
  const bool answered = m_eventFlags.IsFlagSet(6) || WaitForCommandHandlerEvent(&m_bAbortWait, 6, 60);
  m_bConversionRunning = false;
  if (!answered) {
    // no answer: the configuration stays as it was, content and profile
    DocGuard g(m_cs);
    m_bConversionTarget = false;
    configuration = original;
    return false;
  }
  CConfiguration converted;
  {
    DocGuard g(m_cs);
    m_bConversionTarget = false;
    converted = m_cfgConversion;
  }
  // the activation state of each FIG file: its selection and its condition's switch
  for (const CFIGFileData& f : original.GetFigFileList())
    if (CFIGFileData* c = converted.FindFigFile(f.GetName())) {
      // Files are matched by name. One that the answer no longer contains is skipped, and one that
      // only the answer contains keeps the state it came with.
      c->SetSelected(f.SelectedFlag());
      c->SetCondFlag(f.SwitchedOnFlag());
    }
  configuration = converted;
  if (m_bConversionFailed) configuration.SetProfileName("");
  return !m_bConversionFailed;
}

// Compares the names of the stored configurations and FIG files, then has the profile confirmed,
// then fetches the CURRENT of the multiplexer; from this it decides whether the local
// configuration must be sent again and hands it to the scheduler code as an item a short time
// ahead. The result is true only if the needed answers came and the profile is accepted; it does
// not tell whether a reconfiguration was started. previousProfile counts only when the profile is
// not requested here.
bool CMavrokDoc::CheckSystemConformity(bool requestProfile, const std::string* previousProfile,
                                       bool forceReconfiguration) {
  if (g_checkRunning.exchange(true)) return false;
  auto log = [&](const char* category, const std::string& text) {
    m_log.Write(category, kSourceMK, text);
    m_log.Flush();
  };
  log("INF", "Check system conformity");
  bool ok = true, reconfigure = false, fromCurrentFile = true;
  std::string oldProfile, received, zudeCurrent;
  CConfiguration toReconfigure;
  {
    DocGuard g(m_cs);
    oldProfile = m_cfgCurrent.GetProfileName();
  }
  // Taken at the start because step 10 clears the member. Without a local file there is no picture
  // of its own to compare with, so neither a difference nor a changed profile leads to a
  // reconfiguration.
  const bool fileWasRead = !m_bCurrentFileMissing;
  m_bSystemCheckRunning = true;
  // The exchange sits in a lambda so that a missing answer can leave it with a plain return while
  // step 8 and the steps after it still run.
  [&] {
    // 3. stored MCIs
    Dialogs().SetSplashText("Requesting stored configs from ZUDE", 70);
    std::vector<std::string> before;
    {
      DocGuard g(m_cs);
      // The names are saved under the same lock that asks for the refresh; once the answer has
      // refilled the map, the old picture would be gone.
      before = Names(m_mciMap);
      m_bRefreshMciMap = true;
    }
    m_eventFlags.SetFlag(1, false);
    m_bAbortWait = 0;
    RequestConfigInfo("");
    if (!WaitForCommandHandlerEvent(&m_bAbortWait, 1, 140)) {
      ok = false;
      return;
    }
    bool differs;
    {
      DocGuard g(m_cs);
      differs = DiffersFrom(m_mciMap, before);
    }
    // 5. stored FIG files
    Dialogs().SetSplashText("Requesting stored FIG Files from ZUDE", 75);
    {
      DocGuard g(m_cs);
      before = Names(m_ffMap);
      m_bRefreshFfMap = true;
    }
    m_eventFlags.SetFlag(2, false);
    m_bAbortWait = 0;
    RequestFigFileInfo("");
    if (WaitForCommandHandlerEvent(&m_bAbortWait, 2, 140)) {
      DocGuard g(m_cs);
      differs = differs || DiffersFrom(m_ffMap, before);
    } else {
      // Unlike a missing configuration list, this does not leave at once: the STI error
      // information is still requested before the exchange ends.
      ok = false;
    }
    // 6.
    if (differs && fileWasRead) {
      // Provisional: the handling of CURRENT and of a changed profile below may still withdraw it.
      reconfigure = true;
      log("MCI", "MCI and/or FIG File database from the ZUDE is different to the one of the Mavrok");
    }
    RequestStiErrorInfo();
    if (!ok) return;
    // 7.
    {
      DocGuard g(m_cs);
      // Read again right before the profile request, as messages handled during the waits may have
      // changed CURRENT. Step 9 compares this name with the one CURRENT has by then.
      oldProfile = m_cfgCurrent.GetProfileName();
    }
    bool goOn;
    if (requestProfile) {
      // Reset before the request, so the wait's own result need not be checked: without an answer
      // the member is still false and the exchange ends.
      m_bProfileAccepted = false;
      m_eventFlags.SetFlag(5, false);
      RequestSpProfile();
      WaitForCommandHandlerEvent(&m_bAbortWait, 5, 140);
      goOn = m_bProfileAccepted;
    } else {
      goOn = m_bProfileAccepted;
      if (previousProfile) oldProfile = *previousProfile;
    }
    if (!goOn) {
      ok = false;
      return;
    }
    Dialogs().SetSplashText("Requesting CURRENT config from ZUDE", 80);
    // This request asks for one configuration, not for the stored list, so the refresh is switched
    // off although the same event flag 1 reports the answer.
    m_bRefreshMciMap = false;
    m_eventFlags.SetFlag(1, false);
    RequestConfigInfo("CURRENT");
    if (!WaitForCommandHandlerEvent(&m_bAbortWait, 1, 140)) {
      ok = false;
      return;
    }
    std::string R;
    uint16_t id, profileId;
    {
      DocGuard g(m_cs);
      R = std::string(Trim(m_cfgRequested.GetName()));
      id = m_cfgRequested.GetId();
      profileId = m_cfgRequested.GetProfileId();
    }
    // The two placeholder names carry no id prefix and are taken as they are; from other names it
    // is stripped to compare them with local names. zudeCurrent keeps the full form because
    // DeleteUnusedStuff compares it with the stored id names.
    received = (EqualsNoCase(R, "CURRENT") || EqualsNoCase(R, kEndOfBroadcastName)) ? R : CfgIdMng::StripIdPrefix(R);
    zudeCurrent = R;
    if (fileWasRead) {
      CConfiguration current;
      {
        DocGuard g(m_cs);
        current = m_cfgCurrent;
      }
      // A CURRENT that came from the schedule counts as a mismatch even if the names are equal.
      if (!EqualsNoCase(received, current.GetName()) || current.IsFromSchedule()) {
        log("MCI", current.IsFromSchedule()
                       ? Format("The CURRENT config (%s) need to be reconfigured (%s).", received.c_str(),
                                current.GetName().c_str())
                       : Format("The name of the CURRENT config (%s) is not the old one (%s).", received.c_str(),
                                current.GetName().c_str()));
        // Without a real name, streams or text reference the local CURRENT cannot be sent again.
        // The configuration that the multiplexer names is then looked up in the local storage; a
        // complete local CURRENT is used directly.
        if (EqualsNoCase(current.GetName(), "CURRENT") || current.GetStreamList().empty() ||
            current.GetMCIData().GetTextRef().empty()) {
          std::string name, profile;
          bool known;
          {
            DocGuard g(m_cs);
            known = m_idMap.CheckIdName(R, name, profile);
          }
          if (!known) {
            // If the id map does not know the name, it is tried as received, in the folder of
            // CURRENT's profile.
            name = R;
            profile = current.GetProfileName();
          }
          CConfiguration found;
          // Both strings become parts of a path. If one is refused, or the file cannot be read,
          // found has no content and the check of streams and text below decides.
          if (IsValidProfileName(profile) && IsValidFileNamePart(name))
            OpenConfigFile(ProgramFolder() + profile + "/" + name + ".MKC", 10, &found, true, false, nullptr);
          else
            LogRefusedName("stored configuration", R);
          {
            DocGuard g(m_cs);
            const std::string keep = m_cfgCurrent.GetProfileName();
            m_cfgCurrent = found;
            m_cfgCurrent.SetProfileName(keep);
            m_cfgCurrent.LoadProfileLimits(m_pKestrin);
            // Assigned, not combined: if the stored lists differed and the file was not found, the
            // true from step 6 becomes false here.
            reconfigure = !m_cfgCurrent.GetStreamList().empty() && !m_cfgCurrent.GetMCIData().GetTextRef().empty();
          }
          if (!reconfigure)
            log("MCI", "Current config of the ZUDE was not found on local storage! Correct synchronization not possible");
        } else {
          reconfigure = true;
          toReconfigure = current;
        }
      }
      DocGuard g(m_cs);
      // CURRENT takes over the multiplexer's ids, whichever branch was taken above.
      // DeleteUnusedStuff builds the names of the FIG files to keep from them.
      m_cfgCurrent.SetId(id);
      m_cfgCurrent.SetProfileId(profileId);
    }
  }();
  // 8.
  m_bSystemCheckRunning = false;
  // Without connection or profile nothing can be sent. This exit skips step 10, so
  // m_bCurrentFileMissing keeps its value for the next check.
  if (!m_bCommandHandlerConnected || !m_bProfileAccepted) {
    g_checkRunning = false;
    return false;
  }
  // 9.
  if (fileWasRead) {
    CConfiguration current;
    {
      DocGuard g(m_cs);
      current = m_cfgCurrent;
    }
    if (!EqualsNoCase(oldProfile, current.GetProfileName())) {
      log("MCI", Format("Profile has changed from %s to %s!", oldProfile.c_str(), current.GetProfileName().c_str()));
      bool converted = false;
      if (!current.GetStreamList().empty() && !current.GetMCIData().GetTextRef().empty()) {
        // A copy, because a failed conversion may blank the profile name of its argument, and
        // current is still needed below.
        CConfiguration copy = current;
        if (ConvertConfiguration(copy, current.GetProfileName())) {
          Dialogs().SetSplashText("Converting the local config into the current profile.", 90);
          if (SaveConfigFile(copy.GetName() + ".MKC", false, copy, false, true)) {
            fromCurrentFile = false;
            reconfigure = true;
            toReconfigure = copy;
            converted = true;
          }
        }
      }
      if (!converted) {
        log("MCI", Format("The config %s can not be converted into current profile (%s)!", current.GetName().c_str(),
                          current.GetProfileName().c_str()));
        // A configuration of the old profile must not go out under the new one, so even a
        // difference in the stored lists no longer counts.
        reconfigure = false;
      }
    }
    // Forcing applies when no candidate has been chosen so far; one found above, such as a
    // converted copy, has priority.
    if (forceReconfiguration && IsPlaceholderName(toReconfigure.GetName())) {
      reconfigure = true;
      toReconfigure = current;
    }
    if (reconfigure) {
      // The multiplexer's own CURRENT is passed as the name to keep. If none was received, a null
      // pointer says that there is no such name.
      DeleteUnusedStuff(false, zudeCurrent.empty() ? nullptr : &zudeCurrent);
      // Reached with an empty name when, for example, just the stored lists differed and nothing
      // was forced: the clean-up has then been done and no item is created.
      if (IsPlaceholderName(toReconfigure.GetName())) {
        log("MCI", "No configuration available to reconfigure!");
      } else {
        Dialogs().SetSplashText("Reconfigure the local configuration.", 90);
        CSchedulerData item;
        item.SetConfigName(toReconfigure.GetName());
        item.SetItemName(toReconfigure.GetName());
        item.SetProfileName(toReconfigure.GetProfileName());
        item.SetEndOfBroadcast(false);
        item.SetCurrentFolder(fromCurrentFile);
        // every FIG file of the broadcast is stored again; what runs now goes with the
        // configuration and is activated (a conditional one switched on included), a
        // conditional one that its condition keeps off is stored and stays off
        for (const CFIGFileData& f : toReconfigure.GetFigFileList()) {
          if (!f.BelongsToBroadcast()) continue;
          CFIGFileData name;
          name.SetName(f.GetName());
          name.SetType(f.RunsNow() ? static_cast<uint8_t>(kFigFileStatic) : f.GetType());
          item.GetFigFiles().push_back(name);
        }
        // With the default the start lies 100 + 6 = 106 seconds ahead: at 12:00:00 it becomes
        // 12:01:46. Adding to the Unix time also carries the date past midnight.
        const std::time_t at = m_clock.UnixTime() + m_profile.GetProfileInt("Scheduler", "MinMciTime", 100) + 6;
        std::tm tm{};
        localtime_r(&at, &tm);
        item.SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
        item.SetDate(tm.tm_mon + 1, tm.tm_mday);
        item.SetAsap(true);
        {
          DocGuard g(m_cs);
          // The new profile travels in the item; CURRENT itself goes back to the profile it had
          // before the check.
          m_cfgCurrent.SetProfileName(oldProfile);
        }
        TryReconfigurationAt(item);
        m_bStartupReconfiguration = true;
        if (m_nViewTab == kConfigCurrent) OnViewNextConfig();
      }
    }
  }
  // 10.
  Dialogs().SetSplashText("Finishing check of curent state.", 98);
  m_bCurrentFileMissing = false;
  // 11.
  if (!ok) PostToMainWindow(kCmdRequestCounter);
  g_checkRunning = false;
  return ok;
}

// Loads each file from the old profile's folder, converts it and saves it under the same file name
// in the new one. A failure is counted and the next name follows; the result is true if none
// failed, also for an empty list. quiet suppresses the message boxes, not the log.
bool CMavrokDoc::ConvertConfigurations(const std::string& oldProfile, const std::string& newProfile,
                                       const std::vector<std::string>& names, bool quiet) {
  bool result = true;
  int failed = 0;
  auto log = [&](const std::string& text) {
    m_log.Write("INF", kSourceMK, text);
    m_log.Flush();
  };
  auto fail = [&](const std::string& text) {
    result = false;
    ++failed;
    if (!quiet) platform::AfxMessageBox(text, platform::MB_OK);
    log(text);
  };
  log(Format("Start configuration conversion from profile %s to %s", oldProfile.c_str(), newProfile.c_str()));
  for (const std::string& name : names) {
    // The search starts at index 1, so a name needs at least one character before the extension.
    // "News.mkc" is found at 4 and keeps its spelling, with "News" as the plain name; "News"
    // becomes "News.MKC".
    const bool hasExtension = name.size() > 1 && ToUpperAscii(name).find(".MKC", 1) != std::string::npos;
    const std::string file = hasExtension ? name : name + ".MKC";
    const std::string plain = hasExtension ? name.substr(0, ToUpperAscii(name).find(".MKC", 1)) : name;
    if (!IsValidProfileName(oldProfile) || !IsValidProfileName(newProfile) || !IsValidFileNamePart(plain)) {
      LogRefusedName("configuration to convert", name);
      fail(Format("Error while loading configuration \"%s\"", name.c_str()));
      continue;
    }
    const std::string loadPath = ProgramFolder() + oldProfile + "/" + file;
    CConfiguration configuration;
    if (!OpenConfigFile(loadPath, 10, &configuration, true, false, nullptr)) {
      fail(Format("Error while loading configuration \"%s\"", loadPath.c_str()));
      continue;
    }
    if (!ConvertConfiguration(configuration, newProfile)) {
      fail(Format("Configuration \"%s\" can't be converted", loadPath.c_str()));
      continue;
    }
    const std::string savePath = ProgramFolder() + newProfile + "/" + file;
    if (SaveConfigFile(savePath, false, configuration, false, true))
      log(Format("Configuration %s converted successfully", name.c_str()));
    else
      fail(Format("Error while saving configuration \"%s\"", savePath.c_str()));
  }
  const std::string end = Format("Configuration conversion finished. %d failed", failed);
  if (!quiet) platform::AfxMessageBox(end, platform::MB_OK);
  log(end);
  return result;
}

// Mind the sense of the result: true means that something failed or that there was nothing to
// convert, false that all went well. Profiles equal to that of CURRENT are skipped; if there are
// no others, the result is false and the list is not saved.
bool CMavrokDoc::ConvertSchedulerList(bool quiet) {
  std::vector<std::string> profiles;
  std::string currentProfile;
  {
    DocGuard g(m_cs);
    currentProfile = m_cfgCurrent.GetProfileName();
  }
  if (!m_scheduler.CollectProfileNames(profiles) || profiles.empty()) {
    if (!quiet) platform::AfxMessageBox("No configurations to convert (missing Profile)!", platform::MB_OK);
    return true;
  }
  bool failed = false;
  std::vector<std::string> converted;
  for (const std::string& p : profiles) {
    if (EqualsNoCase(p, currentProfile)) continue;
    std::vector<std::string> names;
    m_scheduler.CollectConfigNamesOfProfile(p, names);
    if (names.empty()) {
      failed = true;
      if (!quiet) platform::AfxMessageBox("No configurations to convert!", platform::MB_OK);
      continue;
    }
    // One failed configuration keeps its whole profile out of the list, so the items of that
    // profile go on pointing to the old files, which are still there.
    if (ConvertConfigurations(p, currentProfile, names, false))
      converted.push_back(p);
    else
      failed = true;
  }
  // only the items of the converted profiles move to the CURRENT profile; the others stay
  if (!converted.empty()) {
    {
      DocGuard g(m_cs);
      // GetNextItemAt hands out the item by reference and moves pos on, so the profile name is
      // changed in place.
      for (CScheduler::Position pos = m_scheduler.GetFirstItemPosition(); pos;) {
        CSchedulerData& item = m_scheduler.GetNextItemAt(pos);
        for (const std::string& p : converted)
          if (EqualsNoCase(TrimRight(item.GetProfileName()), TrimRight(p))) item.SetProfileName(currentProfile);
      }
    }
    m_scheduler.Save(m_scheduler.GetFileName());
  }
  return failed;
}

}  // namespace vyd::mainprogram

namespace vyd::mainprogram {

// Works out under the lock what is no longer needed and sends the deletions afterwards. CURRENT,
// NEXT if stored, and keepName are spared, unless deleteAll is set, which overrides all three.
// keepName protects a configuration but not its FIG files.
void CMavrokDoc::DeleteUnusedStuff(bool deleteAll, const std::string* keepName) {
  if (!m_bCommandHandlerConnected) return;
  std::vector<std::string> mcis, figs;
  std::string profile;
  {
    DocGuard g(m_cs);
    const std::string current = m_cfgCurrent.GetIdName();
    const std::string keep = keepName ? *keepName : std::string();
    // NEXT, once a reconfiguration has stored it under its ids, is needed as well: it goes
    // on air at the switch (a check that runs meanwhile must not take it away)
    const bool nextStored = !m_cfgNext.GetName().empty() && m_cfgNext.GetId() != kNoId &&
                            m_cfgNext.GetProfileId() != kNoId;
    const std::string next = nextStored ? m_cfgNext.GetIdName() : std::string();
    for (const auto& e : m_mciMap.GetEntries())
      if (deleteAll || (!EqualsNoCase(e.Name, current) && !EqualsNoCase(e.Name, keep) &&
                        (next.empty() || !EqualsNoCase(e.Name, next))))
        mcis.push_back(e.Name);
    // The stored names in use, built from configuration id, file name and profile id. Where no
    // such name can be built, nothing is added.
    std::vector<std::string> used;
    // (a CURRENT that the multiplexer does not hold under ids of its own, as after a check
    // that found its CURRENT empty, has no stored FIG files to keep)
    for (const CFIGFileData& f : m_cfgCurrent.GetFigFileList())
      if (f.BelongsToBroadcast())
        if (auto n = CfgIdMng::BuildIdName(m_cfgCurrent.GetId(), f.GetName(), m_cfgCurrent.GetProfileId()))
          used.push_back(*n);
    if (nextStored)
      for (const CFIGFileData& f : m_cfgNext.GetFigFileList())
        if (f.BelongsToBroadcast())
          if (auto n = CfgIdMng::BuildIdName(m_cfgNext.GetId(), f.GetName(), m_cfgNext.GetProfileId()))
            used.push_back(*n);
    for (const auto& e : m_ffMap.GetEntries()) {
      const bool inUse = std::any_of(used.begin(), used.end(), [&](const std::string& u) { return EqualsNoCase(u, e.Name); });
      if (deleteAll || !inUse) figs.push_back(e.Name);
    }
    profile = m_cfgCurrent.GetProfileName();
  }
  // The FIG files go together in one call with an empty configuration name; each configuration
  // then gets a call of its own with an empty file list.
  SendDeleteStored(std::string(), figs, profile);
  for (const std::string& m : mcis) SendDeleteStored(m, {}, profile);
}

}  // namespace vyd::mainprogram
