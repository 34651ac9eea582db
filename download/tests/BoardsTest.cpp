// The audio data and board records: their parameter codes, their board answers (read
// within their length), the type table and report texts, the board list's lookups, and
// their archive forms.
#include <gtest/gtest.h>

#include "download/AudioBoard.h"
#include "download/AudioBoardList.h"
#include "download/Reply.h"
#include "download/ReplyFlags.h"
#include "download/tests/FakeInterface.h"

namespace vyd::download::testing {
namespace {

// A board's answer: type 0xA5, address, sub-command, then the bytes from position 8.
Bytes Answer(uint8_t address, uint8_t sub, const Bytes& from8 = {}) {
  // Two bytes go ahead of from8, so from8[i] lands at telegram position 8 + i: the type is at 5,
  // the address at 6 and the sub-command at 7.
  Bytes data(2 + from8.size(), 0);
  data[0] = address;
  data[1] = sub;
  for (size_t i = 0; i < from8.size(); ++i) data[2 + i] = from8[i];
  return DeviceTelegram(TGT_ENCODER_REPLY, data);
}
bool Handle(CAudioBoard& board, const Bytes& answer, CReplyFlags& flags) {
  // The reply is given the telegram's real length, so an answer built short below also reaches the
  // board as a short one.
  return board.OnBoardTelegram(CReply(answer.data(), answer.size()), flags);
}

TEST(AudioData, BitRatesChannelModesAndSamplingRates) {
  // The last two entries are codes without a rate: 9 lies between known codes, 38 follows the
  // highest one listed, and both give 0.
  const std::pair<uint8_t, uint32_t> rates[] = {{1, 32000},  {8, 160000}, {11, 192000}, {27, 448000},
                                                {28, 40000}, {29, 56000}, {32, 62400},  {37, 374400},
                                                {9, 0},      {38, 0}};
  for (const auto& [code, bps] : rates) EXPECT_EQ(BitRateOfCode(code), bps) << static_cast<int>(code);
  CAudioData d;
  const char* const modes[] = {"Stereo",     "Joint Stereo", "Dual", "Mono (L+R)/2",
                               "Mono Links", "Mono Rechts",  "?"};
  // The loop runs one past the six known modes, so m = 6 checks the first value without a text.
  for (uint8_t m = 0; m < 7; ++m) {
    d.channelMode = m;
    EXPECT_EQ(d.ChannelModeText(), modes[m]);
  }
  // 0xFF is what a record holds until a mode is set, as the expected archive bytes further down
  // show, so it has to read as unknown.
  d.channelMode = 0xFF;
  EXPECT_EQ(d.ChannelModeText(), "?");
  const std::pair<uint8_t, int> sampling[] = {{0, 32}, {1, 44}, {2, 48}, {3, 0}, {0xFF, 0}};
  for (const auto& [code, khz] : sampling) {
    d.samplingRate = code;
    EXPECT_EQ(d.SamplingRateKHz(), khz);
  }
}

TEST(AudioData, EncoderAndDecoderTakeTheirOwnParameterCodes) {
  struct Case {
    uint8_t code;
    bool encoder, decoder;
  };
  // A code belongs to the encoder, to the decoder or to neither. Codes 19 and 24 are refused by
  // both because the board itself takes them.
  const Case cases[] = {{2, true, false},   {5, true, false},   {9, true, false},    {11, true, false},
                        {12, true, false},  {13, true, false},  {34, true, false},   {28, true, false},
                        {3, false, true},   {10, false, true},  {35, false, true},   {41, false, true},
                        {42, false, true},  {43, false, true},  {46, false, true},   {59, false, true},
                        {19, false, false}, {24, false, false}, {0x39, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    // New records for each code keep a value set by one case from reaching the next.
    CAudioEncoderData e;
    CAudioDecoderData d;
    EXPECT_EQ(e.SetParameter(c.code, 0xA7), c.encoder);
    EXPECT_EQ(d.SetParameter(c.code, 0xA7), c.decoder);
  }
  CAudioDecoderData d;
  d.SetParameter(46, 0xA7);  // 101 00111
  EXPECT_EQ(d.packedLow, 0x07);
  EXPECT_EQ(d.packedHigh, 0x05);
  d.SetParameter(10, 200);
  EXPECT_EQ(d.parameterB, 200);
  CAudioEncoderData e;
  // The return value says that a code is known, not that it changed something: 28 is accepted, yet
  // the record still equals a new one.
  e.SetParameter(28, 9);  // known without effect
  EXPECT_TRUE(e.IsEqual(CAudioEncoderData()));
  // Code 5 sets parameterD, which belongs to the encoder record alone, so the comparison and the
  // copy have to cover that field besides the shared ones.
  e.SetParameter(5, 9);
  EXPECT_EQ(e.parameterD, 9);
  EXPECT_FALSE(e.IsEqual(CAudioEncoderData()));
  CAudioEncoderData copy;
  copy.CopyFrom(e);
  EXPECT_TRUE(copy.IsEqual(e));

  CReplyFlags flags;
  CAudioDecoderData q;
  // The bytes stand at positions 8 to 11: the flag is read from 9, qValue1 from 10 and qValue2
  // from 11. The distinct values would show a shift by one position.
  const Bytes answer = Answer(0x85, 0x51, {0, 1, 0x10, 0x20});
  EXPECT_TRUE(q.OnBoardTelegram(CReply(answer.data(), answer.size())));
  EXPECT_EQ(q.flagQ, 1);
  EXPECT_EQ(q.qValue1, 0x10);
  EXPECT_EQ(q.qValue2, 0x20);
}

TEST(AudioBoard, TheParameterListGoesToTheRecordsAndANameOnlyToAQx5Unit) {
  struct Case {
    std::string name;
    uint8_t address;
    uint8_t type;
    std::string expectedName;
  };
  // Both conditions are needed for the name: type 18 or 19, and an address in the upper range. The
  // second case fails on the address 0x23, the third on the type 2, and both keep the default name
  // "Codec".
  const Case cases[] = {
      {"a QX5 unit takes the name", 0x86, 18, "Studio 2"},
      {"a QX5 type at a low address does not", 0x23, 19, "Codec"},
      {"a codec does not", 0x86, 2, "Codec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioCodecBoard board;
    board.SetAddress(c.address);
    // After the byte at position 8 come pairs of code and value: 24 sets the type, 12 the
    // encoder's bit rate, 42 the decoder's and 19 the status bits. The name code comes last,
    // because its text has no length or terminator and runs to the end of the telegram.
    Bytes list = {0,   24,  c.type, 12,  7,   42,  3,   19, 0xFF, kBoardNameCode,
                  'S', 't', 'u',    'd', 'i', 'o', ' ', '2'};
    CReplyFlags flags;
    EXPECT_TRUE(Handle(board, Answer(c.address, kBoardParameterList, list), flags));
    EXPECT_EQ(board.Type(), c.type);
    EXPECT_EQ(board.Encoder().bitRate, 7);
    EXPECT_EQ(board.Decoder().bitRate, 3);
    // Bit 0x10 of parameter 19 is not kept, so 0xFF is stored as 0xEF.
    EXPECT_EQ(board.StatusBits(), 0xEF);
    EXPECT_EQ(board.Name(), c.expectedName);
  }
}

TEST(AudioBoard, BoardInformationAnswer80AndAlarms) {
  CReplyFlags flags;
  CAudioCodecBoard board;
  board.SetAddress(0x85);
  // A type 2 board ignores a name in its parameter list, but it does take the one in the board
  // information below.
  board.SetParameter(24, 2);
  // The answer reaches exactly to position 109, the last one read. The vector begins at position
  // 8, so position p has index p - 8; the version at 50, for example, goes to index 42.
  Bytes info(110 - 8, 0);
  const std::string version = "V3.01.0007X";  // 11 characters: ten are taken
  std::copy(version.begin(), version.end(), info.begin() + (50 - 8));
  const std::string name = "Codec Studio 12345";
  // The field holds 13 characters, so "Codec Studio 12345" is cut after the second space, and that
  // trailing space stays in the name.
  std::copy(name.begin(), name.end(), info.begin() + (81 - 8));
  // Each half of the byte is one digit of the text: 0x35 gives 3 and 5, shown as "3.5".
  info[109 - 8] = 0x35;
  EXPECT_TRUE(Handle(board, Answer(0x85, kBoardInformation, info), flags));
  EXPECT_EQ(board.VersionText(), "V3.01.0007");
  EXPECT_EQ(board.Name(), "Codec Studio ");
  EXPECT_EQ(board.BootEpromVersion(), 0x35);
  EXPECT_EQ(board.BootEpromText(), "3.5");

  // a short answer leaves what it does not reach
  EXPECT_TRUE(Handle(board, Answer(0x85, kBoardInformation, Bytes(30, 0)), flags));
  // Thirty bytes end at position 37, before the version at 50 and the name at 81, so the zeros
  // must not blank either text.
  EXPECT_EQ(board.VersionText(), "V3.01.0007");
  EXPECT_EQ(board.Name(), "Codec Studio ");

  // The answer byte is at position 10 and the enable flag at 13. The flag counts only in an answer
  // of 15 bytes: the 14-byte one below also has 1 at position 13, yet it turns the flag off.
  EXPECT_TRUE(Handle(board, Answer(0x85, kBoardAnswer80, {0, 0, 9, 0, 0, 1, 0}), flags));  // 15 bytes
  EXPECT_EQ(board.Answer80Byte(), 9);
  EXPECT_TRUE(board.CtEnabled());
  EXPECT_TRUE(Handle(board, Answer(0x85, kBoardAnswer80, {0, 0, 8, 0, 0, 1}), flags));  // 14 bytes
  EXPECT_EQ(board.Answer80Byte(), 8);
  EXPECT_FALSE(board.CtEnabled());

  // The alarm bytes begin at position 9. In the first one, 0x02 (bit 1) stands for alarm 2, and
  // flag 16 reports that an alarm changed.
  EXPECT_TRUE(Handle(board, Answer(0x85, kBoardAlarms, {0, 0x02, 0, 0}), flags));
  EXPECT_TRUE(board.Alarms().IsActive(2));
  EXPECT_TRUE(flags.Test(16));
  flags.ClearAll();
  // The alarms keep change marks of their own besides the reply flags. Both are cleared, so flag
  // 16 after the repeated answer could come only from that answer.
  board.Alarms().ClearChanged();
  EXPECT_TRUE(Handle(board, Answer(0x85, kBoardAlarms, {0, 0x02, 0, 0}), flags));
  EXPECT_FALSE(flags.Test(16));                                              // nothing changed
  EXPECT_TRUE(Handle(board, Answer(0x85, kBoardAlarms, {0, 0x01}), flags));  // bit 0: every alarm
  // The answer carries a single alarm byte, but its bit 0 switches on all 24 alarms, including
  // those whose bytes were not sent.
  for (int a = 1; a <= 24; ++a) EXPECT_TRUE(board.Alarms().IsActive(a)) << a;
  EXPECT_FALSE(board.Alarms().IsActive(25));  // three alarm bytes
  EXPECT_TRUE(flags.Test(16));

  // a single parameter answer and one the board does not know
  EXPECT_TRUE(Handle(board, Answer(0x85, 54, {0}), flags));
  // In a single parameter answer the sub-command is the parameter code and the value is at
  // position 8; the value 0 for code 54 means a good state.
  EXPECT_TRUE(board.StateOk());
  EXPECT_FALSE(Handle(board, Answer(0x85, 99, {1}), flags));
  EXPECT_FALSE(Handle(board, Answer(0x85, 54), flags));  // no value
}

TEST(AudioBoard, TypesAndReportTexts) {
  struct Case {
    uint8_t type;
    const char* text;
    BoardKind kind;
    bool aes;
  };
  // The text alone does not tell types apart: 8 and 17, like 11 and 14, share text and kind but
  // differ in AES/EBU. Types 1, 18 and 19 have a text but no kind.
  const Case cases[] = {
      {1, "Decoder T3", BoardKind::None, false},
      {2, "Layer II Codec", BoardKind::Codec, true},
      {5, "Layer III Codec", BoardKind::Codec, true},
      {6, "Decoder", BoardKind::DecoderBoard, true},
      {8, "Decoder T2", BoardKind::Decoder, false},
      {10, "Layer II/III Codec", BoardKind::Codec, true},
      {11, "Layer II Encoder", BoardKind::Encoder, false},
      {14, "Layer II Encoder", BoardKind::Encoder, true},
      {16, "Layer II/III Encoder", BoardKind::Encoder, true},
      {17, "Decoder T2", BoardKind::Decoder, true},
      {18, "QX5 DAB", BoardKind::None, false},
      {19, "QX5 DAB+", BoardKind::None, false},
      {20, "?", BoardKind::None, false},
      {0, "?", BoardKind::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    CAudioBoard b;
    b.SetParameter(24, c.type | 0x20);  // the low five bits
    EXPECT_EQ(b.Type(), c.type);
    EXPECT_EQ(b.TypeText(), c.text);
    EXPECT_EQ(b.Kind(), c.kind);
    EXPECT_EQ(b.AesEbuText(), c.aes ? "yes" : "no");
  }
  // Types 18 and 19 show one number in brackets, the others a pair. For 0x86 the number is 6 less
  // one, because 0x83 is left out of the count; 0x81 lies below it and stays 1.
  const std::tuple<uint8_t, uint8_t, const char*> addresses[] = {
      {0x86, 18, "86 (5)"},  {0x81, 19, "81 (1)"},  {0x83, 18, "83 (3)"},  // 0x83 is passed over
      {0xFF, 18, "ff (-1)"}, {0x23, 2, "23 (9/4)"}, {0x85, 2, "85 (2/2)"},
  };
  for (const auto& [address, type, text] : addresses) {
    CAudioBoard b;
    b.SetAddress(address);
    b.SetParameter(24, type);
    EXPECT_EQ(b.AddressText(), text);
  }
  CAudioBoard boot;
  EXPECT_EQ(boot.BootEpromText(), "0.0");
}

TEST(AudioBoardList, FindTakesAnIndexBeforeAnAddress) {
  CAudioBoardList list;
  list.ResizeBoards(3, nullptr, 0);
  list.Board(0)->SetAddress(2);
  list.Board(1)->SetAddress(0x85);
  list.Board(2)->SetAddress(0x86);
  EXPECT_EQ(list.Find(2), list.Board(2));  // the third board, although board 0 has address 2
  // 0x85 is 133, far beyond the three indexes, so the lookup goes on to the addresses. 0x90 and -1
  // match neither and give null.
  EXPECT_EQ(list.Find(0x85), list.Board(1));
  EXPECT_EQ(list.Find(0x90), nullptr);
  EXPECT_EQ(list.Find(-1), nullptr);
  CReplyFlags flags;
  // The reply is routed by its address, 0x86, to the third board, where code 24 then sets the
  // type.
  const Bytes answer = Answer(0x86, 24, {8});
  EXPECT_TRUE(list.Dispatch(CReply(answer.data(), answer.size()), flags));
  EXPECT_EQ(list.Board(2)->Type(), 8);
}

TEST(AudioBoardList, ComesBackFromItsArchive) {
  CAudioBoardList list;
  list.ResizeBoards(2, nullptr, 0);
  // This is a reference to the board inside the list, so what is set here is what gets archived.
  CAudioCodecBoard& b = *list.Board(1);
  b.SetAddress(0x86);
  b.SetParameter(19, 0x33);
  b.SetParameter(50, 4);
  b.Encoder().SetParameter(12, 7);
  b.Encoder().SetParameter(5, 1);
  b.Decoder().SetParameter(46, 0xA7);
  b.Decoder().SetParameter(59, 1);
  b.Decoder().parameterE = 0x0E;
  platform::ArchiveWriter w;
  CArchive out(w);
  list.Serialize(out);
  // the count, then each board: name, address, answer-80 byte, status bits, parameter 50,
  // the decoder record, then the encoder record
  const Bytes board1 = {5, 'C', 'o', 'd', 'e', 'c', 0x86, 5, 0x23, 0, 0, 0, 4,
                        // decoder: low, high, B, C, bit rate, mode, A, sampling; E, Q, Q2, Q1
                        0x07, 0x05, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0E, 1, 0, 0, 0, 0xFF, 0xFF,
                        // encoder: the same base, then D
                        0, 0, 0, 0, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 1};
  // Without this check, stepping back from the end by the size of board1 could leave the buffer.
  ASSERT_GE(w.Bytes().size(), 4 + board1.size());
  EXPECT_EQ(Bytes(w.Bytes().begin(), w.Bytes().begin() + 4), (Bytes{2, 0, 0, 0}));
  // Board 1 is written last, so its bytes are the tail of the archive; the bytes of board 0 before
  // it are not compared.
  EXPECT_EQ(Bytes(w.Bytes().end() - static_cast<long>(board1.size()), w.Bytes().end()), board1);

  CAudioBoardList back;
  platform::ArchiveReader r(w.Bytes());
  CArchive in(r);
  back.Serialize(in);
  ASSERT_EQ(back.Count(), 2u);
  EXPECT_TRUE(back.Board(1)->IsEqual(b));  // both records
  EXPECT_EQ(back.Board(1)->Address(), 0x86);
  EXPECT_EQ(back.Board(1)->StatusBits(), 0x23);
  // Reading has to use up exactly what was written; a field left out on one side would leave bytes
  // over or run short.
  EXPECT_TRUE(r.AtEnd());

  CAudioBoardList copy;
  copy.Assign(list);
  ASSERT_EQ(copy.Count(), 2u);
  // The qualified call picks the base class's comparison, whatever the codec board declares of its
  // own.
  EXPECT_TRUE(copy.Board(1)->CAudioBoard::IsEqual(b));
  EXPECT_TRUE(copy.Board(1)->IsEqual(b));

  // a count beyond what the archive holds is refused
  platform::ArchiveWriter bad;
  // The archive consists of this count alone, without a single board behind it.
  bad.WriteI32(1000);
  platform::ArchiveReader br(bad.Bytes());
  CArchive bin(br);
  EXPECT_THROW(back.Serialize(bin), platform::ArchiveError);
}

}  // namespace
}  // namespace vyd::download::testing
