/*
 * Holds the streams' rates and parameters, keeps the sub-channel stream linked to its sub-channel,
 * and lets each concrete stream write its own definition line through the parser's builders. The
 * link runs both ways: the stream stores the channel pointer and the channel lists the stream as a
 * referrer, so changes go through SetChannel. A stream that carries a component in use returns an
 * empty line.
 */
#include "mci/STI_Stream.h"

namespace vyd::mci {

bool STI_Stream::SetRates(uint32_t BPSmax, uint32_t BPSave) {
  m_BPSmax = BPSmax;
  m_BPSave = BPSave;
  return true;
}

bool STI_Stream::GetRates(uint32_t* BPSmax, uint32_t* BPSave) const {
  if (BPSmax) *BPSmax = m_BPSmax;
  if (BPSave) *BPSave = m_BPSave;
  return true;
}

// Looks two links up: from the stream to its components, and from each of those to whatever refers
// to it. One referred component is enough; a stream without components gives false.
bool STI_Stream::HasReferrerInUse() const {
  for (const STI_Element* component : Referrers()) {
    if (component->GetReferrerCount() != 0) return true;
  }
  return false;
}

// --- sub-channel stream ----------------------------------------------------------------

STI_SubChannelStream::STI_SubChannelStream(uint32_t STID, STI_Channel* channel)
    : STI_Stream(STID, 0xFFFFFFFFu, 0xFFFFFFFFu) {
  // m_Channel is still null from its initializer here, so this only joins the new channel's set.
  SetChannel(channel);
}

// Leaves the channel's referrer set, which would otherwise keep a pointer to a destroyed stream.
STI_SubChannelStream::~STI_SubChannelStream() { SetChannel(nullptr); }

// The old channel is left before the pointer is overwritten. Passing the current channel leaves
// and rejoins it; null just detaches.
bool STI_SubChannelStream::SetChannel(STI_Channel* channel) {
  if (m_Channel) m_Channel->RemoveReferrer(this);
  m_Channel = channel;
  if (m_Channel) m_Channel->AddReferrer(this);
  return true;
}

bool STI_SubChannelStream::GetSubChId(uint8_t* SubChId) const {
  const bool has = m_Channel != nullptr;
  if (SubChId) *SubChId = has ? static_cast<uint8_t>(m_Channel->GetId()) : 0xFF;
  return has;
}

void STI_SubChannelStream::DropLinkTo(STI_Element* target) {
  if (target == m_Channel) SetChannel(nullptr);
}

std::string STI_SubChannelStream::GetDescription(sti::IQuenlorConfig& parser) {
  uint8_t subChId = 0xFF;
  // No line without a sub-channel, as the definition has to name one.
  if (!GetSubChId(&subChId) || HasReferrerInUse()) return {};
  std::string m;
  const HRESULT hr = parser.Create_SUBStream_DEF(static_cast<uint16_t>(GetId()), subChId, &m);
  return BuilderText(hr, std::move(m));
}

// --- PMC, FIG and FIB streams -----------------------------------------------------------

bool STI_PMCStream::SetParameters(uint32_t BPSmax, uint32_t BPSave, uint8_t PLen, uint8_t PType,
                                  uint8_t PLevel) {
  SetRates(BPSmax, BPSave);
  m_PLen = PLen;
  m_PType = PType;
  m_PLevel = PLevel;
  return true;
}

bool STI_PMCStream::GetParameters(uint32_t* BPSmax, uint32_t* BPSave, uint8_t* PLen,
                                  uint8_t* PType, uint8_t* PLevel) const {
  GetRates(BPSmax, BPSave);
  if (PLen) *PLen = m_PLen;
  if (PType) *PType = m_PType;
  if (PLevel) *PLevel = m_PLevel;
  return true;
}

std::string STI_PMCStream::GetDescription(sti::IQuenlorConfig& parser) {
  if (HasReferrerInUse()) return {};
  std::string m;
  const HRESULT hr = parser.Create_PMCStream_DEF(static_cast<uint16_t>(GetId()), GetBPSmax(),
                                                 GetBPSave(), m_PLen, m_PType, m_PLevel, &m);
  return BuilderText(hr, std::move(m));
}

std::string STI_FIGStream::GetDescription(sti::IQuenlorConfig& parser) {
  if (HasReferrerInUse()) return {};
  std::string m;
  const HRESULT hr =
      parser.Create_FIGStream_DEF(static_cast<uint16_t>(GetId()), GetBPSmax(), GetBPSave(), &m);
  return BuilderText(hr, std::move(m));
}

std::string STI_FIBStream::GetDescription(sti::IQuenlorConfig& parser) {
  if (HasReferrerInUse()) return {};
  std::string m;
  const HRESULT hr =
      parser.Create_FIBStream_DEF(static_cast<uint16_t>(GetId()), GetBPSmax(), GetBPSave(), &m);
  return BuilderText(hr, std::move(m));
}

}  // namespace vyd::mci
