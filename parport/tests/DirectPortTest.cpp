// Direct register access: which ports of the processor a parallel port's registers are,
// the right to them asked for and given back, and the bases and refusals that open
// nothing. The processor's port instructions are replaced by a record of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/Format.h"
#include "parport/DirectPort.h"
#include "platform/testing/Sandbox.h"

namespace vyd::parport {
namespace {

namespace fs = std::filesystem;

// One call on the port interface as a plain value. The defaulted comparison lets a test hold a
// whole record against the expected list, so a missing, extra or reordered call fails as surely as
// a wrong port or byte.
struct IoCall {
  enum Kind { Grant, GiveBack, In, Out } kind;
  uint16_t port;
  unsigned value;  // the count of Grant and GiveBack, the byte of In and Out
  bool operator==(const IoCall& o) const = default;
};
void PrintTo(const IoCall& c, std::ostream* os) {
  // Indexed by the value of Kind, so the names must stay in the order of its enumerators.
  static const char* const kNames[] = {"Grant", "GiveBack", "In", "Out"};
  *os << "{" << kNames[c.kind] << " 0x" << std::hex << c.port << ", 0x" << c.value << std::dec << "}";
}
using IoCalls = std::vector<IoCall>;

class RecordedIoPorts final : public IoPorts {
 public:
  bool Permit(uint16_t first, uint16_t count, bool on, std::string* error) override {
    // Recorded before the refusal is decided, so a refused grant still shows in the record. Giving
    // back is never refused.
    calls.push_back({on ? IoCall::Grant : IoCall::GiveBack, first, count});
    if (on && !refusal.empty()) {
      if (error) *error = refusal;
      return false;
    }
    return true;
  }
  uint8_t In(uint16_t port) override {
    // The lookup comes first because operator[] alone would add an entry for an unknown port. A
    // port without a set input reads 0xFF.
    const uint8_t value = inputs.count(port) ? inputs[port] : 0xFF;
    calls.push_back({IoCall::In, port, value});
    return value;
  }
  void Out(uint16_t port, uint8_t value) override { calls.push_back({IoCall::Out, port, value}); }

  std::map<uint16_t, uint8_t> inputs;
  std::string refusal;  // not empty: a grant is refused with it
  IoCalls calls;
};

// A /proc/sys/dev/parport of our own with the ports at 0x378 and 0x3BC.
fs::path ProcTree(const std::string& name) {
  const fs::path root = vyd::testing::SandboxFolder() / name;
  // The files hold decimal numbers: 888 is 0x378, 1912 is 0x778 and 956 is 0x3BC. Each test passes
  // its own folder name, so the trees stay apart.
  for (auto [dir, baseAddr] : {std::pair{"parport0", "888\t1912\n"}, std::pair{"parport1", "956\n"}}) {
    fs::create_directories(root / dir);
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a backend reads it.
    std::ofstream(root / dir / "base-addr") << baseAddr;
  }
  return root;
}

TEST(DirectPort, TheRegistersAreTheThreePortsFromTheBase) {
  const fs::path proc = ProcTree("direct-a");
  for (uint16_t base : {uint16_t{0x378}, uint16_t{0x3BC}}) {
    SCOPED_TRACE(Format("base %X", base));
    RecordedIoPorts io;
    io.inputs = {{base, 0x11}, {static_cast<uint16_t>(base + 1), 0x78}, {static_cast<uint16_t>(base + 2), 0xC5}};
    DirectBackend backend(io, proc);
    std::string error;
    std::unique_ptr<PortAccess> port = backend.Open(base, &error);
    ASSERT_NE(port, nullptr) << error;
    uint8_t data = 0, status = 0, control = 0;
    EXPECT_TRUE(port->Read(Register::Data, data));
    EXPECT_TRUE(port->Read(Register::Status, status));
    EXPECT_TRUE(port->Read(Register::Control, control));
    EXPECT_EQ(data, 0x11);
    EXPECT_EQ(status, 0x78);
    EXPECT_EQ(control, 0xC5);
    EXPECT_TRUE(port->Write(Register::Data, 0xA5));
    EXPECT_TRUE(port->Write(Register::Control, 0x04));
    EXPECT_FALSE(port->Write(Register::Status, 0x33)) << "the status register is read-only";
    // The port is closed before the comparison because its closing is what records the GiveBack.
    port.reset();
    // One grant of three ports covers all registers: for base 0x378 these are 0x378, 0x379 and
    // 0x37A. The refused write to the status register must leave no Out for base + 1. The casts
    // are needed because base + 1 is an int, which braces do not narrow to uint16_t.
    EXPECT_EQ(io.calls, (IoCalls{{IoCall::Grant, base, 3},
                                 {IoCall::In, base, 0x11},
                                 {IoCall::In, static_cast<uint16_t>(base + 1), 0x78},
                                 {IoCall::In, static_cast<uint16_t>(base + 2), 0xC5},
                                 {IoCall::Out, base, 0xA5},
                                 {IoCall::Out, static_cast<uint16_t>(base + 2), 0x04},
                                 {IoCall::GiveBack, base, 3}}));
  }
}

// A refused right leaves its one Grant in the record and no GiveBack, since nothing was obtained.
// The other bases must fail before a right is even asked for, so their records stay empty. For
// 0xFFFE the third register would be 0x10000, beyond 16 bits.
TEST(DirectPort, WhatCannotBeOpenedTouchesNoPort) {
  const fs::path proc = ProcTree("direct-b");
  const std::string refused = "ioperm of the ports 0x378 to 0x37A: Operation not permitted";
  struct Case {
    const char* what;
    uint16_t base;
    std::string refusal;
    std::string error;
    IoCalls calls;
  } cases[] = {
      {"the right is refused", 0x378, refused, refused, {{IoCall::Grant, 0x378, 3}}},
      {"no parallel port at the base", 0x278, "", "no parallel port has the I/O base 0x278", {}},
      {"base 0", 0, "", "no parallel port has the I/O base 0x0", {}},
      {"the top of the port space", 0xFFFE, "", "no parallel port has the I/O base 0xFFFE", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedIoPorts io;
    io.refusal = c.refusal;
    DirectBackend backend(io, proc);
    std::string error;
    EXPECT_EQ(backend.Open(c.base, &error), nullptr);
    // Only the beginning of the message is compared, so further text may follow the expected part.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(io.calls, c.calls);
  }
}

TEST(DirectPort, TheMachinesPortsAreAskedForOnlyAtAParallelPort) {
  // the processor's own instructions: a base the kernel does not list never reaches ioperm
  DirectBackend backend(MachineIoPorts(), ProcTree("direct-c"));
  std::string error;
  EXPECT_EQ(backend.Open(0x1234, &error), nullptr);
  EXPECT_NE(error.find("no parallel port has the I/O base 0x1234"), std::string::npos) << error;
}

}  // namespace
}  // namespace vyd::parport
