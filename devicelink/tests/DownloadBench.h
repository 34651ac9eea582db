#pragma once
// The software download against the KORVA emulator's device on a pseudo-terminal, through
// the library's application object, with the download dialog on the offscreen platform
// and the message boxes answered by a script.
//
// The link and the download run on one stepped clock. A driver follows the waits begun on
// it: pauses pass at once; a wait for an answer (a boot-loader byte, the download
// response, an acknowledgement) ends by its answer, unless the test lets waits of its
// length pass (a device told to be silent); with `idle` on, the clock moves on by 1000 ms
// whenever nothing waits on it, which is how the pumping pauses of WaitSeconds (which only
// look at the time) pass. A window on the test's thread drains GetCommand on every
// notification, as the main program does, so that the download response sets
// ResponseEvent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPixmap>

#include <cstdlib>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devicelink/CommandCodes.h"
#include "devicelink/KelvraApp.h"
#include "devicelink/SerialDeviceLink.h"
#include "devicelink/SoftwareDownloadDlg.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "common/QtText.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"
#include "tools/korva-emulator/KorvaEmulator.h"

namespace vyd::devicelink::testing {

using korva::Bytes;

inline constexpr uint32_t kDownloadNotify = 32786;
inline constexpr uint32_t kRealWaitMs = 30000;

class DownloadClockDriver {
 public:
  static constexpr uint32_t kIdleStepMs = 1000;
  explicit DownloadClockDriver(platform::SteppedClock& clock) : clock_(clock), thread_([this] { Run(); }) {}
  ~DownloadClockDriver() {
    stop_ = true;
    thread_.join();
    clock_.RunFree();
  }
  // Waits of these lengths run out at once (the device is silent to them).
  void Pass(std::set<uint32_t> lengths) {
    std::lock_guard<std::mutex> g(lock_);
    pass_ = std::move(lengths);
  }
  void PassAll(bool on) { all_ = on; }
  // Waits for which when(ms) holds run out too; passed(ms) follows each such one.
  void PassWhen(std::function<bool(uint32_t)> when, std::function<void(uint32_t)> passed) {
    std::lock_guard<std::mutex> g(lock_);
    when_ = std::move(when);
    passed_ = std::move(passed);
  }
  void Idle(bool on) { idle_ = on; }

 private:
  // 1: passes always, 2: passes by the test's condition, 0: ends by its answer.
  int Passes(uint32_t ms) {
    std::lock_guard<std::mutex> g(lock_);
    if (all_ || pass_.count(ms) != 0) return 1;
    if (when_ && when_(ms)) return 2;
    return 0;
  }
  void Passed(uint32_t ms) {
    std::function<void(uint32_t)> passed;
    {
      std::lock_guard<std::mutex> g(lock_);
      passed = passed_;
    }
    if (passed) passed(ms);
  }
  void Run() {
    int empty = 0;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const size_t n = clock_.BegunCount();
      bool blocked = false;  // a wait that ends by its answer
      uint32_t advance = 0;
      bool any = false;
      std::vector<uint32_t> conditional;
      for (size_t i = cursor_; i < n; ++i) {
        const platform::SteppedClock::Begun b = clock_.BegunWait(i);
        if (b.ended || b.ms == platform::kInfinite) {
          if (i == cursor_) ++cursor_;
          continue;
        }
        any = true;
        const int passes = b.pause ? 1 : Passes(b.ms);
        if (passes) {
          advance = std::max(advance, b.ms);
          if (passes == 2) conditional.push_back(b.ms);
        } else {
          blocked = true;
        }
      }
      if (any) {
        empty = 0;
        // Never run out a wait for an answer that may still come.
        if (!blocked && advance) {
          clock_.Advance(advance);
          for (uint32_t ms : conditional) Passed(ms);
        }
        continue;
      }
      // Less than an acknowledgement wait (1501 ms): one that begins just now is never run
      // out by this step, and the next look sees it.
      if (idle_ && ++empty >= 5) {
        empty = 0;
        clock_.Advance(kIdleStepMs);
      }
    }
  }

  platform::SteppedClock& clock_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> all_{false};
  std::atomic<bool> idle_{false};
  std::mutex lock_;
  std::set<uint32_t> pass_;
  std::function<bool(uint32_t)> when_;
  std::function<void(uint32_t)> passed_;
  size_t cursor_ = 0;
  std::thread thread_;
};

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "devicelink_download_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    new QApplication(argc, argv);  // lives until the process ends
    platform::QtMessagePump::Install();
  }
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Draws the widget into a PNG file of the build folder.
inline void SavePicture(QWidget* w, const std::string& name) {
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QPixmap picture = w->grab();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(QString::fromStdString((std::filesystem::path(build) / name).string()), "PNG"));
}

inline Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

class DownloadBench {
 public:
  DownloadBench() {
    EnsureApplication();
    std::string error;
    started_ = emulator.Start(1, &error);
    EXPECT_TRUE(started_) << error;
    EXPECT_TRUE(emulator.WritePortSettings());
    EXPECT_TRUE(window.Create());
    window.OnCommand(kDownloadNotify, [this](const platform::Message&) -> platform::LRESULT {
      for (;;) {
        uint32_t code = 0;
        uint8_t buffer[kCommandBufferSize];
        if (app->GetCommand(&code, buffer) == 0) break;
        if (code) codes.push_back(code);
      }
      return 0;
    });
    app = std::make_unique<CKelvraApp>(CKelvraApp::Options{.clock1 = &clock, .clock2 = &clock2, .timer = nullptr});
    const platform::WindowHandle target = window.Handle();
    app->SetMessageTarget(&target);
    int32_t p1 = 1, p2 = 0;
    initialised_ = started_ && app->InitPort(&p1, &p2, 38400, 'N', kDownloadNotify) == 1;
    EXPECT_TRUE(initialised_);
    folder = platform::StationFolder();
  }
  ~DownloadBench() {
    driver.Pass({kAckWaitMs});
    app->DeinitPort();
    app.reset();
    emulator.Stop();
    DownloadActive.store(0);
  }

  // Asks for the device information and waits until the link is up and the reply is in.
  bool Connect() {
    if (!initialised_) return false;
    app->SendCommand(SM_GET_DEVICE_INFO, nullptr);
    return Until([this] {
      return app->DownloadLink.IsConnected() && app->DownloadLink.GetDeviceInfo().HardwareType != 255;
    });
  }

  // Handles the test thread's messages (the dialog's, the notifications) until done.
  static bool Until(const std::function<bool()>& done, uint32_t ms = kRealWaitMs) {
    return platform::WaitPumping(done, ms, {.recheckMs = 5}) == platform::WaitOutcome::Done;
  }

  korva::KorvaDevice& Device() { return emulator.Device(1); }
  korva::KorvaResponder& Responder() { return emulator.Responder(1); }
  std::string Base(const std::string& name) const { return (folder / name).string(); }

  korva::KorvaEmulator emulator;
  platform::SteppedClock clock;
  platform::SteppedClock clock2;
  platform::Window window;
  std::vector<uint32_t> codes;
  std::unique_ptr<CKelvraApp> app;
  DownloadClockDriver driver{clock};
  platform::ScriptedMessageService boxes;
  std::filesystem::path folder;

 private:
  bool started_ = false;
  bool initialised_ = false;
};

// The dialog over the bench's download link, shown without a modal loop.
class DialogRun {
 public:
  explicit DialogRun(DownloadBench& bench) : dlg(std::make_unique<CSoftwareDownloadDlg>(&bench.app->DownloadLink)) {
    dlg->Create();
  }
  ~DialogRun() {
    if (dlg && dlg->IsRunning()) dlg->EndDialog(platform::IDCANCEL);
  }
  // Chooses the kind, puts the base name in place as Browse would, clicks Start and
  // waits until the run has ended; the run's result.
  int Run(int kindIndex, const std::string& baseName) {
    Start(kindIndex, baseName);
    return Finish();
  }
  bool Start(int kindIndex, const std::string& baseName);
  int Finish() {
    EXPECT_TRUE(DownloadBench::Until([this] { return !dlg->WorkerRunning(); }, 120000));
    return dlg->LastResult();
  }
  std::vector<std::string> List() const;
  std::string Text(int id) const;

  std::unique_ptr<CSoftwareDownloadDlg> dlg;
};

inline bool DialogRun::Start(int kindIndex, const std::string& baseName) {
  if (!platform::driver::Choose(dlg.get(), 1013, kindIndex)) return false;
  dlg->FileName = baseName;
  dlg->UpdateData(false);
  return platform::driver::Click(dlg.get(), 1001);
}

inline std::vector<std::string> DialogRun::List() const {
  std::vector<std::string> lines;
  auto* list = platform::FindControlAs<QListWidget>(dlg.get(), 1009);
  if (!list) return lines;
  for (int i = 0; i < list->count(); ++i) lines.push_back(FromQString(list->item(i)->text()));
  return lines;
}

inline std::string DialogRun::Text(int id) const { return platform::driver::Text(dlg.get(), id); }

}  // namespace vyd::devicelink::testing
