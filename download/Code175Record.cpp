/*
 * Copies two bytes and six texts from a reply into a record, field by field as far as the reply
 * reaches.
 */
#include "download/Code175Record.h"

#include "download/Reply.h"

namespace vyd::download {

void CCode175Record::Fill(const CReply& reply) {
  if (auto b = reply.Byte(7)) bytes_[0] = *b;
  if (auto b = reply.Byte(8)) bytes_[1] = *b;
  for (size_t i = 0; i < kTextPositions.size(); ++i)
    if (reply.Has(kTextPositions[i])) texts_[i] = reply.Text(kTextPositions[i]);
}

}  // namespace vyd::download
