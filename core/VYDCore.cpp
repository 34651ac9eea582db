#include "core/VYDCore.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "common/Format.h"
#include "core/Envelope.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/component/Component.h"

namespace vyd::core {

using platform::E_FAIL;
using platform::E_NOTIMPL;
using platform::E_POINTER;
using platform::FAILED;
using platform::LogLevel;
using platform::LogLine;
using platform::S_OK;
using platform::SUCCEEDED;

namespace {

// A failed call inside a command: the parser answers INTERNL 1.
struct CallFailed {
  HRESULT hr;
};
void Check(HRESULT hr) {
  if (FAILED(hr)) throw CallFailed{hr};
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::string Status(HRESULT hr) {
  auto info = platform::GetErrorInfo();
  return Format("0x%08X%s%s", static_cast<unsigned>(hr), info ? ": " : "", info ? info->description.c_str() : "");
}

constexpr const char* kNotInThisBuild =
    "The configuration checks and automatic modification are not part of this build of the core";

}  // namespace

// ======================================================================= the sinks

class CVYDCore::DataLinkSink final : public sti::_ISTI_DataLinkEvents {
 public:
  explicit DataLinkSink(CVYDCore* owner) : owner(owner) {}
  void SendIt(const std::string& PMessage) override {
    if (owner) owner->OnSendIt(PMessage);
  }
  void AckTimeOut() override {
    if (owner) owner->OnAckTimeOut();
  }
  void ZudeReconnectNeeded() override {
    if (owner) owner->OnZudeReconnectNeeded();
  }
  CVYDCore* owner;
};

// The answers of the ensemble provider reach these sinks; what the core makes of them
// for the main program is the work of the answer handlers.
class CVYDCore::ActionSink final : public sti::_ISTI_LogicalActionEvents {};
class CVYDCore::ConfigSink final : public sti::_ISTI_LogicalConfigEvents {};
class CVYDCore::FigFileSink final : public sti::_ISTI_LogicalFigFileEvents {};
class CVYDCore::InfoSink final : public sti::_ISTI_LogicalInfoEvents {};
class CVYDCore::SupervisionSink final : public sti::_ISTI_LogicalSupervisionEvents {};
class CVYDCore::KestrinSink final : public profiles::_IKestrinEvents {};

// ======================================================================= life

std::shared_ptr<CVYDCore> CVYDCore::Create(CoreSetup setup) {
  return std::make_shared<CVYDCore>(Token{}, std::move(setup));
}

CVYDCore::CVYDCore(Token, CoreSetup setup)
    : setup_(std::move(setup)),
      link_(LinkSetup{this, [this](const std::string& e) { Reply(e); },
                      [this] { return setup_.timeoutCount ? setup_.timeoutCount() : uint16_t{80}; },
                      [this] { platform::PostMessage(window_.Handle(), platform::WM_COMMAND, ID_PROFILE_TIMEOUT); }}) {
  if (!setup_.now) setup_.now = [] { return std::time(nullptr); };
}

CVYDCore::~CVYDCore() { FinalRelease(); }

HRESULT CVYDCore::FinalConstruct() {
  if (constructed_) return S_OK;
  constructed_ = true;

  // 1. The hidden window.
  SetupWindow();

  // 2. to 4. The tray icon; a desktop without a tray is no failure.
  if (setup_.makeTray) tray_ = setup_.makeTray(window_.Handle());
  if (tray_)
    tray_->SetTip(kString101);
  else
    LogLine(LogLevel::Info, std::string(kString102) + " The core runs without its tray icon.");

  // 5. and 6. The STI controller and its six sinks; 7. the profile database.
  if (ConnectController() != S_OK) return S_OK;
  ConnectKestrin();
  return S_OK;
}

void CVYDCore::SetupWindow() {
  std::string error;
  if (!window_.Create(kCoreWindowTitle, &error))
    LogLine(LogLevel::Error, "the window \"VYD Command Handler\" cannot be made: " + error);
  windowThread_ = std::this_thread::get_id();
  const auto on = [this](platform::UINT id, std::function<void()> f) {
    window_.OnCommand(id, [f = std::move(f)](const platform::Message&) {
      f();
      return platform::LRESULT{0};
    });
  };
  on(ID_READ_COMMAND, [this] { ReadCommandMessage(); });
  on(ID_FORWARD_SIMULATOR, [this] { ForwardSimulatorFrame(); });
  on(ID_FORWARD_TRANSPORT, [this] { ForwardTransportLayerFrame(); });
  on(ID_PROFILE_TIMEOUT, [this] { SendProfileTimeout(); });
  on(kCommandChannel.toCoreRead, [this] { command_.Receive(); });
  on(kCommandChannel.toCoreProcess,
     [this] { platform::PostMessage(window_.Handle(), platform::WM_COMMAND, kCommandChannel.coreWork); });
  on(kCommandChannel.openId, [this] {
    if (OpenChannel(command_, kCommandChannel) && tray_) tray_->SetAnimated(true);
  });
  on(kTransportLayerChannel.toCoreRead, [this] { transport_.Receive(); });
  on(kTransportLayerChannel.toCoreProcess,
     [this] { platform::PostMessage(window_.Handle(), platform::WM_COMMAND, kTransportLayerChannel.coreWork); });
  on(kTransportLayerChannel.openId, [this] {
    if (OpenChannel(transport_, kTransportLayerChannel) && tray_) tray_->SetAnimated(true);
  });
  on(kSimulatorChannel.openId, [this] { OpenChannel(simulator_, kSimulatorChannel); });
  on(kSimulatorChannel.toCoreRead, [this] { simulator_.Receive(); });
  on(kSimulatorChannel.toCoreProcess,
     [this] { platform::PostMessage(window_.Handle(), platform::WM_COMMAND, kSimulatorChannel.coreWork); });
  on(ID_SHUTDOWN, [this] { OnShutdown(); });
  on(ID_APP_EXIT, [this] { OnAppExit(); });

  for (uint32_t id = kTimerConnect; id <= kTimerConnectFailure; ++id)
    window_.OnTimer(id, [this, id] { link_.OnTimer(id); });
  window_.OnTimer(kTimerShutdownPause, [this] {
    window_.KillTimer(kTimerShutdownPause);
    CloseChannels();
    platform::PostMessage(window_.Handle(), platform::WM_COMMAND, ID_APP_EXIT);
  });
  window_.OnTimer(kTimerExitPause, [this] {
    window_.KillTimer(kTimerExitPause);
    FinalRelease();
    if (setup_.onExit) setup_.onExit();
  });
  // Timers armed on other threads.
  window_.OnMessage(WM_CORE_TIMER, [this](const platform::Message& m) {
    if (m.lParam < 0)
      window_.KillTimer(m.wParam);
    else
      window_.SetTimer(m.wParam, static_cast<uint32_t>(m.lParam));
    return platform::LRESULT{0};
  });
}

HRESULT CVYDCore::ConnectController() {
  HRESULT hr = E_FAIL;
  platform::ClearErrorInfo();
  if (setup_.makeController) hr = setup_.makeController(&logical_);
  if (hr == S_OK && logical_) {
    const HRESULT queries[] = {component::Query(logical_, &action_),      component::Query(logical_, &config_),
                               component::Query(logical_, &figFile_),     component::Query(logical_, &fibGrid_),
                               component::Query(logical_, &ressource_),   component::Query(logical_, &info_),
                               component::Query(logical_, &supervision_), component::Query(logical_, &dataLink_)};
    for (HRESULT q : queries)
      if (q != S_OK) hr = q;
  } else if (hr == S_OK) {
    hr = E_FAIL;
  }
  if (hr != S_OK) {
    LogLine(LogLevel::Warning, "the STI controller could not be made (" + Status(hr) + ")");
    logical_.reset();
    action_.reset();
    config_.reset();
    figFile_.reset();
    fibGrid_.reset();
    ressource_.reset();
    info_.reset();
    supervision_.reset();
    dataLink_.reset();
    platform::MessageBox(kString103, "");
    return E_FAIL;
  }
  link_.SetController(logical_);

  dataLinkSink_ = std::make_shared<DataLinkSink>(this);
  actionSink_ = std::make_shared<ActionSink>();
  configSink_ = std::make_shared<ConfigSink>();
  figFileSink_ = std::make_shared<FigFileSink>();
  infoSink_ = std::make_shared<InfoSink>();
  supervisionSink_ = std::make_shared<SupervisionSink>();
  // In this order; the first that fails stops the rest (and the profile database is
  // not made then).
  const std::function<HRESULT()> advise[] = {
      [&] {
        return component::Advise<sti::_ISTI_DataLinkEvents>(
            logical_, std::shared_ptr<sti::_ISTI_DataLinkEvents>(dataLinkSink_), &cookies_[0]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalActionEvents>(
            logical_, std::shared_ptr<sti::_ISTI_LogicalActionEvents>(actionSink_), &cookies_[1]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalConfigEvents>(
            logical_, std::shared_ptr<sti::_ISTI_LogicalConfigEvents>(configSink_), &cookies_[2]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalFigFileEvents>(
            logical_, std::shared_ptr<sti::_ISTI_LogicalFigFileEvents>(figFileSink_), &cookies_[3]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalInfoEvents>(
            logical_, std::shared_ptr<sti::_ISTI_LogicalInfoEvents>(infoSink_), &cookies_[4]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalSupervisionEvents>(
            logical_, std::shared_ptr<sti::_ISTI_LogicalSupervisionEvents>(supervisionSink_), &cookies_[5]);
      },
  };
  for (size_t i = 0; i < 6; ++i) {
    const HRESULT hr = advise[i]();
    if (FAILED(hr)) {
      LogLine(LogLevel::Warning,
              Format("the controller's event sink %zu could not be connected (%s)", i + 1, Status(hr).c_str()));
      return E_FAIL;
    }
  }
  return S_OK;
}

void CVYDCore::ConnectKestrin() {
  HRESULT hr = E_FAIL;
  platform::ClearErrorInfo();
  if (setup_.makeKestrin) hr = setup_.makeKestrin(&kestrin_);
  if (FAILED(hr) || !kestrin_) {
    LogLine(LogLevel::Warning, "the profile database could not be made (" + Status(hr) + ")");
    kestrin_.reset();
    platform::MessageBox(kString104, "");
    return;
  }
  kestrinSink_ = std::make_shared<KestrinSink>();
  if (SUCCEEDED(component::Advise<profiles::_IKestrinEvents>(
          kestrin_, std::shared_ptr<profiles::_IKestrinEvents>(kestrinSink_), &kestrinCookie_)))
    noScriptThread_ = true;
}

void CVYDCore::DisconnectController() {
  if (dataLinkSink_) dataLinkSink_->owner = nullptr;
  if (!logical_) return;
  // withdrawn in the order they were connected
  if (cookies_[0]) component::Unadvise<sti::_ISTI_DataLinkEvents>(logical_, cookies_[0]);
  if (cookies_[1]) component::Unadvise<sti::_ISTI_LogicalActionEvents>(logical_, cookies_[1]);
  if (cookies_[2]) component::Unadvise<sti::_ISTI_LogicalConfigEvents>(logical_, cookies_[2]);
  if (cookies_[3]) component::Unadvise<sti::_ISTI_LogicalFigFileEvents>(logical_, cookies_[3]);
  if (cookies_[4]) component::Unadvise<sti::_ISTI_LogicalInfoEvents>(logical_, cookies_[4]);
  if (cookies_[5]) component::Unadvise<sti::_ISTI_LogicalSupervisionEvents>(logical_, cookies_[5]);
  for (auto& c : cookies_) c = 0;
}

void CVYDCore::FinalRelease() {
  if (released_) return;
  released_ = true;
  // 1. No script thread runs in this build.
  // 2. The tray icon.
  if (tray_) tray_->Remove();
  // 3. The link closed, at most 20 tries.
  if (logical_) {
    for (int i = 0; i < 20 && link_.SocketState() != kStateClosed; ++i) logical_->Close();
  }
  // 4. and 5. The sinks and the nine references.
  DisconnectController();
  link_.SetController(nullptr);
  logical_.reset();
  action_.reset();
  config_.reset();
  figFile_.reset();
  fibGrid_.reset();
  ressource_.reset();
  info_.reset();
  supervision_.reset();
  dataLink_.reset();
  // 6. The profile database.
  if (kestrin_) {
    if (kestrinCookie_ &&
        SUCCEEDED(component::Unadvise<profiles::_IKestrinEvents>(kestrin_, kestrinCookie_)))
      kestrin_->ShutDown();
    kestrinCookie_ = 0;
    kestrin_.reset();
  }
  // 7. The channels and the window.
  CloseChannels();
  window_.Destroy();
}

void CVYDCore::CloseChannels() {
  simulator_.Close();
  transport_.Close();
  command_.Close();
}

// ======================================================================= window helpers

void CVYDCore::ArmTimer(uint32_t id, uint32_t ms) {
  if (std::this_thread::get_id() == windowThread_)
    window_.SetTimer(id, ms);
  else
    platform::PostMessage(window_.Handle(), WM_CORE_TIMER, id, static_cast<platform::LPARAM>(ms));
}

void CVYDCore::KillTimer(uint32_t id) {
  if (std::this_thread::get_id() == windowThread_)
    window_.KillTimer(id);
  else
    platform::PostMessage(window_.Handle(), WM_CORE_TIMER, id, -1);
}

bool CVYDCore::OpenChannel(CMailslotChannel& channel, const ChannelNames& names) {
  return channel.Open(names.peerWindow, names.coreMailslot, names.peerMailslot, names.toPeerRead,
                      names.toPeerProcess);
}

void CVYDCore::Reply(const std::string& envelope) {
  command_.Queue(envelope, true);
  command_.Flush(true);
}

void CVYDCore::SetTip(const std::string& tip) {
  if (tray_)
    tray_->SetTip(tip);
  else
    LogLine(LogLevel::Debug, tip);
}

void CVYDCore::FireCloseGUI() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  component::Fire<_IVYDCoreEvents>(*this, [](_IVYDCoreEvents& s) { s.CloseGUI(); });
}

// ======================================================================= link and frames

void CVYDCore::OnSendIt(const std::string& PMessage) {
  if (link_.SimulatorOnly()) {
    simulator_.Queue(PMessage, false);
    simulator_.Flush(true);
    return;
  }
  transport_.Queue(PMessage, false);
  simulator_.Queue(PMessage, false);
  transport_.Flush(true);
  simulator_.Flush(true);
}

void CVYDCore::OnAckTimeOut() { link_.OnAckTimeOut(); }
void CVYDCore::OnZudeReconnectNeeded() { link_.OnZudeReconnectNeeded(); }

void CVYDCore::ForwardTransportLayerFrame() {
  std::string frame;
  while (transport_.PopMessage(&frame)) {
    if (dataLink_)
      dataLink_->ReceiveIt(frame);
    else
      LogLine(LogLevel::Debug, "a frame of the transport-layer channel is dropped: no STI controller");
  }
}

void CVYDCore::ForwardSimulatorFrame() {
  std::string frame;
  while (simulator_.PopMessage(&frame)) {
    if (dataLink_)
      dataLink_->ReceiveIt(frame);
    else
      LogLine(LogLevel::Debug, "a frame of the simulator channel is dropped: no STI controller");
  }
}

void CVYDCore::SendProfileTimeout() { Reply(ProfileTimeoutReply()); }

void CVYDCore::OnShutdown() {
  if (shuttingDown_) return;
  shuttingDown_ = true;
  link_.ShutdownClose();
  if (tray_) {
    tray_->SetTip(kString101);
    tray_->SetAnimated(false);
  }
  FireCloseGUI();
  // The pause of 2000 ms runs as a timer, so that the window goes on serving (1005 closes
  // the link meanwhile); then the channels close and the exit follows.
  window_.SetTimer(kTimerShutdownPause, kShutdownPauseMs);
}

void CVYDCore::OnAppExit() {
  if (exiting_) return;
  exiting_ = true;
  FireCloseGUI();
  window_.SetTimer(kTimerExitPause, kShutdownPauseMs);
}

// ======================================================================= IVYDCore

template <class F>
HRESULT CVYDCore::Request(F&& send) {
  if (!logical_) return platform::Error(kNoController);
  int16_t state = kStateUnknown;
  if (FAILED(logical_->get_SocketState(&state)) || state != kStateEstablished)
    return platform::Error(kLinkNotEstablished);
  return send();
}

HRESULT CVYDCore::AutoModifyConfig(const std::string&, const std::string&, const std::string&, std::string* PConfig,
                                   const std::string&, std::string* PLabels, std::string* Result) {
  if (!PConfig || !PLabels || !Result) return E_POINTER;
  Result->clear();
  return platform::Error(kNotInThisBuild, E_NOTIMPL);
}

HRESULT CVYDCore::StoreMCI(const std::string&, const std::string&, const std::string&, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  return platform::Error(kNotInThisBuild, E_NOTIMPL);
}

HRESULT CVYDCore::CheckMCI(const std::string&, const std::string&, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  return platform::Error(kNotInThisBuild, E_NOTIMPL);
}

HRESULT CVYDCore::ReadMaxStreamRate(const std::string&, const std::string&, const std::string&,
                                    std::string* PMaxRates) {
  if (!PMaxRates) return E_POINTER;
  PMaxRates->clear();
  return platform::Error(kNotInThisBuild, E_NOTIMPL);
}

HRESULT CVYDCore::StoreFIGFile(const std::string& PFIGFile, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  if (PFIGFile.empty()) return S_OK;
  const HRESULT hr = Request([&] { return figFile_->Send_FIGFILE(PFIGFile); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::ActivateConfig(const std::string& PConfig, uint32_t PUTC, uint16_t PFCT, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&] { return action_->Send_RCONFIG_REQ(PConfig, PUTC, PFCT); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::ActivateFIGFile(const std::string& PFIGFile, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&] { return figFile_->Send_FIGFILE_SEL(PFIGFile); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::DeactivateFIGFile(const std::string& PFIGFile, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&] { return figFile_->Send_FIGFILE_DES(PFIGFile); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::UnstoreConfig(const std::string& PConfig, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&] { return config_->Send_CONFDEF_DEL(PConfig); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::UnstoreFIGFile(const std::string& PFIGFile, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&] { return figFile_->Send_FIGFILE_DEL(PFIGFile); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::CancelReconfig() {
  return Request([&] { return action_->Send_RCONFIG_CAN(); });
}

HRESULT CVYDCore::RequestCounter() {
  return Request([&] { return info_->Send_COUNTER_REQ(); });
}

HRESULT CVYDCore::ReadProfile() {
  const HRESULT hr = Request([&] {
    HRESULT r = info_->Send_CONINFO_INF();
    if (SUCCEEDED(r)) r = info_->Send_FIGINFO_INF();
    if (SUCCEEDED(r)) r = ressource_->Send_RESOURC_INF();
    if (SUCCEEDED(r)) r = figFile_->Send_FIGFILE_INF(kEnsembleGlobalFigFile);
    return r;
  });
  // The time-out comes in any case, so the main program always hears of the request.
  link_.ArmProfileTimeout();
  return hr;
}

HRESULT CVYDCore::ReadConfig(const std::string& PMCI, int32_t* pResult) {
  if (!pResult) return E_POINTER;
  *pResult = 1;
  // Not handed to the controller: 0. A failure of the controller's call leaves the 1.
  if (!logical_) return *pResult = 0, platform::Error(kNoController);
  if (link_.SocketState() != kStateEstablished) return *pResult = 0, platform::Error(kLinkNotEstablished);
  return config_->Send_CONFDEF_INF(PMCI);
}

HRESULT CVYDCore::ReadFIGFile(const std::string& PFIGFile, int32_t* pResult) {
  if (!pResult) return E_POINTER;
  *pResult = 0;
  const HRESULT hr = Request([&] { return figFile_->Send_FIGFILE_INF(PFIGFile); });
  if (SUCCEEDED(hr)) *pResult = 1;
  return hr;
}

HRESULT CVYDCore::ReadStoredConfigNames() {
  return Request([&] { return info_->Send_CONNAME_INF(); });
}

HRESULT CVYDCore::ReadStoredFIGFileNames() {
  return Request([&] { return info_->Send_FIGNAME_INF(); });
}

HRESULT CVYDCore::RequestAlarmstate() {
  return Request([&] { return supervision_->Send_ALARMST_INF(); });
}

HRESULT CVYDCore::RequestStreamerror() {
  return Request([&] { return supervision_->Send_STERROR_INF(); });
}

HRESULT CVYDCore::Send_Defined(const std::string& PName, const std::string& PMCI, const std::string& PLabel) {
  Reply(DefinedReply(PName, PMCI, PLabel));
  return S_OK;
}

HRESULT CVYDCore::Send_Error_CU(const std::string& PName) {
  Reply(CapacityErrorReply(PName));
  return S_OK;
}

HRESULT CVYDCore::Send_Modified(const std::string& PName, const std::string& PMCI, const std::string& PLabel) {
  Reply(ModifiedReply(PName, PMCI, PLabel));
  return S_OK;
}

HRESULT CVYDCore::Send_FinishShow(const std::string& PName) {
  Reply(ShownReply(PName));
  return S_OK;
}

HRESULT CVYDCore::Send_Defined_Canceld(const std::string& PName) {
  Reply(DefinitionCancelledReply(PName));
  return S_OK;
}

HRESULT CVYDCore::Send_Modified_Canceld(const std::string& PName) {
  Reply(ModificationCancelledReply(PName));
  return S_OK;
}

HRESULT CVYDCore::Connect(uint16_t PEP, uint16_t PSP, uint16_t PUDP_Size, int32_t* pResult) {
  if (!pResult) return E_POINTER;
  link_.Connect(PEP, PSP, PUDP_Size);
  *pResult = 1;
  return S_OK;
}

HRESULT CVYDCore::Disconnect(int32_t* pResult) {
  if (!pResult) return E_POINTER;
  link_.Disconnect();
  *pResult = 1;
  return S_OK;
}

HRESULT CVYDCore::get_TimeOutCountMax(int32_t* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = link_.TimeOutCountMax();
  return S_OK;
}
HRESULT CVYDCore::put_TimeOutCountMax(int32_t newVal) {
  link_.SetTimeOutCountMax(newVal);
  return S_OK;
}
HRESULT CVYDCore::get_EP_ID(int16_t* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = link_.EpId();
  return S_OK;
}
HRESULT CVYDCore::put_EP_ID(int16_t newVal) {
  link_.SetEpId(newVal);
  return S_OK;
}
HRESULT CVYDCore::get_SP_ID(uint16_t* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = link_.SpId();
  return S_OK;
}
HRESULT CVYDCore::put_SP_ID(uint16_t newVal) {
  link_.SetSpId(newVal);
  return S_OK;
}

HRESULT CVYDCore::Debug(const std::string& DebugMsg) {
  if (DebugMsg.find('.') != std::string::npos)
    return platform::Error("Test message scripts are not part of this build of the core", E_NOTIMPL);
  return Request([&] { return logical_->Send(DebugMsg); });
}

HRESULT CVYDCore::ReadProfileNames(std::string* PNames) {
  if (!PNames) return E_POINTER;
  PNames->clear();
  if (!kestrin_) return S_OK;  // no profile database: no names
  return kestrin_->Get_ProfileNames(PNames);
}

// ======================================================================= commands

void CVYDCore::ReadCommandMessage() {
  // Every complete envelope that waits is carried out, in order; a last one without
  // "[END]" with what there is.
  do {
    std::string text;
    std::string record;
    while (command_.PopMessage(&record)) {
      if (!text.empty()) text += "\n";
      text += record;
      if (record.find(kEnvelopeEnd) != std::string::npos) break;
    }
    try {
      ParseCommandMessage(text);
    } catch (...) {
      Reply(Internl2Reply());
    }
    const std::time_t t = setup_.now();
    std::tm local{};
    localtime_r(&t, &local);
    char tip[128];
    if (std::strftime(tip, sizeof tip, kTrayLastCommandFormat, &local) > 0) SetTip(tip);
  } while (command_.Queued() > 0);
}

void CVYDCore::SendProfileNames(const std::string& target) {
  std::string names;
  if (FAILED(ReadProfileNames(&names))) throw CallFailed{E_FAIL};
  std::vector<std::string> list;
  std::istringstream in(names);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) list.push_back(line);
  std::sort(list.begin(), list.end());
  std::string sorted;
  for (const auto& n : list) sorted += (sorted.empty() ? "" : "\n") + n;
  Reply(ProfileNamesReply(target, sorted));
}

void CVYDCore::ParseCommandMessage(const std::string& text) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  const EnvelopeSections s = EnvelopeSections::Of(text);
  if (!s.command) return;
  const auto head = Words(*s.command);
  if (head.size() < 2) return;
  const std::string& target = head[0];
  const std::string& word = head[1];
  if (target.size() > kMaxCommandWord || word.size() > kMaxCommandWord) {
    LogLine(LogLevel::Warning, "a command whose target or word is longer than 19 characters is dropped");
    return;
  }
  // The names of a section, word by word; false (and the command dropped) when one is
  // too long.
  const auto names = [](const std::optional<std::string>& section, std::vector<std::string>* out) {
    *out = section ? Words(*section) : std::vector<std::string>{};
    for (const auto& n : *out)
      if (n.size() > kMaxCommandWord) {
        LogLine(LogLevel::Warning, "a command with a name longer than 19 characters is dropped: " + n);
        return false;
      }
    return true;
  };
  try {
    SetTip(Format(kTrayCommandFormat, target.c_str(), word.c_str()));
    std::string profileName;
    if (s.spp) {
      const auto w = Words(*s.spp);
      if (!w.empty()) profileName = w.front();
      if (profileName.size() > kMaxCommandWord) {
        LogLine(LogLevel::Warning, "a command with a profile name longer than 19 characters is dropped");
        return;
      }
    }
    const auto getProfile = [&](std::shared_ptr<component::IUnknown>* profile) {
      profile->reset();
      if (!kestrin_ || FAILED(kestrin_->Get_Profile(profileName, "IUnknown", profile)) || !*profile) {
        Reply(ProfileErrorReply(kTargetCurrent));
        return false;
      }
      return true;
    };
    int32_t result = 0;
    std::vector<std::string> list;

    if (word == "DEFINE") {
      if (!s.spp || !s.stream) return;
      std::shared_ptr<component::IUnknown> profile;
      if (!getProfile(&profile)) return;
      component::Fire<_IVYDCoreEvents>(*this, [&](_IVYDCoreEvents& e) { e.DefineConfig(target, *s.stream, profile); });
    } else if (word == "MODIFY" || word == "SHOW") {
      if (!s.spp || !s.stream || !s.mci) return;
      std::shared_ptr<component::IUnknown> profile;
      if (!getProfile(&profile)) return;
      const std::string label = s.label.value_or("");
      if (word == "MODIFY")
        component::Fire<_IVYDCoreEvents>(*this, [&](_IVYDCoreEvents& e) { e.ModifyConfig(*s.mci, *s.stream, label, profile); });
      else
        component::Fire<_IVYDCoreEvents>(*this, [&](_IVYDCoreEvents& e) { e.ShowConfig(*s.mci, *s.stream, label, profile); });
    } else if (word == "AUTOMODIFY") {
      if (!s.spp || !s.mci || !s.stream || !s.data) return;
      std::string mci = *s.mci, labels = s.label.value_or(""), res;
      Check(AutoModifyConfig(target, profileName, *s.stream, &mci, *s.data, &labels, &res));
      if (res.empty())
        Reply(AutoModifyReply(target, mci, s.label ? std::optional<std::string>(labels) : std::nullopt));
      else
        Reply(AutoModifyErrorReply(target, res));
    } else if (word == "STORE") {
      if (s.spp && s.mci) {
        Check(StoreMCI(profileName, *s.mci, s.figFile.value_or(""), &result));
        if (result == 0) Reply(ProfileErrorReply(target));
      } else if (s.figFile) {
        Check(StoreFIGFile(*s.figFile, &result));
      }
    } else if (word == "CHECKMCI") {
      if (!s.spp || !s.mci) return;
      Check(CheckMCI(*s.mci, profileName, &result));
      Reply(CheckMciReply(target, result));
    } else if (word == "ACTIVATE") {
      if (!s.mci && !s.figFile) return;
      if (s.mci) {
        const auto w = Words(*s.mci);
        if (w.size() >= 3) {
          int h = -1, m = -1, sec = -1, high = -1, low = -1;
          if (std::sscanf(w[1].c_str(), "%d:%d:%d", &h, &m, &sec) != 3 ||
              std::sscanf(w[2].c_str(), "%d:%d", &high, &low) != 2)
            return;
          if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59 || high < 0 || low < 0 || low >= 250 ||
              high * 250 + low > 0xFFFF) {
            LogLine(LogLevel::Warning, "ACTIVATE with a time or frame count out of range is dropped");
            return;
          }
          if (w[0].size() > kMaxCommandWord) return;
          Check(ActivateConfig(w[0], static_cast<uint32_t>(h * 3600 + m * 60 + sec),
                               static_cast<uint16_t>(high * 250 + low), &result));
        }
      }
      if (!names(s.figFile, &list)) return;
      for (const auto& n : list) Check(ActivateFIGFile(n, &result));
    } else if (word == "DEACTIVATE") {
      if (!s.figFile || !names(s.figFile, &list)) return;
      for (const auto& n : list) Check(DeactivateFIGFile(n, &result));
    } else if (word == "DELETE") {
      std::vector<std::string> configs;
      if (!names(s.mci, &configs) || !names(s.figFile, &list)) return;
      for (const auto& n : configs) Check(UnstoreConfig(n, &result));
      for (const auto& n : list) Check(UnstoreFIGFile(n, &result));
    } else if (word == "CANCEL") {
      Check(CancelReconfig());
    } else if (word == "ACK" || word == "EXECUTE") {
      // nothing to do
    } else if (word == "ERROR") {
      if (!s.data) return;
      if (s.data->find("ALARMST") != std::string::npos) Check(RequestAlarmstate());
      if (s.data->find("STERROR") != std::string::npos) Check(RequestStreamerror());
    } else if (word == "COUNTER") {
      Check(RequestCounter());
    } else if (word == "CONFINF") {
      if (s.mci)
        Check(ReadConfig(*s.mci, &result));
      else
        Check(ReadStoredConfigNames());
    } else if (word == "FIGINF") {
      if (s.figFile) {
        if (!names(s.figFile, &list)) return;
        for (const auto& n : list) Check(ReadFIGFile(n, &result));
      } else {
        Check(ReadStoredFIGFileNames());
      }
    } else if (word == "SPPROFILE") {
      if (!s.data)
        Check(ReadProfile());
      else if (*s.data == "NAMES")
        SendProfileNames(target);
    } else if (word == "CONNECT") {
      if (!s.data) return;
      unsigned ep = 0, sp = 0;
      if (std::sscanf(s.data->c_str(), "EP:%X SP:%X", &ep, &sp) != 2) return;
      unsigned packet = kDefaultPacketSize;
      const size_t cf = s.data->find("CF:");
      const size_t cl = s.data->find("CL:");
      unsigned v = 0;
      if (cf != std::string::npos && std::sscanf(s.data->c_str() + cf, "CF:%X", &v) == 1)
        packet = v - 32;
      else if (cl != std::string::npos && std::sscanf(s.data->c_str() + cl, "CL:%X", &v) == 1)
        packet = v;  // the main program gives the packet size itself
      if (packet < 33 || packet > 255) {
        LogLine(LogLevel::Warning, Format("CONNECT with a packet size of %d is refused", static_cast<int>(packet)));
        Reply(LinkFailedReply());
        return;
      }
      Check(Connect(static_cast<uint16_t>(ep), static_cast<uint16_t>(sp), static_cast<uint16_t>(packet), &result));
    } else if (word == "DISCONNECT") {
      Check(Disconnect(&result));
    } else if (word == "SPPCHANGE") {
      if (!s.spp || !s.data) return;
      if (!kestrin_) throw CallFailed{E_FAIL};
      Check(kestrin_->Change_ProfileName(*s.spp, *s.data));
    } else if (word == "STIMESSAGE") {
      if (!s.data) return;
      Check(Debug(*s.data));
    } else if (word == "REQEXECUTE") {
      Check(Request([&] { return action_->Send_RCONFIG_INF(); }));
    } else if (word == "GETMAXRATE") {
      if (!s.spp || !s.stream) return;
      std::string rates;
      Check(ReadMaxStreamRate(s.mci.value_or(""), *s.spp, *s.stream, &rates));
      Reply(GetMaxRateReply(target, rates));
    } else {
      Reply(UnknownReply());
    }
  } catch (const CallFailed& f) {
    LogLine(LogLevel::Warning, "the command " + word + " failed: " + Status(f.hr));
    Reply(Internl1Reply());
  }
}

}  // namespace vyd::core
