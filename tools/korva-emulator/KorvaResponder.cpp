/*
 * Plays the device's end of the line: takes the telegrams a host sends and builds the replies,
 * keeping what the host sets so that later queries give it back. Each telegram enters through
 * Answer, where the boot loader, the s0_ handler and the audio boards may claim it before the
 * plain command, encoder and text replies get their turn. The state is guarded by one mutex,
 * lock_: the setters and getters below take it, while the methods ending in Locked, and
 * FindEncoder and EncoderReply, expect the caller to hold it. Replies leave the length byte at 0
 * for the device to fill in.
 */
#include "tools/korva-emulator/KorvaResponder.h"

#include <algorithm>
#include <cstring>

#include "common/Format.h"
#include "devicelink/CommandCodes.h"
#include "devicelink/TelegramFrame.h"
#include "platform/Clock.h"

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
// The payload is first filled with the code throughout, then all but its first byte is overwritten
// with the data. Command(170, {0, 1}) thus gives the six header bytes, then 170, 0, 1.
Bytes Command(uint8_t code, const Bytes& data) {
  Bytes t = Reply(dl::TGT_COMMAND, Bytes(data.size() + 1, code));
  std::copy(data.begin(), data.end(), t.begin() + dl::kHeaderSize + 1);
  return t;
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

// The tests run from the highest range down, so each needs only its lower bound: 129 and up give
// 18, 113 to 128 give 1, the rest 11. The two encoders a new responder has, 0x21 and 0x22 (33 and
// 34), get 11.
uint8_t DefaultEquipment(uint8_t address) {
  if (address >= 129) return 18;
  if (address >= 113) return 1;
  return 11;
}

namespace {
// Sets just the address and the equipment that follows from it; the other fields keep the defaults
// of EncoderBoard.
EncoderBoard FreshBoard(uint8_t address) {
  EncoderBoard b;
  b.address = address;
  b.equipment = DefaultEquipment(address);
  return b;
}
}  // namespace

KorvaResponder::KorvaResponder() : encoders_({FreshBoard(0x21), FreshBoard(0x22)}) {}

// The bytes follow code 28 in the reply, so d0 is telegram byte 7 and the hardware type, d5, is
// byte 12.
Bytes KorvaResponder::DeviceInfo(uint8_t hardwareType) {
  // d0 .. d9: d5 the hardware type, bit 0 of d9 set
  return {0x01, 0x02, 0x03, 0x04, 0x00, hardwareType, 0x10, 0x20, 0x00, 0x01};
}

Bytes KorvaResponder::AlarmStatusLocked() const {
  // telegram bytes 7 .. 23: the system alarm bits in the first five (alarm 1 is bit 0 of
  // the first; the device's alarm state is alarm 1), nothing in the others
  Bytes b(17, 0);
  std::copy(systemAlarms_.begin(), systemAlarms_.end(), b.begin());
  // Or-ed in, so an alarm 1 set through SetSystemAlarm is still reported when the device's alarm
  // state is off.
  if (alarm_) b[0] |= 1;
  return b;
}

// Apart from the alarm byte this gives back what the SM_SET_STI commands stored. The indices count
// from telegram byte 7, and a field moved here must keep its place in the reply.
Bytes KorvaResponder::StatusLocked() const {
  // [0] first output slot, [1] used output slots, [2] HSD rate (0: no HSD input), [4]
  // first input slot, [5] used input slots (0: no back channel), [10] control-file
  // length, [11] LSD input, [12] the device's status (not 0: in alarm); the rest 0
  const DeviceSettings& s = settings_;
  Bytes b(13, 0);
  b[0] = s.outFirstSlot;
  b[1] = s.outUsedSlots;
  b[2] = s.hsdRate;
  b[4] = s.inFirstSlot;
  b[5] = s.inUsedSlots;
  b[10] = s.cfLength;
  b[11] = s.lsdInput;
  b[12] = alarm_ ? 1 : 0;
  return b;
}

Bytes KorvaResponder::StreamConfigLocked() const {
  // 0..9 reserved slots of encoder slots 1..10 and 10..19 the second half of the slot
  // configuration, each 0 where no encoder is; 20..49 rate, type and sampling code of each
  // encoder slot and 50..79 flags and ids of the external slots, from the last
  // reconfiguration
  Bytes b(80, 0);
  // Without a slot configuration from the host each fitted encoder reports 4 in both halves. With
  // two encoders only bytes 0, 1, 10 and 11 are filled; encoders after the tenth have no place in
  // the reply.
  for (size_t i = 0; i < 10 && i < encoders_.size(); ++i) {
    b[i] = settings_.slotConfig ? (*settings_.slotConfig)[i] : 4;
    b[10 + i] = settings_.slotConfig ? (*settings_.slotConfig)[10 + i] : 4;
  }
  // The host sends three bytes per slot, the reply groups them by kind. For i = 1, r[5], r[6] and
  // r[7] go to b[21], b[31] and b[41], and r[35], r[36] and r[37] to b[51], b[61] and b[71]. The
  // highest index read is r[61], so streams must hold at least 62 bytes, as SM_SMUX_RECONFIG
  // stores.
  const Bytes& r = settings_.streams;
  for (size_t i = 0; i < 10; ++i) {
    b[20 + i] = r[2 + 3 * i];
    b[30 + i] = r[3 + 3 * i];
    b[40 + i] = r[4 + 3 * i];
    b[50 + i] = r[32 + 3 * i];
    b[60 + i] = r[33 + 3 * i];
    b[70 + i] = r[34 + 3 * i];
  }
  return b;
}

Bytes KorvaResponder::EncoderStatusLocked() const {
  // 0..9 bit 7: the encoder of that slot runs synchronously; 10 bit 7 the E1 input, 11
  // bit 7 the HSD input, 13 bit 0 the LSD input is good
  Bytes b(14, 0);
  for (size_t i = 0; i < 10 && i < encoders_.size(); ++i) b[i] = encoders_[i].synchronous ? 0x80 : 0;
  b[10] = lineFailed_[0] ? 0 : 0x80;
  b[11] = lineFailed_[1] ? 0 : 0x80;
  b[13] = lineFailed_[2] ? 0 : 0x01;
  return b;
}

Bytes KorvaResponder::FrameCounterLocked() const {
  // frames of 24 ms since local midnight, modulo 5000, and the time of day
  static platform::SystemClock systemClock;
  // A clock given by SetClock takes precedence, which makes the counter predictable; with a null
  // pointer the system clock is used.
  platform::Clock& clock = clock_ ? *clock_ : systemClock;
  const int64_t ms = clock.UnixTimeMs();
  const platform::SystemTime t = platform::ToSystemTime(ms, true);
  const int64_t sinceMidnight = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL + t.milliseconds;
  // The count wraps every 120 seconds and goes out in base 250, so the first byte is 0 to 19 and
  // the second 0 to 249. At 10:00:10.000 there are 36010000 ms, or 1500416 whole frames; modulo
  // 5000 that is 416, sent as 1 and 166.
  const int count = static_cast<int>((sinceMidnight / 24) % 5000);
  return {static_cast<uint8_t>(count / 250), static_cast<uint8_t>(count % 250), static_cast<uint8_t>(t.hour),
          static_cast<uint8_t>(t.minute), static_cast<uint8_t>(t.second)};
}

// Gives the first board with that address, or null. The pointer goes into encoders_, which
// SetEncoders rebuilds, so it must not be used after lock_ is released.
EncoderBoard* KorvaResponder::FindEncoder(uint8_t address) {
  for (EncoderBoard& b : encoders_)
    if (b.address == address) return &b;
  return nullptr;
}

// Both callbacks hold this, so the responder must stay alive for as long as the device can call
// them. The boot loader gets the input bytes directly as well as the telegrams that Answer hands
// it.
void KorvaResponder::Attach(KorvaDevice& device) {
  boot_.Attach(device);
  device.SetInputListener([this](const Bytes& b) { boot_.OnInput(b); });
  device.SetResponder([this](const Bytes& t) { return Answer(t); });
}

std::vector<Bytes> KorvaResponder::Answer(const Bytes& telegram) {
  // While the boot loader is active it alone gets the telegrams, and the normal replies stay off
  // the line.
  if (boot_.Active()) {
    boot_.Take(telegram);
    return {};
  }
  // At least one byte must follow the header: AnswerCommand reads t[6] without checking the length
  // again.
  if (telegram.size() < dl::kHeaderSize + 1) return {};
  if (std::vector<Bytes> replies; s0_.Take(telegram, replies)) return replies;
  switch (telegram[5]) {
    case dl::TGT_COMMAND: return AnswerCommand(telegram);
    case dl::TGT_ENCODER_COMMAND: {
      std::vector<Bytes> replies;
      if (boards_.Take(telegram, replies)) return replies;
      // This start of the audio boards does not use up the telegram; it still goes to
      // AnswerEncoder like other encoder commands.
      if (telegram.size() >= 8 && telegram[6] == 0xFF && telegram[7] == 0x01) boards_.Boot();
      return AnswerEncoder(telegram);
    }
    case dl::TGT_TEXT: {
      // The text ends at its first NUL or, if there is none, at the end of the telegram.
      const std::string text(telegram.begin() + dl::kHeaderSize,
                             std::find(telegram.begin() + dl::kHeaderSize, telegram.end(), uint8_t{0}));
      // Only the exact text "reset" reaches the boot loader. If OnReset returns false, the reset
      // is answered with OK like other texts.
      if (text == "reset" && boot_.OnReset()) return {};
      return {Reply(dl::TGT_TEXT_REPLY, {'O', 'K', 0})};
    }
    default: return {};
  }
}

// Reads past the end of the telegram give 0, so a short setting command stores zeros for what it
// lacks instead of being refused. Codes that only store something, and unknown codes, return an
// empty list.
std::vector<Bytes> KorvaResponder::AnswerCommand(const Bytes& t) {
  auto at = [&t](size_t i) -> uint8_t { return i < t.size() ? t[i] : 0; };
  // the bytes from 7 on, n of them (zero where the telegram is shorter)
  auto data = [&](size_t n) {
    Bytes b(n, 0);
    for (size_t i = 0; i < n; ++i) b[i] = at(7 + i);
    return b;
  };
  // Remembered under the lock and used after it, because SetRole takes the partner's own lock.
  // Calling it with lock_ held could deadlock two devices that take over from each other at the
  // same moment.
  KorvaResponder* partner = nullptr;
  std::vector<Bytes> out;
  {
    std::lock_guard<std::mutex> g(lock_);
    DeviceSettings& s = settings_;
    switch (t[6]) {
      case dl::SM_SET_PARAMETER: s.parameters[at(7)] = at(8); break;
      case kDownloadModeCode: boards_.SetDownloadMode(at(7) != 0); break;
      case kSearchBoardsCode: boards_.Search(); break;
      // The answer comes under the code of the set command, with the id and its value. Asking for
      // a parameter that was never set adds it with the value 0.
      case dl::SM_GET_PARAMETER: out.push_back(Command(dl::SM_SET_PARAMETER, {at(7), s.parameters[at(7)]})); break;
      case dl::SM_GET_DEVICE_INFO: out.push_back(Command(28, DeviceInfo(hardwareType_))); break;
      case dl::SM_GET_ALARM_STATUS: out.push_back(Command(29, AlarmStatusLocked())); break;
      case dl::SM_GET_CODEC_LIST:
      case dl::SM_DETECT_ENCODERS: {
        // The addresses in board order, closed by a zero: 21 22 00 in hex for the two default
        // encoders.
        Bytes list;
        for (const EncoderBoard& b : encoders_) list.push_back(b.address);
        list.push_back(0);
        out.push_back(Command(56, list));
        break;
      }
      case dl::SM_TRANSPORT_DATA:
        // Everything from the code on goes back behind a new header, since the addresses must be
        // those of a telegram from the device to the host.
        if (transportEcho_) out.push_back(Reply(dl::TGT_COMMAND, Bytes(t.begin() + 6, t.end())));
        break;
      case dl::SM_CODE_86: {
        // [a b c n] and the n bytes, their third byte holding their count less 3
        Bytes d(t.begin() + std::min<size_t>(t.size(), 10), t.end());
        if (d.size() < 3) d.resize(3);
        // The upper three bits stay, the lower five take the count. With six bytes and d[2] = 0xA7
        // the result is 0xA3, and the reply's n is 6.
        d[2] = static_cast<uint8_t>((d[2] & 0xE0) | ((d.size() - 3) & 0x1F));
        Bytes reply = {at(7), at(8), at(9), static_cast<uint8_t>(d.size())};
        reply.insert(reply.end(), d.begin(), d.end());
        out.push_back(Command(86, reply));
        break;
      }
      case dl::SM_GET_STREAM_CONFIG: out.push_back(Command(88, StreamConfigLocked())); break;
      case dl::SM_GET_FRAME_COUNTER: out.push_back(Command(89, FrameCounterLocked())); break;
      case dl::SM_SET_STREAM_IDS:
        // Stored at its full 40 bytes even from a short telegram, so the reply has the same length
        // whatever came in.
        s.streamIds = data(40);
        out.push_back(Command(90, s.streamIds));
        break;
      case dl::SM_SET_SPP_ID:
        // High byte first: 12 34 in hex is stored as 0x1234.
        s.sppId = static_cast<uint16_t>(at(7) << 8 | at(8));
        out.push_back(Command(92, {at(7), at(8)}));
        break;
      case dl::SM_SET_STI_TX_SLOTS:
        s.outFirstSlot = at(7);
        s.outUsedSlots = at(8);
        s.cfLength = at(9);
        s.pair = at(10);
        break;
      case dl::SM_SET_STI_HSD_INPUT:
        s.hsdRate = at(7);
        s.lsdInput = at(9);
        break;
      case dl::SM_SET_STI_E1_INPUT:
        s.e1Input = at(7);
        s.inFirstSlot = at(8);
        s.inUsedSlots = at(9);
        break;
      // The 20 bytes are both halves of ten slots, the size StreamConfigLocked indexes; from here
      // on they replace its default of 4.
      case dl::SM_SET_SLOT_CONFIG: s.slotConfig = data(20); break;
      case dl::SM_SMUX_RECONFIG: s.streams = data(62); break;
      case dl::SM_GET_STATUS_161: out.push_back(Command(161, StatusLocked())); break;
      case dl::SM_GET_ENCODER_STATUS: out.push_back(Command(162, EncoderStatusLocked())); break;
      case dl::SM_SET_LINK_STATE: out.push_back(Command(168, {at(7)})); break;
      // the device record: nothing the station reads, nothing recorded
      case dl::SM_GET_DEVICE_RECORD: out.push_back(Command(169, Bytes(78, 0))); break;
      case dl::RDZ_KEEP_ALIVE: {
        // The same bits as in Status1 and Status2, built here because those two lock lock_
        // themselves and it is already held. A change to one place must be made in the other.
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

// Parameters start at telegram byte 8, after address and sub code. The info reply has a fixed
// layout and returns early with its own header; the other cases fill data, which is sent behind
// the address and the sub code. Settings change the board before they are answered.
Bytes KorvaResponder::EncoderReply(EncoderBoard& board, uint8_t sub, const Bytes& t) {
  auto at = [&t](size_t i) -> uint8_t { return i < t.size() ? t[i] : 0; };
  Bytes data;
  switch (sub) {
    case dl::ENC_INFO_56: {
      // texts at 50 (10), 70 (8) and 81 (13: the name), the information byte at 109
      Bytes r(kEncoderInfoLength, 0);
      r[5] = dl::TGT_ENCODER_REPLY;
      // The address as two hex digits: 0x21 becomes "21", giving the texts "ENC-21", "V1.2.21"
      // and, for a board without a name, "SN-0000021".
      const std::string id = {static_cast<char>(kHex[board.address >> 4]), static_cast<char>(kHex[board.address & 15])};
      PutText(r, 50, "ENC-" + id, 10);
      PutText(r, 70, "V1.2." + id, 8);
      PutText(r, 81, board.name.empty() ? "SN-00000" + id : board.name, 13);
      r[109] = encoderInfoByte_;
      r[6] = board.address;
      r[7] = sub;
      r[0] = dl::kHostAddress;
      r[2] = dl::kDeviceAddress;
      return r;
    }
    case dl::ENC_CODE_80:
      // the level control interval in the third byte
      data = {0, 0, board.lci, 0, 0, 0, 0, 0};
      break;
    case dl::ENC_STATUS_27: {
      // a byte of its own, then the parameter pairs (code, value) and the name entry last
      data = {0, 2, board.levelIn, 5, board.impedance, 9, board.interface, 14, board.copy, 15, board.copyRight,
              19, board.pad, 24, board.equipment, dl::ENC_CONFIG_57};
      data.insert(data.end(), board.name.begin(), board.name.end());
      data.push_back(0);
      break;
    }
    case dl::ENC_CODE_52:
      // a byte of its own, the three alarm bytes, a byte of its own
      data = {0, board.alarms[0], board.alarms[1], board.alarms[2], 0};
      break;
    default:
      // a setting the host gives the encoder, kept; the parameters back, at least two bytes
      switch (sub) {
        case 2: board.levelIn = at(8); break;
        case 5: board.impedance = at(8); break;
        case 9: board.interface = at(8); break;
        case 14: board.copy = at(8); break;
        case 15: board.copyRight = at(8); break;
        case 19: board.pad = at(8); break;
        case 70: board.lci = at(8); break;
        case dl::ENC_CONFIG_57:
          // Only a 3 in byte 8 changes the name; other values leave it alone but are still echoed
          // below. A 3 followed directly by NUL clears the name, and the info reply then uses the
          // serial text.
          if (at(8) == 3) {
            // [3] and the name up to its NUL, at most 13 characters
            std::string name;
            for (size_t i = 9; i < t.size() && t[i] != 0 && name.size() < 13; ++i) name += static_cast<char>(t[i]);
            board.name = name;
          }
          break;
        default: break;
      }
      // Sub codes without a case above are echoed too. A telegram of just 8 bytes is answered with
      // two zeros.
      data.assign(t.begin() + std::min<size_t>(t.size(), 8), t.end());
      if (data.size() < 2) data.resize(2);
      break;
  }
  Bytes bytes(data.size() + 2);
  bytes[0] = board.address;
  bytes[1] = sub;
  std::copy(data.begin(), data.end(), bytes.begin() + 2);
  return Reply(dl::TGT_ENCODER_REPLY, bytes);
}

// Gives one reply for each matching board, in list order, so a setting sent to kAllEncoders is
// stored in each of them. An address that no board has gets no reply.
std::vector<Bytes> KorvaResponder::AnswerEncoder(const Bytes& t) {
  if (t.size() < 8) return {};
  std::lock_guard<std::mutex> g(lock_);
  const uint8_t board = t[6];
  const uint8_t sub = t[7];
  std::vector<Bytes> out;
  for (EncoderBoard& b : encoders_)
    if (board == dl::kAllEncoders || board == b.address) out.push_back(EncoderReply(b, sub, t));
  return out;
}

// Works in one direction: a take-over here sets only this partner to standby, so in a pair each
// side must be given the other. The pointer is not owned and must stay valid while it is set.
void KorvaResponder::SetPartner(KorvaResponder* partner) {
  std::lock_guard<std::mutex> g(lock_);
  partner_ = partner;
}

// Changes this side only. The partner's take-over calls it, so passing the change on from here
// would undo that take-over.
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

// Builds all boards anew, so names, alarms and levels of the former ones are lost, even at the
// same address. The slot configuration and streams in settings_ stay and apply to the new boards
// by position.
void KorvaResponder::SetEncoders(std::vector<uint8_t> addresses) {
  std::lock_guard<std::mutex> g(lock_);
  encoders_.clear();
  for (uint8_t a : addresses) encoders_.push_back(FreshBoard(a));
}

std::vector<EncoderBoard> KorvaResponder::Encoders() const {
  std::lock_guard<std::mutex> g(lock_);
  return encoders_;
}

void KorvaResponder::SetClock(platform::Clock* clock) {
  std::lock_guard<std::mutex> g(lock_);
  clock_ = clock;
}

DeviceSettings KorvaResponder::Settings() const {
  std::lock_guard<std::mutex> g(lock_);
  return settings_;
}

bool KorvaResponder::SetSystemAlarm(int alarm, bool on) {
  if (alarm < 1 || alarm > 40) return false;
  std::lock_guard<std::mutex> g(lock_);
  // Alarms count from 1, bits from 0: alarm 10 is bit 1 (0x02) of byte 1, alarm 40 bit 7 of byte
  // 4.
  const auto bit = static_cast<uint8_t>(1u << ((alarm - 1) % 8));
  uint8_t& b = systemAlarms_[static_cast<size_t>((alarm - 1) / 8)];
  b = static_cast<uint8_t>(on ? b | bit : b & ~bit);
  return true;
}

// Returns false, with nothing changed, for a number outside 45 to 68 or an address no board has.
// Alarm 45 is bit 0 of the first byte, alarm 68 bit 7 of the third.
bool KorvaResponder::SetEncoderAlarm(uint8_t address, int alarm, bool on) {
  if (alarm < 45 || alarm > 68) return false;
  std::lock_guard<std::mutex> g(lock_);
  EncoderBoard* board = FindEncoder(address);
  if (!board) return false;
  const auto bit = static_cast<uint8_t>(1u << ((alarm - 45) % 8));
  uint8_t& b = board->alarms[static_cast<size_t>((alarm - 45) / 8)];
  b = static_cast<uint8_t>(on ? b | bit : b & ~bit);
  return true;
}

bool KorvaResponder::SetSynchronous(uint8_t address, bool on) {
  std::lock_guard<std::mutex> g(lock_);
  EncoderBoard* board = FindEncoder(address);
  if (!board) return false;
  board->synchronous = on;
  return true;
}

void KorvaResponder::SetLineFailed(LineInput input, bool failed) {
  std::lock_guard<std::mutex> g(lock_);
  // The value of the input is the index, in the order E1, HSD, LSD that EncoderStatusLocked and
  // Describe rely on.
  lineFailed_[static_cast<int>(input)] = failed;
}

// One value for all encoders, sent as the last byte of their info reply.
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

std::string KorvaResponder::DescribeSettings() const {
  std::lock_guard<std::mutex> g(lock_);
  const DeviceSettings& s = settings_;
  // Looks the parameter up without adding it, unlike the get command; one that was never set shows
  // as 0.
  auto parameter = [&](uint8_t id) {
    const auto it = s.parameters.find(id);
    return it == s.parameters.end() ? 0 : it->second;
  };
  std::string text = Format("line interface %u, clock %u, frame format %u; output slots %u from %u, "
                            "control file %u bytes%s\n",
                            parameter(1), parameter(4), parameter(28), s.outUsedSlots, s.outFirstSlot, s.cfLength,
                            s.pair ? ", pair" : "");
  text += Format("E1 input %u: %u slots from %u; HSD rate %u; LSD input %u at rate %u; SPP id %04X\n", s.e1Input,
                 s.inUsedSlots, s.inFirstSlot, s.hsdRate, s.lsdInput, parameter(8), s.sppId);
  const Bytes stream = StreamConfigLocked();
  for (size_t i = 0; i < encoders_.size(); ++i) {
    const EncoderBoard& b = encoders_[i];
    // The stream bytes cover ten encoder slots. Without the i < 10 tests an eleventh encoder would
    // show bytes of the next group, such as stream[30], the type of slot 1, as its rate.
    text += Format("encoder %zu at %02X: %u slots, rate %u, type %u, sampling %u; level %u, impedance %u, "
                   "interface %u, copy %u, copyright %u, PAD %u, LCI %u, name \"%s\"%s\n",
                   i + 1, b.address, i < 10 ? stream[i] : 0, i < 10 ? stream[20 + i] : 0, i < 10 ? stream[30 + i] : 0,
                   i < 10 ? stream[40 + i] : 0, b.levelIn, b.impedance, b.interface, b.copy, b.copyRight, b.pad, b.lci,
                   b.name.c_str(), b.synchronous ? "" : ", not synchronous");
  }
  // Only slots with bit 7 of their flags set are listed. The id is put together high byte first:
  // flags 0x80 with 0x12 and 0x34 show as stream 1234.
  for (size_t k = 0; k < 10; ++k)
    if (stream[50 + k] & 0x80)
      text += Format("external stream %04X: flags %02X\n", stream[60 + k] << 8 | stream[70 + k], stream[50 + k]);
  return text;
}

std::string KorvaResponder::Describe() const {
  std::lock_guard<std::mutex> g(lock_);
  std::string s = RoleName(role_);
  if (alarm_) s += ", alarm";
  if (missingKeepAlive_) s += ", misses keep-alive";
  if (transportEcho_) s += ", echoes transport data";
  // Reverses the numbering of SetSystemAlarm: byte 1, bit 1 is alarm 10. The device's alarm state
  // shows as plain "alarm" above and does not add an "alarm 1" here.
  for (size_t i = 0; i < systemAlarms_.size(); ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (systemAlarms_[i] >> bit & 1) s += ", alarm " + std::to_string(i * 8 + static_cast<size_t>(bit) + 1);
  for (const EncoderBoard& b : encoders_) {
    for (size_t i = 0; i < b.alarms.size(); ++i)
      for (int bit = 0; bit < 8; ++bit)
        if (b.alarms[i] >> bit & 1)
          s += Format(", alarm %zu of encoder %02X", 45 + i * 8 + static_cast<size_t>(bit), b.address);
    if (!b.synchronous) s += Format(", encoder %02X not synchronous", b.address);
  }
  static const char* const kInputs[] = {"E1", "HSD", "LSD"};
  for (int i = 0; i < 3; ++i)
    if (lineFailed_[i]) s += std::string(", ") + kInputs[i] + " input failed";
  return s;
}

}  // namespace vyd::korva
