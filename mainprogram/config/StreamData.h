#pragma once
// One stream of the service provider's STI output (an audio stream of one of the
// device's encoders, an MSC data or packet stream, a packet, FIG or FIB contribution,
// in-house data, or a stream taken over from the device's external STI input).
//
// A stream travels in two text forms: the exchange form, one line of a [STREAM] section
// of the command envelopes exchanged with the control-file core (Format/Fill mode 0), and
// the file form, one line of the [STREAM] section of the configuration files (mode 1).
// Names are written with '_' for their blanks, padded to 16 characters.
#include <cstdint>
#include <string>
#include <vector>

#include "mainprogram/config/BaseData.h"
#include "mainprogram/config/CodecData.h"
#include "mainprogram/config/LabelData.h"

namespace vyd::mainprogram {

// Stream kinds (the Type field).
enum StreamKind : uint16_t {
  kStreamDabAudio = 0,
  kStreamMscData = 1,
  kStreamPacketData = 2,
  kStreamPacketContribution = 3,
  kStreamFig = 4,
  kStreamFib = 5,
  kStreamReserved = 6,
  kStreamInHouse = 7,
  kStreamUnknown = 10,
};

// ChangeFlags bits of the exchange form.
enum StreamChange : uint16_t {
  kChangeStreamId = 0x01,
  kChangeName = 0x02,
  kChangeRemove = 0x04,
  kChangeAudioCoding = 0x08,
  kChangeRate = 0x10,
  kChangeBpsMax = 0x20,
  kChangeBpsAve = 0x40,
};

// ErrorState values (the ensemble provider's stream-error report).
enum StreamErrorState : uint8_t {
  kStreamFormatError = 0,
  kStreamContentError = 1,
  kStreamInconsistency = 2,
  kStreamNoError = 3,
  kStreamUnknownError = 4,
};

inline constexpr uint32_t kNoExtStreamId = 0xFFFF;
// The rate that marks a stream for the core's DELSTREAM modification (its exchange-form
// rate field reads FFFFFFFF).
inline constexpr uint32_t kRemovedStreamRate = 0xFFFFFFFF;
inline constexpr uint8_t kNoCodecAddress = 255;

class CStreamData : public CBaseData {
 public:
  // Mode 0 the exchange form, mode 1 the file form; any other mode an empty text.
  std::string Format(int mode) const;
  // Reads one line of the exchange form (mode 0) or the file form (mode 1); TRUE when
  // every required field was read. Any other mode reads nothing and gives TRUE. Every
  // call leaves ErrorState at 3.
  bool Fill(const std::string& line, int mode);

  // The index 0..9 of the first codec whose address is the stream's (never 255); -1.
  int FindCodecIndex(const CCodecTable& codecs) const;
  // Takes the address of codec index (0..9); any other index sets 255 and gives FALSE.
  bool SetCodecIndex(int index, const CCodecTable& codecs);
  // The low byte of CodingMode, or with the device-code flag the device's code of the
  // coding mode (DAB+ column with the DAB+ flag).
  int GetTypeCode(bool deviceCode, bool dabPlus) const;

  uint16_t GetChangeFlags() const { return m_ChangeFlags; }
  void SetChangeFlags(uint16_t flags) { m_ChangeFlags = flags; }
  const std::string& GetName() const { return m_Name; }
  void SetName(const std::string& name) { m_Name = name; }
  uint16_t GetType() const { return m_Type; }
  void SetType(uint16_t type) { m_Type = type; }
  uint32_t GetCodingMode() const { return m_CodingMode; }
  void SetCodingMode(uint32_t mode) { m_CodingMode = mode; }
  uint32_t GetId() const { return m_StreamId; }
  void SetId(uint32_t id) { m_StreamId = id; }
  uint32_t GetOldId() const { return m_OldStreamId; }
  void SetOldId(uint32_t id) { m_OldStreamId = id; }
  uint32_t GetRate() const { return m_Rate; }
  void SetRate(uint32_t rate) { m_Rate = rate; }
  uint16_t GetTypeExtension() const { return m_TypeExtension; }
  void SetTypeExtension(uint16_t ext) { m_TypeExtension = ext; }
  uint8_t GetCodecAddress() const { return m_CodecAddress; }
  void SetCodecAddress(uint8_t address) { m_CodecAddress = address; }
  bool IsExternal() const { return m_External != 0; }
  uint32_t GetExternal() const { return m_External; }
  void SetExternal(uint32_t external) { m_External = external; }
  uint32_t GetBPSmax() const { return m_BPSmax; }
  void SetBPSmax(uint32_t v) { m_BPSmax = v; }
  uint32_t GetBPSave() const { return m_BPSave; }
  void SetBPSave(uint32_t v) { m_BPSave = v; }
  bool IsLowSamplingRate() const { return m_Lsf != 0; }
  uint32_t GetLsf() const { return m_Lsf; }
  void SetLsf(uint32_t lsf) { m_Lsf = lsf; }
  uint32_t GetExtStreamId() const { return m_ExtStreamId; }
  void SetExtStreamId(uint32_t id) { m_ExtStreamId = id; }
  bool IsVirtual() const { return m_Virtual != 0; }
  uint32_t GetVirtual() const { return m_Virtual; }
  void SetVirtual(uint32_t v) { m_Virtual = v; }
  uint8_t GetErrorState() const { return m_ErrorState; }
  void SetErrorState(uint8_t state) { m_ErrorState = state; }
  bool IsDabPlus() const { return m_DabPlus != 0; }
  uint32_t GetDabPlus() const { return m_DabPlus; }
  void SetDabPlus(uint32_t v) { m_DabPlus = v; }

  // The STI type and extension of a stream kind in the exchange form.
  static void StiTypeOf(uint16_t kind, uint16_t typeExtension, uint32_t& type, uint32_t& extension);

 private:
  std::string FormattedName() const;

  uint16_t m_ChangeFlags = 0;
  std::string m_Name = "unknown";
  uint16_t m_Type = 0;
  uint32_t m_CodingMode = 0;
  uint32_t m_StreamId = 0;
  uint32_t m_OldStreamId = 0;
  uint32_t m_Rate = 0;
  uint16_t m_TypeExtension = 0;
  uint8_t m_CodecAddress = 0;
  uint32_t m_External = 0;
  uint32_t m_BPSmax = 0;
  uint32_t m_BPSave = 0;
  uint32_t m_Lsf = 0;
  uint32_t m_ExtStreamId = kNoExtStreamId;
  uint32_t m_Virtual = 0;
  uint8_t m_ErrorState = kStreamNoError;
  uint32_t m_DabPlus = 0;
};

// The streams of a configuration, in list order.
class CStreamList : public std::vector<CStreamData> {
 public:
  using std::vector<CStreamData>::vector;

  // Merges a change record of the control-file core (a stream record whose change mask
  // says which fields changed) into the list: the first stream whose id is the record's
  // previous id (mask bit 0, the id changed) or else its id takes the id (bit 0), the
  // name (bit 1), the rate (0x10), the maximum (0x20) and the average bytes per second
  // (0x40) of the record, those three being the 8-digit fields of the exchange form, and
  // its change mask is cleared. FALSE, and nothing changed, when no stream has the key.
  bool ApplyStreamChanges(const CStreamData& change);
  // The first stream with the id, or nullptr.
  CStreamData* FindById(uint32_t id);
  const CStreamData* FindById(uint32_t id) const;
  // Sets the change mask of every stream to 0.
  void ClearChangeFlags();
};


}  // namespace vyd::mainprogram
