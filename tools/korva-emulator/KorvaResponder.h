#pragma once
// What an emulated KORVA device answers to the host's telegrams: a KorvaDevice's responder
// (KorvaDevice::SetResponder). Every request of the library's command codes gets its reply
// in the layout GetCommand reads (devicelink/ReceiveTable.h): parameters (2, answered under
// 1), device information (28, with a hardware byte that can be set), alarm status (29),
// encoder list (56, and after 100), the answers of 86, 88, 89, 90, 92, 161, 162, 167 (as
// 168) and 169, console answers to texts, and encoder replies (0xA5) from the encoder
// boards behind the device. Transport data (85) are echoed when asked for.
//
// The device keeps what the host sets, as a device keeps its settings, and reports that
// back: the line parameters (1, and the LSD rate of 95's second telegram), the STI output
// slots and control-file length (94), the HSD and LSD inputs (95), the E1 input (160), the
// slot configuration (164), the service-provider id (92), the stream ids (90), the streams
// of the last reconfiguration (165, in effect when it arrives: the device keeps no
// ensemble clock) and each encoder's settings (sub-commands 2, 5, 9, 14, 15, 19, 57, 70).
// Before the host has set anything it holds its delivered settings (DeviceSettings). The
// STI settings reply (161) and the stream configuration (88) report these, the encoder
// list the encoders it was given (SetEncoders), and the frame counter (89) counts frames of
// 24 ms since local midnight, modulo 5000, on its clock. No alarm is on, every encoder is
// synchronous and every line input good until the device is told otherwise (SetAlarm,
// SetSystemAlarm, SetEncoderAlarm, SetSynchronous, SetLineFailed: the emulator's
// commands).
//
// A device is one of a redundant pair: active or standby, in alarm or not, and it may miss
// the keep-alive of the other. It answers the keep-alive ('l' 170) with its two status
// bytes, and on a take-over ('l' 171) it becomes active and its partner standby.
//
// A software download meets the device's boot loader (BootLoader.h: after the console text
// "reset" it answers in single bytes until it has programmed its flash or is restarted)
// and its audio boards (AudioBoards.h: every download telegram answered with 'l' 43).
//
// The state may be changed from any thread while the device's thread answers.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/korva-emulator/AudioBoards.h"
#include "tools/korva-emulator/BootLoader.h"
#include "tools/korva-emulator/S0Unit.h"
#include "tools/korva-emulator/KorvaDevice.h"

namespace vyd::platform {
class Clock;
}

namespace vyd::korva {

enum class Role { Active, Standby };
const char* RoleName(Role role);

// The settings the device holds and reports; the values are those it is delivered with
// until the host sets them: the whole 2 Mbit/s line from slot 1 (30 slots, slot 16 left
// out), a control-file length of 128, the control-file back channel on input slot 1, no
// HSD or LSD input, and 4 reserved slots for each encoder.
struct DeviceSettings {
  std::map<uint8_t, uint8_t> parameters = {{1, 0}, {4, 0}, {28, 0}, {8, 0}};  // 'l' 1 id value
  uint8_t outFirstSlot = 1;   // 94 [first][used][control-file length][pair]
  uint8_t outUsedSlots = 30;
  uint8_t cfLength = 128;
  uint8_t pair = 0;
  uint8_t hsdRate = 0;        // 95 [HSD rate][0][LSD input]: 64 kbit/s units, 0 no HSD input
  uint8_t lsdInput = 0;
  uint8_t e1Input = 0;        // 160 [E1 input][first slot][used slots, 0 for no back channel]
  uint8_t inFirstSlot = 1;
  uint8_t inUsedSlots = 1;
  uint16_t sppId = 0;         // 92 [high][low]
  Bytes streamIds = Bytes(40, 0);      // 90, as they came (high byte first)
  std::optional<Bytes> slotConfig;     // 164: reserved slots of slots 1..10, twice; none yet
  Bytes streams = Bytes(62, 0);        // 165: the last reconfiguration's block (nothing on air)
};

// An encoder board behind the device with the settings the host gave it (the defaults are
// a fresh board's: those of the main program's codec record).
struct EncoderBoard {
  uint8_t address = 0;
  uint8_t equipment = 0;  // model byte (parameter 24)
  uint8_t levelIn = 2, impedance = 1, interface = 0, copy = 0, copyRight = 0, pad = 0;
  uint8_t lci = 60;
  std::string name;       // sub-command 57 [3][name]; until then the board's own
  std::array<uint8_t, 3> alarms{};  // the encoder alarm bytes (alarms 45..68)
  bool synchronous = true;
};
// The model byte of a board at that address: a DAB encoder (18) on 129..254, an ADR
// converter (1) on 113..128, a Layer II encoder (11) in a board slot.
uint8_t DefaultEquipment(uint8_t address);

// The line inputs whose state the encoder status (162) reports.
enum class LineInput { E1, Hsd, Lsd };

class KorvaResponder {
 public:
  KorvaResponder();
  KorvaResponder(const KorvaResponder&) = delete;
  KorvaResponder& operator=(const KorvaResponder&) = delete;

  // The replies to one telegram of the host (bytes 0 .. L-1); none for what the device
  // only takes.
  std::vector<Bytes> Answer(const Bytes& telegram);
  // Installs this responder and its boot loader on the device (the device must not
  // outlive it).
  void Attach(KorvaDevice& device);

  // The other device of the pair (or none); it becomes standby when this one takes over.
  void SetPartner(KorvaResponder* partner);
  void SetRole(Role role);
  Role GetRole() const;
  void SetAlarm(bool on);
  bool GetAlarm() const;
  void SetMissingKeepAlive(bool on);
  bool GetMissingKeepAlive() const;
  // Byte d5 of the device information (the hardware type).
  void SetHardwareType(uint8_t type);
  uint8_t GetHardwareType() const;
  // The addresses of the encoder boards behind the device (fresh boards).
  void SetEncoders(std::vector<uint8_t> addresses);
  std::vector<EncoderBoard> Encoders() const;
  // Byte 109 of the encoder information reply (sub-command 56).
  void SetEncoderInfoByte(uint8_t value);
  // Transport data (85) come back as they went.
  void SetTransportEcho(bool on);
  // The clock of the frame counter (89) and its time of day; the system's unless given
  // (the clock must outlive the responder).
  void SetClock(platform::Clock* clock);

  // The settings as the device holds them now.
  DeviceSettings Settings() const;
  // The settings as lines of text (the emulator's command "settings").
  std::string DescribeSettings() const;
  // System alarm 1..40 (the alarm status bits, 29), on or off; false for another number.
  bool SetSystemAlarm(int alarm, bool on);
  // Encoder alarm 45..68 of the encoder at that address; false for another number or an
  // address without an encoder.
  bool SetEncoderAlarm(uint8_t address, int alarm, bool on);
  // Whether the encoder at that address runs synchronously; false without one.
  bool SetSynchronous(uint8_t address, bool on);
  // A line input failed (or is good again).
  void SetLineFailed(LineInput input, bool failed);
  // The keep-alive answer's status bytes as they are now.
  uint8_t Status1() const;
  uint8_t Status2() const;
  // A short description of the state ("active", "standby, alarm, misses keep-alive").
  std::string Describe() const;

  BootLoader& Boot() { return boot_; }
  AudioBoards& Boards() { return boards_; }
  S0Unit& S0() { return s0_; }

  // The replies' bytes that the tests compare with.
  static Bytes DeviceInfo(uint8_t hardwareType);

 private:
  std::vector<Bytes> AnswerCommand(const Bytes& t);
  std::vector<Bytes> AnswerEncoder(const Bytes& t);
  Bytes EncoderReply(EncoderBoard& board, uint8_t sub, const Bytes& t);
  // The replies of the device's own state (lock held).
  Bytes AlarmStatusLocked() const;
  Bytes StatusLocked() const;
  Bytes StreamConfigLocked() const;
  Bytes EncoderStatusLocked() const;
  Bytes FrameCounterLocked() const;
  EncoderBoard* FindEncoder(uint8_t address);

  mutable std::mutex lock_;
  KorvaResponder* partner_ = nullptr;
  Role role_ = Role::Active;
  bool alarm_ = false;
  bool missingKeepAlive_ = false;
  uint8_t hardwareType_ = 3;
  std::vector<EncoderBoard> encoders_;
  uint8_t encoderInfoByte_ = 81;
  bool transportEcho_ = false;
  DeviceSettings settings_;
  std::array<uint8_t, 5> systemAlarms_{};  // alarms 1..40, least significant bit first
  bool lineFailed_[3] = {false, false, false};
  platform::Clock* clock_ = nullptr;
  BootLoader boot_;
  AudioBoards boards_;
  S0Unit s0_;
};

}  // namespace vyd::korva
