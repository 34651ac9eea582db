/*
 * Checks the message layer from the encoding of names and wire bytes up to windows, sends, timers
 * and waits, with real sockets and threads. A window belongs to the thread that creates it. What
 * is posted to it waits until that thread pumps, while a send from another thread blocks its
 * caller until the window's thread answers, the time runs out or the window goes. So the tests
 * either pump on their own thread or start an owner thread that does, and events tell the other
 * side when a handle may be read. Windows are found by title through files in a shared socket
 * folder, and some tests count these, so a titled window left alive by one test would disturb
 * another.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/RuntimeSocket.h"
#include "platform/winmsg/SocketNames.h"
#include "platform/winmsg/Window.h"
#include "platform/winmsg/WireMessage.h"

namespace vyd::platform {
namespace {

using namespace winmsg;

// Lists the files that titled windows have in the socket folder, told by their "w." prefix. A
// folder that can't be opened gives an empty list, the same as a folder without windows.
std::vector<std::string> WindowSockets() {
  std::vector<std::string> out;
  DIR* d = ::opendir(SocketFolder().c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr)
    if (std::strncmp(e->d_name, "w.", 2) == 0) out.push_back(e->d_name);
  if (d) ::closedir(d);
  return out;
}

TEST(SocketNames, WindowTitlesSurviveTheFileName) {
  // The samples hold what a file name can't carry as it stands or could be misread: a slash, a
  // percent sign, a control byte, a byte above 127, and a leading '#', which is also the mark of a
  // hashed title.
  const std::string titles[] = {"Mavrok", "VYD Command Handler", "RO Rovedoriz", "Halvet State !",
                                "a/b.c%d", "Fehler \xE4\x01", "#42", "Ensemble Controller for TZ482"};
  for (const std::string& t : titles) {
    SCOPED_TRACE(t);
    std::string name = WindowSocketName(t, 123, 45, 90);
    EXPECT_EQ(name.find('/'), std::string::npos);
    auto e = ParseWindowSocketName(name);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->pid, 123);
    EXPECT_EQ(e->serial, 45u);
    EXPECT_TRUE(WindowTitleMatches(*e, t));
    std::string upper = t, lower = t;
    // The cast to unsigned char is needed because toupper is undefined for negative values, and
    // \xE4 is negative where char is signed.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(WindowTitleMatches(*e, upper));
    EXPECT_TRUE(WindowTitleMatches(*e, lower));
    // Only letter case is forgiven: one blank more or one character less is another title.
    EXPECT_FALSE(WindowTitleMatches(*e, t + " "));
    EXPECT_FALSE(WindowTitleMatches(*e, t.substr(0, t.size() - 1)));
  }
}

TEST(SocketNames, LongTitlesAreHashedAndStillMatch) {
  // 200 characters can't fit into a name of at most 60, so the title part becomes '#' and a hash.
  // The match then has to work from the hash alone, still without regard to case, and 199 letters
  // must not match 200.
  const std::string title(200, 'T');
  std::string name = WindowSocketName(title, 99, 1, 60);
  EXPECT_LE(name.size(), 60u);
  auto e = ParseWindowSocketName(name);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->titlePart[0], '#');
  EXPECT_TRUE(WindowTitleMatches(*e, std::string(200, 't')));
  EXPECT_FALSE(WindowTitleMatches(*e, std::string(199, 'T')));
  // In turn: no fields, too few fields, a field that should be a number and isn't, the prefix of a
  // mailslot, and a negative and a zero number where the process id stands.
  for (const char* bad : {"w.", "w.x", "w.x.1", "w.x.a.1", "w.x.1.b", "m.x.1.2", "w.x.-1.2", "w.x.0.2"})
    EXPECT_FALSE(ParseWindowSocketName(bad)) << bad;
}

TEST(SocketNames, MailslotNamesOfThisMachine) {
  // The local prefix is accepted in either case or may be left out, and the rest is put in upper
  // case, so all spellings of one slot meet in one file. A backslash inside the name becomes %5C:
  // sub\x gives m.SUB%5CX. Another machine, the broadcast form and an empty slot name give no
  // file.
  struct Case {
    const char* name;
    const char* file;  // nullptr: none
  } cases[] = {
      {"\\\\.\\MAILSLOT\\VYDCHMK", "m.VYDCHMK"},
      {"\\\\.\\mailslot\\vydchmk", "m.VYDCHMK"},
      {"VYDCHMK", "m.VYDCHMK"},
      {"\\\\.\\mailslot\\sub\\x", "m.SUB%5CX"},
      {"\\\\server\\mailslot\\x", nullptr},
      {"\\\\*\\mailslot\\x", nullptr},
      {"\\\\.\\mailslot\\", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto file = MailslotSocketName(c.name, 80);
    if (c.file) {
      ASSERT_TRUE(file) << c.name;
      EXPECT_EQ(*file, c.file);
    } else {
      EXPECT_FALSE(file) << c.name;
    }
  }
}

TEST(WireMessage, RoundTripAndRefusalOfBadLengths) {
  WireMessage m;
  m.kind = WireKind::Send;
  // The values fill all 64 bits, and lParam is negative, so a field cut to 32 bits or read without
  // its sign would show up below.
  m.requestId = 0x1122334455667788ull;
  m.message = WM_COPYDATA;
  m.wParam = 0xFFFFFFFFFFFFFFFFull;
  m.lParam = -5;
  m.replyTo = "p.1.1";
  // The length is passed explicitly because the data begins with a zero byte; built from the bare
  // literal the string would be empty.
  m.data = std::string("\0\1\2\3", 4);
  std::string bytes = EncodeWire(m);
  // 5 bytes for "p.1.1" and 4 for the data follow the fixed header.
  ASSERT_EQ(bytes.size(), kWireHeaderSize + 5 + 4);
  auto back = DecodeWire(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, WireKind::Send);
  EXPECT_EQ(back->requestId, m.requestId);
  EXPECT_EQ(back->message, m.message);
  EXPECT_EQ(back->wParam, m.wParam);
  EXPECT_EQ(back->lParam, -5);
  EXPECT_EQ(back->replyTo, "p.1.1");
  EXPECT_EQ(back->data, m.data);

  // The lengths have to add up exactly: one byte missing is refused, and so is one byte too many.
  EXPECT_FALSE(DecodeWire(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(DecodeWire(bytes + "x"));
  // The damaged copies start again from the intact bytes, so each refusal has a single cause.
  std::string badMagic = bytes;
  badMagic[0] ^= 1;
  EXPECT_FALSE(DecodeWire(badMagic));
  std::string badKind = bytes;
  badKind[5] = 9;
  EXPECT_FALSE(DecodeWire(badKind));
  std::string hugeData = bytes;
  hugeData[48] = hugeData[49] = hugeData[50] = static_cast<char>(0xFF);
  EXPECT_FALSE(DecodeWire(hugeData));
  // A Send needs an address for its answer; without one the message doesn't get through encoding
  // and decoding.
  WireMessage noReply = m;
  noReply.replyTo.clear();
  EXPECT_FALSE(DecodeWire(EncodeWire(noReply)));
  // The encoder reports data one byte over the limit by returning an empty string, so a caller has
  // to check for that before writing.
  EXPECT_TRUE(EncodeWire(WireMessage{.data = std::string(kMaxMessageData + 1, 'x')}).empty());
}

TEST(Window, PostedMessagesKeepTheirOrderAndFindTheirHandlers) {
  Window w;
  std::vector<std::string> seen;
  // The low word of wParam selects the command handler and the high word is passed along:
  // MAKEWPARAM(4002, 1) is recorded as "read 1".
  w.OnCommand(4002, [&](const Message& m) -> LRESULT {
    seen.push_back("read " + std::to_string(HIWORD(m.wParam)));
    return 0;
  });
  w.OnMessage(WM_USER + 3, [&](const Message& m) -> LRESULT {
    seen.push_back("user " + std::to_string(m.wParam));
    return 0;
  });
  // Receives what no other handler claims. Command 4003 has no handler of its own and lands here
  // as message 273, which is WM_COMMAND.
  w.OnAnyMessage([&](const Message& m) -> LRESULT {
    seen.push_back("any " + std::to_string(m.message) + " " + std::to_string(LOWORD(m.wParam)));
    return 0;
  });
  ASSERT_TRUE(w.Create("Poster"));
  const WindowHandle h = w.Handle();
  ASSERT_TRUE(PostMessage(h, WM_COMMAND, MAKEWPARAM(4002, 1)));
  ASSERT_TRUE(PostMessage(h, WM_COMMAND, 4003));
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(PostMessage(h, WM_USER + 3, static_cast<WPARAM>(i)));
  EXPECT_TRUE(seen.empty());  // posting returns before anything is handled
  // The window belongs to this thread, so nothing is handled until it pumps here. 302 is the two
  // commands plus the 300 user messages.
  ASSERT_EQ(WaitPumping([&] { return seen.size() == 302; }, 10000), WaitOutcome::Done);
  EXPECT_EQ(seen[0], "read 1");
  EXPECT_EQ(seen[1], "any 273 4003");
  for (int i = 0; i < 300; ++i) EXPECT_EQ(seen[2 + i], "user " + std::to_string(i));
}

TEST(Window, FoundByItsTitleInAnyCaseUntilDestroyed) {
  Window w;
  ASSERT_TRUE(w.Create("VYD Command Handler"));
  const WindowHandle h = w.Handle();
  EXPECT_EQ(FindWindow("VYD Command Handler"), h);
  EXPECT_EQ(FindWindow("vyd command handler"), h);
  // The whole title has to match; a beginning of it, a trailing blank or an empty string finds
  // nothing.
  EXPECT_FALSE(FindWindow("VYD Command"));
  EXPECT_FALSE(FindWindow("VYD Command Handler "));
  EXPECT_FALSE(FindWindow(""));
  EXPECT_EQ(WindowSockets().size(), 1u);
  EXPECT_TRUE(IsWindow(h));

  // The handle copied earlier outlives the window. Calls with it must fail rather than wait, and
  // the send reports NoWindow, not a time-out.
  w.Destroy();
  EXPECT_FALSE(FindWindow("VYD Command Handler"));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, WM_COMMAND, 1));
  EXPECT_EQ(SendMessageTimeout(h, WM_USER, 0, 0, 1000).status, SendStatus::NoWindow);
  EXPECT_TRUE(WindowSockets().empty());

  // Without a title a window still has a valid handle, but no file in the folder, so it can be
  // reached by handle and not by search.
  Window untitled;
  ASSERT_TRUE(untitled.Create());
  EXPECT_TRUE(untitled.Handle());
  EXPECT_TRUE(untitled.Handle().SocketName().empty());
  EXPECT_TRUE(IsWindow(untitled.Handle()));
  EXPECT_TRUE(WindowSockets().empty());
}

TEST(Window, ANewTitleIsFoundAndTheOldOneIsNot) {
  Window w;
  int got = 0;
  w.OnCommand(7, [&](const Message&) -> LRESULT { return ++got; });
  ASSERT_TRUE(w.Create("Korva Scheduler"));
  const WindowHandle before = w.Handle();
  // A new title changes only how the window is found. The handle taken before stays equal to the
  // one found now and still delivers the command below.
  ASSERT_TRUE(w.SetTitle("Mavrok"));
  EXPECT_FALSE(FindWindow("Korva Scheduler"));
  EXPECT_EQ(FindWindow("Mavrok"), before);
  EXPECT_TRUE(PostMessage(before, WM_COMMAND, 7));
  ASSERT_EQ(WaitPumping([&] { return got == 1; }, 5000), WaitOutcome::Done);
  // An empty title takes the window out of the folder without destroying it; the next title makes
  // it findable again under the same handle.
  ASSERT_TRUE(w.SetTitle(""));
  EXPECT_FALSE(FindWindow("Mavrok"));
  EXPECT_TRUE(WindowSockets().empty());
  ASSERT_TRUE(w.SetTitle("Nelo"));
  EXPECT_EQ(FindWindow("nelo"), before);
}

TEST(Window, OfTwoWithOneTitleTheNewerIsFound) {
  Window older, newer;
  ASSERT_TRUE(older.Create("Twin"));
  ASSERT_TRUE(newer.Create("Twin"));
  EXPECT_EQ(FindWindow("Twin"), newer.Handle());
  // The older window was hidden by the newer one, not replaced, so it is found again once the
  // newer is gone.
  newer.Destroy();
  EXPECT_EQ(FindWindow("Twin"), older.Handle());
}

TEST(Window, CloseWithoutAHandlerDestroysTheWindow) {
  Window plain, guarded;
  int destroyed = 0, closeRequests = 0;
  plain.OnMessage(WM_DESTROY, [&](const Message&) -> LRESULT { return ++destroyed; });
  // Having a WM_CLOSE handler replaces the default action. This one only counts, so the guarded
  // window stays while the plain one is destroyed.
  guarded.OnMessage(WM_CLOSE, [&](const Message&) -> LRESULT { return ++closeRequests; });
  ASSERT_TRUE(plain.Create("Nelo"));
  ASSERT_TRUE(guarded.Create("Mavrok"));
  PostMessage(plain.Handle(), WM_CLOSE);
  PostMessage(guarded.Handle(), WM_CLOSE);
  ASSERT_EQ(WaitPumping([&] { return closeRequests == 1 && !plain.IsCreated(); }, 5000), WaitOutcome::Done);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(FindWindow("Nelo"));
  EXPECT_TRUE(guarded.IsCreated());
  // a window object may be created again and keeps its handlers
  ASSERT_TRUE(plain.Create("Nelo"));
  PostMessage(plain.Handle(), WM_CLOSE);
  ASSERT_EQ(WaitPumping([&] { return !plain.IsCreated(); }, 5000), WaitOutcome::Done);
  // The second destruction is counted by the handler set before the first Create, which shows that
  // Destroy doesn't drop handlers.
  EXPECT_EQ(destroyed, 2);
}

TEST(WindowSend, ToAWindowOfTheCallingThreadRunsAtOnce) {
  Window w;
  w.OnMessage(WM_USER + 1, [](const Message& m) -> LRESULT { return static_cast<LRESULT>(m.wParam) + m.lParam; });
  ASSERT_TRUE(w.Create());
  // This thread can't pump while it waits for its own answer, so the call has to run the handler
  // directly: 40 + 2 gives 42. Queued, the message would end in a time-out.
  SendResult r = SendMessageTimeout(w.Handle(), WM_USER + 1, 40, 2, 1000);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.result, 42);
  EXPECT_EQ(SendMessage(w.Handle(), WM_USER + 1, 1, 1), 2);
}

TEST(WindowSend, FromAWorkerRunsOnTheWindowsThreadWithItsData) {
  Window w;
  std::thread::id ranOn;
  std::string data;
  // Runs inside the WaitPumping below, on the thread of the test, so its plain captures need no
  // lock.
  w.OnMessage(WM_COPYDATA, [&](const Message& m) -> LRESULT {
    ranOn = std::this_thread::get_id();
    data = m.data;
    EXPECT_TRUE(m.sent);
    return m.lParam + 1;
  });
  ASSERT_TRUE(w.Create("Software Download"));
  const WindowHandle h = w.Handle();
  std::atomic<bool> done{false};
  SendResult r;
  const int32_t progress[5] = {10, 20, 30, 1, 1};
  std::thread worker([&] {
    // The worker blocks here until the handler has returned. 1006 arrives as lParam and comes back
    // as 1007; the data is five 32-bit numbers, 20 bytes. The result is read by the test only
    // after the join.
    r = SendCopyData(h, 0, 1006, std::string_view(reinterpret_cast<const char*>(progress), sizeof progress), 10000);
    done = true;
  });
  // The worker sets the flag without posting anything, so the condition is looked at again every
  // 50 ms. The limit of 15 s is longer than the send's 10 s, so a failed send is reported as such
  // and the wait doesn't give up first.
  EXPECT_EQ(WaitPumping([&] { return done.load(); }, 15000, {.recheckMs = 50}), WaitOutcome::Done);
  worker.join();
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.result, 1007);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  ASSERT_EQ(data.size(), 20u);
  EXPECT_EQ(std::memcmp(data.data(), progress, 20), 0);
}

TEST(WindowSend, AWindowThreadInsideANestedWaitStillServesSends) {
  Window w;
  std::atomic<bool> workerDone{false};
  std::thread worker;
  SendResult workerResult;
  WaitOutcome nested = WaitOutcome::TimedOut;
  bool handlerDone = false;
  w.OnMessage(WM_USER + 1, [](const Message&) -> LRESULT { return 7; });
  w.OnCommand(32824, [&](const Message&) -> LRESULT {
    const WindowHandle self = w.Handle();
    // The send goes to the window whose thread is busy in this very handler. It can be answered
    // only because the nested wait below serves sends; a plain join here would block both threads
    // until the send timed out.
    worker = std::thread([&, self] {
      workerResult = SendMessageTimeout(self, WM_USER + 1, 0, 0, 10000);
      workerDone = true;
    });
    nested = WaitPumping([&] { return workerDone.load(); }, 15000, {.recheckMs = 50});
    handlerDone = true;
    return 0;
  });
  ASSERT_TRUE(w.Create("Mavrok"));
  PostMessage(w.Handle(), WM_COMMAND, 32824);
  // The limits grow outwards, 10 s for the send, 15 s for the nested wait and 20 s here, so an
  // inner failure ends before the outer wait does.
  EXPECT_EQ(WaitPumping([&] { return handlerDone; }, 20000), WaitOutcome::Done);
  worker.join();
  EXPECT_EQ(nested, WaitOutcome::Done);
  EXPECT_TRUE(workerResult.Ok());
  EXPECT_EQ(workerResult.result, 7);
}

// Two threads, each with a window and its loop, send to each other's window at the same
// moment: the second one starts its send only once the first is waiting in its own.
TEST(WindowSend, TwoThreadsSendingToEachOtherBothFinish) {
  // The handles are plain variables. Each is written before its event is set and read by the other
  // thread only after waiting for that event, so the order of these steps must stay.
  Event firstSending, windowsReady1, windowsReady2;
  WindowHandle h1, h2;
  SendResult r1, r2;
  std::atomic<bool> served1WhileSending{false};
  std::atomic<bool> sending1{false};
  std::atomic<bool> done2{false};
  std::thread t1([&] {
    Window w;
    // Between setting sending1 and clearing it, the first thread does nothing that handles
    // messages except its own send. Seeing true here therefore proves that a waiting send serves
    // those that come in.
    w.OnMessage(WM_USER + 1, [&](const Message&) -> LRESULT {
      served1WhileSending = sending1.load();
      return 1;
    });
    w.Create("One");
    h1 = w.Handle();
    windowsReady1.Set();
    windowsReady2.Wait(10000);
    // Has to come before firstSending is set, since the second thread may send as soon as it sees
    // the event.
    sending1 = true;
    firstSending.Set();
    r1 = SendMessageTimeout(h2, WM_USER + 1, 0, 0, 10000);
    sending1 = false;
    // serve what may still come until the other thread is done too
    WaitPumping([&] { return done2.load(); }, 10000, {.recheckMs = 20});
  });
  std::thread t2([&] {
    Window w;
    w.OnMessage(WM_USER + 1, [](const Message&) -> LRESULT { return 2; });
    w.Create("Two");
    h2 = w.Handle();
    windowsReady2.Set();
    windowsReady1.Wait(10000);
    firstSending.Wait(10000);
    r2 = SendMessageTimeout(h1, WM_USER + 1, 0, 0, 10000);
    done2 = true;
  });
  t2.join();
  t1.join();
  EXPECT_TRUE(r1.Ok());
  EXPECT_EQ(r1.result, 2);
  EXPECT_TRUE(r2.Ok());
  EXPECT_EQ(r2.result, 1);
  EXPECT_TRUE(served1WhileSending.load());
}

TEST(WindowSend, AStuckOrVanishingWindowEndsTheWait) {
  Event release;
  Event created;
  Event destroyIt;
  Event pumped;
  WindowHandle h;
  std::atomic<int> handled{0};
  std::thread owner([&] {
    Window w;
    w.OnMessage(WM_USER + 1, [&](const Message&) -> LRESULT { return ++handled; });
    w.Create("Stuck");
    h = w.Handle();
    created.Set();
    release.Wait(10000);  // not serving anything meanwhile
    PumpMessages();       // the late message is handled; its sender has gone
    pumped.Set();
    destroyIt.Wait(10000);
    w.Destroy();
    PumpMessages();
  });
  created.Wait(10000);
  auto start = std::chrono::steady_clock::now();
  // The owner is blocked on an event and serves nothing, so the full 200 ms must pass. The
  // time-out releases the sender but doesn't take the message back: it is handled later.
  SendResult late = SendMessageTimeout(h, WM_USER + 1, 0, 0, 200);
  EXPECT_EQ(late.status, SendStatus::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  release.Set();
  // Waiting until the owner has pumped keeps the late message apart from the next send, which uses
  // a message without a handler. That is why the count ends at exactly 1.
  pumped.Wait(10000);

  // a send that waits while its window is destroyed comes back at once
  std::atomic<bool> sent{false};
  SendResult vanished;
  // Whether the send gets in before or after the window is destroyed, it has to report NoWindow.
  // Its 20 s limit is far longer than the destruction takes.
  std::thread sender([&] {
    vanished = SendMessageTimeout(h, WM_USER + 2, 0, 0, 20000);
    sent = true;
  });
  destroyIt.Set();
  sender.join();
  owner.join();
  EXPECT_EQ(vanished.status, SendStatus::NoWindow);
  EXPECT_EQ(handled.load(), 1);
}

// A handler that answers before it ends (a modal loop after the answer): the sender gets
// the result and the text at once; the value the handler returns later is not sent, and a
// second answer is refused. A handler that answers nothing gives its result without text.
TEST(WindowSend, AHandlerAnswersWithATextBeforeItEnds) {
  Event created;
  Event answered;
  Event handlerEnded;
  WindowHandle h;
  std::atomic<bool> secondRefused{false};
  std::thread owner([&] {
    Window w;
    w.OnMessage(WM_USER + 1, [&](const Message&) -> LRESULT {
      // Taken before answering, so that the same reply can be asked afterwards whether it was
      // used, and be tried a second time.
      SentReply reply = CurrentReply();
      EXPECT_TRUE(reply);
      EXPECT_TRUE(ReplyMessage(7, "early answer"));
      EXPECT_TRUE(reply.Replied());
      secondRefused = !reply.Reply(8, "late");
      // the sender goes on while this handler still runs
      EXPECT_TRUE(answered.Wait(10000));
      return 9;
    });
    w.OnMessage(WM_USER + 2, [&](const Message&) -> LRESULT { return 3; });
    w.OnMessage(WM_USER + 3, [&](const Message&) -> LRESULT {
      EXPECT_FALSE(CurrentReply());  // posted: nobody waits for an answer
      handlerEnded.Set();
      return 0;
    });
    w.Create("Early");
    h = w.Handle();
    created.Set();
    // Keeps the owner serving until the posted WM_USER + 3 arrives. That message wakes the wait
    // itself, so no recheck interval is needed.
    WaitPumping([&] { return handlerEnded.IsSet(); }, 20000);
    w.Destroy();
  });
  ASSERT_TRUE(created.Wait(10000));
  const SendResult early = SendMessageTimeout(h, WM_USER + 1, 0, 0, 5000);
  EXPECT_EQ(early.status, SendStatus::Ok);
  // 7 comes from ReplyMessage; the 9 that the handler returns afterwards must not replace it.
  EXPECT_EQ(early.result, 7);
  EXPECT_EQ(early.text, "early answer");
  // Set only after the early result is here. If the sender were held until the handler ended, the
  // handler's own wait for this event would run out and fail.
  answered.Set();
  const SendResult plain = SendMessageTimeout(h, WM_USER + 2, 0, 0, 5000);
  EXPECT_EQ(plain.result, 3);
  EXPECT_EQ(plain.text, "");
  EXPECT_TRUE(PostMessage(h, WM_USER + 3));
  owner.join();
  EXPECT_TRUE(secondRefused.load());
}

// A handler that defers its answer: a timer of the window's thread answers later; one
// that defers and lets the answer go gives the sender 0 at once, not at its time-out.
TEST(WindowSend, ADeferredAnswerComesLaterOrAsZero) {
  Event created;
  Event ended;
  WindowHandle h;
  std::thread owner([&] {
    Window w;
    // Lives outside the handler because the answer is given after the handler has returned; the
    // timer callback refers to it too.
    SentReply kept;
    w.OnMessage(WM_USER + 1, [&](const Message&) -> LRESULT {
      kept = CurrentReply();
      // From here on the handler's return value no longer answers the sender; whoever holds the
      // reply has to.
      kept.Defer();
      SetThreadTimer(0, 20, [&](UINT_PTR id) {
        // A thread timer repeats until it is killed, so it is stopped on its first firing, before
        // the single answer is given.
        KillThreadTimer(id);
        kept.Reply(5, "later");
        kept = SentReply();
      });
      return 9;  // not sent
    });
    w.OnMessage(WM_USER + 2, [&](const Message&) -> LRESULT {
      // The reply is a temporary and is gone at the end of this statement. With no holder left
      // nobody could answer, so the sender is released with 0 and status Ok.
      CurrentReply().Defer();  // and nobody keeps it
      return 9;
    });
    w.OnMessage(WM_USER + 3, [&](const Message&) -> LRESULT {
      ended.Set();
      return 0;
    });
    w.Create("Deferred");
    h = w.Handle();
    created.Set();
    WaitPumping([&] { return ended.IsSet(); }, 20000);
    w.Destroy();
  });
  ASSERT_TRUE(created.Wait(10000));
  const SendResult later = SendMessageTimeout(h, WM_USER + 1, 0, 0, 5000);
  EXPECT_EQ(later.status, SendStatus::Ok);
  EXPECT_EQ(later.result, 5);
  EXPECT_EQ(later.text, "later");
  const auto start = std::chrono::steady_clock::now();
  const SendResult dropped = SendMessageTimeout(h, WM_USER + 2, 0, 0, 5000);
  EXPECT_EQ(dropped.status, SendStatus::Ok);
  EXPECT_EQ(dropped.result, 0);
  // The bound lies below the send's 5000 ms, so a send that merely ran into its limit can't pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
  EXPECT_TRUE(PostMessage(h, WM_USER + 3));
  owner.join();
}

class WindowTimer : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaultClock(&clock_); }
  // Runs before clock_ is destroyed, so the default clock doesn't keep pointing at a dead object.
  void TearDown() override { SetDefaultClock(nullptr); }
  // The start is 512 ms before the 32-bit count wraps. The first advance of 600 ms crosses it and
  // leaves the count at 88, so a due time compared as a plain number would go wrong.
  ManualClock clock_{0xFFFFFE00u};  // close to the wrap of the tick count
};

TEST_F(WindowTimer, SettingARunningTimerAgainRestartsIt) {
  Window w;
  std::vector<UINT_PTR> fired;
  // Timer 1 has a handler of its own; timer 2 has none and arrives at the WM_TIMER handler, which
  // records its id.
  w.OnTimer(1, [&] { fired.push_back(1); });
  w.OnMessage(WM_TIMER, [&](const Message& m) -> LRESULT {
    fired.push_back(m.wParam);
    return 0;
  });
  EXPECT_FALSE(w.SetTimer(1, 1000));  // not created yet
  ASSERT_TRUE(w.Create("VYD Command Handler"));
  ASSERT_TRUE(w.SetTimer(1, 1000));
  ASSERT_TRUE(w.SetTimer(2, 300));
  // In ms from the start: at 600 timer 2, due since 300, fires once and is next due at 900. Timer
  // 1 is set again and now due at 1600, not 1000. At 1200 and 1599 only timer 2 fires, at 1600
  // only timer 1.
  clock_.Advance(600);
  PumpMessages();
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{2}));
  ASSERT_TRUE(w.SetTimer(1, 1000));  // restart: counts from now
  clock_.Advance(600);
  PumpMessages();
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{2, 2}));  // timer 2 counts from its last firing
  clock_.Advance(399);
  PumpMessages();
  EXPECT_EQ(fired.size(), 3u);  // timer 2 again; timer 1 is 1 ms short of its time
  clock_.Advance(1);
  PumpMessages();
  ASSERT_EQ(fired.size(), 4u);
  EXPECT_EQ(fired.back(), 1u);
  EXPECT_TRUE(w.KillTimer(2));
  // The result tells whether such a timer was running, so a second kill gives false.
  EXPECT_FALSE(w.KillTimer(2));
  clock_.Advance(999);
  PumpMessages();
  EXPECT_EQ(fired.size(), 4u);
  clock_.Advance(1);
  PumpMessages();
  EXPECT_EQ(fired.size(), 5u);
  // one WM_TIMER per due timer, however long it was due
  clock_.Advance(10000);
  PumpMessages();
  EXPECT_EQ(fired.size(), 6u);
  // Destroying the window drops its timers: timer 1 is still running here and would be due again
  // within the next 10 s.
  w.Destroy();
  clock_.Advance(10000);
  PumpMessages();
  EXPECT_EQ(fired.size(), 6u);
}

TEST_F(WindowTimer, ThreadTimersWithoutAWindow) {
  std::vector<UINT_PTR> fired;
  // Id 0 asks for a new timer, whose id is returned and also passed to the callback.
  UINT_PTR id = SetThreadTimer(0, 5000, [&](UINT_PTR i) { fired.push_back(i); });
  EXPECT_NE(id, 0u);
  clock_.Advance(4999);
  PumpMessages();
  EXPECT_TRUE(fired.empty());
  clock_.Advance(1);
  PumpMessages();
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{id}));
  // Giving the id of a running timer keeps that id and replaces the callback; the new one records
  // id + 1 to be told from the old.
  EXPECT_EQ(SetThreadTimer(id, 5000, [&](UINT_PTR i) { fired.push_back(i + 1); }), id);
  clock_.Advance(5000);
  PumpMessages();
  EXPECT_EQ(fired.back(), id + 1);
  EXPECT_TRUE(KillThreadTimer(id));
  EXPECT_FALSE(KillThreadTimer(id));
}

// Outside the fixture the clock is real. No message is posted, so the wait has to wake up for the
// timers by itself.
TEST(WindowTimerLoop, TimersFireFromTheLoop) {
  Window w;
  int fired = 0;
  w.OnTimer(5, [&] { ++fired; });
  ASSERT_TRUE(w.Create());
  ASSERT_TRUE(w.SetTimer(5, 20));
  EXPECT_EQ(WaitPumping([&] { return fired >= 3; }, 10000), WaitOutcome::Done);
}

TEST(WaitPumping, EndsOnItsConditionItsTimeOutOrAQuit) {
  Window w;
  int handled = 0;
  bool flag = false;
  w.OnCommand(1, [&](const Message&) -> LRESULT {
    ++handled;
    flag = true;
    return 0;
  });
  w.OnCommand(2, [&](const Message&) -> LRESULT {
    PostQuitMessage(5);
    return 0;
  });
  ASSERT_TRUE(w.Create());

  // a condition that holds already: nothing is handled
  PostMessage(w.Handle(), WM_COMMAND, 1);
  // The condition is tested before the queue is touched, so command 1 stays queued for the next
  // wait.
  EXPECT_EQ(WaitPumping([] { return true; }, 1000), WaitOutcome::Done);
  EXPECT_EQ(handled, 0);
  // the posted message makes it true
  EXPECT_EQ(WaitPumping([&] { return flag; }, 5000), WaitOutcome::Done);
  EXPECT_EQ(handled, 1);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitPumping([] { return false; }, 150), WaitOutcome::TimedOut);
  // the time-out counts in whole milliseconds of the tick count
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(149));

  // the time-out counts on the clock given
  ManualClock clock(100);
  // The manual clock moves only in this handler. Its 3000 ms use up the whole time-out at once,
  // whereas a wait that counted real time would last three seconds.
  w.OnCommand(3, [&](const Message&) -> LRESULT {
    clock.Advance(3000);
    return 0;
  });
  PostMessage(w.Handle(), WM_COMMAND, 3);
  EXPECT_EQ(WaitPumping([] { return false; }, 3000, {.clock = &clock}), WaitOutcome::TimedOut);

  PostMessage(w.Handle(), WM_COMMAND, 2);
  EXPECT_EQ(WaitPumping([] { return false; }, 5000), WaitOutcome::Quitting);
  EXPECT_EQ(WaitPumping([] { return false; }, 5000), WaitOutcome::Quitting);  // the request stays
  // Returns the code given to PostQuitMessage and takes the request away. The tests share one
  // thread, so a request left behind would end the waits of the next test as Quitting.
  EXPECT_EQ(RunMessageLoop(), 5);
}

TEST(WaitPumping, NestedWaitsEndInTurn) {
  Window w;
  bool outerFlag = false, innerFlag = false;
  WaitOutcome inner = WaitOutcome::TimedOut;
  w.OnCommand(10, [&](const Message&) -> LRESULT {
    PostMessage(w.Handle(), WM_COMMAND, 11);
    PostMessage(w.Handle(), WM_COMMAND, 12);
    // Commands 11 and 12 are handled inside this wait. 11 makes the outer condition true, but the
    // outer wait can't test it until this handler returns, which needs 12 to set innerFlag.
    inner = WaitPumping([&] { return innerFlag; }, 5000);
    return 0;
  });
  w.OnCommand(11, [&](const Message&) -> LRESULT {
    outerFlag = true;  // the outer condition holds now, but the inner wait goes on
    return 0;
  });
  w.OnCommand(12, [&](const Message&) -> LRESULT {
    EXPECT_TRUE(outerFlag);
    innerFlag = true;
    return 0;
  });
  ASSERT_TRUE(w.Create());
  PostMessage(w.Handle(), WM_COMMAND, 10);
  EXPECT_EQ(WaitPumping([&] { return outerFlag; }, 5000), WaitOutcome::Done);
  // Already set when the outer wait returns, since the inner wait lies deeper on the same stack.
  EXPECT_EQ(inner, WaitOutcome::Done);
  EXPECT_TRUE(innerFlag);
}

TEST(MessageLoop, PeekLeavesTheMessageAndCallsRunInTurn) {
  Window w;
  std::vector<int> order;
  w.OnAnyMessage([&](const Message& m) -> LRESULT {
    order.push_back(static_cast<int>(m.wParam));
    return 0;
  });
  ASSERT_TRUE(w.Create());
  Message m;
  EXPECT_FALSE(PeekMessage(m));
  PostMessage(w.Handle(), WM_COMMAND, 32786, 0);
  // Calls share one queue with messages: this one runs between the two commands, which gives the
  // order 32786, -1, 2.
  PostCall([&] { order.push_back(-1); });
  PostMessage(w.Handle(), WM_COMMAND, 2, 0);
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(m.wParam, 32786u);
  // The second peek finds a message again because the first one only copied it and removed
  // nothing.
  EXPECT_TRUE(PeekMessage(m));
  // Counts the posted call along with the two messages, and leaves the queue empty.
  EXPECT_EQ(PumpMessages(), 3u);
  EXPECT_EQ(order, (std::vector<int>{32786, -1, 2}));
  EXPECT_FALSE(PeekMessage(m));
}

}  // namespace
}  // namespace vyd::platform
