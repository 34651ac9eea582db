// The document in its headless host against the real control-file core vyd_core on a
// private bus: the core's controller (pavonel) and profile database (kestrin) are the real
// servers, and a socket peer plays the ensemble provider behind the device, which the
// document reaches with its transport-layer relay (code-85 telegrams both ways). A client
// of the test holds the core, so that it stays up while the test runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/LinkManager.h"
#include "core/testing/CoreClient.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "platform/component/testing/PrivateBus.h"
#include "profiles/profile/ProfileInterfaces.h"
#include "sti/pavonel/tests/SocketPeer.h"

namespace vyd::mainprogram::testing {
namespace {

using vyd::testing::PrivateBus;

constexpr uint32_t kWaitMs = 30000;
constexpr int kDrainId = 100;

// Keeps the test thread's windows served until the condition holds (at most 30 s).
bool PumpUntil(const std::function<bool()>& done) {
  platform::WaitOptions options;
  options.recheckMs = 20;
  platform::WaitPumping(done, kWaitMs, options);
  return done();
}

// The device behind the document as far as the transport layer goes: the document's
// code-85 telegrams go to the socket peer as its frames, and the peer's frames (from its
// own thread) come back to the document as the device's code-85 telegrams, handed over on
// the test thread through a window of the bridge.
class EnsembleBridge final : public IDeviceLink, public sti::ISTI_DataLink {
 public:
  EnsembleBridge(CMavrokDoc& doc, sti::testing::SocketPeer& peer) : doc_(doc), peer_(peer) {
    std::string error;
    EXPECT_TRUE(window_.Create("Ensemble bridge", &error)) << error;
    window_.OnCommand(kDrainId, [this](const platform::Message&) -> platform::LRESULT {
      Drain();
      return 0;
    });
  }
  ~EnsembleBridge() override { window_.Destroy(); }

  // ---- the device link of the document
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  int SendCommand(unsigned code, const void* data) override {
    if (code == SM_TRANSPORT_DATA && data) {
      const auto* piece = static_cast<const uint8_t*>(data);
      peer_.SendIt(std::string(reinterpret_cast<const char*>(piece + 2), piece[1]));
      ++toPeer;
    }
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }

  // ---- the peer's side (its own thread)
  platform::HRESULT ReceiveIt(const std::string& frame) override {
    {
      std::lock_guard<std::mutex> g(mutex_);
      frames_.push_back(frame);
    }
    return platform::PostMessage(window_.Handle(), platform::WM_COMMAND, kDrainId) ? platform::S_OK : platform::E_FAIL;
  }
  platform::HRESULT get_MaxPacketSize(int16_t* v) override { return *v = 128, platform::S_OK; }
  platform::HRESULT put_MaxPacketSize(int16_t) override { return platform::S_OK; }

  std::atomic<int> toPeer{0};
  std::atomic<int> toCore{0};

 private:
  void Drain() {
    std::deque<std::string> frames;
    {
      std::lock_guard<std::mutex> g(mutex_);
      frames.swap(frames_);
    }
    for (const std::string& f : frames) {
      // a telegram carries at most 255 characters
      for (size_t p = 0; p < f.size(); p += 255) {
        const size_t n = std::min<size_t>(255, f.size() - p);
        uint8_t telegram[kDeviceBufferSize] = {};
        telegram[0] = 1;
        telegram[1] = static_cast<uint8_t>(n);
        std::memcpy(telegram + 2, f.data() + p, n);
        doc_.RelayDeviceTransportData(telegram);
      }
      ++toCore;
    }
  }

  CMavrokDoc& doc_;
  sti::testing::SocketPeer& peer_;
  platform::Window window_;
  std::mutex mutex_;
  std::deque<std::string> frames_;
};

class WithRealCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.Running()) << bus.Failure();
    holder = std::make_unique<core::testing::CoreHolder>();
    ASSERT_TRUE(holder->Held()) << bus.Output();
    ASSERT_EQ(holder->Runtime().CreateInstance("com.vandrel.Kestrin", &kestrin), platform::S_OK) << bus.Output();
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    bridge = std::make_unique<EnsembleBridge>(Doc(), peer);
    Doc().m_context.deviceLink = bridge.get();
    ASSERT_TRUE(PumpUntil([] { return static_cast<bool>(platform::FindWindow(kCommandHandlerTitle)); }))
        << bus.Output();
    Doc().m_nEpId = core::kDefaultEpId;
    Doc().m_nSppId = core::kDefaultSpId;
    ASSERT_TRUE(Doc().StartCommandHandler(5));
    EXPECT_EQ(dialogs.splash, (std::vector<std::string>{"10 loading Vydora", "36 Connected with Command Handler",
                                                        "38 Connected with Transport Layer", "40 Vydora initialized"}));
    ASSERT_TRUE(Doc().m_cmdLink.IsPeerOpen());
    ASSERT_TRUE(Doc().m_tlLink.IsPeerOpen());
    peer.Start(bridge.get());
  }
  void TearDown() override {
    peer.Stop();
    if (host) Doc().m_context.deviceLink = &host->device;
    bridge.reset();
    host.reset();
    kestrin.reset();
    holder.reset();
  }
  ChannelDoc& Doc() { return *host->doc; }
  // Connects through the document's own CONNECT and its wait for the answer.
  void ConnectLink() {
    ASSERT_TRUE(Doc().SendConnect(true)) << bus.Output();
    EXPECT_TRUE(Doc().IsCommandHandlerConnected());
    EXPECT_EQ(peer.State(), sti::ESTABLISHED);
    EXPECT_GT(bridge->toPeer.load(), 0);
    EXPECT_GT(bridge->toCore.load(), 0);
  }
  // Answers the first message the ensemble provider receives after `before` that starts
  // with `request`, from a thread of its own while the document waits.
  std::thread AnswerWhenAsked(size_t before, const std::string& request, std::vector<std::string> answer) {
    return std::thread([this, before, request, answer] {
      const bool asked = peer.WaitFor(
          [&] {
            const auto got = peer.Received();
            for (size_t i = before; i < got.size(); ++i)
              if (got[i].rfind(request, 0) == 0) return true;
            return false;
          },
          static_cast<int>(kWaitMs));
      if (!asked) return;
      for (const auto& m : answer) peer.Send(m);
    });
  }

  PrivateBus bus;
  std::unique_ptr<core::testing::CoreHolder> holder;
  std::shared_ptr<profiles::IKestrin> kestrin;
  sti::testing::SocketPeer peer{core::kDefaultEpId, core::kDefaultSpId};
  FakeDialogs dialogs;
  std::unique_ptr<ChannelHost> host;
  std::unique_ptr<EnsembleBridge> bridge;
};

TEST_F(WithRealCore, ConnectReachesOkRequestsAreAnsweredAndDisconnectTakesTheLinkDown) {
  ASSERT_EQ(kestrin->InsertProfile("P1", "RESOURC DEF 2;\nCHANCAP DEF MSC 600;\nIDALLOC DEF DS 1 A;\nRESOURC END;"),
            platform::S_OK);
  ASSERT_EQ(kestrin->InsertProfile("P2", "RESOURC DEF 5;\nCHANCAP DEF MSC 120;\nIDALLOC DEF SUB 0 3;\n"
                                         "IDALLOC DEF PS C000 C00F;\nIDLIMIT DEF SUB 2;\nIDLIMIT DEF SCS 3;\nRESOURC END;"),
            platform::S_OK);
  ConnectLink();

  // the profile names come from the core's profile database
  Doc().m_profileNames = {"stale"};
  Doc().RequestSpProfileNames();
  EXPECT_TRUE(PumpUntil([&] {
    return std::find(Doc().m_profileNames.begin(), Doc().m_profileNames.end(), "P1") != Doc().m_profileNames.end();
  })) << bus.Output();

  // a raw message reaches the ensemble provider as it is
  size_t before = peer.Received().size();
  Doc().SendStiMessage("FIGINFO INF;");
  EXPECT_TRUE(PumpUntil([&] { return peer.Received().size() > before; }));
  ASSERT_GT(peer.Received().size(), before);
  EXPECT_EQ(peer.Received()[before], "FIGINFO INF;");

  // the frame counter: the document waits for the answer the provider gives
  before = peer.Received().size();
  std::thread answer = AnswerWhenAsked(before, "COUNTER INF;", {"COUNTER DEF 01:100 10:20:30:400 02:005;"});
  Doc().m_nRefFrameCount = 0;
  const bool counted = Doc().RequestCounter(true);
  answer.join();
  EXPECT_TRUE(counted) << bus.Output() << "\n" << dialogs.traces[kTraceCommandHandler];
  EXPECT_EQ(Doc().m_nRefFrameCount.load(), 2u * 250u + 5u);

  // the core's configuration check, against the profile database, as the document waits
  // for it
  struct CheckRow {
    const char* name;
    std::string profile;
    bool fits;
  };
  const CheckRow checks[] = {{"a configuration that fits", "P2", true}, {"an unknown profile", "NOSUCH", false}};
  for (const CheckRow& row : checks) {
    SCOPED_TRACE(row.name);
    CConfiguration c;
    c.SetName("Cfg1");
    c.SetProfileName(row.profile);
    c.GetMCIData().GetTextRef() =
        "CONFDEF DEF Cfg1 1 0 1 1 0;\nSUBCHAN DEF 1 L 0 2 96;\nCMPNENT DEF 5 A 100 1 0 N;\n"
        "SERVICE DEF C001 0 0 1 N 5;\nCONFDEF END;";
    EXPECT_EQ(Doc().SendCheckMci(c), row.fits) << bus.Output();
  }

  // the link goes down on request
  EXPECT_TRUE(Doc().SendDisconnect(true)) << bus.Output();
  EXPECT_FALSE(Doc().IsCommandHandlerConnected());
}

}  // namespace
}  // namespace vyd::mainprogram::testing
