// The document's requests to the control-file core: one command envelope per request on
// the command-handler link, held under the link's lock from the first record to the flush.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MessageService.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {

using LinkGuard = std::lock_guard<std::recursive_mutex>;

// The index is the mode argument of SendConfigCommand. Entry 0 only fills the place below the
// first mode, since PaddedModeWord looks up modes 1 to 4.
constexpr const char* kModeWords[] = {"", "STREAM", "CONFIGNAME", "SPP", "DELSTREAM"};

// Gives a word of fixed width: mode 3 becomes "SPP" and 13 blanks, and a mode outside 1 to 4
// becomes 16 blanks instead of reading past the table.
std::string PaddedModeWord(int mode) {
  std::string word = (mode >= 1 && mode <= 4) ? kModeWords[mode] : "";
  word.resize(16, ' ');
  return word;
}

// The MCI text as one record: a record never holds "\n\n", so the line end of its last
// line stays off.
std::string MciRecord(const CMCIData& mci) {
  // The loop takes off as many line ends as there are, in either form, so "A;\r\n\r\n" becomes
  // "A;". An empty text stays an empty record.
  std::string text = mci.Format(0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// Opens an envelope with the [COMMAND] section; the empty record closes that section. The caller
// must hold the link's lock already and keep it until QueueEnd, or the records of another thread's
// request could fall between these.
void CMavrokDoc::QueueCommandHeader(const std::string& name, int code) {
  CCommandData command;
  command.SetName(name);
  command.SetCode(code);
  m_cmdLink.Queue("[COMMAND]", false);
  m_cmdLink.Queue(command.Format(true), true);
  m_cmdLink.Queue("", false);
}

void CMavrokDoc::QueueSection(const std::string& header) { m_cmdLink.Queue(header, false); }

// Closes the envelope and flushes the link. Each request has to end here, because
// QueueCommandHeader and the section helpers only queue; a path that returns after the header
// without this call would leave a half envelope for the next request to continue.
void CMavrokDoc::QueueEnd() {
  m_cmdLink.Queue("[END]", false);
  m_cmdLink.Queue("", false);
  m_cmdLink.Flush(true);
}

// ---- configurations to the editor

void CMavrokDoc::SendConfigCommand(int kind, int mode, const CConfiguration& configuration) {
  // The lock is held to the end of the method, so all the sections below stay together. It is
  // recursive, so a caller that holds it already may call in.
  LinkGuard g(m_cmdLink.LockObject());
  // Both envelope forms below share this section. It is sent with its header even when the
  // configuration has no streams, which differs from SendShowConfig.
  auto streams = [&] {
    QueueSection("[STREAM]");
    for (const CStreamData& s : configuration.GetStreamList()) m_cmdLink.Queue(s.Format(0), false);
    m_cmdLink.Queue("", false);
  };
  auto spp = [&] {
    QueueSection("[SPP]");
    m_cmdLink.Queue(configuration.GetProfileName(), false);
    m_cmdLink.Queue("", false);
  };
  // Without an MCI text there is nothing to modify or check, so whatever kind was asked for, the
  // request becomes a DEFINE with only the profile and the streams. The exception is an automatic
  // modification, which sends nothing and sets flag 6 at once.
  if (configuration.GetMCIData().IsEmpty()) {
    if (kind == kCmdAutoModify) {
      m_eventFlags.SetFlag(6, true);  // nothing to modify
      return;
    }
    QueueCommandHeader(configuration.GetName(), kCmdDefine);
    spp();
    streams();
    QueueEnd();
    m_bShowMode = false;
    return;
  }
  // From here on an MCI text exists, so a request to define is sent as a modification of that
  // text. Callers can therefore pass kCmdDefine without looking at the MCI first, as OnEditMci
  // does.
  if (kind == kCmdDefine) kind = kCmdModify;
  // Set anew by each request that carries an MCI, so a later request with another mode takes back
  // the effect of an earlier mode 3.
  m_bRegenerateFig = mode == 3;
  QueueCommandHeader(configuration.GetName(), kind);
  spp();
  streams();
  QueueSection("[MCI]");
  m_cmdLink.Queue(MciRecord(configuration.GetMCIData()), false);
  m_cmdLink.Queue("", false);
  // Labels go along with each kind of request except an automatic modification, where mode 3 alone
  // brings them. The conversion that StoreForActivation asks for uses mode 2 and so carries no
  // labels.
  if (!configuration.GetLabelList().empty() && (kind != kCmdAutoModify || mode == 3)) {
    QueueSection("[LABEL]");
    for (const CLabelData& l : configuration.GetLabelList()) m_cmdLink.Queue(l.GetText(), false);
    m_cmdLink.Queue("", false);
  }
  // An automatic modification alone has this section; it tells the receiver by a word what the
  // modification is about. For mode 2 the record is "CONFIGNAME" followed by 6 blanks.
  if (kind == kCmdAutoModify) {
    QueueSection("[DATA]");
    m_cmdLink.Queue(PaddedModeWord(mode), true);
    m_cmdLink.Queue("", false);
  }
  m_cmdLink.Queue("", false);
  QueueEnd();
  m_bShowMode = false;
}

// Works on a copy taken under the document lock, so the lock is free again before the link's lock
// is taken. The copy is renamed after the view tab, and the name held in m_cfgShown stays as it
// was.
void CMavrokDoc::SendShownConfigCommand(int kind, int mode) {
  CConfiguration shown;
  {
    DocGuard g(m_cs);
    shown = m_cfgShown;
  }
  m_bConversionTarget = false;
  shown.SetName(GetConfigName(m_nViewTab));
  SendConfigCommand(kind, mode, shown);
}

void CMavrokDoc::SendShowConfig(const CConfiguration& configuration) {
  {
    LinkGuard g(m_cmdLink.LockObject());
    QueueCommandHeader(configuration.GetName().empty() ? "???" : configuration.GetName(), kCmdShow);
    QueueSection("[SPP]");
    m_cmdLink.Queue(configuration.GetProfileName(), false);
    m_cmdLink.Queue("", false);
    if (!configuration.GetStreamList().empty()) {
      QueueSection("[STREAM]");
      for (const CStreamData& s : configuration.GetStreamList()) m_cmdLink.Queue(s.Format(0), false);
      m_cmdLink.Queue("", false);
    }
    QueueSection("[MCI]");
    m_cmdLink.Queue(MciRecord(configuration.GetMCIData()), false);
    m_cmdLink.Queue("", false);
    if (!configuration.GetLabelList().empty()) {
      QueueSection("[LABEL]");
      for (const CLabelData& l : configuration.GetLabelList()) m_cmdLink.Queue(l.GetText(), false);
      m_cmdLink.Queue("", false);
    }
    QueueEnd();
  }
  m_bShowMode = true;
  m_bEditorWait = true;
}

void CMavrokDoc::OnEditMci() {
  // The shown configuration is stored first, and only then is its name read and checked below.
  StoreShownConfig(false);
  std::string name;
  {
    DocGuard g(m_cs);
    name = m_cfgShown.GetName();
  }
  if (name.empty()) {
    platform::AfxMessageBox(kMsgEnterConfigName, platform::MB_OK);
    return;
  }
  // Both refusals come before m_bEditorWait is set, so a refused request leaves no wait behind.
  if (m_bNeloBusy) {
    platform::AfxMessageBox(kMsgCloseNeloFirst, platform::MB_OK);
    return;
  }
  m_bEditorWait = true;
  // The CURRENT and NEXT tabs are only shown; the other tabs are sent for editing, as DEFINE or,
  // once they have an MCI text, as MODIFY.
  if (m_nViewTab == kConfigCurrent || m_nViewTab == kConfigNext) {
    // SendShowConfig gets m_cfgShown by reference, so the document lock must stay held while the
    // envelope is built. The link's lock is then taken inside it, in the same order as elsewhere
    // in these methods.
    DocGuard g(m_cs);
    SendShowConfig(m_cfgShown);
  } else {
    SendShownConfigCommand(kCmdDefine, 0);
  }
}

// ---- activation, store, deletion

void CMavrokDoc::SendActivate(CSchedulerData& item, bool manual, bool withFigFiles, bool withMci,
                              bool pendingFigFilesOnly) {
  // A part counts only if the caller asks for it and the item has it. With neither part there is
  // no request, no status text and no change to the item.
  const bool figs = withFigFiles && !item.GetFigFiles().empty();
  const bool mci = withMci && !item.GetConfigName().empty();
  if (!figs && !mci) return;
  // Tells whether a FIG file of the item is in CURRENT but not running yet. The two are compared
  // by id name, without regard to case; entries of CURRENT for which no id name can be built are
  // passed over, and no match means not pending. It reads CURRENT and the id manager, so it may be
  // called only once the two locks below are held.
  auto pendingMatch = [&](const CFIGFileData& f) {
    const std::string idName = m_idMap.FormatIdName(item.GetId(), f.GetName(), item.GetProfileId());
    for (const CFIGFileData& c : m_cfgCurrent.GetFigFileList()) {
      const auto currentName = CfgIdMng::BuildIdName(m_cfgCurrent.GetId(), c.GetName(), m_cfgCurrent.GetProfileId());
      if (!currentName || !EqualsNoCase(idName, *currentName)) continue;
      return !c.RunsNow();  // the first match decides
    }
    return false;
  };
  // the id manager, CURRENT (its FIG file list under the FIG-list section too) and the
  // FIG-file map
  std::unique_lock<std::recursive_mutex> fig(FigListSection());
  // The order is FIG-list section, document lock, link lock, and StoreForActivation and
  // SendFigFileSwitch follow it too. Taking them the other way round in one place could deadlock
  // two threads. Both are unique locks because they are released by hand before the end of the
  // method.
  std::unique_lock<std::recursive_mutex> doc(m_cs);
  // When only pending FIG files are wanted and no MCI goes along, the files are counted first, so
  // that no activation without content is sent. With an MCI the request goes out whatever the
  // count would be.
  if (pendingFigFilesOnly && !mci && figs) {
    int count = 0;
    for (const CFIGFileData& f : item.GetFigFiles())
      if (f.GetType() == kFigFileStatic && pendingMatch(f)) ++count;
    if (count == 0) return;
  }
  if (!m_bCommandHandlerConnected) return;
  {
    LinkGuard g(m_cmdLink.LockObject());
    // The start time falls back to 0 if GetNextStartTime leaves it alone. It is broken down as
    // local time, and the same tm feeds the status text, the frame count and the time in the
    // request, so the three agree.
    std::time_t start = 0;
    item.GetNextStartTime(&start, false);
    std::tm tm{};
    localtime_r(&start, &tm);
    const int frameCount = TimeToFrameCount(tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
    item.SetFrameCount(static_cast<uint16_t>(frameCount));
    char when[128];
    std::strftime(when, sizeof when, " %c", &tm);
    const std::string status = platform::FormatString(kMsgRequestingReconfig, {manual ? " manual " : " ", when});
    Views().SetStatusBarText(status);
    if (m_log.IsOn()) {
      m_log.Write("MCI", kSourceMK, Format("%s (%s)\n", status.c_str(), item.GetConfigName().c_str()));
      m_log.Flush();
    }
    // The header needs some name, so an item without one is sent under a fixed substitute.
    QueueCommandHeader(item.GetItemName().empty() ? "X_NAME_X" : item.GetItemName(), kCmdActivate);
    char timeText[16];
    std::strftime(timeText, sizeof timeText, "%H:%M:%S", &tm);
    // The frame count is split into groups of 250: a count of 1130 gives 4 and 130, so the
    // parameter ends in "04:130" after the time of day.
    const std::string parameter = Format("%s %02d:%03d", timeText, frameCount / 250, frameCount % 250);
    if (mci) {
      // The core knows a stored configuration by its id name, so the item's name is turned into
      // one from the item's own ids. The end-of-broadcast item has no ids and keeps its plain
      // name.
      std::string name(Trim(item.GetConfigName()));
      if (!item.IsEndOfBroadcast())
        name = m_idMap.MakeIdNameForIds(name, item.GetProfileName(), item.GetId(), item.GetProfileId());
      QueueSection("[MCI]");
      m_cmdLink.Queue(name, false);
      m_cmdLink.Queue(parameter, false);
      m_cmdLink.Queue("", false);
    }
    if (figs) {
      QueueSection("[FIGFILE]");
      // The filter is the same as in the count above, and the locks have not been released in
      // between, so the files queued here are the ones that were counted. Only static files are
      // activated along with an item.
      for (const CFIGFileData& f : item.GetFigFiles()) {
        if (f.GetType() != kFigFileStatic) continue;
        if (pendingFigFilesOnly && !pendingMatch(f)) continue;
        const std::string idName = m_idMap.FormatIdName(item.GetId(), f.GetName(), item.GetProfileId());
        m_cmdLink.Queue(idName, false);
        // The FIG-file map notes the activation as soon as the name is queued, without waiting for
        // an answer; the document lock held since the start covers this change.
        m_ffMap.SetActivationTime(idName);
      }
      m_cmdLink.Queue("", false);
    }
    QueueEnd();
  }
  // Both locks are released before the execution is created and the main window is told, so that
  // neither call runs while this thread holds the document.
  doc.unlock();
  fig.unlock();
  if (m_bUni) CreateExecute();
  PostToMainWindow(kCmdUpdateAll);
}

// The store runs on the reconfiguration thread while the user-interface thread goes on
// changing the maps with the core's answers: each of its three parts (the plan with its
// deletions, the wait for the completed MCI, the STORE envelope) sees and leaves whole
// maps under the document lock, and the wait holds no lock.
bool CMavrokDoc::StoreForActivation(CSchedulerData& item, bool withMci, bool withFigFiles, bool staticOnly,
                                    CConfiguration& configuration, CSchedulerData& itemCopy) {
  // The result is false when the link is not connected, when the MCI map is full and offers no
  // entry to give up, or when the converted MCI does not come back in time. It is true in the
  // other cases, also when everything was stored already and no STORE envelope had to be sent.
  if (!m_bCommandHandlerConnected) return false;
  std::string storedName(Trim(item.GetConfigName()));
  // The item and the caller's copy must carry the same ids as the configuration, because the
  // FIG-file names are built from the item's ids. It has to be called again after each change of
  // the configuration's ids, and it also runs before the early refusals.
  auto copyIds = [&] {
    item.SetId(configuration.GetId());
    item.SetProfileId(configuration.GetProfileId());
    itemCopy.SetId(configuration.GetId());
    itemCopy.SetProfileId(configuration.GetProfileId());
  };
  {
    // the plan reads which FIG files of CURRENT run: their list is under the FIG-list section
    std::lock_guard<std::recursive_mutex> fig(FigListSection());
    DocGuard doc(m_cs);
    // 2. the stored name
    if (item.IsEndOfBroadcast()) {
      // The end of broadcast is stored without ids, so its name stays as the item gives it.
      configuration.SetId(kNoId);
      configuration.SetProfileId(kNoId);
    } else {
      // The plain name is cut to 13 characters before an id is looked up, so that the id manager
      // files the same short name that is later sent; a name of 15 characters loses its last two.
      // The configuration is renamed too, or the two would differ.
      if (storedName.size() > 13) {
        storedName.resize(13);
        configuration.Rename(storedName);
      }
      // A configuration without an id gets one from the entry for its name and profile, which is
      // added if there is none. One that has ids already keeps them, and only the name is built
      // from them.
      if (configuration.GetId() == kNoId) {
        const CfgIdEntry* entry = m_idMap.FindOrAddEntry(storedName, configuration.GetProfileName());
        storedName = m_idMap.MakeIdName(storedName, configuration.GetProfileName(), entry);
      } else {
        storedName = m_idMap.MakeIdNameForIds(storedName, configuration.GetProfileName(), configuration.GetId(),
                                               configuration.GetProfileId());
      }
      // Reads the ids back out of the finished name, so the configuration and its stored name
      // cannot disagree. This comes before the cut to 16 characters below.
      configuration.SetIdsFromName(storedName);
      if (storedName.size() > 16) {
        storedName.resize(16);
        configuration.Rename(storedName);
      }
    }
    copyIds();
    // 3. the MCI
    std::string mciToDelete;
    if (withMci) {
      // Looks for an MCI already stored under this name. If it is there, unchanged and not forced,
      // withMci is turned off and the rest of the method sends no MCI.
      int differs = 0;
      if (m_mciMap.FindMatching(storedName, item.GetFigFiles(), differs, item.GetProfileName(), m_idMap)) {
        // Despite its name, this setting has the effect here that the stored MCI is deleted and
        // stored anew, just as a difference does.
        if (item.GetUseStoredMci() || differs != 0)
          mciToDelete = storedName;
        else
          withMci = false;
        // CURRENT may have no ids yet; it takes them from the stored name, because the comparison
        // that follows works on its id name.
        if (m_cfgCurrent.GetId() == kNoId) m_cfgCurrent.SetIdsFromName(storedName);
        // The MCI to be replaced is the one that is running. It must not be deleted, so the
        // deletion is dropped and the new text gets an id of its own beside it. That takes one
        // more place in the map, and if the map is full another entry has to go.
        if (EqualsNoCase(m_cfgCurrent.GetIdName(), storedName) && withMci) {
          mciToDelete.clear();
          if (m_mciMap.IsFull()) {
            std::string oldest;
            // Besides its answer, HasName hands back the entry to give up for the new one. If it
            // answers false there is no room to be made, and the store is refused with the ids
            // already copied.
            if (!m_mciMap.HasName(storedName, oldest)) {
              copyIds();
              return false;
            }
            mciToDelete = oldest;
          }
          // the configuration runs already under that name: it gets new ids
          m_savedIdEntry.Id = m_cfgCurrent.GetId();
          m_savedIdEntry.ProfileId = m_cfgCurrent.GetProfileId();
          m_savedIdEntry.Name = m_cfgCurrent.GetName();
          // The old ids and name were saved just above because CURRENT goes on running under them.
          // SendFigFileSwitch looks at this flag and builds its names from the saved entry, so the
          // flag and the entry have to be set together.
          m_bRekeyed = true;
          const uint16_t newId = m_idMap.NextFreeId();
          // The old id prefix must come off first, since MakeIdName puts the new one in front of
          // the name it is given.
          const std::string plain = CfgIdMng::StripIdPrefix(storedName);
          CfgIdEntry* entry = m_idMap.AddEntry(plain, configuration.GetProfileName(), newId,
                                               m_idMap.GetProfileIdOf(configuration.GetProfileName()), true);
          storedName = m_idMap.MakeIdName(plain, configuration.GetProfileName(), entry);
          configuration.SetIdsFromName(storedName);
          // The ids copied before are out of date now that the configuration has its new ones.
          copyIds();
          PostToMainWindow(kCmdUpdateAll);
        }
      } else if (m_mciMap.IsFull()) {
        // Nothing is stored under this name, but a full map needs a place for it: the entry handed
        // back is deleted before the new one is stored.
        std::string oldest;
        if (!m_mciMap.HasName(storedName, oldest)) {
          copyIds();
          return false;
        }
        mciToDelete = oldest;
      }
    }
    // 4. FIG files to delete
    std::vector<std::string> figDeletes;
    // the FIG files that find no room move to the caller's item copy, which the
    // reconfiguration stores once the switch has freed the room
    if (withFigFiles) m_ffMap.PlanReconfiguration(item, figDeletes, m_idMap, m_cfgCurrent, itemCopy);
    // 5.
    SendDeleteStored(mciToDelete, figDeletes, item.GetProfileName());
  }
  // 6. the MCI to store
  if (withMci) {
    // A fixed text that defines the end-of-broadcast configuration. It needs no conversion by the
    // command handler, so both branches that use it write it straight into the store configuration
    // and do not wait.
    const std::string eob = Format("CONFDEF DEF %s 0 0 0 0 0;\nCONFDEF END;", "000EndOfBrdcst");
    if (item.IsEndOfBroadcast()) {
      configuration.SetName(storedName);
      configuration.GetMCIData().GetTextRef() = eob;
      DocGuard doc(m_cs);
      m_cfgStore.GetMCIData().GetTextRef() = eob;
    } else if (configuration.GetStreamList().empty() || configuration.GetMCIData().IsEmpty()) {
      m_log.Write("MCI", kSourceMK,
                  Format("Configuration %s has no streams and/or no MCI configuration. Initiating End Of Broadcast\n",
                         configuration.GetName().c_str()));
      m_log.Flush();
      configuration.SetName("000EndOfBrdcst");
      configuration.GetMCIData().GetTextRef() = eob;
      DocGuard doc(m_cs);
      m_cfgStore.GetMCIData().GetTextRef() = eob;
    } else {
      // The request has to carry the stored name, so the configuration bears it only during the
      // exchange and gets its plain name back after the wait, whether or not an answer came.
      const std::string plainName = configuration.GetName();
      configuration.SetName(storedName);
      m_eventFlags.SetFlag(6, false);
      // The event is reset and the answer mark cleared before the request goes out. Done
      // afterwards, a quick answer would be wiped out, and without it an earlier answer would
      // count for this request.
      m_evStore.Reset();
      {
        DocGuard doc(m_cs);
        m_bStoreAnswered = false;
        // Emptied, so that no MCI from an earlier store can be taken for the answer to this one.
        m_cfgStore = CConfiguration();
        m_bStoreConversion = true;
      }
      SendConfigCommand(kCmdAutoModify, 2, configuration);
      // the answer fills the store configuration on the user-interface thread; no lock is
      // held meanwhile
      platform::Event pause(platform::Event::Kind::Manual);
      // The event is local and is not set by anyone, so this wait is a plain delay of
      // m_nStorePauseMs before the wait for the answer begins.
      pause.Wait(m_nStorePauseMs);
      m_evStore.Wait(m_nStoreAnswerWaitMs);
      configuration.SetName(plainName);
      // The mark set with the answer decides, not the return of the wait. It is read in the same
      // locked block that ends the conversion, so the two cannot be seen apart.
      bool answered;
      {
        DocGuard doc(m_cs);
        m_bStoreConversion = false;
        answered = m_bStoreAnswered;
      }
      if (!answered) {
        // without the answer the store configuration holds no MCI of this configuration
        const std::string text =
            Format("Store of %s refused: the MCI did not come back from the command handler within %u ms",
                   storedName.c_str(), m_nStoreAnswerWaitMs);
        platform::LogLine(platform::LogLevel::Error, text);
        m_log.Write("ERR", kSourceMK, text);
        return false;
      }
    }
  }
  // 7.-10. the STORE envelope
  DocGuard doc(m_cs);
  // The document lock comes first, then the link's, as in SendDeleteStored. Both stay held to the
  // end, so the maps change together with the envelope that names their new entries.
  LinkGuard g(m_cmdLink.LockObject());
  bool started = false;
  // Opens the STORE envelope on first use, so that the MCI part and the FIG part can each ask for
  // it and the header and profile are still written once. If neither part has anything to send, no
  // envelope is begun.
  auto start = [&] {
    if (started) return;
    started = true;
    QueueCommandHeader(storedName, kCmdStore);
    QueueSection("[SPP]");
    m_cmdLink.Queue(item.GetProfileName(), false);
    m_cmdLink.Queue("", false);
  };
  // withMci may have been turned off by the plan, when the stored MCI was found unchanged.
  if (withMci && !m_cfgStore.GetMCIData().IsEmpty()) {
    start();
    QueueSection("[MCI]");
    m_cmdLink.Queue(MciRecord(m_cfgStore.GetMCIData()), false);
    m_cmdLink.Queue("", false);
    // The name is listed as unanswered only if the map took the new entry and stores are being
    // tracked.
    if (m_mciMap.AddWithFigFiles(storedName, item.GetFigFiles(), item.GetProfileName(), m_idMap) && m_bTrackStores)
      m_unansweredMcis.push_back(storedName);
  }
  if (withFigFiles) {
    std::string text;
    // Together with an MCI, the files that are stored already are listed by name alone. This loop
    // must run before the next one: that one adds its files to the map, and they would then be
    // listed here a second time.
    if (withMci) {
      for (const CFIGFileData& f : item.GetFigFiles()) {
        if (staticOnly && f.GetType() != kFigFileStatic) continue;
        const std::string idName = m_idMap.FormatIdName(item.GetId(), f.GetName(), item.GetProfileId());
        if (m_ffMap.Contains(idName)) text += idName + "\n";
      }
    }
    // The files not yet in the map follow with their full text and are entered in the map as they
    // are added.
    for (const CFIGFileData& f : item.GetFigFiles()) {
      if (staticOnly && f.GetType() != kFigFileStatic) continue;
      const std::string idName = m_idMap.FormatIdName(item.GetId(), f.GetName(), item.GetProfileId());
      if (idName.empty() || m_ffMap.Contains(idName)) continue;
      // The item only says which files belong to it; their content comes from the configuration. A
      // file the configuration does not have is left out.
      CFIGFileData* record = configuration.FindFigFile(f.GetName());
      if (!record) continue;
      // The id name goes into a copy, so the record in the configuration keeps its plain name and
      // can be found by it again.
      CFIGFileData copy = *record;
      copy.SetName(idName);
      text += copy.Format(0) + "\n";
      if (m_ffMap.Add(idName) && m_bTrackStores) m_unansweredFigFiles.push_back(idName);
    }
    if (!text.empty()) {
      start();
      QueueSection("[FIGFILE]");
      // one record: without the line end of its last line, as a record holds no "\n\n"
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      m_cmdLink.Queue(text, false);
      m_cmdLink.Queue("", false);
    }
  }
  if (started) QueueEnd();
  return true;
}

// Stores a single FIG file for CURRENT by way of StoreForActivation, with an item and a
// configuration made up for the purpose. They carry CURRENT's names and ids, so the file gets an
// id name that belongs to CURRENT, and the same planning of room applies as for a whole item.
void CMavrokDoc::SendFigFileNow(const CFIGFileData& figFile) {
  if (!m_bCommandHandlerConnected) return;
  CSchedulerData item;
  CConfiguration configuration;
  {
    DocGuard g(m_cs);
    item.SetItemName(m_cfgCurrent.GetName());
    item.SetConfigName(m_cfgCurrent.GetName());
    item.SetProfileName(m_cfgCurrent.GetProfileName());
    configuration.SetName(m_cfgCurrent.GetName());
    configuration.SetProfileName(m_cfgCurrent.GetProfileName());
    configuration.SetId(m_cfgCurrent.GetId());
    configuration.SetProfileId(m_cfgCurrent.GetProfileId());
    item.SetId(m_cfgCurrent.GetId());
    item.SetProfileId(m_cfgCurrent.GetProfileId());
  }
  // The file has to be in both: the item's list names what to store, and the configuration's list
  // supplies the text.
  item.GetFigFiles().push_back(figFile);
  configuration.GetFigFileList().push_back(figFile);
  CSchedulerData copy = item;
  StoreForActivation(item, false, true, false, configuration, copy);
}

// Sends one envelope for the deletion of an MCI, of FIG files or of both, and takes the same names
// out of the maps at once, without waiting for an answer. With nothing to delete it does nothing,
// so StoreForActivation can call it whatever its plan found.
void CMavrokDoc::SendDeleteStored(const std::string& mciName, const std::vector<std::string>& figFileNames,
                                  const std::string& /*profileName*/) {
  if (!m_bCommandHandlerConnected || (mciName.empty() && figFileNames.empty())) return;
  DocGuard doc(m_cs);  // the maps and the id manager
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CURRENT", kCmdDelete);
  if (!mciName.empty()) {
    QueueSection("[MCI]");
    m_cmdLink.Queue(mciName, false);
    m_cmdLink.Queue("", false);
    m_mciMap.Remove(mciName);
    // The id entry is shared by the MCI and the FIG files with the same id prefix, so it is kept
    // as long as the map still holds such a file.
    if (!m_ffMap.ContainsPrefix(CfgIdMng::GetIdPrefix(mciName))) m_idMap.RemoveIdName(mciName);
  }
  if (!figFileNames.empty()) {
    QueueSection("[FIGFILE]");
    for (const std::string& name : figFileNames) {
      m_cmdLink.Queue(name, false);
      m_ffMap.Remove(name);
    }
    m_cmdLink.Queue("", false);
  }
  QueueEnd();
}

// Works in two steps: first the id names are built and CURRENT's files marked, then the request is
// sent. The FIG-list section is needed only for the first step and is free again before the link
// is used.
void CMavrokDoc::SendFigFileSwitch(const std::vector<std::string>& names, bool on) {
  if (!m_bCommandHandlerConnected || names.empty()) return;
  std::vector<std::string> idNames;
  {
    std::lock_guard<std::recursive_mutex> fig(FigListSection());
    DocGuard doc(m_cs);
    for (const std::string& name : names)
      idNames.push_back(m_bRekeyed ? m_idMap.MakeIdNameOrUnknown(name, name, m_cfgCurrent.GetProfileName(), true,
                                                                 &m_savedIdEntry)
                                   : m_idMap.FormatIdName(m_cfgCurrent.GetId(), name, m_cfgCurrent.GetProfileId()));
    for (const std::string& name : names)
      for (CFIGFileData& f : m_cfgCurrent.GetFigFileList()) {
        // The name is compared without regard to case, and the search goes on after a match, so
        // each file of that name is switched.
        if (!EqualsNoCase(f.GetName(), name)) continue;
        // A conditional file keeps its switch in the condition flag, the other types in their
        // selection.
        if (f.GetType() == kFigFileConditional)
          f.SetCondFlag(on);
        else
          f.SetSelected(on);
      }
  }
  {
    DocGuard doc(m_cs);  // the FIG-file map
    LinkGuard g(m_cmdLink.LockObject());
    QueueCommandHeader("CURRENT", on ? kCmdActivate : kCmdDeactivate);
    QueueSection("[FIGFILE]");
    for (const std::string& idName : idNames) {
      m_cmdLink.Queue(idName, false);
      // Only switching on leaves an activation time; a deactivation does not touch the map.
      if (on) m_ffMap.SetActivationTime(idName);
    }
    m_cmdLink.Queue("", false);
    QueueEnd();
  }
  PostToMainWindow(kCmdRefreshCurrentConfig);
}

void CMavrokDoc::SendActivateFigFiles(const std::vector<std::string>& names) { SendFigFileSwitch(names, true); }

void CMavrokDoc::SendDeactivateFigFiles(const std::vector<std::string>& names) { SendFigFileSwitch(names, false); }

// Asks for the pending configuration to be cancelled. The envelope has only its header and end, as
// the name in the header says all that is needed, and the method does not wait for the outcome.
void CMavrokDoc::RequestCancel() {
  if (!m_bCommandHandlerConnected) return;
  Views().SetStatusBarText(kMsgReqCancel);
  {
    LinkGuard g(m_cmdLink.LockObject());
    QueueCommandHeader(std::string(kPendingConfig), kCmdCancel);
    QueueEnd();
  }
  m_log.Write("MCI", kSourceMK, "Request Cancel");
  m_log.Flush();
}

// ---- information requests

namespace {
// Adds a [DATA] section to an envelope that is already open. The caller holds the link's lock and
// still has to call QueueEnd.
void QueueData(CMailslotLink& link, const std::string& text) {
  link.Queue("[DATA]", false);
  link.Queue(text, true);
  link.Queue("", false);
}
}  // namespace

// This request and the next share one command code, so the receiver can tell them apart only by
// the word in the data section. Neither waits for its answer.
void CMavrokDoc::RequestStiErrorInfo() {
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CURRENT", kCmdError);
  QueueData(m_cmdLink, "STERROR INF");
  QueueEnd();
}

void CMavrokDoc::RequestAlarmStateInfo() {
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CURRENT", kCmdError);
  QueueData(m_cmdLink, "ALARMST INF");
  QueueEnd();
}

bool CMavrokDoc::RequestCounter(bool wait) {
  m_evCounter.Reset();
  // In this mode the counter comes from the device link and not from the command handler. The call
  // returns at once, even if the caller asked to wait.
  if (m_bUni) {
    if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_GET_FRAME_COUNTER, nullptr);
    return true;
  }
  if (wait) {
    // Cleared before the request is sent; cleared afterwards, an answer that came quickly would be
    // lost and the wait would run to its end. The other requests that wait on a flag number, apart
    // from the disconnection, keep the same order.
    m_eventFlags.SetFlag(10, false);
    m_bAbortWait = 0;
  }
  {
    LinkGuard g(m_cmdLink.LockObject());
    // The header names the word: the command table gives COUNTER an empty keyword (as the
    // core's COUNTER answers are read), and an envelope without its word is one the core
    // never answers, so every counter request would time out.
    m_cmdLink.Queue("[COMMAND]", false);
    m_cmdLink.Queue("CFDebug\n" + std::string(CCommandData::KeywordOf(kCmdCounter)), true);
    m_cmdLink.Queue("", false);
    QueueEnd();
  }
  if (!wait) return true;
  return WaitForEvent(&m_bAbortWait, 10, 5);
}

void CMavrokDoc::RequestSpProfile() {
  if (!m_bCommandHandlerConnected) return;
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CURRENT", kCmdSpProfile);
  QueueEnd();
}

void CMavrokDoc::RequestSpProfileNames() {
  // Emptied before the connection is checked, so without a link the caller finds an empty list and
  // not the names of an earlier request.
  m_profileNames.clear();
  if (!m_bCommandHandlerConnected) return;
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CURRENT", kCmdSpProfile);
  QueueData(m_cmdLink, "NAMES");
  QueueEnd();
}

void CMavrokDoc::SendSpConfig() {
  if (!m_bCommandHandlerConnected) return;
  // Each line is a keyword padded to 24 characters and two hexadecimal numbers of 8 digits: an id
  // of 0x1a reads "0000001a 00000000" after its keyword. The last line has no line end, as it
  // closes the record.
  const std::string text = Format("%-24s %08x %08x \n", "SP_CONF_SPID", m_nSppId, 0u) +
                           Format("%-24s %08x %08x \n", "SP_CONF_EPID", m_nEpId, 0u) +
                           Format("%-24s %08x %08x", "SP_CONF_TRANSFER_MODE", m_bUni ? 0u : 1u, 0u);
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CONFIGURATION", kCmdSpConfig);
  QueueData(m_cmdLink, text);
  QueueEnd();
}

// An empty name is allowed and still sends the [MCI] section with an empty record; OnMciInfo uses
// this form to refresh its list.
void CMavrokDoc::RequestConfigInfo(const std::string& name) {
  if (!m_bCommandHandlerConnected) return;
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CURRENT", kCmdConfInf);
  QueueSection("[MCI]");
  m_cmdLink.Queue(name, false);
  m_cmdLink.Queue("", false);
  QueueEnd();
}

void CMavrokDoc::RequestFigFileInfo(const std::string& name) {
  if (!m_bCommandHandlerConnected) return;
  // Without a name the request covers the whole list, and the flag marks the answer as a refresh
  // of the map. It is set before the request is sent, so it already stands when the answer comes.
  m_bRefreshFfMap = name.empty();
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CURRENT", kCmdFigInf);
  if (!name.empty()) {
    QueueSection("[FIGFILE]");
    m_cmdLink.Queue(name, false);
    m_cmdLink.Queue("", false);
  }
  QueueEnd();
}

// Does not ask for a connection first, since it is the call that makes one. Without waiting, true
// means only that the request was sent; with waiting, it takes both an answer in time and a link
// that is marked as connected.
bool CMavrokDoc::SendConnect(bool wait) {
  m_eventFlags.SetFlag(7, false);
  {
    LinkGuard g(m_cmdLink.LockObject());
    QueueCommandHeader("CURRENT", kCmdConnect);
    // The three numbers are hexadecimal with at least four digits, so an id of 0x1f reads "001f";
    // a larger one is not cut.
    QueueData(m_cmdLink, Format("EP:%04x\nSP:%04x\nCL:%04x", m_nEpId, m_nSppId, static_cast<unsigned>(m_nCfLength)));
    QueueEnd();
  }
  if (!wait) return true;
  m_bAbortWait = 0;
  if (!WaitForEvent(&m_bAbortWait, 7, 40)) return false;
  return m_bCommandHandlerConnected;
}

bool CMavrokDoc::SendDisconnect(bool wait) {
  {
    LinkGuard g(m_cmdLink.LockObject());
    QueueCommandHeader("CURRENT", kCmdDisconnect);
    QueueEnd();
  }
  if (!wait) return true;
  m_bAbortWait = 0;
  // the answer marks the link down, which ends the waits on the request-pending word: this
  // one waits on a word of its own
  return WaitForEvent(nullptr, 4, 10);
}

// The text goes out as one record just as it is given, so the caller must pass it without an empty
// line in it.
void CMavrokDoc::SendStiMessage(const std::string& text) {
  LinkGuard g(m_cmdLink.LockObject());
  QueueCommandHeader("CURRENT", kCmdStiMessage);
  QueueData(m_cmdLink, text);
  QueueEnd();
}

bool CMavrokDoc::SendCheckMci(const CConfiguration& configuration) {
  // With no MCI there is nothing to check, and that counts as passed without a request.
  if (configuration.GetMCIData().IsEmpty()) return true;
  m_eventFlags.SetFlag(8, false);
  // Preset to false, so an earlier check cannot supply the result. A false return can therefore
  // mean a rejected MCI as well as an answer that did not come.
  m_bCheckMciResult = false;
  {
    LinkGuard g(m_cmdLink.LockObject());
    QueueCommandHeader(configuration.GetName(), kCmdCheckMci);
    QueueSection("[SPP]");
    m_cmdLink.Queue(configuration.GetProfileName(), false);
    m_cmdLink.Queue("", false);
    QueueSection("[MCI]");
    m_cmdLink.Queue(MciRecord(configuration.GetMCIData()), false);
    m_cmdLink.Queue("", false);
    QueueEnd();
  }
  m_bAbortWait = 0;
  if (!WaitForEvent(&m_bAbortWait, 8, 10)) return false;
  return m_bCheckMciResult;
}

// Asks for the highest rate of a stream and picks its line out of the answer. The rate is written
// only when the result is true; after a time-out, or without a line for the stream, the caller's
// value is left as it was.
bool CMavrokDoc::RequestMaxRate(uint32_t streamId, uint32_t& rate, const CConfiguration& configuration) {
  m_eventFlags.SetFlag(9, false);
  {
    LinkGuard g(m_cmdLink.LockObject());
    QueueCommandHeader(configuration.GetName(), kCmdGetMaxRate);
    QueueSection("[SPP]");
    m_cmdLink.Queue(configuration.GetProfileName(), false);
    m_cmdLink.Queue("", false);
    QueueSection("[STREAM]");
    for (const CStreamData& s : configuration.GetStreamList()) m_cmdLink.Queue(s.Format(0), false);
    m_cmdLink.Queue("", false);
    if (!configuration.GetMCIData().IsEmpty()) {
      QueueSection("[MCI]");
      m_cmdLink.Queue(MciRecord(configuration.GetMCIData()), false);
      m_cmdLink.Queue("", false);
    }
    QueueEnd();
  }
  m_bAbortWait = 0;
  if (!WaitForEvent(&m_bAbortWait, 9, 10)) return false;
  std::istringstream in(m_strMaxRateAnswer);
  std::string line;
  while (std::getline(in, line)) {
    unsigned id = 0, value = 0, third = 0;
    // The numbers are hexadecimal and the third may be missing: "1a 80" is stream 26 with the
    // value 128. Lines with fewer than two numbers or with another stream's id are skipped.
    if (std::sscanf(line.c_str(), "%x %x %x", &id, &value, &third) < 2 || id != streamId) continue;
    if (m_nLineInterface != 0) {
      rate = value;
    } else {
      int remaining;
      {
        DocGuard g(m_cs);
        // The limit comes from the shown configuration, not from the one passed in, so the stream
        // must be known there under the same id.
        remaining = m_cfgShown.GetRemainingCapacity(streamId, m_nOUsedSlots, m_nCfLength);
      }
      // Rounds down to a multiple of 64 above that size: 200 becomes 192, while 50 stays 50. A
      // negative remainder counts as 0 below, because the cast to unsigned would turn it into a
      // huge rate.
      if (remaining > 64) remaining -= remaining % 64;
      rate = std::min<uint32_t>(value, remaining < 0 ? 0u : static_cast<uint32_t>(remaining));
    }
    return true;
  }
  return false;
}

// ---- stored configurations

void CMavrokDoc::RequestConfigFromZude(const std::string& name, bool intoCurrent) {
  // Fetches a stored configuration by name. The answer brings the MCI, the rest comes from the
  // configuration file of the same name if there is one, and the result either goes into CURRENT
  // or is shown in the editor.
  if (!m_bCommandHandlerConnected) return;
  IMavrokDialogs& ui = Dialogs();
  {
    // the channel's thread fills the requested configuration in from the answer
    DocGuard g(m_cs);
    m_cfgRequested = CConfiguration();
    m_cfgRequested.SetName(name);
  }
  // Marks the coming answer as one configuration and not as the list that OnMciInfo asks for. Both
  // use flag 1, so this has to be set before the request.
  m_bRefreshMciMap = false;
  m_eventFlags.SetFlag(1, false);
  m_bAbortWait = 0;
  RequestConfigInfo(name);
  ui.OpenWaitBox(4, 120, kMsgWaitMci, "seconds");
  if (!WaitForEvent(&m_bAbortWait, 1, 40)) {
    ui.CloseWaitBox(4);
    return;
  }
  CConfiguration requested;
  std::string plain, profile;
  {
    DocGuard g(m_cs);
    requested = m_cfgRequested;
    // Splits the id name into plain name and profile, which together give the file's path. A name
    // the id manager does not know is used as it is, with CURRENT's profile.
    if (!m_idMap.CheckIdName(requested.GetName(), plain, profile)) {
      plain = requested.GetName();
      profile = m_cfgCurrent.GetProfileName();
    }
  }
  if (intoCurrent) {
    ui.EnableMainWindow(true);
    ui.CloseWaitBox(4);
    if (!requested.GetMCIData().IsEmpty()) {
      // Both parts come out of the answer and become part of a path, so they are checked before
      // the path is put together.
      if (!IsValidFileNamePart(plain) || !IsValidProfileName(profile)) {
        LogRefusedName("requested configuration", plain + "/" + profile);
        return;
      }
      OpenConfigFile(ProgramFolder() + profile + "/" + plain + ".MKC", kConfigCurrent, nullptr, false, false,
                     nullptr);
      DocGuard g(m_cs);
      // Comes after the file is opened, so that the MCI from the core replaces the one that the
      // file brought.
      m_cfgCurrent.GetMCIData() = requested.GetMCIData();
    }
    return;
  }
  // The end of broadcast is not looked up as a file and is shown just as it was received.
  if (!EqualsNoCase(plain, "000EndOfBrdcst")) {
    if (IsValidFileNamePart(plain) && IsValidProfileName(profile)) {
      CConfiguration loaded;
      // Loads into a local configuration, so that a file that cannot be opened leaves the received
      // one unchanged for display.
      if (OpenConfigFile(ProgramFolder() + profile + "/" + plain + ".MKC", 10, &loaded, false, false, nullptr)) {
        loaded.GetMCIData() = requested.GetMCIData();
        requested = loaded;
      }
    } else {
      LogRefusedName("requested configuration", plain + "/" + profile);
    }
  }
  {
    DocGuard g(m_cs);
    m_cfgRequested = requested;
  }
  ui.EnableMainWindow(true);
  ui.CloseWaitBox(4);
  SendShowConfig(requested);
}

void CMavrokDoc::OnMciInfo() {
  IMavrokDialogs& ui = Dialogs();
  std::vector<CMCIMapEntry> entries;
  {
    DocGuard g(m_cs);
    // The dialog works on a copy, so the document lock is not held while the user looks at the
    // list.
    entries = m_mciMap.GetEntries();
  }
  const StoredDataChoice choice = ui.RunMciInfo(entries);
  if (choice.result == 1) {
    RequestConfigFromZude(choice.name, false);
  } else if (choice.result == 2) {
    // Result 2 asks for the whole list again: the flag marks the answer as a refresh of the map,
    // and the empty name below requests every entry.
    m_bRefreshMciMap = true;
    m_eventFlags.SetFlag(1, false);
    m_bAbortWait = 0;
    RequestConfigInfo("");
    ui.OpenWaitBox(4, 120, kMsgWaitMci, "seconds");
    if (WaitForEvent(&m_bAbortWait, 1, 40)) {
      ui.CloseWaitBox(4);
      PostToMainWindow(kCmdMciInfo);
    } else {
      platform::AfxMessageBox(kMsgNoMciList, platform::MB_OK);
    }
    ui.CloseWaitBox(4);
  }
}

}  // namespace vyd::mainprogram
