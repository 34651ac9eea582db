#pragma once
// What the download tests share: the emulated device with its loaders on "COM1", a
// device object whose link runs on it, the download's reports (progress, message lines,
// message boxes), fixture files, and a fast clock.
//
// The fast clock lets pauses pass at once and lets a timed wait that nothing ends take
// at most a short real time before it counts as run out, so that waits of 20 s or 120 s
// cost little while every answer of the device still ends its wait as soon as it comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <vector>

#include "download/DownloadJob.h"
#include "download/tests/DeviceBench.h"
#include "platform/Folders.h"
#include "platform/ScriptedMessageService.h"
#include "tools/korva-emulator/DownloadLoaders.h"

namespace vyd::download::testing {

class FastClock final : public platform::Clock {
 public:
  explicit FastClock(uint32_t capMs) : cap_(capMs) {}
  uint32_t TickCount() override { return system_.TickCount() + offset_.load(); }
  int64_t UnixTimeMs() override { return system_.UnixTimeMs() + offset_.load(); }
  int WaitAny(const std::vector<platform::Event*>& events, uint32_t timeoutMs) override {
    if (timeoutMs == platform::kInfinite) return platform::WaitForAny(events, platform::kInfinite);
    const uint32_t start = system_.TickCount();
    const int r = platform::WaitForAny(events, std::min(timeoutMs, cap_.load()));
    if (r == platform::kWaitTimeout) {
      const uint32_t spent = platform::TicksSince(start, system_.TickCount());
      if (timeoutMs > spent) offset_ += timeoutMs - spent;
    }
    return r;
  }
  void Sleep(uint32_t ms, platform::Event* wake) override {
    if (wake && wake->Wait(0)) return;
    offset_ += ms;
  }
  void SetCap(uint32_t ms) { cap_ = ms; }

 private:
  platform::SystemClock system_;
  std::atomic<uint32_t> cap_;
  std::atomic<uint32_t> offset_{0};
};

// The dialog's side of a download: every report, line and box, in order. With a clock,
// each line and report is stamped with its time; a line hook sees each line as it comes
// (on the download's thread), before the procedure goes on.
class DownloadRecorder : public CProgressTarget, public CMessageList {
 public:
  struct Stamp {
    std::string line;  // empty for a report
    uint32_t at = 0;
    int running = 0;
  };
  void ReportProgress(uint32_t id, const DownloadProgress& p) override {
    std::lock_guard<std::mutex> g(lock_);
    ids.push_back(id);
    reports.push_back(p);
    if (clock) stamps_.push_back({"", clock->TickCount(), p.running});
  }
  void ResetContent() override {
    std::lock_guard<std::mutex> g(lock_);
    lines.clear();
    ++resets;
  }
  void AddLine(std::string_view text) override {
    {
      std::lock_guard<std::mutex> g(lock_);
      lines.emplace_back(text);
      all.emplace_back(text);
      if (clock) stamps_.push_back({std::string(text), clock->TickCount(), 0});
    }
    if (onLine) onLine(std::string(text));
  }
  std::vector<Stamp> Stamps() {
    std::lock_guard<std::mutex> g(lock_);
    return stamps_;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(lock_);
    return lines;
  }
  std::vector<DownloadProgress> Reports() {
    std::lock_guard<std::mutex> g(lock_);
    return reports;
  }
  bool HasLine(const std::string& text) {
    const auto l = Lines();
    return std::find(l.begin(), l.end(), text) != l.end();
  }

  std::vector<uint32_t> ids;
  std::vector<DownloadProgress> reports;
  std::vector<std::string> lines;
  std::vector<std::string> all;
  int resets = 0;
  platform::Clock* clock = nullptr;  // set before the download starts
  std::function<void(const std::string&)> onLine;

 private:
  std::mutex lock_;
  std::vector<Stamp> stamps_;
};

inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

inline std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path dir = platform::StationFolder() / "software";
  std::filesystem::create_directories(dir);
  const std::filesystem::path p = dir / name;
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
  return p.string();
}
inline std::string FixtureBase(const std::string& name) {
  return (platform::StationFolder() / "software" / name).string();
}

// The device, its loaders, the device object on the device's line and the recorder.
class DownloadBench {
 public:
  explicit DownloadBench(uint32_t deviceCapMs = 1500, uint32_t portCapMs = 3000)
      : deviceClock(deviceCapMs), portClock(portCapMs) {
    std::string error;
    started_ = device.Start(&error);
    EXPECT_TRUE(started_) << error;
    loaders = std::make_unique<korva::DownloadLoaders>(device);
    korva::DownloadLoaders::BootSettings boot;
    boot.signDelayMs = 2500;
    loaders->SetBoot(boot);
    MapPort("COM1", device.PortPath());
    platform::AppProfile("Download").DeleteSection(kSection);
    SetPortSetting("Port", "COM1");
    EXPECT_TRUE(window.Create());
    window.OnCommand(KORVA_TG, [this](const platform::Message&) -> platform::LRESULT {
      korva.ProcessReceived();
      return 0;
    });
    korva.SetDialogs(&dialogs);
    korva.SetInterfaceClock(&portClock);
    korva.ConnectInterface(window.Handle(), KORVA_TG, KORVA_NOTIFY);
  }
  ~DownloadBench() {
    cancel.store(1);
    stop.Set();
    WaitUntil([&] { return korva.JoinDownload(0); }, 30000);
    korva.CloseLink(true);
    loaders.reset();
    device.Stop();
  }

  // Opens the link and asks for the device information, so that the link is up.
  void Connect() {
    ASSERT_TRUE(started_ && korva.OpenLink());
    ASSERT_TRUE(korva.RequestDeviceInfo(true, 6));
    ASSERT_TRUE(WaitUntil([&] { return korva.GetLinkState() == 1; }));
  }

  DownloadStartRequest Request(const std::string& base, int type = 0) {
    DownloadStartRequest r;
    r.basePath = base;
    r.notifyWindow = &recorder;
    r.copyDataId = kProgressCopyDataId;
    r.stopEvent = &stop;
    r.cancelWord = &cancel;
    r.messageList = &recorder;
    r.downloadType = type;
    return r;
  }
  // Waits, handling the telegrams, until the download's worker has ended.
  bool WaitForEnd(uint32_t realMs = 90000) {
    return WaitUntil([&] { return korva.JoinDownload(0); }, realMs);
  }
  // What the dialog's Cancel does: the cancel word, the cancel event, and the release of a
  // raw byte read that may be waiting.
  void Cancel() {
    cancel.store(1);
    stop.Set();
    if (korva.Interface()) korva.Interface()->CancelRawMode();
  }

  FastClock deviceClock;
  FastClock portClock;
  korva::DownloadDevice device;
  std::unique_ptr<korva::DownloadLoaders> loaders;
  platform::Window window;
  ScriptedDialogs dialogs;
  platform::ScriptedMessageService boxes;
  CKorva korva{&deviceClock};
  DownloadRecorder recorder;
  std::atomic<int> cancel{0};
  platform::Event stop{platform::Event::Kind::Auto};

 private:
  bool started_ = false;
};

}  // namespace vyd::download::testing
