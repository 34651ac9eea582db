#pragma once
// The state of the parallel-port library (one object per process behind the exports of
// Dunlex.h) and everything it does: the parameters, the port, the output byte, the input
// polling thread in its two modes and the stop handshake with it.
//
// Two port backends: the driver (ppdev) for the outputs, the register read-out and the
// single-pin mode, and direct register access for the bank mode, whose inputs on the
// control lines the driver cannot show (DirectPort.h). A bank-mode Begin that cannot have
// direct access is refused; the outputs keep working through the driver.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "parport/PortAccess.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/winmsg/Window.h"

namespace vyd::parport {

inline constexpr const char* kDescription = "Fire Conditional FIGs via a TTL-Interface.";
inline constexpr const char* kThreadNotRunningText = "Thread is not running";
inline constexpr const char* kUnknownErrorText = "Unknown error";
inline constexpr const char* kDebugCaption = "Dunlex Debug";

// The pause between two passes of the polling thread, and after a stopped thread.
inline constexpr uint32_t kPassPauseMs = 200;
inline constexpr uint32_t kStopPauseMs = 1000;
// How long End waits for the polling thread to take the stop request (one pass and the
// register accesses of its end, with room to spare).
inline constexpr uint32_t kStopWaitMs = 3000;

// The control register values the library writes: 0 to prepare the port, 0x04 before each
// pass (all four control lines released high, so the interface can drive them), and at
// the end of a thread (control AND 0xF0) OR 0x0B.
inline constexpr uint8_t kControlPrepare = 0x00;
inline constexpr uint8_t kControlPoll = 0x04;
inline constexpr uint8_t kControlStopBits = 0x0B;

// Mode 1 is the single-pin mode; every other mode is the bank mode.
inline constexpr int32_t kSinglePinMode = 1;

class DunlexLibrary {
 public:
  // With nullptr, the ppdev driver, direct register access and the sleeping pacer.
  explicit DunlexLibrary(PortBackend* backend = nullptr, PortBackend* direct = nullptr, Pacer* pacer = nullptr,
                         uint32_t stopWaitMs = kStopWaitMs);
  // Stops a running polling thread (without the pause of End) and closes the port.
  ~DunlexLibrary();
  DunlexLibrary(const DunlexLibrary&) = delete;
  DunlexLibrary& operator=(const DunlexLibrary&) = delete;

  // False while a polling thread exists. nullptr: the library's own; 0: kStopWaitMs.
  bool InstallHooks(PortBackend* backend, PortBackend* direct, Pacer* pacer, uint32_t stopWaitMs);

  int32_t SetParameter(uint32_t window, uint32_t portBase, int32_t commandBase, int32_t mode, uint32_t word5,
                       uint32_t word6, uint32_t word7, int32_t debug);
  int32_t SetParameter2(uint32_t pinMessage);
  int32_t Begin(int32_t initOnly);
  int32_t End();
  void OutputDataPin(int32_t pin, int32_t state);
  uint32_t TtlRead();
  int32_t ErrorState() const { return errorState_.load(); }
  // The text GetDllErrorCause gives for the stored error state.
  const char* ErrorText() const;
  uint8_t OutputByte() const;

  // The window handle that a value of SetParameter names (a window of this process).
  static platform::WindowHandle TargetWindow(uint32_t value);

 private:
  struct Parameters {
    uint32_t window = 0;
    uint16_t portBase = 0;
    int32_t commandBase = 0;
    int32_t mode = 0;
    uint8_t pinConfig[5] = {0, 0, 0, 0, 0};
    uint8_t andMask = 0;
    uint8_t orMask = 0;
    uint8_t xorMask = 0;
    uint32_t pinMessage = 0;
    int32_t debug = 0;
  };

  Parameters Snapshot() const;
  // Stops the polling thread: clears the running flag and waits (bounded) for the stop
  // event. withPause: the pause of End after it.
  bool StopPolling(bool withPause);
  bool OpenPort(uint16_t base);
  // The port of the bank thread, opened afresh on the calling thread (which passes the
  // right to it on to the thread it starts); nullptr when direct access is refused.
  std::shared_ptr<PortAccess> OpenDirectPort(uint16_t base);
  // Closes the bank thread's port, on the caller's thread, once no thread can use it.
  void DropDirectPortIfEnded();
  std::shared_ptr<PortAccess> Port() const;
  void BankThread(std::shared_ptr<PortAccess> port);
  void SinglePinThread(std::shared_ptr<PortAccess> port);
  void EndOfThread(PortAccess& port);

  PortBackend* backend_;
  PortBackend* directBackend_;
  Pacer* pacer_;
  uint32_t stopWaitMs_;

  mutable std::mutex paramMutex_;
  Parameters params_;

  mutable std::mutex portMutex_;
  std::shared_ptr<PortAccess> port_;
  uint16_t openBase_ = 0;
  uint8_t outputByte_ = 0;
  std::shared_ptr<PortAccess> directPort_;  // held under lifeMutex_

  std::recursive_mutex lifeMutex_;  // Begin, End, hooks and the destructor
  std::atomic<int32_t> running_{0};
  std::atomic<bool> threadAlive_{false};
  std::atomic<int32_t> errorState_{0};
  platform::Event stopEvent_{platform::Event::Kind::Auto};
  // set with the stop request: ends the thread's pause between passes early
  platform::Event wake_{platform::Event::Kind::Manual};
  platform::WorkerThread worker_;
};

}  // namespace vyd::parport
