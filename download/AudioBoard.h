#pragma once
// The audio boards of a device (codecs, encoders, decoders on the device's internal
// RS-485 bus), one record each, filled from the board telegrams (type 0xA5 answers) that
// the device relays. A board answers with its RS-485 address in byte 6 and the
// sub-command in byte 7:
//   0x1B  its parameter list: pairs (code, value) from byte 9, up to the name code 0x39,
//         after which its name follows
//   0x34  its alarm bits from byte 9 (all alarms on when bit 0 of byte 9 is set)
//   0x38  its board information: version text (10 characters from byte 50), name (13
//         from byte 81), boot EPROM version (byte 109 of a longer answer)
//   0x50  answer 80: byte 10, and whether CT is enabled (byte 13 = 1 in 15 bytes or more)
//   else  one parameter: the sub-command is its code, byte 8 its value
// Answers are read within their length; a field the answer does not reach stays.
#include <cstdint>
#include <string>
#include <string_view>

#include "download/AlarmBits.h"
#include "download/AudioData.h"
#include "download/Object.h"

namespace vyd::download {

class CReply;
class CReplyFlags;
class CTelegramSender;

// Board sub-commands.
inline constexpr uint8_t kBoardParameterList = 0x1B;
inline constexpr uint8_t kBoardAlarms = 0x34;
inline constexpr uint8_t kBoardInformation = 0x38;
inline constexpr uint8_t kBoardAnswer80 = 0x50;
inline constexpr uint8_t kBoardQ = 0x51;
inline constexpr uint8_t kBoardNameCode = 0x39;
// The address that reaches every board.
inline constexpr uint8_t kAllBoards = 255;

enum class BoardKind { None, Codec, Encoder, Decoder, DecoderBoard };

// The texts and kinds of the board types.
const char* BoardTypeText(uint8_t type);
BoardKind BoardKindOf(uint8_t type);

class CAudioBoard : public CObject {
  DECLARE_RUNTIME_CLASS(CAudioBoard)
 public:
  CAudioBoard();

  // An answer of this board; true when handled. flags gets flag 16 when the board's
  // alarm bits changed.
  virtual bool OnBoardTelegram(const CReply& reply, CReplyFlags& flags);
  // 19 status bits (without bit 4), 24 board type (low 5 bits), 50, 54 state OK.
  virtual bool SetParameter(uint8_t code, uint8_t value);
  // A name for a QX5 unit only, cut at the length (and at a NUL); true when taken.
  virtual bool SetName(const char* text, size_t length);
  virtual void CopyFrom(const CAudioBoard& other);
  // Name, address, type, version text, answer-80 byte, status bits, boot EPROM version,
  // parameter 50, state OK and CT enabled.
  virtual bool IsEqual(const CAudioBoard& other) const;
  // Name, RS-485 address, answer-80 byte, status bits (int), parameter 50.
  void Serialize(CArchive& ar) override;

  void SetSender(CTelegramSender* sender, uint8_t subAddress) {
    sender_ = sender;
    subAddress_ = subAddress;
  }
  CTelegramSender* Sender() const { return sender_; }
  uint8_t SubAddress() const { return subAddress_; }

  // The board queries, each a board telegram to the board; false without a sender.
  bool RequestParameterList() { return Request(kBoardParameterList); }
  bool RequestBoardInformation() { return Request(kBoardInformation); }
  bool RequestAnswer80() { return Request(kBoardAnswer80); }

  // Texts for the information report.
  std::string AddressText() const;
  std::string TypeText() const { return BoardTypeText(type_); }
  bool HasAesEbu() const;
  std::string AesEbuText() const { return HasAesEbu() ? "yes" : "no"; }
  std::string BootEpromText() const;
  BoardKind Kind() const { return BoardKindOf(type_); }
  // Address above 128 and type 18 or 19.
  bool IsQx5() const;

  const std::string& Name() const { return name_; }
  CAlarmBits& Alarms() { return alarms_; }
  const CAlarmBits& Alarms() const { return alarms_; }
  uint8_t Address() const { return address_; }
  void SetAddress(uint8_t a) { address_ = a; }
  int32_t StatusBits() const { return statusBits_; }
  uint8_t Parameter50() const { return parameter50_; }
  uint8_t Answer80Byte() const { return answer80_; }
  bool CtEnabled() const { return ctEnabled_ != 0; }
  uint8_t Type() const { return type_; }
  const std::string& VersionText() const { return version_; }
  uint8_t BootEpromVersion() const { return bootVersion_; }
  bool StateOk() const { return stateOk_ != 0; }

 protected:
  std::string name_;

 private:
  bool Request(uint8_t subCommand);

  CAlarmBits alarms_;
  uint8_t address_ = 0;
  int32_t statusBits_ = 0;
  uint8_t parameter50_ = 0xFF;
  uint8_t answer80_ = 5;
  int32_t ctEnabled_ = 0;
  uint8_t type_ = 0;
  std::string version_;
  uint8_t bootVersion_ = 0;
  int32_t stateOk_ = 0;
  uint8_t subAddress_ = 0;
  CTelegramSender* sender_ = nullptr;
};

// The record kept for every board: the board with an encoder and a decoder record.
class CAudioCodecBoard : public CAudioBoard {
  DECLARE_RUNTIME_CLASS(CAudioCodecBoard)
 public:
  CAudioCodecBoard();

  // The encoder record, then the decoder record, then the board; the first that handles it.
  bool OnBoardTelegram(const CReply& reply, CReplyFlags& flags) override;
  // The encoder record, then the decoder record, then the board; the first that takes it.
  bool SetParameter(uint8_t code, uint8_t value) override;
  using CAudioBoard::CopyFrom;
  using CAudioBoard::IsEqual;
  void CopyFrom(const CAudioCodecBoard& other);
  // Both records (only).
  bool IsEqual(const CAudioCodecBoard& other) const;
  // The board, then the decoder record, then the encoder record.
  void Serialize(CArchive& ar) override;

  CAudioEncoderData& Encoder() { return encoder_; }
  const CAudioEncoderData& Encoder() const { return encoder_; }
  CAudioDecoderData& Decoder() { return decoder_; }
  const CAudioDecoderData& Decoder() const { return decoder_; }

 private:
  CAudioEncoderData encoder_;
  CAudioDecoderData decoder_;
};

}  // namespace vyd::download
