#pragma once
// Access to the three registers of a PC parallel port (IEEE 1284 standard port: data at
// the base address, status at base + 1, control at base + 2), and the backend that opens
// the port of a base address. The library reaches the port through these interfaces only:
// on Linux the ppdev driver (PpdevPort.h) and direct register access (DirectPort.h), in
// tests a fake register set.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Event.h"

namespace vyd::parport {

// The register indexes of the port.
enum class Register : uint32_t { Data = 0, Status = 1, Control = 2 };

// One opened port. Reads and writes may come from the polling thread and the caller's
// thread at the same time; an implementation keeps them apart itself.
class PortAccess {
 public:
  virtual ~PortAccess() = default;
  // The register's value; false when it cannot be read.
  virtual bool Read(Register reg, uint8_t& value) = 0;
  // False when the value could not be written.
  virtual bool Write(Register reg, uint8_t value) = 0;
};

// Opens the port of a base address (the port is held, claimed, until the object goes).
class PortBackend {
 public:
  virtual ~PortBackend() = default;
  // nullptr, with the reason in *error, when there is no such port or it cannot be used.
  virtual std::unique_ptr<PortAccess> Open(uint16_t base, std::string* error) = 0;
};

// The pauses of the library: between two passes of the polling thread, and after a
// stopped thread before End returns. Tests replace them to drive the thread pass by pass.
enum class PauseKind { BetweenPasses, AfterStop };

class Pacer {
 public:
  virtual ~Pacer() = default;
  // Pauses ms milliseconds; a pause between passes ends early when wake is set (the
  // library asks the thread to stop).
  virtual void Pause(PauseKind kind, uint32_t ms, platform::Event* wake) = 0;
};

// The pacer of the running system: it waits out the time (or for wake).
class SleepingPacer final : public Pacer {
 public:
  void Pause(PauseKind kind, uint32_t ms, platform::Event* wake) override;
};
// The one sleeping pacer of the process.
Pacer& DefaultPacer();

}  // namespace vyd::parport
