#include "platform/component/Runtime.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QMetaObject>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "common/Format.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/QueuedCall.h"
#include "platform/component/RuntimeCore.h"

namespace vyd::component {

using vyd::platform::CO_E_SERVER_EXEC_FAILURE;
using vyd::platform::E_FAIL;
using vyd::platform::E_NOINTERFACE;
using vyd::platform::E_POINTER;
using vyd::platform::E_UNEXPECTED;
using vyd::platform::ErrorInfo;
using vyd::platform::FAILED;
using vyd::platform::LogLevel;
using vyd::platform::LogLine;
using vyd::platform::S_OK;
using vyd::platform::SUCCEEDED;
using detail::ObjectAddress;

namespace {

uint32_t Now() { return vyd::platform::DefaultClock().TickCount(); }

std::string Text(const QString& s) { return s.toStdString(); }

// Leaves the text as error info beside the code, so that a failure can be reported and returned in
// one statement.
HRESULT Fail(HRESULT hr, const std::string& text) {
  vyd::platform::SetErrorInfo(text);
  return hr;
}

// Qt keeps connections by name, so each core needs a name of its own: in process 4711 the second
// core connects as vyd-component-4711-2.
std::atomic<int> g_connectionCount{0};

}  // namespace

// ======================================================================= io objects

namespace detail {

// True tells Qt that the message is taken, even though the answer may go out later from another
// thread. Once the core is gone, false leaves the reply to Qt.
bool IoObject::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (auto core = core_.lock()) {
    core->HandleCall(message);
    return true;
  }
  return false;
}

QString IoObject::introspect(const QString& path) const {
  if (auto core = core_.lock()) return core->Introspect(path);
  return {};
}

// A name with a leading colon belongs to one connection and is not given out again, so losing its
// owner means that this client has left for good. Other names can come and go many times; a change
// straight from one owner to another counts as a start, since newOwner is not empty.
void IoObject::NameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
  auto core = core_.lock();
  if (!core) return;
  if (name.startsWith(':')) {
    if (newOwner.isEmpty()) core->ClientGone(name);
  } else {
    core->NameOwnerMoved(name, newOwner.isEmpty());
  }
}

void IoObject::Disconnected() {
  if (auto core = core_.lock()) core->BusDisconnected();
}

void IoObject::IdleTimeout() {
  if (auto core = core_.lock()) core->IdleTimeout();
}

SignalRelay::~SignalRelay() { vyd::platform::TakeOver(this); }

void SignalRelay::HandedOver() { vyd::platform::HandOff(this); }

// Only filters and queues. The job has its own copy of the handler and a strong reference to the
// core, so it does not depend on this relay when its turn comes.
void SignalRelay::OnSignal(const QDBusMessage& message) {
  vyd::platform::TakeOver(this);
  if (!active_) return;
  auto core = core_.lock();
  if (!core || core->stopped) return;
  core->DeliverEvent([handler = handler_, message, core] { handler(IncomingSignal(message, core)); });
}

}  // namespace detail

// ======================================================================= start and stop

RuntimeCore::~RuntimeCore() { Stop(); }

// The steps build on each other: connection, io thread, subscriptions, a round trip to the bus,
// then the apartment's threads. A failure after the io thread has started goes through Stop, which
// copes with members that are still null.
HRESULT RuntimeCore::Start() {
  if (!QCoreApplication::instance())
    return Fail(E_UNEXPECTED, "The bus connection needs a Qt application object");
  // A given address wins. Otherwise the bus that started this process comes before the session's
  // bus, so that an activated server answers where it was asked for. An empty variable counts as
  // unset.
  std::string address = options.address;
  if (address.empty()) {
    const char* starter = std::getenv("DBUS_STARTER_ADDRESS");
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (starter && *starter)
      address = starter;
    else if (session && *session)
      address = session;
  }
  if (address.empty())
    return Fail(CO_E_SERVER_EXEC_FAILURE, "There is no session bus: DBUS_SESSION_BUS_ADDRESS is not set");
  exportPrefix = QString::fromStdString(options.exportPrefix.empty() ? std::string("/Object") : options.exportPrefix);
  connectionName = QStringLiteral("vyd-component-%1-%2").arg(::getpid()).arg(++g_connectionCount);
  connection = QDBusConnection::connectToBus(QString::fromStdString(address), connectionName);
  if (!connection.isConnected()) {
    // Read the reason before the next line: Qt keeps even a failed connection under its name until
    // it is removed.
    std::string why = Text(connection.lastError().message());
    QDBusConnection::disconnectFromBus(connectionName);
    return Fail(CO_E_SERVER_EXEC_FAILURE, "Cannot connect to the session bus at " + address + ": " + why);
  }
  uniqueName = connection.baseService();

  ioThread = new QThread;
  ioThread->setObjectName(QStringLiteral("vyd-bus-io"));
  ioThread->start();
  // The core owns the io object, so the way back is weak; a strong reference would keep the core
  // alive for ever.
  io = new detail::IoObject(weak_from_this());
  io->moveToThread(ioThread);
  bool registered = false;
  // The timer has to be made in the thread that will start and stop it. Waiting for the job is
  // what allows registered to be captured by reference.
  RunInIo(
      [this, &registered] {
        io->idleTimer = new QTimer(io);
        io->idleTimer->setSingleShot(true);
        QObject::connect(io->idleTimer, &QTimer::timeout, io, &detail::IoObject::IdleTimeout);
        connection.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), io,
                           SLOT(NameOwnerChanged(QString, QString, QString)));
        // This signal does not come from the bus daemon but is made inside the process when the
        // connection breaks, hence the empty service name.
        connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                           QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), io,
                           SLOT(Disconnected()));
        // One object at the root takes the calls for all paths below it, so exports can come and
        // go in the tables alone, without being registered with Qt.
        registered = connection.registerVirtualObject(QStringLiteral("/"), io, QDBusConnection::SubPath);
      },
      true);
  if (!registered) {
    Stop();
    return Fail(E_UNEXPECTED, "Cannot offer objects on the bus connection");
  }
  // A round trip to the bus: the subscriptions above are in force before anyone can
  // reach this connection's objects.
  connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));

  // Multi runs calls in a pool, where up to 64 can overlap, and events in one separate thread,
  // which keeps their order. Single sends both through the application's event loop.
  if (options.apartment == Apartment::Multi) {
    pool = new QThreadPool;
    pool->setMaxThreadCount(64);
    eventThread = new QThread;
    eventThread->setObjectName(QStringLiteral("vyd-bus-events"));
    eventThread->start();
    eventContext = new QObject;
    eventContext->moveToThread(eventThread);
  } else {
    // Borrowed, not owned: Stop deletes eventContext only if there is an eventThread, and
    // otherwise just forgets the pointer.
    eventContext = QCoreApplication::instance();
  }
  return S_OK;
}

void RuntimeCore::Stop() {
  // The first caller does the work; a later one returns at once, perhaps before the first has
  // finished. From here on RunInApartment and DeliverEvent drop new jobs, while RunInIo still
  // works because the steps below need it.
  if (stopped.exchange(true)) return;
  if (io) {
    // Incoming traffic is cut off first, so that no new call finds the tables while they are being
    // emptied.
    RunInIo(
        [this] {
          connection.unregisterObject(QStringLiteral("/"));
          connection.disconnect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), io,
                                SLOT(NameOwnerChanged(QString, QString, QString)));
          connection.disconnect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), io,
                                SLOT(Disconnected()));
          if (io->idleTimer) io->idleTimer->stop();
        },
        true);
  }
  ReleaseObjects();
  // The pool has to go before io: a call that ends here can still post to io through
  // LocksChangedLocked. Running calls own a reference to their object, so emptying the exports
  // above does not destroy it under them.
  if (pool) {
    pool->waitForDone(5000);
    delete pool;
    pool = nullptr;
  }
  if (eventThread) {
    // The context lives in the event thread, so it is deleted by a job there, queued behind the
    // events posted earlier.
    vyd::platform::PostQueued(eventContext, [ctx = eventContext] { delete ctx; });
    eventThread->quit();
    eventThread->wait(5000);
    delete eventThread;
    eventThread = nullptr;
  }
  eventContext = nullptr;
  if (io) {
    // Deleted in its own thread, together with its child, the timer, which another thread may not
    // stop.
    RunInIo([this] { delete io; }, true);
    io = nullptr;
  }
  if (ioThread) {
    ioThread->quit();
    ioThread->wait(5000);
    delete ioThread;
    ioThread = nullptr;
  }
  if (!connectionName.isEmpty()) {
    // The member is a reference to the connection too; while it exists, disconnectFromBus would
    // not really close it.
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName);
  }
}

// ======================================================================= threads

void RuntimeCore::RunInApartment(std::function<void()> job) {
  // After Stop a job is dropped, not run. Work that must happen in any case needs a path of its
  // own, as in FinishDrops.
  if (stopped) return;
  if (options.apartment == Apartment::Multi && pool) {
    vyd::platform::StartInPool(pool, std::move(job));
  } else if (auto* app = QCoreApplication::instance()) {
    vyd::platform::PostQueued(app, std::move(job));
  }
}

// All events go to one context object, so they start in the order in which they were posted.
void RuntimeCore::DeliverEvent(std::function<void()> job) {
  if (stopped || !eventContext) return;
  vyd::platform::PostQueued(eventContext, std::move(job));
}

// With wait, the job may use the caller's locals by reference. A waiting call from the io thread
// runs the job in place, because waiting for its own queue would never end. Do not wait with the
// mutex held: io jobs such as RescheduleIdle take it, and both threads would hang.
void RuntimeCore::RunInIo(std::function<void()> job, bool wait) {
  if (!io || !ioThread) return;
  if (!wait)
    vyd::platform::PostQueued(io, std::move(job));
  else if (QThread::currentThread() == ioThread)
    job();
  else
    vyd::platform::RunQueuedAndWait(io, job);
}

// The caller must not hold the mutex. In a Single apartment the nested loop can run other calls
// and events before this returns, so the caller's objects may have changed by then; in other
// threads the wait simply blocks.
QDBusMessage RuntimeCore::CallAndWait(const QDBusMessage& message, uint32_t timeoutMs) {
  // Qt takes an int, and INT_MAX stands for no time limit. So 0 means wait without bound, and
  // 3000000000, too large for an int, means the same instead of turning negative.
  int timeout = timeoutMs == 0 || timeoutMs > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(timeoutMs);
  auto* app = QCoreApplication::instance();
  if (options.apartment == Apartment::Single && app && QThread::currentThread() == app->thread()) {
    // The apartment's own thread keeps serving calls and events while it waits.
    QDBusPendingCall pending = connection.asyncCall(message, timeout);
    QDBusPendingCallWatcher watcher(pending);
    if (!watcher.isFinished()) {
      QEventLoop loop;
      QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
      // Asked again after the connect: if the reply is already there, no later signal may come to
      // end the loop.
      if (!watcher.isFinished()) loop.exec();
    }
    return pending.reply();
  }
  // Not QDBusConnection::call: its blocking form stores each reply's error in the
  // connection's shared last error without a lock, so blocking calls of several threads
  // that end in errors (a server that has ended) corrupt the heap. A pending call is the
  // calling thread's own.
  QDBusPendingCall pending = connection.asyncCall(message, timeout);
  pending.waitForFinished();
  return pending.reply();
}

bool RuntimeCore::Send(const QDBusMessage& message) {
  if (stopped) return false;
  return connection.send(message);
}

// ======================================================================= incoming calls

void RuntimeCore::Answer(const QDBusMessage& call, const QDBusMessage& reply) {
  // A call sent with the no-reply flag gets nothing back, not even an error.
  if (call.isReplyRequired()) connection.send(reply);
}

void RuntimeCore::AnswerError(const QDBusMessage& call, const QString& name, const QString& text) {
  Answer(call, call.createErrorReply(name, text));
}

// Runs in the io thread and only decides: a branch either answers at once or hands a job to the
// apartment, so that slow objects do not hold up the bus. The class test comes before the exports
// because a shared class has both entries under the same path, and only the interface tells a
// creation from a call.
void RuntimeCore::HandleCall(const QDBusMessage& message) {
  if (message.type() != QDBusMessage::MethodCallMessage) return;
  const QString path = message.path();
  const QString iface = message.interface();
  const QString sender = message.service();
  if (stopped) {
    AnswerError(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                QStringLiteral("No object at %1: the program is leaving the bus").arg(path));
    return;
  }
  if (iface == QLatin1String("org.freedesktop.DBus.Introspectable") &&
      message.member() == QLatin1String("Introspect")) {
    Answer(message, message.createReply(QList<QVariant>{QVariant(IntrospectDocument(path))}));
    return;
  }
  std::unique_lock<std::mutex> lock(mutex);
  if (iface == QLatin1String(kFactoryInterface) && classes.count(path)) {
    if (message.member() != QLatin1String("CreateInstance")) {
      lock.unlock();
      AnswerError(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                  QStringLiteral("A class object has no method %1").arg(message.member()));
      return;
    }
    // The request is refused before anything is made. CreateInstance on the client's side takes
    // this status as a sign to try again.
    if (!classesOpen) {
      lock.unlock();
      Answer(message, detail::StatusErrorReply(message, CO_E_SERVER_STOPPING,
                                               ErrorInfo{"The server " + Text(serverName) + " is ending", ""}));
      return;
    }
    // Counted before the unlock, so there is no moment in which the request is unknown: inFlight
    // keeps the client's entry alive, and creationsInFlight holds FinalIdleCheck back until
    // DoCreate has ended.
    ++clients[sender].inFlight;
    ++creationsInFlight;
    lock.unlock();
    RunInApartment([core = shared_from_this(), message] { core->DoCreate(message); });
    return;
  }
  auto it = exports.find(path);
  if (it == exports.end()) {
    lock.unlock();
    AnswerError(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                QStringLiteral("No object at %1").arg(path));
    return;
  }
  if (iface == QLatin1String(kComponentInterface)) {
    HandleComponentCall(lock, message);
    return;
  }
  const detail::InterfaceDescriptor* descriptor = nullptr;
  // Event interfaces stay in the list for QueryInterface but cannot be the target of a call.
  for (const auto* d : it->second.interfaces)
    if (!d->IsEvents() && iface == QLatin1String(d->Name())) descriptor = d;
  if (!descriptor) {
    lock.unlock();
    AnswerError(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                QStringLiteral("The object at %1 has no interface %2").arg(path, iface));
    return;
  }
  ++clients[sender].inFlight;
  // The job gets its own reference: a Release handled in the meantime may remove the export, but
  // the object lasts until the call is over.
  std::shared_ptr<IUnknown> object = it->second.object;
  lock.unlock();
  RunInApartment([core = shared_from_this(), descriptor, object = std::move(object), message]() mutable {
    core->DoCall(descriptor, std::move(object), message);
  });
}

// Entered with the mutex held and the path known to be exported. Each branch unlocks before it
// answers, and the signature test in its condition is what makes args[0] valid.
void RuntimeCore::HandleComponentCall(std::unique_lock<std::mutex>& lock, const QDBusMessage& message) {
  const QString path = message.path();
  const QString member = message.member();
  const QString sender = message.service();
  const QList<QVariant> args = message.arguments();
  auto it = exports.find(path);
  if (member == QLatin1String("Release") && message.signature() == QLatin1String("u")) {
    Drops drops;
    ReleaseHoldLocked(path, sender, args[0].toUInt(), drops);
    lock.unlock();
    FinishDrops(std::move(drops));
    Answer(message, message.createReply());
    return;
  }
  if (member == QLatin1String("AddRefFor") && message.signature() == QLatin1String("s")) {
    QString client = args[0].toString();
    // Holds end when a connection leaves, and ClientGone knows connections by their unique names
    // only. A hold under another name would outlive its client.
    if (!client.startsWith(':')) {
      lock.unlock();
      AnswerError(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                  QStringLiteral("AddRefFor needs the unique name of a connection"));
      return;
    }
    bool check = AddHoldLocked(path, client);
    lock.unlock();
    if (check) CheckClientPresent(client);
    Answer(message, message.createReply());
    return;
  }
  // Answers the question without adding a hold, since holds are counted per object and not per
  // interface.
  if (member == QLatin1String("QueryInterface") && message.signature() == QLatin1String("s")) {
    QString name = args[0].toString();
    bool found = false;
    for (const auto* d : it->second.interfaces)
      if (name == QLatin1String(d->Name())) found = true;
    lock.unlock();
    if (found)
      Answer(message, message.createReply(QList<QVariant>{QVariant(int(S_OK))}));
    else
      Answer(message, detail::StatusErrorReply(message, E_NOINTERFACE,
                                               ErrorInfo{"The object has no interface " + Text(name), ""}));
    return;
  }
  lock.unlock();
  AnswerError(message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
              QStringLiteral("No method %1(%2) in %3").arg(member, message.signature(), QLatin1String(kComponentInterface)));
}

// Carries out in the apartment what HandleCall has counted. Failures are kept in hr and error
// instead of returning early, because the counts must be given back at the end; otherwise
// creationsInFlight would stay up and the server could not end.
void RuntimeCore::DoCreate(const QDBusMessage& message) {
  const QString path = message.path();
  const QString sender = message.service();
  ClassEntry entry;
  {
    // The entry is copied so that the factory runs without the mutex. A factory that creates or
    // hands out objects itself would otherwise lock it a second time.
    std::lock_guard<std::mutex> g(mutex);
    auto it = classes.find(path);
    if (it != classes.end()) entry = it->second;
  }
  std::shared_ptr<IUnknown> object;
  HRESULT hr = S_OK;
  std::optional<ErrorInfo> error;
  QString wanted;
  if (message.signature() != QLatin1String("s")) {
    hr = vyd::platform::E_INVALIDARG;
    error = ErrorInfo{"CreateInstance takes the name of the interface wanted", ""};
  } else {
    wanted = message.arguments()[0].toString();
    // A shared object was made before its class was added, so here its result is only repeated: if
    // the construction failed, each client gets the same status and error.
    if (entry.instancing == Instancing::Shared) {
      hr = entry.constructed;
      error = entry.error;
      object = entry.shared;
      if (SUCCEEDED(hr) && !object) hr = E_UNEXPECTED;
    } else if (entry.factory) {
      // Without this, a factory that fails without a text would report one left by earlier work.
      vyd::platform::ClearErrorInfo();
      try {
        hr = entry.factory(&object);
      } catch (const std::exception& e) {
        hr = E_UNEXPECTED;
        vyd::platform::SetErrorInfo(std::string("The object could not be made: ") + e.what());
      }
      if (FAILED(hr)) {
        error = vyd::platform::GetErrorInfo();
        object.reset();
      } else if (!object) {
        hr = E_POINTER;
      }
    } else {
      hr = E_UNEXPECTED;
    }
  }
  // An empty name asks for no particular interface. The test comes before the export, so that a
  // refused request leaves no path behind.
  if (SUCCEEDED(hr) && !wanted.isEmpty()) {
    const auto* d = detail::FindInterface(Text(wanted));
    if (!d || !d->Supports(object.get())) {
      hr = E_NOINTERFACE;
      error = ErrorInfo{"The object has no interface " + Text(wanted), ""};
      object.reset();
    }
  }
  Drops drops;
  QDBusMessage reply;
  if (SUCCEEDED(hr)) {
    QString objectPath;
    {
      std::lock_guard<std::mutex> g(mutex);
      // A shared object answers at its class path. Any other gets a new path, or keeps the one it
      // has if the factory hands out an object that is already exported.
      objectPath = entry.instancing == Instancing::Shared ? path : ExportLocked(object);
      // The result can be ignored here: HandleCall has already made an entry for the sender, so
      // its departure cannot have been missed.
      AddHoldLocked(objectPath, sender);
      auto it = exports.find(objectPath);
      // No hold is added for a client that left while its object was made. With nobody to release
      // it, the new export would stay for good, so it is taken out again.
      if (it != exports.end() && it->second.holders.empty() && !it->second.pinned) RemoveExportLocked(it, drops);
    }
    QList<QVariant> args{QVariant(int(hr))};
    detail::PutAddress(args, ObjectAddress{uniqueName, objectPath});
    reply = message.createReply(args);
  } else {
    reply = detail::StatusErrorReply(message, hr, error);
  }
  Answer(message, reply);
  // Given up before the mutex is taken: if this is the last reference, the destructor runs here
  // and may use the runtime.
  object.reset();
  {
    std::lock_guard<std::mutex> g(mutex);
    --creationsInFlight;
    CallEndedLocked(sender, drops);
    // A creation that failed, or whose client has left, may not have changed the lock count, so
    // the monitor has to be told separately for the delay to start over.
    if (idle && locks == 0) {
      idle->Activity(Now());
      RunInIo([core = shared_from_this()] { core->RescheduleIdle(); }, false);
    }
  }
  FinishDrops(std::move(drops));
}

// Runs in the apartment with a reference of its own to the object. Whatever the object throws
// becomes a fault in the reply, so the caller gets an answer and the count taken by HandleCall is
// still given back.
void RuntimeCore::DoCall(const detail::InterfaceDescriptor* descriptor, std::shared_ptr<IUnknown> object,
                         const QDBusMessage& message) {
  detail::IncomingCall call(shared_from_this(), message);
  vyd::platform::ClearErrorInfo();
  try {
    descriptor->Dispatch(object.get(), call);
  } catch (const std::exception& e) {
    call.Fault(e.what());
  } catch (...) {
    call.Fault("an exception");
  }
  Answer(message, call.Reply());
  object.reset();
  Drops drops;
  {
    std::lock_guard<std::mutex> g(mutex);
    CallEndedLocked(message.service(), drops);
  }
  FinishDrops(std::move(drops));
}

QString RuntimeCore::IntrospectDocument(const QString& path) {
  QString xml = QStringLiteral(
      "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
      "<node>\n"
      "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
      "    <method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>\n"
      "  </interface>\n");
  // Introspect takes the mutex itself, so it has to be called before the block below.
  xml += Introspect(path);
  // the next path element of every object below this path
  std::set<QString> children;
  {
    std::lock_guard<std::mutex> g(mutex);
    const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
    // With exports at /Object/1 and /Object/2, the path / has the prefix / and gets the single
    // child Object, since the set drops the repeat. The path /Object has the prefix /Object/ and
    // gets 1 and 2.
    auto add = [&](const QString& p) {
      if (!p.startsWith(prefix) || p.size() == prefix.size()) return;
      children.insert(p.mid(prefix.size()).section(QLatin1Char('/'), 0, 0));
    };
    for (const auto& e : exports) add(e.first);
    for (const auto& c : classes) add(c.first);
  }
  for (const auto& c : children) xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(c);
  return xml + QStringLiteral("</node>\n");
}

// Gives the interface elements without the node element, which IntrospectDocument puts around
// them. The path of a shared class shows both blocks, an unknown path gives an empty text.
QString RuntimeCore::Introspect(const QString& path) {
  std::lock_guard<std::mutex> g(mutex);
  QString xml;
  if (classes.count(path))
    xml += QStringLiteral(
        "  <interface name=\"com.vandrel.ClassFactory\">\n"
        "    <method name=\"CreateInstance\">\n"
        "      <arg name=\"interface\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"hr\" type=\"i\" direction=\"out\"/>\n"
        "      <arg name=\"object\" type=\"(so)\" direction=\"out\"/>\n"
        "    </method>\n"
        "  </interface>\n");
  auto it = exports.find(path);
  if (it != exports.end()) {
    xml += QStringLiteral(
        "  <interface name=\"com.vandrel.Component\">\n"
        "    <method name=\"Release\"><arg name=\"count\" type=\"u\" direction=\"in\"/></method>\n"
        "    <method name=\"AddRefFor\"><arg name=\"client\" type=\"s\" direction=\"in\"/></method>\n"
        "    <method name=\"QueryInterface\"><arg name=\"name\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"hr\" type=\"i\" direction=\"out\"/></method>\n"
        "  </interface>\n");
    for (const auto* d : it->second.interfaces) xml += QString::fromUtf8(d->Introspection());
  }
  return xml;
}

// ======================================================================= locks

QString RuntimeCore::ExportLocked(const std::shared_ptr<IUnknown>& object) {
  // An object has one path however often it is handed out, so all holds on it meet in one entry.
  // Paths come from a counter and are not used again, so a late Release for an old path cannot hit
  // a newer object.
  const void* id = Identity(object.get());
  auto known = exportsByIdentity.find(id);
  if (known != exportsByIdentity.end()) return known->second;
  QString path = exportPrefix + QLatin1Char('/') + QString::number(nextExport++);
  Export& e = exports[path];
  e.object = object;
  for (const auto* d : detail::RegisteredInterfaces()) {
    if (!d->Supports(object.get())) continue;
    e.interfaces.push_back(d);
    if (d->IsEvents()) {
      // The core owns its exports, so the emitter gets it only weakly; the handle stays with the
      // export until RemoveExportLocked moves it out.
      if (auto handle = d->AttachEmitter(object.get(), weak_from_this(), path)) e.emitters.push_back(std::move(handle));
    }
  }
  exportsByIdentity[id] = path;
  return path;
}

// Counts one more reference of the client. Only the first adds a lock: a client that was handed
// the same object three times has a count of 3 and one lock. True means that the client was
// unknown until now. The caller must then call CheckClientPresent after unlocking, because
// ClientGone ignores unknown clients and their departure may already have been announced.
bool RuntimeCore::AddHoldLocked(const QString& path, const QString& client) {
  auto it = exports.find(path);
  if (it == exports.end()) return false;
  bool fresh = clients.find(client) == clients.end();
  Client& c = clients[client];
  // A client marked gone gets no more holds, as nobody would be left to release them.
  if (c.gone) return false;
  uint32_t& count = it->second.holders[client];
  if (count == 0) {
    ++locks;
    ++c.holds;
    LocksChangedLocked();
  }
  ++count;
  return fresh;
}

// Gives back several references at once. With a count of 3, Release(2) leaves 1 and keeps the
// lock; a further Release(1) ends the hold, and so does any number above the count. An unknown
// path or client is ignored, since its holds may already have been dropped.
void RuntimeCore::ReleaseHoldLocked(const QString& path, const QString& client, uint32_t count, Drops& drops) {
  auto it = exports.find(path);
  if (it == exports.end()) return;
  auto h = it->second.holders.find(client);
  if (h == it->second.holders.end()) return;
  if (h->second > count) {
    h->second -= count;
    return;
  }
  it->second.holders.erase(h);
  --locks;
  auto c = clients.find(client);
  if (c != clients.end() && c->second.holds > 0) --c->second.holds;
  if (it->second.holders.empty() && !it->second.pinned) RemoveExportLocked(it, drops);
  ForgetClientIfIdleLocked(client);
  LocksChangedLocked();
}

// Ends all holds of one client, whatever their counts. The change is reported once after the
// sweep, so the monitor and the waiting threads see only the final number. The client's own entry
// is left in place for the caller to remove.
void RuntimeCore::DropClientLocked(const QString& client, Drops& drops) {
  bool changed = false;
  for (auto it = exports.begin(); it != exports.end();) {
    // Fetched first, because RemoveExportLocked erases the current element; in a map the other
    // iterators stay valid.
    auto next = std::next(it);
    if (it->second.holders.erase(client)) {
      --locks;
      changed = true;
      if (it->second.holders.empty() && !it->second.pinned) RemoveExportLocked(it, drops);
    }
    it = next;
  }
  auto c = clients.find(client);
  if (c != clients.end()) c->second.holds = 0;
  if (changed) LocksChangedLocked();
}

// Moves the object and its emitters out instead of destroying them, as their destructors may come
// back for the mutex. The identity has to be read while the object is still in place. The iterator
// is invalid afterwards.
void RuntimeCore::RemoveExportLocked(std::map<QString, Export>::iterator it, Drops& drops) {
  exportsByIdentity.erase(Identity(it->second.object.get()));
  for (auto& e : it->second.emitters) drops.emitters.push_back(std::move(e));
  drops.objects.push_back(std::move(it->second.object));
  exports.erase(it);
}

// An entry with a call in flight has to stay even without holds: it is where ClientGone leaves its
// mark for that call.
void RuntimeCore::ForgetClientIfIdleLocked(const QString& client) {
  auto c = clients.find(client);
  if (c == clients.end()) return;
  if (c->second.inFlight == 0 && c->second.holds == 0) clients.erase(c);
}

void RuntimeCore::CallEndedLocked(const QString& client, Drops& drops) {
  auto c = clients.find(client);
  if (c == clients.end()) return;
  if (c->second.inFlight > 0) --c->second.inFlight;
  // A client that left while its call ran may have been handed references since.
  if (c->second.gone) DropClientLocked(client, drops);
  // The iterator is still valid here, since DropClientLocked leaves the client's entry alone.
  if (c->second.inFlight == 0 && (c->second.gone || c->second.holds == 0)) clients.erase(c);
}

// Does nothing for a client without an entry, which has neither holds nor calls. With a call still
// running, the entry stays and is marked, so that AddHoldLocked refuses new holds, and
// CallEndedLocked removes it after the last call.
void RuntimeCore::ClientGone(const QString& name) {
  Drops drops;
  {
    std::lock_guard<std::mutex> g(mutex);
    auto c = clients.find(name);
    if (c == clients.end()) return;
    c->second.gone = true;
    DropClientLocked(name, drops);
    if (c->second.inFlight == 0) clients.erase(c);
  }
  FinishDrops(std::move(drops));
}

void RuntimeCore::NameOwnerMoved(const QString& name, bool ended) {
  std::vector<uint64_t> ids;
  {
    std::lock_guard<std::mutex> g(mutex);
    // A watch follows one direction only: those with onEnd run when the name loses its owner, the
    // others when it gets one.
    for (const auto& [id, watch] : nameWatches)
      if (watch.name == name && watch.onEnd == ended) ids.push_back(id);
  }
  // each handler is looked up again where it runs: a watch ended meanwhile runs no more
  for (uint64_t id : ids)
    DeliverEvent([weak = weak_from_this(), id] {
      auto core = weak.lock();
      if (!core) return;
      std::function<void()> handler;
      {
        std::lock_guard<std::mutex> g(core->mutex);
        auto it = core->nameWatches.find(id);
        if (it == core->nameWatches.end()) return;
        handler = it->second.handler;
      }
      // Called without the mutex and on a copy, because the handler may end its own watch, and
      // that takes the mutex.
      handler();
    });
}

// Closes a gap for a client that has just got its first entry: if it left before, the signal found
// nothing to clean up. If it leaves after the question, the entry is there and the signal does the
// work.
void RuntimeCore::CheckClientPresent(const QString& client) {
  RunInIo(
      [core = shared_from_this(), client] {
        if (core->stopped) return;
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        ask << client;
        QDBusPendingCall pending = core->connection.asyncCall(ask);
        pending.waitForFinished();
        QDBusMessage reply = pending.reply();
        // An error or an odd reply counts as absent. The hold is then dropped instead of being
        // kept for a client that may not exist.
        bool present = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                       reply.arguments()[0].toBool();
        if (!present) core->ClientGone(client);
      },
      false);
}

// To be called without the mutex. The objects end in the apartment and not in the io thread that
// usually finds them unused; after Stop the job runs in place, since the apartment would drop it.
void RuntimeCore::FinishDrops(Drops&& drops) {
  if (drops.Empty()) return;
  // A std::function must be copyable; sharing the Drops allows that without copying what is in it.
  auto job = [d = std::make_shared<Drops>(std::move(drops))] {
    // Emitters go before the objects they were attached to.
    d->emitters.clear();
    d->objects.clear();
  };
  if (stopped)
    job();
  else
    RunInApartment(std::move(job));
}

// ======================================================================= idle monitor

void RuntimeCore::LocksChangedLocked() {
  // Wakes WaitForLockCount. The timer belongs to the io thread and the mutex is held here, so its
  // new setting is posted and not waited for.
  locksChanged.notify_all();
  if (!idle) return;
  idle->LocksChanged(locks, Now());
  RunInIo([core = shared_from_this()] { core->RescheduleIdle(); }, false);
}

// Runs in the io thread, as only there the timer may be touched. Starting a running timer replaces
// its time, so this can follow each change of the monitor. A delay above INT_MAX is cut short;
// IdleTimeout then finds NotYet and sets the rest.
void RuntimeCore::RescheduleIdle() {
  if (!io || !io->idleTimer) return;
  std::optional<uint32_t> ms;
  {
    std::lock_guard<std::mutex> g(mutex);
    if (idle) ms = idle->MsUntilCheck(Now());
  }
  if (ms)
    io->idleTimer->start(static_cast<int>(std::min<uint32_t>(*ms, INT_MAX)));
  else
    io->idleTimer->stop();
}

void RuntimeCore::IdleTimeout() {
  IdleMonitor::Verdict verdict;
  size_t held;
  uint32_t delay;
  {
    std::lock_guard<std::mutex> g(mutex);
    if (!idle || !classesOpen) return;
    verdict = idle->Check(Now());
    held = locks;
    delay = idle->DelayMs();
  }
  // The delay was started over after this timeout was due, or the timer came early: wait for what
  // is left.
  if (verdict == IdleMonitor::Verdict::NotYet) {
    RescheduleIdle();
    return;
  }
  // Check has ended the delay, so no timer runs now until the count falls to 0 again.
  if (verdict == IdleMonitor::Verdict::Stay) {
    vyd::platform::LogF(LogLevel::Debug, "idle delay over with %zu client lock(s): %s stays", held,
                        Text(serverName).c_str());
    return;
  }
  // Withdraw the name first: from now on the bus starts a new server for new clients,
  // while the requests that reached this one before are carried out and counted.
  vyd::platform::LogF(LogLevel::Debug, "idle delay of %u ms over without client locks: %s withdraws its name",
                      delay, Text(serverName).c_str());
  connection.unregisterService(serverName);
  // Queued and not called, so that calls already waiting in this thread go through HandleCall and
  // are counted before the last look.
  vyd::platform::PostQueued(io, [core = shared_from_this()] { core->FinalIdleCheck(); });
}

void RuntimeCore::FinalIdleCheck() {
  std::function<void()> end;
  uint32_t delay = 0;
  {
    std::lock_guard<std::mutex> g(mutex);
    if (!idle) return;
    delay = idle->DelayMs();
    // Looking and closing happen under one hold of the mutex, the same that HandleCall takes to
    // test classesOpen. A creation is therefore either counted here or refused there.
    if (locks == 0 && creationsInFlight == 0) {
      classesOpen = false;
      end = onIdle;
    }
  }
  if (end) {
    vyd::platform::LogF(LogLevel::Debug, "%u ms without client locks: %s ends", delay, Text(serverName).c_str());
    // Called without the mutex, because a handler that calls StopServing needs it.
    end();
    return;
  }
  vyd::platform::LogF(LogLevel::Debug, "a client came back: %s goes on", Text(serverName).c_str());
  // Without queueing, the answer is immediate: if a successor has taken the name meanwhile, this
  // server goes on without it for the clients it has.
  auto r = connection.interface()->registerService(serverName, QDBusConnectionInterface::DontQueueService,
                                                   QDBusConnectionInterface::DontAllowReplacement);
  if (!r.isValid() || r.value() != QDBusConnectionInterface::ServiceRegistered)
    vyd::platform::LogF(LogLevel::Warning, "cannot take the name %s back; the server serves its clients until they leave",
                        Text(serverName).c_str());
  // A new delay may have begun since Check ended the last one; without one, the timer stays off.
  RescheduleIdle();
}

void RuntimeCore::BusDisconnected() {
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> g(mutex);
    // Copied under the mutex, because OnDisconnected may replace it from another thread, and then
    // called without it.
    handler = onDisconnected;
  }
  LogLine(LogLevel::Warning, "the connection to the bus is lost");
  if (handler) handler();
}

// ======================================================================= references

bool RuntimeCore::IsOwnName(const QString& bus) const {
  // The unique name is set in Start and can be read without the mutex, the claimed names cannot.
  // Callers must therefore not hold it, which is why Resolve asks before it locks.
  if (bus == uniqueName) return true;
  std::lock_guard<std::mutex> g(mutex);
  return ownNames.count(bus) > 0;
}

ObjectAddress RuntimeCore::MarshalRef(const std::shared_ptr<IUnknown>& object, const QString& recipient) {
  // D-Bus has no empty object path, so the empty bus name marks the null reference, and Resolve
  // reads it that way.
  if (!object) return ObjectAddress{QString(), QStringLiteral("/")};
  if (auto remote = detail::RemoteOf(object)) {
    // An object that goes back to its owner needs no hold there. In the other cases the address
    // names the owner and not this program, so the recipient talks to it directly.
    if (remote->Bus() != recipient) {
      // The recipient gets a reference of its own from the owner before it sees this one.
      QDBusMessage add = QDBusMessage::createMethodCall(remote->Bus(), remote->Path(),
                                                        QLatin1String(kComponentInterface), QStringLiteral("AddRefFor"));
      add << recipient;
      // A server that has ended must not be started just for this: the new one would not know the
      // path.
      add.setAutoStartService(false);
      Send(add);
    }
    return ObjectAddress{remote->Bus(), remote->Path()};
  }
  QString path;
  bool check = false;
  {
    std::lock_guard<std::mutex> g(mutex);
    path = ExportLocked(object);
    // The hold is taken before the address leaves this program, so the export cannot vanish before
    // the recipient's first call.
    check = AddHoldLocked(path, recipient);
  }
  if (check) CheckClientPresent(recipient);
  return ObjectAddress{uniqueName, path};
}

// Makes one address for a message that goes to all holders of the path. Each of them will release
// the object separately, so each gets a hold of its own here; the address comes out the same every
// time. The names are copied first because MarshalRef takes the mutex itself.
ObjectAddress RuntimeCore::MarshalRefForHolders(const std::shared_ptr<IUnknown>& object, const QString& path) {
  std::vector<QString> holders;
  {
    std::lock_guard<std::mutex> g(mutex);
    auto it = exports.find(path);
    if (it != exports.end())
      for (const auto& h : it->second.holders) holders.push_back(h.first);
  }
  if (!object) return ObjectAddress{QString(), QStringLiteral("/")};
  ObjectAddress address;
  bool any = false;
  for (const auto& h : holders) {
    address = MarshalRef(object, h);
    any = true;
  }
  if (!any) {
    // nobody to receive it: the address only
    if (auto remote = detail::RemoteOf(object)) return ObjectAddress{remote->Bus(), remote->Path()};
    std::lock_guard<std::mutex> g(mutex);
    return ObjectAddress{uniqueName, ExportLocked(object)};
  }
  return address;
}

std::shared_ptr<IUnknown> RuntimeCore::Resolve(const ObjectAddress& address, bool* valid) {
  *valid = true;
  if (address.bus.isEmpty()) return nullptr;
  if (IsOwnName(address.bus)) {
    std::lock_guard<std::mutex> g(mutex);
    auto it = exports.find(address.path);
    if (it == exports.end()) {
      *valid = false;
      return nullptr;
    }
    return it->second.object;
  }
  std::lock_guard<std::mutex> g(mutex);
  auto& slot = remotes[{address.bus, address.path}];
  if (auto known = slot.lock()) {
    known->AddServerReference();
    return known;
  }
  auto remote = std::make_shared<detail::RemoteObject>(shared_from_this(), address.bus, address.path);
  slot = remote;
  return remote;
}

void RuntimeCore::ForgetRemote(const QString& bus, const QString& path) {
  std::lock_guard<std::mutex> g(mutex);
  auto it = remotes.find({bus, path});
  if (it != remotes.end() && it->second.expired()) remotes.erase(it);
}

void RuntimeCore::RemoteReleased(const QString& bus, const QString& path, uint32_t references) {
  ForgetRemote(bus, path);
  if (stopped || references == 0) return;
  QDBusMessage release = QDBusMessage::createMethodCall(bus, path, QLatin1String(kComponentInterface),
                                                        QStringLiteral("Release"));
  release << references;
  release.setAutoStartService(false);
  Send(release);
}

// ======================================================================= creation

HRESULT RuntimeCore::CreateInstance(std::string_view busName, std::string_view interfaceName,
                                    std::shared_ptr<IUnknown>* object, const CreateOptions& create) {
  if (!object) return E_POINTER;
  // Emptied first, so that each failure below leaves the caller with null.
  object->reset();
  const QString bus = QString::fromUtf8(busName.data(), static_cast<int>(busName.size()));
  const QString path = create.classPath.empty() ? QStringLiteral("/") + QString::fromStdString(LastWord(busName))
                                                : QString::fromStdString(create.classPath);
  const std::string wanted(interfaceName);
  if (stopped) return Fail(RPC_E_DISCONNECTED, "This program has left the bus");
  if (bus.isEmpty()) return Fail(vyd::platform::E_INVALIDARG, "No server named");

  // A class this program serves itself is made here, without the bus.
  ClassEntry local;
  bool isLocal = false;
  {
    std::lock_guard<std::mutex> g(mutex);
    auto it = classes.find(path);
    // Both must fit: a name that this core has claimed with success, and one of its class paths.
    if (ownNames.count(bus) && it != classes.end()) {
      local = it->second;
      isLocal = true;
    }
  }
  // This path runs the factory in the caller's thread and not in the apartment. The result is
  // neither exported nor counted as a lock, so it does not keep the server from ending.
  if (isLocal) {
    std::shared_ptr<IUnknown> made;
    HRESULT hr;
    if (local.instancing == Instancing::Shared) {
      hr = local.constructed;
      if (FAILED(hr)) {
        // Puts the stored error back, or clears an old one, so that text and status belong
        // together.
        if (local.error)
          vyd::platform::SetErrorInfo(local.error->description, local.error->source);
        else
          vyd::platform::ClearErrorInfo();
        return hr;
      }
      made = local.shared;
    } else {
      hr = local.factory ? local.factory(&made) : E_UNEXPECTED;
      if (FAILED(hr)) return hr;
    }
    if (!wanted.empty()) {
      const auto* d = detail::FindInterface(wanted);
      if (!d || !d->Supports(made.get())) return Fail(E_NOINTERFACE, "The object has no interface " + wanted);
    }
    *object = std::move(made);
    return hr;
  }

  const uint32_t started = Now();
  for (;;) {
    uint32_t passed = vyd::platform::TicksSince(started, Now());
    // The bound covers all attempts together: with 5000 ms, of which 1200 have passed, the next
    // call gets 3800. When it is used up, the call gets 1 ms and not 0, because CallAndWait reads
    // 0 as no bound.
    uint32_t left = passed >= create.boundMs ? 1 : create.boundMs - passed;
    QDBusMessage call = QDBusMessage::createMethodCall(bus, path, QLatin1String(kFactoryInterface),
                                                       QStringLiteral("CreateInstance"));
    call << QString::fromStdString(wanted);
    // Lets the bus start the server if it is not running, unlike the messages Release and
    // AddRefFor.
    call.setAutoStartService(true);
    QDBusMessage reply = CallAndWait(call, left);
    if (reply.type() == QDBusMessage::ErrorMessage) {
      detail::ErrorContext context{bus, path, QLatin1String(kFactoryInterface), QStringLiteral("CreateInstance"),
                                   true, create.boundMs, vyd::platform::TicksSince(started, Now())};
      HRESULT hr = detail::StatusFromError(reply, context);
      // Trying again cannot make a second object, since the server refused the request before it
      // ran the factory. Other errors end the loop at once.
      if (hr == CO_E_SERVER_STOPPING && context.elapsedMs < create.boundMs) {
        // The server was ending; its successor is started from the activation file.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      return hr;
    }
    QList<QVariant> args = reply.arguments();
    ObjectAddress address;
    int32_t hr = 0;
    // The signature is tested first, which makes both arguments valid. A null object does not
    // count as an answer.
    if (reply.signature() != QLatin1String("i(so)") || !detail::Get(args[0], &hr) ||
        !detail::GetAddress(args[1], &address) || address.bus.isEmpty())
      return Fail(RPC_E_SERVERFAULT, "The server " + Text(bus) + " gave a malformed answer to the creation request");
    bool valid = true;
    std::shared_ptr<IUnknown> unknown = Resolve(address, &valid);
    auto remote = std::dynamic_pointer_cast<detail::RemoteObject>(unknown);
    // An address of this program resolves to the object itself or to null, and neither is a
    // RemoteObject. So valid needs no test of its own.
    if (!remote) return Fail(RPC_E_SERVERFAULT, "The server " + Text(bus) + " handed out an object of this program");
    if (wanted.empty()) {
      *object = std::move(unknown);
      return hr;
    }
    HRESULT got = remote->Proxy(wanted, false, object);
    // The server's code is passed on, so a success code other than S_OK reaches the caller.
    return FAILED(got) ? got : hr;
  }
}

// ======================================================================= serving

HRESULT RuntimeCore::AddClass(const QString& path, ClassEntry entry) {
  // Adds the entry that HandleCall and CreateInstance look up; a path can be taken only once. A
  // shared object is exported here at the class path. A class made per request, or one whose
  // construction failed, gets no export.
  std::lock_guard<std::mutex> g(mutex);
  if (classes.count(path)) return Fail(E_FAIL, "The class path " + Text(path) + " is taken");
  if (entry.instancing == Instancing::Shared && SUCCEEDED(entry.constructed) && entry.shared) {
    if (exports.count(path)) return Fail(E_FAIL, "The class path " + Text(path) + " is taken");
    Export& e = exports[path];
    e.object = entry.shared;
    // Holds on a pinned export count as locks like any others, but it stays when the last of them
    // ends.
    e.pinned = true;
    for (const auto* d : detail::RegisteredInterfaces()) {
      if (!d->Supports(entry.shared.get())) continue;
      e.interfaces.push_back(d);
      if (d->IsEvents()) {
        if (auto handle = d->AttachEmitter(entry.shared.get(), weak_from_this(), path))
          e.emitters.push_back(std::move(handle));
      }
    }
    // If a method later returns the shared object, ExportLocked finds it here and gives out the
    // class path instead of a second one.
    exportsByIdentity[Identity(entry.shared.get())] = path;
  }
  classes[path] = std::move(entry);
  return S_OK;
}

// Monitor and classes are made ready before the name is claimed, because requests can arrive as
// soon as the bus knows the owner.
HRESULT RuntimeCore::StartServing(const QString& name, uint32_t idleDelayMs, std::function<void()> handler) {
  {
    std::lock_guard<std::mutex> g(mutex);
    serverName = name;
    onIdle = std::move(handler);
    idle = std::make_unique<IdleMonitor>(idleDelayMs);
    // Hands over the count reached before serving began; the monitor starts from 0 on its own.
    idle->LocksChanged(locks, Now());
    // A server that no client ever asks (one started by hand) ends after the delay too;
    // a server started for a request gets it long before.
    if (locks == 0) idle->Activity(Now());
    classesOpen = true;
  }
  HRESULT result = S_OK;
  RunInIo(
      [&] {
        // A name that is taken shows up as a failure now, instead of leaving this program waiting
        // in line for it.
        auto r = connection.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
        if (!r.isValid())
          result = Fail(E_FAIL, "Cannot claim the bus name " + Text(name) + ": " + Text(r.error().message()));
        else if (r.value() != QDBusConnectionInterface::ServiceRegistered)
          result = Fail(E_FAIL, "The bus name " + Text(name) + " belongs to another program");
      },
      true);
  if (SUCCEEDED(result)) {
    std::lock_guard<std::mutex> g(mutex);
    // Entered only after the claim has succeeded, since CreateInstance and Resolve treat these
    // names as this program.
    ownNames.insert(name);
  }
  // The monitor was only told so far; this sets the timer.
  RunInIo([core = shared_from_this()] { core->RescheduleIdle(); }, false);
  return result;
}

// Stops new creations and gives the name up, but leaves the existing objects to their clients;
// ReleaseObjects ends those. With the name out of ownNames, a later CreateInstance for it goes
// over the bus.
void RuntimeCore::StopServing() {
  QString name;
  {
    std::lock_guard<std::mutex> g(mutex);
    classesOpen = false;
    name = serverName;
    ownNames.erase(name);
  }
  RunInIo(
      [this, name] {
        if (io && io->idleTimer) io->idleTimer->stop();
        if (!name.isEmpty()) connection.unregisterService(name);
      },
      true);
}

// Ends all exports, pinned ones too, whoever still holds them. The tables are emptied under the
// mutex, and the destructors run after it in the caller's thread.
void RuntimeCore::ReleaseObjects() {
  Drops drops;
  std::map<QString, ClassEntry> gone;
  {
    std::lock_guard<std::mutex> g(mutex);
    for (auto it = exports.begin(); it != exports.end();) {
      auto next = std::next(it);
      RemoveExportLocked(it, drops);
      it = next;
    }
    // Set directly and not through LocksChangedLocked: the waiting threads are told, but no idle
    // delay starts.
    locks = 0;
    locksChanged.notify_all();
    clients.clear();
    gone.swap(classes);
  }
  drops.emitters.clear();
  drops.objects.clear();
  // The class entries hold the shared objects as well, so those can end only when both references
  // are gone.
  gone.clear();
}

// ======================================================================= Runtime

namespace {
// Guards the three variables below.
std::mutex g_defaultMutex;
std::shared_ptr<Runtime> g_default;
Apartment g_apartment = Apartment::Single;
bool g_postRoutine = false;

void ShutdownDefault() { ShutdownComponents(); }
}  // namespace

HRESULT Runtime::Create(const Options& options, std::shared_ptr<Runtime>* runtime) {
  if (!runtime) return E_POINTER;
  runtime->reset();
  // Start hands out weak references to the core, so a shared_ptr must own it by then. If Start
  // fails, the core's destructor takes down what was already built.
  auto core = std::make_shared<RuntimeCore>(options);
  HRESULT hr = core->Start();
  if (FAILED(hr)) return hr;
  runtime->reset(new Runtime(std::move(core)));
  return S_OK;
}

// Made at the first use. The mutex is held while connecting, so that two early callers get the
// same runtime; a failure is not remembered, and the next call tries again.
std::shared_ptr<Runtime> Runtime::Default() {
  std::lock_guard<std::mutex> g(g_defaultMutex);
  if (g_default) return g_default;
  Options options;
  options.apartment = g_apartment;
  std::shared_ptr<Runtime> made;
  if (FAILED(Create(options, &made))) return nullptr;
  g_default = made;
  if (!g_postRoutine) {
    g_postRoutine = true;
    // Shuts the runtime down when the application object ends, as its threads and its connection
    // need Qt. The flag keeps a runtime made after ShutdownComponents from adding the routine
    // twice.
    qAddPostRoutine(&ShutdownDefault);
  }
  return g_default;
}

void Runtime::SetDefault(std::shared_ptr<Runtime> runtime) {
  std::lock_guard<std::mutex> g(g_defaultMutex);
  g_default = std::move(runtime);
}

// Stops the core here instead of leaving it to the core's destructor: queued jobs hold the core
// too and could keep it running.
Runtime::~Runtime() { Shutdown(); }

void Runtime::Shutdown() { core_->Stop(); }

std::string Runtime::UniqueName() const { return Text(core_->uniqueName); }
Apartment Runtime::GetApartment() const { return core_->options.apartment; }

HRESULT Runtime::CreateInstance(std::string_view busName, std::string_view interfaceName,
                                std::shared_ptr<IUnknown>* object, const CreateOptions& options) {
  return core_->CreateInstance(busName, interfaceName, object, options);
}

// A failed construction is added as well, so that clients learn its status and error instead of
// finding no class at the path.
HRESULT Runtime::AddSharedClass(std::string_view path, std::shared_ptr<IUnknown> object, HRESULT constructed,
                                std::optional<ErrorInfo> error) {
  RuntimeCore::ClassEntry entry;
  entry.instancing = Instancing::Shared;
  entry.shared = SUCCEEDED(constructed) ? std::move(object) : nullptr;
  entry.constructed = constructed;
  entry.error = std::move(error);
  return core_->AddClass(QString::fromUtf8(path.data(), static_cast<int>(path.size())), std::move(entry));
}

HRESULT Runtime::AddPerRequestClass(std::string_view path, ObjectFactory factory) {
  RuntimeCore::ClassEntry entry;
  entry.instancing = Instancing::PerRequest;
  entry.factory = std::move(factory);
  return core_->AddClass(QString::fromUtf8(path.data(), static_cast<int>(path.size())), std::move(entry));
}

HRESULT Runtime::StartServing(std::string_view busName, uint32_t idleDelayMs, std::function<void()> onIdle) {
  return core_->StartServing(QString::fromUtf8(busName.data(), static_cast<int>(busName.size())), idleDelayMs,
                             std::move(onIdle));
}

void Runtime::StopServing() { core_->StopServing(); }
void Runtime::ReleaseObjects() { core_->ReleaseObjects(); }

void Runtime::OnDisconnected(std::function<void()> handler) {
  std::lock_guard<std::mutex> g(core_->mutex);
  core_->onDisconnected = std::move(handler);
}

namespace {
// The token of a name watch: its end removes the watch.
struct NameWatch {
  // Weak, because the caller may keep the token longer than the runtime.
  std::weak_ptr<RuntimeCore> core;
  uint64_t id = 0;
  ~NameWatch() {
    auto c = core.lock();
    if (!c) return;
    std::function<void()> handler;  // destroyed outside the lock
    // Locals end in reverse order: first this unlocks, then the handler goes with all it captured,
    // and last c, which keeps the mutex alive until then.
    std::lock_guard<std::mutex> g(c->mutex);
    auto it = c->nameWatches.find(id);
    if (it == c->nameWatches.end()) return;
    handler = std::move(it->second.handler);
    c->nameWatches.erase(it);
  }
};

// The token is given out as a shared_ptr to void, which still runs the destructor of NameWatch. A
// caller that does not keep it ends the watch at once.
std::shared_ptr<void> AddNameWatch(const std::shared_ptr<RuntimeCore>& core, std::string_view busName, bool onEnd,
                                   std::function<void()> handler) {
  auto token = std::make_shared<NameWatch>();
  token->core = core;
  std::lock_guard<std::mutex> g(core->mutex);
  token->id = core->nextWatch++;
  core->nameWatches[token->id] = {QString::fromUtf8(busName.data(), static_cast<qsizetype>(busName.size())), onEnd,
                                  std::move(handler)};
  return token;
}
}  // namespace

std::shared_ptr<void> Runtime::WatchServerStarts(std::string_view busName, std::function<void()> started) {
  return AddNameWatch(core_, busName, false, std::move(started));
}

std::shared_ptr<void> Runtime::WatchServerEnds(std::string_view busName, std::function<void()> ended) {
  return AddNameWatch(core_, busName, true, std::move(ended));
}

size_t Runtime::LockCount() const {
  std::lock_guard<std::mutex> g(core_->mutex);
  return core_->locks;
}

// True only if the count is exactly this number at a moment when the waiting thread looks; a value
// passed through quickly can be missed. In a Single apartment, do not wait in the application's
// thread for creations, since they run there.
bool Runtime::WaitForLockCount(size_t count, uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> g(core_->mutex);
  return core_->locksChanged.wait_for(g, std::chrono::milliseconds(timeoutMs),
                                      [&] { return core_->locks == count; });
}

size_t Runtime::ExportCount() const {
  std::lock_guard<std::mutex> g(core_->mutex);
  size_t n = 0;
  for (const auto& e : core_->exports)
    if (!e.second.pinned) ++n;
  return n;
}

size_t Runtime::RemoteCount() const {
  std::lock_guard<std::mutex> g(core_->mutex);
  size_t n = 0;
  for (const auto& r : core_->remotes)
    if (!r.second.expired()) ++n;
  return n;
}

// ======================================================================= free functions

void SetApartment(Apartment apartment) {
  // Takes effect when Default makes its next runtime; one that exists keeps its apartment.
  std::lock_guard<std::mutex> g(g_defaultMutex);
  g_apartment = apartment;
}

HRESULT CreateInstance(std::string_view busName, std::string_view interfaceName, std::shared_ptr<IUnknown>* object,
                       const CreateOptions& options) {
  // Done before the runtime is fetched, so the pointer is null even if there is none.
  if (object) object->reset();
  auto runtime = Runtime::Default();
  if (!runtime) return CO_E_SERVER_EXEC_FAILURE;
  return runtime->CreateInstance(busName, interfaceName, object, options);
}

HRESULT QueryInterfaceByName(const std::shared_ptr<IUnknown>& object, std::string_view interfaceName,
                             std::shared_ptr<IUnknown>* result) {
  if (!result) return E_POINTER;
  result->reset();
  if (!object) return E_POINTER;
  if (auto* remote = dynamic_cast<IRemote*>(object.get())) return remote->QueryRemote(interfaceName, result);
  const auto* d = detail::FindInterface(interfaceName);
  if (!d || !d->Supports(object.get()))
    return Fail(E_NOINTERFACE, "The object has no interface " + std::string(interfaceName));
  *result = object;
  return S_OK;
}

// A null token means that there is no runtime; the handler will then not be called.
std::shared_ptr<void> WatchServerStarts(std::string_view busName, std::function<void()> started) {
  auto runtime = Runtime::Default();
  if (!runtime) return nullptr;
  return runtime->WatchServerStarts(busName, std::move(started));
}

std::shared_ptr<void> WatchServerEnds(std::string_view busName, std::function<void()> ended) {
  auto runtime = Runtime::Default();
  if (!runtime) return nullptr;
  return runtime->WatchServerEnds(busName, std::move(ended));
}

void ShutdownComponents() {
  std::shared_ptr<Runtime> runtime;
  {
    std::lock_guard<std::mutex> g(g_defaultMutex);
    // Taken out under the mutex but shut down after it, because Stop waits for threads and runs
    // destructors that may ask for the default runtime themselves.
    runtime.swap(g_default);
  }
  if (runtime) runtime->Shutdown();
}

}  // namespace vyd::component
