// The document side of the settings sheet ("Multiplexer Configuration", 32827) and of the
// first multiplexer configuration with the encoder detection (33140): what the pages get,
// what the document asks and sends after the sheet has closed, what it takes back. The
// sheet is a scripted stand-in whose pages' sends appear in the device's command list;
// the control-file core answers connects and disconnects.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "common/Format.h"
#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/config/tests/SheetTestSupport.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::mainprogram::testing {
namespace {

using P = ConfigSheetPage;
// The result a scripted wizard returns for Finish. A plain sheet ends with IDOK instead, so the
// two results take different ways through the document.
constexpr int kFinish = 12325;

// Records each command with the bytes the library sends of it; the pages' sends come in
// as "<page>" entries. A detection request is answered with the codec list at once.
class RecordingDevice final : public IDeviceLink {
 public:
  // The port calls are stubs that report 1 without doing anything. GetCommand reports 0, so
  // encoder lists do not arrive by polling; a test hands them to the document with
  // DispatchDeviceMessage.
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  // Writes a command as text: the code in decimal, then the first n bytes of its data in decimal.
  // A four-byte id of 0x77 under code 92 becomes "92 119 0 0 0", low byte first. The data must
  // hold at least n bytes for the codes listed here.
  int SendCommand(unsigned code, const void* data) override {
    size_t n = 0;
    switch (code) {
      case SM_SET_PARAMETER: n = 2; break;
      case SM_SET_SPP_ID: n = 4; break;
      case SM_SET_STI_TX_SLOTS:
      case SM_SET_STI_HSD_INPUT: n = 4; break;
      case SM_SET_STI_E1_INPUT: n = 3; break;
      case SM_SET_SLOT_CONFIG: n = 20; break;
      case SM_SELECT_DEVICE: n = 1; break;
      case SM_ENCODER_COMMAND: n = 4; break;
      // Stream ids are logged as twenty 16-bit numbers and not as bytes, so that 4000 reads "4000"
      // and not "160 15". The leading "90" is a literal that StreamIds() repeats; change both
      // together.
      case SM_SET_STREAM_IDS: {
        const auto* ids = static_cast<const uint16_t*>(data);
        std::string line = "90";
        for (int i = 0; i < 20; ++i) line += Format(" %u", ids[i]);
        sent.push_back(line);
        return 1;
      }
      // With n left at 0 the data pointer is not read, and the entry is the bare code, such as
      // "308". A command that gets a payload worth checking needs its own case above.
      default: break;
    }
    // Link states go into a list of their own. In the command list they would break the exact
    // comparisons, because connecting and disconnecting would add entries there.
    if (code == SM_SET_LINK_STATE) {
      // the link state follows the command handler's connection
      linkStates.push_back(*static_cast<const uint8_t*>(data));
      return 1;
    }
    std::string line = std::to_string(code);
    for (size_t i = 0; i < n; ++i) line += Format(" %u", static_cast<const uint8_t*>(data)[i]);
    sent.push_back(line);
    // The callback runs after the command is logged and before SendCommand returns, so the
    // document must cope with an encoder list that arrives while it is still sending the request.
    if (code == SM_DETECT_ENCODERS && onDetect) onDetect();
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  // The commands from the first one starting with the text (all when there is none).
  std::vector<std::string> From(const std::string& prefix) const {
    // Searching backwards from position 0 matches at the start of the entry and nowhere else. The
    // match is on text, so "30" finds "304" as well as "308".
    for (size_t i = 0; i < sent.size(); ++i)
      if (sent[i].rfind(prefix, 0) == 0) return {sent.begin() + static_cast<std::ptrdiff_t>(i), sent.end()};
    return {};
  }
  // Compares whole entries: "92 119" does not find "92 119 0 0 0".
  bool Has(const std::string& line) const { return std::find(sent.begin(), sent.end(), line) != sent.end(); }
  // The document's commands and the pages' "<page>" entries share this one list, which is what
  // lets a test check the order between them.
  std::vector<std::string> sent;
  std::vector<uint8_t> linkStates;
  std::function<void()> onDetect;
};

// One run of the sheet as the test scripts it.
struct SheetScript {
  // The tests fill this struct by position, for example {IDOK, {}, modified, store, reconnect,
  // true}. Moving a member would silently give the scripts another meaning, since the three sets
  // have the same type.
  int result = platform::IDOK;
  std::function<void(ConfigSheetValues&)> edit;  // what the operator changes
  // These sets are what the pages answer about themselves, independent of edit. A script that
  // changes a value without naming its page here still reports that page as unmodified.
  std::set<P> modified, store, reconnect;
  bool encoderParams = false;
  bool detect = false;
};

// Hands the document one scripted sheet per request and keeps what it was asked for. The scripts
// are used up from the front, while given and wizards grow with each sheet, so their size tells
// how often one was opened.
class ScriptedSheets final : public IMultiplexerConfigSheets {
 public:
  explicit ScriptedSheets(RecordingDevice& device) : device_(device) {}
  std::unique_ptr<IMultiplexerConfigSheet> CreateConfigSheet(bool wizard, const ConfigSheetValues& values) override {
    given.push_back(values);
    wizards.push_back(wizard);
    // The script is copied before pop_front destroys the original. When none is left the sheet
    // cancels itself, so an unexpected further opening ends quietly and shows up in the size of
    // given.
    SheetScript script = scripts.empty() ? SheetScript{platform::IDCANCEL} : scripts.front();
    if (!scripts.empty()) scripts.pop_front();
    // The sheet works on its own copy of the values, so given keeps what the document passed in,
    // untouched by the script's edit.
    return std::make_unique<Sheet>(script, values, device_);
  }
  std::deque<SheetScript> scripts;
  std::vector<ConfigSheetValues> given;
  std::vector<bool> wizards;

 private:
  class Sheet final : public IMultiplexerConfigSheet {
   public:
    Sheet(SheetScript s, ConfigSheetValues v, RecordingDevice& d) : s_(std::move(s)), v_(std::move(v)), d_(d) {}
    int Run() override {
      // The edit is applied whatever the result is, also for Cancel. A test can therefore check
      // that the document leaves changed values alone when the operator backs out.
      if (s_.edit) s_.edit(v_);
      return s_.result;
    }
    ConfigSheetValues Values() const override { return v_; }
    bool IsModified(P p) const override { return s_.modified.count(p) != 0; }
    bool NeedsStore(P p) const override { return s_.store.count(p) != 0; }
    bool NeedsReconnect(P p) const override { return s_.reconnect.count(p) != 0; }
    bool AreEncoderParamsModified() const override { return s_.encoderParams; }
    void SendToDevice(P p, bool force) override {
      // Indexed by the numeric value of ConfigSheetPage, so the names must stand in the order of
      // that enum, with one for each page. A forced send reads "<ids> forced" and fails a
      // comparison that expects "<ids>".
      static const char* names[] = {"<ids>", "<output>", "<input>", "<codec>"};
      d_.sent.push_back(std::string(names[static_cast<int>(p)]) + (force ? " forced" : ""));
    }
    bool IsDetectRequested() const override { return s_.detect; }

   private:
    SheetScript s_;
    ConfigSheetValues v_;
    RecordingDevice& d_;
  };
  RecordingDevice& device_;
};

class Sheets : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ChannelHost>(&clock, true, &dialogs);
    // The core posts its answers to the host's window, so the host has to exist first.
    core = std::make_unique<AnsweringCore>(host->window.Handle());
    // A failure here ends the set-up and the test body is not run.
    ASSERT_TRUE(Doc().StartCommandHandler(0));
    Doc().m_context.deviceLink = &device;
    Doc().m_pConfigSheets = &sheets;
    // four codecs detected on the one device
    Doc().m_nCodecCount[0] = 4;
    // Every slot gets its number, counted from 1, but only the first four get an address and a
    // name. Slot index 2 is thus number 3, address 0x23, "Enc 3".
    for (size_t i = 0; i < kCodecTableSize; ++i) {
      Doc().m_codecs[0][i].SetNumber(static_cast<int32_t>(i + 1));
      if (i < 4) {
        Doc().m_codecs[0][i].SetAddress(static_cast<uint8_t>(0x21 + i));
        Doc().m_codecs[0][i].SetName(Format("Enc %zu", i + 1));
      }
    }
    Doc().m_bUni = false;
    // The file outlives a test, so a leftover from an earlier one would spoil the checks on
    // whether this run wrote it.
    std::filesystem::remove(ProgramFolder() + "standard.mcf");
  }
  void TearDown() override { Doc().m_pConfigSheets = nullptr; }
  ChannelDoc& Doc() { return *host->doc; }
  // Connected to the command handler, as in normal operation.
  void Connect() {
    ASSERT_TRUE(Doc().SendConnect(true));
    // Drops the CONNECT just sent, so that Words() afterwards shows the traffic of the action
    // under test alone.
    core->envelopes.clear();
  }
  static std::string StreamIds() {
    return "90 1 2 3 4 5 6 7 8 9 10 4000 4001 4002 4003 4004 4005 4006 4007 4008 4009";
  }

  // Members are destroyed in reverse order: the core goes first, then the host, and last the
  // clock, dialogs and device that the host and its document point to. Keep host and core at the
  // end.
  FastClock clock;
  FakeDialogs dialogs;
  RecordingDevice device;
  ScriptedSheets sheets{device};
  platform::ScriptedMessageService boxes;
  std::unique_ptr<ChannelHost> host;
  std::unique_ptr<AnsweringCore> core;
};

TEST_F(Sheets, WithoutSheetsNothingRuns) {
  Doc().m_pConfigSheets = nullptr;
  host->views.calls.clear();
  // The command still counts as handled without sheets, and the views are refreshed.
  EXPECT_TRUE(Doc().OnCommand(32827));
  EXPECT_EQ(host->views.calls, (std::vector<std::string>{"UpdateAllViews(0)", "UpdateStatusPanel"}));
  EXPECT_FALSE(Doc().DetectEncoders());
  EXPECT_TRUE(device.sent.empty());
}

TEST_F(Sheets, ThePagesGetTheDocumentsValues) {
  // The numbers mostly differ from each other and from the set-up, so a value that lands in the
  // wrong field is noticed.
  Doc().m_nSppId = 0x1234;
  Doc().m_nEpId = 0x56;
  Doc().m_nLineInterface = 5;
  Doc().m_nCfLength = 200;
  Doc().m_bTwoDevices = true;
  Doc().m_bUni = true;
  Doc().m_nIFirstSlot = 7;
  Doc().m_nHsdInput = 1;
  Doc().m_nHsdDataRate = 3;
  Doc().m_nLsdInput = 1;
  Doc().m_nLsdDataRate = 4;
  Doc().m_scheduler.SetKorvaTime(25);
  Doc().m_scheduler.SetSclFile("day.scl");
  // These three go into the profile and not into the document: the sheet's FIG values and the
  // shared mode have to be read from there when the command runs. FigO3Cond counts from 1 and
  // therefore appears as cond[2].
  host->profile.WriteProfileInt("FIG", "FigIPort", 0x278);
  host->profile.WriteProfileInt("FIG", "FigO3Cond", 9);
  host->profile.WriteProfileInt("VYD", "DABMODE", 3);
  sheets.scripts = {SheetScript{platform::IDCANCEL}};
  Doc().OnCommand(32827);
  ASSERT_EQ(sheets.given.size(), 1u);
  EXPECT_FALSE(sheets.wizards[0]);
  const ConfigSheetValues& v = sheets.given[0];
  EXPECT_EQ(v.sppId, 0x1234u);
  EXPECT_EQ(v.epId, 0x56u);
  EXPECT_EQ(v.lineInterface, 5);
  EXPECT_EQ(v.cfLength, 200);
  EXPECT_TRUE(v.twoDevices);
  EXPECT_FALSE(v.backchannel) << "Uni: no back channel";
  EXPECT_EQ(v.iFirstSlot, 7);
  EXPECT_EQ(v.hsdInput, 1);
  EXPECT_EQ(v.hsdDataRate, 3);
  EXPECT_EQ(v.lsdInput, 1u);
  EXPECT_EQ(v.lsdDataRate, 4);
  EXPECT_EQ(v.korvaTime, 25);
  EXPECT_EQ(v.sclFile, "day.scl");
  EXPECT_EQ(v.figInput.port, 0x278);
  EXPECT_EQ(v.figOutput.cond[2], 9);
  EXPECT_EQ(host->shared.mode, 3) << "the shared settings are read first";
  // copies of the detected codecs; the slots after them fresh, with their numbers
  EXPECT_EQ(v.codecCount, 4);
  EXPECT_EQ(v.codecs[2].GetAddress(), 0x23);
  EXPECT_EQ(v.codecs[2].GetName(), "Enc 3");
  for (size_t i = 4; i < kCodecTableSize; ++i) {
    EXPECT_EQ(v.codecs[i].GetNumber(), static_cast<int32_t>(i + 1));
    EXPECT_EQ(v.codecs[i].GetAddress(), CCodecData().GetAddress());
  }
  // Cancel: nothing sent, the views updated
  EXPECT_TRUE(device.sent.empty());
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(Sheets, OkWithoutChangesSendsTheLoginThePagesAndTheStreamIds) {
  Connect();
  sheets.scripts = {SheetScript{}};
  Doc().OnCommand(32827);
  // The pages are told to send even though none reports a change. The order matters: the output
  // page goes before the stream ids, and the other three pages follow them.
  EXPECT_EQ(device.sent, (std::vector<std::string>{"308", "<output>", StreamIds(), "<ids>", "<input>", "<codec>"}));
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_TRUE(core->envelopes.empty()) << "no disconnect, no connect";
  // The pair ends in 10 for the plain sheet; after the wizard's Finish it ends in 90.
  EXPECT_EQ(Doc().finishes, (std::vector<std::pair<int, int>>{{0, 10}}));
  EXPECT_EQ(dialogs.waitBoxes, (std::vector<std::string>{"open 1 90 seconds", "close 1"}));
  EXPECT_TRUE(std::filesystem::exists(ProgramFolder() + "standard.mcf"));
  EXPECT_EQ(host->profile.Get("CONFIG", "SPPID"), "0");
  EXPECT_TRUE(host->profile.Has("Scheduler", "KorvaTime")) << "the scheduler saved its settings";
  EXPECT_TRUE(host->profile.Has("VYD", "TimeoutCount")) << "the shared settings written back";
  EXPECT_TRUE(host->profile.Has("FIG", "FigIMode")) << "the FIG input settings saved";
}

TEST_F(Sheets, WhatThePagesAnswersMakeTheDocumentSend) {
  struct Case {
    const char* name;
    SheetScript script;
    bool connected;
    std::vector<std::string> core;  // to the command handler
    bool asks;
    std::vector<std::string> device;
  };
  const std::string ids = StreamIds();
  const std::vector<std::string> pages1 = {"308", "<output>", ids, "<ids>", "<input>", "<codec>"};
  // Puts the entries common to all cases between a head and a tail. with({"8"}, {"7"}) gives 8,
  // 308, <output>, the stream ids, <ids>, <input>, <codec>, 7.
  auto with = [&](std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), pages1.begin(), pages1.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The cases separate the pages' answers. A page needing a reconnect brings DISCONNECT and
  // CONNECT, or CONNECT alone when there was no connection. The question goes with "8" at the
  // start and "7" at the end; a change of the provider ids reconnects without asking, and a change
  // of the encoder slots asks without reconnecting.
  const std::vector<Case> cases = {
      {"control-file length, connected",
       {platform::IDOK, {}, {P::StiOutput}, {P::StiOutput}, {P::StiOutput}},
       true,
       {"DISCONNECT", "CONNECT"},
       true,
       with({"8"}, {"304", "305", "306", "7"})},
      {"control-file length, not connected",
       {platform::IDOK, {}, {P::StiOutput}, {P::StiOutput}, {P::StiOutput}},
       false,
       {"CONNECT"},
       true,
       with({"8"}, {"304", "305", "306", "7"})},
      {"STI input",
       {platform::IDOK, {}, {P::StiInput}, {P::StiInput}, {}},
       true,
       {},
       true,
       with({"8"}, {"304", "305", "306", "7"})},
      {"provider ids",
       {platform::IDOK, {}, {P::Ids}, {}, {P::Ids}},
       true,
       {"DISCONNECT", "CONNECT"},
       false,
       with({}, {"305", "306"})},
      {"encoder slots",
       {platform::IDOK, {}, {P::Codec}, {}, {}},
       true,
       {},
       true,
       with({"8"}, {"7"})},
      {"encoder parameters only",
       {platform::IDOK, {}, {}, {}, {}, true},
       true,
       {},
       false,
       with({}, {"512 255 31 0 0", "305", "306"})},
  };
  // All cases run on the same document, so each starts with what the one before left behind. The
  // lists are emptied and the connection is brought to the state the case wants before the sheet
  // opens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.sent.clear();
    boxes.Clear();
    if (c.connected && !Doc().IsCommandHandlerConnected()) Connect();
    if (!c.connected && Doc().IsCommandHandlerConnected()) {
      ASSERT_TRUE(Doc().SendDisconnect(true));
    }
    // Connecting or disconnecting for the preparation also reached the core and must not count as
    // the document's own traffic.
    core->envelopes.clear();
    if (c.asks) boxes.Answer(platform::IDYES);
    sheets.scripts = {c.script};
    Doc().OnCommand(32827);
    EXPECT_EQ(core->Words(), c.core);
    EXPECT_EQ(boxes.Texts().empty(), !c.asks);
    if (c.asks) {
      EXPECT_EQ(boxes.Texts()[0], "This will cause a short interruption of the audio signal.\nAre you sure ?");
      // The low four bits of a message box type hold the button set; icon and default button are
      // masked out and may change freely.
      EXPECT_EQ(boxes.Shown()[0].type & 0xF, platform::MB_YESNO);
    }
    EXPECT_EQ(device.sent, c.device);
    EXPECT_TRUE(Doc().IsCommandHandlerConnected()) << "connected again at the end";
  }
}

TEST_F(Sheets, TheTimeoutOfTheSharedSettingsReconnects) {
  Connect();
  // The old value has to go into the profile, because the document reads the shared settings from
  // there before it opens the sheet. The edit then changes 200 to 400 while the sheet runs, and
  // that difference alone causes the reconnect: the script names no page.
  host->profile.WriteProfileInt("VYD", "TimeoutCount", 200);
  SheetScript s;
  s.edit = [&](ConfigSheetValues&) { host->shared.timeout = 400; };  // the shared settings page
  sheets.scripts = {s};
  Doc().OnCommand(32827);
  EXPECT_EQ(core->Words(), (std::vector<std::string>{"DISCONNECT", "CONNECT"}));
  EXPECT_EQ(host->profile.Get("VYD", "TimeoutCount"), "400");
}

TEST_F(Sheets, NoToTheQuestionLeavesDeviceAndDocumentAlone) {
  Connect();
  Doc().m_nCfLength = 100;
  SheetScript s{platform::IDOK, {}, {P::StiOutput}, {P::StiOutput}, {P::StiOutput}};
  // Both edited values differ from the document's 100 and 0, so taking over either of them despite
  // the No would show.
  s.edit = [](ConfigSheetValues& v) {
    v.cfLength = 200;
    v.lsdInput = 1;
  };
  sheets.scripts = {s};
  boxes.Answer(platform::IDNO);
  Doc().OnCommand(32827);
  EXPECT_TRUE(device.sent.empty());
  EXPECT_EQ(Doc().m_nCfLength, 100);
  EXPECT_EQ(Doc().m_nLsdInput, 0u);
  EXPECT_TRUE(Doc().finishes.empty());
  EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "standard.mcf"));
  // the command handler that was disconnected for the change comes back
  EXPECT_EQ(core->Words(), (std::vector<std::string>{"DISCONNECT", "CONNECT"}));
  EXPECT_TRUE(Doc().IsCommandHandlerConnected());
}

TEST_F(Sheets, WithoutBackChannelTheOperatorIsWarned) {
  Connect();
  SheetScript s{platform::IDOK, {}, {P::StiInput}, {P::StiInput}, {}};
  s.edit = [](ConfigSheetValues& v) { v.backchannel = false; };
  sheets.scripts = {s};
  // Answers are used in order: Yes to the interruption question, then OK to the warning about the
  // back channel.
  boxes.Answer({platform::IDYES, platform::IDOK});
  Doc().OnCommand(32827);
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(boxes.Texts()[1],
            "You will not be able to receive\nerror messages, because you do not\nhave a control file backchannel!");
  // The second group of four bits holds the icon.
  EXPECT_EQ(boxes.Shown()[1].type & 0xF0, platform::MB_ICONEXCLAMATION);
  // The document keeps the opposite of the page's value: backchannel false becomes m_bUni true.
  EXPECT_TRUE(Doc().m_bUni);
}

TEST_F(Sheets, TheDocumentTakesThePagesValuesBackWithTheLsdInput) {
  Connect();
  SheetScript s{platform::IDOK, {}, {P::StiOutput, P::StiInput, P::Ids}, {P::StiOutput, P::StiInput}, {}};
  s.edit = [](ConfigSheetValues& v) {
    v.sppId = 0xABC;
    v.epId = 0x12;
    v.lineInterface = 2;
    v.lineClk = 1;
    v.frameFormat = 1;
    v.oFirstSlot = 3;
    v.oUsedSlots = 5;
    v.cfLength = 64;
    v.iFirstSlot = 9;
    v.hsdInput = 1;
    v.hsdDataRate = 6;
    v.lsdInput = 1;
    v.lsdDataRate = 5;
    v.e1Input = true;  // the page offers none of these two: E1 input 0, one used slot
    v.iUsedSlots = 4;
    v.codecs[0].SetName("Morning");
    v.codecs[0].SetNumber(77);  // numbers stay the document's
    v.korvaTime = 12;
    v.figInput.port = 0x3BC;
  };
  sheets.scripts = {s};
  boxes.Answer(platform::IDYES);
  Doc().OnCommand(32827);
  ChannelDoc& d = Doc();
  EXPECT_EQ(d.m_nSppId, 0xABCu);
  EXPECT_EQ(d.m_nEpId, 0x12u);
  // The profile holds ids in decimal text, so 0xABC is stored as "2748" and 0x12 as "18".
  EXPECT_EQ(host->profile.Get("CONFIG", "SPPID"), std::to_string(0xABC));
  EXPECT_EQ(host->profile.Get("CONFIG", "EPID"), std::to_string(0x12));
  EXPECT_EQ(d.m_nLineInterface, 2);
  EXPECT_EQ(d.m_nLineClk, 1);
  EXPECT_EQ(d.m_nFrameFormat, 1);
  EXPECT_EQ(d.m_nOFirstSlot, 3);
  EXPECT_EQ(d.m_nOUsedSlots, 5);
  EXPECT_EQ(d.m_nCfLength, 64);
  EXPECT_EQ(d.m_nIFirstSlot, 9);
  EXPECT_EQ(d.m_nHsdInput, 1);
  EXPECT_EQ(d.m_nHsdDataRate, 6);
  EXPECT_EQ(d.m_nLsdInput, 1u) << "the LSD switch the page sent";
  EXPECT_EQ(d.m_nLsdDataRate, 5) << "the LSD rate the page sent";
  EXPECT_EQ(d.m_nE1Input, 0);
  EXPECT_EQ(d.m_nIUsedSlots, 1);
  EXPECT_EQ(d.m_codecs[0][0].GetName(), "Morning");
  EXPECT_EQ(d.m_codecs[0][0].GetNumber(), 1);
  EXPECT_EQ(d.m_scheduler.GetKorvaTime(), 12);
  EXPECT_EQ(host->profile.Get("FIG", "FigIPort"), std::to_string(0x3BC));
  // the settings file beside the program says the same
  std::ifstream mcf(ProgramFolder() + "standard.mcf");
  std::stringstream text;
  text << mcf.rdbuf();
  EXPECT_NE(text.str().find("LsdInput"), std::string::npos);
  CMavrokDoc::Context c = d.m_context;
  // A second document with the same context loads the file, which shows that the values really
  // went through it and can be read back.
  ChannelDoc fresh(c);
  ASSERT_TRUE(fresh.LoadMultiplexerConfiguration(ProgramFolder() + "standard.mcf", false));
  EXPECT_EQ(fresh.m_nLsdInput, 1u);
  EXPECT_EQ(fresh.m_nLsdDataRate, 5);
  EXPECT_EQ(fresh.m_nCfLength, 64);
}

// ---- the first multiplexer configuration

TEST_F(Sheets, TheWizardShowsTheDetectedEncoders) {
  struct Case {
    bool two;
    std::string caption;
    std::string result;
  };
  Doc().m_nCodecCount[1] = 2;
  Doc().m_nCodecCount[2] = 1;
  // Both devices get copies of the first two codecs, so the titles t0 and t1 serve for all the
  // expected texts.
  for (int t : {1, 2})
    for (size_t i = 0; i < 2; ++i) Doc().m_codecs[t][i] = Doc().m_codecs[0][i];
  const std::string t0 = Doc().m_codecs[0][0].FormatTitle(0), t1 = Doc().m_codecs[0][1].FormatTitle(1);
  const std::vector<Case> cases = {
      {false, "4 Encoder",
       "\r\n" + t0 + "\r\n" + t1 + "\r\n" + Doc().m_codecs[0][2].FormatTitle(2) + "\r\n" +
           Doc().m_codecs[0][3].FormatTitle(3)},
      {true, "2/1 Encoder", "KORVA 1\r\n\r\n" + t0 + "\r\n" + t1 + "\r\n\r\nKORVA 2\r\n\r\n" + t0},
  };
  // With one device the caption is the count of list 0; with two it is the counts of lists 1 and
  // 2, "2/1". The titles start again at index 0 for the second device, which is why its part
  // begins with t0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    sheets.given.clear();
    Doc().m_bTwoDevices = c.two;
    sheets.scripts = {SheetScript{platform::IDCANCEL}};
    // The qualified call goes straight to the base class. The tests below clear recordDetect and
    // call through ChannelDoc instead.
    EXPECT_FALSE(Doc().CMavrokDoc::DetectEncoders());
    ASSERT_EQ(sheets.given.size(), 1u);
    EXPECT_TRUE(sheets.wizards.back());
    EXPECT_EQ(sheets.given[0].detectCaption, c.caption);
    EXPECT_EQ(sheets.given[0].detectResult, c.result);
  }
  EXPECT_EQ(dialogs.splash.back(), "100 Finishing initialization");
  EXPECT_TRUE(device.sent.empty());
}

TEST_F(Sheets, FinishSendsTheWholeSettingSequence) {
  Connect();
  Doc().recordDetect = false;
  Doc().m_bInitialConfigSwitch = true;
  SheetScript s{kFinish};
  s.edit = [](ConfigSheetValues& v) {
    v.lsdInput = 1;
    v.lsdDataRate = 2;
    v.sppId = 0x77;
  };
  sheets.scripts = {s};
  Doc().OnCommand(33140);
  EXPECT_FALSE(Doc().m_bInitialConfigSwitch) << "the -IC start state ends";
  EXPECT_EQ(Doc().m_nLsdInput, 1u);
  EXPECT_EQ(Doc().m_nLsdDataRate, 2);
  EXPECT_EQ(host->profile.Get("CONFIG", "SPPID"), std::to_string(0x77));
  // the device command sequence instead of the pages' own sends
  ASSERT_GE(device.sent.size(), 3u);
  EXPECT_EQ(device.sent[0], "8");
  EXPECT_EQ(device.sent[1], "308");
  // The id 0x77 is 119, sent as four bytes with the low one first.
  EXPECT_TRUE(device.Has("92 119 0 0 0"));
  // The last two bytes are the LSD switch and rate from the edit, 1 and 2.
  EXPECT_TRUE(device.Has("95 0 0 1 2"));
  EXPECT_EQ(device.sent.back(), "307");
  // A page entry starts with '<', so none may appear: after Finish the document sends the settings
  // itself.
  for (const std::string& line : device.sent) EXPECT_NE(line[0], '<') << line;
  EXPECT_EQ(Doc().finishes, (std::vector<std::pair<int, int>>{{0, 90}}));
  EXPECT_EQ(core->Words(), (std::vector<std::string>{"DISCONNECT", "CONNECT"}));
  EXPECT_EQ(dialogs.waitBoxes, (std::vector<std::string>{"open 1 90 seconds", "close 1"}));
}

TEST_F(Sheets, CancelOfTheWizardKeepsTheStartState) {
  Doc().recordDetect = false;
  Doc().m_bInitialConfigSwitch = true;
  sheets.scripts = {SheetScript{platform::IDCANCEL}};
  Doc().OnCommand(33140);
  EXPECT_TRUE(Doc().m_bInitialConfigSwitch);
  EXPECT_TRUE(device.sent.empty());
}

TEST_F(Sheets, DetectRunsTheDetectionAndOpensTheWizardAgain) {
  struct Case {
    bool two;
    bool answers;
    std::vector<std::string> device;  // what the device got
    size_t sheetsShown;
    bool result;
  };
  // Two devices still get a single "100". When nobody answers, the wizard is not opened again and
  // its second script stays unused. The result is false in each case, since no run ends with
  // Finish.
  const std::vector<Case> cases = {
      {false, true, {"100"}, 2, false},
      {true, true, {"100"}, 2, false},
      {false, false, {"100"}, 1, false},
  };
  Doc().recordDetect = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%s devices, %s", c.two ? "two" : "one", c.answers ? "answered" : "silent"));
    device.sent.clear();
    sheets.given.clear();
    boxes.Clear();
    dialogs.waitBoxes.clear();
    Doc().m_bTwoDevices = c.two;
    Connect();
    core->envelopes.clear();
    // the devices report their encoders: code 56 (one device), 226 from each of two
    device.onDetect = [&] {
      // Without a reply the document has to wait for its time-out, which FastClock shortens
      // tenfold.
      if (!c.answers) return;
      uint8_t list[kDeviceBufferSize] = {};
      // The two messages are laid out differently. With two devices, byte 0 is the device, byte 1
      // the count, and the addresses start at byte 2; with one device, byte 0 is the count and the
      // addresses start at byte 1. The buffer is reused for device 2, so the old second address is
      // cleared.
      if (c.two) {
        list[0] = 1;
        list[1] = 2;
        list[2] = 0x21;
        list[3] = 0x22;
        Doc().DispatchDeviceMessage(RDZ_CODEC_LIST, list);
        list[0] = 2;
        list[1] = 1;
        list[3] = 0;
        Doc().DispatchDeviceMessage(RDZ_CODEC_LIST, list);
      } else {
        list[0] = 3;
        list[1] = 0x21;
        list[2] = 0x22;
        list[3] = 0x23;
        Doc().DispatchDeviceMessage(SM_GET_CODEC_LIST, list);
      }
    };
    // The wizard returns Cancel here too; it is the detect flag that makes the document run the
    // detection.
    SheetScript detect{platform::IDCANCEL};
    detect.detect = true;
    sheets.scripts = {detect, SheetScript{platform::IDCANCEL}};
    boxes.Answer(platform::IDOK);
    EXPECT_EQ(Doc().DetectEncoders(), c.result);
    EXPECT_EQ(sheets.given.size(), c.sheetsShown);
    std::vector<std::string> detections;
    // Other commands sent along the way are left out, so this checks the number of detection
    // requests and nothing else.
    for (const std::string& l : device.sent)
      if (l == "100") detections.push_back(l);
    EXPECT_EQ(detections, c.device);
    EXPECT_TRUE(dialogs.mainEnabled);
    EXPECT_EQ(core->Words(), (std::vector<std::string>{"DISCONNECT", "CONNECT"}));
    EXPECT_EQ(dialogs.waitBoxes.front(), "open 1 90 seconds");
    EXPECT_EQ(dialogs.waitBoxes[1], "close 1");
    if (c.answers) {
      EXPECT_TRUE(boxes.Texts().empty());
      ASSERT_EQ(sheets.given.size(), 2u);
      // The set-up gave list 0 four codecs, so "3 Encoder" can come only from the list just
      // reported.
      EXPECT_EQ(sheets.given[1].detectCaption, c.two ? "2/1 Encoder" : "3 Encoder") << "the wizard with the new list";
    } else {
      ASSERT_EQ(boxes.Texts().size(), 1u);
      EXPECT_EQ(boxes.Texts()[0], "An error ocoured during detection of the encoders\nPlease try again!");
    }
  }
}

}  // namespace
}  // namespace vyd::mainprogram::testing
