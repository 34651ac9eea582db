#pragma once
// The object model that components share in process and across processes.
//
// Every interface that an object can hand to another process derives (virtually) from
// IUnknown. An interface's D-Bus form is declared once in an interface XML file; the
// generated header declares the C++ interface and its InterfaceTraits, the generated
// glue carries calls and events over the bus. Callers see one C++ interface either way:
// an object of their own process is called directly, an object of another process
// through its stand-in, which implements the same interface.
//
// Events: an object that raises the events of a sink interface implements
// IConnectionPoint<Sink> (most simply by deriving from ConnectionPoint<Sink>) and fires
// them through its EventSource. A client connects with Advise<Sink>(object, sink).
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/EventSource.h"
#include "platform/Status.h"

namespace vyd::component {

using vyd::platform::HRESULT;

// Status codes of calls that cross processes.
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
// The object's server has ended or the object no longer exists.
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
// The server failed while it carried out the call (an exception, a malformed reply).
inline constexpr HRESULT RPC_E_SERVERFAULT = static_cast<HRESULT>(0x80010105u);
// The call did not get an answer within its bound.
inline constexpr HRESULT RPC_E_TIMEOUT = static_cast<HRESULT>(0x8001011Fu);

class IUnknown {
 public:
  virtual ~IUnknown() = default;
};

// The D-Bus name of an interface (a generated header specialises it).
template <class T>
struct InterfaceTraits {};

template <class T, class = void>
struct HasInterfaceTraits : std::false_type {};
template <class T>
struct HasInterfaceTraits<T, std::void_t<decltype(InterfaceTraits<T>::Name())>> : std::true_type {};

// The connection point of one event interface.
template <class Sink>
class IConnectionPoint : public virtual IUnknown {
 public:
  virtual vyd::platform::EventSource<Sink>& Sinks() = 0;
};
template <class Sink>
struct InterfaceTraits<IConnectionPoint<Sink>> : InterfaceTraits<Sink> {};

// A connection point for an object to derive from, one per event interface it raises.
template <class Sink>
class ConnectionPoint : public IConnectionPoint<Sink> {
 public:
  vyd::platform::EventSource<Sink>& Sinks() override { return sinks_; }

 private:
  vyd::platform::EventSource<Sink> sinks_;
};

// Implemented by the stand-in of an object that lives in another process.
class IRemote {
 public:
  virtual ~IRemote() = default;
  // The same for every stand-in of one object.
  virtual const void* Identity() const = 0;
  // Asks the object's server for another interface of the object (by its D-Bus name).
  virtual HRESULT QueryRemote(std::string_view interfaceName, std::shared_ptr<IUnknown>* result) = 0;
};

// What identifies an object, across its interfaces and stand-ins: two references are the
// same object when their identities are equal.
inline const void* Identity(const IUnknown* object) {
  if (!object) return nullptr;
  if (auto* r = dynamic_cast<const IRemote*>(object)) return r->Identity();
  return dynamic_cast<const void*>(object);
}
inline bool SameObject(const std::shared_ptr<IUnknown>& a, const std::shared_ptr<IUnknown>& b) {
  return Identity(a.get()) == Identity(b.get());
}

// Another interface of an object: E_NOINTERFACE when the object has none, E_POINTER for
// no object, or the failure of the call to a remote object's server.
template <class T>
HRESULT Query(const std::shared_ptr<IUnknown>& object, std::shared_ptr<T>* result) {
  if (!result) return vyd::platform::E_POINTER;
  result->reset();
  if (!object) return vyd::platform::E_POINTER;
  if (auto direct = std::dynamic_pointer_cast<T>(object)) {
    *result = std::move(direct);
    return vyd::platform::S_OK;
  }
  if constexpr (HasInterfaceTraits<T>::value) {
    if (auto* remote = dynamic_cast<IRemote*>(object.get())) {
      std::shared_ptr<IUnknown> other;
      HRESULT hr = remote->QueryRemote(InterfaceTraits<T>::Name(), &other);
      if (vyd::platform::FAILED(hr)) return hr;
      *result = std::dynamic_pointer_cast<T>(other);
      return *result ? vyd::platform::S_OK : vyd::platform::E_NOINTERFACE;
    }
  }
  return vyd::platform::E_NOINTERFACE;
}
template <class T, class U>
HRESULT Query(const std::shared_ptr<U>& object, std::shared_ptr<T>* result) {
  return Query<T>(std::static_pointer_cast<IUnknown>(object), result);
}

// Connects a sink to the object's connection point for Sink.
template <class Sink, class U>
HRESULT Advise(const std::shared_ptr<U>& object, std::shared_ptr<Sink> sink, uint32_t* cookie) {
  if (cookie) *cookie = 0;
  if (!sink || !cookie) return vyd::platform::E_POINTER;
  std::shared_ptr<IConnectionPoint<Sink>> point;
  HRESULT hr = Query<IConnectionPoint<Sink>>(object, &point);
  if (vyd::platform::FAILED(hr)) return hr;
  *cookie = point->Sinks().Advise(std::move(sink));
  return vyd::platform::S_OK;
}
// CONNECT_E_NOCONNECTION when no sink has that cookie.
template <class Sink, class U>
HRESULT Unadvise(const std::shared_ptr<U>& object, uint32_t cookie) {
  std::shared_ptr<IConnectionPoint<Sink>> point;
  HRESULT hr = Query<IConnectionPoint<Sink>>(object, &point);
  if (vyd::platform::FAILED(hr)) return hr;
  return point->Sinks().Unadvise(cookie) ? vyd::platform::S_OK : vyd::platform::CONNECT_E_NOCONNECTION;
}

// Raises an event of an object's own connection point for Sink:
//   Fire<_IFooEvents>(*this, [&](_IFooEvents& s) { s.Changed(name); });
template <class Sink, class Object, class F>
void Fire(Object& object, F&& f) {
  static_cast<IConnectionPoint<Sink>&>(object).Sinks().Fire(std::forward<F>(f));
}

}  // namespace vyd::component
