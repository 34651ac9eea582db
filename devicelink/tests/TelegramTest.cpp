// The telegram objects: the builders' bytes, the checked byte access, copies and clones
// that keep their class, and the archive form both ways.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devicelink/Telegram.h"
#include "devicelink/TelegramFrame.h"

namespace vyd::devicelink {
namespace {

std::vector<uint8_t> BytesOf(const CTelegram& t) { return {t.Bytes().begin(), t.Bytes().end()}; }

TEST(TelegramObjects, TheBuildersFillHeaderTypeDataLengthAndDelay) {
  struct Case {
    std::string name;
    std::unique_ptr<CTelegram> telegram;
    int kind;  // 0 command, 1 encoder, 2 text
    std::vector<uint8_t> data;
    std::string text;
    int32_t delay;
    uint8_t subAddress;
    std::vector<uint8_t> bytes;
  };
  // The length byte counts header, data and, for a text, the closing NUL: "reset" gives 6 + 5 + 1
  // = 12. The sub-address goes into byte 1, which is 0 in the other cases.
  Case cases[] = {
      {"a command", std::make_unique<CCommandTelegram>(), 0, {42, 1}, "", 0, 0, {7, 0, 3, 0, 8, 'l', 42, 1}},
      {"an encoder command", std::make_unique<CEncoderTelegram>(), 1, {0xFF, 0x01}, "", 150, 0,
       {7, 0, 3, 0, 8, 0xA4, 0xFF, 0x01}},
      {"a console text", std::make_unique<CTextTelegram>(), 2, {}, "reset", 0, 0,
       {7, 0, 3, 0, 12, 'p', 'r', 'e', 's', 'e', 't', 0}},
      {"a console text to a sub-address", std::make_unique<CTextTelegram>(), 2, {}, "go", 20, 5,
       {7, 5, 3, 0, 9, 'p', 'g', 'o', 0}},
      {"a command with only its code", std::make_unique<CCommandTelegram>(), 0, {28}, "", 0, 0, {7, 0, 3, 0, 7, 'l', 28}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTelegram& t = *c.telegram;
    t.SetByte(1, 9);  // every builder writes the header anew
    bool ok = false;
    if (c.kind == 0) ok = BuildCommandTelegram(t, c.delay, c.data);
    if (c.kind == 1) ok = BuildEncoderTelegram(t, c.delay, c.data);
    if (c.kind == 2) ok = BuildTextTelegram(t, c.text, c.delay, c.subAddress);
    ASSERT_TRUE(ok);
    EXPECT_EQ(BytesOf(t), c.bytes);
    EXPECT_EQ(t.Length(), c.bytes.size());
    EXPECT_EQ(t.Type(), c.bytes[5]);
    EXPECT_EQ(t.Delay, c.delay);
  }
}

// No access leaves the 300 bytes, and no telegram grows past 255.
TEST(TelegramObjects, AccessAndBuildersStayInsideTheirBounds) {
  CCommandTelegram t;
  EXPECT_EQ(t.Length(), 0u);
  EXPECT_EQ(t.MaxLength(), 254u);
  // Index 299 is accepted although the telegram's length is still 0: the bound is the storage, not
  // the length.
  EXPECT_TRUE(t.SetByte(299, 1));
  EXPECT_FALSE(t.SetByte(300, 1));
  EXPECT_EQ(t.GetByte(300), 0);
  EXPECT_EQ(t.BytesAt(300), nullptr);
  EXPECT_NE(t.BytesAt(299), nullptr);
  const uint8_t source[300] = {};
  EXPECT_TRUE(t.WriteBytes(0, source, 300));
  EXPECT_TRUE(t.WriteBytes(290, source, 10));
  EXPECT_FALSE(t.WriteBytes(291, source, 10));
  // In 32 bits 0xFFFFFFF0 + 0x20 comes to 0x10, which a plain check of the sum against 300 would
  // accept.
  EXPECT_FALSE(t.WriteBytes(0xFFFFFFF0u, source, 0x20)) << "a position and count that wrap";
  EXPECT_FALSE(t.WriteBytes(0, nullptr, 1));
  EXPECT_FALSE(t.SetLength(256));
  EXPECT_TRUE(t.SetLength(255));
  EXPECT_EQ(t.Length(), 255u);

  // 249 data bytes and the six header bytes make exactly 255; the byte added next makes 256, which
  // the length byte cannot hold.
  std::vector<uint8_t> data(249, 1);
  EXPECT_TRUE(BuildCommandTelegram(t, 0, data));
  EXPECT_EQ(t.Length(), 255u);
  data.push_back(1);
  // Puts a short known telegram with delay 7 in place, so that a byte or delay changed by the two
  // refused builds with delay 9 would show.
  ASSERT_TRUE(BuildCommandTelegram(t, 7, {1, 2}));
  EXPECT_FALSE(BuildCommandTelegram(t, 9, data));
  EXPECT_FALSE(BuildEncoderTelegram(t, 9, data));
  EXPECT_EQ(BytesOf(t), (std::vector<uint8_t>{7, 0, 3, 0, 8, 'l', 1, 2})) << "a refused build changes nothing";
  EXPECT_EQ(t.Delay, 7);
  // The NUL counts too: 6 + 248 + 1 = 255 fits, one more character does not.
  EXPECT_TRUE(BuildTextTelegram(t, std::string(248, 'a'), 0, 0));
  EXPECT_EQ(t.Length(), 255u);
  EXPECT_FALSE(BuildTextTelegram(t, std::string(249, 'a'), 0, 0));
  // a text ends at its NUL
  EXPECT_TRUE(BuildTextTelegram(t, std::string("ab\0cd", 5), 0, 0));
  EXPECT_EQ(BytesOf(t), (std::vector<uint8_t>{7, 0, 3, 0, 9, 'p', 'a', 'b', 0}));

  // A plain buffer has no telegram length: it reports its full 300 bytes, and SetLength is refused
  // without effect.
  CTelegramBuffer buffer;
  EXPECT_EQ(buffer.Length(), 300u);
  EXPECT_EQ(buffer.Capacity, 300u);
  EXPECT_EQ(buffer.MaxLength(), 0u);
  EXPECT_EQ(buffer.Type(), 0);
  EXPECT_FALSE(buffer.SetLength(10));
  EXPECT_EQ(buffer.Length(), 300u);
}

TEST(TelegramObjects, ClonesAndCopiesKeepTheirClassBytesAndDelay) {
  CEncoderTelegram e;
  ASSERT_TRUE(BuildEncoderTelegram(e, 150, {0x21, 57, 1, 2, 3}));
  e.SetByte(200, 0x77);  // beyond the telegram: a copy does not carry it
  const std::unique_ptr<CTelegramBuffer> clone = e.Clone();
  // The clone comes back as a base class pointer, so this cast is what proves that Clone built the
  // derived class.
  auto* encoder = dynamic_cast<CEncoderTelegram*>(clone.get());
  ASSERT_NE(encoder, nullptr);
  EXPECT_STREQ(clone->RuntimeClassName(), "CEncoderTelegram");
  EXPECT_EQ(BytesOf(*encoder), BytesOf(e));
  EXPECT_EQ(encoder->Delay, 150);
  EXPECT_EQ(encoder->GetByte(200), 0);

  const CTextTelegram text;
  // The temporary clone lives until the end of the full expression, long enough for the cast and
  // the null check.
  EXPECT_NE(dynamic_cast<CTextTelegram*>(text.Clone().get()), nullptr);
  const CCommandTelegram command;
  const auto commandClone = command.Clone();
  EXPECT_NE(dynamic_cast<CCommandTelegram*>(commandClone.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CEncoderTelegram*>(commandClone.get()), nullptr);

  CCommandTelegram copy;
  ASSERT_TRUE(BuildCommandTelegram(copy, 3, {9, 9, 9, 9}));
  // The cast picks the assignment of CTelegram, since the two objects are of different derived
  // classes. The bytes, type byte 0xA4 included, and the delay go over, while copy stays a
  // CCommandTelegram.
  static_cast<CTelegram&>(copy) = e;
  EXPECT_EQ(BytesOf(copy), BytesOf(e));
  EXPECT_EQ(copy.Delay, 150);

  CTelegramBuffer raw;
  raw.SetByte(299, 0x42);
  EXPECT_EQ(raw.Clone()->GetByte(299), 0x42) << "a buffer copies all its 300 bytes";
}

TEST(TelegramObjects, SerializeRoundTrip) {
  // The negative delay shows that the sign survives: -5 is 0xFFFFFFFB, stored low byte first as FB
  // FF FF FF.
  CTextTelegram t;
  ASSERT_TRUE(BuildTextTelegram(t, "reset", -5, 3));
  platform::ArchiveWriter w;
  t.Serialize(w);
  // the length as 32 bits, the twelve bytes, the delay as 32 bits
  std::vector<uint8_t> expected = {12, 0, 0, 0, 7, 3, 3, 0, 12, 'p', 'r', 'e', 's', 'e', 't', 0, 0xFB, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(w.Bytes(), expected);

  CTextTelegram back;
  platform::ArchiveReader r(w.Bytes());
  back.Serialize(r);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(BytesOf(back), BytesOf(t));
  EXPECT_EQ(back.Delay, -5);

  // a buffer stores all its bytes
  CTelegramBuffer buffer;
  buffer.SetByte(0, 1);
  buffer.SetByte(299, 2);
  platform::ArchiveWriter wb;
  buffer.Serialize(wb);
  // Count and bytes only: unlike a telegram, a buffer stores no delay behind them.
  EXPECT_EQ(wb.Bytes().size(), 4u + 300u);
  CTelegramBuffer loaded;
  platform::ArchiveReader rb(wb.Bytes());
  loaded.Serialize(rb);
  EXPECT_EQ(loaded.GetByte(0), 1);
  EXPECT_EQ(loaded.GetByte(299), 2);

  // a count the buffer cannot hold is a damaged archive, and the object keeps its bytes
  std::vector<uint8_t> damaged = {0x2D, 0x01, 0, 0};  // 301
  // Supplies all 301 bytes and four more for a delay, so the error has to come from the count and
  // not from running out of data.
  damaged.resize(4 + 301 + 4, 0xAA);
  platform::ArchiveReader rd(damaged);
  EXPECT_THROW(back.Serialize(rd), platform::ArchiveError);
  EXPECT_EQ(BytesOf(back), BytesOf(t));
  // a truncated archive too
  std::vector<uint8_t> truncated(w.Bytes().begin(), w.Bytes().end() - 2);
  // The cut falls inside the delay: 18 of the 20 bytes remain, so the count and the telegram are
  // whole and only the last field is short.
  platform::ArchiveReader rt(truncated);
  CTextTelegram partial;
  EXPECT_THROW(partial.Serialize(rt), platform::ArchiveError);
}

}  // namespace
}  // namespace vyd::devicelink
