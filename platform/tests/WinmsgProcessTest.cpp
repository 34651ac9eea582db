// Windows and messages between two real programs: the test and the winmsg_helper.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/testing/HelperProcess.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/RuntimeSocket.h"
#include "platform/winmsg/ThreadQueue.h"
#include "platform/winmsg/Window.h"
#include "platform/winmsg/WireMessage.h"

namespace vyd::platform {
namespace {

using vyd::testing::HelperProcess;

// Gives the names in the runtime socket folder that begin with the prefix, in no particular order.
// A folder that cannot be opened gives an empty list, because the null handle ends the loop before
// its first round.
std::vector<std::string> SocketFiles(const char* prefix) {
  std::vector<std::string> out;
  DIR* d = ::opendir(winmsg::SocketFolder().c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr)
    if (std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0) out.push_back(e->d_name);
  if (d) ::closedir(d);
  return out;
}

// Every test gets a helper process of its own. The helper prints "ready" once its handlers are
// set, and SetUp takes that line off the stream, so that each later Line() meets the answer to the
// test's own commands.
class Peer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(peer_.Line(), "ready"); }
  HelperProcess peer_{"winmsg_helper"};
};

TEST_F(Peer, PostsFromAnotherProgramArriveInOrder) {
  Window w;
  std::vector<std::pair<WPARAM, LPARAM>> got;
  w.OnAnyMessage([&](const Message& m) -> LRESULT {
    EXPECT_EQ(m.message, WM_COMMAND);
    EXPECT_FALSE(m.sent);
    EXPECT_EQ(m.senderPid, peer_.Pid());
    got.emplace_back(m.wParam, m.lParam);
    return 0;
  });
  ASSERT_TRUE(w.Create("Mavrok"));
  // far more than the kernel queues of a socket hold, while this thread handles nothing
  peer_.Command("post 300 Mavrok");
  ASSERT_EQ(peer_.Line(), "posted 300");
  // The condition is "at least 300", so that a surplus message also ends the wait; the exact count
  // below then shows it.
  ASSERT_EQ(WaitPumping([&] { return got.size() >= 300; }, 20000), WaitOutcome::Done);
  ASSERT_EQ(got.size(), 300u);
  for (int i = 1; i <= 300; ++i) {
    EXPECT_EQ(got[i - 1].first, static_cast<WPARAM>(i));
    // Both parameters come from the same i: the third message must carry 3 and 21.
    EXPECT_EQ(got[i - 1].second, 7 * i);
  }
}

TEST_F(Peer, PostsToAnotherProgramArriveInOrder) {
  peer_.Command("create Nelo");
  ASSERT_EQ(peer_.Line(), "created");
  WindowHandle h = FindWindow("Nelo");
  ASSERT_TRUE(h);
  EXPECT_FALSE(h.IsLocal());
  EXPECT_EQ(h.Pid(), peer_.Pid());
  // The negative lParam shows that the sign survives the way between the programs. The first
  // message must come back as "got 273 4001 -1", 273 being the value of WM_COMMAND.
  for (int i = 1; i <= 200; ++i) ASSERT_TRUE(PostMessage(h, WM_COMMAND, static_cast<WPARAM>(4000 + i), -i));
  for (int i = 1; i <= 200; ++i)
    ASSERT_EQ(peer_.Line(), "got 273 " + std::to_string(4000 + i) + " " + std::to_string(-i));
  EXPECT_TRUE(PostMessage(h, WM_CLOSE));
  // the helper's window passes the close on to the default handling, which destroys it
  ASSERT_EQ(peer_.Line(), "got 16 0 0");
  ASSERT_EQ(peer_.Line(), "wm_destroy");
  EXPECT_FALSE(FindWindow("Nelo"));
}

TEST_F(Peer, SendReturnsTheHandlersResult) {
  // The helper takes everything after the command word as the title, so spaces in it are kept.
  peer_.Command("create VYD Command Handler");
  ASSERT_EQ(peer_.Line(), "created");
  WindowHandle h = FindWindow("VYD Command Handler");
  ASSERT_TRUE(h);
  // The helper answers wParam * 1000 + lParam, here 4 * 1000 + 5 = 4005; the next send gives 0 *
  // 1000 - 3, a negative result that must come back whole.
  SendResult r = SendMessageTimeout(h, WM_USER + 1, 4, 5, 10000);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.result, 4005);
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, -3), -3);

  // Twenty bytes, read by the helper as five 32-bit integers with the sum 15, to which it adds the
  // data word 1006.
  const int32_t progress[5] = {1, 2, 3, 4, 5};
  r = SendCopyData(h, 0, 1006, std::string_view(reinterpret_cast<const char*>(progress), sizeof progress));
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.result, 1006 + 15);

  r = SendMessageTimeout(h, WM_USER + 9, 0, 0, 10000);  // no handler of its own
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.result, 0);

  // One byte above the limit for message data must give Failed, not a timeout or a missing window.
  r = SendMessageTimeout(h, WM_COPYDATA, 0, 1, 10000, std::string(winmsg::kMaxMessageData + 1, 'x'));
  EXPECT_EQ(r.status, SendStatus::Failed);
}

// The helper starts its send first and is inside it (its thread runs the command until
// the send returns) when the test sends; each must serve the other's message while it
// waits for its own.
TEST_F(Peer, TwoProgramsSendingToEachOtherBothFinish) {
  Window w;
  int served = 0;
  w.OnMessage(WM_USER + 1, [&](const Message&) -> LRESULT {
    ++served;
    return 11;
  });
  ASSERT_TRUE(w.Create("Cross A"));
  peer_.Command("create Cross B");
  ASSERT_EQ(peer_.Line(), "created");
  WindowHandle b = FindWindow("Cross B");
  ASSERT_TRUE(b);
  for (int round = 0; round < 5; ++round) {
    // 1025 is WM_USER + 1. The helper prints "sending" right before its send, so from that line on
    // its main thread is busy with this command and not in its message loop.
    peer_.Command("send 1025 0 0 Cross A");
    ASSERT_EQ(peer_.Line(), "sending");
    SendResult r = SendMessageTimeout(b, WM_USER + 1, 3, 4, 10000);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.result, 3004);
    // The helper's message may have been served during the send above or may still be waiting.
    // Pumping until it is counted makes sure it was answered before the helper's closing line is
    // read.
    ASSERT_EQ(WaitPumping([&] { return served == round + 1; }, 10000), WaitOutcome::Done);
    EXPECT_EQ(peer_.Line(), "sent Ok 11");
  }
}

TEST_F(Peer, AWindowThatWasDestroyedOrWhoseProgramDiedIsNotFound) {
  peer_.Command("create Nelo");
  ASSERT_EQ(peer_.Line(), "created");
  WindowHandle first = FindWindow("Nelo");
  ASSERT_TRUE(first);
  EXPECT_TRUE(IsWindow(first));
  peer_.Command("destroy");
  // WM_DESTROY is handled inside the helper's Destroy call, so its line comes before the command's
  // own "destroyed".
  ASSERT_EQ(peer_.Line(), "wm_destroy");
  ASSERT_EQ(peer_.Line(), "destroyed");
  EXPECT_FALSE(FindWindow("Nelo"));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(PostMessage(first, WM_COMMAND, 4020));

  peer_.Command("create Nelo");
  ASSERT_EQ(peer_.Line(), "created");
  WindowHandle second = FindWindow("Nelo");
  ASSERT_TRUE(second);
  // A new window under the old title gets a different handle, so the stale one cannot stand for
  // it. The single socket file shows that the destroyed window's file is gone.
  EXPECT_NE(second, first);
  EXPECT_EQ(SocketFiles("w.").size(), 1u);

  // A killed process gets no chance to destroy its window, which is why its socket file outlives
  // it. Waiting for its end makes sure the checks below meet a dead program.
  peer_.Kill();
  peer_.Wait();
  // the socket file is still there, but nobody listens on it any more
  EXPECT_EQ(SocketFiles("w.").size(), 1u);
  // The order of these checks matters: the file is counted before this lookup and gone after it,
  // so it is the lookup that clears away a dead window's file.
  EXPECT_FALSE(FindWindow("Nelo"));
  EXPECT_TRUE(SocketFiles("w.").empty());
  EXPECT_FALSE(PostMessage(second, WM_COMMAND, 4020));
  // NoWindow, not Timeout, tells a program that is gone from one that merely does not serve.
  EXPECT_EQ(SendMessageTimeout(second, WM_USER + 1, 0, 0, 1000).status, SendStatus::NoWindow);
}

TEST_F(Peer, ASendToAProgramThatDoesNotServeTimesOut) {
  peer_.Command("create Hung");
  ASSERT_EQ(peer_.Line(), "created");
  WindowHandle h = FindWindow("Hung");
  ASSERT_TRUE(h);
  peer_.Command("hang");
  ASSERT_EQ(peer_.Line(), "hanging");
  EXPECT_EQ(SendMessageTimeout(h, WM_USER + 1, 1, 1, 300).status, SendStatus::Timeout);
  // The helper's reader thread handles "unhang" itself. Queued like the other commands, it would
  // stand behind the very command it is to end.
  peer_.Command("unhang");
  ASSERT_EQ(peer_.Line(), "unhung");
  // The result must be 2 * 1000 + 2; a late answer to the timed-out send would be 1001 and must
  // not be taken for this one.
  SendResult r = SendMessageTimeout(h, WM_USER + 1, 2, 2, 10000);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.result, 2002);
}

TEST_F(Peer, MessagesFromAnotherUserAreDroppedAndLogged) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can send with the credentials of another user";
  std::mutex m;
  std::vector<std::string> lines;
  // The sink may be called from another thread than the test's, so the lines are guarded by a
  // mutex.
  SetLogSink([&](LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(line);
  });
  Window w;
  std::vector<WPARAM> got;
  w.OnAnyMessage([&](const Message& msg) -> LRESULT {
    got.push_back(msg.wParam);
    return 0;
  });
  ASSERT_TRUE(w.Create("Mavrok"));
  peer_.Command("foreign-post Mavrok");
  // The number is the errno of the helper's sendmsg. Zero means the kernel took the message, so it
  // is the receiving side that must drop it.
  ASSERT_EQ(peer_.Line(), "foreign 0");
  // An ordinary post follows as a marker: had the foreign one with wParam 99 been let through, it
  // would stand in the list too, which must hold just the 1.
  peer_.Command("post 1 Mavrok");
  ASSERT_EQ(peer_.Line(), "posted 1");
  ASSERT_EQ(WaitPumping([&] { return !got.empty(); }, 10000), WaitOutcome::Done);
  SetLogSink(nullptr);
  EXPECT_EQ(got, (std::vector<WPARAM>{1}));
  std::lock_guard<std::mutex> g(m);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("another user (uid 65534)"), std::string::npos) << lines[0];
}

TEST(RuntimeFolder, IsPrivateAndHoldsTheSockets) {
  Window w;
  ASSERT_TRUE(w.Create("Mavrok"));
  struct stat st {};
  ASSERT_EQ(::stat(winmsg::SocketFolder().c_str(), &st), 0);
  // The mask leaves only the permission bits: access for the owner and nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  // The file name of a window's socket begins with "w.", its title and a dot.
  auto files = SocketFiles("w.Mavrok.");
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(::stat(winmsg::SocketPath(files[0]).c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

}  // namespace
}  // namespace vyd::platform
