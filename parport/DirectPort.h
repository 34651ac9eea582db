#pragma once
// The parallel port through direct register access: the processor's I/O port instructions
// at the port's base address (data at base, status at base + 1, control at base + 2).
//
// The bank mode needs it: its inputs on the control lines (connector pins 1, 14 and 16)
// are seen only in the control register itself, and the ppdev driver answers a read of
// that register from its copy of what was last written (PpdevPort.h). Everything else
// (the single-pin mode, the outputs, the register read-out) goes through ppdev.
//
// Direct access needs an x86 processor and the right to use its port instructions
// (ioperm, which the kernel grants only to a process with CAP_SYS_RAWIO and not in
// lockdown). The right belongs to the thread that asked for it and to the threads it
// starts afterwards: a port is opened on the thread that then starts the polling thread.
// Only a base that the kernel lists for a parallel port is opened, so that a wrong base
// address never reaches another device's registers.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "parport/PortAccess.h"

namespace vyd::parport {

// The three registers of a standard parallel port.
inline constexpr uint16_t kPortRegisterCount = 3;

// The processor's I/O port instructions and the right to use them.
class IoPorts {
 public:
  virtual ~IoPorts() = default;
  // Grants (on) or gives back the calling thread's right to the count ports from first.
  // False, with the reason in *error, when the right is refused.
  virtual bool Permit(uint16_t first, uint16_t count, bool on, std::string* error) = 0;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

// ioperm, inb and outb; on a processor without port instructions every Permit is refused.
IoPorts& MachineIoPorts();

// One port opened for direct access; gives its right back when it goes.
class DirectPort final : public PortAccess {
 public:
  // The right to the port's registers has been granted already.
  DirectPort(IoPorts& io, uint16_t base);
  ~DirectPort() override;
  DirectPort(const DirectPort&) = delete;
  DirectPort& operator=(const DirectPort&) = delete;

  // Single port instructions: accesses from several threads need no lock.
  bool Read(Register reg, uint8_t& value) override;
  // The status register is read-only: false, nothing written.
  bool Write(Register reg, uint8_t value) override;
  uint16_t Base() const { return base_; }

 private:
  IoPorts& io_;
  uint16_t base_;
};

class DirectBackend final : public PortBackend {
 public:
  // procFolder: where the kernel lists the parallel ports and their I/O bases.
  explicit DirectBackend(IoPorts& io = MachineIoPorts(),
                         std::filesystem::path procFolder = "/proc/sys/dev/parport");
  // Refused when the kernel lists no parallel port at the base, or the right to its
  // registers is refused.
  std::unique_ptr<PortAccess> Open(uint16_t base, std::string* error) override;

 private:
  IoPorts& io_;
  std::filesystem::path procFolder_;
};

// The direct backend of the process.
PortBackend& DefaultDirectBackend();

}  // namespace vyd::parport
