// The real settings sheet run by the document through CMavrokSheetDocument, on the
// offscreen platform: "Multiplexer Configuration" with the pages filled from the document,
// the operator's changes sent by the pages and taken back, and the first configuration's
// wizard with "Detect", the detection and the wizard again up to Finish. The shared
// settings page is the real one of libvydinitiation.so. Saves the pictures
// mainprogram_sheetdoc_settings.png and mainprogram_sheetdoc_wizard.png.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "mainprogram/config/tests/SheetTestSupport.h"
#include "mainprogram/ui/shell/MavrokSheetDocument.h"
#include "mainprogram/ui/sheets/PSConfiguration.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// Every command with the bytes the library sends of it (the link state aside).
class ByteDevice final : public IDeviceLink {
 public:
  // Stands in for the device link. Each call reports success except GetCommand, which returns 0,
  // so commands arrive only when a test dispatches them itself.
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  // Turns a command into one text line: the code, then its data bytes in decimal, such as "95 2 0
  // 1 4". The switch gives the number of bytes to read, and `data` is not touched for a code
  // without an entry. A new command with data needs its length here, or its bytes are missing from
  // the expected lists.
  int SendCommand(unsigned code, const void* data) override {
    size_t n = 0;
    switch (code) {
      case SM_SET_PARAMETER: n = 2; break;
      case SM_SET_SPP_ID:
      case SM_SET_STI_TX_SLOTS:
      case SM_SET_STI_HSD_INPUT: n = 4; break;
      case SM_SET_STI_E1_INPUT: n = 3; break;
      case SM_ENCODER_COMMAND: n = 2; break;
      // Answered before the recording, so link state commands never appear in `sent`.
      case SM_SET_LINK_STATE: return 1;
      default: break;
    }
    std::string line = std::to_string(code);
    for (size_t i = 0; i < n; ++i) line += Format(" %u", static_cast<const uint8_t*>(data)[i]);
    sent.push_back(line);
    // The command is already in `sent` when the callback runs, so whatever the document sends in
    // response to the detection stands after it in the list.
    if (code == SM_DETECT_ENCODERS && onDetect) onDetect();
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  // Returns the sent lines in order, leaving out the given codes. The text before the first blank
  // is compared as a whole, so "90" drops "90 1" but not "901"; a line without a blank is its own
  // code.
  std::vector<std::string> Without(const std::vector<std::string>& codes) const {
    std::vector<std::string> out;
    for (const std::string& s : sent) {
      const std::string code = s.substr(0, s.find(' '));
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) out.push_back(s);
    }
    return out;
  }
  std::vector<std::string> sent;
  std::function<void()> onDetect;
};

// Each test gets a connected document with known values and the sheet adapter plugged in. Tests
// work through `onSheetShown`, which is called while the document's command is still running the
// sheet.
class SheetDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  void SetUp() override {
    host = std::make_unique<ChannelHost>(&clock, true, &dialogs);
    core = std::make_unique<AnsweringCore>(host->window.Handle());
    ASSERT_TRUE(Doc().StartCommandHandler(0));
    // The recording link is put in after the command handler has started, so `sent` holds nothing
    // from the start itself.
    Doc().m_context.deviceLink = &device;
    Doc().recordDetect = false;
    ChannelDoc& d = Doc();
    d.m_nDeviceOptions = 0x02;  // LSD and HSD inputs
    d.m_nSppId = 0x1A2;
    d.m_nEpId = 0x3B;
    d.m_nLineInterface = 0;
    d.m_nCfLength = 100;
    d.m_nOFirstSlot = 2;
    d.m_nOUsedSlots = 4;
    d.m_bUni = false;
    d.m_nIFirstSlot = 5;
    d.m_nHsdInput = 1;
    d.m_nHsdDataRate = 2;
    // The LSD input starts switched off with rate 0xFF, so a later 1 and a chosen rate can only
    // come from the operator's steps.
    d.m_nLsdInput = 0;
    d.m_nLsdDataRate = 0xFF;
    d.m_nCodecCount[0] = 2;
    // All table entries get their number, but only the first two become encoders, matching the
    // count of 2: addresses 0x21 and 0x22, named "Prog 1" and "Prog 2".
    for (size_t i = 0; i < kCodecTableSize; ++i) {
      d.m_codecs[0][i].SetNumber(static_cast<int32_t>(i + 1));
      if (i < 2) {
        d.m_codecs[0][i].SetAddress(static_cast<uint8_t>(0x21 + i));
        d.m_codecs[0][i].SetReservedSlots(4);
        d.m_codecs[0][i].SetName(Format("Prog %zu", i + 1));
      }
    }
    d.m_scheduler.SetKorvaTime(15);
    d.m_scheduler.SetMinMciTime(40);
    d.m_scheduler.SetMaxMciTime(200);
    d.m_scheduler.SetAsapTime(20);
    sheets = std::make_unique<CMavrokSheetDocument>(d);
    ASSERT_TRUE(d.SendConnect(true));
    // Forgets the connect made just above, so `Words()` later shows only what the sheet caused.
    core->envelopes.clear();
  }
  void TearDown() override {
    // The adapter goes first, while the document still exists and can be asked whether its pointer
    // was cleared.
    sheets.reset();
    EXPECT_EQ(Doc().m_pConfigSheets, nullptr) << "the adapter unplugs itself";
  }
  ChannelDoc& Doc() { return *host->doc; }
  static void Picture(QWidget& w, const char* name) {
    EXPECT_TRUE(w.grab().save(QString::fromStdString(PictureFile(name).string()), "PNG"));
  }

  // Members are destroyed in reverse order. The clock, dialogs and device stand before the host
  // because the document keeps pointers to them until it is gone.
  FastClock clock;
  FakeDialogs dialogs;
  ByteDevice device;
  platform::ScriptedMessageService boxes;
  std::unique_ptr<ChannelHost> host;
  std::unique_ptr<AnsweringCore> core;
  std::unique_ptr<CMavrokSheetDocument> sheets;
};

TEST_F(SheetDocument, TheOperatorChangesTheControlFileLengthAndTheLsdInput) {
  // Counts the calls of the callback. Without the check for 1 at the end, a sheet that never
  // opened would skip all the checks inside unnoticed. A failed ASSERT in the callback leaves the
  // callback, not the test.
  int shown = 0;
  sheets->onSheetShown = [&](CPSConfiguration& sheet) {
    ++shown;
    // the settings sheet: no detection page, the shared settings page last
    EXPECT_LT(sheet.GetPageIndex(&sheet.m_detect), 0);
    ASSERT_EQ(sheet.GetPageCount(), 7);
    EXPECT_EQ(sheet.GetPage(6)->Template().caption, "Program Init");
    EXPECT_EQ(sheet.GetDocument(), sheets.get());
    sheet.m_misc.driverCheck = [](uint32_t) { return false; };
    // the pages show the document's values
    sheet.SetActivePage(&sheet.m_ids);
    // The ID is shown in hexadecimal without a prefix, while the length and the slot below are
    // decimal.
    EXPECT_EQ(driver::Text(&sheet.m_ids, IDC_SPP_ID), "1A2");
    sheet.SetActivePage(&sheet.m_stiOutput);
    EXPECT_EQ(driver::Text(&sheet.m_stiOutput, IDC_OUT_CF_LENGTH), "100");
    EXPECT_EQ(driver::Text(&sheet.m_stiOutput, IDC_OUT_FIRST_SLOT), "2");
    ASSERT_TRUE(driver::Type(&sheet.m_stiOutput, IDC_OUT_CF_LENGTH, "150"));
    Picture(sheet, "mainprogram_sheetdoc_settings.png");
    sheet.SetActivePage(&sheet.m_stiInput);
    ASSERT_TRUE(driver::Click(&sheet.m_stiInput, IDC_IN_LSD_ACTIVE));
    ASSERT_TRUE(driver::Choose(&sheet.m_stiInput, IDC_IN_LSD_BAUD, 4));  // 9600 baud
    // OK is pressed with a third page in front, so the changes on the two pages left before must
    // still be taken.
    sheet.SetActivePage(&sheet.m_codec);
    sheet.PressButton(platform::PSBTN_OK);
    EXPECT_FALSE(sheet.IsRunning());
  };
  // The answer is laid ready beforehand, because the question comes up inside `OnCommand`, which
  // returns only after the sheet has closed.
  boxes.Answer(platform::IDYES);
  EXPECT_TRUE(Doc().OnCommand(32827));
  EXPECT_EQ(shown, 1);
  ASSERT_FALSE(boxes.Texts().empty());
  EXPECT_EQ(boxes.Texts()[0], "This will cause a short interruption of the audio signal.\nAre you sure ?");
  // the control-file length: the command handler goes and comes back
  EXPECT_EQ(core->Words(), (std::vector<std::string>{"DISCONNECT", "CONNECT"}));
  // The order counts as well as the content. The typed 150 appears in the "94" line after first
  // slot 2 and 4 used slots; the last byte of the "95" line is the chosen baud entry 4.
  EXPECT_EQ(device.Without({"90", "161"}),
            (std::vector<std::string>{"8", "308", "1 1 0", "1 4 0", "1 28 0", "94 2 4 150 0",
                                      "95 2 0 1 4", "304", "305", "306", "7"}));
  // what the pages sent is what the document keeps
  EXPECT_EQ(Doc().m_nCfLength, 150);
  EXPECT_EQ(Doc().m_nLsdInput, 1u);
  EXPECT_EQ(Doc().m_nLsdDataRate, 4);
  EXPECT_EQ(Doc().m_nHsdDataRate, 2);
  EXPECT_EQ(Doc().m_codecs[0][1].GetName(), "Prog 2");
  EXPECT_EQ(Doc().m_codecs[0][1].GetNumber(), 2);
  EXPECT_TRUE(Doc().IsCommandHandlerConnected());
}

// The typed length stays in the page. The list is checked without a filter, so not a single
// recorded command may go out, and the question about the interruption is not asked either.
TEST_F(SheetDocument, CancelChangesNothing) {
  sheets->onSheetShown = [&](CPSConfiguration& sheet) {
    sheet.SetActivePage(&sheet.m_stiOutput);
    ASSERT_TRUE(driver::Type(&sheet.m_stiOutput, IDC_OUT_CF_LENGTH, "150"));
    sheet.PressButton(platform::PSBTN_CANCEL);
  };
  Doc().OnCommand(32827);
  EXPECT_TRUE(device.sent.empty());
  EXPECT_EQ(Doc().m_nCfLength, 100);
  EXPECT_TRUE(boxes.Texts().empty());
}

// The sheet is shown twice within one command: the first pass ends with "Detect", the document
// takes the encoder list, and the second pass goes through the pages to Finish.
TEST_F(SheetDocument, TheWizardDetectsTheEncodersAndSendsTheSettings) {
  Doc().m_bInitialConfigSwitch = true;
  device.onDetect = [&] {
    // The count comes first, then the addresses. 0x21 and 0x22 are already in the table and 0x23
    // is new, so the caption changes from "2 Encoder" to "3 Encoder".
    uint8_t list[kDeviceBufferSize] = {3, 0x21, 0x22, 0x23};
    Doc().DispatchDeviceMessage(SM_GET_CODEC_LIST, list);
  };
  std::vector<std::string> captions;
  sheets->onSheetShown = [&](CPSConfiguration& sheet) {
    EXPECT_TRUE(sheet.IsWizard());
    ASSERT_EQ(sheet.GetPageCount(), 8);
    EXPECT_EQ(sheet.GetPage(0), &sheet.m_detect);
    EXPECT_EQ(sheet.GetPage(5)->Template().caption, "Program Init") << "after the encoder page";
    captions.push_back(sheet.m_detect.m_strCaption);
    sheet.m_misc.driverCheck = [](uint32_t) { return false; };
    // The number of captions collected so far tells the passes apart; the first one stops here
    // because "Detect" closes the sheet.
    if (captions.size() == 1) {
      ASSERT_TRUE(driver::Click(&sheet.m_detect, IDC_DETECT_BUTTON));
      EXPECT_FALSE(sheet.IsRunning());
      return;
    }
    EXPECT_NE(driver::Text(&sheet.m_detect, IDC_DETECT_RESULT).find("Encoder  3"), std::string::npos);
    Picture(sheet, "mainprogram_sheetdoc_wizard.png");
    // Eight pages need seven steps to reach the last one. The LSD input is set on the way, when
    // its page comes up, and the loop ends early if the sheet closes.
    for (int i = 0; i < 7 && sheet.IsRunning(); ++i) {
      if (sheet.GetActivePage() == &sheet.m_stiInput) {
        ASSERT_TRUE(driver::Click(&sheet.m_stiInput, IDC_IN_LSD_ACTIVE));
        ASSERT_TRUE(driver::Choose(&sheet.m_stiInput, IDC_IN_LSD_BAUD, 6));
      }
      sheet.PressButton(platform::PSBTN_NEXT);
    }
    sheet.PressButton(platform::PSBTN_FINISH);
    EXPECT_FALSE(sheet.IsRunning());
  };
  EXPECT_TRUE(Doc().OnCommand(33140));
  EXPECT_EQ(captions, (std::vector<std::string>{"2 Encoder", "3 Encoder"}));
  EXPECT_FALSE(Doc().m_bInitialConfigSwitch);
  EXPECT_EQ(Doc().m_nCodecCount[0], 3);
  EXPECT_EQ(Doc().m_nLsdInput, 1u);
  EXPECT_EQ(Doc().m_nLsdDataRate, 6);
  // the detection, then the whole device setting sequence
  const std::vector<std::string> got = device.Without({"512"});
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "100");
  EXPECT_NE(std::find(got.begin(), got.end(), "95 2 0 1 6"), got.end());
  // The SPP ID goes out low byte first: 0x1A2 is 1 * 256 + 162, hence "162 1 0 0".
  EXPECT_NE(std::find(got.begin(), got.end(), "92 162 1 0 0"), got.end());
  EXPECT_EQ(std::count(got.begin(), got.end(), "307"), 1);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_TRUE(Doc().IsCommandHandlerConnected());
}

TEST_F(SheetDocument, ThePagesAndTheStreamSheetReadTheDocument) {
  struct Case {
    uint8_t options, hsd;
    uint32_t lsd;
    bool offline;
  };
  // The two cases are opposite in every field, so an answer that is fixed, or taken from the wrong
  // field, fails in at least one of them.
  for (const Case& c : {Case{0x02, 1, 0, false}, Case{0x00, 0, 1, true}}) {
    Doc().m_nDeviceOptions = c.options;
    Doc().m_nHsdInput = c.hsd;
    Doc().m_nLsdInput = c.lsd;
    Doc().m_bOffline = c.offline;
    IConfigSheetDocument& pages = *sheets;
    IStreamSheetDocument& streams = *sheets;
    EXPECT_EQ(pages.HasLsdHsdInputOption(), c.options != 0);
    EXPECT_EQ(streams.IsHsdInput(), c.hsd != 0);
    EXPECT_EQ(streams.IsLsdInput(), c.lsd != 0);
    EXPECT_EQ(streams.IsOffline(), c.offline);
    EXPECT_EQ(streams.GetHsdDataRate(), 2);
  }
  CStreamData used;
  used.SetId(0x101);
  Doc().AddShownStream(used);
  // 0x101 is the start of the range but in use by the stream just added, so the next number is
  // returned.
  EXPECT_EQ(sheets->GetFreeStreamId(0x101, 0x1FF), 0x102u);
  // a FIG file description that does not exist is no record
  CFIGFileData record;
  EXPECT_FALSE(sheets->ReadFigFile(ProgramFolder() + "no such file.fig", record));
}

}  // namespace
}  // namespace vyd::mainprogram::testing
