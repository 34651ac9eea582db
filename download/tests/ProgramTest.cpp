// The program itself: "download" started against the emulated device identifies the
// device and its boards and, when Start is pressed (the command 1001 posted to its
// window "Software Download"), loads the interface board's files of the INI file's
// default into the boot loader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "download/tests/DownloadBench.h"
#include "platform/IniFile.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"

namespace vyd::download::testing {
namespace {

bool Received(korva::KorvaDevice& line, uint8_t code) {
  for (const auto& r : line.History())
    if (r.telegram.size() > 6 && r.telegram[5] == TGT_COMMAND && r.telegram[6] == code) return true;
  return false;
}

TEST(DownloadProgram, IdentifiesTheDeviceAndLoadsAQibFile) {
  korva::DownloadDevice device;
  ASSERT_TRUE(device.Start());
  korva::DownloadLoaders loaders(device);
  device.UpdateUnit(0, [](korva::DownloadUnitModel& u) {
    u.hardwareType = 0x10;
    u.boards = {korva::DownloadBoardModel{}};
  });
  MapPort("COM1", device.PortPath());
  platform::AppProfile("Download").DeleteSection(kSection);
  SetPortSetting("Port", "COM1");
  const auto program = Pattern(400, 3);
  const auto data = Pattern(200, 4);
  WriteFixture("prog.gpb", program);
  WriteFixture("prog.gyb", data);
  platform::IniFile(platform::StationFolder() / "version.ini").WriteString("QIB", "FileNameT3", FixtureBase("prog"));

  const char* bin = std::getenv("VYD_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  vyd::testing::ChildProcess child(std::string(bin) + "/download", {},
                                   {"VYD_WINDOW_PICTURE=" + std::string(build) + "/download_program.png"});
  ASSERT_TRUE(child.Started());
  // the identification: device information, codec list, the board's queries
  ASSERT_TRUE(loaders.WaitFor([&] { return Received(device.Line(), kCmdDeviceInfo); }, 20000));
  ASSERT_TRUE(loaders.WaitFor([&] { return Received(device.Line(), kCmdCodecList); }, 20000));
  ASSERT_TRUE(loaders.WaitFor([&] { return Received(device.Line(), kCmdStatus); }, 20000));
  platform::WindowHandle window;
  ASSERT_TRUE(loaders.WaitFor([&] { return bool(window = platform::FindWindow("Software Download")); }, 10000));
  ASSERT_TRUE(platform::PostMessage(window, platform::WM_COMMAND, 1001, 0));
  ASSERT_TRUE(loaders.WaitFor([&] { return loaders.FlashCommands() == 1; }, 60000));
  EXPECT_EQ(loaders.BootFile(0), program);
  EXPECT_EQ(loaders.BootFile(1), data);
  EXPECT_TRUE(loaders.EchoSeen());
  // the boot loader is gone and the program asks the device again
  ASSERT_TRUE(loaders.WaitFor([&] { return !loaders.InBootLoader(); }, 10000));
  const size_t seen = device.Line().History().size();
  ASSERT_TRUE(loaders.WaitFor([&] { return device.Line().History().size() > seen; }, 20000));
  // closing the window ends the program
  ASSERT_TRUE(loaders.WaitFor([&] { return platform::PostMessage(window, platform::WM_CLOSE, 0, 0); }, 10000));
  const auto status = child.Wait(30000);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace vyd::download::testing
