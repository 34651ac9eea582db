// The profile checks against the real profile database: the server kestrin on a bus of
// the test's own, reached through the bus client; and the same checks when no server can
// be started.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "figencoding/model/KestrinBusClient.h"
#include "figencoding/model/SppCheck.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "profiles/kestrin/KestrinInterfaces.h"

namespace vyd::figencoding {
namespace {

using platform::S_OK;
using vyd::testing::PrivateBus;

std::shared_ptr<component::Runtime> Connect() {
  component::Runtime::Options options;
  options.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> r;
  EXPECT_EQ(component::Runtime::Create(options, &r), S_OK);
  return r;
}

// A FIG file as the ensemble controller hands it over: the profile, then the EGD (with a
// letter of Windows-1252 beyond ASCII), in CR LF lines.
const char* const kReceivedFile =
    "ProviderMode=EP\r\n"
    "RESOURC DEF 6;\r\n"
    "IDALLOC DEF LIH 0 F;\r\n"
    "IDALLOC DEF LNS 100 1FF;\r\n"
    "FIGBLCK DEF 0 80000;\r\n"
    "FIGBLCK DEF 1 8;\r\n"
    "ANNSEND DEF 5 10;\r\n"
    "ANNSEND DEF 7 3;\r\n"
    "RESOURC END;\r\n"
    "FIGFILE DEF EnsGlobFigs_All 2;\r\n"
    "FIGFILE REC 1502 R\xE9gion;\r\n"
    "FIGFILE END;\r\n";
const char* const kEgd = "FIGFILE DEF EnsGlobFigs_All 2;\nFIGFILE REC 1502 R\xE9gion;\nFIGFILE END;\n";

TEST(SppCheckOnKestrin, AReceivedProfileIsStoredLoadedCheckedShownAndShutDown) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto runtime = Connect();
  ASSERT_TRUE(runtime);
  const auto file = test::WriteFile("received.fst", kReceivedFile);
  {
    CSppCheck check(KestrinBusFactory(runtime.get()));
    EXPECT_EQ(check.LoadProfile(""), 0) << bus.Output();  // makes the connection, loads nothing
    ASSERT_TRUE(check.HasDatabase()) << bus.Output();
    ASSERT_EQ(check.InsertProfileFromFile(file, "Profile"), 1) << bus.Output();
    ASSERT_EQ(check.LoadProfile("Profile"), 1);

    EXPECT_EQ(check.Fig0Mask(), 1u << 19);
    EXPECT_EQ(check.Fig1Mask(), 1u << 3);
    EXPECT_EQ(check.IsFigAllowed(19), 0);
    EXPECT_EQ(check.IsFigAllowed(20), 1);
    EXPECT_EQ(check.IsFigAllowed(103), 0);
    EXPECT_EQ(check.IsFigAllowed(200), 1);
    EXPECT_EQ(check.RowCount(SPP_LIH), 1);
    EXPECT_EQ(check.RowCount(SPP_SUB), 0);
    EXPECT_EQ(check.IsLinkageAllowed(0, 0xF), 1);
    EXPECT_EQ(check.IsLinkageAllowed(0, 0x10), 0);
    EXPECT_EQ(check.IsLinkageAllowed(3, 0x150), 1);
    EXPECT_EQ(check.IsLinkageAllowed(2, 0x150), 0);
    EXPECT_EQ(check.GetClusterAnnouncements(5), 0x10);
    EXPECT_EQ(check.GetClusterAnnouncements(7), 3);
    EXPECT_EQ(check.GetClusterAnnouncements(6), 0);

    ASSERT_EQ(check.SetEgdFromFile(file), 1);
    std::string egd;
    EXPECT_EQ(check.GetEgd(egd), 1);
    EXPECT_EQ(egd, kEgd);

    // the database opens its sheet of the profile after the call
    EXPECT_EQ(check.ShowProfile(), 1) << bus.Output();
    // the profile goes back to the database as its own object; one of this process is
    // no profile of the database
    std::shared_ptr<IKestrinClient> client;
    ASSERT_EQ(CreateKestrinClient(&client, runtime.get()), S_OK);
    std::shared_ptr<IProviderProfile> stored;
    ASSERT_EQ(client->Get_Profile("Profile", &stored), S_OK);
    EXPECT_EQ(client->ShowProfile(stored), S_OK);
    EXPECT_EQ(client->ShowProfile(std::make_shared<test::FakeProfile>()), platform::E_FAIL);
    EXPECT_EQ(client->Get_Profile("None", &stored), platform::E_FAIL);
    EXPECT_FALSE(stored);
  }
  // the check's end shut the database down: it holds no profile any more
  std::shared_ptr<profiles::IKestrin> db;
  ASSERT_EQ(runtime->CreateInstance(kKestrinServerName, &db), S_OK);
  std::string names = "unread";
  ASSERT_EQ(db->Get_ProfileNames(&names), S_OK);
  EXPECT_EQ(names, "");
  std::shared_ptr<component::IUnknown> profile;
  EXPECT_NE(db->Get_Profile("Profile", "", &profile), S_OK);
  db.reset();
  runtime->Shutdown();
}

TEST(SppCheckOnKestrin, WithoutAServerEveryCallGivesZero) {
  PrivateBus::Options options;
  options.builtServices = false;  // nothing can be started
  PrivateBus bus(options);
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto runtime = Connect();
  ASSERT_TRUE(runtime);
  const auto file = test::WriteFile("received.fst", kReceivedFile);
  CSppCheck check(KestrinBusFactory(runtime.get()));
  EXPECT_EQ(check.LoadProfile("Profile"), 0);
  EXPECT_EQ(check.InsertProfileFromFile(file, "Profile"), 0);
  EXPECT_EQ(check.SetEgdFromFile(file), 0);
  std::string egd;
  EXPECT_EQ(check.GetEgd(egd), 0);
  EXPECT_EQ(check.ShowProfile(), 0);
  EXPECT_FALSE(check.HasDatabase());
  EXPECT_EQ(check.IsFigAllowed(6), 1);
  EXPECT_EQ(check.IsLinkageAllowed(0, 1), 0);
  EXPECT_EQ(check.GetClusterAnnouncements(1), 0);
  runtime->Shutdown();
}

}  // namespace
}  // namespace vyd::figencoding
