#pragma once
// The parallel port through the Linux ppdev driver (/dev/parportN): the device is opened
// and claimed when the port is opened, its registers are read and written with the
// driver's register calls, and it is released and closed when the port goes.
//
// The device of a base address is the one the settings of the library name for it
// (Dunlex.ini, [Ports] "<base in hex>=<device>"), else the port whose I/O base the kernel
// gives in /proc/sys/dev/parport/<port>/base-addr.
//
// The PC driver answers a read of the control register from its own copy of what was
// last written to it: the inputs on the control lines read back as written, which is why
// the bank mode reads the registers directly (DirectPort.h).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "parport/PortAccess.h"

namespace vyd::parport {

class PpdevPort final : public PortAccess {
 public:
  // Takes over an opened, claimed device.
  PpdevPort(int fd, std::string path);
  ~PpdevPort() override;
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  bool Read(Register reg, uint8_t& value) override;
  bool Write(Register reg, uint8_t value) override;
  const std::string& Path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// The device of the port whose I/O base the kernel lists as base (the first number of
// <procFolder>/parportN/base-addr), as <devFolder>/parportN; "" when none has it. With
// several, the lowest N.
std::string FindParportDevice(uint16_t base, const std::filesystem::path& procFolder = "/proc/sys/dev/parport",
                              const std::filesystem::path& devFolder = "/dev");

class PpdevBackend final : public PortBackend {
 public:
  // settingsProgram: the settings file that may name devices ("Dunlex").
  explicit PpdevBackend(std::string settingsProgram = "Dunlex",
                        std::filesystem::path procFolder = "/proc/sys/dev/parport",
                        std::filesystem::path devFolder = "/dev");
  std::unique_ptr<PortAccess> Open(uint16_t base, std::string* error) override;
  // The device that Open uses for the base ("" when none).
  std::string DevicePath(uint16_t base) const;

 private:
  std::string settingsProgram_;
  std::filesystem::path procFolder_;
  std::filesystem::path devFolder_;
};

// The ppdev backend of the process.
PortBackend& DefaultPortBackend();

}  // namespace vyd::parport
