#pragma once
// What an emulated KORVA device answers to the host's telegrams: a KorvaDevice's responder
// (KorvaDevice::SetResponder). Every request of the library's command codes gets its reply
// in the layout GetCommand reads (devicelink/ReceiveTable.h): parameters (2, answered under
// 1), device information (28, with a hardware byte that can be set), alarm status (29),
// encoder list (56, and after 100), the answers of 86, 88, 89, 90, 92, 161, 162, 167 (as
// 168) and 169, console answers to texts, and encoder replies (0xA5) from the encoder
// boards behind the device. Transport data (85) are echoed when asked for.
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
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/korva-emulator/AudioBoards.h"
#include "tools/korva-emulator/BootLoader.h"
#include "tools/korva-emulator/S0Unit.h"
#include "tools/korva-emulator/KorvaDevice.h"

namespace vyd::korva {

enum class Role { Active, Standby };
const char* RoleName(Role role);

class KorvaResponder {
 public:
  KorvaResponder() = default;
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
  // The addresses of the encoder boards behind the device.
  void SetEncoders(std::vector<uint8_t> addresses);
  // Byte 109 of the encoder information reply (sub-command 56).
  void SetEncoderInfoByte(uint8_t value);
  // Transport data (85) come back as they went.
  void SetTransportEcho(bool on);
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
  static Bytes AlarmStatus(bool alarm);

 private:
  std::vector<Bytes> AnswerCommand(const Bytes& t);
  std::vector<Bytes> AnswerEncoder(const Bytes& t);
  Bytes EncoderReply(uint8_t board, uint8_t sub, const Bytes& t) const;

  mutable std::mutex lock_;
  KorvaResponder* partner_ = nullptr;
  Role role_ = Role::Active;
  bool alarm_ = false;
  bool missingKeepAlive_ = false;
  uint8_t hardwareType_ = 3;
  std::vector<uint8_t> encoders_ = {0x21, 0x22};
  uint8_t encoderInfoByte_ = 81;
  bool transportEcho_ = false;
  std::map<uint8_t, uint8_t> parameters_;
  uint16_t frames_ = 0;
  BootLoader boot_;
  AudioBoards boards_;
  S0Unit s0_;
};

}  // namespace vyd::korva
