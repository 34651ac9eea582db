// The device receive loop: on WM_COMMAND 32786 the document drains the device link
// library's queue and dispatches each telegram by its code. The stream check, the
// redundancy status and the link status are the parts that MavrokDoc.h names as their own.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "platform/Log.h"
#include "platform/MessageService.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {
// Turns the telegrams of the device link into document state. ReceiveDeviceMessages empties the
// queue, and DispatchDeviceMessage decodes each telegram by its code, checks values against the
// ranges below, updates settings, codec tables and status words, and sets the event flags for
// those who wait for a reply. Index 0 of the tables stands for the SM replies, 1 and 2 for the two
// devices of the RDZ replies. A codec list has to arrive before the answers of single codecs,
// because these are matched by the addresses it brought.
constexpr uint8_t kEncoderRequests[] = {27, 52, 80, 56};
inline constexpr const char* kMsgSettingsReceived = "settings received from the %1";  // 32828

// The ranges of the values the device reports. An E1 line has 32 time slots of 64 kbit/s;
// slot 0 carries the framing, so slots 1 to 31 can carry the STI, and a run of slots from
// its first ends at slot 31 at the latest.
constexpr int kLastSlot = 31;
constexpr int kMinCfLength = 33;       // the control-file length the settings sheet accepts
constexpr int kMaxCfLength = 255;
constexpr int kMaxHsdRate = 6;         // 0 to 384 kbit/s in steps of 64
constexpr int kMaxLsdRate = 6;         // 300 to 38400 baud
constexpr int kMaxLineClock = 2;       // internal, external, recovered
constexpr int kMaxFrameFormat = 1;     // double-frame, multi-frame
// The two limits give the highest count together: 19 * 250 + 249 = 4999.
constexpr int kMaxFrameHigh = 19;      // frame counts 0..4999 as count / 250 and count % 250
constexpr int kMaxFrameLow = 249;
constexpr int kMinLci = 5;             // the level control interval in seconds
constexpr int kMaxLci = 60;
}  // namespace

// One notification may empty the queue of several telegrams; a later one that finds nothing left
// ends at once.
void CMavrokDoc::MapReceiveCommands() {
  MapCommand(static_cast<int>(kDeviceNotificationId), [this] { ReceiveDeviceMessages(); });
}

// Fills one table from a list of addresses and resets the entries behind it, so codecs of a longer
// earlier list do not remain. A list of 3 sets entries 0 to 2 and clears the rest.
void CMavrokDoc::StoreCodecList(int table, const uint8_t* addresses, int count) {
  // The count comes from the device and is cut before it is used as a limit; with 12 addresses the
  // first ten are kept and the count becomes 10.
  if (count > static_cast<int>(kCodecTableSize)) {
    // the tables hold ten codecs
    const std::string text = Format("codec list of %d addresses: the first %zu are kept", count, kCodecTableSize);
    platform::LogLine(platform::LogLevel::Warning, text);
    m_log.Write("ERR", kSourceMK, text);
    count = static_cast<int>(kCodecTableSize);
  }
  m_nCodecCount[table] = count;
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    CCodecData& c = m_codecs[table][i];
    if (static_cast<int>(i) < count) {
      c.SetAddress(addresses[i]);
    } else {
      // 0xFF together with the cleared assignment marks an entry without a codec.
      c.SetAddress(0xFF);
      c.SetAssigned(false);
    }
  }
}

// Does nothing while device messages are switched off or no link is present.
void CMavrokDoc::ReceiveDeviceMessages() {
  IDeviceLink* device = m_context.deviceLink;
  if (!m_bDeviceMessages || !device) return;
  for (;;) {
    int code = 0;
    // Made anew and zeroed for each telegram, so bytes that a short telegram does not fill read as
    // 0 and not as the previous telegram's data.
    uint8_t d[kDeviceBufferSize] = {};
    if (device->GetCommand(&code, d) == 0 || code == 0) break;
    DispatchDeviceMessage(static_cast<unsigned>(code), d);
  }
}

// Decodes one telegram. d points to a buffer of kDeviceBufferSize bytes, which the text and
// parameter cases rely on as their limit.
void CMavrokDoc::DispatchDeviceMessage(unsigned code, const uint8_t* d) {
  // A value outside its range is not taken: the setting keeps what it had, and the
  // protocol file and the status bar say which value of which reply was refused.
  std::vector<std::string> refused;
  // Returns false in every case, so it can stand last in an || condition: the check fails and the
  // refusal is logged in one expression.
  auto refuse = [&](const std::string& what, int value, const std::string& range) {
    const std::string text =
        Format("KORVA reply %u: %s %d is outside %s and not taken", code, what.c_str(), value, range.c_str());
    platform::LogLine(platform::LogLevel::Warning, text);
    m_log.Write("ERR", kSourceMK, text);
    refused.push_back(text);
    return false;
  };
  // A clock value of 3 against 0 to 2, for example, is logged as "clock 3 is outside 0 to 2", and
  // the result is false.
  auto within = [&](const std::string& what, int value, int low, int high) {
    return (value >= low && value <= high) || refuse(what, value, Format("%d to %d", low, high));
  };
  IDeviceLink* device = m_context.deviceLink;
  auto send = [&](unsigned c, const void* data) {
    if (device) device->SendCommand(c, data);
  };
  // 0 means that the number names neither device. The callers test for it, as index 0 belongs to
  // the SM replies.
  auto deviceIndex = [](uint8_t number) { return number == 1 ? 1 : number == 2 ? 2 : 0; };
  // Searches the filled part of the table. An address that is not in the list gives nullptr, and
  // the callers then drop the answer.
  auto findCodec = [&](int table, uint8_t address) -> CCodecData* {
    const int count = std::min<int>(m_nCodecCount[table], static_cast<int>(kCodecTableSize));
    for (int i = 0; i < count; ++i)
      if (m_codecs[table][static_cast<size_t>(i)].GetAddress() == address) return &m_codecs[table][static_cast<size_t>(i)];
    return nullptr;
  };
  switch (code) {
    case SM_SET_PARAMETER:
      switch (d[0]) {
        case 1:
          // 2 Mbit/s, X.21, RS-449
          if (d[1] == 0 || d[1] == 2 || d[1] == 5 || refuse("line interface", d[1], "0, 2 or 5")) m_nLineInterface = d[1];
          break;
        case 4:
          if (within("clock", d[1], 0, kMaxLineClock)) m_nLineClk = d[1];
          break;
        case 28:
          if (within("frame format", d[1], 0, kMaxFrameFormat)) m_nFrameFormat = d[1];
          break;
        case 8:
          if (within("LSD data rate", d[1], 0, kMaxLsdRate)) m_nLsdDataRate = d[1];
          break;
        default: break;
      }
      break;
    case SM_GET_DEVICE_INFO:
      m_nDeviceInfo[0] = d[1];
      m_nDeviceInfo[1] = d[2];
      m_eventFlags.SetFlag(20, true);
      break;
    case SM_GET_ALARM_STATUS:
      HandleSystemAlarmBits(d);
      break;
    case SM_GET_CODEC_LIST: {
      // The codec count comes first in the telegram and the addresses follow. Below, the stored
      // count is used and not d[0], because StoreCodecList may have cut it.
      StoreCodecList(0, d + 1, d[0]);
      m_nStreamLimit[0] = static_cast<uint8_t>(m_nCodecCount[0]);
      m_eventFlags.SetFlag(0, true);
      // Asks each listed codec for its details, four requests per codec. The answers come back as
      // SM_ENCODER_COMMAND with the same sub-codes: 27 parameters, 52 alarms, 80 level control
      // interval, 56 texts.
      for (int i = 0; i < m_nCodecCount[0]; ++i)
        for (uint8_t sub : kEncoderRequests) {
          // the library sends two parameter bytes for these: zero
          const uint8_t request[4] = {m_codecs[0][static_cast<size_t>(i)].GetAddress(), sub, 0, 0};
          send(SM_ENCODER_COMMAND, request);
        }
      break;
    }
    case SM_TRANSPORT_DATA:
      RelayDeviceTransportData(d);
      break;
    case SM_GET_STREAM_CONFIG:
      for (size_t i = 0; i < kCodecTableSize; ++i) {
        // A refused value skips this codec alone; the others are still taken.
        if (!within(Format("reserved slots of codec %zu", i + 1), d[i], 0, kLastSlot)) continue;
        m_codecs[0][i].SetReservedSlots(d[i]);
        // A codec without reserved slots is disabled, and SM_GET_ENCODER_STATUS then leaves it out
        // when it judges whether the encoders are synchronous.
        m_codecs[0][i].SetDisabled(d[i] == 0);
      }
      break;
    case SM_GET_FRAME_COUNTER: {
      if (!within("frame count high part", d[0], 0, kMaxFrameHigh) || !within("frame count low part", d[1], 0, kMaxFrameLow))
        break;
      // the time of day is the reference only on a one-way link
      if (m_bUni && (!within("hours", d[2], 0, 23) || !within("minutes", d[3], 0, 59) || !within("seconds", d[4], 0, 59)))
        break;
      // High part 3 and low part 20 give 3 * 250 + 20 = 770.
      const int count = d[0] * 250 + d[1];
      if (m_bUni) {
        const std::time_t now = m_clock.UnixTime();
        // The telegram carries a time of day without a date, so the date is taken from the local
        // clock and the hours, minutes and seconds are replaced.
        std::tm tm{};
        localtime_r(&now, &tm);
        tm.tm_hour = d[2];
        tm.tm_min = d[3];
        tm.tm_sec = d[4];
        // -1 lets mktime find out itself whether daylight saving time applies at that moment.
        tm.tm_isdst = -1;
        m_tRefTime = std::mktime(&tm);
        // Belongs to m_tRefTime: the pair says which frame count was valid at which time, so both
        // are set together.
        m_nRefFrameCount = static_cast<uint32_t>(count);
      } else {
        int h = 0, m = 0, s = 0;
        FrameCountToTime(h, m, s, count);
      }
      break;
    }
    case SM_SET_SPP_ID:
      // The low byte comes first: 0x34, 0x12 gives 0x1234.
      m_nSppId = static_cast<uint32_t>(d[0] | d[1] << 8);
      if (m_bConnectPending) {
        // Cleared before acting, so a second SPP id reply does not start the connection again.
        m_bConnectPending = false;
        if (m_bStartingUp) {
          // the start-up has not read CURRENT.MKC, the schedule and the maps yet: the
          // connection follows its end
          m_bConnectDue = true;
          m_log.Write("INF", kSourceMK, "SPP id answered during the start-up: the connection follows its end");
          m_log.Flush();
        } else {
          HandleConnectionLoss();
        }
      }
      break;
    case SM_GET_STATUS_161:
      // each value, or pair of first slot and number of slots, is taken or refused alone
      if (within("first output slot", d[0] ? d[0] : 1, 1, kLastSlot) &&
          within("used output slots", d[1] ? d[1] : 1, 1, kLastSlot + 1 - (d[0] ? d[0] : 1))) {
        m_nOFirstSlot = d[0] ? d[0] : 1;
        m_nOUsedSlots = d[1] ? d[1] : 1;
      }
      if (within("HSD data rate", d[2], 0, kMaxHsdRate)) {
        m_nHsdDataRate = d[2];
        // The input flag follows from the rate: rate 0 means no HSD input, and the encoder status
        // then does not check it.
        m_nHsdInput = d[2] != 0 ? 1 : 0;
      }
      if (d[5] != 0) {
        if (within("first input slot", d[4], 1, kLastSlot) && within("used input slots", d[5], 1, kLastSlot + 1 - d[4])) {
          m_nE1Input = 0;
          m_nIFirstSlot = d[4];
          m_nIUsedSlots = d[5];
        }
      } else {
        // With no input slots in use the E1 input is set to 4; the encoder status tests the E1 bit
        // when this value is 0.
        m_nE1Input = 4;
      }
      if (within("control-file length", d[10], kMinCfLength, kMaxCfLength)) m_nCfLength = d[10];
      m_nLsdInput = d[11];
      // From here on the link counts as two-way, and SM_GET_FRAME_COUNTER no longer needs a time
      // of day.
      m_bUni = false;
      Views().SetStatusBarText(platform::FormatString(kMsgSettingsReceived, {"Korva"}));
      m_eventFlags.SetFlag(12, true);
      UpdateViews(nullptr, 0, nullptr);
      // With two devices these displays are served by RDZ_STATUS_161 instead.
      if (!m_bTwoDevices) {
        HandleAlarmMessage(89, d[12] != 0, -1, "");
        Views().UpdateAlarmsDialog(d[0], 161, d + 12, 1, m_nCodecCount[0]);
      }
      break;
    case SM_GET_ENCODER_STATUS: {
      uint16_t& word = m_wDeviceStatus[0];
      // Built anew from each report: bit 1 for the E1 input, 2 for HSD, 4 for LSD. Missing E1 and
      // LSD signals together give 5.
      word = 0;
      m_bEncodersSynchronous = true;
      m_bInputOk = true;
      const int count = std::min<int>(m_nCodecCount[0], static_cast<int>(kCodecTableSize));
      for (int i = 0; i < count; ++i) {
        CCodecData& c = m_codecs[0][static_cast<size_t>(i)];
        // The old state is read before it is overwritten, so the protocol file gets a line only
        // when an enabled codec changes.
        const bool was = c.IsSynchronous();
        const bool now = (d[i] & 0x80) != 0;
        c.SetSynchronous(now);
        // One enabled codec that is not synchronous is enough to clear the overall state; disabled
        // ones do not count.
        if (!now && !c.IsDisabled()) m_bEncodersSynchronous = false;
        if (!c.IsDisabled() && was != now)
          m_log.Write("ALM", Format("ENC %2d   ", i + 1), now ? "Synchrone" : "Not synchrone");
      }
      m_log.Flush();
      // A set bit 0x80 means the input is in order. An input that is not in use is not tested and
      // so cannot raise its alarm.
      if (!m_bUni && m_nE1Input == 0 && !(d[10] & 0x80)) word |= 1;
      if (m_nHsdInput && !(d[11] & 0x80)) word |= 2;
      if (m_nLsdInput != 0 && !(d[13] & 0x01)) word |= 4;
      if (word) m_bInputOk = false;
      m_eventFlags.SetFlag(3, true);
      // The three alarms are reported with every status, true or false, so that an alarm also goes
      // off again when its input recovers.
      HandleAlarmMessage(80, (word & 1) != 0, -1, "");
      HandleAlarmMessage(82, (word & 2) != 0, -1, "");
      HandleAlarmMessage(86, (word & 4) != 0, -1, "");
      if (word & 1) PostToMainWindow(kCmdRequestCounterHidden);
      Views().UpdateStatusPanel();
      if (!m_bTwoDevices) {
        // The status word is split with its low byte first.
        const uint8_t summary[6] = {d[0], static_cast<uint8_t>(m_bUni ? 1 : 0), m_nHsdInput,
                                    static_cast<uint8_t>(m_nLsdInput & 0xFF), static_cast<uint8_t>(word & 0xFF),
                                    static_cast<uint8_t>(word >> 8)};
        Views().UpdateAlarmsDialog(1, 162, summary, sizeof summary, m_nCodecCount[0]);
      }
      break;
    }
    case SM_LINK_STATE_REPLY:
      m_nLinkState[0] = d[0];
      m_eventFlags.SetFlag(13, true);
      break;
    case RDZ_ALARM_STATUS:
      if (const int dev = deviceIndex(d[0])) HandleDeviceAlarmBits(dev, d + 1);
      break;
    // The same evaluation for one of the two devices. The device number stands in d[0], so the
    // data is read one byte later than in SM_GET_ENCODER_STATUS: the codecs start at d[1], and the
    // input bytes are 11, 12 and 14 instead of 10, 11 and 13.
    case RDZ_ENCODER_STATUS: {
      const int dev = deviceIndex(d[0]);
      if (!dev) break;
      uint16_t& word = m_wDeviceStatus[dev];
      word = 0;
      const int count = std::min<int>(m_nCodecCount[dev], static_cast<int>(kCodecTableSize));
      for (int i = 0; i < count; ++i) m_codecs[dev][static_cast<size_t>(i)].SetSynchronous((d[1 + i] & 0x80) != 0);
      if (!m_bUni && m_nE1Input == 0 && !(d[11] & 0x80)) word |= 1;
      if (m_nHsdInput && !(d[12] & 0x80)) word |= 2;
      if (m_nLsdInput != 0 && !(d[14] & 0x01)) word |= 4;
      const uint8_t summary[7] = {d[0], d[1], static_cast<uint8_t>(m_bUni ? 1 : 0), m_nHsdInput,
                                  static_cast<uint8_t>(m_nLsdInput & 0xFF), static_cast<uint8_t>(word & 0xFF),
                                  static_cast<uint8_t>(word >> 8)};
      Views().UpdateAlarmsDialog(dev, 225, summary, sizeof summary, m_nCodecCount[dev]);
      break;
    }
    case RDZ_CODEC_LIST: {
      const int dev = deviceIndex(d[0]);
      if (!dev) break;
      // The device number comes first here, so the count is in d[1] and the addresses start at
      // d[2].
      StoreCodecList(dev, d + 2, d[1]);
      // Each device has its own event, so a wait for one is not ended by the other's list.
      m_eventFlags.SetFlag(dev == 1 ? 18 : 19, true);
      break;
    }
    case RDZ_LINK_STATE_REPLY: {
      const int dev = deviceIndex(d[0]);
      if (!dev) break;
      m_nLinkState[dev] = d[1];
      m_eventFlags.SetFlag(dev == 1 ? 14 : 15, true);
      break;
    }
    case RDZ_DEVICE_ANSWERED:
      OnDeviceAnswered(d[0] == 1 ? 1 : 2);
      break;
    case RDZ_STREAM_CONFIG:
      CheckDeviceStreamConfiguration(d[0] == 1 ? 1 : 2, d + 1);
      break;
    case RDZ_REDUNDANCY_STATUS_INFO:
      HandleRedundancyStatus(d);
      break;
    case RDZ_STATUS_161:
      if (m_bTwoDevices) {
        if (const int dev = deviceIndex(d[0])) {
          HandleAlarmMessage(dev == 1 ? 87 : 88, d[13] == 0, -1, "");
          Views().UpdateAlarmsDialog(dev, 233, d + 13, 1, m_nCodecCount[dev]);
        }
      }
      break;
    case SM_CONNECTION_LOST:
    case SM_CONNECTION_OK:
    case SM_NO_CONNECTION:
      HandleDeviceLinkCode(code);
      break;
    case SM_TG_NOT_ACKNOWLEDGED:
      Dialogs().AddTrace(kTraceDevice, Format("TG from KORVA %d not correctly sended (%02x,%02x). Attempt %d\n", d[3],
                                              d[1], d[2], d[0]));
      break;
    case SM_TG_NO_CRC:
      Dialogs().AddTrace(kTraceDevice,
                         Format("No CRC received for the last TG (%02x,%02x). Attempt %d\n", d[1], d[2], d[0]));
      break;
    case RDZ_DEVICE_LOST:
    case RDZ_DEVICE_CONNECTED:
      // One call serves both codes: the alarm is set for a lost device and taken back for a
      // connected one.
      if (const int dev = deviceIndex(d[0])) HandleAlarmMessage(dev == 1 ? 95 : 96, code == RDZ_DEVICE_LOST, -1, "");
      break;
    case SM_TEXT_REPLY: {
      // the text ends at its NUL, and at the end of the buffer at the latest
      const size_t n = ::strnlen(reinterpret_cast<const char*>(d), kDeviceBufferSize);
      Dialogs().AddTrace(kTraceDevice, std::string(reinterpret_cast<const char*>(d), n));
      break;
    }
    // d[0] is the codec's address and d[1] the sub-code. Sub-codes 230 to 234 are the two-device
    // forms: they carry the device number in d[2], which moves their data one byte back compared
    // with the plain forms.
    case SM_ENCODER_COMMAND: {
      const uint8_t sub = d[1];
      auto deviceCodec = [&](uint8_t number) -> CCodecData* {
        const int dev = deviceIndex(number);
        return dev ? findCodec(dev, d[0]) : nullptr;
      };
      // a length from the device reads nothing beyond the buffer
      auto bounded = [](size_t start, size_t length) { return std::min(length, kDeviceBufferSize - start); };
      CCodecData* c = nullptr;
      switch (sub) {
        case 2: case 5: case 9: case 14: case 15: case 19: case 24:
          if ((c = findCodec(0, d[0]))) c->SetParameter(d[1], d[2]);
          break;
        case 234:
          // The parameter number is read from d[3], since d[1] holds 234 itself. In the plain form
          // above, the sub-code is the parameter number.
          if ((c = deviceCodec(d[2]))) c->SetParameter(d[3], d[4]);
          break;
        case 27:
          if ((c = findCodec(0, d[0]))) c->SetParameters(d + 4, bounded(4, d[2]));
          break;
        case 232:
          if ((c = deviceCodec(d[2]))) c->SetParameters(d + 5, bounded(5, d[3]));
          break;
        case 80:
          if ((c = findCodec(0, d[0])) && within("level control interval", d[4], kMinLci, kMaxLci)) c->SetLci(d[4]);
          break;
        case 233:
          if ((c = deviceCodec(d[2])) && within("level control interval", d[5], kMinLci, kMaxLci)) c->SetLci(d[5]);
          break;
        case 56:
          if ((c = findCodec(0, d[0]))) {
            // The text field has 10 bytes and the name field 13. A full field may have no closing
            // NUL, so strnlen stops at the field's width.
            c->SetInfoText(std::string(reinterpret_cast<const char*>(d + 2), ::strnlen(reinterpret_cast<const char*>(d + 2), 10)));
            c->SetName(std::string(reinterpret_cast<const char*>(d + 13), ::strnlen(reinterpret_cast<const char*>(d + 13), 13)));
          }
          break;
        case 231:
          if ((c = deviceCodec(d[2]))) {
            c->SetInfoText(std::string(reinterpret_cast<const char*>(d + 3), ::strnlen(reinterpret_cast<const char*>(d + 3), 10)));
            c->SetName(std::string(reinterpret_cast<const char*>(d + 14), ::strnlen(reinterpret_cast<const char*>(d + 14), 13)));
          }
          break;
        case 52:
          // Alarm bits are evaluated only for a codec in the list, so an answer with an unknown
          // address raises no alarm.
          if (findCodec(0, d[0])) HandleEncoderAlarmBits(d[0], d + 3);
          break;
        case 230:
          if (const int dev = deviceIndex(d[2]); dev && findCodec(dev, d[0])) HandleDeviceEncoderAlarmBits(dev, d[0], d + 4);
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  if (!refused.empty()) {
    // The refusals were written to the protocol file without a flush; one flush here covers them
    // together. The status bar has room for one text: three refusals show the first followed by
    // "(and 2 more)".
    m_log.Flush();
    Views().SetStatusBarText(refused.size() == 1 ? refused.front()
                                                 : Format("%s (and %zu more)", refused.front().c_str(), refused.size() - 1));
  }
}

}  // namespace vyd::mainprogram
