/*
 * Runs one real database per test between fakes that both sides share. Setup builds a KestrinSetup
 * whose factories hand out the fixture's own controller, editor and tray; Start creates the
 * database from it, constructs it and connects the event recorder. The test must put the result
 * into db itself, because Profile, Names, Current and TearDown work on that field. Input then goes
 * in by raising events on the controller, Pump runs what was posted, and the outcome is read from
 * the recorded events, the fakes' fields, the getters or the two files.
 */
#pragma once
// The profile database object in the test's process, with stand-ins for what it uses: an
// STI controller whose three event interfaces the test raises, a profile editor that
// answers from a script and records what it was asked to show, a tray icon that records
// its icon and tip, and a clock the test sets. The files are those of a folder of the
// test's own; the window's commands run when the test pumps the thread's messages.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Format.h"
#include "common/TextFile.h"
#include "platform/Folders.h"
#include "platform/component/Interface.h"
#include "platform/winmsg/MessageLoop.h"
#include "profiles/kestrin/Kestrin.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::profiles::testing {

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::S_OK;
using Lines = std::vector<std::string>;

// 14.12.2026 12:07:03 UTC, the name 2026121412_07_03.
inline constexpr std::time_t kT0 = 1797250023;

// A profile block of the channel capacity msc and the DS ranges 1 to A, as the profile
// object writes it back.
inline std::string Block(int msc, const std::string& more = {}) {
  // The two fixed records plus one for each line break in more, so every extra record has to end
  // with one: "IDALLOC DEF DS 20 29;\n" gives RESOURC DEF 3.
  const int records = 2 + static_cast<int>(std::count(more.begin(), more.end(), '\n'));
  return Format("RESOURC DEF %d;\nCHANCAP DEF MSC %d;\nIDALLOC DEF DS 1 A;\n", records, msc) + more +
         "RESOURC END;";
}
// The block as a profile object loaded from it gives it back.
inline std::string Normal(const std::string& block) {
  // Set followed by Get on a real profile object yields the expected text in the object's own
  // layout, so tests need not know how it formats a block.
  std::shared_ptr<IProviderProfile> p;
  CreateProviderProfile(&p);
  p->Set(block);
  std::string text;
  p->Get(&text);
  return text;
}
// A null profile becomes the text "none", so a failed lookup shows up as a readable mismatch
// instead of a crash.
inline std::string BlockOf(const std::shared_ptr<IProviderProfile>& p) {
  std::string text = "none";
  if (p) p->Get(&text);
  return text;
}

class FakeController final : public sti::ISTI_Logical,
                             public component::ConnectionPoint<sti::_ISTI_LogicalRessourceEvents>,
                             public component::ConnectionPoint<sti::_ISTI_LogicalInfoEvents>,
                             public component::ConnectionPoint<sti::_ISTI_LogicalFigFileEvents> {
 public:
  HRESULT Send(const std::string&) override { return S_OK; }
  HRESULT Init(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) override { return S_OK; }
  // The comma expression stores the value first and then returns S_OK; the getters below do the
  // same.
  HRESULT get_LocalPort(int16_t* v) override { return *v = 0, S_OK; }
  HRESULT get_ForeignPort(int16_t* v) override { return *v = 0, S_OK; }
  HRESULT get_TransferMode(int16_t* v) override { return *v = 0, S_OK; }
  HRESULT get_Repeats(int16_t* v) override { return *v = 0, S_OK; }
  HRESULT get_TimeOutCounts(int16_t* v) override { return *v = 0, S_OK; }
  HRESULT Open() override { return S_OK; }
  HRESULT Close() override { return S_OK; }
  HRESULT get_SendElapseTime(uint32_t* v) override { return *v = 0, S_OK; }
  HRESULT put_SendElapseTime(uint32_t) override { return S_OK; }
  HRESULT get_SocketState(int16_t* v) override { return *v = 110, S_OK; }

  // The sinks connected to each of the three interfaces.
  std::vector<size_t> SinkCounts() {
    // The order is fixed: resource, info, FIG file. CONINFO and FIGINFO share the middle count, as
    // both travel over the info interface.
    return {Point<sti::_ISTI_LogicalRessourceEvents>().Count(), Point<sti::_ISTI_LogicalInfoEvents>().Count(),
            Point<sti::_ISTI_LogicalFigFileEvents>().Count()};
  }
  void Resourc(const std::string& block) {
    component::Fire<sti::_ISTI_LogicalRessourceEvents>(*this, [&](auto& s) { s.Receive_RESOURC(block); });
  }
  void Coninfo(uint8_t max) {
    component::Fire<sti::_ISTI_LogicalInfoEvents>(*this, [&](auto& s) { s.Receive_CONINFO_DEF(max, 0); });
  }
  void Figinfo(uint8_t max) {
    component::Fire<sti::_ISTI_LogicalInfoEvents>(*this, [&](auto& s) { s.Receive_FIGINFO_DEF(max, 0); });
  }
  void Figfile(const std::string& block) {
    component::Fire<sti::_ISTI_LogicalFigFileEvents>(*this, [&](auto& s) { s.Receive_FIGFILE(block); });
  }

 private:
  template <class Sink>
  platform::EventSource<Sink>& Point() {
    // Each of the three connection point bases brings its own Sinks(), so a plain call would be
    // ambiguous; the cast picks the one for Sink. The reference is to the live list, not a copy.
    return static_cast<component::IConnectionPoint<Sink>&>(*this).Sinks();
  }
};

class FakeEditor final : public ICtrlGUIKestrin {
 public:
  struct Shown {
    std::string name;
    // Shared ownership: the recorded profile stays alive as long as its entry does.
    std::shared_ptr<component::IUnknown> profile;
    std::vector<uint32_t> usage;  // empty for ShowSPP
  };

  HRESULT SelectProfile(const std::string& PSPPs, std::string* PSPP) override {
    lists.push_back(PSPPs);
    *PSPP = choice;
    return S_OK;
  }
  HRESULT GetLocalProfileFile(std::string* Path, std::string* FileName) override {
    ++fileRequests;
    *Path = path;
    *FileName = std::filesystem::path(path).filename().string();
    return S_OK;
  }
  HRESULT ShowSPP(const std::string& PName, const std::shared_ptr<component::IUnknown>& PSPP) override {
    shown.push_back({PName, PSPP, {}});
    // Runs inside the call, after the entry is recorded, so a test can act on the database while
    // ShowSPP has not yet returned.
    if (duringShow) duringShow();
    return S_OK;
  }
  HRESULT ShowSPP_Usage(const std::string& PName, const std::shared_ptr<component::IUnknown>& PSPP,
                        uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) override {
    shown.push_back({PName, PSPP, {a, b, c, d, e}});
    return S_OK;
  }
  HRESULT ChangeProfileName(std::string* PProfileName) override {
    // The parameter is both input and output, so the offered name is recorded before it is
    // overwritten. Without newName it stays as it was; a newName holding an empty string does
    // replace it.
    renames.push_back(*PProfileName);
    if (newName) *PProfileName = *newName;
    return S_OK;
  }

  std::string choice = "CURRENT";
  std::string path;
  std::optional<std::string> newName;
  std::function<void()> duringShow;
  Lines lists;
  Lines renames;
  int fileRequests = 0;
  std::vector<Shown> shown;
};

class FakeTray final : public IKestrinTray {
 public:
  void SetIcon(int id) override { icon = id; }
  void SetTip(const std::string& t) override { tip = t; }
  void Remove() override { removed = true; }
  int icon = 0;
  std::string tip;
  bool removed = false;
};

class EventLines final : public _IKestrinEvents {
 public:
  void ReceivedNewProfile(const std::string& PProfileName) override {
    lines.push_back("ReceivedNewProfile " + PProfileName);
  }
  void CurrentProfileChanged() override { lines.push_back("CurrentProfileChanged"); }
  void ChangeProfileName(const std::string& oldName, const std::string& newName) override {
    lines.push_back("ChangeProfileName " + oldName + " " + newName);
    // Called while the event is still being delivered, with its line already recorded, so a test
    // can call back into the database from within the rename.
    if (onRename) onRename();
  }
  void KestrinChanged() override { lines.push_back("KestrinChanged"); }
  // Hands over the lines and leaves the list empty, so the next check sees only later events.
  Lines Take() { return std::exchange(lines, {}); }
  Lines lines;
  std::function<void()> onRename;
};

// Which of the database's parts can be made.
struct KestrinParts {
  // Kept at namespace scope: nested in KestrinTest, these initializers could not yet be used by
  // the default argument Parts() of its methods.
  bool tray = true, controller = true, editor = true;
};

class KestrinTest : public ::testing::Test {
 public:
  using Parts = KestrinParts;

 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    folder = platform::StationFolder() / "kestrin-test";
    // Files left by an earlier test would otherwise be there when the database starts.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // Released while the fakes and the clock still exist, since the setup's callbacks point into
    // this fixture. The last pump runs messages still queued, so they do not reach the next test.
    // Another database obtained from Start is the test's own to release.
    if (db) db->FinalRelease();
    db.reset();
    platform::PumpMessages();
  }

  KestrinSetup Setup(Parts parts = Parts()) {
    KestrinSetup s;
    s.folder = folder;
    // Reads the field at each call, so a test moves the clock by assigning now.
    s.now = [this] { return now; };
    s.onExit = [this] { ++exits; };
    s.makeTray = [this, parts](const platform::WindowHandle& w) -> std::shared_ptr<IKestrinTray> {
      // Stored before the choice below, so the window is known even when no tray is made.
      window = w;
      return parts.tray ? tray : nullptr;
    };
    s.makeController = [this, parts](std::shared_ptr<sti::ISTI_Logical>* c) {
      if (!parts.controller) return platform::Error("no controller", E_FAIL);
      *c = controller;
      return S_OK;
    };
    s.makeEditor = [this, parts](std::shared_ptr<ICtrlGUIKestrin>* e) {
      if (!parts.editor) return platform::Error("no editor", E_FAIL);
      *e = editor;
      return S_OK;
    };
    return s;
  }
  // A database made and constructed, with the event recorder connected.
  std::shared_ptr<CKestrin> Start(Parts parts = Parts()) {
    auto made = CKestrin::Create(Setup(parts));
    EXPECT_EQ(made->FinalConstruct(), S_OK);
    uint32_t cookie = 0;
    // Connected only after FinalConstruct, so events raised during construction are not recorded.
    EXPECT_EQ(component::Advise<_IKestrinEvents>(made, std::shared_ptr<_IKestrinEvents>(events), &cookie),
              S_OK);
    return made;
  }
  // Runs the window commands posted so far.
  void Pump() {
    // Repeats until a round runs nothing, because a command may post another one.
    while (platform::PumpMessages() > 0) {
    }
  }
  std::shared_ptr<IProviderProfile> Profile(const std::string& name) {
    std::shared_ptr<component::IUnknown> object;
    // An unknown name gives null, which BlockOf turns into "none".
    if (db->Get_Profile(name, "", &object) != S_OK) return nullptr;
    std::shared_ptr<IProviderProfile> p;
    component::Query(object, &p);
    return p;
  }
  std::string Names() {
    std::string names;
    db->Get_ProfileNames(&names);
    return names;
  }
  std::string Current() {
    std::string name;
    db->get_CurrentName(&name);
    return name;
  }
  std::string Sdb() { return ReadTextFile(folder / kSdbFileName).value_or("<none>"); }
  std::string Egd() { return ReadTextFile(folder / kEgdFileName).value_or("<none>"); }
  // The names of the sdb file's records, in order.
  Lines SdbNames() {
    Lines names;
    const std::string text = Sdb();
    for (size_t at = text.find("SPP "); at != std::string::npos; at = text.find("\nSPP ", at + 1)) {
      const size_t begin = text.find_first_not_of(' ', text.find("SPP ", at) + 4);
      names.push_back(text.substr(begin, text.find(' ', begin) - begin));
    }
    return names;
  }

  std::filesystem::path folder;
  std::time_t now = kT0;
  int exits = 0;
  platform::WindowHandle window;
  std::shared_ptr<FakeController> controller = std::make_shared<FakeController>();
  std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
  std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
  std::shared_ptr<EventLines> events = std::make_shared<EventLines>();
  // Declared last and therefore destroyed first, ahead of the fakes it uses.
  std::shared_ptr<CKestrin> db;
};

}  // namespace vyd::profiles::testing
