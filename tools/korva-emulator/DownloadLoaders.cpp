/*
 * Puts a boot loader, an S0 unit and audio boards in front of a DownloadDevice by taking over its
 * line's responder and input listener. Answer offers a telegram to them in turn: a running boot
 * loader swallows it, then the S0 unit and the boards may claim it, and most of what is left goes
 * to the device. The destructor gives the line back, so the device must outlive this object.
 */
#include "tools/korva-emulator/DownloadLoaders.h"

#include <chrono>
#include <map>
#include <thread>

namespace vyd::korva {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint8_t kHost = 3;
constexpr uint8_t kDevice = 7;
constexpr uint8_t kCommand = 0x6C;
constexpr uint8_t kText = 0x70;
constexpr uint8_t kBoardCommand = 0xA4;

std::string TextOf(const Bytes& t) {
  std::string s;
  for (size_t p = 6; p < t.size() && t[p] != 0; ++p) s += static_cast<char>(t[p]);
  return s;
}

}  // namespace

DownloadLoaders::DownloadLoaders(DownloadDevice& device) : device_(device) {
  boot_.Attach(device_.Line());
  SetBoot(BootSettings{});
  device_.Line().SetInputListener([this](const Bytes& b) { boot_.OnInput(b); });
  device_.Line().SetResponder([this](const Bytes& t) { return Answer(t); });
}

DownloadLoaders::~DownloadLoaders() {
  DownloadDevice* d = &device_;
  // The lambda holds the device and not this, because it stays in place after this object is gone.
  device_.Line().SetResponder([d](const Bytes& t) { return d->Answer(t); });
  device_.Line().SetInputListener(nullptr);
  device_.Line().SetTicker(0, nullptr);
  // A running boot loader has acknowledgements switched off; without this the line would be left
  // that way.
  if (boot_.Active()) device_.Line().SetAcknowledging(true);
}

void DownloadLoaders::SetBoot(BootSettings settings) {
  // sign 0: the device boots, but its loader sends no sign
  boot_.SetSign(settings.sign != 0 ? settings.sign : 'B');
  boot_.SetSendsSign(settings.sign != 0);
  boot_.SetSignOnce(settings.signDelayMs);
  boot_.SetSteps(settings.flashSteps);
  boot_.SetConfirmsProgramming(true);
  boot_.SetProgramAnswer(settings.flashBytes);
  std::map<int, uint8_t> answers;
  for (int send : settings.xSends) answers[send] = 'x';
  // Written second, so a send listed in both sets is lost, not answered 'x'.
  for (int send : settings.lostSends) answers[send] = '-';
  boot_.SetAnswersBySend(std::move(answers));
}

void DownloadLoaders::SetS0(S0Settings settings) { s0_.Set(std::move(settings)); }

void DownloadLoaders::SetAudio(AudioSettings settings) {
  boards_.LoseTelegrams(std::move(settings.lostTelegrams));
  boards_.SilenceOperations(std::move(settings.lostSubCommands));
  std::lock_guard<std::mutex> g(lock_);
  boardsAfterBoot_ = std::move(settings.boardsAfterBoot);
}

std::vector<Bytes> DownloadLoaders::Answer(const Bytes& t) {
  if (boot_.Active()) {
    boot_.Take(t);
    return {};
  }
  if (t.size() < 6) return device_.Answer(t);
  std::vector<Bytes> replies;
  if (s0_.Take(t, replies)) return replies;
  if (boards_.Take(t, replies)) return replies;
  if (t[0] == kAudioBoardsAddress && t[5] == kBoardCommand) return {};  // to no board: unanswered
  if (t[0] == kDevice && t[1] == 0) {
    // When OnReset returns false, the text falls through to the device, which answers it as a
    // console text.
    if (t[5] == kText && TextOf(t) == "reset" && boot_.OnReset()) return {};
    if (t[5] == kBoardCommand && t.size() == 8 && t[6] == 255 && t[7] == 1) {
      boards_.Boot();
      std::optional<std::vector<DownloadBoardModel>> boards;
      {
        std::lock_guard<std::mutex> g(lock_);
        // Copied out so that lock_ is released before UpdateUnit takes the device's own lock. The
        // stored list stays and applies again on the next boot.
        boards = boardsAfterBoot_;
      }
      if (boards) device_.UpdateUnit(0, [&](DownloadUnitModel& u) { u.boards = *boards; });
      return {};
    }
    if (t[5] == kCommand && t.size() >= 7 && t[6] == 42) {
      // A missing mode byte counts as off but is recorded as 0xFF, which tells it from a sent 0.
      boards_.SetDownloadMode(t.size() > 7 && t[7] != 0);
      boards_.RecordDownloadMode(t.size() > 7 ? t[7] : 0xFF);
      return {};
    }
    if (t[5] == kCommand && t.size() >= 7 && t[6] == 31) {
      boards_.Search();
      // The device is asked for code 56 instead, so the reply lists the boards as they are after a
      // boot, unless codecList is set. Trailers set for 56 follow it, not those for 31.
      const Bytes ask = {kDevice, 0, kHost, 0, 7, kCommand, 56};
      return device_.Answer(ask);
    }
  }
  return device_.Answer(t);
}

bool DownloadLoaders::InBootLoader() const { return boot_.Active(); }
int DownloadLoaders::Resets() const { return boot_.Resets(); }
int DownloadLoaders::Restarts() const { return boot_.Restarts(); }
int DownloadLoaders::FlashCommands() const { return boot_.Programmings(); }
bool DownloadLoaders::EchoSeen() const { return boot_.EchoSeen(); }

std::vector<DownloadLoaders::BootBlock> DownloadLoaders::BootBlocks() const {
  std::vector<BootBlock> out;
  for (const BootLoader::Block& b : boot_.AllBlocks())
    out.push_back(BootBlock{b.part, b.address, b.data, static_cast<char>(b.answer)});
  return out;
}

Bytes DownloadLoaders::BootFile(uint8_t fileIndex) const {
  Bytes out;
  // Only blocks answered 'y' count: one answered 'x', then sent again and accepted, is in the
  // result once.
  for (const BootLoader::Block& b : boot_.AllBlocks())
    if (b.part == fileIndex && b.answer == 'y') out.insert(out.end(), b.data.begin(), b.data.end());
  return out;
}

bool DownloadLoaders::S0InProgramming() const { return s0_.InProgramming(); }
int DownloadLoaders::S0Enters() const { return s0_.Enters(); }
int DownloadLoaders::S0Leaves() const { return s0_.Leaves(); }
std::vector<DownloadLoaders::S0Block> DownloadLoaders::S0Blocks() const { return s0_.Blocks(); }
Bytes DownloadLoaders::S0File(uint8_t fileCode) const { return s0_.File(fileCode); }
std::optional<Bytes> DownloadLoaders::S0ChannelBlock() const { return s0_.ChannelBlock(); }

std::vector<Bytes> DownloadLoaders::AudioTelegrams() const { return boards_.Telegrams(); }
Bytes DownloadLoaders::AudioData(uint8_t subCommand) const { return boards_.Data(subCommand); }
std::vector<uint8_t> DownloadLoaders::Code42Values() const { return boards_.ModeValues(); }
int DownloadLoaders::Boots() const { return boards_.Boots(); }
int DownloadLoaders::CodecSearches() const { return boards_.Searches(); }

bool DownloadLoaders::WaitFor(const std::function<bool()>& done, uint32_t timeoutMs) const {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the deadline, so a timeout of 0 still tests it once, and a
  // success during the last 5 ms sleep still counts.
  while (!done()) {
    if (SteadyClock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace vyd::korva
