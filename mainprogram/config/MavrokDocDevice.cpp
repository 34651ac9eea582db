// The document's device side that needs no window: the transport-layer relay between the
// control-file core and the devices, the debug command file and trace switches, the
// device command sequence of the settings, the local EXECUTE of a one-way link, and the
// conversions between the device's frame counter and the time of day.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {

// 5000 frames of 24 ms are 120 seconds: after two minutes the counter starts again, so a count
// alone fixes a time only within such a turn.
constexpr int kFramesPerTurn = 5000;
constexpr int kFrameMs = 24;
constexpr size_t kPieceLength = 120;

// Whether the process holds the right to set the system clock (CAP_SYS_TIME in its
// effective set); it never tries to gain it.
bool HoldsClockRight() {
  __user_cap_header_struct header{};
  __user_cap_data_struct data[2]{};
  // Version 3 of the interface returns two blocks of 32 bits, hence the array of two; pid 0 means
  // the calling thread.
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  // The capability number selects block and bit: CAP_SYS_TIME is 25, so block 25 / 32 = 0 and bit
  // 25.
  return (data[CAP_SYS_TIME / 32].effective & (1u << (CAP_SYS_TIME % 32))) != 0;
}

// A missing right is reported like a failed clock_settime, with -1 and errno, so SetPCClock needs
// a single error path for both.
int SetSystemClock(const timespec& when) {
  if (!HoldsClockRight()) {
    errno = EPERM;
    return -1;
  }
  return ::clock_settime(CLOCK_REALTIME, &when);
}

std::string TimeText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

}  // namespace

// What SetPCClock falls back on when m_setSystemClock is empty.
std::function<int(const timespec&)> CMavrokDoc::DefaultClockSetter() { return SetSystemClock; }

void CMavrokDoc::MapDeviceCommands() {
  MapCommand(kCmdReceiveTransportLayer, [this] { OnReceiveTransportLayer(); });
  MapCommand(kCmdForwardTransportLayer, [this] { OnForwardTransportLayer(); });
  MapCommand(kCmdRunDebugCommandFile, [this] { OnRunDebugCommandFile(); });
  // Mapped to an empty handler: the command is accepted and does nothing.
  MapCommand(kCmdRequestCounterHidden, [] {});
  MapCommand(kCmdRequestCounter, [this] { RequestCounter(false); });
  MapCommand(kCmdToggleDebugSwitch, [this] { m_nDebugSwitch = m_nDebugSwitch ? 0 : 1; });
  MapCommand(kCmdToggleCommandHandlerTrace, [this] {
    m_nCommandHandlerTraceSwitch = m_nCommandHandlerTraceSwitch ? 0 : 1;
    // This switch is written to the profile; the debug switch above changes in memory only.
    m_profile.WriteProfileInt("DEBUG", "MK<-VYDCH", m_nCommandHandlerTraceSwitch);
  });
  MapCommand(kCmdCreateExecute, [this] { CreateExecute(); });
  MapCommand(kCmdOpenDeviceLink, [this] { OpenDeviceLink(true); });
}

// ---- the transport-layer relay

void CMavrokDoc::OnReceiveTransportLayer() { m_tlLink.Receive(); }

void CMavrokDoc::OnForwardTransportLayer() {
  // Joins all waiting records into one text, which is then cut by length without regard to record
  // limits. The records leave the queue even if there is no device link; they then appear in the
  // log and trace only.
  std::string text, record;
  while (m_tlLink.PopMessage(record)) text += record;
  if (m_log.IsOn() && !text.empty()) m_log.Write("TL ", "VYD >ZUDE", text);
  Dialogs().AddTrace(kTraceTransportLayer, "\nVYD >ZUDE");
  Dialogs().AddTrace(kTraceTransportLayer, text);
  if (!m_context.deviceLink) return;
  // A text of 250 characters goes out as pieces of 120, 120 and 10. Byte 1 gives the used length;
  // the rest of the buffer is zero.
  for (size_t p = 0; p < text.size(); p += kPieceLength) {
    const size_t n = std::min(kPieceLength, text.size() - p);
    uint8_t piece[kPieceLength + 2] = {};
    piece[0] = 1;
    piece[1] = static_cast<uint8_t>(n);
    std::memcpy(piece + 2, text.data() + p, n);
    m_context.deviceLink->SendCommand(SM_TRANSPORT_DATA, piece);
  }
}

void CMavrokDoc::RelayDeviceTransportData(const uint8_t* data) {
  // the length byte (at most 255) stays inside the 300-byte telegram buffer
  const size_t n = data[1];
  static_assert(kDeviceBufferSize >= 2 + 255);
  const std::string text(reinterpret_cast<const char*>(data + 2), n);
  m_tlLink.Queue(text, false);
  if (m_log.IsOn()) {
    // The log leaves out the first character, while the queue and the trace get the whole text.
    // The test for empty is needed because substr(1) throws on an empty string.
    m_log.Write("TL ", "ZUDE> VYD", text.empty() ? text : text.substr(1));
    m_log.Flush();
  }
  Dialogs().AddTrace(kTraceTransportLayer, "\nZUDE > VYD");
  Dialogs().AddTrace(kTraceTransportLayer, text);
  m_tlLink.Flush(true);
}

// ---- the debug command file

void CMavrokDoc::OnRunDebugCommandFile() {
  // Each line becomes a record of its own, including its newline; binary mode leaves the bytes as
  // they are in the file.
  std::ifstream in(ProgramFolder() + "CFDebug.txt", std::ios::binary);
  if (!in) {
    platform::LogLine(platform::LogLevel::Warning, "CFDebug.txt cannot be opened: nothing to inject");
    return;
  }
  std::string line;
  char c;
  while (in.get(c)) {
    line.push_back(c);
    if (c == '\n') {
      m_tlLink.Queue(line, false);
      line.clear();
    }
  }
  // What follows the last newline is queued too, as an empty record if the file ends with one.
  m_tlLink.Queue(line, false);
  m_tlLink.Flush(true);
  // Posted, so the forwarding runs later from the message loop, when the whole file has been
  // queued.
  PostToMainWindow(kCmdForwardTransportLayer);
}

// ---- the device command sequence

void CMavrokDoc::TransmitDeviceSettings() {
  // The order matters: the connection is dropped first, then parameters, slots, encoders and STI
  // values are sent and stored, and the call comes after that. Without a link nothing is sent.
  IDeviceLink* device = m_context.deviceLink;
  if (!device) return;
  auto step = [&](const char* text) { TraceDebug(text); };
  auto send = [&](unsigned code, const void* data) { device->SendCommand(code, data); };
  step("command a disconnect\n");
  send(SM_DISCONNECT, nullptr);
  send(SM_SERVICE_LOGIN, nullptr);
  step("2 mbit/s settings\n");
  // Pairs of parameter number and value; the first three values come from the settings, the others
  // are fixed.
  const uint8_t parameters[7][2] = {{1, m_nLineInterface}, {4, m_nLineClk}, {28, m_nFrameFormat}, {21, 1},
                                    {68, 1},               {69, 2},         {74, 1}};
  for (const auto& p : parameters) send(SM_SET_PARAMETER, p);
  step("save codec configurations\n");
  send(SM_SAVE_CODEC_CONFIG, nullptr);
  step("set slot config\n");
  // Two tables of ten in one buffer: codec 3 fills bytes 3 and 13. The table size must therefore
  // not exceed ten; the stream ids below are laid out the same way.
  uint8_t slots[20] = {};
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    slots[i] = m_codecs[0][i].GetReservedSlots();
    slots[10 + i] = m_codecs[0][i].GetReservedSlotCount();
  }
  send(SM_SET_SLOT_CONFIG, slots);
  step("---------------------------------------------\n");
  const int count = std::min<int>(m_nCodecCount[0], static_cast<int>(kCodecTableSize));
  for (int i = 0; i < count; ++i) {
    const CCodecData& codec = m_codecs[0][static_cast<size_t>(i)];
    // Such entries get no encoder commands, but their slots and stream ids are sent, as those
    // loops run over the whole table.
    if (codec.GetAddress() == 0xFF || codec.IsAdrConverter()) continue;
    TraceDebug(codec.FormatParameters());
    auto encoder = [&](uint8_t sub, uint8_t value) {
      // the library sends two parameter bytes: the second is zero
      uint8_t command[4] = {codec.GetAddress(), sub, value, 0};
      send(SM_ENCODER_COMMAND, command);
    };
    encoder(2, static_cast<uint8_t>(codec.GetLevelIn()));
    encoder(5, static_cast<uint8_t>(codec.GetImpedance()));
    encoder(9, static_cast<uint8_t>(codec.GetInterface()));
    encoder(14, static_cast<uint8_t>(codec.GetCopy()));
    encoder(15, static_cast<uint8_t>(codec.GetCopyRight()));
    encoder(70, static_cast<uint8_t>(codec.GetLci()));
    encoder(50, 7);
    // Sub-commands 69 and 19 are complementary: a pad of 0 sends 1 and 0, any other pad 0 and 1.
    encoder(69, codec.GetPad() == 0 ? 1 : 0);
    encoder(19, codec.GetPad() != 0 ? 1 : 0);
    encoder(6, 36);
    // sub-command 57: 19 parameter bytes, 3 and the name with its NUL, cut to fit
    uint8_t name[2 + 19] = {codec.GetAddress(), 57, 3};
    const std::string text = codec.GetName();
    // The buffer has 21 bytes and the text starts at 3, so 17 characters end at byte 19 and byte
    // 20 stays zero as the NUL. A name of 20 characters loses its last three.
    std::memcpy(name + 3, text.data(), std::min<size_t>(text.size(), 17));
    send(SM_ENCODER_COMMAND, name);
  }
  step("finishing encoder settings\n");
  step("---------------------------------------------\n");
  step("setting spp id\n");
  const uint32_t spp = m_nSppId;
  send(SM_SET_SPP_ID, &spp);
  step("stream ids\n");
  uint16_t ids[20];
  for (size_t i = 0; i < kCodecTableSize; ++i) {
    ids[i] = static_cast<uint16_t>(m_codecs[0][i].GetNumber());
    // The second half holds fixed ids by position: index 10 gets 4000, index 13 gets 4003.
    ids[10 + i] = static_cast<uint16_t>(4000 + i);
  }
  send(SM_SET_STREAM_IDS, ids);
  step("sti tx slot config\n");
  const uint8_t tx[4] = {m_nOFirstSlot, m_nOUsedSlots, m_nCfLength, static_cast<uint8_t>(m_bTwoDevices ? 1 : 0)};
  send(SM_SET_STI_TX_SLOTS, tx);
  step("sti hsd input\n");
  // A rate or slot count goes out as zero when its input is off; the E1 command below does the
  // same with the used slots if m_bUni is set.
  const uint8_t hsd[4] = {static_cast<uint8_t>(m_nHsdInput ? m_nHsdDataRate : 0), 0,
                          static_cast<uint8_t>(m_nLsdInput != 0 ? 1 : 0), m_nLsdDataRate};
  send(SM_SET_STI_HSD_INPUT, hsd);
  step("sti e1 input");
  const uint8_t e1[3] = {m_nE1Input, m_nIFirstSlot, static_cast<uint8_t>(m_bUni ? 0 : m_nIUsedSlots)};
  send(SM_SET_STI_E1_INPUT, e1);
  step("store encoder list\n");
  send(SM_STORE_ENCODER_LIST, nullptr);
  step("sti save\n");
  send(SM_STI_SAVE, nullptr);
  step("0xff store encoder config\n");
  const uint8_t all[4] = {0xFF, 0x1F, 0, 0};
  send(SM_ENCODER_COMMAND, all);
  step("command a call\n");
  send(SM_CALL, nullptr);
  step("sti m\n");
  send(SM_STI_M, nullptr);
}

// ---- local EXECUTE and the frame counter

void CMavrokDoc::CreateExecute() {
  if (m_log.IsOn()) {
    m_log.Write("MCI", kSourceMK, "Create Execute (no backchannel)");
    m_log.Flush();
  }
  std::time_t start = 0;
  int frameCount;
  {
    DocGuard g(m_cs);
    // No EXECUTE comes back on a one-way link, so its time and frame count are taken from the
    // pending item itself.
    m_reconfigItem.GetNextStartTime(&start, false);
    frameCount = m_reconfigItem.GetFrameCount();
  }
  std::tm tm{};
  localtime_r(&start, &tm);
  ExecuteFromCommandHandler(tm.tm_hour, tm.tm_min, tm.tm_sec, frameCount, true);
  // Set after the times have been handed over, so that a thread waiting for the event finds them
  // in place.
  m_evExecute.Set();
  m_bExecuteReceived = 1;
}

// Counts the frames from the reference time to the given time of today and adds the reference
// count. With reference count 100, one second later gives 1000 / 24 = 41 frames and the count 141.
int CMavrokDoc::TimeToFrameCount(int hour, int minute, int second, int milliseconds) {
  const std::time_t now = m_clock.UnixTime();
  std::tm day{};
  localtime_r(&now, &day);
  day.tm_hour = hour;
  day.tm_min = minute;
  day.tm_sec = second;
  day.tm_isdst = -1;
  const std::time_t t = std::mktime(&day);
  // whole milliseconds: no frame is lost to the rounding of a frame time
  const int64_t ms = (static_cast<int64_t>(t) - static_cast<int64_t>(m_tRefTime.load())) * 1000 + milliseconds;
  // Rounds down on both sides of the reference, where plain division would round towards zero: one
  // second earlier gives -(1023 / 24) = -42, not -41.
  const int64_t frames = ms >= 0 ? ms / kFrameMs : -((-ms + kFrameMs - 1) / kFrameMs);
  const int64_t count = (frames + m_nRefFrameCount.load()) % kFramesPerTurn;
  // The remainder of a negative number is negative in C++: reference count 10 and -42 frames give
  // -32, which becomes 4968.
  return static_cast<int>(count < 0 ? count + kFramesPerTurn : count);
}

// Takes the count as lying at or after the reference, less than one turn ahead. With reference
// count 4990, count 40 gives -4950, then 50 frames, 1200 ms, and so one whole second is added. If
// m_bSyncTime is set, the call also sets the PC clock.
void CMavrokDoc::FrameCountToTime(int& hour, int& minute, int& second, int frameCount) {
  int frames = (frameCount - static_cast<int>(m_nRefFrameCount.load())) % kFramesPerTurn;
  if (frames < 0) frames += kFramesPerTurn;
  const std::time_t t = m_tRefTime.load() + frames * kFrameMs / 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  hour = tm.tm_hour;
  minute = tm.tm_min;
  second = tm.tm_sec;
  if (m_bSyncTime) SetPCClock(hour, minute, second, 0);
}

bool CMavrokDoc::SetPCClock(int hour, int minute, int second, int milliseconds) {
  const std::time_t now = m_clock.UnixTime();
  std::tm tm{};
  localtime_r(&now, &tm);
  // The given time is combined with the PC's own date. Around midnight it may belong to the
  // neighbouring day: at 23:59:58 a time of 00:00:01 would set the clock back by almost a day.
  // From 23:55:00 to 00:04:59 the clock is therefore left alone.
  if ((tm.tm_hour == 23 && tm.tm_min >= 55) || (tm.tm_hour == 0 && tm.tm_min <= 4)) return false;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Lets mktime find out whether daylight saving time applies at the new time, instead of keeping
  // the flag of the old one.
  tm.tm_isdst = -1;
  const std::time_t target = std::mktime(&tm);
  timespec when{};
  when.tv_sec = target;
  // milliseconds must be within 0 to 999, as tv_nsec has to stay below one second.
  when.tv_nsec = static_cast<long>(milliseconds) * 1000000L;
  const auto setter = m_setSystemClock ? m_setSystemClock : DefaultClockSetter();
  if (setter(when) != 0) {
    const std::string text = Format("the PC clock was not set to %s: %s", TimeText(target).c_str(), std::strerror(errno));
    platform::LogLine(platform::LogLevel::Warning, text);
    return false;
  }
  const std::string text = Format("PC clock set from %s to %s", TimeText(now).c_str(), TimeText(target).c_str());
  platform::LogLine(platform::LogLevel::Info, text);
  m_log.Write("INF", kSourceMK, text);
  NotifyClockChanged();  // the reconfiguration thread's waits look at the time again
  return true;
}

}  // namespace vyd::mainprogram
