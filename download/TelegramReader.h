#pragma once
// The receive thread's telegram reader: one byte at a time it hunts for the start byte,
// then reads the frame behind it with its CRC checked (CTelegram::Receive) and makes it a
// telegram of the class of its type:
//   'l' CCommandTelegram, 'n' CNTelegram, 'r' CTextTelegram (with a NUL appended),
//   '0' and 'p' CTextTelegram, 0x80 CControlTelegram, 0x81 CTelegram,
//   0xA4 and 0xA5 CBoardTelegram, 0xC5 CS0Telegram, any other CTelegramData.
// Acknowledgements go to the interface and give no telegram.
#include <memory>

#include "download/Telegram.h"

namespace vyd::download {

class CComInterface;

// A new, empty telegram of the class for a type.
std::unique_ptr<CTelegramData> CreateTelegramForType(uint8_t type, size_t capacity = kTelegramCapacity);

class CTelegramReader {
 public:
  // Reads one byte if one waits; a start byte is followed by the frame behind it. A
  // complete telegram with a good CRC, or nothing.
  std::unique_ptr<CTelegramData> ReadTelegram(CComInterface& port);

 private:
  CTelegram work_;
};

}  // namespace vyd::download
