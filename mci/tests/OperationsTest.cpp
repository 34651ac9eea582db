// The operations that succeed: what they change, the removal cascades, renumbering, the
// id lists, the capacity reduction and the creation of the object.
#include <gmock/gmock.h>

#include "mci/tests/TavrinFixture.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::mci::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Calls one configuration object through the fixture: T() gives direct access, Outcome() turns a
// call into "S_OK" or its error text, and Dump(), Block(), List() and UsedCUs() read the state
// back. Elements build on each other, from sub-channel to stream to component to service, so
// additions follow that order and removals are checked down the same chain. Tests that begin with
// BuildEveryKind take their expected numbers from the set spelled out in ReadBackOfEveryKind. The
// creation tests at the end make the object directly from a parser factory and are built only when
// VYD_MCI_OVER_BUS is not defined.
TEST_F(TavrinTest, EdgeValuesThatAreAccepted) {
  EXPECT_EQ(Outcome([&] { return AddLong(0, 0, 1, 4); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddLong(63, 7, 0, 864); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddShort(1, 1, 63); }), "S_OK");
  // The short form gives no size of its own: table 1, index 63 stands for 416 CUs.
  EXPECT_EQ(UsedCUs(), 4 + 864 + 416);
  // This stream sits on sub-channel 0 from above and carries the packet and stream mode components
  // below, so it has to come first.
  EXPECT_EQ(Outcome([&] { return AddSub(0xFFF, 0); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddFig(0, 228000, 228000); }), "S_OK");
  // BPSave above BPSmax is not looked at.
  EXPECT_EQ(Outcome([&] { return AddFib(1, 0, 228000); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddPmc(2, 0, 0, 0, 'E', 0); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddPmc(3, 0, 0, 72, 'U', 5); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddPacket(9999, 0xFFF, 63, 0x500, 0, 0xFFF, 0x3FF, 1); }),
            "S_OK");
  EXPECT_EQ(Outcome([&] { return AddPacket(1, 0xFFF, 1, 0xFFFF); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddStreamMode(2, 0xFFF, 63, 0xFFFF); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddStreamMode(3, 0xFFF, 63, 0x3FF); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddFidc(4, 1, 63, 63, 0x3FF); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddExternal(5, 0xFFFF, 9999); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return AddData(0xFFFFFFFF, 1, 7); }), "S_OK");
  // 15 is the SCIdS, and 4 is the FIDC component added above; both the service and the component
  // must exist by now.
  EXPECT_EQ(Outcome([&] { return Put(0xFFFFFFFF, 15, 4); }), "S_OK");
  EXPECT_EQ(Outcome([&] { return T().AddFIGFile("ABCDEFGHIJKLMNOP"); }), "S_OK");
  // Sixteen characters are the longest name accepted;
  // NameIsEmptyAtFirstAndNotClearedByTheEmptyText has seventeen refused.
  EXPECT_EQ(Outcome([&] { return T().put_Name("ABCDEFGHIJKLMNOP"); }), "S_OK");
}

// An unknown kind is passed over with S_OK even where the id would not do: 99 is outside the
// sub-channel range [0,63]. The Add calls use new ids and the Change calls existing ones, so
// neither path may create or alter an element.
TEST_F(TavrinTest, KindsOutsideTheirEnumerationAreAcceptedAndChangeNothing) {
  BuildEveryKind();
  const std::string before = Dump();
  _TU_CHANNEL c{};
  _TU_STREAM s{};
  _TU_COMPONENT k{};
  _TU_SERVICE v{};
  EXPECT_EQ(T().AddSubChannel(99, static_cast<_TE_CHANNEL>(2), c), S_OK);
  EXPECT_EQ(T().ChangeSubChannel(1, static_cast<_TE_CHANNEL>(-1), c), S_OK);
  EXPECT_EQ(T().AddStream(0x9999, static_cast<_TE_STREAM>(4), s), S_OK);
  EXPECT_EQ(T().ChangeStream(0x100, static_cast<_TE_STREAM>(7), s), S_OK);
  EXPECT_EQ(T().AddComponent(7, static_cast<_TE_COMPONENT>(7), k), S_OK);
  EXPECT_EQ(T().ChangeComponent(1, static_cast<_TE_COMPONENT>(5), k), S_OK);
  EXPECT_EQ(T().AddService(0x77, static_cast<_TE_SERVICE>(2), v), S_OK);
  EXPECT_EQ(T().ChangeService(0xC001, static_cast<_TE_SERVICE>(3), v), S_OK);
  EXPECT_EQ(Dump(), before);
}

TEST_F(TavrinTest, ReadBackOfEveryKind) {
  BuildEveryKind();
  // This is the reference for the numbers in the other tests. Stream ids are printed in decimal
  // (256 is 0x100) and service ids in hexadecimal. Used is 96 for the long form plus 24 for table
  // 0, index 5. A service line ends with Local, CAId, the number of components and then
  // SCIdS:CmpId pairs. 4294967295 stands in the SCCA place of a component without conditional
  // access.
  EXPECT_EQ(Dump(),
            "name Every used 120\n"
            "subch 1 L 0 2 96\n"
            "subch 2 S 0 5 24\n"
            "stream 256 SUB 1\n"
            "stream 257 SUB 2\n"
            "stream 512 FIG 8000 4000\n"
            "stream 768 FIB 16000 8000\n"
            "stream 1024 PMC 32000 16000 96 U 3\n"
            "cmp 1 A 256 1 1 18\n"
            "cmp 2 S 256 1 5 1023 4294967295\n"
            "cmp 3 P 257 2 60 16 4294967295 32 48 1\n"
            "cmp 4 F 512 7 2 65535 4294967295\n"
            "cmp 5 E 66 17\n"
            "cmp 6 A 257 2 0 4294967295\n"
            "service c001 PROG 1 1 2 0:1 1:2\n"
            "service e0000001 DATA 0 0 3 2:3 3:4 4:5\n"
            "figfiles FIGA\nFIGB\n");
  uint16_t n = 0;
  // The service counts are 32 bits wide, unlike the others, and need a variable of their own.
  uint32_t m = 0;
  T().get_NChan(&n);
  EXPECT_EQ(n, 2);
  T().get_NStrm(&n);
  EXPECT_EQ(n, 5);
  T().get_NSUBStrm(&n);
  EXPECT_EQ(n, 2);
  T().get_NFIGStrm(&n);
  EXPECT_EQ(n, 1);
  T().get_NFIBStrm(&n);
  EXPECT_EQ(n, 1);
  T().get_NPMCStrm(&n);
  EXPECT_EQ(n, 1);
  T().get_NComp(&n);
  EXPECT_EQ(n, 6);
  T().get_NAComp(&n);
  EXPECT_EQ(n, 2);
  T().get_NSComp(&n);
  EXPECT_EQ(n, 1);
  T().get_NPComp(&n);
  EXPECT_EQ(n, 1);
  T().get_NFComp(&n);
  EXPECT_EQ(n, 1);
  T().get_NEComp(&n);
  EXPECT_EQ(n, 1);
  T().get_NServ(&m);
  EXPECT_EQ(m, 2u);
  T().get_NPServ(&m);
  EXPECT_EQ(m, 1u);
  T().get_NDServ(&m);
  EXPECT_EQ(m, 1u);
  T().get_NFigf(&n);
  EXPECT_EQ(n, 2);
  uint8_t most = 0;
  // The maximum is taken over both kinds of service: C001 holds two components and E0000001 holds
  // three.
  T().GetMaxServCompInServ(&most);
  EXPECT_EQ(most, 3);
}

TEST_F(TavrinTest, ComponentReadsTheSubChIdOfItsStreamWhateverWasGiven) {
  ASSERT_EQ(AddLong(7, 0, 2, 96), S_OK);
  ASSERT_EQ(AddSub(0x10, 7), S_OK);
  _TU_COMPONENT c{};
  // The 99 names no existing sub-channel. It is accepted because the value read back comes from
  // stream 0x10, which is on sub-channel 7.
  c.A = {0x10, 99, 3, kNoSCCA};
  ASSERT_EQ(T().AddComponent(1, _TE_COMPONENT::A, c), S_OK);
  _TE_COMPONENT kind{};
  _TU_COMPONENT out{};
  ASSERT_EQ(T().GetComponent(1, &kind, &out), S_OK);
  EXPECT_EQ(kind, _TE_COMPONENT::A);
  EXPECT_EQ(out.A.SubChId, 7);
  EXPECT_EQ(out.A.STID, 0x10);
  EXPECT_EQ(out.A.SCTy, 3);
}

TEST_F(TavrinTest, IdListsInAscendingOrderWithTheCallersPlaces) {
  BuildEveryKind();
  // This second FIDC component, with FIDCId 33, gives the F and FIDC lists more than one entry.
  ASSERT_EQ(AddFidc(9, 0x300, 33), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetSubChIds), ElementsAre(1, 2));
  EXPECT_THAT(List(&IMCIConfiguration::GetSTIDs), ElementsAre(0x100, 0x101, 0x200, 0x300, 0x400));
  EXPECT_THAT(List(&IMCIConfiguration::GetSUBSTIDs), ElementsAre(0x100, 0x101));
  EXPECT_THAT(List(&IMCIConfiguration::GetFIGSTIDs), ElementsAre(0x200));
  EXPECT_THAT(List(&IMCIConfiguration::GetFIBSTIDs), ElementsAre(0x300));
  EXPECT_THAT(List(&IMCIConfiguration::GetPMCSTIDs), ElementsAre(0x400));
  EXPECT_THAT(List(&IMCIConfiguration::GetCmpIds), ElementsAre(1, 2, 3, 4, 5, 6, 9));
  EXPECT_THAT(List(&IMCIConfiguration::GetAIds), ElementsAre(1, 6));
  EXPECT_THAT(List(&IMCIConfiguration::GetSIds), ElementsAre(2));
  EXPECT_THAT(List(&IMCIConfiguration::GetPIds), ElementsAre(3));
  EXPECT_THAT(List(&IMCIConfiguration::GetFIds), ElementsAre(4, 9));
  EXPECT_THAT(List(&IMCIConfiguration::GetEIds), ElementsAre(5));
  EXPECT_THAT(List(&IMCIConfiguration::GetFIDCIds), ElementsAre(7, 33));
  EXPECT_THAT(List(&IMCIConfiguration::GetSCIds), ElementsAre(0x20));
  EXPECT_THAT(List(&IMCIConfiguration::GetPSIds), ElementsAre(0xC001));
  // List() hands out signed values, so an id with its top bit set has to be cast for the
  // comparison.
  EXPECT_THAT(List(&IMCIConfiguration::GetDSIds), ElementsAre(static_cast<int32_t>(0xE0000001)));

  // The array has as many places as asked for; the unused ones stay 0.
  IdVariant ids;
  // On input the count is the room offered, on output the number of ids found.
  uint16_t n = 4;
  ASSERT_EQ(T().GetFIDCIds(&ids, &n), S_OK);
  EXPECT_EQ(n, 2);
  EXPECT_THAT(Ints(ids), ElementsAre(7, 33, 0, 0));
  // The stream lists want room for every stream, the service lists give unsigned ids.
  n = 5;
  ASSERT_EQ(T().GetFIGSTIDs(&ids, &n), S_OK);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(std::get<std::vector<int32_t>>(ids).size(), 5u);
  n = 1;
  ASSERT_EQ(T().GetDSIds(&ids, &n), S_OK);
  EXPECT_THAT(std::get<std::vector<uint32_t>>(ids), ElementsAre(0xE0000001u));
}

TEST_F(TavrinTest, GetServiceFillsTheRecordInAscendingSCIdS) {
  BuildEveryKind();
  _TE_SERVICE kind{};
  _TU_SERVICE s{};
  ASSERT_EQ(T().GetService(0xE0000001, &kind, &s), S_OK);
  EXPECT_EQ(kind, _TE_SERVICE::DATA);
  EXPECT_EQ(s.D.NComp, 3);
  // A place without a component reads 255 in SCIdS, because 0 is a valid SCIdS.
  EXPECT_THAT(std::vector<int>(s.D.SCIdS, s.D.SCIdS + 4), ElementsAre(2, 3, 4, 255));
  EXPECT_THAT(std::vector<int>(s.D.CmpId, s.D.CmpId + 3), ElementsAre(3, 4, 5));
  // CAId 3 given, but no component has conditional access.
  EXPECT_EQ(s.D.CAId, 0);
  ASSERT_EQ(T().GetService(0xC001, &kind, &s), S_OK);
  EXPECT_EQ(kind, _TE_SERVICE::PROG);
  EXPECT_EQ(s.P.Local, 1);
  EXPECT_EQ(s.P.CAId, 1);  // component 1 has SCCA 0x12
}

TEST_F(TavrinTest, ChangeServiceAppliesTheCARule) {
  BuildEveryKind();
  _TU_SERVICE v{};
  v.P.Local = 0;
  // The given 0 does not stick: component 1 has conditional access, so the service reads back 1.
  v.P.CAId = 0;
  ASSERT_EQ(T().ChangeService(0xC001, _TE_SERVICE::PROG, v), S_OK);
  _TE_SERVICE kind{};
  _TU_SERVICE s{};
  ASSERT_EQ(T().GetService(0xC001, &kind, &s), S_OK);
  EXPECT_EQ(s.P.CAId, 1);
  v.D.Local = 1;
  // Here the rule works the other way: no component of this service has conditional access, so the
  // 6 becomes 0.
  v.D.CAId = 6;
  ASSERT_EQ(T().ChangeService(0xE0000001, _TE_SERVICE::DATA, v), S_OK);
  ASSERT_EQ(T().GetService(0xE0000001, &kind, &s), S_OK);
  EXPECT_EQ(s.D.Local, 1);
  EXPECT_EQ(s.D.CAId, 0);
}

TEST_F(TavrinTest, SubChannelChangesKeepUsedCUs) {
  ASSERT_EQ(AddLong(1, 0, 2, 96), S_OK);
  ASSERT_EQ(AddShort(2, 0, 37), S_OK);
  EXPECT_EQ(UsedCUs(), 96 + 140);
  _TU_CHANNEL c{};
  // The size given is 0 and is not used; the table supplies 416. The total must replace the old 96
  // by it, giving 556, and not add to it.
  c.S = {1, 63, 0};
  ASSERT_EQ(T().ChangeSubChannel(1, _TE_CHANNEL::SHORT_FORM, c), S_OK);
  EXPECT_EQ(UsedCUs(), 416 + 140);
  c.L = {1, 4, 30};
  ASSERT_EQ(T().ChangeSubChannel(2, _TE_CHANNEL::LONG_FORM, c), S_OK);
  // The change to the long form takes the given size, so 140 gives way to 30.
  EXPECT_EQ(UsedCUs(), 416 + 30);
  _TE_CHANNEL kind{};
  _TU_CHANNEL out{};
  ASSERT_EQ(T().GetSubChannel(1, &kind, &out), S_OK);
  EXPECT_EQ(kind, _TE_CHANNEL::SHORT_FORM);
  EXPECT_EQ(out.S.Table, 1);
  EXPECT_EQ(out.S.Index, 63);
  EXPECT_EQ(out.S.Size, 416);
  ASSERT_EQ(T().RemoveSubChannel(1), S_OK);
  EXPECT_EQ(UsedCUs(), 30);
}

// --- removal cascades ---------------------------------------------------------------------

TEST_F(TavrinTest, RemovingASubChannelTakesItsStreamsAndTheirComponentsOutOfServices) {
  BuildEveryKind();
  // A second stream on sub-channel 1, with component 7 in the other service, makes the removal
  // spread over two streams and two services. Streams 0x100 and 0x102 go, and with them components
  // 1, 2 and 7.
  ASSERT_EQ(AddSub(0x102, 1), S_OK);
  ASSERT_EQ(AddAudio(7, 0x102), S_OK);
  ASSERT_EQ(Put(0xE0000001, 9, 7), S_OK);
  ASSERT_EQ(T().RemoveSubChannel(1), S_OK);
  EXPECT_EQ(UsedCUs(), 24);
  EXPECT_THAT(List(&IMCIConfiguration::GetSTIDs), ElementsAre(0x101, 0x200, 0x300, 0x400));
  EXPECT_THAT(List(&IMCIConfiguration::GetCmpIds), ElementsAre(3, 4, 5, 6));
  // The programme service is empty now; the data service lost component 7.
  _TE_SERVICE kind{};
  _TU_SERVICE s{};
  ASSERT_EQ(T().GetService(0xC001, &kind, &s), S_OK);
  EXPECT_EQ(s.P.NComp, 0);
  ASSERT_EQ(T().GetService(0xE0000001, &kind, &s), S_OK);
  EXPECT_EQ(s.D.NComp, 3);
  // A service without components remains in the object but gets no line in the block.
  EXPECT_THAT(Block(), Not(HasSubstr("SERVICE DEF C001")));
}

TEST_F(TavrinTest, RemovingAStreamRemovesItsComponents) {
  BuildEveryKind();
  // Components 3 and 6 use this stream and go with it. The removal does not work upwards, so
  // sub-channel 2 stays although no stream uses it any more.
  ASSERT_EQ(T().RemoveStream(0x101), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetCmpIds), ElementsAre(1, 2, 4, 5));
  EXPECT_THAT(List(&IMCIConfiguration::GetSubChIds), ElementsAre(1, 2));
  _TE_SERVICE kind{};
  _TU_SERVICE s{};
  ASSERT_EQ(T().GetService(0xE0000001, &kind, &s), S_OK);
  EXPECT_EQ(s.D.NComp, 2);
  // The remaining components move up: component 3 held the first place, which now belongs to
  // component 4.
  EXPECT_EQ(s.D.CmpId[0], 4);
}

TEST_F(TavrinTest, RemovingAComponentHeldByTwoServicesTakesItFromBoth) {
  BuildEveryKind();
  // One component may belong to several services, each with its own SCIdS for it.
  ASSERT_EQ(Put(0xE0000001, 9, 1), S_OK);
  ASSERT_EQ(T().RemoveComponent(1), S_OK);
  _TE_SERVICE kind{};
  _TU_SERVICE s{};
  ASSERT_EQ(T().GetService(0xC001, &kind, &s), S_OK);
  EXPECT_EQ(s.P.NComp, 1);
  EXPECT_EQ(s.P.CmpId[0], 2);
  EXPECT_EQ(s.P.CAId, 0);  // its only component with conditional access has gone
  ASSERT_EQ(T().GetService(0xE0000001, &kind, &s), S_OK);
  EXPECT_EQ(s.D.NComp, 3);
  EXPECT_THAT(List(&IMCIConfiguration::GetCmpIds), ElementsAre(2, 3, 4, 5, 6));
}

TEST_F(TavrinTest, RemovingAServiceKeepsItsComponentsButTheBlockLeavesThemOut) {
  BuildEveryKind();
  ASSERT_EQ(T().RemoveService(0xC001), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetCmpIds), ElementsAre(1, 2, 3, 4, 5, 6));
  const std::string block = Block();
  // The space after the number keeps the search from matching a longer id such as 1001.
  EXPECT_THAT(block, Not(HasSubstr("CMPNENT DEF 1 ")));
  EXPECT_THAT(block, Not(HasSubstr("CMPNENT DEF 2 ")));
  // Their stream now writes its own line.
  EXPECT_THAT(block, HasSubstr("USESTRM DEF 100 SUB 1;"));
}

TEST_F(TavrinTest, TakingAComponentOutOfAServiceKeepsTheComponent) {
  BuildEveryKind();
  ASSERT_EQ(T().RemoveComponentFromService(0xC001, 1), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetCmpIds), ElementsAre(1, 2, 3, 4, 5, 6));
  uint8_t most = 0;
  // C001 is down to one component, so the three of the data service still set the maximum.
  T().GetMaxServCompInServ(&most);
  EXPECT_EQ(most, 3);
}

// --- renumbering --------------------------------------------------------------------------

TEST_F(TavrinTest, RenumberedElementsKeepTheirLinks) {
  BuildEveryKind();
  // Each level of the chain gets a new id before anything is read back. The checks then reach each
  // element by its new id and expect its references to show the new ids too.
  ASSERT_EQ(T().ChangeSubChannelId(1, 40), S_OK);
  ASSERT_EQ(T().ChangeStreamId(0x100, 0x180), S_OK);
  ASSERT_EQ(T().ChangeComponentId(1, 1001), S_OK);
  ASSERT_EQ(T().ChangeProgramServiceId(0xC001, 0xC0DE), S_OK);
  ASSERT_EQ(T().ChangeDataServiceId(0xE0000001, 0xE0000002), S_OK);
  _TE_STREAM sk{};
  _TU_STREAM s{};
  ASSERT_EQ(T().GetStream(0x180, &sk, &s), S_OK);
  EXPECT_EQ(s.SUB.SubChId, 40);
  _TE_COMPONENT ck{};
  _TU_COMPONENT c{};
  ASSERT_EQ(T().GetComponent(1001, &ck, &c), S_OK);
  EXPECT_EQ(c.A.STID, 0x180);
  EXPECT_EQ(c.A.SubChId, 40);
  _TE_SERVICE vk{};
  _TU_SERVICE v{};
  ASSERT_EQ(T().GetService(0xC0DE, &vk, &v), S_OK);
  EXPECT_EQ(v.P.CmpId[0], 1001);
  // The block writes the component and sub-channel ids in decimal, but the stream id and the SCCA
  // in hexadecimal.
  EXPECT_THAT(Block(), HasSubstr("CMPNENT DEF 1001 A 180 40 1 12;"));
  EXPECT_THAT(Block(), HasSubstr("SERVICE DEF E0000002 0 0 3 2 3 3 4 4 5;"));
}

TEST_F(TavrinTest, ReplacingIdSetsRenumbersInAscendingOrder) {
  BuildEveryKind();
  // The ascending order is that of the old ids, while the new ones are taken as they stand in the
  // array: 1 becomes 20 and 2 becomes 10.
  ASSERT_EQ(T().ReplaceSubChIds(IdVariant(std::vector<int32_t>{20, 10}), 2), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetSubChIds), ElementsAre(10, 20));
  _TE_CHANNEL chk{};
  _TU_CHANNEL ch{};
  ASSERT_EQ(T().GetSubChannel(20, &chk, &ch), S_OK);
  EXPECT_EQ(chk, _TE_CHANNEL::LONG_FORM);  // the old sub-channel 1
  // The five streams take 5, 4, 3, 2 and 1 in turn, and the spare 99 is left unused. Signed and
  // unsigned arrays are both accepted.
  ASSERT_EQ(T().ReplaceSTIDs(IdVariant(std::vector<uint32_t>{5, 4, 3, 2, 1, 99}), 6), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetSUBSTIDs), ElementsAre(4, 5));
  EXPECT_THAT(List(&IMCIConfiguration::GetPMCSTIDs), ElementsAre(1));
  // Only the low 16 bits of a component id count, so 0x10000 + 30 gives component 4 the id 30. The
  // A components 1 and 6 become 60 and 10, which reverses their order in the list.
  ASSERT_EQ(T().ReplaceCmpIds(IdVariant(std::vector<int32_t>{60, 50, 40, 0x10000 + 30, 20, 10}), 6),
            S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetAIds), ElementsAre(10, 60));
  EXPECT_THAT(List(&IMCIConfiguration::GetEIds), ElementsAre(20));
  EXPECT_THAT(List(&IMCIConfiguration::GetFIds), ElementsAre(30));
  _TE_SERVICE vk{};
  _TU_SERVICE v{};
  ASSERT_EQ(T().GetService(0xC001, &vk, &v), S_OK);
  // The places in a service follow the SCIdS, not the component id, so 60 stays ahead of 50.
  EXPECT_THAT(std::vector<int>(v.P.CmpId, v.P.CmpId + 2), ElementsAre(60, 50));
  // A programme service id is cut to 16 bits in the same way: 0x1C002 becomes 0xC002.
  ASSERT_EQ(T().ReplacePSIds(IdVariant(std::vector<int32_t>{0x1C002}), 1), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetPSIds), ElementsAre(0xC002));
  ASSERT_EQ(T().ReplaceDSIds(IdVariant(std::vector<int32_t>{0x1234}), 1), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetDSIds), ElementsAre(0x1234));
  // A data service id is padded to eight digits in the block.
  EXPECT_THAT(Block(), HasSubstr("SERVICE DEF 00001234 "));
}

TEST_F(TavrinTest, FIDCAndSCIdReplacementKeepsWhatWasReplacedBeforeAFailure) {
  BuildEveryKind();
  // Together with components 3 and 4 from the set, this component and the next make two of each
  // kind, so a replacement can fail halfway.
  ASSERT_EQ(AddFidc(8, 0x300, 1), S_OK);
  ASSERT_EQ(AddPacket(9, 0x100, 1, 0, kNoSCCA, 0x77), S_OK);
  ASSERT_EQ(T().ReplaceFIDCIds(IdVariant(std::vector<int32_t>{11, 12}), 2), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetFIDCIds), ElementsAre(11, 12));
  // One id fewer than FIDC components: the first is replaced, the second refused.
  EXPECT_EQ(Outcome([&] { return T().ReplaceFIDCIds(IdVariant(std::vector<int32_t>{21, 22}), 1); }),
            "Not enough Ids !");
  // The list follows the component ids, not the values: component 4 now has 21 and component 8
  // still has 12. A caller that gets an error must therefore expect some ids to have changed.
  EXPECT_THAT(List(&IMCIConfiguration::GetFIDCIds), ElementsAre(21, 12));
  // FIDCIds and SCIds need not be unique.
  ASSERT_EQ(T().ReplaceSCIds(IdVariant(std::vector<int32_t>{5, 5}), 2), S_OK);
  EXPECT_THAT(List(&IMCIConfiguration::GetSCIds), ElementsAre(5, 5));
  // The range is checked id by id during the replacement, so 6 is already stored when 0x1000 is
  // refused.
  EXPECT_EQ(Outcome([&] { return T().ReplaceSCIds(IdVariant(std::vector<int32_t>{6, 0x1000}), 2); }),
            TooBigText("SCId", "[0,0xFFF]"));
  EXPECT_THAT(List(&IMCIConfiguration::GetSCIds), ElementsAre(6, 5));
  // An array shorter than its count is read only as far as it goes.
  EXPECT_EQ(Outcome([&] { return T().ReplaceSCIds(IdVariant(std::vector<int32_t>{7}), 2); }),
            "Not enough Ids !");
  EXPECT_THAT(List(&IMCIConfiguration::GetSCIds), ElementsAre(7, 5));
}

// --- capacity reduction ---------------------------------------------------------------------

TEST_F(TavrinTest, ReduceCUsWithinTheLimitChangesNothing) {
  BuildEveryKind();
  const std::string before = Dump();
  int32_t result = -1;
  ASSERT_EQ(T().Reduce_CUs(120, &result), S_OK);
  // The set uses exactly 120 CUs, so a total equal to the limit counts as fitting.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Dump(), before);
}

TEST_F(TavrinTest, ReduceCUsStopsAsSoonAsTheLimitIsReached) {
  ASSERT_EQ(AddLong(1, 0, 1, 96), S_OK);  // 1-A, 96 CUs
  ASSERT_EQ(AddLong(2, 0, 1, 96), S_OK);
  int32_t result = -1;
  // The first step of sub-channel 1 (96 -> 64) is enough.
  ASSERT_EQ(T().Reduce_CUs(160, &result), S_OK);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(UsedCUs(), 160);
  _TE_CHANNEL k{};
  _TU_CHANNEL c{};
  T().GetSubChannel(2, &k, &c);
  // Sub-channel 2 keeps its protection because the limit is checked after each single step, not
  // after a whole pass.
  EXPECT_EQ(c.L.Protection, 1);
  // Pass by pass: 64+96 -> 48+64 -> 32+48 fits 80.
  ASSERT_EQ(T().Reduce_CUs(80, &result), S_OK);
  EXPECT_EQ(result, 1);
  // The totals on the way are 160, 144, 112, 96 and 80, with the two sub-channels taking turns.
  EXPECT_EQ(UsedCUs(), 80);
  T().GetSubChannel(1, &k, &c);
  // Sub-channel 1 has gone through 96, 64, 48 and 32 CUs, one protection level at a time.
  EXPECT_EQ(c.L.Protection, 4);
  EXPECT_EQ(c.L.Size, 32);
}

TEST_F(TavrinTest, ReduceCUsBeyondReachKeepsTheReductionsMade) {
  ASSERT_EQ(AddLong(1, 0, 3, 48), S_OK);  // 3-A 48 -> 4-A 32 -> 4-B 30
  ASSERT_EQ(AddShort(2, 0, 1), S_OK);     // 21 -> 16
  ASSERT_EQ(AddLong(3, 0, 0, 50), S_OK);  // protection 0: stays
  int32_t result = -1;
  // An unreachable limit is not an error: the call returns S_OK and reports the failure only
  // through the result.
  ASSERT_EQ(T().Reduce_CUs(10, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(UsedCUs(), 30 + 16 + 50);
  // In the long form lines the first number after L tells A (0) from B (1), so the last step of
  // sub-channel 1 changed it as well as the size. The short form moved down one index, from 1 to
  // 0.
  EXPECT_THAT(Dump(), HasSubstr("subch 1 L 1 4 30\nsubch 2 S 0 0 16\nsubch 3 L 0 0 50\n"));
}

// --- FIG files and names --------------------------------------------------------------------

TEST_F(TavrinTest, FIGFileNamesInCodeUnitOrder) {
  // The text put in first shows that an empty list overwrites the caller's string.
  std::string names = "x";
  ASSERT_EQ(T().GetFIGFiles(&names), S_OK);
  EXPECT_EQ(names, "");
  // The names are added out of order, so the order found below comes from the object. The escape
  // ends before the u, which is not a hexadecimal digit.
  for (const char* n : {"B", "A", "a", "AB", "\x80uro", "Z"}) ASSERT_EQ(T().AddFIGFile(n), S_OK);
  ASSERT_EQ(T().GetFIGFiles(&names), S_OK);
  // A prefix first; the euro sign (U+20AC) sorts after every Latin letter.
  EXPECT_EQ(names, "A\nAB\nB\nZ\na\n\x80uro");
  ASSERT_EQ(T().RemoveFIGFile("AB"), S_OK);
  uint16_t n = 0;
  T().get_NFigf(&n);
  EXPECT_EQ(n, 5);
  ASSERT_EQ(T().RemoveFIGFiles(), S_OK);
  T().get_NFigf(&n);
  EXPECT_EQ(n, 0);
}

TEST_F(TavrinTest, NameIsEmptyAtFirstAndNotClearedByTheEmptyText) {
  std::string name = "x";
  ASSERT_EQ(T().get_Name(&name), S_OK);
  EXPECT_EQ(name, "");
  ASSERT_EQ(T().put_Name("Cfg1"), S_OK);
  ASSERT_EQ(T().get_Name(&name), S_OK);
  EXPECT_EQ(name, "Cfg1");
  // Seventeen characters, one over the limit; the refused name must leave the old one in place.
  EXPECT_EQ(Outcome([&] { return T().put_Name("12345678901234567"); }),
            "The name is too long,\nuse a name with max 16 characters !");
  ASSERT_EQ(T().get_Name(&name), S_OK);
  EXPECT_EQ(name, "Cfg1");
  // The block needs a name: the empty text is refused and the name stays.
  EXPECT_EQ(Outcome([&] { return T().put_Name(""); }),
            "The name is too short,\nuse a name with min 1 character !");
  ASSERT_EQ(T().get_Name(&name), S_OK);
  EXPECT_EQ(name, "Cfg1");
}

#ifndef VYD_MCI_OVER_BUS
// --- creation ---------------------------------------------------------------------------------

TEST(TavrinCreationTest, AParserThatCannotBeMadeFailsTheCreationWithAMessage) {
  std::vector<std::pair<std::string, std::string>> shown;
  // Collects the messages that creation would otherwise send to the message service.
  const auto box = [&](const std::string& text, const std::string& caption) {
    shown.emplace_back(text, caption);
  };
  std::shared_ptr<CTavrin> object;
  // A null parser is the first of two failure points, and the caller's pointer must stay empty.
  EXPECT_EQ(CTavrin::CreateInstance(&object, [] { return std::shared_ptr<sti::IQuenlor>(); }, box),
            E_FAIL);
  EXPECT_FALSE(object);
  // A parser without builders.
  struct ParseOnly : sti::IQuenlor {
    HRESULT Parse(std::string_view, sti::_ParseResult*) override { return S_OK; }
  };
  EXPECT_EQ(CTavrin::CreateInstance(&object, [] { return std::make_shared<ParseOnly>(); }, box),
            E_FAIL);
  EXPECT_FALSE(object);
  // Each failed creation shows exactly one message.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, "Failed to create connection to Parser !");
  EXPECT_EQ(shown[0].second, "Hallo");
  EXPECT_EQ(shown[1].first, "Failed to get the configuration interface of the Parser !");
  EXPECT_EQ(shown[1].second, "Hallo");
}

TEST(TavrinCreationTest, TheMessageGoesThroughTheMessageServiceByDefault) {
  // Has to exist before the creation, which is given no message function this time, so that it
  // receives the message.
  platform::ScriptedMessageService boxes;
  std::shared_ptr<CTavrin> object;
  EXPECT_EQ(CTavrin::CreateInstance(&object, [] { return std::shared_ptr<sti::IQuenlor>(); }),
            E_FAIL);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "Failed to create connection to Parser !");
  EXPECT_EQ(boxes.Shown()[0].caption, "Hallo");
  EXPECT_EQ(boxes.Shown()[0].type, platform::MB_OK);
}

TEST(TavrinCreationTest, EveryObjectHasItsOwnParserAndState) {
  std::vector<sti::IQuenlor*> parsers;
  const auto factory = [&]() -> std::shared_ptr<sti::IQuenlor> {
    auto p = std::make_shared<sti::CQuenlor>();
    // The raw pointers are only compared, not used. Both objects are still alive then, so the two
    // addresses cannot be one address used twice.
    parsers.push_back(p.get());
    return p;
  };
  std::shared_ptr<CTavrin> a, b;
  ASSERT_EQ(CTavrin::CreateInstance(&a, factory), S_OK);
  ASSERT_EQ(CTavrin::CreateInstance(&b, factory), S_OK);
  ASSERT_EQ(parsers.size(), 2u);
  EXPECT_NE(parsers[0], parsers[1]);
  a->put_Name("A");
  // The x shows that b really writes its own empty name, and not the A given to the other object.
  std::string name = "x";
  b->get_Name(&name);
  EXPECT_EQ(name, "");
}

#endif

}  // namespace
}  // namespace vyd::mci::testing
