// The info view and its panels against tavrin on a private bus, offscreen: the channel
// panel's protection types, options and levels within the MSC capacity, the component
// panel's checks, the service panel's SCIdS offers and id parts, the extended label
// editors. Saves a picture of each group in the build folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <tuple>

#include "configeditor/ProtectionTables.h"
#include "configeditor/tests/EditorViewFixture.h"
#include "common/Format.h"
#include "configeditor/ui/ComponentPages.h"
#include "configeditor/ui/EditorControls.h"
#include "configeditor/ui/ExtLabelPage.h"
#include "configeditor/ui/InfoView.h"
#include "configeditor/ui/InfoViewShow.h"
#include "labelcontrol/MirrelCtrl.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::configeditor {
namespace {

using namespace testing_support;
namespace driver = platform::driver;

class InfoViewTest : public EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    VYD_ProtectionLevelProgram = 3;
    VYD_ProtectionLevelData = 3;
    VYD_EditProtectionLevel = 1;
    std::strcpy(VYD_ProgramECC, "E0");
  }
  void TearDown() override {
    infoView.reset();
    EditorViewFixture::TearDown();
  }
  IInfoPanels* Info() override { return infoView.get(); }
  void BeforeFill() override {
    infoView = std::make_unique<CSplitter_InfoView>(*doc);
    infoView->OnInitialUpdate();
    infoView->AttachWorkView(view.get());
  }
  // The work view loads no pools of its own here: the info view's attach does.
  void FillWithInfo() {
    view = std::make_unique<CSplitter_WorkView>(*doc);
    view->m_Frame.enable = [this](bool on) { enabled = on; };
    view->OnInitialUpdate();
    BeforeFill();
    view->FillTrees(infoView.get(), false);
    Settle();
  }
  static void Settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
  }
  QWidget* Info(int id) { return infoView->GetDlgItem(id); }
  std::vector<std::string> Entries(int id) { return driver::Entries(infoView.get(), id); }
  std::string Selected(int id) { return driver::Text(infoView.get(), id); }
  void SelectChannel(uint16_t stid) {
    view->m_StreamTree.SelectItem(view->m_StreamTree.FindStream(stid)->m_hItem);
    Settle();
  }
  void Picture(const char* file) {
    infoView->resize(infoView->childrenRect().bottomRight().x() + 8, infoView->childrenRect().bottomRight().y() + 8);
    infoView->show();
    Settle();
    SavePicture(*infoView, file);
  }
  std::unique_ptr<CSplitter_InfoView> infoView;
};

TEST_F(InfoViewTest, ChannelPanelOffersWhatTheBitRateAndStreamAllow) {
  struct Row {
    const char* name;
    int kind;
    int rate;
    bool lsf;
    int dabPlus;
    std::vector<std::string> types;
    std::string selectedType;
    std::vector<std::string> options;  // empty: not looked at
  };
  const Row rows[] = {
      {"144 kbit/s: EEP only", kMscData, 144, false, 0, {"EEP"}, "EEP", {"A / n*8  kbit/s"}},
      {"48 kbit/s: option A only", kMscData, 48, false, 0, {"UEP", "EEP"}, "EEP", {"A / n*8  kbit/s"}},
      {"64 kbit/s: options A and B", kMscData, 64, false, 0, {"UEP", "EEP"}, "EEP",
       {"A / n*8  kbit/s", "B / n*32 kbit/s"}},
      {"DAB+ audio: EEP only", kAudio, 64, false, 1, {"EEP"}, "EEP", {}},
      {"LSF audio: EEP preselected", kAudio, 64, true, 0, {"UEP", "EEP"}, "EEP", {}},
      {"plain audio: UEP preselected", kAudio, 64, false, 0, {"UEP", "EEP"}, "UEP", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(profiles::CreateProviderProfile(&profile), S_OK);
    WideProfile();
    NewDoc();
    StreamRecord record = Record(r.kind, "S", r.rate);
    record.lsf = r.lsf;
    record.dabPlus = r.dabPlus;
    doc->m_StreamRecords = {{0x100, record}};
    FillWithInfo();
    EXPECT_EQ(Entries(1001), r.types);
    EXPECT_EQ(Selected(1001), r.selectedType);
    if (!r.options.empty()) {
      EXPECT_EQ(Entries(1002), r.options);
    }
    EXPECT_EQ(Selected(1000), "01");
    EXPECT_FALSE(Info(1008)->isHidden());
    EXPECT_EQ(platform::GetWindowText(Info(1008)), kSetText);
    EXPECT_TRUE(view->m_pUnset->isHidden());
  }
}

TEST_F(InfoViewTest, NearlyFullCapacitySwitchesToEepOrShowsThatNothingFits) {
  struct Row {
    int msc;
    std::vector<std::string> types, options, levels;
    bool message;
  };
  // 64 kbit/s: UEP needs at least 32 CUs, 4-B 30.
  const Row rows[] = {
      {31, {"EEP"}, {"B / n*32 kbit/s"}, {"4-B"}, false},
      {29, {}, {}, {}, true},
      {48, {"UEP", "EEP"}, {}, {"3", "4", "5"}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.msc);
    ASSERT_EQ(profiles::CreateProviderProfile(&profile), S_OK);
    Profile(r.msc, {{"SUB", {1, 20}}});
    NewDoc();
    doc->m_StreamRecords = {{0x100, Record(kAudio, "A", 64)}};
    FillWithInfo();
    if (r.message) {
      EXPECT_FALSE(Info(1101)->isHidden());
      EXPECT_EQ(platform::GetWindowText(Info(1101)), kNotEnoughCUsForNew);
      EXPECT_TRUE(Info(1001)->isHidden());
      continue;
    }
    EXPECT_EQ(Entries(1001), r.types);
    if (!r.options.empty()) {
      EXPECT_EQ(Entries(1002), r.options);
    }
    EXPECT_EQ(Entries(1003), r.levels);
  }
}

TEST_F(InfoViewTest, SetDefinesTheSubChannelAndModifyCountsItsOwnSize) {
  Profile(48, {{"SUB", {1, 20}}});
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kAudio, "A", 64)}};
  FillWithInfo();
  ASSERT_EQ(Selected(1003), "3");
  EXPECT_EQ(platform::GetWindowText(Info(1005)), "048");
  ASSERT_TRUE(driver::Click(infoView.get(), 1008));
  Settle();
  EXPECT_EQ(SubChIds(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(infoView->CapacityBar()->GetPos(), 48);
  EXPECT_EQ(infoView->CapacityBar()->Caption(), "Used:048 / Free:000");
  EXPECT_EQ(view->m_ChannelTree.GetItemText(view->m_ChannelTree.GetRootItem()),
            "SubChId: 01 CUs: 48 PType: UEP PLevel: 3");
  EXPECT_FALSE(doc->m_Model.ReserveId("SubChId", 1));
  EXPECT_FALSE(view->m_pUnset->isHidden());
  // Shown again: its own level of the same size fits, and nothing changed.
  view->m_StreamTree.SelectItem(nullptr);
  Settle();
  SelectChannel(0x100);
  EXPECT_EQ(Entries(1003), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(Selected(1003), "3");
  EXPECT_TRUE(Info(1008)->isHidden());
  // Another level: Modify.
  ASSERT_TRUE(driver::ChooseText(infoView.get(), 1003, "5"));
  Settle();
  EXPECT_FALSE(Info(1008)->isHidden());
  EXPECT_EQ(platform::GetWindowText(Info(1008)), kModifyText);
  ASSERT_TRUE(driver::Click(infoView.get(), 1008));
  EXPECT_EQ(infoView->ChannelPanel()->Size(), 32);
  EXPECT_EQ(infoView->CapacityBar()->GetPos(), 32);
  Picture("configeditor_info_channel.png");
  // Unset through the work view.
  view->OnUnset();
  Settle();
  EXPECT_TRUE(SubChIds().empty());
  EXPECT_EQ(view->m_ChannelTree.GetItemText(view->m_ChannelTree.GetRootItem()), "undefined");
  EXPECT_EQ(platform::GetWindowText(Info(1008)), kSetText);
  EXPECT_TRUE(doc->m_Model.ReserveId("SubChId", 1));
}

TEST_F(InfoViewTest, ComponentPanelChecksWhatIsTyped) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kMscPacket, "Pkt", 64)}, {0x200, Record(kAudio, "Audio", 64)}};
  SubStream(0x100, 1);
  SubStream(0x200, 2);
  Packet(5, 0x100, 3, 0x20);
  Audio(6, 0x200);
  _TU_COMPONENT e{};
  e.E = {0x0300, 10};
  ASSERT_EQ(doc->m_pComponents->AddComponent(8, _TE_COMPONENT::E, e), S_OK);
  Service(0xD101, {{0, 6}, {1, 5}, {2, 8}});
  FillWithInfo();
  // The packet-mode component: a typed address beyond 3FF is refused, 3FF taken.
  view->m_ComponentTree.SelectItem(view->m_ComponentTree.FindComponent(5)->m_hItem);
  Settle();
  EXPECT_EQ(Selected(1024), "003");
  EXPECT_EQ(Selected(1025), "020");
  EXPECT_EQ(platform::GetWindowText(Info(1061)), "DG flag:");
  auto* pa = infoView->GetDlgItemAs<platform::ComboBox>(1025);
  pa->setEditText("400");
  messages.Clear();
  EXPECT_FALSE(infoView->ComponentPanel()->OnModify());
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kPacketAddressRange}));
  pa->setEditText("3FF");
  EXPECT_TRUE(infoView->ComponentPanel()->OnModify());
  _TE_COMPONENT kind{};
  _TU_COMPONENT value{};
  ASSERT_EQ(doc->m_pComponents->GetComponent(5, &kind, &value), S_OK);
  EXPECT_EQ(value.P.PA, 0x3FF);
  EXPECT_NE(pa->FindStringExact(-1, "3FF"), -1);
  EXPECT_FALSE(doc->m_Model.IsPacketAddressFree(0x100, 0x3FF));
  EXPECT_TRUE(doc->m_Model.IsPacketAddressFree(0x100, 0x20));
  Picture("configeditor_info_component.png");
  // The external component: 0010 shown, nothing to modify; the own SPId and 10000 refused.
  view->m_ComponentTree.SelectItem(view->m_ComponentTree.FindComponent(8)->m_hItem);
  Settle();
  EXPECT_EQ(platform::GetWindowText(Info(1016)), "0010");
  EXPECT_TRUE(Info(1010)->isHidden());
  auto* spid = infoView->GetDlgItemAs<platform::ComboBox>(1015);
  EXPECT_EQ(spid->FindStringExact(-1, "300"), spid->GetCurSel());
  int listed = 0;
  for (int i = 0; i < spid->GetCount(); ++i) listed += spid->GetItemData(i) == 0x300;
  EXPECT_EQ(listed, 1);
  messages.Clear();
  spid->setEditText("0200");
  EXPECT_FALSE(infoView->ComponentPanel()->OnModify());
  spid->setEditText("300");
  spid->SetCurSel(spid->FindStringExact(-1, "300"));
  driver::Type(infoView.get(), 1016, "10000");
  EXPECT_FALSE(infoView->ComponentPanel()->OnModify());
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kOwnSPIdRefused, kExtCmpIdRange}));
  // The audio component: SCCA none.
  view->m_ComponentTree.SelectItem(view->m_ComponentTree.FindComponent(6)->m_hItem);
  Settle();
  EXPECT_EQ(Selected(1013), "None");
  EXPECT_EQ(Entries(1006), (std::vector<std::string>{"Foreground", "Background", "Multichannel"}));
}

TEST_F(InfoViewTest, ServicePanelOffersFreeScidsAndShowsTheIdParts) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kMscPacket, "Pkt", 64)}, {0x200, Record(kAudio, "Audio", 64)}};
  SubStream(0x100, 1);
  SubStream(0x200, 2);
  Packet(5, 0x100, 3, 0x20);
  Audio(6, 0x200);
  Service(0xD101, {{0, 6}, {2, 5}});
  Service(0xE0D00003);
  doc->m_ServiceLabels[0xD101].hexLabel = "524144494F204F4E4520202020202020";
  doc->m_ServiceLabels[0xD101].mask = 0xF800;
  FillWithInfo();
  HTREEITEM service = view->m_ServiceTree.GetRootItem();
  auto children = view->m_ServiceTree.Children(service);
  // The primary audio component offers no SCIdS above its own.
  view->m_ServiceTree.SelectItem(children[0]);
  Settle();
  EXPECT_EQ(Entries(1098), (std::vector<std::string>{"0"}));
  // The packet-mode one: every SCIdS but the audio component's.
  view->m_ServiceTree.SelectItem(children[1]);
  Settle();
  const auto offered = Entries(1098);
  EXPECT_EQ(offered.size(), 15u);
  EXPECT_EQ(offered.front(), "1");
  EXPECT_EQ(Selected(1098), "2");
  EXPECT_FALSE(infoView->ServicePanel()->HasSId() && !infoView->ServicePanel()->IsComponentRow());
  // The programme service: no ECC list; its parts D, 101.
  view->m_ServiceTree.SelectItem(service);
  Settle();
  EXPECT_TRUE(Info(1028)->isHidden());
  EXPECT_EQ(Selected(1031), "D");
  EXPECT_EQ(Selected(1032), "101");
  EXPECT_EQ(platform::GetWindowText(Info(1029)), "D101");
  EXPECT_EQ(platform::GetWindowText(Info(1027)), "program");
  EXPECT_TRUE(Info(1011)->isHidden());
  Picture("configeditor_info_service.png");
  // The data service: the ECC list shown, E0 D 00003.
  view->m_ServiceTree.SelectItem(view->m_ServiceTree.RootItems()[1]);
  Settle();
  EXPECT_FALSE(Info(1028)->isHidden());
  EXPECT_EQ(Selected(1028), "E0");
  EXPECT_EQ(Selected(1031), "D");
  EXPECT_EQ(Selected(1032), "00003");
  // A blank label is refused.
  messages.Clear();
  EXPECT_FALSE(infoView->ServicePanel()->OnModify());
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kDefineLabel}));
}

TEST_F(InfoViewTest, ExtendedLabelEditorStoresRemovesAndKeepsOnCancel) {
  WideProfile();
  NewDoc();
  Service(0xD101);
  FillWithInfo();
  view->m_ServiceTree.SelectItem(view->m_ServiceTree.GetRootItem());
  Settle();
  SheetScript script;
  script.picture = "configeditor_ext_label_sheet.png";
  std::vector<std::u16string> characters, codes;
  script.drive = [&](CPropertySheetWithLogoDlg& sheet) {
    auto* page = static_cast<CppExtLabel*>(sheet.GetPage(0));
    EXPECT_FALSE(page->GetDlgItem(1004)->isEnabled());
    page->TextField()->setPlainText(QString::fromUtf8("Zürich"));
    Settle();
    for (int c = 0; c < 7; ++c) characters.push_back(page->Grid()->GetCellText(0, c));
    driver::Click(page, 1213);
    for (int c = 0; c < 7; ++c) codes.push_back(page->Grid()->GetCellText(0, c));
    driver::Click(page, 1213);
    // A 65th byte is refused: the field keeps the text it had.
    page->TextField()->setPlainText(QString(64, 'x'));
    Settle();
    page->TextField()->setPlainText(QString(65, 'x'));
    Settle();
    EXPECT_EQ(page->TextField()->toPlainText().size(), 64);
    page->TextField()->setPlainText(QString::fromUtf8("Zürich"));
    Settle();
  };
  infoView->m_RunSheet = std::ref(script);
  infoView->OnEditExtendedLabel();
  EXPECT_EQ(characters, (std::vector<std::u16string>{u"Z", u"ü", u"", u"r", u"i", u"c", u"h"}));
  EXPECT_EQ(codes, (std::vector<std::u16string>{u"5a", u"c3", u"bc", u"72", u"69", u"63", u"68"}));
  ASSERT_TRUE(doc->m_ExtServiceLabels.count(0xD101));
  EXPECT_EQ(doc->m_ExtServiceLabels.at(0xD101).text, u"Zürich");
  EXPECT_EQ(doc->m_ExtServiceLabels.at(0xD101).type, kProgrammeType);
  // Cancel leaves it; an empty text removes it.
  SheetScript cancel;
  cancel.button = platform::IDCANCEL;
  cancel.drive = [](CPropertySheetWithLogoDlg& sheet) {
    static_cast<CppExtLabel*>(sheet.GetPage(0))->TextField()->setPlainText("");
  };
  infoView->m_RunSheet = std::ref(cancel);
  infoView->OnEditExtendedLabel();
  EXPECT_TRUE(doc->m_ExtServiceLabels.count(0xD101));
  SheetScript empty;
  empty.drive = cancel.drive;
  infoView->m_RunSheet = std::ref(empty);
  infoView->OnEditExtendedLabel();
  EXPECT_FALSE(doc->m_ExtServiceLabels.count(0xD101));
  // In UCS-2: each character in every second cell, the codes high byte first.
  NELO_ExtendedLabelEncodingFlag = 1;
  SheetScript ucs2;
  std::vector<std::u16string> ucsCharacters, ucsCodes;
  ucs2.drive = [&](CPropertySheetWithLogoDlg& sheet) {
    auto* page = static_cast<CppExtLabel*>(sheet.GetPage(0));
    page->TextField()->setPlainText(QString::fromUtf8("Zürich"));
    Settle();
    for (int c = 0; c < 4; ++c) ucsCharacters.push_back(page->Grid()->GetCellText(0, c));
    driver::Click(page, 1213);
    for (int c = 0; c < 4; ++c) ucsCodes.push_back(page->Grid()->GetCellText(0, c));
    EXPECT_EQ(platform::GetWindowText(page->GetDlgItem(1213)), "View Character");
  };
  infoView->m_RunSheet = std::ref(ucs2);
  infoView->OnEditExtendedLabel();
  EXPECT_EQ(ucsCharacters, (std::vector<std::u16string>{u"Z", u"", u"ü", u""}));
  EXPECT_EQ(ucsCodes, (std::vector<std::u16string>{u"00", u"5a", u"00", u"fc"}));
}

TEST_F(InfoViewTest, ShowViewDisplaysEveryGroupReadOnly) {
  Profile(864, {{"SUB", {1, 20}}, {"SC", {1, 30}}, {"PS", {0xD100, 0xD1FF}}, {"DS", {0xE0D00001, 0xE0D2FFFF}}});
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kAudio, "Audio", 128)}, {0x200, Record(kMscPacket, "Pkt", 64)}};
  _TU_CHANNEL c{};
  c.L = {1, 3, 96};
  ASSERT_EQ(doc->m_pSubChannels->AddSubChannel(1, _TE_CHANNEL::LONG_FORM, c), S_OK);
  _TU_STREAM st{};
  st.SUB.SubChId = 1;
  ASSERT_EQ(doc->m_pStreams->AddStream(0x100, _TE_STREAM::SUB, st), S_OK);
  SubStream(0x200, 2);
  _TU_COMPONENT a{};
  a.A = {0x100, 0, 63, 0xFFFFFFFF};
  ASSERT_EQ(doc->m_pComponents->AddComponent(6, _TE_COMPONENT::A, a), S_OK);
  Packet(7, 0x200, 0x12, 0x34);
  Service(0xD123, {{0, 6}});
  Service(0xE0D12345, {{0, 7}});
  auto show = std::make_unique<CSplitter_InfoViewShow>(*doc);
  show->OnInitialUpdate();
  view = std::make_unique<CSplitter_WorkView>(*doc);
  view->OnInitialUpdate();
  show->AttachWorkView(view.get());
  view->FillTrees(show.get(), true);
  Settle();
  auto text = [&](int id) { return platform::GetWindowText(show->GetDlgItem(id)); };
  // The first stream selected: its channel, component and service component.
  EXPECT_EQ(text(1120), "EEP");
  EXPECT_EQ(text(1127), "B / n*32 kbit/s");
  EXPECT_EQ(text(1121), "3-B");
  EXPECT_EQ(text(1124), "096");
  EXPECT_EQ(text(1139), "DAB+");
  EXPECT_EQ(text(1141), "N");
  EXPECT_EQ(text(1111), "128");
  EXPECT_TRUE(show->GetDlgItem(1112)->isHidden());
  EXPECT_TRUE(view->m_pAddExt->isHidden());
  show->resize(show->childrenRect().bottomRight().x() + 8, show->childrenRect().bottomRight().y() + 8);
  show->show();
  Settle();
  SavePicture(*show, "configeditor_show_view.png");
  // The packet-mode component: its DG flag where FIDC components show their FIDCId.
  view->m_ComponentTree.SelectItem(view->m_ComponentTree.FindComponent(7)->m_hItem);
  Settle();
  EXPECT_EQ(text(1131), "DG flag:");
  EXPECT_EQ(text(1142), "012");
  EXPECT_EQ(text(1143), "034");
  // The services: the parts of their ids.
  view->m_ServiceTree.SelectItem(view->m_ServiceTree.RootItems()[1]);
  Settle();
  EXPECT_EQ(text(1160), "E0");
  EXPECT_EQ(text(1161), "D");
  EXPECT_EQ(text(1158), "12345");
  EXPECT_EQ(text(1153), "data");
  view->m_ServiceTree.SelectItem(view->m_ServiceTree.RootItems()[0]);
  Settle();
  EXPECT_EQ(text(1161), "D");
  EXPECT_EQ(text(1158), "123");
  EXPECT_TRUE(show->GetDlgItem(1160)->isHidden());
  // Nothing selected: the three messages, the stream group hidden.
  view->m_StreamTree.SelectItem(nullptr);
  view->m_ChannelTree.SelectItem(nullptr);
  view->m_ServiceTree.SelectItem(nullptr);
  Settle();
  EXPECT_EQ(text(1108), kNoSubchannelSelected);
  EXPECT_FALSE(show->GetDlgItem(1129)->isHidden());
  EXPECT_TRUE(show->GetDlgItem(1110)->isHidden());
  view.reset();
}

// Service ids at the edges of their widths: a programme service id has 16 bits, a data
// service id 32 (ECC, country, reference). Each is shown whole with its parts, read whole
// from the SId edit, changed whole by Modify (with its labels), and kept whole by the
// stored configuration block and the label block of a document read from them.
TEST_F(InfoViewTest, ServiceIdsStayWholeInTheViewTheControlsAndTheStoredConfiguration) {
  struct Row {
    uint32_t sid;
    bool data;
    const char* text;  // the SId edit
    const char* ecc;   // "" for a programme service
    const char* country;
    const char* reference;
    uint32_t changed;  // the id Modify gives it
  };
  const Row rows[] = {
      {0x1234, false, "1234", "", "1", "234", 0x1235},
      {0xE1C01234, true, "E1C01234", "E1", "C", "01234", 0xE1C01235},
      {0xFFFF, false, "FFFF", "", "F", "FFF", 0xFFFE},
      {0x10000, true, "00010000", "00", "0", "10000", 0x10001},
  };
  // the ids are the profile's (an id outside it would be given a free one on reading)
  ASSERT_EQ(profile->Set_CHANCAP("MSC", 864), S_OK);
  for (const auto& [type, low, high] : std::vector<std::tuple<const char*, uint32_t, uint32_t>>{
           {"SUB", 1, 20}, {"SC", 1, 30}, {"FIDC", 1, 10}, {"PS", 0x1230, 0x123F}, {"PS", 0xFFF0, 0xFFFF},
           {"DS", 0x10000, 0x1000F}, {"DS", 0xE1C01230, 0xE1C0123F}})
    ASSERT_EQ(profile->Set_IDALLOC(type, low, high), S_OK);
  ASSERT_EQ(profile->Unlock_All_IDs(), S_OK);
  NewDoc();
  uint16_t cmpId = 5;
  for (const Row& r : rows) {
    const uint16_t stid = static_cast<uint16_t>(0x100 + cmpId);
    doc->m_StreamRecords[stid] = Record(r.data ? kMscPacket : kAudio, "S", 64);
    SubStream(stid, static_cast<uint8_t>(cmpId));
    if (r.data)
      Packet(cmpId, stid, cmpId, static_cast<uint16_t>(cmpId));
    else
      Audio(cmpId, stid);
    _TU_SERVICE v{};
    ASSERT_EQ(doc->m_pServices->AddService(r.sid, r.data ? _TE_SERVICE::DATA : _TE_SERVICE::PROG, v), S_OK);
    ASSERT_EQ(doc->m_pServices->AddComponentToService(r.sid, 0, cmpId), S_OK);
    doc->m_ServiceLabels[r.sid] = {r.data ? u'D' : u'P', 0xF000, "4E455753202020202020202020202020", u"NEWS            ", "NEWS"};
    doc->m_ComponentLabels[r.sid][0] = doc->m_ServiceLabels[r.sid];
    ++cmpId;
  }
  FillWithInfo();
  auto selectService = [&](uint32_t sid) {
    for (HTREEITEM item : view->m_ServiceTree.RootItems()) {
      const CTreeNode* node = view->m_ServiceTree.GetItemData(item);
      if (node && static_cast<uint32_t>(node->GetSId()) == sid) {
        view->m_ServiceTree.SelectItem(item);
        Settle();
        return node;
      }
    }
    ADD_FAILURE() << "no service " << std::hex << sid;
    return static_cast<const CTreeNode*>(nullptr);
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    ASSERT_TRUE(selectService(r.sid));
    CServicePanel& panel = *infoView->ServicePanel();
    ASSERT_TRUE(panel.HasSId() && !panel.IsComponentRow());
    EXPECT_EQ(panel.SId(), r.sid);
    // the view: the id and its parts
    EXPECT_EQ(platform::GetWindowText(Info(1029)), r.text);
    EXPECT_EQ(platform::GetWindowText(Info(1027)), r.data ? "data" : "program");
    if (r.data) {
      EXPECT_EQ(Selected(1028), r.ecc);
    }
    EXPECT_EQ(Selected(1031), r.country);
    EXPECT_EQ(Selected(1032), r.reference);
    // the control reads it back whole
    auto* edit = dynamic_cast<CHexEdit*>(Info(1029));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(static_cast<uint64_t>(edit->GetHexValue()), r.sid);
    EXPECT_EQ(static_cast<uint64_t>(HexValueOf(r.text)), r.sid);

    // Modify with the id typed anew: the configuration, the labels and the tree move
    const std::string changed = r.data ? Format("%0.8X", r.changed) : Format("%0.4X", r.changed);
    platform::SetWindowText(Info(1029), changed);
    messages.Clear();
    ASSERT_TRUE(panel.OnModify()) << ::testing::PrintToString(messages.Texts());
    _TE_SERVICE type{};
    _TU_SERVICE value{};
    EXPECT_EQ(doc->m_pServices->GetService(r.changed, &type, &value), S_OK);
    EXPECT_EQ(type, r.data ? _TE_SERVICE::DATA : _TE_SERVICE::PROG);
    EXPECT_NE(doc->m_pServices->GetService(r.sid, &type, &value), S_OK);
    EXPECT_EQ(doc->m_ServiceLabels.count(r.sid), 0u);
    EXPECT_EQ(doc->m_ServiceLabels.count(r.changed), 1u);
    EXPECT_EQ(doc->m_ComponentLabels.count(r.changed), 1u);
    EXPECT_EQ(panel.SId(), r.changed);
    EXPECT_EQ(platform::GetWindowText(Info(1029)), changed);
    EXPECT_TRUE(selectService(r.changed));
  }

  // the stored configuration and labels, read into a new document
  const std::string block = doc->GetMCIText();
  const std::string labels = doc->GetLabelBlock();
  for (const Row& r : rows) {
    const std::string id = r.data ? Format("%0.8X", r.changed) : Format("%0.4X", r.changed);
    EXPECT_NE(block.find("SERVICE DEF " + id + " "), std::string::npos) << id << " in\n" << block;
    EXPECT_NE(labels.find(Format("%08X ", r.changed)), std::string::npos) << id << " in\n" << labels;
  }
  CVYD_GUIDoc::Services services;
  services.createConfiguration = [this](std::shared_ptr<mci::IMCIConfiguration>* object) {
    std::shared_ptr<mci::CTavrinClient> client;
    const platform::HRESULT hr = mci::CTavrinClient::Create(&client, runtime.get());
    *object = client;
    return hr;
  };
  CVYD_GUIDoc stored(services);
  stored.BeginModify(block, "", labels, profile);
  ASSERT_TRUE(stored.m_pTavrin);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    _TE_SERVICE type{};
    _TU_SERVICE value{};
    EXPECT_EQ(stored.m_pServices->GetService(r.changed, &type, &value), S_OK);
    EXPECT_EQ(type, r.data ? _TE_SERVICE::DATA : _TE_SERVICE::PROG);
    EXPECT_EQ(stored.m_ServiceLabels.count(r.changed), 1u);
    EXPECT_EQ(stored.m_ComponentLabels.count(r.changed), 1u);
  }
}

// An id typed into the SId edit that is wider than the service's kind allows (more than
// 16 bits for a programme service, more than 32 for a data service) is refused: nothing
// is changed, nothing is stored under a cut id.
TEST_F(InfoViewTest, AServiceIdWiderThanItsKindIsRefused) {
  struct Row {
    uint32_t sid;
    const char* typed;
  };
  // 9, 16 and 17 digits for both kinds; from 8000000000000000 on the digits no longer fit
  // the parse's long and read as its largest value, which is refused as well
  const Row rows[] = {{0xD101, "1D101"},
                      {0xD101, "E0D00003"},
                      {0xD101, "1E0D00003"},
                      {0xD101, "8000000000000000"},
                      {0xD101, "FFFFFFFFFFFFFFFF"},
                      {0xD101, "1E0D000030000000F"},
                      {0xE0D00003, "1E0D00003"},
                      {0xE0D00003, "8000000000000000"},
                      {0xE0D00003, "FFFFFFFFFFFFFFFF"},
                      {0xE0D00003, "1E0D000030000000F"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    WideProfile();
    NewDoc();
    const bool data = r.sid > 0xFFFF;
    doc->m_StreamRecords = {{0x100, Record(data ? kMscPacket : kAudio, "S", 64)}};
    SubStream(0x100, 1);
    if (data)
      Packet(5, 0x100, 3, 0x20);
    else
      Audio(5, 0x100);
    Service(r.sid, {{0, 5}});
    doc->m_ServiceLabels[r.sid] = {data ? u'D' : u'P', 0xF000, "4E455753202020202020202020202020", u"NEWS            ", "NEWS"};
    FillWithInfo();
    const HTREEITEM root = view->m_ServiceTree.GetRootItem();
    view->m_ServiceTree.SelectItem(root);
    Settle();
    const std::string treeText = view->m_ServiceTree.GetItemData(root)->m_Status;
    // typed, the edit takes no more digits than the kind has
    auto* edit = dynamic_cast<CHexEdit*>(Info(1029));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, r.typed);
    EXPECT_EQ(platform::GetWindowText(Info(1029)), std::string(r.typed).substr(0, data ? 8 : 4));
    // written into it whole, Modify refuses it
    platform::SetWindowText(Info(1029), r.typed);
    messages.Clear();
    EXPECT_FALSE(infoView->ServicePanel()->OnModify());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{data ? kDataSIdTooWide : kProgramSIdTooWide});
    EXPECT_EQ(view->m_ServiceTree.GetItemData(root)->m_Status, treeText);
    _TE_SERVICE type{};
    _TU_SERVICE value{};
    EXPECT_EQ(doc->m_pServices->GetService(r.sid, &type, &value), S_OK);
    EXPECT_EQ(doc->m_ServiceLabels.count(r.sid), 1u);
    EXPECT_EQ(doc->m_ServiceLabels.size(), 1u);
    EXPECT_EQ(infoView->ServicePanel()->SId(), r.sid);
    // an id that fits, written with leading zeros, is taken; the edit and the tree show it
    // in the kind's digits
    const uint32_t next = data ? 0xE0D00004 : 0xD102;
    const std::string digits = data ? "E0D00004" : "D102";
    platform::SetWindowText(Info(1029), "000000000000" + digits);
    messages.Clear();
    ASSERT_TRUE(infoView->ServicePanel()->OnModify()) << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(infoView->ServicePanel()->SId(), next);
    EXPECT_EQ(platform::GetWindowText(Info(1029)), digits);
    EXPECT_EQ(view->m_ServiceTree.GetItemData(root)->m_Status.rfind("SID: " + digits + " ", 0), 0u)
        << view->m_ServiceTree.GetItemData(root)->m_Status;
  }
}

}  // namespace
}  // namespace vyd::configeditor
