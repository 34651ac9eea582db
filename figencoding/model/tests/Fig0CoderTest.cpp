// The FIG 0 coders: golden texts at the edges the layouts have, every coded FIG read back
// by the codec field by field (FIG 0/13 by its golden text), the refusals with their
// messages, and records read back by the decoders, imported ones longer than the tables
// included.
#include <gtest/gtest.h>

#include "common/Format.h"
#include "figencoding/model/coders/AnnouncementCoders.h"
#include "figencoding/model/coders/FrequencyTiiCoders.h"
#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"
#include "figencoding/model/coders/LsaOeServicesCoders.h"
#include "figencoding/model/coders/OeFmAnnouncementCoders.h"
#include "figencoding/model/coders/ProgrammeCoders.h"
#include "figencoding/model/coders/RegionUserAppCoders.h"
#include "figencoding/model/coders/TriggerDateCoders.h"
#include "figencoding/model/tests/CodingFixture.h"

namespace vyd::figencoding::test {
namespace {

using platform::IDNO;
using platform::IDYES;

// Every test starts with empty libraries and no messages. The codec decodes a coded FIG on its
// own, so a coder and its own decoder that share a mistake cannot confirm each other.
class Fig0CoderTest : public ::testing::Test {
 protected:
  // The text is copied into a member, so the returned reference holds until the next call. It is
  // empty when no box was shown, which makes a comparison fail cleanly instead of reading from an
  // empty vector.
  const std::string& Last() {
    static const std::string none;
    const auto& t = boxes.Texts();
    last_ = t.empty() ? none : t.back();
    return last_;
  }
  FakeCodingContext doc;
  platform::ScriptedMessageService boxes;
  Codec codec;
  std::string last_;
};

TEST_F(Fig0CoderTest, DateAndTime0_10) {
  CDateTimeCoder coder(&doc);
  CDateTimeValues v;
  v.m_strMjd = "51544";
  v.m_nConfSel = 1;
  v.m_strHour = "1";
  v.m_strMinutes = "5";
  std::string fig;
  ASSERT_TRUE(coder.BuildFig(v, fig));
  // The four bytes behind the extension are bit fields: 51544 shifted left by 14 is 32560000, the
  // confidence bit adds 1000, hour 1 shifted by 6 adds 40 and minute 5 adds 05.
  EXPECT_EQ(fig, "050a32561045");
  ASSERT_EQ(codec.Decode(fig), 0);
  EXPECT_EQ(codec.Fig().fig0_10[1], 51544u);
  EXPECT_EQ(codec.Fig().fig0_10[2], 0u);
  EXPECT_EQ(codec.Fig().fig0_10[3], 1u);
  EXPECT_EQ(codec.Fig().fig0_10[5], 1u);
  EXPECT_EQ(codec.Fig().fig0_10[6], 5u);
  // The long form sets bit 0800 and adds two bytes for the seconds and milliseconds: 15 shifted
  // left by 10 is 3c00, and 500 is 1f4, together 3df4. The FIG length goes from 5 to 7.
  v.m_nUtcSel = 1;
  v.m_strHour = "12";
  v.m_strMinutes = "30";
  v.m_strSeconds = "15";
  v.m_strMilliSeconds = "500";
  ASSERT_TRUE(coder.BuildFig(v, fig));
  EXPECT_EQ(fig, "070a32561b1e3df4");
  ASSERT_EQ(codec.Decode(fig), 0);
  EXPECT_EQ(codec.Fig().fig0_10[4], 1u);
  EXPECT_EQ(codec.Fig().fig0_10[7], 15u);
  EXPECT_EQ(codec.Fig().fig0_10[8], 500u);
  // a stored FIG reads back into the values
  CFigItem stored;
  stored.SetText(fig.c_str());
  CDateTimeValues back;
  EXPECT_EQ(coder.Decode(&stored, back), 0);
  // The decoder pads the date to six digits, so the text differs from the input although the value
  // is the same.
  EXPECT_EQ(back.m_strMjd, "051544");
  EXPECT_EQ(back.m_nUtcSel, 1);
  EXPECT_EQ(back.m_nLsiSel, 0);
  EXPECT_EQ(back.m_nConfSel, 1);
  EXPECT_EQ(back.m_strHour, "12");
  EXPECT_EQ(back.m_strMinutes, "30");
  EXPECT_EQ(back.m_strSeconds, "15");
  EXPECT_EQ(back.m_strMilliSeconds, "500");
  // A null item is answered with 1, the same result as for a record that does not read.
  EXPECT_EQ(coder.Decode(nullptr, back), 1);
  v.m_strHour = "24";
  EXPECT_FALSE(coder.BuildFig(v, fig));
  EXPECT_EQ(Last(), "Value 'Hour' is too high !");
  v.m_strHour = "12";
  // 131072 is 2 to the power of 17, one more than the 17 bits of the date field can hold.
  v.m_strMjd = "131072";
  EXPECT_FALSE(coder.BuildFig(v, fig));
  EXPECT_EQ(Last(), "Value 'Modified Julian Date' is too high !");
  // the library has no list for FIG 0/10: nothing is stored, and the operator is told once
  v.m_strMjd = "51544";
  // Clearing removes the two refusals above, so the comparison sees only what the two Encode calls
  // report. Two calls and one text show that the coder remembers having told the operator.
  boxes.Clear();
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kDateTimeNotStoredText}));
}

TEST_F(Fig0CoderTest, RegionDefinition0_11) {
  CRegionDefinitionCoder coder(&doc);
  CRegionDefinitionValues v;
  v.m_nAreaType = 1;
  v.m_strRegionUpper = "1";
  v.m_strRegionLower = "2";
  v.m_strLatCoarse = "4000";
  v.m_strLongCoarse = "1000";
  v.m_strLatExtent = "123";
  v.m_strLongExtent = "456";
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  const std::string fig = Texts(list)[0];
  // The word 1042 is area type 1 in the top four bits and region 042 in the low eleven: upper part
  // 1 times 64 plus lower part 2. The two extents are 12 bits each and share three bytes. The
  // length is 1 + 2 + 4 + 3 = 10.
  EXPECT_EQ(fig, "0a0b104240001000123456");
  ASSERT_EQ(codec.Decode(fig), 0);
  const uint32_t* e = codec.Fig().fig0_11.entries[0];
  EXPECT_EQ(e[2], 1u);
  EXPECT_EQ(e[4], 1u);
  EXPECT_EQ(e[5], 2u);
  EXPECT_EQ(e[288], 0x4000u);
  EXPECT_EQ(e[289], 0x1000u);
  EXPECT_EQ(e[290], 0x123u);
  EXPECT_EQ(e[291], 0x456u);
  EXPECT_EQ(v.m_pItem, list->GetFirstItem());  // a new item becomes the current one
  ASSERT_NE(doc.data.GetRegionList()->Find(0x42), nullptr);  // registered: 1 x 64 + 2

  CRegionDefinitionValues back;
  ASSERT_EQ(coder.Decode(list->GetFirstItem(), back), 0);
  EXPECT_EQ(back.m_strRegionUpper, "1");
  EXPECT_EQ(back.m_strRegionLower, "2");
  EXPECT_EQ(back.m_strLatExtent, "123");
  EXPECT_EQ(back.m_strLongExtent, "456");
  EXPECT_FALSE(back.m_bNewFig);

  // transmitter groups: 25 bytes fit a FIB, 26 do not
  CRegionDefinitionValues tii;
  // Without an area type the region is described by transmitter groups, given as lines of hex
  // digits. The checks run in order: region zero first, then the empty list, then its length.
  tii.m_strRegionUpper = "00";
  tii.m_strRegionLower = "00";
  EXPECT_EQ(coder.Encode(tii), nullptr);
  EXPECT_EQ(Last(), kRegionZeroText);
  tii.m_strRegionLower = "01";
  EXPECT_EQ(coder.Encode(tii), nullptr);
  EXPECT_EQ(Last(), kTiiListEmptyText);
  tii.m_tiiLines = {std::string(26, '1'), std::string(26, '2')};
  EXPECT_EQ(coder.Encode(tii), nullptr);
  EXPECT_EQ(Last(), kTiiListTooLongText);
  tii.m_tiiLines = {std::string(24, '1'), std::string(26, '2')};
  ASSERT_NE(coder.Encode(tii), nullptr);
  // The lines are joined without a separator: 24 + 26 digits are 25 bytes, counted by the byte 19.
  // The length is 1 + 2 + 1 + 25 = 29, the longest FIG there is.
  EXPECT_EQ(Texts(list)[1], "1d0b000119" + std::string(24, '1') + std::string(26, '2'));
  CRegionDefinitionValues tiiBack;
  coder.Decode(list->GetLastItem(), tiiBack);
  EXPECT_EQ(tiiBack.m_strTiiList, std::string(24, '1') + std::string(26, '2'));
}

// Builds one application as the dialog keeps it: a 16-bit word with the type in the upper 11 bits
// and the data length in the lower 5, then the data digits. App(2, 10, 'a') starts with 004a and
// has 20 digits behind it.
std::string App(int type, int length, char fill) {
  return Format("%04x", (type << 5) | length) + std::string(static_cast<size_t>(2 * length), fill);
}

TEST_F(Fig0CoderTest, UserApplication0_13) {
  CUserApplicationCoder coder(&doc);
  CUserApplicationValues v;
  v.m_strCountryCombo = "c";
  v.m_strServiceRef = "001";
  v.m_strComponentLine = "c001/3 Radio";
  v.m_apps = {App(2, 10, 'a'), App(3, 10, 'b'), App(4, 10, 'c')};
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  // Each application takes 12 bytes. Behind 4 bytes of header two of them reach 28, and a third
  // would pass 29, so it goes to a second FIG. The byte 32 is SCIdS 3 and two applications; every
  // FIG repeats service and SCIdS with its own count.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"1c0dc00132" + v.m_apps[0] + v.m_apps[1], "100dc00131" + v.m_apps[2]}));
  // Continuation 1 marks the first FIG of a record stored as several items, and 2 the ones that
  // follow. Only this mark and the order in the list hold a record together.
  EXPECT_EQ(list->GetFirstItem()->GetContinuation(), 1);
  EXPECT_EQ(list->GetLastItem()->GetContinuation(), 2);
  EXPECT_STREQ(list->GetFirstItem()->KeyText(), "Service= c001, SCIdS= 03");
  // read back: every application of both FIGs in order
  CUserApplicationValues back;
  ASSERT_EQ(coder.Decode(list->GetFirstItem(), back), 0);
  EXPECT_EQ(back.m_apps, v.m_apps);
  EXPECT_EQ(back.m_nApps, 3);
  EXPECT_EQ(back.m_strSCIdS, "3");
  EXPECT_EQ(list->GetFirstItem()->GetKeyValue(), 0xc001);
  // A record is read from its first item only; starting on a continuation FIG gives 1.
  EXPECT_EQ(coder.Decode(list->GetLastItem(), back), 1);
  // a second record of the same key is refused
  CUserApplicationValues twin = v;
  // A null m_pItem means a new record, and the key of service and SCIdS is taken. With m_pItem
  // left on the stored item the same call would be a modification.
  twin.m_pItem = nullptr;
  EXPECT_EQ(coder.Encode(twin), nullptr);
  EXPECT_EQ(Last(), kUserAppDuplicateText);

  // 64 applications of one data byte: nine FIGs of 7 and one of 1 (32-bit), eight of 8
  CUserApplicationValues many;
  many.m_bDataService = true;
  many.m_strEccCombo = "e0";
  many.m_strCountryCombo = "c";
  many.m_strServiceRef = "01234";
  many.m_strComponentLine = "e0c01234/1";
  many.m_apps.assign(64, App(2, 1, 'f'));
  ASSERT_NE(coder.Encode(many), nullptr);
  int figs = 0;
  // Walks one record: its first item and then the items marked 2 behind it. The next record's
  // first item ends the loop.
  for (CFigItem* i = many.m_pItem; i && (i == many.m_pItem || i->GetContinuation() == 2); i = i->GetNext()) ++figs;
  EXPECT_EQ(figs, 10);
  // Seven applications of three bytes fit behind the 6 header bytes of a 32-bit service: 6 + 21 =
  // 27, or 1b. The 2d is extension 13 with the bit for a 32-bit SId, and 17 is SCIdS 1 with seven
  // applications.
  EXPECT_EQ(std::string(many.m_pItem->Text()).substr(0, 16), "1b2de0c012341700");
  CUserApplicationValues small = many;
  small.m_pItem = nullptr;
  small.m_bDataService = false;
  small.m_strServiceRef = "002";
  small.m_strComponentLine = "c002/1";
  ASSERT_NE(coder.Encode(small), nullptr);
  // The shorter SId leaves room for an eighth application: 4 + 24 = 28, or 1c, with the count byte
  // 18.
  EXPECT_EQ(std::string(small.m_pItem->Text()).substr(0, 10), "1c0dc00218");
  small.m_apps.push_back(App(2, 1, 'f'));
  small.m_pItem = nullptr;
  EXPECT_EQ(coder.Encode(small), nullptr);
  EXPECT_EQ(Last(), "Max. 64 Applications are allowed in one list!");
  // 23 data bytes and the type word make 25, so one application fills a FIG: 4 + 25 = 29. Eleven
  // applications would need eleven items, one above the limit, although far fewer than 64 are
  // given.
  small.m_apps.assign(11, App(2, 23, 'e'));
  EXPECT_EQ(coder.Encode(small), nullptr);
  EXPECT_EQ(Last(), "Max. 10 FIG items are allowed in one list!");
  small.m_apps.clear();
  EXPECT_EQ(coder.Encode(small), nullptr);
  EXPECT_EQ(Last(), kAppListEmptyText);
  small.m_apps = {App(2, 1, 'f')};
  // The service check works against the list of defined services. Once that list holds c003,
  // coding for c002 is refused; the codings above, made with nothing added to it, were accepted.
  doc.data.GetServiceList()->Add(0xc003, 0, "");
  EXPECT_EQ(coder.Encode(small), nullptr);
  EXPECT_EQ(Last(), "Service Id 'c002' is not defined");
}

TEST_F(Fig0CoderTest, AnImportedUserApplicationRecordLongerThanTheTable) {
  // ten FIGs of eight applications (80) as an import may hold them: the table keeps 64
  CFigList* list = doc.service->FindList(13);
  for (int k = 0; k < 10; ++k) {
    std::string fig = "170dc00138";
    for (int a = 0; a < 8; ++a) fig += App(2, 0, '0') + Format("%02x", k * 8 + a).substr(0, 0);
    auto* item = new CFigItem;
    item->SetText(fig.c_str());
    // The items are built by hand, so the marks must be set here too. Without them the decoder
    // would not take the ten FIGs as one record.
    item->SetContinuation(k == 0 ? 1 : 2);
    list->AppendItem(item);
  }
  CUserApplicationValues back;
  ASSERT_EQ(CUserApplicationCoder(nullptr).Decode(list->GetFirstItem(), back), 0);
  // The decoder stops filling at 64 of the 80 applications and still reports success. A record
  // longer than the table must not write past its end.
  EXPECT_EQ(back.m_nApps, kMaxUserApplications);
  EXPECT_EQ(back.m_apps.size(), 64u);
}

TEST_F(Fig0CoderTest, ProgrammeNumber0_16AndProgrammeType0_17) {
  CProgrammeNumberCoder pn(&doc);
  CProgrammeNumberValues v;
  v.m_strCountryLine = "c Germany";
  v.m_strServiceRef = "1";
  v.m_strDate = "15";
  v.m_strHour = "10";
  v.m_strMinutes = "30";
  CFigList* list = pn.Encode(v);
  ASSERT_NE(list, nullptr);
  // The programme number packs date, hour and minute into 16 bits: 15 shifted left by 11 is 7800,
  // 10 shifted by 6 is 280, and 30 is 1e, together 7a9e. The last byte 00 says that no update
  // follows.
  EXPECT_EQ(Texts(list)[0], "0610c0017a9e00");
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  EXPECT_EQ(codec.Fig().fig0_16.entries[0][2], 0xc001u);
  EXPECT_EQ(codec.Fig().fig0_16.entries[0][3], 0x7a9eu);
  EXPECT_EQ(v.m_strDate, "15");
  EXPECT_EQ(v.m_pItem->GetKeyValue(), 0xc001);
  CProgrammeNumberValues u = v;
  u.m_pItem = nullptr;
  u.m_nUpdateSel = 1;
  u.m_strNewCountryLine = "c";
  u.m_strNewServiceRef = "2";
  u.m_strNewDate = "0";
  u.m_strNewHour = "0";
  u.m_strNewMinutes = "2";
  ASSERT_NE(pn.Encode(u), nullptr);
  // The byte 01 announces the update, which adds the new SId c002 and a new number: 6 + 4 = 10, or
  // 0a. With date 0 and hour 0 the minute carries a special code, here 2.
  EXPECT_EQ(Texts(list)[1], "0a10c0017a9e01c0020002");
  ASSERT_EQ(codec.Decode(Texts(list)[1]), 0);
  EXPECT_EQ(codec.Fig().fig0_16.entries[0][7], 1u);
  EXPECT_EQ(codec.Fig().fig0_16.entries[0][8], 0xc002u);
  EXPECT_EQ(codec.Fig().fig0_16.entries[0][9], 2u);
  EXPECT_EQ(u.m_nSpecialCode, 2);
  u.m_pItem = nullptr;
  // With date 0 the new number is a special code, and 3 is not an accepted one. The hour is
  // checked before the minutes: once it is 1 below, its message appears although the minutes are
  // still wrong.
  u.m_strNewMinutes = "3";
  EXPECT_EQ(pn.Encode(u), nullptr);
  EXPECT_EQ(Last(), kSpecialCodeMinutesText);
  u.m_strNewHour = "1";
  EXPECT_EQ(pn.Encode(u), nullptr);
  EXPECT_EQ(Last(), kSpecialCodeHourText);
  // Date 0 is only possible in the new number. In the current one it is below the lowest value,
  // and that check comes before those of the update.
  u.m_strDate = "0";
  EXPECT_EQ(pn.Encode(u), nullptr);
  EXPECT_EQ(Last(), "Value 'Programm Number: Date' is too low !");

  CProgrammeTypeCoder pty(&doc);
  CProgrammeTypeValues t;
  t.m_strCountryCombo = "c";
  t.m_strServiceRef = "001";
  t.m_nStaticDynamicSel = 1;
  t.m_bLanguage = true;
  t.m_strLanguage = "9";
  t.m_strIntCodeLine = "10 (News)";
  t.m_bCoarseCode = true;
  t.m_strCoarseCode = "33";
  t.m_bFineCode1 = t.m_bFineCode2 = true;
  t.m_strFineCode1 = "200 (\"a\") Coarse= 10";
  t.m_strFineCode2 = "201 (\"b\") Coarse= 33";
  CFigList* ptyList = pty.Encode(t);
  ASSERT_NE(ptyList, nullptr);
  // The byte b2 holds the switches: 80 for static or dynamic, 20 for the language, 10 for the
  // coarse code and 2 for the number of fine codes. The codes follow in that order: 09, 0a, 21 for
  // 33, c8 for 200 and c9 for 201.
  EXPECT_EQ(Texts(ptyList)[0], "0911c001b2090a21c8c9");
  ASSERT_EQ(codec.Decode(Texts(ptyList)[0]), 0);
  const uint32_t* e = codec.Fig().fig0_17.entries[0];
  EXPECT_EQ(e[2], 0xc001u);
  EXPECT_EQ(e[3], 1u);
  EXPECT_EQ(e[5], 1u);
  EXPECT_EQ(e[6], 1u);
  EXPECT_EQ(e[8], 2u);
  EXPECT_EQ(e[9], 9u);
  EXPECT_EQ(e[12], 10u);
  EXPECT_EQ(e[14], 33u);
  EXPECT_EQ(e[15], 200u);
  EXPECT_EQ(e[16], 201u);
  EXPECT_EQ(t.m_nFine2, 201);
  EXPECT_TRUE(t.m_bEuropean);
  CProgrammeTypeValues bad = t;
  bad.m_pItem = nullptr;
  bad.m_strServiceRef = "002";
  // A fine code names its coarse code in the line and must match the international or the coarse
  // code given. In t these are 10 and 33, which the two lines name; 40 is neither.
  bad.m_strFineCode2 = "201 (\"b\") Coarse= 40";
  EXPECT_EQ(pty.Encode(bad), nullptr);
  EXPECT_EQ(Last(), "No matching Coarse Code/ Int. Code specified for 2. Fine Code!");
  bad.m_bOtherEnsemble = true;  // no matching for other ensembles
  EXPECT_NE(pty.Encode(bad), nullptr);
  bad.m_pItem = nullptr;
  // From here the fields are made wrong one after another, front to back, each being repaired
  // before the next: international code 30, coarse code 31, then fine code 256, which does not fit
  // into a byte.
  bad.m_strIntCodeLine = "30";
  EXPECT_EQ(pty.Encode(bad), nullptr);
  EXPECT_EQ(Last(), kInvalidIntCodeText);
  bad.m_strIntCodeLine = "1";
  bad.m_strCoarseCode = "31";
  EXPECT_EQ(pty.Encode(bad), nullptr);
  EXPECT_EQ(Last(), kInvalidCoarseCodeText);
  bad.m_strCoarseCode = "33";
  bad.m_strFineCode1 = "256";
  EXPECT_EQ(pty.Encode(bad), nullptr);
  EXPECT_EQ(Last(), "Invalid value for 1. Fine Code!");
  // A defined service other than c001 is enough to have the coder refuse c001.
  doc.data.GetServiceList()->Add(0xc005, 0, "");
  t.m_pItem = nullptr;
  EXPECT_EQ(pty.Encode(t), nullptr);
  EXPECT_EQ(Last(), "Service Id 'c001' is not defined");
}

// The ids wrap after ff, so a list of 1024 holds each value four times. The coder has to take the
// repeats as they are and neither sort nor merge them.
std::vector<std::string> ClusterIds(int n) {
  std::vector<std::string> ids;
  for (int i = 0; i < n; ++i) ids.push_back(Format("%02x", i % 256));
  return ids;
}

TEST_F(Fig0CoderTest, AnnouncementSupport0_18) {
  CAnnouncementSupportCoder coder(&doc);
  struct Case {
    int ids;
    std::vector<int> lengths;
  } cases[] = {{0, {6}}, {23, {29}}, {24, {29, 7}}, {1024, {}}};
  int service = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids);
    CAnnouncementSupportValues v;
    v.m_strCountryCombo = "c";
    // A service of its own for every case, since a second new record for the same service is
    // refused as a duplicate.
    v.m_strServiceRef = Format("%03x", ++service);
    v.m_strAsuFlags = "0009";
    v.m_szClusterIds = ClusterIds(c.ids);
    ASSERT_NE(coder.Encode(v), nullptr);
    std::vector<std::string> figs;
    for (CFigItem* i = v.m_pItem; i && (i == v.m_pItem || i->GetContinuation() == 2); i = i->GetNext()) figs.push_back(i->Text());
    if (c.ids == 1024) {
      // 44 FIGs take 1012 ids, and the remaining 12 need a 45th.
      EXPECT_EQ(figs.size(), 45u);
    } else {
      ASSERT_EQ(figs.size(), c.lengths.size());
      for (size_t k = 0; k < figs.size(); ++k) EXPECT_EQ(HexValueAt(figs[k], 0, 2), c.lengths[k]);
    }
    int id = 0;
    for (size_t k = 0; k < figs.size(); ++k) {
      // The first FIG has extension byte 12; those behind it also carry the continuation bit 80.
      // The running id below shows that the order goes on across the FIG borders with nothing
      // lost.
      EXPECT_EQ(figs[k].substr(2, 2), k == 0 ? "12" : "92");
      ASSERT_EQ(codec.Decode(figs[k]), 0) << figs[k];
      const uint32_t* e = codec.Fig().fig0_18.entries[0];
      EXPECT_EQ(e[2], 0xc000u + static_cast<unsigned>(service));
      EXPECT_EQ(e[3], 9u);
      for (uint32_t i = 0; i < e[5]; ++i, ++id) EXPECT_EQ(Codec::Element(e, 29, 24, i), static_cast<uint32_t>(id % 256));
    }
    EXPECT_EQ(id, c.ids);
    EXPECT_EQ(v.m_nClusterCount, c.ids);  // read back, the decoder takes all 45 FIGs
  }
  CAnnouncementSupportValues v;
  v.m_strCountryCombo = "c";
  v.m_strServiceRef = "001";
  // No flag at all is below the lowest value in FIG 0/18, while FIG 0/25 accepts it.
  v.m_strAsuFlags = "0000";
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(Last(), "Value 'Asu Flags' is too low !");
  // Service c001 was stored by the first case above, so this new record meets its key.
  v.m_strAsuFlags = "1";
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(Last(), kAnnouncementDuplicateText);
  // modifying the record that exists is allowed
  v.m_pItem = doc.service->FindList(18)->GetFirstItem();
  EXPECT_NE(coder.Encode(v), nullptr);
  v.m_pItem = nullptr;
  v.m_strServiceRef = "100";
  v.m_szClusterIds = ClusterIds(1025);
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(Last(), "Max. 1024 Cluster Ids are allowed !");
  v.m_szClusterIds = {"1g"};
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(Last(), "Value 'Cluster Id' contains illegal characters !");
}

TEST_F(Fig0CoderTest, AnImportedAnnouncementRecordLongerThanTheTable) {
  // 45 FIGs of 23 cluster ids (1035) as an import may hold them: the table keeps 1024
  CFigList* list = doc.service->FindList(18);
  for (int k = 0; k < 45; ++k) {
    // One FIG at its full length: 1 + 2 for the SId + 2 for the flags + 1 for the count + 23 ids =
    // 29, or 1d. 45 of them exceed the table by 11 ids.
    std::string fig = Format("1d%02xc001000117", k == 0 ? 0x12 : 0x92);
    for (int i = 0; i < 23; ++i) fig += "05";
    auto* item = new CFigItem;
    item->SetText(fig.c_str());
    item->SetContinuation(k == 0 ? 1 : 2);
    list->AppendItem(item);
  }
  CAnnouncementSupportValues back;
  ASSERT_EQ(CAnnouncementSupportCoder(nullptr).Decode(list->GetFirstItem(), back), 0);
  EXPECT_EQ(back.m_nClusterCount, kMaxClusterIds);
  EXPECT_EQ(back.m_strServiceId, "c001");
  // The item was given only its text and mark by hand, yet its key value is there after the
  // decoding.
  EXPECT_EQ(list->GetFirstItem()->GetKeyValue(), 0xc001);
}

TEST_F(Fig0CoderTest, AnnouncementSwitching0_19) {
  CAnnouncementSwitchingCoder coder(&doc);
  CAnnouncementSwitchingValues v;
  v.m_strAswFlags = "8";
  v.m_strClusterLine = "5";
  v.m_nNewFlagSel = 1;
  v.m_bRegionPresent = true;
  v.m_strSubChId = "12";
  v.m_strRegionId = "a";
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  // The byte cc is the new flag 80, the region flag 40 and sub-channel 12 as 0c. The region byte
  // 0a is there because of the region flag. The sub-channel is entered in decimal, the region in
  // hex.
  EXPECT_EQ(Texts(list)[0], "0613050008cc0a");
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  const uint32_t* e = codec.Fig().fig0_19.entries[0];
  EXPECT_EQ(e[2], 5u);
  EXPECT_EQ(e[3], 8u);
  EXPECT_EQ(e[4], 1u);
  EXPECT_EQ(e[5], 1u);
  EXPECT_EQ(e[6], 12u);
  EXPECT_EQ(e[8], 0x0au);
  // Without a permitted trigger the item is unconditional, which is stored as -1.
  EXPECT_EQ(list->GetFirstItem()->GetCondition(), -1);
  // the condition numbers of a conditional item
  struct Case {
    bool external;
    std::string asw, condition;
    int number;
    const char* message;
  } cases[] = {
      {true, "0008", "", 0x63, nullptr},
      {false, "0008", "05", 0x1C5, nullptr},
      {false, "0000", "3f", 0x1FF, nullptr},
      {true, "0000", "", -1, kNoAnnouncementTypeText},
      {true, "0009", "", -1, kOneAnnouncementTypeText},
      {true, "0800", "", -1, kOneAnnouncementTypeText},
      {false, "0008", "40", -1, "Value 'Condition' is too high !"},
  };
  int region = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    CAnnouncementSwitchingValues t = v;
    t.m_pItem = nullptr;
    // A separate region keeps the records of the cases apart, so one case cannot run into what
    // another has stored.
    t.m_strRegionId = Format("%02x", ++region);
    t.m_bTriggerAllowed = true;
    t.m_bExternalTrigger = c.external;
    t.m_strAswFlags = c.asw;
    t.m_strCondition = c.condition;
    CFigList* stored = coder.Encode(t);
    if (c.message) {
      EXPECT_EQ(stored, nullptr);
      EXPECT_EQ(Last(), c.message);
      continue;
    }
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(t.m_pItem->GetCondition(), c.number);
    CAnnouncementSwitchingValues back;
    coder.Decode(t.m_pItem, back);
    EXPECT_TRUE(back.m_bTriggerAllowed);
    EXPECT_EQ(back.m_bExternalTrigger, c.external);
    if (!c.external) {
      // The decoder pads the condition with a blank and not with a zero, so 5 comes back as " 5".
      EXPECT_EQ(back.m_strCondition, Format("%2x", c.number & 0x3f));
    }
  }
  CAnnouncementSwitchingValues plain = v;
  plain.m_pItem = nullptr;
  plain.m_bRegionPresent = false;
  plain.m_strAswFlags = "0";
  ASSERT_NE(coder.Encode(plain), nullptr);
  // Without the region flag the region byte is left out, although a region id is still entered:
  // the length is 5 and the flag byte 8c. Read back, the region is empty and not 0.
  EXPECT_EQ(std::string(plain.m_pItem->Text()), "05130500008c");
  CAnnouncementSwitchingValues back;
  coder.Decode(plain.m_pItem, back);
  EXPECT_EQ(back.m_strRegionId, "");
  EXPECT_EQ(back.m_strSubChId, "12");
  plain.m_strSubChId = "64";
  EXPECT_EQ(coder.Encode(plain), nullptr);
  EXPECT_EQ(Last(), "Value 'SubChId' is too high !");
}

TEST_F(Fig0CoderTest, ComponentTrigger0_20) {
  CComponentTriggerCoder coder(&doc);
  CComponentTriggerValues v;
  v.m_nLineSubChId = 5;
  v.m_strScTy = "3f";
  v.m_strLfn = "0";
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  // The short form: sub-channel 5, component type 3f and a 16-bit word whose low bits are the LFN.
  // All the optional parts are absent, so the length stays at 1 + 1 + 1 + 2 = 5.
  EXPECT_EQ(Texts(list)[0], "0514053f0000");
  EXPECT_EQ(v.m_pItem, nullptr);  // the current item stays as it was
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  EXPECT_EQ(codec.Fig().fig0_20.entries[0][4], 5u);
  EXPECT_EQ(codec.Fig().fig0_20.entries[0][6], 0x3fu);

  CComponentTriggerValues full = v;
  full.m_bTimePresent = true;
  full.m_bTimeEffective = true;
  full.m_strHours = "12";
  full.m_strMinutes = "30";
  full.m_strCaLine = "1 CA";
  full.m_bCaSelected = true;
  full.m_strScca = "abcd";
  full.m_bSugPresent = true;
  // Only the number at the start of the line is read. It is 32 bits long, and the codec shows it
  // as two halves, 1234 and 5678.
  full.m_strSugLine = "12345678 group";
  full.m_strLfn = "1abc";
  ASSERT_NE(coder.Encode(full), nullptr);
  const std::string fig = Texts(list)[1];
  EXPECT_EQ(HexValueAt(fig, 0, 2), 13);  // 2 + 4 + 4 bytes after the component part
  ASSERT_EQ(codec.Decode(fig), 0);
  const uint32_t* e = codec.Fig().fig0_20.entries[0];
  EXPECT_EQ(e[13], 1u);
  EXPECT_EQ(e[15], 1u);
  EXPECT_EQ(e[16], 0x1abcu);
  EXPECT_EQ(e[17], 1u);
  // Hour and minute share one field, the hour above six bits of minutes.
  EXPECT_EQ(e[18], (12u << 6) | 30u);
  EXPECT_EQ(e[20], 1u);
  EXPECT_EQ(e[21], 0xabcdu);
  EXPECT_EQ(e[22], 0x1234u);
  EXPECT_EQ(e[23], 0x5678u);
  CComponentTriggerValues back;
  coder.Decode(list->GetLastItem(), back);
  EXPECT_EQ(back.m_strHours, "12");
  EXPECT_EQ(back.m_strMinutes, "30");
  EXPECT_EQ(back.m_nCaId, 1);
  EXPECT_EQ(back.m_strScca, "abcd");
  EXPECT_TRUE(back.m_bSugValid);
  EXPECT_EQ(back.m_nSug, 0x12345678ul);

  // The long form names the component by SCId. With the packet flag set, the sub-channel, type and
  // packet address are coded as well, so they are checked and read back here.
  CComponentTriggerValues packet;
  packet.m_bLongForm = true;
  packet.m_nPacketFlagSel = 1;
  packet.m_nLineScId = 0x123;
  packet.m_nLineSubChId = 7;
  packet.m_nLinePacketAddress = 100;
  packet.m_strScTy = "5";
  packet.m_strLfn = "2";
  ASSERT_NE(coder.Encode(packet), nullptr);
  ASSERT_EQ(codec.Decode(Texts(list)[2]), 0);
  e = codec.Fig().fig0_20.entries[0];
  EXPECT_EQ(e[2], 1u);
  EXPECT_EQ(e[8], 1u);
  EXPECT_EQ(e[9], 0x123u);
  EXPECT_EQ(e[11], 5u);
  EXPECT_EQ(e[4], 7u);
  EXPECT_EQ(e[12], 100u);
  EXPECT_EQ(e[16], 2u);
  // long form without the packet flag: only the long-form bit, the flag and the SCId
  CComponentTriggerValues lf = packet;
  lf.m_nPacketFlagSel = 0;
  ASSERT_NE(coder.Encode(lf), nullptr);
  // The word 8123 is the long-form bit and SCId 123, and 0002 is the LFN. The type, sub-channel
  // and packet address are still filled in but leave no trace in the FIG.
  EXPECT_EQ(Texts(list)[3], "051481230002");
  struct Case {
    int scid, subch, pa;
    std::string caid;
    const char* message;
  } refusals[] = {
      {-1, 7, 100, "1", kInvalidScIdText},
      {0x123, 7, -1, "1", kInvalidPacketAddressText},
      {0x123, 64, 100, "1", kInvalidSubChIdText},
  };
  // Each row spoils one id of a packet record that was accepted above. A negative id is refused
  // like one above the range, 63 for the sub-channel.
  for (const Case& r : refusals) {
    CComponentTriggerValues bad = packet;
    bad.m_nLineScId = r.scid;
    bad.m_nLineSubChId = r.subch;
    bad.m_nLinePacketAddress = r.pa;
    EXPECT_EQ(coder.Encode(bad), nullptr);
    EXPECT_EQ(Last(), r.message);
  }
  full.m_strCaLine = "3";
  EXPECT_EQ(coder.Encode(full), nullptr);
  EXPECT_EQ(Last(), "Value 'CAId' is too high !");
  // With the CA part wanted but no id selected, the value 3 is not looked at any more; the
  // operator is asked to select one.
  full.m_bCaSelected = false;
  EXPECT_EQ(coder.Encode(full), nullptr);
  EXPECT_EQ(Last(), kSelectCaIdText);
  // The other setting of this switch identifies the component by its FIDC id, so the valid
  // sub-channel 5 no longer helps and the -1 is refused.
  v.m_nMscFicSel = 1;
  v.m_nLineFidcId = -1;
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(Last(), kInvalidFidcIdText);
}

// Builds the FI text of the dialog: the header is the id in four digits, then the R&M digit and a
// 0, and the frequencies follow as equal groups of digits. "c00180" is id c001 with R&M 8.
std::string FiList(const char* header, int elements, const std::string& element) {
  std::string text = header;
  for (int i = 0; i < elements; ++i) text += element;
  return text;
}

TEST_F(Fig0CoderTest, FrequencyInformation0_21) {
  CFrequencyInfoCoder coder(&doc);
  CFrequencyInfoValues v;
  v.m_bOtherEnsemble = true;
  v.m_strRegionUpper = "1";
  v.m_strRegionLower = "2";
  // 17 frequencies of one byte are the most that fit. An FI list has 3 header bytes and at most 7
  // bytes of frequencies, so they are split 7, 7 and 3: 3 x 3 + 17 = 26, and with the extension
  // and region bytes 29.
  v.m_strFiList = FiList("c00180", 17, "5a");
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Texts(list).size(), 1u);
  std::string fig = Texts(list)[0];
  EXPECT_EQ(HexValueAt(fig, 0, 2), 29);
  ASSERT_EQ(codec.Decode(fig), 0);
  const uint32_t* e = codec.Fig().fig0_21.entries[0];
  EXPECT_EQ(e[2], 1u);
  EXPECT_EQ(e[3], 2u);
  EXPECT_EQ(e[4], 26u);
  for (unsigned l = 0; l < 3; ++l) {
    EXPECT_EQ(Codec::Element(e, 11, 7, l), 0xc001u);
    EXPECT_EQ(Codec::Element(e, 18, 7, l), 8u);
    EXPECT_EQ(Codec::Element(e, 32, 7, l), l < 2 ? 7u : 3u);
  }
  for (unsigned k = 0; k < 17; ++k) EXPECT_EQ(Codec::Element(e, 130, 49, k), 0x5au);
  EXPECT_STREQ(list->GetFirstItem()->KeyText(), "Region= 01/02, R&M= 8, Id= c001");
  ASSERT_NE(doc.data.GetRegionList()->Find(0x42), nullptr);
  // read back: the FI list as the dialog built it
  CFrequencyInfoValues back;
  ASSERT_EQ(coder.Decode(list->GetFirstItem(), back), 0);
  // The split into three lists exists only in the FIG. The decoder joins lists with the same id
  // and R&M again, so the dialog gets back the single text it had given.
  EXPECT_EQ(back.m_strFiList, v.m_strFiList);
  EXPECT_EQ(back.m_strRegionLower, "2");
  EXPECT_TRUE(back.m_bOtherEnsemble);

  // 18 frequencies: a second FIG with one FI list of one frequency and C/N 1
  CFrequencyInfoValues more = v;
  more.m_pItem = nullptr;
  more.m_strFiList = FiList("c00280", 18, "5b");
  ASSERT_NE(coder.Encode(more), nullptr);
  fig = more.m_pItem->GetNext()->Text();
  // The extension byte d5 is 21, or 15 in hex, with 80 for the continuation and 40 for the other
  // ensemble.
  EXPECT_EQ(fig.substr(2, 2), "d5");
  ASSERT_EQ(codec.Decode(fig), 0);
  EXPECT_EQ(codec.Fig().fig0_21.entries[0][4], 4u);
  EXPECT_EQ(Codec::Element(codec.Fig().fig0_21.entries[0], 32, 7, 0), 1u);
  CFrequencyInfoValues moreBack;
  coder.Decode(more.m_pItem, moreBack);
  EXPECT_EQ(moreBack.m_strFiList, more.m_strFiList);

  struct Case {
    std::string fi;
    size_t lists;
    unsigned firstLength;
  } cases[] = {{FiList("c00300", 2, "123456"), 1, 6}, {FiList("c004c0", 8, "0102"), 3, 6}};
  for (const Case& c : cases) {
    CFrequencyInfoValues w = v;
    w.m_pItem = nullptr;
    w.m_strFiList = c.fi;
    ASSERT_NE(coder.Encode(w), nullptr);
    ASSERT_EQ(codec.Decode(w.m_pItem->Text()), 0);
    EXPECT_EQ(Codec::Element(codec.Fig().fig0_21.entries[0], 32, 7, 0), c.firstLength);
    EXPECT_EQ(w.m_pItem->GetNext(), nullptr);
  }
  CFrequencyInfoValues bad = v;
  bad.m_pItem = nullptr;
  bad.m_strFiList = FiList("c00550", 2, "12");
  EXPECT_EQ(coder.Encode(bad), nullptr);
  EXPECT_EQ(Last(), kWrongRmText);
  // A header without frequencies stores nothing and, unlike the other refusals here, shows no box.
  bad.m_strFiList = "c00180";
  boxes.Clear();
  EXPECT_EQ(coder.Encode(bad), nullptr);
  EXPECT_TRUE(boxes.Texts().empty());
  // a second record of the same key is refused; modifying the existing one is not
  bad.m_strFiList = v.m_strFiList;
  EXPECT_EQ(coder.Encode(bad), nullptr);
  EXPECT_EQ(Last(), kFrequencyDuplicateText);
  bad.m_pItem = list->GetFirstItem();
  EXPECT_NE(coder.Encode(bad), nullptr);
  // an FM service of the own ensemble: the note is asked once, No stores nothing
  CFrequencyInfoValues fm = v;
  fm.m_pItem = nullptr;
  fm.m_bOtherEnsemble = false;
  fm.m_strFiList = FiList("c00980", 20, "11");
  const int before = list->GetCount();
  boxes.Clear();
  // The answer has to be set before the coding that shows the box.
  boxes.Answer(IDNO);
  EXPECT_EQ(coder.Encode(fm), nullptr);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kFmAmNoteText}));
  EXPECT_EQ(list->GetCount(), before);
  boxes.Answer(IDYES);
  EXPECT_NE(coder.Encode(fm), nullptr);
  // One text from the refused attempt and one from this one: each coding asks a single time.
  EXPECT_EQ(boxes.Texts().size(), 2u);
  // 20 frequencies are three more than one FIG takes, so the record adds two items.
  EXPECT_EQ(list->GetCount(), before + 2);
  // a record whose first item is a continuation FIG does not read
  CFrequencyInfoValues none;
  EXPECT_EQ(coder.Decode(fm.m_pItem->GetNext(), none), 1);
  EXPECT_TRUE(none.m_strFiList.empty());
}

TEST_F(Fig0CoderTest, TransmitterIdentification0_22) {
  CTransmitterIdCoder coder(&doc);
  CTransmitterIdValues v;
  v.m_strMainId = "5";
  v.m_strLatCoarse = "1234";
  v.m_strLongCoarse = "5678";
  v.m_strLatFine = "9";
  v.m_strLongFine = "a";
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  // Behind the main id 05 stand the two coarse values with 16 bits each and the two fine values,
  // which share the last byte as 9 and a: 1 + 1 + 2 + 2 + 1 = 7.
  EXPECT_EQ(Texts(list)[0], "071605123456789a");
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  const uint32_t* e = codec.Fig().fig0_22.entries[0];
  EXPECT_EQ(e[3], 5u);
  EXPECT_EQ(e[4], 0x1234u);
  EXPECT_EQ(e[5], 0x5678u);
  EXPECT_EQ(e[6], 9u);
  EXPECT_EQ(e[7], 10u);
  CTransmitterIdValues sub;
  sub.m_bSubIdentifier = true;
  sub.m_strMainId = "69";
  // A subfield is given as hex digits: a word with the sub id 3 in the top five bits and the delay
  // 100 below them, 1864 here, then the two offsets 0010 and 0020.
  sub.m_subfieldLines = {Format("%04x00100020", (3 << 11) | 100)};
  ASSERT_NE(coder.Encode(sub), nullptr);
  ASSERT_EQ(codec.Decode(Texts(list)[1]), 0);
  e = codec.Fig().fig0_22.entries[0];
  EXPECT_EQ(e[2], 1u);
  EXPECT_EQ(e[3], 69u);
  EXPECT_EQ(e[9], 1u);
  EXPECT_EQ(Codec::Element(e, 13, 4, 0), 3u);
  EXPECT_EQ(Codec::Element(e, 17, 4, 0), 100u);
  EXPECT_EQ(Codec::Element(e, 21, 4, 0), 0x10u);
  EXPECT_EQ(Codec::Element(e, 25, 4, 0), 0x20u);
  CTransmitterIdValues back;
  coder.Decode(list->GetLastItem(), back);
  EXPECT_EQ(back.m_strSubfields, sub.m_subfieldLines[0]);
  EXPECT_EQ(back.m_strMainId, "69");
  // 69 was accepted above, so 70 is the first value out of range.
  sub.m_strMainId = "70";
  EXPECT_EQ(coder.Encode(sub), nullptr);
  EXPECT_EQ(Last(), "Value 'Main Id' is too high !");
  // The upper limit depends on the DAB mode: in mode 3 it is 5. That 5 is accepted shows below,
  // where the coder gets past the main id and complains about the empty list.
  doc.dabMode = 3;
  sub.m_strMainId = "6";
  EXPECT_EQ(coder.Encode(sub), nullptr);
  EXPECT_EQ(Last(), "Value 'Main Id' is too high !");
  sub.m_strMainId = "5";
  sub.m_subfieldLines.clear();
  EXPECT_EQ(coder.Encode(sub), nullptr);
  EXPECT_EQ(Last(), kSubfieldListEmptyText);
}

TEST_F(Fig0CoderTest, LocalServiceArea0_23) {
  CLocalServiceAreaCoder coder(&doc);
  CLocalServiceAreaValues v;
  v.m_bDataService = true;
  v.m_strEccCombo = "e0";
  v.m_strCountryCombo = "c";
  v.m_strServiceRef = "1234";
  v.m_strRegionUpper = "1";
  v.m_strRegionLower = "2";
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  // The extension byte 37 is 17 with the bit 20 for a 32-bit service. The reference 1234 is filled
  // up to five digits, giving e0c01234, and the region is 1 x 64 + 2 = 42.
  EXPECT_EQ(Texts(list)[0], "0737e0c012340042");
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  const uint32_t* e = codec.Fig().fig0_23.entries[0];
  EXPECT_EQ(e[2], 0xe0c0u);
  EXPECT_EQ(e[3], 0x1234u);
  EXPECT_EQ(e[5], 1u);
  EXPECT_EQ(e[6], 2u);
  CLocalServiceAreaValues back;
  coder.Decode(list->GetFirstItem(), back);
  EXPECT_EQ(back.m_strServiceId, "e0c01234");
  EXPECT_EQ(back.m_strRegionId, "01/02");
  CLocalServiceAreaValues ps;
  ps.m_strCountryCombo = "c";
  ps.m_strServiceRef = "1";
  ps.m_strRegionUpper = "1f";
  ps.m_strRegionLower = "3f";
  ASSERT_NE(coder.Encode(ps), nullptr);
  // Both region parts at their highest value fill the eleven bits: 1f x 64 + 3f = 7ff.
  EXPECT_EQ(Texts(list)[1], "0517c00107ff");
  ps.m_pItem = nullptr;
  ps.m_strRegionUpper = "20";
  EXPECT_EQ(coder.Encode(ps), nullptr);
  EXPECT_EQ(Last(), "Value 'RegId Upper' is too high !");
}

// The lines come out as e100, e101 and so on, so the EId of line i can be computed as e100 + i
// when the FIGs are checked.
std::vector<std::string> EIdLines(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back(Format("e %03x Ensemble", 0x100 + i).substr(0, 1) + Format("%03x", 0x100 + i));
  return lines;
}

TEST_F(Fig0CoderTest, OeServices0_24) {
  COeServicesCoder coder(&doc);
  struct Case {
    bool data;
    int eids;
    std::vector<int> lengths;
  } cases[] = {{false, 12, {28}}, {false, 13, {28, 6}}, {true, 11, {28}}, {true, 12, {28, 8}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eids);
    COeServicesValues v;
    v.m_bDataService = c.data;
    v.m_strEccCombo = "e0";
    v.m_strCountryCombo = "c";
    v.m_strServiceRef = Format("%x", ++n);
    v.m_strCaLine = "0 none";
    v.m_eidLines = EIdLines(c.eids);
    ASSERT_NE(coder.Encode(v), nullptr);
    int k = 0, id = 0;
    for (CFigItem* i = v.m_pItem; i && (i == v.m_pItem || i->GetContinuation() == 2); i = i->GetNext(), ++k) {
      const std::string fig = i->Text();
      ASSERT_LT(static_cast<size_t>(k), c.lengths.size());
      EXPECT_EQ(HexValueAt(fig, 0, 2), c.lengths[static_cast<size_t>(k)]);
      ASSERT_EQ(codec.Decode(fig), 0) << fig;
      const uint32_t* e = codec.Fig().fig0_24.entries[0];
      // Only the FIGs behind the first carry the continuation bit. The running id further down
      // proves that the EIds go on in order from one FIG to the next.
      EXPECT_EQ(codec.Record().headerFlags & 1, k == 0 ? 0 : 1);
      EXPECT_EQ(codec.Record().headerFlags & 4, 4);
      EXPECT_EQ(e[3], c.data ? 0x1234u - 0x1234u + static_cast<unsigned>(n) : 0xc000u + static_cast<unsigned>(n));
      for (uint32_t x = 0; x < e[6]; ++x, ++id) EXPECT_EQ(Codec::Element(e, 18, 12, x), 0xe100u + static_cast<unsigned>(id));
    }
    EXPECT_EQ(id, c.eids);
    EXPECT_EQ(v.m_nEIdCount, c.eids);
    EXPECT_EQ(v.m_pItem->GetKeyKind(), c.data ? 1 : 0);
  }
  // The browser was not open in these codings, so none of them caused a reset. The last coding of
  // this test opens it first and expects one.
  EXPECT_EQ(doc.browserResets, 0);
  COeServicesValues v;
  v.m_strCountryCombo = "c";
  v.m_strServiceRef = "1";
  v.m_strCaLine = "0";
  // The list is checked before the key: service c001 is already stored by the first case, but the
  // empty list is what gets reported.
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(Last(), kEIdListEmptyText);
  v.m_eidLines = EIdLines(1);
  EXPECT_EQ(coder.Encode(v), nullptr);
  EXPECT_EQ(Last(), kKeyParameterDuplicateText);
  // a data-service record never meets a programme-service record
  v.m_bDataService = true;
  v.m_strEccCombo = "00";
  v.m_strCountryCombo = "0";
  // ECC 00, country 0 and this reference make the 32-bit id 0000c001, the same number as the
  // stored 16-bit c001. Only the kind of the key tells the two apart.
  v.m_strServiceRef = "0c001";
  doc.browserOpen = true;
  EXPECT_NE(coder.Encode(v), nullptr);
  EXPECT_EQ(doc.browserResets, 1);
}

// Coding a record of several FIGs has to be all or nothing: the whole set must be built before the
// list is touched. Here the first FIG is good and the second is not.
TEST_F(Fig0CoderTest, ARecordRefusedInALaterFigLeavesTheStoredRecordAsItWas) {
  COeServicesCoder coder(&doc);
  COeServicesValues v;
  v.m_strCountryCombo = "c";
  v.m_strServiceRef = "1";
  v.m_strCaLine = "0";
  v.m_eidLines = EIdLines(13);  // two FIGs
  ASSERT_NE(coder.Encode(v), nullptr);
  CFigList* list = doc.ensemble->FindList(24);
  const std::vector<std::string> before = Texts(list);
  ASSERT_EQ(before.size(), 2u);
  // the edit's 13th EId, in the second FIG, does not read
  COeServicesValues edit = v;
  edit.m_pItem = list->GetFirstItem();
  edit.m_eidLines = EIdLines(13);
  // A changed EId in the first FIG makes its text differ from the stored one, so a replacement
  // that had already begun would show in the comparison.
  edit.m_eidLines[0] = "e 1ff";
  edit.m_eidLines[12] = "e zzz";
  EXPECT_EQ(coder.Encode(edit), nullptr);
  EXPECT_EQ(Last(), "Value 'CountryId' contains illegal characters !");
  EXPECT_EQ(Texts(list), before);
  // The mark is checked as well as the texts: if it were lost, the two items would no longer read
  // as one record.
  EXPECT_EQ(list->GetFirstItem()->GetContinuation(), 1);
  // a new record refused the same way stores none of its FIGs
  COeServicesValues fresh = edit;
  fresh.m_pItem = nullptr;
  fresh.m_strServiceRef = "2";
  EXPECT_EQ(coder.Encode(fresh), nullptr);
  EXPECT_EQ(Texts(list), before);
}

TEST_F(Fig0CoderTest, OeAnnouncementSupport0_25AndSwitching0_26) {
  COeAnnouncementSupportCoder support(&doc);
  COeAnnouncementSupportValues v;
  v.m_strCountryCombo = "c";
  v.m_strServiceRef = "1";
  v.m_strAsuFlags = "3";
  for (int i = 0; i < 11; ++i) v.m_szEIds.push_back(Format("%x", 0x12 + i));
  v.m_nEIdCount = 11;
  v.m_bContinuation = true;
  CFigList* list = support.Encode(v);
  ASSERT_NE(list, nullptr);
  const std::string fig = Texts(list)[0];
  // The extension byte 99 is 19 with the continuation bit, which the caller sets here by a field.
  // Behind service and flags stands the count 0b. The length is 6 + 2 x 11 = 28.
  EXPECT_EQ(fig.substr(0, 18), "1c99c00100030b0012");
  ASSERT_EQ(codec.Decode(fig), 0);
  const uint32_t* e = codec.Fig().fig0_25.entries[0];
  EXPECT_EQ(e[2], 0xc001u);
  EXPECT_EQ(e[3], 3u);
  EXPECT_EQ(e[5], 11u);
  for (unsigned k = 0; k < 11; ++k) EXPECT_EQ(Codec::Element(e, 17, 12, k), 0x12u + k);
  EXPECT_TRUE(v.m_bContinuation);
  EXPECT_EQ(v.m_szEIds[0], "0012");
  EXPECT_EQ(v.m_pItem->GetKeyValue(), 0xc001);
  // A twelfth EId would make 30 bytes. This coder does not split a list over several FIGs, so it
  // refuses.
  COeAnnouncementSupportValues twelve = v;
  twelve.m_szEIds.push_back("1");
  twelve.m_nEIdCount = 12;
  EXPECT_EQ(support.Encode(twelve), nullptr);
  EXPECT_EQ(Last(), kMaxEIdsText);
  // The count decides and not the size of the vector, which still holds twelve entries; both have
  // to be set together.
  twelve.m_nEIdCount = 0;
  EXPECT_EQ(support.Encode(twelve), nullptr);
  EXPECT_EQ(Last(), kNoEIdsText);
  COeAnnouncementSupportValues one;
  one.m_strCountryCombo = "c";
  one.m_strServiceRef = "2";
  one.m_strAsuFlags = "0";
  one.m_szEIds = {"12"};
  one.m_nEIdCount = 1;
  ASSERT_NE(support.Encode(one), nullptr);
  EXPECT_EQ(std::string(one.m_pItem->Text()), "0819c0020000010012");
  EXPECT_FALSE(one.m_bContinuation);

  COeAnnouncementSwitchingCoder switching(&doc);
  COeAnnouncementSwitchingValues s;
  s.m_strClusterId = "05 cluster";
  s.m_strAswFlags = "8";
  s.m_nNewFlagSel = 1;
  s.m_bRegionPresent = true;
  s.m_strRegionId = "1";
  s.m_strOeCountryCombo = "e";
  s.m_strEnsembleRef = "123";
  s.m_strOeClusterId = "07";
  s.m_strOeRegionId = "2";
  CFigList* sw = switching.Encode(s);
  ASSERT_NE(sw, nullptr);
  // The byte c1 is the new flag 80, the region flag 40 and the own region 1. Then come EId e123,
  // the other ensemble's cluster 07 and its region 02, present only because of the region flag.
  EXPECT_EQ(Texts(sw)[0], "091a050008c1e1230702");
  ASSERT_EQ(codec.Decode(Texts(sw)[0]), 0);
  e = codec.Fig().fig0_26.entries[0];
  EXPECT_EQ(e[2], 5u);
  EXPECT_EQ(e[3], 8u);
  EXPECT_EQ(e[4], 1u);
  EXPECT_EQ(e[5], 1u);
  EXPECT_EQ(e[6], 1u);
  EXPECT_EQ(e[7], 0xe123u);
  EXPECT_EQ(e[8], 7u);
  EXPECT_EQ(e[10], 2u);
  COeAnnouncementSwitchingValues back;
  switching.Decode(sw->GetFirstItem(), back);
  EXPECT_EQ(back.m_strRegionId, "01");
  EXPECT_EQ(back.m_strOeRegionId, "02");
  EXPECT_EQ(back.m_nEId, 0xe123);
  COeAnnouncementSwitchingValues plain = s;
  plain.m_pItem = nullptr;
  plain.m_bRegionPresent = false;
  plain.m_strOeRegionId = "zz";  // not read without the region flag
  ASSERT_NE(switching.Encode(plain), nullptr);
  // Without the flag the last byte is dropped and the length falls to 8, but the own region stays
  // in the low bits of the byte 81. That is why a region of 40 is still refused below.
  EXPECT_EQ(std::string(plain.m_pItem->Text()), "081a05000881e12307");
  plain.m_pItem = nullptr;
  plain.m_strRegionId = "40";
  EXPECT_EQ(switching.Encode(plain), nullptr);
  EXPECT_EQ(Last(), "Value 'Current Ensemble Region Id' is too high !");
  plain.m_strRegionId = "1";
  // The cluster id must lie between 01 and fe; both ends outside that range are tried.
  for (const char* cluster : {"00", "ff"}) {
    plain.m_strClusterId = cluster;
    EXPECT_EQ(switching.Encode(plain), nullptr);
    EXPECT_EQ(Last(), std::string("Value 'Current Ensemble Cluster Id' is too ") + (cluster[0] == '0' ? "low !" : "high !"));
  }
}

TEST_F(Fig0CoderTest, FmAnnouncementSupport0_27AndSwitching0_28) {
  CFmAnnouncementSupportCoder support(&doc);
  CFmAnnouncementSupportValues v;
  v.m_strCountryCombo = "d";
  v.m_strServiceRef = "1";
  for (int i = 0; i < 25; ++i) v.m_piLines.push_back(Format("d2%02x", i));
  CFigList* list = support.Encode(v);
  ASSERT_NE(list, nullptr);
  const auto texts = Texts(list);
  ASSERT_EQ(texts.size(), 3u);
  // Four bytes precede the PI codes, so 12 codes of two bytes reach 28. 25 codes split into 12, 12
  // and 1, the last FIG being 4 + 2 = 6 long.
  const int lengths[] = {28, 28, 6};
  int pi = 0;
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(HexValueAt(texts[k], 0, 2), lengths[k]);
    EXPECT_EQ(texts[k].substr(2, 2), k == 0 ? "1b" : "9b");
    ASSERT_EQ(codec.Decode(texts[k]), 0);
    const uint32_t* e = codec.Fig().fig0_27.entries[0];
    EXPECT_EQ(e[2], 0xd001u);
    for (uint32_t x = 0; x < e[4]; ++x, ++pi) EXPECT_EQ(Codec::Element(e, 17, 13, x), 0xd200u + static_cast<unsigned>(pi));
  }
  EXPECT_EQ(pi, 25);
  EXPECT_EQ(v.m_pItem, list->GetFirstItem());
  CFmAnnouncementSupportValues back;
  ASSERT_EQ(support.Decode(list->GetFirstItem(), back), 0);
  EXPECT_EQ(back.m_nPiCount, 25);
  EXPECT_EQ(back.m_strPiCodes, v.m_piLines);
  EXPECT_EQ(support.Decode(list->GetLastItem(), back), 1);
  CFmAnnouncementSupportValues twin = v;
  twin.m_pItem = nullptr;
  EXPECT_EQ(support.Encode(twin), nullptr);
  EXPECT_EQ(Last(), kKeyParameterDuplicateText);
  twin.m_pItem = list->GetFirstItem();
  // The change shortens the record from three FIGs to one. The two continuation items have to go
  // as well, or they would stay behind the new first item as part of its record.
  twin.m_piLines.resize(12);
  ASSERT_NE(support.Encode(twin), nullptr);
  EXPECT_EQ(Texts(list).size(), 1u);
  EXPECT_EQ(HexValueAt(Texts(list)[0], 0, 2), 28);
  twin.m_pItem = nullptr;
  twin.m_piLines.clear();
  EXPECT_EQ(support.Encode(twin), nullptr);
  EXPECT_EQ(Last(), kPiListEmptyText);

  CFmAnnouncementSwitchingCoder switching(&doc);
  CFmAnnouncementSwitchingValues s;
  s.m_strClusterId = "05 local";
  s.m_bNewFlag = true;
  s.m_strRegionLower = "a";
  s.m_strPiCountryCombo = "d";
  s.m_strPiCoverCombo = "2";
  s.m_strProgrammeRef = "2b";
  CFigList* sw = switching.Encode(s);
  ASSERT_NE(sw, nullptr);
  // The byte 8a is the new flag 80 and region 0a. The PI code d22b is put together from the
  // country d, the cover code 2 and the programme reference 2b.
  EXPECT_EQ(Texts(sw)[0], "051c058ad22b");
  ASSERT_EQ(codec.Decode(Texts(sw)[0]), 0);
  const uint32_t* e = codec.Fig().fig0_28.entries[0];
  EXPECT_EQ(e[2], 5u);
  EXPECT_EQ(e[3], 1u);
  EXPECT_EQ(e[5], 0x0au);
  EXPECT_EQ(e[6], 0xd22bu);
  struct Case {
    bool external;
    std::string condition;
    int number;
  } cases[] = {{false, "3f", 0x1ff}, {true, "", 0x7b}};
  int region = 0x10;
  for (const Case& c : cases) {
    CFmAnnouncementSwitchingValues t = s;
    t.m_pItem = nullptr;
    t.m_strRegionLower = Format("%x", ++region);
    t.m_bTriggerAllowed = true;
    t.m_bExternalTrigger = c.external;
    t.m_strCondition = c.condition;
    ASSERT_NE(switching.Encode(t), nullptr);
    EXPECT_EQ(t.m_pItem->GetCondition(), c.number);
    CFmAnnouncementSwitchingValues back28;
    switching.Decode(t.m_pItem, back28);
    EXPECT_EQ(back28.m_bExternalTrigger, c.external);
    EXPECT_EQ(back28.m_strClusterId, "05");
  }
  s.m_pItem = nullptr;
  s.m_strRegionLower = "40";
  EXPECT_EQ(switching.Encode(s), nullptr);
  EXPECT_EQ(Last(), "Value 'Region Id' is too high !");
  s.m_strRegionLower = "1";
  // The region is valid again, so the check reaches the cover code, which is one hex digit.
  s.m_strPiCoverCombo = "g";
  EXPECT_EQ(switching.Encode(s), nullptr);
  EXPECT_EQ(Last(), "Value 'PI Cover Code' contains illegal characters !");
}

TEST_F(Fig0CoderTest, ComponentLanguage0_5AndServiceLinking0_6) {
  CComponentLanguageCoder language(&doc);
  CComponentLanguageValues v;
  v.m_bPacketMode = true;
  v.m_strIdCombo = "123";
  v.m_strLanguageCode = "09";
  CFigList* list = language.Encode(v);
  ASSERT_NE(list, nullptr);
  // In packet mode the id is an SCId in hex, coded as a word with the top bit set: 8123. The
  // language 09 follows.
  EXPECT_EQ(Texts(list)[0], "0405812309");
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  EXPECT_EQ(codec.Fig().fig0_5.entries[0][2], 1u);
  EXPECT_EQ(codec.Fig().fig0_5.entries[0][7], 0x123u);
  EXPECT_EQ(codec.Fig().fig0_5.entries[0][5], 9u);
  CComponentLanguageValues fidc;
  fidc.m_bFidc = true;
  fidc.m_strIdCombo = "5";
  fidc.m_strLanguageCode = "a";
  ASSERT_NE(language.Encode(fidc), nullptr);
  // The byte 45 is the FIDC bit 40 and id 5. The one-byte id makes this FIG a byte shorter than
  // the packet form.
  EXPECT_EQ(Texts(list)[1], "0305450a");
  CComponentLanguageValues back;
  language.Decode(list->GetLastItem(), back);
  EXPECT_EQ(back.m_nKind, 3);
  EXPECT_EQ(back.m_nId, 5);
  EXPECT_EQ(back.m_strLanguageCode, "a");
  language.Decode(list->GetFirstItem(), back);
  EXPECT_EQ(back.m_nKind, 2);
  EXPECT_EQ(back.m_nId, 0x123);
  fidc.m_strIdCombo = "64";
  EXPECT_EQ(language.Encode(fidc), nullptr);
  EXPECT_EQ(Last(), "Value 'SubChId/ FICDId' is too high !");
  // Sub-channel and FIDC ids are entered in decimal, so 3f is illegal text although 63 would be in
  // range. The 64 above was readable but too high.
  fidc.m_strIdCombo = "3f";
  EXPECT_EQ(language.Encode(fidc), nullptr);
  EXPECT_EQ(Last(), "Value 'SubChId/ FICDId' contains illegal characters !");

  CServiceLinkingCoder linking(&doc);
  CServiceLinkingValues l;
  l.m_bIdListPresent = true;
  l.m_nLaSel = 1;
  l.m_nIlsSel = 1;
  l.m_nIdLqSel = 1;
  l.m_bShorthandCheck = true;
  l.m_strLsn = "123";
  for (int i = 0; i < 8; ++i) l.m_idLines.push_back(Format("e0c%03x", i));
  CFigList* links = linking.Encode(l);
  ASSERT_NE(links, nullptr);
  const std::string fig = Texts(links)[0];
  // The word d123 holds the list flag 8000, the link flag 4000, the international flag 1000 and
  // the set number 123. In 38, 20 is the qualifier 1, 10 the shorthand flag and 8 the number of
  // ids.
  EXPECT_EQ(fig.substr(0, 10), "1c06d12338");
  EXPECT_EQ(HexValueAt(fig, 0, 2), 28);
  ASSERT_EQ(codec.Decode(fig), 0);
  const uint32_t* e = codec.Fig().fig0_6.entries[0];
  EXPECT_EQ(e[2], 1u);
  EXPECT_EQ(e[3], 1u);
  EXPECT_EQ(e[5], 1u);
  EXPECT_EQ(e[6], 0x123u);
  EXPECT_EQ(e[8], 1u);
  EXPECT_EQ(e[9], 1u);
  EXPECT_EQ(e[11], 8u);
  for (unsigned k = 0; k < 8; ++k) {
    EXPECT_EQ(Codec::Element(e, 24, 13, k), 0xe0u);
    EXPECT_EQ(Codec::Element(e, 37, 13, k), 0xc000u + k);
  }
  CServiceLinkingValues back6;
  linking.Decode(links->GetFirstItem(), back6);
  EXPECT_EQ(back6.m_decodedIds, l.m_idLines);
  EXPECT_EQ(back6.m_strLsn, "123");
  EXPECT_EQ(back6.m_nIdLq, 1);
  CServiceLinkingValues nine = l;
  // International linking puts an ECC before each 16-bit id, three bytes in all: 4 + 8 x 3 = 28. A
  // ninth would need 31.
  nine.m_idLines.push_back("e0c009");
  EXPECT_EQ(linking.Encode(nine), nullptr);
  EXPECT_EQ(Last(), " Depending on ILS and PD only 8 Id's are allowed");
  CServiceLinkingValues data = l;
  data.m_bDataServices = true;
  // Ids of data services take four bytes, so six of them reach the same 28 and the limit drops to
  // 6.
  data.m_idLines.assign(6, "e0c01234");
  ASSERT_NE(linking.Encode(data), nullptr);
  EXPECT_EQ(HexValueAt(Texts(links)[1], 0, 2), 28);
  data.m_idLines.push_back("e0c01235");
  EXPECT_EQ(linking.Encode(data), nullptr);
  EXPECT_EQ(Last(), " Depending on ILS and PD only 6 Id's are allowed");
  CServiceLinkingValues noList = l;
  noList.m_bIdListPresent = false;
  ASSERT_NE(linking.Encode(noList), nullptr);
  // Without the list only the word remains, with the list flag cleared: d123 becomes 5123. The
  // eight id lines that are still filled in are not coded.
  EXPECT_EQ(Texts(links)[2], "03065123");
  noList.m_strLsn = "0";
  EXPECT_EQ(linking.Encode(noList), nullptr);
  EXPECT_EQ(Last(), "Value 'Linkage Set Number' is too low !");
  noList.m_strLsn = "1";
  noList.m_bIdListPresent = true;
  noList.m_idLines.clear();
  EXPECT_EQ(linking.Encode(noList), nullptr);
  EXPECT_EQ(Last(), kNoIdsText);
}

TEST_F(Fig0CoderTest, LtoTexts) {
  struct Case {
    const char* text;
    const char* code;
    const char* message;
  } cases[] = {
      {" +1 ", "02", nullptr},         {"-1", "22", nullptr},   {"-1,5", "23", nullptr},
      {"-0.5", "21", nullptr},         {"0", "00", nullptr},    {"12", "18", nullptr},
      {"-12", "38", nullptr},          {"12.5", "", kLtoRangeText}, {"-12.5", "", kLtoRangeText},
      {"1.25", "", kLtoRasterText},    {"1h", "", kLtoIllegalText}, {"", "", kLtoIllegalText},
      {",5", "", kLtoIllegalText},
      // the whole text is one number
      {"+5", "0a", nullptr},           {"0,5", "01", nullptr},  {"-3.5", "27", nullptr},
      {".5", "01", nullptr},           {"5.", "0a", nullptr},   {"1.5.5", "", kLtoIllegalText},
      {"2-", "", kLtoIllegalText},     {"1+1", "", kLtoIllegalText}, {"-3.5-", "", kLtoIllegalText},
      {"+", "", kLtoIllegalText},      {"-.", "", kLtoIllegalText},  {"--1", "", kLtoIllegalText},
      {"1 2", "", kLtoIllegalText},    {"13", "", kLtoRangeText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared for each text, so that a row expects exactly its own message, or none. A refused
    // text returns an empty code, which is different from the 00 of a zero offset.
    boxes.Clear();
    EXPECT_EQ(CCountryLtoCoder::EncodeLto(c.text), c.code);
    if (c.message) {
      EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{c.message}));
    } else {
      EXPECT_TRUE(boxes.Texts().empty());
    }
  }
}

TEST_F(Fig0CoderTest, CountryLtoAndInternationalTable0_9) {
  CCountryLtoCoder coder(&doc);
  CCountryLtoValues v;
  v.m_strLto = "+1";
  v.m_strEccCombo = "e0 Germany";
  CFigList* list = coder.Encode(v);
  ASSERT_NE(list, nullptr);
  // Offset 02, ECC e0 and table 01. The first entry of the table selection has index 0 and is
  // coded as 1, so index 1 below becomes table 2.
  EXPECT_EQ(Texts(list)[0], "040902e001");
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  EXPECT_EQ(codec.Fig().fig0_9[2], 2u);
  EXPECT_EQ(codec.Fig().fig0_9[3], 0xe0u);
  EXPECT_EQ(codec.Fig().fig0_9[4], 1u);
  // one FIG 0/9 only: a second new one is refused and the dialog closes
  CCountryLtoValues second = v;
  second.m_nIntTableSel = 1;
  EXPECT_EQ(coder.Encode(second), nullptr);
  EXPECT_EQ(Last(), kOnlyOneFig09Text);
  EXPECT_EQ(doc.cancels, 1);
  // Pointing at the stored item makes this a modification, which the rule of a single FIG 0/9 does
  // not forbid.
  second.m_pItem = list->GetFirstItem();
  second.m_bExtended = true;
  EXPECT_EQ(coder.Encode(second), nullptr);
  EXPECT_EQ(Last(), kSubfieldListEmptyText);
  second.m_subfieldLines = {"4ae0c001", "82e0c002c003"};
  ASSERT_NE(coder.Encode(second), nullptr);
  ASSERT_EQ(Texts(list).size(), 1u);
  // The byte 82 is the extension flag 80 and offset 02. The subfields are appended as given, 4 and
  // 6 bytes long, so the length is 4 + 10 = 14, or 0e.
  EXPECT_EQ(Texts(list)[0], "0e0982e0024ae0c00182e0c002c003");
  ASSERT_EQ(codec.Decode(Texts(list)[0]), 0);
  EXPECT_EQ(codec.Fig().fig0_9[0], 1u);
  EXPECT_EQ(codec.Fig().fig0_9[4], 2u);
  CCountryLtoValues back;
  coder.Decode(list->GetFirstItem(), back);
  // The decoder separates the two subfields again although the FIG has no divider between them:
  // the top two bits of a subfield give its number of services, 1 in 4a and 2 in 82, and so its
  // length.
  EXPECT_EQ(back.m_subfields, second.m_subfieldLines);
  EXPECT_EQ(back.m_strLtoCode, "2");
  EXPECT_EQ(back.m_nIntTableId, 2);
  EXPECT_FALSE(back.m_bNewFig);
  second.m_strLto = "1.25";
  EXPECT_EQ(coder.Encode(second), nullptr);
  EXPECT_EQ(Last(), kLtoRasterText);
}

}  // namespace
}  // namespace vyd::figencoding::test
