/*
 * Passes the settings through the archive in one fixed order; reordering them breaks stored
 * records.
 */
#include "download/V24Parameter.h"

namespace vyd::download {

IMPLEMENT_RUNTIME_CLASS(CV24Parameter, 1)

void CV24Parameter::Serialize(CArchive& ar) {
  ar.String(port);
  ar.UInt(baudRate);
  ar.Byte(dataBits);
  ar.Byte(parity);
  ar.Byte(stopBits);
}

}  // namespace vyd::download
