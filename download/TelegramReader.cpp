#include "download/TelegramReader.h"

#include "download/ComInterface.h"

namespace vyd::download {

std::unique_ptr<CTelegramData> CreateTelegramForType(uint8_t type, size_t capacity) {
  switch (type) {
    case TGT_COMMAND:
      return std::make_unique<CCommandTelegram>(capacity);
    case TGT_N:
      return std::make_unique<CNTelegram>(capacity);
    case TGT_TEXT_REPLY:
    case TGT_TEXT_LINE:
    case TGT_TEXT:
      return std::make_unique<CTextTelegram>(capacity);
    case TGT_LINK_STATE:
      return std::make_unique<CControlTelegram>(capacity);
    case TGT_DL_RESPONSE:
      return std::make_unique<CTelegram>(capacity);
    case TGT_ENCODER_COMMAND:
    case TGT_ENCODER_REPLY:
      return std::make_unique<CBoardTelegram>(capacity);
    case TGT_S0_REPLY:
      return std::make_unique<CS0Telegram>(capacity);
    default:
      return std::make_unique<CTelegramData>(capacity);
  }
}

std::unique_ptr<CTelegramData> CTelegramReader::ReadTelegram(CComInterface& port) {
  uint8_t first = 0;
  if (port.Read(&first, 1) != 1 || first != TG_START_BYTE) return nullptr;
  if (!work_.Receive(port)) return nullptr;
  const uint8_t type = static_cast<uint8_t>(work_.GetType());
  size_t length = work_.GetLength();
  if (type == TGT_TEXT_REPLY) {
    // A console answer is ended with a NUL even when the device sent none. The length
    // byte takes it as long as it can (a text of the full 255 bytes keeps its length;
    // its NUL stands behind it).
    work_.SetByte(length, 0);
    if (length < kMaxTelegramLength) work_.SetLength(++length);
  }
  std::unique_ptr<CTelegramData> t = CreateTelegramForType(type, work_.Capacity());
  // positions 0 .. L-1; the rest of the new buffer is zero
  t->CopyBytes(0, work_.Address(0), length);
  return t;
}

}  // namespace vyd::download
