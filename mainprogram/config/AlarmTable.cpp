/*
 * Keeps a fixed table of alarms, each with a priority, a name, a state word and a word of change
 * marks. Definitions come from a text file and can be written back, while states are set singly or
 * from packed bits. A plain alarm uses its state as 0 or 1; an encoder alarm uses one bit per
 * encoder in the same word. Setters only add change marks, which stay until a scan for changes
 * reaches its end or they are cleared explicitly. Scans take their position by reference, so the
 * caller must advance it after each hit or get the same entry again.
 */
#include "mainprogram/config/AlarmTable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "common/TextFile.h"

namespace vyd::mainprogram {

namespace {

constexpr int kMaxEncoderBits = 16;

// One number in the manner of scanf's %d: white space, a sign and digits; FALSE when no
// digit follows. Values beyond the int range saturate.
bool ScanInt(const char*& p, long& value) {
  // strtol reports overflow only through errno, so errno is reset first. The INT_MAX and INT_MIN
  // tests are needed where long is wider than int.
  char* end = nullptr;
  errno = 0;
  value = std::strtol(p, &end, 10);
  if (end == p) return false;
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) value = value < 0 ? INT_MIN : INT_MAX;
  p = end;
  return true;
}

// An encoder outside 0 to 15 gives mask 0, so setting with it changes nothing and testing with it
// yields false. Encoder 3 gives 0x0008.
uint16_t EncoderMask(int encoder) {
  if (encoder < 0 || encoder >= kMaxEncoderBits) return 0;
  return static_cast<uint16_t>(1u << encoder);
}

}  // namespace

void CAlarmTable::Clear() { m_Alarms = {}; }

// Leaves this table's states and change marks as they are.
void CAlarmTable::CopyDefinitions(const CAlarmTable& other) {
  for (int n = 0; n < kAlarmCount; ++n) {
    m_Alarms[n].priority = other.m_Alarms[n].priority;
    m_Alarms[n].name = other.m_Alarms[n].name;
  }
}

// Entries the file doesn't mention keep their earlier values, and a later line for the same number
// wins. Lines without two leading numbers are skipped, so false means only that the file could not
// be read.
bool CAlarmTable::Load(const std::filesystem::path& path) {
  const auto lines = ReadTextLines(path);
  if (!lines) return false;
  for (const std::string& raw : *lines) {
    const std::string line(Trim(raw));
    if (line.size() > 1 && line[0] == ';') continue;
    const char* p = line.c_str();
    long number = 0, priority = 0;
    if (!ScanInt(p, number) || !ScanInt(p, priority)) continue;
    if (!InTable(static_cast<int>(number))) continue;
    Alarm& a = m_Alarms[static_cast<size_t>(number)];
    a.priority = static_cast<uint16_t>(priority);
    // "12 3 :Door open" gives alarm 12 priority 3 and the name "Door open". With no colon, or
    // nothing after it, the name becomes "Alarm 12".
    const size_t colon = line.find(':');
    if (colon != std::string::npos && colon + 1 < line.size())
      a.name = line.substr(colon + 1);
    else
      a.name = vyd::Format("Alarm %d", static_cast<int>(number));
  }
  return true;
}

std::string CAlarmTable::FormatDefinitions() const {
  std::string text = "; 3 = A Alarm\n; 4 = B Alarm\n\n";
  // The suppressed alarms of a file are written back too, so that a save from the
  // priority dialog, which cannot set them, does not lose them.
  for (int n = 1; n < kAlarmCount; ++n) {
    const Alarm& a = m_Alarms[static_cast<size_t>(n)];
    if (a.priority >= kPrioritySuppressed)
      text += vyd::Format("%3d %d :%s\n", n, static_cast<int>(a.priority), a.name.c_str());
  }
  return text;
}

bool CAlarmTable::Save(const std::filesystem::path& path) const { return WriteTextFile(path, FormatDefinitions()); }

bool CAlarmTable::SetAlarm(int n, bool on) {
  if (!InTable(n)) return false;
  Alarm& a = m_Alarms[static_cast<size_t>(n)];
  const uint16_t state = on ? 1 : 0;
  // The mark is not withdrawn when the state returns: on and then off leaves state 0 with changed
  // 1.
  if (a.state != state) a.changed = 1;
  a.state = state;
  return true;
}

bool CAlarmTable::SetEncoderAlarm(uint16_t mask, int n, bool on) {
  if (!InTable(n)) return false;
  Alarm& a = m_Alarms[static_cast<size_t>(n)];
  const uint16_t state = on ? static_cast<uint16_t>(a.state | mask) : static_cast<uint16_t>(a.state & ~mask);
  // The XOR yields just the bits that flip. State 0x0005 with mask 0x0002 switched on becomes
  // 0x0007 and adds mark 0x0002; repeating the call adds none.
  a.changed = static_cast<uint16_t>(a.changed | (state ^ a.state));
  a.state = state;
  return true;
}

void CAlarmTable::SetAlarmChecked(int n, bool on) {
  if (InRange(n)) SetAlarm(n, on);
}

void CAlarmTable::SetEncoderAlarmChecked(int encoder, int n, bool on) {
  if (InRange(n)) SetEncoderAlarm(EncoderMask(encoder), n, on);
}

bool CAlarmTable::IsEncoderAlarmSet(int encoder, int n) const {
  if (!InRange(n)) return false;
  return (m_Alarms[static_cast<size_t>(n)].state & EncoderMask(encoder)) != 0;
}

// Bits count from the lowest of each byte: with first 100, bit 3 of byte 1 is alarm 111. Numbers
// outside the table are ignored, and null bytes set no alarms from data.
void CAlarmTable::SetAlarmsFromBits(int first, int byteCount, const uint8_t* bytes, bool linkUp) {
  if (!linkUp) {
    // The connection alarm is left out of the clearing; otherwise a repeated call with the link
    // down would switch it off and on and mark it changed each time.
    for (int n = 0; n < kAlarmCount; ++n)
      if (n != kAlarmNoConnection) SetAlarm(n, false);
    SetAlarm(kAlarmNoConnection, true);
    return;
  }
  for (int i = 0; bytes && i < byteCount; ++i)
    for (int b = 0; b < 8; ++b) SetAlarm(first + i * 8 + b, ((bytes[i] >> b) & 1) != 0);
  // Comes after the bytes, so a data bit that falls on this number cannot leave the alarm set.
  SetAlarm(kAlarmNoConnection, false);
}

void CAlarmTable::SetEncoderAlarmsFromBits(int encoder, int first, int byteCount, const uint8_t* bytes) {
  const uint16_t mask = EncoderMask(encoder);
  for (int i = 0; bytes && i < byteCount; ++i)
    for (int b = 0; b < 8; ++b) SetEncoderAlarm(mask, first + i * 8 + b, ((bytes[i] >> b) & 1) != 0);
}

bool CAlarmTable::FindNextActive(int& n) const {
  for (n = std::max(n, 0); n < kAlarmCount; ++n) {
    const Alarm& a = m_Alarms[static_cast<size_t>(n)];
    if (a.state != 0 && a.priority != kPrioritySuppressed) return true;
  }
  return false;
}

// The marks survive until a call finds nothing more; a scan abandoned early reports the same
// changes again.
bool CAlarmTable::FindNextChanged(int& n, uint16_t& state) {
  for (n = std::max(n, 0); n < kAlarmCount; ++n) {
    const Alarm& a = m_Alarms[static_cast<size_t>(n)];
    if (a.changed != 0 && a.priority != kPrioritySuppressed) {
      state = a.state;
      return true;
    }
  }
  // Clears the whole table, including suppressed alarms, which are never reported, and entries
  // below the starting n.
  for (Alarm& a : m_Alarms) a.changed = 0;
  return false;
}

bool CAlarmTable::FindNextChangedEncoder(int n, int& encoder, uint16_t& state, int count) {
  if (!InTable(n)) return false;
  Alarm& a = m_Alarms[static_cast<size_t>(n)];
  const int limit = std::min(count, kMaxEncoderBits);
  for (encoder = std::max(encoder, 0); encoder < limit; ++encoder) {
    const uint16_t bit = EncoderMask(encoder);
    if (a.changed & bit) {
      state = (a.state & bit) ? 1 : 0;
      return true;
    }
  }
  // Drops the marks of encoders at or above the limit too, though the scan did not report them.
  a.changed = 0;
  return false;
}

bool CAlarmTable::FindNextSetEncoder(int n, int& encoder, int count) const {
  if (!InTable(n)) return false;
  const Alarm& a = m_Alarms[static_cast<size_t>(n)];
  const int limit = std::min(count, kMaxEncoderBits);
  for (encoder = std::max(encoder, 0); encoder < limit; ++encoder)
    if (a.state & EncoderMask(encoder)) return true;
  return false;
}

bool CAlarmTable::IsChanged(int n) const { return InTable(n) && m_Alarms[static_cast<size_t>(n)].changed != 0; }

void CAlarmTable::ClearChanged(int n) {
  if (InTable(n)) m_Alarms[static_cast<size_t>(n)].changed = 0;
}

uint16_t CAlarmTable::GetState(int n) const { return InTable(n) ? m_Alarms[static_cast<size_t>(n)].state : 0; }
uint16_t CAlarmTable::GetChanged(int n) const { return InTable(n) ? m_Alarms[static_cast<size_t>(n)].changed : 0; }

void CAlarmTable::SetName(int n, const std::string& name) {
  if (InTable(n)) m_Alarms[static_cast<size_t>(n)].name = name;
}

std::string CAlarmTable::GetName(int n) const {
  // An undefined alarm gets a generated name even if one is stored: number 12 gives "ALARM 00012".
  if (!InRange(n) || m_Alarms[static_cast<size_t>(n)].priority == kPriorityUndefined) return vyd::Format("ALARM %05d", n);
  return m_Alarms[static_cast<size_t>(n)].name;
}

void CAlarmTable::SetPriority(int n, int p) {
  if (InRange(n) && p >= kPriorityUndefined && p <= kPriorityB)
    m_Alarms[static_cast<size_t>(n)].priority = static_cast<uint16_t>(p);
}

int CAlarmTable::GetPriority(int n) const {
  // Numbers out of range count as suppressed, which GetPriorityClass turns into '-'.
  return InRange(n) ? static_cast<int>(m_Alarms[static_cast<size_t>(n)].priority) : static_cast<int>(kPrioritySuppressed);
}

char CAlarmTable::GetPriorityClass(int n) const {
  switch (GetPriority(n)) {
    case kPriorityA:
      return 'A';
    case kPriorityB:
      return 'B';
    default:
      return '-';
  }
}

void CAlarmTable::GetActiveClasses(bool& a, bool& b) const {
  a = b = false;
  for (int n = 1; n < kAlarmCount; ++n) {
    const Alarm& alarm = m_Alarms[static_cast<size_t>(n)];
    if (alarm.state == 0) continue;
    if (alarm.priority == kPriorityA) a = true;
    if (alarm.priority == kPriorityB) b = true;
  }
}

bool CAlarmTable::IsAnyAlarmSet() const {
  for (int n = 1; n < kAlarmCount; ++n)
    if (m_Alarms[static_cast<size_t>(n)].state != 0) return true;
  return false;
}

bool CAlarmTable::IsAlarmSetForAnyEncoder(int n, int count) const {
  if (!InTable(n) || count <= 0) return false;
  // A count of 3 gives 0x7, encoders 0 to 2. Large counts are handled apart because shifting a
  // 32-bit value by 32 or more is undefined.
  const uint32_t bits = count >= kMaxEncoderBits ? 0xFFFFu : ((1u << count) - 1u);
  return (m_Alarms[static_cast<size_t>(n)].state & bits) != 0;
}

// Looks at bits 0 to 9 only, whereas IsAnyAlarmSet accepts any bit of the state.
bool CAlarmTable::IsAlarmActive(int n) const { return InTable(n) && (m_Alarms[static_cast<size_t>(n)].state & 0x3FF) != 0; }

}  // namespace vyd::mainprogram
