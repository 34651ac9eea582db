#pragma once
// The alarm table of the main program: 100 numbered alarms, each with a state, a change
// mark, a priority and a name. The configuration document keeps three: the main table
// (the single device and the program's own alarms) and one for each of two redundant
// devices.
//
// Alarms 1..40 are the bits of the device's five system alarm bytes (alarm 1 = byte 0
// bit 0, alarm 9 = byte 1 bit 0); 45..68 the bits of the three alarm bytes of one encoder,
// kept as a mask with one bit per encoder slot of the main codec table; 80 E1 input, 82
// HSD input, 85 no connection to the device, 86 LSD input, 87 and 88 the per-device
// status alarms, 89 the status alarm of the single device, 95 and 96 device 1 and 2 lost.
//
// Priorities: 0 undefined, 1 suppressed (never scanned), 2 normal, 3 A alarm, 4 B alarm.
// The priorities and names come from the definition file "AlarmInf.txt" in the station
// folder: comment lines begin with ';', every other line is "number priority :name".
// States start off; change marks collect between two scans and a full scan
// (FindNextChanged reaching 100) clears them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vyd::mainprogram {

inline constexpr const char* kAlarmFileName = "AlarmInf.txt";

// Alarm numbers the program raises itself.
enum AlarmNumber : int {
  kAlarmFirstEncoder = 45,
  kAlarmLastEncoder = 68,
  kAlarmE1Input = 80,
  kAlarmHsdInput = 82,
  kAlarmNoConnection = 85,
  kAlarmLsdInput = 86,
  kAlarmStatusDevice1 = 87,
  kAlarmStatusDevice2 = 88,
  kAlarmStatusSingleDevice = 89,
  kAlarmDevice1Lost = 95,
  kAlarmDevice2Lost = 96,
};

enum AlarmPriority : uint16_t {
  kPriorityUndefined = 0,
  kPrioritySuppressed = 1,
  kPriorityNormal = 2,
  kPriorityA = 3,
  kPriorityB = 4,
};

class CAlarmTable {
 public:
  static constexpr int kAlarmCount = 100;

  CAlarmTable() = default;
  // All states, marks and priorities 0, names empty.
  void Clear();
  // Priorities and names of all alarms, not states or marks.
  void CopyDefinitions(const CAlarmTable& other);

  // The definition file; TRUE when it could be opened (read) or written. Saving replaces
  // the file through a temporary file beside it.
  bool Load(const std::filesystem::path& path);
  bool Save(const std::filesystem::path& path) const;
  // The text Save writes.
  std::string FormatDefinitions() const;

  // State := on; the mark is set when the state changed. Numbers outside 0..99 are
  // refused (FALSE) and change nothing.
  bool SetAlarm(int n, bool on);
  // Sets or clears the mask bits of alarm n (0..99); every changed bit goes into the mark.
  bool SetEncoderAlarm(uint16_t mask, int n, bool on);
  // The same for 1..99 only; the mask of an encoder is 1 shifted left by its number
  // (encoders 0..15: more bits do not fit).
  void SetAlarmChecked(int n, bool on);
  void SetEncoderAlarmChecked(int encoder, int n, bool on);
  bool IsEncoderAlarmSet(int encoder, int n) const;

  // Link up: alarms first, first + 1, ... take the bits of the bytes, least significant
  // bit first, then alarm 85 is cleared. Link down: every alarm but 85 is cleared and 85
  // is set.
  void SetAlarmsFromBits(int first, int byteCount, const uint8_t* bytes, bool linkUp);
  // The same bit walk on the encoder's mask bit.
  void SetEncoderAlarmsFromBits(int encoder, int first, int byteCount, const uint8_t* bytes);

  // Advances n (from n on) to the next alarm that is on and not suppressed; FALSE at 100.
  bool FindNextActive(int& n) const;
  // Advances n (from n on) to the next marked alarm that is not suppressed and gives its
  // state; at 100 every mark is cleared and the result is FALSE.
  bool FindNextChanged(int& n, uint16_t& state);
  // Advances the encoder number (from it on) to the next marked bit of alarm n below
  // count and gives that bit's state (0 or 1); at the end the alarm's mark is cleared and
  // the result is FALSE.
  bool FindNextChangedEncoder(int n, int& encoder, uint16_t& state, int count);
  // Advances the encoder number to the next set bit of alarm n below count.
  bool FindNextSetEncoder(int n, int& encoder, int count) const;

  bool IsChanged(int n) const;
  void ClearChanged(int n);
  uint16_t GetState(int n) const;
  uint16_t GetChanged(int n) const;

  void SetName(int n, const std::string& name);
  // "ALARM %05d" for numbers outside 1..99 or of priority 0.
  std::string GetName(int n) const;
  // p 0..4 for 1..99; anything else is ignored.
  void SetPriority(int n, int p);
  // 1 outside 1..99.
  int GetPriority(int n) const;
  // 'A' for priority 3, 'B' for 4, '-' otherwise.
  char GetPriorityClass(int n) const;

  // Some alarm 1..99 is on with priority 3 (a) and with priority 4 (b).
  void GetActiveClasses(bool& a, bool& b) const;
  bool IsAnyAlarmSet() const;
  // Alarm n has one of the encoder bits 0..count-1 on.
  bool IsAlarmSetForAnyEncoder(int n, int count) const;
  // Any of the low 10 state bits of alarm n is set.
  bool IsAlarmActive(int n) const;
  static bool IsEncoderAlarm(int n) { return n >= kAlarmFirstEncoder && n <= kAlarmLastEncoder; }

 private:
  struct Alarm {
    uint16_t state = 0;
    uint16_t changed = 0;
    uint16_t priority = 0;
    std::string name;
  };
  static bool InTable(int n) { return n >= 0 && n < kAlarmCount; }
  static bool InRange(int n) { return n >= 1 && n < kAlarmCount; }

  std::array<Alarm, kAlarmCount> m_Alarms;
};

}  // namespace vyd::mainprogram
