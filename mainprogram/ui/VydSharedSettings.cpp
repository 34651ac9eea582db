/*
 * Passes reads and writes of the shared settings straight through to the variables of the settings
 * library. The class keeps no copy, so a setter takes effect for the next reader of the variable,
 * and two calls of a getter may differ when someone else has written in between. Values are passed
 * on without a range check; only the index of an ECC byte is checked.
 */
#include "mainprogram/ui/VydSharedSettings.h"

#include "settings/VYDInitiation.h"

namespace vyd::mainprogram {

namespace {
// The three bytes of the ECC text that the program settings hold.
bool EccIndex(int index) { return index >= 0 && index < 3; }
}  // namespace

uint16_t CVydSharedSettings::GetTimeoutCount() { return VYD_TimeoutCount; }
void CVydSharedSettings::SetTimeoutCount(uint16_t value) { VYD_TimeoutCount = value; }
uint16_t CVydSharedSettings::GetProtectionLevelProgram() { return VYD_ProtectionLevelProgram; }
void CVydSharedSettings::SetProtectionLevelProgram(uint16_t value) { VYD_ProtectionLevelProgram = value; }
// Uses the library's accessor functions where the other settings use a variable; getter and setter
// have to stay on the same pair.
uint16_t CVydSharedSettings::GetProtectionLevelData() { return settings::ProtectionLevelDataLow16(); }
void CVydSharedSettings::SetProtectionLevelData(uint16_t value) { settings::SetProtectionLevelDataLow16(value); }
int32_t CVydSharedSettings::GetEditProtectionLevel() { return VYD_EditProtectionLevel; }
void CVydSharedSettings::SetEditProtectionLevel(int32_t value) { VYD_EditProtectionLevel = value; }
uint16_t CVydSharedSettings::GetDabMode() { return NELO_DABMode; }
void CVydSharedSettings::SetDabMode(uint16_t value) { NELO_DABMode = value; }
// A wrong index reads as 0, which the caller cannot tell from a stored zero byte.
uint8_t CVydSharedSettings::GetEccByte(int index) {
  // The cast keeps the bit pattern even where char is signed: a stored 0xE0 comes back as 224.
  return EccIndex(index) ? static_cast<uint8_t>(VYD_ProgramECC[index]) : 0;
}
// A wrong index is ignored, so nothing beside the three bytes is overwritten.
void CVydSharedSettings::SetEccByte(int index, uint8_t value) {
  if (EccIndex(index)) VYD_ProgramECC[index] = static_cast<char>(value);
}
uint16_t CVydSharedSettings::GetCharSet() { return NELO_CharSet; }
void CVydSharedSettings::SetCharSet(uint16_t value) { NELO_CharSet = value; }
int32_t CVydSharedSettings::GetDefineSCIdSForEveryComponent() { return VYD_DefineSCIdSForEveryComponent; }
void CVydSharedSettings::SetDefineSCIdSForEveryComponent(int32_t value) { VYD_DefineSCIdSForEveryComponent = value; }
int32_t CVydSharedSettings::GetExtendedLabelEncoding() { return NELO_ExtendedLabelEncodingFlag; }
void CVydSharedSettings::SetExtendedLabelEncoding(int32_t value) { NELO_ExtendedLabelEncodingFlag = value; }

}  // namespace vyd::mainprogram
