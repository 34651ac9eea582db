// Which device the ppdev backend takes for a port base, and how it refuses what is no
// parallel port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/Format.h"
#include "parport/PpdevPort.h"
#include "platform/AppProfile.h"
#include "platform/testing/Sandbox.h"

namespace vyd::parport {
namespace {

namespace fs = std::filesystem;

// A /proc/sys/dev/parport of our own.
fs::path ProcTree(const std::string& name) {
  // Each test passes its own name, so the trees do not mix in the shared sandbox folder.
  fs::path root = vyd::testing::SandboxFolder() / name;
  // A null baseAddr makes the folder without its file, as for parport4.
  auto port = [&](const std::string& dir, const char* baseAddr) {
    fs::create_directories(root / dir);
    if (baseAddr) std::ofstream(root / dir / "base-addr") << baseAddr;
  };
  // The first number is the I/O base, written in decimal: 888 is 0x378 and 632 is 0x278. What
  // follows it does not count for the search.
  port("parport0", "888\t1912\n");
  port("parport1", "632\t1656\n");
  // Shares base 956 (0x3BC) with parport3. Sorted as text, parport10 would come first, so the
  // lowest port is found only by comparing the numbers.
  port("parport10", "956\n");
  port("parport3", "956\t-1\n");
  port("parport4", nullptr);          // no base-addr
  port("parport5", "x888\n");         // not a number
  port("parportx", "1000\n");         // not a port's name
  port("default", "2000\n");
  fs::create_directories(root / "parport6");
  // Leading blanks and a space as separator must be read too; 4096 is 0x1000.
  std::ofstream(root / "parport6" / "base-addr") << "  4096 4097\n";
  return root;
}

// The bases 1000 and 2000 do stand in the tree, but in folders that are not named parport and a
// number, so they give no device. An unknown base or a missing tree gives an empty path, not an
// error.
TEST(PpdevPort, TheDeviceOfABaseComesFromTheKernelsList) {
  const fs::path proc = ProcTree("proc-a");
  struct Case {
    uint16_t base;
    const char* device;
  } cases[] = {
      {0x378, "/dev/parport0"},  {0x278, "/dev/parport1"}, {0x3BC, "/dev/parport3"},  // lowest number of two
      {0x1000, "/dev/parport6"}, {1000, ""},                 {2000, ""},
      {0x2345, ""},              {0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("base %X", c.base));
    EXPECT_EQ(FindParportDevice(c.base, proc, "/dev"), c.device);
  }
  EXPECT_EQ(FindParportDevice(0x378, vyd::testing::SandboxFolder() / "no-proc", "/dev"), "");
}

// A settings entry under the base in hex, here 378, wins over the list. For 0x278 there is none,
// so the kernel's list decides, and its port name is put behind the given device folder.
TEST(PpdevPort, TheSettingsNameADeviceFirst) {
  const fs::path proc = ProcTree("proc-b");
  platform::AppProfile settings("DunlexSettingsTest");
  ASSERT_TRUE(settings.WriteProfileString("Ports", "378", std::string("/dev/parport7")));
  PpdevBackend backend("DunlexSettingsTest", proc, "/dev");
  EXPECT_EQ(backend.DevicePath(0x378), "/dev/parport7");
  EXPECT_EQ(backend.DevicePath(0x278), "/dev/parport1");
  PpdevBackend withoutSettings("", proc, "/devices");
  EXPECT_EQ(withoutSettings.DevicePath(0x378), "/devices/parport0");
}

TEST(PpdevPort, WhatIsNoParallelPortIsRefused) {
  const fs::path proc = vyd::testing::SandboxFolder() / "proc-c";
  fs::create_directories(proc / "parport0");
  std::ofstream(proc / "parport0" / "base-addr") << "888\t1912\n";
  const fs::path dev = vyd::testing::SandboxFolder() / "dev-c";
  fs::create_directories(dev);
  std::ofstream(dev / "parport0") << "a plain file\n";
  platform::AppProfile settings("DunlexRefuseTest");
  ASSERT_TRUE(settings.WriteProfileString("Ports", "2345", std::string("/dev/null")));
  PpdevBackend backend("DunlexRefuseTest", proc, dev);
  // The three ways to be refused: no device for the base, a plain file found through the list, and
  // a character device named by the settings. The last two can be opened and fail only when the
  // port is claimed.
  struct Case {
    uint16_t base;
    std::string inError;
  } cases[] = {
      {0x278, "no parallel port has the I/O base 0x278"},
      {0x378, (dev / "parport0").string() + ": the port cannot be claimed"},
      {0x2345, "/dev/null: the port cannot be claimed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("base %X", c.base));
    std::string error;
    EXPECT_EQ(backend.Open(c.base, &error), nullptr);
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
  // With the file gone the list still names the device, so now the opening itself fails and the
  // error carries the system's text.
  fs::remove(dev / "parport0");
  std::string error;
  EXPECT_EQ(backend.Open(0x378, &error), nullptr);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace vyd::parport
