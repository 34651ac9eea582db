// The system conformity check and the profile conversion with the multiplexer's answers
// played by the test document: the lists of stored MCIs and FIG files and the name of
// its CURRENT configuration arrive as the core's answers would (maps refreshed, flags
// raised); what the check schedules, deletes, reads and saves is recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Format.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/DocTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

// Runs the conformity check and the profile conversion against a document that answers its own
// requests. A request notes the call, puts the prepared answer into the maps or the requested
// configuration, and raises the event flag while the check is still inside the call. Host readies
// the document with a log, a connection and two known MCIs. A test then sets the multiplexer's
// lists and the local CURRENT, runs the check, and reads the outcome from the scheduler, the log
// file and the recorded calls.
class ConformityDoc final : public CMavrokDoc {
 public:
  using CMavrokDoc::CMavrokDoc;
  void RequestConfigInfo(const std::string& name) override {
    calls.push_back("CONFINF " + name);
    // An empty name asks for the list of stored MCIs, any other for one configuration. Both
    // answers raise flag 1, so they differ only in what they refresh.
    if (name.empty()) {
      // Leaves without raising the flag; the check then goes on waiting, as it would with a silent
      // multiplexer.
      if (!answerLists) return;
      std::lock_guard<std::recursive_mutex> g(m_cs);
      m_mciMap.GetEntries().clear();
      for (const std::string& n : zudeMcis) m_mciMap.Add(n);
    } else {
      std::lock_guard<std::recursive_mutex> g(m_cs);
      m_cfgRequested = CConfiguration();
      // The name carries the ids as its prefix, so "131Evening" also sets id 0x13 and profile 1.
      m_cfgRequested.SetName(zudeCurrent);
      m_cfgRequested.SetIdsFromName(zudeCurrent);
    }
    // Raised only after the data is in place, so whoever waits for the flag does not read the old
    // list.
    m_eventFlags.SetFlag(1, true);
  }
  void RequestFigFileInfo(const std::string& name) override {
    calls.push_back("FIGINF " + name);
    std::lock_guard<std::recursive_mutex> g(m_cs);
    m_ffMap.GetEntries().clear();
    for (const std::string& n : zudeFigs) m_ffMap.Add(n);
    m_eventFlags.SetFlag(2, true);
  }
  void SendDeleteStored(const std::string& mci, const std::vector<std::string>& figs,
                        const std::string& profile) override {
    // An empty MCI name leaves two blanks in a row in the record, and the text compared in a test
    // must have them too.
    calls.push_back(Format("DELETE %s %zu %s", mci.c_str(), figs.size(), profile.c_str()));
  }
  using CMavrokDoc::SendDeleteStored;
  bool OpenConfigFile(const std::string& path, int, CConfiguration* configuration, bool, bool,
                      const std::string*) override {
    calls.push_back("open " + path);
    auto it = files.find(path);
    if (it == files.end()) return false;
    // The caller may pass no configuration, just to learn whether the file can be opened.
    if (configuration) *configuration = it->second;
    return true;
  }
  bool SaveConfigFile(const std::string& path, bool, const CConfiguration& configuration, bool, bool) override {
    calls.push_back("save " + path + " " + configuration.GetProfileName());
    return true;
  }
  // Only notes the call. The scheduled item therefore stays in the scheduler, where the tests can
  // look at it.
  void StartReconfiguration() override { calls.push_back("start reconfiguration"); }
  bool OpenDeviceLink(bool) override { return true; }
  bool DetectEncoders() override { return true; }
  int ChangeLinkSpeed() override { return 1; }
  bool Called(const std::string& prefix) const {
    // Compares the beginning only, so a test can name a command without its arguments.
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }

  std::vector<std::string> calls;
  std::vector<std::string> zudeMcis, zudeFigs;
  std::string zudeCurrent;
  bool answerLists = true;
  std::map<std::string, CConfiguration> files;
};

// A configuration of profile SPP_A. Streams and MCI can be left out separately, because the check
// treats a CURRENT without streams differently and the conversion an empty MCI.
CConfiguration Config(const std::string& name, bool withStreams, bool withMci) {
  CConfiguration c;
  c.SetName(name);
  c.SetProfileName("SPP_A");
  if (withStreams) c.GetStreamList().push_back(CStreamData());
  if (withMci) c.GetMCIData().GetTextRef() = "CONFDEF DEF " + name + " 1 0 0 0 0;\nCONFDEF END;";
  return c;
}

// A document ready for the check. Its map knows Morning and Evening, so an answer that lists only
// one of them counts as a difference. The tests take the same lock as here when they touch the
// document's maps or its CURRENT.
struct Host {
  Host() {
    doc().m_log.SwitchOn();
    doc().SetCommandHandlerConnected(true);
    doc().m_bProfileAccepted = true;
    doc().m_bCurrentFileMissing = false;
    std::lock_guard<std::recursive_mutex> g(doc().m_cs);
    doc().m_mciMap.Add("121Morning");
    doc().m_mciMap.Add("131Evening");
  }
  ConformityDoc& doc() { return *host.doc; }
  // Stores a copy, so later changes to the caller's configuration need another call to take
  // effect.
  void SetCurrent(const CConfiguration& c) {
    std::lock_guard<std::recursive_mutex> g(doc().m_cs);
    doc().m_cfgCurrent = c;
  }
  bool Logged(const std::string& text) {
    // Searches the log file of the present day; a file that cannot be read counts as empty and
    // gives false.
    for (const std::string& l :
         ReadTextLines(doc().m_log.PathOf(std::time(nullptr))).value_or(std::vector<std::string>{}))
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  int Items() { return doc().m_scheduler.GetItemCount(); }
  BasicDocHost<ConformityDoc> host;
};

TEST(Conformity, TheMultiplexersPictureAgainstTheLocalOne) {
  // The logged text is optional: null means that the log is not looked at for that case.
  struct Case {
    const char* what;
    std::vector<std::string> mcis;
    std::string zudeCurrent;
    CConfiguration current;
    bool reconfigure;
    const char* logged;
    std::function<void(ConformityDoc&)> setUp;
  };
  const std::vector<Case> cases = {
      {"same MCIs in another order", {"131Evening", "121Morning"}, "131Evening", Config("Evening", true, true), false,
       nullptr},
      // without the forced reconfiguration the names agree and nothing is at hand
      {"one MCI less", {"131Evening"}, "131Evening", Config("Evening", true, true), false,
       "No configuration available to reconfigure!"},
      {"the multiplexer broadcasts End Of Broadcast", {"121Morning", "131Evening"}, "000EndOfBrdcst",
       Config("Evening", true, true), true, "The name of the CURRENT config (000EndOfBrdcst) is not the old one (Evening)."},
      {"local CURRENT without streams, the file missing", {"121Morning", "131Evening"}, "121Morning",
       Config("Evening", false, true), false,
       "Current config of the ZUDE was not found on local storage! Correct synchronization not possible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host h;
    h.doc().zudeMcis = c.mcis;
    h.doc().zudeCurrent = c.zudeCurrent;
    h.SetCurrent(c.current);
    // True says that the check ran to its end, not that both sides agree; the cases with
    // differences return true as well.
    EXPECT_TRUE(h.doc().CheckSystemConformity(false, nullptr, false));
    EXPECT_EQ(h.Items() > 0, c.reconfigure);
    if (c.logged) {
      EXPECT_TRUE(h.Logged(c.logged));
    }
    EXPECT_FALSE(h.doc().m_bSystemCheckRunning.load());
    if (c.reconfigure) {
      // The item carries the local name Evening and not the one the multiplexer reported, since
      // the local CURRENT is what has to be restored.
      CSchedulerData item = h.doc().m_scheduler.GetItemAt(h.doc().m_scheduler.GetFirstItemPosition());
      EXPECT_TRUE(item.IsAsap());
      EXPECT_TRUE(item.IsCurrentFolder());
      EXPECT_EQ(item.GetConfigName(), "Evening");
      EXPECT_TRUE(h.doc().Called("start reconfiguration"));
      EXPECT_TRUE(h.doc().m_bStartupReconfiguration.load());
    }
  }
}

TEST(Conformity, OneMciLessWithTheForcedReconfigurationSchedulesCurrent) {
  Host h;
  h.doc().zudeMcis = {"131Evening"};
  h.doc().zudeCurrent = "131Evening";
  h.SetCurrent(Config("Evening", true, true));
  // The third argument makes the difference: the same lists without it schedule nothing and only
  // log that no configuration is available.
  EXPECT_TRUE(h.doc().CheckSystemConformity(false, nullptr, true));
  EXPECT_TRUE(h.Logged("MCI and/or FIG File database from the ZUDE is different to the one of the Mavrok"));
  ASSERT_EQ(h.Items(), 1);
  EXPECT_EQ(h.doc().m_scheduler.GetItemAt(h.doc().m_scheduler.GetFirstItemPosition()).GetConfigName(), "Evening");
  // what the multiplexer stores and nobody uses goes: the MCI of Morning is not in the map
  // any more, so only the FIG file list (empty) goes out
  EXPECT_TRUE(h.doc().Called("DELETE  0 SPP_A"));
}

TEST(Conformity, TheReconfigurationAfterALossStoresEveryFigFileOfTheBroadcastAndActivatesWhatRuns) {
  Host h;
  h.doc().zudeMcis = {"131Evening"};
  h.doc().zudeCurrent = "131Evening";
  CConfiguration c = Config("Evening", true, true);
  // Adds to the configuration by reference, so all four files must be in it before SetCurrent
  // takes its copy.
  auto fig = [&](const char* name, uint8_t type, bool selected, bool on) {
    CFIGFileData f;
    f.SetName(name);
    f.SetType(type);
    f.SetSelected(selected);
    f.SetCondFlag(on);
    c.GetFigFileList().push_back(f);
  };
  // The four files cover the combinations: selected and static, conditional and on, conditional
  // and off, and not selected. The first three go into the item and SPARE is left out.
  fig("STAT", kFigFileStatic, true, false);
  fig("COND", kFigFileConditional, true, true);
  fig("CONDOFF", kFigFileConditional, true, false);
  fig("SPARE", kFigFileStatic, false, false);
  h.SetCurrent(c);
  EXPECT_TRUE(h.doc().CheckSystemConformity(false, nullptr, true));
  ASSERT_EQ(h.Items(), 1);
  const CSchedulerData item = h.doc().m_scheduler.GetItemAt(h.doc().m_scheduler.GetFirstItemPosition());
  std::vector<std::string> figs;
  // The type shows what is to be activated: COND is turned from conditional into 0 like the static
  // file, while CONDOFF keeps its 4.
  for (const CFIGFileData& f : item.GetFigFiles()) figs.push_back(Format("%s %d", f.GetName().c_str(), f.GetType()));
  // what runs goes with the configuration and is activated; the one that its condition
  // keeps off is stored and stays off
  EXPECT_EQ(figs, (std::vector<std::string>{"STAT 0", "COND 0", "CONDOFF 4"}));
}

TEST(Conformity, ACheckWithoutAnswerIsIncompleteAndAsksForTheCounter) {
  Host h;
  h.doc().answerLists = false;
  h.SetCurrent(Config("Evening", true, true));
  h.doc().m_bAbortWait = 0;
  // the wait box's Cancel ends the wait at once instead of the 140 s
  h.doc().SetCommandHandlerConnected(false);
  h.doc().SetCommandHandlerConnected(true);
  // The check blocks this thread while it waits, so the cancel message has to be posted from a
  // second one, after a short delay that lets the wait begin.
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    platform::PostMessage(h.host.window.Handle(), kCmdWaitBoxCancel, 0);
  });
  EXPECT_FALSE(h.doc().CheckSystemConformity(false, nullptr, false));
  // The thread uses the host by reference and must have ended before the host goes; destroying a
  // thread that was not joined would also end the program.
  aborter.join();
  // The check gives up at the first missing answer and does not go on to ask for the FIG files.
  EXPECT_FALSE(h.doc().Called("FIGINF"));
  EXPECT_EQ(h.Items(), 0);
}

TEST(Conformity, ConvertingFilesKeepsAGivenExtension) {
  Host h;
  h.doc().files[ProgramFolder() + "SPP_A/x.MKC"] = Config("x", true, false);
  h.doc().files[ProgramFolder() + "SPP_A/y.MKC"] = Config("y", true, false);
  // One name has the extension and the other lacks it. Both must be found and saved with it
  // exactly once, in the folder of the new profile and with that profile's name in the
  // configuration.
  EXPECT_TRUE(h.doc().ConvertConfigurations("SPP_A", "SPP_B", {"x.MKC", "y"}, true));
  EXPECT_TRUE(h.doc().Called("save " + ProgramFolder() + "SPP_B/x.MKC SPP_B"));
  EXPECT_TRUE(h.doc().Called("save " + ProgramFolder() + "SPP_B/y.MKC SPP_B"));
  // Neither name leads to a prepared file. Both are counted, hence the 2 in the log, and the whole
  // conversion returns false.
  EXPECT_FALSE(h.doc().ConvertConfigurations("SPP_A", "SPP_B", {"missing", "../evil"}, true));
  EXPECT_TRUE(h.Logged("Configuration conversion finished. 2 failed"));
}

TEST(Conformity, AnEmptyMciConvertsAtOnce) {
  Host h;
  // Has a stream but no MCI text, so nothing needs an answer from the multiplexer; only the
  // profile name changes.
  CConfiguration c = Config("Empty", true, false);
  EXPECT_TRUE(h.doc().ConvertConfiguration(c, "SPP_B"));
  EXPECT_EQ(c.GetProfileName(), "SPP_B");
  EXPECT_EQ(c.GetName(), "Empty");
}

TEST(Conformity, FicCapacityAndProfileLimits) {
  Host h;
  CConfiguration c = Config("Evening", true, true);
  // The two static files need 24 + 16 = 40, which is more than 32. A capacity of exactly 40 is
  // enough, as the second check shows.
  c.SetFicCapacity(32);
  // two static FIG files on air, a conditional one switched on and a static one that
  // CURRENT does not broadcast
  for (auto [name, bps] : {std::pair<const char*, int>{"A", 24}, {"Evening", 16}}) {
    CFIGFileData f;
    f.SetName(name);
    f.SetSelected(true);
    f.SetFigBps(bps);
    c.GetFigFileList().push_back(f);
  }
  CFIGFileData traffic;
  traffic.SetName("TRAFFIC");
  traffic.SetType(kFigFileConditional);
  traffic.SetSelected(true);
  // Switched on and large: if its 100 were counted, the check with 40 could not succeed.
  traffic.SetCondFlag(true);
  traffic.SetFigBps(100);
  c.GetFigFileList().push_back(traffic);
  CFIGFileData spare;
  spare.SetName("SPARE");
  spare.SetFigBps(100);
  c.GetFigFileList().push_back(spare);
  h.SetCurrent(c);
  EXPECT_FALSE(h.doc().CheckFicCapacity(false));
  c.SetFicCapacity(40);
  h.SetCurrent(c);
  EXPECT_TRUE(h.doc().CheckFicCapacity(false)) << "the conditional one and the spare one are not counted";
  // over the capacity the static FIG files go off air, the configuration's own last
  c.SetFicCapacity(20);
  h.SetCurrent(c);
  // Returns false even though it has made room. Dropping A takes the sum from 40 to 16, which fits
  // into 20, so the configuration's own file can stay.
  EXPECT_FALSE(h.doc().CheckFicCapacity(true));
  {
    // FindFigFile returns pointers into CURRENT, so the lock is held while they are used.
    std::lock_guard<std::recursive_mutex> g(h.doc().m_cs);
    EXPECT_FALSE(h.doc().m_cfgCurrent.FindFigFile("A")->RunsNow());
    EXPECT_TRUE(h.doc().m_cfgCurrent.FindFigFile("Evening")->RunsNow());
    EXPECT_TRUE(h.doc().m_cfgCurrent.FindFigFile("TRAFFIC")->RunsNow());
  }
  // the profile database has no "CURRENT": the capacities stay
  const int before = h.doc().m_mciMap.GetCapacity();
  EXPECT_FALSE(h.doc().InitProfileLimits());
  EXPECT_EQ(h.doc().m_mciMap.GetCapacity(), before);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
