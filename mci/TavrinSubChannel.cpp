// IMCISubChannel: adding, changing, reading, renumbering and removing sub-channels, and
// shrinking them to a capacity limit. UsedCUs follows every change of a sub-channel.
#include <new>
#include <set>

#include "mci/Tavrin.h"
#include "mci/TavrinHelpers.h"

namespace vyd::mci {

using namespace detail;

namespace {

constexpr const char* kNoSubChannel = "There exists no subchannel with this ID !";

// Takes 32 bits so that ids from a list are tested before anything shortens them.
HRESULT CheckSubChId(uint32_t id) { return id > 63 ? TooBig("SubChId", "[0,63]") : S_OK; }

HRESULT CheckLongForm(const _TS_LONG_CHANNEL& l) {
  if (l.Option > 7) return TooBig("Option", "[0,7]");
  if (l.Protection > 4) return TooBig("Protection", "[0,4]");
  if (l.Size < 4) return TooSmall("Size", "[4,864]");
  if (l.Size > 864) return TooBig("Size", "[4,864]");
  return S_OK;
}

// There is no size to check: the short form is built from Table and Index alone, and the size is
// then asked of the channel.
HRESULT CheckShortForm(const _TS_SHORT_CHANNEL& s) {
  if (s.Table > 1) return TooBig("Table", "[0,1]");
  if (s.Index > 63) return TooBig("Index", "[0,63]");
  return S_OK;
}

}  // namespace

HRESULT CTavrin::get_NChan(uint16_t* pVal) {
  Lock g(m_Lock);
  if (!pVal) return E_POINTER;
  *pVal = static_cast<uint16_t>(m_Channels.size());
  return S_OK;
}

// The sum of the sizes is not limited here; Reduce_CUs brings it down on request. For the long
// form it cannot overflow 16 bits, as 64 sub-channels of 864 make 55296.
HRESULT CTavrin::AddSubChannel(uint8_t PSubChId, _TE_CHANNEL PChannelType, _TU_CHANNEL PChannel) {
  Lock g(m_Lock);
  const bool longForm = PChannelType == _TE_CHANNEL::LONG_FORM;
  if (!longForm && PChannelType != _TE_CHANNEL::SHORT_FORM) return S_OK;
  if (HRESULT hr = CheckSubChId(PSubChId); FAILED(hr)) return hr;
  if (HRESULT hr = longForm ? CheckLongForm(PChannel.L) : CheckShortForm(PChannel.S); FAILED(hr)) {
    return hr;
  }
  if (m_Channels.count(PSubChId) != 0) {
    return Fail("There allways exists a subchannel with this ID !");
  }
  std::unique_ptr<STI_Channel> channel;
  try {
    channel = longForm ? std::make_unique<STI_Channel>(PSubChId, PChannel.L.Option,
                                                       PChannel.L.Protection, PChannel.L.Size)
                       : std::make_unique<STI_Channel>(PSubChId, PChannel.S.Table,
                                                       PChannel.S.Index);
    // The size must be read now, because the pointer is empty once it has been moved into the map.
    const uint16_t size = channel->GetSize();
    m_Channels.emplace(PSubChId, std::move(channel));
    // Comes after the emplace, so that running out of memory there leaves the sum unchanged.
    m_UsedCUs = static_cast<uint16_t>(m_UsedCUs + size);
  } catch (const std::bad_alloc&) {
    return Fail("Not enough memory to allocate a new Channel-Object !");
  }
  return S_OK;
}

HRESULT CTavrin::ChangeSubChannelId(uint16_t POldSubChId, uint16_t PNewSubChId) {
  Lock g(m_Lock);
  if (HRESULT hr = CheckSubChId(POldSubChId); FAILED(hr)) return hr;
  if (HRESULT hr = CheckSubChId(PNewSubChId); FAILED(hr)) return hr;
  auto node = m_Channels.find(POldSubChId);
  if (node == m_Channels.end()) return Fail(kNoSubChannel);
  if (m_Channels.count(PNewSubChId) != 0) {
    return Fail("There exists always a subchannel with this ID !");
  }
  // The object stays at its address, so the streams that refer to it need no update. Its size does
  // not change either, and m_UsedCUs stays right.
  auto moved = m_Channels.extract(node);
  moved.mapped()->SetId(PNewSubChId);
  moved.key() = PNewSubChId;
  m_Channels.insert(std::move(moved));
  return S_OK;
}

// Unlike the kind of a stream or service, the form may change: a long-form sub-channel can become
// short and the reverse.
HRESULT CTavrin::ChangeSubChannel(uint8_t PSubChId, _TE_CHANNEL PChannelType,
                                  _TU_CHANNEL PChannel) {
  Lock g(m_Lock);
  const bool longForm = PChannelType == _TE_CHANNEL::LONG_FORM;
  if (!longForm && PChannelType != _TE_CHANNEL::SHORT_FORM) return S_OK;
  if (HRESULT hr = CheckSubChId(PSubChId); FAILED(hr)) return hr;
  if (HRESULT hr = longForm ? CheckLongForm(PChannel.L) : CheckShortForm(PChannel.S); FAILED(hr)) {
    return hr;
  }
  const auto it = m_Channels.find(PSubChId);
  if (it == m_Channels.end()) return Fail(kNoSubChannel);
  STI_Channel& channel = *it->second;
  // The old size has to be subtracted before the setters replace it. With 100 units used, a change
  // from 40 to 24 gives 60 here and 84 after the new size is added.
  m_UsedCUs = static_cast<uint16_t>(m_UsedCUs - channel.GetSize());
  if (longForm) {
    channel.SetLongForm(PChannel.L.Option, PChannel.L.Protection, PChannel.L.Size);
  } else {
    channel.SetShortForm(PChannel.S.Table, PChannel.S.Index);
  }
  m_UsedCUs = static_cast<uint16_t>(m_UsedCUs + channel.GetSize());
  return S_OK;
}

HRESULT CTavrin::GetSubChannel(uint8_t PSubChId, _TE_CHANNEL* PChannelType,
                               _TU_CHANNEL* PChannel) {
  Lock g(m_Lock);
  if (!PChannelType || !PChannel) return E_POINTER;
  if (HRESULT hr = CheckSubChId(PSubChId); FAILED(hr)) return hr;
  const auto it = m_Channels.find(PSubChId);
  if (it == m_Channels.end()) return Fail(kNoSubChannel);
  const STI_Channel& channel = *it->second;
  // A table of 255 marks the long form. It cannot clash with a short form, whose table is 0 or 1.
  if (channel.GetTable() != 0xFF) {
    *PChannelType = _TE_CHANNEL::SHORT_FORM;
    PChannel->S = {channel.GetTable(), channel.GetIndex(), channel.GetSize()};
  } else {
    *PChannelType = _TE_CHANNEL::LONG_FORM;
    PChannel->L = {channel.GetOption(), channel.GetProtection(), channel.GetSize()};
  }
  return S_OK;
}

HRESULT CTavrin::GetSubChIds(IdVariant* PIds, uint16_t* PNumber) {
  Lock g(m_Lock);
  std::vector<uint32_t> ids;
  ids.reserve(m_Channels.size());
  for (const auto& entry : m_Channels) ids.push_back(entry.first);
  return WriteIds<int32_t>(PIds, PNumber, m_Channels.size(), ids);
}

// Checks all ids first and renumbers afterwards, so an error changes nothing. Sizes are not
// affected, which is why m_UsedCUs is left alone.
HRESULT CTavrin::ReplaceSubChIds(const IdVariant& PIds, uint16_t PNumber) {
  Lock g(m_Lock);
  const auto ids = ReadIds(PIds, PNumber);
  if (!ids) return Fail(kErrorInParameter);
  if (ids->size() < m_Channels.size()) return Fail(kNotEnoughIds);
  std::set<uint32_t> given;
  size_t k = 0;
  for (auto it = m_Channels.begin(); it != m_Channels.end(); ++it, ++k) {
    const uint32_t id = (*ids)[k];
    if (HRESULT hr = CheckSubChId(id); FAILED(hr)) return hr;
    if (!given.insert(id).second) return Fail("The SubChIds are not unique !");
  }
  // A separate map allows a new id that another sub-channel still holds, as when two of them swap
  // ids.
  decltype(m_Channels) renumbered;
  k = 0;
  for (auto& [old, channel] : m_Channels) {
    const uint32_t id = (*ids)[k++];
    channel->SetId(id);
    renumbered.emplace(id, std::move(channel));
  }
  m_Channels.swap(renumbered);
  return S_OK;
}

HRESULT CTavrin::RemoveSubChannel(uint8_t PSubChId) {
  Lock g(m_Lock);
  if (HRESULT hr = CheckSubChId(PSubChId); FAILED(hr)) return hr;
  auto it = m_Channels.find(PSubChId);
  if (it == m_Channels.end()) return Fail(kNoSubChannel);
  // Its streams go first, each with its components; their results do not stop this.
  for (const uint32_t stid : it->second->GetReferrerIds()) {
    // RemoveStream takes m_Lock again while this method holds it, so the lock must let the same
    // thread enter more than once.
    RemoveStream(static_cast<uint16_t>(stid));
  }
  // Looked up afresh after the removals; a sub-channel that is already gone counts as success.
  it = m_Channels.find(PSubChId);
  if (it == m_Channels.end()) return S_OK;
  // The size is read from the object, so this must come before the erase destroys it.
  m_UsedCUs = static_cast<uint16_t>(m_UsedCUs - it->second->GetSize());
  m_Channels.erase(it);
  return S_OK;
}

// Whether the limit was reached is told by result, 1 or 0; the return value is S_OK in both cases.
// Reductions already made are kept even when the limit is not reached.
HRESULT CTavrin::Reduce_CUs(uint16_t PMaxCUs, int32_t* result) {
  Lock g(m_Lock);
  if (!result) return E_POINTER;
  if (m_UsedCUs <= PMaxCUs) {
    *result = 1;
    return S_OK;
  }
  *result = 0;
  bool firstPass = true;
  uint16_t before = 0;
  // Each pass asks every sub-channel for one reduction, so the loss is spread over all of them
  // instead of falling on the first.
  for (;;) {
    // A pass that changed nothing ends the reduction.
    if (!firstPass && m_UsedCUs == before) break;
    firstPass = false;
    before = m_UsedCUs;
    for (auto& [id, channel] : m_Channels) {
      // ReduceSize changes the size, so the old one leaves the sum first. If a channel goes from
      // 40 to 32 with 100 used, the sum falls to 60 and ends at 92.
      m_UsedCUs = static_cast<uint16_t>(m_UsedCUs - channel->GetSize());
      const uint16_t size = channel->ReduceSize();
      m_UsedCUs = static_cast<uint16_t>(m_UsedCUs + size);
      // Tested after each sub-channel, not after each pass, so the remaining ones are not shrunk
      // further than needed.
      if (m_UsedCUs <= PMaxCUs) {
        *result = 1;
        return S_OK;
      }
    }
  }
  return S_OK;
}

}  // namespace vyd::mci
