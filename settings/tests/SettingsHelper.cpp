// Loads the shared settings library and answers commands, one per line:
//   get            prints every variable on one line
//   set NAME VALUE writes one variable (VYD_ProgramECC takes its characters)
//   quit           ends
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "settings/VYDInitiation.h"

namespace {
// "%.4s" stops at the first '\0' or after four characters, so a one-character code prints as
// "ecc=D".
void Print() {
  std::printf("timeout=%u program=%u data=%d edit=%d ecc=%.4s mode=%u charset=%u automodify=%d scids=%d ext=%d\n",
              VYD_TimeoutCount, VYD_ProtectionLevelProgram, VYD_ProtectionLevelData,
              VYD_EditProtectionLevel, VYD_ProgramECC, NELO_DABMode, NELO_CharSet, VYD_Automodify_PL,
              VYD_DefineSCIdSForEveryComponent, NELO_ExtendedLabelEncodingFlag);
  // Output to a pipe is block-buffered; without the flush the line would stay in this process
  // while the driver waits for it.
  std::fflush(stdout);
}
}  // namespace

int main() {
  std::string cmd;
  // End of input stops the loop as quit does, so the helper also ends when its driver just closes
  // the pipe.
  while (std::cin >> cmd) {
    if (cmd == "get") {
      Print();
    } else if (cmd == "set") {
      std::string name, value;
      std::cin >> name >> value;
      long v = std::strtol(value.c_str(), nullptr, 10);
      if (name == "VYD_TimeoutCount") VYD_TimeoutCount = static_cast<uint16_t>(v);
      else if (name == "VYD_ProtectionLevelProgram") VYD_ProtectionLevelProgram = static_cast<uint16_t>(v);
      else if (name == "VYD_ProtectionLevelData") VYD_ProtectionLevelData = static_cast<int32_t>(v);
      else if (name == "NELO_DABMode") NELO_DABMode = static_cast<uint16_t>(v);
      else if (name == "NELO_ExtendedLabelEncodingFlag") NELO_ExtendedLabelEncodingFlag = static_cast<int32_t>(v);
      else if (name == "VYD_ProgramECC") {
        // Takes the first three characters and fills up with '\0', so nothing of a longer old code
        // survives: F1 is written as 'F', '1', '\0'.
        for (size_t i = 0; i < 3; ++i) VYD_ProgramECC[i] = i < value.size() ? value[i] : '\0';
      }
      std::printf("ok\n");
      std::fflush(stdout);
    } else if (cmd == "quit") {
      break;
    }
  }
  return 0;
}
