/*
 * Carries component calls, events and object references over D-Bus through QtDBus. An outgoing
 * call collects arguments with Put, waits for the reply and splits it into a status and out
 * values; an incoming call reads with Get and answers in that same layout. Failures travel as
 * error replies whose name holds the status, and StatusFromError turns them, and the bus's own
 * errors, into a status plus the thread's error text. RemoteObject caches the proxies and event
 * channels of one remote object. References cross as a pair of bus name and path, which
 * RuntimeCore makes and resolves.
 */
#include "platform/component/Glue.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "common/Format.h"
#include "common/QtText.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/component/RuntimeCore.h"

namespace vyd::component::detail {

using vyd::platform::CO_E_SERVER_EXEC_FAILURE;
using vyd::platform::E_FAIL;
using vyd::platform::E_INVALIDARG;
using vyd::platform::E_NOINTERFACE;
using vyd::platform::E_NOTIMPL;
using vyd::platform::E_OUTOFMEMORY;
using vyd::platform::E_POINTER;
using vyd::platform::ErrorInfo;
using vyd::platform::FAILED;
using vyd::platform::REGDB_E_CLASSNOTREG;
using vyd::platform::S_OK;
using vyd::platform::SUCCEEDED;

namespace {

std::string Text(const QString& s) { return s.toStdString(); }

// Sets the calling thread's error text and hands hr back, so that a failure path is a single
// return statement.
HRESULT Fail(HRESULT hr, const std::string& text) {
  vyd::platform::SetErrorInfo(text);
  return hr;
}

// The descriptors by interface name, and the same ones in order of registration. Only pointers are
// kept, so a descriptor has to outlive every lookup. std::less<> lets a string_view be searched
// without building a string.
struct Registry {
  std::mutex mutex;
  std::map<std::string, const InterfaceDescriptor*, std::less<>> byName;
  std::vector<const InterfaceDescriptor*> all;
};
// Built at first use, so a registration made during static initialisation works whatever the order
// of the translation units.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

// Packs the elements into one QDBusArgument. beginArray is told the element type, so even an empty
// vector goes out with its full signature. T has to be a type that QtDBus can stream, hence the
// conversions in the callers.
template <class T>
void PutArray(QList<QVariant>& a, const std::vector<T>& v) {
  QDBusArgument arg;
  arg.beginArray(QMetaType::fromType<T>());
  for (T x : v) arg << x;
  arg.endArray();
  a << QVariant::fromValue(arg);
}

// QtDBus turns arrays of these into QDBusArgument; read them element by element.
template <class Wire, class T>
bool GetArray(const QVariant& v, char code, std::vector<T>* out) {
  // Cleared before the checks, so a refused array leaves an empty vector, whereas a refused scalar
  // leaves its target as it was.
  out->clear();
  if (v.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
  const QDBusArgument arg = v.value<QDBusArgument>();
  // For int32_t the code is 'i', so only "ai" passes; an array "au" is refused rather than
  // reinterpreted.
  if (arg.currentSignature() != QString(QLatin1Char('a')) + QLatin1Char(code)) return false;
  arg.beginArray();
  while (!arg.atEnd()) {
    Wire x{};
    arg >> x;
    out->push_back(static_cast<T>(x));
  }
  arg.endArray();
  return true;
}

template <class Wire, class T>
bool GetScalar(const QVariant& v, T* out) {
  // Demands the exact wire type and converts nothing: a uint argument read into an int32_t gives
  // false.
  if (v.metaType() != QMetaType::fromType<Wire>()) return false;
  *out = static_cast<T>(v.value<Wire>());
  return true;
}

}  // namespace

// ======================================================================= descriptors

void InterfaceDescriptor::Dispatch(IUnknown*, IncomingCall& call) const { call.UnknownMethod(); }

// By default no emitter is attached and the returned token is null.
std::shared_ptr<void> InterfaceDescriptor::AttachEmitter(IUnknown*, std::weak_ptr<RuntimeCore>, const QString&) const {
  return {};
}

// The first descriptor under a name stays and a later one is ignored. The list grows only when the
// map did, so both hold the same descriptors.
void RegisterInterface(const InterfaceDescriptor* descriptor) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.mutex);
  auto [it, fresh] = r.byName.emplace(descriptor->Name(), descriptor);
  if (fresh) r.all.push_back(descriptor);
}

const InterfaceDescriptor* FindInterface(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

// Returns a copy, so the caller can walk it without the lock while further interfaces are being
// registered.
std::vector<const InterfaceDescriptor*> RegisteredInterfaces() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.mutex);
  return r.all;
}

// ======================================================================= values

QString ToWire(std::string_view text) {
  // A D-Bus string cannot contain a zero byte, so the text ends at the first one: five bytes "ab",
  // zero, "cd" go out as "ab".
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  return vyd::ToQString(text);
}

std::string FromWire(const QString& text) { return vyd::FromQString(text); }

// Each scalar overload picks the Qt type that QtDBus sends with the same width and sign: uint8_t
// as 'y', int16_t 'n', uint16_t 'q', int32_t 'i', uint32_t 'u', int64_t 'x', uint64_t 't'. The Get
// overload for the same C++ type has to name the same Qt type, because it accepts no other.
void Put(QList<QVariant>& a, bool v) { a << QVariant(v); }
// fromValue keeps the narrow type; passing the value to a QVariant constructor would widen it to
// int and change the signature of the call.
void Put(QList<QVariant>& a, uint8_t v) { a << QVariant::fromValue(static_cast<uchar>(v)); }
void Put(QList<QVariant>& a, int16_t v) { a << QVariant::fromValue(static_cast<short>(v)); }
void Put(QList<QVariant>& a, uint16_t v) { a << QVariant::fromValue(static_cast<ushort>(v)); }
void Put(QList<QVariant>& a, int32_t v) { a << QVariant(static_cast<int>(v)); }
void Put(QList<QVariant>& a, uint32_t v) { a << QVariant(static_cast<uint>(v)); }
void Put(QList<QVariant>& a, int64_t v) { a << QVariant(static_cast<qlonglong>(v)); }
void Put(QList<QVariant>& a, uint64_t v) { a << QVariant(static_cast<qulonglong>(v)); }
void Put(QList<QVariant>& a, double v) { a << QVariant(v); }
void Put(QList<QVariant>& a, const std::string& v) { a << QVariant(ToWire(v)); }
// Bytes travel as one QByteArray, signature "ay", not element by element. The constructor copies
// them, so v need not outlive the call.
void Put(QList<QVariant>& a, const std::vector<uint8_t>& v) {
  a << QVariant(QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size())));
}
void Put(QList<QVariant>& a, const std::vector<std::string>& v) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(v.size()));
  for (const auto& s : v) list << ToWire(s);
  a << QVariant(list);
}
void Put(QList<QVariant>& a, const std::vector<bool>& v) {
  QDBusArgument arg;
  arg.beginArray(QMetaType::fromType<bool>());
  for (bool x : v) arg << x;
  arg.endArray();
  a << QVariant::fromValue(arg);
}
void Put(QList<QVariant>& a, const std::vector<int16_t>& v) {
  PutArray(a, std::vector<short>(v.begin(), v.end()));
}
void Put(QList<QVariant>& a, const std::vector<uint16_t>& v) {
  PutArray(a, std::vector<ushort>(v.begin(), v.end()));
}
void Put(QList<QVariant>& a, const std::vector<int32_t>& v) { PutArray(a, std::vector<int>(v.begin(), v.end())); }
void Put(QList<QVariant>& a, const std::vector<uint32_t>& v) { PutArray(a, std::vector<uint>(v.begin(), v.end())); }
// int64_t is long on 64-bit Linux while QtDBus streams qlonglong, a distinct type of the same
// size, so the elements are copied into a vector of that type first.
void Put(QList<QVariant>& a, const std::vector<int64_t>& v) {
  PutArray(a, std::vector<qlonglong>(v.begin(), v.end()));
}
void Put(QList<QVariant>& a, const std::vector<uint64_t>& v) {
  PutArray(a, std::vector<qulonglong>(v.begin(), v.end()));
}
void Put(QList<QVariant>& a, const std::vector<double>& v) { PutArray(a, v); }

bool Get(const QVariant& v, bool* out) { return GetScalar<bool>(v, out); }
bool Get(const QVariant& v, uint8_t* out) { return GetScalar<uchar>(v, out); }
bool Get(const QVariant& v, int16_t* out) { return GetScalar<short>(v, out); }
bool Get(const QVariant& v, uint16_t* out) { return GetScalar<ushort>(v, out); }
bool Get(const QVariant& v, int32_t* out) { return GetScalar<int>(v, out); }
bool Get(const QVariant& v, uint32_t* out) { return GetScalar<uint>(v, out); }
bool Get(const QVariant& v, int64_t* out) { return GetScalar<qlonglong>(v, out); }
bool Get(const QVariant& v, uint64_t* out) { return GetScalar<qulonglong>(v, out); }
bool Get(const QVariant& v, double* out) { return GetScalar<double>(v, out); }
// Accepts a plain string only; an object path arrives as another Qt type and is refused.
bool Get(const QVariant& v, std::string* out) {
  if (v.metaType() != QMetaType::fromType<QString>()) return false;
  *out = FromWire(v.toString());
  return true;
}
bool Get(const QVariant& v, std::vector<uint8_t>* out) {
  if (v.metaType() != QMetaType::fromType<QByteArray>()) return false;
  // Held in a local, so that both ends of the range below belong to the same buffer.
  QByteArray bytes = v.toByteArray();
  out->assign(reinterpret_cast<const uint8_t*>(bytes.constData()),
              reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
  return true;
}
bool Get(const QVariant& v, std::vector<std::string>* out) {
  if (v.metaType() != QMetaType::fromType<QStringList>()) return false;
  out->clear();
  for (const QString& s : v.toStringList()) out->push_back(FromWire(s));
  return true;
}
// The letter is the D-Bus code of the element and has to agree with the Wire type: GetArray checks
// the signature by the letter but reads by the type.
bool Get(const QVariant& v, std::vector<bool>* out) { return GetArray<bool>(v, 'b', out); }
bool Get(const QVariant& v, std::vector<int16_t>* out) { return GetArray<short>(v, 'n', out); }
bool Get(const QVariant& v, std::vector<uint16_t>* out) { return GetArray<ushort>(v, 'q', out); }
bool Get(const QVariant& v, std::vector<int32_t>* out) { return GetArray<int>(v, 'i', out); }
bool Get(const QVariant& v, std::vector<uint32_t>* out) { return GetArray<uint>(v, 'u', out); }
bool Get(const QVariant& v, std::vector<int64_t>* out) { return GetArray<qlonglong>(v, 'x', out); }
bool Get(const QVariant& v, std::vector<uint64_t>* out) { return GetArray<qulonglong>(v, 't', out); }
bool Get(const QVariant& v, std::vector<double>* out) { return GetArray<double>(v, 'd', out); }

void Put(QList<QVariant>& a, const QDBusArgument& v) { a << QVariant::fromValue(v); }

// Accepts an argument of whatever signature; the contents are neither checked nor read here, which
// leaves both to the caller.
bool Get(const QVariant& v, QDBusArgument* out) {
  if (v.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
  *out = v.value<QDBusArgument>();
  return true;
}

// ---- variant arrays

namespace {

// The longest array D-Bus carries, in bytes.
constexpr size_t kMaxArrayBytes = size_t{1} << 26;

// A row of n integers, as QtDBus needs a registered type to know the element signature of
// an array of structures ("(ii)" for two columns).
template <size_t N>
struct IntRow {
  std::array<int, N> v{};
};
// qDBusRegisterMetaType streams a default row through this operator to learn the signature, so it
// has to write exactly N integers inside one structure.
template <size_t N>
QDBusArgument& operator<<(QDBusArgument& a, const IntRow<N>& r) {
  a.beginStructure();
  for (int x : r.v) a << x;
  a.endStructure();
  return a;
}
// Needed for the registration, which takes both directions; the Get for variant slots reads its
// rows by hand and does not come through here.
template <size_t N>
const QDBusArgument& operator>>(const QDBusArgument& a, IntRow<N>& r) {
  a.beginStructure();
  for (int& x : r.v) a >> x;
  a.endStructure();
  return a;
}
template <size_t N>
QMetaType RegisteredRow() {
  // Registered once for each N, at first use; a second thread arriving meanwhile waits for the
  // static to be initialised.
  static const QMetaType type = [] {
    qDBusRegisterMetaType<IntRow<N>>();
    return QMetaType::fromType<IntRow<N>>();
  }();
  return type;
}
// The number of columns is known at run time but IntRow needs it at compile time, hence one case
// for each. Zero and numbers above 8 would land in the default and get the eight-column type, so
// they have to be sorted out beforehand.
QMetaType RowType(size_t columns) {
  switch (columns) {
    case 1: return RegisteredRow<1>();
    case 2: return RegisteredRow<2>();
    case 3: return RegisteredRow<3>();
    case 4: return RegisteredRow<4>();
    case 5: return RegisteredRow<5>();
    case 6: return RegisteredRow<6>();
    case 7: return RegisteredRow<7>();
    default: return RegisteredRow<8>();
  }
}
static_assert(kMaxVariantColumns == 8, "RowType has a row type for each number of columns");

// The D-Bus signature for a number of columns: 0 gives "ai", 3 gives "a(iii)". Get compares it
// with what arrived, and the error texts quote it.
std::string Form(size_t columns) {
  if (columns == 0) return "ai";
  return "a(" + std::string(columns, 'i') + ")";
}

}  // namespace

// Tells whether v can travel in an argument declared with this many columns, where 0 means a
// one-dimensional list. It checks both the shape and the size limit of a D-Bus array.
bool VariantFits(const VariantArray& v, size_t columns) {
  if (columns > kMaxVariantColumns) return false;
  // A value that is not an array passes without any check of shape or size.
  if (!v.IsArray()) return true;
  // An integer takes 4 bytes, so a list may have up to 67108864 / 4 = 16777216 elements.
  if (columns == 0) return v.Dimensions() == 1 && v.Count() <= kMaxArrayBytes / 4;
  // a structure starts at a multiple of 8 bytes
  const size_t rowBytes = (columns * 4 + 7) / 8 * 8;
  // Three columns take 12 bytes, rounded up to 16, so Count may be at most 67108864 / 16 =
  // 4194304.
  return v.Dimensions() == 2 && v.Columns() == columns && v.Count() <= kMaxArrayBytes / rowBytes;
}

// The refusal on the calling side: it sets the error text and returns E_INVALIDARG, so the method
// can return it directly in place of making the call.
HRESULT VariantRefused(const char* interfaceName, const char* member, const char* argument, size_t columns) {
  return Fail(E_INVALIDARG, std::string("The call ") + interfaceName + "." + member + " was not sent: " + argument +
                                " does not hold an array of the form " + Form(columns) +
                                " that fits in a message");
}

// The same finding as plain text; it neither sets the error information nor chooses a status.
std::string VariantUnfit(const char* argument, size_t columns) {
  return std::string(argument) + " does not hold an array of the form " + Form(columns) +
         " that fits in a message";
}

// Writes the flat element list as "ai" or as rows of a structure. The size is not checked here, so
// VariantFits has to be asked first.
void Put(QList<QVariant>& a, const VariantWire& v) {
  const std::vector<int32_t>& e = v.value->Elements();
  QDBusArgument arg;
  if (v.columns == 0) {
    arg.beginArray(QMetaType::fromType<int>());
    for (int32_t x : e) arg << static_cast<int>(x);
  } else {
    // QtDBus takes the array's signature from the registered row type, while the structures are
    // streamed by hand below; both have to describe the same number of integers.
    arg.beginArray(RowType(v.columns));
    // row is the index of a row's first element, and an incomplete row at the end is left out.
    // With 2 columns and 6 elements it takes the values 0, 2 and 4.
    for (size_t row = 0; row + v.columns <= e.size(); row += v.columns) {
      arg.beginStructure();
      for (size_t c = 0; c < v.columns; ++c) arg << static_cast<int>(e[row + c]);
      arg.endStructure();
    }
  }
  arg.endArray();
  a << QVariant::fromValue(arg);
}

bool Get(const QVariant& v, VariantSlot* slot) {
  if (slot->columns > kMaxVariantColumns) return false;
  if (v.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
  const QDBusArgument arg = v.value<QDBusArgument>();
  // The whole signature is compared, "a(ii)" for two columns, so the loops below can read integers
  // without testing each of them.
  if (arg.currentSignature() != QString::fromStdString(Form(slot->columns))) return false;
  // Rows are gathered one after another in a local list, and the slot's target is assigned only at
  // the end; a refusal leaves it unchanged.
  std::vector<int32_t> elements;
  arg.beginArray();
  while (!arg.atEnd()) {
    if (slot->columns == 0) {
      int x = 0;
      arg >> x;
      elements.push_back(x);
      continue;
    }
    arg.beginStructure();
    for (size_t c = 0; c < slot->columns; ++c) {
      int x = 0;
      arg >> x;
      elements.push_back(x);
    }
    arg.endStructure();
  }
  arg.endArray();
  *slot->out = slot->columns == 0 ? VariantArray::List(std::move(elements))
                                  : VariantArray::Rows(slot->columns, std::move(elements));
  return true;
}

// ---- the fields of structs

namespace {

// Streams into an argument that is already being built, where PutArray starts one of its own. Each
// element is cast on the way, so no converted copy of the array is needed.
template <class Wire, class T>
void WriteElements(QDBusArgument& a, const T* v, size_t n) {
  a.beginArray(QMetaType::fromType<Wire>());
  for (size_t i = 0; i < n; ++i) a << static_cast<Wire>(v[i]);
  a.endArray();
}

// Reads up to the end of the array without looking at its signature, so the caller has to know
// that an array of Wire comes next. Old contents of the vector are dropped.
template <class Wire, class T>
bool ReadElements(const QDBusArgument& a, std::vector<T>* out) {
  out->clear();
  a.beginArray();
  while (!a.atEnd()) {
    Wire x{};
    a >> x;
    out->push_back(static_cast<T>(x));
  }
  a.endArray();
  return true;
}

// Exactly n elements into v[0..n-1]; an element beyond n is not read.
template <class Wire, class T>
bool ReadExactly(const QDBusArgument& a, T* v, size_t n) {
  size_t count = 0;
  a.beginArray();
  while (!a.atEnd()) {
    // The array is left open on this return, so nothing more should be read from the argument
    // after a false result.
    if (count == n) return false;
    Wire x{};
    a >> x;
    v[count++] = static_cast<T>(x);
  }
  a.endArray();
  // Too few elements fail as well, but those read have already been stored: with n = 4 and three
  // elements, v[0] to v[2] are overwritten and the result is false.
  return count == n;
}

// Returns true in every case; the type of the field is not examined.
template <class Wire, class T>
bool ReadField(const QDBusArgument& a, T* out) {
  Wire x{};
  a >> x;
  *out = static_cast<T>(x);
  return true;
}

}  // namespace

// Write and Read do for one field inside a structure what Put and Get do for a whole argument.
// They stream in place, so the fields have to be read in the order in which they were written and
// with the same types.
void Write(QDBusArgument& a, bool v) { a << v; }
void Write(QDBusArgument& a, uint8_t v) { a << static_cast<uchar>(v); }
void Write(QDBusArgument& a, int16_t v) { a << static_cast<short>(v); }
void Write(QDBusArgument& a, uint16_t v) { a << static_cast<ushort>(v); }
void Write(QDBusArgument& a, int32_t v) { a << static_cast<int>(v); }
void Write(QDBusArgument& a, uint32_t v) { a << static_cast<uint>(v); }
void Write(QDBusArgument& a, int64_t v) { a << static_cast<qlonglong>(v); }
void Write(QDBusArgument& a, uint64_t v) { a << static_cast<qulonglong>(v); }
void Write(QDBusArgument& a, double v) { a << v; }
void Write(QDBusArgument& a, const std::string& v) { a << ToWire(v); }
// Gives the same "ay" as WriteArray for uint8_t, so a vector and a fixed array of bytes look alike
// on the wire.
void Write(QDBusArgument& a, const std::vector<uint8_t>& v) {
  a << QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}
void Write(QDBusArgument& a, const std::vector<std::string>& v) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(v.size()));
  for (const auto& s : v) list << ToWire(s);
  a << list;
}
// vector<bool> packs its elements and offers no pointer to them, so WriteElements cannot be used.
void Write(QDBusArgument& a, const std::vector<bool>& v) {
  a.beginArray(QMetaType::fromType<bool>());
  for (bool x : v) a << x;
  a.endArray();
}
void Write(QDBusArgument& a, const std::vector<int16_t>& v) { WriteElements<short>(a, v.data(), v.size()); }
void Write(QDBusArgument& a, const std::vector<uint16_t>& v) { WriteElements<ushort>(a, v.data(), v.size()); }
void Write(QDBusArgument& a, const std::vector<int32_t>& v) { WriteElements<int>(a, v.data(), v.size()); }
void Write(QDBusArgument& a, const std::vector<uint32_t>& v) { WriteElements<uint>(a, v.data(), v.size()); }
void Write(QDBusArgument& a, const std::vector<int64_t>& v) {
  WriteElements<qlonglong>(a, v.data(), v.size());
}
void Write(QDBusArgument& a, const std::vector<uint64_t>& v) {
  WriteElements<qulonglong>(a, v.data(), v.size());
}
void Write(QDBusArgument& a, const std::vector<double>& v) { WriteElements<double>(a, v.data(), v.size()); }

bool Read(const QDBusArgument& a, bool* out) { return ReadField<bool>(a, out); }
bool Read(const QDBusArgument& a, uint8_t* out) { return ReadField<uchar>(a, out); }
bool Read(const QDBusArgument& a, int16_t* out) { return ReadField<short>(a, out); }
bool Read(const QDBusArgument& a, uint16_t* out) { return ReadField<ushort>(a, out); }
bool Read(const QDBusArgument& a, int32_t* out) { return ReadField<int>(a, out); }
bool Read(const QDBusArgument& a, uint32_t* out) { return ReadField<uint>(a, out); }
bool Read(const QDBusArgument& a, int64_t* out) { return ReadField<qlonglong>(a, out); }
bool Read(const QDBusArgument& a, uint64_t* out) { return ReadField<qulonglong>(a, out); }
bool Read(const QDBusArgument& a, double* out) { return ReadField<double>(a, out); }
// QtDBus streams QString, not std::string, so the text passes through a QString and FromWire.
bool Read(const QDBusArgument& a, std::string* out) {
  QString s;
  a >> s;
  *out = FromWire(s);
  return true;
}
bool Read(const QDBusArgument& a, std::vector<uint8_t>* out) {
  QByteArray bytes;
  a >> bytes;
  out->assign(reinterpret_cast<const uint8_t*>(bytes.constData()),
              reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
  return true;
}
bool Read(const QDBusArgument& a, std::vector<std::string>* out) {
  QStringList list;
  a >> list;
  out->clear();
  for (const QString& s : list) out->push_back(FromWire(s));
  return true;
}
// Reading can share ReadElements although writing cannot: it appends with push_back and needs no
// pointer.
bool Read(const QDBusArgument& a, std::vector<bool>* out) { return ReadElements<bool>(a, out); }
bool Read(const QDBusArgument& a, std::vector<int16_t>* out) { return ReadElements<short>(a, out); }
bool Read(const QDBusArgument& a, std::vector<uint16_t>* out) { return ReadElements<ushort>(a, out); }
bool Read(const QDBusArgument& a, std::vector<int32_t>* out) { return ReadElements<int>(a, out); }
bool Read(const QDBusArgument& a, std::vector<uint32_t>* out) { return ReadElements<uint>(a, out); }
bool Read(const QDBusArgument& a, std::vector<int64_t>* out) { return ReadElements<qlonglong>(a, out); }
bool Read(const QDBusArgument& a, std::vector<uint64_t>* out) { return ReadElements<qulonglong>(a, out); }
bool Read(const QDBusArgument& a, std::vector<double>* out) { return ReadElements<double>(a, out); }

// A fixed array is written without a separate length. The matching ReadArray demands exactly its
// own n, so both sides have to agree on the size.
void WriteArray(QDBusArgument& a, const bool* v, size_t n) { WriteElements<bool>(a, v, n); }
void WriteArray(QDBusArgument& a, const uint8_t* v, size_t n) {
  a << QByteArray(reinterpret_cast<const char*>(v), static_cast<qsizetype>(n));
}
void WriteArray(QDBusArgument& a, const int16_t* v, size_t n) { WriteElements<short>(a, v, n); }
void WriteArray(QDBusArgument& a, const uint16_t* v, size_t n) { WriteElements<ushort>(a, v, n); }
void WriteArray(QDBusArgument& a, const int32_t* v, size_t n) { WriteElements<int>(a, v, n); }
void WriteArray(QDBusArgument& a, const uint32_t* v, size_t n) { WriteElements<uint>(a, v, n); }
void WriteArray(QDBusArgument& a, const int64_t* v, size_t n) { WriteElements<qlonglong>(a, v, n); }
void WriteArray(QDBusArgument& a, const uint64_t* v, size_t n) { WriteElements<qulonglong>(a, v, n); }
void WriteArray(QDBusArgument& a, const double* v, size_t n) { WriteElements<double>(a, v, n); }

bool ReadArray(const QDBusArgument& a, bool* v, size_t n) { return ReadExactly<bool>(a, v, n); }
bool ReadArray(const QDBusArgument& a, uint8_t* v, size_t n) {
  QByteArray bytes;
  a >> bytes;
  // v has room for n bytes, so the length is compared before the copy. A shorter array is refused
  // too, and unlike in ReadExactly v is still untouched then.
  if (static_cast<size_t>(bytes.size()) != n) return false;
  std::memcpy(v, bytes.constData(), n);
  return true;
}
bool ReadArray(const QDBusArgument& a, int16_t* v, size_t n) { return ReadExactly<short>(a, v, n); }
bool ReadArray(const QDBusArgument& a, uint16_t* v, size_t n) { return ReadExactly<ushort>(a, v, n); }
bool ReadArray(const QDBusArgument& a, int32_t* v, size_t n) { return ReadExactly<int>(a, v, n); }
bool ReadArray(const QDBusArgument& a, uint32_t* v, size_t n) { return ReadExactly<uint>(a, v, n); }
bool ReadArray(const QDBusArgument& a, int64_t* v, size_t n) { return ReadExactly<qlonglong>(a, v, n); }
bool ReadArray(const QDBusArgument& a, uint64_t* v, size_t n) { return ReadExactly<qulonglong>(a, v, n); }
bool ReadArray(const QDBusArgument& a, double* v, size_t n) { return ReadExactly<double>(a, v, n); }

void PutAddress(QList<QVariant>& a, const ObjectAddress& address) {
  QDBusArgument arg;
  arg.beginStructure();
  // D-Bus knows no empty object path, so an address without one is sent with the path "/".
  arg << address.bus << QDBusObjectPath(address.path.isEmpty() ? QStringLiteral("/") : address.path);
  arg.endStructure();
  a << QVariant::fromValue(arg);
}

// Takes nothing but a structure of a string and an object path, and changes out only on success. A
// path "/" is handed on as it came, not turned back into an empty one.
bool GetAddress(const QVariant& v, ObjectAddress* out) {
  if (v.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
  const QDBusArgument arg = v.value<QDBusArgument>();
  if (arg.currentSignature() != QLatin1String("(so)")) return false;
  QString bus;
  QDBusObjectPath path;
  arg.beginStructure();
  arg >> bus >> path;
  arg.endStructure();
  out->bus = bus;
  out->path = path.path();
  return true;
}

// ======================================================================= references

std::shared_ptr<RemoteObject> RemoteOf(const std::shared_ptr<IUnknown>& object) {
  if (!object) return nullptr;
  // The object may be the RemoteObject itself or a proxy for one of its interfaces; both lead to
  // the same RemoteObject. An object of this process is neither and gives null.
  if (auto remote = std::dynamic_pointer_cast<RemoteObject>(object)) return remote;
  if (auto* proxy = dynamic_cast<Proxy*>(object.get())) return proxy->Remote();
  return nullptr;
}

// Makes the proxy without asking the server whether the object has the interface; QueryRemote is
// the variant that asks.
HRESULT ProxyFor(const std::shared_ptr<RemoteObject>& remote, std::string_view interfaceName,
                 std::shared_ptr<IUnknown>* result) {
  return remote->Proxy(interfaceName, false, result);
}

RemoteObject::RemoteObject(std::shared_ptr<RuntimeCore> core, QString bus, QString path)
    : core_(std::move(core)), bus_(std::move(bus)), path_(std::move(path)) {}

// Reports the release together with the count in serverRefs_. The shared core_ keeps the core
// alive until the report has been made.
RemoteObject::~RemoteObject() { core_->RemoteReleased(bus_, path_, serverRefs_.load()); }

std::shared_ptr<void> RemoteObject::Channel(const std::string& interfaceName,
                                           const std::function<std::shared_ptr<void>()>& make) {
  // Held while make runs, so make must not call Channel or Proxy of this object: the mutex is not
  // recursive. If make returns null, the next call tries again.
  std::lock_guard<std::mutex> g(mutex_);
  auto& slot = channels_[interfaceName];
  if (!slot) slot = make();
  return slot;
}

HRESULT RemoteObject::QueryRemote(std::string_view interfaceName, std::shared_ptr<IUnknown>* result) {
  return Proxy(interfaceName, true, result);
}

// Finds or makes the proxy for one interface, asking the server first when ask is set. The lock
// covers only the two looks into the cache, not the remote call or the creation, because the wait
// may be long and other calls may be served meanwhile.
HRESULT RemoteObject::Proxy(std::string_view interfaceName, bool ask, std::shared_ptr<IUnknown>* result) {
  if (!result) return E_POINTER;
  result->reset();
  {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = proxies_.find(interfaceName);
    if (it != proxies_.end()) {
      // The cache holds weak pointers, so an entry whose last user has gone yields null and a new
      // proxy is made below.
      if ((*result = it->second.lock())) return S_OK;
    }
  }
  const InterfaceDescriptor* descriptor = FindInterface(interfaceName);
  if (!descriptor)
    return Fail(E_NOINTERFACE, "This program has no stand-in for the interface " + std::string(interfaceName));
  if (ask) {
    QDBusMessage call = QDBusMessage::createMethodCall(bus_, path_, QLatin1String(kComponentInterface),
                                                       QStringLiteral("QueryInterface"));
    call << QString::fromUtf8(interfaceName.data(), static_cast<int>(interfaceName.size()));
    // The object existed only in the server that made it, so starting a new server would not help.
    // Without automatic start a server that has ended shows up as an unknown name, which becomes
    // RPC_E_DISCONNECTED.
    call.setAutoStartService(false);
    uint32_t started = vyd::platform::DefaultClock().TickCount();
    QDBusMessage reply = core_->CallAndWait(call, core_->options.callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
      // The elapsed time lets StatusFromError tell a call that used up its limit from a server
      // that ended early; false says that this was not a creation request.
      ErrorContext context{bus_, path_, QLatin1String(kComponentInterface), QStringLiteral("QueryInterface"), false,
                           core_->options.callTimeoutMs,
                           vyd::platform::TicksSince(started, vyd::platform::DefaultClock().TickCount())};
      return StatusFromError(reply, context);
    }
  }
  // shared_from_this requires that this RemoteObject is already owned by a shared_ptr.
  std::shared_ptr<IUnknown> made = descriptor->CreateProxy(shared_from_this());
  if (!made) return Fail(E_NOINTERFACE, "No stand-in for the interface " + std::string(interfaceName));
  std::lock_guard<std::mutex> g(mutex_);
  auto& slot = proxies_[std::string(interfaceName)];
  // Another thread may have made the same proxy while the lock was free. The one already in the
  // cache wins, so callers share it, and the local one is dropped.
  if (auto raced = slot.lock()) {
    *result = std::move(raced);
  } else {
    slot = made;
    *result = std::move(made);
  }
  return S_OK;
}

// ======================================================================= status errors

QDBusMessage StatusErrorReply(const QDBusMessage& call, HRESULT hr, const std::optional<ErrorInfo>& info) {
  // E_FAIL gives the prefix followed by 80004005. The cast to unsigned avoids a minus sign, and
  // the padding keeps small values at eight digits.
  QString name = QLatin1String(kStatusErrorPrefix) +
                 QString::number(static_cast<uint32_t>(hr), 16).rightJustified(8, QLatin1Char('0')).toUpper();
  // Without error info a general text is sent, and the flag below tells the receiver not to take
  // it for error info.
  QString text = info ? ToWire(info->description)
                      : QString::fromStdString(vyd::Format("The call failed with the status 0x%08X",
                                                           static_cast<unsigned>(hr)));
  QDBusMessage reply = call.createErrorReply(name, text);
  // The error text goes first (QtDBus puts it there); then the source and whether the
  // server had set error info at all.
  reply.setArguments(QList<QVariant>{QVariant(info ? ToWire(info->source) : QString()), QVariant(bool(info))});
  return reply;
}

// Turns an error reply into a failure code and sets or clears the calling thread's error
// information to match, so it has to run on the thread that will read it. Names with the status
// prefix come first, then the known errors of the bus; the remaining ones become E_FAIL.
HRESULT StatusFromError(const QDBusMessage& error, const ErrorContext& context) {
  const QString name = error.errorName();
  const std::string message = FromWire(error.errorMessage());
  const std::string dest = Text(context.destination);
  if (name.startsWith(QLatin1String(kStatusErrorPrefix))) {
    bool ok = false;
    // The digits after the prefix are the status: "80004005" becomes 0x80004005, which is E_FAIL.
    // Digits that cannot be read give E_FAIL as well.
    uint32_t value = name.mid(static_cast<qsizetype>(std::strlen(kStatusErrorPrefix))).toUInt(&ok, 16);
    HRESULT hr = ok ? static_cast<HRESULT>(value) : E_FAIL;
    // An error reply must not look like success: "00000001" would otherwise come out as S_FALSE.
    if (!FAILED(hr)) hr = E_FAIL;
    QList<QVariant> args = error.arguments();
    std::string text, source;
    // An argument that is missing or of another type leaves its default in place: empty texts, and
    // error info taken as present.
    bool hasInfo = true;
    if (args.size() >= 1) Get(args[0], &text);
    if (args.size() >= 2) Get(args[1], &source);
    if (args.size() >= 3) Get(args[2], &hasInfo);
    if (hasInfo)
      vyd::platform::SetErrorInfo(text, source);
    else
      vyd::platform::ClearErrorInfo();
    return hr;
  }
  auto is = [&](const char* n) { return name == QLatin1String(n); };
  if (is("org.freedesktop.DBus.Error.ServiceUnknown") || is("org.freedesktop.DBus.Error.NameHasNoOwner")) {
    // The same bus error has two meanings. During a creation nothing could be started under the
    // name; for an existing object the process that held it has gone.
    if (context.creation)
      return Fail(REGDB_E_CLASSNOTREG,
                  "The server " + dest + " is not registered: no D-Bus activation file names it (" + message + ")");
    return Fail(RPC_E_DISCONNECTED, "The server of the object " + Text(context.path) + " (" + dest + ") has ended");
  }
  if (is("org.freedesktop.DBus.Error.UnknownObject")) {
    // Likewise here: a creation request was sent to the class object's path, any other call to an
    // object that existed before.
    if (context.creation)
      return Fail(REGDB_E_CLASSNOTREG, "The server " + dest + " has no class at " + Text(context.path));
    return Fail(RPC_E_DISCONNECTED, "The object " + Text(context.path) + " of " + dest + " no longer exists");
  }
  if (is("org.freedesktop.DBus.Error.UnknownInterface"))
    return Fail(E_NOINTERFACE, "The object " + Text(context.path) + " has no interface " + Text(context.interfaceName));
  if (is("org.freedesktop.DBus.Error.UnknownMethod"))
    return Fail(E_NOTIMPL, "The interface " + Text(context.interfaceName) + " of " + dest + " has no method " +
                               Text(context.member) + " (" + message + ")");
  if (is("org.freedesktop.DBus.Error.InvalidArgs") || is("org.freedesktop.DBus.Error.InvalidSignature"))
    return Fail(E_INVALIDARG, "The call " + Text(context.interfaceName) + "." + Text(context.member) +
                                  " was refused: " + message);
  if (is("org.freedesktop.DBus.Error.AccessDenied")) return Fail(E_ACCESSDENIED, message);
  if (is("org.freedesktop.DBus.Error.NoMemory") || is("org.freedesktop.DBus.Error.LimitsExceeded"))
    return Fail(E_OUTOFMEMORY, message);
  // The bus reports failures of an activation under several names with this prefix, such as
  // Spawn.ExecFailed and Spawn.ChildExited, so the prefix is compared.
  if (name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
    return Fail(CO_E_SERVER_EXEC_FAILURE, "The server " + dest + " could not be started: " + message);
  if (is("org.freedesktop.DBus.Error.Disconnected"))
    return Fail(RPC_E_DISCONNECTED, "The connection to the bus is lost");
  // NoReply alone is ambiguous: it comes when the time is up, but also when the other side leaves
  // the bus without answering. The elapsed time decides between the two.
  bool timedOut = is("org.freedesktop.DBus.Error.TimedOut") || is("org.freedesktop.DBus.Error.Timeout");
  if (timedOut || is("org.freedesktop.DBus.Error.NoReply")) {
    // (the bus library's timers may fire a little early)
    uint32_t slack = std::max<uint32_t>(50, context.boundMs / 10);
    // With a bound of 30000 ms the slack is 3000, so NoReply after 27000 ms counts as a timeout;
    // with 200 ms the slack is 50 and the line lies at 150. A bound of 0 is not compared.
    bool bound = context.boundMs != 0 && context.elapsedMs + slack >= context.boundMs;
    if (context.creation) {
      if (timedOut || bound)
        return Fail(CO_E_SERVER_EXEC_FAILURE,
                    vyd::Format("The server %s did not come up within %u ms", dest.c_str(), context.boundMs));
      return Fail(CO_E_SERVER_EXEC_FAILURE, "The server " + dest + " ended before it answered the creation request");
    }
    if (timedOut || bound)
      return Fail(RPC_E_TIMEOUT, vyd::Format("No answer to %s.%s from %s within %u ms", Text(context.interfaceName).c_str(),
                                             Text(context.member).c_str(), dest.c_str(), context.boundMs));
    return Fail(RPC_E_DISCONNECTED, "The server " + dest + " ended before it answered " +
                                        Text(context.interfaceName) + "." + Text(context.member));
  }
  return Fail(E_FAIL, Text(name) + ": " + message);
}

// ======================================================================= incoming calls

IncomingCall::IncomingCall(std::shared_ptr<RuntimeCore> core, const QDBusMessage& message)
    : core_(std::move(core)), message_(message), member_(message.member()), args_(message.arguments()) {}

// Compares the complete signature in one step. On a mismatch the stored error is what Reply sends,
// and the arguments must not be read.
bool IncomingCall::Expect(const char* signature) {
  if (message_.signature() == QLatin1String(signature)) return true;
  errorName_ = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
  errorText_ = QStringLiteral("%1.%2 takes (%3), not (%4)")
                   .arg(message_.interface(), member_, QLatin1String(signature), message_.signature());
  return false;
}

bool IncomingCall::GetRef(int index, std::shared_ptr<IUnknown>* out) {
  out->reset();
  ObjectAddress address;
  // Covers a missing argument and one that is not an address. An address of the right form can
  // still be refused by Resolve, so the result, not *out, tells whether the reference is valid.
  if (index < 0 || index >= args_.size() || !GetAddress(args_[index], &address)) return false;
  bool valid = true;
  *out = core_->Resolve(address, &valid);
  return valid;
}

void IncomingCall::BadArguments() {
  // Keeps the more exact text that Expect may have stored.
  if (!errorName_.isEmpty()) return;
  errorName_ = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
  errorText_ = QStringLiteral("The arguments of %1.%2 are not valid (an object reference that is no longer valid?)")
                   .arg(message_.interface(), member_);
}

// On the caller's side StatusFromError turns this error into E_NOTIMPL.
void IncomingCall::UnknownMethod() {
  errorName_ = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
  errorText_ = QStringLiteral("The interface %1 has no method %2").arg(message_.interface(), member_);
}

void IncomingCall::PutRef(const std::shared_ptr<IUnknown>& object) {
  // For a received message service() is the sender, so the reference is marshalled for the process
  // that made the call.
  PutAddress(outs_, core_->MarshalRef(object, message_.service()));
}

void IncomingCall::Fault(const std::string& what) {
  // Replaces whatever status the method had reached and drops its out values, since a failed call
  // returns none. The text is left on this thread for Reply to collect, so Reply has to run on the
  // same thread afterwards.
  hr_ = RPC_E_SERVERFAULT;
  outs_.clear();
  vyd::platform::SetErrorInfo("The server failed in " + Text(message_.interface()) + "." + Text(member_) + ": " + what);
  vyd::platform::LogLine(vyd::platform::LogLevel::Error,
                         "a call of " + Text(message_.interface()) + "." + Text(member_) + " failed: " + what);
}

QDBusMessage IncomingCall::Reply() {
  // An error in the form of the call goes before the status, because the method did not run
  // properly and its status means nothing.
  if (!errorName_.isEmpty()) return message_.createErrorReply(errorName_, errorText_);
  // GetErrorInfo takes the text and empties the slot, so it has to be called on the thread that
  // ran the method, and once only.
  if (FAILED(hr_)) return StatusErrorReply(message_, hr_, vyd::platform::GetErrorInfo());
  // A method can succeed after an inner failure that left a text behind; without this the next
  // failing call on this thread might send it.
  vyd::platform::ClearErrorInfo();
  // The status is the first value even on success, so S_FALSE and other success codes reach the
  // caller. OutgoingCall::Invoke expects this layout.
  QList<QVariant> args{QVariant(static_cast<int>(hr_))};
  args += outs_;
  return message_.createReply(args);
}

// ======================================================================= outgoing calls

OutgoingCall::OutgoingCall(const RemoteObject& target, const char* interfaceName, const char* member)
    : target_(target), interface_(QLatin1String(interfaceName)), member_(QLatin1String(member)) {}

void OutgoingCall::PutRef(const std::shared_ptr<IUnknown>& object) {
  PutAddress(args_, target_.Core()->MarshalRef(object, target_.Bus()));
}

// Sends the collected arguments, waits, and returns the server's status. The out values can be
// read only after a reply of the expected form.
HRESULT OutgoingCall::Invoke(const char* replySignature) {
  const auto& core = target_.Core();
  // Checked before sending, so a call made after the program has left the bus fails at once
  // instead of waiting.
  if (core->stopped) return Fail(RPC_E_DISCONNECTED, "This program has left the bus");
  QDBusMessage call = QDBusMessage::createMethodCall(target_.Bus(), target_.Path(), interface_, member_);
  call.setArguments(args_);
  // An existing object cannot be found in a newly started server, so none is started for the call.
  call.setAutoStartService(false);
  uint32_t started = vyd::platform::DefaultClock().TickCount();
  QDBusMessage reply = core->CallAndWait(call, core->options.callTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    ErrorContext context{target_.Bus(), target_.Path(), interface_, member_, false, core->options.callTimeoutMs,
                         vyd::platform::TicksSince(started, vyd::platform::DefaultClock().TickCount())};
    return StatusFromError(reply, context);
  }
  if (reply.type() != QDBusMessage::ReplyMessage) return BadReply();
  // For the reply signature "s" the whole reply has to be "is": the status, then one string. This
  // also guarantees that args[0] exists.
  if (reply.signature() != QLatin1String("i") + QLatin1String(replySignature)) return BadReply();
  QList<QVariant> args = reply.arguments();
  int32_t hr = 0;
  if (!detail::Get(args[0], &hr)) return BadReply();
  // Drops the status, so index 0 is the first out value for GetRef.
  outs_ = args.mid(1);
  return hr;
}

bool OutgoingCall::GetRef(int index, std::shared_ptr<IUnknown>* out) {
  out->reset();
  ObjectAddress address;
  if (index < 0 || index >= outs_.size() || !GetAddress(outs_[index], &address)) return false;
  bool valid = true;
  *out = target_.Core()->Resolve(address, &valid);
  return valid;
}

// The server did answer, so this is reported as its fault and not as a lost connection or a
// timeout.
HRESULT OutgoingCall::BadReply() {
  return Fail(RPC_E_SERVERFAULT, "The server " + Text(target_.Bus()) + " gave a malformed answer to " +
                                     Text(interface_) + "." + Text(member_));
}

// ======================================================================= signals

SignalOut::SignalOut(const SignalTarget& target, const char* member)
    : target_(target), member_(QLatin1String(member)) {}

void SignalOut::Send() {
  // The target holds the core weakly, so an event raised after the core has gone is silently
  // dropped.
  auto core = target_.core.lock();
  if (!core) return;
  // A signal names no receiver, and every subscriber gets the same message. PutRef therefore
  // marshals for all holders of the object at this path, not for one process.
  QDBusMessage signal = QDBusMessage::createSignal(target_.path, target_.interfaceName, member_);
  signal.setArguments(args_);
  core->Send(signal);
}

void SignalOut::PutRef(const std::shared_ptr<IUnknown>& object) {
  auto core = target_.core.lock();
  if (!core) {
    // An address is added even without a core, so the later arguments keep their positions.
    PutAddress(args_, ObjectAddress{QString(), QStringLiteral("/")});
    return;
  }
  PutAddress(args_, core->MarshalRefForHolders(object, target_.path));
}

IncomingSignal::IncomingSignal(const QDBusMessage& message, std::shared_ptr<RuntimeCore> core)
    : core_(std::move(core)), message_(message), member_(message.member()), args_(message.arguments()) {}

bool IncomingSignal::GetRef(int index, std::shared_ptr<IUnknown>* out) const {
  out->reset();
  ObjectAddress address;
  // The core may be null here, and then no reference can be resolved.
  if (!core_ || index < 0 || index >= args_.size() || !GetAddress(args_[index], &address)) return false;
  bool valid = true;
  *out = core_->Resolve(address, &valid);
  return valid;
}

// A signal has no reply that could carry an error back, so a mismatch is logged and the caller is
// told to drop the event.
bool IncomingSignal::Expect(const char* signature) const {
  if (message_.signature() == QLatin1String(signature)) return true;
  vyd::platform::LogLine(vyd::platform::LogLevel::Warning,
                         "event " + Text(message_.interface()) + "." + Text(member_) + " from " +
                             Text(message_.service()) + " has the arguments (" + Text(message_.signature()) +
                             "), not (" + signature + "); dropped");
  return false;
}

namespace {

// Connects one handler to the signals of one interface of a remote object for as long as it lives.
// It copies the address and shares the core but does not hold the RemoteObject, so a subscription
// alone does not keep that object alive.
class SubscriptionImpl final : public Subscription {
 public:
  SubscriptionImpl(const RemoteObject& remote, const char* interfaceName, Handler handler)
      : core_(remote.Core()), bus_(remote.Bus()), path_(remote.Path()), interface_(QLatin1String(interfaceName)) {
    relay_ = new SignalRelay(core_, std::move(handler));
    // Moved before it is connected, so signals are delivered on the I/O thread from the first one.
    // Only the thread an object lives on may move it away, here the one that has just created it.
    if (core_->ioThread) relay_->moveToThread(core_->ioThread);
    relay_->HandedOver();
    // The empty member name matches every signal of the interface. A failed connection is only
    // logged; the subscription then exists but receives nothing.
    connected_ = core_->connection.connect(bus_, path_, interface_, QString(), relay_, SLOT(OnSignal(QDBusMessage)));
    if (!connected_)
      vyd::platform::LogLine(vyd::platform::LogLevel::Warning,
                             "cannot subscribe to the events " + Text(interface_) + " of " + Text(path_));
  }
  ~SubscriptionImpl() override {
    relay_->Stop();
    // Undoes only a connection that was made, and leaves the bus connection alone once the core
    // has stopped.
    if (connected_ && !core_->stopped)
      core_->connection.disconnect(bus_, path_, interface_, QString(), relay_, SLOT(OnSignal(QDBusMessage)));
    relay_->HandedOver();
    // deleteLater needs a running event loop in the relay's thread, and it keeps the relay from
    // being deleted here while that thread may be using it. With no such thread, or one that has
    // ended, nothing would carry out the deletion, so it is done directly.
    if (core_->ioThread && core_->ioThread->isRunning())
      relay_->deleteLater();
    else
      delete relay_;
  }

 private:
  std::shared_ptr<RuntimeCore> core_;
  QString bus_;
  QString path_;
  QString interface_;
  // Owned by this object, but as a raw pointer, because its deletion may have to take place on the
  // I/O thread.
  SignalRelay* relay_ = nullptr;
  bool connected_ = false;
};

}  // namespace

// The caller sees only the base class; releasing the returned pointer ends the subscription.
std::unique_ptr<Subscription> Subscription::Make(const RemoteObject& remote, const char* interfaceName,
                                                 Handler handler) {
  return std::make_unique<SubscriptionImpl>(remote, interfaceName, std::move(handler));
}

}  // namespace vyd::component::detail
