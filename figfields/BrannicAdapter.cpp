/*
 * Passes a decoding state the adapter owns to the codec's decode and encode functions, so the FIG
 * left by Decode is what Encode later writes.
 */
#include "figfields/BrannicAdapter.h"

#include "figfields/FigCodec.h"

namespace vyd::brannic {

CBrannicAdapter::CBrannicAdapter(uint32_t refusedFig0)
    : refused_(refusedFig0), state_(std::make_unique<CodecState>()) {}

CBrannicAdapter::~CBrannicAdapter() = default;

int32_t CBrannicAdapter::Decode(const uint8_t* fig, size_t size, const uint8_t** end, BrDecodedFig* record,
                                uint16_t* count) {
  if (end) *end = nullptr;
  return DecodeInto(*state_, refused_, record, fig, size, end, count);
}

int32_t CBrannicAdapter::Encode(uint8_t* out, size_t capacity, uint8_t** end, bool computeLength) {
  if (end) *end = nullptr;
  // A zero Length in the state is how EncodeFrom learns to compute it; the decoded Length is gone
  // afterwards.
  if (computeLength) state_->length = 0;
  return EncodeFrom(*state_, refused_, out, capacity, end);
}

}  // namespace vyd::brannic
