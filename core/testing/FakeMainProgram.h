#pragma once
// The main program's side of the command channel and the transport-layer channel, as the
// tests of the core and of its peers (the configuration editor) need it: the window "Mavrok" on the calling thread, its two mailslots, and
// the opening in the order the main program keeps (own mailslot first, then the opening
// id sent to "VYD Command Handler", then the core's mailslot opened for writing).
//
//   4000 / 4001  the command channel's records are read and joined into envelopes
//   4005         the transport-layer channel's records are read; each is a frame
//
// Requests to enable or disable the window (the editor's, while it edits) are recorded.
// Envelopes go to the core line by line, each line a record, with 4002 and 4003; frames
// as whole records with 4007 and 4008 (from any thread). Run the calling thread's loop
// (Pump, WaitFor) to serve the window.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/channel/ChannelNames.h"
#include "platform/mailslot/Mailslot.h"
#include "platform/winmsg/Messages.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"
#include "sti/pavonel/PavonelInterfaces.h"

namespace vyd::core::testing {

class FakeMainProgram {
 public:
  ~FakeMainProgram() { window_.Destroy(); }

  // The window and both channels; false when the core's window did not come within the
  // bound or a mailslot could not be opened.
  bool Start(uint32_t boundMs = 20000) {
    if (!window_.Create(kMainProgramWindowTitle)) return false;
    window_.OnMessage(platform::WM_VYD_ENABLEWINDOW, [this](const platform::Message& m) {
      std::lock_guard<std::mutex> g(mutex_);
      enableRequests_.push_back(m.wParam != 0);
      return platform::LRESULT{0};
    });
    window_.OnCommand(kCommandChannel.toPeerRead, [this](const platform::Message&) { return ReadCommands(), 0; });
    window_.OnCommand(kCommandChannel.toPeerProcess, [](const platform::Message&) { return platform::LRESULT{0}; });
    window_.OnCommand(kTransportLayerChannel.toPeerRead, [this](const platform::Message&) { return ReadFrames(), 0; });
    window_.OnCommand(kTransportLayerChannel.toPeerProcess,
                      [](const platform::Message&) { return platform::LRESULT{0}; });
    return OpenChannel(kCommandChannel, &commandIn_, &commandOut_, boundMs) &&
           OpenChannel(kTransportLayerChannel, &frameIn_, &frameOut_, boundMs);
  }

  // One envelope, each line a record.
  bool SendCommand(const std::string& envelope) {
    std::string message;
    size_t pos = 0;
    for (;;) {
      const size_t nl = envelope.find('\n', pos);
      message += envelope.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos) + "\n\n";
      if (nl == std::string::npos) break;
      pos = nl + 1;
    }
    return Write(*commandOut_, message, kCommandChannel);
  }
  // One frame, as a whole record (any thread).
  bool SendFrame(const std::string& frame) { return Write(*frameOut_, frame + "\n\n", kTransportLayerChannel); }

  std::vector<std::string> Envelopes() {
    std::lock_guard<std::mutex> g(mutex_);
    return envelopes_;
  }
  // The enable (true) and disable (false) requests in their order.
  std::vector<bool> EnableRequests() {
    std::lock_guard<std::mutex> g(mutex_);
    return enableRequests_;
  }
  size_t FramesRead() {
    std::lock_guard<std::mutex> g(mutex_);
    return framesRead_;
  }
  std::function<void(const std::string& frame)> onFrame;

  static bool WaitFor(const std::function<bool()>& done, uint32_t ms) {
    return platform::WaitPumping(done, ms, platform::WaitOptions{20}) == platform::WaitOutcome::Done;
  }
  bool WaitForEnvelope(const std::string& envelope, uint32_t ms) {
    return WaitFor(
        [&] {
          auto e = Envelopes();
          for (const auto& x : e)
            if (x == envelope) return true;
          return false;
        },
        ms);
  }

 private:
  bool OpenChannel(const ChannelNames& n, std::unique_ptr<platform::Mailslot>* in,
                   std::unique_ptr<platform::MailslotWriter>* out, uint32_t boundMs) {
    *in = platform::Mailslot::Create(n.peerMailslot, 8000, 0);
    if (!*in) return false;
    platform::WindowHandle core;
    if (!WaitFor([&] { return static_cast<bool>(core = platform::FindWindow(kCoreWindowTitle)); }, boundMs))
      return false;
    platform::SendMessage(core, platform::WM_COMMAND, n.openId);
    *out = platform::MailslotWriter::Open(n.coreMailslot);
    return *out != nullptr;
  }
  bool Write(platform::MailslotWriter& w, std::string message, const ChannelNames& n) {
    std::lock_guard<std::mutex> g(writeMutex_);
    message.push_back('\0');
    if (!w.Write(message)) return false;
    const auto core = platform::FindWindow(kCoreWindowTitle);
    return platform::PostMessage(core, platform::WM_COMMAND, n.toCoreRead) &&
           platform::PostMessage(core, platform::WM_COMMAND, n.toCoreProcess);
  }
  static std::vector<std::string> Records(platform::Mailslot& slot) {
    std::vector<std::string> records;
    std::string m;
    while (slot.Waiting() > 0 && slot.Read(m) == platform::MailslotRead::Message) {
      const size_t nul = m.find('\0');
      if (nul != std::string::npos) m.resize(nul);
      size_t pos = 0;
      for (size_t end; (end = m.find("\n\n", pos)) != std::string::npos; pos = end + 2)
        records.push_back(m.substr(pos, end - pos));
    }
    return records;
  }
  void ReadCommands() {
    for (const auto& r : Records(*commandIn_)) {
      std::lock_guard<std::mutex> g(mutex_);
      if (!pending_.empty()) pending_ += "\n";
      pending_ += r;
      if (r.find("[END]") != std::string::npos) {
        envelopes_.push_back(pending_);
        pending_.clear();
      }
    }
  }
  void ReadFrames() {
    for (const auto& r : Records(*frameIn_)) {
      {
        std::lock_guard<std::mutex> g(mutex_);
        ++framesRead_;
      }
      if (onFrame) onFrame(r);
    }
  }

  platform::Window window_;
  std::unique_ptr<platform::Mailslot> commandIn_, frameIn_;
  std::unique_ptr<platform::MailslotWriter> commandOut_, frameOut_;
  std::mutex mutex_, writeMutex_;
  std::string pending_;
  std::vector<std::string> envelopes_;
  std::vector<bool> enableRequests_;
  size_t framesRead_ = 0;
};

// The ensemble provider's side of the data link reached through the main program: what
// a socket peer hands to ReceiveIt goes to the core as a frame of the transport layer.
class MailslotDataLink final : public sti::ISTI_DataLink {
 public:
  explicit MailslotDataLink(FakeMainProgram& main) : main_(main) {}
  platform::HRESULT ReceiveIt(const std::string& PMessage) override {
    ++sent;
    return main_.SendFrame(PMessage) ? platform::S_OK : platform::E_FAIL;
  }
  platform::HRESULT get_MaxPacketSize(int16_t* v) override { return *v = 128, platform::S_OK; }
  platform::HRESULT put_MaxPacketSize(int16_t) override { return platform::S_OK; }
  std::atomic<int> sent{0};

 private:
  FakeMainProgram& main_;
};

}  // namespace vyd::core::testing
