#pragma once
// Stream kinds and STI stream types of the main program. The stream pages and records
// speak of a stream kind; the STI-C messages and the device speak of the STI stream type
// with its type extension (ETSI EN 300 797):
//
//   kind  STI type, extension
//   0     0 MSC sub-channel, 0 (DAB audio)
//   1     0 MSC sub-channel, 1 (MSC data)
//   2     0 MSC sub-channel, 2 (packet data)
//   3     3 MSC sub-channel contribution, 0
//   4     4 FIC FIG stream, the extension as it is
//   5     5 FIC FIB stream, the extension as it is
//   7     7 in-house data: type and extension as they are
//   10    none of these (the kind of an unknown type)
//
// The other helpers of the program's names and times, MakeValidName and
// AddLocalTimeOffset, are in mainprogram/config/Names.h.
#include <cstdint>

namespace vyd::mainprogram {

// The STI type and extension of a stream kind. The kind is read as an unsigned 16-bit
// value; kind 7 leaves both outputs as the caller set them, kinds 4 and 5 leave the
// extension; kind 6 and any kind not listed give (255, 255).
void GetStiStreamType(int kind, uint16_t& type, uint16_t& extension);
// The stream kind of an STI type and extension; 10 for anything the list lacks.
uint16_t GetStreamKind(uint16_t type, uint16_t extension);
// "MSC sub-channel", "rfa" (1, 2, 6), "MSC sub-channel contribution", "FIC FIG stream",
// "FIC FIB stream", "In-house data", or "???".
const char* GetStiStreamTypeName(uint16_t type);

}  // namespace vyd::mainprogram
