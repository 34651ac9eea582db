// The controller in one process: requests, block sends, the receive events and the
// parse-error answers, the data link and its events, the threads and their stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/Log.h"
#include "platform/ScriptedMessageService.h"
#include "platform/Status.h"
#include "sti/pavonel/tests/ControllerFixture.h"
#include "sti/transport/tests/TransportFixture.h"

namespace vyd::sti {
namespace {

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::S_OK;
using testing::ControllerTest;
using testing::kForeign;
using testing::kLocal;
using testing::View;
using Lines = std::vector<std::string>;

TEST_F(ControllerTest, ConstructedStateAndProperties) {
  EXPECT_EQ(ctl->State(), NOT_INIT);
  EXPECT_TRUE(ctl->ThreadRunning("status"));
  EXPECT_FALSE(ctl->ThreadRunning("send"));
  int16_t v = 0;
  EXPECT_EQ(ctl->get_MaxPacketSize(&v), S_OK);
  EXPECT_EQ(v, 128);
  uint32_t period = 0;
  EXPECT_EQ(ctl->get_SendElapseTime(&period), S_OK);
  EXPECT_EQ(period, 25u);
  EXPECT_EQ(ctl->get_SocketState(&v), S_OK);
  EXPECT_EQ(v, 110);

  ASSERT_EQ(ctl->Init(0x0765, 0x0123, 'B', 2, 40, 96), S_OK);
  EXPECT_EQ(ctl->State(), CLOSED);
  struct Prop {
    platform::HRESULT (CPavonel::*get)(int16_t*);
    int16_t expected;
  } props[] = {{&CPavonel::get_LocalPort, 0x0765},   {&CPavonel::get_ForeignPort, 0x0123},
               {&CPavonel::get_TransferMode, 'B'},    {&CPavonel::get_Repeats, 2},
               {&CPavonel::get_TimeOutCounts, 40},    {&CPavonel::get_MaxPacketSize, 96},
               {&CPavonel::get_SocketState, CLOSED}};
  for (const auto& p : props) {
    v = -1;
    EXPECT_EQ(((*ctl).*p.get)(&v), S_OK);
    EXPECT_EQ(v, p.expected);
  }
  EXPECT_EQ(ctl->get_LocalPort(nullptr), platform::E_POINTER);
  EXPECT_EQ(ctl->put_SendElapseTime(40), S_OK);
  ctl->get_SendElapseTime(&period);
  EXPECT_EQ(period, 40u);
  EXPECT_FALSE(ctl->ThreadRunning("send"));  // Init starts nothing
}

TEST_F(ControllerTest, OutsideValuesAreRefusedAndChangeNothing) {
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  // a time-out count below 1 would wrap the counter: a lost frame would go again only
  // after some 65536 ticks
  struct Case {
    int16_t repeat, timeOut, pdu;
  } cases[] = {{0, 80, 32}, {0, 80, 256}, {0, 80, -1}, {0, 80, 1000}, {10, 80, 128}, {-1, 80, 128},
               {0, 0, 128},  {0, -1, 128},  {0, -32768, 128}};
  for (const auto& c : cases) {
    platform::ClearErrorInfo();
    EXPECT_EQ(ctl->Init(0x1111, 0x2222, 'B', c.repeat, c.timeOut, c.pdu), E_INVALIDARG)
        << c.repeat << " " << c.timeOut << " " << c.pdu;
    EXPECT_TRUE(platform::GetErrorInfo().has_value());
  }
  int16_t v = 0;
  ctl->get_LocalPort(&v);
  EXPECT_EQ(v, kLocal);
  ctl->get_TimeOutCounts(&v);
  EXPECT_EQ(v, 80);
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 1, 128), S_OK);  // one tick is the least
  // a send period of 0 would keep the send thread spinning on its lock
  platform::ClearErrorInfo();
  EXPECT_EQ(ctl->put_SendElapseTime(0), E_INVALIDARG);
  EXPECT_TRUE(platform::GetErrorInfo().has_value());
  uint32_t period = 0;
  ctl->get_SendElapseTime(&period);
  EXPECT_EQ(period, 25u);
  EXPECT_EQ(ctl->put_SendElapseTime(1), S_OK);
  EXPECT_EQ(ctl->put_MaxPacketSize(32), E_INVALIDARG);
  EXPECT_EQ(ctl->put_MaxPacketSize(256), E_INVALIDARG);
  ctl->get_MaxPacketSize(&v);
  EXPECT_EQ(v, 128);
  EXPECT_EQ(ctl->put_MaxPacketSize(33), S_OK);
  EXPECT_EQ(ctl->put_MaxPacketSize(255), S_OK);

  // a record holds 255 characters
  EXPECT_EQ(ctl->Send(std::string(256, 'a')), E_INVALIDARG);
  EXPECT_EQ(ctl->QueuedRecords(), 0u);
  EXPECT_EQ(ctl->Send(std::string(255, 'a')), S_OK);
  EXPECT_EQ(ctl->QueuedRecords(), 1u);
}

// The data-link thread takes one frame text per 25 ms: a faster relay fills the queue,
// whose further frames are dropped (the peer sends them again) and logged.
TEST_F(ControllerTest, ReceivedFramesPastTheQueueCapAreDroppedAndLogged) {
  std::mutex m;
  Lines log;
  platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    log.push_back(line);
  });
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);  // no thread takes frames
  for (size_t i = 0; i < kMaxQueuedFrames; ++i) EXPECT_EQ(ctl->ReceiveIt("\nframe " + std::to_string(i) + "\r"), S_OK);
  EXPECT_EQ(ctl->QueuedFrames(), kMaxQueuedFrames);
  EXPECT_EQ(ctl->ReceiveIt(std::string(40, 'x')), S_OK);
  EXPECT_EQ(ctl->ReceiveIt("\nlast\r"), S_OK);
  EXPECT_EQ(ctl->QueuedFrames(), kMaxQueuedFrames);
  platform::SetLogSink({});
  std::lock_guard<std::mutex> g(m);
  EXPECT_EQ(log, (Lines{"Pavonel: the queue of received frames is full (128 frames); a frame of 40 characters is dropped",
                        "Pavonel: the queue of received frames is full (128 frames); a frame of 6 characters is dropped"}));
}

TEST_F(ControllerTest, RequestsBeforeOpenDoNothing) {
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  EXPECT_EQ(ctl->Send_RCONFIG_INF(), S_OK);
  EXPECT_EQ(ctl->Send_CONFDEF("CONFDEF INF A;CONFDEF INF B;"), S_OK);
  EXPECT_EQ(ctl->Send_PService_DEF(1, 0, 0, 5, {}, {}), S_OK);  // not even the builder runs
  EXPECT_EQ(ctl->QueuedRecords(), 0u);
  EXPECT_FALSE(ctl->ParserCreated());
  // Send needs no parser
  EXPECT_EQ(ctl->Send("RCONFIG INF;"), S_OK);
  EXPECT_EQ(ctl->QueuedRecords(), 1u);
}

// Each request queues exactly what the parser's builder of the same message writes.
TEST_F(ControllerTest, RequestsQueueTheBuildersTexts) {
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  ctl->put_SendElapseTime(600000);  // the send thread leaves the queue alone
  ASSERT_EQ(ctl->Open(), S_OK);
  ASSERT_TRUE(ctl->ParserCreated());
  CQuenlor q;
  using Req = std::function<platform::HRESULT()>;
  using Built = std::function<platform::HRESULT(std::string*)>;
  const std::vector<uint8_t> scids{1, 255};
  const std::vector<int16_t> cmps{3, 4};
  const std::vector<std::pair<Req, Built>> table = {
      {[&] { return ctl->Send_RCONFIG_REQ("CFG1", 45005, 850); }, [&](std::string* m) { return q.Create_RCONFIG_REQ("CFG1", 45005, 850, m); }},
      {[&] { return ctl->Send_RCONFIG_INF(); }, [&](std::string* m) { return q.Create_RCONFIG_INF(m); }},
      {[&] { return ctl->Send_RCONFIG_CAN(); }, [&](std::string* m) { return q.Create_RCONFIG_CAN(m); }},
      {[&] { return ctl->Send_CONFDEF_INF("CFG1"); }, [&](std::string* m) { return q.Create_CONFDEF_INF("CFG1", m); }},
      {[&] { return ctl->Send_CONFDEF_ERR("CFG1", "NOSPACE"); }, [&](std::string* m) { return q.Create_CONFDEF_ERR("CFG1", "NOSPACE", m); }},
      {[&] { return ctl->Send_CONFDEF_DEF("CFG1", 2, 3, 4, 5, 6); }, [&](std::string* m) { return q.Create_CONFDEF_DEF("CFG1", 2, 3, 4, 5, 6, m); }},
      {[&] { return ctl->Send_Channel_DEF(5, 1, 2, 300); }, [&](std::string* m) { return q.Create_Channel_DEF(5, 1, 2, 300, m); }},
      {[&] { return ctl->Send_PMCStream_DEF(3, 100, 50, 96, 65, 2); }, [&](std::string* m) { return q.Create_PMCStream_DEF(3, 100, 50, 96, 65, 2, m); }},
      {[&] { return ctl->Send_PComponent_DEF(5, 26, 5, 5, 0xFFFF, 7, 8, 9, 1); }, [&](std::string* m) { return q.Create_PComponent_DEF(5, 26, 5, 5, 0xFFFF, 7, 8, 9, 1, m); }},
      {[&] { return ctl->Send_PService_DEF(0x1A2, 0, 1, 2, scids, cmps); }, [&](std::string* m) { return q.Create_PService_DEF(0x1A2, 0, 1, 2, scids, cmps, m); }},
      {[&] { return ctl->Send_DService_DEF(0xE01A2B3C, 1, 0, 1, scids, cmps); }, [&](std::string* m) { return q.Create_DService_DEF(0xE01A2B3C, 1, 0, 1, scids, cmps, m); }},
      {[&] { return ctl->Send_USEFIGFile_DEF("FIG1"); }, [&](std::string* m) { return q.Create_USEFIGFile_DEF("FIG1", m); }},
      {[&] { return ctl->Send_CONFDEF_END(); }, [&](std::string* m) { return q.Create_CONFDEF_END(m); }},
      {[&] { return ctl->Send_FIGFILE_SEL("F1"); }, [&](std::string* m) { return q.Create_FIGFILE_SEL("F1", m); }},
      {[&] { return ctl->Send_FIGFILE_REC("00112233"); }, [&](std::string* m) { return q.Create_FIGFILE_REC("00112233", m); }},
      {[&] { return ctl->Send_FIBGRID_INF(); }, [&](std::string* m) { return q.Create_FIBGRID_INF(m); }},
      {[&] { return ctl->Send_FIBGRID_ERR("GRID"); }, [&](std::string* m) { return q.Create_FIBGRID_ERR("GRID", m); }},
      {[&] { return ctl->Send_RESOURC_INF(); }, [&](std::string* m) { return q.Create_RESOURC_INF(m); }},
      {[&] { return ctl->Send_RESOURC_ERR("NREC"); }, [&](std::string* m) { return q.Create_RESOURC_ERR("NREC", m); }},
      {[&] { return ctl->Send_CONINFO_DEF(20, 3); }, [&](std::string* m) { return q.Create_CONINFO_DEF(20, 3, m); }},
      {[&] { return ctl->Send_CONNAME_REC("CFG1"); }, [&](std::string* m) { return q.Create_CONNAME_REC("CFG1", m); }},
      {[&] { return ctl->Send_FIGNAME_ERR("NREC"); }, [&](std::string* m) { return q.Create_FIGNAME_ERR("NREC", m); }},
      {[&] { return ctl->Send_COUNTER_REQ(); }, [&](std::string* m) { return q.Create_COUNTER_REQ(m); }},
      {[&] { return ctl->Send_PRERROR_GBG(); }, [&](std::string* m) { return q.Create_PRERROR_GBG(m); }},
      {[&] { return ctl->Send_PRERROR_SEM("RCON", "ER"); }, [&](std::string* m) { return q.Create_PRERROR_SEM("RCON", "ER", m); }},
      {[&] { return ctl->Send_ALARMST_INF(); }, [&](std::string* m) { return q.Create_ALARMST_INF(m); }},
      {[&] { return ctl->Send_STERROR_INF(); }, [&](std::string* m) { return q.Create_STERROR_INF(m); }},
  };
  Lines expected;
  for (const auto& [request, built] : table) {
    std::string text;
    ASSERT_EQ(built(&text), S_OK);
    expected.push_back(text);
    EXPECT_EQ(request(), S_OK) << text;
  }
  EXPECT_EQ(ctl->QueuedTexts(), expected);

  // A builder's failure is the request's: nothing queued, the builder's error info.
  platform::ClearErrorInfo();
  EXPECT_EQ(ctl->Send_PService_DEF(1, 0, 0, 3, scids, cmps), E_FAIL);
  const auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->description, "Falscher Parameter !");
  EXPECT_EQ(ctl->QueuedRecords(), expected.size());
}

TEST_F(ControllerTest, BlockSendQueuesOneRecordPerMessage) {
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  ctl->put_SendElapseTime(600000);
  ASSERT_EQ(ctl->Open(), S_OK);
  ASSERT_EQ(ctl->Send_CONFDEF("CONFDEF DEF C 1 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 96;\n \t\r\nCONFDEF END;\n"
                              "CONFDEF INF C;\nCONFDEF DEL C;\n"),
            S_OK);
  EXPECT_EQ(ctl->QueuedTexts(), (Lines{"CONFDEF DEF C 1 0 0 0 0;", "SUBCHAN DEF 1 L 0 2 96;", "CONFDEF END;",
                                       "CONFDEF INF C;", "CONFDEF DEL C;", ""}));
  // the rest without a ';' is a piece of its own
  ASSERT_EQ(ctl->Send_FIGFILE("FIGFILE DEF F 1;FIGFILE REC 00;  FIGFILE END"), S_OK);
  const Lines texts = ctl->QueuedTexts();
  EXPECT_EQ(Lines(texts.end() - 3, texts.end()), (Lines{"FIGFILE DEF F 1;", "FIGFILE REC 00;", "FIGFILE END"}));
  // a message too long for a record refuses the whole block
  const size_t before = ctl->QueuedRecords();
  EXPECT_EQ(ctl->Send_CONFDEF("CONFDEF INF A;" + std::string(300, 'x') + ";CONFDEF INF B;"), E_INVALIDARG);
  EXPECT_EQ(ctl->QueuedRecords(), before);
}

TEST_F(ControllerTest, MessagesGoToThePeerWithoutLineEnds) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(ctl->Send("RCONFIG INF;\r\n"), S_OK);
  EXPECT_EQ(ctl->Send_CONFDEF("CONFDEF DEF C 1 0 0 0 0;\nSUBCHAN DEF 1 L 0 2 96;\nCONFDEF END;\n"
                              "CONFDEF INF C;\nCONFDEF DEL C;\n"),
            S_OK);
  EXPECT_EQ(ctl->Send_RCONFIG_REQ("CFG1", 45005, 850), S_OK);
  ASSERT_TRUE(PeerReceives(7));
  EXPECT_EQ(peer->Received(), (Lines{"RCONFIG INF;", "CONFDEF DEF C 1 0 0 0 0;", "SUBCHAN DEF 1 L 0 2 96;",
                                     "CONFDEF END;", "CONFDEF INF C;", "CONFDEF DEL C;",
                                     "RCONFIG REQ CFG1 12:30:05 03:100;"}));
  // every frame the peer got is one the controller raised as SendIt, exactly
  Lines sendIts;
  for (const auto& l : rec->Lines())
    if (l.rfind("SendIt", 0) == 0) sendIts.push_back(l);
  const Lines frames = peer->FramesIn();
  ASSERT_EQ(sendIts.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_EQ(sendIts[i], "SendIt PMessage=" + EventRecorder::Quote(frames[i]));
}

TEST_F(ControllerTest, ReceivedMessagesRaiseTheirTypedEventsThenReceive) {
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  peer->Send("RCONFIG DEF CFG1 12:30:05 03:100;");
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"RCONFIG DEF CFG1 12:30:05 03:100\""));
  EXPECT_EQ(rec->TakeMessages(), (Lines{"Receive_RCONFIG_DEF PName=\"CFG1\" PUTC=45005 DFCT=850",
                                        "Receive PMessage=\"RCONFIG DEF CFG1 12:30:05 03:100\""}));

  // a block: its events at its END, in order, each message's Receive after its events
  const std::string grid(50, 'G');
  peer->Send("FIBGRID DEF;");
  peer->Send("FIBGRID REC " + grid + ";");
  peer->Send("FIBGRID END;");
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"FIBGRID END\""));
  EXPECT_EQ(rec->TakeMessages(),
            (Lines{"Receive PMessage=\"FIBGRID DEF\"", "Receive PMessage=\"FIBGRID REC " + grid + "\"",
                   "Receive_FIBGRID_DEF", "Receive_FIBGRID_REC PAllocation=\"" + grid + "\"", "Receive_FIBGRID_END",
                   "Receive_FIBGRID PBlock=\"FIBGRID DEF;\\nFIBGRID REC " + grid + ";\\nFIBGRID END;\\n\"",
                   "Receive PMessage=\"FIBGRID END\""}));
}

// Only a closing ';' is taken off: a message of 255 characters without one comes whole.
TEST_F(ControllerTest, AMessageOf255CharactersWithoutSemicolonKeepsItsLastCharacter) {
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  const std::string full = std::string(254, 'A') + "Z";
  peer->Send(full);
  peer->Send("CONINFO DEF 1 0;");
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"CONINFO DEF 1 0\""));
  EXPECT_EQ(rec->TakeMessages(), (Lines{"Receive PMessage=" + EventRecorder::Quote(full),
                                        "Receive_CONINFO_DEF PMaxNum=1 PUsedNum=0",
                                        "Receive PMessage=\"CONINFO DEF 1 0\""}));
  ASSERT_TRUE(PeerReceives(1));
  EXPECT_EQ(peer->Received(), Lines{"PRERROR GBG;"});  // one word of 255 characters
}

TEST_F(ControllerTest, ParseErrorsAreAnsweredAndNotPassedOn) {
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  struct Case {
    const char* message;
    const char* answer;
  } cases[] = {
      {"RCONFIG DEF CFG1 12:30:05;", "PRERROR SYN RCONFIG DEF;"},
      {"RCONFIG DEF C 12:30:05 N;", "PRERROR SEM RCONFIG DEF;"},
      {"RCONFIG XYZ;", "PRERROR UKN RCONFIG XYZ;"},
      {"X;", "PRERROR GBG;"},
      {"CONFDEF END;", "PRERROR PRT CONFDEF END;"},
  };
  size_t n = 0;
  for (const auto& c : cases) {
    peer->Send(c.message);
    ASSERT_TRUE(PeerReceives(++n)) << c.message;
    EXPECT_EQ(peer->Received().back(), c.answer);
  }
  // the clients see only the raw messages
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"CONFDEF END\""));
  EXPECT_EQ(rec->TakeMessages(), (Lines{"Receive PMessage=\"RCONFIG DEF CFG1 12:30:05\"",
                                        "Receive PMessage=\"RCONFIG DEF C 12:30:05 N\"",
                                        "Receive PMessage=\"RCONFIG XYZ\"", "Receive PMessage=\"X\"",
                                        "Receive PMessage=\"CONFDEF END\""}));
}

// Every parser event arrives as the controller's event of the same name (Receive_ for
// Parsed_), with the same arguments; the service components are not passed on.
TEST_F(ControllerTest, EveryParserEventBecomesTheControllersEvent) {
  const std::string grid(50, 'G');
  const Lines messages = {
      "RCONFIG DEF CFG1 12:30:05 03:100", "RCONFIG ACK", "RCONFIG ERR LATE", "CONFDEF INF CFG1", "CONFDEF DEL CFG1",
      "CONFDEF ERR CFG1 NOSPACE",
      "CONFDEF DEF CFG1 2 5 5 2 1", "SUBCHAN DEF 1 L 0 2 96", "SUBCHAN DEF 2 S 1 10", "USESTRM DEF 1A SUB 5",
      "USESTRM DEF 2 FIB 1 2", "USESTRM DEF 3 FIG 16000 8000", "USESTRM DEF 3 PMC 100 50 96 A 2",
      "USESTRM DEF 4 FIB 3 4", "CMPNENT DEF 3 A 1A 5 0 N", "CMPNENT DEF 4 S 1A 5 2 N 12",
      "CMPNENT DEF 5 P 1A 5 133 N N 3E8 7", "CMPNENT DEF 6 F 1A 7 2 N N", "CMPNENT DEF 65535 E 4001 9",
      "SERVICE DEF 1A2B 0 0 2 N 3 1 4", "SERVICE DEF E01A2B3C 1 0 1 0 5", "USEFIGF DEF FIG1", "CONFDEF END",
      "RESOURC DEF 24", "CHANCAP DEF MSC 864", "CHANCAP DEF FIC N", "STLIMIT DEF SUB 4 384000",
      "STLIMIT DEF FIB 1 100 200", "STLIMIT DEF FIG 2 100", "STLIMIT DEF PMC N 1 2", "IDALLOC DEF SUB 0 3F",
      "IDALLOC DEF DS 0 FFFFFFFF", "IDALLOC DEF PS N N", "IDALLOC DEF SC 1 FFFF", "IDALLOC DEF FIDC 1 3",
      "IDALLOC DEF LIH 10 20", "IDALLOC DEF LIS 10 20", "IDALLOC DEF LNH 10 20", "IDALLOC DEF LNS 10 20",
      "IDLIMIT DEF SUB 8", "IDLIMIT DEF DS 300", "IDLIMIT DEF PS 301", "IDLIMIT DEF SC 302", "IDLIMIT DEF SCS 4",
      "IDLIMIT DEF FIDC N", "PACKCON DEF 96 A 2 5 3FF", "FIGBLCK DEF 6 1F", "ANNSEND DEF 1F 7FF", "RESOURC END",
      "FIGFILE INF F1", "FIGFILE DEL F1", "FIGFILE ERR F1 FIGCAP", "FIGFILE DEF F1 2", "FIGFILE REC 0011",
      "FIGFILE REC 2233", "FIGFILE END", "FIBGRID ACT 01:00:00", "FIBGRID ERR GRID", "FIBGRID DEF",
      "FIBGRID REC " + grid, "FIBGRID END", "CONINFO INF", "CONINFO DEF 20 3", "CONNAME INF", "CONNAME ERR NREC",
      "CONNAME DEF 2", "CONNAME REC CFG1", "CONNAME REC CFG2", "CONNAME END", "FIGINFO INF", "FIGINFO DEF 255 1",
      "FIGNAME INF", "FIGNAME ERR NREC", "FIGNAME DEF 1", "FIGNAME REC F1", "FIGNAME END",
      "COUNTER DEF 01:100 10:20:30:400 02:005", "PRERROR GBG", "PRERROR UKN XXXXXXX DEF",
      "PRERROR SYN SUBCHAN DEF", "PRERROR SEM RCON ER", "PRERROR PRT CONFDEF END", "ALARMST DEF ALARM 01:02:03",
      "STERROR DEF 1A2 3 E 04:010"};
  // What the parser says about them, renamed.
  CQuenlor parser;
  auto parsed = EventRecorder::Attach(parser);
  Lines expected;
  std::set<std::string> kinds;
  for (const auto& m : messages) {
    _ParseResult r = NOT_FOUND;
    parser.Parse(m + ";", &r);
    ASSERT_EQ(r, FOUND) << m;
    for (std::string line : parsed->Take()) {
      if (line.rfind("Parsed_ServiceComponent", 0) == 0) continue;
      line.replace(0, 7, "Receive_");
      if (line.rfind("Receive_UseFIGFile_DEF", 0) == 0) line.replace(0, 22, "Receive_USEFIGFile_DEF");
      kinds.insert(line.substr(0, line.find(' ')));
      expected.push_back(line);
    }
    expected.push_back("Receive PMessage=" + EventRecorder::Quote(m));
  }
  EXPECT_EQ(kinds.size(), 87u);  // every typed event of the seven result interfaces

  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  for (const auto& m : messages) peer->Send(m + ";");
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=" + EventRecorder::Quote(messages.back()), 60000));
  EXPECT_EQ(rec->TakeMessages(), expected);
  EXPECT_TRUE(peer->Received().empty());  // nothing needed an answer
}

TEST_F(ControllerTest, SmallPduSizeCutsMessagesIntoShortFrames) {
  ASSERT_TRUE(Connect(80, 64));
  const std::string message = std::string(99, 'M') + ";";
  const size_t before = peer->FramesIn().size();
  ASSERT_EQ(ctl->Send(message), S_OK);
  ASSERT_TRUE(PeerReceives(1));
  EXPECT_EQ(peer->Received().back(), message);
  std::vector<std::string> pieces;
  const Lines frames = peer->FramesIn();
  for (size_t i = before; i < frames.size(); ++i) {
    EXPECT_LE(frames[i].size(), 64u);
    if (!View(frames[i]).data.empty()) pieces.push_back(View(frames[i]).data);
  }
  ASSERT_EQ(pieces.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pieces[i].size(), 32u);
  EXPECT_EQ(pieces[3].size(), 4u);
}

TEST_F(ControllerTest, UnacknowledgedFrameRaisesAckTimeOutAndGoesAgain) {
  ASSERT_TRUE(Connect(8));  // 8 ticks of 25 ms
  std::atomic<bool> lose{true};
  peer->dropOut = [&](const std::string&) { return lose.load(); };  // no acknowledgements
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ctl->Send("RCONFIG INF;"), S_OK);
  ASSERT_TRUE(rec->WaitForLine("AckTimeOut"));
  // eight ticks, the first of which may come right after the frame left
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(7 * 25));
  // the same PDU went out again after the time-out
  ASSERT_TRUE(peer->WaitFor([&] {
    int n = 0;
    for (const auto& f : peer->FramesIn()) n += View(f).data == "RCONFIG INF;";
    return n >= 2;
  }));
  lose = false;
  ASSERT_TRUE(PeerReceives(1));
  EXPECT_EQ(peer->Received(), Lines{"RCONFIG INF;"});
}

TEST_F(ControllerTest, SynOnAnEstablishedLinkRaisesZudeReconnectNeeded) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(rec->Count("ZudeReconnectNeeded"), 0u);
  peer->Reinit();
  peer->Open();
  ASSERT_TRUE(rec->WaitForLine("ZudeReconnectNeeded"));
  ASSERT_TRUE(peer->WaitFor([&] { return ctl->State() == ESTABLISHED && peer->State() == ESTABLISHED; }));
  ctl->Send("RCONFIG INF;");
  ASSERT_TRUE(PeerReceives(1));
}

// The link breaks inside a block of the peer (its END never came) and is set up anew: the
// peer begins afresh, and its first block on the new connection is taken, not refused as
// a protocol error; a block that the messages held over the Init complete still ends.
TEST_F(ControllerTest, ABlockCutOffByTheLinkIsDroppedOnTheNewConnection) {
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  peer->Send("CONNAME DEF 2;");
  peer->Send("CONNAME REC A;");
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"CONNAME REC A\""));
  const size_t answers = peer->Received().size();
  peer->Reinit();
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  for (const char* m : {"CONNAME DEF 1;", "CONNAME REC B;", "CONNAME END;"}) peer->Send(m);
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"CONNAME END\""));
  const Lines events = rec->TakeMessages();
  for (const char* e : {"Receive_CONNAME_DEF PNRec=1", "Receive_CONNAME_REC PName=\"B\"", "Receive_CONNAME_END"})
    EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << e;
  for (size_t i = answers; i < peer->Received().size(); ++i)
    EXPECT_EQ(peer->Received()[i].rfind("PRERROR", 0), std::string::npos) << peer->Received()[i];
}

TEST_F(ControllerTest, CloseAndTheReceiveSideThreads) {
  // mode B: the release handshake needs them; they stop with the next Init
  ASSERT_TRUE(Connect());
  ASSERT_EQ(ctl->Close(), S_OK);
  EXPECT_FALSE(ctl->ParserCreated());
  EXPECT_TRUE(ctl->ThreadRunning("receive"));
  EXPECT_TRUE(ctl->ThreadRunning("datalink"));
  ASSERT_TRUE(peer->WaitFor([&] { return ctl->State() == CLOSED && peer->State() == CLOSED; }));
  EXPECT_TRUE(ctl->ThreadRunning("acktimeout"));
  EXPECT_TRUE(ctl->ThreadRunning("frameout"));
  EXPECT_TRUE(ctl->ThreadRunning("send"));
  EXPECT_EQ(ctl->Send_RCONFIG_INF(), S_OK);  // the parser link is gone: nothing queued
  EXPECT_EQ(ctl->QueuedRecords(), 0u);
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'U', 0, 80, 128), S_OK);
  for (const char* t : {"send", "frameout", "receive", "datalink", "acktimeout"}) EXPECT_FALSE(ctl->ThreadRunning(t)) << t;
  EXPECT_TRUE(ctl->ThreadRunning("status"));

  // mode U: open goes straight to ESTABLISHED with the frame-out and send threads only;
  // Close goes straight to CLOSED and stops the receive side at once
  ASSERT_EQ(ctl->Open(), S_OK);
  EXPECT_EQ(ctl->State(), ESTABLISHED);
  EXPECT_TRUE(ctl->ThreadRunning("frameout"));
  EXPECT_FALSE(ctl->ThreadRunning("datalink"));
  ASSERT_EQ(ctl->Close(), S_OK);
  EXPECT_EQ(ctl->State(), CLOSED);
  EXPECT_FALSE(ctl->ThreadRunning("receive"));
  EXPECT_TRUE(ctl->ThreadRunning("send"));
}

TEST_F(ControllerTest, OpenOnAnEstablishedLinkChangesNothing) {
  ASSERT_TRUE(Connect());
  const size_t frames = peer->FramesIn().size();
  ASSERT_EQ(ctl->Open(), S_OK);
  EXPECT_EQ(ctl->State(), ESTABLISHED);
  ctl->Send("RCONFIG INF;");
  ASSERT_TRUE(PeerReceives(1));
  for (size_t i = frames; i < peer->FramesIn().size(); ++i) EXPECT_NE(View(peer->FramesIn()[i]).flag, "SYN");
}

TEST_F(ControllerTest, InitOnAnOpenLinkDropsItAtOnce) {
  ASSERT_TRUE(Connect());
  ctl->put_SendElapseTime(600000);
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);  // restarts nothing
  ASSERT_EQ(ctl->Open(), S_OK);
  ctl->Send("KEPT;");
  const size_t frames = peer->FramesIn().size();
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  EXPECT_EQ(ctl->State(), CLOSED);
  EXPECT_EQ(ctl->QueuedTexts(), Lines{"KEPT;"});
  // the peer goes on sending (its repetitions and time-outs) until it is stopped
  peer->Stop();
  const size_t queued = ctl->QueuedFrames();
  ctl->ReceiveIt("\nsome frame text\r");
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  EXPECT_EQ(ctl->QueuedFrames(), queued + 1);
  // no END went out
  for (size_t i = frames; i < peer->FramesIn().size(); ++i) EXPECT_NE(View(peer->FramesIn()[i]).flag, "END");
}

TEST_F(ControllerTest, ParserCreationFailureShowsTheMessageAndStartsNothing) {
  platform::ScriptedMessageService boxes;
  ctl->SetParserFactory([] { return std::shared_ptr<CQuenlor>(); });
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  EXPECT_EQ(ctl->Open(), S_OK);
  EXPECT_EQ(boxes.Texts(), Lines{"Failed to create the component: Quenlor and its interfaces."});
  EXPECT_EQ(ctl->State(), SYN_SENT);
  EXPECT_FALSE(ctl->ThreadRunning("frameout"));
  EXPECT_FALSE(ctl->ThreadRunning("send"));
  EXPECT_EQ(ctl->Send_RCONFIG_INF(), S_OK);
  EXPECT_EQ(ctl->QueuedRecords(), 0u);
  EXPECT_EQ(ctl->Open(), S_OK);  // once per Open
  EXPECT_EQ(boxes.Texts().size(), 2u);
}

// A client whose handler takes longer than a period: SendIt events still come one after
// the other, in the order of the frames, from successive threads.
TEST_F(ControllerTest, SlowSendItHandlersNeitherOverlapNorReorder) {
  ASSERT_TRUE(Connect());
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::mutex m;
  std::vector<int> numbers;
  std::set<std::thread::id> threads;
  platform::Event never;
  rec->onSendIt = [&](const std::string& frame) {
    if (inside.fetch_add(1) != 0) ++overlaps;
    {
      std::lock_guard<std::mutex> g(m);
      numbers.push_back(View(frame).pktnum);
      threads.insert(std::this_thread::get_id());
    }
    never.Wait(60);  // a slow client: more than two periods
    inside.fetch_sub(1);
  };
  const uint64_t started = ctl->FrameOutThreadsStarted();
  for (int i = 0; i < 6; ++i) ctl->Send("MSG " + std::to_string(i) + ";");
  ASSERT_TRUE(PeerReceives(6));
  EXPECT_EQ(peer->Received(), (Lines{"MSG 0;", "MSG 1;", "MSG 2;", "MSG 3;", "MSG 4;", "MSG 5;"}));
  rec->onSendIt = nullptr;
  EXPECT_EQ(overlaps.load(), 0);
  std::lock_guard<std::mutex> g(m);
  // the data frames in packet order
  std::vector<int> data;
  for (size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i] != numbers[i - 1]) data.push_back(numbers[i]);
  for (size_t i = 1; i < data.size(); ++i) EXPECT_EQ(data[i], (data[i - 1] + 1) % 1000);
  EXPECT_GE(threads.size(), 2u);
  EXPECT_GE(ctl->FrameOutThreadsStarted(), started + 6);
}

struct SlowReceiver : _ISTI_LogicalEvents, _ISTI_LogicalInfoEvents {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::mutex m;
  Lines seen;
  platform::Event never;
  void Enter(const std::string& what) {
    if (inside.fetch_add(1) != 0) ++overlaps;
    {
      std::lock_guard<std::mutex> g(m);
      seen.push_back(what);
    }
    never.Wait(40);
    inside.fetch_sub(1);
  }
  void Receive(const std::string& PMessage) override { Enter(PMessage); }
  void Receive_CONINFO_DEF(uint8_t PMaxNum, uint8_t) override { Enter("typed " + std::to_string(PMaxNum)); }
};

TEST_F(ControllerTest, SlowReceiveHandlersKeepTheOrderOfMessagesAndParses) {
  auto slow = std::make_shared<SlowReceiver>();
  ctl->ConnectionPoint<_ISTI_LogicalEvents>().Advise(slow);
  ctl->ConnectionPoint<_ISTI_LogicalInfoEvents>().Advise(slow);
  ASSERT_TRUE(Connect());
  for (int i = 1; i <= 5; ++i) peer->Send("CONINFO DEF " + std::to_string(i) + " 0;");
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"CONINFO DEF 5 0\""));
  ASSERT_TRUE(peer->WaitFor([&] {
    std::lock_guard<std::mutex> g(slow->m);
    return slow->inside.load() == 0 && slow->seen.size() >= 10;
  }));
  EXPECT_EQ(slow->overlaps.load(), 0);
  Lines expected;
  for (int i = 1; i <= 5; ++i) {
    expected.push_back("typed " + std::to_string(i));
    expected.push_back("CONINFO DEF " + std::to_string(i) + " 0");
  }
  std::lock_guard<std::mutex> g(slow->m);
  EXPECT_EQ(slow->seen, expected);
}

std::string Coninfo(int i) { return "CONINFO DEF " + std::to_string(i) + " 0"; }
// What the clients see of the messages Coninfo(first) .. Coninfo(last).
Lines ConinfoEvents(int first, int last) {
  Lines lines;
  for (int i = first; i <= last; ++i) {
    lines.push_back("Receive_CONINFO_DEF PMaxNum=" + std::to_string(i) + " PUsedNum=0");
    lines.push_back("Receive PMessage=\"" + Coninfo(i) + "\"");
  }
  return lines;
}

// The Receive handler of the first message holds its thread until released.
struct HoldFirstReceive : _ISTI_LogicalEvents {
  std::atomic<int> calls{0};
  platform::Event release{platform::Event::Kind::Manual};
  std::function<void()> then;  // runs on the held thread once released
  void Receive(const std::string&) override {
    if (calls.fetch_add(1) != 0) return;
    release.Wait(10000);
    if (then) then();
  }
};

// A slow handler: the messages behind it wait in the controller's hold, at most four
// with a thread each; the rest stay in the transport. None is lost and the order holds.
TEST_F(ControllerTest, AtMostFourReceivedMessagesWaitForASlowHandler) {
  auto hold = std::make_shared<HoldFirstReceive>();
  ctl->ConnectionPoint<_ISTI_LogicalEvents>().Advise(hold);
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  const uint64_t started = ctl->ReceiveThreadsStarted();
  for (int i = 1; i <= 12; ++i) peer->Send(Coninfo(i) + ";");
  ASSERT_TRUE(peer->WaitFor([&] { return ctl->HeldMessages() == kMaxWaitingReceives && peer->AllAcknowledged(); }));
  // one thread for each held message and the one that looks for the next
  EXPECT_EQ(ctl->ReceiveThreadsStarted(), started + kMaxWaitingReceives + 1);
  hold->release.Set();
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"" + Coninfo(12) + "\""));
  EXPECT_EQ(rec->TakeMessages(), ConinfoEvents(1, 12));
  EXPECT_EQ(ctl->HeldMessages(), 0u);
}

// Messages acknowledged to the peer and not delivered yet, held by waiting threads or
// still in the transport, outlive a stop: a handler re-initialises and reopens the link
// while they wait, and they come after it, in order.
TEST_F(ControllerTest, AcknowledgedMessagesOutliveAStopAndComeInOrder) {
  auto hold = std::make_shared<HoldFirstReceive>();
  platform::Event reopened{platform::Event::Kind::Manual};
  hold->then = [&] {
    ctl->Init(kLocal, kForeign, 'B', 0, 80, 128);
    ctl->Open();
    reopened.Set();
  };
  ctl->ConnectionPoint<_ISTI_LogicalEvents>().Advise(hold);
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  const uint64_t started = ctl->ReceiveThreadsStarted();
  for (int i = 1; i <= 9; ++i) peer->Send(Coninfo(i) + ";");
  // the first message in its handler, four waiting with a thread each, four in the
  // transport; all nine acknowledged
  ASSERT_TRUE(peer->WaitFor([&] { return ctl->ReceiveThreadsStarted() >= started + 5 && peer->AllAcknowledged(); }));
  hold->release.Set();
  ASSERT_TRUE(reopened.Wait(10000));
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"" + Coninfo(9) + "\""));
  EXPECT_EQ(rec->TakeMessages(), ConinfoEvents(1, 9));
}

// A handler that closes the link (and so releases the parser link) while the parser
// raises it: the parser lives until its parse is over.
TEST_F(ControllerTest, CloseFromATypedEventKeepsTheParserUntilTheParseEnds) {
  struct CloseOnAck : _ISTI_LogicalActionEvents {
    CPavonel* ctl = nullptr;
    std::atomic<bool> inside{false};
    void Receive_RCONFIG_ACK() override {
      inside = true;
      ctl->Close();
      inside = false;
    }
  };
  auto closer = std::make_shared<CloseOnAck>();
  closer->ctl = ctl.get();
  ctl->ConnectionPoint<_ISTI_LogicalActionEvents>().Advise(closer);
  std::atomic<bool> goneInside{false};
  platform::Event gone{platform::Event::Kind::Manual};
  ctl->SetParserFactory([&] {
    return std::shared_ptr<CQuenlor>(new CQuenlor, [&](CQuenlor* p) {
      if (closer->inside) goneInside = true;
      delete p;
      gone.Set();
    });
  });
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  peer->Send("RCONFIG ACK;");
  ASSERT_TRUE(gone.Wait(10000));
  EXPECT_FALSE(goneInside.load());
  EXPECT_FALSE(ctl->ParserCreated());
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"RCONFIG ACK\""));
  EXPECT_EQ(rec->TakeMessages(), (Lines{"Receive_RCONFIG_ACK", "Receive PMessage=\"RCONFIG ACK\""}));
}

// The bound of a wait for something that comes at once unless one thread waits for
// another's lock.
constexpr uint32_t kNoWaitBoundMs = 5000;

// A client opens the link while another client's typed event handler runs, after that
// handler's Close has released the parser link: the Open makes its parser without
// waiting for the parse to end, and a Close from the same handler, made while the Open is
// still under way, waits for the Open only.
TEST_F(ControllerTest, OpenDuringATypedEventAndACloseFromItDoNotWaitForEachOther) {
  platform::Event inFactory{platform::Event::Kind::Manual};
  platform::Event factoryGo{platform::Event::Kind::Manual};
  std::atomic<int> made{0};
  ctl->SetParserFactory([&] {
    if (made.fetch_add(1) == 1) {  // the Open during the handler, holding the control lock
      inFactory.Set();
      factoryGo.Wait(kNoWaitBoundMs);
    }
    return std::make_shared<CQuenlor>();
  });
  struct CloseAroundAnOpen : _ISTI_LogicalActionEvents {
    CPavonel* ctl = nullptr;
    platform::Event* inFactory = nullptr;
    platform::Event* factoryGo = nullptr;
    platform::Event entered{platform::Event::Kind::Manual};
    platform::Event left{platform::Event::Kind::Manual};
    std::atomic<bool> openReachedTheParser{false};
    void Receive_RCONFIG_ACK() override {
      ctl->Close();
      entered.Set();
      openReachedTheParser = inFactory->Wait(kNoWaitBoundMs);
      factoryGo->Set();
      // Only once the Open is under way: otherwise the Open waits for this parse while
      // holding what the Close needs.
      if (openReachedTheParser) ctl->Close();
      left.Set();
    }
  };
  auto handler = std::make_shared<CloseAroundAnOpen>();
  handler->ctl = ctl.get();
  handler->inFactory = &inFactory;
  handler->factoryGo = &factoryGo;
  ctl->ConnectionPoint<_ISTI_LogicalActionEvents>().Advise(handler);
  ASSERT_TRUE(Connect());
  rec->TakeMessages();
  peer->Send("RCONFIG ACK;");
  ASSERT_TRUE(handler->entered.Wait(10000));
  EXPECT_EQ(ctl->Open(), S_OK);
  ASSERT_TRUE(handler->left.Wait(10000));
  EXPECT_TRUE(handler->openReachedTheParser.load());
  EXPECT_EQ(made.load(), 2);
  // the second Close released the parser that the Open made
  EXPECT_FALSE(ctl->ParserCreated());
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"RCONFIG ACK\""));
  EXPECT_EQ(rec->TakeMessages(), (Lines{"Receive_RCONFIG_ACK", "Receive PMessage=\"RCONFIG ACK\""}));
}

// A request from another client while a typed event handler runs is queued at once: it
// does not wait for the parse and its handlers.
TEST_F(ControllerTest, ARequestDuringATypedEventHandlerDoesNotWaitForTheParse) {
  struct WaitForARequest : _ISTI_LogicalActionEvents {
    platform::Event entered{platform::Event::Kind::Manual};
    platform::Event queued{platform::Event::Kind::Manual};
    std::atomic<bool> queuedMeanwhile{false};
    void Receive_RCONFIG_ACK() override {
      entered.Set();
      queuedMeanwhile = queued.Wait(kNoWaitBoundMs);
    }
  };
  auto handler = std::make_shared<WaitForARequest>();
  ctl->ConnectionPoint<_ISTI_LogicalActionEvents>().Advise(handler);
  ASSERT_TRUE(Connect());
  peer->Send("RCONFIG ACK;");
  ASSERT_TRUE(handler->entered.Wait(10000));
  EXPECT_EQ(ctl->Send_RCONFIG_INF(), S_OK);
  handler->queued.Set();
  ASSERT_TRUE(rec->WaitForLine("Receive PMessage=\"RCONFIG ACK\""));
  EXPECT_TRUE(handler->queuedMeanwhile.load());
  ASSERT_TRUE(PeerReceives(1));
  EXPECT_EQ(peer->Received(), Lines{"RCONFIG INF;"});
}

// The box of a failed parser creation waits for the operator without holding up the
// link's control: a Close from another client meanwhile goes through.
TEST_F(ControllerTest, ACloseWhileTheParserFailureBoxIsShownGoesThrough) {
  struct CloseDuringTheBox : platform::MessageService {
    CPavonel* ctl = nullptr;
    std::thread closer;
    platform::Event closed{platform::Event::Kind::Manual};
    std::atomic<bool> closedMeanwhile{false};
    std::vector<std::string> texts;
    int Show(const platform::MessageBoxRequest& request) override {
      texts.push_back(request.text);
      closer = std::thread([this] {
        ctl->Close();
        closed.Set();
      });
      closedMeanwhile = closed.Wait(kNoWaitBoundMs);
      return platform::IDOK;
    }
  } box;
  box.ctl = ctl.get();
  platform::MessageService* previous = &platform::CurrentMessageService();
  platform::SetMessageService(&box);
  ctl->SetParserFactory([] { return std::shared_ptr<CQuenlor>(); });
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  EXPECT_EQ(ctl->Open(), S_OK);
  if (box.closer.joinable()) box.closer.join();
  platform::SetMessageService(previous);
  EXPECT_EQ(box.texts, Lines{"Failed to create the component: Quenlor and its interfaces."});
  EXPECT_TRUE(box.closedMeanwhile.load());
  EXPECT_FALSE(ctl->ThreadRunning("send"));
}

// A handler that stops the link from the controller's own thread does not hang it.
struct ReinitOnSendIt : _ISTI_DataLinkEvents {
  CPavonel* ctl = nullptr;
  bool reopen = false;
  std::atomic<int> calls{0};
  platform::Event done{platform::Event::Kind::Manual};
  std::chrono::steady_clock::duration took{};
  void SendIt(const std::string&) override {
    if (calls.fetch_add(1) != 0) return;
    const auto start = std::chrono::steady_clock::now();
    ctl->Init(kLocal, kForeign, 'B', 0, 80, 128);
    if (reopen) ctl->Open();
    took = std::chrono::steady_clock::now() - start;
    done.Set();
  }
};

TEST_F(ControllerTest, InitFromAnEventHandlerReturnsPromptly) {
  for (bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "Init and Open" : "Init");
    auto sink = std::make_shared<ReinitOnSendIt>();
    sink->ctl = ctl.get();
    sink->reopen = reopen;
    const auto cookie = ctl->ConnectionPoint<_ISTI_DataLinkEvents>().Advise(sink);
    ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
    ASSERT_EQ(ctl->Open(), S_OK);  // the SYN goes out; its handler re-initialises
    ASSERT_TRUE(sink->done.Wait(10000));
    EXPECT_LT(sink->took, std::chrono::milliseconds(2000));
    if (reopen) {
      // the new link's SYN comes from the new chain
      ASSERT_TRUE(rec->WaitFor([&](const Lines&) { return sink->calls.load() >= 2; }));
      EXPECT_EQ(ctl->State(), SYN_SENT);
      EXPECT_TRUE(ctl->ThreadRunning("frameout"));
    } else {
      EXPECT_EQ(ctl->State(), CLOSED);
      for (const char* t : {"send", "frameout", "receive", "datalink", "acktimeout"})
        EXPECT_FALSE(ctl->ThreadRunning(t)) << t;
    }
    ctl->ConnectionPoint<_ISTI_DataLinkEvents>().Unadvise(cookie);
  }
}

// A handler that does not come back does not hold the shutdown for ever.
struct StuckOnSendIt : _ISTI_DataLinkEvents {
  platform::Event entered{platform::Event::Kind::Manual};
  platform::Event release{platform::Event::Kind::Manual};
  platform::Event left{platform::Event::Kind::Manual};
  void SendIt(const std::string&) override {
    if (entered.IsSet()) return;
    entered.Set();
    release.Wait(60000);
    left.Set();
  }
};

// Destroyed with the object that holds it.
struct Witness : _ISTI_LogicalEvents {
  std::shared_ptr<platform::Event> gone = std::make_shared<platform::Event>(platform::Event::Kind::Manual);
  ~Witness() override { gone->Set(); }
  void Receive(const std::string&) override {}
};

// The join gives up on a thread stuck in a handler; the object lives on until that thread
// has left it, also when the last client has let go.
TEST_F(ControllerTest, ShutdownJoinsHaveABoundAndTheObjectOutlivesAStuckThread) {
  auto stuck = std::make_shared<StuckOnSendIt>();
  ctl->ConnectionPoint<_ISTI_DataLinkEvents>().Advise(stuck);
  std::shared_ptr<platform::Event> gone;
  {
    auto witness = std::make_shared<Witness>();
    gone = witness->gone;
    ctl->ConnectionPoint<_ISTI_LogicalEvents>().Advise(witness);
  }
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  ASSERT_EQ(ctl->Open(), S_OK);
  ASSERT_TRUE(stuck->entered.Wait(10000));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ctl->FinalRelease());  // the frame-out thread is still in the handler
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(kJoinBoundMs - 100));
  EXPECT_LT(took, std::chrono::milliseconds(kJoinBoundMs + 5000));
  EXPECT_FALSE(ctl->ThreadRunning("send"));
  EXPECT_FALSE(ctl->ThreadRunning("status"));
  ctl.reset();  // the last client's handle
  EXPECT_FALSE(gone->IsSet());
  stuck->release.Set();
  ASSERT_TRUE(stuck->left.Wait(10000));
  EXPECT_TRUE(gone->Wait(10000));  // with the thread that held it
}

struct ThrowingSink : _ISTI_LogicalEvents, _ISTI_LogicalActionEvents {
  void Receive(const std::string&) override { throw std::runtime_error("sink failure"); }
  void Receive_RCONFIG_ACK() override { throw 42; }
};

TEST_F(ControllerTest, AFailingSinkDoesNotStopTheOthersNorTheLink) {
  auto bad = std::make_shared<ThrowingSink>();
  ctl->ConnectionPoint<_ISTI_LogicalEvents>().Advise(bad);
  ctl->ConnectionPoint<_ISTI_LogicalActionEvents>().Advise(bad);
  auto late = testing::PavonelRecorder::AttachTo(ctl);  // connected after the failing one
  ASSERT_TRUE(late);
  ASSERT_TRUE(Connect());
  peer->Send("RCONFIG ACK;");
  peer->Send("RCONFIG ERR LATE;");
  ASSERT_TRUE(late->WaitForLine("Receive PMessage=\"RCONFIG ERR LATE\""));
  EXPECT_EQ(late->TakeMessages(), (Lines{"Receive_RCONFIG_ACK", "Receive PMessage=\"RCONFIG ACK\"",
                                         "Receive_RCONFIG_ERR PCause=\"LATE\"", "Receive PMessage=\"RCONFIG ERR LATE\""}));
}

TEST_F(ControllerTest, TwoControllersBackToBack) {
  auto other = CPavonel::Create();
  ASSERT_EQ(other->FinalConstruct(), S_OK);
  auto otherRec = testing::PavonelRecorder::Attach(*other);
  struct Wire : _ISTI_DataLinkEvents {
    CPavonel* to;
    explicit Wire(CPavonel* t) : to(t) {}
    void SendIt(const std::string& f) override { to->ReceiveIt(f); }
  };
  ctl->ConnectionPoint<_ISTI_DataLinkEvents>().Advise(std::make_shared<Wire>(other.get()));
  other->ConnectionPoint<_ISTI_DataLinkEvents>().Advise(std::make_shared<Wire>(ctl.get()));
  ASSERT_EQ(ctl->Init(kLocal, kForeign, 'B', 0, 80, 128), S_OK);
  ASSERT_EQ(other->Init(kForeign, kLocal, 'B', 0, 80, 128), S_OK);
  ASSERT_EQ(ctl->Open(), S_OK);
  ASSERT_EQ(other->Open(), S_OK);
  ASSERT_TRUE(rec->WaitFor([&](const Lines&) { return ctl->State() == ESTABLISHED && other->State() == ESTABLISHED; }));
  ctl->Send_RCONFIG_REQ("CFG1", 45005, 850);
  ASSERT_TRUE(otherRec->WaitForLine("Receive PMessage=\"RCONFIG REQ CFG1 12:30:05 03:100\""));
  // RCONFIG REQ is not a message the station reads: the other side answers it itself
  ASSERT_TRUE(rec->WaitForLine("Receive_PRERROR_UKN PCmd=\"RCONFIG\" Ext=\"REQ\""));
  other->FinalRelease();
}

}  // namespace
}  // namespace vyd::sti
