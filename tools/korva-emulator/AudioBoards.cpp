/*
 * Plays the receiving side of a software download, so that what a host sent can be compared with
 * what it meant to send. Take records a telegram, decides whether it is lost, applies its
 * operation to the board files or the controller file, and then answers or stays silent. The
 * setters plan those losses and silences beforehand, and the getters hand out copies of the
 * results. One mutex guards all of this state, so a getter sees a telegram either wholly applied
 * or not at all.
 */
#include "tools/korva-emulator/AudioBoards.h"

#include "common/Format.h"
#include "devicelink/TelegramFrame.h"

namespace vyd::korva {
namespace {

constexpr size_t kOperationAt = 8;
constexpr size_t kDataAt = 9;
constexpr size_t kEntrySize = 16;

}  // namespace

// The sum is compared modulo 65536: 300 bytes of 0xFF add up to 76500, which must arrive as 10964.
// It takes no lock, so Describe can call it while holding lock_.
bool AudioBoards::Controller::SumMatches() const {
  uint32_t s = 0;
  for (uint8_t b : bytes) s += b;
  return complete && static_cast<uint16_t>(s) == sum && announced == static_cast<uint16_t>(bytes.size());
}

// True means the telegram had the download form, even when it was lost or left unanswered; replies
// then simply stays as it was. False can also follow a recorded telegram, one to the boards in
// another form.
bool AudioBoards::Take(const Bytes& t, std::vector<Bytes>& replies) {
  if (t.size() < 6 || t[0] != kAudioBoardsAddress || t[5] != devicelink::TGT_ENCODER_COMMAND) return false;
  std::lock_guard<std::mutex> g(lock_);
  telegrams_.push_back(t);
  if (t.size() <= kOperationAt || t[6] != 0xFF || t[7] != 0) return false;
  const uint8_t op = t[kOperationAt];
  // Lost telegrams use up a number too, and a repeated telegram gets a new one. Losing number 3
  // therefore hits one transmission and lets its repeat through.
  const int number = sends_++;
  // A loss by number comes first and does not use up the count in lose_.
  if (loseNumbers_.count(number) != 0) {
    ++unanswered_;
    return true;
  }
  if (lose_ > 0 && (!loseOp_ || *loseOp_ == op)) {
    // lost on its way to the boards: they never see it, so they do not answer
    --lose_;
    ++unanswered_;
    return true;
  }
  // The size check above guarantees byte 8, so the data may be empty but its start never lies past
  // the end.
  const Bytes data(t.begin() + kDataAt, t.end());
  operations_.push_back(op);
  // The high byte comes first: 0x01 0x2C is 300. Fewer than two bytes read as 0.
  auto word = [&data] { return data.size() >= 2 ? static_cast<uint16_t>((data[0] << 8) | data[1]) : uint16_t{0}; };
  switch (op) {
    case 0x07:
      ++clears_;
      // Only the rebuilt files go; the recorded telegrams, the operations and the counters run on
      // across downloads.
      files_.clear();
      controller_ = Controller{};
      break;
    case 0x08: break;
    case 0x04:
      controller_ = Controller{};
      controller_.started = true;
      controller_.announced = word();
      break;
    case 0x05: controller_.bytes.insert(controller_.bytes.end(), data.begin(), data.end()); break;
    case 0x06:
      controller_.sum = word();
      controller_.complete = true;
      break;
    default: {
      // The top bit names the part and the low 7 bits the step, so 0x81 is a directory entry with
      // flag 0x80. Operations that match no step change nothing but are still answered.
      const uint8_t flag = op & 0x80;
      switch (op & 0x7F) {
        case 0x01:
          // Only the first entry opens a file and sets its flag; later entries join it until
          // operation 0x03 completes it.
          if (files_.empty() || files_.back().complete) files_.push_back(BoardFile{flag, {}, false});
          files_.back().bytes.insert(files_.back().bytes.end(), data.begin(), data.end());
          break;
        case 0x02:
          // Data without an open file is dropped, though it is still answered.
          if (!files_.empty() && !files_.back().complete)
            files_.back().bytes.insert(files_.back().bytes.end(), data.begin(), data.end());
          break;
        case 0x03:
          // a file of only the closing entry starts here
          if (files_.empty() || files_.back().complete) files_.push_back(BoardFile{flag, {}, false});
          // The zero entry has to go in before the trailing bytes to keep the order of the file.
          files_.back().bytes.insert(files_.back().bytes.end(), kEntrySize, 0);
          files_.back().bytes.insert(files_.back().bytes.end(), data.begin(), data.end());
          files_.back().complete = true;
          break;
        default: break;
      }
      break;
    }
  }
  // Checked after the operation was applied: a silent board has stored the data, so a host that
  // repeats the telegram stores it twice.
  if (silent_.count(op) != 0) {
    ++unanswered_;
    return true;
  }
  Bytes reply(devicelink::kHeaderSize + 1, 0);
  reply[0] = devicelink::kHostAddress;
  reply[2] = devicelink::kDeviceAddress;
  reply[5] = devicelink::TGT_COMMAND;
  reply[6] = kDownloadResponse;
  replies.push_back(reply);
  return true;
}

void AudioBoards::SetDownloadMode(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  downloadMode_ = on;
  ++modeChanges_;
}

void AudioBoards::RecordDownloadMode(uint8_t value) {
  std::lock_guard<std::mutex> g(lock_);
  modeValues_.push_back(value);
}

void AudioBoards::Boot() {
  std::lock_guard<std::mutex> g(lock_);
  ++boots_;
}

void AudioBoards::Search() {
  std::lock_guard<std::mutex> g(lock_);
  ++searches_;
}

void AudioBoards::SilenceOperation(std::optional<uint8_t> operation) {
  std::lock_guard<std::mutex> g(lock_);
  silent_.clear();
  if (operation) silent_.insert(*operation);
}

void AudioBoards::SilenceOperations(std::set<uint8_t> operations) {
  std::lock_guard<std::mutex> g(lock_);
  silent_ = std::move(operations);
}

void AudioBoards::LoseTelegrams(std::set<int> numbers) {
  std::lock_guard<std::mutex> g(lock_);
  loseNumbers_ = std::move(numbers);
}

// Replaces what was left of an earlier request; a negative n counts as 0.
void AudioBoards::LoseAnswers(int n, std::optional<uint8_t> operation) {
  std::lock_guard<std::mutex> g(lock_);
  lose_ = n < 0 ? 0 : n;
  loseOp_ = operation;
}

int AudioBoards::Unanswered() const {
  std::lock_guard<std::mutex> g(lock_);
  return unanswered_;
}

std::vector<AudioBoards::BoardFile> AudioBoards::Files() const {
  std::lock_guard<std::mutex> g(lock_);
  return files_;
}

AudioBoards::Controller AudioBoards::GetController() const {
  std::lock_guard<std::mutex> g(lock_);
  return controller_;
}

std::vector<uint8_t> AudioBoards::Operations() const {
  std::lock_guard<std::mutex> g(lock_);
  return operations_;
}

std::vector<Bytes> AudioBoards::Telegrams() const {
  std::lock_guard<std::mutex> g(lock_);
  return telegrams_;
}

// Reads the telegram record, not the rebuilt files, so it includes lost telegrams, repeats and
// earlier downloads.
Bytes AudioBoards::Data(uint8_t operation) const {
  std::lock_guard<std::mutex> g(lock_);
  Bytes out;
  for (const Bytes& t : telegrams_)
    if (t.size() > kDataAt && t[kOperationAt] == operation) out.insert(out.end(), t.begin() + kDataAt, t.end());
  return out;
}

std::vector<uint8_t> AudioBoards::ModeValues() const {
  std::lock_guard<std::mutex> g(lock_);
  return modeValues_;
}

bool AudioBoards::DownloadMode() const {
  std::lock_guard<std::mutex> g(lock_);
  return downloadMode_;
}

int AudioBoards::ModeChanges() const {
  std::lock_guard<std::mutex> g(lock_);
  return modeChanges_;
}

int AudioBoards::Boots() const {
  std::lock_guard<std::mutex> g(lock_);
  return boots_;
}

int AudioBoards::Searches() const {
  std::lock_guard<std::mutex> g(lock_);
  return searches_;
}

int AudioBoards::Clears() const {
  std::lock_guard<std::mutex> g(lock_);
  return clears_;
}

std::string AudioBoards::Describe() const {
  std::lock_guard<std::mutex> g(lock_);
  std::string s = Format("audio boards: download mode %s, %zu board files, controller %zu bytes%s",
                         downloadMode_ ? "on" : "off", files_.size(), controller_.bytes.size(),
                         controller_.complete ? (controller_.SumMatches() ? " (sum ok)" : " (sum wrong)") : "");
  for (uint8_t op : silent_) s += Format(", no answer to 0x%02X", op);
  return s;
}

}  // namespace vyd::korva
