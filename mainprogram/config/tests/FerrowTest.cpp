// The Ferrow channel: the mailbox between two processes (the stand-in Ferrow opens the
// document's mailbox and sends it messages; the answers come back through the mailbox),
// the queues' limits and the texts the block cannot carry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/Format.h"
#include "mainprogram/config/tests/DocTestHost.h"
#include "mainprogram/links/FerrowChannel.h"
#include "platform/testing/HelperProcess.h"

namespace vyd::mainprogram::testing {
namespace {

std::string Prefix(const char* what) { return Format("vydtest%d_%s_", static_cast<int>(::getpid()), what); }

class Ferrow : public ::testing::Test {
 protected:
  Ferrow() : prefix(Prefix("doc")), channel(prefix) {
    EXPECT_TRUE(channel.Open(true, host.window.Handle(), kCmdFerrowMessage));
    host.doc->m_pFerrowIn = &channel;
    host.doc->m_context.ferrow = &channel;
    std::lock_guard<std::recursive_mutex> g(host.doc->m_cs);
    host.doc->m_cfgCurrent.SetName("Evening");
    host.doc->m_cfgCurrent.SetProfileName("SPP_A");
  }
  // The next text the stand-in received, while the main window's messages are handled;
  // "<none>" when nothing came within the time.
  std::string Answer(int ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      // Requests are handled on this very thread, so the loop alternates pumping with short 20 ms
      // reads; one long wait for the line would hold up the answer it waits for.
      host.Pump();
      const std::string line = peer.Line(20);
      // Other output of the peer, such as a failed send, is returned with a mark and so shows up
      // as a mismatch.
      if (line != "<no line>") return line.rfind("got ", 0) == 0 ? line.substr(4) : "peer: " + line;
    }
    return "<none>";
  }

  // Stands first because members are built in this order and both channel and peer take it.
  std::string prefix;
  DocHost host;
  CFerrowChannel channel;
  ::vyd::testing::HelperProcess peer{"mavrok_ferrow_peer", {prefix}};
};

TEST_F(Ferrow, TheMessagesOfAnotherProcessAreAnsweredRowByRow) {
  ASSERT_EQ(peer.Line(), "open");
  CSchedulerData daily;
  daily.SetTime(13, 0, 0);  // 12:00:00 UTC in the tests' zone (UTC + 1)
  daily.SetConfigName("Noon");
  daily.SetProfileName("SPP_A");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> answers;
    std::function<void()> before;
  };
  // The rows share one document and depend on their order: Morning, added by one row, is listed by
  // the last, and Noon is put in for the row with kind 9 and deleted by the next. Times arrive in
  // UTC: 09:00:00 is listed as 10:00:00, and 12:00:00 finds the item set to 13:00.
  const std::vector<Case> cases = {
      {"two messages in one text, in order", "RCONFIG INF;SCEDINF INF;",
       {"RCONFIG ERR NONE;", "SCEDINF ERR NOSCEDP;"}},
      {"lower case", "databse inf resourc;", {"DATABSE DEF RESOURC SPP_A;"}},
      {"a text without ';' is no message", "RCONFIG INF", {}},
      {"cancel without a scheduler", "RCONFIG CAN;", {"RCONFIG ERR NONE;"}},
      {"alarms before the device is set up", "SYSALRM INF;", {"SYSALRM DEF XXXXXXXXXXXX1;"}},
      {"no encoder", "ENCALRM INF;", {"ENCALRM DEF FF XXXXX;"}},
      {"unknown FIG file", "FIGFILE SEL Nothing;", {"FIGFILE ERR Nothing;"}},
      {"unknown FIG file to deselect", "FIGFILE DES Nothing ;", {"FIGFILE ERR Nothing;"}},
      {"an unreadable record has no answer", "SCEDINF REC nonsense;", {}},
      {"a scheduler record is added", "SCEDINF REC Morning 09:00:00 8 0 Fig1;", {"DATABSE DEF SCEDINF;"}},
      {"deleting an unknown item", "SCEDINF DEL 11:00:00 8;", {"SCEDINF ERR UNKNOWN;"}},
      {"9 is no kind", "SCEDINF DEL 12:00:00 9;", {},
       [&] { host.doc->m_scheduler.AddItem(daily); }},
      {"the daily item at 12:00:00 UTC", "SCEDINF DEL 12:00:00 8;", {"SCEDINF ACK;"}},
      {"the scheduler file lists its items", "SCEDINF INF;", {"SCEDINF DEF 1;SCEDINF REC Morning 10:00:00 8 0;SCEDINF END;"},
       [&] { host.doc->m_scheduler.Start(false, "Evening"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    peer.Command("send " + c.text);
    for (const std::string& a : c.answers) EXPECT_EQ(Answer(), a);
    if (c.answers.empty()) {
      // Silence has to be waited out, or a late reply would be taken for the next row's answer.
      EXPECT_EQ(Answer(400), "<none>");
    }
  }
  // the added record took the CURRENT profile; the deleted item is gone
  int count = 0;
  for (CScheduler::Position p = host.doc->m_scheduler.GetFirstItemPosition(); p;) {
    CSchedulerData& item = host.doc->m_scheduler.GetNextItemAt(p);
    EXPECT_EQ(item.GetConfigName(), "Morning");
    EXPECT_EQ(item.GetProfileName(), "SPP_A");
    ++count;
  }
  EXPECT_EQ(count, 1);
}

TEST(FerrowChannel, AClosedChannelKeepsFiftyTextsAndRefusesThe51st) {
  CFerrowChannel channel(Prefix("closed"));
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(channel.Send(Format("TEXT %d;", i)));
  EXPECT_FALSE(channel.Send("TEXT 50;"));
  EXPECT_EQ(channel.SendQueueLength(), 50u);
  // Preset so that the test can tell a cleared text from an untouched one.
  std::string text = "left";
  EXPECT_FALSE(channel.Receive(text));
  EXPECT_EQ(text, "");
}

TEST(FerrowChannel, MailboxRulesAndTheBlockLimit) {
  const std::string prefix = Prefix("box");
  CFerrowMailbox mine(prefix), partner(prefix), second(prefix);
  EXPECT_EQ(mine.Send("x"), kFerrowNothingToSend);  // not mapped
  EXPECT_FALSE(mine.Receive());
  EXPECT_EQ(mine.Status(), kFerrowNotOpen);
  EXPECT_THROW(partner.Open(false), FerrowOpenError);  // nothing to open yet
  mine.Open(true);
  try {
    second.Open(true);
    ADD_FAILURE() << "a second creator";
  } catch (const FerrowOpenError& e) {
    EXPECT_EQ(e.code, kFerrowAlreadyExists);
  }
  partner.Open(false);
  EXPECT_EQ(mine.IsFree(), kFerrowFree);
  EXPECT_EQ(mine.Send(nullptr), kFerrowNoTextGiven);
  EXPECT_EQ(mine.Send(""), kFerrowNothingToSend);
  EXPECT_EQ(mine.Send(std::string(4096, 'A').c_str()), kFerrowNothingToSend);  // with its zero 4097 bytes
  // A refused text leaves the block free.
  EXPECT_EQ(mine.IsFree(), kFerrowFree);
  // 4095 characters and the terminating zero fill the block of 4096 bytes exactly.
  EXPECT_EQ(mine.Send(std::string(4095, 'B').c_str()), kFerrowDone);
  EXPECT_EQ(mine.IsFree(), 0);
  EXPECT_FALSE(mine.Receive());  // the creator waits for the other event
  EXPECT_EQ(mine.Status(), kFerrowNoText);
  auto got = partner.Receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 4095u);
  // Reading is what frees the block; until then the sender sees it as in use.
  EXPECT_EQ(mine.IsFree(), kFerrowFree);
  EXPECT_EQ(partner.Send("RCONFIG INF;"), kFerrowDone);
  got = mine.Receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "RCONFIG INF;");
  // the creator removes the names when it closes
  partner.Close();
  mine.Close();
  EXPECT_THROW(partner.Open(false), FerrowOpenError);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
