/*
 * Joins the main program's command channel to the STI controller and the profile database. A
 * message to the hidden window makes ReadCommandMessage collect an envelope, ParseCommandMessage
 * turns it into method calls, and Request passes these on once the link is established. Events
 * travel the other way, through the sinks into the OnReceive methods, which build an answer and
 * queue it with Reply. The controller's references are shared as a snapshot that SetRefs swaps, so
 * a call under way keeps its objects during a restart. FinalConstruct sets everything up, and
 * FinalRelease undoes it in a fixed order.
 */
#include "core/VYDCore.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <vector>

#include "common/Format.h"
#include "core/Answers.h"
#include "core/Envelope.h"
#include "platform/Folders.h"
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
  // The failing code, kept for the log line; the answer to the main program does not carry it.
  HRESULT hr;
};
// Turns a failed HRESULT into CallFailed, so that a command made of several calls stops at the
// first failure; success codes other than S_OK pass.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw CallFailed{hr};
}

// Splits at white space as operator>> does, so runs of blanks and line breaks leave no empty
// words; a blank text gives an empty list.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// A hexadecimal number of CONNECT's data as "%X" reads it: white space, a sign, "0x" and
// the digits. read is false without a digit; a value that would pass 0xFFFFFFFF stays
// there, and a negative one counts as that too, so that no value comes back cut.
struct HexField {
  bool read = false;
  uint32_t value = 0;
  size_t end = 0;  // where the reading stopped
};
HexField ReadHex(std::string_view text, size_t at) {
  HexField f;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // The prefix is skipped only when a hex digit follows it; "0x" alone therefore reads as the
  // number 0, and end points at the x.
  if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') && at + 2 < text.size() &&
      std::isxdigit(static_cast<unsigned char>(text[at + 2])))
    at += 2;
  uint64_t v = 0;
  for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
    f.read = true;
    const char c = text[at];
    // The bit 0x20 folds A-F onto a-f, so B gives 11; isxdigit has already ruled out other
    // characters.
    const unsigned digit = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
    // The sum is formed in 64 bits, where 0xFFFFFFFF * 16 + 15 still fits, and is then held at the
    // limit, so a long run of digits cannot wrap round to a small id.
    v = std::min<uint64_t>(v * 16 + digit, 0xFFFFFFFFull);
  }
  // Minus zero stays 0; with the limit in its place, a value such as -1 fails CONNECT's 16-bit
  // test.
  if (negative && v != 0) v = 0xFFFFFFFFull;
  f.value = static_cast<uint32_t>(v);
  f.end = at;
  return f;
}

// Appends the description of the current error object if there is one, so it has to be called
// before another call clears or replaces that object.
std::string Status(HRESULT hr) {
  auto info = platform::GetErrorInfo();
  return Format("0x%08X%s%s", static_cast<unsigned>(hr), info ? ": " : "", info ? info->description.c_str() : "");
}


}  // namespace

// ======================================================================= the sinks

class CVYDCore::DataLinkSink final : public sti::_ISTI_DataLinkEvents {
 public:
  explicit DataLinkSink(CVYDCore* owner) : owner(owner) {}
  void SendIt(const std::string& PMessage) override {
    if (auto* o = owner.load()) o->OnSendIt(PMessage);
  }
  void AckTimeOut() override {
    if (auto* o = owner.load()) o->OnAckTimeOut();
  }
  void ZudeReconnectNeeded() override {
    if (auto* o = owner.load()) o->OnZudeReconnectNeeded();
  }
  // Set to null by DisconnectController before the sink is withdrawn; atomic because an event may
  // read it on another thread at that moment.
  std::atomic<CVYDCore*> owner;
};

// The answers of the ensemble provider; an event on its way when the core lets go finds
// no owner.
class CVYDCore::ActionSink final : public sti::_ISTI_LogicalActionEvents {
 public:
  explicit ActionSink(CVYDCore* owner) : owner(owner) {}
  void Receive_RCONFIG_DEF(const std::string& PName, uint32_t PUTC, uint32_t DFCT) override {
    if (auto* o = owner.load()) o->OnReceive_RCONFIG_DEF(PName, PUTC, DFCT);
  }
  void Receive_RCONFIG_ACK() override {
    if (auto* o = owner.load()) o->OnReceive_RCONFIG_ACK();
  }
  void Receive_RCONFIG_ERR(const std::string& PCause) override {
    if (auto* o = owner.load()) o->OnReceive_RCONFIG_ERR(PCause);
  }
  std::atomic<CVYDCore*> owner;
};

class CVYDCore::ConfigSink final : public sti::_ISTI_LogicalConfigEvents {
 public:
  explicit ConfigSink(CVYDCore* owner) : owner(owner) {}
  void Receive_CONFDEF(const std::string& PBlock) override {
    if (auto* o = owner.load()) o->OnReceive_CONFDEF(PBlock);
  }
  void Receive_CONFDEF_ERR(const std::string& PName, const std::string& PCause) override {
    if (auto* o = owner.load()) o->OnReceive_CONFDEF_ERR(PName, PCause);
  }
  std::atomic<CVYDCore*> owner;
};

class CVYDCore::FigFileSink final : public sti::_ISTI_LogicalFigFileEvents {
 public:
  explicit FigFileSink(CVYDCore* owner) : owner(owner) {}
  void Receive_FIGFILE(const std::string& PBlock) override {
    if (auto* o = owner.load()) o->OnReceive_FIGFILE(PBlock);
  }
  void Receive_FIGFILE_ERR(const std::string& PName, const std::string& PCause) override {
    if (auto* o = owner.load()) o->OnReceive_FIGFILE_ERR(PName, PCause);
  }
  std::atomic<CVYDCore*> owner;
};

class CVYDCore::InfoSink final : public sti::_ISTI_LogicalInfoEvents {
 public:
  explicit InfoSink(CVYDCore* owner) : owner(owner) {}
  void Receive_COUNTER_DEF(uint16_t PCIFcount, uint32_t PUTC, uint16_t PDFCT) override {
    if (auto* o = owner.load()) o->OnReceive_COUNTER_DEF(PCIFcount, PUTC, PDFCT);
  }
  void Receive_CONNAME_ERR(const std::string& PCause) override {
    if (auto* o = owner.load()) o->OnReceive_CONNAME_ERR(PCause);
  }
  void Receive_FIGNAME_ERR(const std::string& PCause) override {
    if (auto* o = owner.load()) o->OnReceive_FIGNAME_ERR(PCause);
  }
  void Receive_CONNAME(const std::string& PBlock) override {
    if (auto* o = owner.load()) o->OnReceive_CONNAME(PBlock);
  }
  void Receive_FIGNAME(const std::string& PBlock) override {
    if (auto* o = owner.load()) o->OnReceive_FIGNAME(PBlock);
  }
  std::atomic<CVYDCore*> owner;
};

class CVYDCore::SupervisionSink final : public sti::_ISTI_LogicalSupervisionEvents {
 public:
  explicit SupervisionSink(CVYDCore* owner) : owner(owner) {}
  void Receive_PRERROR_GBG() override {
    if (auto* o = owner.load()) o->OnReceive_PRERROR_GBG();
  }
  // The four PRERROR kinds that carry a command share one handler and differ only in the word
  // passed as its kind.
  void Receive_PRERROR_UKN(const std::string& PCmd, const std::string& Ext) override {
    if (auto* o = owner.load()) o->OnReceive_PRERROR("UKN", PCmd, Ext);
  }
  void Receive_PRERROR_SYN(const std::string& PCmd, const std::string& Ext) override {
    if (auto* o = owner.load()) o->OnReceive_PRERROR("SYN", PCmd, Ext);
  }
  void Receive_PRERROR_SEM(const std::string& PCmd, const std::string& Ext) override {
    if (auto* o = owner.load()) o->OnReceive_PRERROR("SEM", PCmd, Ext);
  }
  void Receive_PRERROR_PRT(const std::string& PCmd, const std::string& Ext) override {
    if (auto* o = owner.load()) o->OnReceive_PRERROR("PRT", PCmd, Ext);
  }
  void Receive_ALARMST_DEF(const std::string& PState, uint32_t PUTC) override {
    if (auto* o = owner.load()) o->OnReceive_ALARMST_DEF(PState, PUTC);
  }
  void Receive_STERROR_DEF(uint16_t PSTID, uint8_t PTID, uint8_t PErrType, uint16_t PDFCT) override {
    if (auto* o = owner.load()) o->OnReceive_STERROR_DEF(PSTID, PTID, PErrType, PDFCT);
  }
  std::atomic<CVYDCore*> owner;
};

class CVYDCore::KestrinSink final : public profiles::_IKestrinEvents {
 public:
  explicit KestrinSink(CVYDCore* owner) : owner(owner) {}
  void ReceivedNewProfile(const std::string& PProfileName) override {
    if (auto* o = owner.load()) o->OnReceivedNewProfile(PProfileName);
  }
  void ChangeProfileName(const std::string& oldName, const std::string& newName) override {
    if (auto* o = owner.load()) o->OnChangeProfileName(oldName, newName);
  }
  void KestrinChanged() override {
    if (auto* o = owner.load()) o->OnKestrinChanged();
  }
  // Cleared by DropKestrin and FinalRelease, not together with the controller's sinks, since the
  // database comes and goes apart from the controller.
  std::atomic<CVYDCore*> owner;
};

// ======================================================================= life

std::shared_ptr<CVYDCore> CVYDCore::Create(CoreSetup setup) {
  return std::make_shared<CVYDCore>(Token{}, std::move(setup));
}

// The callbacks given to link_ read setup_ and window_ when they are called, not now; the window
// itself is made later, in FinalConstruct.
CVYDCore::CVYDCore(Token, CoreSetup setup)
    : setup_(std::move(setup)),
      link_(LinkSetup{this, [this](const std::string& e) { Reply(e); },
                      [this] { return setup_.timeoutCount ? setup_.timeoutCount() : uint16_t{80}; },
                      [this] { platform::PostMessage(window_.Handle(), platform::WM_COMMAND, ID_PROFILE_TIMEOUT); }}) {
  // Filled in once here, so that ReadCommandMessage can call now without testing it.
  if (!setup_.now) setup_.now = [] { return std::time(nullptr); };
  // An empty set instead of a null pointer: callers of Refs test the members and not the pointer
  // itself.
  refs_ = std::make_shared<const ControllerRefs>();
  TestScriptSetup script;
  script.clock = setup_.clock;
  script.folder = setup_.scriptFolder.empty() ? platform::StationFolder() : setup_.scriptFolder;
  script.spId = [this] { return link_.SpId(); };
  // An id above 0x7FFF is negative as an int16_t; the cast gives the unsigned form that the script
  // compares with its hex text, -15999 becoming 0xC181.
  script.epId = [this] { return static_cast<uint16_t>(link_.EpId()); };
  // Runs on the script's thread, so it asks link_ for the controller at each message and may meet
  // one that has ended; ControllerEnded then also posts the restart to the window.
  script.send = [this](const std::string& message) {
    const auto controller = link_.Controller();
    if (!controller) return platform::Error(kNoController);
    const HRESULT hr = controller->Send(message);
    return ControllerEnded(hr) ? platform::Error(kControllerEnded) : hr;
  };
  script_ = std::make_unique<CTestScript>(std::move(script));
}

// Does nothing more when the exit timer has released the core already, because FinalRelease does
// its work once.
CVYDCore::~CVYDCore() { FinalRelease(); }

// Reports S_OK even when the controller fails, so the core stays up and answers commands with an
// error. The profile database is not tried in that case, and KestrinForUse does not make it later,
// since it waits for kestrinLost_, which DropKestrin sets.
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

  // 5. and 6. The STI controller and its six sinks; 7. the profile database. The bus
  // tells when the controller's server ends: it is made again at once, not only when a
  // call of it fails.
  if (setup_.watchControllerEnd) {
    // The handle is copied so that the callback holds no pointer to the core; it only logs and
    // posts, and the restart itself runs where the window's messages are handled.
    const platform::WindowHandle window = window_.Handle();
    controllerWatch_ = setup_.watchControllerEnd([window] {
      LogLine(LogLevel::Warning, "the STI controller's server has left the bus");
      platform::PostMessage(window, platform::WM_COMMAND, ID_RESTART_CONTROLLER);
    });
  }
  if (ConnectController() != S_OK) return S_OK;
  // ConnectKestrin expects its caller to hold kestrinLock_.
  std::lock_guard<std::mutex> g(kestrinLock_);
  ConnectKestrin(true);
  return S_OK;
}

// Copies the shared pointer under the lock. The caller then works on its snapshot without the
// lock, and the snapshot keeps the controller's objects alive even if SetRefs replaces them
// meanwhile.
std::shared_ptr<const CVYDCore::ControllerRefs> CVYDCore::Refs() const {
  std::lock_guard<std::mutex> g(refsLock_);
  return refs_;
}

void CVYDCore::SetRefs(std::shared_ptr<const ControllerRefs> refs) {
  // Declared before the guard and so destroyed after it: dropping the last reference runs the
  // destructors of the controller's objects, which must not happen under refsLock_.
  std::shared_ptr<const ControllerRefs> old;  // let go of outside the lock
  std::lock_guard<std::mutex> g(refsLock_);
  old = std::move(refs_);
  refs_ = std::move(refs);
}

// Guarded by refsLock_ and not by kestrinLock_, so a reader does not wait while another thread is
// making the database.
std::shared_ptr<profiles::IKestrin> CVYDCore::TheKestrin() const {
  std::lock_guard<std::mutex> g(refsLock_);
  return kestrin_;
}

void CVYDCore::SetupWindow() {
  std::string error;
  // A failure is only logged; the handlers below are registered all the same.
  if (!window_.Create(kCoreWindowTitle, &error))
    LogLine(LogLevel::Error, "the window \"VYD Command Handler\" cannot be made: " + error);
  // ArmTimer and KillTimer compare against this id, so SetupWindow must run on the thread that
  // serves the window.
  windowThread_ = std::this_thread::get_id();
  // Wraps a plain function as a command handler that answers 0, whatever the work came to.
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
  on(ID_RESTART_CONTROLLER, [this] { RestartController(); });
  on(kCommandChannel.toCoreRead, [this] { command_.Receive(); });
  // Posted on to the own window instead of being worked off here, so the notice is done with at
  // once and the work takes its turn in the message queue.
  on(kCommandChannel.toCoreProcess,
     [this] { platform::PostMessage(window_.Handle(), platform::WM_COMMAND, kCommandChannel.coreWork); });
  // OpenChannel stands first in the condition, so the channel opens without a tray too; the icon
  // moves only once the opening has succeeded.
  on(kCommandChannel.openId, [this] {
    if (OpenChannel(command_, kCommandChannel) && tray_) tray_->SetAnimated(true);
  });
  on(kTransportLayerChannel.toCoreRead, [this] { transport_.Receive(); });
  on(kTransportLayerChannel.toCoreProcess,
     [this] { platform::PostMessage(window_.Handle(), platform::WM_COMMAND, kTransportLayerChannel.coreWork); });
  on(kTransportLayerChannel.openId, [this] {
    if (OpenChannel(transport_, kTransportLayerChannel) && tray_) tray_->SetAnimated(true);
  });
  // Opening the simulator's channel leaves the tray icon as it is, unlike the two channels above.
  on(kSimulatorChannel.openId, [this] { OpenChannel(simulator_, kSimulatorChannel); });
  on(kSimulatorChannel.toCoreRead, [this] { simulator_.Receive(); });
  on(kSimulatorChannel.toCoreProcess,
     [this] { platform::PostMessage(window_.Handle(), platform::WM_COMMAND, kSimulatorChannel.coreWork); });
  on(ID_SHUTDOWN, [this] { OnShutdown(); });
  on(ID_APP_EXIT, [this] { OnAppExit(); });

  // Takes the link's timer ids to be one unbroken range: a timer added to the link must lie
  // between these two ends to be served. The id is captured by value, since the loop variable is
  // gone when a timer fires.
  for (uint32_t id = kTimerConnect; id <= kTimerConnectFailure; ++id)
    window_.OnTimer(id, [this, id] { link_.OnTimer(id); });
  // Ends the first pause of a shutdown. The timer is killed first so that the step is taken once.
  window_.OnTimer(kTimerShutdownPause, [this] {
    window_.KillTimer(kTimerShutdownPause);
    CloseChannels();
    platform::PostMessage(window_.Handle(), platform::WM_COMMAND, ID_APP_EXIT);
  });
  // Ends the second pause. onExit comes last, when the link, the channels and the window are
  // already gone.
  window_.OnTimer(kTimerExitPause, [this] {
    window_.KillTimer(kTimerExitPause);
    FinalRelease();
    if (setup_.onExit) setup_.onExit();
  });
  // Timers armed on other threads.
  window_.OnMessage(WM_CORE_TIMER, [this](const platform::Message& m) {
    // The sign of lParam tells the two requests apart: -1 comes from KillTimer, a period in ms
    // from ArmTimer.
    if (m.lParam < 0)
      window_.KillTimer(m.wParam);
    else
      window_.SetTimer(m.wParam, static_cast<uint32_t>(m.lParam));
    return platform::LRESULT{0};
  });
}

// Gathers the whole set of references before it publishes them: if one interface is missing the
// set is thrown away, so a non-null logical in refs_ means that the others were obtained too. S_OK
// is returned only when the six sinks are connected as well.
HRESULT CVYDCore::ConnectController() {
  HRESULT hr = E_FAIL;
  platform::ClearErrorInfo();
  auto refs = std::make_shared<ControllerRefs>();
  if (setup_.makeController) hr = setup_.makeController(&refs->logical);
  const auto& logical = refs->logical;
  if (hr == S_OK && logical) {
    const HRESULT queries[] = {
        component::Query(logical, &refs->action),      component::Query(logical, &refs->config),
        component::Query(logical, &refs->figFile),     component::Query(logical, &refs->fibGrid),
        component::Query(logical, &refs->ressource),   component::Query(logical, &refs->info),
        component::Query(logical, &refs->supervision), component::Query(logical, &refs->dataLink)};
    // Any result but S_OK counts as a failure, other success codes included; when several queries
    // fail, the last one is logged.
    for (HRESULT q : queries)
      if (q != S_OK) hr = q;
  } else if (hr == S_OK) {
    // A maker that reports success without giving an object is treated as failed.
    hr = E_FAIL;
  }
  if (hr != S_OK) {
    LogLine(LogLevel::Warning, "the STI controller could not be made (" + Status(hr) + ")");
    // Leaves link_ without a controller and refs_ empty, so later requests are answered with
    // kNoController.
    ReleaseController();
    platform::MessageBox(kString103, "");
    return E_FAIL;
  }
  // Published before the sinks are connected, so an event that comes right after the first Advise
  // already finds the references.
  SetRefs(refs);
  link_.SetController(logical);

  dataLinkSink_ = std::make_shared<DataLinkSink>(this);
  actionSink_ = std::make_shared<ActionSink>(this);
  configSink_ = std::make_shared<ConfigSink>(this);
  figFileSink_ = std::make_shared<FigFileSink>(this);
  infoSink_ = std::make_shared<InfoSink>(this);
  supervisionSink_ = std::make_shared<SupervisionSink>(this);
  // In this order; the first that fails stops the rest (and the profile database is
  // not made then).
  const std::function<HRESULT()> advise[] = {
      [&] {
        return component::Advise<sti::_ISTI_DataLinkEvents>(
            logical, std::shared_ptr<sti::_ISTI_DataLinkEvents>(dataLinkSink_), &cookies_[0]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalActionEvents>(
            logical, std::shared_ptr<sti::_ISTI_LogicalActionEvents>(actionSink_), &cookies_[1]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalConfigEvents>(
            logical, std::shared_ptr<sti::_ISTI_LogicalConfigEvents>(configSink_), &cookies_[2]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalFigFileEvents>(
            logical, std::shared_ptr<sti::_ISTI_LogicalFigFileEvents>(figFileSink_), &cookies_[3]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalInfoEvents>(
            logical, std::shared_ptr<sti::_ISTI_LogicalInfoEvents>(infoSink_), &cookies_[4]);
      },
      [&] {
        return component::Advise<sti::_ISTI_LogicalSupervisionEvents>(
            logical, std::shared_ptr<sti::_ISTI_LogicalSupervisionEvents>(supervisionSink_), &cookies_[5]);
      },
  };
  for (size_t i = 0; i < 6; ++i) {
    const HRESULT hr = advise[i]();
    // The references and the sinks connected so far stay in place after a failure; their cookies
    // let DisconnectController withdraw them later.
    if (FAILED(hr)) {
      LogLine(LogLevel::Warning,
              Format("the controller's event sink %zu could not be connected (%s)", i + 1, Status(hr).c_str()));
      return E_FAIL;
    }
  }
  return S_OK;
}

// The caller holds kestrinLock_. first marks the start of the core, where a failure also raises a
// message box; a later attempt that fails is only logged.
void CVYDCore::ConnectKestrin(bool first) {
  HRESULT hr = E_FAIL;
  std::shared_ptr<profiles::IKestrin> kestrin;
  platform::ClearErrorInfo();
  if (setup_.makeKestrin) hr = setup_.makeKestrin(&kestrin);
  if (FAILED(hr) || !kestrin) {
    LogLine(LogLevel::Warning, "the profile database could not be made (" + Status(hr) + ")");
    if (first) platform::MessageBox(kString104, "");
    return;
  }
  kestrinSink_ = std::make_shared<KestrinSink>(this);
  kestrinCookie_ = 0;
  const HRESULT advised = component::Advise<profiles::_IKestrinEvents>(
      kestrin, std::shared_ptr<profiles::_IKestrinEvents>(kestrinSink_), &kestrinCookie_);
  // The database is kept without its events, as names and profiles can still be read from it;
  // without a cookie, however, FinalRelease does not call its ShutDown.
  if (FAILED(advised))
    LogLine(LogLevel::Warning, "the profile database's events could not be connected (" + Status(advised) + ")");
  {
    // refsLock_ is taken inside kestrinLock_, the same order as in DropKestrin and FinalRelease;
    // taking them the other way round could deadlock.
    std::lock_guard<std::mutex> g(refsLock_);
    kestrin_ = std::move(kestrin);
  }
  kestrinLost_ = false;
  if (!first) LogLine(LogLevel::Info, "the profile database is made again");
}

// Returns the database, making it anew if its server had ended. The tests are repeated after the
// lock is taken, because another caller may have made it, or FinalRelease may have begun, while
// this one waited.
std::shared_ptr<profiles::IKestrin> CVYDCore::KestrinForUse() {
  if (auto k = TheKestrin()) return k;
  // Made again only after its server had ended; a database that could not be made at
  // the start stays away.
  if (!kestrinLost_ || released_) return nullptr;
  std::lock_guard<std::mutex> g(kestrinLock_);
  if (auto k = TheKestrin()) return k;  // made meanwhile by another call
  if (!kestrinLost_ || released_) return nullptr;
  ConnectKestrin(false);
  return TheKestrin();
}

// gone is the object that the failed call used. If kestrin_ is a different one by now, another
// caller has already replaced it, and the fresh object must stay.
void CVYDCore::DropKestrin(const std::shared_ptr<profiles::IKestrin>& gone) {
  std::lock_guard<std::mutex> g(kestrinLock_);
  std::shared_ptr<profiles::IKestrin> old;  // let go of outside refsLock_
  {
    std::lock_guard<std::mutex> r(refsLock_);
    if (!gone || kestrin_ != gone) return;
    old = std::move(kestrin_);
  }
  // Cut off before it is let go, so that a late event through the old sink does not reach the
  // core.
  if (kestrinSink_) kestrinSink_->owner = nullptr;
  kestrinSink_.reset();
  kestrinCookie_ = 0;  // its server is gone, and the connection with it
  kestrinLost_ = true;
  LogLine(LogLevel::Warning, "the profile database (Kestrin) has ended: it is made again at its next use");
}

// Runs the call at most twice: when the server has ended, the first failure drops the object and
// the second round works with a new one. The call must therefore bear being repeated. A second
// RPC_E_DISCONNECTED goes back to the caller as it is.
template <class F>
HRESULT CVYDCore::CallKestrin(F&& call) {
  for (int attempt = 1;; ++attempt) {
    const auto kestrin = KestrinForUse();
    if (!kestrin) return platform::Error(kNoKestrin);
    const HRESULT hr = call(*kestrin);
    if (hr != component::RPC_E_DISCONNECTED || attempt == 2) return hr;
    DropKestrin(kestrin);
  }
}

// Silences the sinks before it withdraws them, since an event may still arrive while Unadvise is
// under way. A cookie of 0 marks a sink that was not connected, as after a failure halfway through
// ConnectController.
void CVYDCore::DisconnectController() {
  if (dataLinkSink_) dataLinkSink_->owner = nullptr;
  if (actionSink_) actionSink_->owner = nullptr;
  if (configSink_) configSink_->owner = nullptr;
  if (figFileSink_) figFileSink_->owner = nullptr;
  if (infoSink_) infoSink_->owner = nullptr;
  if (supervisionSink_) supervisionSink_->owner = nullptr;
  const auto refs = Refs();
  const auto& logical = refs->logical;
  if (!logical) return;
  // withdrawn in the order they were connected
  if (cookies_[0]) component::Unadvise<sti::_ISTI_DataLinkEvents>(logical, cookies_[0]);
  if (cookies_[1]) component::Unadvise<sti::_ISTI_LogicalActionEvents>(logical, cookies_[1]);
  if (cookies_[2]) component::Unadvise<sti::_ISTI_LogicalConfigEvents>(logical, cookies_[2]);
  if (cookies_[3]) component::Unadvise<sti::_ISTI_LogicalFigFileEvents>(logical, cookies_[3]);
  if (cookies_[4]) component::Unadvise<sti::_ISTI_LogicalInfoEvents>(logical, cookies_[4]);
  if (cookies_[5]) component::Unadvise<sti::_ISTI_LogicalSupervisionEvents>(logical, cookies_[5]);
  // Zeroed so that an old cookie is not used against a controller made later.
  for (auto& c : cookies_) c = 0;
}

// The sinks go first because Unadvise needs the old references; then link_ gives up its controller
// and the empty set replaces refs_. The old objects live on until the last snapshot of them is
// dropped.
void CVYDCore::ReleaseController() {
  DisconnectController();
  link_.SetController(nullptr);
  SetRefs(std::make_shared<const ControllerRefs>());
}

// Tells whether hr means that the controller's server is gone, and if so asks for a restart.
// Several threads may find out at once: restartPosted_ lets one of them post and stays set until
// RestartController runs.
bool CVYDCore::ControllerEnded(HRESULT hr) {
  if (hr != component::RPC_E_DISCONNECTED) return false;
  if (!restartPosted_.exchange(true))
    platform::PostMessage(window_.Handle(), platform::WM_COMMAND, ID_RESTART_CONTROLLER);
  return true;
}

void CVYDCore::RestartController() {
  // Cleared before the work, so that an end noticed during the restart can post a new request.
  restartPosted_ = false;
  // Once the core is closing, a controller that has ended is not made again.
  if (released_ || shuttingDown_ || exiting_) return;
  // made anew already by an earlier notice
  int16_t state = kStateUnknown;
  const auto refs = Refs();
  // The bus watch and a failed call can both report the same end. If the present controller
  // answers this query, it is the new one already and the second notice does nothing; with no
  // controller at all, another attempt is made.
  if (refs->logical && refs->logical->get_SocketState(&state) != component::RPC_E_DISCONNECTED) return;
  LogLine(LogLevel::Warning, "the STI controller (Pavonel) has ended: it is made again");
  ReleaseController();
  if (ConnectController() != S_OK) return;
  LogLine(LogLevel::Info, "the STI controller is made again; a link that was up is re-opened");
  // until the link is up again, a request fails for the controller's end, whether it
  // met the ended controller or the new one
  if (link_.ControllerRestarted()) reopening_ = true;
}

// The order matters. The watch goes first, so that the closing does not ask for a restart, and the
// script's thread ends before the controller it sends through is released. The window goes last
// because the steps before it may still post to it. A second call returns at once.
void CVYDCore::FinalRelease() {
  if (released_.exchange(true)) return;
  controllerWatch_.reset();
  // 1. A script that runs ends (its wait is cut short), joined within a bound.
  if (script_) script_->Stop();
  // 2. The tray icon.
  if (tray_) tray_->Remove();
  // 3. The link closed, at most 20 tries.
  if (const auto refs = Refs(); refs->logical) {
    // The state is read before each try, so a link that is closed already gets no Close at all.
    for (int i = 0; i < 20 && link_.SocketState() != kStateClosed; ++i) refs->logical->Close();
  }
  // 4. and 5. The sinks and the nine references.
  ReleaseController();
  // 6. The profile database.
  std::lock_guard<std::mutex> g(kestrinLock_);
  // released_ is set by now, so a caller of KestrinForUse that waits for kestrinLock_ finds it set
  // afterwards and makes no new database.
  if (kestrinSink_) kestrinSink_->owner = nullptr;
  std::shared_ptr<profiles::IKestrin> kestrin;
  {
    std::lock_guard<std::mutex> r(refsLock_);
    kestrin = std::move(kestrin_);
  }
  if (kestrin) {
    // ShutDown is asked for only after a successful Unadvise; a database that fails this call is
    // just let go.
    if (kestrinCookie_ && SUCCEEDED(component::Unadvise<profiles::_IKestrinEvents>(kestrin, kestrinCookie_)))
      kestrin->ShutDown();
    kestrinCookie_ = 0;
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
  // Timers are set on the window's own thread. Another thread posts WM_CORE_TIMER instead, and the
  // period begins when that message is handled, so a little later than asked.
  if (std::this_thread::get_id() == windowThread_)
    window_.SetTimer(id, ms);
  else
    platform::PostMessage(window_.Handle(), WM_CORE_TIMER, id, static_cast<platform::LPARAM>(ms));
}

// Called from another thread, this returns before the timer is dead: it can still fire until the
// posted -1 is handled.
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

// The common way out for the answers to commands, the reports of link_ and the controller's
// events; the caller passes a finished envelope.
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

// ParseCommandMessage holds the same lock for a whole command, so CloseGUI waits for a command on
// another thread; as the lock is recursive, the thread that holds it already gets through.
void CVYDCore::FireCloseGUI() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  component::Fire<_IVYDCoreEvents>(*this, [](_IVYDCoreEvents& s) { s.CloseGUI(); });
}

// ======================================================================= link and frames

void CVYDCore::OnSendIt(const std::string& PMessage) {
  // With a simulator-only link the transport layer gets nothing. Otherwise both get the frame, and
  // both copies are queued before either channel is flushed.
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
  // One snapshot serves the whole loop. Without a controller the queue is still emptied, so that
  // old frames are not handed to a controller made later.
  const auto refs = Refs();
  std::string frame;
  while (transport_.PopMessage(&frame)) {
    if (refs->dataLink)
      refs->dataLink->ReceiveIt(frame);
    else
      LogLine(LogLevel::Debug, "a frame of the transport-layer channel is dropped: no STI controller");
  }
}

void CVYDCore::ForwardSimulatorFrame() {
  // Frames of both channels end in the same ReceiveIt; the controller is not told by which one a
  // frame came.
  const auto refs = Refs();
  std::string frame;
  while (simulator_.PopMessage(&frame)) {
    if (refs->dataLink)
      refs->dataLink->ReceiveIt(frame);
    else
      LogLine(LogLevel::Debug, "a frame of the simulator channel is dropped: no STI controller");
  }
}

// Reached through ID_PROFILE_TIMEOUT, which the callback given to link_ posts, so the answer goes
// out from the window's message handling.
void CVYDCore::SendProfileTimeout() { Reply(ProfileTimeoutReply()); }

// Starts an end in two stages: this pause, then CloseChannels and ID_APP_EXIT, then OnAppExit with
// a second pause before FinalRelease. The flag drops repeated requests and also keeps
// RestartController from making the controller again.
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

// Reached directly through ID_APP_EXIT or at the end of a shutdown. In the second case CloseGUI is
// fired twice, so a listener must accept it when it has closed already.
void CVYDCore::OnAppExit() {
  if (exiting_) return;
  exiting_ = true;
  FireCloseGUI();
  // A timer and not a sleep, so the window goes on handling messages while the listeners close.
  window_.SetTimer(kTimerExitPause, kShutdownPauseMs);
}

// ======================================================================= IVYDCore

template <class F>
HRESULT CVYDCore::Request(F&& send) {
  // Each gate before send has its own error: no controller, a controller that has ended, a link
  // that is not established. send works on the snapshot taken here, so a restart in between does
  // not swap the objects under it.
  const auto refs = Refs();
  if (!refs->logical) return platform::Error(kNoController);
  int16_t state = kStateUnknown;
  const HRESULT asked = refs->logical->get_SocketState(&state);
  if (ControllerEnded(asked)) return platform::Error(kControllerEnded);
  // The link is up again after a restart, so later failures are the link's own and are no longer
  // put down to the controller's end.
  if (SUCCEEDED(asked) && state == kStateEstablished) reopening_ = false;
  if (FAILED(asked) || state != kStateEstablished)
    return platform::Error(reopening_ ? kControllerEnded : kLinkNotEstablished);
  const HRESULT sent = send(*refs);
  // The controller can also end between the state query and the call; the caller then gets the
  // same error as if the query had found out.
  return ControllerEnded(sent) ? platform::Error(kControllerEnded) : sent;
}

// A missing database or an unknown profile gives an empty view and no error, so the functions that
// take the view have to cope with null members.
ProfileView CVYDCore::ProfileOf(const std::string& name) {
  ProfileView view;
  // Tested first so that a missing database does not go through platform::Error in CallKestrin.
  if (!KestrinForUse()) return view;
  std::shared_ptr<component::IUnknown> object;
  if (FAILED(CallKestrin([&](profiles::IKestrin& k) { return k.Get_Profile(name, "IUnknown", &object); })) ||
      !object)
    return view;
  // The three queries are independent and their results are not tested, so a view may be filled in
  // part.
  component::Query(object, &view.profile);
  component::Query(object, &view.capacity);
  component::Query(object, &view.limits);
  return view;
}

// Clears the old error object first, so that a description left by an earlier call is not taken
// for this one. S_OK means that there is an object; after a failure the pointer is null.
HRESULT CVYDCore::NewConfiguration(std::shared_ptr<mci::IMCIConfiguration>* configuration) {
  platform::ClearErrorInfo();
  const HRESULT hr = setup_.makeConfiguration ? setup_.makeConfiguration(configuration) : E_FAIL;
  if (FAILED(hr) || !*configuration) {
    configuration->reset();
    return platform::Error("The MCI configuration server (Tavrin) is not available");
  }
  return S_OK;
}

namespace {
// Given as the result text when the caller's block does not load; the method itself still returns
// S_OK.
constexpr const char* kBlockDoesNotLoad = "CONFERR XXXX";
// Asked for at each use and not stored; default settings stand in when the setup has no source for
// them.
CheckSettings SettingsOf(const CoreSetup& setup) { return setup.checkSettings ? setup.checkSettings() : CheckSettings{}; }
}  // namespace

// PConfig is input and output and is overwritten only when the change fits. Two kinds of failure
// are kept apart: a refused change returns S_OK with its cause in Result, while a missing
// configuration server or an invalid name is a failed HRESULT.
HRESULT CVYDCore::AutoModifyConfig(const std::string& PConfigName, const std::string& PSPP, const std::string& PStreams,
                                   std::string* PConfig, const std::string& PData, std::string* PLabels,
                                   std::string* Result) {
  if (!PConfig || !PLabels || !Result) return E_POINTER;
  Result->clear();
  std::shared_ptr<mci::IMCIConfiguration> c;
  if (HRESULT hr = NewConfiguration(&c); FAILED(hr)) return hr;
  if (FAILED(c->Set(*PConfig))) {
    *Result = kBlockDoesNotLoad;
    return S_OK;
  }
  int b = 0;
  if (PData == "STREAM") {
    // The branches change the object c and not the caller's block, so a refused change leaves
    // PConfig as it came.
    b = AutoModifyStreams(PStreams, *c, ProfileOf(PSPP), SettingsOf(setup_));
  } else if (PData == "SPP") {
    b = AdaptToProfile(*c, ProfileOf(PSPP), SettingsOf(setup_), PLabels);
  } else if (PData == "CONFIGNAME") {
    if (FAILED(c->put_Name(PConfigName))) return platform::Error("The configuration name is not valid: " + PConfigName);
  } else if (PData == "DELSTREAM") {
    b = DeleteStreams(PStreams, *c, ProfileOf(PSPP));
  } else {
    // An unknown PData is no error: the caller gets its block back unchanged, with an empty
    // Result.
    return S_OK;
  }
  if (b == kCheckFits) {
    std::string block;
    if (FAILED(c->Get(&block))) return platform::Error("The changed configuration cannot be read");
    *PConfig = block;
  } else {
    *Result = AutoModifyCause(PData, b);
  }
  return S_OK;
}

// Sends a configuration and then its FIG files. Result 0 with S_OK means that nothing was sent,
// either for an empty block or because the profile does not allow it. PFIGFile holds names, one a
// line, followed optionally by full blocks that begin with "FIGFILE DEF ".
HRESULT CVYDCore::StoreMCI(const std::string& PSPP, const std::string& PConfig, const std::string& PFIGFile,
                           int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  if (PConfig.empty()) return S_OK;
  std::shared_ptr<mci::IMCIConfiguration> c;
  if (HRESULT hr = NewConfiguration(&c); FAILED(hr)) return hr;
  if (FAILED(c->Set(PConfig))) return platform::Error("The configuration block does not load");
  std::string blocks;
  if (!PFIGFile.empty()) {
    const size_t first = PFIGFile.find("FIGFILE DEF ");
    // Without a block first is npos, and substr then takes the whole text as names.
    std::istringstream names(PFIGFile.substr(0, first));
    std::string line;
    while (std::getline(names, line)) {
      const auto w = Words(line);
      if (w.empty()) continue;
      // Added before the check below, so CheckAgainstProfile gets the configuration together with
      // its FIG files. Only the first word of a line counts.
      if (HRESULT hr = c->AddFIGFile(w.front()); FAILED(hr)) return hr;
    }
    if (first != std::string::npos) {
      blocks = PFIGFile.substr(first);
      for (size_t at = blocks.find("FIGFILE DEF "); at != std::string::npos; at = blocks.find("FIGFILE DEF ", at + 1)) {
        char name[64] = {};
        int records = 0;
        // Both the name and a number are needed: "FIGFILE DEF ABC 3" adds ABC, while a header
        // without the number adds nothing. The width 63 leaves room in name for the final zero.
        if (std::sscanf(blocks.c_str() + at, "FIGFILE DEF %63s %d", name, &records) == 2) {
          std::string n(name);
          // A semicolon at the end of the word is cut off, so "ABC;" is added as ABC.
          if (!n.empty() && n.back() == ';') n.pop_back();
          if (HRESULT hr = c->AddFIGFile(n); FAILED(hr)) return hr;
        }
      }
    }
  }
  if (CheckAgainstProfile(*c, ProfileOf(PSPP)) != kCheckFits) return S_OK;
  // Read back from the object, since FIG file names may have been added to it after PConfig was
  // loaded.
  std::string block;
  if (FAILED(c->Get(&block))) return platform::Error("The configuration cannot be read");
  // The configuration goes first. If the FIG files then fail, it has been sent already, and the
  // caller gets the failed HRESULT with Result still 0.
  HRESULT hr = Request([&](const ControllerRefs& c) { return c.config->Send_CONFDEF(block); });
  if (FAILED(hr)) return hr;
  if (!blocks.empty()) {
    hr = Request([&](const ControllerRefs& c) { return c.figFile->Send_FIGFILE(blocks); });
    if (FAILED(hr)) return hr;
  }
  *Result = 1;
  return S_OK;
}

// The check of StoreMCI without the FIG files and without sending, so no link is needed. An empty
// block or one that does not load gives 0, the same as one that does not fit.
HRESULT CVYDCore::CheckMCI(const std::string& PConfig, const std::string& PSPP, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  if (PConfig.empty()) return S_OK;
  std::shared_ptr<mci::IMCIConfiguration> c;
  if (HRESULT hr = NewConfiguration(&c); FAILED(hr)) return hr;
  if (FAILED(c->Set(PConfig))) return S_OK;
  *Result = CheckAgainstProfile(*c, ProfileOf(PSPP)) == kCheckFits ? 1 : 0;
  return S_OK;
}

// An empty PMCI is allowed here: the rates are then computed on a fresh configuration. The
// outcome, or the note that the block does not load, comes back as text in PMaxRates.
HRESULT CVYDCore::ReadMaxStreamRate(const std::string& PMCI, const std::string& PSPP, const std::string& PStream,
                                    std::string* PMaxRates) {
  if (!PMaxRates) return E_POINTER;
  PMaxRates->clear();
  std::shared_ptr<mci::IMCIConfiguration> c;
  if (HRESULT hr = NewConfiguration(&c); FAILED(hr)) return hr;
  if (!PMCI.empty() && FAILED(c->Set(PMCI))) {
    *PMaxRates = kBlockDoesNotLoad;
    return S_OK;
  }
  *PMaxRates = ComputeMaxStreamRates(PStream, *c, ProfileOf(PSPP), SettingsOf(setup_));
  return S_OK;
}

// Result 1 says that the controller's call succeeded, not that the ensemble provider accepted the
// file; a refusal arrives later as an event. The same holds for the Activate, Deactivate and
// Unstore methods.
HRESULT CVYDCore::StoreFIGFile(const std::string& PFIGFile, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  if (PFIGFile.empty()) return S_OK;
  const HRESULT hr = Request([&](const ControllerRefs& c) { return c.figFile->Send_FIGFILE(PFIGFile); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

// The ACTIVATE command passes the second of the day as PUTC and a frame count of 16 bits as PFCT,
// both checked for their range before the call.
HRESULT CVYDCore::ActivateConfig(const std::string& PConfig, uint32_t PUTC, uint16_t PFCT, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&](const ControllerRefs& c) { return c.action->Send_RCONFIG_REQ(PConfig, PUTC, PFCT); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::ActivateFIGFile(const std::string& PFIGFile, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&](const ControllerRefs& c) { return c.figFile->Send_FIGFILE_SEL(PFIGFile); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::DeactivateFIGFile(const std::string& PFIGFile, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&](const ControllerRefs& c) { return c.figFile->Send_FIGFILE_DES(PFIGFile); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::UnstoreConfig(const std::string& PConfig, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&](const ControllerRefs& c) { return c.config->Send_CONFDEF_DEL(PConfig); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::UnstoreFIGFile(const std::string& PFIGFile, int32_t* Result) {
  if (!Result) return E_POINTER;
  *Result = 0;
  const HRESULT hr = Request([&](const ControllerRefs& c) { return c.figFile->Send_FIGFILE_DEL(PFIGFile); });
  if (SUCCEEDED(hr)) *Result = 1;
  return hr;
}

HRESULT CVYDCore::CancelReconfig() {
  return Request([&](const ControllerRefs& c) { return c.action->Send_RCONFIG_CAN(); });
}

HRESULT CVYDCore::RequestCounter() {
  return Request([&](const ControllerRefs& c) { return c.info->Send_COUNTER_REQ(); });
}

// Puts four questions in one Request, so the link is tested once, before the first; a question
// that fails stops those after it.
HRESULT CVYDCore::ReadProfile() {
  const HRESULT hr = Request([&](const ControllerRefs& c) {
    HRESULT r = c.info->Send_CONINFO_INF();
    if (SUCCEEDED(r)) r = c.info->Send_FIGINFO_INF();
    if (SUCCEEDED(r)) r = c.ressource->Send_RESOURC_INF();
    if (SUCCEEDED(r)) r = c.figFile->Send_FIGFILE_INF(kEnsembleGlobalFigFile);
    return r;
  });
  // The time-out comes in any case, so the main program always hears of the request.
  link_.ArmProfileTimeout();
  return hr;
}

// Takes the same steps as Request but sets pResult on the way, which tells apart two failures that
// Request returns alike: a request that was not handed over and one that the controller failed.
HRESULT CVYDCore::ReadConfig(const std::string& PMCI, int32_t* pResult) {
  if (!pResult) return E_POINTER;
  *pResult = 1;
  // Not handed to the controller: 0. A failure of the controller's call leaves the 1.
  const auto refs = Refs();
  // The comma operator sets *pResult first and then yields the error as the return value.
  if (!refs->logical) return *pResult = 0, platform::Error(kNoController);
  int16_t state = kStateUnknown;
  const HRESULT asked = refs->logical->get_SocketState(&state);
  if (ControllerEnded(asked)) return *pResult = 0, platform::Error(kControllerEnded);
  if (SUCCEEDED(asked) && state == kStateEstablished) reopening_ = false;
  if (FAILED(asked) || state != kStateEstablished)
    return *pResult = 0, platform::Error(reopening_ ? kControllerEnded : kLinkNotEstablished);
  const HRESULT sent = refs->config->Send_CONFDEF_INF(PMCI);
  return ControllerEnded(sent) ? platform::Error(kControllerEnded) : sent;
}

HRESULT CVYDCore::ReadFIGFile(const std::string& PFIGFile, int32_t* pResult) {
  if (!pResult) return E_POINTER;
  *pResult = 0;
  const HRESULT hr = Request([&](const ControllerRefs& c) { return c.figFile->Send_FIGFILE_INF(PFIGFile); });
  if (SUCCEEDED(hr)) *pResult = 1;
  return hr;
}

HRESULT CVYDCore::ReadStoredConfigNames() {
  return Request([&](const ControllerRefs& c) { return c.info->Send_CONNAME_INF(); });
}

HRESULT CVYDCore::ReadStoredFIGFileNames() {
  return Request([&](const ControllerRefs& c) { return c.info->Send_FIGNAME_INF(); });
}

HRESULT CVYDCore::RequestAlarmstate() {
  return Request([&](const ControllerRefs& c) { return c.supervision->Send_ALARMST_INF(); });
}

HRESULT CVYDCore::RequestStreamerror() {
  return Request([&](const ControllerRefs& c) { return c.supervision->Send_STERROR_INF(); });
}

// The Send_ methods let a client of the interface report the outcome of an event such as
// DefineConfig. They only queue an answer, so they need neither controller nor link.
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

// Does not report whether the link came up: a pResult of 1 says only that link_ was asked, and
// link_ has Reply as its way to report to the main program.
HRESULT CVYDCore::Connect(uint16_t PEP, uint16_t PSP, uint16_t PUDP_Size, int32_t* pResult) {
  if (!pResult) return E_POINTER;
  reopening_ = false;  // a link asked for anew
  link_.Connect(PEP, PSP, PUDP_Size);
  *pResult = 1;
  return S_OK;
}

HRESULT CVYDCore::Disconnect(int32_t* pResult) {
  if (!pResult) return E_POINTER;
  // The link is ended on purpose, so later requests fail as not established and not for the
  // controller's end.
  reopening_ = false;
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
// Signed here, while Connect takes the id as a uint16_t: 0xC181 is read as -15999.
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

// A dot decides: text with one is taken as the file name of a script, text without one goes to the
// controller as a message. A message that contains a dot can therefore not be sent this way.
HRESULT CVYDCore::Debug(const std::string& DebugMsg) {
  if (DebugMsg.find('.') != std::string::npos) {
    // The name has to be checked before Start, which does not check it and joins it to the folder
    // as it is.
    if (!CTestScript::CheckName(DebugMsg)) {
      LogLine(LogLevel::Warning, "a test script is named only by a plain name of the station folder: " + DebugMsg);
      return platform::Error("The test script must be a plain file name of the station folder", platform::E_INVALIDARG);
    }
    if (!script_->Start(DebugMsg)) LogLine(LogLevel::Info, "a test script runs already; " + DebugMsg + " is ignored");
    return S_OK;
  }
  return Request([&](const ControllerRefs& c) { return c.logical->Send(DebugMsg); });
}

// No database gives S_OK and an empty text, so SendProfileNames then sends an empty list instead
// of failing.
HRESULT CVYDCore::ReadProfileNames(std::string* PNames) {
  if (!PNames) return E_POINTER;
  PNames->clear();
  if (!KestrinForUse()) return S_OK;  // no profile database: no names
  return CallKestrin([&](profiles::IKestrin& k) { return k.Get_ProfileNames(PNames); });
}

// ======================================================================= answers

void CVYDCore::NoteLinkText(std::initializer_list<std::string_view> texts, const char* what) {
  // Only warns; the text itself is not changed here. The "[" matters because it opens a mark such
  // as "[END]" in an envelope. One warning is logged even when several texts are affected.
  for (const auto& t : texts)
    if (t.find_first_of("[\r\n") != std::string_view::npos) {
      LogLine(LogLevel::Warning, std::string("a ") + what +
                                     " from the link holds \"[\" or a line break; they are sent as blanks");
      return;
    }
}

void CVYDCore::OnReceive_RCONFIG_DEF(const std::string& PName, uint32_t PUTC, uint32_t DFCT) {
  NoteLinkText({PName}, "configuration name");
  Reply(RconfigDefAnswer(PName, PUTC, DFCT));
}

void CVYDCore::OnReceive_RCONFIG_ACK() { Reply(RconfigAckAnswer()); }

void CVYDCore::OnReceive_RCONFIG_ERR(const std::string& PCause) {
  NoteLinkText({PCause}, "cause");
  Reply(RconfigErrAnswer(PCause));
}

// Each block is loaded into a fresh configuration object. When there is no object or the block
// does not load, the main program gets no answer and the log is the only trace.
void CVYDCore::OnReceive_CONFDEF(const std::string& PBlock) {
  std::shared_ptr<mci::IMCIConfiguration> configuration;
  platform::ClearErrorInfo();
  const HRESULT hr = setup_.makeConfiguration ? setup_.makeConfiguration(&configuration) : E_FAIL;
  if (FAILED(hr) || !configuration) {
    LogLine(LogLevel::Warning, "a stored configuration is not reported: no configuration object (" + Status(hr) + ")");
    return;
  }
  if (PBlock.find('[') != std::string::npos)
    LogLine(LogLevel::Warning, "a configuration block from the link holds \"[\"; it is sent as a blank");
  if (auto answer = ConfdefAnswer(*configuration, PBlock))
    Reply(*answer);
  else
    LogLine(LogLevel::Warning, "a stored configuration that does not load is not reported");
}

void CVYDCore::OnReceive_CONFDEF_ERR(const std::string& PName, const std::string& PCause) {
  NoteLinkText({PName, PCause}, "CONFDEF error");
  Reply(ConfdefErrAnswer(PName, PCause));
}

// FigFileAnswer may give no answer; the block is then passed over without a log line.
void CVYDCore::OnReceive_FIGFILE(const std::string& PBlock) {
  if (auto answer = FigFileAnswer(PBlock)) Reply(*answer);
}

void CVYDCore::OnReceive_FIGFILE_ERR(const std::string& PName, const std::string& PCause) {
  NoteLinkText({PName, PCause}, "FIGFILE error");
  if (auto answer = FigFileErrAnswer(PName, PCause)) Reply(*answer);
}

void CVYDCore::OnReceive_COUNTER_DEF(uint16_t PCIFcount, uint32_t PUTC, uint16_t PDFCT) {
  Reply(CounterDefAnswer(PCIFcount, PUTC, PDFCT));
}

void CVYDCore::OnReceive_CONNAME_ERR(const std::string& PCause) {
  NoteLinkText({PCause}, "cause");
  Reply(ConnameErrAnswer(PCause));
}

void CVYDCore::OnReceive_FIGNAME_ERR(const std::string& PCause) {
  NoteLinkText({PCause}, "cause");
  Reply(FignameErrAnswer(PCause));
}

void CVYDCore::OnReceive_CONNAME(const std::string& PBlock) { Reply(ConnameAnswer(PBlock)); }
void CVYDCore::OnReceive_FIGNAME(const std::string& PBlock) { Reply(FignameAnswer(PBlock)); }
void CVYDCore::OnReceive_PRERROR_GBG() { Reply(PrerrorGbgAnswer()); }

// Common end of the four sink methods that carry a command; kind is UKN, SYN, SEM or PRT.
void CVYDCore::OnReceive_PRERROR(const char* kind, const std::string& PCmd, const std::string& Ext) {
  NoteLinkText({PCmd, Ext}, "PRERROR");
  Reply(PrerrorAnswer(kind, PCmd, Ext));
}

void CVYDCore::OnReceive_ALARMST_DEF(const std::string& PState, uint32_t PUTC) {
  NoteLinkText({PState}, "alarm state");
  Reply(AlarmstDefAnswer(PState, PUTC));
}

void CVYDCore::OnReceive_STERROR_DEF(uint16_t PSTID, uint8_t PTID, uint8_t PErrType, uint16_t PDFCT) {
  Reply(SterrorDefAnswer(PSTID, PTID, PErrType, PDFCT));
}

// A profile has come, so the profile time-out must not be reported any more. The event may arrive
// on another thread, in which case KillTimer posts its request to the window.
void CVYDCore::OnReceivedNewProfile(const std::string& PProfileName) {
  KillTimer(kTimerProfileTimeout);
  NoteLinkText({PProfileName}, "profile name");
  Reply(NewProfileReply(LinkText(PProfileName)));
}

// Both names go through LinkText before they enter the envelope, since a "[" in either could be
// read as the start of a section.
void CVYDCore::OnChangeProfileName(const std::string& oldName, const std::string& newName) {
  KillTimer(kTimerProfileTimeout);
  NoteLinkText({oldName, newName}, "profile name");
  Reply(ProfileNameChangedReply(LinkText(oldName), LinkText(newName)));
}

// No exception may leave this method, as it is called out of the database's event. No command is
// waiting either, so a failure is logged and not answered.
void CVYDCore::OnKestrinChanged() {
  try {
    SendProfileNames(kTargetCurrent);
  } catch (const CallFailed&) {
    LogLine(LogLevel::Warning, "the profile names could not be read");
  } catch (const std::exception& e) {
    LogLine(LogLevel::Warning, std::string("the profile names could not be sent: ") + e.what());
  } catch (...) {
    LogLine(LogLevel::Warning, "the profile names could not be sent");
  }
}

// ======================================================================= commands

void CVYDCore::ReadCommandMessage() {
  // Every envelope that waits is carried out, in order. The channel keeps the records
  // of an envelope aside until its "[END]" has come, so the queue holds whole envelopes;
  // what is no whole envelope is never carried out.
  do {
    std::string text;
    std::string record;
    bool whole = false;
    while (command_.PopMessage(&record)) {
      // The records are joined with a line break, so the parser gets one text with each record on
      // a line of its own.
      if (!text.empty()) text += "\n";
      text += record;
      if (record.find(kEnvelopeEnd) != std::string::npos) {
        whole = true;
        // Stops at the end mark; the records of the next envelope stay queued for the next round
        // of the outer loop.
        break;
      }
    }
    // An empty queue is not a broken command: it takes the other branch with an empty text.
    if (!whole && !text.empty()) {
      LogLine(LogLevel::Warning, "a command without its [END] is not carried out (" + std::to_string(text.size()) +
                                     " characters)");
    } else {
      try {
        ParseCommandMessage(text);
      } catch (...) {
        // ParseCommandMessage answers the failures of a command's work itself; what arrives here
        // was thrown outside its try block, for instance while the envelope was being taken apart.
        Reply(Internl2Reply());
      }
    }
    const std::time_t t = setup_.now();
    std::tm local{};
    localtime_r(&t, &local);
    char tip[128];
    // Replaces the tip that ParseCommandMessage set while the command ran. strftime gives 0 when
    // the text does not fit, and the earlier tip then stays.
    if (std::strftime(tip, sizeof tip, kTrayLastCommandFormat, &local) > 0) SetTip(tip);
  } while (command_.Queued() > 0);
}

// Drops empty lines and sorts the rest by character code, so the lines b, an empty one and A
// become A and b. It throws CallFailed, which a caller outside ParseCommandMessage has to catch,
// as OnKestrinChanged does.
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

// The first word of the command section is the target, the second the command. A command that
// lacks a section it needs is dropped without an answer, whereas an unknown word is answered.
// Failures are thrown by Check and answered in one place, at the end. lock_ is held throughout,
// also while listeners handle a fired event.
void CVYDCore::ParseCommandMessage(const std::string& text) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  const EnvelopeSections s = EnvelopeSections::Of(text);
  if (!s.command) return;
  const auto head = Words(*s.command);
  if (head.size() < 2) return;
  const std::string& target = head[0];
  const std::string& word = head[1];
  // Checked before the words enter the tray tip or an answer.
  if (target.size() > kMaxCommandWord || word.size() > kMaxCommandWord) {
    LogLine(LogLevel::Warning, "a command whose target or word is longer than 19 characters is dropped");
    return;
  }
  // The names of a section, word by word; false (and the command dropped) when one is
  // too long.
  const auto names = [](const std::optional<std::string>& section, std::vector<std::string>* out) {
    *out = section ? Words(*section) : std::vector<std::string>{};
    // The whole section is checked before the first of its names is used, so a bad name at the end
    // does not leave the list half carried out.
    for (const auto& n : *out)
      if (n.size() > kMaxConfigName) {
        LogLine(LogLevel::Warning, "a command with a name longer than 16 characters is dropped: " + n);
        return false;
      }
    return true;
  };
  try {
    SetTip(Format(kTrayCommandFormat, target.c_str(), word.c_str()));
    std::string profileName;
    if (s.spp) {
      const auto w = Words(*s.spp);
      // Only the first word counts here; SPPCHANGE and GETMAXRATE read the section itself, so a
      // name with blanks reaches them complete.
      if (!w.empty()) profileName = w.front();
      if (profileName.size() > kMaxProfileName) {
        LogLine(LogLevel::Warning, "a command with a profile name longer than 17 characters is dropped");
        return;
      }
    }
    // Sends the profile error itself, so a caller that gets false has nothing left to do but
    // return.
    const auto getProfile = [&](std::shared_ptr<component::IUnknown>* profile) {
      profile->reset();
      if (FAILED(CallKestrin([&](profiles::IKestrin& k) { return k.Get_Profile(profileName, "IUnknown", profile); })) ||
          !*profile) {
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
      // Nothing is answered here. The listeners get the profile object, and the interface offers
      // Send_Defined, Send_Error_CU and Send_Defined_Canceld for the outcome.
      component::Fire<_IVYDCoreEvents>(*this, [&](_IVYDCoreEvents& e) { e.DefineConfig(target, *s.stream, profile); });
    } else if (word == "MODIFY" || word == "SHOW") {
      if (!s.spp || !s.stream || !s.mci) return;
      std::shared_ptr<component::IUnknown> profile;
      if (!getProfile(&profile)) return;
      // To the listeners a missing label section and an empty one look the same.
      const std::string label = s.label.value_or("");
      if (word == "MODIFY")
        component::Fire<_IVYDCoreEvents>(*this, [&](_IVYDCoreEvents& e) { e.ModifyConfig(*s.mci, *s.stream, label, profile); });
      else
        component::Fire<_IVYDCoreEvents>(*this, [&](_IVYDCoreEvents& e) { e.ShowConfig(*s.mci, *s.stream, label, profile); });
    } else if (word == "AUTOMODIFY") {
      if (!s.spp || !s.mci || !s.stream || !s.data) return;
      std::string mci = *s.mci, labels = s.label.value_or(""), res;
      // The target doubles as the configuration name, which the CONFIGNAME change writes into the
      // block.
      Check(AutoModifyConfig(target, profileName, *s.stream, &mci, *s.data, &labels, &res));
      // Labels go back only when the command brought a label section; without one the answer
      // leaves them out, whatever the change wrote into labels.
      if (res.empty())
        Reply(AutoModifyReply(target, mci, s.label ? std::optional<std::string>(labels) : std::nullopt));
      else
        Reply(AutoModifyErrorReply(target, res));
    } else if (word == "STORE") {
      if (s.spp && s.mci) {
        // A result of 0 is answered with the profile error, also when the block was empty. After a
        // successful store nothing is answered from here.
        Check(StoreMCI(profileName, *s.mci, s.figFile.value_or(""), &result));
        if (result == 0) Reply(ProfileErrorReply(target));
      } else if (s.figFile) {
        // FIG files without a configuration need no profile and are sent unchecked against one.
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
        // With fewer than three words no reconfiguration is requested, and the command goes on to
        // its FIG files.
        if (w.size() >= 3) {
          int h = -1, m = -1, sec = -1, high = -1, low = -1;
          if (std::sscanf(w[1].c_str(), "%d:%d:%d", &h, &m, &sec) != 3 ||
              std::sscanf(w[2].c_str(), "%d:%d", &high, &low) != 2)
            return;
          // The frame count is written as high:low, with 250 steps of low to one of high, and the
          // sum must fit 16 bits: 262:35 gives 65535 and passes, 262:36 is dropped.
          if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59 || high < 0 || low < 0 || low >= 250 ||
              high * 250 + low > 0xFFFF) {
            LogLine(LogLevel::Warning, "ACTIVATE with a time or frame count out of range is dropped");
            return;
          }
          if (w[0].size() > kMaxConfigName) {
            LogLine(LogLevel::Warning, "ACTIVATE with a configuration name longer than 16 characters is dropped");
            return;
          }
          // For example 12:30:15 becomes second 45015, and 3:10 becomes frame count 760.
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
      // Both lists are checked before the first deletion, so an overlong FIG file name does not
      // stop the command after its configurations are gone.
      if (!names(s.mci, &configs) || !names(s.figFile, &list)) return;
      for (const auto& n : configs) Check(UnstoreConfig(n, &result));
      for (const auto& n : list) Check(UnstoreFIGFile(n, &result));
    } else if (word == "CANCEL") {
      Check(CancelReconfig());
    } else if (word == "ACK" || word == "EXECUTE") {
      // nothing to do
    } else if (word == "ERROR") {
      if (!s.data) return;
      // The data is searched for both words, so one command can ask for both states; a failed
      // first request ends it before the second.
      if (s.data->find("ALARMST") != std::string::npos) Check(RequestAlarmstate());
      if (s.data->find("STERROR") != std::string::npos) Check(RequestStreamerror());
    } else if (word == "COUNTER") {
      Check(RequestCounter());
    } else if (word == "CONFINF") {
      // With a configuration section its text names what to read; without one the stored names are
      // asked for.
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
      // Without data the profile is requested from the ensemble provider; with NAMES the names
      // come from the local database. Other data is passed over without an answer.
      if (!s.data)
        Check(ReadProfile());
      else if (*s.data == "NAMES")
        SendProfileNames(target);
    } else if (word == "CONNECT") {
      if (!s.data) return;
      // "EP:%X SP:%X": both ids, or the command is dropped
      const std::string& d = *s.data;
      if (d.compare(0, 3, "EP:") != 0) return;
      // Reading goes on where the number ended, so "EP:C181 SP:12A" gives 0xC181 and 0x12A.
      const HexField ep = ReadHex(d, 3);
      if (!ep.read) return;
      size_t at = ep.end;
      while (at < d.size() && std::isspace(static_cast<unsigned char>(d[at]))) ++at;
      if (d.compare(at, 3, "SP:") != 0) return;
      const HexField sp = ReadHex(d, at + 3);
      if (!sp.read) return;
      // Tested before the casts below, which would turn 0x1C181 into 0xC181 and connect under
      // another id.
      if (ep.value > 0xFFFF || sp.value > 0xFFFF) {
        LogLine(LogLevel::Warning,
                Format("CONNECT with an ensemble-provider or service-provider id beyond 16 bits is refused (EP %X, SP %X)",
                       ep.value, sp.value));
        Reply(LinkFailedReply());
        return;
      }
      uint32_t packet = kDefaultPacketSize;
      const size_t cf = d.find("CF:");
      const size_t cl = d.find("CL:");
      // A readable CF value wins over CL and is 32 larger than the packet size: CF:100 is 256 and
      // gives 224. Below 32 the unsigned subtraction would wrap, so 0 is put in its place and
      // refused below. With neither value the default stays.
      if (const HexField v = cf != std::string::npos ? ReadHex(d, cf + 3) : HexField{}; v.read)
        packet = v.value >= 32 ? v.value - 32 : 0;
      else if (const HexField w = cl != std::string::npos ? ReadHex(d, cl + 3) : HexField{}; w.read)
        packet = w.value;  // the main program gives the packet size itself
      // For CF these bounds mean the values 0x41, which gives 33, to 0x11F, which gives 255.
      if (packet < 33 || packet > 255) {
        LogLine(LogLevel::Warning, Format("CONNECT with a packet size of %u is refused", packet));
        Reply(LinkFailedReply());
        return;
      }
      Check(Connect(static_cast<uint16_t>(ep.value), static_cast<uint16_t>(sp.value), static_cast<uint16_t>(packet),
                    &result));
    } else if (word == "DISCONNECT") {
      Check(Disconnect(&result));
    } else if (word == "SPPCHANGE") {
      if (!s.spp || !s.data) return;
      // Both sections are measured whole, because they are passed on unsplit as the old and the
      // new name.
      if (s.spp->size() > kMaxProfileName || s.data->size() > kMaxProfileName) {
        LogLine(LogLevel::Warning, "SPPCHANGE with a profile name longer than 17 characters is dropped");
        return;
      }
      if (!KestrinForUse()) throw CallFailed{platform::Error(kNoKestrin)};
      Check(CallKestrin([&](profiles::IKestrin& k) { return k.Change_ProfileName(*s.spp, *s.data); }));
    } else if (word == "STIMESSAGE") {
      if (!s.data) return;
      Check(Debug(*s.data));
    } else if (word == "REQEXECUTE") {
      // Sent straight through Request, so the same tests of controller and link apply as for the
      // interface methods.
      Check(Request([&](const ControllerRefs& c) { return c.action->Send_RCONFIG_INF(); }));
    } else if (word == "GETMAXRATE") {
      if (!s.spp || !s.stream) return;
      if (s.spp->size() > kMaxProfileName) {
        LogLine(LogLevel::Warning, "GETMAXRATE with a profile name longer than 17 characters is dropped");
        return;
      }
      std::string rates;
      // The configuration section is optional; an empty text makes ReadMaxStreamRate start from a
      // fresh configuration.
      Check(ReadMaxStreamRate(s.mci.value_or(""), *s.spp, *s.stream, &rates));
      Reply(GetMaxRateReply(target, rates));
    } else {
      Reply(UnknownReply());
    }
  } catch (const CallFailed& f) {
    // The HRESULT alone does not show the reason. The description left by platform::Error tells
    // the controller's end from other failures, and only then does the answer carry a cause.
    const auto info = platform::GetErrorInfo();
    LogLine(LogLevel::Warning, "the command " + word + " failed: " + Status(f.hr));
    Reply(Internl1Reply(info && info->description == kControllerEnded ? kCauseControllerEnded : ""));
  } catch (const std::exception& e) {
    // whatever else goes wrong in a command's work is answered the same way
    LogLine(LogLevel::Warning, "the command " + word + " failed: " + e.what());
    Reply(Internl1Reply());
  } catch (...) {
    LogLine(LogLevel::Warning, "the command " + word + " failed");
    Reply(Internl1Reply());
  }
}

}  // namespace vyd::core
