#pragma once
// The shared settings of the station's programs as the configuration document reaches
// them: the variables of libvydinitiation.so, which every program that loads the library
// sees in one shared block.
#include "mainprogram/config/MavrokViews.h"

namespace vyd::mainprogram {

class CVydSharedSettings final : public IVydSharedSettings {
 public:
  uint16_t GetTimeoutCount() override;
  void SetTimeoutCount(uint16_t value) override;
  uint16_t GetProtectionLevelProgram() override;
  void SetProtectionLevelProgram(uint16_t value) override;
  uint16_t GetProtectionLevelData() override;
  void SetProtectionLevelData(uint16_t value) override;
  int32_t GetEditProtectionLevel() override;
  void SetEditProtectionLevel(int32_t value) override;
  uint16_t GetDabMode() override;
  void SetDabMode(uint16_t value) override;
  uint8_t GetEccByte(int index) override;
  void SetEccByte(int index, uint8_t value) override;
  uint16_t GetCharSet() override;
  void SetCharSet(uint16_t value) override;
  int32_t GetDefineSCIdSForEveryComponent() override;
  void SetDefineSCIdSForEveryComponent(int32_t value) override;
  int32_t GetExtendedLabelEncoding() override;
  void SetExtendedLabelEncoding(int32_t value) override;
};

}  // namespace vyd::mainprogram
