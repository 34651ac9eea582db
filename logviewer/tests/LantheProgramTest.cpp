// The program lanthe as the main program starts it: from the build's bin folder, without
// arguments, in a station folder that holds today's log, on the offscreen platform. It
// shows its window "Message Browser" (drawn into lanthe_today.png in the build folder),
// which other programs find by its title and close.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Folders.h"
#include "platform/testing/ChildProcess.h"
#include "platform/winmsg/Window.h"

namespace vyd::logviewer {
namespace {

namespace fs = std::filesystem;

TEST(Lanthe, StartsInTheStationFolderShowsTodaysLogAndEndsWhenItsWindowIsClosed) {
  const fs::path station = platform::StationFolder();
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  ::localtime_r(&now, &today);
  char name[32];
  std::strftime(name, sizeof name, "%y_%m_%d.txt", &today);
  fs::create_directories(station / "Logfiles");
  {
    std::ofstream log(station / "Logfiles" / name, std::ios::binary);
    log << "\r\n08:00:00:000 INF MK        Program started"
           "\r\n08:00:01:000 TL  VYD >ZUDE CONNECT CL:0080"
           "\r\n08:00:01:000 TL  ZUDE> VYD CONNECT OK"
           "\r\n08:00:05:000 ALM MK        SMUX alarm 3 raised"
           "\r\n08:00:07:000 MCI MK        Reconfiguration at 08:10:00"
           "\r\n08:00:09:000 ERR ZUDE> VYD ZUDE alarm 12: \xDC" "berlauf";
  }
  const fs::path picture = fs::path(std::getenv("VYD_BUILD_DIR")) / "lanthe_today.png";
  fs::remove(picture);
  const fs::path program = fs::path(std::getenv("VYD_BIN_DIR")) / "lanthe";
  ASSERT_TRUE(fs::exists(program)) << program;

  vyd::testing::ChildProcess lanthe(program.string(), {}, {"VYD_WINDOW_PICTURE=" + picture.string()});
  ASSERT_TRUE(lanthe.Started());
  EXPECT_EQ(lanthe.ReadLine(30000).value_or("<no line>"), "picture " + picture.string());
  EXPECT_GT(fs::file_size(picture), 0u);

  const platform::WindowHandle window = platform::FindWindow("Message Browser");
  ASSERT_TRUE(window);
  EXPECT_EQ(window.Pid(), lanthe.Pid());
  // what the main program does when the viewer runs already
  EXPECT_TRUE(platform::ShowWindow(window, platform::SW_SHOW));
  ASSERT_TRUE(platform::PostMessage(window, platform::WM_CLOSE));
  const std::optional<int> status = lanthe.Wait(30000);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(platform::FindWindow("Message Browser"));
}

}  // namespace
}  // namespace vyd::logviewer
