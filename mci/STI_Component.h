#pragma once
// The service components: audio, stream-mode data, packet-mode data, FIDC and external.
// A component's Id is its CmpId; it points at the stream that carries it (never for an
// external component), and its referrers are the services that contain it.
#include <cstdint>

#include "mci/STI_Element.h"
#include "mci/STI_Stream.h"

namespace vyd::mci {

class STI_Component : public STI_Element {
 public:
  ~STI_Component() override;
  uint32_t GetType() const override { return kTypeComponent; }

  STI_Stream* GetStream() const { return m_Stream; }
  // Leaves the old stream's referrer set, joins the new one's.
  bool SetStream(STI_Stream* stream);
  // The stream's Id and true, or 0xFFFF and false when there is none.
  bool GetSTID(uint16_t* STID) const;
  // The SubChId of the stream's sub-channel, 0xFF when the stream is no sub-channel
  // stream or lies in none.
  uint8_t GetSubChId() const;
  // Whether the component has conditional access.
  virtual bool HasSCCA() const { return false; }

 protected:
  STI_Component(uint32_t CmpId, STI_Stream* stream);
  void DropLinkTo(STI_Element* target) override;

 private:
  STI_Stream* m_Stream = nullptr;
};

class STI_AudioComponent final : public STI_Component {
 public:
  STI_AudioComponent(uint32_t CmpId, STI_Stream* stream, uint8_t SCTy, uint32_t SCCA)
      : STI_Component(CmpId, stream), m_SCTy(SCTy), m_SCCA(SCCA) {}
  uint32_t GetType() const override { return kTypeAudioComponent; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;
  bool HasSCCA() const override { return m_SCCA != kNoSCCA; }

  bool SetParameters(STI_Stream* stream, uint8_t SCTy, uint32_t SCCA);
  bool GetParameters(uint16_t* STID, uint8_t* SCTy, uint32_t* SCCA) const;

 private:
  uint8_t m_SCTy;
  uint32_t m_SCCA;
};

class STI_StreamModeComponent final : public STI_Component {
 public:
  STI_StreamModeComponent(uint32_t CmpId, STI_Stream* stream, uint8_t DSCTy, uint16_t ExtDSCTy,
                          uint32_t SCCA)
      : STI_Component(CmpId, stream), m_DSCTy(DSCTy), m_ExtDSCTy(ExtDSCTy), m_SCCA(SCCA) {}
  uint32_t GetType() const override { return kTypeStreamModeComponent; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;
  bool HasSCCA() const override { return m_SCCA != kNoSCCA; }

  bool SetParameters(STI_Stream* stream, uint8_t DSCTy, uint16_t ExtDSCTy, uint32_t SCCA);
  bool GetParameters(uint16_t* STID, uint8_t* DSCTy, uint16_t* ExtDSCTy, uint32_t* SCCA) const;

 private:
  uint8_t m_DSCTy;
  uint16_t m_ExtDSCTy;
  uint32_t m_SCCA;
};

class STI_PacketModeComponent final : public STI_Component {
 public:
  STI_PacketModeComponent(uint32_t CmpId, STI_Stream* stream, uint8_t DSCTy, uint16_t ExtDSCTy,
                          uint32_t SCCA, uint16_t SCId, uint16_t PA, uint16_t DG)
      : STI_Component(CmpId, stream),
        m_DSCTy(DSCTy),
        m_ExtDSCTy(ExtDSCTy),
        m_SCCA(SCCA),
        m_SCId(SCId),
        m_PA(PA),
        m_DG(DG) {}
  uint32_t GetType() const override { return kTypePacketModeComponent; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;
  bool HasSCCA() const override { return m_SCCA != kNoSCCA; }

  bool SetParameters(STI_Stream* stream, uint8_t DSCTy, uint16_t ExtDSCTy, uint32_t SCCA,
                     uint16_t SCId, uint16_t PA, uint16_t DG);
  bool GetParameters(uint16_t* STID, uint8_t* DSCTy, uint16_t* ExtDSCTy, uint32_t* SCCA,
                     uint16_t* SCId, uint16_t* PA, uint16_t* DG) const;
  uint16_t GetSCId() const { return m_SCId; }
  void SetSCId(uint16_t SCId) { m_SCId = SCId; }

 private:
  uint8_t m_DSCTy;
  uint16_t m_ExtDSCTy;
  uint32_t m_SCCA;
  uint16_t m_SCId;
  uint16_t m_PA;
  uint16_t m_DG;  // data groups; the builder adds 128 to the type word when not 0
};

class STI_FIDCComponent final : public STI_Component {
 public:
  STI_FIDCComponent(uint32_t CmpId, STI_Stream* stream, uint8_t FIDCId, uint8_t DSCTy,
                    uint16_t ExtDSCTy, uint32_t SCCA)
      : STI_Component(CmpId, stream),
        m_FIDCId(FIDCId),
        m_DSCTy(DSCTy),
        m_ExtDSCTy(ExtDSCTy),
        m_SCCA(SCCA) {}
  uint32_t GetType() const override { return kTypeFIDCComponent; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;
  bool HasSCCA() const override { return m_SCCA != kNoSCCA; }

  bool SetParameters(STI_Stream* stream, uint8_t FIDCId, uint8_t DSCTy, uint16_t ExtDSCTy,
                     uint32_t SCCA);
  bool GetParameters(uint16_t* STID, uint8_t* FIDCId, uint8_t* DSCTy, uint16_t* ExtDSCTy,
                     uint32_t* SCCA) const;
  uint8_t GetFIDCId() const { return m_FIDCId; }
  bool SetFIDCId(uint8_t FIDCId) {
    m_FIDCId = FIDCId;
    return true;
  }

 private:
  uint8_t m_FIDCId;
  uint8_t m_DSCTy;
  uint16_t m_ExtDSCTy;
  uint32_t m_SCCA;
};

// A component of another service provider; carried in no stream of this configuration.
class STI_ExternalComponent final : public STI_Component {
 public:
  STI_ExternalComponent(uint32_t CmpId, uint16_t SPID, uint16_t ExtCmpId)
      : STI_Component(CmpId, nullptr), m_SPID(SPID), m_ExtCmpId(ExtCmpId) {}
  uint32_t GetType() const override { return kTypeExternalComponent; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;

  bool SetParameters(uint16_t SPID, uint16_t ExtCmpId);
  bool GetParameters(uint16_t* SPID, uint16_t* ExtCmpId) const;

 private:
  uint16_t m_SPID;
  uint16_t m_ExtCmpId;
};

}  // namespace vyd::mci
