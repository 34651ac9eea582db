// The devices' stream set-up: the SMux reconfiguration telegram, the check of a device's
// reported stream configuration against CURRENT with the resend on a mismatch, the
// redundancy status of two devices, and the switching of conditional FIG files with the
// TTL outputs.
#include <cstring>
#include <ctime>

#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {

// Two frame count bytes, then ten groups of three bytes from offset 2 and ten more from offset 32,
// so the last group ends at byte 61.
constexpr size_t kSmuxBytes = 62;

// The STI type and extension of a stream as the telegram carries it.
void TelegramType(const CStreamData& s, uint8_t& type, uint8_t& extension) {
  // Stream types 0, 1 and 2 share telegram type 0 and differ only in the extension, so stream type
  // 2 becomes type 0, extension 2. Types 4 and 5 keep their own number and carry the stream's own
  // extension.
  switch (s.GetType()) {
    case 0: case 1: case 2: type = 0; extension = static_cast<uint8_t>(s.GetType()); break;
    case 3: type = 3; extension = 0; break;
    case 4: case 5: type = static_cast<uint8_t>(s.GetType()); extension = static_cast<uint8_t>(s.GetTypeExtension()); break;
    default: type = 255; extension = 255; break;
  }
}

}  // namespace

// Builds the three bytes for both the telegram and the check of a device's report, so the two
// can't drift apart. The result is false for an external stream, a type other than 0, or a stream
// without a codec inside the table; the bytes are then not filled in and slot must not be used as
// an index.
bool CMavrokDoc::AudioSlotBytes(const CStreamData& stream, int& slot, uint8_t bytes[3]) const {
  if (stream.IsExternal() || stream.GetType() != 0) return false;
  slot = stream.FindCodecIndex(m_codecs[0]);
  if (slot < 0 || slot >= static_cast<int>(kCodecTableSize)) return false;
  const CCodecData& codec = m_codecs[0][static_cast<size_t>(slot)];
  const bool dabPlus = codec.IsDabPlusEncoder();
  bytes[0] = static_cast<uint8_t>(stream.GetRate() / 24);
  bytes[1] = static_cast<uint8_t>(stream.GetTypeCode(true, dabPlus));
  // The sampling rate code depends on the encoder kind: 0 or 1 for DAB+, 18 or 2 otherwise, the
  // first of each pair for the low rate.
  bytes[2] = dabPlus ? (stream.IsLowSamplingRate() ? 0 : 1) : (stream.IsLowSamplingRate() ? 18 : 2);
  return true;
}

// The buffer starts as zeros, so a group that no stream fills goes out as three zero bytes.
// Without a device link the telegram is still built and logged, but not sent.
void CMavrokDoc::SendSmuxReconfiguration(uint8_t high, uint8_t low, const CStreamList& streams) {
  uint8_t data[kSmuxBytes] = {};
  data[0] = high;
  data[1] = low;
  if (m_log.IsOn()) m_log.Write("MCI", kSourceMK, Format("SMux Reconfig fch: %d, fcl: %d", high, low));
  for (const CStreamData& s : streams) {
    if (s.IsVirtual()) continue;
    if (!s.IsExternal()) {
      int slot = -1;
      uint8_t b[3];
      // AudioSlotBytes has to come first: it sets the slot that the codec lookup after it uses as
      // an index.
      if (!AudioSlotBytes(s, slot, b) || m_codecs[0][static_cast<size_t>(slot)].IsDisabled()) continue;
      std::memcpy(data + 2 + 3 * slot, b, 3);
      if (m_log.IsOn())
        m_log.Write("MCI", kSourceMK,
                    Format("SMux Reconfig: audio: Enc No.: %d, Adr: %02x; %02x %02x %02x", slot,
                           m_codecs[0][static_cast<size_t>(slot)].GetAddress(), b[0], b[1], b[2]));
      continue;
    }
    const uint32_t id = s.GetId();
    // The id picks the group, and this range keeps the write inside the buffer: 4000 fills bytes
    // 32 to 34, 4009 fills bytes 59 to 61.
    if (id < 4000 || id > 4009) continue;
    const size_t k = id - 4000;
    uint8_t type, extension;
    TelegramType(s, type, extension);
    const uint32_t ext = s.GetExtStreamId();
    uint8_t* b = data + 32 + 3 * k;
    // The top bit marks the group as used, the type sits above the low four bits and the extension
    // in them: type 5 with extension 1 gives 0xD1. The stream id follows with its high byte first.
    b[0] = static_cast<uint8_t>(0x80 + type * 16 + (extension & 0x0F));
    b[1] = static_cast<uint8_t>(ext >> 8);
    b[2] = static_cast<uint8_t>(ext & 0xFF);
    if (m_log.IsOn())
      m_log.Write("MCI", kSourceMK,
                  Format("SMux Reconfig: TID: %02x, TIDext: %02x; %02x %02x %02x", type, extension, b[0], b[1], b[2]));
  }
  if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_SMUX_RECONFIG, data);
}

void CMavrokDoc::SendScheduledSmuxReconfiguration(const CSchedulerData& item) {
  if (m_log.IsOn()) {
    std::time_t start = 0;
    item.GetNextStartTime(&start, false);
    std::tm tm{};
    localtime_r(&start, &tm);
    char when[128];
    std::strftime(when, sizeof when, "%c", &tm);
    m_log.Write("MCI", kSourceMK, Format("Reconfigure SM at %s\n", when));
  }
  CStreamList streams;
  {
    // The list of NEXT is copied under the lock, which is released before the telegram is built
    // and sent.
    DocGuard g(m_cs);
    streams = m_cfgNext.GetStreamList();
  }
  SendSmuxReconfiguration(static_cast<uint8_t>(item.GetFrameCountHigh()), static_cast<uint8_t>(item.GetFrameCountLow()),
                          streams);
}

void CMavrokDoc::OnDeviceAnswered(int device) {
  // The literal is split after each hex escape because the letters that follow are hex digits too
  // and would be read as part of the escape.
  Dialogs().AddTrace(kTraceDevice, Format("\xdc" "berpr\xfc" "fe stream cfg von KORVA %d\n", device));
  if (!m_context.deviceLink) return;
  const uint8_t d = static_cast<uint8_t>(device), both = 3;
  // The selection stays in force for the commands after it, so the query stands between choosing
  // this one device and going back to both (3).
  m_context.deviceLink->SendCommand(SM_SELECT_DEVICE, &d);
  m_context.deviceLink->SendCommand(SM_GET_STREAM_CONFIG, nullptr);
  m_context.deviceLink->SendCommand(SM_SELECT_DEVICE, &both);
}

// Works by crossing off: each report entry that a stream accounts for is cleared in a local copy,
// and what is left at the end has no stream in CURRENT. The caller must supply at least 80 bytes.
// Encoder bytes lie at 20, 30 and 40 plus the slot; for other streams the flags lie at 50 and the
// id's high and low bytes at 60 and 70, plus the entry number.
void CMavrokDoc::CheckDeviceStreamConfiguration(int device, const uint8_t* reported) {
  if (m_bStartupPending) return;
  uint8_t r[80];
  std::memcpy(r, reported, sizeof r);
  CStreamList streams;
  {
    DocGuard g(m_cs);
    streams = m_cfgCurrent.GetStreamList();
  }
  bool mismatch = false;
  for (const CStreamData& s : streams) {
    if (mismatch) break;
    // a virtual stream is not in the telegram, so it is not expected in the report either
    if (s.IsVirtual()) continue;
    if (s.GetType() == 0 && !s.IsExternal()) {
      int slot = -1;
      uint8_t e[3];
      if (!AudioSlotBytes(s, slot, e)) continue;
      // the expected bytes are those the telegram sends (DAB+ encoders: 1 or 0)
      TraceDebug(Format("Korva %d, Encoder %d: Soll %02x %02x %02x, Ist %02x %02x %02x\n", device, slot, e[0], e[1],
                        e[2], r[20 + slot], r[30 + slot], r[40 + slot]));
      if (e[0] != r[20 + slot] || e[1] != r[30 + slot] || e[2] != r[40 + slot]) mismatch = true;
      // Clearing the first byte is enough, as the search for leftover encoders looks at that byte
      // alone.
      r[20 + slot] = 0;
      continue;
    }
    uint8_t type, extension;
    TelegramType(s, type, extension);
    bool found = false;
    for (int j = 0; j < 10 && !mismatch; ++j) {
      const uint32_t id = static_cast<uint32_t>(r[60 + j]) << 8 | r[70 + j];
      const uint8_t flags = r[50 + j];
      const uint8_t rType = (flags >> 4) & 0x07, rExt = flags & 0x07;
      if (id != s.GetExtStreamId()) continue;
      // Entries with this id are told apart by type and extension, so one that differs there is
      // passed over instead of counting as a mismatch.
      if (id == 0xFFFF) {
        if (rType != (type & 0x07) || rExt != (extension & 0x07)) continue;
        if (!(flags & 0x80)) mismatch = true;
        r[50 + j] &= 0x7F;
        found = true;
        break;
      }
      found = true;
      TraceDebug(Format("Korva %d, ext stream id %x: Soll %02x %02x %02x, Ist %02x %02x %02x\n", device, id, 0x80, type,
                        extension, flags & 0x80, rType, rExt));
      if (!(flags & 0x80) || rType != (type & 0x07) || rExt != (extension & 0x07)) mismatch = true;
      // Only the top bit is cleared; it is what the last loop tests for entries without a stream.
      r[50 + j] &= 0x7F;
    }
    if (!found) mismatch = true;
  }
  for (int i = 0; i < 10; ++i)
    if (r[20 + i] != 0) {
      // After an earlier mismatch the stream loop stopped early, so an uncleared entry proves
      // nothing and is not traced.
      if (!mismatch) TraceDebug(Format("Korva %d: Encoder nicht in streamliste (%d)", device, i));
      mismatch = true;
      break;
    }
  for (int j = 0; j < 10; ++j)
    if (r[50 + j] & 0x80) {
      TraceDebug(Format("Korva %d: Stream nicht in streamliste (%d)", device, j));
      mismatch = true;
    }
  if (!mismatch) return;
  TraceDebug(Format("Reconfigure Korva %d\n", device));
  const uint8_t d = static_cast<uint8_t>(device), both = 3;
  if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_SELECT_DEVICE, &d);
  // Sends the same copy of the list that was compared, to this device alone; the selection then
  // returns to both.
  SendSmuxReconfiguration(0xFF, 0xFF, streams);
  if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_SELECT_DEVICE, &both);
}

void CMavrokDoc::HandleRedundancyStatus(const uint8_t* d) {
  const int device = d[0];
  bool changed = false;
  if (device == 1 || device == 2) {
    const int i = device - 1;
    const bool connected = d[3 + i] != 0;
    // Compared before the link flags are overwritten below, otherwise a change would never show.
    changed = connected != m_bDeviceLinkUp[i];
    if (connected) {
      if ((d[1] & 0x80) != (m_nDeviceState[i] & 0x80)) {
        changed = true;
        if (m_log.IsOn()) {
          m_log.Write("INF", kSourceMK, Format("KORVA %d set %sactive", device, (d[1] & 0x80) ? "in" : ""));
          m_log.Flush();
        }
      }
      // A change of this bit is only logged; unlike the active state, it does not lead to a new
      // alarm query.
      if ((d[2] & 0x40) != (m_nDeviceState2[i] & 0x40) && m_log.IsOn()) {
        m_log.Write("INF", kSourceMK,
                    Format("KORVA %d: no Keep alive from KORVA %d : %s", device, 3 - device,
                           (d[2] & 0x40) ? "set" : "cleared"));
        m_log.Flush();
      }
      // Stored only while the device is connected, so after a break its first report is compared
      // with the last state known before it.
      m_nDeviceState[i] = d[1];
      m_nDeviceState2[i] = d[2];
    } else {
      m_alarms[device].SetAlarmsFromBits(0, 0, nullptr, false);
      Views().UpdateAlarmsDialog(device, RDZ_ALARM_STATUS, nullptr, 0, m_nCodecCount[device]);
    }
    m_bDeviceLinkUp[0] = d[3] != 0;
    m_bDeviceLinkUp[1] = d[4] != 0;
    Views().UpdateStatusPanel();
  }
  if (changed && m_context.deviceLink) m_context.deviceLink->SendCommand(SM_GET_ALARM_STATUS, nullptr);
}

// Each matching file is flipped by its own running state, so one call can start some files and
// stop others. Returns 1 when at least one file matched, otherwise 0.
int CMavrokDoc::ToggleConditionalFigs(int condition, bool wholeWord) {
  IDunlex* dunlex = m_context.app ? m_context.app->Dunlex() : nullptr;
  std::vector<std::string> on, off;
  int result = 0;
  condition &= 0x7F;
  {
    // The FIG list lock is taken before the document lock further down; keep that order. The names
    // are only collected here and sent after the lock is released.
    std::lock_guard<std::recursive_mutex> fig(FigListSection());
    for (CFIGFileData& f : m_cfgCurrent.GetFigFileList()) {
      if (!f.BelongsToBroadcast() || f.GetType() != kFigFileConditional) continue;
      if ((f.GetCondition(wholeWord) & 0x7F) != condition) continue;
      const bool activate = !f.RunsNow();
      f.SetCondFlag(activate);
      (activate ? on : off).push_back(f.GetName());
      if (dunlex)
        for (int pin = 1; pin <= 5; ++pin) {
          const uint8_t assigned = m_nFigOCond[pin - 1];
          // An assignment of 0 leaves the pin alone. Only the low six bits are compared, so 0x45
          // and 0x05 match.
          if (assigned != 0 && (assigned & 0x3F) == (f.GetConditionWord() & 0x3F)) dunlex->OutputDataPin(pin, activate ? 1 : 0);
        }
      // The shown configuration holds its own copies of the files, which are brought up to date by
      // name while the CURRENT tab is open.
      if (m_nViewTab == kConfigCurrent) {
        DocGuard g(m_cs);
        for (CFIGFileData& shown : m_cfgShown.GetFigFileList())
          if (shown.GetName() == f.GetName()) shown = f;
      }
      result = 1;
    }
  }
  if (!off.empty()) SendDeactivateFigFiles(off);
  if (!on.empty()) SendActivateFigFiles(on);
  PostToMainWindow(kCmdUpdateAll);
  return result;
}

}  // namespace vyd::mainprogram
