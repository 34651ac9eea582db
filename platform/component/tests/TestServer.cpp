// The test server: com.vandrel.ComponentTest (or the name given) with a shared object at
// the name's last word and a per-request counter at /PerRequest.
//   component_test_server [--name N] [--idle-ms N] [--pause-ms N] [--apartment single|multi]
//                         [--fail-construct TEXT] [--never-claim] [/RegServer | /UnregServer]
// --fail-construct: making the shared object fails with -1 and TEXT.
// --never-claim: connects to the bus but never claims its name (a server that does not
// come up).
#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Log.h"
#include "platform/component/Runtime.h"
#include "platform/component/Server.h"
#include "platform/component/tests/TestObjects.h"

namespace component = vyd::component;

int main(int argc, char** argv) {
  component::ServerInfo info;
  info.busName = "com.vandrel.ComponentTest";
  info.apartment = component::Apartment::Single;
  std::string failText;
  bool failConstruct = false;
  bool neverClaim = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--name") info.busName = next();
    else if (a == "--idle-ms") info.idleDelayMs = static_cast<uint32_t>(std::strtoul(next().c_str(), nullptr, 10));
    else if (a == "--pause-ms") info.exitPauseMs = static_cast<uint32_t>(std::strtoul(next().c_str(), nullptr, 10));
    else if (a == "--apartment") info.apartment = next() == "multi" ? component::Apartment::Multi : component::Apartment::Single;
    else if (a == "--fail-construct") {
      failConstruct = true;
      failText = next();
    } else if (a == "--never-claim") neverClaim = true;
  }

  if (neverClaim) {
    QCoreApplication app(argc, argv);
    std::shared_ptr<component::Runtime> runtime;
    if (vyd::platform::FAILED(component::Runtime::Create({}, &runtime))) return 1;
    runtime->OnDisconnected([] { QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection); });
    std::fprintf(stderr, "test server on the bus without its name\n");
    app.exec();
    runtime->Shutdown();
    return 0;
  }

  info.classes.push_back({"", component::Instancing::Shared,
                          [&](std::shared_ptr<component::IUnknown>* object) -> vyd::platform::HRESULT {
                            if (failConstruct) return vyd::platform::Error(failText, -1);
                            *object = std::make_shared<vyd::componenttest::CTestShared>();
                            return vyd::platform::S_OK;
                          }});
  info.classes.push_back({"/PerRequest", component::Instancing::PerRequest,
                          [](std::shared_ptr<component::IUnknown>* object) -> vyd::platform::HRESULT {
                            *object = std::make_shared<vyd::componenttest::CTestCounter>();
                            return vyd::platform::S_OK;
                          }});
  return component::ServerMain(argc, argv, info);
}
