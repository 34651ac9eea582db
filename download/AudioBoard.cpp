/*
 * Decodes the answers of one audio board into fields, and gives the texts and queries built on
 * them. OnBoardTelegram picks the layout by the sub-command in byte 7; parameters, single or in a
 * list, go to the virtual SetParameter, so the codec board can offer each one to its encoder and
 * decoder records before the board itself. Changed alarms are passed on through the reply flags.
 * Queries go out through a sender that is set from outside and not deleted here.
 */
#include "download/AudioBoard.h"

#include <algorithm>

#include "common/Format.h"
#include "download/Reply.h"
#include "download/ReplyFlags.h"
#include "download/TelegramSender.h"

namespace vyd::download {

IMPLEMENT_RUNTIME_CLASS(CAudioBoard, 1)
IMPLEMENT_RUNTIME_CLASS(CAudioCodecBoard, 1)

namespace {

// The reply flag set when a board's alarm bits changed.
constexpr int kAlarmChangedFlag = 16;
// Where the board-information answer keeps its fields.
constexpr size_t kVersionAt = 50;
constexpr size_t kVersionLength = 10;
constexpr size_t kNameAt = 81;
constexpr size_t kNameLength = 13;
constexpr size_t kBootVersionAt = 109;
constexpr uint8_t kBootVersionOfBoot4700 = 0x47;

struct BoardTypeEntry {
  uint8_t type;
  const char* text;
  BoardKind kind;
};
constexpr BoardTypeEntry kBoardTypes[] = {
    {1, "Decoder T3", BoardKind::None},
    {2, "Layer II Codec", BoardKind::Codec},
    {3, "Layer III Codec", BoardKind::Codec},
    {4, "Layer II Codec", BoardKind::Codec},
    {5, "Layer III Codec", BoardKind::Codec},
    {6, "Decoder", BoardKind::DecoderBoard},
    {7, "Decoder", BoardKind::DecoderBoard},
    {8, "Decoder T2", BoardKind::Decoder},
    {9, "Layer II/III Codec", BoardKind::Codec},
    {10, "Layer II/III Codec", BoardKind::Codec},
    {11, "Layer II Encoder", BoardKind::Encoder},
    {12, "Layer III Encoder", BoardKind::Encoder},
    {13, "Layer II/III Encoder", BoardKind::Encoder},
    {14, "Layer II Encoder", BoardKind::Encoder},
    {15, "Layer III Encoder", BoardKind::Encoder},
    {16, "Layer II/III Encoder", BoardKind::Encoder},
    {17, "Decoder T2", BoardKind::Decoder},
    {18, "QX5 DAB", BoardKind::None},
    {19, "QX5 DAB+", BoardKind::None},
};

const BoardTypeEntry* FindType(uint8_t type) {
  for (const BoardTypeEntry& e : kBoardTypes)
    if (e.type == type) return &e;
  return nullptr;
}

// The text from a position, at most count characters, ended by a NUL, cut at the length.
std::string FixedText(const CReply& reply, size_t at, size_t count) {
  return reply.Text(at, count);
}

}  // namespace

const char* BoardTypeText(uint8_t type) {
  const BoardTypeEntry* e = FindType(type);
  return e ? e->text : "?";
}

// None is also the kind of the known types 1, 18 and 19, so it does not prove that a type is
// unknown.
BoardKind BoardKindOf(uint8_t type) {
  const BoardTypeEntry* e = FindType(type);
  return e ? e->kind : BoardKind::None;
}

// ---- the board

CAudioBoard::CAudioBoard() {
  alarms_.SetByteCount(3);
}

bool CAudioBoard::OnBoardTelegram(const CReply& reply, CReplyFlags& flags) {
  if (!reply.Has(7)) return false;
  const uint8_t sub = reply[7];
  switch (sub) {
    case kBoardParameterList: {
      bool taken = false;
      size_t p = 9;
      for (; p < reply.Length(); p += 2) {
        // The name takes the rest of the answer and ends the list. SetName accepts it only if the
        // type is already a QX5 type, so a type pair (code 24) has to come before it or be known
        // from earlier; a name alone leaves taken false.
        if (reply[p] == kBoardNameCode) {
          ++p;
          if (p < reply.Length())
            SetName(reinterpret_cast<const char*>(reply.Data() + p), reply.Length() - p);
          break;
        }
        if (!reply.Has(p, 2)) break;
        // The call stands before the || so that a pair is still applied after an earlier one was
        // taken.
        taken = SetParameter(reply[p], reply[p + 1]) || taken;
      }
      return taken;
    }
    case kBoardAlarms: {
      if (!reply.Has(9)) return false;
      // Bit 0 of byte 9 is also the bit of alarm 1, so it is tested before the bytes are read as
      // single alarms.
      if (reply[9] & 0x01) {
        alarms_.UpdateAllSet();
      } else {
        if (!reply.Has(9, alarms_.SourceSize())) return false;
        // Update masks its bytes in place, so it works on a copy and the reply stays as received.
        std::vector<uint8_t> bytes(reply.Data() + 9, reply.Data() + 9 + alarms_.SourceSize());
        alarms_.Update(bytes.data());
      }
      if (alarms_.AnyChanged()) flags.Set(kAlarmChangedFlag);
      return true;
    }
    case kBoardInformation:
      if (reply.Has(kVersionAt)) version_ = FixedText(reply, kVersionAt, kVersionLength);
      if (reply.Has(kNameAt)) name_ = FixedText(reply, kNameAt, kNameLength);
      // Without byte 109 the version is derived: the text BOOT:4.700 gives 0x47, another text 0.
      // This uses version_ as set above, so the order matters.
      if (reply.Length() > kBootVersionAt)
        bootVersion_ = reply[kBootVersionAt];
      else
        bootVersion_ = version_ == "BOOT:4.700" ? kBootVersionOfBoot4700 : 0;
      return true;
    case kBoardAnswer80:
      if (auto b = reply.Byte(10)) answer80_ = *b;
      ctEnabled_ = reply.Length() >= 15 && reply[13] == 1;
      return true;
    default:
      if (!reply.Has(8)) return false;
      return SetParameter(sub, reply[8]);
  }
}

bool CAudioBoard::SetParameter(uint8_t code, uint8_t value) {
  switch (code) {
    case 19:
      statusBits_ = value & 0xEF;
      return true;
    case 24:
      type_ = value & 0x1F;
      return true;
    case 50:
      parameter50_ = value;
      return true;
    case 54:
      stateOk_ = value == 0;
      return true;
    default:
      return false;
  }
}

bool CAudioBoard::SetName(const char* text, size_t length) {
  if (!IsQx5()) return false;
  const char* end = std::find(text, text + length, '\0');
  name_.assign(text, end);
  return true;
}

bool CAudioBoard::IsQx5() const {
  return address_ > 128 && (type_ == 18 || type_ == 19);
}

void CAudioBoard::CopyFrom(const CAudioBoard& other) {
  name_ = other.name_;
  alarms_ = other.alarms_;
  address_ = other.address_;
  statusBits_ = other.statusBits_;
  parameter50_ = other.parameter50_;
  answer80_ = other.answer80_;
  ctEnabled_ = other.ctEnabled_;
  type_ = other.type_;
  version_ = other.version_;
  bootVersion_ = other.bootVersion_;
  stateOk_ = other.stateOk_;
  subAddress_ = other.subAddress_;
  sender_ = other.sender_;
}

bool CAudioBoard::IsEqual(const CAudioBoard& other) const {
  return name_ == other.name_ && address_ == other.address_ && type_ == other.type_ &&
         version_ == other.version_ && answer80_ == other.answer80_ && statusBits_ == other.statusBits_ &&
         bootVersion_ == other.bootVersion_ && parameter50_ == other.parameter50_ &&
         stateOk_ == other.stateOk_ && ctEnabled_ == other.ctEnabled_;
}

// The order of these calls is the stored layout. Type, version texts and state are not stored, so
// a loaded record has to get them from the board again.
void CAudioBoard::Serialize(CArchive& ar) {
  ar.String(name_);
  ar.Byte(address_);
  ar.Byte(answer80_);
  ar.Int(statusBits_);
  ar.Byte(parameter50_);
}

bool CAudioBoard::Request(uint8_t subCommand) {
  if (!sender_) return false;
  CBoardTelegram t;
  BuildBoardCommand(t, 0, {address_, subCommand});
  return sender_->SendTelegram(t, subAddress_);
}

std::string CAudioBoard::AddressText() const {
  if (IsQx5()) {
    // QX5 units count from 1 at address 129, passing over the address after each one
    // whose low two bits are 2.
    int position = -1;
    // For 129, 130, 132, 133, 134 and 136 the count n is 1 to 6; address 255 is passed by the last
    // step from 254 to 256 and keeps -1.
    int n = 1;
    for (int a = 129; a < 255; ++n) {
      if (a >= address_) {
        position = n;
        break;
      }
      a += (a & 3) == 2 ? 2 : 1;
    }
    return Format("%02x (%d)", address_, position);
  }
  // Address 0x86 gives (2/3): bits 2 to 6 hold 1 and the low two bits hold 2, each shown counted
  // from 1.
  return Format("%02x (%d/%d)", address_, ((address_ >> 2) & 0x1F) + 1, (address_ & 3) + 1);
}

bool CAudioBoard::HasAesEbu() const {
  switch (type_) {
    case 6:
    case 7:
    // The kind alone cannot decide: encoder types 14 to 16 are listed here, while 11 to 13 end in
    // the default as false.
    case 14:
    case 15:
    case 16:
    case 17:
      return true;
    default:
      return BoardKindOf(type_) == BoardKind::Codec;
  }
}

std::string CAudioBoard::BootEpromText() const {
  if ((type_ == 8 || type_ == 17) && bootVersion_ == kBootVersionOfBoot4700) return "-";
  return Format("%d.%d", bootVersion_ >> 4, bootVersion_ & 0x0F);
}

// ---- the codec board

CAudioCodecBoard::CAudioCodecBoard() {
  name_ = "Codec";
}

// Once a record handles the answer, the later ones do not see it. A parameter list that reaches
// the board is split there into pairs, which go through the override of SetParameter below.
bool CAudioCodecBoard::OnBoardTelegram(const CReply& reply, CReplyFlags& flags) {
  return encoder_.OnBoardTelegram(reply) || decoder_.OnBoardTelegram(reply) ||
         CAudioBoard::OnBoardTelegram(reply, flags);
}

bool CAudioCodecBoard::SetParameter(uint8_t code, uint8_t value) {
  return encoder_.SetParameter(code, value) || decoder_.SetParameter(code, value) ||
         CAudioBoard::SetParameter(code, value);
}

// Chosen by the argument's static type: given a CAudioBoard reference, the inherited CopyFrom runs
// and the encoder and decoder records stay as they are.
void CAudioCodecBoard::CopyFrom(const CAudioCodecBoard& other) {
  CAudioBoard::CopyFrom(other);
  encoder_.CopyFrom(other.encoder_);
  decoder_.CopyFrom(other.decoder_);
}

bool CAudioCodecBoard::IsEqual(const CAudioCodecBoard& other) const {
  return encoder_.IsEqual(other.encoder_) && decoder_.IsEqual(other.decoder_);
}

void CAudioCodecBoard::Serialize(CArchive& ar) {
  CAudioBoard::Serialize(ar);
  decoder_.Serialize(ar);
  encoder_.Serialize(ar);
}

}  // namespace vyd::download
