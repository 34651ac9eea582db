// The device's records as the replies fill them: device information, alarm bits,
// parameter blocks, S0 line information, counters and the code-175 record, the console
// output, the telephone-number records and the serial settings record, each read only
// within its reply's length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/AlarmBits.h"
#include "download/Code175Record.h"
#include "download/CodecTelNr.h"
#include "download/CounterRecord.h"
#include "download/DeviceInfo.h"
#include "download/ParameterBuffer.h"
#include "download/Reply.h"
#include "download/S0LineInfo.h"
#include "download/TelegramSender.h"
#include "download/TextSink.h"
#include "download/V24Parameter.h"
#include "download/tests/FakeInterface.h"

namespace vyd::download::testing {
namespace {

// A reply of the device: 'l', the code, and the bytes from position 7 on.
Bytes CommandReply(uint8_t code, Bytes from7, size_t size = 0) {
  // The size is a minimum: the reply grows to hold 7 + from7.size() bytes, and whatever from7 does
  // not cover stays zero. Three bytes in from7 thus give ten bytes, the last at position 9.
  Bytes t(std::max(size, 7 + from7.size()), 0);
  const Bytes head = {3, 0, 7, 0, 0, 'l', code};
  for (size_t i = 0; i < head.size(); ++i) t[i] = head[i];
  for (size_t i = 0; i < from7.size(); ++i) t[7 + i] = from7[i];
  // Position 4 carries the whole length in one byte, so a test that lengthens or cuts the reply
  // afterwards has to set it again.
  t[4] = static_cast<uint8_t>(t.size());
  return t;
}
// Writes the characters without a NUL and grows the buffer only if they reach past its end. A text
// is ended by a zero already lying behind it, or runs on into the next field.
void Put(Bytes& b, size_t at, const std::string& s) {
  if (b.size() < at + s.size()) b.resize(at + s.size(), 0);
  std::copy(s.begin(), s.end(), b.begin() + static_cast<long>(at));
}

TEST(DeviceInfo, ModelAndS0InterfaceFollowTheTypeByte) {
  struct Case {
    uint8_t type;
    std::string model;
    bool s0;
    bool t1, t2, t3, t4, bit0;
  };
  // The model flags overlap: a T1 or T2 type also answers true to IsT3. 0x50 has bit 4 set and bit
  // 5 clear, just like 0x12, so the comparison with 0x50 has to take precedence over the T2 rule.
  const Case cases[] = {
      {0x18, "KORVA T1", true, true, false, true, false, false},  // bit 3 wins
      {0x12, "KORVA T2", true, false, true, true, false, false},  // bit 4 set, bit 5 clear
      {0x30, "KORVA T3", false, false, false, true, false, false},
      {0x50, "KORVA T3", true, false, false, true, false, false},  // T AND 0x70 = 0x50
      {0x00, "KORVA T4", false, false, false, false, true, false},
      {0x21, "KORVA T4", false, false, false, false, true, true},
      {0xFF, "?", false, false, false, false, false, false},  // no reply yet
  };
  for (const Case& c : cases) {
    // The cast makes a failure message show the type as a number; a uint8_t would be printed as a
    // character.
    SCOPED_TRACE(::testing::PrintToString(static_cast<int>(c.type)));
    CDeviceInfo info;
    info.SetType(c.type);
    EXPECT_EQ(info.GetModelText(), c.model);
    EXPECT_EQ(info.HasS0Interface(), c.s0);
    EXPECT_EQ(info.IsT1(), c.t1);
    EXPECT_EQ(info.IsT2(), c.t2);
    EXPECT_EQ(info.IsT3(), c.t3);
    EXPECT_EQ(info.IsT4(), c.t4);
    EXPECT_EQ(info.HasBit0(), c.bit0);
  }
}

TEST(DeviceInfo, FillsFromItsBytesOnlyAndWithinTheReply) {
  CDeviceInfo info;
  EXPECT_EQ(info.Type(), 0xFF);
  // The first byte listed is position 7. Positions 8 and 9 give "2.05" with the second part padded
  // to two decimal digits, position 12 is the type, and 13 and 14 give "1a.0b" in hexadecimal.
  // 0xEE fills positions that must not show up in any of these texts.
  Bytes reply = CommandReply(28, {0xEE, 2, 5, 0xEE, 0xEE, 0x18, 0x1A, 0x0B, 0xEE, 0x01});
  info.Fill(CReply(reply.data(), reply.size()));
  EXPECT_EQ(info.GetQibVersionText(), "2.05 (STI)");
  EXPECT_EQ(info.GetS0VersionText(), "1a.0b");
  EXPECT_EQ(info.GetModelText(), "KORVA T1");

  // a reply that ends after byte 9 changes the versions only
  Bytes shorter = CommandReply(28, {0, 3, 1});
  // Ten bytes end before position 12, so the type and the S0 version keep what the first reply
  // gave them.
  info.Fill(CReply(shorter.data(), shorter.size()));
  EXPECT_EQ(info.GetQibVersionText(), "3.01 (STI)");
  EXPECT_EQ(info.Type(), 0x18);
  EXPECT_EQ(info.GetS0VersionText(), "1a.0b");
}

// ---- alarm bits

TEST(AlarmBits, UpdateKeepsActiveNewLatchedAndChanged) {
  CAlarmBits a;
  // Only the upper half of byte 1 is let through, so the 0xFF that comes in first counts as 0xF0.
  a.EnableMask()[1] = 0xF0;
  struct Step {
    std::vector<uint8_t> in;
    std::vector<uint8_t> active, fresh, latched, changed;
  };
  // The second step builds on the state the first one leaves. Byte 0 goes from 0x01 to 0x03, so
  // only 0x02 is new. Byte 1 falls from 0xF0 to 0x10: nothing is new, the latched bits stay, and
  // the three dropped bits are already among the changed ones. Byte 4 goes back to 0 and still
  // stays latched and changed.
  const Step steps[] = {
      {{0x01, 0xFF, 0, 0, 0x80},
       {0x01, 0xF0, 0, 0, 0x80},
       {0x01, 0xF0, 0, 0, 0x80},
       {0x01, 0xF0, 0, 0, 0x80},
       {0x01, 0xF0, 0, 0, 0x80}},
      {{0x03, 0x10, 0, 0, 0},
       {0x03, 0x10, 0, 0, 0},
       {0x02, 0, 0, 0, 0},
       {0x03, 0xF0, 0, 0, 0x80},
       {0x03, 0xF0, 0, 0, 0x80}},
  };
  for (const Step& s : steps) {
    // Update writes the masked bytes back into its source, so it gets a copy and the table stays
    // as it is.
    std::vector<uint8_t> in = s.in;
    a.Update(in.data());
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a.Active()[i], s.active[i]);
      EXPECT_EQ(a.New()[i], s.fresh[i]);
      EXPECT_EQ(a.Latched()[i], s.latched[i]);
      EXPECT_EQ(a.Changed()[i], s.changed[i]);
    }
    EXPECT_EQ(in[1], s.active[1]);  // the source is masked in place
  }
  // Alarms count from 1, so alarm 2 is bit 1 of byte 0, which is set in 0x03.
  EXPECT_TRUE(a.IsActive(2));
  EXPECT_TRUE(a.AnyChanged());
  // The source has five bytes in this layout, so Update must not read on, and the remaining bytes
  // of the record stay zero.
  for (size_t i = 5; i < 8; ++i) EXPECT_EQ(a.Active()[i], 0);
}

TEST(AlarmBits, SetAlarmWithinTheBytesInUse) {
  CAlarmBits a;
  // Counting from 1, alarm 33 has index 32 = 4 * 8 + 0.
  a.SetAlarm(33, true);  // bit 0 of byte 4
  EXPECT_EQ(a.Active()[4], 0x01);
  EXPECT_EQ(a.New()[4], 0x01);
  EXPECT_EQ(a.Latched()[4], 0x01);
  EXPECT_TRUE(a.IsActive(33));
  // Index 40 falls on bit 0 of byte 5, the first byte past the five in use, so the call has to
  // leave the record alone.
  a.SetAlarm(41, true);  // byte 5 is not in use with 5 bytes
  EXPECT_FALSE(a.IsActive(41));
  EXPECT_EQ(a.Active()[5], 0);
  // The changed bits add up over calls, so they are cleared here to let the next check see the
  // repeated call alone.
  a.ClearChanged();
  a.SetAlarm(33, true);  // already active: nothing
  EXPECT_FALSE(a.AnyChanged());
  a.SetAlarm(33, false);
  EXPECT_FALSE(a.IsActive(33));
  EXPECT_EQ(a.Changed()[4], 0x01);
  EXPECT_EQ(a.Latched()[4], 0x01);  // latched stays
  // The mask holds for SetAlarm as well as for Update; zero in byte 0 shuts out alarms 1 to 8.
  a.EnableMask()[0] = 0;
  a.SetAlarm(1, true);  // masked off: the record keeps no bit of it
  EXPECT_FALSE(a.IsActive(1));
}

TEST(AlarmBits, TheExtendedLayoutReadsThreeMoreBytesAndAssignsTheirChanges) {
  CAlarmBits a;
  // Bytes 5 to 7 now come from positions 25 to 27 of the source, which is why it has to be 28
  // bytes long here.
  a.SetExtendedLayout(true);
  a.SetByteCount(8);
  std::vector<uint8_t> in(28, 0);
  in[25] = 0x0F;
  in[27] = 0x80;
  a.Update(in.data());
  EXPECT_EQ(a.Active()[5], 0x0F);
  EXPECT_EQ(a.Active()[7], 0x80);
  EXPECT_EQ(a.Changed()[5], 0x0F);
  std::vector<uint8_t> again(28, 0);
  again[25] = 0x0F;
  // Byte 5 comes in unchanged and byte 7 falls from 0x80 to 0. If the changes were added up as in
  // the first five bytes, byte 5 would still show 0x0F.
  a.Update(again.data());
  EXPECT_EQ(a.Changed()[5], 0x00);  // assigned, not added to
  EXPECT_EQ(a.Changed()[7], 0x80);
}

// ---- parameter blocks

class RecordingSender : public CTelegramSender {
 public:
  // Keeps each telegram, cut to its own length, with its delay and sub-address, and reports
  // success. The order of the entries is the order of sending.
  bool SendTelegram(CTelegram& t, int subAddress) override {
    sent.push_back({t.Bytes(t.GetLength()), t.PostSendDelay(), subAddress});
    return true;
  }
  struct Sent {
    Bytes bytes;
    uint32_t delay;
    int sub;
    // Compares all three members, so a wrong delay or sub-address fails a test just as a wrong
    // byte does.
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
};

TEST(ParameterBuffer, ConfigurationParametersSendCommandOneAndWaitAfterIndexOne) {
  RecordingSender sender;
  CConfigParameters p;
  p.SetSender(&sender);
  EXPECT_TRUE(p.Set(1, 4, true));
  EXPECT_TRUE(p.Set(2, 9, true));
  // The fourth argument skips a value the block already holds. The call still returns true, since
  // the parameter has the wanted value.
  EXPECT_TRUE(p.Set(2, 9, true, true));  // unchanged: nothing sent
  // With the third argument false the value is stored and no telegram goes out.
  EXPECT_TRUE(p.Set(3, 1, false));
  EXPECT_FALSE(p.Set(0, 1, true));
  // Position 4 holds the length 12; index and value follow the command code at positions 7 and 8,
  // and three 0xFF bytes fill the rest. The pause of 5000 belongs to index 1 alone.
  const std::vector<RecordingSender::Sent> expected = {
      {{7, 0, 3, 0, 12, 'l', 1, 1, 4, 0xFF, 0xFF, 0xFF}, 5000, -1},
      {{7, 0, 3, 0, 12, 'l', 1, 2, 9, 0xFF, 0xFF, 0xFF}, 0, -1},
  };
  EXPECT_EQ(sender.sent, expected);
  EXPECT_EQ(p.Get(3), 1);
  EXPECT_TRUE(p.TestBit(3, 0));
  // Bit 7 joins the 0x01 already stored, which makes 0x81.
  p.SetBit(3, 7, true);
  EXPECT_EQ(p.Get(3), 0x81);
  EXPECT_EQ(sender.sent.size(), 2u);  // bits are not sent

  // index 0 is outside the block whatever the buffer holds
  platform::ArchiveWriter w;
  // The archive holds the raw block with no length in front of it. Every byte is 0x55, so a zero
  // from Get can only come from its range check.
  Bytes bytes(257, 0x55);
  w.WriteBytes(bytes.data(), bytes.size());
  platform::ArchiveReader r(w.Bytes());
  CArchive in(r);
  p.Serialize(in);
  EXPECT_EQ(p.Get(0), 0);
  // Indices 1 to 255 are valid: 255 returns the stored byte, while 256 gives 0 although the
  // archive had a byte for it.
  EXPECT_EQ(p.Get(255), 0x55);
  EXPECT_EQ(p.Get(256), 0);
  EXPECT_TRUE(r.AtEnd());  // 257 bytes
}

TEST(ParameterBuffer, SystemParametersSendCommand106WithoutDelay) {
  RecordingSender sender;
  CSystemParameters p;
  p.SetSender(&sender);
  // Unlike the configuration parameters, this block begins at index 0, and 30 is its last index.
  EXPECT_TRUE(p.Set(0, 7, true));
  EXPECT_TRUE(p.Set(30, 1, true));
  EXPECT_FALSE(p.Set(31, 1, true));
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[0].bytes, (Bytes{7, 0, 3, 0, 12, 'l', 106, 0, 7, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(sender.sent[1].delay, 0u);
  const uint8_t many[40] = {1, 2, 3};
  // The count limits the copy to three bytes, and the first of them replaces the 7 stored above.
  p.CopyFromFirst(many, 3);
  EXPECT_EQ(p.Get(0), 1);
  EXPECT_EQ(p.Get(2), 3);
}

// ---- S0 line information

TEST(S0LineInfo, FillNumbersTakesSixFieldsOfEachCodecNumberWithinTheReply) {
  // Two codec numbers of six fields with nine bytes each take 108 bytes, and 7 + 108 = 115. The
  // first number covers positions 7 to 60, the second 61 to 114.
  Bytes reply = CommandReply(80, {}, 115);
  const char* const first[] = {"0301", "", "123456789", "\xFF", "77", "ABCDEFGHI"};
  // Put writes nothing for the empty text, so that field keeps its zeros and reads as an empty
  // number, unlike the field with 0xFF.
  for (int k = 0; k < 6; ++k) Put(reply, 7 + 9 * static_cast<size_t>(k), first[k]);
  Put(reply, 61, "42");
  Put(reply, 61 + 9 * 5, "last");
  CS0LineInfo s0;
  // Set beforehand so that a field left alone can be told from one that was emptied.
  s0.CodecNumber(0).Number(3) = "kept";
  s0.FillNumbers(CReply(reply.data(), reply.size()));
  const CCodecTelNr& n = s0.CodecNumber(0);
  EXPECT_EQ(n.Number(0), "0301");
  EXPECT_EQ(n.Number(1), "");
  EXPECT_EQ(n.Number(2), "123456789");  // nine characters: the next field's first byte ends it
  EXPECT_EQ(n.Number(3), "kept");       // 0xFF: unchanged
  EXPECT_EQ(n.Number(4), "77");
  EXPECT_EQ(n.Number(5), "ABCDEFGH");  // position 60 is made a NUL
  EXPECT_EQ(s0.CodecNumber(1).Number(0), "42");
  EXPECT_EQ(s0.CodecNumber(1).Number(5), "last");
  EXPECT_EQ(reply[52], 'A');  // the reply itself is left as it came

  // a reply of 64 bytes carries no second number; one of 30 only the first three fields
  CS0LineInfo other;
  other.CodecNumber(0).Number(3) = "old3";
  other.CodecNumber(1).Number(0) = "old";
  // Positions 0 to 29 remain. Field 2 starts at 7 + 2 * 9 = 25 and keeps five characters, while
  // field 3 would start at 34 and is out of reach.
  Bytes shortReply(reply.begin(), reply.begin() + 30);
  shortReply[4] = 30;
  other.FillNumbers(CReply(shortReply.data(), shortReply.size()));
  EXPECT_EQ(other.CodecNumber(0).Number(0), "0301");
  EXPECT_EQ(other.CodecNumber(0).Number(2), "12345");  // cut at the end of the reply
  EXPECT_EQ(other.CodecNumber(0).Number(3), "old3");
  EXPECT_EQ(other.CodecNumber(1).Number(0), "old");
}

TEST(S0LineInfo, FillChannelTakesOneChannelAndIgnoresIndicesAboveFive) {
  // From position 7 on: the channel index, its state, the first common byte, the second value, a
  // zero, the other common byte, and a 16-bit value with the low byte first, so 0x34, 0x12 reads
  // as 0x1234.
  Bytes reply = CommandReply(68, {2, 0x11, 0xC1, 0x22, 0, 0xC2, 0x34, 0x12}, 24);
  // The two texts lie in reverse order: text2 at position 15 and text1 at 24.
  Put(reply, 15, "second");
  Put(reply, 24, "first");
  // The first text now ends with the buffer, so it needs a NUL of its own, and the length byte has
  // to follow.
  reply.push_back(0);
  reply[4] = static_cast<uint8_t>(reply.size());
  CS0LineInfo s0;
  s0.FillChannel(CReply(reply.data(), reply.size()));
  const S0Channel& c = s0.Channel(2);
  EXPECT_EQ(c.state, 0x11);
  EXPECT_EQ(c.second, 0x22);
  EXPECT_EQ(c.value, 0x1234);
  EXPECT_EQ(c.text1, "first");
  EXPECT_EQ(c.text2, "second");
  EXPECT_EQ(s0.Common(0), 0xC1);
  EXPECT_EQ(s0.Common(1), 0xC2);

  // Index 6 is one past the last channel. No earlier fill used the state 0x99, so finding it in a
  // channel would mean that the reply had been stored.
  reply[7] = 6;
  reply[8] = 0x99;
  s0.FillChannel(CReply(reply.data(), reply.size()));
  EXPECT_EQ(s0.Common(0), 0xC1);
  for (int i = 0; i < 6; ++i) EXPECT_NE(s0.Channel(i).state, 0x99);
}

TEST(CounterRecords, AreFourValuesOf24BitsAndAByte) {
  // A record has four values of three bytes and one extra byte, 13 in all. Two of them after
  // position 7 end at 33, and the second starts at 20. Values have the low byte first: 01 02 03
  // reads as 0x030201.
  Bytes reply = CommandReply(21, {0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9, 0, 0, 0x42}, 33);
  reply[20] = 5;
  CCounterRecord first, second;
  first.Fill(CReply(reply.data(), reply.size()), 7);
  second.Fill(CReply(reply.data(), reply.size()), 20);
  EXPECT_EQ(first.Value(0), 0x030201u);
  EXPECT_EQ(first.Value(1), 0xFFFFFFu);
  EXPECT_EQ(first.Value(3), 9u);
  EXPECT_EQ(first.Extra(), 0x42);
  EXPECT_EQ(second.Value(0), 5u);

  // a record the reply does not reach stays
  Bytes shortReply(reply.begin(), reply.begin() + 22);
  // Only two bytes of the second record are left, and the 7 would show if it were read in part.
  // The length byte still says 33, so just the size handed to CReply tells of the cut.
  shortReply[20] = 7;
  second.Fill(CReply(shortReply.data(), shortReply.size()), 20);
  EXPECT_EQ(second.Value(0), 5u);
}

TEST(Code175Record, TakesTwoBytesAndSixTexts) {
  Bytes reply = CommandReply(175, {7, 8}, 64);
  const char* const texts[] = {"a", "bb", "ccc", "d", "e", "f"};
  // The positions come from the record's own table, so this loop follows a change of the layout by
  // itself.
  for (size_t i = 0; i < 6; ++i) Put(reply, CCode175Record::kTextPositions[i], texts[i]);
  // The last text may end with the buffer, so a NUL is added to end it, and the length byte is set
  // anew.
  reply.push_back(0);
  reply[4] = static_cast<uint8_t>(reply.size());
  CCode175Record r;
  r.Fill(CReply(reply.data(), reply.size()));
  EXPECT_EQ(r.Byte(0), 7);
  EXPECT_EQ(r.Byte(1), 8);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.Text(i), texts[i]);
}

// ---- console output

class FakeEdit : public COutputEdit {
 public:
  bool IsWindow() const override { return alive; }
  size_t GetTextLength() const override { return text.size(); }
  // Positions past the end are clamped to it, so a caller can select the end with any large enough
  // number, and ReplaceSel stays within the text.
  void SetSel(size_t start, size_t end) override {
    selStart = std::min(start, text.size());
    selEnd = std::min(end, text.size());
  }
  // Replaces the selection and leaves an empty one behind the inserted text; an empty selection
  // therefore inserts.
  void ReplaceSel(std::string_view t) override {
    text.replace(selStart, selEnd - selStart, t);
    selStart = selEnd = selStart + t.size();
  }
  // Counts CRLF pairs plus one, so a lone CR or LF makes no line and text ending in CRLF has an
  // empty last line.
  int GetLineCount() const override {
    int n = 1;
    for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++n;
    return n;
  }
  int GetFirstVisibleLine() const override { return first; }
  // Adds without clamping, so the tests see the exact distance the sink scrolled.
  void LineScroll(int lines) override { first += lines; }

  std::string text;
  size_t selStart = 0, selEnd = 0;
  bool alive = true;
  int first = 0;
};

TEST(TextSink, AppendEndsEachLineWithCrLf) {
  // CR and LF side by side, in either order, make one line end, while two equal characters make
  // two: "\r\r" becomes two CRLF pairs.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("a\r\nb\n\rc"), "a\r\nb\r\nc"},
      {"one\rtwo\nthree", "one\r\ntwo\r\nthree"},
      {"\r\r", "\r\n\r\n"},
      {"\n\n\r\n", "\r\n\r\n\r\n"},
      {"x\r\n\r\ny\n", "x\r\n\r\ny\r\n"},
      {"no end", "no end"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    FakeEdit edit;
    CTextSink sink;
    sink.SetEdit(&edit);
    sink.Append(in);
    EXPECT_EQ(edit.text, out);
  }
}

TEST(TextSink, AppendsAtTheEndCutsALongTextAndKeepsTheLast21LinesInView) {
  FakeEdit edit;
  CTextSink sink;
  sink.Append("nothing bound");
  sink.SetEdit(&edit);
  edit.text = "start";
  // The selection is put at the start on purpose: unless Append moves it to the end first, the new
  // text would land before "start".
  edit.SetSel(0, 0);
  sink.Append(" more\n");
  EXPECT_EQ(edit.text, "start more\r\n");
  EXPECT_EQ(edit.first, 0);
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "line\n";
  sink.Append(lines);
  EXPECT_EQ(edit.GetLineCount(), 32);
  EXPECT_EQ(edit.first, 32 - 21);

  // The first 32000 characters give way to one line break, and 64001 - 32000 = 32001 of the 'z'
  // stay before the new text.
  edit.text = std::string(64001, 'z');
  sink.Append("tail");
  EXPECT_EQ(edit.text, "\r\n" + std::string(64001 - 32000, 'z') + "tail");

  // Once the window is gone, Append must leave the edit alone.
  edit.alive = false;
  sink.Append("gone");
  EXPECT_EQ(edit.text.substr(edit.text.size() - 4), "tail");
}

// ---- telephone numbers

TEST(TelNr, NamesAndDialTexts) {
  // Blanks are trimmed at the outer ends only. The one after "Anna" stays and the joining one is
  // added, hence two blanks.
  EXPECT_EQ(CName(" Anna ", "Berg ").Text(false), "Anna  Berg");
  EXPECT_EQ(CName("Anna", "Berg").Text(true), "Berg, Anna");
  // The comma appears only when both parts are there.
  EXPECT_EQ(CName("", "Berg").Text(true), "Berg");
  EXPECT_EQ(CName("Anna", "").Text(true), "Anna");

  CCodecTelNr n;
  n.SetPrefix("0049");
  EXPECT_EQ(n.DialText(0), "0049");  // the prefix alone
  n.Number(0) = "301";
  n.Number(2) = "302";
  EXPECT_EQ(n.DialText(0), "0049301");
  EXPECT_EQ(n.DialText(2), "0049302");
  // An empty number gives the prefix alone at index 0 only; at the others it gives nothing, and so
  // does an index past 5.
  EXPECT_EQ(n.DialText(3), "");
  EXPECT_EQ(n.DialText(6), "");
  n.Number(7) = "scratch";
  EXPECT_EQ(n.Number(7), "");  // the scratch string comes back emptied
  EXPECT_EQ(n.Number(0), "301");
}

TEST(TelNr, ANamedCodecNumberComesBackFromItsArchive) {
  CNamedCodecTelNr n;
  n.SetLeading("+");
  n.SetPrefix("0049");
  for (int k = 0; k < 6; ++k) n.Number(k) = "n" + std::to_string(k);
  n.SetType(3);
  n.Name().SetFirst("Anna");
  n.Name().SetLast("Berg");
  // Index 9 leads to the scratch string, which must appear neither in the archive nor in the
  // object read back.
  n.Number(9) = "scratch";
  platform::ArchiveWriter w;
  CArchive out(w);
  n.Serialize(out);
  // leading, prefix, number 0, numbers 1..5, type, first name, last name
  Bytes expected = {1, '+', 4, '0', '0', '4', '9'};
  // Each string is a length byte followed by its characters, so "n0" takes three bytes.
  for (int k = 0; k < 6; ++k) expected.insert(expected.end(), {2, 'n', static_cast<uint8_t>('0' + k)});
  expected.push_back(3);
  expected.insert(expected.end(), {4, 'A', 'n', 'n', 'a', 4, 'B', 'e', 'r', 'g'});
  EXPECT_EQ(w.Bytes(), expected);

  CNamedCodecTelNr back;
  platform::ArchiveReader r(w.Bytes());
  CArchive in(r);
  back.Serialize(in);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(back.Number(k), n.Number(k));
  EXPECT_EQ(back.Leading(), "+");
  EXPECT_EQ(back.Prefix(), "0049");
  EXPECT_EQ(back.Type(), 3);
  EXPECT_EQ(back.Name(), n.Name());
  EXPECT_EQ(back.Number(9), "");

  // Takes over number 0 of the six, and the single text as last name, so no comma appears.
  CNamedTelNr named("Berg", n);
  EXPECT_EQ(named.Number(), "n0");
  EXPECT_EQ(named.Name().Text(true), "Berg");
  CCodecTelNr whole;
  whole.Number(4) = "x";
  whole.SetType(9);
  // The copy also resets what the source does not have: number 4 is emptied and the type goes back
  // to 0.
  whole.CopyWholeFrom(named);
  EXPECT_EQ(whole.Number(0), "n0");
  EXPECT_EQ(whole.Number(4), "");
  EXPECT_EQ(whole.Type(), 0);
  EXPECT_NE(CRuntimeClass::FromName("CNamedCodecTelNr"), nullptr);
  EXPECT_STREQ(CRuntimeClass::FromName("CNamedCodecTelNr")->CreateObject()->GetRuntimeClass()->className,
               "CNamedCodecTelNr");
}

TEST(V24Parameter, TravelsAsPortBaudAndThreeBytes) {
  CV24Parameter p;
  p.port = "COM3";
  p.baudRate = 38400;
  p.dataBits = 7;
  p.parity = 'E';
  p.stopBits = 2;
  platform::ArchiveWriter w;
  CArchive out(w);
  p.Serialize(out);
  // The baud rate is four bytes with the low byte first: 38400 = 0x9600 gives 00 96 00 00.
  EXPECT_EQ(w.Bytes(), (Bytes{4, 'C', 'O', 'M', '3', 0x00, 0x96, 0, 0, 7, 'E', 2}));
  CV24Parameter defaults;
  EXPECT_EQ(defaults.port, "COM1");
  EXPECT_EQ(defaults.baudRate, 19200u);
  EXPECT_EQ(defaults.dataBits, 8);
  EXPECT_EQ(defaults.parity, 0);
  EXPECT_EQ(defaults.stopBits, 0);
}

}  // namespace
}  // namespace vyd::download::testing
