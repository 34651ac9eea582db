/*
 * Answers a host's telegrams from unit models kept in memory. The line hands each telegram to
 * Answer, which finds the unit by byte 1 and branches on the type in byte 5 to command replies,
 * console texts or board replies. One mutex guards the units, the console answers and the
 * trailers, so callers may change them while the line runs. Some commands and console texts change
 * the unit, so later replies can depend on earlier telegrams.
 */
#include "tools/korva-emulator/DownloadDevice.h"

#include <algorithm>
#include <cstring>

#include "common/Format.h"

namespace vyd::korva {
namespace {

constexpr uint8_t kCommand = 0x6C;    // 'l'
constexpr uint8_t kText = 0x70;       // 'p'
constexpr uint8_t kTextReply = 0x72;  // 'r'
constexpr uint8_t kTextLine = 0x30;   // '0'
constexpr uint8_t kBoardCommand = 0xA4;
constexpr uint8_t kBoardReply = 0xA5;
constexpr uint8_t kHost = 3;
constexpr uint8_t kDevice = 7;

// A reply of size bytes with its header, zero-filled.
Bytes Reply(uint8_t sub, uint8_t type, size_t size) {
  // size must be at least 6, because the header is written without a check. Bytes a caller does
  // not fill go out as 0.
  Bytes b(size, 0);
  b[0] = kHost;
  b[1] = sub;
  b[2] = kDevice;
  b[3] = 0;
  b[4] = static_cast<uint8_t>(size);
  b[5] = type;
  return b;
}

// Puts text at a position, at most max characters, the rest of the field left as it is.
void Put(Bytes& b, size_t at, const std::string& text, size_t max) {
  // The last test keeps the write inside the buffer, so a text that is too long is cut; Append is
  // the one that grows it.
  for (size_t i = 0; i < text.size() && i < max && at + i < b.size(); ++i)
    b[at + i] = static_cast<uint8_t>(text[i]);
}

// A text with its NUL appended at a position (the bytes grow as needed).
void Append(Bytes& b, size_t at, const std::string& text) {
  // Room for the NUL is counted in: the text "AB" at 24 makes the telegram 27 bytes long, with the
  // NUL at 26.
  if (b.size() < at + text.size() + 1) b.resize(at + text.size() + 1, 0);
  Put(b, at, text, text.size());
  b[at + text.size()] = 0;
}

std::string TextOf(const Bytes& t) {
  std::string s;
  for (size_t p = 6; p < t.size() && t[p] != 0; ++p) s += static_cast<char>(t[p]);
  return s;
}

std::vector<uint8_t> CodecListOf(const DownloadUnitModel& unit) {
  if (unit.codecList) return *unit.codecList;
  std::vector<uint8_t> list;
  for (const DownloadBoardModel& b : unit.boards) list.push_back(b.address);
  list.insert(list.end(), unit.slaveUnits.begin(), unit.slaveUnits.end());
  return list;
}

std::optional<Bytes> BoardReply(const DownloadBoardModel& board, uint8_t sub, uint8_t subCommand) {
  switch (subCommand) {
    // The code and value pairs start at byte 9, so the four default parameters fill bytes 9 to 16.
    // The name follows as 0x39 and its characters, without a NUL.
    case 0x1B: {
      Bytes b = Reply(sub, kBoardReply, 9);
      for (const auto& [code, value] : board.parameters) {
        b.push_back(code);
        b.push_back(value);
      }
      if (!board.listName.empty()) {
        b.push_back(0x39);
        for (char c : board.listName) b.push_back(static_cast<uint8_t>(c));
      }
      b[6] = board.address;
      b[7] = subCommand;
      return b;
    }
    case 0x38: {
      Bytes b = Reply(sub, kBoardReply, board.bootVersion ? 110 : 109);
      Put(b, 50, board.version, 10);
      Put(b, 81, board.name, 13);
      if (board.bootVersion) b[109] = *board.bootVersion;
      b[6] = board.address;
      b[7] = subCommand;
      return b;
    }
    case 0x50: {
      Bytes b = Reply(sub, kBoardReply, 15);
      b[10] = board.answer80;
      b[13] = board.ctEnabled ? 1 : 0;
      b[6] = board.address;
      b[7] = subCommand;
      return b;
    }
    case 0x34: {
      Bytes b = Reply(sub, kBoardReply, 9);
      b.insert(b.end(), board.alarms.begin(), board.alarms.end());
      b[6] = board.address;
      b[7] = subCommand;
      return b;
    }
    case 0x51: {
      Bytes b = Reply(sub, kBoardReply, 12);
      b[9] = board.qFlag ? 1 : 0;
      b[10] = board.q1;
      b[11] = board.q2;
      b[6] = board.address;
      b[7] = subCommand;
      return b;
    }
    default:
      // A sub-command without a case of its own is looked up as a parameter code, and the first
      // entry with that code answers. If there is none, the board stays silent.
      for (const auto& [code, value] : board.parameters) {
        if (code != subCommand) continue;
        Bytes b = Reply(sub, kBoardReply, 9);
        b[6] = board.address;
        b[7] = subCommand;
        b[8] = value;
        return b;
      }
      return std::nullopt;
  }
}

}  // namespace

DownloadDevice::DownloadDevice() {
  units_[0] = DownloadUnitModel{};
  line_.SetResponder([this](const Bytes& telegram) { return Answer(telegram); });
}

DownloadDevice::~DownloadDevice() {
  // line_ is the first member and so is destroyed last, after lock_ and the maps its responder
  // uses. It has to be stopped here, while they still exist.
  line_.Stop();
}

void DownloadDevice::SetUnit(uint8_t subAddress, DownloadUnitModel unit) {
  std::lock_guard<std::mutex> g(lock_);
  units_[subAddress] = std::move(unit);
}

DownloadUnitModel DownloadDevice::Unit(uint8_t subAddress) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = units_.find(subAddress);
  // An unknown sub-address gives a default model, so the result does not tell whether the unit
  // exists.
  return it == units_.end() ? DownloadUnitModel{} : it->second;
}

void DownloadDevice::RemoveUnit(uint8_t subAddress) {
  std::lock_guard<std::mutex> g(lock_);
  units_.erase(subAddress);
}

void DownloadDevice::SetConsoleAnswer(std::string text,
                                      std::vector<std::pair<uint8_t, std::string>> answers) {
  std::lock_guard<std::mutex> g(lock_);
  consoleAnswers_[std::move(text)] = std::move(answers);
}

void DownloadDevice::SetTrailer(uint8_t subAddress, uint8_t code, std::vector<Bytes> telegrams) {
  std::lock_guard<std::mutex> g(lock_);
  trailers_[{subAddress, code}] = std::move(telegrams);
}

bool DownloadDevice::SendReply(uint8_t subAddress, uint8_t code) {
  std::optional<Bytes> reply;
  {
    std::lock_guard<std::mutex> g(lock_);
    auto it = units_.find(subAddress);
    if (it == units_.end()) return false;
    // The request made up here ends at byte 6, so CommandReply reads every parameter byte as 0:
    // code 68 gives channel 0, and code 1 stores 0 in parameter 0. Trailers are not sent on this
    // path.
    reply =
        CommandReply(it->second, subAddress, code, Bytes{kDevice, subAddress, kHost, 0, 7, kCommand, code});
  }
  if (!reply) return false;
  // The line is called after the lock is released, because its responder takes the same
  // non-recursive mutex in Answer.
  line_.Send(*reply);
  return true;
}

Bytes DownloadDevice::TextTelegram(uint8_t type, uint8_t subAddress, const std::string& text, bool withNul) {
  Bytes b = Reply(subAddress, type, 6);
  for (char c : text) b.push_back(static_cast<uint8_t>(c));
  if (withNul) b.push_back(0);
  // The length is set again because Reply wrote it for the bare header: "reset" with its NUL makes
  // 12 bytes.
  b[4] = static_cast<uint8_t>(b.size());
  return b;
}

std::optional<Bytes> DownloadDevice::CommandReply(DownloadUnitModel& unit, uint8_t sub, uint8_t code,
                                                  const Bytes& request) {
  auto at = [&](size_t p) -> uint8_t { return p < request.size() ? request[p] : 0; };
  switch (code) {
    case 28: {
      Bytes b = Reply(sub, kCommand, 17);
      b[6] = code;
      b[8] = unit.qibMajor;
      b[9] = unit.qibMinor;
      b[12] = unit.hardwareType;
      b[13] = unit.s0Major;
      b[14] = unit.s0Minor;
      b[16] = unit.sti ? 1 : 0;
      return b;
    }
    case 29: {
      Bytes b = Reply(sub, kCommand, unit.longStatus ? 32 : 31);
      b[6] = code;
      // Up to nine alarm bytes fit, at 7 to 15; the bound keeps them off the status byte at 16.
      for (size_t i = 0; i < unit.alarms.size() && 7 + i < 16; ++i) b[7 + i] = unit.alarms[i];
      b[16] = unit.statusByte;
      Put(b, 18, unit.s0Text, 12);  // its NUL at 30 at the latest
      if (unit.longStatus) b[31] = unit.accessByte;
      return b;
    }
    case 56:
    case 100: {
      Bytes b = Reply(sub, kCommand, 7);
      b[6] = 56;
      for (uint8_t a : CodecListOf(unit)) b.push_back(a);
      b.push_back(0);
      return b;
    }
    case 107: {
      if (!unit.IsOpen()) return std::nullopt;  // a locked unit keeps its system parameters
      Bytes b = Reply(sub, kCommand, 7);
      b[6] = code;
      b.insert(b.end(), unit.systemParameters.begin(), unit.systemParameters.end());
      return b;
    }
    case 1: {
      // An index byte cannot miss the array, which has 256 entries. The value is stored first, so
      // a later reply 3 can carry it.
      unit.configParameters[at(7)] = at(8);
      Bytes b = Reply(sub, kCommand, 9);
      b[6] = code;
      b[7] = at(7);
      b[8] = at(8);
      return b;
    }
    case 106:
      if (at(7) < unit.systemParameters.size()) unit.systemParameters[at(7)] = at(8);
      return std::nullopt;
    case 8:
      return std::nullopt;
    case 3: {
      Bytes b = Reply(sub, kCommand, 7);
      b[6] = code;
      // Seven bytes and 248 parameters make 255, the largest telegram length one byte can hold.
      // Index 0 is not sent.
      const size_t n = std::min<size_t>(unit.configCount, 248);
      for (size_t i = 1; i <= n; ++i) b.push_back(unit.configParameters[i]);
      return b;
    }
    case 21: {
      Bytes b = Reply(sub, kCommand, 7);
      b[6] = code;
      b.insert(b.end(), unit.counters.begin(), unit.counters.end());
      return b;
    }
    case 36: {
      Bytes b = Reply(sub, kCommand, 7);
      b[6] = code;
      for (const DownloadBoardModel& board : unit.boards) b.push_back(board.decoderByte);
      return b;
    }
    case 43: {
      Bytes b = Reply(sub, kCommand, 7);
      b[6] = code;
      return b;
    }
    case 68: {
      const uint8_t channel = at(7);
      Bytes b = Reply(sub, kCommand, 24);
      b[6] = code;
      b[7] = channel;
      b[9] = unit.s0Common[0];
      b[12] = unit.s0Common[1];
      // There are six channels. For a higher number the channel's fields stay 0 and the text at 24
      // is empty, but the reply still goes out.
      if (channel < unit.s0Channels.size()) {
        const S0ChannelModel& c = unit.s0Channels[channel];
        b[8] = c.state;
        b[10] = c.second;
        b[13] = static_cast<uint8_t>(c.value & 0xFF);
        b[14] = static_cast<uint8_t>(c.value >> 8);
        Put(b, 15, c.text2, 8);
        Append(b, 24, c.text1);
      } else {
        Append(b, 24, "");
      }
      return b;
    }
    case 80: {
      Bytes b = Reply(sub, kCommand, unit.secondNumbers ? 115 : 61);
      b[6] = code;
      // A field is 8 characters and a NUL, hence the step of 9. The first set has its fields at 7,
      // 16, 25, 34, 43 and 52 and ends at 60; the second runs from 61 to 114.
      for (size_t set = 0; set < (unit.secondNumbers ? 2u : 1u); ++set)
        for (size_t k = 0; k < 6; ++k) Put(b, (set ? 61 : 7) + 9 * k, unit.storedNumbers[set][k], 8);
      return b;
    }
    case 105: {
      Bytes b = Reply(sub, kCommand, 9);
      b[6] = code;
      b[7] = unit.code105Byte;
      Append(b, 9, unit.code105Text);
      return b;
    }
    case 172: {
      Bytes b = Reply(sub, kCommand, 7);
      b[6] = code;
      b.insert(b.end(), unit.alarms.begin(), unit.alarms.end());
      return b;
    }
    case 174: {
      Bytes b = Reply(sub, kCommand, 8);
      b[6] = code;
      b[7] = unit.code174;
      return b;
    }
    case 175: {
      Bytes b = Reply(sub, kCommand, 64);
      b[6] = code;
      b[7] = unit.code175Bytes[0];
      b[8] = unit.code175Bytes[1];
      // Each limit leaves a zero before the next field: the first text may fill 9 to 19, and 20
      // stays 0. The sixth text has no limit and ends the telegram.
      static constexpr size_t kAt[] = {9, 21, 30, 51, 59};
      static constexpr size_t kMax[] = {11, 8, 20, 7, 4};
      for (size_t i = 0; i < 5; ++i) Put(b, kAt[i], unit.code175Texts[i], kMax[i]);
      Append(b, 64, unit.code175Texts[5]);
      return b;
    }
    default:
      return std::nullopt;
  }
}

std::vector<Bytes> DownloadDevice::BoardReplies(const DownloadUnitModel& unit, uint8_t sub,
                                                const Bytes& request) {
  std::vector<Bytes> out;
  if (request.size() < 8) return out;
  const uint8_t address = request[6];
  for (const DownloadBoardModel& board : unit.boards) {
    // With address 255 a parameter that only some boards have brings replies from those alone, in
    // the order of the list.
    if (address != 255 && address != board.address) continue;
    if (auto reply = BoardReply(board, sub, request[7])) out.push_back(std::move(*reply));
  }
  return out;
}

std::vector<Bytes> DownloadDevice::AnswerText(DownloadUnitModel& unit, uint8_t sub, const std::string& text) {
  std::vector<Bytes> out;
  const bool withNul = !unit.textReplyWithoutNul;
  // Told answers come first, so they can replace a built-in text. Its effect is then skipped too:
  // a told "help secret" does not open the unit.
  auto it = consoleAnswers_.find(text);
  if (it != consoleAnswers_.end()) {
    for (const auto& [type, line] : it->second) out.push_back(TextTelegram(type, sub, line, withNul));
    return out;
  }
  // The space belongs to the command: "help abc" gives the password "abc", while "help" alone is
  // unknown. A wrong password leaves an open unit open.
  if (text.rfind("help ", 0) == 0) {
    const std::string given = text.substr(5);
    if (unit.password.empty()) {
      out.push_back(TextTelegram(kTextReply, sub, "no password needed", withNul));
    } else if (given == unit.password) {
      unit.open = true;
      out.push_back(TextTelegram(kTextReply, sub, "access granted", withNul));
    } else {
      out.push_back(TextTelegram(kTextReply, sub, "access denied", withNul));
    }
    return out;
  }
  if (text == "set cr") {
    out.push_back(TextTelegram(kTextLine, sub, "searching codecs", withNul));
    for (const DownloadBoardModel& b : unit.boards)
      out.push_back(TextTelegram(kTextLine, sub, Format("codec %02X found", b.address), withNul));
    return out;
  }
  if (text == "reset") {
    unit.open = false;
    out.push_back(TextTelegram(kTextLine, sub, "KORVA restarting", withNul));
    return out;
  }
  out.push_back(TextTelegram(kTextReply, sub, "unknown command: " + text, withNul));
  return out;
}

std::vector<Bytes> DownloadDevice::Answer(const Bytes& telegram) {
  std::vector<Bytes> out;
  if (telegram.size() < 6) return out;
  const uint8_t sub = telegram[1];
  // Held until the answer is complete, because unit points into units_ and the handlers may change
  // it.
  std::lock_guard<std::mutex> g(lock_);
  auto unit = units_.find(sub);
  if (unit == units_.end()) return out;
  switch (telegram[5]) {
    case kCommand: {
      if (telegram.size() < 7) return out;
      const uint8_t code = telegram[6];
      if (auto reply = CommandReply(unit->second, sub, code, telegram)) out.push_back(std::move(*reply));
      auto trailer = trailers_.find({sub, code});
      // Trailers go out even when the command itself has no reply, so one set for code 106 or 8 is
      // the whole answer.
      if (trailer != trailers_.end()) out.insert(out.end(), trailer->second.begin(), trailer->second.end());
      break;
    }
    case kText:
      out = AnswerText(unit->second, sub, TextOf(telegram));
      break;
    case kBoardCommand:
      out = BoardReplies(unit->second, sub, telegram);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace vyd::korva
