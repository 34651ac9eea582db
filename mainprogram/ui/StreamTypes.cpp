/*
 * Translates between stream kinds and STI types through switches that share no state; the two
 * translations undo each other for kinds 0 to 5, so a change to one has to be matched in the
 * other.
 */
#include "mainprogram/ui/StreamTypes.h"

namespace vyd::mainprogram {

void GetStiStreamType(int kind, uint16_t& type, uint16_t& extension) {
  // The cast wraps: -1 becomes 65535 and ends in the default case.
  switch (static_cast<uint16_t>(kind)) {
    case 0:
    case 1:
    case 2:
      type = 0;
      extension = static_cast<uint16_t>(kind);
      break;
    case 3:
      type = 3;
      extension = 0;
      break;
    case 4:
      type = 4;
      break;
    case 5:
      type = 5;
      break;
    // Nothing is written here, so the caller must have set both outputs before.
    case 7:
      break;
    default:
      type = 255;
      extension = 255;
      break;
  }
}

uint16_t GetStreamKind(uint16_t type, uint16_t extension) {
  switch (type) {
    // Extension 3, for example, has no kind here and gives 10.
    case 0: return extension <= 2 ? extension : 10;
    case 3: return extension == 0 ? 3 : 10;
    case 4: return 4;
    case 5: return 5;
    case 7: return 7;
    default: return 10;
  }
}

const char* GetStiStreamTypeName(uint16_t type) {
  switch (type) {
    case 0: return "MSC sub-channel";
    case 1:
    case 2:
    case 6: return "rfa";
    case 3: return "MSC sub-channel contribution";
    case 4: return "FIC FIG stream";
    case 5: return "FIC FIB stream";
    case 7: return "In-house data";
    default: return "???";
  }
}

}  // namespace vyd::mainprogram
