#pragma once
// The document with its own command channel, configuration files and FIG-encoding
// exchange in the headless host: only the operations of the parts built elsewhere (the
// reconfiguration thread, the device set-up, the conformity check) are recorded. Beside it
// a stand-in for the operator interface's dialogs, and an in-process peer in the place of
// the control-file core: the window "VYD Command Handler" on the test thread with both
// channels' mailslots, which collects what the document sends, record by record.
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/tests/DocTestHost.h"
#include "mainprogram/links/MailslotLink.h"
#include "platform/mailslot/Mailslot.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram::testing {

class ChannelDoc final : public CMavrokDoc {
 public:
  // Tests never set the machine's clock: the clock setter refuses.
  explicit ChannelDoc(const Context& context) : CMavrokDoc(context) {
    m_setSystemClock = [](const timespec&) {
      errno = EPERM;
      return -1;
    };
  }
  void StartReconfiguration() override { ++startReconfigurations; }
  bool ConvertConfigurations(const std::string& o, const std::string& n, const std::vector<std::string>& names,
                             bool quiet) override {
    conversions.push_back(o + ">" + n + (quiet ? " quiet" : "") + " " + std::to_string(names.size()));
    return true;
  }
  std::string FormatSettingsReport() override { return "Settings report line 1\nline 2"; }
  void ExecuteFromCommandHandler(int h, int m, int s, int fc, bool local) override {
    executes.push_back(Format("%02d:%02d:%02d %d %s", h, m, s, fc, local ? "local" : "core"));
  }
  bool InitProfileLimits() override {
    ++profileLimitInits;
    return true;
  }
  bool CheckSystemConformity(bool request, const std::string* previous, bool force) override {
    conformityChecks.push_back(Format("%d %s %d", request ? 1 : 0, previous ? previous->c_str() : "<none>", force ? 1 : 0));
    return true;
  }
  bool CheckFicCapacity(bool deactivate) override {
    ficChecks.push_back(deactivate);
    return true;
  }
  bool ConvertConfiguration(CConfiguration& configuration, const std::string& profile) override {
    singleConversions.push_back(configuration.GetName() + ">" + profile);
    return convertResult;
  }
  bool recordOpenDeviceLink = true;
  bool OpenDeviceLink(bool flag) override {
    linkCalls.push_back(Format("open device link %d", flag ? 1 : 0));
    return recordOpenDeviceLink ? true : CMavrokDoc::OpenDeviceLink(flag);
  }
  // the first configuration, recorded unless the test asks for the real one
  bool recordDetect = true;
  bool DetectEncoders() override {
    if (!recordDetect) return CMavrokDoc::DetectEncoders();
    linkCalls.push_back("detect encoders");
    return detectResult;
  }
  int ChangeLinkSpeed() override {
    linkCalls.push_back("change link speed");
    return 0;
  }
  void StartFerrow() override { linkCalls.push_back("start ferrow"); }
  bool detectResult = false;
  std::vector<std::string> linkCalls;
  // the device initialisations, recorded when the test asks
  bool recordFinishes = true;
  void FinishInitialization(int waitBox, int seconds) override {
    finishes.push_back({waitBox, seconds});
    if (!recordFinishes) CMavrokDoc::FinishInitialization(waitBox, seconds);
  }
  bool recordConnectionLoss = true;
  int HandleConnectionLoss() override {
    linkCalls.push_back("connection loss");
    return recordConnectionLoss ? 1 : CMavrokDoc::HandleConnectionLoss();
  }

  std::vector<std::pair<int, int>> finishes;
  // the real report, for the tests of the device settings file
  std::string RealSettingsReport() { return CMavrokDoc::FormatSettingsReport(); }

  int startReconfigurations = 0;
  std::vector<std::pair<int, bool>> toggled;
  std::vector<std::string> conversions;
  std::vector<std::string> executes;
  int localExecutes = 0;
  int profileLimitInits = 0;
  std::vector<std::string> conformityChecks;
  std::vector<bool> ficChecks;
  std::vector<std::string> singleConversions;
  bool convertResult = true;
};

// The operator interface's dialogs: records what is shown, answers as the test says.
class FakeDialogs final : public IMavrokDialogs {
 public:
  void SetSplashText(const std::string& text, int progress) override { splash.push_back(Format("%d %s", progress, text.c_str())); }
  // Like the program's trace window, from any thread (the command channel's flushes trace
  // from the reconfiguration thread too).
  void AddTrace(int pane, const std::string& text) override {
    std::lock_guard<std::mutex> g(traceLock);
    traces[pane] += text;
  }
  std::mutex traceLock;
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void OpenWaitBox(int slot, int seconds, const std::string&, const std::string& unit) override {
    waitBoxes.push_back(Format("open %d %d %s", slot, seconds, unit.c_str()));
    if (onWaitBox) onWaitBox(slot);
  }
  void CloseWaitBox(int slot) override { waitBoxes.push_back(Format("close %d", slot)); }
  void EnableMainWindow(bool enable) override { mainEnabled = enable; }
  bool IsMainWindowEnabled() override { return mainEnabled; }
  void ScheduleStateCheck(uint32_t ms) override { stateChecks.push_back(ms); }
  void ShowAlarmDialog(bool show) override { alarmVisible = show; }
  bool IsAlarmDialogVisible() override { return alarmVisible; }
  std::optional<FileDialogChoice> RunFileDialog(const FileDialogRequest& request) override {
    fileRequests.push_back(request);
    return fileChoice;
  }
  std::optional<std::string> RunFigFileDialog(const CFIGFileList&, const std::string& name, const std::string& folder,
                                              bool) override {
    figDialogs.push_back(name + " @ " + folder);
    return figChoice;
  }
  std::optional<std::string> AskFigFileName(const std::string& oldName) override {
    nameAsked.push_back(oldName);
    if (names.empty()) return std::nullopt;
    std::string n = names.front();
    names.pop_front();
    return n;
  }
  bool RunFigConfigOverview(CFIGFileList&, bool) override { return overviewOk; }
  StoredDataChoice RunZudeDatabaseInfo(const ZudeDatabaseView& view) override {
    zudeViews.push_back(view.currentName);
    if (onZude) return onZude(view);
    return zudeChoice;
  }
  // Called as the wait box of the slot opens, and with the stored-items view instead of
  // the given answer (tests show the real windows there).
  std::function<void(int)> onWaitBox;
  std::function<StoredDataChoice(const ZudeDatabaseView&)> onZude;
  StoredDataChoice RunFigFilesInfo(const std::vector<CFFMapEntry>&) override { return figInfoChoice; }
  StoredDataChoice RunMciInfo(const std::vector<CMCIMapEntry>&) override { return mciChoice; }
  void ShowPrintList(const std::string& text) override { printLists.push_back(text); }
  int RunButtonBox(const std::string& title, const std::string&, uint32_t,
                   const std::vector<std::pair<std::string, int>>& buttons) override {
    std::string ids;
    for (const auto& [text, id] : buttons) ids += Format(" %d", id);
    buttonBoxes.push_back(title + ids);
    if (onBox) onBox();
    if (ended) {
      const int id = *ended;
      ended.reset();
      return id;
    }
    if (boxAnswers.empty()) return 2;
    const int id = boxAnswers.front();
    boxAnswers.pop_front();
    return id;
  }
  void EndButtonBox(int id) override { ended = id; }
  void SetStatusPane(int pane, const std::string& text) override { panes[pane] = text; }
  std::optional<ComSettings> RunComSettingsDialog(bool, const ComSettings& settings) override {
    comDialogs.push_back(Format("%d %d %d", settings.baud, settings.port1, settings.port2));
    if (comAnswers.empty()) return std::nullopt;
    const ComSettings s = comAnswers.front();
    comAnswers.pop_front();
    return s;
  }
  std::deque<ComSettings> comAnswers;
  std::vector<std::string> comDialogs;
  void ScheduleReconnect(uint32_t ms) override { reconnects.push_back(ms); }
  void ScheduleConnectCheck(uint32_t ms) override { connectChecks.push_back(ms); }
  std::vector<uint32_t> connectChecks;
  std::deque<int> boxAnswers;
  std::optional<int> ended;
  std::function<void()> onBox;
  std::map<int, std::string> panes;
  std::vector<uint32_t> reconnects;
  std::vector<std::string> printLists;
  int RunButtonMessageBox(const std::string& title, const std::string&, const std::vector<std::string>& buttons) override {
    buttonBoxes.push_back(title + " " + std::to_string(buttons.size()));
    return buttonAnswer;
  }

  std::vector<std::string> splash;
  std::map<int, std::string> traces;
  std::vector<std::string> errors;
  std::vector<std::string> waitBoxes;
  bool mainEnabled = true;
  std::vector<uint32_t> stateChecks;
  bool alarmVisible = false;
  std::vector<FileDialogRequest> fileRequests;
  std::optional<FileDialogChoice> fileChoice;
  std::vector<std::string> figDialogs;
  std::optional<std::string> figChoice;
  std::vector<std::string> nameAsked;
  std::deque<std::string> names;
  bool overviewOk = false;
  std::vector<std::string> zudeViews;
  StoredDataChoice zudeChoice, figInfoChoice, mciChoice;
  std::vector<std::string> buttonBoxes;
  int buttonAnswer = 0;
};

// The control-file core's end of both channels, on the test thread.
class CorePeer {
 public:
  CorePeer() {
    std::string error;
    EXPECT_TRUE(window.Create(kCommandHandlerTitle, &error)) << error;
    window.OnCommand(kCmdConnectId, [this](const platform::Message&) -> platform::LRESULT {
      toMavrok = platform::MailslotWriter::Open(kCmdOwnSlot);
      std::string e;
      if (toMavrok) ownCmd = platform::Mailslot::Create(kCmdPeerSlot, 8000, 0, &e);
      if (!ownCmd) ADD_FAILURE() << "peer slot: " << e;
      notes.push_back("connect 4004");
      return 0;
    });
    window.OnCommand(kTlConnectId, [this](const platform::Message&) -> platform::LRESULT {
      tlToMavrok = platform::MailslotWriter::Open(kTlOwnSlot);
      if (tlToMavrok) ownTl = platform::Mailslot::Create(kTlPeerSlot, 8000, 0);
      notes.push_back("connect 4009");
      return 0;
    });
    window.OnCommand(kCmdReadId, [this](const platform::Message&) -> platform::LRESULT {
      notes.push_back("read");
      const size_t before = records.size();
      ReadAll(ownCmd.get(), records, messages);
      pending.insert(pending.end(), records.begin() + static_cast<std::ptrdiff_t>(before), records.end());
      return 0;
    });
    window.OnCommand(kCmdProcessId, [this](const platform::Message&) -> platform::LRESULT {
      notes.push_back("process");
      // the core joins records until one holds "[END]"
      std::string text;
      while (!pending.empty()) {
        const std::string r = pending.front();
        pending.pop_front();
        text += (text.empty() ? "" : "\n") + r;
        if (r.find("[END]") != std::string::npos) {
          envelopes.push_back(text);
          text.clear();
        }
      }
      if (!text.empty()) envelopes.push_back(text);
      return 0;
    });
  }
  ~CorePeer() { window.Destroy(); }

  static void ReadAll(platform::Mailslot* slot, std::deque<std::string>& records, std::vector<std::string>& messages) {
    if (!slot) return;
    std::string m;
    // the notification follows the write: what was written is in the mailslot already
    slot->SetReadTimeout(0);
    while (slot->Read(m) == platform::MailslotRead::Message) {
      messages.push_back(m);
      std::string body = m;
      if (!body.empty() && body.back() == '\0') body.pop_back();
      size_t pos = 0, sep;
      while ((sep = body.find("\n\n", pos)) != std::string::npos) {
        records.push_back(body.substr(pos, sep - pos));
        pos = sep + 2;
      }
    }
  }

  // Writes the lines as records of one message, as the core writes an answer, and has the
  // document read and process it.
  void Answer(CMavrokDoc& doc, const std::vector<std::string>& lines) {
    std::string message;
    for (const std::string& l : lines) message += l + "\n\n";
    message.push_back('\0');
    ASSERT_TRUE(toMavrok) << "the document has not connected";
    ASSERT_TRUE(toMavrok->Write(message));
    doc.OnCommand(kCmdReceiveCommandHandler);
    doc.OnCommand(kCmdProcessCommandHandler);
  }
  // Everything the document sent since the last call, as records.
  std::vector<std::string> TakeRecords() {
    platform::PumpMessages();
    std::vector<std::string> out(records.begin(), records.end());
    records.clear();
    return out;
  }
  std::vector<std::string> TakeEnvelopes() {
    platform::PumpMessages();
    std::vector<std::string> out;
    out.swap(envelopes);
    return out;
  }

  platform::Window window;
  std::unique_ptr<platform::MailslotWriter> toMavrok, tlToMavrok;
  std::unique_ptr<platform::Mailslot> ownCmd, ownTl;
  std::deque<std::string> records, pending;
  std::vector<std::string> messages;
  std::vector<std::string> envelopes;
  std::vector<std::string> notes;
};

using ChannelHost = BasicDocHost<ChannelDoc>;

}  // namespace vyd::mainprogram::testing
