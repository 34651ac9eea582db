#include "download/S0LineInfo.h"

#include <vector>

#include "download/Reply.h"

namespace vyd::download {
namespace {

// The six 9-byte fields of one codec number from first on; the byte at cut is made a
// NUL first. The fields are read from the sixth to the first, each field's first byte
// then set to 0, so that no text runs into the field behind it.
void FillCodecNumbers(std::vector<uint8_t>& buf, size_t first, size_t cut, CCodecTelNr& number) {
  const size_t length = buf.size();
  if (cut < length) buf[cut] = 0;
  for (int k = CCodecTelNr::kNumbers - 1; k >= 0; --k) {
    const size_t pos = first + 9 * static_cast<size_t>(k);
    if (pos >= length) continue;
    if (buf[pos] != 0xFF) number.Number(k) = CReply(buf.data(), length).Text(pos);
    buf[pos] = 0;
  }
}

}  // namespace

void CS0LineInfo::FillChannel(const CReply& reply) {
  const auto index = reply.Byte(7);
  if (!index || *index >= kChannels) return;
  S0Channel& c = channels_[*index];
  if (auto b = reply.Byte(9)) common_[0] = *b;
  if (auto b = reply.Byte(12)) common_[1] = *b;
  if (auto b = reply.Byte(8)) c.state = *b;
  if (auto b = reply.Byte(10)) c.second = *b;
  if (reply.Has(13, 2)) c.value = static_cast<uint16_t>(reply[13] | (reply[14] << 8));
  if (reply.Has(24)) c.text1 = reply.Text(24);
  if (reply.Has(15)) c.text2 = reply.Text(15);
}

void CS0LineInfo::FillNumbers(const CReply& reply) {
  std::vector<uint8_t> buf(reply.Data(), reply.Data() + reply.Length());
  FillCodecNumbers(buf, 7, 60, codec_[0]);
  if (reply.Length() > 64) FillCodecNumbers(buf, 61, 114, codec_[1]);
}

}  // namespace vyd::download
