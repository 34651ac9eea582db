/*
 * Reads and writes the registers of a parallel port with the x86 port instructions and manages the
 * right to use them. DirectBackend checks that the base belongs to a listed parallel port, asks
 * IoPorts for the right to its registers, and then makes a DirectPort. The DirectPort adds
 * register offsets to the base and gives the right back when it is destroyed. Without port
 * instructions Permit refuses, so no DirectPort comes out of Open.
 */
#include "parport/DirectPort.h"

#if defined(__x86_64__) || defined(__i386__)
#define VYD_PARPORT_PORT_INSTRUCTIONS 1
#include <sys/io.h>
#endif

#include <cerrno>
#include <cstring>

#include "common/Format.h"
#include "parport/PpdevPort.h"
#include "platform/Log.h"

namespace vyd::parport {

namespace {

class MachinePorts final : public IoPorts {
 public:
  bool Permit(uint16_t first, uint16_t count, bool on, std::string* error) override {
#ifdef VYD_PARPORT_PORT_INSTRUCTIONS
    if (::ioperm(first, count, on ? 1 : 0) == 0) return true;
    // Saved at once, because building the message may change errno.
    const int e = errno;
    if (error) {
      *error = Format("ioperm of the ports 0x%X to 0x%X: %s", static_cast<unsigned>(first),
                      static_cast<unsigned>(first + count - 1), std::strerror(e));
      if (e == EPERM) *error += " (the process lacks CAP_SYS_RAWIO, or the kernel is in lockdown)";
    }
    return false;
#else
    (void)first;
    (void)count;
    (void)on;
    if (error) *error = "this processor has no I/O port instructions";
    return false;
#endif
  }

  uint8_t In(uint16_t port) override {
#ifdef VYD_PARPORT_PORT_INSTRUCTIONS
    return ::inb(port);
#else
    (void)port;
    return 0;
#endif
  }

  void Out(uint16_t port, uint8_t value) override {
#ifdef VYD_PARPORT_PORT_INSTRUCTIONS
    ::outb(value, port);
#else
    (void)port;
    (void)value;
#endif
  }
};

uint16_t Offset(Register reg) { return static_cast<uint16_t>(reg); }

}  // namespace

IoPorts& MachineIoPorts() {
  // Ports and backends keep a reference to this object, so it has static lifetime instead of
  // belonging to one of them.
  static MachinePorts ports;
  return ports;
}

DirectPort::DirectPort(IoPorts& io, uint16_t base) : io_(io), base_(base) {}

DirectPort::~DirectPort() {
  std::string error;
  // A destructor has no caller to report to, so a refusal ends up in the log.
  if (!io_.Permit(base_, kPortRegisterCount, false, &error))
    platform::LogF(platform::LogLevel::Warning, "the parallel port at 0x%X keeps its direct access: %s",
                   static_cast<unsigned>(base_), error.c_str());
}

bool DirectPort::Read(Register reg, uint8_t& value) {
  value = io_.In(static_cast<uint16_t>(base_ + Offset(reg)));
  return true;
}

bool DirectPort::Write(Register reg, uint8_t value) {
  if (reg == Register::Status) return false;
  io_.Out(static_cast<uint16_t>(base_ + Offset(reg)), value);
  return true;
}

DirectBackend::DirectBackend(IoPorts& io, std::filesystem::path procFolder)
    : io_(io), procFolder_(std::move(procFolder)) {}

std::unique_ptr<PortAccess> DirectBackend::Open(uint16_t base, std::string* error) {
  if (FindParportDevice(base, procFolder_, "/dev").empty()) {
    if (error)
      *error = Format("no parallel port has the I/O base 0x%X (%s)", static_cast<unsigned>(base),
                      procFolder_.string().c_str());
    return nullptr;
  }
  std::string why;
  if (!io_.Permit(base, kPortRegisterCount, true, &why)) {
    if (error) *error = why.empty() ? std::string("direct access to the port is refused") : why;
    return nullptr;
  }
  // From here the DirectPort answers for the granted right: its destructor makes the matching
  // Permit call for the same three ports.
  return std::make_unique<DirectPort>(io_, base);
}

PortBackend& DefaultDirectBackend() {
  static DirectBackend backend;
  return backend;
}

}  // namespace vyd::parport
