#pragma once
// The per-type header table and the per-(type, extension) table of the FIG codec: where a
// type header and the decoded entries live in the decoding state, how big an entry record
// is, how many entries an extension may hold, and which Length and header flags it allows.
#include <cstdint>

#include "figfields/FieldDescriptor.h"

namespace vyd::brannic {

struct TypeHeaderRow {
  uint8_t present;
  uint16_t size;    // bytes of the decoded type header
  int32_t storage;  // state offset, or kNoReference
};

struct FigRow {
  uint8_t present;
  uint16_t recordBytes;  // size of one entry record
  int32_t counter;       // state offset of the entry counter, or kNoReference (one record)
  int32_t storage;       // state offset of the first entry record, or kNoReference
  uint32_t attributes;   // byte 0 minimum Length, byte 1 maximum Length, byte 2 flags allowed
  uint16_t maxEntries;   // entries an extension may hold (1 for a single record)
};

// Header flags, as in the attribute word and the decoded record.
inline constexpr uint8_t kFlagCN = 1;
inline constexpr uint8_t kFlagPD = 2;
inline constexpr uint8_t kFlagOE = 4;

inline constexpr unsigned kRowTypes = 7;       // types 0 to 6; FIG 7 uses row 6/1
inline constexpr unsigned kRowExtensions = 32;

// Row of FIG type 0 to 7 (types 2 to 4 absent).
const TypeHeaderRow& TypeHeader(unsigned type);
// Row (type, extension); an all-zero row outside the table.
const FigRow& Row(unsigned type, unsigned extension);

}  // namespace vyd::brannic
