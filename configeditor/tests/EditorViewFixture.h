/*
 * Builds a document with a real configuration client and opens the work view on it, while the
 * application, the info panels and the message boxes are replaced by fakes that tests can inspect.
 * A test first fills the profile, then calls NewDoc, adds streams, components and services, and
 * calls Fill last, because the id pools and the trees are loaded from what the document holds by
 * then. The frame callbacks write into fixture members, so title, enabling and closing can be
 * checked without a window frame. Sheets opened on the way are driven by a SheetScript.
 */
#pragma once
// The fixture of the work view and info view tests: a private bus with tavrin, a profile
// object, a document, a fake application and an answerer for the message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "configeditor/EditorApp.h"
#include "configeditor/IdPools.h"
#include "configeditor/ui/WorkView.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "mci/client/TavrinClient.h"
#include "platform/ScriptedMessageService.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "profiles/profile/ProviderProfile.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor::testing_support {

using mci::_TE_CHANNEL;
using mci::_TE_COMPONENT;
using mci::_TE_SERVICE;
using mci::_TE_STREAM;
using mci::_TU_CHANNEL;
using mci::_TU_COMPONENT;
using mci::_TU_SERVICE;
using mci::_TU_STREAM;
using platform::S_OK;

class FakeApp : public IEditorApp {
 public:
  std::string GetMode() const override { return mode; }
  // The name arrives as a view that may not outlive the call, so a copy is stored.
  void SendErrorToCore(std::string_view name) override { errors.emplace_back(name); }
  uint16_t GetOwnSPId() const override { return 0x0200; }
  std::string mode = kModeModify;
  std::vector<std::string> errors;
};

class FakeInfo : public IInfoPanels {
 public:
  void RefreshPanels() override { ++refreshes; }
  void ChannelUnset() override { ++unsets; }
  int refreshes = 0, unsets = 0;
};

// The ASSERT macros return from the function they stand in, so it has to be void, and a failure
// here does not stop the calling test. VYD_BUILD_DIR must be set.
inline void SavePicture(QWidget& w, const char* file) {
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QImage image = w.grab().toImage();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(QString::fromStdString((std::filesystem::path(build) / file).string()), "PNG"));
}

inline StreamRecord Record(int kind, const char* name, int rate = 64) {
  StreamRecord r;
  r.kind = kind;
  r.name = name;
  r.dataRate = rate;
  return r;
}

class EditorViewFixture : public ::testing::Test {
 protected:
  // Qt allows one application object per process and keeps references to argc and argv, which is
  // why these are static. The object is not deleted, and later suites find it through instance().
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "configeditor_view_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    ASSERT_TRUE(bus.Running()) << bus.Failure();
    component::Runtime::Options options;
    options.apartment = component::Apartment::Multi;
    ASSERT_EQ(component::Runtime::Create(options, &runtime), S_OK);
    ASSERT_EQ(profiles::CreateProviderProfile(&profile), S_OK);
    // This flag is global, so a value set by an earlier test would carry over without the reset.
    NELO_ExtendedLabelEncodingFlag = 0;
    SetEditorApp(&app);
    platform::SetMessageService(&messages);
  }
  // The order matters: the view works on the document, and the document holds a client made with
  // the runtime, so both go before the runtime is shut down. The global pointers are cleared
  // because their targets are members of this fixture. GoogleTest also calls this after a failed
  // SetUp, hence the check of the runtime.
  void TearDown() override {
    view.reset();
    doc.reset();
    platform::SetMessageService(nullptr);
    SetEditorApp(nullptr);
    if (runtime) runtime->Shutdown();
  }

  // The profile: MSC capacity and id ranges.
  void Profile(int msc, std::map<std::string, std::pair<uint32_t, uint32_t>> ranges,
               std::map<std::string, uint16_t> limits = {}) {
    ASSERT_EQ(profile->Set_CHANCAP("MSC", static_cast<uint16_t>(msc)), S_OK);
    for (const auto& [type, range] : ranges) ASSERT_EQ(profile->Set_IDALLOC(type, range.first, range.second), S_OK);
    for (const auto& [type, n] : limits) ASSERT_EQ(profile->Set_IDLIMIT(type, n), S_OK);
    // Every allocated id usable, as after reading a profile block.
    ASSERT_EQ(profile->Unlock_All_IDs(), S_OK);
  }
  // The usual profile: room for everything.
  void WideProfile() {
    // All PS ids here start with D and all DS ids with E0 and D, so the grouped lists have one
    // country to offer.
    Profile(864, {{"SUB", {1, 20}}, {"SC", {1, 30}}, {"FIDC", {1, 10}}, {"PS", {0xD100, 0xD10F}},
                  {"DS", {0xE0D00001, 0xE0D0000F}}});
  }

  void NewDoc() {
    CVYD_GUIDoc::Services services;
    // The document calls this to get its configuration. The lambda holds the fixture pointer, so
    // the document must not outlive the fixture.
    services.createConfiguration = [this](std::shared_ptr<mci::IMCIConfiguration>* object) {
      // Create needs a pointer to the concrete type, so the client is made in a local variable and
      // then converted to the interface.
      std::shared_ptr<mci::CTavrinClient> client;
      const platform::HRESULT hr = mci::CTavrinClient::Create(&client, runtime.get());
      *object = client;
      return hr;
    };
    doc = std::make_unique<CVYD_GUIDoc>(services);
    doc->BeginDefine("Work", "", profile);
    ASSERT_TRUE(doc->m_pTavrin);
  }

  // Configuration building blocks.
  void SubStream(uint16_t stid, uint8_t subChId, uint16_t size = 35) {
    // The braces zero the whole union before one member is set. The sub-channel is added first, as
    // the stream below refers to it by its id.
    _TU_CHANNEL c{};
    c.L = {0, 2, size};
    ASSERT_EQ(doc->m_pSubChannels->AddSubChannel(subChId, _TE_CHANNEL::LONG_FORM, c), S_OK);
    _TU_STREAM s{};
    s.SUB.SubChId = subChId;
    ASSERT_EQ(doc->m_pStreams->AddStream(stid, _TE_STREAM::SUB, s), S_OK);
  }
  void ShortStream(uint16_t stid, uint8_t subChId, uint16_t index) {
    _TU_CHANNEL c{};
    c.S = {0, static_cast<uint8_t>(index), 0};
    ASSERT_EQ(doc->m_pSubChannels->AddSubChannel(subChId, _TE_CHANNEL::SHORT_FORM, c), S_OK);
    _TU_STREAM s{};
    s.SUB.SubChId = subChId;
    ASSERT_EQ(doc->m_pStreams->AddStream(stid, _TE_STREAM::SUB, s), S_OK);
  }
  void Audio(uint16_t cmpId, uint16_t stid) {
    _TU_COMPONENT v{};
    v.A = {stid, 0, 0, 0xFFFFFFFF};
    ASSERT_EQ(doc->m_pComponents->AddComponent(cmpId, _TE_COMPONENT::A, v), S_OK);
  }
  void Packet(uint16_t cmpId, uint16_t stid, uint16_t scid, uint16_t pa) {
    _TU_COMPONENT v{};
    v.P = {stid, 0, 0, 0xFFFF, 0xFFFFFFFF, scid, pa, 0};
    ASSERT_EQ(doc->m_pComponents->AddComponent(cmpId, _TE_COMPONENT::P, v), S_OK);
  }
  void Service(uint32_t sid, std::vector<std::pair<uint8_t, uint16_t>> components = {}) {
    _TU_SERVICE v{};
    // The size of the id picks the kind: 0xD100 fits 16 bits and is a programme service,
    // 0xE0D00001 does not and is a data service. The components named here should have been added
    // before.
    const bool data = sid > 0xFFFF;
    ASSERT_EQ(doc->m_pServices->AddService(sid, data ? _TE_SERVICE::DATA : _TE_SERVICE::PROG, v), S_OK);
    for (auto [scids, cmpId] : components) ASSERT_EQ(doc->m_pServices->AddComponentToService(sid, scids, cmpId), S_OK);
  }

  // Derived fixtures can put other panels in place of the counting fake.
  virtual IInfoPanels* Info() { return &info; }
  void Fill(bool show = false) {
    view = std::make_unique<CSplitter_WorkView>(*doc);
    // The callbacks have to be set before OnInitialUpdate, which is expected to disable the frame.
    // As enabled starts as true, the check below proves that the call came.
    view->m_Frame.setTitle = [this](const std::string& t) { title = t; };
    view->m_Frame.enable = [this](bool on) { enabled = on; };
    view->m_Frame.close = [this] { ++closed; };
    view->OnInitialUpdate();
    EXPECT_FALSE(enabled);
    LoadFreeIdPools(*doc);
    view->resize(view->Template().cx * 2, view->Template().cy * 2);
    BeforeFill();
    view->FillTrees(Info(), show);
  }

  // Hook for derived fixtures: the view exists and the id pools are loaded, but the trees are not
  // filled yet.
  virtual void BeforeFill() {}
  // Gives the direct children only, not the levels below; without a parent these are the top
  // items.
  std::vector<std::string> Texts(const CTreeCtrl& tree, HTREEITEM parent = nullptr) {
    std::vector<std::string> texts;
    for (HTREEITEM item : tree.Children(parent)) texts.push_back(tree.GetItemText(item));
    return texts;
  }
  std::vector<uint32_t> SubChIds() {
    auto* s = doc->m_pSubChannels.get();
    return IdList([s](mci::IdVariant* v, uint16_t* n) { return s->GetSubChIds(v, n); });
  }

  ::vyd::testing::PrivateBus bus;
  // Members are destroyed in reverse order, so the bus above outlives the runtime and everything
  // that uses it.
  std::shared_ptr<component::Runtime> runtime;
  std::shared_ptr<profiles::IProviderProfile> profile;
  std::unique_ptr<CVYD_GUIDoc> doc;
  std::unique_ptr<CSplitter_WorkView> view;
  platform::ScriptedMessageService messages;
  FakeApp app;
  FakeInfo info;
  std::string title;
  bool enabled = true;
  int closed = 0;
};

// Runs a sheet: makes it, lets the test drive it, presses OK (or Cancel) and gives the
// result; saves a picture of the sheet on the way.
struct SheetScript {
  std::function<void(CPropertySheetWithLogoDlg&)> drive;
  // Any value other than IDOK presses Cancel.
  int button = platform::IDOK;
  const char* picture = nullptr;
  int ran = 0;
  std::vector<std::string> pageTitles;
  int operator()(CPropertySheetWithLogoDlg& sheet) {
    ++ran;
    sheet.Create();
    sheet.show();
    QApplication::processEvents();
    QApplication::processEvents();
    // Titles are collected before drive runs and are added to those of earlier runs, so a script
    // used twice holds both sets.
    for (int i = 0; i < sheet.GetPageCount(); ++i) pageTitles.push_back(sheet.GetPage(i)->Template().caption);
    if (drive) drive(sheet);
    QApplication::processEvents();
    // The picture shows the sheet after drive has changed it, and has to be taken before the
    // button ends the sheet.
    if (picture) SavePicture(sheet, picture);
    sheet.PressButton(button == platform::IDOK ? platform::PSBTN_OK : platform::PSBTN_CANCEL);
    QApplication::processEvents();
    return sheet.Result();
  }
};

}  // namespace vyd::configeditor::testing_support
