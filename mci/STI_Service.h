#pragma once
// A DAB service of the multiplex: a programme service (16-bit SId) or a data service
// (32-bit SId) with up to 12 components, each under its SCIdS. The service stands in the
// referrer set of every component it holds, for as long as at least one of its entries
// holds it.
//
// CA rule: without a component that has conditional access CAId becomes 0; with one, a
// CAId of 0 becomes 1 and any other stays.
#include <cstdint>
#include <map>

#include "mci/STI_Component.h"
#include "mci/STI_Element.h"

namespace vyd::mci {

class STI_Service final : public STI_Element {
 public:
  static constexpr size_t kMaxComponents = 12;
  // The SCIdS that asks the service to choose one.
  static constexpr uint8_t kAssignSCIdS = 0xFF;
  // The greatest SCIdS (four bits).
  static constexpr uint8_t kMaxSCIdS = 15;

  STI_Service(uint32_t SId, uint8_t Local, uint8_t CAId, uint8_t dataFlag)
      : STI_Element(SId), m_CAId(CAId), m_Local(Local), m_Data(dataFlag) {}
  // Every component it holds loses the service from its referrer set.
  ~STI_Service() override;

  uint32_t GetType() const override { return kTypeService; }
  // Applies the CA rule; empty for a service without components.
  std::string GetDescription(sti::IQuenlorConfig& parser) override;

  // False for a thirteenth component (a full service accepts one only under an SCIdS it
  // already uses), and when the service is to choose the SCIdS and the one it would
  // choose is above kMaxSCIdS. A component already under that SCIdS is replaced and
  // leaves the service unless another entry still holds it.
  bool AddComponent(uint8_t SCIdS, STI_Component* component);
  // False when the SCIdS is not in the map.
  bool RemoveComponent(uint8_t SCIdS);
  // Removes every entry that holds the component; false when none did.
  bool RemoveComponentEverywhere(STI_Component* component);
  // Apply the CA rule first.
  uint16_t GetNComp();
  bool SetParameters(uint8_t Local, uint8_t CAId);
  // Fills at most `capacity` entries of the arrays in ascending SCIdS.
  bool GetParameters(uint8_t* Local, uint8_t* CAId, uint8_t* NComp, uint8_t* SCIdS,
                     uint16_t* CmpId, size_t capacity);
  uint8_t IsDataService() const { return m_Data; }

  const std::map<uint8_t, STI_Component*>& Components() const { return m_Components; }
  // The SCIdS the service would choose for a new component: one above the run of
  // consecutive SCIdS from the smallest, so it can be above kMaxSCIdS.
  uint8_t NextSCIdS() const;
  // The service holds kMaxComponents components.
  bool IsFull() const { return m_Components.size() >= kMaxComponents; }
  bool Holds(const STI_Component* component) const;

 protected:
  void DropLinkTo(STI_Element* target) override;

 private:
  void ApplyCARule();
  // Leaves the component's referrer set when no entry holds it any more.
  void Release(STI_Component* component);

  uint8_t m_CAId;
  uint8_t m_Local;
  uint8_t m_Data;
  std::map<uint8_t, STI_Component*> m_Components;
};

}  // namespace vyd::mci
