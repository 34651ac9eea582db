/*
 * Runs a thread that polls the input lines of a parallel port and posts changes to a window as
 * messages, and drives the port's data pins. SetParameter stores the settings, Begin opens the
 * port and starts the thread for the chosen mode, and each pass works on a copy of the settings.
 * StopPolling clears running_, wakes the thread and waits for stopEvent_, which EndOfThread sets
 * last. lifeMutex_ covers starting and stopping, paramMutex_ the settings, and portMutex_ the
 * driver port and output byte. The polling thread never takes lifeMutex_, so a stop can wait under
 * that lock.
 */
#include "parport/DunlexLibrary.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/Format.h"
#include "parport/DirectPort.h"
#include "parport/Dunlex.h"
#include "parport/PpdevPort.h"
#include "platform/Log.h"

namespace vyd::parport {

using platform::LogF;
using platform::LogLevel;
using platform::LogLine;

namespace {

constexpr const char* kThreadName = "DunlexPolling";
// The lowest scheduling priority a thread can give itself.
constexpr int kLowestNice = 19;

// The status bits of the five inputs of the single-pin mode, pins 1 to 5 (connector pins
// 10, 11, 12, 13 and 15).
constexpr uint8_t kPinBits[5] = {0x40, 0x80, 0x20, 0x10, 0x08};

// A failed read counts as 0, which the callers cannot tell from a register that holds 0.
uint8_t ReadRegister(PortAccess& port, Register reg) {
  uint8_t value = 0;
  return port.Read(reg, value) ? value : 0;
}

// The seven inputs of one reading of the bank mode, as the registers show them: status bits
// 3 to 7 give bits 0 to 4, control bits 1 and 2 give bits 5 and 6.
uint8_t BankRaw(uint8_t status, uint8_t control) {
  // Status 0x78 gives 0x0F and control 0x04 gives 0x40, together 0x4F.
  return static_cast<uint8_t>(((control & 0x06) << 4) | (status >> 3));
}

// The bank that one reading belongs to: the Strobe line (control bit 0, inverted).
int BankOf(uint8_t control) { return (~control) & 1; }

platform::WPARAM CommandId(int32_t commandBase, uint8_t offset) {
  // The sum is unsigned, so it wraps instead of overflowing a signed value: base -1 with offset 1
  // gives 0.
  return static_cast<platform::WPARAM>(static_cast<uint32_t>(commandBase) + offset);
}

void LowerThreadPriority() {
  // Linux keeps a nice value for each thread and setpriority accepts a kernel thread ID, so this
  // lowers the polling thread and not the whole process.
  const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kLowestNice) != 0)
    LogF(LogLevel::Debug, "the polling thread keeps its priority: %s", std::strerror(errno));
}

// The debug report of a change: a log line rather than a message box, so that the polling
// never waits for an operator.
void DebugLine(const std::string& text) { LogLine(LogLevel::Info, std::string(kDebugCaption) + ": " + text); }

}  // namespace

void SleepingPacer::Pause(PauseKind, uint32_t ms, platform::Event* wake) {
  // Setting the event ends the pause early, which is how a stop avoids waiting out the time
  // between passes.
  if (wake)
    wake->Wait(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Pacer& DefaultPacer() {
  static SleepingPacer pacer;
  return pacer;
}

DunlexLibrary::DunlexLibrary(PortBackend* backend, PortBackend* direct, Pacer* pacer, uint32_t stopWaitMs)
    : backend_(backend ? backend : &DefaultPortBackend()),
      directBackend_(direct ? direct : &DefaultDirectBackend()),
      pacer_(pacer ? pacer : &DefaultPacer()),
      stopWaitMs_(stopWaitMs ? stopWaitMs : kStopWaitMs) {}

DunlexLibrary::~DunlexLibrary() {
  std::lock_guard<std::recursive_mutex> life(lifeMutex_);
  if (threadAlive_.load() && !StopPolling(false))
    LogLine(LogLevel::Error, "the parallel-port polling thread is still running as the library goes");
  // Also collects a thread that left its loop only after an earlier stop had timed out.
  if (worker_.Joinable()) worker_.Join(stopWaitMs_);
  DropDirectPortIfEnded();
  std::lock_guard<std::mutex> g(portMutex_);
  port_.reset();
}

bool DunlexLibrary::InstallHooks(PortBackend* backend, PortBackend* direct, Pacer* pacer, uint32_t stopWaitMs) {
  std::lock_guard<std::recursive_mutex> life(lifeMutex_);
  // A polling thread uses pacer_ and its port without lifeMutex_, so nothing is swapped while one
  // is there.
  if (threadAlive_.load() || worker_.Running()) return false;
  if (worker_.Joinable()) worker_.Join(stopWaitMs_);
  DropDirectPortIfEnded();
  backend_ = backend ? backend : &DefaultPortBackend();
  directBackend_ = direct ? direct : &DefaultDirectBackend();
  pacer_ = pacer ? pacer : &DefaultPacer();
  stopWaitMs_ = stopWaitMs ? stopWaitMs : kStopWaitMs;
  std::lock_guard<std::mutex> g(portMutex_);
  port_.reset();
  // With no base remembered, the next Begin opens its port through the new backend.
  openBase_ = 0;
  return true;
}

int32_t DunlexLibrary::SetParameter(uint32_t window, uint32_t portBase, int32_t commandBase, int32_t mode,
                                    uint32_t word5, uint32_t word6, uint32_t word7, int32_t debug) {
  std::lock_guard<std::mutex> g(paramMutex_);
  params_.window = window;
  params_.portBase = static_cast<uint16_t>(portBase & 0xFFFF);
  params_.commandBase = commandBase;
  params_.mode = mode;
  // Only the fields of the given mode are written; those of the other mode keep their earlier
  // values. With word5 = 0x4283 in the single-pin mode, pin 1 gets 0x83 and pin 2 gets 0x42.
  if (mode == kSinglePinMode) {
    params_.pinConfig[0] = static_cast<uint8_t>(word5 & 0xFF);
    params_.pinConfig[1] = static_cast<uint8_t>((word5 >> 8) & 0xFF);
    params_.pinConfig[2] = static_cast<uint8_t>(word6 & 0xFF);
    params_.pinConfig[3] = static_cast<uint8_t>((word6 >> 8) & 0xFF);
    params_.pinConfig[4] = static_cast<uint8_t>(word7 & 0xFF);
  } else {
    params_.andMask = static_cast<uint8_t>(word5 & 0xFF);
    params_.orMask = static_cast<uint8_t>(word6 & 0xFF);
    params_.xorMask = static_cast<uint8_t>(word7 & 0xFF);
  }
  params_.debug = debug;
  // Tests the 16 bits that were stored: 0x10378 is kept as 0x378 and gives 1, 0x10000 is kept as 0
  // and gives 0.
  return params_.portBase != 0 ? 1 : 0;
}

int32_t DunlexLibrary::SetParameter2(uint32_t pinMessage) {
  std::lock_guard<std::mutex> g(paramMutex_);
  params_.pinMessage = pinMessage;
  return 1;
}

// Copies the whole set under the lock, so a polling pass never sees half of a SetParameter call.
DunlexLibrary::Parameters DunlexLibrary::Snapshot() const {
  std::lock_guard<std::mutex> g(paramMutex_);
  return params_;
}

platform::WindowHandle DunlexLibrary::TargetWindow(uint32_t value) {
  if (value == 0) return {};
  return platform::WindowHandle(static_cast<int>(::getpid()), value, std::string());
}

// The returned reference keeps the port alive after the lock is released, even if port_ is
// replaced meanwhile.
std::shared_ptr<PortAccess> DunlexLibrary::Port() const {
  std::lock_guard<std::mutex> g(portMutex_);
  return port_;
}

bool DunlexLibrary::OpenPort(uint16_t base) {
  std::lock_guard<std::mutex> g(portMutex_);
  // The same base keeps its open device, so repeated Begin calls do not reopen it.
  if (port_ && openBase_ == base) return true;
  // The old device is closed before the new one is opened. If that open fails, no port is left,
  // and a later call with either base tries again.
  port_.reset();
  openBase_ = 0;
  std::string error;
  std::unique_ptr<PortAccess> opened = backend_->Open(base, &error);
  if (!opened) {
    errorState_ = DUNLEX_ERROR_PORT;
    LogF(LogLevel::Error, "the parallel port at 0x%X cannot be used: %s", static_cast<unsigned>(base),
         error.empty() ? "no such port" : error.c_str());
    return false;
  }
  port_ = std::move(opened);
  openBase_ = base;
  return true;
}

std::shared_ptr<PortAccess> DunlexLibrary::OpenDirectPort(uint16_t base) {
  DropDirectPortIfEnded();
  std::string error;
  std::unique_ptr<PortAccess> opened = directBackend_->Open(base, &error);
  if (!opened) {
    errorState_ = DUNLEX_ERROR_NO_DIRECT_ACCESS;
    LogF(LogLevel::Error,
         "the bank mode of the parallel port at 0x%X is not started: it reads the control lines with direct "
         "register access, which needs an x86 processor and the right CAP_SYS_RAWIO: %s. The single-pin mode "
         "and the outputs work without it",
         static_cast<unsigned>(base), error.empty() ? "refused" : error.c_str());
    return nullptr;
  }
  directPort_ = std::move(opened);
  return directPort_;
}

// Keeps the library's reference until the thread is joined. The right to the registers belongs to
// a thread, and the DirectPort destructor gives it back for the thread it runs on, so the last
// reference should not go in a polling thread that is still running.
void DunlexLibrary::DropDirectPortIfEnded() {
  if (!worker_.Joinable()) directPort_.reset();
}

int32_t DunlexLibrary::Begin(int32_t initOnly) {
  std::lock_guard<std::recursive_mutex> life(lifeMutex_);
  const Parameters p = Snapshot();
  // Polling with no window to post to is refused before a running thread is touched, and the error
  // state stays as it was. Preparing the port alone needs no window.
  if (initOnly == 0 && p.window == 0) return 0;
  // This comes before the checks of the base and of initOnly, so a running thread is stopped even
  // when the call then fails or only prepares the port.
  if (threadAlive_.load() && !StopPolling(true)) return 0;
  if (worker_.Joinable() && !worker_.Join(stopWaitMs_)) {
    // an earlier thread that missed its stop still winds down; no second one beside it
    errorState_ = DUNLEX_ERROR_STOP_TIMEOUT;
    return 0;
  }
  if (p.portBase == 0) {
    errorState_ = DUNLEX_ERROR_PORT;
    LogLine(LogLevel::Error, "the parallel port has the base address 0; it is not used");
    return 0;
  }
  // Needed in the bank mode too, because OutputDataPin and TtlRead use this port and not the
  // direct one.
  if (!OpenPort(p.portBase)) return 0;
  const bool singlePin = p.mode == kSinglePinMode;
  // the port of the inputs: the driver, but direct access for the bank thread, which is
  // refused before the port is touched when it cannot have it
  std::shared_ptr<PortAccess> port = Port();
  if (initOnly == 0 && !singlePin) {
    port = OpenDirectPort(p.portBase);
    if (!port) return 0;
  }
  port->Write(Register::Control, kControlPrepare);
  if (initOnly != 0) return 1;

  // All of this is set before the thread starts. A stopEvent_ left over from the last stop would
  // make the next StopPolling return at once, and threadAlive_ set here lets an End right after
  // Begin find the thread.
  running_ = 1;
  stopEvent_.Reset();
  wake_.Reset();
  threadAlive_ = true;
  // The thread holds its own reference to the port, so the port lives on until its loop is done.
  worker_.Start(kThreadName, [this, port, singlePin] {
    LowerThreadPriority();
    if (singlePin)
      SinglePinThread(port);
    else
      BankThread(port);
  });
  return 1;
}

bool DunlexLibrary::StopPolling(bool withPause) {
  // Cleared before the wake, so that the woken thread finds 0 when it tests its loop condition.
  running_ = 0;
  wake_.Set();
  if (!stopEvent_.Wait(stopWaitMs_)) {
    errorState_ = DUNLEX_ERROR_STOP_TIMEOUT;
    LogF(LogLevel::Error, "the parallel-port polling thread did not stop within %u ms", stopWaitMs_);
    return false;
  }
  // stopEvent_ is set shortly before the thread function returns, so the thread itself may need a
  // moment more. A missed join is only logged, and the stop still counts as done.
  if (!worker_.Join(stopWaitMs_))
    LogLine(LogLevel::Warning, "the parallel-port polling thread stopped but has not ended yet");
  DropDirectPortIfEnded();
  errorState_ = DUNLEX_ERROR_NONE;
  if (withPause) pacer_->Pause(PauseKind::AfterStop, kStopPauseMs, nullptr);
  return true;
}

int32_t DunlexLibrary::End() {
  std::lock_guard<std::recursive_mutex> life(lifeMutex_);
  if (!threadAlive_.load()) {
    errorState_ = DUNLEX_ERROR_NO_THREAD;
    // A thread that missed its stop may have finished since; it is collected here, though the call
    // still reports that none was running.
    if (worker_.Joinable()) worker_.Join(stopWaitMs_);
    DropDirectPortIfEnded();
    return 0;
  }
  return StopPolling(true) ? 1 : 0;
}

void DunlexLibrary::BankThread(std::shared_ptr<PortAccess> port) {
  // One remembered value for each bank, so that a switch of the Strobe line is not taken for a
  // change of the inputs. Both start at 0, so the first nonzero value of a bank is reported.
  uint8_t last[2] = {0, 0};
  while (running_.load() != 0) {
    const Parameters p = Snapshot();
    port->Write(Register::Control, kControlPoll);
    const uint8_t status1 = ReadRegister(*port, Register::Status);
    const uint8_t control1 = ReadRegister(*port, Register::Control);
    const uint8_t status2 = ReadRegister(*port, Register::Status);
    const uint8_t control2 = ReadRegister(*port, Register::Control);
    const uint8_t raw = BankRaw(status1, control1);
    const int bank = BankOf(control1);
    // two readings that disagree, or a bank that changed between them, report nothing
    if (raw == BankRaw(status2, control2) && bank == BankOf(control2)) {
      // Busy and Auto feed are inverted by the port
      const uint8_t value = static_cast<uint8_t>((raw ^ 0x30) & 0x7F);
      // Compares the inputs before the masks are applied, so a change in a bit that the masks hide
      // still posts a message, with the same offset as before.
      if (value != last[bank]) {
        const platform::WindowHandle target = TargetWindow(p.window);
        // without a window the value stays unreported until a window exists again
        if (platform::IsWindow(target)) {
          // Value 0x05 with AND 0x0F, OR 0x40 and XOR 0x01 gives 0x05, 0x45 and then 0x44, so
          // command base 1000 posts command 1068.
          const uint8_t offset = static_cast<uint8_t>(((value & p.andMask) | p.orMask) ^ p.xorMask);
          platform::PostMessage(target, platform::WM_COMMAND, CommandId(p.commandBase, offset), 0);
          last[bank] = value;
          if (p.debug != 0) DebugLine(Format("A/B Select : %02x\n7 Bit Eing\xE4nge : %02x", bank, offset));
        }
      }
    }
    pacer_->Pause(PauseKind::BetweenPasses, kPassPauseMs, &wake_);
  }
  EndOfThread(*port);
}

void DunlexLibrary::SinglePinThread(std::shared_ptr<PortAccess> port) {
  // Starts with all inputs low, so a pin that is high on the first pass is reported as a change.
  uint8_t last[5] = {0, 0, 0, 0, 0};
  while (running_.load() != 0) {
    const Parameters p = Snapshot();
    port->Write(Register::Control, kControlPoll);
    // Busy (status bit 7) is inverted by the port
    const uint8_t levels = static_cast<uint8_t>(ReadRegister(*port, Register::Status) ^ 0x80);
    for (int k = 1; k <= 5; ++k) {
      const uint8_t level = (levels & kPinBits[k - 1]) ? 1 : 0;
      if (level == last[k - 1]) continue;
      last[k - 1] = level;
      const platform::WindowHandle target = TargetWindow(p.window);
      // without a window the change is lost
      if (!platform::IsWindow(target)) continue;
      const uint8_t config = p.pinConfig[k - 1];
      unsigned condition;
      if (config & 0x80) {
        // Config 0x83 on pin 2 gives the LPARAM 0x83 * 256 + 2 = 0x8302: the config in the upper
        // byte, the pin number in the lower.
        platform::PostMessage(target, p.pinMessage, level, static_cast<platform::LPARAM>(config) * 256 + k);
        condition = level;
      } else {
        // Bit 6 carries the level, set for low and clear for high: config 0x05 gives offset 0x05
        // when the pin goes high and 0x45 when it goes low.
        const uint8_t offset = level ? static_cast<uint8_t>(config & 0x3F) : static_cast<uint8_t>(config | 0x40);
        platform::PostMessage(target, platform::WM_COMMAND, CommandId(p.commandBase, offset), 0);
        condition = offset;
      }
      if (p.debug != 0) DebugLine(Format("Pin %d toggled\nCondition : %02x", k, condition));
    }
    pacer_->Pause(PauseKind::BetweenPasses, kPassPauseMs, &wake_);
  }
  EndOfThread(*port);
}

void DunlexLibrary::EndOfThread(PortAccess& port) {
  threadAlive_ = false;
  // The upper four control bits are kept as read and only the four line bits are replaced.
  const uint8_t control = ReadRegister(port, Register::Control);
  // Strobe, Auto feed and Select-in driven, Init low
  port.Write(Register::Control, static_cast<uint8_t>((control & 0xF0) | kControlStopBits));
  // Set after the last register access, because the waiting StopPolling may let Begin write to the
  // same control register next.
  stopEvent_.Set();
}

void DunlexLibrary::OutputDataPin(int32_t pin, int32_t state) {
  if (pin < 0 || pin > 8) return;
  std::lock_guard<std::mutex> g(portMutex_);
  if (pin == 0) {
    outputByte_ = state != 0 ? 0xFF : 0x00;
  } else {
    // The data register is written as a whole, so outputByte_ remembers the other pins: with 0x81
    // stored, setting pin 3 adds bit 0x04 and gives 0x85.
    const uint8_t bit = static_cast<uint8_t>(1u << (pin - 1));
    outputByte_ = state != 0 ? static_cast<uint8_t>(outputByte_ | bit) : static_cast<uint8_t>(outputByte_ & ~bit);
  }
  // Without an open port only the stored byte changes; the next call that finds a port writes it
  // together with its own pin.
  if (port_) port_->Write(Register::Data, outputByte_);
}

uint8_t DunlexLibrary::OutputByte() const {
  std::lock_guard<std::mutex> g(portMutex_);
  return outputByte_;
}

uint32_t DunlexLibrary::TtlRead() {
  std::shared_ptr<PortAccess> port = Port();
  if (!port) return 0;
  const uint32_t control = ReadRegister(*port, Register::Control);
  const uint32_t status = ReadRegister(*port, Register::Status);
  const uint32_t data = ReadRegister(*port, Register::Data);
  // Control 0x0C, status 0x78 and data 0xFF give 0x0C78FF. The three registers are read one after
  // another, so they are not a snapshot of a single moment.
  return (control << 16) | (status << 8) | data;
}

const char* DunlexLibrary::ErrorText() const {
  return errorState_.load() == DUNLEX_ERROR_NO_THREAD ? kThreadNotRunningText : kUnknownErrorText;
}

}  // namespace vyd::parport
