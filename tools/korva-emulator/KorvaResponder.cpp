#include "tools/korva-emulator/KorvaResponder.h"

#include <algorithm>
#include <cstring>

#include "devicelink/CommandCodes.h"
#include "devicelink/TelegramFrame.h"

namespace vyd::korva {
namespace {

namespace dl = devicelink;

// A telegram of the device: [3, 0, 7, 0, L, type] and the bytes (the device sets L).
Bytes Reply(uint8_t type, const Bytes& bytes) {
  Bytes t(dl::kHeaderSize + bytes.size(), 0);
  t[0] = dl::kHostAddress;
  t[2] = dl::kDeviceAddress;
  t[5] = type;
  std::copy(bytes.begin(), bytes.end(), t.begin() + dl::kHeaderSize);
  return t;
}
Bytes Command(uint8_t code, const Bytes& data) {
  Bytes t = Reply(dl::TGT_COMMAND, Bytes(data.size() + 1, code));
  std::copy(data.begin(), data.end(), t.begin() + dl::kHeaderSize + 1);
  return t;
}
// n bytes first, first + 1, ...
Bytes Pattern(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}
// A text padded with blanks to n characters.
void PutText(Bytes& t, size_t at, const std::string& text, size_t n) {
  for (size_t i = 0; i < n; ++i) t[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

constexpr size_t kEncoderInfoLength = 110;
// The software download's commands to the device about its audio boards.
constexpr uint8_t kDownloadModeCode = 42;
constexpr uint8_t kSearchBoardsCode = 31;
constexpr uint8_t kHex[] = "0123456789ABCDEF";

}  // namespace

const char* RoleName(Role role) { return role == Role::Active ? "active" : "standby"; }

Bytes KorvaResponder::DeviceInfo(uint8_t hardwareType) {
  // d0 .. d9: d5 the hardware type, bit 0 of d9 set
  return {0x01, 0x02, 0x03, 0x04, 0x00, hardwareType, 0x10, 0x20, 0x00, 0x01};
}

Bytes KorvaResponder::AlarmStatus(bool alarm) {
  // telegram bytes 7 .. 23; 13 and 14 are the device's own and the application skips them
  Bytes b = Pattern(17, 0x40);
  b[0] = alarm ? 1 : 0;
  b[13 - 7] = 0xEE;
  b[14 - 7] = 0xEE;
  return b;
}

void KorvaResponder::Attach(KorvaDevice& device) {
  boot_.Attach(device);
  device.SetInputListener([this](const Bytes& b) { boot_.OnInput(b); });
  device.SetResponder([this](const Bytes& t) { return Answer(t); });
}

std::vector<Bytes> KorvaResponder::Answer(const Bytes& telegram) {
  if (boot_.Active()) {
    boot_.Take(telegram);
    return {};
  }
  if (telegram.size() < dl::kHeaderSize + 1) return {};
  if (std::vector<Bytes> replies; s0_.Take(telegram, replies)) return replies;
  switch (telegram[5]) {
    case dl::TGT_COMMAND: return AnswerCommand(telegram);
    case dl::TGT_ENCODER_COMMAND: {
      std::vector<Bytes> replies;
      if (boards_.Take(telegram, replies)) return replies;
      if (telegram.size() >= 8 && telegram[6] == 0xFF && telegram[7] == 0x01) boards_.Boot();
      return AnswerEncoder(telegram);
    }
    case dl::TGT_TEXT: {
      const std::string text(telegram.begin() + dl::kHeaderSize,
                             std::find(telegram.begin() + dl::kHeaderSize, telegram.end(), uint8_t{0}));
      if (text == "reset" && boot_.OnReset()) return {};
      return {Reply(dl::TGT_TEXT_REPLY, {'O', 'K', 0})};
    }
    default: return {};
  }
}

std::vector<Bytes> KorvaResponder::AnswerCommand(const Bytes& t) {
  auto at = [&t](size_t i) -> uint8_t { return i < t.size() ? t[i] : 0; };
  KorvaResponder* partner = nullptr;
  std::vector<Bytes> out;
  {
    std::lock_guard<std::mutex> g(lock_);
    switch (t[6]) {
      case dl::SM_SET_PARAMETER: parameters_[at(7)] = at(8); break;
      case kDownloadModeCode: boards_.SetDownloadMode(at(7) != 0); break;
      case kSearchBoardsCode: boards_.Search(); break;
      case dl::SM_GET_PARAMETER: out.push_back(Command(dl::SM_SET_PARAMETER, {at(7), parameters_[at(7)]})); break;
      case dl::SM_GET_DEVICE_INFO: out.push_back(Command(28, DeviceInfo(hardwareType_))); break;
      case dl::SM_GET_ALARM_STATUS: out.push_back(Command(29, AlarmStatus(alarm_))); break;
      case dl::SM_GET_CODEC_LIST:
      case dl::SM_DETECT_ENCODERS: {
        Bytes list = encoders_;
        list.push_back(0);
        out.push_back(Command(56, list));
        break;
      }
      case dl::SM_TRANSPORT_DATA:
        if (transportEcho_) out.push_back(Reply(dl::TGT_COMMAND, Bytes(t.begin() + 6, t.end())));
        break;
      case dl::SM_CODE_86: {
        // [a b c n] and the n bytes, their third byte holding their count less 3
        Bytes data(t.begin() + std::min<size_t>(t.size(), 10), t.end());
        if (data.size() < 3) data.resize(3);
        data[2] = static_cast<uint8_t>((data[2] & 0xE0) | ((data.size() - 3) & 0x1F));
        Bytes reply = {at(7), at(8), at(9), static_cast<uint8_t>(data.size())};
        reply.insert(reply.end(), data.begin(), data.end());
        out.push_back(Command(86, reply));
        break;
      }
      case dl::SM_GET_STREAM_CONFIG: out.push_back(Command(88, Pattern(80, 1))); break;
      case dl::SM_GET_FRAME_COUNTER:
        ++frames_;
        out.push_back(Command(89, {static_cast<uint8_t>(frames_ >> 8), static_cast<uint8_t>(frames_), 12, 34, 56}));
        break;
      case dl::SM_SET_STREAM_IDS: {
        Bytes ids(t.begin() + 7, t.end());
        ids.resize(40);
        out.push_back(Command(90, ids));
        break;
      }
      case dl::SM_SET_SPP_ID: out.push_back(Command(92, {at(7), at(8)})); break;
      case dl::SM_GET_STATUS_161: out.push_back(Command(161, Pattern(13, 0x61))); break;
      case dl::SM_GET_ENCODER_STATUS: {
        Bytes status = Pattern(14, 0xC0);
        status[0] = alarm_ ? 1 : 0;
        out.push_back(Command(162, status));
        break;
      }
      case dl::SM_SET_LINK_STATE: out.push_back(Command(168, {at(7)})); break;
      case dl::SM_GET_DEVICE_RECORD: out.push_back(Command(169, Pattern(78, 0x30))); break;
      case dl::RDZ_KEEP_ALIVE: {
        const uint8_t s1 = role_ == Role::Standby ? dl::kStatus1Standby : 0;
        const uint8_t s2 = static_cast<uint8_t>((missingKeepAlive_ ? dl::kStatus2MissesOther : 0) |
                                                (alarm_ ? dl::kStatus2Alarm : 0));
        out.push_back(Command(170, {s1, s2}));
        break;
      }
      case dl::RDZ_TAKE_OVER:
        role_ = Role::Active;
        partner = partner_;
        break;
      default: break;
    }
  }
  if (partner) partner->SetRole(Role::Standby);
  return out;
}

Bytes KorvaResponder::EncoderReply(uint8_t board, uint8_t sub, const Bytes& t) const {
  Bytes data;
  switch (sub) {
    case dl::ENC_INFO_56: {
      // texts at 50 (10), 70 (8) and 81 (13), the information byte at 109
      Bytes r(kEncoderInfoLength, 0);
      r[5] = dl::TGT_ENCODER_REPLY;
      const std::string id = {static_cast<char>(kHex[board >> 4]), static_cast<char>(kHex[board & 15])};
      PutText(r, 50, "ENC-" + id, 10);
      PutText(r, 70, "V1.2." + id, 8);
      PutText(r, 81, "SN-00000" + id, 13);
      r[109] = encoderInfoByte_;
      r[6] = board;
      r[7] = sub;
      r[0] = dl::kHostAddress;
      r[2] = dl::kDeviceAddress;
      return r;
    }
    case dl::ENC_CODE_80: data = Pattern(8, 0x80); break;
    case dl::ENC_STATUS_27: data = Pattern(6, 0x27); break;
    case dl::ENC_CODE_52: data = Pattern(5, 0x52); break;
    default:
      // the parameters back, at least two bytes
      data.assign(t.begin() + std::min<size_t>(t.size(), 8), t.end());
      if (data.size() < 2) data.resize(2);
      break;
  }
  Bytes bytes(data.size() + 2);
  bytes[0] = board;
  bytes[1] = sub;
  std::copy(data.begin(), data.end(), bytes.begin() + 2);
  return Reply(dl::TGT_ENCODER_REPLY, bytes);
}

std::vector<Bytes> KorvaResponder::AnswerEncoder(const Bytes& t) {
  if (t.size() < 8) return {};
  std::lock_guard<std::mutex> g(lock_);
  const uint8_t board = t[6];
  const uint8_t sub = t[7];
  std::vector<Bytes> out;
  for (uint8_t b : encoders_)
    if (board == dl::kAllEncoders || board == b) out.push_back(EncoderReply(b, sub, t));
  return out;
}

void KorvaResponder::SetPartner(KorvaResponder* partner) {
  std::lock_guard<std::mutex> g(lock_);
  partner_ = partner;
}

void KorvaResponder::SetRole(Role role) {
  std::lock_guard<std::mutex> g(lock_);
  role_ = role;
}

Role KorvaResponder::GetRole() const {
  std::lock_guard<std::mutex> g(lock_);
  return role_;
}

void KorvaResponder::SetAlarm(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  alarm_ = on;
}

bool KorvaResponder::GetAlarm() const {
  std::lock_guard<std::mutex> g(lock_);
  return alarm_;
}

void KorvaResponder::SetMissingKeepAlive(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  missingKeepAlive_ = on;
}

bool KorvaResponder::GetMissingKeepAlive() const {
  std::lock_guard<std::mutex> g(lock_);
  return missingKeepAlive_;
}

void KorvaResponder::SetHardwareType(uint8_t type) {
  std::lock_guard<std::mutex> g(lock_);
  hardwareType_ = type;
}

uint8_t KorvaResponder::GetHardwareType() const {
  std::lock_guard<std::mutex> g(lock_);
  return hardwareType_;
}

void KorvaResponder::SetEncoders(std::vector<uint8_t> addresses) {
  std::lock_guard<std::mutex> g(lock_);
  encoders_ = std::move(addresses);
}

void KorvaResponder::SetEncoderInfoByte(uint8_t value) {
  std::lock_guard<std::mutex> g(lock_);
  encoderInfoByte_ = value;
}

void KorvaResponder::SetTransportEcho(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  transportEcho_ = on;
}

uint8_t KorvaResponder::Status1() const {
  std::lock_guard<std::mutex> g(lock_);
  return role_ == Role::Standby ? dl::kStatus1Standby : 0;
}

uint8_t KorvaResponder::Status2() const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<uint8_t>((missingKeepAlive_ ? dl::kStatus2MissesOther : 0) | (alarm_ ? dl::kStatus2Alarm : 0));
}

std::string KorvaResponder::Describe() const {
  std::lock_guard<std::mutex> g(lock_);
  std::string s = RoleName(role_);
  if (alarm_) s += ", alarm";
  if (missingKeepAlive_) s += ", misses keep-alive";
  if (transportEcho_) s += ", echoes transport data";
  return s;
}

}  // namespace vyd::korva
