/*
 * Assembles 24-bit counters from a device reply byte by byte; for example 0x10, 0x27, 0x01 gives
 * 16 + 9984 + 65536 = 75536.
 */
#include "download/CounterRecord.h"

#include "download/Reply.h"

namespace vyd::download {

void CCounterRecord::Fill(const CReply& reply, size_t p) {
  for (size_t i = 0; i < values_.size(); ++i) {
    const size_t at = p + 3 * i;
    if (reply.Has(at, 3)) values_[i] = reply[at] + 256u * reply[at + 1] + 65536u * reply[at + 2];
  }
  if (auto b = reply.Byte(p + 12)) extra_ = *b;
}

}  // namespace vyd::download
