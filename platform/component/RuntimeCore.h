#pragma once
// Inside the runtime (not for users): the state of one bus connection and the Qt objects
// on its inner threads.
//
// Threads: the io thread receives every call to this process's objects and every signal
// it subscribed to, and never runs user code. Calls run in the apartment (the Qt
// application's thread for Single, a thread pool for Multi); events are delivered, in
// order, on the application's thread (Single) or on an event thread (Multi).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Status.h"
#include "platform/component/Glue.h"
#include "platform/component/IdleMonitor.h"
#include "platform/component/Runtime.h"

namespace vyd::component {

inline constexpr const char* kComponentInterface = "com.vandrel.Component";
inline constexpr const char* kFactoryInterface = "com.vandrel.ClassFactory";
inline constexpr const char* kStatusErrorPrefix = "com.vandrel.Error.Status_";
// A creation request that reached a server while it was ending; the client tries again.
inline constexpr HRESULT CO_E_SERVER_STOPPING = static_cast<HRESULT>(0x80080008u);

namespace detail {

class IoObject : public QDBusVirtualObject {
  Q_OBJECT
 public:
  explicit IoObject(std::weak_ptr<RuntimeCore> core) : core_(std::move(core)) {}
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString& path) const override;

  QTimer* idleTimer = nullptr;

 public slots:
  void NameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
  void Disconnected();
  void IdleTimeout();

 private:
  std::weak_ptr<RuntimeCore> core_;
};

class SignalRelay : public QObject {
  Q_OBJECT
 public:
  // Made on the subscriber's thread, which hands it to the bus's thread (HandedOver) before
  // it connects it; it runs and ends there, or on the subscriber's thread once the bus's
  // thread has ended.
  SignalRelay(std::weak_ptr<RuntimeCore> core, Subscription::Handler handler)
      : core_(std::move(core)), handler_(std::move(handler)) {}
  ~SignalRelay() override;
  void Stop() { active_ = false; }
  // The subscriber is done with the relay for now: what it wrote is the bus thread's to see.
  void HandedOver();

 public slots:
  void OnSignal(const QDBusMessage& message);

 private:
  std::weak_ptr<RuntimeCore> core_;
  Subscription::Handler handler_;
  std::atomic<bool> active_{true};
};

// The answer to a call that failed with hr.
QDBusMessage StatusErrorReply(const QDBusMessage& call, HRESULT hr, const std::optional<vyd::platform::ErrorInfo>& info);

// What a call was, for turning its D-Bus error into a status and an error text.
struct ErrorContext {
  QString destination;
  QString path;
  QString interfaceName;
  QString member;
  bool creation = false;
  uint32_t boundMs = 0;
  uint32_t elapsedMs = 0;
};
// Sets the error info and returns the status of an error reply.
HRESULT StatusFromError(const QDBusMessage& error, const ErrorContext& context);

}  // namespace detail

class RuntimeCore : public std::enable_shared_from_this<RuntimeCore> {
 public:
  struct Export {
    std::shared_ptr<IUnknown> object;
    std::vector<const detail::InterfaceDescriptor*> interfaces;
    std::vector<std::shared_ptr<void>> emitters;
    std::map<QString, uint32_t> holders;  // client unique name -> references
    bool pinned = false;                  // the shared object of a class: never released
  };
  struct ClassEntry {
    Instancing instancing = Instancing::Shared;
    ObjectFactory factory;
    std::shared_ptr<IUnknown> shared;
    HRESULT constructed = vyd::platform::S_OK;
    std::optional<vyd::platform::ErrorInfo> error;
  };
  struct Client {
    int inFlight = 0;    // calls of this client being carried out
    size_t holds = 0;    // objects it holds
    bool gone = false;   // its connection has left the bus
  };
  // Objects (and their emitters) to release outside the lock, in the apartment.
  struct Drops {
    std::vector<std::shared_ptr<void>> emitters;
    std::vector<std::shared_ptr<IUnknown>> objects;
    bool Empty() const { return emitters.empty() && objects.empty(); }
  };

  explicit RuntimeCore(const Runtime::Options& options) : options(options) {}
  ~RuntimeCore();

  HRESULT Start();
  void Stop();

  // io thread
  void HandleCall(const QDBusMessage& message);
  QString Introspect(const QString& path);
  QString IntrospectDocument(const QString& path);
  void ClientGone(const QString& name);
  // A well-known name was taken (ended false) or lost its owner (ended true).
  void NameOwnerMoved(const QString& name, bool ended);
  void IdleTimeout();
  void BusDisconnected();

  // any thread
  void RunInApartment(std::function<void()> job);
  void DeliverEvent(std::function<void()> job);
  void RunInIo(std::function<void()> job, bool wait);
  QDBusMessage CallAndWait(const QDBusMessage& message, uint32_t timeoutMs);
  bool Send(const QDBusMessage& message);
  detail::ObjectAddress MarshalRef(const std::shared_ptr<IUnknown>& object, const QString& recipient);
  // A reference in an event of the object at path: every client that holds that object
  // gets a reference of its own (an event reaches only clients that hold the object).
  detail::ObjectAddress MarshalRefForHolders(const std::shared_ptr<IUnknown>& object, const QString& path);
  std::shared_ptr<IUnknown> Resolve(const detail::ObjectAddress& address, bool* valid);
  void RemoteReleased(const QString& bus, const QString& path, uint32_t references);
  void ForgetRemote(const QString& bus, const QString& path);
  bool IsOwnName(const QString& bus) const;

  HRESULT CreateInstance(std::string_view busName, std::string_view interfaceName,
                         std::shared_ptr<IUnknown>* object, const CreateOptions& options);
  HRESULT AddClass(const QString& path, ClassEntry entry);
  HRESULT StartServing(const QString& name, uint32_t idleDelayMs, std::function<void()> onIdle);
  void StopServing();
  void ReleaseObjects();

  Runtime::Options options;
  QString connectionName;
  QDBusConnection connection{QString()};
  QString uniqueName;
  QString exportPrefix;
  QThread* ioThread = nullptr;
  detail::IoObject* io = nullptr;
  QThread* eventThread = nullptr;
  QObject* eventContext = nullptr;
  QThreadPool* pool = nullptr;
  std::atomic<bool> stopped{false};

  mutable std::mutex mutex;
  std::condition_variable locksChanged;
  std::map<QString, Export> exports;
  std::map<const void*, QString> exportsByIdentity;
  std::map<QString, ClassEntry> classes;
  bool classesOpen = true;
  std::map<QString, Client> clients;
  size_t locks = 0;
  std::map<std::pair<QString, QString>, std::weak_ptr<detail::RemoteObject>> remotes;
  uint64_t nextExport = 1;
  std::set<QString> ownNames;
  QString serverName;
  std::unique_ptr<IdleMonitor> idle;
  std::function<void()> onIdle;
  std::function<void()> onDisconnected;
  // Watches of well-known names: a name taken (onEnd false) or left without an owner.
  struct NameWatchEntry {
    QString name;
    bool onEnd = false;
    std::function<void()> handler;
  };
  std::map<uint64_t, NameWatchEntry> nameWatches;
  uint64_t nextWatch = 1;
  int creationsInFlight = 0;

 private:
  void DoCreate(const QDBusMessage& message);
  void DoCall(const detail::InterfaceDescriptor* descriptor, std::shared_ptr<IUnknown> object,
              const QDBusMessage& message);
  void HandleComponentCall(std::unique_lock<std::mutex>& lock, const QDBusMessage& message);
  void Answer(const QDBusMessage& call, const QDBusMessage& reply);
  void AnswerError(const QDBusMessage& call, const QString& name, const QString& text);

  QString ExportLocked(const std::shared_ptr<IUnknown>& object);
  // True when the client was not known before (its presence on the bus is then checked).
  bool AddHoldLocked(const QString& path, const QString& client);
  void ReleaseHoldLocked(const QString& path, const QString& client, uint32_t count, Drops& drops);
  void DropClientLocked(const QString& client, Drops& drops);
  void RemoveExportLocked(std::map<QString, Export>::iterator it, Drops& drops);
  void ForgetClientIfIdleLocked(const QString& client);
  void CallEndedLocked(const QString& client, Drops& drops);
  void LocksChangedLocked();
  void RescheduleIdle();
  void CheckClientPresent(const QString& client);
  void FinishDrops(Drops&& drops);
  void FinalIdleCheck();
};

}  // namespace vyd::component
