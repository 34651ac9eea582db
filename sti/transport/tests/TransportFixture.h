#pragma once
// Helpers for the transport tests: frames as a peer writes them, a socket whose log hook
// is recorded, and two sockets joined by channels that lose, duplicate and delay frames,
// run in simulated time (one call of Tick is one 25 ms period of the controller).
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "sti/transport/ZntFrame.h"
#include "sti/transport/ZntSocket.h"

namespace vyd::sti::testing {

struct LogEntry {
  std::string text;
  int16_t code;
};

// A socket with its log hook recorded (frames and texts handed out without a failure
// have code 0 and are left out).
struct RecordedSocket {
  ZNT_Socket sock;
  std::vector<LogEntry> log;
  RecordedSocket() {
    sock.log = [this](std::string_view text, int16_t code) {
      if (code != 0) log.push_back({std::string(text), code});
    };
  }
  bool Logged(int16_t code) const {
    for (const auto& e : log)
      if (e.code == code) return true;
    return false;
  }
  std::string LastText() const { return log.empty() ? std::string() : log.back().text; }
};

inline ZNT_PDU Pdu(uint16_t local, uint16_t foreign, int pkt, int ack, int repeat, char ackChar, const char* flag,
                   const std::string& data = {}) {
  ZNT_PDU p;
  p.localPort = local;
  p.foreignPort = foreign;
  p.pktnum = static_cast<int16_t>(pkt);
  p.acknum = static_cast<int16_t>(ack);
  p.repeat = static_cast<int16_t>(repeat);
  p.ackChar = static_cast<unsigned char>(ackChar);
  std::memcpy(p.flag, flag, 3);
  p.dataLength = static_cast<int16_t>(data.size());
  std::memcpy(p.data, data.data(), data.size());
  return p;
}

inline std::string Packed(const ZNT_PDU& p) {
  std::string f;
  ZNT_pack_msg(p, &f);
  return f;
}

// The fields of a frame as the tests look at them.
struct FrameView {
  int pktnum = -1;
  int acknum = -1;
  int repeat = -1;
  char ackChar = 0;
  std::string flag;
  std::string data;
};
inline FrameView View(const std::string& frame) {
  FrameView v;
  if (frame.size() < 32) return v;
  v.pktnum = std::stoi(frame.substr(11, 3));
  v.acknum = std::stoi(frame.substr(15, 3));
  v.repeat = frame[19] - '0';
  v.ackChar = frame[21];
  v.flag = frame.substr(23, 3);
  v.data = frame.substr(27, frame.size() - 32);
  return v;
}

// What a channel does with one frame.
enum class Fate { Deliver, Drop, Duplicate };

// Two sockets joined back to back. Each tick, in the order of the controller's threads:
// each side hands its application's next message to the transport (when ESTABLISHED),
// takes its next frame, which the channel delivers to the other side's inbox (dropped or
// doubled as its fate function says); each side then feeds one waiting frame text to its
// transport, counts one acknowledgement time-out tick and reads its received messages.
class SimulatedLink {
 public:
  struct Side {
    RecordedSocket rs;
    std::deque<std::string> outbox;       // messages the application still has to send
    std::deque<std::string> inbox;        // frame texts arrived, not yet fed in
    std::vector<std::string> sent;        // every frame this side transmitted
    std::vector<std::string> received;    // messages read from the receive FIFO
    std::function<Fate(const std::string& frame, size_t index)> fate;  // for frames it sends
    int reconnects = 0;
    int timeouts = 0;
    int16_t pduSize = 128;
    ZNT_Socket& sock() { return rs.sock; }
  };

  SimulatedLink(char mode, int16_t repeat, int16_t timeOutCount) {
    a.sock().clock = &clock;
    b.sock().clock = &clock;
    ZNT_init_socket(&a.sock(), 0x0300, 0x0100, mode, repeat, timeOutCount);
    ZNT_init_socket(&b.sock(), 0x0100, 0x0300, mode, repeat, timeOutCount);
  }

  void Tick() {
    clock.Advance(25);
    Transmit(a, b);
    Transmit(b, a);
    Absorb(a);
    Absorb(b);
  }

  // Runs until the condition holds, at most maxTicks; true when it held.
  bool RunUntil(const std::function<bool()>& done, int maxTicks = 2000) {
    for (int i = 0; i < maxTicks; ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }
  void Run(int ticks) {
    for (int i = 0; i < ticks; ++i) Tick();
  }
  bool BothIn(TSocketState s) { return ZNT_get_state(&a.sock()) == s && ZNT_get_state(&b.sock()) == s; }

  platform::ManualClock clock{0, 1'700'000'000'000};
  Side a, b;

 private:
  void Transmit(Side& from, Side& to) {
    if (!from.outbox.empty() && ZNT_get_state(&from.sock()) == ESTABLISHED) {
      const std::string& m = from.outbox.front();
      if (ZNT_send_data(&from.sock(), m.data(), static_cast<int>(m.size())) == 0) from.outbox.pop_front();
    }
    std::string frame;
    if (ZNT_next_frame(&from.sock(), &frame, from.pduSize) <= 0) return;
    const size_t index = from.sent.size();
    from.sent.push_back(frame);
    const Fate fate = from.fate ? from.fate(frame, index) : Fate::Deliver;
    if (fate == Fate::Drop) return;
    to.inbox.push_back(frame);
    if (fate == Fate::Duplicate) to.inbox.push_back(frame);
  }
  void Absorb(Side& s) {
    if (!s.inbox.empty()) {
      const std::string text = std::move(s.inbox.front());
      s.inbox.pop_front();
      if (ZNT_receive_bytes(&s.sock(), text.data(), static_cast<int>(text.size())) == kZntReconnected) ++s.reconnects;
    }
    if (ZNT_check_ack_timeout(&s.sock()) == kZntAckTimeout) ++s.timeouts;
    ZNT_AppRecord r;
    while (ZNT_read_msg(&s.sock(), &r) > 0) s.received.emplace_back(r.text, static_cast<size_t>(r.textLength));
  }
};

}  // namespace vyd::sti::testing
