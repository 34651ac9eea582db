#pragma once
// The KORVA device as the download program sees it: an emulated device (KorvaDevice.h)
// on a pseudo-terminal whose responder answers the download program's telegrams.
//
// The device acknowledges every telegram with 'x' (code 1, or 2 for a wrong CRC; the
// line faults of KorvaDevice apply: lost acknowledgements, wrong CRCs, silence). Behind
// the acknowledgement it answers, for the unit the telegram's sub-address names (0 the
// device itself, 0x71 to 0x7F a configured slave unit; others get no answer):
//   'l' command telegrams, by code:
//     28 device information, 29 status (31 or 32 bytes), 56 and 100 the codec list,
//     107 the system parameters (only while the unit is open: no password, or the right
//     one given), 1 stores a configuration parameter and echoes it, 106 stores a system
//     parameter, 8 nothing; every other code of the device's replies (3, 21, 36, 43, 68,
//     80, 105, 172, 174, 175) with its reply from the unit's model
//   'p' console texts: "help <password>" opens the unit (or not) and answers with an 'r'
//     text, "set cr" and "reset" with '0' lines, other texts as told (SetConsoleAnswer),
//     else an 'r' text saying the command is unknown
//   0xA4 board commands for the unit's boards (address 255 reaches all of them), by
//     sub-command: 0x1B the parameter list, 0x38 the board information, 0x50 answer 80,
//     0x34 the alarm bits, 0x51 the Q answer, any other the value of that parameter
// Replies carry the unit's sub-address in byte 1. A unit may be told to send further
// telegrams after its reply to a code (SetTrailer), and the device sends any reply of a
// unit on its own (SendReply).
//
// The models are plain data; every call may come from any thread.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/korva-emulator/KorvaDevice.h"

namespace vyd::korva {

// One audio board of a unit.
struct DownloadBoardModel {
  uint8_t address = 0x85;
  std::string name = "Codec";     // board information: 13 characters from byte 81
  std::string version = "V2.10";  // board information: 10 characters from byte 50
  // The boot EPROM version byte at 109 (the answer is then 110 bytes long); nullopt: the
  // answer is 109 bytes long and has none.
  std::optional<uint8_t> bootVersion = 0x21;
  // The parameter list, in order (19 status bits, 24 board type, 54 state, 50, ...).
  std::vector<std::pair<uint8_t, uint8_t>> parameters = {{24, 2}, {19, 0x13}, {54, 0}, {50, 7}};
  // A name after the name code 0x39 at the end of the parameter list ("" none).
  std::string listName;
  uint8_t answer80 = 3;
  bool ctEnabled = false;
  std::vector<uint8_t> alarms = {0, 0, 0};
  bool qFlag = false;
  uint8_t q1 = 0;
  uint8_t q2 = 0;
  uint8_t decoderByte = 0x10;  // the board's byte of reply 36
};

struct S0ChannelModel {
  uint8_t state = 0;
  uint8_t second = 0;
  uint16_t value = 0;
  std::string text1;
  std::string text2;
};

// One unit: the device itself or a slave unit behind it.
struct DownloadUnitModel {
  // device information (reply 28)
  uint8_t qibMajor = 2;
  uint8_t qibMinor = 5;
  uint8_t hardwareType = 0x18;
  uint8_t s0Major = 1;
  uint8_t s0Minor = 3;
  bool sti = false;
  // status (reply 29)
  std::vector<uint8_t> alarms = {0, 0, 0, 0, 0};
  uint8_t statusByte = 0;
  std::string s0Text = "S0 ready";
  bool longStatus = true;  // 32 bytes with the access byte at 31; else 31 bytes
  uint8_t accessByte = 0x06;
  // the login: empty = always open
  std::string password;
  bool open = false;  // the right password was given
  // parameters
  std::array<uint8_t, 30> systemParameters{};
  std::array<uint8_t, 256> configParameters{};
  size_t configCount = 20;  // how many configuration parameters reply 3 carries (from index 1)
  // boards and slave units; the codec list gives the boards' addresses, then the slave
  // units, unless codecList says otherwise
  std::vector<DownloadBoardModel> boards;
  std::vector<uint8_t> slaveUnits;
  std::optional<std::vector<uint8_t>> codecList;
  // the other replies
  std::array<uint8_t, 26> counters{};          // reply 21: two records of 13 bytes
  std::array<S0ChannelModel, 6> s0Channels{};  // reply 68, for the channel asked (byte 7)
  std::array<uint8_t, 2> s0Common{};
  // reply 80: at most 8 characters each; "\xFF" sends a field of 0xFF (number unchanged)
  std::array<std::array<std::string, 6>, 2> storedNumbers{};
  bool secondNumbers = true;  // reply 80 carries the second codec number
  uint8_t code105Byte = 0xFF;
  std::string code105Text;
  uint8_t code174 = 0x11;
  std::array<uint8_t, 2> code175Bytes = {1, 2};
  std::array<std::string, 6> code175Texts = {"t1", "t2", "t3", "t4", "t5", "t6"};
  // console
  bool textReplyWithoutNul = false;  // 'r' answers go out without their NUL

  bool IsOpen() const { return password.empty() || open; }
};

class DownloadDevice {
 public:
  DownloadDevice();
  ~DownloadDevice();
  DownloadDevice(const DownloadDevice&) = delete;
  DownloadDevice& operator=(const DownloadDevice&) = delete;

  bool Start(std::string* error = nullptr) { return line_.Start(error); }
  void Stop() { line_.Stop(); }
  const std::string& PortPath() const { return line_.PortPath(); }
  // The line underneath, for its faults (DropAcks, CorruptFrames, SetSilent, ...), its
  // history and its observer.
  KorvaDevice& Line() { return line_; }

  // The unit of a sub-address (0: the device itself); a slave unit also has to be in the
  // device's slaveUnits to be reported.
  void SetUnit(uint8_t subAddress, DownloadUnitModel unit);
  DownloadUnitModel Unit(uint8_t subAddress) const;
  template <class F>
  void UpdateUnit(uint8_t subAddress, F&& change) {
    std::lock_guard<std::mutex> g(lock_);
    change(units_[subAddress]);
  }
  void RemoveUnit(uint8_t subAddress);

  // The answer to a console text ('r' or '0' telegrams with their texts, in order).
  void SetConsoleAnswer(std::string text, std::vector<std::pair<uint8_t, std::string>> answers);
  // Telegrams (bytes 0 .. L-1) the unit sends after its reply to a command code.
  void SetTrailer(uint8_t subAddress, uint8_t code, std::vector<Bytes> telegrams);
  // Makes the unit send its reply of the code now (as if asked).
  bool SendReply(uint8_t subAddress, uint8_t code);

  // The replies to one telegram of the host (bytes 0 .. L-1): what the responder sends.
  std::vector<Bytes> Answer(const Bytes& telegram);

  // A console text telegram of the device ('r' or '0').
  static Bytes TextTelegram(uint8_t type, uint8_t subAddress, const std::string& text, bool withNul = true);
  // The reply of a unit to a command code (nullopt: the unit does not answer it).
  // Commands 1 and 106 store their parameter in the unit.
  static std::optional<Bytes> CommandReply(DownloadUnitModel& unit, uint8_t subAddress, uint8_t code,
                                           const Bytes& request);
  static std::vector<Bytes> BoardReplies(const DownloadUnitModel& unit, uint8_t subAddress,
                                         const Bytes& request);

 private:
  std::vector<Bytes> AnswerText(DownloadUnitModel& unit, uint8_t subAddress, const std::string& text);

  KorvaDevice line_;
  mutable std::mutex lock_;
  std::map<uint8_t, DownloadUnitModel> units_;
  std::map<std::string, std::vector<std::pair<uint8_t, std::string>>> consoleAnswers_;
  std::map<std::pair<uint8_t, uint8_t>, std::vector<Bytes>> trailers_;
};

}  // namespace vyd::korva
