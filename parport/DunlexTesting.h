#pragma once
// The test hook of libdunlex.so: puts port backends and a pacer of the test in place of
// the ppdev driver, the direct register access and the sleeping pauses, so that a test
// drives the polling thread pass by pass on a fake register set. Not used by the
// station's programs.
#include <stdint.h>

#include "parport/Dunlex.h"
#include "parport/PortAccess.h"

extern "C" {
// backend: in place of ppdev; direct: in place of the direct register access of the bank
// mode. nullptr goes back to the library's own backend or pacer; stopWaitMs 0 to the
// library's own bound of the stop handshake. The caller keeps all of them alive until it
// installs others or unloads the library. Refused (0) while a polling thread exists; 1
// when installed. The backends take effect at the next Begin that opens a port: the port
// opened already is closed.
DUNLEX_API int32_t DunlexInstallTestHooks(vyd::parport::PortBackend* backend, vyd::parport::PortBackend* direct,
                                          vyd::parport::Pacer* pacer, uint32_t stopWaitMs);
typedef int32_t (*DunlexInstallTestHooksFn)(vyd::parport::PortBackend*, vyd::parport::PortBackend*,
                                            vyd::parport::Pacer*, uint32_t);
}
