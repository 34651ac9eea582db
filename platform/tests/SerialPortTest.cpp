// The serial layer against pseudo-terminal pairs: the test holds the master side and
// plays the device, the port opens the slave side by a COM name mapped in Kelvra.ini.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppProfile.h"
#include "platform/serial/SerialPort.h"
#include "platform/testing/Sandbox.h"

namespace vyd::platform {
namespace {

// The master side of a fresh pseudo-terminal pair.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::ptsname_r(master, name, sizeof name) == 0)
      slave = name;
  }
  ~Pty() { HangUp(); }
  void HangUp() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  // Everything the other side writes until n bytes have come (bounded wait).
  std::vector<uint8_t> ReadBytes(size_t n) {
    std::vector<uint8_t> got;
    while (got.size() < n) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      uint8_t buf[256];
      const ssize_t r = ::read(master, buf, sizeof buf);
      if (r <= 0) break;
      got.insert(got.end(), buf, buf + r);
    }
    return got;
  }
};

void MapPort(const std::string& com, const std::string& path) {
  AppProfile("Kelvra").WriteProfileString("Ports", com, path);
}

TEST(SerialNames, ComNamesMapThroughThePortsSettings) {
  struct Case {
    const char* name;
    int number;
  } numbers[] = {{"COM1", 1}, {"com2", 2}, {"COM10", 10}, {"\\\\.\\COM10", 10}, {"COM0", 0},
                 {"COM", -1}, {"COM1x", -1}, {" COM1", -1}, {"/dev/ttyUSB0", -1}, {"LPT1", -1}};
  for (const Case& c : numbers) EXPECT_EQ(ComPortNumber(c.name), c.number) << c.name;

  EXPECT_EQ(SerialDevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(SerialDevicePath("COM12"), "/dev/ttyS11");
  EXPECT_EQ(SerialDevicePath("COM0"), "");
  MapPort("COM1", "/dev/pts/77");
  MapPort("COM10", "  /dev/ttyUSB3 ");
  EXPECT_EQ(SerialDevicePath("COM1"), "/dev/pts/77");
  EXPECT_EQ(SerialDevicePath("com1"), "/dev/pts/77");
  EXPECT_EQ(SerialDevicePath("\\\\.\\COM10"), "/dev/ttyUSB3");
  EXPECT_EQ(SerialDevicePath("COM2"), "/dev/ttyS1");
  // any other name is a path, used as it is
  EXPECT_EQ(SerialDevicePath("/dev/Serial/By-Id/x"), "/dev/Serial/By-Id/x");
  EXPECT_TRUE(std::ifstream(testing::SandboxFolder() / "config" / "Vandrel" / "Kelvra.ini").good());
}

// The settings built for each speed and parity, decoded again (a real port keeps them all).
TEST(SerialPort, LineSettingsForEveryParity) {
  struct Case {
    uint32_t baud;
    char parity;
    char seen;
  } cases[] = {{38400, 'N', 'N'}, {9600, 'E', 'E'},  {19200, 'O', 'O'},   {115200, 'M', 'M'},
               {57600, 'S', 'S'}, {38400, 'e', 'E'}, {300, 's', 'S'}, {4000000, 'm', 'M'}};
  for (const Case& c : cases) {
    termios t{};
    t.c_lflag = ECHO | ICANON | ISIG;
    t.c_iflag = ICRNL | IXON | IXOFF;
    t.c_oflag = OPOST;
    t.c_cflag = CS7 | CSTOPB | CRTSCTS | PARENB;
    ASSERT_TRUE(ApplyLineSettings(t, c.baud, c.parity)) << c.parity;
    const SerialLineSettings s = DecodeLineSettings(t);
    EXPECT_EQ(s.baud, c.baud);
    EXPECT_EQ(s.parity, c.seen) << c.parity;
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_FALSE(s.hardwareFlow);
    EXPECT_FALSE(s.softwareFlow);
    EXPECT_TRUE(s.raw);
    EXPECT_TRUE(s.receiverOn);
    EXPECT_TRUE(s.ignoreModemLines);
  }
  termios t{};
  EXPECT_FALSE(ApplyLineSettings(t, 38401, 'N'));
  EXPECT_FALSE(ApplyLineSettings(t, 38400, 'X'));
}

TEST(SerialPort, LineSettingsReadBackOnTheOtherSide) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  MapPort("COM3", pty.slave);
  SerialPort port;
  int error = -1;
  ASSERT_TRUE(port.Open("COM3", &error)) << error;
  EXPECT_EQ(error, 0);
  EXPECT_EQ(port.DevicePath(), pty.slave);

  // raw from the start: nothing is echoed or held back for a line end
  SerialLineSettings s;
  ASSERT_TRUE(ReadLineSettings(pty.master, &s));
  EXPECT_TRUE(s.raw);

  // A pseudo-terminal's driver clears the parity-enable bit and keeps the rest: the odd
  // and stick (mark/space) bits show the parity the port asked for.
  struct Case {
    uint32_t baud;
    char parity;
    tcflag_t kept;
  } cases[] = {{38400, 'N', 0},       {9600, 'E', 0},       {19200, 'O', PARODD}, {115200, 'M', PARODD | CMSPAR},
               {57600, 'S', CMSPAR}, {38400, 'o', PARODD}, {1200, 'n', 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(port.Configure(c.baud, c.parity, &error)) << c.baud << c.parity;
    ASSERT_TRUE(ReadLineSettings(pty.master, &s));
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.master, &t), 0);
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.kept) << c.parity;
    EXPECT_EQ(s.baud, c.baud);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_FALSE(s.hardwareFlow);
    EXPECT_FALSE(s.softwareFlow);
    EXPECT_TRUE(s.raw);
    EXPECT_TRUE(s.receiverOn);
    EXPECT_TRUE(s.ignoreModemLines);
  }
  // a rate or parity without a setting is refused and changes nothing
  EXPECT_FALSE(port.Configure(12345, 'N', &error));
  EXPECT_EQ(error, EINVAL);
  EXPECT_FALSE(port.Configure(9600, 'X', &error));
  EXPECT_EQ(error, EINVAL);
  ASSERT_TRUE(ReadLineSettings(pty.master, &s));
  EXPECT_EQ(s.baud, 1200u);

  // every byte passes unchanged both ways: CR, LF, XON, XOFF, ^C, 0xFE, 0xFF, NUL
  const std::vector<uint8_t> bytes = {0x0D, 0x0A, 0x11, 0x13, 0x03, 0xFE, 0xFF, 0x00, 0x7F, 0x1A};
  ASSERT_TRUE(port.Write(bytes.data(), bytes.size(), &error));
  EXPECT_EQ(pty.ReadBytes(bytes.size()), bytes);
  ASSERT_EQ(::write(pty.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(port.WaitReadable(10000), SerialPort::WaitResult::Readable);
  std::vector<uint8_t> got;
  while (got.size() < bytes.size()) {
    if (port.BytesWaiting() == 0) {
      ASSERT_EQ(port.WaitReadable(10000), SerialPort::WaitResult::Readable);
    }
    uint8_t buf[64];
    const int n = port.Read(buf, sizeof buf);
    ASSERT_GE(n, 0);
    got.insert(got.end(), buf, buf + n);
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(port.BytesWaiting(), 0);
  EXPECT_EQ(port.Read(got.data(), got.size()), 0);  // nothing waits: no block
}

// What the operator is told about a port that does not open: its path and the reason.
TEST(SerialPort, TheProblemOfAPortNamesItsPathAndTheReason) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  MapPort("COM5", "/dev/ttyS99-none");
  MapPort("COM6", pty.slave);
  EXPECT_EQ(SerialPortProblem("COM5"), "/dev/ttyS99-none: No such file or directory");
  EXPECT_EQ(SerialPortProblem("COM6"), "") << "a free port opens";
  SerialPort holder;
  ASSERT_TRUE(holder.Open("COM6"));
  EXPECT_EQ(SerialPortProblem("COM6"), pty.slave + ": Device or resource busy");
  EXPECT_TRUE(holder.IsOpen()) << "the probe leaves the holder's port alone";
  EXPECT_EQ(SerialPortProblem("COM0"), "COM0 has no device path (set it in [Ports] of Kelvra.ini)");
}

TEST(SerialPort, OpensOnlyATerminalAndOnlyOnce) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  SerialPort first, second;
  int error = 0;
  ASSERT_TRUE(first.Open(pty.slave, &error));
  EXPECT_FALSE(second.Open(pty.slave, &error));
  EXPECT_EQ(error, EBUSY);
  EXPECT_FALSE(second.IsOpen());
  first.Close();
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(second.Open(pty.slave, &error)) << error;
  // opening again closes first, so an object never holds two ports
  ASSERT_TRUE(second.Open(pty.slave, &error)) << error;
  second.Close();

  const std::string file = (testing::SandboxFolder() / "station" / "not-a-port").string();
  std::ofstream(file) << "x";
  EXPECT_FALSE(first.Open(file, &error));
  EXPECT_EQ(error, ENOTTY);
  EXPECT_FALSE(first.Open("/dev/pts/no-such-port", &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(first.Open("COM0", &error));
  EXPECT_EQ(error, ENOENT);
  uint8_t b = 0;
  EXPECT_FALSE(first.Write(&b, 1, &error));
  EXPECT_EQ(error, EBADF);
}

TEST(SerialPort, WakeEndsAWaitAndAHangUpIsSeen) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.slave));

  // a thread that waits without a limit is woken from another thread
  std::atomic<int> result{-1};
  std::thread reader([&] { result = static_cast<int>(port.WaitReadable(-1)); });
  port.Wake();
  reader.join();
  EXPECT_EQ(result.load(), static_cast<int>(SerialPort::WaitResult::Woken));
  // a wake before the wait ends the next wait at once, and only that one
  port.Wake();
  EXPECT_EQ(port.WaitReadable(-1), SerialPort::WaitResult::Woken);
  EXPECT_EQ(port.WaitReadable(0), SerialPort::WaitResult::TimedOut);

  const uint8_t byte = 0x42;
  ASSERT_EQ(::write(pty.master, &byte, 1), 1);
  EXPECT_EQ(port.WaitReadable(10000), SerialPort::WaitResult::Readable);
  uint8_t buf[8];
  EXPECT_EQ(port.Read(buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], byte);

  // the other side goes: the wait says so, reads and writes fail with the errno
  pty.HangUp();
  EXPECT_EQ(port.WaitReadable(10000), SerialPort::WaitResult::HungUp);
  int error = 0;
  EXPECT_EQ(port.Read(buf, sizeof buf, &error), -1);
  EXPECT_EQ(error, EIO);
  EXPECT_FALSE(port.Write(buf, 4, &error));
  EXPECT_EQ(error, EIO);
  std::thread waker([&] { port.Wake(); });
  EXPECT_TRUE(port.WaitForWake(-1));
  waker.join();
  port.Close();
}

}  // namespace
}  // namespace vyd::platform
