/*
 * Builds, sends, receives and describes the telegrams. The builders share Build, which puts
 * header, type, data and length into a buffer; Send then frames it with start byte and CRC and
 * repeats it until it is acknowledged or the attempts run out. Receive reads a frame in two stages
 * and passes an acknowledgement to the port, where the Send waiting on the other thread picks it
 * up. Both record their outcomes in the shared statistics.
 */
#include "download/Telegram.h"

#include <algorithm>
#include <cstring>

#include "common/Format.h"
#include "common/Hex.h"
#include "common/StringUtil.h"
#include "download/ComInterface.h"

namespace vyd::download {

IMPLEMENT_RUNTIME_CLASS(CTelegramData, 1)
IMPLEMENT_RUNTIME_CLASS(CTelegram, 1)
IMPLEMENT_RUNTIME_CLASS(CTextTelegram, 1)
IMPLEMENT_RUNTIME_CLASS(CCommandTelegram, 1)
IMPLEMENT_RUNTIME_CLASS(CBoardTelegram, 1)
IMPLEMENT_RUNTIME_CLASS(CNTelegram, 1)
IMPLEMENT_RUNTIME_CLASS(CS0Telegram, 1)
IMPLEMENT_RUNTIME_CLASS(CControlTelegram, 1)

uint16_t CalcTelegramCrc(const uint8_t* data, size_t length) {
  // Bits are taken lowest first, hence the right shifts. An empty range leaves 0xFFFF, which the
  // complement turns into 0.
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
  }
  return static_cast<uint16_t>(~crc);
}

// ---- statistics

std::array<std::atomic<uint32_t>, kTelegramCounterCount> TelegramStatistics::counters_{};

std::array<uint32_t, kTelegramCounterCount> TelegramStatistics::Snapshot() {
  std::array<uint32_t, kTelegramCounterCount> out{};
  // Each counter is loaded on its own, so the values are whole but need not belong to one moment.
  // Relaxed order is enough because no other data depends on the counters.
  for (size_t i = 0; i < kTelegramCounterCount; ++i) out[i] = counters_[i].load(std::memory_order_relaxed);
  return out;
}

void TelegramStatistics::Reset() {
  for (auto& c : counters_) c.store(0, std::memory_order_relaxed);
}

std::string FormatTelegramStatistics() {
  // The texts follow the order of TelegramCounter; reordering the enum would put numbers beside
  // the wrong lines.
  const auto c = TelegramStatistics::Snapshot();
  return Format(
      "\nTG sended:\n\t%7d : without problems\n\t%7d : without success\n\t%7d : 1 repetition\n\t%7d : 2 "
      "repetitions\n\t%7d : 3 repetitions\n\t%7d : wrong CRC signalled\n\t%7d : no CRC signalled\nTG "
      "received:\n\t%7d "
      ": correct\n\t%7d : wrong\n\t%7d : CRC message\n",
      c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
}

// ---- the buffer

CTelegramData::CTelegramData(size_t capacity) : capacity_(capacity), buffer_(capacity + 1, 0) {}

std::unique_ptr<CTelegramData> CTelegramData::Clone() const {
  return std::make_unique<CTelegramData>(*this);
}

void CTelegramData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // GetLength is virtual: a plain buffer stores its whole capacity, a framed telegram only the
    // bytes its length byte counts. The CRC lies beyond that length and is not stored; WriteFrame
    // computes it anew.
    const size_t length = std::min(GetLength(), capacity_);
    ar.Out().WriteU32(static_cast<uint32_t>(length));
    ar.Out().WriteBytes(Address(0), length);
    return;
  }
  const uint32_t length = ar.In().ReadU32();
  if (length > capacity_) throw platform::ArchiveError("telegram longer than its buffer");
  // No SetLength is needed here: a framed telegram's length is itself among these bytes, at
  // position 4.
  ar.In().ReadBytes(Address(0), length);
}

bool CTelegramData::CopyBytes(size_t position, const uint8_t* data, size_t count) {
  // Compared by subtraction because position + count could wrap round. With capacity 300 and
  // position 298, a count of 3 exceeds the remaining 2 and is refused.
  if (position > capacity_ || count > capacity_ - position) return false;
  if (count) std::memcpy(Address(position), data, count);
  return true;
}

std::vector<uint8_t> CTelegramData::Bytes(size_t count) const {
  count = std::min(count, capacity_);
  return std::vector<uint8_t>(buffer_.begin() + 1, buffer_.begin() + 1 + static_cast<long>(count));
}

void CTelegramData::CopyFromBuffer(const CTelegramData& other, size_t count) {
  count = std::min({count, capacity_, other.capacity_});
  if (count) std::memcpy(Address(0), other.Address(0), count);
}

// ---- the framed telegram

bool CTelegram::SetLength(size_t length) {
  if (length > kMaxTelegramLength || length > Capacity()) return false;
  SetByte(4, static_cast<uint8_t>(length));
  return true;
}

std::unique_ptr<CTelegramData> CTelegram::Clone() const {
  return std::make_unique<CTelegram>(*this);
}

void CTelegram::Serialize(CArchive& ar) {
  CTelegramData::Serialize(ar);
  ar.UInt(postSendDelay_);
}

uint16_t CTelegram::ComputeCrc() const {
  // The length byte can name more than a small buffer holds, so the range is cut to the capacity.
  return CalcTelegramCrc(Address(0), std::min(GetLength(), Capacity()));
}

bool CTelegram::CrcMatches() const {
  const size_t l = GetLength();
  if (l + 2 > Capacity()) return false;
  // The low byte comes first: with L = 7, the bytes 0x34 and 0x12 at positions 7 and 8 mean
  // 0x1234.
  return ComputeCrc() == static_cast<uint16_t>(GetByte(l) | (GetByte(l + 1) << 8));
}

bool CTelegram::WriteFrame(CComInterface& port) {
  const size_t l = GetLength();
  if (l + 2 > Capacity()) return false;
  Frame()[0] = TG_START_BYTE;
  const uint16_t crc = ComputeCrc();
  SetByte(l, static_cast<uint8_t>(crc & 0xFF));
  SetByte(l + 1, static_cast<uint8_t>(crc >> 8));
  // The three extra bytes are the start byte and the two of the CRC, so a telegram of 7 bytes goes
  // out as 10.
  return port.Write(Frame(), l + 3);
}

bool CTelegram::Send(CComInterface& port) {
  port.Trace(">", *this);
  int acknowledgedAt = 0;
  for (int attempt = 1; attempt <= kSendAttempts; ++attempt) {
    if (!port.IsRunning()) return false;
    // Must come before the write: an older acknowledgement would otherwise count for this
    // telegram, and a reset after the write could wipe out a quick answer.
    port.ResetAck();
    WriteFrame(port);  // a write that failed shows as a missing acknowledgement
    // A port that expects no acknowledgement is done after one write, and no counter changes.
    if (!port.WaitsForAck()) {
      port.PostSendSleep(postSendDelay_);
      return true;
    }
    if (!port.WaitForAck(port.AckTimeoutMs())) {
      if (!port.IsRunning()) return false;  // closed while waiting
      TelegramStatistics::Add(TelegramCounter::NoCrcSignalled);
      continue;
    }
    const uint8_t code = port.AckCode();
    if (code == TG_ACK_OK) {
      port.PostSendSleep(postSendDelay_);
      if (attempt == 1) TelegramStatistics::Add(TelegramCounter::SentWithoutProblems);
      acknowledgedAt = attempt;
      break;
    }
    // Any code other than TG_ACK_OK leads to the next attempt, but only this one is counted.
    if (code == TG_ACK_CRC_ERROR) TelegramStatistics::Add(TelegramCounter::WrongCrcSignalled);
  }
  // A time-out, then a CRC error, then an OK give one NoCrcSignalled, one WrongCrcSignalled and
  // one TwoRepetitions, and the result is true. Three failures raise both ThreeRepetitions and
  // SentWithoutSuccess.
  if (acknowledgedAt == 2) {
    TelegramStatistics::Add(TelegramCounter::OneRepetition);
  } else if (acknowledgedAt == 3) {
    TelegramStatistics::Add(TelegramCounter::TwoRepetitions);
  } else if (acknowledgedAt == 0) {
    TelegramStatistics::Add(TelegramCounter::ThreeRepetitions);
    TelegramStatistics::Add(TelegramCounter::SentWithoutSuccess);
  }
  return acknowledgedAt != 0;
}

namespace {

// Reads count bytes into positions from.. within the stage time; false when they did not
// all come in time, or the interface stopped.
bool ReadStage(CTelegram& t, CComInterface& port, size_t from, size_t count) {
  platform::Clock& clock = port.GetClock();
  // The time runs for the whole stage, not for each byte: if 1500 ms have passed when the line
  // falls silent, the next wait gets only the remaining 500 ms.
  const uint32_t start = clock.TickCount();
  size_t got = 0;
  while (got < count) {
    const size_t n = port.Read(t.Address(from + got), count - got);
    if (n > 0) {
      got += n;
      continue;
    }
    if (!port.IsRunning()) return false;
    const uint32_t passed = platform::TicksSince(start, clock.TickCount());
    if (passed >= kReadStageTimeoutMs) return false;
    if (port.WaitForInput(kReadStageTimeoutMs - passed) == InputWait::Gone) return false;
  }
  return true;
}

}  // namespace

bool CTelegram::Receive(CComInterface& port) {
  Frame()[0] = TG_START_BYTE;
  // Five bytes are the least that include the length at position 4, which tells how much is still
  // to come.
  if (!ReadStage(*this, port, 0, 5)) return false;
  const size_t l = GetLength();
  // A length below the header gives no telegram: nothing more of it is read.
  if (l < kHeaderSize) return false;
  if (l + 2 > kMaxReceivedFrame || l + 2 > Capacity()) return false;
  // With L = 7 this reads 4 bytes into positions 5 to 8: the type, one data byte and the CRC.
  if (!ReadStage(*this, port, 5, l + 2 - 5)) return false;
  if (!CrcMatches()) {
    TelegramStatistics::Add(TelegramCounter::ReceivedWrong);
    return false;
  }
  TelegramStatistics::Add(TelegramCounter::ReceivedCorrect);
  if (GetType() == TGT_ACK) {
    TelegramStatistics::Add(TelegramCounter::CrcMessage);
    // With L = 6 there is no code, and position 6 already holds the CRC; 0 is passed instead,
    // which Send treats as a failed attempt. The result is false because the port, not the device
    // object, consumes acknowledgements.
    port.TakeAck(l > 6 ? GetByte(6) : 0);
    return false;
  }
  return true;
}

// ---- the kinds

#define VYD_DOWNLOAD_TELEGRAM_KIND(Class, destination)  \
  void Class::SetHeader(uint8_t subAddress) {           \
    SetByte(0, destination);                            \
    SetByte(1, subAddress);                             \
    SetByte(2, kProgramAddress);                        \
    SetByte(3, 0);                                      \
  }                                                     \
  std::unique_ptr<CTelegramData> Class::Clone() const { \
    return std::make_unique<Class>(*this);              \
  }

// Each kind needs its own Clone: the inherited one would make a plain CTelegram, whose SetHeader
// does nothing.
VYD_DOWNLOAD_TELEGRAM_KIND(CTextTelegram, kDeviceAddress)
VYD_DOWNLOAD_TELEGRAM_KIND(CCommandTelegram, kDeviceAddress)
VYD_DOWNLOAD_TELEGRAM_KIND(CBoardTelegram, kDeviceAddress)
VYD_DOWNLOAD_TELEGRAM_KIND(CNTelegram, kDeviceAddress)
VYD_DOWNLOAD_TELEGRAM_KIND(CS0Telegram, kS0Address)
VYD_DOWNLOAD_TELEGRAM_KIND(CControlTelegram, 0)

#undef VYD_DOWNLOAD_TELEGRAM_KIND

// ---- builders

namespace {

bool Build(CTelegram& t, uint8_t subAddress, uint8_t type, const uint8_t* data, size_t count, size_t length,
           uint32_t delay) {
  // Everything is checked before the first write, so a refused telegram keeps its old content. A
  // text of 248 characters gives length 255 and passes; 249 gives 256 and fails.
  if (length > kMaxTelegramLength || length + 2 > t.Capacity() || kHeaderSize + count > length) return false;
  // A virtual call, so the object's class decides the destination byte. A plain CTelegram would
  // keep whatever positions 0 to 3 held.
  t.SetHeader(subAddress);
  t.SetByte(5, type);
  t.CopyBytes(kHeaderSize, data, count);
  // Clears what an earlier use of the buffer may have left, and supplies the NUL that BuildText
  // counts in its length.
  for (size_t p = kHeaderSize + count; p < length; ++p) t.SetByte(p, 0);
  t.SetLength(length);
  t.SetPostSendDelay(delay);
  return true;
}

}  // namespace

bool BuildCommand(CTelegram& t, uint32_t delay, std::span<const uint8_t> bytes) {
  return Build(t, 0, TGT_COMMAND, bytes.data(), bytes.size(), bytes.size() + kHeaderSize, delay);
}

bool BuildCommand6(CTelegram& t, uint8_t subAddress, const std::array<uint8_t, 6>& bytes) {
  return Build(t, subAddress, TGT_COMMAND, bytes.data(), bytes.size(), 12, 0);
}

bool BuildText(CTelegram& t, std::string_view text, uint32_t delay, uint8_t subAddress) {
  // the text and its NUL: the zero byte after the copied text
  return Build(t, subAddress, TGT_TEXT, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
               text.size() + kHeaderSize + 1, delay);
}

bool BuildTextBytes(CTelegram& t, const uint8_t* bytes, size_t count, uint32_t delay, uint8_t subAddress) {
  return Build(t, subAddress, TGT_TEXT, bytes, count, count + kHeaderSize, delay);
}

bool BuildBoardCommand(CTelegram& t, uint32_t delay, std::span<const uint8_t> bytes) {
  return Build(t, 0, TGT_ENCODER_COMMAND, bytes.data(), bytes.size(), bytes.size() + kHeaderSize, delay);
}

bool BuildS0Command(CTelegram& t, std::span<const uint8_t> bytes) {
  return Build(t, 0, TGT_S0_COMMAND, bytes.data(), bytes.size(), bytes.size() + kHeaderSize, 0);
}

bool BuildControl(CTelegram& t, std::span<const uint8_t> bytes) {
  return Build(t, 0, TGT_LINK_STATE, bytes.data(), bytes.size(), bytes.size() + kHeaderSize, 0);
}

// ---- the trace

std::string MaskConsoleText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  if (text.size() - i < 4 || !EqualsNoCase(text.substr(i, 4), "help")) return std::string(text);
  size_t j = i + 4;
  // Without a blank after it the word is not the command: "helper" is returned unchanged.
  if (j >= text.size() || (text[j] != ' ' && text[j] != '\t')) return std::string(text);
  while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
  if (j >= text.size()) return std::string(text);
  // Everything after the blanks is replaced by a fixed number of asterisks, so not even the length
  // of the word shows: "help abc" becomes "help ********".
  return std::string(text.substr(0, j)) + "********";
}

std::string DescribeTelegram(const CTelegramData& t) {
  const int type = t.GetType();
  const size_t length = std::min(t.GetLength(), t.Capacity());
  // A negative type means a plain buffer without a header; its first 16 bytes have to do.
  if (type < 0) return "data " + ToHex(t.Bytes(std::min<size_t>(length, 16)));
  const uint8_t sub = t.GetByte(1);
  if (type == TGT_TEXT || type == TGT_TEXT_REPLY || type == TGT_TEXT_LINE) {
    std::string text;
    for (size_t p = kHeaderSize; p < length && t.GetByte(p) != 0; ++p)
      text += static_cast<char>(t.GetByte(p));
    std::string shown;
    // Masking comes before the escaping, because MaskConsoleText skips real line breaks in front
    // of the command and would not recognise written-out ones.
    for (char c : MaskConsoleText(text)) {
      if (c == '\r')
        shown += "\\r";
      else if (c == '\n')
        shown += "\\n";
      else
        shown += c;
    }
    return Format("%c %02X \"%s\"", static_cast<char>(type), sub, shown.c_str());
  }
  std::string data;
  for (size_t p = kHeaderSize; p < length; ++p)
    data += Format(p == kHeaderSize ? "%02X" : " %02X", t.GetByte(p));
  // Types that are visible ASCII characters appear as such, the others in hex: 0x6C is shown as l,
  // 0x81 as 81.
  if (type >= 0x21 && type < 0x7F) return Format("%c %02X: %s", static_cast<char>(type), sub, data.c_str());
  return Format("%02X %02X: %s", type, sub, data.c_str());
}

}  // namespace vyd::download
