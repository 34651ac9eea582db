#pragma once
// A parallel port for tests: a register set whose inputs the test sets, with an account of
// every access, behind the port backend of the library.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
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

class FakeBackend final : public PortBackend {
 public:
  FakePort& Port() { return *port_; }
  // Open refuses every base (a missing device).
  void Refuse(bool refuse);
  std::vector<uint16_t> OpenedBases() const;
  // How many opened ports have not been closed.
  int OpenPorts() const;

  std::unique_ptr<PortAccess> Open(uint16_t base, std::string* error) override;

 private:
  class Handle;
  std::shared_ptr<FakePort> port_ = std::make_shared<FakePort>();
  mutable std::mutex mutex_;
  bool refuse_ = false;
  std::vector<uint16_t> opened_;
  std::shared_ptr<std::atomic<int>> openPorts_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace vyd::parport::testing
