#pragma once
// The streams of the multiplex: the sub-channel stream (in one sub-channel), the FIG and
// FIB streams and the packet-mode (PMC) stream. A stream's Id is its STID; its referrers
// are the components it carries.
#include <cstdint>

#include "mci/STI_Channel.h"
#include "mci/STI_Element.h"

namespace vyd::mci {

class STI_Stream : public STI_Element {
 public:
  uint32_t GetType() const override { return kTypeStream; }

  uint32_t GetBPSmax() const { return m_BPSmax; }
  uint32_t GetBPSave() const { return m_BPSave; }
  bool SetRates(uint32_t BPSmax, uint32_t BPSave);
  bool GetRates(uint32_t* BPSmax, uint32_t* BPSave) const;

  // True when a component carried in the stream belongs to a service: its line then
  // names the stream, and the stream writes none of its own.
  bool HasReferrerInUse() const;

 protected:
  STI_Stream(uint32_t STID, uint32_t BPSmax, uint32_t BPSave)
      : STI_Element(STID), m_BPSmax(BPSmax), m_BPSave(BPSave) {}

 private:
  uint32_t m_BPSmax;
  uint32_t m_BPSave;
};

class STI_SubChannelStream final : public STI_Stream {
 public:
  // Joins the sub-channel's referrer set; carries no rates of its own (all ones).
  STI_SubChannelStream(uint32_t STID, STI_Channel* channel);
  ~STI_SubChannelStream() override;

  uint32_t GetType() const override { return kTypeSubChannelStream; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;

  STI_Channel* GetChannel() const { return m_Channel; }
  // Leaves the old sub-channel's referrer set, joins the new one's.
  bool SetChannel(STI_Channel* channel);
  // The sub-channel's Id and true, or 0xFF and false when there is none.
  bool GetSubChId(uint8_t* SubChId) const;

 protected:
  void DropLinkTo(STI_Element* target) override;

 private:
  STI_Channel* m_Channel = nullptr;
};

class STI_PMCStream final : public STI_Stream {
 public:
  STI_PMCStream(uint32_t STID, uint32_t BPSmax, uint32_t BPSave, uint8_t PLen, uint8_t PType,
                uint8_t PLevel)
      : STI_Stream(STID, BPSmax, BPSave), m_PLen(PLen), m_PType(PType), m_PLevel(PLevel) {}

  uint32_t GetType() const override { return kTypePMCStream; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;

  bool SetParameters(uint32_t BPSmax, uint32_t BPSave, uint8_t PLen, uint8_t PType,
                     uint8_t PLevel);
  bool GetParameters(uint32_t* BPSmax, uint32_t* BPSave, uint8_t* PLen, uint8_t* PType,
                     uint8_t* PLevel) const;

 private:
  uint8_t m_PLen;
  uint8_t m_PType;  // 'U' or 'E'
  uint8_t m_PLevel;
};

class STI_FIGStream final : public STI_Stream {
 public:
  STI_FIGStream(uint32_t STID, uint32_t BPSmax, uint32_t BPSave)
      : STI_Stream(STID, BPSmax, BPSave) {}
  uint32_t GetType() const override { return kTypeFIGStream; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;
};

class STI_FIBStream final : public STI_Stream {
 public:
  STI_FIBStream(uint32_t STID, uint32_t BPSmax, uint32_t BPSave)
      : STI_Stream(STID, BPSmax, BPSave) {}
  uint32_t GetType() const override { return kTypeFIBStream; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;
};

}  // namespace vyd::mci
