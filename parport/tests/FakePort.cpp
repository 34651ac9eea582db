/*
 * Keeps a simulated register set and the backends that open ports on it. An access goes from the
 * opened handle to its backend and on to the shared FakePort, and each of the two records it if it
 * succeeds. The port's record thus has the accesses of both backends in one order, a backend's
 * only its own. Each object guards its state with its own mutex, because the polling thread and
 * the test use them at the same time.
 */
#include "parport/tests/FakePort.h"

#include <algorithm>
#include <chrono>

namespace vyd::parport::testing {

namespace {
// Serves as the index into the three read queues, so the enumerators of Register must have the
// values 0 to 2.
size_t Index(Register reg) { return static_cast<size_t>(reg); }
}  // namespace

void FakePort::SetInputs(uint8_t status, uint8_t control) {
  std::lock_guard<std::mutex> g(mutex_);
  status_ = status;
  control_ = control;
}

// Leaves the control register as it was.
void FakePort::SetStatus(uint8_t status) {
  std::lock_guard<std::mutex> g(mutex_);
  status_ = status;
}

void FakePort::QueueReads(Register reg, std::vector<uint8_t> values) {
  std::lock_guard<std::mutex> g(mutex_);
  for (uint8_t v : values) queued_[Index(reg)].push_back(v);
}

void FakePort::FailReads(bool fail) {
  std::lock_guard<std::mutex> g(mutex_);
  failReads_ = fail;
}

void FakePort::FailWrites(bool fail) {
  std::lock_guard<std::mutex> g(mutex_);
  failWrites_ = fail;
}

bool FakePort::Read(Register reg, uint8_t& value) {
  std::lock_guard<std::mutex> g(mutex_);
  // A failing read is not recorded and takes nothing from the queue, so queued readings are still
  // there once reads work again.
  if (failReads_) {
    value = 0xEE;  // what a failed read leaves is not to be used
    return false;
  }
  auto& queue = queued_[Index(reg)];
  // Queued readings come before the steady value and do not change it: with 0x10 queued and a
  // status of 0x20, two reads give 0x10 and then 0x20.
  if (!queue.empty()) {
    value = queue.front();
    queue.pop_front();
  } else {
    switch (reg) {
      case Register::Data: value = data_; break;
      case Register::Status: value = status_; break;
      case Register::Control: value = control_; break;
    }
  }
  accesses_.push_back({false, reg, value});
  return true;
}

bool FakePort::Write(Register reg, uint8_t value) {
  std::lock_guard<std::mutex> g(mutex_);
  if (failWrites_) return false;
  // Only the data register keeps what is written. A control write is recorded, but reads go on
  // showing the level set with SetInputs.
  if (reg == Register::Data) data_ = value;
  accesses_.push_back({true, reg, value});
  changed_.notify_all();
  return true;
}

std::vector<PortAccessRecord> FakePort::Accesses() const {
  std::lock_guard<std::mutex> g(mutex_);
  return accesses_;
}

void FakePort::ClearAccesses() {
  std::lock_guard<std::mutex> g(mutex_);
  accesses_.clear();
}

std::vector<uint8_t> FakePort::Writes(Register reg) const {
  std::lock_guard<std::mutex> g(mutex_);
  std::vector<uint8_t> out;
  for (const auto& a : accesses_)
    if (a.write && a.reg == reg) out.push_back(a.value);
  return out;
}

// Searches the whole record, so a write made before the call counts as well, unless ClearAccesses
// has dropped it. A timeout of 0 amounts to a single look.
bool FakePort::WaitForWrite(Register reg, uint8_t value, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return std::any_of(accesses_.begin(), accesses_.end(),
                       [&](const PortAccessRecord& a) { return a.write && a.reg == reg && a.value == value; });
  });
}

uint8_t FakePort::DataLatch() const {
  std::lock_guard<std::mutex> g(mutex_);
  return data_;
}

// One opened port: hands its accesses to its backend and counts itself open. (A test
// keeps the backend alive longer than every port opened through it.)
class FakeBackend::Handle final : public PortAccess {
 public:
  Handle(FakeBackend& backend, std::shared_ptr<std::atomic<int>> open) : backend_(backend), open_(std::move(open)) {
    ++*open_;
  }
  ~Handle() override { --*open_; }
  bool Read(Register reg, uint8_t& value) override { return backend_.Read(reg, value); }
  bool Write(Register reg, uint8_t value) override { return backend_.Write(reg, value); }

 private:
  FakeBackend& backend_;
  std::shared_ptr<std::atomic<int>> open_;
};

bool FakeBackend::Read(Register reg, uint8_t& value) {
  // one access at a time through this backend, so that its record keeps the order
  std::lock_guard<std::mutex> g(mutex_);
  if (!port_->Read(reg, value)) return false;
  // Replaces the value after the port has recorded it: the port's record shows the register, this
  // backend's the echo.
  if (echoControl_ && reg == Register::Control) value = controlWritten_;
  accesses_.push_back({false, reg, value});
  return true;
}

bool FakeBackend::Write(Register reg, uint8_t value) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!port_->Write(reg, value)) return false;
  // Kept even while the echo is off, so switching it on later gives the latest successful write.
  if (reg == Register::Control) controlWritten_ = value;
  accesses_.push_back({true, reg, value});
  return true;
}

void FakeBackend::Refuse(bool refuse, std::string error) {
  std::lock_guard<std::mutex> g(mutex_);
  refuse_ = refuse;
  refusal_ = std::move(error);
}

void FakeBackend::EchoControl(bool echo) {
  std::lock_guard<std::mutex> g(mutex_);
  echoControl_ = echo;
}

std::vector<PortAccessRecord> FakeBackend::Accesses() const {
  std::lock_guard<std::mutex> g(mutex_);
  return accesses_;
}

std::vector<uint16_t> FakeBackend::OpenedBases() const {
  std::lock_guard<std::mutex> g(mutex_);
  return opened_;
}

// Needs no lock, as the handles change this atomic counter without the mutex.
int FakeBackend::OpenPorts() const { return openPorts_->load(); }

std::unique_ptr<PortAccess> FakeBackend::Open(uint16_t base, std::string* error) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Recorded before the refusal, so OpenedBases lists refused attempts too.
    opened_.push_back(base);
    if (refuse_) {
      if (error) *error = refusal_;
      return nullptr;
    }
  }
  return std::make_unique<Handle>(*this, openPorts_);
}

}  // namespace vyd::parport::testing
