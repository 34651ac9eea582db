#pragma once
// The FIG walks over a decoding state: decoding one FIG into the state, encoding the FIG the
// state holds, computing its Length, and listing its fields. The state is the caller's, so
// a codec with a state of its own runs the same walks; a profile says which FIG 0
// extensions it refuses.
#include <cstddef>
#include <cstdint>

#include "figfields/CodecState.h"
#include "figfields/FieldPort.h"

namespace vyd::brannic {

struct CodecProfile {
  uint32_t refusedFig0;  // bit e set: FIG 0/e sets error bit 2 and is not walked
  bool Refuses(unsigned extension) const { return extension < 32 && (refusedFig0 >> extension & 1) != 0; }
};

// The FIG codec library: FIG 0/14 and 0/15 are unknown to it.
inline constexpr CodecProfile kCodecProfile{1u << 14 | 1u << 15};

struct DecodeOutcome {
  // The byte that holds the next unread bit; null when the walk ended with no position.
  const uint8_t* end = nullptr;
  // The FIG header and the type header (for FIG 7 its data) were read in full.
  bool headerComplete = false;
};

// Decodes the FIG at fig; no byte at or after fig + size, nor after the FIG's own Length, is
// read. A FIG that runs past them gets error bit 4 and keeps what was decoded before.
DecodeOutcome DecodeFig(CodecState& state, const CodecProfile& profile, const uint8_t* fig, size_t size);

struct EncodeOutcome {
  uint8_t* end = nullptr;  // after the written FIG; null when the state made no FIG
  size_t written = 0;
};

// Writes the FIG of the state (computing its Length when the state's is 0) to out; no byte
// at or after out + capacity is written. A FIG is reported only when it was written in
// full, without an error bit, and its size matches its Length.
EncodeOutcome EncodeFig(CodecState& state, const CodecProfile& profile, uint8_t* out, size_t capacity);

// The Length of the FIG the state holds, from its entries; 0 when it has none.
uint32_t ComputeLength(const CodecState& state, const CodecProfile& profile);

enum class ListPart : uint8_t { kFigHeader, kTypeHeader, kEntry, kRecord };

class FigListener : public FieldListener {
 public:
  // kEntry: an entry of an extension with an entry counter, with its offset and length.
  virtual void OnPart(ListPart part, int index, uint32_t offset, uint32_t length) = 0;
};

// Lists the FIG the state holds: its headers and every decoded entry. Moves the switch
// words and current-entry blocks as an encode does: list a copy of a shared state.
void ListFig(CodecState& state, const CodecProfile& profile, FigListener& listener);

}  // namespace vyd::brannic
