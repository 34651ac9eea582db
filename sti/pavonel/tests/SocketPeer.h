#pragma once
// The far side of the controller's data link in a test: a transport socket of its own,
// driven by a thread of its own every 5 ms, that takes the frames of the controller's
// SendIt events, hands its own frames to ISTI_DataLink::ReceiveIt and keeps what it
// reads. Frames can be dropped either way. Waits are on a condition with a bound.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "sti/pavonel/Pavonel.h"

namespace vyd::sti::testing {

class SocketPeer final : public _ISTI_DataLinkEvents {
 public:
  SocketPeer(uint16_t local, uint16_t foreign, int16_t timeOutCount = 80, char mode = 'B')
      : local_(local), foreign_(foreign), timeOutCount_(timeOutCount), mode_(mode) {
    Reinit();
  }
  ~SocketPeer() override { Stop(); }

  // Starts the thread that works the socket and hands frames to the controller.
  void Start(ISTI_DataLink* controller) {
    controller_ = controller;
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    stop_.Set();
    if (thread_.joinable()) thread_.join();
  }

  void Reinit() {
    std::lock_guard<std::mutex> g(mutex_);
    ZNT_init_socket(&sock_, static_cast<int16_t>(local_), static_cast<int16_t>(foreign_), mode_, 0, timeOutCount_);
  }
  void Open() {
    std::lock_guard<std::mutex> g(mutex_);
    ZNT_open_connection(&sock_);
  }
  void Close() {
    std::lock_guard<std::mutex> g(mutex_);
    ZNT_close_connection(&sock_);
  }
  // A message to the controller, handed to the transport once the link is ESTABLISHED.
  void Send(const std::string& message) {
    std::lock_guard<std::mutex> g(mutex_);
    outbox_.push_back(message);
  }
  TSocketState State() {
    std::lock_guard<std::mutex> g(mutex_);
    return ZNT_get_state(&sock_);
  }
  // Everything handed to Send is in the controller's hands: nothing waits to be sent and
  // the controller has acknowledged every PDU.
  bool AllAcknowledged() {
    std::lock_guard<std::mutex> g(mutex_);
    return outbox_.empty() && RingUsed(sock_.sendWrite, sock_.sendRead, kZntSendFifoSize) == 0 &&
           sock_.winWrite == sock_.winAck;
  }
  std::vector<std::string> Received() {
    std::lock_guard<std::mutex> g(mutex_);
    return received_;
  }
  std::vector<std::string> FramesIn() {
    std::lock_guard<std::mutex> g(mutex_);
    return framesIn_;
  }

  // Waits until the condition holds (checked after every tick), at most timeoutMs.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ticked_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      lock.unlock();
      const bool d = done();
      lock.lock();
      return d;
    });
  }

  // Frames dropped on the way to the controller, and on the way from it.
  std::function<bool(const std::string& frame)> dropOut;
  std::function<bool(const std::string& frame)> dropIn;

  // _ISTI_DataLinkEvents: a frame from the controller.
  void SendIt(const std::string& PMessage) override {
    std::lock_guard<std::mutex> g(mutex_);
    framesIn_.push_back(PMessage);
    if (!dropIn || !dropIn(PMessage)) inbox_.push_back(PMessage);
  }

 private:
  void Run() {
    while (!stop_.Wait(5)) {
      std::vector<std::string> out;
      {
        std::lock_guard<std::mutex> g(mutex_);
        while (!inbox_.empty()) {
          const std::string f = std::move(inbox_.front());
          inbox_.pop_front();
          ZNT_receive_bytes(&sock_, f.data(), static_cast<int>(f.size()));
        }
        ZNT_check_ack_timeout(&sock_);
        if (!outbox_.empty() && ZNT_get_state(&sock_) == ESTABLISHED &&
            ZNT_send_data(&sock_, outbox_.front().data(), static_cast<int>(outbox_.front().size())) == 0)
          outbox_.pop_front();
        std::string frame;
        while (ZNT_next_frame(&sock_, &frame, 128) > 0)
          if (!dropOut || !dropOut(frame)) out.push_back(frame);
        ZNT_AppRecord r;
        while (ZNT_read_msg(&sock_, &r) > 0) received_.emplace_back(r.text, static_cast<size_t>(r.textLength));
      }
      for (const auto& f : out) controller_->ReceiveIt(f);
      ticked_.notify_all();
    }
  }

  const uint16_t local_, foreign_;
  const int16_t timeOutCount_;
  const char mode_;
  ISTI_DataLink* controller_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ticked_;
  ZNT_Socket sock_;
  std::deque<std::string> inbox_;
  std::deque<std::string> outbox_;
  std::vector<std::string> received_;
  std::vector<std::string> framesIn_;
  platform::Event stop_{platform::Event::Kind::Manual};
  std::thread thread_;
};

}  // namespace vyd::sti::testing
