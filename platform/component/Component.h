#pragma once
// Creating objects of the local servers on the session bus, in the manner of
// CoCreateInstance: the class is named by its server's well-known bus name (and the
// path of its class object, by default the name's last word: com.vandrel.Tavrin ->
// /Tavrin). When the server is not running, the bus starts it from its activation file.
//
//   std::shared_ptr<ITavrin> tavrin;
//   HRESULT hr = vyd::component::CreateInstance("com.vandrel.Tavrin", &tavrin);
//   if (FAILED(hr)) { auto info = vyd::platform::GetErrorInfo(); ... }
//
// The reference counts as a lock of the server until the last reference to it (and to
// every interface queried from it) is released, or this process leaves the bus.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/component/Interface.h"

namespace vyd::component {

// Where the calls to a process's objects and the events of the objects it uses run.
//   Single: on the thread of the Qt application, one at a time; a call that this thread
//           makes to another process keeps serving them while it waits (so two processes
//           that call each other do not deadlock).
//   Multi:  calls on worker threads, in parallel; events on one event thread, in order.
enum class Apartment { Single, Multi };

// The apartment of the process's connection, before its first use (default Single).
void SetApartment(Apartment apartment);

inline constexpr uint32_t kDefaultStartBoundMs = 30000;

struct CreateOptions {
  // The path of the class object; empty: "/" and the last word of the bus name.
  std::string classPath;
  // How long the server may take to come up and answer.
  uint32_t boundMs = kDefaultStartBoundMs;
};

// Creates (or, for a class with one shared object, obtains) an object and asks it for the
// interface named interfaceName (empty: no particular interface). Errors:
// REGDB_E_CLASSNOTREG when no server is registered under the name, CO_E_SERVER_EXEC_FAILURE
// when it cannot be started, does not come up within the bound or there is no bus, the
// status of the server's failed construction, E_NOINTERFACE. Each sets the error info.
HRESULT CreateInstance(std::string_view busName, std::string_view interfaceName,
                       std::shared_ptr<IUnknown>* object, const CreateOptions& options = {});

template <class T>
HRESULT CreateInstance(std::string_view busName, std::shared_ptr<T>* object, const CreateOptions& options = {}) {
  if (!object) return vyd::platform::E_POINTER;
  object->reset();
  std::shared_ptr<IUnknown> unknown;
  HRESULT hr;
  if constexpr (HasInterfaceTraits<T>::value)
    hr = CreateInstance(busName, InterfaceTraits<T>::Name(), &unknown, options);
  else
    hr = CreateInstance(busName, std::string_view{}, &unknown, options);
  if (vyd::platform::FAILED(hr)) return hr;
  return Query<T>(unknown, object);
}

// Another interface of an object, named by its D-Bus name (an interface identifier that
// arrives as data): for an object of this process, whether it implements the interface;
// for a remote object, the stand-in after the server has confirmed it. E_NOINTERFACE
// with the error info set when it has none.
HRESULT QueryInterfaceByName(const std::shared_ptr<IUnknown>& object, std::string_view interfaceName,
                             std::shared_ptr<IUnknown>* result);

// Runs started (with the events of the process's objects) each time a process takes the
// well-known name, for as long as the returned token lives; null without a bus. A holder
// of a shared object learns so that its server was started anew and its stand-in is dead.
std::shared_ptr<void> WatchServerStarts(std::string_view busName, std::function<void()> started);
// Runs ended (with the events of the process's objects) each time the well-known name loses
// its owner, for as long as the returned token lives; null without a bus. A holder of a
// shared object learns so at once that its server has gone, before its next call fails.
std::shared_ptr<void> WatchServerEnds(std::string_view busName, std::function<void()> ended);

// Ends the process's bus connection: stand-ins stop working, the objects it offered to
// others are released. Runs by itself when the Qt application is destroyed.
void ShutdownComponents();

}  // namespace vyd::component
