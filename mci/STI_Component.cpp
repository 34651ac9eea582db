/*
 * Keeps a component's link to its stream in step with that stream's referrer set and turns each
 * kind of component into its definition line. Link changes go through SetStream, whether they come
 * from the constructor, the destructor, DropLinkTo or a SetParameters that takes a stream. Each
 * GetDescription collects the stored fields, with the stream's Ids where its kind has a stream,
 * hands them to the parser's builder for that kind and lets BuilderText throw if the builder
 * failed. A component without referrers gives an empty text, so it stays out of the configuration
 * block.
 */
#include "mci/STI_Component.h"

namespace vyd::mci {

// m_Stream is still null here, so SetStream has no old set to leave; a null stream, as the
// external component passes, joins none.
STI_Component::STI_Component(uint32_t CmpId, STI_Stream* stream) : STI_Element(CmpId) {
  SetStream(stream);
}

// The stream holds a raw pointer to this component in its referrer set; without this step its
// destructor would later call DropLinkTo on a dead object.
STI_Component::~STI_Component() { SetStream(nullptr); }

bool STI_Component::SetStream(STI_Stream* stream) {
  // Leaving before joining means that setting the current stream again still ends with the
  // component registered once. A null stream only detaches.
  if (m_Stream) m_Stream->RemoveReferrer(this);
  m_Stream = stream;
  if (m_Stream) m_Stream->AddReferrer(this);
  return true;
}

bool STI_Component::GetSTID(uint16_t* STID) const {
  const bool has = m_Stream != nullptr;
  // The Id is cut to its low 16 bits. The return value, not 0xFFFF, tells whether there is a
  // stream.
  if (STID) *STID = has ? static_cast<uint16_t>(m_Stream->GetId()) : 0xFFFF;
  return has;
}

uint8_t STI_Component::GetSubChId() const {
  uint8_t id = 0xFF;
  // The static_cast checks nothing at run time, so the type code has to be tested first.
  if (m_Stream && m_Stream->GetType() == kTypeSubChannelStream) {
    static_cast<const STI_SubChannelStream*>(m_Stream)->GetSubChId(&id);
  }
  return id;
}

// Reached from the STI_Element destructor of the stream. SetStream still calls RemoveReferrer on
// that dying stream, which works because the root's referrer list lives until the destructor body
// has ended.
void STI_Component::DropLinkTo(STI_Element* target) {
  if (target == m_Stream) SetStream(nullptr);
}

// --- audio ----------------------------------------------------------------------------

bool STI_AudioComponent::SetParameters(STI_Stream* stream, uint8_t SCTy, uint32_t SCCA) {
  SetStream(stream);
  m_SCTy = SCTy;
  m_SCCA = SCCA;
  return true;
}

// A null pointer skips its value. The STID is read through the link at the time of the call, so it
// follows a later SetStream or the loss of the stream.
bool STI_AudioComponent::GetParameters(uint16_t* STID, uint8_t* SCTy, uint32_t* SCCA) const {
  GetSTID(STID);
  if (SCTy) *SCTy = m_SCTy;
  if (SCCA) *SCCA = m_SCCA;
  return true;
}

std::string STI_AudioComponent::GetDescription(sti::IQuenlorConfig& parser) {
  // The referrers are services, so this leaves out a component that no service holds.
  if (GetReferrerCount() == 0) return {};
  uint16_t stid = 0xFFFF;
  GetSTID(&stid);
  std::string m;
  const HRESULT hr = parser.Create_AComponent_DEF(static_cast<uint16_t>(GetId()), stid,
                                                  GetSubChId(), m_SCTy, m_SCCA, &m);
  return BuilderText(hr, std::move(m));
}

// --- stream mode ------------------------------------------------------------------------

bool STI_StreamModeComponent::SetParameters(STI_Stream* stream, uint8_t DSCTy, uint16_t ExtDSCTy,
                                            uint32_t SCCA) {
  SetStream(stream);
  m_DSCTy = DSCTy;
  m_ExtDSCTy = ExtDSCTy;
  m_SCCA = SCCA;
  return true;
}

bool STI_StreamModeComponent::GetParameters(uint16_t* STID, uint8_t* DSCTy, uint16_t* ExtDSCTy,
                                            uint32_t* SCCA) const {
  GetSTID(STID);
  if (DSCTy) *DSCTy = m_DSCTy;
  if (ExtDSCTy) *ExtDSCTy = m_ExtDSCTy;
  if (SCCA) *SCCA = m_SCCA;
  return true;
}

std::string STI_StreamModeComponent::GetDescription(sti::IQuenlorConfig& parser) {
  if (GetReferrerCount() == 0) return {};
  uint16_t stid = 0xFFFF;
  GetSTID(&stid);
  std::string m;
  // A component that has lost its stream is still written, with STID 0xFFFF and SubChId 0xFF.
  const HRESULT hr = parser.Create_SComponent_DEF(static_cast<uint16_t>(GetId()), stid,
                                                  GetSubChId(), m_DSCTy, m_ExtDSCTy, m_SCCA, &m);
  return BuilderText(hr, std::move(m));
}

// --- packet mode ------------------------------------------------------------------------

bool STI_PacketModeComponent::SetParameters(STI_Stream* stream, uint8_t DSCTy, uint16_t ExtDSCTy,
                                            uint32_t SCCA, uint16_t SCId, uint16_t PA,
                                            uint16_t DG) {
  // The link moves first, then the plain fields are overwritten; SetSCId changes the SCId alone
  // and leaves the link as it is.
  SetStream(stream);
  m_DSCTy = DSCTy;
  m_ExtDSCTy = ExtDSCTy;
  m_SCCA = SCCA;
  m_SCId = SCId;
  m_PA = PA;
  m_DG = DG;
  return true;
}

bool STI_PacketModeComponent::GetParameters(uint16_t* STID, uint8_t* DSCTy, uint16_t* ExtDSCTy,
                                            uint32_t* SCCA, uint16_t* SCId, uint16_t* PA,
                                            uint16_t* DG) const {
  GetSTID(STID);
  if (DSCTy) *DSCTy = m_DSCTy;
  if (ExtDSCTy) *ExtDSCTy = m_ExtDSCTy;
  if (SCCA) *SCCA = m_SCCA;
  if (SCId) *SCId = m_SCId;
  if (PA) *PA = m_PA;
  if (DG) *DG = m_DG;
  return true;
}

std::string STI_PacketModeComponent::GetDescription(sti::IQuenlorConfig& parser) {
  if (GetReferrerCount() == 0) return {};
  uint16_t stid = 0xFFFF;
  GetSTID(&stid);
  std::string m;
  const HRESULT hr =
      parser.Create_PComponent_DEF(static_cast<uint16_t>(GetId()), stid, GetSubChId(), m_DSCTy,
                                   m_ExtDSCTy, m_SCCA, m_SCId, m_PA, m_DG, &m);
  return BuilderText(hr, std::move(m));
}

// --- FIDC -------------------------------------------------------------------------------

bool STI_FIDCComponent::SetParameters(STI_Stream* stream, uint8_t FIDCId, uint8_t DSCTy,
                                      uint16_t ExtDSCTy, uint32_t SCCA) {
  SetStream(stream);
  m_FIDCId = FIDCId;
  m_DSCTy = DSCTy;
  m_ExtDSCTy = ExtDSCTy;
  m_SCCA = SCCA;
  return true;
}

bool STI_FIDCComponent::GetParameters(uint16_t* STID, uint8_t* FIDCId, uint8_t* DSCTy,
                                      uint16_t* ExtDSCTy, uint32_t* SCCA) const {
  GetSTID(STID);
  if (FIDCId) *FIDCId = m_FIDCId;
  if (DSCTy) *DSCTy = m_DSCTy;
  if (ExtDSCTy) *ExtDSCTy = m_ExtDSCTy;
  if (SCCA) *SCCA = m_SCCA;
  return true;
}

std::string STI_FIDCComponent::GetDescription(sti::IQuenlorConfig& parser) {
  if (GetReferrerCount() == 0) return {};
  uint16_t stid = 0xFFFF;
  GetSTID(&stid);
  std::string m;
  // This builder takes the FIDCId and no SubChId, unlike those for audio, stream mode and packet
  // mode.
  const HRESULT hr = parser.Create_FComponent_DEF(static_cast<uint16_t>(GetId()), stid,
                                                  m_FIDCId, m_DSCTy, m_ExtDSCTy, m_SCCA, &m);
  return BuilderText(hr, std::move(m));
}

// --- external ---------------------------------------------------------------------------

bool STI_ExternalComponent::SetParameters(uint16_t SPID, uint16_t ExtCmpId) {
  m_SPID = SPID;
  m_ExtCmpId = ExtCmpId;
  return true;
}

bool STI_ExternalComponent::GetParameters(uint16_t* SPID, uint16_t* ExtCmpId) const {
  if (SPID) *SPID = m_SPID;
  if (ExtCmpId) *ExtCmpId = m_ExtCmpId;
  return true;
}

std::string STI_ExternalComponent::GetDescription(sti::IQuenlorConfig& parser) {
  if (GetReferrerCount() == 0) return {};
  std::string m;
  const HRESULT hr =
      parser.Create_EComponent_DEF(static_cast<uint16_t>(GetId()), m_SPID, m_ExtCmpId, &m);
  return BuilderText(hr, std::move(m));
}

}  // namespace vyd::mci
