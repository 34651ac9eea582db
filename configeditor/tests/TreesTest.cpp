// The tree nodes and the four trees without windows: the nodes' answers through their
// links, the insertions, searches and selections, and the bold, red and blue rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "configeditor/Trees.h"

namespace vyd::configeditor {
namespace {

// Builds tree nodes and trees in memory, without windows, and checks what they answer. A node
// links itself to its stream, component or service when it is constructed and unlinks when it is
// destroyed, so a getter or setter called on one node can reach a value held by another. The first
// cases use bare nodes; the later ones let the trees create them and check texts, images, order,
// selection, bold and colour. Since nodes point at each other, dependents have to go before what
// they refer to: service components first, then components and sub-channels, streams last.
StreamRecord Record(int kind, const char* name = "S", int rate = 64) {
  StreamRecord r;
  r.kind = kind;
  r.name = name;
  r.dataRate = rate;
  return r;
}

// Answers of every node of one small configuration: a packet stream 0x10 with sub-channel
// 5 and component 7, used in service 0xD123 under SCIdS 2; an audio stream 0x20 with
// sub-channel 6 and no component; an external component 9 without a stream.
TEST(TreeNodes, AnswersThroughTheLinks) {
  // Locals are destroyed in reverse order, so each node goes before the stream, component or
  // service it is linked to. Keep that order when adding nodes.
  CStreamNode packet(0x10, Record(kMscPacket));
  CStreamNode audio(0x20, Record(kAudio));
  CSubChannelNode packetChannel(5, &packet);
  CSubChannelNode audioChannel(6, &audio);
  CComponentNode component(7, &packet);
  CComponentNode external(9, nullptr);
  CServiceNode service(0xD123, false);
  CServiceComponentNode use(2, &component, &service);
  CServiceNode dataService(0xE0D12345, true);

  struct Row {
    const char* name;
    const CTreeNode* node;
    int subch, stid, comp, scids, sid, kind;
  };
  // -1 means that no link leads to such an id. The packet stream, its sub-channel, its component
  // and the service component give the same six answers, but a service does not look down into its
  // components and knows its SId alone. The data service's id is too large for a positive int:
  // 0xE0D12345 is expected as -523164859, still distinct from -1.
  const Row rows[] = {
      {"stream", &packet, 5, 0x10, 7, 2, 0xD123, kMscPacket},
      {"sub-channel", &packetChannel, 5, 0x10, 7, 2, 0xD123, kMscPacket},
      {"sub-channel of a stream without component", &audioChannel, 6, 0x20, -1, -1, -1, kAudio},
      {"component", &component, 5, 0x10, 7, 2, 0xD123, kMscPacket},
      {"external component", &external, -1, -1, 9, -1, -1, -1},
      {"service", &service, -1, -1, -1, -1, 0xD123, -1},
      {"data service", &dataService, -1, -1, -1, -1, static_cast<int>(0xE0D12345u), -1},
      {"service component", &use, 5, 0x10, 7, 2, 0xD123, kMscPacket},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.node->GetSubChId(), r.subch);
    EXPECT_EQ(r.node->GetStId(), r.stid);
    EXPECT_EQ(r.node->GetCompId(), r.comp);
    EXPECT_EQ(r.node->GetSCIdS(), r.scids);
    EXPECT_EQ(r.node->GetSId(), r.sid);
    EXPECT_EQ(r.node->GetStreamKind(), r.kind);
  }
  // The ids are printed in hex with a fixed width for each sort of id: 0x10 becomes 010,
  // sub-channel 5 becomes 05 and component 7 becomes 0007.
  EXPECT_EQ(packet.m_Status, "STID: 010 Bitrate: 64 kbit/s");
  EXPECT_EQ(packetChannel.m_Status, "Predefined: SubChId: 05");
  EXPECT_EQ(component.m_Status, "Predefined: CmpId: 0007");
  EXPECT_EQ(service.m_Status, "Predefined SID: D123");
  EXPECT_EQ(dataService.m_Status, "Predefined SID: E0D12345");
  EXPECT_EQ(use.m_Status, "Predefined SCIdS: 2");
  EXPECT_EQ(CSubChannelNode(-1, nullptr).m_Status, "undefined");
}

TEST(TreeNodes, SettersReachTheLinkedNodeAndLinksUndoThemselves) {
  CStreamNode stream(0x10, Record(kAudio));
  {
    // The inner block destroys these three nodes while the stream lives on, so the checks behind
    // it see what their destructors leave in the stream.
    CSubChannelNode channel(3, &stream);
    CComponentNode component(4, &stream);
    CServiceNode service(0xD001, false);
    EXPECT_TRUE(stream.SetSubChId(8));
    EXPECT_EQ(channel.GetSubChId(), 8);
    // The component holds no SubChId itself: the call goes over its stream to the sub-channel,
    // which then answers 9.
    EXPECT_TRUE(component.SetSubChId(9));
    EXPECT_EQ(channel.GetSubChId(), 9);
    // A setter that finds no linked node to change returns false; a service has no way to a
    // sub-channel.
    EXPECT_FALSE(service.SetSubChId(1));
    EXPECT_FALSE(stream.SetSCIdS(1));  // its component is in no service
    {
      CServiceComponentNode use(0, &component, &service);
      EXPECT_TRUE(stream.SetSCIdS(3));
      EXPECT_EQ(use.GetSCIdS(), 3);
      // The SId belongs to the service, and the stream reads the new one along component, service
      // component and service.
      EXPECT_TRUE(use.SetSId(0xD002));
      EXPECT_EQ(stream.GetSId(), 0xD002);
    }
    // With the service component gone the chain is cut at the component, so the stream has no SId
    // although the service still exists.
    EXPECT_EQ(stream.GetSId(), -1);
    EXPECT_FALSE(component.m_ServiceComponents.HasChild());
  }
  EXPECT_EQ(stream.m_pSubChannel, nullptr);
  EXPECT_FALSE(stream.m_Components.HasChild());
  EXPECT_EQ(stream.GetCompId(), -1);
}

TEST(TreeNodes, TheChildWithTheGreatestAddressAnswers) {
  CStreamNode stream(0x10, Record(kMscPacket));
  auto a = std::make_unique<CComponentNode>(1, &stream);
  auto b = std::make_unique<CComponentNode>(2, &stream);
  // Which of the two lies higher is up to the allocator, not to the order of creation, so the
  // expected component is worked out from the pointers at run time. With several components on one
  // packet stream, code must not count on the first one answering.
  const CComponentNode* greatest = a.get() > b.get() ? a.get() : b.get();
  EXPECT_EQ(stream.GetCompId(), greatest->GetCompId());
  EXPECT_EQ(stream.m_Components.Size(), 2u);
}

TEST(Trees, InsertionsTextsAndImages) {
  CStreamTree streams;
  CChannelTree channels;
  CComponentTree components;
  struct Row {
    int kind;
    int streamImage;
    const char* channelText;  // nullptr: no item
    const char* componentText;
    int componentImage;
  };
  // A null text means that the tree makes no item for that kind. The kinds differ between the
  // trees: kPmcPacket has a component item but no channel item, and kFibA and kFibS share one
  // stream image.
  const Row rows[] = {
      {kAudio, 0, kAudioChannel, kAudioComponent, 0},
      {kMscData, 1, kDataChannel, kStreamModeComponent, 1},
      {kMscPacket, 2, kPacketModeChannel, kPacketModeComponent, 2},
      {kPmcPacket, 3, nullptr, kPacketModeComponent, 2},
      {kFigService, 4, nullptr, nullptr, -1},
      {kFidc, 5, nullptr, kFidcComponent, 3},
      {kFigCa, 6, nullptr, nullptr, -1},
      {kFibA, 7, nullptr, nullptr, -1},
      {kFibS, 7, nullptr, nullptr, -1},
  };
  int stid = 0x100;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    // The increment comes first, so the rows get the STIDs 0x101 to 0x109; the lookups of 0x101
    // and 0x103 below mean the audio and the kMscPacket row.
    CStreamNode* s = streams.InsertStream(++stid, Record(r.kind, "name"));
    ASSERT_TRUE(s->m_hItem);
    EXPECT_EQ(streams.GetItemImage(s->m_hItem), r.streamImage);
    EXPECT_EQ(streams.GetSelectedItem(), s->m_hItem);
    EXPECT_TRUE(streams.IsItemBold(s->m_hItem));
    // InsertSubChannel also returns true for a kind that gets no item, so its result proves
    // nothing about the tree and the count has to be compared.
    const size_t before = channels.GetCount();
    EXPECT_TRUE(channels.InsertSubChannel(-1, s));
    if (r.channelText) {
      ASSERT_EQ(channels.GetCount(), before + 1);
      EXPECT_EQ(channels.GetItemText(channels.GetSelectedItem()), r.channelText);
    } else {
      EXPECT_EQ(channels.GetCount(), before);
    }
    // A node comes back even for a kind without an item; then its m_hItem is empty, which callers
    // must check before using it with the tree.
    CComponentNode* c = components.InsertComponent(stid, s);
    if (r.componentText) {
      ASSERT_TRUE(c->m_hItem);
      EXPECT_EQ(components.GetItemText(c->m_hItem), r.componentText);
      EXPECT_EQ(components.GetItemImage(c->m_hItem), r.componentImage);
      EXPECT_EQ(components.FindComponent(stid), c);
    } else {
      EXPECT_FALSE(c->m_hItem);
    }
  }
  // Without a stream the component has no stream kind, and the item gets the external text and its
  // own image instead of those chosen by kind.
  CComponentNode* external = components.InsertComponent(50, nullptr, nullptr, true);
  EXPECT_EQ(components.GetItemText(external->m_hItem), kExternalComponent);
  EXPECT_EQ(components.GetItemImage(external->m_hItem), 4);
  EXPECT_EQ(external->GetStreamKind(), -1);
  EXPECT_EQ(components.GetItemColor(external->m_hItem), kBlue);
  EXPECT_EQ(components.GetSelectedItem(), nullptr);  // inserting moves no caret
  EXPECT_EQ(streams.FindStream(0x103)->GetStId(), 0x103);
  EXPECT_EQ(streams.FindStream(0x999), nullptr);
  EXPECT_EQ(streams.GetItemText(streams.FindStream(0x101)->m_hItem), "name");
}

TEST(Trees, ServiceComponentsGoInScidsOrder) {
  CServiceTree services;
  CServiceNode* service = services.InsertService(0xD123, false, "S");
  EXPECT_EQ(services.GetItemImage(service->m_hItem), 1);
  // Inserted as 3, 1, 2 on purpose: a tree that simply appended would fail the next check.
  for (int scids : {3, 1, 2}) services.InsertServiceComponent(0xD123, scids, nullptr, std::to_string(scids));
  std::vector<std::string> order;
  for (HTREEITEM child : services.Children(service->m_hItem)) order.push_back(services.GetItemText(child));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(services.GetItemState(service->m_hItem, TVIS_EXPANDED));
  // An unknown SId inserts nothing, so the count stays at one service plus three components.
  EXPECT_EQ(services.InsertServiceComponent(0xD999, 0, nullptr, "x"), nullptr);
  EXPECT_EQ(services.GetCount(), 4u);

  // A changed SCIdS sorted back, the caret following its node.
  CServiceComponentNode* first = services.GetServiceComponentAt(services.GetChildItem(service->m_hItem));
  services.SelectItem(first->m_hItem);
  // This changes the node but not the place of its item; the caller has to sort afterwards. The
  // text stays "1" although the SCIdS is now 7, which is why the ids 2, 3, 7 read as "2", "3",
  // "1".
  first->SetSCIdS(7);
  EXPECT_TRUE(services.SortServiceComponents(service->m_hItem));
  order.clear();
  for (HTREEITEM child : services.Children(service->m_hItem)) order.push_back(services.GetItemText(child));
  EXPECT_EQ(order, (std::vector<std::string>{"2", "3", "1"}));
  EXPECT_EQ(services.GetSelectedServiceComponent(), first);
  EXPECT_FALSE(services.SortServiceComponents(nullptr));
  EXPECT_EQ(services.SelectBySIdAndSCIdS(0xD123, 3)->GetSCIdS(), 3);
  // A failed search does not keep the old selection: it clears the caret.
  EXPECT_EQ(services.SelectBySIdAndSCIdS(0xD123, 9), nullptr);
  EXPECT_EQ(services.GetSelectedItem(), nullptr);
}

// Holds the four linked trees for one case. The destructor empties the dependent trees while all
// four still exist, services before components and components before channels, so nodes can unlink
// from live neighbours; the streams go last, with their member.
struct Fixture {
  CStreamTree streams;
  CChannelTree channels;
  CComponentTree components;
  CServiceTree services;
  ~Fixture() {
    services.DeleteAllItems();
    components.DeleteAllItems();
    channels.DeleteAllItems();
  }
};

TEST(Trees, ComponentsOfTheSelectedStreamAreBoldAndUnusedOnesRed) {
  Fixture f;
  CStreamNode* packet = f.streams.InsertStream(0x10, Record(kMscPacket));
  CStreamNode* audio = f.streams.InsertStream(0x20, Record(kAudio));
  CComponentNode* p1 = f.components.InsertComponent(1, packet);
  CComponentNode* p2 = f.components.InsertComponent(2, packet);
  CComponentNode* p3 = f.components.InsertComponent(3, packet);
  CComponentNode* a = f.components.InsertComponent(4, audio);
  f.services.InsertService(0xD001, false, "S");
  f.services.InsertServiceComponent(0xD001, 0, a, "a");

  f.components.SelectItem(p1->m_hItem);
  // Both helpers give one letter for each root item in insertion order, here p1, p2, p3, a.
  auto bold = [&] {
    std::string b;
    for (HTREEITEM item : f.components.RootItems()) b += f.components.IsItemBold(item) ? 'B' : '-';
    return b;
  };
  auto colors = [&] {
    std::string c;
    for (HTREEITEM item : f.components.RootItems()) c += f.components.GetItemColor(item) == kRed ? 'R' : 'K';
    return c;
  };
  // The rule goes by the stream, not by the selected item: p1 makes its two neighbours on stream
  // 0x10 bold as well. The three are red because no service holds them.
  EXPECT_EQ(bold(), "BBB-");
  EXPECT_EQ(colors(), "RRRK");
  f.components.SelectItem(p2->m_hItem);
  EXPECT_EQ(bold(), "BBB-");
  f.components.SelectItem(a->m_hItem);
  EXPECT_EQ(bold(), "---B");
  (void)p3;
}

TEST(Trees, UsesOfTheSelectedComponentAreBoldInAllServicesAndEmptyServicesRed) {
  Fixture f;
  CStreamNode* s = f.streams.InsertStream(0x10, Record(kAudio));
  CComponentNode* c = f.components.InsertComponent(1, s);
  CComponentNode* d = f.components.InsertComponent(2, nullptr);
  CServiceNode* one = f.services.InsertService(0xD001, false, "one");
  CServiceNode* two = f.services.InsertService(0xD002, false, "two");
  CServiceNode* empty = f.services.InsertService(0xD003, false, "empty");
  CServiceComponentNode* u1 = f.services.InsertServiceComponent(0xD001, 0, c, "c");
  CServiceComponentNode* u2 = f.services.InsertServiceComponent(0xD002, 0, c, "c");
  CServiceComponentNode* u3 = f.services.InsertServiceComponent(0xD002, 1, d, "d");
  f.services.SelectItem(u1->m_hItem);
  EXPECT_TRUE(f.services.IsItemBold(u1->m_hItem));
  // The second use stands in another service but refers to the same component, so it is bold too.
  EXPECT_TRUE(f.services.IsItemBold(u2->m_hItem));
  EXPECT_FALSE(f.services.IsItemBold(u3->m_hItem));
  EXPECT_EQ(f.services.GetItemColor(empty->m_hItem), kRed);
  EXPECT_EQ(f.services.GetItemColor(one->m_hItem), kBlack);
  f.services.SelectItem(two->m_hItem);
  EXPECT_TRUE(f.services.IsItemBold(two->m_hItem));
  // With a service selected no component is, so the marks of the earlier selection have to be
  // taken back.
  EXPECT_FALSE(f.services.IsItemBold(u1->m_hItem));
  EXPECT_FALSE(f.services.IsItemBold(u2->m_hItem));
  // Deleting a service deletes its children's nodes and unlinks them from the component.
  f.services.DeleteItem(two->m_hItem);
  EXPECT_EQ(c->m_ServiceComponents.Size(), 1u);
  EXPECT_EQ(f.services.GetSelectedItem(), nullptr);
}

// Counts requests to repaint the whole tree and ignores the item and caret callbacks.
class RecordingObserver : public ITreeObserver {
 public:
  void ItemInserted(HTREEITEM) override {}
  void ItemDeleting(HTREEITEM) override {}
  void ItemChanged(HTREEITEM) override {}
  void CaretChanged(HTREEITEM) override {}
  void Invalidate() override { ++invalidated; }
  int invalidated = 0;
};

TEST(Trees, ACollapsedServiceRepaintsTheWholeTreeAndAttributesGoWithTheirItems) {
  CServiceTree services;
  RecordingObserver observer;
  services.SetObserver(&observer);
  CServiceNode* s = services.InsertService(0xD001, false, "S", true);
  services.InsertServiceComponent(0xD001, 0, nullptr, "c");
  EXPECT_EQ(observer.invalidated, 0);
  services.Expand(s->m_hItem, false);
  EXPECT_EQ(observer.invalidated, 1);
  EXPECT_EQ(services.AttributeCount(), 1u);
  services.DeleteItem(s->m_hItem);
  EXPECT_EQ(services.AttributeCount(), 0u);
  // The observer is declared after the tree and therefore dies first; detaching it keeps the
  // tree's destructor from calling a dead object.
  services.SetObserver(nullptr);
}

TEST(Trees, SelectionsFollowTheLinks) {
  Fixture f;
  CStreamNode* s1 = f.streams.InsertStream(0x10, Record(kMscData));
  CStreamNode* s2 = f.streams.InsertStream(0x20, Record(kAudio));
  f.channels.InsertSubChannel(1, s1);
  f.channels.InsertSubChannel(2, s2);
  CComponentNode* c2 = f.components.InsertComponent(5, s2);
  f.services.InsertService(0xD001, false, "S");
  CServiceComponentNode* u = f.services.InsertServiceComponent(0xD001, 4, c2, "u");

  EXPECT_EQ(f.streams.SelectForSubChannel(s1->m_pSubChannel), s1);
  EXPECT_EQ(f.channels.SelectForStream(s2), s2->m_pSubChannel);
  // A stream without a component gives null, not the component selected before.
  EXPECT_EQ(f.components.SelectForStream(s1), nullptr);
  EXPECT_EQ(f.components.SelectForSubChannel(s2->m_pSubChannel), c2);
  EXPECT_EQ(f.channels.SelectForComponent(c2), s2->m_pSubChannel);
  EXPECT_EQ(f.streams.SelectForServiceComponent(u), s2);
  EXPECT_EQ(f.channels.SelectForServiceComponent(u), s2->m_pSubChannel);
  EXPECT_EQ(f.components.SelectForServiceComponent(u), c2);
  // This overload takes both ids from the stream: 0x20 leads over its component to SId 0xD001 and
  // SCIdS 4.
  EXPECT_EQ(f.services.SelectBySIdAndSCIdS(s2), u);
  EXPECT_EQ(f.services.SelectBySIdAndSCIdS(s1), nullptr);
  EXPECT_EQ(f.streams.SelectForSubChannel(nullptr), nullptr);
}

}  // namespace
}  // namespace vyd::configeditor
