#pragma once
// A parallel port for tests: a register set whose inputs the test sets, with an account of
// every access, behind the port backend of the library.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "parport/PortAccess.h"

namespace vyd::parport::testing {

struct PortAccessRecord {
  bool write = false;
  Register reg = Register::Data;
  uint8_t value = 0;
  bool operator==(const PortAccessRecord& o) const = default;
};
inline void PrintTo(const PortAccessRecord& a, std::ostream* os) {
  static const char* const kNames[] = {"data", "status", "control"};
  *os << "{" << (a.write ? "write " : "read ") << kNames[static_cast<int>(a.reg)] << " 0x" << std::hex
      << static_cast<unsigned>(a.value) << std::dec << "}";
}

class FakePort {
 public:
  // What the status and control registers read (the levels the interface drives).
  void SetInputs(uint8_t status, uint8_t control);
  void SetStatus(uint8_t status);
  // Readings handed out, in order, before the steady values of SetInputs.
  void QueueReads(Register reg, std::vector<uint8_t> values);
  void FailReads(bool fail);
  void FailWrites(bool fail);

  bool Read(Register reg, uint8_t& value);
  bool Write(Register reg, uint8_t value);

  std::vector<PortAccessRecord> Accesses() const;
  void ClearAccesses();
  // The values written to one register, in order.
  std::vector<uint8_t> Writes(Register reg) const;
  // Waits (at most timeoutMs) until the value has been written to the register.
  bool WaitForWrite(Register reg, uint8_t value, uint32_t timeoutMs = 10000);
  uint8_t DataLatch() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint8_t status_ = 0;
  uint8_t control_ = 0;
  uint8_t data_ = 0;
  std::deque<uint8_t> queued_[3];
  bool failReads_ = false;
  bool failWrites_ = false;
  std::vector<PortAccessRecord> accesses_;
};

// Opens ports on a register set: its own, or one it shares with another backend (the
// driver and the direct access of one port).
class FakeBackend final : public PortBackend {
 public:
  FakeBackend() = default;
  explicit FakeBackend(std::shared_ptr<FakePort> registers) : port_(std::move(registers)) {}
  FakePort& Port() { return *port_; }
  std::shared_ptr<FakePort> Registers() const { return port_; }
  // Open refuses every base, with the error text given (a missing device, or direct
  // access refused).
  void Refuse(bool refuse, std::string error = "no such device");
  // A read of the control register through this backend gives the last value written to
  // it through this backend (0 before the first), as the ppdev driver does, not what the
  // register shows; this backend's record of the access has that value.
  void EchoControl(bool echo);
  std::vector<uint16_t> OpenedBases() const;
  // How many opened ports have not been closed.
  int OpenPorts() const;
  // The accesses made through the ports of this backend, in order.
  std::vector<PortAccessRecord> Accesses() const;

  std::unique_ptr<PortAccess> Open(uint16_t base, std::string* error) override;

 private:
  class Handle;
  bool Read(Register reg, uint8_t& value);
  bool Write(Register reg, uint8_t value);

  std::shared_ptr<FakePort> port_ = std::make_shared<FakePort>();
  mutable std::mutex mutex_;
  bool refuse_ = false;
  std::string refusal_;
  bool echoControl_ = false;
  uint8_t controlWritten_ = 0;
  std::vector<uint16_t> opened_;
  std::vector<PortAccessRecord> accesses_;
  std::shared_ptr<std::atomic<int>> openPorts_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace vyd::parport::testing
