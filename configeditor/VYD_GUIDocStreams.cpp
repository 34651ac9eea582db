// The stream list of a request: the configuration fitted to the offered streams, and the
// streams' display records.
#include <algorithm>

#include "configeditor/ProtectionTables.h"
#include "configeditor/VYD_GUIDoc.h"

namespace vyd::configeditor {
namespace {

using mci::_TE_CHANNEL;
using mci::_TE_STREAM;
using mci::_TU_CHANNEL;
using mci::_TU_STREAM;
using platform::FAILED;

// The kind of record of a class and subtype; -1 for none.
int32_t KindOf(uint32_t streamClass, uint32_t subtype) {
  struct Entry {
    uint32_t streamClass, subtype;
    int32_t kind;
  };
  static constexpr Entry kKinds[] = {{0, 0, kAudio},      {0, 1, kMscData}, {0, 2, kMscPacket},
                                     {3, 0, kPmcPacket},  {4, 0, kFigService}, {4, 1, kFidc},
                                     {4, 2, kFigCa},      {5, 0, kFibA},    {5, 1, kFibS}};
  for (const Entry& e : kKinds)
    if (e.streamClass == streamClass && e.subtype == subtype) return e.kind;
  return -1;
}

// A long-form size as the configuration object takes it: the table's size, or 0xFFFF
// (which it refuses) where the size does not fit 16 bits.
uint16_t SizeField(uint32_t size) { return static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF)); }

// The long form of a UEP sub-channel of row index at bit rate r: its level, option 1
// when r is a multiple of 32 kbit/s, else option 0. Level 5 has no EEP factor; it becomes
// level 4, the weakest EEP level. Nothing when the size comes out 0.
bool LongFormOf(size_t index, uint32_t r, _TU_CHANNEL* channel) {
  const unsigned level = std::min<unsigned>(UepLevel(index), 4);
  const unsigned option = r % 32 == 0 ? 1 : 0;
  const uint32_t size = LongFormSize(option, level, r);
  if (size == 0) return false;
  *channel = _TU_CHANNEL{};
  channel->L = {static_cast<uint8_t>(option), static_cast<uint8_t>(level), SizeField(size)};
  return true;
}

// The sub-channel after a change of its stream's data rate to r; false when no size but 0
// can be given.
bool FollowRate(_TE_CHANNEL* form, _TU_CHANNEL* channel, uint32_t r) {
  if (*form == _TE_CHANNEL::LONG_FORM) {
    mci::_TS_LONG_CHANNEL& l = channel->L;
    if (l.Option == 1 && r % 32 != 0) l.Option = 0;
    if (l.Option > 1) return true;  // no rule for the other options: written back as it is
    const uint32_t size = LongFormSize(l.Option, l.Protection, r);
    if (size == 0) return false;
    l.Size = SizeField(size);
    return true;
  }
  const uint16_t index = UepIndexForBitRate(r, channel->S.Index);
  if (index < kNoUepIndex) {
    channel->S.Index = static_cast<uint8_t>(index);
    channel->S.Size = UepTableRow(index).size;
    return true;
  }
  if (!LongFormOf(channel->S.Index, r, channel)) return false;
  *form = _TE_CHANNEL::LONG_FORM;
  return true;
}

}  // namespace

bool CVYD_GUIDoc::ApplyStreamList() {
  std::string_view list = m_StreamList;
  size_t pos = 0;
  while (pos <= list.size()) {
    const size_t end = std::min(list.find('\n', pos), list.size());
    const std::string_view text = list.substr(pos, end - pos);
    pos = end + 1;
    StreamListLine line;
    if (ReadStreamListLine(text, &line) < 9) return true;
    if (m_pStreams) {
      const auto stid = static_cast<uint16_t>(line.stid);
      if (line.changeFlags & kStidChanged)
        m_pStreams->ChangeStreamId(static_cast<uint16_t>(line.previousStid), stid);  // a failure is ignored
      if (line.changeFlags != 0 && !AdaptToLine(line)) return false;
    }
    StoreStreamRecord(line);
  }
  return true;
}

bool CVYD_GUIDoc::AdaptToLine(const StreamListLine& line) {
  const auto stid = static_cast<uint16_t>(line.stid);
  _TE_STREAM type{};
  _TU_STREAM stream{};
  if (FAILED(m_pStreams->GetStream(stid, &type, &stream))) return true;  // not in the configuration
  const bool ratesChanged = (line.changeFlags & kStreamRatesChanged) != 0;
  switch (line.streamClass) {
    case 0:
      if (type != _TE_STREAM::SUB || !m_pSubChannels) return false;
      return AdaptSubChannel(stream.SUB.SubChId, line);
    case 3:
      if (line.subtype != 0 || !ratesChanged) return true;
      if (type != _TE_STREAM::PMC) return false;
      stream.PMC.BPSmax = line.bpsMax;
      stream.PMC.BPSave = line.bpsAve;
      return !FAILED(m_pStreams->ChangeStream(stid, _TE_STREAM::PMC, stream));
    case 4:
    case 5: {
      const bool fig = line.streamClass == 4;
      if (line.subtype > (fig ? 2u : 1u) || !ratesChanged) return true;
      _TU_STREAM rates{};
      if (fig)
        rates.FIG = {line.bpsMax, line.bpsAve};
      else
        rates.FIB = {line.bpsMax, line.bpsAve};
      return !FAILED(m_pStreams->ChangeStream(stid, fig ? _TE_STREAM::FIG : _TE_STREAM::FIB, rates));
    }
    default:
      return true;
  }
}

bool CVYD_GUIDoc::AdaptSubChannel(uint8_t subChId, const StreamListLine& line) {
  _TE_CHANNEL form{};
  _TU_CHANNEL channel{};
  if (FAILED(m_pSubChannels->GetSubChannel(subChId, &form, &channel))) return false;
  if (line.subtype > 2) return true;
  const uint32_t r = line.DataRate();
  if (line.changeFlags & kDataRateChanged) {
    if (!FollowRate(&form, &channel, r)) return false;
    if (FAILED(m_pSubChannels->ChangeSubChannel(subChId, form, channel))) return false;
  }
  if ((line.changeFlags & kProtectionTypeChanged) && line.subtype == 0) {
    bool changed = false;
    if (line.lsf == 0 && form == _TE_CHANNEL::LONG_FORM) {
      const uint16_t index = UepIndexOf(r, channel.L.Protection);
      if (index < kNoUepIndex) {
        form = _TE_CHANNEL::SHORT_FORM;
        channel = _TU_CHANNEL{};
        channel.S = {0, static_cast<uint8_t>(index), UepTableRow(index).size};
        changed = true;
      }
    } else if (line.lsf != 0 && form == _TE_CHANNEL::SHORT_FORM) {
      if (!LongFormOf(channel.S.Index, r, &channel)) return false;
      form = _TE_CHANNEL::LONG_FORM;
      changed = true;
    }
    if (changed && FAILED(m_pSubChannels->ChangeSubChannel(subChId, form, channel))) return false;
  }
  return true;
}

void CVYD_GUIDoc::StoreStreamRecord(const StreamListLine& line) {
  const int32_t kind = KindOf(line.streamClass, line.subtype);
  if (kind < 0) return;
  StreamRecord& r = m_StreamRecords[static_cast<uint16_t>(line.stid)];
  r.kind = kind;
  r.name = line.name;
  r.dataRate = static_cast<int32_t>(line.DataRate());
  r.bpsMax = line.bpsMax;
  r.bpsAve = line.bpsAve;
  r.lsf = line.lsf != 0;
  r.dabPlus = static_cast<int32_t>(line.dabPlus);
}

}  // namespace vyd::configeditor
