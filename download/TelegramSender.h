#pragma once
// What sends a record's telegrams: the device object (Korva.h). A parameter block or an
// audio board hands its telegram to its sender, which writes the sub-address into byte 1
// (its own for a negative one) and queues it on its interface.
#include "download/Telegram.h"

namespace vyd::download {

class CTelegramSender {
 public:
  virtual ~CTelegramSender() = default;
  // The caller keeps and deletes its telegram.
  virtual bool SendTelegram(CTelegram& telegram, int subAddress) = 0;
};

}  // namespace vyd::download
