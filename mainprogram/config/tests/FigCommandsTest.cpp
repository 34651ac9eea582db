// The activation and store of a reconfiguration on the command channel, and the FIG file
// commands of the operator, against the in-process peer of ChannelTestHost.h.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "common/Format.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::mainprogram::testing {
namespace {

class FigCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    ASSERT_TRUE(Doc().StartCommandHandler(5));
    Doc().SetCommandHandlerConnected(true);
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    CConfiguration& cur = Doc().m_cfgCurrent;
    cur.SetName("Morning");
    cur.SetProfileName("SPP_A");
    cur.SetId(0x0a);
    cur.SetProfileId(1);
    cur.SetFicCapacity(100);
    peer.TakeRecords();
  }
  void TearDown() override { host.reset(); }
  ChannelDoc& Doc() { return *host->doc; }
  static CFIGFileData Fig(const std::string& name, int bps, bool selected) {
    CFIGFileData f;
    f.SetName(name);
    f.SetFigBps(bps);
    f.SetSelected(selected);
    f.SetFigText("FIGFILE DEF " + name + " 1;");
    return f;
  }
  // Runs the call on a thread of its own (as the reconfiguration thread does) while the
  // test thread serves the windows.
  void OnWorker(const std::function<void()>& call) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      call();
      done = true;
    });
    platform::WaitOptions options;
    options.recheckMs = 10;
    platform::WaitPumping([&] { return done.load(); }, 30000, options);
    t.join();
  }

  CorePeer peer;
  FakeDialogs dialogs;
  std::unique_ptr<ChannelHost> host;
  platform::ScriptedMessageService boxes;
  bool answerAutomodify = true;
};

TEST_F(FigCommands, ActivationOfAnItemWithItsMciAndStaticFigFiles) {
  CSchedulerData item;
  item.SetItemName("Noon item");
  item.SetConfigName("Noon");
  item.SetProfileName("SPP_A");
  item.SetId(0x0b);
  item.SetProfileId(1);
  item.SetTime(12, 0, 0);
  item.GetFigFiles().push_back(Fig("LABELS", 10, true));
  CFIGFileData cond = Fig("ALARM", 10, true);
  cond.SetType(kFigFileConditional);
  item.GetFigFiles().push_back(cond);
  Doc().m_idMap.FindOrAddProfile("SPP_A", false, 1);
  Doc().m_idMap.AddEntry("Noon", "SPP_A", 0x0b, 1, true);
  std::time_t start = 0;
  item.GetNextStartTime(&start, false);
  std::tm tm{};
  localtime_r(&start, &tm);
  const int fc = Doc().TimeToFrameCount(tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
  Doc().SendActivate(item, true, true, true, false);
  EXPECT_EQ(peer.TakeRecords(),
            (std::vector<std::string>{"[COMMAND]", "Noon item", "ACTIVATE", "", "[MCI]", "0b1Noon",
                                      Format("%02d:%02d:%02d %02d:%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, fc / 250,
                                             fc % 250),
                                      "", "[FIGFILE]", "0b1LABELS", "", "[END]", ""}));
  EXPECT_EQ(item.GetFrameCount(), fc);
  EXPECT_NE(host->views.statusText.find("Requesting manual reconfiguration at "), std::string::npos);
  EXPECT_TRUE(Doc().executes.empty());

  // without a name; on a one-way link the EXECUTE is made here
  item.SetItemName("");
  Doc().m_bUni = true;
  Doc().SendActivate(item, false, false, true, false);
  const std::vector<std::string> records = peer.TakeRecords();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[1], "X_NAME_X");
  ASSERT_EQ(Doc().executes.size(), 1u);
  EXPECT_NE(Doc().executes[0].find("local"), std::string::npos);
  EXPECT_EQ(Doc().m_bExecuteReceived.load(), 1);
}

TEST_F(FigCommands, StoreSendsTheMciTheCoreCompletedAndTheNewFigFiles) {
  // the core completes each AUTOMODIFY with an MCI of its own
  peer.window.OnCommand(kCmdProcessId, [this](const platform::Message&) -> platform::LRESULT {
    std::vector<std::string> lines(peer.pending.begin(), peer.pending.end());
    peer.pending.clear();
    if (lines.size() > 2 && lines[2] == "AUTOMODIFY" && answerAutomodify) {
      std::string message;
      for (const char* l : {"[COMMAND]", "0b1Noon", "AUTOMODIFY", "[MCI]", "CONFDEF DEF 0b1Noon 2 0 0 0 0;", "[END]"})
        message += std::string(l) + "\n\n";
      peer.toMavrok->Write(message + '\0');
      platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdReceiveCommandHandler);
      platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdProcessCommandHandler);
    }
    return 0;
  });
  Doc().m_idMap.FindOrAddProfile("SPP_A", false, 1);
  CSchedulerData item;
  item.SetConfigName("Noon");
  item.SetProfileName("SPP_A");
  item.GetFigFiles().push_back(Fig("LABELS", 10, true));
  CConfiguration cfg;
  cfg.SetName("Noon");
  cfg.SetProfileName("SPP_A");
  CStreamData s;
  s.SetId(1);
  cfg.GetStreamList().push_back(s);
  cfg.GetMCIData().GetTextRef() = "CONFDEF DEF Noon 1 0 0 0 0;\n";
  cfg.GetFigFileList().push_back(Fig("LABELS", 10, true));
  CSchedulerData copy = item;
  bool stored = false;
  OnWorker([&] { stored = Doc().StoreForActivation(item, true, true, false, cfg, copy); });
  ASSERT_TRUE(stored);
  const std::string name = cfg.GetIdName();
  EXPECT_EQ(name.substr(3), "Noon");
  EXPECT_EQ(item.GetId(), cfg.GetId());
  EXPECT_EQ(copy.GetId(), cfg.GetId());
  std::vector<std::string> records = peer.TakeRecords();
  ASSERT_GE(records.size(), 12u);
  const std::vector<std::string> store(records.end() - 15, records.end());
  EXPECT_EQ(store[1], name);
  EXPECT_EQ(store[2], "STORE");
  EXPECT_EQ(store[4], "[SPP]");
  EXPECT_EQ(store[7], "[MCI]");
  EXPECT_EQ(store[8], "CONFDEF DEF 0b1Noon 2 0 0 0 0;") << "the MCI as the core completed it";
  EXPECT_EQ(store[10], "[FIGFILE]");
  EXPECT_EQ(store[11].substr(0, 22), "FIGFILE DEF " + name.substr(0, 3) + "LABELS ");
  EXPECT_TRUE(Doc().m_mciMap.Contains(name));
  EXPECT_TRUE(Doc().m_ffMap.Contains(name.substr(0, 3) + "LABELS"));

  // without the core's answer nothing is stored
  answerAutomodify = false;
  Doc().m_nStoreAnswerWaitMs = 300;
  item.SetConfigName("Late");
  cfg.SetName("Late");
  cfg.SetId(kNoId);
  cfg.SetProfileId(kNoId);
  cfg.GetFigFileList().clear();
  item.GetFigFiles().clear();
  OnWorker([&] { stored = Doc().StoreForActivation(item, true, false, false, cfg, copy); });
  EXPECT_FALSE(stored);
  records = peer.TakeRecords();
  EXPECT_EQ(std::count(records.begin(), records.end(), "STORE"), 0);
  EXPECT_FALSE(Doc().m_mciMap.Contains(cfg.GetIdName()));
}

// FIG files that find no room on the multiplexer before the switch are handed back in the
// caller's item copy, so that the reconfiguration can store them after the switch.
TEST_F(FigCommands, FigFilesWithoutRoomGoToTheItemCopy) {
  Doc().m_idMap.FindOrAddProfile("SPP_A", false, 1);
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent.SetId(1);
    Doc().m_cfgCurrent.SetProfileId(1);
    Doc().m_cfgCurrent.GetFigFileList() = {Fig("CUR", 10, true)};
    Doc().m_ffMap.SetCapacity(2);
    Doc().m_ffMap.Add(Doc().m_idMap.FormatIdName(1, "CUR", 1));
  }
  CSchedulerData item;
  item.SetConfigName("Noon");
  item.SetProfileName("SPP_A");
  item.GetFigFiles() = {Fig("LABELS", 10, true), Fig("EXTRA", 10, true)};
  CConfiguration cfg;
  cfg.SetName("Noon");
  cfg.SetProfileName("SPP_A");
  cfg.GetFigFileList() = item.GetFigFiles();
  CSchedulerData overflow = item;
  overflow.GetFigFiles().clear();
  bool stored = false;
  OnWorker([&] { stored = Doc().StoreForActivation(item, false, true, false, cfg, overflow); });
  EXPECT_TRUE(stored);
  // the FIG file in use by CURRENT cannot make room: the item's last FIG file waits in the copy
  ASSERT_EQ(item.GetFigFiles().size(), 1u);
  EXPECT_EQ(item.GetFigFiles()[0].GetName(), "LABELS");
  ASSERT_EQ(overflow.GetFigFiles().size(), 1u);
  EXPECT_EQ(overflow.GetFigFiles()[0].GetName(), "EXTRA");
  EXPECT_TRUE(Doc().m_ffMap.Contains(Doc().m_idMap.FormatIdName(1, "CUR", 1)));
}

// The reconfiguration thread stores (with and without the MCI, which waits for the core's
// AUTOMODIFY answer) and activates FIG files while the user-interface thread takes in that
// answer and the multiplexer's lists, deletes stored names and writes the map files: for a
// second both sides run in a loop, then the maps, the id manager and the files written
// from them must hold a whole state, and every message to the core one envelope.
TEST_F(FigCommands, TheMapsStayWholeWhileTheStoreAndTheChannelChangeThemTogether) {
  const std::vector<std::string> configs = {"Morning", "Noon", "Evening", "Night"};
  const std::vector<std::string> figNames = {"LABELS", "NEWS", "SPORT", "TRAFFIC", "WEATHER", "MUSIC"};
  Doc().m_idMap.FindOrAddProfile("SPP_A", false, 1);
  Doc().m_nStorePauseMs = 1;
  Doc().m_nStoreAnswerWaitMs = 10000;
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_ffMap.SetCapacity(12);
    Doc().m_mciMap.SetCapacity(6);
    Doc().m_cfgCurrent.GetFigFileList() = {Fig("LABELS", 10, true)};
  }
  // the core completes each AUTOMODIFY with an MCI of its own, on this thread
  size_t automodifies = 0;
  peer.window.OnCommand(kCmdProcessId, [&](const platform::Message&) -> platform::LRESULT {
    std::vector<std::string> lines(peer.pending.begin(), peer.pending.end());
    peer.pending.clear();
    for (size_t k = 2; k < lines.size(); ++k) {
      if (lines[k] != "AUTOMODIFY" || lines[k - 2] != "[COMMAND]") continue;
      ++automodifies;
      std::string message;
      for (const std::string& l : {std::string("[COMMAND]"), lines[k - 1], std::string("AUTOMODIFY"),
                                   std::string("[MCI]"), "CONFDEF DEF " + lines[k - 1] + " 2 0 0 0 0;",
                                   std::string("[END]")})
        message += l + "\n\n";
      peer.toMavrok->Write(message + '\0');
      platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdReceiveCommandHandler);
      platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdProcessCommandHandler);
    }
    return 0;
  });
  std::atomic<bool> done{false};
  std::atomic<int> stores{0}, rekeyed{0};
  std::thread reconfiguration([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (size_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
      CSchedulerData item;
      item.SetItemName("Item");
      item.SetConfigName(configs[i % configs.size()]);
      item.SetProfileName("SPP_A");
      item.SetTime(12, 0, 0);
      CConfiguration cfg;
      cfg.SetName(item.GetConfigName());
      cfg.SetProfileName("SPP_A");
      const bool withMci = i % 2 == 0;
      if (withMci) {
        CStreamData stream;
        stream.SetId(1);
        cfg.GetStreamList().push_back(stream);
        cfg.GetMCIData().GetTextRef() = "CONFDEF DEF " + cfg.GetName() + " 1 0 0 0 0;\n";
      }
      for (size_t k = 0; k < 3; ++k) {
        // each round of the configurations with other FIG files
        const CFIGFileData f = Fig(figNames[(i + i / configs.size() + k * 2) % figNames.size()], 5, true);
        item.GetFigFiles().push_back(f);
        cfg.GetFigFileList().push_back(f);
      }
      CSchedulerData copy = item;
      copy.GetFigFiles().clear();
      if (Doc().StoreForActivation(item, withMci, true, false, cfg, copy)) ++stores;
      Doc().SendActivate(item, false, true, withMci, false);
      if (Doc().m_bRekeyed) {
        // as the reconfiguration's end does
        std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
        ++rekeyed;
        Doc().m_bRekeyed = false;
      }
      if (i % 4 == 0) {
        // the configuration goes on air: a later store of it with other FIG files re-keys
        std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
        Doc().m_cfgCurrent.SetName(cfg.GetName());
        Doc().m_cfgCurrent.SetId(cfg.GetId());
        Doc().m_cfgCurrent.SetProfileId(cfg.GetProfileId());
      }
    }
    done = true;
  });
  std::vector<std::string> reported;  // what the multiplexer reports as stored
  for (size_t i = 0; !done; ++i) {
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      reported.clear();
      for (const auto& e : Doc().m_ffMap.GetEntries())
        if (reported.size() + 1 < static_cast<size_t>(Doc().m_ffMap.GetCapacity())) reported.push_back(e.Name);
    }
    switch (i % 4) {
      case 0: {  // the stored FIG files, one of them gone meanwhile
        std::vector<std::string> lines = {"[COMMAND]", "CURRENT", "FIGINF", "[FIGFILE]"};
        for (size_t k = 0; k < reported.size(); ++k)
          if (k != i % (reported.size() + 1)) lines.push_back(reported[k]);
        lines.push_back("[END]");
        Doc().m_bRefreshFfMap = true;
        peer.Answer(Doc(), lines);
        break;
      }
      case 1:  // the stored configurations
        Doc().m_bRefreshMciMap = true;
        peer.Answer(Doc(), {"[COMMAND]", "CURRENT", "CONFINF", "[MCI]", "0a1Morning", "0b1Noon", "[END]"});
        break;
      case 2:
        if (!reported.empty()) Doc().SendDeleteStored("", {reported[i % reported.size()]}, "SPP_A");
        break;
      case 3:
        Doc().SaveCurrentConfig();
        break;
    }
    peer.TakeRecords();  // the core's side, and the AUTOMODIFY answers to the document
  }
  reconfiguration.join();
  EXPECT_GT(stores.load(), 0);
  EXPECT_GT(rekeyed.load(), 0) << "a store of the configuration on air under new ids";
  EXPECT_FALSE(Doc().m_bStoreConversion.load());
  peer.TakeRecords();
  Doc().SaveCurrentConfig();

  std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
  auto checkNames = [&](const auto& entries, int capacity, const std::vector<std::string>& plainNames,
                        const char* what) {
    SCOPED_TRACE(what);
    EXPECT_LE(entries.size(), static_cast<size_t>(capacity));
    std::set<std::string> seen;
    for (const auto& e : entries) {
      uint16_t id, profileId;
      EXPECT_TRUE(CfgIdMng::ParseIdPrefix(e.Name, id, profileId)) << e.Name;
      EXPECT_EQ(profileId, 1) << e.Name;
      const std::string plain = CfgIdMng::StripIdPrefix(e.Name);
      EXPECT_NE(std::find(plainNames.begin(), plainNames.end(), plain), plainNames.end()) << e.Name;
      EXPECT_TRUE(seen.insert(ToUpperAscii(e.Name)).second) << "twice: " << e.Name;
    }
  };
  checkNames(Doc().m_ffMap.GetEntries(), Doc().m_ffMap.GetCapacity(), figNames, "FIG-file map");
  checkNames(Doc().m_mciMap.GetEntries(), Doc().m_mciMap.GetCapacity(), configs, "MCI map");
  std::set<std::pair<uint16_t, uint16_t>> ids;
  for (const CfgIdEntry& e : Doc().m_idMap.GetEntries())
    EXPECT_TRUE(ids.insert({e.ProfileId, e.Id}).second) << "ids given twice: " << e.Name;
  // the files hold what the maps hold
  CFFMap ff;
  CMCIMap mci;
  CfgIdMng idMap;
  ASSERT_TRUE(ff.Load(ProgramFolder()));
  ASSERT_TRUE(mci.Load(ProgramFolder()));
  ASSERT_TRUE(idMap.Load(ProgramFolder()));
  auto names = [](const auto& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.Name);
    return out;
  };
  EXPECT_EQ(names(ff.GetEntries()), names(Doc().m_ffMap.GetEntries()));
  EXPECT_EQ(names(mci.GetEntries()), names(Doc().m_mciMap.GetEntries()));
  EXPECT_EQ(idMap.GetProfiles(), Doc().m_idMap.GetProfiles());
  // every message to the core is one whole envelope, and each STORE with an MCI carries
  // the MCI the core completed for that name
  size_t mciStores = 0;
  for (const std::string& m : peer.messages) {
    const size_t first = m.find("[COMMAND]");
    EXPECT_EQ(first, 0u) << m;
    EXPECT_EQ(m.find("[COMMAND]", first + 1), std::string::npos) << m;
    const size_t endAt = m.find("[END]");
    ASSERT_NE(endAt, std::string::npos) << m;
    EXPECT_EQ(m.find("[END]", endAt + 1), std::string::npos) << m;
    if (m.find("\n\nSTORE\n\n") == std::string::npos || m.find("[MCI]") == std::string::npos) continue;
    const std::string name = m.substr(11, m.find("\n\n", 11) - 11);
    EXPECT_NE(m.find("[MCI]\n\nCONFDEF DEF " + name + " 2 0 0 0 0;"), std::string::npos) << m;
    ++mciStores;
  }
  EXPECT_GT(mciStores, 0u) << "a store with its MCI came through";
  EXPECT_GE(automodifies, mciStores);
}

TEST_F(FigCommands, ActivatingAFigFileNeedsFicCapacity) {
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent.GetFigFileList() = {Fig("A", 40, true), Fig("B", 60, false)};
  }
  Doc().ActivateFigFile(Fig("B", 60, false));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"There is not enough FIC capacity !\nFIG File was not activated !"}));
  EXPECT_TRUE(peer.TakeRecords().empty());
  boxes.Clear();

  // stored already: only the ACTIVATE
  Doc().m_ffMap.Add("0a1B");
  Doc().ActivateFigFile(Fig("B", 59, false));
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(peer.TakeRecords(),
            (std::vector<std::string>{"[COMMAND]", "CURRENT", "ACTIVATE", "", "[FIGFILE]", "0a1B", "", "[END]", ""}));
  EXPECT_TRUE(Doc().m_cfgCurrent.FindFigFile("B")->SelectedFlag());

  // not stored while CURRENT is re-keyed: refused
  Doc().m_bRekeyed = true;
  Doc().m_cfgCurrent.SetFicCapacity(200);
  Doc().ActivateFigFile(Fig("C", 1, false));
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_NE(boxes.Texts()[0].find("while a reconfiguration is in progress"), std::string::npos);
  EXPECT_TRUE(peer.TakeRecords().empty());

  Doc().m_bRekeyed = false;
  Doc().DeactivateFigFile(Fig("B", 59, true));
  EXPECT_EQ(peer.TakeRecords(),
            (std::vector<std::string>{"[COMMAND]", "CURRENT", "DEACTIVATE", "", "[FIGFILE]", "0a1B", "", "[END]", ""}));
  EXPECT_FALSE(Doc().m_cfgCurrent.FindFigFile("B")->SelectedFlag());
}

// The FIG-file map holds the names as the multiplexer stores them ("%02x%1x%s"): a FIG
// file of the shown configuration is looked up under its configuration's ids, or under
// those of the id manager's entry for a configuration without ids, never under its plain
// name, and the lookup adds nothing to the id manager.
TEST_F(FigCommands, TheFigFileMapIsAskedWithTheStoredName) {
  Doc().m_idMap.FindOrAddProfile("SPP_A", false, 1);
  Doc().m_idMap.AddEntry("Evening", "SPP_A", 0x0c, 1, true);
  // Nelo's window, so that a hand-over goes out at once
  platform::Window nelo;
  ASSERT_TRUE(nelo.Create("Nelo"));
  CConfiguration current;  // stored: its own ids
  current.SetName("Morning");
  current.SetProfileName("SPP_A");
  current.SetId(0x0a);
  current.SetProfileId(1);
  current.GetFigFileList() = {Fig("NEWS", 1, true)};
  CConfiguration known = current;  // never stored itself, but the id manager knows it
  known.SetName("Evening");
  known.SetId(kNoId);
  known.SetProfileId(kNoId);
  CConfiguration unknown = known;  // nothing is stored under any name of it
  unknown.SetName("Night");
  struct Case {
    const char* what;
    CConfiguration shown;
    int tab;
    std::string mapEntry;
    std::optional<std::string> stored;  // the stored name of NEWS
  };
  const Case cases[] = {
      {"CURRENT, stored under its ids", current, kConfigCurrent, "0a1NEWS", "0a1NEWS"},
      {"CURRENT, a plain name in the map", current, kConfigCurrent, "NEWS", "0a1NEWS"},
      {"WORK under the id manager's entry", known, kConfigWork, "0c1NEWS", "0c1NEWS"},
      {"WORK that was never stored", unknown, kConfigWork, "NEWS", std::nullopt},
  };
  const size_t profiles = Doc().m_idMap.GetProfiles().size(), entries = Doc().m_idMap.GetEntries().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgShown = c.shown;
      Doc().m_ffMap.GetEntries().clear();
      Doc().m_ffMap.Add(c.mapEntry);
    }
    Doc().m_nViewTab = static_cast<uint8_t>(c.tab);
    EXPECT_EQ(Doc().StoredFigFileName(c.shown, " NEWS "), c.stored);
    const bool onZude = c.stored && *c.stored == c.mapEntry;
    // generating: a warning, and the hand-over all the same
    boxes.Clear();
    Doc().m_bNeloBusy = false;
    Doc().CreateFigFile(true, "NEWS", false, nullptr);
    EXPECT_EQ(boxes.Texts().size(), onZude ? 1u : 0u);
    if (onZude) {
      EXPECT_NE(boxes.Texts()[0].find("will be updated by the Nelo is already stored"), std::string::npos);
    }
    EXPECT_TRUE(Doc().m_bNeloBusy.load());
    // editing: refused while stored
    boxes.Clear();
    Doc().m_bNeloBusy = false;
    dialogs.figChoice = "NEWS";
    Doc().CreateFigFile(false, "NEWS", false, nullptr);
    EXPECT_EQ(boxes.Texts().size(), onZude ? 1u : 0u);
    if (onZude) {
      EXPECT_NE(boxes.Texts()[0].find("you are not allowed to change"), std::string::npos);
    }
    EXPECT_EQ(Doc().m_bNeloBusy.load(), !onZude);
  }
  EXPECT_EQ(Doc().m_idMap.GetProfiles().size(), profiles);
  EXPECT_EQ(Doc().m_idMap.GetEntries().size(), entries);
  Doc().m_bNeloBusy = false;
  nelo.Destroy();
}

TEST_F(FigCommands, RenameAsksAgainForATakenNameAndMovesTheLabels) {
  CConfiguration work;
  work.SetName("Morning");
  work.GetFigFileList() = {Fig("A", 1, true), Fig("LABELS", 1, true)};
  CLabelData l;
  l.SetText("00001234 " + std::string(32, '2') + " C0DE S P A");
  work.GetLabelList().push_back(l);
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgShown = work;
    Doc().m_cfgWork = work;
  }
  Doc().m_nViewTab = kConfigWork;
  dialogs.names = {"labels", " New Name "};
  Doc().RenameFigFile(Fig("A", 1, true));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"The FIG File exists already !\nPlease enter a different name."}));
  EXPECT_EQ(dialogs.nameAsked, (std::vector<std::string>{"A", "A"}));
  ASSERT_NE(Doc().m_cfgWork.FindFigFile("New_Name"), nullptr);
  std::string labelName;
  ASSERT_TRUE(Doc().m_cfgWork.GetLabelList()[0].GetLabelName(labelName));
  EXPECT_EQ(labelName, "New_Name");
  EXPECT_TRUE(Doc().IsModified());

  Doc().RemoveFigFileFromWorkConfig(Fig("LABELS", 1, true));
  EXPECT_EQ(Doc().m_cfgShown.GetFigFileList().size(), 1u);

  Doc().m_nViewTab = kConfigCurrent;
  dialogs.names = {"Other"};
  Doc().RenameFigFile(Fig("New_Name", 1, true));
  EXPECT_EQ(dialogs.nameAsked.size(), 2u) << "only in WORK";
}

TEST_F(FigCommands, TheNeloButton) {
  struct Case {
    int tab;
    bool figFiles, streams, profile, busy, enabled;
  };
  const Case cases[] = {
      {kConfigCurrent, true, false, false, false, true}, {kConfigCurrent, false, true, true, false, false},
      {kConfigNext, true, false, false, true, false},    {kConfigWork, false, true, true, false, true},
      {kConfigNew, false, true, false, false, false},    {kConfigWork, true, false, true, false, false},
      {kConfigWork, false, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    CConfiguration shown;
    if (c.figFiles) shown.GetFigFileList().push_back(Fig("A", 1, true));
    if (c.streams) shown.GetStreamList().push_back(CStreamData());
    if (c.profile) shown.SetProfileName("SPP_A");
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgShown = shown;
    }
    Doc().m_nViewTab = static_cast<uint8_t>(c.tab);
    Doc().m_bNeloBusy = c.busy;
    EXPECT_EQ(Doc().GetCommandUi(kCmdNeloButton)->enabled, c.enabled);
  }
}

TEST_F(FigCommands, EscapeOnTheStoredDataDialogsAsksForNothing) {
  dialogs.zudeChoice = StoredDataChoice{.result = 2, .closedByCancel = true};
  Doc().OnCommand(kCmdZudeDatabaseInfo);
  dialogs.figInfoChoice = StoredDataChoice{.result = 2, .closedByCancel = true};
  Doc().OnCommand(kCmdFigFileInfo);
  dialogs.zudeChoice = StoredDataChoice{.result = 2};  // "Request MCI" without a chosen entry
  Doc().OnCommand(kCmdZudeDatabaseInfo);
  EXPECT_TRUE(peer.TakeRecords().empty());
  EXPECT_EQ(dialogs.zudeViews, (std::vector<std::string>{"Morning", "Morning"}));

  // "Try to Del. All" sends the deletions the dialog collected
  dialogs.zudeChoice =
      StoredDataChoice{.result = 4, .figFileDeletes = {"0a1OLD"}, .mciDeletes = {"051Old", "061Older"}};
  Doc().OnCommand(kCmdZudeDatabaseInfo);
  const std::vector<std::string> records = peer.TakeRecords();
  EXPECT_EQ(std::count(records.begin(), records.end(), "DELETE"), 3);
  EXPECT_NE(std::find(records.begin(), records.end(), "0a1OLD"), records.end());
  EXPECT_NE(std::find(records.begin(), records.end(), "061Older"), records.end());
}

}  // namespace
}  // namespace vyd::mainprogram::testing
