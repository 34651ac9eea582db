/*
 * Turns a command code and the caller's data bytes into a plan of telegrams, each with its header,
 * payload and delay, and sends nothing itself. PlanSendCommand looks the code up in a constant
 * table and, for most rows, copies the row's byte patterns with the data bytes put in their
 * places. Codes whose length, delay or content depends on the data, the number of devices or the
 * stored secrets carry a Special mark and are built in a switch. The plan that comes back holds
 * telegrams in sending order, a refusal with its reason, a device selection, or nothing to send.
 */
#include "devicelink/SendTable.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "devicelink/CommandCodes.h"

namespace vyd::devicelink {
namespace {

// A telegram's bytes from byte 6 on: a value of 0 .. 255 is that byte, D(i) is data byte i.
constexpr int16_t D(int i) { return static_cast<int16_t>(-1 - i); }
// The longest pattern, StreamIds, uses 41 entries. Since the table is constexpr, a pattern that
// overruns this size fails to compile.
constexpr size_t kMaxPattern = 42;

// Entries are int16_t because they hold both byte values and negative data references: D(3) is
// stored as -4, and -1 - (-4) gives 3 back. Only the first count entries are valid; a zero among
// them is a real byte to send.
struct Pattern {
  uint8_t type = 0;
  uint32_t delay = 0;
  uint8_t count = 0;
  std::array<int16_t, kMaxPattern> bytes{};
};
constexpr Pattern P(uint8_t type, uint32_t delay, std::initializer_list<int16_t> b) {
  Pattern p{type, delay, static_cast<uint8_t>(b.size()), {}};
  size_t i = 0;
  for (int16_t v : b) p.bytes[i++] = v;
  return p;
}
constexpr Pattern L(uint32_t delay, std::initializer_list<int16_t> b) { return P(TGT_COMMAND, delay, b); }
// 'l' code and the data bytes 0 .. n-1 as they come.
constexpr Pattern Plain(uint8_t code, int n, uint32_t delay = 0) {
  // The code takes entry 0, so count is n + 1: Plain(164, 20) has 21 entries.
  Pattern p{TGT_COMMAND, delay, static_cast<uint8_t>(n + 1), {}};
  p.bytes[0] = code;
  for (int i = 0; i < n; ++i) p.bytes[static_cast<size_t>(i) + 1] = D(i);
  return p;
}
// 'l' 90 and twenty two-byte values, each high byte first.
constexpr Pattern StreamIds() {
  Pattern p{TGT_COMMAND, 0, 41, {}};
  p.bytes[0] = 90;
  for (int i = 0; i < 20; ++i) {
    // The caller's values arrive low byte first, so each pair is swapped: entries 1 and 2 read
    // D(1) and D(0), entries 39 and 40 read D(39) and D(38).
    p.bytes[static_cast<size_t>(2 * i + 1)] = D(2 * i + 1);
    p.bytes[static_cast<size_t>(2 * i + 2)] = D(2 * i);
  }
  return p;
}
// A text (with its NUL) behind the leading bytes.
constexpr Pattern Text(uint8_t type, uint32_t delay, std::initializer_list<int16_t> lead, const char* text) {
  // count starts at 0 and doubles as the write position, so "STI S" behind 179 ends at 1 + 5 + 1 =
  // 7.
  Pattern p{type, delay, 0, {}};
  for (int16_t v : lead) p.bytes[p.count++] = v;
  for (const char* c = text; *c; ++c) p.bytes[p.count++] = static_cast<uint8_t>(*c);
  p.bytes[p.count++] = 0;
  return p;
}

// Selects the branch in PlanSendCommand. The first three values still use the row's patterns; the
// others build their result from the data or the secrets, or send nothing.
enum class Special : uint8_t {
  None,
  DelayByParameter,  // 1: 3000 ms after parameter 1, else 500
  KeepAliveWithTwo,  // 162: with two devices also 'l' 170
  Transport,         // 85
  Code86,
  Reconfig,          // 165
  NoTelegram,        // 170
  SelectDevice,      // 227
  CommandText,       // 288
  ServiceLogin,      // 308
  Password,          // 309
  Encoder,           // 512
};

struct SendRow {
  uint32_t code = 0;
  Special special = Special::None;
  uint8_t count = 0;
  std::array<Pattern, 2> telegrams{};
};
constexpr SendRow Row(uint32_t code, Pattern a) { return {code, Special::None, 1, {a, {}}}; }
constexpr SendRow Row(uint32_t code, Pattern a, Pattern b) { return {code, Special::None, 2, {a, b}}; }
// A row without a pattern gets count 0, which makes the general null check in PlanSendCommand skip
// it; its own case has to check the data.
constexpr SendRow Row(uint32_t code, Special s, Pattern a = {}) { return {code, s, static_cast<uint8_t>(a.count ? 1 : 0), {a, {}}}; }

// The lookup is by code, so the order matters only to the static_asserts below, which address rows
// 33 and 34 by index. A row inserted above those shifts them.
constexpr SendRow kSendTable[] = {
    Row(SM_SET_PARAMETER, Special::DelayByParameter, Plain(1, 2)),
    Row(SM_GET_PARAMETER, Plain(2, 1)),
    Row(SM_CODE_4, Plain(4, 0)),
    Row(SM_CALL, Plain(7, 0, 5000)),
    Row(SM_DISCONNECT, Plain(8, 0, 5000)),
    Row(SM_SET_ALARM_OUTPUTS, L(0, {26, 0x10, D(0), 0})),
    Row(SM_GET_DEVICE_INFO, Plain(28, 0)),
    Row(SM_GET_ALARM_STATUS, Plain(29, 0)),
    Row(SM_GET_CODEC_LIST, Plain(56, 0)),
    Row(SM_TRANSPORT_DATA, Special::Transport),
    Row(SM_CODE_86, Special::Code86),
    Row(SM_CODE_87, Plain(87, 8)),
    Row(SM_GET_STREAM_CONFIG, Plain(88, 0)),
    Row(SM_GET_FRAME_COUNTER, Plain(89, 0)),
    Row(SM_SET_STREAM_IDS, StreamIds()),
    Row(SM_CODE_91, Plain(91, 0)),
    Row(SM_SET_SPP_ID, L(0, {92, D(1), D(0)})),
    Row(SM_CODE_93, Plain(93, 0)),
    Row(SM_SET_STI_TX_SLOTS, Plain(94, 4)),
    Row(SM_SET_STI_HSD_INPUT, L(0, {95, D(0), D(1), D(2)}), L(0, {1, 8, D(3)})),
    Row(SM_DETECT_ENCODERS, Plain(100, 0)),
    Row(SM_SET_LINK_SPEED, Plain(106, 2)),
    Row(SM_SET_STI_E1_INPUT, Plain(160, 3)),
    Row(SM_GET_STATUS_161, Plain(161, 0)),
    Row(SM_GET_ENCODER_STATUS, Special::KeepAliveWithTwo, Plain(162, 0)),
    Row(SM_SET_SLOT_CONFIG, Plain(164, 20)),
    Row(SM_SMUX_RECONFIG, Special::Reconfig),
    Row(SM_SET_LINK_STATE, L(0, {167, D(0), 0})),
    Row(SM_GET_DEVICE_RECORD, Plain(169, 0)),
    Row(RDZ_KEEP_ALIVE, Special::NoTelegram),
    Row(RDZ_TAKE_OVER, Plain(171, 0)),
    Row(SM_SELECT_DEVICE, Special::SelectDevice),
    Row(SM_TEXT_COMMAND, Special::CommandText),
    Row(SM_SAVE_CODEC_CONFIG, L(2001, {5, 0, 'D', 'A', 'B', '_', 'C', 'O', 'N', 'F', 'I', 'G', 0, 0, 0, 0}),
        L(2001, {18, 0, 0})),
    Row(SM_STORE_ENCODER_LIST, Text(TGT_TEXT, 3000, {}, "SET CS")),
    Row(SM_STI_SAVE, Text(TGT_COMMAND, 8000, {179}, "STI S")),
    Row(SM_STI_M, Text(TGT_COMMAND, 3000, {179}, "STI M")),
    Row(SM_SERVICE_LOGIN, Special::ServiceLogin),
    Row(SM_PASSWORD, Special::Password),
    Row(SM_ENCODER_COMMAND, Special::Encoder),
};

static_assert(kSendTable[33].telegrams[0].count == 16, "304: 'l' 5 0 and the name padded to 14 bytes");
static_assert(kSendTable[34].telegrams[0].count == 7, "305: the six characters and their NUL");
static_assert(StreamIds().bytes[1] == D(1) && StreamIds().bytes[2] == D(0), "90: high byte first");

const SendRow* FindRow(uint32_t code) {
  for (const SendRow& r : kSendTable)
    if (r.code == code) return &r;
  return nullptr;
}

// The number of data bytes a pattern reads.
size_t DataNeeded(const Pattern& p) {
  // The highest index read plus one, not the number of references: {1, 8, D(3)} needs 4 bytes.
  size_t n = 0;
  for (size_t i = 0; i < p.count; ++i)
    if (p.bytes[i] < 0) n = std::max<size_t>(n, static_cast<size_t>(-1 - p.bytes[i]) + 1);
  return n;
}

// The length counts the whole telegram, header included, and has one byte, so no telegram may
// exceed 255 bytes.
void Header(OutTelegram& t, uint8_t type, size_t length, uint32_t delay) {
  t.bytes[0] = kDeviceAddress;
  t.bytes[1] = 0;
  t.bytes[2] = kHostAddress;
  t.bytes[3] = 0;
  t.bytes[4] = static_cast<uint8_t>(length);
  t.bytes[5] = type;
  t.delay = delay;
}

void Fill(OutTelegram& t, const Pattern& p, const uint8_t* data) {
  // For code 92 with data 0x34 0x12 the payload becomes 92, 0x12, 0x34 and the length 6 + 3 = 9.
  Header(t, p.type, kHeaderSize + p.count, p.delay);
  for (size_t i = 0; i < p.count; ++i)
    t.bytes[kHeaderSize + i] = p.bytes[i] >= 0 ? static_cast<uint8_t>(p.bytes[i]) : data[-1 - p.bytes[i]];
}

// A telegram of the type with the lead bytes and then the bytes.
void Build(OutTelegram& t, uint8_t type, uint32_t delay, std::initializer_list<uint8_t> lead, const uint8_t* bytes,
           size_t n) {
  size_t at = kHeaderSize;
  for (uint8_t b : lead) t.bytes[at++] = b;
  // The keep-alive passes a null pointer with n = 0, and memcpy must not be given a null pointer
  // even for zero bytes.
  if (n) std::memcpy(t.bytes.data() + at, bytes, n);
  Header(t, type, at + n, delay);
}

// A console text telegram: 'p', the words, a NUL.
void BuildText(OutTelegram& t, std::string_view text) {
  Header(t, TGT_TEXT, kHeaderSize + text.size() + 1, 0);
  std::memcpy(t.bytes.data() + kHeaderSize, text.data(), text.size());
  t.bytes[kHeaderSize + text.size()] = 0;
}

SendPlan Refuse(const char* reason) {
  SendPlan plan;
  plan.kind = SendPlan::Kind::Refused;
  plan.reason = reason;
  return plan;
}

}  // namespace

// The data pointer comes without a length, so the caller must supply as many bytes as the code
// reads; only null can be detected here.
SendPlan PlanSendCommand(uint32_t code, const uint8_t* data, bool twoDevices, DeviceSecrets& secrets) {
  SendPlan plan;
  const SendRow* row = FindRow(code);
  if (!row) return plan;  // nothing to send

  // Checked for both telegrams before either is filled, so Fill never dereferences a null pointer.
  for (size_t i = 0; i < row->count; ++i)
    if (DataNeeded(row->telegrams[i]) > 0 && !data) return Refuse("the code takes data and the data pointer is null");

  switch (row->special) {
    case Special::None:
    case Special::DelayByParameter:
    case Special::KeepAliveWithTwo:
      for (size_t i = 0; i < row->count; ++i) Fill(plan.telegrams[i], row->telegrams[i], data);
      plan.count = row->count;
      // data cannot be null here, because this row's pattern reads two data bytes and was checked
      // above.
      if (row->special == Special::DelayByParameter) plan.telegrams[0].delay = data[0] == 1 ? 3000 : 500;
      // The keep-alive goes second, behind the 162 request.
      if (row->special == Special::KeepAliveWithTwo && twoDevices) {
        Build(plan.telegrams[1], TGT_COMMAND, 0, {static_cast<uint8_t>(RDZ_KEEP_ALIVE)}, nullptr, 0);
        plan.count = 2;
      }
      return plan;

    case Special::NoTelegram: return plan;

    case Special::SelectDevice:
      if (!data) return Refuse("code 227 takes the mode and the data pointer is null");
      plan.kind = SendPlan::Kind::SelectDevice;
      plan.mode = data[0];
      return plan;

    case Special::Transport: {
      if (!data) return Refuse("code 85 takes data and the data pointer is null");
      const uint8_t n = data[1];
      // 6 header bytes, the code, data[0] and 247 bytes make 255, the most the length byte can
      // state.
      if (n > kMaxTransportBytes) return Refuse("code 85 carries at most 247 bytes");
      Build(plan.telegrams[0], TGT_COMMAND, 0, {static_cast<uint8_t>(SM_TRANSPORT_DATA), data[0]}, data + 2, n);
      plan.count = 1;
      return plan;
    }

    case Special::Code86: {
      if (!data) return Refuse("code 86 takes data and the data pointer is null");
      // data[3] is the byte count and is not sent itself; a larger count is cut to the limit here,
      // where code 85 refuses.
      const uint8_t n = std::min<uint8_t>(data[3], kMaxCode86Bytes);
      Build(plan.telegrams[0], TGT_COMMAND, 0, {static_cast<uint8_t>(SM_CODE_86), data[0], data[1], data[2]}, data + 4,
            n);
      plan.count = 1;
      return plan;
    }

    case Special::Reconfig: {
      if (!data) return Refuse("code 165 takes the reconfiguration block and the data pointer is null");
      // The block behind the code is 63 bytes (70 in all); the caller fills 62 and the
      // last stays 0.
      uint8_t block[kReconfigBlockBytes] = {};
      // Copying into the zeroed block first avoids reading a 63rd byte from the caller.
      std::memcpy(block, data, kReconfigCallerBytes);
      Build(plan.telegrams[0], TGT_COMMAND, 0, {static_cast<uint8_t>(SM_SMUX_RECONFIG)}, block, sizeof block);
      plan.count = 1;
      return plan;
    }

    case Special::CommandText: {
      if (!data) return Refuse("code 288 takes a text and the data pointer is null");
      const char* text = reinterpret_cast<const char*>(data);
      // Looking one character past the limit tells 192 characters, which pass, from 193 or more,
      // without scanning further for a NUL.
      const size_t n = ::strnlen(text, kMaxCommandText + 1);
      if (n > kMaxCommandText) return Refuse("a text command is at most 192 characters");
      BuildText(plan.telegrams[0], std::string_view(text, n));
      plan.count = 1;
      return plan;
    }

    case Special::ServiceLogin: {
      const std::string word = secrets.ServiceWord();
      // The 3 is for "he ", which leaves 189 characters for the word.
      if (word.size() + 3 > kMaxCommandText) return Refuse("the service word in Kelvra.ini is too long");
      BuildText(plan.telegrams[0], "he " + word);
      plan.count = 1;
      return plan;
    }

    case Special::Password: {
      std::string password;
      // Null is no error for this code: it selects the default password. Either source is cut to
      // kMaxPasswordLength, not refused.
      if (data) {
        const char* text = reinterpret_cast<const char*>(data);
        password.assign(text, ::strnlen(text, kMaxPasswordLength));
      } else {
        password = secrets.DefaultPassword();
        if (password.size() > kMaxPasswordLength) password.resize(kMaxPasswordLength);
      }
      BuildText(plan.telegrams[0], "passwd " + password);
      plan.count = 1;
      return plan;
    }

    case Special::Encoder: {
      if (!data) return Refuse("code 512 takes the board address and sub-command and the data pointer is null");
      const uint8_t sub = data[1];
      // n counts the bytes behind the board address and sub-command. By default data must hold 4
      // bytes; ENC_STOP_31 reads 2, ENC_CODE_34 3 and ENC_CONFIG_57 21, the last keeping the 150
      // delay.
      size_t n = 2;
      uint32_t delay = 150;
      if (sub == ENC_STOP_31) {
        n = 0;
        delay = 8000;
      } else if (sub == ENC_CODE_34) {
        n = 1;
        delay = 15000;
      } else if (sub == ENC_CONFIG_57) {
        n = 19;
      }
      Build(plan.telegrams[0], TGT_ENCODER_COMMAND, delay, {data[0], sub}, data + 2, n);
      plan.count = 1;
      return plan;
    }
  }
  return plan;
}

}  // namespace vyd::devicelink
