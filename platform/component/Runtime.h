#pragma once
// One connection of a process to the bus, with the objects it offers and the objects of
// other processes it holds. A process normally has one (Runtime::Default(), which the
// free functions of Component.h and the server use); tests may make several, each with a
// connection and a unique name of its own.
//
// Object addresses: the object of a class with one shared object lives at the class's
// path; every other object a process hands out gets a path of its own under the
// process's prefix (/Tavrin/1, /Tavrin/2, ...; /Object/1 in a process without a server).
// References travel as (bus name, path), the bus name being the owner's unique name.
//
// Locks: each (object, client) pair where the client holds a reference is one lock. It
// begins with the creation request or the call that handed the reference out, and ends
// with the client's release or when the client's bus connection goes away.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Status.h"
#include "platform/component/Component.h"
#include "platform/component/Interface.h"
#include "platform/component/Server.h"

namespace vyd::component {

class RuntimeCore;

class Runtime {
 public:
  struct Options {
    Apartment apartment = Apartment::Multi;
    // The bus address; empty: $DBUS_STARTER_ADDRESS (the bus that started this program),
    // else $DBUS_SESSION_BUS_ADDRESS.
    std::string address;
    // The path prefix of the objects this process hands out; empty: "/Object".
    std::string exportPrefix;
    // Bound of a method call to another process in ms; 0: none (a call ends when the
    // server answers or leaves the bus).
    uint32_t callTimeoutMs = 0;
  };

  // Connects to the bus. Needs a Qt application object. CO_E_SERVER_EXEC_FAILURE (with the
  // error info set) when there is no bus.
  static HRESULT Create(const Options& options, std::shared_ptr<Runtime>* runtime);
  // The process's runtime, connected on first use with the apartment of SetApartment;
  // null (and the error info set) when it cannot connect.
  static std::shared_ptr<Runtime> Default();
  // Puts a runtime in place as the process's (the server does this with its own).
  static void SetDefault(std::shared_ptr<Runtime> runtime);

  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Leaves the bus: stand-ins stop working; offered objects are released (on this thread).
  void Shutdown();

  std::string UniqueName() const;
  Apartment GetApartment() const;

  HRESULT CreateInstance(std::string_view busName, std::string_view interfaceName,
                         std::shared_ptr<IUnknown>* object, const CreateOptions& options = {});
  template <class T>
  HRESULT CreateInstance(std::string_view busName, std::shared_ptr<T>* object, const CreateOptions& options = {}) {
    if (!object) return vyd::platform::E_POINTER;
    object->reset();
    std::shared_ptr<IUnknown> unknown;
    HRESULT hr = CreateInstance(busName, InterfaceTraits<T>::Name(), &unknown, options);
    if (vyd::platform::FAILED(hr)) return hr;
    return Query<T>(unknown, object);
  }

  // ---- serving classes

  // A class with one shared object, made by the caller; a failed construction (status and
  // error info) is given to every creation request.
  HRESULT AddSharedClass(std::string_view path, std::shared_ptr<IUnknown> object, HRESULT constructed,
                         std::optional<vyd::platform::ErrorInfo> error = std::nullopt);
  HRESULT AddPerRequestClass(std::string_view path, ObjectFactory factory);
  // Claims the well-known name and starts the idle monitor; onIdle runs (on an inner
  // thread) when the server should end. E_FAIL when the name belongs to another process.
  HRESULT StartServing(std::string_view busName, uint32_t idleDelayMs, std::function<void()> onIdle);
  // Withdraws the classes and gives up the name: creation requests are refused from now on.
  void StopServing();
  // Releases the class objects and every object handed out (on the calling thread).
  void ReleaseObjects();
  // Runs when the connection to the bus is lost (on an inner thread).
  void OnDisconnected(std::function<void()> handler);

  // ---- servers coming and going
  // Runs started (where the events run) each time a process takes the well-known name,
  // such as a server started again by activation after its predecessor ended. The watch
  // lasts as long as the returned token.
  std::shared_ptr<void> WatchServerStarts(std::string_view busName, std::function<void()> started);
  // Runs ended (where the events run) each time the well-known name loses its owner: its
  // server has ended or given the name up, and stand-ins of its objects are dead.
  std::shared_ptr<void> WatchServerEnds(std::string_view busName, std::function<void()> ended);

  // ---- for tests and diagnostics
  size_t LockCount() const;
  // Waits until the count of client locks on this process's objects is count.
  bool WaitForLockCount(size_t count, uint32_t timeoutMs) const;
  size_t ExportCount() const;
  size_t RemoteCount() const;

  const std::shared_ptr<RuntimeCore>& Core() const { return core_; }

 private:
  explicit Runtime(std::shared_ptr<RuntimeCore> core) : core_(std::move(core)) {}
  std::shared_ptr<RuntimeCore> core_;
};

}  // namespace vyd::component
