// The document's alarms: device alarm bits and program events become numbered alarms of
// the three alarm tables; each change of the main table goes to the protocol file, the
// device's alarm relay outputs, the outside program Ferrow, the alarms window and the
// status panel.
#include "common/Files.h"
#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"

namespace vyd::mainprogram {

namespace {

constexpr int kSystemAlarmBytes = 5;
constexpr int kEncoderAlarmBytes = 3;

// The name is looked up without regard to case, so a file stored under another spelling is still
// found. When there is none, the plain path comes back, and a later Save writes to that path.
std::filesystem::path AlarmFile() {
  const std::filesystem::path folder = ProgramFolder();
  if (auto found = FindFileNoCase(folder, kAlarmFileName)) return *found;
  return folder / kAlarmFileName;
}

// The slot of the codec with that address among the first count codecs; -1 when none.
int SlotOf(const CCodecTable& codecs, int count, uint8_t address) {
  // The second bound keeps a codec count larger than the table from reading past its end.
  for (int i = 0; i < count && i < static_cast<int>(codecs.size()); ++i)
    if (codecs[static_cast<size_t>(i)].GetAddress() == address) return i;
  return -1;
}

}  // namespace

void CMavrokDoc::LoadAlarmTables() {
  const std::filesystem::path file = AlarmFile();
  for (CAlarmTable& table : m_alarms) table.Load(file);
}

void CMavrokDoc::OnAlarmPriorityConfiguration() {
  // The dialog works on a copy, so a cancelled dialog leaves all three tables as they were. After
  // a confirmed one the main table is changed and saved first and then copied to the two device
  // tables. The outputs are sent last because the new definitions can put an active alarm into
  // another class.
  CAlarmTable definitions;
  definitions.CopyDefinitions(m_alarms[0]);
  if (!Views().RunAlarmPriorityDialog(definitions)) return;
  m_alarms[0].CopyDefinitions(definitions);
  m_alarms[0].Save(AlarmFile());
  m_alarms[1].CopyDefinitions(m_alarms[0]);
  m_alarms[2].CopyDefinitions(m_alarms[0]);
  SendAlarmOutputs();
}

// A negative encoder marks a system alarm, logged under the program's own source. Otherwise the
// zero-based slot is printed one higher, so slot 0 appears as "ENC  1". The relay outputs are sent
// before the entry is written.
void CMavrokDoc::LogAlarmChange(int alarm, bool state, int encoder, const std::string& text) {
  const std::string line =
      vyd::Format("%s : %s%s\n", m_alarms[0].GetName(alarm).c_str(), state ? "set" : "cleared", text.c_str());
  SendAlarmOutputs();
  const std::string source = encoder < 0 ? std::string(kSourceMK) : vyd::Format("ENC %2d   ", encoder + 1);
  m_log.Write("ALM", source, line);
  m_log.Flush();
}

void CMavrokDoc::SendAlarmOutputs() {
  bool a = false, b = false;
  m_alarms[0].GetActiveClasses(a, b);
  // Class a is worth 1 and class b is worth 2, so both together give 3. The command also goes out
  // with 0, which tells the device that neither class is active any more.
  const uint8_t flags = static_cast<uint8_t>((a ? 1 : 0) + (b ? 2 : 0));
  if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_SET_ALARM_OUTPUTS, &flags);
}

void CMavrokDoc::SendFerrowReports(bool systemDue, bool encoderDue) {
  IFerrowLink* ferrow = m_context.ferrow;
  if (!ferrow) return;
  if (systemDue) ferrow->Send(FormatSysAlarmDef());
  if (encoderDue) ferrow->Send(FormatEncAlarmDef());
}

// Takes one alarm from a program event, where a negative encoder means a system alarm. The main
// table decides whether anything changed, and an event that repeats the known state is neither
// logged nor reported to Ferrow.
void CMavrokDoc::HandleAlarmMessage(int alarm, bool state, int encoder, const std::string& text) {
  CAlarmTable& main = m_alarms[0];
  if (encoder < 0)
    main.SetAlarmChecked(alarm, state);
  else
    main.SetEncoderAlarmChecked(encoder, alarm, state);
  // The flag is kept in a local because ClearChanged wipes it before the Ferrow report at the end
  // needs it.
  const bool changed = main.IsChanged(alarm);
  if (changed) LogAlarmChange(alarm, state, encoder, text);
  main.ClearChanged(alarm);
  // Alarms from 80 up are entered in both device tables too, so the windows of both devices show
  // them.
  if (alarm >= 80) {
    for (int device = 1; device <= 2; ++device) {
      if (encoder < 0)
        m_alarms[device].SetAlarmChecked(alarm, state);
      else
        m_alarms[device].SetEncoderAlarmChecked(encoder, alarm, state);
    }
  }
  // Without a connection there are no device bits to read, so the table is called with zero bytes
  // and a null pointer.
  if (alarm == kAlarmNoConnection && state) {
    main.SetAlarmsFromBits(1, 0, nullptr, false);
    Views().UpdateAlarmsDialog(1, SM_GET_ALARM_STATUS, nullptr, 0, m_nCodecCount[0]);
  }
  if (changed) SendFerrowReports(encoder < 0, encoder >= 0);
}

// Logs each change found from the given number on. The two flags are only ever raised here, so the
// caller must start them at false and send the reports afterwards, once for the whole scan.
void CMavrokDoc::ScanChangedAlarms(int from, bool& systemDue, bool& encoderDue) {
  CAlarmTable& main = m_alarms[0];
  uint16_t state = 0;
  for (int n = from; main.FindNextChanged(n, state); ++n) {
    if (CAlarmTable::IsEncoderAlarm(n)) {
      uint16_t bit = 0;
      // One encoder alarm number covers all codecs, so the inner loop logs a separate entry for
      // each slot whose bit changed.
      for (int encoder = 0; main.FindNextChangedEncoder(n, encoder, bit, m_nCodecCount[0]); ++encoder) {
        LogAlarmChange(n, bit != 0, encoder, "");
        encoderDue = true;
      }
    } else {
      LogAlarmChange(n, state != 0, -1, "");
      systemDue = true;
    }
  }
}

void CMavrokDoc::HandleSystemAlarmBits(const uint8_t* bytes) {
  m_alarms[0].SetAlarmsFromBits(1, kSystemAlarmBytes, bytes, m_bDeviceInitialised);
  bool systemDue = false, encoderDue = false;
  ScanChangedAlarms(0, systemDue, encoderDue);
  Views().UpdateStatusPanel();
  // With two devices the window is fed by HandleDeviceAlarmBits from each device's own table
  // instead.
  if (!m_bTwoDevices) Views().UpdateAlarmsDialog(1, SM_GET_ALARM_STATUS, bytes, kSystemAlarmBytes, m_nCodecCount[0]);
  SendFerrowReports(systemDue, encoderDue);
}

void CMavrokDoc::HandleEncoderAlarmBits(uint8_t address, const uint8_t* bytes) {
  const int count = m_nCodecCount[0];
  if (count == 0) return;
  const int slot = SlotOf(m_codecs[0], count, address);
  // Bits from an address that is not among the configured codecs are dropped.
  if (slot < 0) return;
  const uint8_t none[kEncoderAlarmBytes] = {0, 0, 0};
  // A disabled codec is treated as if it had sent zeros, so whatever its device reports raises no
  // alarm.
  const uint8_t* used = m_codecs[0][static_cast<size_t>(slot)].IsDisabled() ? none : bytes;
  m_alarms[0].SetEncoderAlarmsFromBits(slot, kAlarmFirstEncoder, kEncoderAlarmBytes, used);
  bool systemDue = false, encoderDue = false;
  ScanChangedAlarms(kAlarmFirstEncoder, systemDue, encoderDue);
  Views().UpdateStatusPanel();
  if (!m_bTwoDevices) Views().UpdateAlarmsDialog(1, SM_GET_ALARM_STATUS, nullptr, 0, count);
  SendFerrowReports(systemDue, encoderDue);
}

void CMavrokDoc::HandleDeviceAlarmBits(int device, const uint8_t* bytes) {
  if (device != 1 && device != 2) return;
  // The device number 1 or 2 is also the index of its table, while the link flags count from 0.
  // These tables serve the alarms window only: nothing is logged, sent to the relays or reported
  // to Ferrow here.
  m_alarms[device].SetAlarmsFromBits(1, kSystemAlarmBytes, bytes, m_bDeviceLinkUp[device - 1]);
  Views().UpdateAlarmsDialog(device, RDZ_ALARM_STATUS, bytes, kSystemAlarmBytes, m_nCodecCount[0]);
}

void CMavrokDoc::HandleDeviceEncoderAlarmBits(int device, uint8_t address, const uint8_t* bytes) {
  if (device != 1 && device != 2) return;
  const int count = m_nCodecCount[0];
  if (count == 0) return;
  const int slot = SlotOf(m_codecs[0], count, address);
  if (slot < 0) return;
  const uint8_t none[kEncoderAlarmBytes] = {0, 0, 0};
  const uint8_t* used = m_codecs[0][static_cast<size_t>(slot)].IsDisabled() ? none : bytes;
  m_alarms[device].SetEncoderAlarmsFromBits(slot, kAlarmFirstEncoder, kEncoderAlarmBytes, used);
  Views().UpdateAlarmsDialog(device, RDZ_DEVICE_ANSWERED, used, kEncoderAlarmBytes, count);
}

std::string CMavrokDoc::FormatSysAlarmDef() {
  if (!m_bDeviceInitialised) return "SYSALRM DEF XXXXXXXXXXXX1;";
  const CAlarmTable& t = m_alarms[0];
  auto on = [&t](int n) { return t.GetState(n) != 0 ? "1" : "0"; };
  auto bit = [this](int b) { return (m_wDeviceStatus[0] >> b) & 1 ? "1" : "0"; };
  // The fields are told apart by position alone, and alarm 14 stands before 13, so the order of
  // the arguments must stay. An input that is not in use gives X. With a device status of 5, bits
  // 0 and 2 give "1" and bit 1 gives "0".
  return vyd::Format("SYSALRM DEF %s%s%s%s%s%s%s%s%s%s%s%s%s;", on(9), on(10), on(11), on(12), on(14), on(13), on(15),
                     m_nLineClk == 1 ? on(16) : "X", on(83), m_bUni ? "X" : bit(0), m_nHsdInput != 0 ? bit(1) : "X",
                     m_nLsdInput != 0 ? bit(2) : "X", "0");
}

std::string CMavrokDoc::FormatEncAlarmDef() {
  const int count = m_nCodecCount[0];
  if (count == 0) return "ENCALRM DEF FF XXXXX;";
  const CAlarmTable& t = m_alarms[0];
  std::string text;
  for (int i = 0; i < count && i < static_cast<int>(m_codecs[0].size()); ++i) {
    const unsigned address = m_codecs[0][static_cast<size_t>(i)].GetAddress();
    // When the first encoder alarm is set, the codec's four single states are masked with X and
    // the last field is 1. Otherwise they follow in the order 52, 51, 57, 54. The address is
    // hexadecimal, so 10 is written "0a".
    if (t.IsEncoderAlarmSet(i, kAlarmFirstEncoder)) {
      text += vyd::Format("ENCALRM DEF %02x XXXX1;", address);
      continue;
    }
    auto on = [&t, i](int n) { return t.IsEncoderAlarmSet(i, n) ? "1" : "0"; };
    text += vyd::Format("ENCALRM DEF %02x %s%s%s%s0;", address, on(52), on(51), on(57), on(54));
  }
  return text;
}

}  // namespace vyd::mainprogram
