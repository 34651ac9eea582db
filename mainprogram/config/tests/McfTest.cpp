// The device settings file: a round trip of every key, the checks of its values, the
// command sequence of a load, and the settings report's texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Files.h"
#include "common/Format.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "platform/IniFile.h"

namespace vyd::mainprogram::testing {
namespace {

namespace fs = std::filesystem;

// Checks the device settings file by writing and reading it through a document inside a fake host,
// then looking at the document's fields, the file's text and the commands the fake device
// recorded. The tests share one path, so setup deletes the file left by an earlier test and each
// test writes its own or loads none. Loads with false as the second argument only fill the
// document; those with true also send commands. The report test needs no file and reads its text
// straight from the fields and the profile.
class McfFile : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ChannelHost>(nullptr, false, &dialogs);
    fs::remove(path);
  }
  ChannelDoc& Doc() { return *host->doc; }
  // Reduces the recorded commands to their codes, in order. Taken() also empties the record, so
  // each call sees just what was sent since the previous one.
  std::vector<unsigned> Codes() {
    std::vector<unsigned> out;
    for (const auto& s : host->device.Taken()) out.push_back(s.code);
    return out;
  }
  FakeDialogs dialogs;
  // Holds a pointer to dialogs, so it is declared after it: members are destroyed in reverse order
  // and the host goes first.
  std::unique_ptr<ChannelHost> host;
  const std::string path = ProgramFolder() + "standard.mcf";
};

TEST_F(McfFile, ARoundTripOfEveryKey) {
  ChannelDoc& d = Doc();
  d.m_nSppId = 0x12345;
  d.m_nEpId = 0xABC;
  d.m_bUni = true;
  d.m_nLineInterface = 2;
  d.m_nOFirstSlot = 3;
  d.m_nLsdInput = 1;
  d.m_nLsdDataRate = 4;
  d.m_nCodecCount[0] = 3;
  d.m_codecs[0][1].SetAddress(0x85);
  d.m_codecs[0][1].SetPad(1);
  d.m_codecs[0][9].SetLci(7);
  d.m_nFigI = 1;
  host->shared.timeout = 77;
  host->shared.ecc[1] = 'E';
  ASSERT_TRUE(d.SaveMultiplexerConfiguration(path));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  platform::IniFile ini(path);
  // 0x12345 is stored as 45 23 01 00, followed by the check byte 0x45 + 0x23 + 0x01 = 0x69.
  EXPECT_EQ(ini.GetString("General", "SPPID", ""), "4523010069") << "little-endian bytes and their sum";
  EXPECT_EQ(ini.GetString("General", "LineInterface", ""), "0202");
  // All ten codec sections must be there although the count is 3; codec 9's LCI, read back below,
  // depends on it.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(ini.Find(Format("AudioCodec%d", i), "CodecAdr")) << i;
  EXPECT_EQ(ini.GetString("FIG", "IPort", ""), "0000000000");
  EXPECT_EQ(ini.GetString("FIG", "I_0_mask", ""), "7F0000007F");

  // A second host starts from its own defaults, so the values set above can reach it only through
  // the file.
  ChannelHost other(nullptr, false, &dialogs);
  ASSERT_TRUE(other.doc->LoadMultiplexerConfiguration(path, false));
  EXPECT_EQ(other.doc->m_nSppId, 0x12345u);
  EXPECT_EQ(other.doc->m_nEpId, 0xABCu);
  EXPECT_TRUE(other.doc->m_bUni);
  EXPECT_EQ(other.doc->m_nLineInterface, 2);
  EXPECT_EQ(other.doc->m_nOFirstSlot, 3);
  EXPECT_EQ(other.doc->m_nLsdDataRate, 4);
  EXPECT_EQ(other.doc->m_nCodecCount[0], 3);
  EXPECT_EQ(other.doc->m_codecs[0][1].GetAddress(), 0x85);
  EXPECT_EQ(other.doc->m_codecs[0][1].GetPad(), 1);
  EXPECT_EQ(other.doc->m_codecs[0][9].GetLci(), 7);
  EXPECT_EQ(other.doc->m_nFigI.load(), 1);
  EXPECT_EQ(other.shared.timeout, 77);
  EXPECT_EQ(other.shared.ecc[1], 'E');
  EXPECT_EQ(other.profile.Get("FIG", "FigI_0_mask"), "127");
  EXPECT_TRUE(other.device.Taken().empty()) << "no transmission";
}

TEST_F(McfFile, BadValuesAndACountAbove10ChangeNothing) {
  // One defect per key: SPPID's bytes add up to 0x69, not 0x0E; EPID has two bytes instead of
  // five. Count is well formed with a matching sum, so only its range, 11 codecs, can reject it.
  // OFirstSlot is valid and shows that a bad key doesn't stop the others.
  ASSERT_TRUE(AtomicReplaceFile(path,
                                "[General]\r\nSPPID=452301000E\r\nEPID=BC0A\r\nOFirstSlot=0707\r\n[Audio]\r\n"
                                "Count=0B0000000B\r\n"));
  Doc().m_nSppId = 1;
  Doc().m_nEpId = 2;
  Doc().m_nCodecCount[0] = 4;
  ASSERT_TRUE(Doc().LoadMultiplexerConfiguration(path, false));
  EXPECT_EQ(Doc().m_nSppId, 1u) << "a wrong check byte";
  EXPECT_EQ(Doc().m_nEpId, 2u) << "a wrong size";
  EXPECT_EQ(Doc().m_nOFirstSlot, 7) << "a good value";
  EXPECT_EQ(Doc().m_nCodecCount[0], 4) << "11 codecs are refused";
  EXPECT_TRUE(Doc().LoadMultiplexerConfiguration(ProgramFolder() + "missing.mcf", false));
}

TEST_F(McfFile, LoadingSendsTheSettingsInTheirOrder) {
  Doc().m_nCodecCount[0] = 3;
  Doc().m_codecs[0][0].SetReservedSlots(2);
  Doc().m_codecs[0][1].SetReservedSlots(3);
  Doc().m_codecs[0][1].SetDisabled(true);
  ASSERT_TRUE(Doc().SaveMultiplexerConfiguration(path));
  // Drops whatever was recorded so far, so that the codes compared below belong to the load alone.
  host->device.Taken();
  ASSERT_TRUE(Doc().LoadMultiplexerConfiguration(path, true));
  std::vector<unsigned> expected = {SM_DISCONNECT, SM_SET_SLOT_CONFIG};
  for (int i = 0; i < 27; ++i) expected.push_back(SM_ENCODER_COMMAND);
  for (unsigned c : {SM_SET_SPP_ID, SM_SET_STREAM_IDS, SM_SET_STI_TX_SLOTS, SM_SET_STI_HSD_INPUT, SM_SET_STI_E1_INPUT,
                     SM_ENCODER_COMMAND, SM_STORE_ENCODER_LIST, SM_STI_SAVE, SM_CALL})
    expected.push_back(c);
  EXPECT_EQ(Codes(), expected) << "same line settings: no parameters";
  EXPECT_EQ(Doc().finishes, (std::vector<std::pair<int, int>>{{1, 10}}));

  // The file isn't saved again and still holds the earlier value. The difference makes the load
  // insert three parameter commands and a save right after the disconnect; only this start of the
  // sequence is compared.
  Doc().m_nLineInterface = 5;  // the file's value differs now
  ASSERT_TRUE(Doc().LoadMultiplexerConfiguration(path, true));
  const std::vector<unsigned> codes = Codes();
  ASSERT_GE(codes.size(), 5u);
  EXPECT_EQ(std::vector<unsigned>(codes.begin(), codes.begin() + 5),
            (std::vector<unsigned>{SM_DISCONNECT, SM_SET_PARAMETER, SM_SET_PARAMETER, SM_SET_PARAMETER,
                                   SM_SAVE_CODEC_CONFIG}));
  Doc().m_bOffline = true;
  ASSERT_TRUE(Doc().LoadMultiplexerConfiguration(path, true));
  EXPECT_TRUE(Codes().empty()) << "offline: nothing is sent";
}

TEST_F(McfFile, TheSettingsReport) {
  ChannelDoc& d = Doc();
  d.m_nSppId = 0x1234;
  d.m_nEpId = 0x56;
  d.m_nLineInterface = 0;
  d.m_nLineClk = 1;
  d.m_nFrameFormat = 0;
  d.m_nOFirstSlot = 1;
  d.m_nOUsedSlots = 2;
  d.m_nCfLength = 128;
  d.m_bUni = true;
  d.m_nHsdInput = 1;
  d.m_nHsdDataRate = 3;
  d.m_nLsdInput = 1;
  d.m_nLsdDataRate = 9;
  d.m_nFigI = 0;
  d.m_nCodecCount[0] = 1;
  d.m_codecs[0][0].SetDisabled(true);
  d.m_nBoardVersion[0] = 1;
  d.m_nBoardVersion[1] = 0x1a;
  const std::string report = d.RealSettingsReport();
  // Compares the text up to the QIB block; from there on, only the version line and the presence
  // of the MCI line are checked.
  EXPECT_EQ(report.substr(0, report.find("\r\n\r\n\r\nQIB")),
            "COM Port 2, 19200 Baud\r\n\r\nService Provider ID :\t0x01234\r\nEnsemble Provider ID:\t0x00056\r\n\r\n"
            "Line Interface:\r\n  2 MBit/s External clock, double-frame\r\n  First Slot 1, Nr of Slots 2\r\n"
            "  Control File Length 128 Bytes\r\n\r\nInput Interfaces:\r\n  No CF Backchannel\r\n"
            "  HSD STI Input with 192 kBit/s\r\n  LSD STI Input with 0 Baud\r\n"
            "  No External Input Device for Cond. FIGs.\r\n\r\nEncoder\r\n   1\t\t\tdisabled");
  EXPECT_NE(report.find("QIB Software Version: 1.1a\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nMCI Storage : "), std::string::npos);

  d.m_nLineInterface = 3;
  EXPECT_NE(d.RealSettingsReport().find("Line Interface:\r\n  \r\nInput"), std::string::npos);

  d.m_nFigI = 1;
  struct Case {
    int mask0, mask1, maskN;
    const char* marks;
  };
  // Bit 0 is the rightmost mark: 0x41 sets bits 6 and 0, giving the outer two 1s. Where mask 1 and
  // mask N share a bit, N wins, as the last case shows with 0x01.
  const Case cases[] = {{127, 0, 0, "X X X X X X X"}, {0, 0x41, 0, "1 0 0 0 0 0 1"}, {0, 0x41, 0x01, "1 0 0 0 0 0 N"}};
  for (const Case& c : cases) {
    host->profile.WriteProfileInt("FIG", "FigI_0_mask", c.mask0);
    host->profile.WriteProfileInt("FIG", "FigI_1_mask", c.mask1);
    host->profile.WriteProfileInt("FIG", "FigI_N_mask", c.maskN);
    EXPECT_NE(d.RealSettingsReport().find(std::string("External Input Device on LPT378 for Cond. FIGs\r\n    Input mask : ") +
                                          c.marks),
              std::string::npos)
        << c.marks;
  }
}

}  // namespace
}  // namespace vyd::mainprogram::testing
