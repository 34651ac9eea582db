// Calls, errors, events and references between bus connections of one test process: a
// server connection offering the test objects and client connections using them, all on
// a private bus (every message goes through its daemon, as between processes).
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Status.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/component/tests/ComponentTest.h"
#include "platform/component/tests/TestObjects.h"
#include "platform/component/tests/TestSupport.h"

namespace vyd::componenttest {
namespace {

using component::IUnknown;
using component::Runtime;
using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::E_NOINTERFACE;
using platform::GetErrorInfo;
using platform::S_FALSE;
using platform::S_OK;
namespace component = vyd::component;

// The upper limit in milliseconds for the waits of these tests. They return as soon as their
// condition holds, so a large value costs time only when a test fails.
constexpr uint32_t kWait = 10000;
constexpr const char* kName = "com.vandrel.ComponentTest";

// Makes a runtime with a bus connection of its own, as a server when a prefix is given and
// otherwise as a client. A failure is only recorded here, so the callers check the pointer before
// they use it.
std::shared_ptr<Runtime> Connect(const std::string& prefix = "") {
  Runtime::Options options;
  options.apartment = component::Apartment::Multi;
  options.exportPrefix = prefix;
  std::shared_ptr<Runtime> r;
  HRESULT hr = Runtime::Create(options, &r);
  EXPECT_EQ(hr, S_OK);
  return r;
}

// Gives each test a fresh bus with one server and two clients, so lock and export counts start
// from zero and can be compared with exact numbers.
class Remote : public ::testing::Test {
 protected:
  // The classes are added before StartServing takes the name, so a client that finds the name
  // finds the classes too.
  void SetUp() override {
    ASSERT_TRUE(bus_.Running()) << bus_.Failure();
    server_ = Connect("/ComponentTest");
    ASSERT_TRUE(server_);
    // Kept by the fixture as well, so a test can look at the server's object directly, past the
    // bus.
    shared_ = std::make_shared<CTestShared>();
    ASSERT_EQ(server_->AddSharedClass("/ComponentTest", shared_, S_OK), S_OK);
    ASSERT_EQ(server_->AddPerRequestClass("/PerRequest",
                                          [](std::shared_ptr<IUnknown>* o) {
                                            *o = std::make_shared<CTestCounter>();
                                            return S_OK;
                                          }),
              S_OK);
    ASSERT_EQ(server_->StartServing(kName, 600000, [] {}), S_OK);
    a_ = Connect();
    b_ = Connect();
    ASSERT_TRUE(a_ && b_);
  }
  // Runs even when an assertion in SetUp failed, so a runtime may be missing. The clients go
  // before the server. Some tests have shut a runtime down already, so Shutdown has to bear a
  // second call.
  void TearDown() override {
    for (auto* r : {&a_, &b_, &server_})
      if (*r) (*r)->Shutdown();
  }

  std::shared_ptr<ITestShared> Create(Runtime& r) {
    std::shared_ptr<ITestShared> s;
    EXPECT_EQ(r.CreateInstance(kName, &s), S_OK);
    return s;
  }

  // Declared first, so the daemon outlives the runtimes when the members are destroyed. The built
  // servers' activation files are left out because the server lives in this process.
  testing::PrivateBus bus_{testing::PrivateBus::Options{{}, false}};
  std::shared_ptr<Runtime> server_, a_, b_;
  std::shared_ptr<CTestShared> shared_;
};

TEST_F(Remote, EveryTypeCrossesUnchanged) {
  struct Case {
    const char* what;
    bool flag;
    uint8_t byte;
    int16_t s16;
    uint16_t u16;
    int32_t s32;
    uint32_t u32;
    int64_t s64;
    uint64_t u64;
    double real;
    // What is sent; textBack is what has to arrive, which differs only where the text holds a NUL.
    std::string text;
    std::string textBack;
    std::vector<uint8_t> bytes;
    std::vector<std::string> texts;
    std::vector<uint32_t> ids;
    std::vector<int16_t> shorts;
    std::vector<bool> flags;
    std::vector<double> reals;
  };
  // The texts hold bytes above 0x7F that are not valid UTF-8, while a D-Bus string must be UTF-8.
  // They can arrive unchanged only if they are converted on the way out and back again on the way
  // in.
  const std::vector<Case> cases = {
      {"limits", true, 0xFE, INT16_MIN, 0xFFFF, INT32_MIN, 0xFFFFFFFFu, INT64_MIN, UINT64_MAX, -1.5e300,
       "Z\xFCrich \x80 \x81\x8D\x8F\x90\x9D \xFF", "Z\xFCrich \x80 \x81\x8D\x8F\x90\x9D \xFF", {0, 1, 0xFF, 0},
       {"", "a", "\xE9t\xE9"}, {0, 0xFFFFFFFFu, 7}, {-1, 2}, {true, false, true}, {0.5, -0.0}},
      {"empty", false, 0, 0, 0, 0, 0, 0, 0, 0.0, "", "", {}, {}, {}, {}, {}, {}},
      // a text ends at a NUL, as a C string would
      {"nul", false, 1, 1, 1, 1, 1, 1, 1, 1.0, std::string("ab\0cd", 5), "ab", {}, {std::string("x\0y", 3)}, {}, {},
       {}, {}},
  };
  auto shared = Create(*a_);
  ASSERT_TRUE(shared);
  std::shared_ptr<ITestTypes> types;
  // ITestTypes is another interface of the same shared object, so it is asked for on the object
  // already held rather than created.
  ASSERT_EQ(component::Query(shared, &types), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An in-out argument: the object doubles it, so the 42 checked below shows that the value went
    // there and came back.
    uint16_t count = 21;
    bool flag;
    uint8_t byte;
    int16_t s16;
    uint16_t u16;
    int32_t s32;
    uint32_t u32;
    int64_t s64;
    uint64_t u64;
    double real;
    std::string text;
    std::vector<uint8_t> bytes;
    std::vector<std::string> texts;
    std::vector<uint32_t> ids;
    std::vector<int16_t> shorts;
    std::vector<bool> flags;
    std::vector<double> reals;
    ASSERT_EQ(types->Echo(c.flag, c.byte, c.s16, c.u16, c.s32, c.u32, c.s64, c.u64, c.real, c.text, c.bytes, c.texts,
                          c.ids, c.shorts, c.flags, c.reals, &count, &flag, &byte, &s16, &u16, &s32, &u32, &s64, &u64,
                          &real, &text, &bytes, &texts, &ids, &shorts, &flags, &reals),
              S_OK);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(byte, c.byte);
    EXPECT_EQ(s16, c.s16);
    EXPECT_EQ(u16, c.u16);
    EXPECT_EQ(s32, c.s32);
    EXPECT_EQ(u32, c.u32);
    EXPECT_EQ(s64, c.s64);
    EXPECT_EQ(u64, c.u64);
    EXPECT_EQ(real, c.real);
    EXPECT_EQ(text, c.textBack);
    EXPECT_EQ(bytes, c.bytes);
    std::vector<std::string> textsBack;
    // Cuts each expected text at its first NUL, so "x\0y" becomes "x". Without a NUL, find returns
    // npos and substr keeps the whole text.
    for (const auto& t : c.texts) textsBack.push_back(t.substr(0, t.find('\0')));
    EXPECT_EQ(texts, textsBack);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(shorts, c.shorts);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(reals, c.reals);
  }
}

// Passes each bundle as an in, an in-out and an out argument and once more in an event, and checks
// that each way delivers the same content.
TEST_F(Remote, StructsCrossInEveryDirectionAndInEvents) {
  struct Case {
    const char* what;
    TestBundle bundle;
  };
  // The second case leaves the whole bundle at its initial values, so empty arrays and texts cross
  // inside a struct as well.
  const Case cases[] = {
      {"limits",
       {{0xFF, INT16_MIN, {0, 0xFFFF, 7}},
        "Z\xFCrich \x80",
        {true, false},
        {-0.5, 1e300},
        {0, 0xFF, 0},
        {"", "\xE9t\xE9"},
        UINT64_MAX,
        {1, 2, 3, 0xFF}}},
      {"empty", {}},
      {"one of each", {{1, -1, {1, 2, 3}}, "x", {false, true}, {0.25}, {9}, {"y"}, 1, {0, 0, 0, 1}}},
  };
  auto shared = Create(*a_);
  ASSERT_TRUE(shared);
  std::shared_ptr<ITestTypes> types;
  ASSERT_EQ(component::Query(shared, &types), S_OK);
  auto recorder = std::make_shared<Recorder>();
  uint32_t cookie = 0;
  ASSERT_EQ(component::Advise<_ITestSharedEvents>(shared, recorder, &cookie), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBundle both = c.bundle;
    both.Name = "ab";
    TestBundle out;
    // Starts filled so that an out argument left untouched would show, above all in the case of
    // the empty bundle.
    out.Name = "left over";
    TestRecord record{};
    ASSERT_EQ(types->EchoStruct(c.bundle, &both, &out, &record), S_OK);
    EXPECT_TRUE(out == c.bundle);
    EXPECT_TRUE(record == c.bundle.Record);
    TestBundle expected = c.bundle;
    // The object adds 1 to Kind and Level and doubles the name. The cast repeats the wrap of the
    // field's type: in the first case Kind goes from 0xFF to 0, while Level goes from -32768 to
    // -32767.
    expected.Record.Kind = static_cast<uint8_t>(expected.Record.Kind + 1);
    expected.Record.Level = static_cast<int16_t>(expected.Record.Level + 1);
    expected.Name = "abab";
    EXPECT_TRUE(both == expected);
    // Compared again one by one because EXPECT_EQ prints both values, where the comparison of the
    // whole bundle says only that they differ.
    EXPECT_EQ(out.Name, c.bundle.Name);
    EXPECT_EQ(out.Texts, c.bundle.Texts);
    ASSERT_EQ(types->SendBundle(c.bundle), S_OK);
  }
  // Events arrive on their own, after SendBundle has returned, so their number is waited for
  // before the recorder is read.
  ASSERT_TRUE(recorder->WaitFor(std::size(cases), kWait));
  auto bundles = recorder->Bundles();
  ASSERT_EQ(bundles.size(), std::size(cases));
  // One event per case, in the order of sending, which lets the index pair each bundle with its
  // case.
  for (size_t i = 0; i < bundles.size(); ++i) EXPECT_TRUE(bundles[i] == cases[i].bundle) << cases[i].what;
}

// Variant arrays travel as the arrays they hold: lists as ai, rows as a(ii), unsigned
// values bit for bit; an empty variant as an array of no elements.
TEST_F(Remote, VariantArraysCrossAsTheirDeclaredArrays) {
  using component::VariantArray;
  auto shared = Create(*a_);
  ASSERT_TRUE(shared);
  std::shared_ptr<ITestTypes> types;
  ASSERT_EQ(component::Query(shared, &types), S_OK);
  struct Case {
    const char* what;
    VariantArray list;
    VariantArray rows;
    VariantArray listBack;  // as it arrives
    VariantArray rowsBack;
  };
  // All 32 bits set, the largest unsigned value, which is -1 as a signed one. It has to keep its
  // bits on the way.
  const int32_t top = static_cast<int32_t>(0xFFFFFFFFu);
  // An empty variant and an array of nothing look the same on the bus, so both arrive as an array
  // of no elements. Rows keep their 2 columns even then, because the count comes from the declared
  // type a(ii).
  const Case cases[] = {
      {"arrays", VariantArray::List({0, top, INT32_MIN, 7}), VariantArray::Rows(2, {1, 2, top, INT32_MAX}),
       VariantArray::List({0, top, INT32_MIN, 7}), VariantArray::Rows(2, {1, 2, top, INT32_MAX})},
      {"arrays of nothing", VariantArray::List({}), VariantArray::Rows(2, {}), VariantArray::List({}),
       VariantArray::Rows(2, {})},
      {"empty variants", VariantArray(), VariantArray(), VariantArray::List({}), VariantArray::Rows(2, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The results start with other content, so a value that the call does not write shows up in
    // the checks.
    VariantArray list = VariantArray::List({9}), rows, back;
    uint32_t count = 99;
    ASSERT_EQ(types->EchoVariants(c.list, c.rows, "rows2", &list, &rows, &back, &count), S_OK);
    EXPECT_TRUE(list == c.listBack);
    EXPECT_TRUE(rows == c.rowsBack);
    // The shape "rows2" makes the object return the two rows (1, 2) and (3, 4), which fit the
    // declared a(ii).
    EXPECT_TRUE(back == VariantArray::Rows(2, {1, 2, 3, 4}));
    EXPECT_EQ(count, c.list.Count() + c.rows.Count());
  }
  // what the object hands out in another form than declared is a server fault
  for (const char* shape : {"list", "rows3", "huge"}) {
    SCOPED_TRACE(shape);
    VariantArray list, rows, back = VariantArray::List({1});
    uint32_t count = 5;
    EXPECT_EQ(types->EchoVariants(VariantArray(), VariantArray(), shape, &list, &rows, &back, &count),
              component::RPC_E_SERVERFAULT);
    // A failed call does not leave the caller's old values standing: the list {1} and the count 5
    // are both gone.
    EXPECT_FALSE(back.IsArray());
    EXPECT_EQ(count, 0u);
  }
  VariantArray list, rows, back;
  uint32_t count = 5;
  EXPECT_EQ(types->EchoVariants(VariantArray(), VariantArray(), "empty", &list, &rows, &back, &count), S_OK);
  EXPECT_TRUE(back == VariantArray::Rows(2, {}));
  // what the caller passes in another form is refused before it is sent
  const struct {
    const char* what;
    VariantArray list;
    VariantArray rows;
    const char* text;
  } refused[] = {
      {"rows for a list", VariantArray::Rows(2, {1, 2}), VariantArray(), "PList does not hold an array of the form ai"},
      {"a list for rows", VariantArray(), VariantArray::List({1, 2}), "PRows does not hold an array of the form a(ii)"},
      {"three columns for two", VariantArray(), VariantArray::Rows(3, {1, 2, 3}), "PRows"},
      {"more than a message holds", VariantArray::List(std::vector<int32_t>((size_t{16} << 20) + 1)), VariantArray(),
       "PList"},
  };
  // The last case has 16 * 1024 * 1024 + 1 elements of 4 bytes, which is 4 bytes more than the 64
  // MiB a D-Bus array may hold. The error text names the argument, so a caller with several arrays
  // knows which one was refused.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    count = 5;
    EXPECT_EQ(types->EchoVariants(c.list, c.rows, "rows2", &list, &rows, &back, &count), E_INVALIDARG);
    EXPECT_EQ(count, 0u);
    auto info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find(c.text), std::string::npos) << info->description;
  }
}

// An event interface without events is a connection point like any other.
TEST_F(Remote, AnEventInterfaceWithoutEventsCanBeConnected) {
  auto shared = Create(*a_);
  ASSERT_TRUE(shared);
  uint32_t cookie = 0;
  // The interface class itself serves as the sink, which works because it has no pure virtual
  // function to fill in.
  ASSERT_EQ(component::Advise<_ITestQuietEvents>(shared, std::make_shared<_ITestQuietEvents>(), &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(component::Unadvise<_ITestQuietEvents>(shared, cookie), S_OK);
}

// A caller that writes a struct itself: a fixed-size array of another length, or a
// struct of another shape, is refused before the object sees the call.
TEST_F(Remote, AStructOfAnotherShapeIsRefused) {
  // Writes a TestBundle by hand, member for member in the order of its signature
  // ((ynaq)sabadayastay). The parameters vary what the receiver has to check: the length of the
  // ids, the length of the key, and whether the key is there at all.
  auto bundle = [](int ids, int keyBytes, bool withKey) {
    QDBusArgument a;
    a.beginStructure();
    a.beginStructure();
    a << uchar(1) << short(2);
    a.beginArray(QMetaType::fromType<ushort>());
    for (int i = 0; i < ids; ++i) a << ushort(i);
    a.endArray();
    a.endStructure();
    a << QStringLiteral("n");
    a.beginArray(QMetaType::fromType<bool>());
    a << true << false;
    a.endArray();
    // An array without elements still needs its element type, or the signature would lack the ad
    // at this place.
    a.beginArray(QMetaType::fromType<double>());
    a.endArray();
    a << QByteArray() << QStringList() << qulonglong(5);
    if (withKey) a << QByteArray(keyBytes, 'k');
    a.endStructure();
    return QVariant::fromValue(a);
  };
  struct Case {
    const char* what;
    QVariant in;
    const char* error;  // "" when the call goes through
  };
  // The wrong lengths leave the signature as it is, so only a check of the element count can find
  // them. Leaving the key out changes the signature itself.
  const Case cases[] = {
      {"the declared shape", bundle(3, 4, true), ""},
      {"two ids instead of three", bundle(2, 4, true), "org.freedesktop.DBus.Error.InvalidArgs"},
      {"four ids", bundle(4, 4, true), "org.freedesktop.DBus.Error.InvalidArgs"},
      {"a key of five bytes", bundle(3, 5, true), "org.freedesktop.DBus.Error.InvalidArgs"},
      {"no key", bundle(3, 0, false), "org.freedesktop.DBus.Error.InvalidArgs"},
  };
  QDBusConnection raw =
      QDBusConnection::connectToBus(QString::fromStdString(bus_.Address()), QStringLiteral("raw"));
  ASSERT_TRUE(raw.isConnected());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kName), QStringLiteral("/ComponentTest"),
                                                       QStringLiteral("com.vandrel.ITestTypes"),
                                                       QStringLiteral("EchoStruct"));
    // The second argument has the declared shape in each case, so a refusal can only come from the
    // first.
    call << c.in << bundle(3, 4, true);
    QDBusMessage reply = raw.call(call, QDBus::Block, static_cast<int>(kWait));
    if (*c.error) {
      EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
      EXPECT_EQ(reply.errorName().toStdString(), c.error) << reply.errorMessage().toStdString();
    } else {
      EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      // The reply carries the status as i, then the in-out bundle, the out bundle and the record,
      // in the order of the method's arguments.
      EXPECT_EQ(reply.signature().toStdString(), "i((ynaq)sabadayastay)((ynaq)sabadayastay)(ynaq)");
    }
  }
  // Frees the connection name for another connectToBus; the connection itself closes when the
  // variable raw goes out of scope.
  QDBusConnection::disconnectFromBus(QStringLiteral("raw"));
}

TEST_F(Remote, AFailureArrivesAsItsStatusAndErrorText) {
  struct Case {
    const char* text;
    HRESULT status;
    bool setInfo;
  };
  // The texts hold a line break and bytes above 0x7F, and -1 is a status without a name of its
  // own, so neither the text nor the number may be changed or mapped on the way.
  const Case cases[] = {
      {"The SubChId is too big,\nuse a value in range 0..63 !", E_FAIL, true},
      {"Creation of tray icon failed", -1, true},
      {"Umlaut \xC4 and \x80", E_INVALIDARG, true},
      {"not seen", E_FAIL, false},  // the server set no error info: the client has none
  };
  auto shared = Create(*a_);
  ASSERT_TRUE(shared);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Planted before each call: a failure has to replace it, or remove it when the server gave no
    // text, so that a client does not read the error of an earlier call as that of this one.
    platform::SetErrorInfo("left over");
    EXPECT_EQ(shared->Fail(c.text, c.status, c.setInfo), c.status);
    auto info = GetErrorInfo();
    if (c.setInfo) {
      ASSERT_TRUE(info);
      EXPECT_EQ(info->description, c.text);
    } else {
      EXPECT_FALSE(info);
    }
  }
  // S_FALSE is a success that says something, so it must not arrive as a plain S_OK.
  EXPECT_EQ(shared->Succeed(S_FALSE), S_FALSE);
  EXPECT_EQ(shared->Succeed(S_OK), S_OK);
}

TEST_F(Remote, EveryClientGetsTheSharedObjectAndItsEventsInOrder) {
  auto sa = Create(*a_);
  auto sb = Create(*b_);
  ASSERT_TRUE(sa && sb);
  // One shared object, but one lock for each client that holds it.
  EXPECT_TRUE(server_->WaitForLockCount(2, kWait));
  auto ra = std::make_shared<Recorder>();
  auto rb = std::make_shared<Recorder>();
  uint32_t ca = 0, cb = 0;
  ASSERT_EQ(component::Advise<_ITestSharedEvents>(sa, ra, &ca), S_OK);
  ASSERT_EQ(component::Advise<_ITestSharedEvents>(sb, rb, &cb), S_OK);

  ASSERT_EQ(sa->SetValue("alpha"), S_OK);
  std::string seen;
  ASSERT_EQ(sb->GetValue(&seen), S_OK);
  EXPECT_EQ(seen, "alpha");
  ASSERT_EQ(sb->Burst(300), S_OK);

  // The list starts with the event of SetValue and goes on with the 300 ticks of the burst.
  // Comparing whole lists finds a lost, doubled or swapped event, and both clients must have the
  // same order although different clients made the calls.
  std::vector<std::string> expected{"value alpha 1"};
  for (auto& t : Ticks(0, 300)) expected.push_back(t);
  ASSERT_TRUE(ra->WaitFor(expected.size(), kWait));
  ASSERT_TRUE(rb->WaitFor(expected.size(), kWait));
  EXPECT_EQ(ra->Events(), expected);
  EXPECT_EQ(rb->Events(), expected);

  // a sink that is disconnected gets nothing more; the other still does
  EXPECT_EQ(component::Unadvise<_ITestSharedEvents>(sa, ca), S_OK);
  // The cookie is used up by the first Unadvise, so a second one finds no connection.
  EXPECT_EQ(component::Unadvise<_ITestSharedEvents>(sa, ca), platform::CONNECT_E_NOCONNECTION);
  ASSERT_EQ(sa->SetValue("beta"), S_OK);
  ASSERT_TRUE(rb->WaitFor(expected.size() + 1, kWait));
  EXPECT_EQ(rb->Events().back(), "value beta 2");
  EXPECT_EQ(ra->Events().size(), expected.size());

  // A release reaches the server as a message, so the count is waited for rather than read at
  // once.
  sa.reset();
  EXPECT_TRUE(server_->WaitForLockCount(1, kWait));
  sb.reset();
  EXPECT_TRUE(server_->WaitForLockCount(0, kWait));
}

TEST_F(Remote, ReferencesCrossBothWaysAndKeepTheirIdentity) {
  auto sa = Create(*a_);
  auto sb = Create(*b_);
  ASSERT_TRUE(sa && sb);

  // a child handed out twice is one object, to every client
  std::shared_ptr<ITestChild> x1, x2, xb, y;
  ASSERT_EQ(sa->GetChild("x", &x1), S_OK);
  ASSERT_EQ(sa->GetChild("x", &x2), S_OK);
  ASSERT_EQ(sa->GetChild("y", &y), S_OK);
  ASSERT_EQ(sb->GetChild("x", &xb), S_OK);
  EXPECT_TRUE(component::SameObject(x1, x2));
  EXPECT_FALSE(component::SameObject(x1, y));
  // Renamed through B's reference and read through A's, which shows that both lead to the same
  // object in the server.
  ASSERT_EQ(xb->SetName("renamed"), S_OK);
  std::string name;
  ASSERT_EQ(x1->GetName(&name), S_OK);
  EXPECT_EQ(name, "renamed");
  // x and y. Handing x out three times adds no export, and the shared object is not counted here.
  EXPECT_EQ(server_->ExportCount(), 2u);
  EXPECT_TRUE(server_->WaitForLockCount(5, kWait));  // shared a, b; x a, b; y a

  // handed back, the server finds its own object
  bool mine = false;
  // The reference to y was obtained by A and is passed in by B, so the server has to know its
  // object whichever connection brings it.
  ASSERT_EQ(sb->IsMyChild(y, &mine, &name), S_OK);
  EXPECT_TRUE(mine);
  EXPECT_EQ(name, "y");
  // An object made in the test itself, which the server did not hand out.
  auto stranger = std::make_shared<CTestChild>("stranger");
  ASSERT_EQ(sb->IsMyChild(stranger, &mine, &name), S_OK);
  EXPECT_FALSE(mine);

  // an object of the client is called back by the server while the client waits
  ASSERT_EQ(sa->AskName(stranger, &name), S_OK);
  EXPECT_EQ(name, "stranger");
  EXPECT_TRUE(a_->WaitForLockCount(0, kWait));  // the server let it go after the call

  // the server keeps it: a lock on the client's object, until the server lets go
  ASSERT_EQ(sa->Keep(stranger), S_OK);
  EXPECT_TRUE(a_->WaitForLockCount(1, kWait));
  EXPECT_EQ(a_->ExportCount(), 1u);
  ASSERT_EQ(sa->Keep(nullptr), S_OK);
  EXPECT_TRUE(a_->WaitForLockCount(0, kWait));
  EXPECT_EQ(a_->ExportCount(), 0u);

  // what the server keeps is its stand-in for the client's object
  ASSERT_EQ(sa->Keep(stranger), S_OK);
  std::shared_ptr<ITestChild> keptChild;
  ASSERT_EQ(component::Query(shared_->Kept(), &keptChild), S_OK);
  EXPECT_NE(keptChild.get(), static_cast<ITestChild*>(stranger.get()));
  ASSERT_EQ(keptChild->GetName(&name), S_OK);
  EXPECT_EQ(name, "stranger");
  keptChild.reset();
  ASSERT_EQ(sa->Keep(nullptr), S_OK);

  x1.reset();
  x2.reset();
  xb.reset();
  y.reset();
  // What remains are the locks of sa and sb on the shared object; the children are no longer
  // exported once their last holder is gone.
  EXPECT_TRUE(server_->WaitForLockCount(2, kWait));
  EXPECT_EQ(server_->ExportCount(), 0u);
}

TEST_F(Remote, AReferencePassedOnCountsForItsNewHolder) {
  auto sa = Create(*a_);
  auto sb = Create(*b_);
  ASSERT_TRUE(sa && sb);
  // A's object goes to the server, the server hands it on to B: A, the owner, counts the
  // server and B as holders, and B calls A directly.
  auto own = std::make_shared<CTestChild>("own");
  ASSERT_EQ(sa->Keep(own), S_OK);
  EXPECT_TRUE(a_->WaitForLockCount(1, kWait));
  std::shared_ptr<ITestChild> atB;
  ASSERT_EQ(sb->GetKept(&atB), S_OK);
  ASSERT_TRUE(atB);
  // The server and B now hold the object, one lock each.
  EXPECT_TRUE(a_->WaitForLockCount(2, kWait));
  ASSERT_EQ(atB->SetName("via B"), S_OK);
  std::string name;
  ASSERT_EQ(own->GetName(&name), S_OK);
  EXPECT_EQ(name, "via B");
  ASSERT_EQ(sa->Keep(nullptr), S_OK);
  EXPECT_TRUE(a_->WaitForLockCount(1, kWait));
  // Still answers after the server has let go, so B's reference does not depend on the one it came
  // from.
  ASSERT_EQ(atB->GetName(&name), S_OK);
  atB.reset();
  EXPECT_TRUE(a_->WaitForLockCount(0, kWait));
  EXPECT_EQ(a_->ExportCount(), 0u);

  // a reference of the server's own object that comes home is the object itself
  std::shared_ptr<ITestChild> child;
  ASSERT_EQ(sa->GetChild("c", &child), S_OK);
  ASSERT_EQ(sb->Keep(child), S_OK);
  EXPECT_TRUE(component::SameObject(shared_->Kept(), shared_->Kept()));
  std::shared_ptr<ITestChild> local;
  ASSERT_EQ(shared_->GetChild("c", &local), S_OK);
  EXPECT_EQ(shared_->Kept().get(), static_cast<component::IUnknown*>(local.get()));
}

TEST_F(Remote, AClientThatLeavesTheBusReleasesItsLocks) {
  auto sa = Create(*a_);
  std::shared_ptr<ITestChild> child;
  ASSERT_EQ(sa->GetChild("c", &child), S_OK);
  auto sb = Create(*b_);
  // The shared object and the child held by A, and the shared object held by B. When A leaves,
  // only the last of these remains.
  EXPECT_TRUE(server_->WaitForLockCount(3, kWait));
  a_->Shutdown();  // no release: the connection just goes
  EXPECT_TRUE(server_->WaitForLockCount(1, kWait));
  EXPECT_EQ(server_->ExportCount(), 0u);
  // what A still holds no longer works
  std::string name;
  EXPECT_EQ(child->GetName(&name), component::RPC_E_DISCONNECTED);
  EXPECT_TRUE(name.empty());
}

TEST_F(Remote, CallsFailOnceTheServerHasGone) {
  auto sa = Create(*a_);
  ASSERT_TRUE(sa);
  server_->Shutdown();
  // Filled beforehand to show that a call that cannot be made still clears its out argument.
  std::string value = "unchanged";
  EXPECT_EQ(sa->GetValue(&value), component::RPC_E_DISCONNECTED);
  EXPECT_EQ(value, "");
  auto info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("has ended"), std::string::npos) << info->description;
}

// A holder of a shared object hears when a server takes the name again (its stand-in of
// the gone server is dead), each time, until it ends its watch.
TEST_F(Remote, AWatchHearsEachNewServerOfTheNameUntilItEnds) {
  // Atomic because the callback may run on another thread than the test that reads the count.
  std::atomic<int> starts{0};
  std::shared_ptr<void> watch = a_->WatchServerStarts(kName, [&] { ++starts; });
  ASSERT_TRUE(watch);
  std::atomic<int> other{0};
  std::shared_ptr<void> otherWatch = a_->WatchServerStarts("com.vandrel.NoSuchServer", [&] { ++other; });
  // Looks every 10 ms until the condition holds or kWait has passed, and asks once more at the end
  // so that the result fits the last state.
  const auto waitFor = [](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (!done() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  // Plays a restarted server: a new connection with a new object takes the same name and path.
  const auto serveAgain = [&] {
    auto next = Connect("/ComponentTest");
    EXPECT_EQ(next->AddSharedClass("/ComponentTest", std::make_shared<CTestShared>(), S_OK), S_OK);
    EXPECT_EQ(next->StartServing(kName, 600000, [] {}), S_OK);
    return next;
  };
  auto sa = Create(*a_);
  ASSERT_TRUE(sa);
  server_->Shutdown();
  server_ = serveAgain();
  ASSERT_TRUE(waitFor([&] { return starts == 1; }));
  std::string value;
  EXPECT_EQ(sa->GetValue(&value), component::RPC_E_DISCONNECTED);
  sa = Create(*a_);
  ASSERT_TRUE(sa);
  EXPECT_EQ(sa->GetValue(&value), S_OK);

  server_->Shutdown();
  server_ = serveAgain();
  ASSERT_TRUE(waitFor([&] { return starts == 2; }));

  // ended: a third server is not heard of
  watch.reset();
  server_->Shutdown();
  server_ = serveAgain();
  // That something does not happen cannot be waited for, so a fixed pause gives a late notice the
  // time to arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(other, 0);
}

// A holder of a shared object hears at once when the server of the name ends, without a
// call of its own; a server taking the name is no end, and an ended watch hears nothing.
TEST_F(Remote, AWatchHearsWhenTheServerOfTheNameEnds) {
  std::atomic<int> ends{0};
  std::shared_ptr<void> watch = a_->WatchServerEnds(kName, [&] { ++ends; });
  ASSERT_TRUE(watch);
  std::atomic<int> other{0};
  std::shared_ptr<void> otherWatch = a_->WatchServerEnds("com.vandrel.NoSuchServer", [&] { ++other; });
  const auto waitFor = [](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (!done() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  auto sa = Create(*a_);
  ASSERT_TRUE(sa);
  server_->Shutdown();
  // No call is made before this, so the count can only come from the watch.
  ASSERT_TRUE(waitFor([&] { return ends == 1; }));
  std::string value;
  EXPECT_EQ(sa->GetValue(&value), component::RPC_E_DISCONNECTED);

  // a new server takes the name: no end; its end is heard again
  std::atomic<int> starts{0};
  // Its notice tells the test that the new server has taken the name. Only then does the check
  // that ends is still 1 mean anything.
  std::shared_ptr<void> startWatch = a_->WatchServerStarts(kName, [&] { ++starts; });
  server_ = Connect("/ComponentTest");
  EXPECT_EQ(server_->AddSharedClass("/ComponentTest", std::make_shared<CTestShared>(), S_OK), S_OK);
  EXPECT_EQ(server_->StartServing(kName, 600000, [] {}), S_OK);
  ASSERT_TRUE(waitFor([&] { return starts == 1; }));
  EXPECT_EQ(ends, 1);
  // Ended before the shutdown, so this second end of the server must not be counted.
  watch.reset();
  server_->Shutdown();
  startWatch.reset();
  server_ = Connect("/ComponentTest");
  EXPECT_EQ(server_->AddSharedClass("/ComponentTest", std::make_shared<CTestShared>(), S_OK), S_OK);
  std::atomic<int> later{0};
  // Set up after the second end. Its notice comes behind that of the end, so once it is here, a
  // wrongly delivered end would have been counted already.
  std::shared_ptr<void> laterStarts = a_->WatchServerStarts(kName, [&] { ++later; });
  EXPECT_EQ(server_->StartServing(kName, 600000, [] {}), S_OK);
  ASSERT_TRUE(waitFor([&] { return later == 1; }));  // the end before it has been delivered too
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(other, 0);
}

TEST_F(Remote, AnInterfaceTheObjectLacksIsRefused) {
  auto sa = Create(*a_);
  ASSERT_TRUE(sa);
  std::shared_ptr<ITestCounter> counter;
  EXPECT_EQ(component::Query(sa, &counter), E_NOINTERFACE);
  EXPECT_FALSE(counter);
  EXPECT_TRUE(GetErrorInfo());
  // Drops the only reference, so the refused query must not have left a lock of its own.
  sa.reset();
  EXPECT_TRUE(server_->WaitForLockCount(0, kWait));
  // a creation that asks for it leaves no lock behind
  EXPECT_EQ(b_->CreateInstance(kName, &counter), E_NOINTERFACE);
  EXPECT_TRUE(server_->WaitForLockCount(0, kWait));
}

TEST_F(Remote, AnInterfaceNamedAsDataIsFoundOnLocalAndRemoteObjects) {
  auto sa = Create(*a_);
  ASSERT_TRUE(sa);
  std::shared_ptr<IUnknown> found;
  EXPECT_EQ(component::QueryInterfaceByName(sa, "com.vandrel.ITestTypes", &found), S_OK);
  EXPECT_TRUE(std::dynamic_pointer_cast<ITestTypes>(found));
  EXPECT_EQ(component::QueryInterfaceByName(sa, "com.vandrel.ITestCounter", &found), E_NOINTERFACE);
  // A failed query clears the result, which still held the object found before.
  EXPECT_FALSE(found);
  EXPECT_EQ(component::QueryInterfaceByName(shared_, "com.vandrel._ITestSharedEvents", &found), S_OK);
  EXPECT_EQ(found, shared_);
  EXPECT_EQ(component::QueryInterfaceByName(shared_, "com.vandrel.INothing", &found), E_NOINTERFACE);
  EXPECT_TRUE(GetErrorInfo());
}

TEST_F(Remote, EachRequestGetsAnObjectOfItsOwn) {
  component::CreateOptions options;
  options.classPath = "/PerRequest";
  // Two objects for A and one for B, so the test can drop one by release and another by the loss
  // of its connection.
  std::shared_ptr<ITestCounter> c1, c2, c3;
  ASSERT_EQ(a_->CreateInstance(kName, &c1, options), S_OK);
  ASSERT_EQ(a_->CreateInstance(kName, &c2, options), S_OK);
  ASSERT_EQ(b_->CreateInstance(kName, &c3, options), S_OK);
  EXPECT_FALSE(component::SameObject(c1, c2));
  int32_t total = 0;
  ASSERT_EQ(c1->Add(5, &total), S_OK);
  ASSERT_EQ(c1->Add(2, &total), S_OK);
  EXPECT_EQ(total, 7);
  ASSERT_EQ(c2->Add(1, &total), S_OK);
  // The count starts from zero in c2, although c1 already stands at 5 + 2 = 7.
  EXPECT_EQ(total, 1);
  EXPECT_EQ(server_->ExportCount(), 3u);
  c1.reset();
  EXPECT_TRUE(server_->WaitForLockCount(2, kWait));
  EXPECT_EQ(server_->ExportCount(), 2u);
  // B leaves without a release and takes c3 with it, while c2 of the other client keeps its value:
  // 1 + 1 = 2 below.
  b_->Shutdown();
  EXPECT_TRUE(server_->WaitForLockCount(1, kWait));
  EXPECT_EQ(server_->ExportCount(), 1u);
  ASSERT_EQ(c2->Add(1, &total), S_OK);
  EXPECT_EQ(total, 2);
}

TEST_F(Remote, TheServersOwnProcessGetsItsObjectsDirectly) {
  std::shared_ptr<ITestShared> own;
  ASSERT_EQ(server_->CreateInstance(kName, &own), S_OK);
  // Creating by name inside the serving process gives the bare object. No lock is counted for it,
  // so the server's own use does not pass for that of a client.
  EXPECT_EQ(own.get(), static_cast<ITestShared*>(shared_.get()));
  EXPECT_EQ(server_->LockCount(), 0u);
}

TEST_F(Remote, CreationFailsClearlyWhenNoServerIsRegistered) {
  std::shared_ptr<ITestShared> s;
  // Nobody owns this name, and the bus was made without the activation files of the built servers.
  EXPECT_EQ(a_->CreateInstance("com.vandrel.NotThere", &s), platform::REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(s);
  auto info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("The server com.vandrel.NotThere is not registered"), std::string::npos)
      << info->description;
  // a registered server without that class
  component::CreateOptions options;
  options.classPath = "/Elsewhere";
  // The name is served here but not this path; the caller gets the same status as for an unknown
  // server.
  EXPECT_EQ(a_->CreateInstance(kName, &s, options), platform::REGDB_E_CLASSNOTREG);
}

}  // namespace
}  // namespace vyd::componenttest
