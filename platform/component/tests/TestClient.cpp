// The test client: commands on standard input, one answer line each on standard output;
// events arrive as "event ..." lines in between.
//   create [NAME]    the shared object            -> ok | error XXXXXXXX text
//   advise           connect to its events         -> ok | error ...
//   set V | get      its value                     -> ok | value V
//   burst N          N Tick events                 -> ok
//   pid              its server's process          -> pid N
//   ask NAME         hands the server an object of this program, which the server
//                    asks for its name while this program waits  -> name NAME
//   release          let the shared object go      -> ok
//   counter          a per-request counter         -> ok | error ...
//   add N            add to the counter            -> total T
//   counter-pid      its server's process          -> pid N
//   release-counter  let the counter go            -> ok
//   quit
// Option --multi: the multithreaded apartment (default: single, events on the main thread).
#include <QCoreApplication>
#include <QSocketNotifier>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "common/StringUtil.h"
#include "platform/Status.h"
#include "platform/component/Component.h"
#include "platform/component/tests/ComponentTest.h"
#include "platform/component/tests/TestObjects.h"

namespace component = vyd::component;
using namespace vyd::componenttest;
using vyd::platform::FAILED;
using vyd::platform::HRESULT;

namespace {

std::mutex g_out;

void Say(const std::string& line) {
  std::lock_guard<std::mutex> g(g_out);
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

void SayError(HRESULT hr) {
  auto info = vyd::platform::GetErrorInfo();
  char code[16];
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
  Say(std::string("error ") + code + " " + (info ? info->description : std::string()));
}

struct Printer : _ITestSharedEvents {
  void ValueChanged(const std::string& PValue, uint32_t PSerial) override {
    Say("event ValueChanged " + PValue + " " + std::to_string(PSerial));
  }
  void Tick(uint32_t PIndex) override { Say("event Tick " + std::to_string(PIndex)); }
};

std::shared_ptr<ITestShared> g_shared;
std::shared_ptr<ITestCounter> g_counter;
std::string g_pending;

void Run(const std::string& line) {
  auto space = line.find(' ');
  std::string cmd = line.substr(0, space);
  std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
  HRESULT hr = vyd::platform::S_OK;
  if (cmd == "create") {
    hr = component::CreateInstance(arg.empty() ? "com.vandrel.ComponentTest" : arg, &g_shared);
    if (FAILED(hr)) return SayError(hr);
    Say("ok");
  } else if (cmd == "advise") {
    uint32_t cookie = 0;
    hr = component::Advise<_ITestSharedEvents>(g_shared, std::make_shared<Printer>(), &cookie);
    if (FAILED(hr)) return SayError(hr);
    Say("ok");
  } else if (cmd == "set") {
    if (!g_shared) return Say("error no object");
    hr = g_shared->SetValue(arg);
    if (FAILED(hr)) return SayError(hr);
    Say("ok");
  } else if (cmd == "get") {
    if (!g_shared) return Say("error no object");
    std::string v;
    hr = g_shared->GetValue(&v);
    if (FAILED(hr)) return SayError(hr);
    Say("value " + v);
  } else if (cmd == "burst") {
    if (!g_shared) return Say("error no object");
    hr = g_shared->Burst(static_cast<uint32_t>(std::strtoul(arg.c_str(), nullptr, 10)));
    if (FAILED(hr)) return SayError(hr);
    Say("ok");
  } else if (cmd == "pid") {
    if (!g_shared) return Say("error no object");
    uint32_t pid = 0;
    hr = g_shared->Pid(&pid);
    if (FAILED(hr)) return SayError(hr);
    Say("pid " + std::to_string(pid));
  } else if (cmd == "ask") {
    if (!g_shared) return Say("error no object");
    std::string name;
    hr = g_shared->AskName(std::make_shared<CTestChild>(arg), &name);
    if (FAILED(hr)) return SayError(hr);
    Say("name " + name);
  } else if (cmd == "release") {
    g_shared.reset();
    Say("ok");
  } else if (cmd == "counter") {
    component::CreateOptions options;
    options.classPath = "/PerRequest";
    hr = component::CreateInstance("com.vandrel.ComponentTest", &g_counter, options);
    if (FAILED(hr)) return SayError(hr);
    Say("ok");
  } else if (cmd == "add") {
    if (!g_counter) return Say("error no counter");
    int32_t total = 0;
    hr = g_counter->Add(std::atoi(arg.c_str()), &total);
    if (FAILED(hr)) return SayError(hr);
    Say("total " + std::to_string(total));
  } else if (cmd == "counter-pid") {
    if (!g_counter) return Say("error no counter");
    uint32_t pid = 0;
    hr = g_counter->Pid(&pid);
    if (FAILED(hr)) return SayError(hr);
    Say("pid " + std::to_string(pid));
  } else if (cmd == "release-counter") {
    g_counter.reset();
    Say("ok");
  } else if (cmd == "quit") {
    g_shared.reset();
    g_counter.reset();
    QCoreApplication::quit();
  } else {
    Say("error unknown command " + cmd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool multi = argc > 1 && std::string(argv[1]) == "--multi";
  component::SetApartment(multi ? component::Apartment::Multi : component::Apartment::Single);
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[1024];
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n <= 0) {
      input.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    g_pending.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = g_pending.find('\n')) != std::string::npos;) {
      std::string line(vyd::TrimRight(g_pending.substr(0, nl)));
      g_pending.erase(0, nl + 1);
      Run(line);
    }
  });
  int rc = app.exec();
  g_shared.reset();
  g_counter.reset();
  component::ShutdownComponents();
  return rc;
}
