// A bad line: telegrams and acknowledgements lost, CRC errors, acknowledgements with a
// wrong CRC, frames in pieces, noise between frames, and the device's own telegrams in
// between. The protocol has no sequence numbers, so a lost acknowledgement makes the
// device take a telegram twice: what must hold is that every telegram reaches the device
// at least once and in order, unless the application was told of three failed attempts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "devicelink/tests/LinkBench.h"

namespace vyd::devicelink::testing {
namespace {

using korva::Received;

struct FaultMix {
  const char* name;
  uint32_t seed;
  int refuse, loseAck, lose, corruptAck;  // percent of the device's answers
  size_t splitSize;
};

TEST(LineFaults, TelegramsArriveInOrderAndAreLostOnlyAfterThreeReportedAttempts) {
  const FaultMix mixes[] = {
      {"a few of everything", 1, 10, 10, 10, 10, 0},
      {"mostly lost acknowledgements, frames in pieces", 2, 0, 40, 0, 10, 3},
      {"mostly lost telegrams", 3, 5, 5, 45, 5, 0},
      {"a very bad line", 4, 20, 20, 20, 20, 2},
  };
  constexpr int kTelegrams = 40;
  for (const FaultMix& mix : mixes) {
    SCOPED_TRACE(mix.name);
    LinkBench bench;
    ASSERT_TRUE(bench.Open());
    std::mt19937 gen(mix.seed);
    std::vector<PlannedAnswer> plan;
    for (int i = 0; i < 3 * kTelegrams; ++i) {
      const int roll = static_cast<int>(gen() % 100);
      int edge = mix.refuse;
      if (roll < edge) { plan.push_back(PlannedAnswer::Refuse()); continue; }
      edge += mix.loseAck;
      if (roll < edge) { plan.push_back(PlannedAnswer::LoseAck()); continue; }
      edge += mix.lose;
      if (roll < edge) { plan.push_back(PlannedAnswer::Lose()); continue; }
      edge += mix.corruptAck;
      plan.push_back(roll < edge ? PlannedAnswer::CorruptAck() : PlannedAnswer::Ack());
    }
    bench.device.PlanAnswers(plan);
    bench.device.SplitFrames(mix.splitSize, 1);

    // The host's telegrams, and now and then noise and a telegram of the device's own.
    std::vector<uint8_t> sent;
    std::vector<std::string> deviceTelegrams;
    for (int i = 0; i < kTelegrams; ++i) {
      const uint8_t name = static_cast<uint8_t>(0x20 + i);
      sent.push_back(name);
      ASSERT_TRUE(bench.link->QueueTelegram(Bytes{7, 0, 3, 0, 7, TGT_COMMAND, name}, 0));
      if (gen() % 4 == 0) bench.device.SendNoise({0x00, 0x55, static_cast<uint8_t>(gen() % 0xFE), 0xFD});
      // A frame in pieces is on the line for milliseconds, and the test's clock jumps
      // 1501 ms when a wait runs out; a telegram of the device caught in the middle of
      // a jump would be dropped as one that stopped arriving. So the device's own
      // telegrams come between the host's only where frames go out whole.
      if (mix.splitSize == 0 && gen() % 5 == 0) {
        const Bytes own = {3, 0, 7, 0, 8, TGT_TEXT_REPLY, static_cast<uint8_t>(i), 0};
        bench.device.Send(own);
        deviceTelegrams.push_back("telegram " + korva::HexBytes(own));
      }
    }
    bench.Drive();
    ASSERT_TRUE(bench.device.WaitForOutputDone());
    // the device's telegrams behind the last acknowledgement have been read once a last
    // telegram of its own has come
    const Bytes last = {3, 0, 7, 0, 8, TGT_TEXT_REPLY, 0xEE, 0};
    bench.device.Send(last);
    deviceTelegrams.push_back("telegram " + korva::HexBytes(last));

    // What the application got: the device's telegrams, once each and in order, and the
    // failed attempts of each of the host's telegrams, numbered 1, 2, 3.
    std::vector<std::string> got;
    std::map<uint8_t, std::vector<int>> attempts;
    for (bool done = false; !done;) {
      ASSERT_TRUE(bench.WaitForQueued(1));
      TelegramRecord r;
      while (bench.link->PopReceived(r)) {
        const uint8_t* t = r.Telegram;
        if (t[5] == TGT_COMMAND && t[6] == SM_TG_NOT_ACKNOWLEDGED) {
          attempts[t[9]].push_back(t[7]);
        } else if (t[5] == TGT_TEXT_REPLY) {
          got.push_back(Describe(r));
          done = t[6] == 0xEE;
        }
      }
    }
    EXPECT_EQ(got, deviceTelegrams);
    for (const auto& [name, list] : attempts) {
      for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], static_cast<int>(i) + 1) << "telegram " << int(name);
    }

    // What the device took (acknowledged, or acknowledged and the acknowledgement lost):
    // in order, each of the host's telegrams at least once unless reported three times.
    std::vector<uint8_t> taken;
    for (const Received& r : bench.device.History()) {
      const bool took = r.action == Received::Action::Acknowledged || r.action == Received::Action::AckLost;
      if (took && (taken.empty() || taken.back() != r.telegram[6])) taken.push_back(r.telegram[6]);
    }
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_LT(taken[i - 1], taken[i]) << "out of order";
    size_t at = 0;
    for (uint8_t name : sent) {
      const bool reached = at < taken.size() && taken[at] == name;
      if (reached) {
        ++at;
      } else {
        EXPECT_EQ(attempts[name].size(), 3u) << "telegram " << int(name) << " lost without three reports";
      }
    }
    EXPECT_EQ(at, taken.size()) << "the device took a telegram that was never sent";
    // and the line really was bad
    size_t faults = 0;
    for (const auto& [name, list] : attempts) faults += list.size();
    EXPECT_GT(faults, 0u);
  }
}

// The emulator's fault rate (as the station's end-to-end flow uses it): about one in ten
// telegrams lost or corrupted on the line, never three in a row, so every telegram reaches
// the device through the link's re-sends, once and in order, and none is given up.
TEST(LineFaults, AFaultRateOfTenPercentCostsRetriesButNoTelegram) {
  LinkBench bench;
  ASSERT_TRUE(bench.Open());
  bench.device.SetFaultRate(10, 7);
  constexpr int kTelegrams = 150;
  for (int i = 0; i < kTelegrams; ++i)
    ASSERT_TRUE(bench.link->QueueTelegram(Bytes{7, 0, 3, 0, 7, TGT_COMMAND, static_cast<uint8_t>(i)}, 0));
  bench.Drive();
  ASSERT_TRUE(bench.device.WaitForOutputDone());

  // the application hears of the failed attempts (at most two for one telegram), never of
  // a telegram given up
  std::map<int, int> failedAttempts;
  TelegramRecord r;
  while (bench.link->PopReceived(r))
    if (r.Telegram[5] == TGT_COMMAND && r.Telegram[6] == SM_TG_NOT_ACKNOWLEDGED) ++failedAttempts[r.Telegram[9]];
  for (const auto& [name, count] : failedAttempts) EXPECT_LE(count, 2) << "telegram " << name;
  EXPECT_FALSE(failedAttempts.empty());
  std::vector<int> taken;
  size_t injected = 0, lost = 0, corrupted = 0, run = 0, longestRun = 0;
  for (const Received& got : bench.device.History()) {
    if (got.injected) {
      ++injected;
      ++(got.action == Received::Action::Lost ? lost : corrupted);
      EXPECT_TRUE(got.action == Received::Action::Lost ||
                  (got.action == Received::Action::CrcError && !got.crcOk && got.code == TG_ACK_CRC_ERROR));
      longestRun = std::max(longestRun, ++run);
      continue;
    }
    run = 0;
    EXPECT_EQ(got.action, Received::Action::Acknowledged);
    taken.push_back(got.telegram[6]);
  }
  std::vector<int> expected(kTelegrams);
  for (int i = 0; i < kTelegrams; ++i) expected[static_cast<size_t>(i)] = i;
  EXPECT_EQ(taken, expected) << "each telegram once, in order";
  EXPECT_LE(longestRun, 2u);
  const size_t frames = bench.device.History().size();
  EXPECT_GT(injected * 100, frames * 4) << injected << " of " << frames;
  EXPECT_LT(injected * 100, frames * 16) << injected << " of " << frames;
  EXPECT_GT(lost, 0u);
  EXPECT_GT(corrupted, 0u);
  for (const Received& got : bench.device.History()) EXPECT_GT(got.atUs, 1600000000LL * 1000000) << "a wall-clock time";
}

}  // namespace
}  // namespace vyd::devicelink::testing
