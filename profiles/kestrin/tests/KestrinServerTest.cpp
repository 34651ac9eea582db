// The server kestrin on a private bus, with this test process as its clients and, on the
// far side of the STI controller's link, a socket peer playing the ensemble provider:
// one database for all clients, profile objects that stay in the server, the profiles,
// limits and EGD the provider sends, what survives a restart, the idle end and Exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Files.h"
#include "common/TextFile.h"
#include "platform/Folders.h"
#include "platform/Status.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Sandbox.h"
#include "profiles/kestrin/Kestrin.h"
#include "profiles/profile/ProviderProfile.h"
#include "sti/pavonel/tests/PavonelRecorder.h"
#include "sti/pavonel/tests/SocketPeer.h"

namespace vyd::profiles {
namespace {

namespace component = vyd::component;
namespace fs = std::filesystem;
using platform::E_FAIL;
using platform::S_OK;
using vyd::testing::ChildProcess;
using vyd::testing::PrivateBus;
using Lines = std::vector<std::string>;

constexpr uint32_t kWait = 20000;
constexpr int16_t kLocal = 0x0300;
constexpr int16_t kForeign = 0x0100;

std::shared_ptr<component::Runtime> Connect() {
  component::Runtime::Options options;
  options.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> r;
  EXPECT_EQ(component::Runtime::Create(options, &r), S_OK);
  return r;
}

uint32_t MsSince(std::chrono::steady_clock::time_point t) {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

// The events of the database at one client, as lines.
class EventRecord final : public _IKestrinEvents {
 public:
  void ReceivedNewProfile(const std::string& PProfileName) override {
    Add("ReceivedNewProfile " + PProfileName);
  }
  void CurrentProfileChanged() override { Add("CurrentProfileChanged"); }
  void ChangeProfileName(const std::string& o, const std::string& n) override {
    Add("ChangeProfileName " + o + " " + n);
  }
  void KestrinChanged() override { Add("KestrinChanged"); }

  // Waits until count lines have come; all of them.
  Lines WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(kWait), [&] { return lines_.size() >= count; });
    return lines_;
  }

 private:
  void Add(std::string line) {
    std::lock_guard<std::mutex> g(mutex_);
    lines_.push_back(std::move(line));
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  Lines lines_;
};

std::string Block(int msc) {
  return "RESOURC DEF 2;\nCHANCAP DEF MSC " + std::to_string(msc) + ";\nIDALLOC DEF DS 1 A;\nRESOURC END;";
}
std::string Normal(const std::string& block) {
  std::shared_ptr<IProviderProfile> p;
  CreateProviderProfile(&p);
  p->Set(block);
  std::string text;
  p->Get(&text);
  return text;
}
std::string BlockOf(const std::shared_ptr<component::IUnknown>& object) {
  std::shared_ptr<IProviderProfile> p;
  std::string text = "no profile";
  if (component::Query(object, &p) == S_OK) p->Get(&text);
  return text;
}

class KestrinServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.Running()) << bus_.Failure();
    a_ = Connect();
    b_ = Connect();
    ASSERT_TRUE(a_ && b_);
  }
  void TearDown() override {
    if (peer_) peer_->Stop();
    for (auto* r : {&a_, &b_, &link_})
      if (*r) (*r)->Shutdown();
  }

  std::shared_ptr<IKestrin> Create(component::Runtime& r) {
    std::shared_ptr<IKestrin> db;
    EXPECT_EQ(r.CreateInstance(kKestrinBusName, &db), S_OK) << bus_.Output();
    return db;
  }
  std::shared_ptr<EventRecord> Record(const std::shared_ptr<IKestrin>& db) {
    auto r = std::make_shared<EventRecord>();
    uint32_t cookie = 0;
    EXPECT_EQ(component::Advise<_IKestrinEvents>(db, std::shared_ptr<_IKestrinEvents>(r), &cookie), S_OK);
    return r;
  }
  std::string Names(IKestrin& db) {
    std::string names = "unread";
    EXPECT_EQ(db.Get_ProfileNames(&names), S_OK);
    return names;
  }

  // The link of the STI controller (which the database started) to a socket peer, opened
  // as the control-file core opens it; recorder_ sees what the controller raises.
  void OpenLink() {
    link_ = Connect();
    ASSERT_TRUE(link_);
    std::shared_ptr<sti::ISTI_DataLink> data;
    ASSERT_EQ(link_->CreateInstance("com.vandrel.Pavonel", &data), S_OK);
    peer_ = std::make_shared<sti::testing::SocketPeer>(kForeign, kLocal);
    uint32_t cookie = 0;
    ASSERT_EQ(component::Advise<sti::_ISTI_DataLinkEvents>(
                  data, std::shared_ptr<sti::_ISTI_DataLinkEvents>(peer_), &cookie),
              S_OK);
    peer_->Start(data.get());
    data_ = data;
    ASSERT_EQ(component::Query(data, &logical_), S_OK);
    recorder_ = sti::testing::PavonelRecorder::AttachTo(logical_);
    ASSERT_TRUE(recorder_);
    ASSERT_EQ(logical_->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
    ASSERT_EQ(logical_->Open(), S_OK);
    ASSERT_TRUE(peer_->WaitFor(
        [&] {
          int16_t s = 0;
          return logical_->get_SocketState(&s) == S_OK && s == sti::ESTABLISHED &&
                 peer_->State() == sti::ESTABLISHED;
        },
        kWait));
  }
  // The ensemble provider sends a block, one message after the other; waits until the
  // controller has raised the block's event (text: its line as the recorder writes it).
  void Send(const std::vector<std::string>& messages, const std::string& event) {
    const auto count = [&](const Lines& lines) { return std::count(lines.begin(), lines.end(), event); };
    const auto before = count(recorder_->Lines());
    for (const auto& m : messages) peer_->Send(m);
    ASSERT_TRUE(recorder_->WaitFor([&](const Lines& lines) { return count(lines) > before; }, kWait))
        << event;
  }
  void SendProfile(int msc) {
    const std::string block = Block(msc) + "\n";
    Send({"RESOURC DEF 2;", "CHANCAP DEF MSC " + std::to_string(msc) + ";", "IDALLOC DEF DS 1 A;",
          "RESOURC END;"},
         "Receive_RESOURC PBlock=" + sti::EventRecorder::Quote(block));
  }

  PrivateBus bus_;
  std::shared_ptr<component::Runtime> a_, b_, link_;
  std::shared_ptr<sti::testing::SocketPeer> peer_;
  std::shared_ptr<sti::ISTI_DataLink> data_;
  std::shared_ptr<sti::ISTI_Logical> logical_;
  std::shared_ptr<sti::testing::PavonelRecorder> recorder_;
};

// Two clients share one database; a profile object a client gets stays in the server,
// so an id lock that one client takes is what the other sees.
TEST_F(KestrinServer, TwoClientsShareOneDatabaseAndItsProfileObjects) {
  auto da = Create(*a_);
  auto db = Create(*b_);
  ASSERT_TRUE(da && db);
  EXPECT_GT(bus_.PidOf(kKestrinBusName), 0);
  ASSERT_EQ(da->InsertProfile("Shared", Block(7)), S_OK);
  EXPECT_EQ(Names(*db), "Shared");

  std::shared_ptr<component::IUnknown> oa, ob;
  ASSERT_EQ(da->Get_Profile("Shared", "com.vandrel.IProviderProfile", &oa), S_OK);
  ASSERT_EQ(db->Get_Profile("Shared", kIID_IProviderProfile, &ob), S_OK);
  std::shared_ptr<IProviderProfile> pa, pb;
  ASSERT_EQ(component::Query(oa, &pa), S_OK);
  ASSERT_EQ(component::Query(ob, &pb), S_OK);
  int32_t ok = 0;
  ASSERT_EQ(pa->Lock_IDs("DS", component::VariantArray::Rows(2, {1, 3}), 1, &ok), S_OK);
  EXPECT_EQ(ok, 1);
  component::VariantArray locked, valid;
  uint32_t n = 0;
  ASSERT_EQ(pb->Get_Locked_Ids("DS", &locked, &n), S_OK);
  EXPECT_EQ(locked, component::VariantArray::Rows(2, {1, 3}));
  ASSERT_EQ(pb->Get_Valid_IDs("DS", &valid, &n), S_OK);
  EXPECT_EQ(valid, component::VariantArray::Rows(2, {4, 10}));
  // another interface of the same object, through the name and through the identifier
  std::shared_ptr<component::IUnknown> limitsObject;
  ASSERT_EQ(db->Get_Profile("Shared", kIID_IProviderIDLimits, &limitsObject), S_OK);
  std::shared_ptr<IProviderIDLimits> limits;
  ASSERT_EQ(component::Query(limitsObject, &limits), S_OK);
  int32_t usable = 0;
  ASSERT_EQ(limits->get_DS_ID_Usable(&usable), S_OK);
  EXPECT_EQ(usable, 7);

  // unknown names and "CURRENT" without a current profile
  std::shared_ptr<component::IUnknown> none;
  EXPECT_EQ(da->Get_Profile("Other", "", &none), E_FAIL);
  EXPECT_FALSE(none);
  EXPECT_EQ(da->Get_Profile("CURRENT", "", &none), E_FAIL);
  EXPECT_FALSE(none);
  // a new name the files could not hold is refused with its reason
  platform::ClearErrorInfo();
  EXPECT_EQ(db->InsertProfile("two words", Block(1)), platform::E_INVALIDARG);
  const auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("two words"), std::string::npos);
}

// A profile block from the ensemble provider is stored, becomes current and is announced
// to every client; the same block again stores nothing and is announced again; two new
// blocks one after the other get two names.
TEST_F(KestrinServer, ReceivedProfilesAreStoredAnnouncedAndNeverReplaceOneAnother) {
  auto da = Create(*a_);
  auto db = Create(*b_);
  ASSERT_TRUE(da && db);
  auto ea = Record(da);
  auto eb = Record(db);
  OpenLink();

  SendProfile(100);
  const Lines first = ea->WaitFor(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0].rfind("ReceivedNewProfile ", 0), 0u);
  const std::string name = first[0].substr(19);
  EXPECT_EQ(name.size(), 16u);
  EXPECT_EQ(eb->WaitFor(1), first);
  std::string current;
  ASSERT_EQ(db->get_CurrentName(&current), S_OK);
  EXPECT_EQ(current, name);
  std::shared_ptr<component::IUnknown> object;
  ASSERT_EQ(db->Get_Profile("CURRENT", "", &object), S_OK);
  EXPECT_EQ(BlockOf(object), Normal(Block(100)));
  const fs::path sdb = platform::StationFolder() / kSdbFileName;
  const std::string records = ReadTextFile(sdb).value_or("");
  EXPECT_EQ(records.find("SPP " + name + " VALID FROM "), 0u) << records;

  SendProfile(100);
  EXPECT_EQ(ea->WaitFor(2), (Lines{first[0], first[0]}));
  EXPECT_EQ(eb->WaitFor(2), (Lines{first[0], first[0]}));
  EXPECT_EQ(ReadTextFile(sdb).value_or(""), records);

  SendProfile(200);
  SendProfile(300);
  EXPECT_EQ(ea->WaitFor(4).size(), 4u);
  // three names, each with its own block
  std::vector<std::string> blocks;
  std::string names = Names(*da) + "\n";
  for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
    ASSERT_EQ(da->Get_Profile(names.substr(at, end - at), "", &object), S_OK);
    blocks.push_back(BlockOf(object));
  }
  std::sort(blocks.begin(), blocks.end());
  std::vector<std::string> expected = {Normal(Block(100)), Normal(Block(200)), Normal(Block(300))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(blocks, expected);
  const std::string now = ReadTextFile(sdb).value_or("");
  EXPECT_EQ(std::count(now.begin(), now.end(), '{'), 3) << now;
}

// CONINFO and FIGINFO reach the current profile's memory limits; the FIG file
// EnsGlobFigs_All is the EGD and replaces the egd file; a FIG file whose name only holds
// that name does not.
TEST_F(KestrinServer, TheProviderLimitsAndTheEgdReachTheDatabase) {
  auto da = Create(*a_);
  ASSERT_TRUE(da);
  auto ea = Record(da);
  OpenLink();
  SendProfile(100);
  ea->WaitFor(1);

  Send({"CONINFO DEF 12 3;"}, "Receive_CONINFO_DEF PMaxNum=12 PUsedNum=3");
  Send({"FIGINFO DEF 34 1;"}, "Receive_FIGINFO_DEF PMaxNum=34 PUsedNum=1");
  std::shared_ptr<component::IUnknown> object;
  ASSERT_EQ(da->Get_Profile("CURRENT", kIID_IMemoryLimits, &object), S_OK);
  std::shared_ptr<IMemoryLimits> memory;
  ASSERT_EQ(component::Query(object, &memory), S_OK);
  uint16_t mcis = 0, figs = 0;
  ASSERT_EQ(memory->get_MaxMCIs(&mcis), S_OK);
  ASSERT_EQ(memory->get_MaxFIGFiles(&figs), S_OK);
  EXPECT_EQ(mcis, 12);
  EXPECT_EQ(figs, 34);

  const fs::path egd = platform::StationFolder() / kEgdFileName;
  const std::string globals = "FIGFILE DEF EnsGlobFigs_All 1;\nFIGFILE REC 0011;\nFIGFILE END;\n";
  Send({"FIGFILE DEF EnsGlobFigs_All 1;", "FIGFILE REC 0011;", "FIGFILE END;"},
       "Receive_FIGFILE PBlock=" + sti::EventRecorder::Quote(globals));
  std::string text;
  ASSERT_EQ(da->Get_EGD(&text), S_OK);
  EXPECT_EQ(text, globals);
  EXPECT_EQ(ReadTextFile(egd).value_or("none"), globals);

  const std::string other = "FIGFILE DEF XEnsGlobFigs_All 1;\nFIGFILE REC 0022;\nFIGFILE END;\n";
  Send({"FIGFILE DEF XEnsGlobFigs_All 1;", "FIGFILE REC 0022;", "FIGFILE END;"},
       "Receive_FIGFILE PBlock=" + sti::EventRecorder::Quote(other));
  ASSERT_EQ(da->Get_EGD(&text), S_OK);
  EXPECT_EQ(text, globals);
  EXPECT_EQ(ReadTextFile(egd).value_or("none"), globals);
}

// A profile object a client passes to ShowProfile (a copy of its own) is what the sheet
// shows: the server's pages query that object, in the client's process.
class CountingProfile final : public IProviderProfile, public IProviderCapacity {
 public:
  // Until the capacity has been asked for.
  bool WaitForQuery() {
    std::unique_lock<std::mutex> lock(mutex_);
    return asked_.wait_for(lock, std::chrono::milliseconds(kWait), [&] { return queries_ > 0; });
  }
  HRESULT Set_CHANCAP(const std::string&, uint16_t) override { return S_OK; }
  HRESULT Set_STLIMIT(const std::string&, uint16_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Set_IDALLOC(const std::string&, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Set_IDLIMIT(const std::string&, uint16_t) override { return S_OK; }
  HRESULT Set_PACKCON(uint8_t, uint8_t, uint8_t, uint8_t, uint16_t) override { return S_OK; }
  HRESULT Set_FIGBLCK(uint16_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Set_ANNSEND(uint8_t, uint16_t) override { return S_OK; }
  HRESULT Clear_CHANCAP() override { return S_OK; }
  HRESULT Clear_STLIMIT() override { return S_OK; }
  HRESULT Clear_IDALLOC() override { return S_OK; }
  HRESULT Clear_PACKCON() override { return S_OK; }
  HRESULT Clear_FIGBLCK() override { return S_OK; }
  HRESULT Clear_ANNSEND() override { return S_OK; }
  HRESULT Lock_IDs(const std::string&, const component::VariantArray&, uint16_t, int32_t*) override {
    return S_OK;
  }
  HRESULT Unlock_IDs(const std::string&, const component::VariantArray&, uint32_t, int32_t*) override {
    return S_OK;
  }
  HRESULT Get_Ids(const std::string&, uint32_t*, component::VariantArray*) override { return S_OK; }
  HRESULT Unlock_All_IDs_FromType(const std::string&) override { return S_OK; }
  HRESULT Unlock_All_IDs() override { return S_OK; }
  HRESULT Set(const std::string&) override { return S_OK; }
  HRESULT Get(std::string* b) override { return b->clear(), S_OK; }
  HRESULT Set_MemoryLimit(uint16_t, uint16_t) override { return S_OK; }
  HRESULT Get_Valid_IDs(const std::string&, component::VariantArray* v, uint32_t* n) override {
    *v = component::VariantArray::Rows(2, {});
    return *n = 0, S_OK;
  }
  HRESULT Get_FIGBLCK(uint16_t, uint32_t* h, uint32_t* l) override { return *h = *l = 0, S_OK; }
  HRESULT Get_Locked_Ids(const std::string&, component::VariantArray* v, uint32_t* n) override {
    *v = component::VariantArray::Rows(2, {});
    return *n = 0, S_OK;
  }
  HRESULT get_MSC(int32_t* v) override {
    std::lock_guard<std::mutex> g(mutex_);
    ++queries_;
    asked_.notify_all();
    return *v = 1, S_OK;
  }
  HRESULT get_FIC(int32_t* v) override { return *v = 2, S_OK; }

 private:
  std::mutex mutex_;
  std::condition_variable asked_;
  int queries_ = 0;
};

TEST_F(KestrinServer, ShowProfileOfACopyShowsThatCopy) {
  auto da = Create(*a_);
  ASSERT_TRUE(da);
  ASSERT_EQ(da->InsertProfile("Stored", Block(1)), S_OK);
  ASSERT_EQ(da->Select_Current_Profile("Stored"), S_OK);
  auto copy = std::make_shared<CountingProfile>();
  ASSERT_EQ(da->ShowProfile(copy), S_OK);
  // the sheet's first page asks the copy for its capacity
  EXPECT_TRUE(copy->WaitForQuery()) << bus_.Output();
  // the server answers while its sheet is open
  EXPECT_EQ(Names(*da), "Stored");
  // no profile: refused
  EXPECT_EQ(da->ShowProfile(da), E_FAIL);
}

TEST_F(KestrinServer, AddedProfilesSurviveARestartAndInsertedOnesDoNot) {
  std::string added;
  pid_t server = 0;
  {
    auto da = Create(*a_);
    ASSERT_TRUE(da);
    server = bus_.PidOf(kKestrinBusName);
    auto ea = Record(da);
    ASSERT_EQ(da->AddProfile(Block(5), &added), S_OK);
    EXPECT_EQ(added.size(), 17u);
    EXPECT_EQ(added[0], 'e');
    ASSERT_EQ(da->InsertProfile("Inserted", Block(6)), S_OK);
    EXPECT_EQ(ea->WaitFor(1), Lines{"KestrinChanged"});
    std::string again;
    ASSERT_EQ(da->AddProfile(Block(5), &again), S_OK);
    EXPECT_EQ(again, added);
  }
  ASSERT_TRUE(vyd::testing::WaitForProcessExit(server, kWait)) << bus_.Output();
  auto da = Create(*a_);
  ASSERT_TRUE(da);
  EXPECT_NE(bus_.PidOf(kKestrinBusName), server);
  EXPECT_EQ(Names(*da), added);
  std::shared_ptr<component::IUnknown> object;
  ASSERT_EQ(da->Get_Profile(added, "", &object), S_OK);
  EXPECT_EQ(BlockOf(object), Normal(Block(5)));
}

TEST_F(KestrinServer, TheServerEndsAbout5sAfterItsLastClientAndStaysWhileAProfileIsHeld) {
  auto da = Create(*a_);
  ASSERT_TRUE(da);
  const pid_t server = bus_.PidOf(kKestrinBusName);
  ASSERT_GT(server, 0);
  ASSERT_EQ(da->InsertProfile("Held", Block(1)), S_OK);
  std::shared_ptr<component::IUnknown> held;
  ASSERT_EQ(da->Get_Profile("Held", "", &held), S_OK);
  da.reset();  // only the profile is held now
  const auto released = std::chrono::steady_clock::now();
  EXPECT_FALSE(vyd::testing::WaitForProcessExit(server, 6500));
  EXPECT_EQ(BlockOf(held), Normal(Block(1)));

  held.reset();
  const auto last = std::chrono::steady_clock::now();
  ASSERT_TRUE(vyd::testing::WaitForProcessExit(server, kWait)) << bus_.Output();
  EXPECT_GE(MsSince(last), 4900u);  // 3000 ms idle, 2000 ms pause
  EXPECT_LT(MsSince(last), 12000u);
  EXPECT_GE(MsSince(released), 6500u);
  EXPECT_FALSE(bus_.HasOwner(kKestrinBusName));
}

// Exit ends the server at once, with clients still holding the database, and writes the
// EGD. (The window has no title; the harness posts the command as the tray menu would.)
TEST_F(KestrinServer, ExitEndsTheServerAtOnce) {
  ChildProcess harness(vyd::testing::HelperProgram("kestrin_harness"), {});
  ASSERT_TRUE(harness.Started());
  ASSERT_EQ(harness.ReadLine(kWait).value_or("none"), "serving");
  ASSERT_EQ(bus_.PidOf(kKestrinBusName), harness.Pid());
  auto da = Create(*a_);
  auto dbb = Create(*b_);
  ASSERT_TRUE(da && dbb);
  ASSERT_EQ(da->Set_EGD("FIGFILE DEF EnsGlobFigs_All 0;\nFIGFILE END;"), S_OK);
  const fs::path egd = platform::StationFolder() / kEgdFileName;
  fs::remove(egd);

  const auto exit = std::chrono::steady_clock::now();
  ASSERT_TRUE(harness.WriteLine("post 57665"));
  EXPECT_EQ(harness.ReadLine(kWait).value_or("none"), "posted");
  const auto status = harness.Wait(kWait);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_LT(MsSince(exit), 2000u);  // neither the idle delay nor the pause
  EXPECT_EQ(ReadTextFile(egd).value_or("none"), "FIGFILE DEF EnsGlobFigs_All 0;\nFIGFILE END;");
  std::string names;
  EXPECT_NE(dbb->Get_ProfileNames(&names), S_OK);
}

// Started by the bus in a session without a display: no tray icon (one line says so),
// the database answers and ends by itself when idle.
TEST(KestrinHeadless, ComesUpWithoutATrayAnswersAndEndsWhenIdle) {
  PrivateBus::Options options;
  options.environment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  PrivateBus bus(options);
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  auto client = Connect();
  ASSERT_TRUE(client);
  {
    std::shared_ptr<IKestrin> db;
    ASSERT_EQ(client->CreateInstance(kKestrinBusName, &db), S_OK) << bus.Output();
    std::string egd;
    ASSERT_EQ(db->Get_EGD(&egd), S_OK);
    EXPECT_EQ(egd, kDefaultEgd);
  }
  const pid_t server = bus.PidOf(kKestrinBusName);
  ASSERT_GT(server, 0);
  EXPECT_TRUE(vyd::testing::WaitForProcessExit(server, kWait)) << bus.Output();
  EXPECT_EQ(bus.CountOutput(kTrayIconFailed), 1u) << bus.Output();
  client->Shutdown();
}

TEST(KestrinRegistration, RegServerWritesAndUnregServerRemovesTheActivationFile) {
  const auto folder = vyd::testing::SandboxFolder() / "services";
  const auto file = folder / "com.vandrel.Kestrin.service";
  const std::string env = "VYD_DBUS_SERVICE_DIR=" + folder.string();
  const std::string program = vyd::testing::BuiltProgram("kestrin");
  {
    ChildProcess reg(program, {"/RegServer"}, {env});
    auto status = reg.Wait(kWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  EXPECT_EQ(ReadWholeFile(file).value_or("none"),
            "[D-BUS Service]\nName=com.vandrel.Kestrin\nExec=" + program + "\n");
  {
    ChildProcess unreg(program, {"-UNREGSERVER"}, {env});
    auto status = unreg.Wait(kWait);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace vyd::profiles
