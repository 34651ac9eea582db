// The device object's handling of received telegrams, on an interface without a line:
// the dispatch by type, the reply table with its flags, the codec list, the link
// reports, console text, the notification after a batch, replies read within their
// length, and what the object sends.
#include <gtest/gtest.h>

#include "download/Korva.h"
#include "download/TelegramReader.h"
#include "download/tests/FakeInterface.h"

namespace vyd::download::testing {
namespace {

// What the device object sends, as "<sub> <telegram>" lines with the post-send delay.
std::vector<std::string> Sent(FakeInterface& port) {
  std::vector<std::string> out;
  for (const auto& t : port.sent) {
    auto* tg = dynamic_cast<CTelegram*>(t.get());
    out.push_back(DescribeTelegram(*t) +
                  (tg && tg->PostSendDelay() ? " +" + std::to_string(tg->PostSendDelay()) : ""));
  }
  port.sent.clear();
  return out;
}

class KorvaDispatch : public ::testing::Test {
 protected:
  void SetUp() override { korva.AttachInterface(&port, 0, true); }

  // A telegram of the device as the reader makes it.
  void Receive(const Bytes& telegram) {
    std::unique_ptr<CTelegramData> t = CreateTelegramForType(telegram[5]);
    t->CopyBytes(0, telegram.data(), telegram.size());
    port.PushReceived(std::move(t));
  }
  void Reply(uint8_t code, Bytes from7, size_t size = 0) {
    Bytes data(1 + from7.size(), code);
    for (size_t i = 0; i < from7.size(); ++i) data[1 + i] = from7[i];
    Bytes t = DeviceTelegram('l', data);
    if (size > t.size()) t.resize(size, 0);
    t[4] = static_cast<uint8_t>(t.size());
    Receive(t);
  }
  // Processes the queue; whether the batch notified.
  bool Process() {
    korva.NotificationEvent().Reset();
    korva.ProcessReceived();
    return korva.NotificationEvent().IsSet();
  }

  FakeInterface port;
  CKorva korva;
};

TEST_F(KorvaDispatch, EachReplyCodeSetsItsFlags) {
  struct Case {
    uint8_t code;
    std::vector<int> flags;
  };
  const Case cases[] = {
      {1, {1}},  {3, {1}},   {21, {9}}, {28, {6}},   {29, {7, 14, 8}}, {36, {10}},  {43, {}},    {56, {4}},
      {68, {8}}, {80, {17}}, {105, {}}, {107, {15}}, {172, {30}},      {174, {18}}, {175, {19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    korva.ReplyFlags().ClearAll();
    Reply(c.code, {}, 40);
    EXPECT_TRUE(Process());
    for (int f = 0; f < CReplyFlags::kCount; ++f)
      EXPECT_EQ(korva.ReplyFlags().Test(f), std::find(c.flags.begin(), c.flags.end(), f) != c.flags.end())
          << f;
  }
  // a code of no reply: nothing handled, no notification
  korva.ReplyFlags().ClearAll();
  Reply(99, {1, 2});
  EXPECT_FALSE(Process());
  korva.ReplyFlags().Set(0);
  EXPECT_FALSE(korva.ReplyFlags().Test(0));  // flag 0 is never set
}

TEST_F(KorvaDispatch, RepliesFillTheRecords) {
  Reply(28, {0, 3, 7, 0, 0, 0x12, 2, 1, 0, 1});
  Reply(29, {0x00, 0x02, 0, 0, 0x01, 0, 0, 0, 0, 0x5A, 0, 'S', '0', ' ', 'o', 'k', 0}, 32);
  Reply(107, Bytes(30, 9));
  Reply(1, {5, 0x77});
  Reply(3, {1, 2, 3});
  Reply(174, {0x42});
  ASSERT_TRUE(Process());
  EXPECT_EQ(korva.DeviceInfo().GetModelText(), "KORVA T2");
  EXPECT_EQ(korva.DeviceInfo().GetQibVersionText(), "3.07 (STI)");
  EXPECT_TRUE(korva.Alarms().IsActive(10));
  EXPECT_TRUE(korva.Alarms().IsActive(33));
  EXPECT_EQ(korva.StatusByte(), 0x5A);
  EXPECT_EQ(korva.S0LineInfo().Text(), "S0 ok");
  EXPECT_EQ(korva.SystemParameters().Get(29), 9);
  EXPECT_EQ(korva.SystemParameters().Get(30), 0);
  EXPECT_EQ(korva.ConfigParameters().Get(5), 0x77);
  EXPECT_EQ(korva.ConfigParameters().Get(1), 1);
  EXPECT_EQ(korva.ConfigParameters().Get(3), 3);
  EXPECT_EQ(korva.Code174(), 0x42);
  EXPECT_TRUE(port.sent.empty());  // stored without sending
}

TEST_F(KorvaDispatch, TheAccessLevelComesFromByte31OfAStatusOf32Bytes) {
  Bytes from7(25, 0);
  from7[24] = 0x0F;  // byte 31
  Reply(29, from7);  // L = 32
  Process();
  EXPECT_EQ(korva.GetAccessLevel(), 0x0E);
  const Bytes shorter(from7.begin(), from7.begin() + 24);
  Reply(29, shorter);  // L = 31: the level stays
  Process();
  EXPECT_EQ(korva.GetAccessLevel(), 0x0E);
}

TEST_F(KorvaDispatch, RepliesAreReadWithinTheirLength) {
  // a full status first
  Reply(29, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0, 'l', 'i', 'n', 'e', 0}, 32);
  Process();
  ASSERT_EQ(korva.S0LineInfo().Text(), "line");
  // a status that ends before its text and access byte leaves both
  Reply(29, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22});  // L = 17
  Process();
  EXPECT_EQ(korva.S0LineInfo().Text(), "line");
  EXPECT_EQ(korva.StatusByte(), 0x22);
  // code 3 without parameters: nothing is copied (no negative count)
  korva.ConfigParameters().Set(1, 0x33, false);
  Receive(DeviceTelegram('l', {3}));  // L = 7
  Reply(1, {});                       // L = 7: no index, no value
  Process();
  EXPECT_EQ(korva.ConfigParameters().Get(1), 0x33);
  // stored numbers of a short reply: the fields it does not reach stay
  korva.S0LineInfo().CodecNumber(0).Number(5) = "keep";
  Reply(80, {'1', '2', 0, 0, 0, 0, 0, 0, 0});  // only field 0
  Process();
  EXPECT_EQ(korva.S0LineInfo().CodecNumber(0).Number(0), "12");
  EXPECT_EQ(korva.S0LineInfo().CodecNumber(0).Number(5), "keep");
  // system parameters beyond the reply stay
  korva.SystemParameters().Set(20, 0x44, false);
  Reply(107, Bytes(10, 1));
  Process();
  EXPECT_EQ(korva.SystemParameters().Get(9), 1);
  EXPECT_EQ(korva.SystemParameters().Get(20), 0x44);
}

TEST_F(KorvaDispatch, TheCodecListMakesBoardsAndSlaveUnits) {
  auto addresses = [&] {
    std::vector<int> a;
    for (const CAudioCodecBoard& b : korva.BoardsCopy()) a.push_back(b.Address());
    return a;
  };
  auto slaves = [&] { return korva.WithBoards([](CAudioBoardList& l) { return l.SlaveCount(); }); };
  Reply(56, {0x85, 0x72, 0x86, 0});
  Process();
  EXPECT_EQ(addresses(), (std::vector<int>{0x85, 0x86}));
  ASSERT_EQ(slaves(), 1u);
  CKorva* unit = korva.WithBoards([](CAudioBoardList& l) { return l.Slave(0); });
  EXPECT_EQ(unit->GetSubAddress(), 0x72);
  EXPECT_EQ(unit->Interface(), &port);
  EXPECT_EQ(korva.WithBoards([](CAudioBoardList& l) { return l.FindSlave(0x72); }), unit);

  // a shorter list keeps the first records and drops the rest
  korva.WithBoards([](CAudioBoardList& l) { return l.Board(0)->SetParameter(24, 8); });
  Reply(56, {0x90, 0});
  Process();
  EXPECT_EQ(addresses(), (std::vector<int>{0x90}));
  EXPECT_EQ(korva.BoardsCopy()[0].Type(), 8);
  EXPECT_EQ(slaves(), 0u);

  // a list without its 0 is read for 30 addresses
  Bytes many;
  for (uint8_t a = 0x81; a < 0x81 + 40; ++a) many.push_back(a);
  Reply(56, many);
  Process();
  EXPECT_EQ(korva.BoardCount(), 30u);
  EXPECT_EQ(korva.BoardsCopy()[29].Address(), 0x81 + 29);

  Reply(56, {0});
  Process();
  EXPECT_EQ(korva.BoardCount(), 0u);

  // reply 36 gives each board its decoder byte
  Reply(56, {0x85, 0x86, 0});
  Reply(36, {0x21, 0x22});
  Process();
  const auto boards = korva.BoardsCopy();
  EXPECT_EQ(boards[0].Decoder().parameterE, 0x21);
  EXPECT_EQ(boards[1].Decoder().parameterE, 0x22);
}

TEST_F(KorvaDispatch, LinkReportsSetAlarm33AndOnlyTheirTwoValuesCount) {
  auto report = [&](uint8_t state) {
    CControlTelegram c;
    BuildControl(c, {state});
    port.PushReceived(c.Clone());
  };
  report(1);
  EXPECT_TRUE(Process());
  EXPECT_EQ(korva.GetLinkState(), 1);
  EXPECT_FALSE(korva.Alarms().IsActive(kLinkDownAlarm));
  EXPECT_TRUE(korva.ReplyFlags().Test(7));
  EXPECT_TRUE(korva.ReplyFlags().Test(43));
  report(0);
  EXPECT_TRUE(Process());
  EXPECT_EQ(korva.GetLinkState(), 0);
  EXPECT_TRUE(korva.Alarms().IsActive(kLinkDownAlarm));
  korva.ReplyFlags().ClearAll();
  report(2);
  EXPECT_FALSE(Process());
  EXPECT_FALSE(korva.ReplyFlags().Test(7));
  EXPECT_FALSE(korva.ReplyFlags().Test(43));
  EXPECT_EQ(korva.GetLinkState(), 0);
}

TEST_F(KorvaDispatch, ABatchEndingWithConsoleTextStillNotifies) {
  Reply(29, {}, 31);
  Receive(DeviceTelegram('r', {'o', 'k', 0}));
  EXPECT_TRUE(Process());  // the status before the text counts
  EXPECT_TRUE(korva.ReplyFlags().Test(kFlagStatus));
  // a batch of console text alone does not notify
  Receive(DeviceTelegram('0', {'x', 0}));
  EXPECT_FALSE(Process());
}

class LinesEdit : public COutputEdit {
 public:
  bool IsWindow() const override { return true; }
  size_t GetTextLength() const override { return text.size(); }
  void SetSel(size_t s, size_t) override { at = s; }
  void ReplaceSel(std::string_view t) override {
    text.insert(at, t);
    at += t.size();
  }
  int GetLineCount() const override { return 1; }
  int GetFirstVisibleLine() const override { return 0; }
  void LineScroll(int) override {}
  std::string text;
  size_t at = 0;
};

TEST_F(KorvaDispatch, ConsoleTextGoesToTheSinkLinesOnALineOfTheirOwn) {
  LinesEdit edit;
  korva.TextSink().SetEdit(&edit);
  Receive(DeviceTelegram('r', {'h', 'e', 'l', 'l', 'o', 0}));
  Receive(DeviceTelegram('0', {'l', 'i', 'n', 'e'}));  // without its NUL
  Receive(DeviceTelegram('p', {'e', 'c', 'h', 'o', 0}));
  EXPECT_FALSE(Process());
  EXPECT_EQ(edit.text, "hello\r\nlineecho");
}

TEST_F(KorvaDispatch, DownloadResponsesAndReply43SetTheirEvent) {
  Receive(DeviceTelegram(TGT_DL_RESPONSE, {15, 0}));
  EXPECT_FALSE(Process());
  EXPECT_EQ(korva.DownloadStatus(), 15);
  EXPECT_TRUE(korva.SlotZeroAcknowledged());
  EXPECT_TRUE(korva.DownloadResponseEvent().Wait(0));
  Reply(43, {});
  EXPECT_TRUE(Process());
  EXPECT_TRUE(korva.DownloadResponseEvent().Wait(0));
}

TEST_F(KorvaDispatch, BoardAnswersGoToTheirBoard) {
  Reply(56, {0x85, 0x86, 0});
  Process();
  const std::string version = "BOOT:4.700";
  Bytes answer = DeviceTelegram(TGT_ENCODER_REPLY, {0x86, 0x38});
  answer.resize(109, 0);
  std::copy(version.begin(), version.end(), answer.begin() + 50);
  answer[4] = 109;
  Receive(answer);
  Receive(DeviceTelegram(TGT_ENCODER_REPLY, {0x86, 24, 17}));  // a single parameter: the type
  EXPECT_TRUE(Process());
  EXPECT_TRUE(korva.ReplyFlags().Test(kFlagBoardTelegram));
  const CAudioCodecBoard b = korva.BoardsCopy()[1];
  EXPECT_EQ(b.VersionText(), "BOOT:4.700");
  EXPECT_EQ(b.BootEpromVersion(), 0x47);
  EXPECT_EQ(b.Type(), 17);
  EXPECT_EQ(b.BootEpromText(), "-");
  // an answer of no board of the list
  korva.ReplyFlags().ClearAll();
  Receive(DeviceTelegram(TGT_ENCODER_REPLY, {0x99, 24, 1}));
  EXPECT_FALSE(Process());
  EXPECT_FALSE(korva.ReplyFlags().Test(kFlagBoardTelegram));
}

TEST_F(KorvaDispatch, WhatTheObjectSends) {
  korva.SendText("set cr", -1, 500);
  korva.SendText("x", 0x71, 0);
  korva.ResetDevice();
  korva.Disconnect();
  korva.ConfigParameters().Set(1, 2, true);
  korva.SystemParameters().Set(3, 4, true);
  korva.Request(kCmdStatus, kFlagStatus, false, 0, false);
  EXPECT_EQ(Sent(port), (std::vector<std::string>{
                            "p 00 \"set cr\" +500", "p 71 \"x\"", "p 00 \"reset\" +5000", "l 00: 08",
                            "l 00: 01 01 02 FF FF FF +5000", "l 00: 6A 03 04 FF FF FF", "l 00: 1D"}));
  // a slave unit writes its sub-address into what it and its boards send
  Reply(56, {0x72, 0x85, 0});
  Process();
  CKorva* unit = korva.WithBoards([](CAudioBoardList& l) { return l.Slave(0); });
  unit->RequestDeviceInfo();
  unit->WithBoards([&](CAudioBoardList& l) {
    l.ResizeBoards(1, unit, 0x72);
    l.Board(0)->SetAddress(0x81);
  });
  unit->BoardsCopy()[0].RequestBoardInformation();
  korva.BoardsCopy()[0].RequestAnswer80();
  EXPECT_EQ(Sent(port), (std::vector<std::string>{"l 72: 1C", "A4 72: 81 38", "A4 00: 85 50"}));
  // without an interface nothing is sent
  CKorva alone;
  EXPECT_FALSE(alone.RequestDeviceInfo());
  EXPECT_FALSE(alone.SendText("x", -1, 0));
  EXPECT_FALSE(alone.ResetDevice());
}

TEST_F(KorvaDispatch, TheArchiveHoldsTheIntegerAndTheConfigurationParameters) {
  korva.ConfigParameters().Set(7, 0x70, false);
  platform::ArchiveWriter w;
  CArchive out(w);
  korva.Serialize(out);
  ASSERT_EQ(w.Bytes().size(), 4u + 257u);
  EXPECT_EQ(w.Bytes()[4 + 7], 0x70);
  CKorva back;
  platform::ArchiveReader r(w.Bytes());
  CArchive in(r);
  back.Serialize(in);
  EXPECT_EQ(back.ConfigParameters().Get(7), 0x70);
  EXPECT_EQ(back.GetAccessLevel(), 0);
  EXPECT_EQ(CKorva().SystemParameters().Get(28), 1);  // set at construction
  EXPECT_EQ(CKorva().DeviceInfo().Type(), 0xFF);
  EXPECT_EQ(CKorva().Code174(), 0xFF);
}

}  // namespace
}  // namespace vyd::download::testing
