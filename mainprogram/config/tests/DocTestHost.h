#pragma once
// The headless host of the configuration document in tests: the main window "Mavrok" as
// a titled endpoint on the test thread, serving the document's commands (and the wait
// box's Cancel, which the main view passes on), with stand-ins for the application
// object, the views, the device link, the profile database, the Ferrow channel and the
// shared settings. The operations of the parts of the document that are built elsewhere
// are recorded by the test document.
//
// The application object loads the real parallel-port library (libdunlex.so, with dlopen)
// and puts its fake register set in place of the port, so that what the document makes
// the library do shows on the fake port.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/tests/TestSupport.h"
#include "parport/Dunlex.h"
#include "parport/DunlexTesting.h"
#include "parport/tests/FakePort.h"
#include "parport/tests/GatedPacer.h"
#include "platform/ScriptedMessageService.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram::testing {

// libdunlex.so loaded and bound by name, on the fake port; every call is recorded.
class LoadedDunlex final : public IDunlex {
 public:
  // Does not throw on failure: it reports to the running test and leaves ok_ false, after which
  // FakeApp drops the object. RTLD_NOW makes unresolved symbols show up here and not at a later
  // call.
  explicit LoadedDunlex(std::vector<std::string>& calls) : calls_(calls) {
    handle_ = ::dlopen(DUNLEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      ADD_FAILURE() << ::dlerror();
      // The function pointers are still null at this point, which the destructor allows for.
      return;
    }
    begin_ = Bind<DunlexBeginFn>("Begin");
    end_ = Bind<DunlexEndFn>("End");
    setParameter_ = Bind<DunlexSetParameterFn>("SetParameter");
    setParameter2_ = Bind<DunlexSetParameter2Fn>("SetParameter2");
    outputDataPin_ = Bind<DunlexOutputDataPinFn>("OutputDataPin");
    ttlRead_ = Bind<DunlexTtlReadFn>("TtlRead");
    errorCause_ = Bind<DunlexGetDllErrorCauseFn>("GetDllErrorCause");
    // The hooks go in before the document can reach Begin, so the library starts on the fake
    // registers from the outset. The pointer is needed just once and is not kept as a member.
    auto install = Bind<DunlexInstallTestHooksFn>("DunlexInstallTestHooks");
    // The && chain keeps install from being called through a null pointer: it runs last, once
    // every symbol was found. A result other than 1 counts as a failed load.
    ok_ = begin_ && end_ && setParameter_ && setParameter2_ && outputDataPin_ && ttlRead_ && errorCause_ && install &&
          install(&backend, &direct, &pacer, 0) == 1;
  }
  // Calls end_ directly and not End(), so the destructor adds nothing to the call list even after
  // FakeApp has already ended the library. The fake port and the pacer are members and are
  // destroyed after this body, so they outlast the library that points to them.
  ~LoadedDunlex() override {
    if (end_) end_();  // no polling thread outlives the library
    pacer.Release();
    if (handle_) ::dlclose(handle_);
  }
  bool ok() const { return ok_; }

  // The forwarding methods write their entry before the call, so the list keeps the order in which
  // the document made its calls, whatever the library answers.
  int32_t Begin(int32_t outputsOnly) override {
    calls_.push_back(vyd::Format("Begin(%d)", outputsOnly));
    return begin_(outputsOnly);
  }
  int32_t End() override {
    calls_.push_back("End()");
    return end_();
  }
  int32_t SetParameter(uint32_t window, uint32_t port, int32_t firstId, int32_t mode, uint32_t first, uint32_t second,
                       uint32_t third, int32_t debug) override {
    // A window handle is noted as "window" or "0", since its number may differ between runs and
    // could not be compared with a fixed text.
    calls_.push_back(vyd::Format("SetParameter(%s, %u, %d, %d, %u, %u, %u, %d)", window ? "window" : "0", port, firstId,
                                 mode, first, second, third, debug));
    return setParameter_(window, port, firstId, mode, first, second, third, debug);
  }
  bool HasSetParameter2() override { return setParameter2_ != nullptr; }
  int32_t SetParameter2(uint32_t message) override {
    calls_.push_back(vyd::Format("SetParameter2(%u)", message));
    return setParameter2_(message);
  }
  void OutputDataPin(int32_t pin, int32_t value) override {
    calls_.push_back(vyd::Format("OutputDataPin(%d, %d)", pin, value));
    outputDataPin_(pin, value);
  }
  // Passed on without an entry in the call list, as is ErrorState, so reading the state does not
  // disturb a comparison of calls.
  uint32_t TtlRead() override { return ttlRead_(); }
  // Asks for the error without a text buffer. The state starts at -1, so a call that fills in
  // nothing is not taken for one that did.
  int32_t ErrorState() {
    int32_t state = -1, code = 0;
    errorCause_(&state, nullptr, 0, &code);
    return state;
  }

  parport::testing::FakeBackend backend;
  // Built from the registers of backend, so both hooks work on the same register set. Members are
  // initialized in the order of their declaration, so backend has to stay above this line.
  parport::testing::FakeBackend direct{backend.Registers()};
  parport::testing::GatedPacer pacer;

 private:
  // A missing symbol is a non-fatal failure and gives null, so the constructor goes on and names
  // the others that are missing too. The cast checks nothing: F must match the exported function's
  // signature.
  template <class F>
  F Bind(const char* name) {
    void* symbol = ::dlsym(handle_, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
  }
  // Belongs to FakeApp and must outlive this object. Keeping the list there is what lets it
  // survive an unload.
  std::vector<std::string>& calls_;
  void* handle_ = nullptr;
  bool ok_ = false;
  DunlexBeginFn begin_ = nullptr;
  DunlexEndFn end_ = nullptr;
  DunlexSetParameterFn setParameter_ = nullptr;
  DunlexSetParameter2Fn setParameter2_ = nullptr;
  DunlexOutputDataPinFn outputDataPin_ = nullptr;
  DunlexTtlReadFn ttlRead_ = nullptr;
  DunlexGetDllErrorCauseFn errorCause_ = nullptr;
};

class FakeApp final : public IMavrokApp {
 public:
  platform::WindowHandle GetMainFrameHwnd() override { return mainWindow; }
  void AddToRecentFileList(const std::string& path, int kind) override { recent.emplace_back(path, kind); }
  // The attempt is noted before the refusal, so refused loads count as well. The file name is used
  // for the entry alone; the library itself is found through DUNLEX_LIBRARY_PATH.
  bool LoadDunlex(const std::string& fileName) override {
    dunlexCalls.push_back("Load(" + fileName + ")");
    if (refuseLoad) return false;
    dunlex = std::make_unique<LoadedDunlex>(dunlexCalls);
    // A library that is not fully bound is dropped, so IsDunlexLoaded never reports one that would
    // be called through a null pointer.
    if (!dunlex->ok()) dunlex.reset();
    return dunlex != nullptr;
  }
  bool IsDunlexLoaded() override { return dunlex != nullptr; }
  // Does nothing without a library. Otherwise it lowers the pins and ends the library through the
  // recording wrapper, and "Unload()" is added after the reset, when the library has been closed.
  void UnloadDunlex() override {
    if (!dunlex) return;
    dunlex->OutputDataPin(0, 0);
    dunlex->End();
    dunlexCalls.push_back("Pause(800)");  // the application object's pause; not waited here
    dunlex.reset();
    dunlexCalls.push_back("Unload()");
  }
  IDunlex* Dunlex() override { return dunlex.get(); }

  // Stays an empty handle when the host is built without a window.
  platform::WindowHandle mainWindow;
  bool refuseLoad = false;
  std::vector<std::pair<std::string, int>> recent;
  std::vector<std::string> dunlexCalls;
  std::unique_ptr<LoadedDunlex> dunlex;
};

// Records what the document shows, and answers its dialogs as the test says.
class FakeViews final : public IMavrokViews {
 public:
  // The sender and the hint object are ignored; the list holds the hint number alone, in order
  // with the other view calls.
  void UpdateAllViews(const void*, int hint, const void*) override { calls.push_back(vyd::Format("UpdateAllViews(%d)", hint)); }
  void UpdateStatusPanel() override { calls.push_back("UpdateStatusPanel"); }
  // Keeps the last files and state instead of adding to calls, so a comparison of calls does not
  // show that the panel was set.
  void SetStatusPanelFigFiles(const CFIGFileList& files, int figI) override {
    panelFigFiles = files;
    panelFigI = figI;
  }
  void UpdateConfigTabs() override { calls.push_back("UpdateConfigTabs"); }
  void DrawMenuBar() override { calls.push_back("DrawMenuBar"); }
  void SetStatusBarText(const std::string& text) override { statusText = text; }
  void SetDocumentTitle(const std::string& title) override { this->title = title; }
  // Has no value until a test sets configName.
  std::optional<std::string> AskConfigName() override { return configName; }
  bool IsTraceWindowOpen() override { return traceOpen; }
  void OpenTraceWindow() override {
    traceOpen = true;
    calls.push_back("OpenTraceWindow");
  }
  void TraceText(const std::string& text) override { traces.push_back(text); }
  // The bytes are copied because the pointer is the caller's. hasData tells a null pointer from
  // data of length 0, as both leave the vector empty.
  void UpdateAlarmsDialog(int device, int code, const uint8_t* data, size_t length, int codecCount) override {
    alarmsDialog.push_back({device, code, data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>{},
                            data != nullptr, codecCount});
  }
  // The definitions are copied before the edit, so shownDefinitions holds what the document
  // offered. The edit is applied even when the answer is false, which lets a test see what the
  // document does with changes after a Cancel.
  bool RunAlarmPriorityDialog(CAlarmTable& definitions) override {
    shownDefinitions = definitions;
    if (editAlarms) editAlarms(definitions);
    return alarmDialogOk;
  }
  // Works like the alarm dialog: first the copy, then the edit on the document's arguments, then
  // the preset answer. The two inputs are not copied, just the settings.
  bool RunTtlInputDialog(FigInputSettings& settings, CTtlInputSettings& input4, CTtlInputSettings& input5) override {
    ttlDialogShown = settings;
    if (editTtl) editTtl(settings, input4, input5);
    return ttlDialogOk;
  }

  struct AlarmsDialogUpdate {
    int device, code;
    std::vector<uint8_t> data;
    bool hasData;
    int codecCount;
  };
  std::vector<std::string> calls;
  CFIGFileList panelFigFiles;
  int panelFigI = -1;
  std::string statusText, title;
  std::optional<std::string> configName;
  bool traceOpen = false;
  std::vector<std::string> traces;
  std::vector<AlarmsDialogUpdate> alarmsDialog;
  CAlarmTable shownDefinitions;
  std::function<void(CAlarmTable&)> editAlarms;
  bool alarmDialogOk = false;
  FigInputSettings ttlDialogShown;
  std::function<void(FigInputSettings&, CTtlInputSettings&, CTtlInputSettings&)> editTtl;
  bool ttlDialogOk = false;
};

// Answers success without a device. SendCommand and SoftwareDownload leave a record; the other
// calls do not.
class FakeDeviceLink final : public IDeviceLink {
 public:
  struct Sent {
    unsigned code;
    int firstByte;  // -1 without data
    bool operator==(const Sent&) const = default;
  };
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  // Keeps the code and the first data byte, which is enough to tell most commands apart: data
  // starting with 5 gives {code, 5}. Null data gives -1, so it cannot be mistaken for a byte of 0.
  // The lock allows sending from another thread than the one that calls Taken.
  int SendCommand(unsigned code, const void* data) override {
    std::lock_guard<std::mutex> g(lock_);
    sent.push_back({code, data ? *static_cast<const uint8_t*>(data) : -1});
    return 1;
  }
  // Returns 0 and leaves both outputs untouched, so a caller must not read them.
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle& parent) override {
    downloads.push_back(parent);
    return 1;
  }
  // Swaps the list out under the lock, so a command is handed out once and a test sees just what
  // was sent since its last call.
  std::vector<Sent> Taken() {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<Sent> out;
    out.swap(sent);
    return out;
  }
  // Not covered by the lock, unlike sent.
  std::vector<platform::WindowHandle> downloads;

 private:
  std::mutex lock_;
  std::vector<Sent> sent;
};

class FakeFerrow final : public IFerrowLink {
 public:
  bool Send(const std::string& text) override {
    texts.push_back(text);
    return true;
  }
  std::vector<std::string> texts;
};

// Stores values as they come, without limits of its own. A value that differs from what a test put
// in was therefore changed by the document.
class FakeShared final : public IVydSharedSettings {
 public:
  uint16_t GetTimeoutCount() override { return timeout; }
  void SetTimeoutCount(uint16_t v) override { timeout = v; }
  uint16_t GetProtectionLevelProgram() override { return program; }
  void SetProtectionLevelProgram(uint16_t v) override { program = v; }
  uint16_t GetProtectionLevelData() override { return data; }
  void SetProtectionLevelData(uint16_t v) override { data = v; }
  int32_t GetEditProtectionLevel() override { return edit; }
  void SetEditProtectionLevel(int32_t v) override { edit = v; }
  uint16_t GetDabMode() override { return mode; }
  void SetDabMode(uint16_t v) override { mode = v; }
  // The index is not checked and has to be 0, 1 or 2.
  uint8_t GetEccByte(int i) override { return ecc[i]; }
  void SetEccByte(int i, uint8_t v) override { ecc[i] = v; }
  uint16_t GetCharSet() override { return charSet; }
  void SetCharSet(uint16_t v) override { charSet = v; }
  int32_t GetDefineSCIdSForEveryComponent() override { return scids; }
  void SetDefineSCIdSForEveryComponent(int32_t v) override { scids = v; }
  int32_t GetExtendedLabelEncoding() override { return ext; }
  void SetExtendedLabelEncoding(int32_t v) override { ext = v; }

  // Start values that differ from the document's defaults, such as 9 for the character set where
  // the default is 0, so that a setting the document fails to write shows up in a test.
  uint16_t timeout = 0, program = 0, data = 0, mode = 0, charSet = 9;
  int32_t edit = 0, scids = 0, ext = 0;
  uint8_t ecc[3] = {'?', '?', '?'};
};

// The profile database with one profile that grants limits.
class FakeLimits final : public IProviderStreamLimits, public IProviderCapacity {
 public:
  // Fixed limits that are granted on each call; the output pointers are written without a check
  // and must not be null.
  HRESULT Get_SubChannelLimit(uint8_t* count, uint32_t* bps) override {
    *count = 12;
    *bps = 96000;
    return platform::S_OK;
  }
  HRESULT Get_FIGLimits(uint8_t* count, uint32_t* max, uint32_t* ave) override {
    *count = 3;
    *max = 2000;
    *ave = 1000;
    return platform::S_OK;
  }
  HRESULT get_FIC(int32_t* value) override {
    *value = 1200;
    return platform::S_OK;
  }
};

class FakeKestrin final : public IKestrin {
 public:
  // Knows a single profile name. The name is noted before the comparison, so failed requests
  // appear in asked too, and an unknown name clears the caller's pointer so that no earlier
  // profile is left in it.
  HRESULT Get_Profile(std::string_view name, std::string_view, std::shared_ptr<IUnknown>* profile) override {
    asked.emplace_back(name);
    if (name != known) {
      profile->reset();
      return platform::E_FAIL;
    }
    *profile = limits;
    return platform::S_OK;
  }
  // Ignores the given profile and returns the known name, so a following Get_Profile with that
  // name succeeds.
  HRESULT AddProfile(std::string_view, std::string* name) override {
    *name = known;
    return platform::S_OK;
  }
  std::string known = "SPP_A";
  // One object is handed out for all requests and stays alive here after a caller lets go of it.
  std::shared_ptr<FakeLimits> limits = std::make_shared<FakeLimits>();
  std::vector<std::string> asked;
};

// The document with the operations of its other parts recorded.
class TestDoc final : public CMavrokDoc {
 public:
  // Tests never set the machine's clock: the clock setter refuses.
  explicit TestDoc(const Context& context) : CMavrokDoc(context) {
    // Fails in the manner of clock_settime for a process without the right to set the clock: -1,
    // with errno set to EPERM.
    m_setSystemClock = [](const timespec&) {
      errno = EPERM;
      return -1;
    };
  }

  // Looks the path up in files instead of on the disk, and notes the attempt first, so failed
  // opens are in opened as well. Target 10 fills the caller's configuration and kConfigWork
  // replaces the working one; another target just reports whether the path is known.
  bool OpenConfigFile(const std::string& path, int target, CConfiguration* configuration, bool silent,
                      bool programFolderFile, const std::string*) override {
    opened.push_back({path, target, silent, programFolderFile});
    auto it = files.find(path);
    if (it == files.end()) return false;
    if (target == 10 && configuration) *configuration = it->second;
    if (target == kConfigWork) {
      // m_cfgWork is replaced under the document's lock. The mutex is recursive, so a caller that
      // already holds it does not block itself.
      std::lock_guard<std::recursive_mutex> g(m_cs);
      m_cfgWork = it->second;
    }
    return true;
  }
  // Writes nothing and does not add to files, so a configuration saved here cannot be opened again
  // unless the test puts it there.
  bool SaveConfigFile(const std::string& path, bool current, const CConfiguration& configuration, bool,
                      bool) override {
    saved.push_back({path, current, configuration.GetName()});
    return saveResult;
  }
  void OnSaveConfig() override {
    ++saveConfigCalls;
    // The modified mark is cleared just for a successful save; with saveResult false the document
    // stays modified.
    if (saveResult) SetModifiedFlag(false);
  }
  void OnOpenConfig() override { ++openConfigCalls; }
  void StartReconfiguration() override { ++startReconfigurations; }
  int ToggleConditionalFigs(int condition, bool whole) override {
    toggled.emplace_back(condition, whole);
    return 1;
  }
  bool RequestCounter(bool wait) override {
    counterRequests.push_back(wait);
    return true;
  }
  void ExecuteFromCommandHandler(int h, int m, int s, int fc, bool local) override {
    executes.push_back({h, m, s, fc, local});
  }
  void CreateExecute() override { ++localExecutes; }
  // Counts frames of 24 ms and starts over after 5000 of them, which is 120 seconds. For 0:02:01
  // this gives 121000 / 24 = 5041, and modulo 5000 leaves 41. The 64-bit product keeps large hours
  // from overflowing.
  int TimeToFrameCount(int h, int m, int s, int ms) override {
    return static_cast<int>(((static_cast<int64_t>(h) * 3600 + m * 60 + s) * 1000 + ms) / 24 % 5000);
  }
  bool InitProfileLimits() override {
    ++profileLimitInits;
    return true;
  }
  bool CheckSystemConformity(bool request, const std::string* previous, bool force) override {
    conformityChecks.push_back({request, previous ? *previous : std::string("<none>"), force});
    return true;
  }
  bool CheckFicCapacity(bool deactivate) override {
    ficChecks.push_back(deactivate);
    return true;
  }
  void FinishInitialization(int, int) override {}
  int HandleConnectionLoss() override { return 1; }
  // When false, OpenDeviceLink is still noted but then runs the document's real code, which in
  // turn meets the FakeDeviceLink.
  bool recordOpenDeviceLink = true;
  bool OpenDeviceLink(bool flag) override {
    linkCalls.push_back(Format("open device link %d", flag ? 1 : 0));
    return recordOpenDeviceLink ? true : CMavrokDoc::OpenDeviceLink(flag);
  }
  bool DetectEncoders() override {
    linkCalls.push_back("detect encoders");
    return detectResult;
  }
  int ChangeLinkSpeed() override {
    linkCalls.push_back("change link speed");
    return 0;
  }
  void StartFerrow() override { linkCalls.push_back("start ferrow"); }
  bool detectResult = false;
  // Shared by the four link operations above, so a test can check their order among each other and
  // not just that they ran.
  std::vector<std::string> linkCalls;

  bool ConvertConfiguration(CConfiguration& configuration, const std::string& profile) override {
    singleConversions.emplace_back(configuration.GetName(), profile);
    return convertResult;
  }
  // Overriding one overload hides the others of the same name in this class; the using declaration
  // after it makes them callable again.
  void SendDeleteStored(const std::string& mci, const std::vector<std::string>& figs,
                        const std::string& profile) override {
    deletes.push_back({mci, figs, profile});
  }
  using CMavrokDoc::SendDeleteStored;
  bool ConvertConfigurations(const std::string& oldProfile, const std::string& newProfile,
                             const std::vector<std::string>& names, bool quiet) override {
    conversions.push_back({oldProfile, newProfile, names, quiet});
    return true;
  }
  std::string FormatSettingsReport() override { return "settings report"; }

  struct Opened {
    std::string path;
    int target;
    bool silent, programFolderFile;
    // The records compare member by member, so a test can check a whole entry or list with one
    // EXPECT_EQ.
    bool operator==(const Opened&) const = default;
  };
  struct Saved {
    std::string path;
    bool current;
    std::string name;
    bool operator==(const Saved&) const = default;
  };
  struct Deleted {
    std::string mci;
    std::vector<std::string> figs;
    std::string profile;
    bool operator==(const Deleted&) const = default;
  };
  struct Conversion {
    std::string oldProfile, newProfile;
    std::vector<std::string> names;
    bool quiet;
    bool operator==(const Conversion&) const = default;
  };
  // What OpenConfigFile can find. The key must equal the path text the document builds, folder
  // included, as no path is normalized.
  std::map<std::string, CConfiguration> files;
  std::vector<Opened> opened;
  std::vector<Saved> saved;
  bool saveResult = true;
  int saveConfigCalls = 0, openConfigCalls = 0, startReconfigurations = 0;
  std::vector<std::pair<int, bool>> toggled;
  std::vector<bool> counterRequests;
  std::vector<Deleted> deletes;
  std::vector<Conversion> conversions;
  struct Execute {
    int h, m, s, fc;
    bool local;
    bool operator==(const Execute&) const = default;
  };
  struct Conformity {
    bool request;
    std::string previous;
    bool force;
    bool operator==(const Conformity&) const = default;
  };
  std::vector<Execute> executes;
  int localExecutes = 0;
  int profileLimitInits = 0;
  std::vector<Conformity> conformityChecks;
  std::vector<bool> ficChecks;
  std::vector<std::pair<std::string, std::string>> singleConversions;
  bool convertResult = true;
};

// The host: the main window "Mavrok" on the test thread, the stand-ins, and the document.
template <class Doc>
class BasicDocHost {
 public:
  // The window comes first, so that the application object has its handle before the document is
  // built. The context receives plain addresses of the members, which is why they must live longer
  // than the document. The clock and the dialogs may be left null; the wait tests pass a manual
  // clock.
  explicit BasicDocHost(platform::Clock* clock = nullptr, bool withWindow = true, IMavrokDialogs* dialogs = nullptr,
                        bool startCompanionsEarly = false) {
    if (withWindow) {
      std::string error;
      EXPECT_TRUE(window.Create("Mavrok", &error)) << error;
      app.mainWindow = window.Handle();
    }
    CMavrokDoc::Context c;
    c.app = &app;
    c.views = &views;
    c.deviceLink = &device;
    c.kestrin = &kestrin;
    c.ferrow = &ferrow;
    c.shared = &shared;
    c.profile = &profile;
    c.clock = clock;
    c.dialogs = dialogs;
    c.startCompanionsEarly = startCompanionsEarly;
    doc = std::make_unique<Doc>(c);
    doc->ServeCommands(window);
    // the main view passes the wait box's Cancel on
    window.OnMessage(kCmdWaitBoxCancel, [this](const platform::Message& m) -> platform::LRESULT {
      // wParam is handed on unchanged. A Cancel posted with 0 is what ends a running wait with
      // failure.
      doc->SetRequestPending(m.wParam);
      return 0;
    });
  }
  ~BasicDocHost() {
    window.Destroy();
    doc.reset();
  }

  // Posts a command to the main window, as another program or a worker would.
  void Post(int id) { platform::PostMessage(window.Handle(), platform::WM_COMMAND, static_cast<platform::WPARAM>(id)); }
  // Handles what waits in the test thread's queue; the number of messages handled.
  size_t Pump() { return platform::PumpMessages(); }

  FakeProfile profile;
  FakeApp app;
  FakeViews views;
  FakeDeviceLink device;
  FakeKestrin kestrin;
  FakeFerrow ferrow;
  FakeShared shared;
  platform::Window window;
  std::unique_ptr<Doc> doc;
};
using DocHost = BasicDocHost<TestDoc>;

}  // namespace vyd::mainprogram::testing
