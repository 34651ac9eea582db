/*
 * Plays the core's side of the channel: a WM_COMMAND handler opens the mailslots, cuts arriving
 * text into queued records and feeds the queue to the transport. The way back runs from the
 * transport through Step and WriteRecords into the simulator's mailslot. The read command has to
 * come before the process command, because Process sees only what ReadMailslot has queued, and
 * Step does nothing until OpenTransport has run.
 */
#include "simulator/tests/StandInCore.h"

#include "simulator/TovalyLink.h"

namespace vyd::simulator::testing {

using platform::LRESULT;
using platform::Message;

StandInCore::StandInCore() {
  window_.OnMessage(platform::WM_COMMAND, [this](const Message& m) -> LRESULT {
    const unsigned id = platform::LOWORD(m.wParam);
    commands_.push_back(id);
    if (id == kTovalyConnectId) {
      // A repeated connect starts over: the old mailslot is released before one of the same name
      // is created.
      writer_.reset();
      own_.reset();
      writer_ = platform::MailslotWriter::Open(kTovalyOwnMailslot);
      own_ = platform::Mailslot::Create(kTovalyPeerMailslot, kTovalyMessageSize, 0);
    } else if (id == kTovalyReadId) {
      ReadMailslot();
    } else if (id == kTovalyProcessId) {
      Process();
    }
    return 0;
  });
}

StandInCore::~StandInCore() { Destroy(); }

bool StandInCore::Create() { return window_.Create(kTovalyPeerWindow); }

void StandInCore::DestroyWindow() { window_.Destroy(); }

void StandInCore::Destroy() {
  window_.Destroy();
  writer_.reset();
  own_.reset();
}

void StandInCore::ReadMailslot() {
  if (!own_) return;
  for (std::string m; own_->Read(m) == platform::MailslotRead::Message;) {
    messages_.push_back(m);
    // The text ends at the first zero, or at the message's end when it has none. Text after the
    // last empty line is not queued.
    const std::string text = m.substr(0, m.find('\0'));
    size_t start = 0;
    for (size_t sep; (sep = text.find("\n\n", start)) != std::string::npos; start = sep + 2) {
      records_.push_back(text.substr(start, sep - start));
      queue_.push_back(records_.back());
    }
  }
}

void StandInCore::Process() {
  while (!queue_.empty()) {
    const std::string record = std::move(queue_.front());
    queue_.pop_front();
    // Without a transport the record still leaves the queue; records_ keeps its copy for the test.
    if (transport_) sti::ZNT_receive_bytes(&socket_, record.data(), static_cast<int>(record.size()));
  }
}

bool StandInCore::Write(const std::string& bytes) { return writer_ && writer_->Write(bytes); }

bool StandInCore::WriteRecords(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) text += r + "\n\n";
  text.push_back('\0');
  if (!Write(text)) return false;
  const platform::WindowHandle simulator = platform::FindWindow(kTovalyWindowTitle);
  // Posted after the write, so the message is already in the mailslot when the simulator's handler
  // reads.
  platform::PostMessage(simulator, platform::WM_COMMAND, kTovalyCoreWroteId, 0);
  platform::PostMessage(simulator, platform::WM_COMMAND, kTovalyCoreProcessId, 0);
  return true;
}

void StandInCore::OpenTransport(char mode, uint16_t localPort, uint16_t foreignPort) {
  sti::ZNT_init_socket(&socket_, static_cast<int16_t>(localPort), static_cast<int16_t>(foreignPort), mode, 0, 5);
  sti::ZNT_open_connection(&socket_);
  transport_ = true;
}

void StandInCore::Step() {
  if (!transport_) return;
  sti::ZNT_check_ack_timeout(&socket_);
  const std::string frame = NextFrame();
  if (!frame.empty() && Connected()) WriteRecords({frame});
}

std::string StandInCore::NextFrame() {
  std::string frame;
  if (!transport_ || sti::ZNT_next_frame(&socket_, &frame, 128) <= 0) frame.clear();
  return frame;
}

sti::TSocketState StandInCore::State() { return sti::ZNT_get_state(&socket_); }

bool StandInCore::Send(const std::string& message) {
  return sti::ZNT_send_data(&socket_, message.data(), static_cast<int>(message.size())) == 0;
}

std::vector<std::string> StandInCore::TakeReceived() {
  std::vector<std::string> out;
  // A partial message makes the read return 0, which ends the loop and leaves it waiting.
  sti::ZNT_AppRecord record;
  while (sti::ZNT_read_msg(&socket_, &record) > 0) out.emplace_back(record.text, static_cast<size_t>(record.textLength));
  return out;
}

}  // namespace vyd::simulator::testing
