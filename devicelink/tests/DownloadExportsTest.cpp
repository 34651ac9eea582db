// SoftwareDownload as the main program calls it: libkelvra.so loaded with dlopen, a window
// that drains GetCommand on every notification, a Qt application with the message pump,
// and the operator at the dialog: the interface board and then the audio decoder boards
// are loaded into the emulator's device, in real time.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QTimer>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/QtText.h"
#include "devicelink/Kelvra.h"
#include "platform/Folders.h"
#include "platform/ScriptedMessageService.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"
#include "tools/korva-emulator/KorvaEmulator.h"

namespace vyd::devicelink::testing {
namespace {

namespace fs = std::filesystem;
namespace driver = platform::driver;
using korva::Bytes;

// InitPort and the window's handler must be given this same number; otherwise no reply reaches
// `codes` and the wait for code 28 times out.
constexpr uint32_t kNotify = 32786;

// Values wrap at 256: with seed 1, byte 85 is 1 + 255, stored as 0. The step of 3 makes the
// sequence repeat only after 256 bytes, so shifted or swapped blocks show up in a comparison.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + 3 * i);
  return b;
}

// A failed open ends only this helper; the test itself runs on and fails later, where the file is
// needed.
void Write(const std::string& path, const Bytes& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// A board file of one entry with n bytes of program data, the closing entry and 2 bytes.
Bytes BoardFile(uint32_t n, uint8_t seed) {
  // The 16 entry bytes start as pattern, and the lines below overwrite just the ones with a fixed
  // value. The whole file has n + 34 bytes, for example 134 for n = 100.
  Bytes f = Pattern(16, seed);
  f[0] = 1;
  f[6] = 0;
  // The data length stands high byte first: n = 100 gives 0x00, 0x64. Bits above the lower 16 are
  // dropped, so n must stay below 65536.
  f[7] = static_cast<uint8_t>(n >> 8);
  f[8] = static_cast<uint8_t>(n);
  f[9] = 0;
  const Bytes data = Pattern(n, seed);
  f.insert(f.end(), data.begin(), data.end());
  f.insert(f.end(), 16, 0);
  f.push_back(seed);
  f.push_back(0x5A);
  return f;
}

// Null while another modal widget, such as the file dialog, is on top; the operator then simply
// waits for a later tick.
QWidget* SoftwareDownloadDialog() {
  QWidget* w = QApplication::activeModalWidget();
  return w && w->windowTitle() == "Software Download" ? w : nullptr;
}

std::vector<std::string> ListOf(QWidget* dialog) {
  std::vector<std::string> lines;
  auto* list = platform::FindControlAs<QListWidget>(dialog, 1009);
  for (int i = 0; list && i < list->count(); ++i) lines.push_back(FromQString(list->item(i)->text()));
  return lines;
}

// The operator's steps, one after the other, each when its condition holds.
class Operator {
 public:
  // `ready` is asked again on each tick until it holds, so it must have no side effects; `act`
  // runs once.
  struct Step {
    std::function<bool(QWidget*)> ready;
    std::function<void(QWidget*)> act;
  };
  // The timer needs the Qt application to exist and fires only while events are processed, which
  // happens inside the modal dialog. The callback holds `this`, so the object must stay in place
  // and outlive the dialog call.
  explicit Operator(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  // Counts steps begun, since the index moves on before the act runs.
  size_t Done() const { return next_; }

 private:
  // At most one step runs per tick, so the dialog's events are handled between two steps even if
  // both are ready at once.
  void Tick() {
    if (busy_ || next_ >= steps_.size()) return;
    QWidget* dialog = SoftwareDownloadDialog();
    if (!dialog || !steps_[next_].ready(dialog)) return;
    busy_ = true;  // an act may run a nested loop (the file dialog)
    steps_[next_++].act(dialog);
    busy_ = false;
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool busy_ = false;
  QTimer timer_;
};

// Browse with the file chosen in the file dialog.
void Browse(QWidget* dialog, const std::string& file) {
  // Queued before the click because the click stays in the file dialog's nested loop until that
  // closes; queued afterwards, nothing would accept it. The path is copied, as the caller passes a
  // temporary.
  QTimer::singleShot(0, [file] {
    auto* fd = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(fd, nullptr);
    fd->selectFile(QString::fromStdString(file));
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(fd, "accept");
  });
  EXPECT_TRUE(driver::Click(dialog, 1040));
}

// Both parts count: the last line tells which run got how far, and the enabled Start button tells
// that the dialog is ready for the next step.
bool Idle(QWidget* dialog, const std::string& lastLine) {
  const std::vector<std::string> lines = ListOf(dialog);
  return platform::FindControl(dialog, 1001)->isEnabled() && !lines.empty() && lines.back() == lastLine;
}

TEST(DownloadExports, SoftwareDownloadLoadsBothKindsIntoTheDevice) {
  // QApplication keeps references to argc and argv, so they must outlive it.
  static int argc = 1;
  static char name[] = "devicelink_download_exports_tests";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QApplication>(argc, argv);
  platform::QtMessagePump::Install();

  korva::KorvaEmulator emulator;
  std::string error;
  ASSERT_TRUE(emulator.Start(1, &error)) << error;
  ASSERT_TRUE(emulator.WritePortSettings());

  // RTLD_NOW makes an unresolved function fail here and not in the middle of a download;
  // RTLD_LOCAL keeps the library's symbols out of later symbol lookups.
  void* lib = ::dlopen(KELVRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  auto initPort = reinterpret_cast<KelvraInitPortFn>(::dlsym(lib, "InitPort"));
  auto deinitPort = reinterpret_cast<KelvraDeinitPortFn>(::dlsym(lib, "DeinitPort"));
  auto sendCommand = reinterpret_cast<KelvraSendCommandFn>(::dlsym(lib, "SendCommand"));
  auto getCommand = reinterpret_cast<KelvraGetCommandFn>(::dlsym(lib, "GetCommand"));
  auto setMessageTarget = reinterpret_cast<KelvraSetMessageTargetFn>(::dlsym(lib, "SetMessageTarget"));
  auto softwareDownload = reinterpret_cast<KelvraSoftwareDownloadFn>(::dlsym(lib, "SoftwareDownload"));
  ASSERT_TRUE(initPort && deinitPort && sendCommand && getCommand && setMessageTarget && softwareDownload);

  // The main program's window: it drains the queue on each notification.
  platform::Window mainWindow;
  ASSERT_TRUE(mainWindow.Create("Mavrok"));
  std::vector<uint32_t> codes;
  mainWindow.OnCommand(kNotify, [&](const platform::Message&) -> platform::LRESULT {
    // One notification may stand for several queued entries, so the loop runs until GetCommand
    // returns 0. Entries with code 0 are taken out but not recorded.
    for (;;) {
      uint32_t code = 0;
      uint8_t buffer[300];
      if (getCommand(&code, buffer) == 0) break;
      if (code) codes.push_back(code);
    }
    return 0;
  });
  const platform::WindowHandle target = mainWindow.Handle();
  ASSERT_EQ(setMessageTarget(&target), 1);
  int32_t p1 = 1, p2 = 0;
  ASSERT_EQ(initPort(&p1, &p2, 38400, 'N', kNotify), 1);
  ASSERT_EQ(sendCommand(28, nullptr), 1);
  // The wait has to pump messages: the handler that fills `codes` runs on this very thread, and a
  // plain sleep would block it.
  ASSERT_EQ(platform::WaitPumping([&] { return std::count(codes.begin(), codes.end(), 28u) > 0; }, 20000,
                                  {.recheckMs = 10}),
            platform::WaitOutcome::Done);

  const std::string folder = platform::StationFolder().string();
  // Only the .gpb file is picked in the dialog, yet the .gyb contents are expected in the device
  // too, so both must share this base name.
  const std::string qib = folder + "/qib_0304";
  const Bytes program = Pattern(300, 1), data = Pattern(120, 2);
  Write(qib + ".gpb", program);
  Write(qib + ".gyb", data);
  const std::string audio = folder + "/dc_v0203";
  // The key is the file's suffix. The map iterates in ascending order, 4, 9, 10, which is the
  // order the device's received files are compared in below. The gaps between the numbers also
  // exercise a set with absent boards.
  const std::map<int, Bytes> boardFiles = {{4, BoardFile(100, 4)}, {9, BoardFile(20, 9)}, {10, BoardFile(3, 10)}};
  for (const auto& [i, f] : boardFiles) Write(Format("%s.%d", audio.c_str(), i), f);
  const Bytes controller = Pattern(200, 11);
  Write(audio + ".11", controller);

  platform::ScriptedMessageService boxes;
  // Answers are used in the order the boxes appear: OK to the first success message, No to the
  // reset question, OK to the second success message. The texts checked at the end follow the same
  // order.
  boxes.Answer({platform::IDOK, platform::IDNO, platform::IDOK});
  // The two Idle conditions hold back the second download and the closing click until the run
  // before has finished. There is no time limit here: if a condition never comes true, the dialog
  // stays open and SoftwareDownload does not return.
  Operator op({
      {[](QWidget*) { return true; }, [&](QWidget* d) { Browse(d, qib + ".gpb"); }},
      {[](QWidget*) { return true; }, [](QWidget* d) { EXPECT_TRUE(driver::Click(d, 1001)); }},
      {[](QWidget* d) { return Idle(d, "Programming FLASH-EPROM completed!"); },
       [](QWidget* d) { EXPECT_TRUE(driver::Choose(d, 1013, 2)); }},
      {[](QWidget*) { return true; }, [&](QWidget* d) { Browse(d, audio + ".4"); }},
      {[](QWidget*) { return true; }, [](QWidget* d) { EXPECT_TRUE(driver::Click(d, 1001)); }},
      {[](QWidget* d) { return Idle(d, "Searching Codecs ...."); },
       [](QWidget* d) { EXPECT_TRUE(driver::Click(d, 2)); }},
  });
  // Blocks until the operator's last click closes the dialog; all six steps run inside this call.
  EXPECT_EQ(softwareDownload(&target), 1);
  EXPECT_EQ(op.Done(), 6u);

  korva::KorvaResponder& device = emulator.Responder(1);
  // The device's copies are compared byte for byte, and the differing lengths, 300 and 120, would
  // also reveal the two files being swapped.
  EXPECT_EQ(device.Boot().File(0), program);
  EXPECT_EQ(device.Boot().File(1), data);
  const std::vector<korva::AudioBoards::BoardFile> got = device.Boards().Files();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].bytes, boardFiles.at(4));
  EXPECT_EQ(got[1].bytes, boardFiles.at(9));
  EXPECT_EQ(got[2].bytes, boardFiles.at(10));
  EXPECT_EQ(device.Boards().GetController().bytes, controller);
  EXPECT_TRUE(device.Boards().GetController().SumMatches());
  EXPECT_EQ(device.Boards().Searches(), 1);
  EXPECT_EQ(device.Boards().Boots(), 0);  // the operator said No
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Download was successful",
                                                     "Activation of the software after reset! Reset?",
                                                     "Download was successful"}));
  // The application's commands go through again.
  EXPECT_EQ(sendCommand(28, nullptr), 1);

  // The port is closed while the emulator still runs and the library is still loaded; unloading
  // first would leave `deinitPort` pointing at unmapped code.
  deinitPort();
  emulator.Stop();
  ::dlclose(lib);
}

}  // namespace
}  // namespace vyd::devicelink::testing
