#pragma once
// The profile checks' client of the real profile database: the server Kestrin on the
// session bus (com.vandrel.Kestrin, started by the bus when it is not running), and the
// profile objects it hands out, which stay in the server's process. The bus carries the
// texts as Unicode by the Windows-1252 mapping, so what the checks see are the station's
// byte strings.
//
//   vyd::figencoding::CSppCheck check(vyd::figencoding::KestrinBusFactory());
#include <memory>

#include "figencoding/model/KestrinClient.h"
#include "platform/component/Component.h"

namespace vyd::component {
class Runtime;
}

namespace vyd::figencoding {

inline constexpr const char* kKestrinServerName = "com.vandrel.Kestrin";

// Connects to the database object. With no runtime, the process's own connection to the
// bus. REGDB_E_CLASSNOTREG, CO_E_SERVER_EXEC_FAILURE and the like (with the error info
// set) when the server is not registered, cannot be started or there is no bus.
HRESULT CreateKestrinClient(std::shared_ptr<IKestrinClient>* client, component::Runtime* runtime = nullptr,
                            const component::CreateOptions& options = {});

// CreateKestrinClient as the factory of CSppCheck.
KestrinFactory KestrinBusFactory(component::Runtime* runtime = nullptr,
                                 component::CreateOptions options = {});

}  // namespace vyd::figencoding
