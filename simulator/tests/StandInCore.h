#pragma once
// The control-file core's end of the ensemble-provider channel, as the simulator's tests
// need it: the window "VYD Command Handler" on the calling thread, its mailslot, and (when
// opened) a transport connection of its own that talks to the simulator's.
//
//   4444 (sent by the simulator)  opens the simulator's mailslot for writing and creates
//                                 "\\.\MAILSLOT\VYDTLHEP"
//   4445                          reads what waits in its mailslot and cuts it into records
//   4446                          hands every record to its transport
//
// Write and WriteRecords put text into the simulator's mailslot and post 4447 and 4448 to
// "RO Rovedoriz", as the core does after writing. Step (run it from a timer of the test's
// thread) sends the transport's next frame and ticks its acknowledgement time-out.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/mailslot/Mailslot.h"
#include "platform/winmsg/Window.h"
#include "sti/transport/ZntSocket.h"

namespace vyd::simulator::testing {

class StandInCore {
 public:
  StandInCore();
  ~StandInCore();
  StandInCore(const StandInCore&) = delete;
  StandInCore& operator=(const StandInCore&) = delete;

  bool Create();
  void Destroy();
  // The window alone goes (the mailslots stay), as while the core's window is being made
  // again; Create brings it back.
  void DestroyWindow();

  // Every WM_COMMAND id the window got, in order.
  const std::vector<unsigned>& Commands() const { return commands_; }
  bool Connected() const { return writer_ != nullptr && own_ != nullptr; }
  // The mailslot messages read so far (4445), whole, and the records cut from them.
  const std::vector<std::string>& Messages() const { return messages_; }
  const std::vector<std::string>& Records() const { return records_; }
  // Messages written to its mailslot and not read yet.
  size_t Waiting() { return own_ ? own_->Waiting() : 0; }

  // Writes into the simulator's mailslot; false when it is not open or took nothing.
  bool Write(const std::string& bytes);
  // Writes the records (each followed by an empty line, the message ended by a zero) and
  // posts 4447 and 4448 to "RO Rovedoriz".
  bool WriteRecords(const std::vector<std::string>& records);

  // The transport: ports are the simulator's swapped (local 257, foreign 256).
  void OpenTransport(char mode = 'B', uint16_t localPort = 257, uint16_t foreignPort = 256);
  void Step();
  // The transport's next frame, not written ("" when there is none).
  std::string NextFrame();
  sti::TSocketState State();
  // Queues an STI-C message for the simulator.
  bool Send(const std::string& message);
  // The messages received from the simulator so far (each with its ';'), taken out.
  std::vector<std::string> TakeReceived();

 private:
  void ReadMailslot();
  void Process();

  platform::Window window_;
  std::unique_ptr<platform::MailslotWriter> writer_;
  std::unique_ptr<platform::Mailslot> own_;
  std::vector<unsigned> commands_;
  std::vector<std::string> messages_;
  std::vector<std::string> records_;
  std::deque<std::string> queue_;
  bool transport_ = false;
  sti::ZNT_Socket socket_;
};

}  // namespace vyd::simulator::testing
