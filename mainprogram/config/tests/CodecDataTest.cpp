// Codec slots: device parameters, encoder numbers and the texts of lists, titles and the
// settings block.
#include <gtest/gtest.h>

#include <vector>

#include "mainprogram/config/CodecData.h"

namespace vyd::mainprogram {
namespace {

// Builds codec records through their setters or through raw parameter replies, then compares the
// getters and the formatted texts with literal results. The address and the equipment byte
// together select the wording, so most tables vary these two and keep the rest at the defaults of
// a new record. Each test makes its own records; nothing is shared between them and their order
// does not matter.
CCodecData Codec(uint8_t address, uint8_t equipment) {
  CCodecData c;
  c.SetAddress(address);
  c.SetEquipment(equipment);
  return c;
}

TEST(CodecRecord, ANewRecordIsTheFirstSlotOfTheBasicUnit) {
  CCodecData c;
  EXPECT_EQ(c.GetAddress(), 0);
  EXPECT_EQ(c.GetLevelIn(), 2);
  EXPECT_EQ(c.GetImpedance(), 1);
  EXPECT_EQ(c.GetLci(), 60);
  // The argument is a zero-based list index and is printed one higher; the slot number, taken from
  // address 0, is raised by one in the same way.
  EXPECT_EQ(c.FormatSlotLine(0), "              1    Basic, Slot   1");
  EXPECT_EQ(c.FormatTitle(0), "Encoder  1 : Basic Unit,    Slot   1");
}

TEST(CodecRecord, DeviceParameters) {
  struct Case {
    uint8_t code, value;
    int levelIn, impedance, interface, copy, copyRight, pad;
  } cases[] = {
      {2, 0xFA, -6, 1, 0, 0, 0, 0}, {2, 5, 5, 1, 0, 0, 0, 0},   {5, 200, 2, 200, 0, 0, 0, 0},
      {9, 1, 2, 1, 1, 0, 0, 0},     {14, 1, 2, 1, 0, 1, 0, 0},  {15, 1, 2, 1, 0, 0, 1, 0},
      {19, 3, 2, 1, 0, 0, 0, 3},    {3, 9, 2, 1, 0, 0, 0, 0},   {25, 9, 2, 1, 0, 0, 0, 0},
      {1, 9, 2, 1, 0, 0, 0, 0},
  };
  // Every case starts from a new record, so a field that its code does not touch must still show
  // the default, 2 for the input level and 1 for the impedance. Codes 1, 3 and 25 change none of
  // the six values. The level is read as a signed byte, 0xFA giving 250 - 256 = -6, while an
  // impedance of 200 stays 200.
  for (const Case& c : cases) {
    CCodecData codec;
    codec.SetParameter(c.code, c.value);
    EXPECT_EQ((std::vector<int>{codec.GetLevelIn(), codec.GetImpedance(), codec.GetInterface(), codec.GetCopy(),
                                codec.GetCopyRight(), codec.GetPad()}),
              (std::vector<int>{c.levelIn, c.impedance, c.interface, c.copy, c.copyRight, c.pad}))
        << int(c.code);
  }
}

TEST(CodecRecord, TheModelByteMakesAnAdrConverterOnExternalAddresses) {
  CCodecData ext = Codec(120, 0);
  ext.SetParameter(24, 1);
  EXPECT_TRUE(ext.IsAdrConverter());
  EXPECT_EQ(ext.GetReservedSlots(), 3);
  // The same model byte is stored as the equipment here too, but at address 130 it neither
  // reserves slots nor makes the record a converter.
  CCodecData enc = Codec(130, 0);
  enc.SetParameter(24, 1);
  EXPECT_EQ(enc.GetEquipment(), 1);
  EXPECT_EQ(enc.GetReservedSlotCount(), 0);
  EXPECT_FALSE(enc.IsAdrConverter());
}

TEST(CodecRecord, ParameterRepliesWithANameEntry) {
  // A reply is a run of code and value pairs, except that code 57 is followed by a text. The text
  // ends at the zero byte, yet the pair 19, 7 behind it is not applied.
  const uint8_t reply[] = {2, 5, 57, 'N', 'A', 'M', 'E', 0, 19, 7};
  CCodecData dab = Codec(129, 18);
  dab.SetParameters(reply, sizeof reply);
  EXPECT_EQ(dab.GetLevelIn(), 5);
  EXPECT_EQ(dab.GetName(), "NAME");
  EXPECT_EQ(dab.GetPad(), 0);  // the name took the rest

  // The same bytes on a board at address 4 still set the level, but the name entry leaves the name
  // empty.
  CCodecData board = Codec(4, 2);
  board.SetParameters(reply, sizeof reply);
  EXPECT_EQ(board.GetLevelIn(), 5);
  EXPECT_EQ(board.GetName(), "");

  // Without a closing zero the name ends where the given size ends.
  const uint8_t open[] = {57, 'D', 'A', 'B', '+'};
  CCodecData plus = Codec(140, 19);
  plus.SetParameters(open, sizeof open);
  EXPECT_EQ(plus.GetName(), "DAB+");

  const uint8_t odd[] = {19, 4, 2};  // a last code without its value
  CCodecData c;
  c.SetParameters(odd, sizeof odd);
  EXPECT_EQ(c.GetPad(), 4);
  EXPECT_EQ(c.GetLevelIn(), 2);
}

TEST(CodecRecord, EncoderNumbers) {
  struct Case {
    uint8_t address;
    // Numbers are not unique: 131 and 132 both give 3. Address 255 gives -1, which the list lines
    // and titles print as it is.
    int number;
  } cases[] = {{0, 1}, {100, 1}, {129, 1}, {130, 2}, {131, 3}, {132, 3}, {133, 4}, {135, 6}, {254, 95}, {255, -1}};
  for (const Case& c : cases) EXPECT_EQ(Codec(c.address, 18).GetEncoderNumber(), c.number) << int(c.address);
}

TEST(CodecRecord, ListLinesAndTitles) {
  // The expected extension and slot fit the low seven bits of the address divided by four: 0x45 is
  // 69, 4 * 17 + 1, so extension 17, slot 2; 200 leaves 72, 4 * 18 + 0, so extension 18, slot 1.
  // The external and encoder addresses get texts of their own.
  struct Case {
    CCodecData codec;
    const char* slotLine;
    const char* title;
  } cases[] = {
      {Codec(133, 19), "              3    DAB+ Encoder, Adr. 4", "Encoder  3 : KORVA QX5 DAB+, Adr. 4"},
      {Codec(129, 18), "              3    DAB Encoder, Adr. 1", "Encoder  3 : KORVA QX5 DAB, Adr. 1"},
      {Codec(255, 18), "              3    DAB Encoder, Adr. -1", "Encoder  3 : KORVA QX5 DAB, Adr. -1"},
      {Codec(113, 1), "              3    ADR Converter extern", "ADR Converter  3                 "},
      {Codec(128, 2), "              3    Ext. Audio Src.", "Ext. Audio Src.  3"},
      {Codec(0x45, 2), "              3    Extension 17, Slot   2", "Encoder  3 : Extension  17, Slot   2"},
      {Codec(3, 2), "              3    Basic, Slot   4", "Encoder  3 : Basic Unit,    Slot   4"},
      {Codec(200, 2), "              3    Extension 18, Slot   1", "Encoder  3 : Extension  18, Slot   1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.codec.FormatSlotLine(2), c.slotLine);
    EXPECT_EQ(c.codec.FormatTitle(2), c.title);
  }
}

TEST(CodecRecord, ModelTexts) {
  // Bits above the low five can change the text: 1 | (2 << 5) is a decoder at address 0 and at
  // 200, whereas a plain 1 is a converter at 120 and unknown at 10.
  struct Case {
    uint8_t address, equipment;
    const char* text;
  } cases[] = {
      {0, 0, "?"},
      {0, 17, "?"},
      {0, 31, "?"},
      {0, 1 | (2 << 5), "Decoder T3"},
      {200, 1 | (2 << 5), "Decoder T3"},
      {120, 1, "ADR Converter"},
      {10, 1, "?"},
      {0, 2, "Layer II Codec"},
      {0, 5, "Layer III Codec"},
      {0, 7, "Decoder"},
      {0, 8, "Decoder T2"},
      {0, 10, "Layer II/III Codec"},
      {0, 14, "Layer II Encoder"},
      {0, 12, "Layer III Encoder"},
      {0, 16, "Layer II/III Encoder"},
      {130, 18, "KORVA QX5 DAB"},
      {130, 19 | (1 << 5), "KORVA QX5 DAB+"},
  };
  for (const Case& c : cases) EXPECT_EQ(Codec(c.address, c.equipment).GetModelText(), c.text) << int(c.equipment);
}

TEST(CodecRecord, TheSettingsBlock) {
  // The address appears in hexadecimal in the block, so 0x81 reads 81 and not 129.
  CCodecData c = Codec(0x81, 18);
  c.SetLevelIn(-3);
  c.SetImpedance(0);
  c.SetInterface(1);
  c.SetCopy(1);
  c.SetCopyRight(0);
  c.SetPad(2);
  EXPECT_EQ(c.FormatParameters(), std::string(64, '-') +
                                      "\nAudio Encoder 81\nLevel In : -3\nImpedance : 0\nDigital Input : 1\n"
                                      "Original : 1\nCopyright : 0\nPAD : 2\n");
}

}  // namespace
}  // namespace vyd::mainprogram
