// The work view against objects of the server tavrin on a private bus, with a profile
// object, on the offscreen platform: the fitting rules of FillTrees, the coupled
// selections and buttons, the removals, the export check and the commands with their
// sheets. Saves configeditor_work_view.png and the sheets' pictures in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "configeditor/EditorApp.h"
#include "configeditor/IdPools.h"
#include "configeditor/ui/ComponentPages.h"
#include "configeditor/ui/ExtLabelPage.h"
#include "configeditor/ui/ServicePages.h"
#include "configeditor/ui/WorkView.h"
#include "configeditor/tests/EditorViewFixture.h"
#include "labelcontrol/MirrelCtrl.h"
#include "mci/client/TavrinClient.h"
#include "platform/ScriptedMessageService.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/ui/DialogDriver.h"
#include "profiles/profile/ProviderProfile.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {
namespace {

using namespace testing_support;
using WorkViewTest = EditorViewFixture;

using mci::_TE_CHANNEL;
using mci::_TE_COMPONENT;
using mci::_TE_SERVICE;
using mci::_TE_STREAM;
using mci::_TU_CHANNEL;
using mci::_TU_COMPONENT;
using mci::_TU_SERVICE;
using mci::_TU_STREAM;
using platform::S_OK;

// Runs the editor's work view against real configuration objects and checks that its trees, the
// objects, the model's pools of free ids and the label maps agree. A case sets up the profile and
// a new document, puts streams, components and services into it and calls Fill, which fits the
// configuration to the profile and builds the trees. Then it selects items and calls the button
// handlers directly. Property sheets are driven by a SheetScript hung into m_RunSheet, and message
// boxes are answered and recorded by the fixture's messages object.
TEST_F(WorkViewTest, FillShowsTheConfigurationAndSelectsTheFirstStream) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kAudio, "Radio1")}, {0x200, Record(kMscData, "Data")},
                          {0x300, Record(kFibA, "Fib")}};
  SubStream(0x100, 1);
  Audio(7, 0x100);
  Service(0xD101, {{0, 7}});
  doc->m_ServiceLabels[0xD101].unicodeLabel = u"RADIO ONE       ";
  Fill();
  EXPECT_EQ(Texts(view->m_StreamTree), (std::vector<std::string>{"Radio1", "Data", "Fib"}));
  // The data stream has no sub-channel yet but still gets an item, with the id -1, so that one can
  // be made for it; the Fib stream gets none.
  EXPECT_EQ(Texts(view->m_ChannelTree), (std::vector<std::string>{kAudioChannel, kDataChannel}));
  EXPECT_EQ(Texts(view->m_ComponentTree), (std::vector<std::string>{kAudioComponent}));
  EXPECT_EQ(Texts(view->m_ServiceTree), (std::vector<std::string>{"RADIO ONE       "}));
  EXPECT_EQ(Texts(view->m_ServiceTree, view->m_ServiceTree.GetRootItem()), (std::vector<std::string>{kNoScLabel}));
  EXPECT_EQ(view->m_StreamTree.GetItemImage(view->m_StreamTree.RootItems()[2]), 7);
  EXPECT_EQ(title, "Work");
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(view->IsBusy());
  // The first stream selected, and the others follow it.
  EXPECT_EQ(view->m_StreamTree.GetSelectedItem(), view->m_StreamTree.GetRootItem());
  // The selection runs along the links: stream 0x100, its sub-channel 1, component 7 and the
  // service component with SCIdS 0.
  EXPECT_EQ(view->m_ChannelTree.GetSelectedNode()->GetSubChId(), 1);
  EXPECT_EQ(view->m_ComponentTree.GetSelectedNode()->GetCompId(), 7);
  EXPECT_EQ(view->m_ServiceTree.GetSelectedServiceComponent()->GetSCIdS(), 0);
  // The stream has its component: ">>>" hidden; "Add ExtCmp", "New", "Delete" shown.
  EXPECT_TRUE(view->m_pCreate->isHidden());
  EXPECT_FALSE(view->m_pAddExt->isHidden());
  EXPECT_FALSE(view->m_pNewService->isHidden());
  EXPECT_FALSE(view->m_pDeleteService->isHidden());
  EXPECT_FALSE(view->m_pInsert->isHidden());
  EXPECT_GT(info.refreshes, 0);
  // The component label the fill made.
  EXPECT_EQ(doc->m_ComponentLabels.at(0xD101).at(0).hexLabel, kBlankHexLabel);
  // Selecting the data stream: no sub-channel yet, so no ">>>" either.
  view->m_StreamTree.SelectItem(view->m_StreamTree.RootItems()[1]);
  EXPECT_EQ(view->m_ChannelTree.GetSelectedNode()->GetSubChId(), -1);
  // The selection made for the first stream must not linger in the other tree when the new stream
  // has no component.
  EXPECT_EQ(view->m_ComponentTree.GetSelectedItem(), nullptr);
  EXPECT_TRUE(view->m_pCreate->isHidden());
  EXPECT_TRUE(view->m_pInsert->isHidden());
  // A tree's tooltip is the text of the item under the mouse.
  CTreeWidget* streams = view->m_pStreamWidget;
  // The widget has to be shown and its events handled before its items have usable rectangles.
  streams->show();
  QApplication::processEvents();
  const QRect first = streams->visualItemRect(streams->WidgetItem(view->m_StreamTree.GetRootItem()));
  EXPECT_EQ(view->ToolTipAt(CSplitter_WorkView::IDC_STREAMS, first.center()), "Radio1");
  // Two pixels above the lower edge lies free space below the three items, where the tooltip is
  // empty.
  EXPECT_EQ(view->ToolTipAt(CSplitter_WorkView::IDC_STREAMS, QPoint(5, streams->viewport()->height() - 2)), "");
}

TEST_F(WorkViewTest, FittingRules) {
  struct Row {
    const char* name;
    bool show;
    std::map<std::string, std::pair<uint32_t, uint32_t>> ranges;
    std::vector<uint8_t> subChIds;  // one audio stream 0x100, 0x101, ... on each
    std::vector<uint32_t> expectSubChIds;
    std::vector<int> expectChannelIds;  // per stream, -1 undefined
    std::vector<bool> blue;
  };
  // In the first row 20 lies outside 3 to 9 and becomes 3. In the second, 5 is taken by the first
  // stream and 7 is not allowed, so the second stream ends without a sub-channel. Blue marks the
  // items that Fill had to change. Show mode leaves the forbidden 30 as it is, but still drops a
  // sub-channel beyond the usable number.
  const Row rows[] = {
      {"a SubChId the profile does not allow is renumbered to the smallest free one", false,
       {{"SUB", {3, 9}}}, {20}, {3}, {3}, {true}},
      {"without a free SubChId the sub-channel goes", false, {{"SUB", {5, 5}}}, {5, 7}, {5}, {5, -1}, {false, true}},
      {"SUB_ID_Usable 2: the third stream loses its sub-channel", false, {{"SUB", {1, 2}}}, {1, 2, 3}, {1, 2},
       {1, 2, -1}, {false, false, true}},
      {"the same in show mode", true, {{"SUB", {1, 2}}}, {1, 2, 3}, {1, 2}, {1, 2, -1}, {false, false, true}},
      {"show mode renumbers nothing", true, {{"SUB", {1, 20}}}, {30}, {30}, {30}, {false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new profile object for each row, so no range of the row before is left in it.
    ASSERT_EQ(profiles::CreateProviderProfile(&profile), S_OK);
    Profile(864, r.ranges);
    NewDoc();
    uint16_t stid = 0x100;
    for (uint8_t id : r.subChIds) {
      doc->m_StreamRecords[stid] = Record(kAudio, "A");
      // The increment here moves on to the next stream, after the record above was stored under
      // the same STID. At 16 units each, three sub-channels need 48 of 864, so capacity plays no
      // part.
      SubStream(stid++, id, 16);
    }
    Fill(r.show);
    // Checks the ids in the configuration object; the loop below checks what the tree shows. A
    // removed sub-channel is missing in the first list but appears as -1 in the second.
    EXPECT_EQ(SubChIds(), r.expectSubChIds);
    std::vector<int> ids;
    std::vector<bool> blue;
    for (HTREEITEM item : view->m_ChannelTree.RootItems()) {
      ids.push_back(view->m_ChannelTree.GetItemData(item)->GetSubChId());
      blue.push_back(view->m_ChannelTree.GetItemColor(item) == kBlue);
    }
    EXPECT_EQ(ids, r.expectChannelIds);
    EXPECT_EQ(blue, r.blue);
    // Whatever was changed, Fill has to end with the window enabled and the busy state over.
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(view->IsBusy());
  }
}

TEST_F(WorkViewTest, ComponentsAndServicesWithinTheLimitsAndStreamKinds) {
  // The ranges leave plenty of ids; the last map is what limits this case, to one packet-mode
  // component and two programme services.
  Profile(864, {{"SUB", {1, 20}}, {"SC", {1, 30}}, {"PS", {0xD100, 0xD10F}}, {"DS", {0xE0D00001, 0xE0D0000F}}},
          {{"SC", 1}, {"PS", 2}});
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kMscPacket, "Pkt")}, {0x200, Record(kMscData, "Wrong")}};
  SubStream(0x100, 1);
  SubStream(0x200, 2);
  // Three components share a stream with the addresses 1, 2 and 3. The first one stays, so address
  // 1 remains taken and address 2 is given back.
  Packet(1, 0x100, 5, 1);
  Packet(2, 0x100, 6, 2);
  Packet(3, 0x100, 7, 3);
  Audio(4, 0x200);  // an audio component on an MSC data stream
  Service(0xD101, {{0, 1}});
  Service(0xD102);
  Service(0xD103);
  doc->m_ServiceLabels[0xD102].unicodeLabel = u"                ";
  // This label belongs to the service that will be removed; it is there to show that the label map
  // is cleaned too.
  doc->m_ComponentLabels[0xD103][0].unicodeLabel = u"gone";
  Fill();
  // SC_ID_Possible 1: exactly one packet-mode component stays; the audio component on
  // the data stream goes.
  uint16_t np = 0, n = 0;
  doc->m_pComponents->get_NPComp(&np);
  doc->m_pComponents->get_NComp(&n);
  EXPECT_EQ(np, 1);
  // The total equals the packet-mode count, so the audio component on the data stream is really
  // gone from the object.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(view->m_ComponentTree.GetCount(), 1u);
  EXPECT_FALSE(doc->m_Model.IsPacketAddressFree(0x100, 1));
  EXPECT_TRUE(doc->m_Model.IsPacketAddressFree(0x100, 2));
  // PS_ID_Possible 2: the third programme service goes with its labels.
  uint32_t ns = 0;
  doc->m_pServices->get_NPServ(&ns);
  EXPECT_EQ(ns, 2u);
  EXPECT_FALSE(doc->m_ComponentLabels.count(0xD103));
  // The first service has no label text and shows an empty one, while the label of sixteen spaces
  // is replaced by the placeholder.
  EXPECT_EQ(Texts(view->m_ServiceTree), (std::vector<std::string>{"", kNoServiceLabel}));
  EXPECT_EQ(doc->m_ServiceLabels.at(0xD101).type, kProgrammeType);
  // The service without components is red once the tree's selection rules ran.
  view->m_ServiceTree.SelectItem(view->m_ServiceTree.RootItems()[1]);
  EXPECT_EQ(view->m_ServiceTree.GetItemColor(view->m_ServiceTree.RootItems()[1]), kRed);
}

// A sub-channel of 35 units does not fit into a profile of 20. An edit reports the document's name
// and closes the view once; show mode displays the configuration as it is.
TEST_F(WorkViewTest, TooManyCapacityUnitsEndTheEditExceptInShowMode) {
  for (bool show : {false, true}) {
    SCOPED_TRACE(show);
    ASSERT_EQ(profiles::CreateProviderProfile(&profile), S_OK);
    Profile(20, {{"SUB", {1, 20}}});
    NewDoc();
    doc->m_StreamRecords = {{0x100, Record(kAudio, "A")}};
    SubStream(0x100, 1, 35);
    // Both passes use the same fixture, so the errors and the close count of the first would
    // otherwise be counted again.
    app.errors.clear();
    closed = 0;
    Fill(show);
    EXPECT_EQ(app.errors, show ? std::vector<std::string>{} : std::vector<std::string>{"Work"});
    EXPECT_EQ(closed, show ? 0 : 1);
    // The failing path must undo the disabled and busy state as well, not just the normal end of
    // the fill.
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(view->IsBusy());
  }
}

TEST_F(WorkViewTest, RemovingGivesTheIdsBackAndTakesTheLabelsAlong) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kMscPacket, "Pkt")}, {0x200, Record(kAudio, "Audio")}};
  SubStream(0x100, 1);
  SubStream(0x200, 2);
  Packet(5, 0x100, 3, 0x20);
  Audio(6, 0x200);
  // Component 5 stands under SCIdS 1, where the extended label below belongs, and component 6
  // under SCIdS 0.
  Service(0xD101, {{0, 6}, {1, 5}});
  doc->m_ExtComponentLabels[0xD101][1].text = u"x";
  Fill();
  // Taken after Fill, since the fill itself reserves the ids in use.
  const size_t freeScIds = doc->m_Model.CountFreeIds("SCId");
  // The packet-mode component: its CompId, SCId and packet address come back.
  view->m_ComponentTree.SelectItem(view->m_ComponentTree.FindComponent(5)->m_hItem);
  view->OnDeleteComponent();
  EXPECT_EQ(doc->m_Model.CountFreeIds("SCId"), freeScIds + 1);
  EXPECT_TRUE(doc->m_Model.IsPacketAddressFree(0x100, 0x20));
  EXPECT_EQ(view->m_ComponentTree.FindComponent(5), nullptr);
  // Removing a component also takes it out of the services that use it; the service keeps its
  // other one.
  EXPECT_EQ(view->m_ServiceTree.Children(view->m_ServiceTree.GetRootItem()).size(), 1u);
  // The service had a single extended component label, so its whole entry disappears and no empty
  // map stays behind.
  EXPECT_FALSE(doc->m_ExtComponentLabels.count(0xD101));
  // The service: its SId back to the pool and every label of it gone.
  const size_t freePs = doc->m_Model.CountFreeIds("PSId");
  view->m_ServiceTree.SelectItem(view->m_ServiceTree.GetRootItem());
  view->OnDeleteService();
  EXPECT_EQ(doc->m_Model.CountFreeIds("PSId"), freePs + 1);
  EXPECT_FALSE(doc->m_ComponentLabels.count(0xD101));
  EXPECT_FALSE(doc->m_ServiceLabels.count(0xD101));
  // Starts at 1 so that a call which writes nothing cannot pass for zero services.
  uint32_t ns = 1;
  doc->m_pServices->get_NServ(&ns);
  EXPECT_EQ(ns, 0u);
  // Unset: the audio stream's component and sub-channel go.
  view->m_StreamTree.SelectItem(view->m_StreamTree.FindStream(0x200)->m_hItem);
  // Deleting the service left component 6 in place; unsetting its stream removes that component
  // and sub-channel 2, while sub-channel 1 of the packet stream stays.
  view->OnUnset();
  EXPECT_EQ(SubChIds(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(view->m_ComponentTree.GetCount(), 0u);
  EXPECT_EQ(info.unsets, 1);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(WorkViewTest, ExportCheck) {
  struct Row {
    const char* name;
    int services;              // 0, 1 with a component, 2: one with and one without
    bool unassignedComponent;  // a component no service holds
    std::vector<int> answers;
    bool result;
    std::vector<std::string> asked;
  };
  // Yes has opposite meanings in the two sorts of question: on "define" it returns to editing and
  // the result is false, on "export without components" it lets the export go on. No to a missing
  // service leads on to the component check, but No to a service without components skips it,
  // which is why the sixth row asks once despite its unassigned component.
  const Row rows[] = {
      {"nothing missing", 1, false, {}, true, {}},
      {"no service, Yes: go on editing", 0, false, {platform::IDYES}, false, {kAskDefineService}},
      {"no service, No, unassigned component, No", 0, true, {platform::IDNO, platform::IDNO}, false,
       {kAskDefineService, kAskExportWithoutComponents}},
      {"no service, No, unassigned component, Yes", 0, true, {platform::IDNO, platform::IDYES}, true,
       {kAskDefineService, kAskExportWithoutComponents}},
      {"a service without component, Yes", 2, true, {platform::IDYES}, false, {kAskDefineServiceComponent}},
      {"a service without component, No: export without the component check", 2, true, {platform::IDNO}, true,
       {kAskDefineServiceComponent}},
      {"an unassigned component, Yes", 1, true, {platform::IDYES}, true, {kAskExportWithoutComponents}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WideProfile();
    NewDoc();
    doc->m_StreamRecords = {{0x100, Record(kAudio, "A")}, {0x200, Record(kAudio, "B")}};
    SubStream(0x100, 1);
    SubStream(0x200, 2);
    // Component 1 is made in every row, so without a service it is unassigned too.
    Audio(1, 0x100);
    if (r.unassignedComponent) Audio(2, 0x200);
    if (r.services >= 1) Service(0xD101, {{0, 1}});
    if (r.services >= 2) Service(0xD102);
    Fill();
    // Drops what the fill or the row before recorded, so that the texts compared below come from
    // this check alone.
    messages.Clear();
    for (int a : r.answers) messages.Answer(a);
    EXPECT_EQ(view->CheckBeforeExport(), r.result);
    EXPECT_EQ(messages.Texts(), r.asked);
  }
}

TEST_F(WorkViewTest, NewServiceSheetOffersTheCountAndStoresWhatTheProfileAllows) {
  WideProfile();
  ASSERT_EQ(profile->Set_FIGBLCK(2, 0, 0x02), S_OK);  // programme extended labels blocked
  NewDoc();
  // The two existing services make the offered label end in 02; their ids leave 0xD100 free.
  Service(0xD10A);
  Service(0xD10B);
  Fill();
  SheetScript script;
  script.picture = "configeditor_new_service_sheet.png";
  std::string offeredLabel;
  // Runs while the sheet is open. It reads the label offered on page 2, types an extended label on
  // page 3 although the profile blocks it, and returns to the first page.
  script.drive = [&](CPropertySheetWithLogoDlg& sheet) {
    sheet.SetActivePage(2);
    QApplication::processEvents();
    auto* label = static_cast<CPP_Service_Label*>(sheet.GetPage(2));
    offeredLabel = label->LabelControl()->GetHexLabel();
    sheet.SetActivePage(3);
    QApplication::processEvents();
    auto* ext = static_cast<CppExtLabel*>(sheet.GetPage(3));
    ext->TextField()->setPlainText("Extended");
    QApplication::processEvents();
    sheet.SetActivePage(0);
    QApplication::processEvents();
  };
  // Passed by reference, so that ran and pageTitles are filled in this object and not in a copy
  // that the view holds.
  view->m_RunSheet = std::ref(script);
  view->OnNewService();
  EXPECT_EQ(script.ran, 1);
  EXPECT_EQ(script.pageTitles, (std::vector<std::string>{"Service Type and Id", "Service Parameters", "Define Label",
                                                         "Define Extended Label"}));
  // The ten characters of "Service_02" in ASCII, filled up to sixteen bytes with 20.
  EXPECT_EQ(offeredLabel, "536572766963655F3032202020202020");
  // Programme service D100 (the smallest free one), no extended label stored.
  EXPECT_EQ(doc->m_ServiceLabels.at(0xD100).mask, 0x81C0);
  EXPECT_FALSE(doc->m_ExtServiceLabels.count(0xD100));
  EXPECT_EQ(Texts(view->m_ServiceTree).back(), "Service_02      ");
  // A false result shows that the id is no longer in the pool.
  EXPECT_FALSE(doc->m_Model.ReserveId("PSId", 0xD100));
}

TEST_F(WorkViewTest, CancelLeavesThePoolsUnchanged) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kMscPacket, "Pkt")}};
  SubStream(0x100, 1);
  Fill();
  // A copy of the whole list, not just a count: a cancelled sheet has to give back the same ids,
  // not merely as many.
  const auto scids = doc->m_Model.FreeIds("SCId");
  SheetScript script;
  script.button = platform::IDCANCEL;
  script.picture = "configeditor_packet_sheet.png";
  view->m_RunSheet = std::ref(script);
  view->OnCreateComponent();
  EXPECT_EQ(script.ran, 1);
  EXPECT_EQ(script.pageTitles, (std::vector<std::string>{"Packet Mode Comp. Parameter", "Data Service Component Type",
                                                         "Service Component CA"}));
  EXPECT_EQ(doc->m_Model.FreeIds("SCId"), scids);
  // Address 1 is the one a new component on this stream is offered first, so it must be free again
  // after Cancel.
  EXPECT_TRUE(doc->m_Model.IsPacketAddressFree(0x100, 1));
  EXPECT_EQ(view->m_ComponentTree.GetCount(), 0u);
}

TEST_F(WorkViewTest, PacketAddressesOfThePageAndTheComponentMade) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kMscPacket, "Pkt")}};
  SubStream(0x100, 1);
  Fill();
  SheetScript script;
  std::vector<std::string> shown;
  script.drive = [&](CPropertySheetWithLogoDlg& sheet) {
    QWidget* page = sheet.GetPage(0);
    EXPECT_EQ(platform::driver::Text(page, 1038), "001");
    auto* pa = static_cast<platform::ComboBox*>(platform::FindControl(page, 1038));
    // The address is hex and has ten bits: 0x400 is one too large, 0x3FF the largest that passes.
    // The refusal shows one message and keeps the page active.
    pa->setEditText("400");
    sheet.SetActivePage(1);  // refused: the page stays
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    pa->setEditText("3FF");
    sheet.SetActivePage(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
  };
  view->m_RunSheet = std::ref(script);
  view->OnCreateComponent();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kPacketAddressRange}));
  ASSERT_EQ(view->m_ComponentTree.GetCount(), 1u);
  EXPECT_FALSE(doc->m_Model.IsPacketAddressFree(0x100, 0x3FF));
  _TE_COMPONENT kind{};
  _TU_COMPONENT value{};
  // The new component is selected after it was made, which is how its id is found here.
  const int cmpId = view->m_ComponentTree.GetSelectedNode()->GetCompId();
  ASSERT_EQ(doc->m_pComponents->GetComponent(static_cast<uint16_t>(cmpId), &kind, &value), S_OK);
  EXPECT_EQ(kind, _TE_COMPONENT::P);
  EXPECT_EQ(value.P.PA, 0x3FF);
  // The page took the smallest free SCId, although the script never touched it.
  EXPECT_EQ(value.P.SCId, 1);
}

TEST_F(WorkViewTest, ExternalComponentPageRefusesTheOwnSPIdAndAnIdBeyond9999) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kAudio, "A")}};
  SubStream(0x100, 1);
  Fill();
  SheetScript script;
  script.picture = "configeditor_external_sheet.png";
  script.drive = [&](CPropertySheetWithLogoDlg& sheet) {
    auto* page = static_cast<CPP_EComponent*>(sheet.GetPage(0));
    EXPECT_EQ(platform::driver::Text(page, 1173), "0100");
    platform::driver::Type(page, 1016, "10000");
    // Asks the page directly whether it may be left; false means that the entry was refused and a
    // message shown.
    EXPECT_FALSE(page->OnKillActive());
    // The component id is put right first, so the next refusal can come from the SPId alone.
    platform::driver::Type(page, 1016, "10");
    platform::driver::Type(page, 1173, "0200");
    // 0200 is the SPId of the edited configuration itself, and an external component has to come
    // from another provider.
    EXPECT_FALSE(page->OnKillActive());
    platform::driver::Type(page, 1173, "0300");
    platform::driver::Click(page, 1176);
  };
  view->m_RunSheet = std::ref(script);
  view->OnAddExtComponent();
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[0], "Please enter an integer between 0 and 9999.");
  EXPECT_EQ(messages.Texts()[1], kOwnSPIdRefused);
  ASSERT_EQ(view->m_ComponentTree.GetCount(), 1u);
  auto* node = dynamic_cast<CComponentNode*>(view->m_ComponentTree.GetSelectedNode());
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetStreamKind(), kMscPacket);
  _TE_COMPONENT kind{};
  _TU_COMPONENT value{};
  ASSERT_EQ(doc->m_pComponents->GetComponent(static_cast<uint16_t>(node->GetCompId()), &kind, &value), S_OK);
  // The two fields are read in different bases: "0300" is hex and gives 0x300, "10" is decimal and
  // gives ten.
  EXPECT_EQ(value.E.SPID, 0x300);
  EXPECT_EQ(value.E.ExtCmpId, 10);
}

TEST_F(WorkViewTest, InsertingAnAudioComponentTakesThePrimaryPlaceOfAProgrammeService) {
  // The same insertion twice, into a programme service and into a data service. Only the SId
  // decides which rule applies.
  for (bool data : {false, true}) {
    SCOPED_TRACE(data);
    WideProfile();
    NewDoc();
    doc->m_StreamRecords = {{0x100, Record(kMscPacket, "Pkt")}, {0x200, Record(kAudio, "Audio")}};
    SubStream(0x100, 1);
    SubStream(0x200, 2);
    Packet(5, 0x100, 3, 0x20);
    Audio(6, 0x200);
    const uint32_t sid = data ? 0xE0D00001 : 0xD101;
    Service(sid, {{0, 5}});
    LabelRecord packetLabel;
    packetLabel.hexLabel = "5041434B4554202020202020202020";
    packetLabel.unicodeLabel = u"PACKET          ";
    // The packet component is labelled under SCIdS 0, so the checks can follow whether its label
    // moves with it.
    doc->m_ComponentLabels[sid][0] = packetLabel;
    doc->m_ServiceLabels[sid].unicodeLabel = u"RADIO ONE       ";
    Fill();
    view->m_ComponentTree.SelectItem(view->m_ComponentTree.FindComponent(6)->m_hItem);
    SheetScript script;
    script.drive = [&](CPropertySheetWithLogoDlg& sheet) {
      QWidget* page = sheet.GetPage(0);
      QApplication::processEvents();
      // SCIdS 0 is taken by the packet component, so the offer starts at 1. The script chooses 2.
      EXPECT_EQ(platform::driver::Entries(page, 1091).front(), "1");
      ASSERT_TRUE(platform::driver::ChooseText(page, 1091, "2"));
    };
    if (!data) script.picture = "configeditor_insert_sheet.png";
    view->m_RunSheet = std::ref(script);
    view->OnInsertComponent();
    _TE_SERVICE type{};
    _TU_SERVICE value{};
    ASSERT_EQ(doc->m_pServices->GetService(sid, &type, &value), S_OK);
    // A map, because the object may hold its components in another order than their SCIdS.
    std::map<int, int> places;  // SCIdS -> CmpId
    for (int i = 0; i < value.P.NComp; ++i) places[value.P.SCIdS[i]] = value.P.CmpId[i];
    if (!data) {
      // In a programme service the audio component gets place 0 despite the chosen 2, and the
      // packet component moves to 2 with its label. In the data service nothing moves and the
      // audio component goes to 2.
      EXPECT_EQ(places, (std::map<int, int>{{0, 6}, {2, 5}}));
      EXPECT_EQ(doc->m_ComponentLabels.at(sid).at(2).unicodeLabel, u"PACKET          ");
      // The new primary component must not inherit the label that stood at 0 before.
      EXPECT_EQ(doc->m_ComponentLabels.at(sid).at(0).hexLabel, kBlankHexLabel);
    } else {
      EXPECT_EQ(places, (std::map<int, int>{{0, 5}, {2, 6}}));
      EXPECT_EQ(doc->m_ComponentLabels.at(sid).at(0).unicodeLabel, u"PACKET          ");
    }
    std::vector<int> order;
    for (HTREEITEM child : view->m_ServiceTree.Children(view->m_ServiceTree.GetRootItem()))
      order.push_back(view->m_ServiceTree.GetItemData(child)->GetCompId());
    // The tree goes by SCIdS, so the exchange also turns the order of the items round.
    EXPECT_EQ(order, data ? (std::vector<int>{5, 6}) : (std::vector<int>{6, 5}));
    EXPECT_EQ(view->m_ServiceTree.GetSelectedServiceComponent()->GetCompId(), 6);
  }
}

// The component label as the operator writes it on the Define Label page: he goes to the
// page by its tab, clicks into the empty label and types. The click only brings the caret
// there: the label stored has no short-label character that he did not mark.
TEST_F(WorkViewTest, TheClickIntoAnEmptyLabelMarksNoShortLabelCharacter) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x200, Record(kAudio, "Audio")}};
  SubStream(0x200, 2);
  Audio(6, 0x200);
  // The service is empty, so the inserted component lands on SCIdS 0, where its label is looked up
  // below.
  Service(0xD101);
  Fill();
  view->m_ComponentTree.SelectItem(view->m_ComponentTree.FindComponent(6)->m_hItem);
  SheetScript script;
  // Starts with marks set, so the check fails if the script stops before it reads the mask.
  uint32_t maskAfterClick = 0xFFFF;
  script.drive = [&](CPropertySheetWithLogoDlg& sheet) {
    QApplication::processEvents();
    auto* tabs = sheet.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->tabText(1), "Define Label");
    // A real click on the tab, not SetActivePage, since focus and mouse events are what this case
    // is about.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QApplication::processEvents();
    auto* page = dynamic_cast<CPP_Service_Label*>(sheet.GetPage(1));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(sheet.GetActivePage(), page);
    labelcontrol::CMirrelCtrl* label = page->LabelControl();
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->ItemRect(0).center());
    QApplication::processEvents();
    EXPECT_TRUE(label->hasFocus());
    maskAfterClick = static_cast<uint32_t>(label->GetSelctedChars());
    SavePicture(sheet, "configeditor_label_page_clicked.png");
    QTest::keyClicks(label, "News");
    QApplication::processEvents();
  };
  script.picture = "configeditor_label_page_typed.png";
  view->m_RunSheet = std::ref(script);
  view->OnInsertComponent();
  // The failed assertions inside the script end the script alone, so this makes sure that the
  // sheet ran at all before the stored label is read.
  ASSERT_EQ(script.ran, 1);
  EXPECT_EQ(maskAfterClick, 0u);
  const LabelRecord& stored = doc->m_ComponentLabels.at(0xD101).at(0);
  // "News" in ASCII followed by twelve spaces: typing replaced the first four places of the blank
  // label.
  EXPECT_EQ(stored.hexLabel, "4E657773202020202020202020202020");
  EXPECT_EQ(stored.mask, 0u) << "no character of the short label was marked";
}

TEST_F(WorkViewTest, ARefusedCallShowsTheObjectsTextAndChangesNothing) {
  WideProfile();
  NewDoc();
  doc->m_StreamRecords = {{0x100, Record(kAudio, "A")}};
  SubStream(0x100, 1);
  Audio(6, 0x100);
  Service(0xD101);
  Fill();
  // The service goes behind the view's back: its removal is refused.
  ASSERT_EQ(doc->m_pServices->RemoveService(0xD101), S_OK);
  view->m_ServiceTree.SelectItem(view->m_ServiceTree.GetRootItem());
  const auto labels = doc->m_ServiceLabels;
  view->OnDeleteService();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"There exists no service with this ID !"}));
  // Item and labels may be touched after the object has agreed, not before; otherwise the view
  // would lose a service on a refusal.
  EXPECT_EQ(view->m_ServiceTree.GetCount(), 1u);
  EXPECT_EQ(doc->m_ServiceLabels, labels);
}

TEST_F(WorkViewTest, PictureOfTheFilledWorkView) {
  WideProfile();
  NewDoc();
  // Several stream kinds, so the picture shows different images and streams that have no channel
  // item.
  doc->m_StreamRecords = {{0x100, Record(kAudio, "Radio One")}, {0x200, Record(kMscData, "Traffic")},
                          {0x300, Record(kMscPacket, "Packets")}, {0x400, Record(kFidc, "FIDC")},
                          {0x500, Record(kFibA, "FIB A")}};
  SubStream(0x100, 30);  // renumbered: blue
  SubStream(0x200, 2);
  SubStream(0x300, 3);
  Audio(6, 0x100);
  Packet(7, 0x300, 3, 0x20);
  Packet(8, 0x300, 4, 0x21);
  Service(0xD101, {{0, 6}, {1, 7}});
  // A service without components, for the red text in the picture.
  Service(0xE0D00001);
  doc->m_ServiceLabels[0xD101].unicodeLabel = u"RADIO ONE       ";
  doc->m_ComponentLabels[0xD101][0].unicodeLabel = u"NEWS            ";
  Fill();
  // Components 7 and 8 share stream 0x300, so this selection makes both bold.
  view->m_ComponentTree.SelectItem(view->m_ComponentTree.FindComponent(7)->m_hItem);
  // Sized to the children with a margin of 8 pixels, so the picture cuts nothing off.
  view->resize(view->childrenRect().bottomRight().x() + 8, view->childrenRect().bottomRight().y() + 8);
  view->show();
  QApplication::processEvents();
  SavePicture(*view, "configeditor_work_view.png");
}

}  // namespace
}  // namespace vyd::configeditor
