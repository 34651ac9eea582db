// The KORVA emulator's program with the download program's devices (korva-emulator
// --download): the operator's commands reach the download device and the boot loader
// and audio boards in front of it, which are the same as the device link library's
// devices have; the commands of the library's redundant pair are refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/korva-emulator/KorvaEmulator.h"

namespace vyd::download::testing {
namespace {

using korva::KorvaEmulator;

TEST(EmulatorCommands, TheDownloadDevicesTakeTheSharedLoaderCommands) {
  KorvaEmulator emulator(3, KorvaEmulator::Kind::Download);
  std::string error;
  ASSERT_TRUE(emulator.Start(2, &error)) << error;
  ASSERT_EQ(emulator.DeviceCount(), 2u);
  EXPECT_EQ(emulator.PortLines().front().rfind("COM3=", 0), 0u);

  struct Row {
    const char* line;
    bool ok;
  };
  const Row rows[] = {
      {"2 hardware 16", true},   {"2 boot sign S", true},      {"2 boot steps 4", true},
      {"2 boot blocks yx-", true}, {"2 boards silent 07", true}, {"boards lose 2", true},
      {"2 role active", false},  {"alarm on", false},          {"echo on", false},
      {"3 hardware 1", false},   {"2 boot sign Q", false},
  };
  for (const Row& r : rows) {
    std::ostringstream out;
    EXPECT_EQ(emulator.Command(r.line, out), r.ok) << r.line << ": " << out.str();
  }
  EXPECT_EQ(emulator.Download(2).Unit(0).hardwareType, 16);
  EXPECT_EQ(emulator.Download(1).Unit(0).hardwareType, korva::DownloadUnitModel{}.hardwareType);
  EXPECT_EQ(emulator.Loaders(2).Boot().Sign(), 'S');
  EXPECT_EQ(emulator.Loaders(2).Boot().Steps(), 4);
  EXPECT_EQ(emulator.Loaders(1).Boot().Sign(), 'B');
  EXPECT_EQ(&emulator.Boot(2), &emulator.Loaders(2).Boot());
  EXPECT_EQ(&emulator.Boards(1), &emulator.Loaders(1).Boards());
  std::ostringstream status;
  ASSERT_TRUE(emulator.Command("status", status));
  EXPECT_NE(status.str().find("COM4="), std::string::npos) << status.str();
  EXPECT_NE(status.str().find("S0 unit: running"), std::string::npos) << status.str();
  EXPECT_NE(status.str().find("no answer to 0x07"), std::string::npos) << status.str();
  emulator.Stop();
}

}  // namespace
}  // namespace vyd::download::testing
