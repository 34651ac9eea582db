#include "tools/korva-emulator/DownloadLoaders.h"

#include <algorithm>
#include <chrono>

namespace vyd::korva {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint8_t kHost = 3;
constexpr uint8_t kDevice = 7;
constexpr uint8_t kS0Unit = 9;
constexpr uint8_t kBoards = 5;
constexpr uint8_t kCommand = 0x6C;
constexpr uint8_t kText = 0x70;
constexpr uint8_t kBoardCommand = 0xA4;
constexpr uint8_t kS0Command = 0xC4;
constexpr uint8_t kDownloadResponse = 0x81;
constexpr uint8_t kBlock = 0x24;
constexpr uint8_t kProgram = 0x2C;
constexpr uint8_t kRestart = 0x28;
// While the boot loader runs, no telegram is acknowledged.
constexpr int kNoAcks = 1 << 30;

uint32_t Le32(const Bytes& t, size_t at) {
  return static_cast<uint32_t>(t[at]) | (static_cast<uint32_t>(t[at + 1]) << 8) |
         (static_cast<uint32_t>(t[at + 2]) << 16) | (static_cast<uint32_t>(t[at + 3]) << 24);
}

Bytes Response(uint8_t status, uint8_t detail) {
  return {kHost, 0, kS0Unit, 0, 8, kDownloadResponse, status, detail};
}

std::string TextOf(const Bytes& t) {
  std::string s;
  for (size_t p = 6; p < t.size() && t[p] != 0; ++p) s += static_cast<char>(t[p]);
  return s;
}

}  // namespace

DownloadLoaders::DownloadLoaders(DownloadDevice& device) : device_(device) {
  timer_ = std::thread([this] { RunTimer(); });
  device_.Line().SetResponder([this](const Bytes& t) { return Answer(t); });
}

DownloadLoaders::~DownloadLoaders() {
  DownloadDevice* d = &device_;
  device_.Line().SetResponder([d](const Bytes& t) { return d->Answer(t); });
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  timer_.join();
  if (inBoot_) device_.Line().DropAcks(0);
}

void DownloadLoaders::SetBoot(BootSettings settings) {
  std::lock_guard<std::mutex> g(lock_);
  boot_ = std::move(settings);
}

void DownloadLoaders::SetS0(S0Settings settings) {
  std::lock_guard<std::mutex> g(lock_);
  s0_ = std::move(settings);
}

void DownloadLoaders::SetAudio(AudioSettings settings) {
  std::lock_guard<std::mutex> g(lock_);
  audio_ = std::move(settings);
}

void DownloadLoaders::Later(uint32_t ms, Bytes raw) {
  {
    std::lock_guard<std::mutex> g(lock_);
    due_.push_back(Due{SteadyClock::now() + std::chrono::milliseconds(ms), std::move(raw)});
  }
  changed_.notify_all();
}

void DownloadLoaders::RunTimer() {
  std::unique_lock<std::mutex> g(lock_);
  while (!stopping_) {
    if (due_.empty()) {
      changed_.wait(g);
      continue;
    }
    auto first = std::min_element(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    if (first->at > SteadyClock::now()) {
      changed_.wait_until(g, first->at);
      continue;
    }
    Bytes raw = std::move(first->raw);
    due_.erase(first);
    if (!inBoot_) continue;  // restarted meanwhile
    if (!raw.empty()) {
      signSent_ = raw[0];
      inputAtSign_ = device_.Line().Input().size();
    }
    g.unlock();
    device_.Line().SendNoise(raw);
    g.lock();
    changed_.notify_all();
  }
}

std::vector<Bytes> DownloadLoaders::Answer(const Bytes& t) {
  if (t.size() < 6) return device_.Answer(t);
  bool boot = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    boot = inBoot_;
  }
  if (boot) return AnswerBoot(t);
  if (t[0] == kS0Unit) return AnswerS0(t);
  if (t[0] == kBoards && t[5] == kBoardCommand) return AnswerAudio(t);
  if (t[0] == kDevice && t[1] == 0) {
    if (t[5] == kText && TextOf(t) == "reset") {
      uint8_t sign = 0;
      uint32_t delay = 0;
      {
        std::lock_guard<std::mutex> g(lock_);
        inBoot_ = true;
        ++resets_;
        bootSends_ = 0;
        signSent_ = 0;
        sign = boot_.sign;
        delay = boot_.signDelayMs;
      }
      device_.Line().DropAcks(kNoAcks);
      if (sign != 0) Later(delay, Bytes{sign});
      changed_.notify_all();
      return {};
    }
    if (t[5] == kBoardCommand && t.size() == 8 && t[6] == 255 && t[7] == 1) {
      std::optional<std::vector<DownloadBoardModel>> boards;
      {
        std::lock_guard<std::mutex> g(lock_);
        ++boots_;
        boards = audio_.boardsAfterBoot;
      }
      if (boards) device_.UpdateUnit(0, [&](DownloadUnitModel& u) { u.boards = *boards; });
      changed_.notify_all();
      return {};
    }
    if (t[5] == kCommand && t.size() >= 7 && t[6] == 42) {
      {
        std::lock_guard<std::mutex> g(lock_);
        code42_.push_back(t.size() > 7 ? t[7] : 0xFF);
      }
      changed_.notify_all();
      return {};
    }
    if (t[5] == kCommand && t.size() >= 7 && t[6] == 31) {
      {
        std::lock_guard<std::mutex> g(lock_);
        ++searches_;
      }
      changed_.notify_all();
      Bytes ask = {kDevice, 0, kHost, 0, 7, kCommand, 56};
      return device_.Answer(ask);
    }
  }
  return device_.Answer(t);
}

std::vector<Bytes> DownloadLoaders::AnswerBoot(const Bytes& t) {
  Bytes out;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (t[5] == kBlock && t.size() >= 12) {
      BootBlock b;
      b.fileIndex = t[6];
      b.address = Le32(t, 8);
      b.data.assign(t.begin() + 12, t.end());
      const int send = bootSends_++;
      b.answer = boot_.lostSends.count(send) ? 0 : boot_.xSends.count(send) ? 'x' : 'y';
      if (b.answer) out.push_back(static_cast<uint8_t>(b.answer));
      bootBlocks_.push_back(std::move(b));
    } else if (t[5] == kProgram) {
      ++flashCommands_;
      if (boot_.flashBytes) {
        out = *boot_.flashBytes;
      } else {
        out = {'y', 'p'};
        out.insert(out.end(), static_cast<size_t>(std::max(0, boot_.flashSteps)), '`');
        out.push_back('w');
      }
      // the end of the programming restarts the device
      if (std::find_if(out.begin(), out.end(), [](uint8_t b) { return b == 'w' || b == 'x'; }) != out.end()) {
        inBoot_ = false;
        due_.clear();
      }
    } else if (t[5] == kRestart) {
      ++restarts_;
      inBoot_ = false;
      due_.clear();
    }
    // anything else (a second "reset" among them) the boot loader does not understand
  }
  changed_.notify_all();
  bool ended = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    ended = !inBoot_;
  }
  if (ended) device_.Line().DropAcks(0);
  if (!out.empty()) device_.Line().SendNoise(out);
  return {};
}

std::vector<Bytes> DownloadLoaders::AnswerS0(const Bytes& t) {
  std::vector<Bytes> out;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (t[5] == kS0Command && t.size() >= 7 && t[6] == 0xC0) {
      ++s0Enters_;
      s0Programming_ = true;
      if (s0_.enterAnswer) out.push_back(Response(s0_.enterAnswer->first, s0_.enterAnswer->second));
    } else if (t[5] == kS0Command && t.size() >= 7 && t[6] == 0xC1) {
      ++s0Leaves_;
      s0Programming_ = false;
    } else if (t[5] == kBlock && t.size() >= 13) {
      S0Block b;
      b.slot = t[6];
      b.fileCode = t[7];
      b.offset = Le32(t, 9);
      b.data.assign(t.begin() + 13, t.end());
      const int send = s0Sends_++;
      b.acknowledged = !s0_.lostBlocks.count(send);
      if (b.acknowledged) out.push_back(Response(15, b.slot));
      s0Blocks_.push_back(std::move(b));
    } else if (t[5] == kProgram) {
      s0Channel_ = Bytes(t.begin() + 6, t.end());
      if (s0_.programAnswer) out.push_back(Response(s0_.programAnswer->first, s0_.programAnswer->second));
    }
  }
  changed_.notify_all();
  return out;
}

std::vector<Bytes> DownloadLoaders::AnswerAudio(const Bytes& t) {
  bool answer = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    const int send = audioSends_++;
    audioTelegrams_.push_back(t);
    const uint8_t sub = t.size() > 8 ? t[8] : 0;
    answer = t.size() > 8 && t[6] == 255 && !audio_.lostTelegrams.count(send) && !audio_.lostSubCommands.count(sub);
  }
  changed_.notify_all();
  if (!answer) return {};
  return {Bytes{kHost, 0, kDevice, 0, 7, kCommand, 43}};
}

bool DownloadLoaders::InBootLoader() const {
  std::lock_guard<std::mutex> g(lock_);
  return inBoot_;
}
int DownloadLoaders::Resets() const {
  std::lock_guard<std::mutex> g(lock_);
  return resets_;
}
int DownloadLoaders::Restarts() const {
  std::lock_guard<std::mutex> g(lock_);
  return restarts_;
}
int DownloadLoaders::FlashCommands() const {
  std::lock_guard<std::mutex> g(lock_);
  return flashCommands_;
}
bool DownloadLoaders::EchoSeen() const {
  uint8_t sign = 0;
  size_t from = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    sign = signSent_;
    from = inputAtSign_;
  }
  if (sign == 0) return false;
  const Bytes input = device_.Line().Input();
  return from < input.size() && std::find(input.begin() + static_cast<long>(from), input.end(), sign) != input.end();
}
std::vector<DownloadLoaders::BootBlock> DownloadLoaders::BootBlocks() const {
  std::lock_guard<std::mutex> g(lock_);
  return bootBlocks_;
}
Bytes DownloadLoaders::BootFile(uint8_t fileIndex) const {
  std::lock_guard<std::mutex> g(lock_);
  Bytes out;
  for (const BootBlock& b : bootBlocks_)
    if (b.fileIndex == fileIndex && b.answer == 'y') out.insert(out.end(), b.data.begin(), b.data.end());
  return out;
}
bool DownloadLoaders::S0InProgramming() const {
  std::lock_guard<std::mutex> g(lock_);
  return s0Programming_;
}
int DownloadLoaders::S0Enters() const {
  std::lock_guard<std::mutex> g(lock_);
  return s0Enters_;
}
int DownloadLoaders::S0Leaves() const {
  std::lock_guard<std::mutex> g(lock_);
  return s0Leaves_;
}
std::vector<DownloadLoaders::S0Block> DownloadLoaders::S0Blocks() const {
  std::lock_guard<std::mutex> g(lock_);
  return s0Blocks_;
}
Bytes DownloadLoaders::S0File(uint8_t fileCode) const {
  std::lock_guard<std::mutex> g(lock_);
  Bytes out;
  for (const S0Block& b : s0Blocks_)
    if (b.fileCode == fileCode && b.acknowledged) out.insert(out.end(), b.data.begin(), b.data.end());
  return out;
}
std::optional<Bytes> DownloadLoaders::S0ChannelBlock() const {
  std::lock_guard<std::mutex> g(lock_);
  return s0Channel_;
}
std::vector<Bytes> DownloadLoaders::AudioTelegrams() const {
  std::lock_guard<std::mutex> g(lock_);
  return audioTelegrams_;
}
Bytes DownloadLoaders::AudioData(uint8_t subCommand) const {
  std::lock_guard<std::mutex> g(lock_);
  Bytes out;
  for (const Bytes& t : audioTelegrams_)
    if (t.size() > 9 && t[8] == subCommand) out.insert(out.end(), t.begin() + 9, t.end());
  return out;
}
std::vector<uint8_t> DownloadLoaders::Code42Values() const {
  std::lock_guard<std::mutex> g(lock_);
  return code42_;
}
int DownloadLoaders::Boots() const {
  std::lock_guard<std::mutex> g(lock_);
  return boots_;
}
int DownloadLoaders::CodecSearches() const {
  std::lock_guard<std::mutex> g(lock_);
  return searches_;
}

bool DownloadLoaders::WaitFor(const std::function<bool()>& done, uint32_t timeoutMs) const {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (SteadyClock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace vyd::korva
