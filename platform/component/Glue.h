#pragma once
// What the code generated from an interface XML file builds on: the description of an
// interface (its adaptor side, which carries calls into an object, and its proxy side,
// the stand-in), the conversion of values to and from D-Bus arguments, and the incoming
// and outgoing calls and signals. Only generated code and the runtime include this.
//
// Wire form: a method's in arguments in their declared order; its reply holds the status
// (i) followed by its out arguments. A failure status comes back as the D-Bus error
// "com.vandrel.Error.Status_XXXXXXXX" (the status in hexadecimal) whose arguments are the
// error text, the error source and whether the server had set error info. Texts are the
// station's byte strings, carried as Unicode (Windows-1252 mapping), up to a NUL.
// Interface references are (so): the owner's unique bus name and the object path;
// ("", "/") is no object. A struct of an interface file travels as a D-Bus structure of
// its fields in their declared order; a fixed-size array field as an array of exactly its
// size. A variant array travels as the array it holds: a list as "ai", a two-dimensional
// array as "a(i...i)" with one "i" per column; an empty variant as an array of no
// elements, which arrives as an empty array of the declared form.
#include <QDBusArgument>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Status.h"
#include "platform/component/Interface.h"
#include "platform/component/VariantArray.h"

namespace vyd::component {
class RuntimeCore;
}

namespace vyd::component::detail {

using vyd::platform::HRESULT;

class RemoteObject;
class IncomingCall;

// ---- interface descriptions

class InterfaceDescriptor {
 public:
  virtual ~InterfaceDescriptor() = default;
  // The D-Bus interface name.
  virtual const char* Name() const = 0;
  // The interface's introspection element (<interface ...>...</interface>).
  virtual const char* Introspection() const = 0;
  virtual bool IsEvents() const = 0;
  // Whether the object implements the interface (for events: its connection point).
  virtual bool Supports(IUnknown* object) const = 0;
  // Methods: carries the call into the object.
  virtual void Dispatch(IUnknown* object, IncomingCall& call) const;
  // Events: connects a sink to the object that sends its events as signals from path;
  // the returned handle disconnects it again when destroyed.
  virtual std::shared_ptr<void> AttachEmitter(IUnknown* object, std::weak_ptr<RuntimeCore> core,
                                              const QString& path) const;
  // The stand-in of the interface for a remote object.
  virtual std::shared_ptr<IUnknown> CreateProxy(const std::shared_ptr<RemoteObject>& remote) const = 0;
};

// Descriptors are registered once per program, by the generated code.
void RegisterInterface(const InterfaceDescriptor* descriptor);
const InterfaceDescriptor* FindInterface(std::string_view name);
std::vector<const InterfaceDescriptor*> RegisteredInterfaces();

// ---- values

QString ToWire(std::string_view text);
std::string FromWire(const QString& text);

void Put(QList<QVariant>& a, bool v);
void Put(QList<QVariant>& a, uint8_t v);
void Put(QList<QVariant>& a, int16_t v);
void Put(QList<QVariant>& a, uint16_t v);
void Put(QList<QVariant>& a, int32_t v);
void Put(QList<QVariant>& a, uint32_t v);
void Put(QList<QVariant>& a, int64_t v);
void Put(QList<QVariant>& a, uint64_t v);
void Put(QList<QVariant>& a, double v);
void Put(QList<QVariant>& a, const std::string& v);
void Put(QList<QVariant>& a, const std::vector<uint8_t>& v);
void Put(QList<QVariant>& a, const std::vector<std::string>& v);
void Put(QList<QVariant>& a, const std::vector<bool>& v);
void Put(QList<QVariant>& a, const std::vector<int16_t>& v);
void Put(QList<QVariant>& a, const std::vector<uint16_t>& v);
void Put(QList<QVariant>& a, const std::vector<int32_t>& v);
void Put(QList<QVariant>& a, const std::vector<uint32_t>& v);
void Put(QList<QVariant>& a, const std::vector<int64_t>& v);
void Put(QList<QVariant>& a, const std::vector<uint64_t>& v);
void Put(QList<QVariant>& a, const std::vector<double>& v);

bool Get(const QVariant& v, bool* out);
bool Get(const QVariant& v, uint8_t* out);
bool Get(const QVariant& v, int16_t* out);
bool Get(const QVariant& v, uint16_t* out);
bool Get(const QVariant& v, int32_t* out);
bool Get(const QVariant& v, uint32_t* out);
bool Get(const QVariant& v, int64_t* out);
bool Get(const QVariant& v, uint64_t* out);
bool Get(const QVariant& v, double* out);
bool Get(const QVariant& v, std::string* out);
bool Get(const QVariant& v, std::vector<uint8_t>* out);
bool Get(const QVariant& v, std::vector<std::string>* out);
bool Get(const QVariant& v, std::vector<bool>* out);
bool Get(const QVariant& v, std::vector<int16_t>* out);
bool Get(const QVariant& v, std::vector<uint16_t>* out);
bool Get(const QVariant& v, std::vector<int32_t>* out);
bool Get(const QVariant& v, std::vector<uint32_t>* out);
bool Get(const QVariant& v, std::vector<int64_t>* out);
bool Get(const QVariant& v, std::vector<uint64_t>* out);
bool Get(const QVariant& v, std::vector<double>* out);

// A struct as one argument: the generated code writes its fields into a QDBusArgument
// and reads them back from one (below).
void Put(QList<QVariant>& a, const QDBusArgument& v);
bool Get(const QVariant& v, QDBusArgument* out);

// ---- variant arrays

// columns 0: the argument is declared "ai" (a list); else "a(i...i)", rows of that many
// columns (at most kMaxVariantColumns).
inline constexpr size_t kMaxVariantColumns = 8;
struct VariantWire {
  const VariantArray* value;
  size_t columns;
};
struct VariantSlot {
  VariantArray* out;
  size_t columns;
};
// Whether the value can travel as the declared form: empty, or an array of that form
// whose data fits in a D-Bus array (64 MiB).
bool VariantFits(const VariantArray& v, size_t columns);
// What a caller gets for a value that cannot travel: E_INVALIDARG and the error text.
HRESULT VariantRefused(const char* interfaceName, const char* member, const char* argument, size_t columns);
// The text of a server fault for an out value that cannot travel.
std::string VariantUnfit(const char* argument, size_t columns);
void Put(QList<QVariant>& a, const VariantWire& v);
bool Get(const QVariant& v, VariantSlot* slot);
template <class Call>
bool GetVariant(Call& call, int index, size_t columns, VariantArray* out) {
  VariantSlot slot{out, columns};
  return call.Get(index, &slot);
}

// ---- the fields of structs

// The generated code checks a struct's signature before it reads its fields, so the
// reads below meet the types they expect. A fixed-size array reads exactly n elements:
// false for an array of another length, and nothing is written beyond n.
void Write(QDBusArgument& a, bool v);
void Write(QDBusArgument& a, uint8_t v);
void Write(QDBusArgument& a, int16_t v);
void Write(QDBusArgument& a, uint16_t v);
void Write(QDBusArgument& a, int32_t v);
void Write(QDBusArgument& a, uint32_t v);
void Write(QDBusArgument& a, int64_t v);
void Write(QDBusArgument& a, uint64_t v);
void Write(QDBusArgument& a, double v);
void Write(QDBusArgument& a, const std::string& v);
void Write(QDBusArgument& a, const std::vector<uint8_t>& v);
void Write(QDBusArgument& a, const std::vector<std::string>& v);
void Write(QDBusArgument& a, const std::vector<bool>& v);
void Write(QDBusArgument& a, const std::vector<int16_t>& v);
void Write(QDBusArgument& a, const std::vector<uint16_t>& v);
void Write(QDBusArgument& a, const std::vector<int32_t>& v);
void Write(QDBusArgument& a, const std::vector<uint32_t>& v);
void Write(QDBusArgument& a, const std::vector<int64_t>& v);
void Write(QDBusArgument& a, const std::vector<uint64_t>& v);
void Write(QDBusArgument& a, const std::vector<double>& v);

bool Read(const QDBusArgument& a, bool* out);
bool Read(const QDBusArgument& a, uint8_t* out);
bool Read(const QDBusArgument& a, int16_t* out);
bool Read(const QDBusArgument& a, uint16_t* out);
bool Read(const QDBusArgument& a, int32_t* out);
bool Read(const QDBusArgument& a, uint32_t* out);
bool Read(const QDBusArgument& a, int64_t* out);
bool Read(const QDBusArgument& a, uint64_t* out);
bool Read(const QDBusArgument& a, double* out);
bool Read(const QDBusArgument& a, std::string* out);
bool Read(const QDBusArgument& a, std::vector<uint8_t>* out);
bool Read(const QDBusArgument& a, std::vector<std::string>* out);
bool Read(const QDBusArgument& a, std::vector<bool>* out);
bool Read(const QDBusArgument& a, std::vector<int16_t>* out);
bool Read(const QDBusArgument& a, std::vector<uint16_t>* out);
bool Read(const QDBusArgument& a, std::vector<int32_t>* out);
bool Read(const QDBusArgument& a, std::vector<uint32_t>* out);
bool Read(const QDBusArgument& a, std::vector<int64_t>* out);
bool Read(const QDBusArgument& a, std::vector<uint64_t>* out);
bool Read(const QDBusArgument& a, std::vector<double>* out);

void WriteArray(QDBusArgument& a, const bool* v, size_t n);
void WriteArray(QDBusArgument& a, const uint8_t* v, size_t n);
void WriteArray(QDBusArgument& a, const int16_t* v, size_t n);
void WriteArray(QDBusArgument& a, const uint16_t* v, size_t n);
void WriteArray(QDBusArgument& a, const int32_t* v, size_t n);
void WriteArray(QDBusArgument& a, const uint32_t* v, size_t n);
void WriteArray(QDBusArgument& a, const int64_t* v, size_t n);
void WriteArray(QDBusArgument& a, const uint64_t* v, size_t n);
void WriteArray(QDBusArgument& a, const double* v, size_t n);

bool ReadArray(const QDBusArgument& a, bool* v, size_t n);
bool ReadArray(const QDBusArgument& a, uint8_t* v, size_t n);
bool ReadArray(const QDBusArgument& a, int16_t* v, size_t n);
bool ReadArray(const QDBusArgument& a, uint16_t* v, size_t n);
bool ReadArray(const QDBusArgument& a, int32_t* v, size_t n);
bool ReadArray(const QDBusArgument& a, uint32_t* v, size_t n);
bool ReadArray(const QDBusArgument& a, int64_t* v, size_t n);
bool ReadArray(const QDBusArgument& a, uint64_t* v, size_t n);
bool ReadArray(const QDBusArgument& a, double* v, size_t n);

// A fixed-size array field: a C array or a std::array.
template <class A>
void WriteFixed(QDBusArgument& a, const A& v) {
  WriteArray(a, std::data(v), std::size(v));
}
template <class A>
bool ReadFixed(const QDBusArgument& a, A* v) {
  return ReadArray(a, std::data(*v), std::size(*v));
}

// Whether the member type A of a struct defined in another header is the array of N
// elements T that the interface file declares (checked when the glue is compiled).
template <class A, class T, size_t N>
inline constexpr bool IsFixedArray = false;
template <class T, size_t N>
inline constexpr bool IsFixedArray<T[N], T, N> = true;
template <class T, size_t N>
inline constexpr bool IsFixedArray<std::array<T, N>, T, N> = true;

// An object reference as it travels: the owner's bus name and the path.
struct ObjectAddress {
  QString bus;
  QString path;
};
void PutAddress(QList<QVariant>& a, const ObjectAddress& address);
bool GetAddress(const QVariant& v, ObjectAddress* out);

// The remote object behind a stand-in (or behind a bare remote reference); null for an
// object of this process.
std::shared_ptr<RemoteObject> RemoteOf(const std::shared_ptr<IUnknown>& object);

// An object reference as the interface T: for an object of this process a cast, for a
// remote object the stand-in of T (trusting the sender that the object has it).
HRESULT ProxyFor(const std::shared_ptr<RemoteObject>& remote, std::string_view interfaceName,
                 std::shared_ptr<IUnknown>* result);
template <class T>
bool AsInterface(const std::shared_ptr<IUnknown>& object, std::shared_ptr<T>* out) {
  out->reset();
  if (!object) return true;
  if constexpr (std::is_same_v<T, IUnknown>) {
    *out = object;
    return true;
  } else {
    if (auto direct = std::dynamic_pointer_cast<T>(object)) {
      *out = std::move(direct);
      return true;
    }
    if (auto remote = RemoteOf(object)) {
      std::shared_ptr<IUnknown> proxy;
      if (vyd::platform::FAILED(ProxyFor(remote, InterfaceTraits<T>::Name(), &proxy))) return false;
      *out = std::dynamic_pointer_cast<T>(proxy);
      return static_cast<bool>(*out);
    }
    return false;
  }
}

// ---- an object of another process

class RemoteObject final : public IUnknown, public IRemote, public std::enable_shared_from_this<RemoteObject> {
 public:
  RemoteObject(std::shared_ptr<RuntimeCore> core, QString bus, QString path);
  ~RemoteObject() override;

  const QString& Bus() const { return bus_; }
  const QString& Path() const { return path_; }
  const std::shared_ptr<RuntimeCore>& Core() const { return core_; }
  // The owner counted one more reference for this process.
  void AddServerReference() { ++serverRefs_; }

  const void* Identity() const override { return this; }
  HRESULT QueryRemote(std::string_view interfaceName, std::shared_ptr<IUnknown>* result) override;
  // The stand-in for an interface; ask: confirm with the server first.
  HRESULT Proxy(std::string_view interfaceName, bool ask, std::shared_ptr<IUnknown>* result);
  // The state kept for one interface as long as this object (made on first use).
  std::shared_ptr<void> Channel(const std::string& interfaceName, const std::function<std::shared_ptr<void>()>& make);

 private:
  std::shared_ptr<RuntimeCore> core_;
  QString bus_;
  QString path_;
  std::atomic<uint32_t> serverRefs_{1};
  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<IUnknown>, std::less<>> proxies_;
  std::map<std::string, std::shared_ptr<void>> channels_;
};

// The base of every generated stand-in.
class Proxy : public IRemote {
 public:
  explicit Proxy(std::shared_ptr<RemoteObject> remote) : remote_(std::move(remote)) {}
  const void* Identity() const override { return remote_.get(); }
  HRESULT QueryRemote(std::string_view interfaceName, std::shared_ptr<IUnknown>* result) override {
    return remote_->QueryRemote(interfaceName, result);
  }
  const std::shared_ptr<RemoteObject>& Remote() const { return remote_; }

 private:
  std::shared_ptr<RemoteObject> remote_;
};

// ---- calls

// A method call that arrived for one of this process's objects.
class IncomingCall {
 public:
  IncomingCall(std::shared_ptr<RuntimeCore> core, const QDBusMessage& message);

  const QString& Member() const { return member_; }
  // False (and the call answered with an argument error) when the arguments differ.
  bool Expect(const char* signature);
  template <class T>
  bool Get(int index, T* out) {
    return index >= 0 && index < args_.size() && detail::Get(args_[index], out);
  }
  bool GetRef(int index, std::shared_ptr<IUnknown>* out);
  template <class T>
  bool GetRefAs(int index, std::shared_ptr<T>* out) {
    std::shared_ptr<IUnknown> object;
    return GetRef(index, &object) && AsInterface<T>(object, out);
  }
  void BadArguments();
  void UnknownMethod();

  // The method's status; out arguments follow with Put only after a success.
  void Result(HRESULT hr) { hr_ = hr; }
  template <class T>
  void Put(const T& v) {
    detail::Put(outs_, v);
  }
  void PutRef(const std::shared_ptr<IUnknown>& object);
  // The server failed while carrying out the call.
  void Fault(const std::string& what);

  // The answer (read after the method ran, on its thread: takes the error info).
  QDBusMessage Reply();

 private:
  std::shared_ptr<RuntimeCore> core_;
  QDBusMessage message_;
  QString member_;
  QList<QVariant> args_;
  QList<QVariant> outs_;
  HRESULT hr_ = vyd::platform::E_UNEXPECTED;
  QString errorName_;
  QString errorText_;
};

// A method call to a remote object.
class OutgoingCall {
 public:
  OutgoingCall(const RemoteObject& target, const char* interfaceName, const char* member);

  template <class T>
  void Put(const T& v) {
    detail::Put(args_, v);
  }
  void PutRef(const std::shared_ptr<IUnknown>& object);
  // Sends the call and waits for the answer; replySignature is that of the out
  // arguments. Failures set the error info (the server's, or what went wrong on the way).
  HRESULT Invoke(const char* replySignature);
  template <class T>
  bool Get(int index, T* out) {
    return index >= 0 && index < outs_.size() && detail::Get(outs_[index], out);
  }
  bool GetRef(int index, std::shared_ptr<IUnknown>* out);
  template <class T>
  bool GetRefAs(int index, std::shared_ptr<T>* out) {
    std::shared_ptr<IUnknown> object;
    return GetRef(index, &object) && AsInterface<T>(object, out);
  }
  // The reply did not hold what the interface says.
  HRESULT BadReply();

 private:
  const RemoteObject& target_;
  QString interface_;
  QString member_;
  QList<QVariant> args_;
  QList<QVariant> outs_;
};

// ---- events

// The signals of one event interface of one object, sent by its emitter.
struct SignalTarget {
  std::weak_ptr<RuntimeCore> core;
  QString path;
  QString interfaceName;
};

class SignalOut {
 public:
  SignalOut(const SignalTarget& target, const char* member);
  template <class T>
  void Put(const T& v) {
    detail::Put(args_, v);
  }
  // An object reference: each client that holds the emitting object gets its own.
  void PutRef(const std::shared_ptr<IUnknown>& object);
  void Send();

 private:
  const SignalTarget& target_;
  QString member_;
  QList<QVariant> args_;
};

class IncomingSignal {
 public:
  explicit IncomingSignal(const QDBusMessage& message, std::shared_ptr<RuntimeCore> core = nullptr);
  const QString& Member() const { return member_; }
  // False (and a log line) when the arguments differ from the interface.
  bool Expect(const char* signature) const;
  template <class T>
  bool Get(int index, T* out) const {
    return index >= 0 && index < args_.size() && detail::Get(args_[index], out);
  }
  // An object reference (a stand-in that holds the reference the emitter gave this
  // process); false when the signal holds none there.
  bool GetRef(int index, std::shared_ptr<IUnknown>* out) const;
  template <class T>
  bool GetRefAs(int index, std::shared_ptr<T>* out) const {
    std::shared_ptr<IUnknown> object;
    return GetRef(index, &object) && AsInterface<T>(object, out);
  }

 private:
  std::shared_ptr<RuntimeCore> core_;
  QDBusMessage message_;
  QString member_;
  QList<QVariant> args_;
};

// A subscription to the signals of one interface of a remote object; each arrives, in
// order, on the event thread of the apartment. Ends when destroyed.
class Subscription {
 public:
  using Handler = std::function<void(const IncomingSignal&)>;
  static std::unique_ptr<Subscription> Make(const RemoteObject& remote, const char* interfaceName, Handler handler);
  virtual ~Subscription() = default;
};

// The events of one interface of a remote object, as this process receives them: the
// subscription and the sinks connected here. It lives as long as the remote object's
// stand-ins (so a sink stays connected after the connection point stand-in is dropped).
template <class Sink>
struct EventChannel {
  vyd::platform::EventSource<Sink> sinks;
  std::unique_ptr<Subscription> subscription;
};

// The connection point stand-in of an event interface of a remote object; deliver turns
// one signal into calls of the connected sinks.
template <class Sink>
class EventProxy : public IConnectionPoint<Sink>, public Proxy {
 public:
  using Deliver = void (*)(vyd::platform::EventSource<Sink>& sinks, const IncomingSignal& signal);

  EventProxy(std::shared_ptr<RemoteObject> remote, Deliver deliver) : Proxy(std::move(remote)) {
    const char* name = InterfaceTraits<Sink>::Name();
    const RemoteObject& target = *Remote();
    channel_ = std::static_pointer_cast<EventChannel<Sink>>(Remote()->Channel(name, [&] {
      auto channel = std::make_shared<EventChannel<Sink>>();
      std::weak_ptr<EventChannel<Sink>> weak = channel;
      channel->subscription = Subscription::Make(target, name, [weak, deliver](const IncomingSignal& s) {
        if (auto c = weak.lock()) deliver(c->sinks, s);
      });
      return std::static_pointer_cast<void>(channel);
    }));
  }

  vyd::platform::EventSource<Sink>& Sinks() override { return channel_->sinks; }

 private:
  std::shared_ptr<EventChannel<Sink>> channel_;
};

// Connects an emitter sink to an object's connection point for Sink.
template <class Sink>
std::shared_ptr<void> AttachSink(IUnknown* object, std::shared_ptr<Sink> emitter) {
  auto* point = dynamic_cast<IConnectionPoint<Sink>*>(object);
  if (!point) return {};
  struct Connection {
    Connection(IConnectionPoint<Sink>* p, std::shared_ptr<Sink> sink) : point(p), cookie(p->Sinks().Advise(std::move(sink))) {}
    ~Connection() { point->Sinks().Unadvise(cookie); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    IConnectionPoint<Sink>* point;
    uint32_t cookie;
  };
  return std::make_shared<Connection>(point, std::move(emitter));
}

}  // namespace vyd::component::detail
