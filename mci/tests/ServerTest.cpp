// The server tavrin on a private bus: an object per creation request, the end after the
// last object, registration.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QXmlStreamReader>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "common/Files.h"
#include "mci/client/TavrinClient.h"
#include "platform/component/Glue.h"
#include "platform/component/Runtime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/Sandbox.h"

namespace vyd::mci {
namespace {

using platform::S_OK;
using vyd::testing::PrivateBus;

// Runs the server program and checks it from outside, through client objects, raw D-Bus calls,
// process ids and its printed output. A bus test first checks that its private bus runs, then
// connects one or two runtimes, then creates clients through them; TearDown shuts the runtimes
// down while the bus still exists. Whether two objects share a server is judged by the process id
// behind kTavrinBusName. The registration test needs no bus and starts the program directly. kWait
// bounds the waits, in milliseconds.
constexpr uint32_t kWait = 20000;

std::shared_ptr<component::Runtime> Connect() {
  component::Runtime::Options options;
  options.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> r;
  EXPECT_EQ(component::Runtime::Create(options, &r), S_OK);
  return r;
}

// Members are destroyed in reverse order, so both runtimes go before bus_. Clients are locals of
// the test body and are gone when TearDown runs. A test with one client leaves b_ null, hence the
// check there.
class TavrinServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto* r : {&a_, &b_}) {
      if (*r) (*r)->Shutdown();
    }
  }
  PrivateBus bus_;
  std::shared_ptr<component::Runtime> a_, b_;
};

// x and z come from one runtime and y from another, so separation is checked between clients and
// within one. x and y are both written before any block is read, so shared state would show up in
// the texts.
TEST_F(TavrinServerTest, TwoClientsGetObjectsOfTheirOwnFromOneServer) {
  ASSERT_TRUE(bus_.Running()) << bus_.Failure();
  a_ = Connect();
  b_ = Connect();
  ASSERT_TRUE(a_ && b_);
  std::shared_ptr<CTavrinClient> x, y, z;
  ASSERT_EQ(CTavrinClient::Create(&x, a_.get()), S_OK);
  ASSERT_EQ(CTavrinClient::Create(&y, b_.get()), S_OK);
  ASSERT_EQ(CTavrinClient::Create(&z, a_.get()), S_OK);
  const pid_t server = bus_.PidOf(kTavrinBusName);
  EXPECT_GT(server, 0);

  ASSERT_EQ(x->put_Name("CfgX"), S_OK);
  ASSERT_EQ(y->put_Name("CfgY"), S_OK);
  _TU_CHANNEL c{};
  c.L = {0, 2, 96};
  ASSERT_EQ(x->AddSubChannel(1, _TE_CHANNEL::LONG_FORM, c), S_OK);
  ASSERT_EQ(y->Set("CONFDEF DEF CfgY 1 0 0 0 0;\nSUBCHAN DEF 9 S 0 4;\nCONFDEF END;"), S_OK);

  std::string block;
  ASSERT_EQ(x->Get(&block), S_OK);
  EXPECT_EQ(block, "CONFDEF DEF CfgX 1 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 96;\nCONFDEF END;");
  ASSERT_EQ(y->Get(&block), S_OK);
  EXPECT_EQ(block, "CONFDEF DEF CfgY 1 0 0 0 0;\nSUBCHAN DEF 9 S 0 4;\nCONFDEF END;");
  // Two objects of one client are separate too.
  ASSERT_EQ(z->Get(&block), S_OK);
  // Nothing was written to z: its empty name leaves two spaces after DEF, and the first number is
  // 0 where x and y, with one sub-channel each, have 1.
  EXPECT_EQ(block, "CONFDEF DEF  0 0 0 0 0;\nCONFDEF END;");
  uint16_t cus = 0;
  ASSERT_EQ(y->get_UsedCUs(&cus), S_OK);
  // Sub-channel 9 was given in short form as table 0, index 4, without a size, so the 35 units
  // have to be derived from that pair.
  EXPECT_EQ(cus, 35);
  EXPECT_EQ(bus_.PidOf(kTavrinBusName), server);
}

TEST_F(TavrinServerTest, RefusalsComeBackWithTheirMessage) {
  ASSERT_TRUE(bus_.Running()) << bus_.Failure();
  a_ = Connect();
  ASSERT_TRUE(a_);
  std::shared_ptr<CTavrinClient> x;
  ASSERT_EQ(CTavrinClient::Create(&x, a_.get()), S_OK);
  // Error information left by an earlier call could satisfy the checks below, so it is cleared
  // first. 64 is the first value above the allowed range of 0 to 63.
  platform::ClearErrorInfo();
  EXPECT_EQ(x->RemoveSubChannel(64), platform::E_FAIL);
  const auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "The SubChId is too big,\nuse a value in range [0,63] !");
  EXPECT_EQ(info->source, kTavrinProgId);
}

// The arguments of each method of the object, as the server describes them: "in:y" ...
std::map<std::string, std::string> MethodArguments(const QString& introspection) {
  std::map<std::string, std::string> methods;
  QXmlStreamReader xml(introspection);
  std::string method;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attr = [&](const char* n) {
      return xml.attributes().value(QLatin1String(n)).toString().toStdString();
    };
    if (xml.name() == QLatin1String("method")) {
      method = attr("name");
      methods[method];
    } else if (xml.name() == QLatin1String("arg") && !method.empty()) {
      // Arguments are joined by single spaces in document order, such as "in:y out:i". The entry
      // already exists from the method's start tag, so a method without arguments is listed with
      // an empty string.
      methods[method] += (methods[method].empty() ? "" : " ") + attr("direction") + ":" + attr("type");
    }
  }
  return methods;
}

// Each record and union crosses as one structure; a service record with arrays of other
// than 15 entries is refused before the object sees it.
TEST_F(TavrinServerTest, EachRecordAndUnionCrossesAsOneStructure) {
  ASSERT_TRUE(bus_.Running()) << bus_.Failure();
  a_ = Connect();
  ASSERT_TRUE(a_);
  std::shared_ptr<CTavrinClient> x;
  ASSERT_EQ(CTavrinClient::Create(&x, a_.get()), S_OK);
  // The bus name and path behind x let the raw connection call the very object x uses, which is
  // why x can count the services added by hand below.
  const auto remote = component::detail::RemoteOf(x->Object());
  ASSERT_TRUE(remote);
  QDBusConnection raw =
      QDBusConnection::connectToBus(QString::fromStdString(bus_.Address()), QStringLiteral("raw"));
  ASSERT_TRUE(raw.isConnected());
  QDBusMessage introspect = QDBusMessage::createMethodCall(
      remote->Bus(), remote->Path(), QStringLiteral("org.freedesktop.DBus.Introspectable"),
      QStringLiteral("Introspect"));
  QDBusMessage description = raw.call(introspect, QDBus::Block, static_cast<int>(kWait));
  ASSERT_EQ(description.type(), QDBusMessage::ReplyMessage) << description.errorMessage().toStdString();
  const auto methods = MethodArguments(description.arguments().value(0).toString());

  // In D-Bus signatures y is a byte, q an unsigned 16-bit number, i and u signed and unsigned
  // 32-bit numbers, a an array and parentheses a structure. The outer structure is the union and
  // each inner one a member, so all members cross, not just the one the type argument selects.
  const std::string channel = "((yyq)(yyq))";
  const std::string stream = "((y)(uu)(uu)(uuyyy))";
  const std::string component = "((qyyu)(qyyqu)(qyyquqqq)(qyyqu)(qq))";
  const std::string service = "((yyyayaq)(yyyayaq))";
  const std::pair<const char*, std::string> expected[] = {
      {"AddSubChannel", "in:y in:i in:" + channel + " out:i"},
      {"ChangeSubChannel", "in:y in:i in:" + channel + " out:i"},
      {"GetSubChannel", "in:y out:i out:i out:" + channel},
      {"AddStream", "in:q in:i in:" + stream + " out:i"},
      {"ChangeStream", "in:q in:i in:" + stream + " out:i"},
      {"GetStream", "in:q out:i out:i out:" + stream},
      {"AddComponent", "in:q in:i in:" + component + " out:i"},
      {"ChangeComponent", "in:q in:i in:" + component + " out:i"},
      {"GetComponent", "in:q out:i out:i out:" + component},
      {"AddService", "in:u in:i in:" + service + " out:i"},
      {"ChangeService", "in:u in:i in:" + service + " out:i"},
      {"GetService", "in:u out:i out:i out:" + service},
  };
  for (const auto& [method, args] : expected) {
    const auto it = methods.find(method);
    ASSERT_NE(it, methods.end()) << method;
    EXPECT_EQ(it->second, args) << method;  // the status comes first in the reply
  }

  // A programme service by hand, its arrays of the given lengths.
  auto services = [](int entries) {
    // Has to produce the signature ((yyyayaq)(yyyayaq)), or a call would be refused for its type
    // instead of its lengths. QByteArray gives ay, and beginArray names the element type, so even
    // an empty array is still aq.
    QDBusArgument a;
    a.beginStructure();
    for (int member = 0; member < 2; ++member) {
      a.beginStructure();
      a << uchar(0) << uchar(0) << uchar(0) << QByteArray(entries, '\xFF');
      a.beginArray(QMetaType::fromType<ushort>());
      for (int i = 0; i < entries; ++i) a << ushort(0);
      a.endArray();
      a.endStructure();
    }
    a.endStructure();
    return QVariant::fromValue(a);
  };
  const std::pair<int, bool> cases[] = {{16, false}, {14, false}, {0, false}, {15, true}};
  uint32_t expectedServices = 0;
  for (const auto& [entries, taken] : cases) {
    SCOPED_TRACE(entries);
    QDBusMessage call = QDBusMessage::createMethodCall(remote->Bus(), remote->Path(),
                                                       QStringLiteral("com.vandrel.IMCIService"),
                                                       QStringLiteral("AddService"));
    // The id varies with the length (0xC010, 0xC00E, 0xC000, 0xC00F), so a call cannot be refused
    // for repeating the id of another one.
    call << QVariant(uint(0xC000 + entries)) << QVariant(int(_TE_SERVICE::PROG)) << services(entries);
    QDBusMessage reply = raw.call(call, QDBus::Block, static_cast<int>(kWait));
    if (taken) {
      EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      ++expectedServices;
    } else {
      EXPECT_EQ(reply.errorName().toStdString(), "org.freedesktop.DBus.Error.InvalidArgs");
    }
    // 99 is not an expected count, so a getter that left n alone would fail. The count stays 0
    // through the three refused lengths and becomes 1 with the 15 entries.
    uint32_t n = 99;
    ASSERT_EQ(x->get_NServ(&n), S_OK);
    EXPECT_EQ(n, expectedServices);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("raw"));
}

TEST_F(TavrinServerTest, ClientsMayConnectToTheEventsThatAreNeverRaised) {
  ASSERT_TRUE(bus_.Running()) << bus_.Failure();
  a_ = Connect();
  ASSERT_TRUE(a_);
  std::shared_ptr<CTavrinClient> x;
  ASSERT_EQ(CTavrinClient::Create(&x, a_.get()), S_OK);
  uint32_t cookie = 0;
  ASSERT_EQ(component::Advise<bus::_ITavrinEvents>(x->Object(),
                                                   std::make_shared<bus::_ITavrinEvents>(), &cookie),
            S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(component::Unadvise<bus::_ITavrinEvents>(x->Object(), cookie), S_OK);
}

TEST_F(TavrinServerTest, TheServerEndsAboutSixSecondsAfterItsLastObjectAndNotBefore) {
  ASSERT_TRUE(bus_.Running()) << bus_.Failure();
  a_ = Connect();
  ASSERT_TRUE(a_);
  std::shared_ptr<CTavrinClient> x;
  ASSERT_EQ(CTavrinClient::Create(&x, a_.get()), S_OK);
  const pid_t server = bus_.PidOf(kTavrinBusName);
  ASSERT_GT(server, 0);

  // Released, and a new object within the 5 s: the same server.
  x.reset();
  // Waiting for this line makes sure the server has seen the release and holds no object when the
  // next one is requested; otherwise the gap without objects might not occur.
  ASSERT_TRUE(bus_.WaitForOutput("configuration object released", kWait)) << bus_.Output();
  ASSERT_EQ(CTavrinClient::Create(&x, a_.get()), S_OK);
  EXPECT_EQ(bus_.PidOf(kTavrinBusName), server);
  ASSERT_EQ(x->put_Name("Again"), S_OK);

  x.reset();
  // The first release printed the same line, so here its second occurrence is awaited.
  ASSERT_TRUE(bus_.WaitForOutput("configuration object released", kWait, 2)) << bus_.Output();
  // The clock starts when the line is seen, a little after the release itself, so the lower bound
  // below is 100 ms less than 5000 + 1000 = 6000.
  const auto released = std::chrono::steady_clock::now();
  ASSERT_TRUE(vyd::testing::WaitForProcessExit(server, kWait));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - released)
                      .count();
  EXPECT_GE(ms, 5900);   // 5000 ms without objects, then the 1000 ms pause
  EXPECT_LE(ms, 12000);
  EXPECT_TRUE(bus_.WaitForOutput("5000 ms without client locks: com.vandrel.Tavrin ends", kWait))
      << bus_.Output();

  // The next creation starts a new server.
  ASSERT_EQ(CTavrinClient::Create(&x, a_.get()), S_OK);
  const pid_t next = bus_.PidOf(kTavrinBusName);
  EXPECT_GT(next, 0);
  EXPECT_NE(next, server);
}

TEST(TavrinRegistration, RegServerWritesAndUnregServerRemovesTheActivationFile) {
  const auto folder = vyd::testing::SandboxFolder() / "services";
  std::filesystem::create_directories(folder);
  const std::string program = vyd::testing::BuiltProgram("tavrin");
  // The child gets the folder through its environment, so the activation file is written where the
  // test looks for it.
  const std::string env = "VYD_DBUS_SERVICE_DIR=" + folder.string();
  const auto file = folder / "com.vandrel.Tavrin.service";
  {
    vyd::testing::ChildProcess reg(program, {"-RegServer"}, {env});
    ASSERT_TRUE(reg.Started());
    const auto status = reg.Wait(kWait);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
  }
  const auto text = ReadWholeFile(file);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Name=com.vandrel.Tavrin"), std::string::npos) << *text;
  EXPECT_NE(text->find(std::filesystem::canonical(program).string()), std::string::npos) << *text;
  {
    vyd::testing::ChildProcess unreg(program, {"/unregserver"}, {env});
    ASSERT_TRUE(unreg.Started());
    const auto status = unreg.Wait(kWait);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace vyd::mci
