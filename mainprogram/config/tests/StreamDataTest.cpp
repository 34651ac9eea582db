// Stream records in their exchange and file forms, and label lines.
#include <gtest/gtest.h>

#include "mainprogram/config/StreamData.h"

namespace vyd::mainprogram {
namespace {

// The previous id starts equal to the id; a test that needs them apart calls SetOldId afterwards.
CStreamData Stream(const std::string& name, uint16_t type, uint16_t ext, uint32_t id, uint32_t rate) {
  CStreamData s;
  s.SetName(name);
  s.SetType(type);
  s.SetTypeExtension(ext);
  s.SetId(id);
  s.SetOldId(id);
  s.SetRate(rate);
  return s;
}

// Mode 0 gives fixed columns: the name in 16 with its blanks as underscores, id and previous id in
// three hex digits each, the two type fields, three 8-digit hex fields, then LSF, change mask and
// coding kind. The mask 11 is the rate bit 10 and the stream id bit 01 put together.
TEST(StreamExchangeForm, IsWrittenInItsColumns) {
  CStreamData s = Stream("News 1", kStreamDabAudio, 0, 0x12, 0x180);
  s.SetOldId(0x7);
  s.SetLsf(1);
  s.SetChangeFlags(kChangeRate | kChangeStreamId);
  s.SetDabPlus(1);
  EXPECT_EQ(s.Format(0), "News_1           012 007 0 0 00000180 00000000 00000000 1 11 01");
  s.SetExternal(1);
  EXPECT_EQ(s.Format(0).substr(61), "02");  // external wins over DAB+
  EXPECT_EQ(s.Format(2), "");
}

struct TypeCase {
  uint16_t type;
  uint16_t ext;
  const char* stiColumns;  // STI type and extension as written
  uint16_t typeBack;
  uint16_t extBack;
};

TEST(StreamExchangeForm, EveryKindSurvivesARoundTrip) {
  // STI type 0 serves three kinds, told apart by the extension column: 0 audio, 1 MSC data, 2
  // packet data. MSC data with extension 5 therefore goes out as 0 1 and comes back with extension
  // 0. Reserved, unknown and the type 33 all go out as FF FF, so they come back as unknown with
  // extension 0xF.
  const TypeCase cases[] = {
      {kStreamDabAudio, 0, "0 0", kStreamDabAudio, 0},
      {kStreamMscData, 5, "0 1", kStreamMscData, 0},
      {kStreamPacketData, 0, "0 2", kStreamPacketData, 0},
      {kStreamPacketContribution, 3, "3 0", kStreamPacketContribution, 0},
      {kStreamFig, 2, "4 2", kStreamFig, 2},
      {kStreamFib, 1, "5 1", kStreamFib, 1},
      {kStreamReserved, 0, "FF FF", kStreamUnknown, 0xF},
      {kStreamInHouse, 9, "7 9", kStreamInHouse, 9},
      {kStreamUnknown, 0, "FF FF", kStreamUnknown, 0xF},
      {33, 0, "FF FF", kStreamUnknown, 0xF},
  };
  for (const TypeCase& c : cases) {
    CStreamData s = Stream("S", c.type, c.ext, 0x101, 30);
    const std::string line = s.Format(0);
    // The type columns start at 25: 16 for the name, 3 for each of the two ids and a blank after
    // each of the three. Comparing over the expected text's length allows for FF FF being wider
    // than 0 0.
    EXPECT_EQ(line.substr(25, std::string(c.stiColumns).size()), c.stiColumns) << c.type;
    CStreamData back;
    ASSERT_TRUE(back.Fill(line, 0)) << line;
    EXPECT_EQ(back.GetType(), c.typeBack) << c.type;
    EXPECT_EQ(back.GetTypeExtension(), c.extBack) << c.type;
  }
}

// Reading takes the name as its 16 raw characters, so the padding stays and underscores do not
// turn back into blanks. A leading blank returns as an underscore, while a trailing one merges
// with the padding.
TEST(StreamExchangeForm, KeepsNameIdsRatesAndFlagsButNotTheCodingFields) {
  struct Case {
    const char* name;
    const char* nameBack;  // the 16 characters as read
  } names[] = {
      {"Morning Show", "Morning_Show    "},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"Pop Hits ", "Pop_Hits        "},
      {" lead", "_lead           "},
  };
  for (const auto& n : names) {
    CStreamData s = Stream(n.name, kStreamDabAudio, 0, 0xABC, 0x240);
    s.SetOldId(0x123);
    s.SetBPSmax(0x1234);
    s.SetBPSave(0x56);
    s.SetChangeFlags(0x7F);
    s.SetLsf(1);
    s.SetExternal(1);
    CStreamData back;
    // These presets would be lost if Fill touched fields that the exchange form does not carry
    // back; LSF is 0 here against the 1 in the line. The error state is preset for the opposite
    // reason: Fill has to reset it.
    back.SetLsf(0);
    back.SetCodingMode(9);
    back.SetCodecAddress(131);
    back.SetExtStreamId(4001);
    back.SetErrorState(kStreamFormatError);
    ASSERT_TRUE(back.Fill(s.Format(0), 0)) << n.name;
    EXPECT_EQ(back.GetName(), n.nameBack);
    EXPECT_EQ(back.GetId(), 0xABCu);
    EXPECT_EQ(back.GetOldId(), 0x123u);
    EXPECT_EQ(back.GetRate(), 0x240u);
    EXPECT_EQ(back.GetBPSmax(), 0x1234u);
    EXPECT_EQ(back.GetBPSave(), 0x56u);
    EXPECT_EQ(back.GetChangeFlags(), 0x7F);
    // One column serves both flags: External 1 was written as 02 and lands in DabPlus, while
    // External itself stays 0.
    EXPECT_EQ(back.GetDabPlus(), 2u);  // the coding kind: external
    // not carried back: they keep what the record held
    EXPECT_EQ(back.GetLsf(), 0u);
    EXPECT_EQ(back.GetExternal(), 0u);
    EXPECT_EQ(back.GetCodingMode(), 9u);
    EXPECT_EQ(back.GetCodecAddress(), 131);
    EXPECT_EQ(back.GetExtStreamId(), 4001u);
    EXPECT_EQ(back.GetErrorState(), kStreamNoError);
  }
}

TEST(StreamExchangeForm, TheCodingKindIsOptional) {
  CStreamData s;
  // A nonzero start value shows that a missing kind sets 0 instead of keeping the old one, and
  // Fill still reports success.
  s.SetDabPlus(7);
  ASSERT_TRUE(s.Fill("Name             010 010 0 0 00000060 00000000 00000000 0 00", 0));
  EXPECT_EQ(s.GetDabPlus(), 0u);
  ASSERT_TRUE(s.Fill("Name             010 010 0 0 00000060 00000000 00000000 0 00 xx", 0));
  EXPECT_EQ(s.GetDabPlus(), 0u);
}

// A line that ends with its 16-character name fails in both modes. In mode 1 the third field is
// the external stream id, and the line must reach at least the codec address.
TEST(StreamForms, BadLinesFailAndKeepWhatWasRead) {
  struct Case {
    const char* line;
    int mode;
  } bad[] = {
      {"short line", 0},
      {"exactly sixteen ", 0},
      {"exactly sixteen ", 1},
      {"Name             010 010 0 0 00000060 00000000 00000000 0", 0},  // no change flags
      {"Name             010 ZZ0 0 0 00000060 00000000 00000000 0 00", 0},
      {"Name             010 FFFF 0 0 00000060 00000000 00000000 00 02", 1},  // no codec address
      {"Name             010 FFFF 0 0 00000060 QQ 00000000 00 02 83", 1},
  };
  for (const auto& c : bad) {
    CStreamData s;
    // Fill clears this preset error even when it returns false, so a caller has to go by the
    // return value.
    s.SetErrorState(kStreamUnknownError);
    EXPECT_FALSE(s.Fill(c.line, c.mode)) << c.line;
    EXPECT_EQ(s.GetErrorState(), kStreamNoError) << c.line;
  }
  // the fields around a bad one are read; the bad one is 0
  CStreamData s;
  // Reading goes on past ZZ0 to the rate, so false can mean a partly filled record, not an
  // untouched one.
  EXPECT_FALSE(s.Fill("Name             010 ZZ0 0 0 00000060 00000000 00000000 0 00", 0));
  EXPECT_EQ(s.GetId(), 0x10u);
  EXPECT_EQ(s.GetOldId(), 0u);
  EXPECT_EQ(s.GetRate(), 0x60u);
  // other modes read nothing
  CStreamData t;
  // Mode 5 returns true with nothing read, so success alone does not prove that the record was
  // filled.
  EXPECT_TRUE(t.Fill("anything", 5));
  EXPECT_EQ(t.GetName(), "unknown");
}

TEST(StreamFileForm, KeepsEveryFieldButTheExchangeOnes) {
  CStreamData s = Stream("Jazz  Lounge", kStreamFig, 1, 0x3F1, 0x9C);
  s.SetExtStreamId(0xFFFF);
  s.SetBPSmax(4000);
  s.SetBPSave(1000);
  s.SetVirtual(1);
  s.SetCodingMode(15);
  s.SetCodecAddress(0x83);
  s.SetLsf(1);
  s.SetExternal(1);
  s.SetDabPlus(1);
  s.SetChangeFlags(0x12);
  s.SetOldId(0x22);
  const std::string line = s.Format(1);
  // Where the exchange form has the previous id, the file form has the external stream id, FFFF
  // here. The decimal 4000 and 1000 appear as FA0 and 3E8, the coding mode 15 as 0F.
  EXPECT_EQ(line, "Jazz__Lounge     3F1 FFFF 4 1 0000009C 00000FA0 000003E8 01 0F 83 1 1 1");
  CStreamData back;
  ASSERT_TRUE(back.Fill(line, 1));
  EXPECT_EQ(back.GetName(), "Jazz__Lounge    ");
  EXPECT_EQ(back.GetId(), 0x3F1u);
  // The previous id 0x22 has no column in this form; after reading it equals the id.
  EXPECT_EQ(back.GetOldId(), 0x3F1u);
  EXPECT_EQ(back.GetExtStreamId(), 0xFFFFu);
  EXPECT_EQ(back.GetType(), kStreamFig);
  EXPECT_EQ(back.GetTypeExtension(), 1);
  EXPECT_EQ(back.GetRate(), 0x9Cu);
  EXPECT_EQ(back.GetBPSmax(), 4000u);
  EXPECT_EQ(back.GetBPSave(), 1000u);
  EXPECT_EQ(back.GetVirtual(), 1u);
  EXPECT_EQ(back.GetCodingMode(), 15u);
  EXPECT_EQ(back.GetCodecAddress(), 0x83);
  EXPECT_EQ(back.GetLsf(), 1u);
  EXPECT_EQ(back.GetExternal(), 1u);
  EXPECT_EQ(back.GetDabPlus(), 1u);
  EXPECT_EQ(back.GetChangeFlags(), 0);
}

TEST(StreamFileForm, OlderLinesWithoutTheCodingFieldsStillRead) {
  CStreamData s;
  s.SetLsf(1);
  s.SetExternal(1);
  s.SetDabPlus(1);
  ASSERT_TRUE(s.Fill("Old              001 FFFF 0 0 00000180 00000000 00000000 00 03 81", 1));
  EXPECT_EQ(s.GetLsf(), 0u);
  EXPECT_EQ(s.GetExternal(), 0u);
  EXPECT_EQ(s.GetDabPlus(), 0u);
  EXPECT_EQ(s.GetCodecAddress(), 0x81);
  // only the first digit of each of the three counts
  ASSERT_TRUE(s.Fill("Old              001 FFFF 0 0 00000180 00000000 00000000 00 03 81 17 20 3F", 1));
  EXPECT_EQ(s.GetLsf(), 1u);
  EXPECT_EQ(s.GetExternal(), 2u);
  EXPECT_EQ(s.GetDabPlus(), 3u);
}

TEST(StreamCodecs, FindAndSetTheCodecIndex) {
  CCodecTable codecs;
  for (size_t i = 0; i < codecs.size(); ++i) codecs[i].SetAddress(static_cast<uint8_t>(129 + i));
  codecs[4].SetAddress(255);
  CStreamData s;
  s.SetCodecAddress(131);
  EXPECT_EQ(s.FindCodecIndex(codecs), 2);
  s.SetCodecAddress(255);
  EXPECT_EQ(s.FindCodecIndex(codecs), -1);  // even though codec 4 has 255
  s.SetCodecAddress(7);
  EXPECT_EQ(s.FindCodecIndex(codecs), -1);
  EXPECT_TRUE(s.SetCodecIndex(9, codecs));
  EXPECT_EQ(s.GetCodecAddress(), 138);
  // A refused index still changes the record: the address goes from 138 to 255, for which
  // FindCodecIndex gives -1.
  EXPECT_FALSE(s.SetCodecIndex(10, codecs));
  EXPECT_EQ(s.GetCodecAddress(), 255);
  EXPECT_FALSE(s.SetCodecIndex(-1, codecs));
}

TEST(StreamCodecs, TypeCodesOfTheCodingModes) {
  // dab and dabPlus are the codes for a false and a true second argument of GetTypeCode. Modes 11
  // to 13 share the DAB codes of 8 to 10 but set bit 0 in the DAB+ code, so 0x10 becomes 0x11.
  // Modes 0 and 17 lie outside the run of 2 to 16 and give 0 and 0x02.
  struct Case {
    uint32_t mode;
    int dab, dabPlus;
  } cases[] = {{2, 3, 0x00},  {3, 0, 0x02},  {4, 2, 0x02},  {5, 1, 0x02},  {6, 4, 0x10},  {7, 5, 0x20},
               {8, 3, 0x00},  {9, 4, 0x10},  {10, 5, 0x20}, {11, 3, 0x01}, {12, 4, 0x11}, {13, 5, 0x21},
               {14, 0, 0x02}, {15, 0, 0x03}, {16, 0, 0x04}, {0, 0, 0x02},  {17, 0, 0x02}};
  for (const Case& c : cases) {
    CStreamData s;
    s.SetCodingMode(c.mode);
    EXPECT_EQ(s.GetTypeCode(true, false), c.dab) << c.mode;
    EXPECT_EQ(s.GetTypeCode(true, true), c.dabPlus) << c.mode;
  }
  CStreamData s;
  s.SetCodingMode(0x1234);
  // With a false first argument the coding mode itself is the code, cut to its low byte.
  EXPECT_EQ(s.GetTypeCode(false, true), 0x34);
}

// A label line of the configuration editor's form.
std::string LabelLine(char kind, const std::string& rest) {
  // The part before rest is 49 characters long, with the kind letter at offset 47, so "D 3" makes
  // a line of 52.
  return "0000D123 " + std::string(32, 'A') + " FFFF " + kind + " " + rest;
}

TEST(LabelLines, TheFigFileNameIsTheLastField) {
  struct Case {
    std::string line;
    bool found;
    const char* name;
  } cases[] = {
      {LabelLine('S', "P NEWS_FF         "), true, "NEWS_FF"},
      {LabelLine('C', "D 3 SPORT_FF"), true, "SPORT_FF"},
      {LabelLine('C', "D 3"), false, ""},              // 52 characters: no name
      {LabelLine('C', "D 3 D"), false, ""},            // a single 'D' is no name
      {LabelLine('S', "P P"), false, ""},              // nor a single 'P'
      {LabelLine('X', "P NEWS_FF"), false, ""},        // no kind letter
      {LabelLine('S', "P"), false, ""},                // too short
      {"short", false, ""},
  };
  for (const Case& c : cases) {
    CLabelData label;
    EXPECT_TRUE(label.SetText("  " + c.line + "  "));
    // A failed look-up must empty the caller's string, which this old value makes visible.
    std::string name = "old";
    EXPECT_EQ(label.GetLabelName(name), c.found) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
  }
}

TEST(LabelLines, SetLabelNameReplacesTheLastWord) {
  CLabelData label;
  label.SetText(LabelLine('S', "P NEWS_FF         "));
  label.SetLabelName("WEATHER");
  EXPECT_EQ(label.GetText(), LabelLine('S', "P WEATHER"));
  std::string name;
  ASSERT_TRUE(label.GetLabelName(name));
  EXPECT_EQ(name, "WEATHER");

  CLabelData single;
  // Without a blank in the text there is no last field to replace, so the new name is dropped.
  single.SetText("oneword");
  single.SetLabelName("X");
  EXPECT_EQ(single.GetText(), "oneword");
}

}  // namespace
}  // namespace vyd::mainprogram
