#pragma once
// A controller with a recorder on all its event interfaces and a socket peer on the far
// side of its data link.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sti/pavonel/Pavonel.h"
#include "sti/pavonel/tests/PavonelRecorder.h"
#include "sti/pavonel/tests/SocketPeer.h"

namespace vyd::sti::testing {

inline constexpr int16_t kLocal = 0x0300;   // the service provider
inline constexpr int16_t kForeign = 0x0100; // the ensemble provider

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctl = CPavonel::Create();
    ASSERT_EQ(ctl->FinalConstruct(), platform::S_OK);
    rec = PavonelRecorder::Attach(*ctl);
  }
  void TearDown() override {
    if (peer) peer->Stop();
    if (ctl) ctl->FinalRelease();
  }
  // A peer on the far side, started.
  void MakePeer(int16_t timeOutCount = 80) {
    peer = std::make_shared<SocketPeer>(kForeign, kLocal, timeOutCount);
    ctl->ConnectionPoint<_ISTI_DataLinkEvents>().Advise(peer);
    peer->Start(ctl.get());
  }
  // Init and Open in mode B, the peer waiting in CLOSED; true once both are ESTABLISHED.
  bool Connect(int16_t timeOutCount = 80, int16_t pduSize = 128) {
    if (!peer) MakePeer();
    if (ctl->Init(kLocal, kForeign, 'B', 0, timeOutCount, pduSize) != platform::S_OK) return false;
    ctl->Open();
    return peer->WaitFor([&] { return ctl->State() == ESTABLISHED && peer->State() == ESTABLISHED; });
  }
  // Waits until the peer has read n messages.
  bool PeerReceives(size_t n) {
    return peer->WaitFor([&] { return peer->Received().size() >= n; });
  }

  std::shared_ptr<CPavonel> ctl;
  std::shared_ptr<PavonelRecorder> rec;
  std::shared_ptr<SocketPeer> peer;
};

}  // namespace vyd::sti::testing
