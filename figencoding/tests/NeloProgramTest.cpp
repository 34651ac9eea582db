// nelo from the build against a test window "Mavrok": the generate round trip (import,
// export, 4020 back, the frame never shown), the show import (frame shown, export
// disabled), a conditional FIG file, the syntax message of 4030 and the end on WM_CLOSE.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::figencoding {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettings =
    "[provider]\r\nprovider_mode=SP\r\n[application]\r\napplication_mode=normal\r\n";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class NeloProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station_ = vyd::testing::SandboxFolder() / "station" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(station_);
    std::ofstream(station_ / "nelo_sett.ini", std::ios::binary) << kSettings;
    picture_ = station_ / "frame.png";
    // the test plays the main program
    mavrok_.OnCommand(4020, [this](const platform::Message&) -> platform::LRESULT {
      ++ready_;
      exportAtReady_ = ReadAll(station_ / "neloexport.fst");
      return 0;
    });
    mavrok_.OnCommand(4021, [this](const platform::Message&) -> platform::LRESULT {
      ++cancelled_;
      return 0;
    });
    ASSERT_TRUE(mavrok_.Create("Mavrok"));
  }
  void TearDown() override {
    if (nelo_ && nelo_->Started()) {
      nelo_->Kill(9);
      nelo_->Wait(5000);
    }
  }
  void StartNelo() {
    const char* bin = std::getenv("VYD_BIN_DIR");
    ASSERT_TRUE(bin);
    // its log (standard error) is read with its output
    nelo_ = std::make_unique<vyd::testing::ChildProcess>(
        "/bin/sh", std::vector<std::string>{"-c", "exec \"$0\" 2>&1", (fs::path(bin) / "nelo").string()},
        std::vector<std::string>{"VYD_HOME=" + station_.string(), "VYD_WINDOW_PICTURE=" + picture_.string(),
                                 "DBUS_SESSION_BUS_ADDRESS"});
    ASSERT_TRUE(nelo_->Started());
    ASSERT_TRUE(Until([] { return bool(platform::FindWindow("Nelo")); })) << "no window \"Nelo\"";
  }
  bool Until(const std::function<bool()>& done, uint32_t ms = 20000) {
    return platform::WaitPumping(done, ms, {.recheckMs = 10}) == platform::WaitOutcome::Done;
  }
  void WriteImport(const std::string& mode, const std::string& type = "NOCOND") {
    std::ofstream(station_ / "neloimport.fst", std::ios::binary)
        << "[Header]\r\nMode=" << mode << "\r\nFIGFILE=TESTFIG\r\nType=" << type << "\r\n\r\n"
        << "[FIGFILE]\r\n\r\n";
  }
  void Post(int id) {
    const platform::WindowHandle nelo = platform::FindWindow("Nelo");
    ASSERT_TRUE(nelo);
    ASSERT_TRUE(platform::PostMessage(nelo, platform::WM_COMMAND, static_cast<platform::WPARAM>(id), 0));
  }
  // Whether nelo wrote a line containing the text within the time.
  bool OutputHas(const std::string& text, uint32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      std::optional<std::string> line = nelo_->ReadLine(100);
      if (line && line->find(text) != std::string::npos) return true;
      platform::WaitPumping([] { return false; }, 1, {.recheckMs = 1});
    }
    return false;
  }

  fs::path station_;
  fs::path picture_;
  platform::Window mavrok_;
  std::unique_ptr<vyd::testing::ChildProcess> nelo_;
  int ready_ = 0;
  int cancelled_ = 0;
  std::string exportAtReady_;
};

TEST_F(NeloProgramTest, GenerateExportsAndAnswers4020WithoutShowingTheFrame) {
  StartNelo();
  WriteImport("FIGFILE_GENERATE");
  Post(4020);
  ASSERT_TRUE(Until([&] { return ready_ == 1; })) << "no 4020 from nelo";
  // the export file was complete when the main program heard of it
  EXPECT_FALSE(exportAtReady_.empty());
  EXPECT_EQ(exportAtReady_, ReadAll(station_ / "neloexport.fst"));
  EXPECT_NE(exportAtReady_.find("TESTFIG"), std::string::npos) << exportAtReady_;
  // the frame was never shown (no picture of it)
  EXPECT_FALSE(OutputHas("picture", 1000));
  EXPECT_FALSE(fs::exists(picture_));
  EXPECT_EQ(cancelled_, 0);
}

TEST_F(NeloProgramTest, ShowImportShowsTheFrameWithExportDisabled) {
  StartNelo();
  WriteImport("FIGFILE_SHOW");
  Post(4020);
  ASSERT_TRUE(OutputHas("picture", 20000)) << "the frame was not shown";
  EXPECT_TRUE(fs::exists(picture_));
  const char* build = std::getenv("VYD_BUILD_DIR");
  if (build) fs::copy_file(picture_, fs::path(build) / "nelo_program_show.png", fs::copy_options::overwrite_existing);
  // Export FIG File (menu and toolbar) is disabled: nothing is exported
  Post(32786);
  Post(32801);
  EXPECT_FALSE(Until([&] { return ready_ > 0; }, 1500));
  EXPECT_FALSE(fs::exists(station_ / "neloexport.fst"));
}

TEST_F(NeloProgramTest, AConditionalFigFileIsShownForCoding) {
  StartNelo();
  WriteImport("FIGFILE_CODING", "COND");
  Post(4020);
  // shown for coding (the FIG Browser command's state is checked on the frame itself)
  ASSERT_TRUE(OutputHas("picture", 20000)) << "the frame was not shown";
  const char* build = std::getenv("VYD_BUILD_DIR");
  if (build) fs::copy_file(picture_, fs::path(build) / "nelo_program_cond.png", fs::copy_options::overwrite_existing);
  EXPECT_EQ(ready_, 0);
}

TEST_F(NeloProgramTest, AnOddFirstLineGivesTheSyntaxMessageAndWmCloseEndsTheProgram) {
  StartNelo();
  std::ofstream(station_ / "neloimport.fst", std::ios::binary) << "0a0\r\n";
  Post(4030);
  // without a display the message box goes to the log
  EXPECT_TRUE(OutputHas("Syntax Error in neloimport.fst", 20000));
  const platform::WindowHandle nelo = platform::FindWindow("Nelo");
  ASSERT_TRUE(nelo);
  ASSERT_TRUE(platform::PostMessage(nelo, platform::WM_CLOSE, 0, 0));
  const std::optional<int> status = nelo_->Wait(20000);
  ASSERT_TRUE(status.has_value()) << "nelo did not end on WM_CLOSE";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_FALSE(platform::FindWindow("Nelo"));
}

}  // namespace
}  // namespace vyd::figencoding
