/*
 * Checks mailslots both between two programs and within one. In the first group a helper process
 * is told by text commands to create, read or write a mailslot, and answers with one line each
 * time; waiting for that line keeps the two programs in step. Message contents are compared by
 * length and checksum there, and directly in the second group. The tests cover the name rules, the
 * size limit, time-outs, message order, and what becomes of a writer when its reader goes away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/mailslot/Mailslot.h"
#include "platform/testing/HelperProcess.h"

namespace vyd::platform {
namespace {

using vyd::testing::HelperProcess;

// Must be the same sum as the helper's, since its answers are compared with it. "ab" gives 97 * 31
// + 98 = 3105; long texts wrap round, which is well defined for unsigned. Reading the bytes as
// unsigned char keeps those above 127 from counting as negative.
unsigned Sum(const std::string& text) {
  unsigned sum = 0;
  for (unsigned char c : text) sum = sum * 31 + c;
  return sum;
}

TEST(MailslotAcrossPrograms, CannotBeOpenedBeforeItsReaderCreatedIt) {
  HelperProcess reader("winmsg_helper");
  ASSERT_EQ(reader.Line(), "ready");
  EXPECT_FALSE(MailslotWriter::Open("\\\\.\\MAILSLOT\\VYDCHMK"));
  reader.Command("mailslot-create \\\\.\\MAILSLOT\\VYDCHMK");
  // The answer has to be awaited before opening, because the mailslot comes into being in the
  // other process.
  ASSERT_EQ(reader.Line(), "mailslot created");
  auto writer = MailslotWriter::Open("\\\\.\\mailslot\\vydchmk");  // names do not depend on case
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->Write("[COMMAND]\n\n"));
  reader.Command("mailslot-read");
  // Nine characters and two line feeds make the 11 bytes.
  EXPECT_EQ(reader.Line(), "read message 11 " + std::to_string(Sum("[COMMAND]\n\n")));
  // a second reader of the same name is refused
  EXPECT_FALSE(Mailslot::Create("\\\\.\\MAILSLOT\\VYDCHMK"));
}

// A text of 7999 characters goes out with its NUL as a message of 8000 bytes, the largest
// a mailslot of the station takes; a text of 8000 characters (8001 bytes) is refused.
TEST(MailslotAcrossPrograms, TheLargestMessageArrivesWholeAndALargerOneIsRefused) {
  HelperProcess reader("winmsg_helper");
  ASSERT_EQ(reader.Line(), "ready");
  reader.Command("mailslot-create \\\\.\\MAILSLOT\\MKVYDTLH");
  ASSERT_EQ(reader.Line(), "mailslot created");
  auto writer = MailslotWriter::Open("\\\\.\\MAILSLOT\\MKVYDTLH");
  ASSERT_TRUE(writer);
  std::string tooLong(8000, 'a');
  tooLong.push_back('\0');
  EXPECT_FALSE(writer->Write(tooLong));
  std::string largest;
  // A running alphabet instead of one repeated letter, so that pieces in the wrong order would
  // change the sum.
  for (int i = 0; i < 7999; ++i) largest.push_back(static_cast<char>('A' + i % 26));
  largest.push_back('\0');
  ASSERT_EQ(largest.size(), 8000u);
  EXPECT_TRUE(writer->Write(largest));
  reader.Command("mailslot-read");
  EXPECT_EQ(reader.Line(), "read message 8000 " + std::to_string(Sum(largest)));
  // Finding nothing more shows that the refused message left no part behind.
  reader.Command("mailslot-read");
  EXPECT_EQ(reader.Line(), "read timeout");

  // the other way round: the helper writes into a mailslot of the test
  auto own = Mailslot::Create("\\\\.\\MAILSLOT\\VYDTLHMK");
  ASSERT_TRUE(own);
  reader.Command("mailslot-write 8001 \\\\.\\MAILSLOT\\VYDTLHMK");
  // The last figure tells whether the write was accepted: 0 for 8001 bytes, 1 for 8000 below.
  EXPECT_EQ(reader.Line(), "write 1 0");
  reader.Command("mailslot-write 8000 \\\\.\\MAILSLOT\\VYDTLHMK");
  EXPECT_EQ(reader.Line(), "write 1 1");
  std::string text;
  // The first message to arrive is the accepted one, so nothing of the 8001 bytes came through.
  ASSERT_EQ(own->Read(text), MailslotRead::Message);
  EXPECT_EQ(text, std::string(8000, 'x'));
}

TEST(MailslotAcrossPrograms, TheMailslotOfAKilledReaderIsGone) {
  HelperProcess reader("winmsg_helper");
  ASSERT_EQ(reader.Line(), "ready");
  reader.Command("mailslot-create \\\\.\\MAILSLOT\\EPVYDTLH");
  ASSERT_EQ(reader.Line(), "mailslot created");
  auto writer = MailslotWriter::Open("\\\\.\\MAILSLOT\\EPVYDTLH");
  ASSERT_TRUE(writer);
  reader.Kill();
  // The process must really have ended before the checks; Kill gives it no chance to tidy up after
  // itself.
  reader.Wait();
  EXPECT_FALSE(writer->Write("frame"));
  EXPECT_FALSE(MailslotWriter::Open("\\\\.\\MAILSLOT\\EPVYDTLH"));
  // A dead reader must not keep the name occupied.
  EXPECT_TRUE(Mailslot::Create("\\\\.\\MAILSLOT\\EPVYDTLH"));
}

TEST(Mailslot, AReadWithNothingWaitingEndsAfterTheReadTimeOut) {
  auto slot = Mailslot::Create("\\\\.\\MAILSLOT\\NELOMAIL");
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->MaxMessageSize(), 8000u);
  EXPECT_EQ(slot->ReadTimeout(), 500u);
  // Filled beforehand, to show that a time-out empties the text.
  std::string text = "left over";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(slot->Read(text), MailslotRead::Timeout);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(text.empty());
  EXPECT_GE(took, std::chrono::milliseconds(500));
  EXPECT_LT(took, std::chrono::milliseconds(1500));
  // A time-out of 0 turns Read into a mere look at what is waiting.
  slot->SetReadTimeout(0);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(slot->Read(text), MailslotRead::Timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST(Mailslot, EveryWriteIsOneMessageInOrder) {
  // With a read time-out of 0, the last read of the test returns at once.
  auto slot = Mailslot::Create("\\\\.\\MAILSLOT\\MKVYDCH", kMailslotMaxMessage, 0);
  ASSERT_TRUE(slot);
  auto writer = MailslotWriter::Open("\\\\.\\MAILSLOT\\MKVYDCH");
  ASSERT_TRUE(writer);
  // many more than a socket's queue holds, with nobody reading meanwhile
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(writer->Write("record " + std::to_string(i) + "\n\n"));
  // An empty write is a message too and is read back as one.
  ASSERT_TRUE(writer->Write(""));
  // The length is given because the constructor from a literal alone would stop at the NUL.
  ASSERT_TRUE(writer->Write(std::string("a\0b", 3)));
  // 200 records, the empty message and the one with the NUL.
  EXPECT_EQ(slot->Waiting(), 202u);
  // The size of the first message, "record 0" with two line feeds: 8 + 2.
  EXPECT_EQ(slot->NextSize(), 10u);
  std::string text;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(slot->Read(text), MailslotRead::Message);
    EXPECT_EQ(text, "record " + std::to_string(i) + "\n\n");
  }
  ASSERT_EQ(slot->Read(text), MailslotRead::Message);
  EXPECT_EQ(text, "");
  // a buffer too small for the next message leaves it waiting
  EXPECT_EQ(slot->Read(text, 2), MailslotRead::BufferTooSmall);
  // A limit equal to the message's size is enough.
  ASSERT_EQ(slot->Read(text, 3), MailslotRead::Message);
  EXPECT_EQ(text, std::string("a\0b", 3));
  EXPECT_EQ(slot->Read(text), MailslotRead::Timeout);
}

TEST(Mailslot, AClosedMailslotTakesNoMoreWrites) {
  auto slot = Mailslot::Create("\\\\.\\MAILSLOT\\VYDCHMK");
  ASSERT_TRUE(slot);
  EXPECT_FALSE(Mailslot::Create("\\\\.\\mailslot\\VYDchmk"));
  auto writer = MailslotWriter::Open("\\\\.\\MAILSLOT\\VYDCHMK");
  ASSERT_TRUE(writer);
  // Destroys the mailslot while its writer is still open.
  slot.reset();
  EXPECT_FALSE(writer->Write("late"));
  EXPECT_FALSE(MailslotWriter::Open("\\\\.\\MAILSLOT\\VYDCHMK"));
  // a new mailslot of the name needs a new writer; the old one stays closed
  slot = Mailslot::Create("\\\\.\\MAILSLOT\\VYDCHMK", kMailslotMaxMessage, 0);
  ASSERT_TRUE(slot);
  // A writer belongs to the mailslot it opened, not to the name, so the new mailslot does not
  // bring it back to life.
  EXPECT_FALSE(writer->Write("late"));
  auto fresh = MailslotWriter::Open("\\\\.\\MAILSLOT\\VYDCHMK");
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->Write("new"));
  std::string text;
  ASSERT_EQ(slot->Read(text), MailslotRead::Message);
  EXPECT_EQ(text, "new");
}

TEST(Mailslot, AnOversizedMessageIsDroppedByTheReaderAndLogged) {
  std::mutex m;
  std::vector<std::string> lines;
  // The lock allows for lines logged from another thread.
  SetLogSink([&](LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(line);
  });
  auto slot = Mailslot::Create("\\\\.\\MAILSLOT\\MUXNELOMAIL", kMailslotMaxMessage, 2000);
  ASSERT_TRUE(slot);
  // a writer that does not know the limit
  auto writer = MailslotWriter::Open("\\\\.\\MAILSLOT\\MUXNELOMAIL", 9000);
  ASSERT_TRUE(writer);
  // The write succeeds because this writer was opened with a limit of 9000, so the refusal is left
  // to the reader's side.
  EXPECT_TRUE(writer->Write(std::string(8001, 'x')));
  EXPECT_TRUE(writer->Write("fits"));
  std::string text;
  // One Read passes over the dropped message and returns the next one; the caller is not told of
  // the loss, only the log is.
  ASSERT_EQ(slot->Read(text), MailslotRead::Message);
  EXPECT_EQ(text, "fits");
  // Takes out the sink before the locals it refers to are destroyed.
  SetLogSink(nullptr);
  std::lock_guard<std::mutex> g(m);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("8001 bytes"), std::string::npos) << lines[0];
}

TEST(Mailslot, NamesOfOtherMachinesAreRefused) {
  std::string error;
  // Only a dot in the machine's place is accepted; a server name, or the asterisk below, is
  // refused.
  EXPECT_FALSE(Mailslot::Create("\\\\server\\mailslot\\X", kMailslotMaxMessage, 0, &error));
  EXPECT_NE(error.find("not a mailslot of this machine"), std::string::npos);
  EXPECT_FALSE(MailslotWriter::Open("\\\\*\\mailslot\\X"));
}

}  // namespace
}  // namespace vyd::platform
