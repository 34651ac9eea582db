#include "tools/korva-emulator/BootLoader.h"

#include <algorithm>

#include "common/Format.h"

namespace vyd::korva {

void BootLoader::Attach(KorvaDevice& device) {
  std::lock_guard<std::mutex> g(lock_);
  device_ = &device;
}

void BootLoader::SetSign(uint8_t sign) {
  std::lock_guard<std::mutex> g(lock_);
  sign_ = sign;
}

uint8_t BootLoader::Sign() const {
  std::lock_guard<std::mutex> g(lock_);
  return sign_;
}

void BootLoader::SetSteps(int steps) {
  std::lock_guard<std::mutex> g(lock_);
  steps_ = std::max(0, steps);
}

int BootLoader::Steps() const {
  std::lock_guard<std::mutex> g(lock_);
  return steps_;
}

void BootLoader::SetSignTiming(uint32_t periodMs, uint32_t forMs) {
  std::lock_guard<std::mutex> g(lock_);
  signPeriodMs_ = std::max<uint32_t>(1, periodMs);
  signForMs_ = forMs;
}

void BootLoader::PlanBlockAnswers(std::string answers) {
  std::lock_guard<std::mutex> g(lock_);
  plan_ = std::move(answers);
}

void BootLoader::SetProgramAnswer(std::optional<Bytes> bytes) {
  std::lock_guard<std::mutex> g(lock_);
  programAnswer_ = std::move(bytes);
}

bool BootLoader::OnReset() {
  std::lock_guard<std::mutex> g(lock_);
  if (sign_ == 0 || !device_) return false;
  ++resets_;
  blocks_.clear();
  state_ = State::Signing;
  signedMs_ = 0;
  device_->SetAcknowledging(false);
  device_->SetTicker(signPeriodMs_, [this] { Tick(); });
  return true;
}

bool BootLoader::Active() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_ != State::Off;
}

BootLoader::State BootLoader::GetState() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_;
}

void BootLoader::Tick() {
  std::lock_guard<std::mutex> g(lock_);
  if (state_ != State::Signing || !device_) return;
  if (signedMs_ >= signForMs_) {
    Leave();  // nobody took the sign: the device starts its old software again
    return;
  }
  signedMs_ += signPeriodMs_;
  device_->SendNoise({sign_});
}

void BootLoader::OnInput(const Bytes& bytes) {
  std::lock_guard<std::mutex> g(lock_);
  if (state_ != State::Signing || !device_) return;
  if (std::find(bytes.begin(), bytes.end(), sign_) == bytes.end()) return;
  state_ = State::Loading;
  device_->SetTicker(0, nullptr);
}

void BootLoader::Leave() {
  state_ = State::Off;
  if (!device_) return;
  device_->SetTicker(0, nullptr);
  device_->SetAcknowledging(true);
}

void BootLoader::Take(const Bytes& t) {
  std::lock_guard<std::mutex> g(lock_);
  if (state_ == State::Off || !device_ || t.size() < 6) return;
  switch (t[5]) {
    case kBootDataBlock: {
      if (state_ != State::Loading || t.size() < kBootBlockHeader + 1) return;
      Block b;
      b.part = t[6];
      b.address = static_cast<uint32_t>(t[8]) | (static_cast<uint32_t>(t[9]) << 8) |
                  (static_cast<uint32_t>(t[10]) << 16) | (static_cast<uint32_t>(t[11]) << 24);
      b.data.assign(t.begin() + kBootBlockHeader, t.end());
      uint8_t answer = 'y';
      if (!plan_.empty()) {
        answer = static_cast<uint8_t>(plan_.front());
        plan_.erase(plan_.begin());
      }
      if (b.data.size() > kMaxBootBlockData) answer = 'x';
      b.answer = answer == '-' ? 0 : answer;
      blocks_.push_back(b);
      if (b.answer) device_->SendNoise({b.answer});
      return;
    }
    case kBootProgramFlash: {
      if (state_ != State::Loading) return;
      ++programmings_;
      Bytes answer;
      if (programAnswer_) {
        answer = *programAnswer_;
      } else {
        answer.push_back('p');
        answer.insert(answer.end(), static_cast<size_t>(steps_), kBootStepByte);
        answer.push_back('w');
      }
      if (!answer.empty()) device_->SendNoise(answer);
      // Programmed: the device starts its new software.
      if (!answer.empty() && answer.back() == 'w') Leave();
      return;
    }
    case kBootRestart:
      ++restarts_;
      Leave();
      return;
    default: return;
  }
}

std::vector<BootLoader::Block> BootLoader::Blocks() const {
  std::lock_guard<std::mutex> g(lock_);
  return blocks_;
}

Bytes BootLoader::File(uint8_t part) const {
  std::lock_guard<std::mutex> g(lock_);
  Bytes file;
  for (const Block& b : blocks_)
    if (b.part == part && b.answer == 'y') file.insert(file.end(), b.data.begin(), b.data.end());
  return file;
}

int BootLoader::Resets() const {
  std::lock_guard<std::mutex> g(lock_);
  return resets_;
}

int BootLoader::Programmings() const {
  std::lock_guard<std::mutex> g(lock_);
  return programmings_;
}

int BootLoader::Restarts() const {
  std::lock_guard<std::mutex> g(lock_);
  return restarts_;
}

std::string BootLoader::Describe() const {
  std::lock_guard<std::mutex> g(lock_);
  const std::string sign = sign_ ? std::string(1, static_cast<char>(sign_)) : std::string("none");
  switch (state_) {
    case State::Off: return "boot loader off (sign " + sign + Format(", %d steps)", steps_);
    case State::Signing: return "boot loader sending its sign " + sign;
    case State::Loading: return Format("boot loader loading (%zu blocks)", blocks_.size());
  }
  return "?";
}

}  // namespace vyd::korva
