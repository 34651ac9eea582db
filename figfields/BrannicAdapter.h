#pragma once
// The FIG codec as a program uses it that works on the FIG it decoded last: the adapter
// decodes one FIG at a time with libbrannic.so into a decoding state of its own, keeps that
// FIG (header fields, type header, every entry) until the next decode, lets the caller read
// and shorten its entry lists, and writes it back with the codec, its Length computed anew
// from the entries that remain when asked to.
//
// Nothing is shared with the library's own state or with another adapter: each user owns
// one adapter, and one adapter serves one thread at a time.
//
// The FIG checker's copy of the codec knows no FIG 0/13, 0/14 or 0/15: with kCheckerRefused
// (the default) such a FIG gives error bit 2, as an extension the codec cannot decode.
// A program that takes the library's own view passes kLibraryRefused.
//
//   CBrannicAdapter codec;
//   const uint8_t* end = nullptr;
//   BrDecodedFig record;
//   if (codec.Decode(fig, size, &end, &record) == 0) {
//     auto& subChannels = codec.Fig().fig0_1;          // FIG 0/1: its entries
//     CBrannicAdapter::RemoveEntry(subChannels, 1);    // the second one goes
//     codec.Encode(out, capacity, &written, true);     // Length from the three left
//   }
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "figfields/Brannic.h"
#include "figfields/CodecState.h"

namespace vyd::brannic {

class CBrannicAdapter {
 public:
  static constexpr uint32_t kCheckerRefused = 1u << 13 | 1u << 14 | 1u << 15;
  static constexpr uint32_t kLibraryRefused = 1u << 14 | 1u << 15;

  explicit CBrannicAdapter(uint32_t refusedFig0 = kCheckerRefused);
  ~CBrannicAdapter();
  CBrannicAdapter(const CBrannicAdapter&) = delete;
  CBrannicAdapter& operator=(const CBrannicAdapter&) = delete;

  // Decodes the FIG in fig[0..size) (its header byte first) and keeps it. Results of
  // BR_Decode: 0 decoded without an error bit; 4 padding (a header byte 0x00); the error
  // bits otherwise (2 for an extension the codec cannot decode, 4 a FIG beyond the bytes
  // or its Length, 8 the end marker, ...). *end: the position after the FIG the walk
  // reached (null when it reached none). record and count may be null.
  int32_t Decode(const uint8_t* fig, size_t size, const uint8_t** end, BrDecodedFig* record = nullptr,
                 uint16_t* count = nullptr);

  // The FIG decoded last, in the codec's layout (CodecState.h): the header words, the type
  // headers and the entry areas. The caller may shorten entry lists and repeated parts.
  CodecState& Fig() { return *state_; }
  const CodecState& Fig() const { return *state_; }

  // Writes the FIG kept (with computeLength its Length is computed from the entries that
  // remain, else the decoded Length stays) to out[0..capacity). 0 and *end after the FIG
  // when a whole FIG was written; 1 and a null *end otherwise.
  int32_t Encode(uint8_t* out, size_t capacity, uint8_t** end, bool computeLength);

  // Removes entry `index` of an entry area: the later ones move up, the counter shrinks.
  template <size_t W, size_t M>
  static void RemoveEntry(EntryArea<W, M>& area, uint32_t index) {
    const uint32_t n = area.counter < M ? area.counter : static_cast<uint32_t>(M);
    if (index >= n) return;
    if (index + 1 < n) std::memmove(area.entries[index], area.entries[index + 1], (n - index - 1) * sizeof area.entries[0]);
    area.counter = n - 1;
  }

  // Removes element `index` of a repeated part of one entry record: the part's fields are
  // arrays of `slots` words, the first of them starting at the words `firsts` names
  // (`fields` of them); the elements after it move up. `count` is the entry's element
  // count (the caller writes the smaller count to its count field).
  static void RemoveElement(uint32_t* entry, const uint32_t* firsts, size_t fields, uint32_t count,
                            uint32_t index) {
    if (index >= count) return;
    for (size_t f = 0; f < fields; ++f) {
      uint32_t* element = entry + firsts[f];
      for (uint32_t i = index; i + 1 < count; ++i) element[i] = element[i + 1];
    }
  }

 private:
  uint32_t refused_;
  std::unique_ptr<CodecState> state_;
};

}  // namespace vyd::brannic
