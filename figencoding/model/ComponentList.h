#pragma once
// The service components of the configuration's MCI, from the "CMPNENT DEF" lines of the
// import file's [MCI] section: their kind (0 A audio stream, 1 S data stream, 2 P packet
// mode, 3 F FIDC), their number (sub-channel id, or FIDC id for F) and, for packet-mode
// components, SCId and packet address.
//
// Two entries are the same when kind and number agree and, for P, SCId and packet address
// too. Find probes with SCId and packet address -1, so it finds A, S and F components by
// kind and number, and an A, S or F line of a listed component overwrites it, while every
// P line adds an entry of its own.
#include <string_view>

#include "figencoding/model/OwnedList.h"

namespace vyd::figencoding {

inline constexpr int kComponentAudio = 0;
inline constexpr int kComponentData = 1;
inline constexpr int kComponentPacket = 2;
inline constexpr int kComponentFidc = 3;

class CComponentEntry {
 public:
  int GetKind() const { return m_nKind; }
  int GetNumber() const { return m_nNumber; }
  int GetSCId() const { return m_nSCId; }                    // -1 unless P
  int GetPacketAddress() const { return m_nPacketAddress; }  // -1 unless P

 private:
  friend class CComponentList;
  int m_nKind = 0;
  int m_nNumber = 0;
  int m_nSCId = -1;
  int m_nPacketAddress = -1;
};

class CComponentList : public COwnedList<CComponentEntry> {
 public:
  CComponentEntry* Find(int kind, int number) const;
  // The entry that Find(kind, number) gives, appended when there is none; with keep 0 an
  // existing entry takes the values. Null for a kind outside 0 to 3 or on a memory
  // shortage.
  CComponentEntry* SetEntry(int kind, int number, int scid, int packetAddress, int keep);
  // One "CMPNENT DEF" line: token 1 (component id) passed over, token 2 the kind (holding
  // "A", else "S", else "P", else "F"; holding none of them but "E", a component of another
  // provider: ignored), token 3 (stream id) passed over, token 4 the number (decimal); for
  // P tokens 5 to 7 passed over, token 8 the SCId (hex) and the text up to the next blank or
  // the end the packet address (hex). 0 when taken or ignored; 1 when malformed (a token
  // missing or not followed by a blank, a number that does not read).
  int ParseComponentLine(std::string_view line);
};

}  // namespace vyd::figencoding
