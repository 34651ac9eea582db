/*
 * Holds the one block of settings behind the ten reference variables and binds each variable to
 * its field. The first call of TheBlock() builds a Block, which opens the shared segment or, when
 * that fails, logs the error and falls back to a block inside the process. Either way the settings
 * pointer is set before a variable is bound to it, so code that uses the variables works the same
 * in both cases.
 */
#include <cstring>
#include <memory>
#include <string>

#include "platform/Log.h"
#include "platform/SharedSegment.h"
#include "settings/VYDInitiation.h"

namespace vyd::settings {

SharedSettings InitialSettings() {
  SharedSettings s{};
  s.timeoutCount = 80;
  s.protectionLevelProgram = 3;
  s.protectionLevelData = 3;
  s.editProtectionLevel = 1;
  // Copies E, 0 and two NULs, so the whole array has a defined value and the text ends within it.
  std::memcpy(s.programECC, "E0\0\0", 4);
  s.dabMode = 1;
  s.charSet = 0;
  s.automodifyPL = 0;
  s.defineSCIdSForEveryComponent = 1;
  s.extendedLabelEncodingFlag = 1;
  return s;
}

namespace {

struct Block {
  std::unique_ptr<platform::SharedSegment> segment;
  SharedSettings local{};  // only when the segment cannot be opened
  SharedSettings* settings = nullptr;

  Block() {
    std::string error;
    segment = platform::SharedSegment::Open(
        "VYDInitiation.myseg", sizeof(SharedSettings),
        [](void* p) {
          SharedSettings init = InitialSettings();
          std::memcpy(p, &init, sizeof init);
        },
        &error);
    if (segment) {
      settings = static_cast<SharedSettings*>(segment->Data());
    } else {
      platform::LogLine(platform::LogLevel::Error,
                        "shared settings are not shared with other programs: " + error);
      local = InitialSettings();
      settings = &local;
    }
  }
};

// Made when the library is loaded, before any importer's own initialisation, and kept
// until the process ends (the variables refer into it).
Block& TheBlock() {
  // A function-local static, so the block is made by whichever initialiser calls first, and the
  // later calls get the same one.
  static Block* block = new Block;
  return *block;
}

}  // namespace

bool SettingsAreShared() { return TheBlock().segment != nullptr; }

}  // namespace vyd::settings

using vyd::settings::TheBlock;

uint16_t& VYD_TimeoutCount = TheBlock().settings->timeoutCount;
uint16_t& VYD_ProtectionLevelProgram = TheBlock().settings->protectionLevelProgram;
int32_t& VYD_ProtectionLevelData = TheBlock().settings->protectionLevelData;
int32_t& VYD_EditProtectionLevel = TheBlock().settings->editProtectionLevel;
char (&VYD_ProgramECC)[4] = TheBlock().settings->programECC;
uint16_t& NELO_DABMode = TheBlock().settings->dabMode;
uint16_t& NELO_CharSet = TheBlock().settings->charSet;
int32_t& VYD_Automodify_PL = TheBlock().settings->automodifyPL;
int32_t& VYD_DefineSCIdSForEveryComponent = TheBlock().settings->defineSCIdSForEveryComponent;
int32_t& NELO_ExtendedLabelEncodingFlag = TheBlock().settings->extendedLabelEncodingFlag;
