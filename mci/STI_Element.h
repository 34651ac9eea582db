#pragma once
// The elements of a multiplex configuration: the root STI_Element with its referrer set,
// and the FIG-file reference. Sub-channels, streams, components and services have files
// of their own (STI_Channel.h, STI_Stream.h, STI_Component.h, STI_Service.h).
//
// Elements point at one another (a sub-channel stream at its sub-channel, a component at
// its stream, a service at its components), and every element keeps the set of the
// elements that point at it, its referrer set. Each link is mirrored there: making a link
// joins the target's set, changing or destroying the linking element leaves it.
//
// Elements do not own one another; the configuration object (CTavrin) owns them all. An
// element that is destroyed while others still point at it clears their links to it, so
// that no link outlives its target.
//
// Elements check no ranges: the configuration object's operations do. They take no lock:
// they are reached only from those operations, under the object's lock.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "sti/quenlor/QuenlorInterfaces.h"

namespace vyd::mci {

using platform::HRESULT;

// Type codes (STI_Element::GetType).
inline constexpr uint32_t kTypeElement = 0;
inline constexpr uint32_t kTypeChannel = 0x10000;
inline constexpr uint32_t kTypeStream = 0x20000;
inline constexpr uint32_t kTypeSubChannelStream = 0x20001;
inline constexpr uint32_t kTypePMCStream = 0x20002;
inline constexpr uint32_t kTypeFIGStream = 0x20003;
inline constexpr uint32_t kTypeFIBStream = 0x20004;
inline constexpr uint32_t kTypeComponent = 0x30000;
inline constexpr uint32_t kTypeAudioComponent = 0x30001;
inline constexpr uint32_t kTypeExternalComponent = 0x30002;
inline constexpr uint32_t kTypeFIDCComponent = 0x30003;
inline constexpr uint32_t kTypePacketModeComponent = 0x30004;
inline constexpr uint32_t kTypeStreamModeComponent = 0x30005;
inline constexpr uint32_t kTypeService = 0x40000;
inline constexpr uint32_t kTypeFIGFile = 0x50000;

// No conditional access (SCCA) and no extended type (ExtDSCTy).
inline constexpr uint32_t kNoSCCA = 0xFFFFFFFFu;
inline constexpr uint16_t kNoExtDSCTy = 0xFFFFu;

// A builder of the parser failed while an element wrote its line; the parser has set the
// error information of the thread.
class BuilderError : public std::runtime_error {
 public:
  explicit BuilderError(HRESULT hr) : std::runtime_error("builder failed"), hr_(hr) {}
  HRESULT Result() const { return hr_; }

 private:
  HRESULT hr_;
};

class STI_Element {
 public:
  explicit STI_Element(uint32_t id) : m_Id(id) {}
  // Clears the links of the elements that still point at this one.
  virtual ~STI_Element();
  STI_Element(const STI_Element&) = delete;
  STI_Element& operator=(const STI_Element&) = delete;

  virtual uint32_t GetType() const { return kTypeElement; }
  // The element's line of the configuration block, without a line end; empty when the
  // element is left out of the block. Throws BuilderError when a builder fails.
  virtual std::string GetDescription(sti::IQuenlorConfig& parser);

  uint32_t GetId() const { return m_Id; }
  // Changes only the element; its owner moves it to the new key.
  void SetId(uint32_t id) { m_Id = id; }

  uint16_t GetReferrerCount() const { return static_cast<uint16_t>(m_Referrers.size()); }
  // Each returns the new count; adding a present or removing an absent element changes
  // nothing.
  uint16_t AddReferrer(STI_Element* element);
  uint16_t RemoveReferrer(STI_Element* element);
  bool HasReferrer(const STI_Element* element) const;
  std::set<uint32_t> GetReferrerIds() const;
  const std::vector<STI_Element*>& Referrers() const { return m_Referrers; }

 protected:
  // The target is about to be destroyed: this element drops every link to it.
  virtual void DropLinkTo(STI_Element* /*target*/) {}

 private:
  uint32_t m_Id;
  std::vector<STI_Element*> m_Referrers;
};

// The text of a builder's message, or a BuilderError.
std::string BuilderText(HRESULT hr, std::string text);

// A FIG file that the configuration uses, known by its name; its Id is 0.
class STI_FIGFile final : public STI_Element {
 public:
  explicit STI_FIGFile(std::string name) : STI_Element(0), m_Name(std::move(name)) {}
  uint32_t GetType() const override { return kTypeFIGFile; }
  std::string GetDescription(sti::IQuenlorConfig& parser) override;
  std::string GetName() const { return m_Name; }

 private:
  std::string m_Name;
};

}  // namespace vyd::mci
