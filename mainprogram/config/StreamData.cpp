/*
 * Turns one stream record into a text line and back, and translates its codec and coding mode into
 * device terms. Format and Fill are counterparts: both go through the fields in the same fixed
 * order for each mode, so a field added to one needs the same place in the other. In mode 0 the
 * stream kind goes out through StiTypeOf as an STI type and extension, and Fill turns that pair
 * back into a kind. Fill writes into the members as it reads, so a FALSE result can leave the
 * record partly updated.
 */
#include "mainprogram/config/StreamData.h"

#include "common/Format.h"
#include "common/StringUtil.h"

namespace vyd::mainprogram {

namespace {

struct CodingCodes {
  uint32_t mode;
  int dab;
  int dabPlus;
};
// The device codes of the coding modes; any other mode gives 0 and 0x02.
constexpr CodingCodes kCodingCodes[] = {
    {2, 3, 0x00},  {3, 0, 0x02},  {4, 2, 0x02},  {5, 1, 0x02},  {6, 4, 0x10},
    {7, 5, 0x20},  {8, 3, 0x00},  {9, 4, 0x10},  {10, 5, 0x20}, {11, 3, 0x01},
    {12, 4, 0x11}, {13, 5, 0x21}, {14, 0, 0x02}, {15, 0, 0x03}, {16, 0, 0x04},
};

}  // namespace

// Kinds 0 to 2 share STI type 0 and are told apart by the extension, so kind 1 gives 0 and 1
// whatever typeExtension holds; kind 7 with extension 5 gives 7 and 5. The reserved kind 6 and
// anything unlisted give 255 twice.
void CStreamData::StiTypeOf(uint16_t kind, uint16_t typeExtension, uint32_t& type, uint32_t& extension) {
  switch (kind) {
    case kStreamDabAudio:
    case kStreamMscData:
    case kStreamPacketData:
      type = 0;
      extension = kind;
      break;
    case kStreamPacketContribution:
      type = 3;
      extension = 0;
      break;
    case kStreamFig:
    case kStreamFib:
    case kStreamInHouse:
      type = kind;
      extension = typeExtension;
      break;
    default:
      type = 255;
      extension = 255;
      break;
  }
}

std::string CStreamData::FormattedName() const {
  // Trailing blanks go first, or the padding of a name taken over by Fill would turn into
  // underscores; Radio 1 becomes Radio_1 and nine blanks.
  size_t end = m_Name.size();
  while (end > 0 && m_Name[end - 1] == ' ') --end;
  std::string name = m_Name.substr(0, end);
  for (char& c : name)
    if (c == ' ') c = '_';
  if (name.size() < 16) name.append(16 - name.size(), ' ');
  return name;
}

std::string CStreamData::Format(int mode) const {
  if (mode == 0) {
    uint32_t type = 0, extension = 0;
    StiTypeOf(m_Type, m_TypeExtension, type, extension);
    const unsigned kind = m_External != 0 ? 2u : (m_DabPlus != 0 ? 1u : 0u);
    return vyd::Format("%16s %03X %03X %01X %01X %08X %08X %08X %01X %02X %02X", FormattedName().c_str(),
                       m_StreamId, m_OldStreamId, type, extension, m_Rate, m_BPSmax, m_BPSave, m_Lsf,
                       static_cast<unsigned>(m_ChangeFlags), kind);
  }
  if (mode == 1) {
    return vyd::Format("%16s %03X %03X %01X %01X %08X %08X %08X %02X %02X %02X %x %x %x", FormattedName().c_str(),
                       m_StreamId, m_ExtStreamId, static_cast<unsigned>(m_Type),
                       static_cast<unsigned>(m_TypeExtension), m_Rate, m_BPSmax, m_BPSave, m_Virtual,
                       m_CodingMode, static_cast<unsigned>(m_CodecAddress), m_Lsf, m_External, m_DabPlus);
  }
  return {};
}

bool CStreamData::Fill(const std::string& line, int mode) {
  if (mode != 0 && mode != 1) {
    m_ErrorState = kStreamNoError;
    return true;
  }
  m_Name = line.substr(0, 16);
  TokenReader in(line, 16);
  bool ok = true;
  // The read stands before ok so that it runs even after an earlier field failed; the other way
  // round, && would skip the later fields.
  auto hex = [&](uint32_t& v) { ok = in.ReadHex(v) && ok; };

  if (mode == 0) {
    uint32_t type = 0, extension = 0;
    hex(m_StreamId);
    hex(m_OldStreamId);
    hex(type);
    hex(extension);
    // Only the low digit counts, so the FF of an unknown kind comes back as 15.
    extension &= 0x0F;
    hex(m_Rate);
    hex(m_BPSmax);
    hex(m_BPSave);
    // The exchange form carries the STI type; packet contributions, FIB streams and
    // in-house data come back as the kinds they were written from.
    if (type == 0 && extension <= 2) {
      m_Type = static_cast<uint16_t>(extension);
      m_TypeExtension = 0;
    } else {
      switch (type) {
        case kStreamPacketContribution:
        case kStreamFig:
        case kStreamFib:
        case kStreamInHouse:
          m_Type = static_cast<uint16_t>(type);
          break;
        default:
          m_Type = kStreamUnknown;
          break;
      }
      m_TypeExtension = static_cast<uint16_t>(extension);
    }
    in.Skip();  // Lsf is not read back
    uint32_t flags = 0;
    hex(flags);
    m_ChangeFlags = static_cast<uint16_t>(flags);
    uint32_t kind = 0;
    if (!in.ReadHex(kind)) kind = 0;
    m_DabPlus = kind;
  } else {
    uint32_t v = 0;
    hex(m_StreamId);
    // The file form has no previous id and no change mask, so the record starts out as unchanged.
    m_OldStreamId = m_StreamId;
    hex(m_ExtStreamId);
    hex(v);
    m_Type = static_cast<uint16_t>(v);
    hex(v);
    m_TypeExtension = static_cast<uint16_t>(v);
    hex(m_Rate);
    hex(m_BPSmax);
    hex(m_BPSave);
    m_ChangeFlags = 0;
    hex(m_Virtual);
    hex(m_CodingMode);
    hex(v);
    m_CodecAddress = static_cast<uint8_t>(v);
    // Files written before these three fields existed still read.
    if (!in.ReadHexDigit(m_Lsf)) m_Lsf = 0;
    if (!in.ReadHexDigit(m_External)) m_External = 0;
    if (!in.ReadHexDigit(m_DabPlus)) m_DabPlus = 0;
  }
  m_ErrorState = kStreamNoError;
  return ok;
}

int CStreamData::FindCodecIndex(const CCodecTable& codecs) const {
  // Without this test a stream that has no codec could match a table entry whose own address is
  // 255.
  if (m_CodecAddress == kNoCodecAddress) return -1;
  for (size_t i = 0; i < codecs.size(); ++i)
    if (codecs[i].GetAddress() == m_CodecAddress) return static_cast<int>(i);
  return -1;
}

bool CStreamData::SetCodecIndex(int index, const CCodecTable& codecs) {
  if (index < 0 || static_cast<size_t>(index) >= codecs.size()) {
    // A bad index also drops the address held so far.
    m_CodecAddress = kNoCodecAddress;
    return false;
  }
  m_CodecAddress = codecs[static_cast<size_t>(index)].GetAddress();
  return true;
}

int CStreamData::GetTypeCode(bool deviceCode, bool dabPlus) const {
  if (!deviceCode) return static_cast<int>(m_CodingMode & 0xFF);
  // The whole mode is compared: 12 gives 4, or 0x11 with dabPlus, but 0x10C finds no row although
  // its low byte is 12.
  for (const CodingCodes& c : kCodingCodes)
    if (c.mode == m_CodingMode) return dabPlus ? c.dabPlus : c.dab;
  return dabPlus ? 0x02 : 0;
}

}  // namespace vyd::mainprogram
