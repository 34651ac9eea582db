// The reconfiguration thread in the headless host on a stepped clock: the fake core
// answers through the document's own entry points (counter, EXECUTE, ACK) and the fake
// device records every telegram with the clock time it was given at. The test pumps the
// main window's messages (the thread sends 32824, 33169 and 33187 there and waits) and
// moves the clock on whenever the thread waits on it, so every time below is exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Format.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/DocTestHost.h"
#include "platform/Clock.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::mainprogram::testing {
namespace {

// Local time is UTC + 1 hour without daylight saving, so that the EXECUTE's UTC time is
// carried over into local time.
struct ZoneSetter {
  // Runs while the namespace-scope object below is built, so the zone is set before a test body
  // calls mktime. POSIX counts the offset westwards, so the -1 puts local time one hour ahead of
  // UTC: 09:05 UTC is 10:05 here.
  ZoneSetter() {
    ::setenv("TZ", "MKT-1", 1);
    ::tzset();
  }
} zoneSetter;

// Every time comes from the same fixed day, so two results can be subtracted to get seconds. The
// -1 in tm_isdst leaves the daylight-saving question to mktime, which finds no such rule in the
// zone set above.
std::time_t Local(int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 13;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// SendCommand runs on the thread that switches the device while the test reads the list, so both
// go through the lock. The clock is held by reference and has to outlive the device; Station
// declares it first for that.
class RecordingDevice final : public IDeviceLink {
 public:
  explicit RecordingDevice(platform::Clock& clock) : clock_(clock) {}
  struct Sent {
    unsigned code;
    int64_t atMs;
    std::vector<uint8_t> data;
  };
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  int SendCommand(unsigned code, const void* data) override {
    std::lock_guard<std::mutex> g(lock_);
    Sent s{code, clock_.UnixTimeMs(), {}};
    // The interface passes no length, so only the reconfiguration telegram is copied, and its data
    // must have at least 62 readable bytes. Other codes, and a null pointer, are recorded with
    // code and time but with empty data.
    if (data && code == SM_SMUX_RECONFIG) {
      const auto* b = static_cast<const uint8_t*>(data);
      s.data.assign(b, b + 62);
    }
    sent.push_back(s);
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  // Returns a copy, so that a test can loop over it without holding the lock while the thread adds
  // more.
  std::vector<Sent> Sends() {
    std::lock_guard<std::mutex> g(lock_);
    return sent;
  }

 private:
  platform::Clock& clock_;
  std::mutex lock_;
  std::vector<Sent> sent;
};

// The document with the core's side recorded: what the thread asks of the core, with the
// clock time; the core's answers come as the test says.
class ReconfigDoc final : public CMavrokDoc {
 public:
  using CMavrokDoc::CMavrokDoc;
  // The thread calls the overrides and uses the members of this class, so it is joined here and
  // not left to the base destructor, which runs when they are already gone. The flag and the event
  // come before the join, because the thread would otherwise have no reason to leave its wait.
  ~ReconfigDoc() override {
    m_bRunning = false;
    m_evShutdown.Set();
    JoinReconfigThread(20000);
  }

  void Note(const std::string& text) {
    std::lock_guard<std::mutex> g(lock);
    calls.push_back(text);
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(lock);
    return calls;
  }
  // Compares the beginning only, so "result" matches both "result 0" and "result 1", while a
  // longer text also pins the arguments and the clock time. It searches a copy of the list, and an
  // empty prefix matches the first entry there is.
  bool Has(const std::string& prefix) {
    for (const std::string& c : Calls())
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
  int64_t Now() { return m_clock.UnixTime(); }

  // Notes the call before the lookup, so a failed open is recorded too. The path must equal a key
  // of files exactly, including case. Only target 10 hands a configuration back; other targets
  // just learn whether the file exists.
  bool OpenConfigFile(const std::string& path, int target, CConfiguration* configuration, bool, bool,
                      const std::string*) override {
    Note("open " + path);
    if (onOpen) onOpen();
    auto it = files.find(path);
    if (it == files.end()) return false;
    if (target == 10 && configuration) *configuration = it->second;
    return true;
  }
  bool SaveConfigFile(const std::string& path, bool current, const CConfiguration& configuration, bool,
                      bool) override {
    Note(Format("save %s %d %s", path.c_str(), current ? 1 : 0, configuration.GetName().c_str()));
    return true;
  }
  // Gives the configuration, the item and the copy the same ids, 0x12 and 3, as a successful store
  // would; the first test fills its id maps with these values. The ids are set and the hook runs
  // even when storeResult is false.
  bool StoreForActivation(CSchedulerData& item, bool withMci, bool withFigs, bool staticOnly,
                          CConfiguration& configuration, CSchedulerData& copy) override {
    // The three digits are the flags in parameter order: "store 111" has all of them set, "store
    // 010" only withFigs.
    Note(Format("store %d%d%d %s @%lld", withMci, withFigs, staticOnly, configuration.GetName().c_str(),
                static_cast<long long>(Now())));
    configuration.SetId(0x12);
    configuration.SetProfileId(3);
    item.SetId(0x12);
    item.SetProfileId(3);
    copy.SetId(0x12);
    copy.SetProfileId(3);
    if (onStore) onStore();
    return storeResult;
  }
  // On a one-way link no core answers, so the EXECUTE is made here, inside the call, and is
  // already there when the thread goes on to wait for it. The onActivate hook runs before that.
  void SendActivate(CSchedulerData& item, bool, bool, bool withMci, bool) override {
    int h, m, s;
    item.GetTime(h, m, s);
    Note(Format("ACTIVATE %s %02d:%02d:%02d mci=%d @%lld", item.GetConfigName().c_str(), h, m, s, withMci,
                static_cast<long long>(Now())));
    if (onActivate) onActivate();
    if (m_bUni) ExecuteFromCommandHandler(0, 0, 0, 0, true);
  }
  void RequestCancel() override {
    Note(Format("CANCEL @%lld", static_cast<long long>(Now())));
    if (ackCancel) {
      // The flag is set before the event, so a waiter woken by the event finds the acknowledgement
      // in place. With ackCancel false neither is set and the wait has to run out.
      m_bAckReceived = 1;
      m_evAck.Set();
    }
  }
  bool RequestCounter(bool wait) override {
    Note(Format("COUNTER %d", wait));
    // the core's answer comes through the main window's queue, after what the thread
    // posted there before it asked
    if (answerCounter) PostToMainWindow(kCounterAnswer);
    return true;
  }
  void SendDeleteStored(const std::string& mci, const std::vector<std::string>& figs,
                        const std::string& profile) override {
    Note(Format("DELETE %s %zu %s", mci.c_str(), figs.size(), profile.c_str()));
  }
  void RequestConfigInfo(const std::string& name) override {
    Note("CONFINF " + name);
    // The flag stands for the core's answer and is set within the request, so a wait for it has
    // nothing to wait for.
    m_eventFlags.SetFlag(1, true);
  }
  void RequestFigFileInfo(const std::string& name) override {
    Note("FIGINF " + name);
    m_eventFlags.SetFlag(2, true);
  }
  bool ConvertConfiguration(CConfiguration& configuration, const std::string& profile) override {
    Note("convert " + configuration.GetName() + ">" + profile);
    // The profile name changes only on success, so a failed conversion leaves the configuration as
    // it was opened.
    if (convertResult) configuration.SetProfileName(profile);
    return convertResult;
  }
  // Wraps the real method to count how many threads are inside it at once and to note its outcome.
  // The note is made before the count goes down, so a test that has seen "result" can't yet assume
  // that the thread has ended.
  bool ExecuteReconfiguration(CSchedulerData item) override {
    const int running = ++threadsInside;
    if (running > maxThreadsInside) maxThreadsInside = running;
    const bool r = CMavrokDoc::ExecuteReconfiguration(item);
    Note(Format("result %d", r ? 1 : 0));
    --threadsInside;
    return r;
  }
  bool OpenDeviceLink(bool) override { return true; }
  bool DetectEncoders() override { return true; }
  int ChangeLinkSpeed() override { return 1; }
  // Milliseconds of the day in frames of 24 ms, wrapped at 5000. For 10:05:00 that is 36300000 /
  // 24 = 1512500, and the remainder is 2500. The result stays within 0 to 4999 for a time of day.
  int TimeToFrameCount(int h, int m, int s, int ms) override {
    return static_cast<int>(((static_cast<int64_t>(h) * 3600 + m * 60 + s) * 1000 + ms) / 24 % 5000);
  }
  bool InitProfileLimits() override { return true; }
  bool CheckSystemConformity(bool, const std::string*, bool) override { return true; }
  bool CheckFicCapacity(bool) override { return true; }
  bool ConvertConfigurations(const std::string&, const std::string&, const std::vector<std::string>&,
                             bool) override {
    return true;
  }
  std::string FormatSettingsReport() override { return {}; }

  static constexpr int kCounterAnswer = 40990;  // a command id of the test alone
  std::mutex lock;
  std::vector<std::string> calls;
  // Stands in for the disk, keyed by full path. It is read without a lock on the thread, so tests
  // fill it before they start the reconfiguration.
  std::map<std::string, CConfiguration> files;
  // Hooks that run inside the fake calls, on the thread that makes them; one that blocks holds
  // that thread up. Like the switches below they are not locked and must be set before the thread
  // starts.
  std::function<void()> onOpen, onStore, onActivate;
  bool storeResult = true;
  bool ackCancel = true;
  bool answerCounter = true;
  bool convertResult = true;
  std::atomic<int> threadsInside{0};
  std::atomic<int> maxThreadsInside{0};
};

// The whole set-up of one reconfiguration: stepped clock, document host and device. It is a plain
// class, not a gtest fixture, so that the table tests can build a fresh one per case; Reconfig
// joins it to the fixture for the others.
class Station {
 public:
  // The clock starts at 10:00:00, so an item due at S = 10:05:00 lies 300 s ahead, and S - 119 is
  // 10:03:01.
  Station() : clock(0, static_cast<int64_t>(Local(10, 0, 0)) * 1000), host(&clock), device(clock) {
    Doc().m_context.deviceLink = &device;
    // Logged reads the log file back, so the log has to be on before anything of interest happens.
    Doc().m_log.SwitchOn();
    CConfiguration current;
    current.SetName("Evening");
    current.SetProfileName("SPP_A");
    CConfiguration morning;
    morning.SetName("Morning");
    morning.SetProfileName("SPP_A");
    CFIGFileData fig;
    fig.SetName("Fig1");
    morning.GetFigFileList().push_back(fig);
    Doc().files[ProgramFolder() + "SPP_A/Morning.MKC"] = morning;
    Doc().files[ProgramFolder() + "CURRENT.MKC"] = current;
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgCurrent = current;
    }
    // The tests rely on these values: the 15 s are the distance between the device switch and E,
    // and a start less than 40 s away is too near to be prepared.
    Doc().m_scheduler.SetMaxMciTime(86400);
    Doc().m_scheduler.SetMinMciTime(40);
    Doc().m_scheduler.SetKorvaTime(15);
    Doc().m_scheduler.SetAsapTime(20);
    Doc().SetCommandHandlerConnected(true);
    // The second half of the fake counter answer: the event is set only when Pump handles the
    // posted command. A test that stops pumping leaves the thread without its answer.
    Doc().MapCommand(ReconfigDoc::kCounterAnswer, [this] { Doc().m_evCounter.Set(); });
  }
  // The thread must be over before the members go, since device is destroyed before host and the
  // document still points to it. The clock is let run because nobody steps it any more, and the
  // window is pumped because the thread may be waiting for a message it sent there. The loop gives
  // this about ten seconds.
  virtual ~Station() {
    clock.RunFree();
    Doc().m_bRunning = false;
    Doc().m_evShutdown.Set();
    for (int i = 0; i < 2000 && Doc().IsReconfigThreadRunning(); ++i) {
      host.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ReconfigDoc& Doc() { return *host.doc; }

  // A daily item of the configuration, the scheduler started with it as its next item.
  void Schedule(const std::string& name, int h, int m, int s, std::function<void(CSchedulerData&)> edit = {}) {
    CSchedulerData item;
    item.SetTime(h, m, s);
    item.SetConfigName(name);
    item.SetProfileName("SPP_A");
    CFIGFileData fig;
    fig.SetName("Fig1");
    item.GetFigFiles().push_back(fig);
    // The edit comes before AddItem, so that the scheduler is given the changed item.
    if (edit) edit(item);
    Doc().m_scheduler.AddItem(item);
    // a second item, so that the scheduler moves on from the first and leaves it its state
    CSchedulerData noon;
    noon.SetTime(11, 0, 0);
    noon.SetConfigName("Noon");
    noon.SetProfileName("SPP_A");
    Doc().m_scheduler.AddItem(noon);
    Doc().m_scheduler.Start(true, "Evening");
    host.Pump();
  }

  // Pumps the main window and moves the clock on to the end of each wait of the thread,
  // until the condition holds; false when it did not within the real-time bound.
  bool RunUntil(const std::function<bool()>& done, int64_t notAfterUnixMs = INT64_MAX) {
    // This bound is real time, so a thread that hangs fails the test after a minute instead of
    // blocking it. The stepped clock plays no part in it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      host.Pump();
      if (done()) return true;
      const std::vector<uint32_t> pending = clock.Pending();
      // a message the thread posted before its wait began is handled before the time moves
      if (!pending.empty() && host.Pump() > 0) continue;
      if (!pending.empty()) {
        // Steps by the shortest wait, so that no other waiting thread is carried past the end of
        // its own. With waits of 1000 and 250 ms pending the clock moves 250 ms and the loop looks
        // again.
        uint32_t step = *std::min_element(pending.begin(), pending.end());
        // A step that would pass the limit is not taken; the clock stays where it is and the
        // condition decides the result.
        if (clock.UnixTimeMs() + step > notAfterUnixMs) return done();
        clock.Advance(step);
      } else {
        // Nobody waits on the clock, so the thread is working or waiting for something else.
        // Moving the time now would falsify the times it records, so the loop only gives it a
        // moment of real time.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    return done();
  }
  bool Ended() { return Doc().Has("result"); }
  // Moves the clock to the time while the thread waits.
  bool RunTo(std::time_t t) {
    // The time is both the goal and the limit, so the clock isn't moved beyond it. The clock stops
    // only where a wait ends: if the next one ends later than t, it stays short of t and the
    // result is false.
    return RunUntil([&] { return clock.UnixTimeMs() >= static_cast<int64_t>(t) * 1000; },
                    static_cast<int64_t>(t) * 1000) ||
           clock.UnixTimeMs() == static_cast<int64_t>(t) * 1000;
  }
  std::vector<std::string> LogLines() {
    // The file is chosen by the clock's present time, and one that can't be read counts as empty.
    return ReadTextLines(Doc().m_log.PathOf(clock.UnixTime())).value_or(std::vector<std::string>{});
  }
  bool Logged(const std::string& text) {
    for (const std::string& l : LogLines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Looks at the first item of the list, the 10:05 one in these tests, and gives -1 when the list
  // is empty. The lock is needed because the thread works on the scheduler too.
  int NextState() {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    CScheduler::Position p = Doc().m_scheduler.GetFirstItemPosition();
    return p ? p->GetState() : -1;
  }
  std::string CurrentName() {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    return Doc().m_cfgCurrent.GetName();
  }

  // The order of these members matters: host and device are both built with the clock, so it has
  // to come first and go last.
  platform::SteppedClock clock;
  BasicDocHost<ReconfigDoc> host;
  RecordingDevice device;
};

class Reconfig : public ::testing::Test, public Station {};

// Follows one reconfiguration through all its waits: stores at 10:00:00, ACTIVATE at S - 119,
// EXECUTE given at S - 60, device switch at E - 15 and the change of CURRENT at E.
TEST_F(Reconfig, ADailyItemGoesOnAirAtTheTimeTheExecuteNames) {
  const std::time_t S = Local(10, 5, 0);
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    // The entries carry the ids that the fake store hands out, so the run can find them and enter
    // its activation time, which is checked at the end.
    Doc().m_mciMap.Add(Doc().m_idMap.MakeIdNameForIds("Morning", "SPP_A", 0x12, 3));
    Doc().m_ffMap.Add(Doc().m_idMap.FormatIdName(0x12, "Fig1", 3));
  }
  Schedule("Morning", 10, 5, 0);
  Doc().StartReconfiguration();
  // state 2 follows the ACTIVATE on the thread
  ASSERT_TRUE(RunUntil([&] { return Doc().Has("ACTIVATE") && Doc().m_nReconfigState.load() == 2; }));
  EXPECT_EQ(clock.UnixTimeMs(), (S - 119) * 1000);
  EXPECT_EQ(Doc().m_nReconfigState.load(), 2);
  EXPECT_TRUE(Doc().Has(Format("store 111 Morning @%lld", static_cast<long long>(Local(10, 0, 0)))));
  EXPECT_TRUE(Doc().Has(Format("store 010 Morning @%lld", static_cast<long long>(Local(10, 0, 0)))));
  EXPECT_TRUE(Doc().Has(Format("ACTIVATE Morning 10:05:00 mci=1 @%lld", static_cast<long long>(S - 119))));
  // NEXT shows the target (33168) and takes over the ids of the stored configuration
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    EXPECT_EQ(Doc().m_cfgNext.GetName(), "Morning");
    EXPECT_EQ(Doc().m_cfgNext.GetId(), 0x12);
  }
  // the core's EXECUTE in UTC, one second after S
  RunTo(S - 60);
  // 09:05:01 UTC is 10:05:01 local, one second after S on purpose: the checks below can then tell
  // times counted from E from times counted from S.
  Doc().ExecuteFromCommandHandler(9, 5, 1, 1234, false);
  EXPECT_EQ(host.views.statusText.rfind("Reconfiguration at ", 0), 0u);
  ASSERT_FALSE(host.ferrow.texts.empty());
  EXPECT_EQ(host.ferrow.texts.back(), "RCONFIG DEF Morning 10:05:01;");
  const std::time_t E = S + 1;
  ASSERT_TRUE(RunUntil([&] {
    for (const auto& s : device.Sends())
      if (s.code == SM_SMUX_RECONFIG) return true;
    return false;
  }));
  RecordingDevice::Sent smux{};
  for (const auto& s : device.Sends())
    if (s.code == SM_SMUX_RECONFIG) smux = s;
  EXPECT_EQ(smux.atMs, (E - 15) * 1000);
  ASSERT_EQ(smux.data.size(), 62u);
  // The frame count travels as two bytes to base 250: 1234 gives 4 and 234, since 4 * 250 + 234 =
  // 1234. The log line checked at the end shows the same pair.
  EXPECT_EQ(smux.data[0], 1234 / 250);
  EXPECT_EQ(smux.data[1], 1234 % 250);
  EXPECT_EQ(CurrentName(), "Evening");  // CURRENT changes at E, not before
  ASSERT_TRUE(RunUntil([&] { return Ended(); }));
  EXPECT_TRUE(Doc().Has("result 1"));
  EXPECT_EQ(clock.UnixTime(), E);
  EXPECT_EQ(CurrentName(), "Morning");  // 32824
  EXPECT_EQ(Doc().m_nReconfigState.load(), 0);
  RunUntil([&] { return Doc().Has("save"); });
  bool savedCurrent = false;
  for (const std::string& c : Doc().Calls())
    savedCurrent |= c.rfind("save ", 0) == 0 && c.find("CURRENT") != std::string::npos && c.find(" 1 Morning") != std::string::npos;
  EXPECT_TRUE(savedCurrent);
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    // The sizes are asserted, not just expected, because the next lines index the first entry.
    ASSERT_EQ(Doc().m_mciMap.GetEntries().size(), 1u);
    ASSERT_EQ(Doc().m_ffMap.GetEntries().size(), 1u);
    EXPECT_EQ(Doc().m_mciMap.GetEntries()[0].ActivationTime, E);
    EXPECT_EQ(Doc().m_ffMap.GetEntries()[0].ActivationTime, E);
  }
  // the stream configuration is asked for at the end; nothing was cancelled
  bool asked = false;
  for (const auto& s : device.Sends()) asked |= s.code == SM_GET_STREAM_CONFIG;
  EXPECT_TRUE(asked);
  EXPECT_FALSE(Doc().Has("CANCEL"));
  EXPECT_TRUE(Logged("Reconfigure SM at "));
  EXPECT_TRUE(Logged("SMux Reconfig fch: 4, fcl: 234"));
  EXPECT_TRUE(Logged("Reconfiguration at "));
}

// How a reconfiguration ends in the cases that fail, from the moment the test acts.
TEST(ReconfigCases, FailuresGiveUpOrBreakOffAsTheirStateSays) {
  // One row per way to end: setUp prepares document and item, act steps in while the thread runs,
  // and the remaining fields say what must be seen afterwards.
  struct Case {
    const char* what;
    std::string config;
    std::function<void(ReconfigDoc&, CSchedulerData&)> setUp;
    // runs once the thread is where the case acts; nullptr: nothing more to do
    std::function<bool(Station&)> act;
    bool activate, cancel;
    int state;  // the item's state afterwards; -1: not checked
    const char* logged;
  };
  const std::time_t S = Local(10, 5, 0);
  const std::vector<Case> cases = {
      {"missing file", "Missing", nullptr, nullptr, false, false, kStateConfigMissing,
       "Missing.MKC not found. Reconfiguration canceled"},
      {"profile differing in case only", "Morning",
       [](ReconfigDoc& d, CSchedulerData& item) {
         item.SetProfileName("spp_a");
         d.files[ProgramFolder() + "spp_a/Morning.MKC"] = d.files[ProgramFolder() + "SPP_A/Morning.MKC"];
       },
       [S](Station& f) {
         f.RunTo(S - 60);
         f.Doc().ExecuteFromCommandHandler(9, 5, 0, 100, false);
         return true;
       },
       true, false, -1, nullptr},
      {"cancel while waiting for S - 119", "Morning", nullptr,
       [S](Station& f) {
         // S - 200 comes before the ACTIVATE at S - 119, so the core knows of nothing yet: no
         // CANCEL is sent and the item stays pending.
         f.RunTo(S - 200);
         f.Doc().m_evCancel.Set();
         return true;
       },
       false, false, kStatePending, nullptr},
      {"cancel while waiting for the EXECUTE", "Morning", nullptr,
       [S](Station& f) {
         // The ACTIVATE has gone out by S - 60, so this cancel has to be passed on to the core and
         // marks the item as cancelled.
         f.RunTo(S - 60);
         f.Doc().m_evCancel.Set();
         return true;
       },
       true, true, kStateCancelledBySP, nullptr},
      {"cancel before E - 15", "Morning", nullptr,
       [S](Station& f) {
         f.RunTo(S - 60);
         f.Doc().ExecuteFromCommandHandler(9, 5, 0, 100, false);
         // With E = S the device switch is due at S - 15, so at S - 30 the EXECUTE is known but
         // the device is untouched and a cancel still takes effect.
         f.RunTo(S - 30);
         f.Doc().m_evCancel.Set();
         return true;
       },
       true, true, kStateCancelledBySP, nullptr},
      {"no EXECUTE by S - 15", "Morning", nullptr, nullptr, true, false, kStatePending, nullptr},
      // the wait for the acknowledgement ends at S as if it had come
      {"no acknowledgement of the CANCEL by S", "Morning", [](ReconfigDoc& d, CSchedulerData&) { d.ackCancel = false; },
       [S](Station& f) {
         f.RunTo(S - 60);
         f.Doc().m_evCancel.Set();
         return true;
       },
       true, true, kStateCancelledBySP, nullptr},
      {"deadline passed before the wait for the EXECUTE", "Morning",
       [](ReconfigDoc& d, CSchedulerData&) {
         // Moves the clock from S - 119 straight to S within the ACTIVATE, so S - 15 is already
         // past when the wait would begin. The cast is needed because the document knows its clock
         // only by the base class.
         d.onActivate = [&d] { dynamic_cast<platform::SteppedClock&>(d.m_clock).Advance(119 * 1000); };
       },
       nullptr, true, true, kStateCancelledBySP, nullptr},
      {"store fails", "Morning", [](ReconfigDoc& d, CSchedulerData&) { d.storeResult = false; }, nullptr, false,
       false, kStatePending, nullptr},
      {"conversion fails", "Morning",
       [](ReconfigDoc& d, CSchedulerData& item) {
         // The copied file still names SPP_A as its profile while the item asks for SPP_B, which
         // is what makes a conversion necessary.
         item.SetProfileName("SPP_B");
         d.files[ProgramFolder() + "SPP_B/Morning.MKC"] = d.files[ProgramFolder() + "SPP_A/Morning.MKC"];
         d.convertResult = false;
       },
       nullptr, false, false, kStatePending, "Profile conversion failed !"},
      // the counter wait ends on its time as on the answer
      {"counter not answered", "Morning", [](ReconfigDoc& d, CSchedulerData&) { d.answerCounter = false; }, nullptr,
       true, false, kStatePending, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Station* f = new Station;  // a fresh host per case
    f->Schedule(c.config, 10, 5, 0, [&](CSchedulerData& item) {
      if (c.setUp) c.setUp(f->Doc(), item);
    });
    if (c.setUp) {
      // setUp has already run on the scheduled item. This second run only applies its document
      // settings again, and the dummy is dropped, so each setUp has to bear being run twice.
      CSchedulerData dummy;
      c.setUp(f->Doc(), dummy);
    }
    f->Doc().StartReconfiguration();
    if (c.act) {
      // The action must not come before the thread has entered the reconfiguration; a thread that
      // ended early also stops the wait, and the checks below then show it.
      ASSERT_TRUE(f->RunUntil([&] { return f->Doc().threadsInside > 0 || f->Ended(); }));
      c.act(*f);
    }
    EXPECT_TRUE(f->RunUntil([&] { return f->Ended(); }));
    EXPECT_EQ(f->Doc().Has("ACTIVATE"), c.activate);
    EXPECT_EQ(f->Doc().Has("CANCEL"), c.cancel);
    // Here the point is only that profile names differing in case count as the same, so no
    // conversion may be asked for; every other row must end with result 0.
    if (std::string(c.what) == "profile differing in case only") {
      EXPECT_FALSE(f->Doc().Has("convert"));
    } else {
      EXPECT_TRUE(f->Doc().Has("result 0"));
    }
    if (c.state >= 0) {
      EXPECT_EQ(f->NextState(), c.state);
    }
    if (c.logged) {
      EXPECT_TRUE(f->Logged(c.logged));
    }
    if (c.state == kStateConfigMissing) {
      // the operator sees it in the status bar, not "Trying a reconfiguration at ..."
      EXPECT_TRUE(f->RunUntil([&] { return f->host.views.statusText.find("canceled") != std::string::npos; }))
          << f->host.views.statusText;
      // The status bar words this differently from the log line in the table, so the two are
      // checked separately.
      EXPECT_NE(f->host.views.statusText.find("Missing.MKC was not found"), std::string::npos);
    }
    EXPECT_EQ(f->Doc().m_nReconfigState.load(), 0);
    delete f;
  }
}

// The clock is moved to 10:04:30, which leaves 30 s to the start, less than the 40 s set as the
// minimum.
TEST_F(Reconfig, TooLateGivesUpWithoutStoring) {
  clock.Advance(static_cast<uint32_t>((Local(10, 4, 30) - Local(10, 0, 0)) * 1000));
  Schedule("Morning", 10, 5, 0);
  Doc().StartReconfiguration();
  ASSERT_TRUE(RunUntil([&] { return Ended(); }));
  EXPECT_FALSE(Doc().Has("store"));
  EXPECT_TRUE(Doc().Has("result 0"));
}

TEST_F(Reconfig, EndOfBroadcastReadsNoFile) {
  // No file of this name exists in the test, so the run gets as far as the ACTIVATE only because
  // the configuration is built in memory.
  Schedule("Whatever", 10, 5, 0, [](CSchedulerData& item) { item.SetEndOfBroadcast(true); });
  Doc().StartReconfiguration();
  ASSERT_TRUE(RunUntil([&] { return Doc().Has("ACTIVATE"); }));
  EXPECT_FALSE(Doc().Has("open"));
  EXPECT_TRUE(Doc().Has("store 111 End Of Broadcast"));
  std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
  EXPECT_EQ(Doc().m_cfgReconfig.GetName(), "End Of Broadcast");
  EXPECT_EQ(Doc().m_cfgReconfig.GetMCIData().GetTextRef(), "CONFDEF DEF 000EndOfBrdcst 0 0 0 0 0;\nCONFDEF END;");
}

// The fake ACTIVATE answers itself with an EXECUTE of all zeros, so E falls back to S and the
// frame count is worked out from it: 10:05:00 gives 2500, sent as 10 and 0.
TEST_F(Reconfig, OneWayLinkMakesItsOwnExecuteAtTheStart) {
  Doc().m_bUni = true;
  const std::time_t S = Local(10, 5, 0);
  Schedule("Morning", 10, 5, 0);
  Doc().StartReconfiguration();
  ASSERT_TRUE(RunUntil([&] { return Ended(); }));
  EXPECT_TRUE(Doc().Has("result 1"));
  EXPECT_EQ(clock.UnixTime(), S);  // E = S
  RecordingDevice::Sent smux{};
  for (const auto& s : device.Sends())
    if (s.code == SM_SMUX_RECONFIG) smux = s;
  EXPECT_EQ(smux.atMs, (S - 15) * 1000);
  const int fc = Doc().TimeToFrameCount(10, 5, 0, 0);
  EXPECT_EQ(smux.data[0], fc / 250);
  EXPECT_EQ(smux.data[1], fc % 250);
}

TEST(ReconfigCases, ShutdownInEachWaitEndsTheThreadWithoutSendingMore) {
  const std::time_t S = Local(10, 5, 0);
  const std::vector<std::pair<const char*, std::time_t>> waits = {
      {"S - 119", S - 200}, {"EXECUTE", S - 60}, {"E - 15", S - 30}, {"E", S - 5}};
  for (const auto& [what, at] : waits) {
    SCOPED_TRACE(what);
    auto f = std::make_unique<Station>();
    f->Schedule("Morning", 10, 5, 0);
    f->Doc().StartReconfiguration();
    // The two later points need an EXECUTE first, so the clock stops at S - 60 for it and then
    // goes on. At S - 5 the device has already switched, but CURRENT must still be the old one.
    ASSERT_TRUE(f->RunTo(std::min(at, S - 60)));
    if (at > S - 60) f->Doc().ExecuteFromCommandHandler(9, 5, 0, 100, false);
    ASSERT_TRUE(f->RunTo(at));
    f->Doc().m_bRunning = false;
    f->Doc().m_evShutdown.Set();
    EXPECT_TRUE(f->RunUntil([&] { return f->Ended(); }));
    EXPECT_TRUE(f->Doc().Has("result 0"));
    EXPECT_FALSE(f->Doc().Has("CANCEL"));
    EXPECT_EQ(f->CurrentName(), "Evening");
  }
}

TEST(ReconfigCases, LinkLossInEachWait) {
  const std::time_t S = Local(10, 5, 0);
  struct Case {
    const char* what;
    std::time_t at;
    // True only for a loss after the device switch at E - 15: the change is then completed without
    // the core. Before that point a loss ends the run and CURRENT stays.
    bool onAir;
  };
  const std::vector<Case> cases = {
      {"S - 119", S - 200, false}, {"EXECUTE", S - 60, false}, {"E - 15", S - 30, false}, {"E", S - 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = std::make_unique<Station>();
    f->Schedule("Morning", 10, 5, 0);
    f->Doc().StartReconfiguration();
    ASSERT_TRUE(f->RunTo(std::min(c.at, S - 60)));
    if (c.at > S - 60) f->Doc().ExecuteFromCommandHandler(9, 5, 0, 100, false);
    ASSERT_TRUE(f->RunTo(c.at));
    f->Doc().SetCommandHandlerConnected(false);
    EXPECT_TRUE(f->RunUntil([&] { return f->Ended(); }));
    EXPECT_EQ(f->Doc().Has("result 1"), c.onAir);
    EXPECT_FALSE(f->Doc().Has("CANCEL"));  // nothing goes to a core that is gone
    EXPECT_EQ(f->CurrentName(), c.onAir ? "Morning" : "Evening");
  }
}

TEST_F(Reconfig, ASecondStartWaitsForTheFirstThreadToEnd) {
  Schedule("Morning", 10, 5, 0);
  // the first thread hangs in its store for longer than the 1000 ms of the stop request
  platform::Event release{platform::Event::Kind::Manual};
  std::atomic<int> stores{0};
  Doc().onStore = [&] {
    // Only the first store blocks. The bound lets the thread go on even when the test fails before
    // it sets the event.
    if (++stores == 1) release.Wait(20000);
  };
  Doc().StartReconfiguration();
  ASSERT_TRUE(RunUntil([&] { return stores.load() == 1; }));
  CSchedulerData asap;
  asap.SetConfigName("Morning");
  asap.SetProfileName("SPP_A");
  asap.SetAsap(true);
  Doc().TryReconfigurationAt(asap);
  EXPECT_TRUE(Logged("Reconfig lock failure"));
  EXPECT_EQ(Doc().maxThreadsInside.load(), 1);
  release.Set();
  ASSERT_TRUE(RunUntil([&] { return Doc().Has("result"); }));
  // The result is noted while the thread is still inside, so its end is awaited separately; a
  // start before that could be turned away again.
  ASSERT_TRUE(RunUntil([&] { return !Doc().IsReconfigThreadRunning(); }));
  Doc().StartReconfiguration();  // the next due check starts the deferred one
  ASSERT_TRUE(RunUntil([&] { return Doc().Has("ACTIVATE"); }));
  EXPECT_EQ(Doc().maxThreadsInside.load(), 1);
}

// The EXECUTE's UTC time of day becomes local time (UTC + 1 here), with the carry.
TEST_F(Reconfig, ExecuteTimeIsCarriedIntoLocalTime) {
  struct Case {
    int h, m, s;
    const char* local;
  };
  // The second row crosses midnight, where hour 23 + 1 must become 0 and not 24; the third stops
  // just short of it. Minutes, seconds and frame count pass through unchanged.
  const std::vector<Case> cases = {{9, 5, 0, "10:05:00"}, {23, 30, 15, "00:30:15"}, {22, 59, 59, "23:59:59"}};
  for (const Case& c : cases) {
    Doc().ExecuteFromCommandHandler(c.h, c.m, c.s, 7, false);
    int h, m, s;
    Doc().m_scheduler.GetExecutionItem().GetTime(h, m, s);
    EXPECT_EQ(Format("%02d:%02d:%02d", h, m, s), c.local);
    EXPECT_EQ(Doc().m_scheduler.GetExecutionItem().GetFrameCount(), 7);
    EXPECT_EQ(Doc().m_bExecuteReceived.load(), 1);
  }
}

// The device switch waits to its time to the microsecond (on the stepped clock: the whole
// milliseconds left, rounded up, so never early); a cancel before it sends nothing.
TEST_F(Reconfig, TheDeviceSwitchComesAtItsTimeAndNotAfterACancel) {
  auto smuxSends = [&] {
    std::vector<RecordingDevice::Sent> out;
    for (const auto& s : device.Sends())
      if (s.code == SM_SMUX_RECONFIG) out.push_back(s);
    return out;
  };
  const int64_t startMs = clock.UnixTimeMs();
  std::atomic<int> switched{-1};
  // The due time is 2.3 ms ahead, which the millisecond clock can only meet at 3 ms. The call
  // needs a thread of its own because it waits on the clock that this test moves; -1 means it
  // hasn't returned.
  std::thread t([&] { switched = Doc().SwitchDeviceAt(startMs * 1000 + 2300) ? 1 : 0; });
  const bool ended = RunUntil([&] { return switched.load() != -1; });
  // If the switch never came, the clock is let run so that the join can return. The assertion
  // waits until after the join, because leaving the test with a joinable std::thread would end the
  // program.
  if (!ended) clock.RunFree();
  t.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(switched.load(), 1);
  ASSERT_EQ(smuxSends().size(), 1u);
  EXPECT_EQ(smuxSends()[0].atMs, startMs + 3);
  EXPECT_EQ(Doc().m_nReconfigState.load(), 3);
  EXPECT_TRUE(Logged("Reconfigure SM at "));

  // The first switch left state 3. Setting it back to 2 lets the last check show that a cancelled
  // switch doesn't touch the state.
  Doc().SetReconfigState(2);
  std::thread t2([&] { switched = Doc().SwitchDeviceAt((clock.UnixTimeMs() + 10000) * 1000) ? 1 : 0; });
  const bool waiting = clock.WaitForWaiter(1000);  // the wait looks at the time again every second
  // The clock isn't moved in this half, so only the cancel can end the wait; the count of one
  // telegram below is still that of the first switch.
  Doc().m_evCancel.Set();
  t2.join();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(switched.load(), 0);
  EXPECT_EQ(smuxSends().size(), 1u);
  EXPECT_EQ(Doc().m_nReconfigState.load(), 2);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
