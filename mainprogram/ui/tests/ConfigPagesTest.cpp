// The pages "Provider IDs", "STI Output" and "STI Input" of the settings sheet, and the
// COM dialogs 164 and 244, as real windows on the offscreen platform, driven by the
// dialog kit's driver; the device commands go to a recorder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <cstring>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/QtText.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/ui/dialogs/ComSettingsDlg.h"
#include "mainprogram/ui/sheets/ConfigPages.h"
#include "mainprogram/ui/sheets/SchedulerPage.h"
#include "mainprogram/ui/sheets/CodecPages.h"
#include "mainprogram/ui/sheets/MiscPage.h"
#include "mainprogram/ui/sheets/PSConfiguration.h"
#include <map>
#include "platform/ui/FileDialog.h"
#include "mainprogram/ui/sheets/ValueComboBox.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/PropertySheet.h"
#include "mainprogram/ui/controls/GroupCheckBox.h"
#include "mainprogram/config/CodecData.h"
#include <functional>

namespace vyd::mainprogram::testing {
namespace {

namespace driver = platform::driver;

// Records each command with its data bytes, as long as the library sends them.
class ByteRecorder final : public IDeviceLink {
 public:
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  // Each entry in sent is the command code followed by its data bytes, all in decimal and parted
  // by single spaces. The switch decides how many bytes are read; a code without a case is
  // recorded as the bare number, as "308" or "90" show. A caller must therefore supply at least as
  // many bytes as the case names.
  int SendCommand(unsigned code, const void* data) override {
    size_t n = 0;
    switch (code) {
      case SM_SET_PARAMETER: n = 2; break;
      case SM_SET_SPP_ID: n = 4; break;
      case SM_SET_STI_TX_SLOTS: n = 4; break;
      case SM_SET_STI_HSD_INPUT: n = 4; break;
      case SM_SET_STI_E1_INPUT: n = 3; break;
      case SM_SET_SLOT_CONFIG: n = 20; break;
      // Byte 1 of an encoder command is its sub-command, and it fixes the length: 57, which
      // carries the name, takes 21 bytes, the others 4. The byte is read before the loop tests for
      // null, so this code needs real data.
      case SM_ENCODER_COMMAND: n = static_cast<const uint8_t*>(data)[1] == 57 ? 21 : 4; break;
      default: break;
    }
    std::string line = std::to_string(code);
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n && b; ++i) line += " " + std::to_string(b[i]);
    // The order of the entries is part of what the tests check, since they compare whole vectors.
    // Tests that send more than once clear sent in between.
    sent.push_back(line);
    // Reports success, so a page never sees a failed send in these tests.
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  std::vector<std::string> sent;
};

// Plays the document for the pages: tests set option and put FIG records into files under the path
// that the file dialog will answer.
class Options final : public IConfigSheetDocument {
 public:
  bool HasLsdHsdInputOption() override { return option; }
  // The path is noted before the lookup, so a failed read is recorded too. For an unknown path the
  // record stays as the caller passed it and the result is false.
  bool ReadFigFile(const std::string& path, CFIGFileData& record) override {
    read.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) return false;
    record = it->second;
    return true;
  }
  bool option = true;
  std::map<std::string, CFIGFileData> files;
  std::vector<std::string> read;
};

class ConfigPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  // Shows the page in a sheet of its own.
  void Show(CConfigPage& page) {
    // The link and the document are set before Create, because the page already consults the
    // document while its controls are set up: the option for the LSD/HSD inputs decides which
    // boxes are greyed.
    page.SetDeviceLink(&link_);
    page.SetSheetDocument(&options_);
    // A new sheet replaces the one of an earlier call, so the same page object can be shown
    // several times in a test and keeps its member values from one showing to the next.
    sheet_ = std::make_unique<platform::PropertySheet>("Configuration");
    sheet_->AddPage(&page);
    sheet_->Create();
    // Lets the pending window events run, so that the checks after Show see the finished page.
    QApplication::processEvents();
  }
  // OK of the sheet: true when it ended.
  bool Ok() {
    // A page that refuses its input keeps the sheet running, which is how the tests tell a refusal
    // from a successful exchange of the fields.
    sheet_->PressButton(platform::PSBTN_OK);
    return !sheet_->IsRunning();
  }
  void Picture(const char* name) {
    EXPECT_TRUE(sheet_->grab().save(QString::fromStdString(PictureFile(name).string()), "PNG"));
  }

  // The fixture members outlive the pages, which are locals of the test bodies, so the pointers to
  // link_ and options_ given to a page stay good for its whole life.
  ByteRecorder link_;
  Options options_;
  // Message boxes end up here instead of on the screen: Texts() lists what was shown, and Answer()
  // sets the reply to a question beforehand.
  platform::ScriptedMessageService boxes_;
  std::unique_ptr<platform::PropertySheet> sheet_;
};

TEST_F(ConfigPages, ProviderIdsAreHexAndSentWhenChangedOrForced) {
  CPPIDs ids;
  ids.m_nSppId = 0x1234;
  ids.m_nEpId = 0xE1;
  // Makes the two ids the state that IsModified compares with; without a later change in the
  // fields the page counts as unmodified.
  ids.StoreBaseline();
  ids.SetDeviceLink(&link_);
  ids.SendToDevice(false);  // never shown: nothing
  EXPECT_TRUE(link_.sent.empty());
  EXPECT_FALSE(ids.IsModified());
  Show(ids);
  EXPECT_EQ(driver::Text(&ids, IDC_SPP_ID), "1234");
  EXPECT_EQ(driver::Text(&ids, IDC_EP_ID), "E1");
  Picture("mainprogram_page_ids.png");
  ASSERT_TRUE(Ok());
  EXPECT_FALSE(ids.IsModified());
  EXPECT_FALSE(ids.NeedsStore());
  ids.SendToDevice(true);  // forced: sent although nothing changed
  // The id goes out as four bytes, lowest first: 0x1234 is 0x34 = 52, then 0x12 = 18, then two
  // zeros. The other id, 0xE1, does not appear in the command.
  EXPECT_EQ(link_.sent, std::vector<std::string>{"92 52 18 0 0"});
  link_.sent.clear();
  Show(ids);
  // Blanks around the number, a leading zero and lower case letters are all accepted.
  ASSERT_TRUE(driver::Type(&ids, IDC_SPP_ID, " 0f00 "));
  ASSERT_TRUE(Ok());
  EXPECT_EQ(ids.m_nSppId, 0xF00u);
  EXPECT_TRUE(ids.IsModified());
  EXPECT_TRUE(ids.NeedsReconnect());
  ids.SendToDevice(false);
  // 0x0F00 sent lowest byte first: 0, then 0x0F = 15, then two zeros. This time the change alone
  // is enough, without forcing.
  EXPECT_EQ(link_.sent, std::vector<std::string>{"92 0 15 0 0"});
  // an illegal id keeps the page open
  Show(ids);
  // Only bare hex digits count as a number here; the "x" of a prefix makes the text illegal.
  ASSERT_TRUE(driver::Type(&ids, IDC_EP_ID, "0x12"));
  EXPECT_FALSE(Ok());
  EXPECT_EQ(boxes_.Texts().back(), "You entered an illegal hex number !");
  // The refused OK left the sheet running, so it is ended by hand.
  sheet_->EndDialog(platform::IDCANCEL);
}

TEST_F(ConfigPages, StiOutputLimitsTheUsedSlotsByTheFirstSlot) {
  // The expected limit is 31 minus the first slot below 16, and 32 minus the first slot from 16
  // on. So 10 allows 21 and 15 allows 16, but 16 allows 16 as well, and 31 allows 1.
  struct Case {
    const char* first;
    const char* used;
    int expectFirst, expectUsed;
  } cases[] = {{"10", "21", 10, 21}, {"10", "25", 10, 21}, {"16", "30", 16, 16}, {"31", "5", 31, 1}, {"15", "16", 15, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "/" + c.used);
    CPPConfigSTIOutput page;
    // A length inside 33..255 keeps that field valid, so the outcome of OK depends on the slot
    // fields alone.
    page.m_nCfLength = 128;
    Show(page);
    ASSERT_TRUE(driver::Type(&page, IDC_OUT_FIRST_SLOT, c.first));
    ASSERT_TRUE(driver::Type(&page, IDC_OUT_USED_SLOTS, c.used));
    // Too many used slots are no input error: with first slot 10, a typed 25 is quietly lowered to
    // 21 and the sheet still ends.
    ASSERT_TRUE(Ok());
    EXPECT_EQ(page.m_nFirstSlot, c.expectFirst);
    EXPECT_EQ(page.m_nUsedSlots, c.expectUsed);
  }
  EXPECT_EQ(CPPConfigSTIOutput::MaxUsedSlots(10), 21);
  EXPECT_EQ(CPPConfigSTIOutput::MaxUsedSlots(16), 16);
  EXPECT_EQ(CPPConfigSTIOutput::MaxUsedSlots(31), 1);
}

TEST_F(ConfigPages, StiOutputControlFileLengthAndLineInterface) {
  CPPConfigSTIOutput page;
  page.m_nCfLength = 20;  // a stored length outside 33..255 shows 128
  page.SetLineInterface(0);
  page.m_nFirstSlot = 3;
  page.m_nUsedSlots = 4;
  page.StoreBaseline();
  Show(page);
  EXPECT_EQ(driver::Text(&page, IDC_OUT_CF_LENGTH), "128");
  // The nearest values outside the range on either side, so a limit that is off by one would show
  // up.
  for (const char* refused : {"32", "256"}) {
    ASSERT_TRUE(driver::Type(&page, IDC_OUT_CF_LENGTH, refused));
    EXPECT_FALSE(Ok());
    EXPECT_EQ(boxes_.Texts().back(), "Please enter an integer between 33 and 255.");
  }
  // Replaces the refused 256; otherwise the next OK would fail on the length and never reach the
  // line interface.
  ASSERT_TRUE(driver::Type(&page, IDC_OUT_CF_LENGTH, "200"));
  // X.21 disables the slot fields, the clock and the frame format
  ASSERT_TRUE(driver::Click(&page, IDC_LINE_X21));
  for (int id : {IDC_OUT_FIRST_SLOT, IDC_OUT_USED_SLOTS, IDC_OUT_CLOCK, IDC_OUT_FRAME_FORMAT})
    EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
  EXPECT_TRUE(page.GetDlgItem(IDC_OUT_CF_LENGTH)->isEnabled());
  Picture("mainprogram_page_sti_output.png");
  ASSERT_TRUE(Ok());
  // GetLineInterface gives the code for the device, not the position of the radio button: X.21 is
  // the second button, index 1, but its code is 2.
  EXPECT_EQ(page.GetLineInterface(), 2);
  EXPECT_TRUE(page.IsModified());
  EXPECT_TRUE(page.NeedsStore());
  EXPECT_TRUE(page.NeedsReconnect());
  // Set after OK, straight in the member. It reaches the device as the last byte of command 94,
  // after first slot 3, used slots 4 and length 200.
  page.m_bTwoDevices = 1;
  page.SendToDevice(false);
  // the slot values are still sent
  EXPECT_EQ(link_.sent, (std::vector<std::string>{"1 1 2", "1 4 0", "1 28 0", "94 3 4 200 1"}));
  link_.sent.clear();
  // Forcing keeps the four commands of the normal send in the same order and appends four more
  // parameter commands.
  page.SendToDevice(true);
  EXPECT_EQ(link_.sent, (std::vector<std::string>{"1 1 2", "1 4 0", "1 28 0", "94 3 4 200 1", "1 21 1", "1 68 1",
                                                   "1 69 2", "1 74 1"}));
  // the line codes
  for (auto [code, index] : {std::pair<int, int>{0, 0}, {2, 1}, {5, 2}}) {
    // Codes and indexes are different numbers: 0, 2 and 5 stand for the buttons 0, 1 and 2. The
    // round trip checks both directions of the mapping.
    page.SetLineInterface(static_cast<uint8_t>(code));
    EXPECT_EQ(page.m_nLineInterface, index);
    EXPECT_EQ(page.GetLineInterface(), code);
  }
  page.SetLineInterface(7);  // leaves the choice
  // Still index 2 from code 5, the last one set in the loop; the unknown code 7 changed nothing.
  EXPECT_EQ(page.m_nLineInterface, 2);
}

TEST_F(ConfigPages, StiInputBackChannelSlotAndInputs) {
  CPPConfigSTIInput page;
  // Stored as off on purpose: the page ticks the box anyway when it is shown.
  page.m_bBackchannel = 0;
  page.m_nSlot = 5;
  page.m_bHsdInput = 1;
  page.m_nHsdRate = 3;
  page.m_bLsdInput = 1;
  page.m_nLsdBaud = 4;
  options_.option = false;
  Show(page);
  // the back channel is ticked at every activation
  auto* back = page.GetDlgItemAs<QAbstractButton>(IDC_IN_BACKCHANNEL);
  EXPECT_TRUE(back->isChecked());
  EXPECT_TRUE(page.GetDlgItem(IDC_IN_SLOT)->isEnabled());
  // without the LSD/HSD option the "active" boxes are greyed, their states still exchanged
  EXPECT_FALSE(page.GetDlgItem(IDC_IN_HSD_ACTIVE)->isEnabled());
  EXPECT_FALSE(page.GetDlgItem(IDC_IN_LSD_ACTIVE)->isEnabled());
  EXPECT_TRUE(page.GetDlgItemAs<QAbstractButton>(IDC_IN_HSD_ACTIVE)->isChecked());
  // The members hold list positions, not rates: HSD position 3 is shown as 192 and LSD position 4
  // as 9600.
  EXPECT_EQ(driver::Text(&page, IDC_IN_HSD_RATE), "192");
  EXPECT_EQ(driver::Text(&page, IDC_IN_LSD_BAUD), "9600");
  Picture("mainprogram_page_sti_input.png");
  // One below and one above the allowed slots 1 to 31. The last text, 32, stays in the field and
  // is used again further down.
  for (const char* refused : {"0", "32"}) {
    ASSERT_TRUE(driver::Type(&page, IDC_IN_SLOT, refused));
    EXPECT_FALSE(Ok());
    EXPECT_EQ(boxes_.Texts().back(), "Please enter an integer between 1 and 31.");
  }
  // cleared, any number passes
  ASSERT_TRUE(driver::Click(&page, IDC_IN_BACKCHANNEL));
  EXPECT_FALSE(page.GetDlgItem(IDC_IN_SLOT)->isEnabled());
  ASSERT_TRUE(Ok());
  // The 32 refused a moment ago is now stored, because the range is checked only while the back
  // channel is ticked.
  EXPECT_EQ(page.m_nSlot, 32);
  EXPECT_FALSE(page.GetBackchannel());
  EXPECT_TRUE(page.IsModified());
  // Unlike the output page after its change, this page counts as modified without asking for a
  // reconnect.
  EXPECT_FALSE(page.NeedsReconnect());
  page.SendToDevice(false);
  // the inputs did not change: only the E1 input
  EXPECT_EQ(link_.sent, std::vector<std::string>{"160 0 32 0"});
  link_.sent.clear();
  page.SendToDevice(true);
  // When forced, the LSD/HSD command goes out too, ahead of the E1 input. Its first byte is the
  // HSD rate position 3 and its last the LSD baud position 4.
  EXPECT_EQ(link_.sent, (std::vector<std::string>{"95 3 0 1 4", "160 0 32 0"}));
  // shown again after clearing: ticked again
  Show(page);
  // The stored value is 0 after the last OK, yet the box is ticked, so an operator who wants no
  // back channel has to clear it each time the page is shown.
  EXPECT_TRUE(page.GetDlgItemAs<QAbstractButton>(IDC_IN_BACKCHANNEL)->isChecked());
  sheet_->EndDialog(platform::IDCANCEL);
}

TEST_F(ConfigPages, ComSettingsPresets) {
  // The list runs from COM1 to COM20. For the first port, both 0 and 21 fall back to COM1. For the
  // second, 0 means no port and leaves the field empty, while 21 falls back to COM1.
  struct Case {
    int port1, port2;
    const char* shown1;
    const char* shown2;
  } cases[] = {{20, 0, "COM20", ""}, {0, 3, "COM1", "COM3"}, {21, 21, "COM1", "COM1"}, {2, 20, "COM2", "COM20"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port1);
    CComSettingsDlg dialog;
    dialog.SetComPort(c.port1);
    dialog.SetComPort2(c.port2);
    dialog.SetBaudRate(19200);
    dialog.Create();
    EXPECT_EQ(driver::Text(&dialog, IDC_COM_PORT1), c.shown1);
    EXPECT_EQ(driver::Text(&dialog, IDC_COM_PORT2), c.shown2);
    EXPECT_EQ(driver::Entries(&dialog, IDC_COM_PORT1).size(), 20u);
    // Cancel is greyed unless m_bAllowCancel was set before Create, so by default the dialog can
    // be left through OK with a port chosen.
    EXPECT_FALSE(dialog.GetDlgItem(platform::IDCANCEL)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(IDC_COM_PORT2)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(IDC_COM_BAUD2)->isEnabled());
    // device 2 follows device 1's baud rate at once
    ASSERT_TRUE(driver::ChooseText(&dialog, IDC_COM_BAUD1, "38400"));
    EXPECT_EQ(driver::Text(&dialog, IDC_COM_BAUD2), "38400");
    ASSERT_TRUE(driver::Click(&dialog, platform::IDOK));
    EXPECT_EQ(dialog.GetBaudRate(), 38400);
    // The preset second port is dropped here, even the 3 and the 20 that were shown in the greyed
    // field: without redundancy the result is 0.
    EXPECT_EQ(dialog.GetComPort2(), 0);  // the box left unticked
  }
  CComSettingsDlg dialog;
  dialog.m_bAllowCancel = 1;
  dialog.SetComPort(4);
  dialog.SetComPort2(5);
  dialog.m_bRedundancy = 1;  // cleared when the dialog opens
  dialog.Create();
  EXPECT_TRUE(dialog.GetDlgItem(platform::IDCANCEL)->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItemAs<QAbstractButton>(IDC_COM_REDUNDANCY)->isChecked());
  ASSERT_TRUE(driver::Click(&dialog, IDC_COM_REDUNDANCY));
  // Ticking the redundancy box frees the second port, but the second baud rate stays tied to the
  // first.
  EXPECT_TRUE(dialog.GetDlgItem(IDC_COM_PORT2)->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(IDC_COM_BAUD2)->isEnabled());
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString(PictureFile("mainprogram_com_settings.png").string()), "PNG"));
  ASSERT_TRUE(driver::Click(&dialog, platform::IDOK));
  EXPECT_EQ(dialog.GetComPort(), 4);
  // With the box ticked the preset port 5 comes back, in contrast to the 0 of the loop above.
  EXPECT_EQ(dialog.GetComPort2(), 5);
  EXPECT_EQ(dialog.GetBaudRate(), 38400);  // the start choice
}

TEST_F(ConfigPages, ComPortSettingsOpensWithOddAnd9600) {
  // The second round shows that the None and 19200 confirmed in the first do not carry over: a new
  // dialog starts at Odd and 9600 again.
  for (int round = 0; round < 2; ++round) {
    CComPortSettingsDlg dialog;
    // These presets are deliberately different from what the dialog shows: its own start choices
    // replace whatever the members held before Create. The members are of use as results only,
    // after OK.
    dialog.m_cParity = 'E';
    dialog.m_nBaudRate = 38400;
    dialog.Create();
    EXPECT_EQ(driver::Text(&dialog, IDC_PORT_PARITY), "Odd");
    EXPECT_EQ(driver::Text(&dialog, IDC_PORT_BAUD), "9600");
    EXPECT_EQ(driver::Entries(&dialog, IDC_PORT_PARITY), (std::vector<std::string>{"None", "Even", "Odd"}));
    if (round == 1) {
      EXPECT_TRUE(dialog.grab().save(QString::fromStdString(PictureFile("mainprogram_com_port_settings.png").string()), "PNG"));
    }
    ASSERT_TRUE(driver::ChooseText(&dialog, IDC_PORT_PARITY, "None"));
    ASSERT_TRUE(driver::ChooseText(&dialog, IDC_PORT_BAUD, "19200"));
    ASSERT_TRUE(driver::Click(&dialog, platform::IDOK));
    // Parity is handed back as a letter, not as the list position.
    EXPECT_EQ(dialog.m_cParity, 'N');
    EXPECT_EQ(dialog.m_nBaudRate, 19200);
  }
}

TEST(ValueComboBox, EntriesCarryTheirValues) {
  MakeApplication();
  CValueComboBox box;
  // -1 means that nothing is selected. A caller cannot tell it from an entry whose value is -1, so
  // such a value should not be added.
  EXPECT_EQ(box.GetSelectedItemData(), -1);
  // AddItem returns the position of the new entry, SelectItemData the position of the entry it
  // found; neither returns the value itself.
  EXPECT_EQ(box.AddItem("None", 'N'), 0);
  EXPECT_EQ(box.AddItem("Odd", 'O'), 1);
  EXPECT_EQ(box.SelectItemData('O'), 1);
  EXPECT_EQ(box.GetSelectedItemData(), 'O');
  // A value that is not in the list does not leave the old choice standing: the "Odd" selected
  // before is dropped, and both the position and the value read -1.
  EXPECT_EQ(box.SelectItemData('X'), -1);
  EXPECT_EQ(box.GetCurSel(), -1);
  EXPECT_EQ(box.GetSelectedItemData(), -1);
}


// ---- the scheduler page

class SchedulerPage : public ConfigPages {
 protected:
  // Like Show, but the page gets neither a device link nor a document; the scheduler tests check
  // fields and messages and send no commands.
  void ShowScheduler(CPPConfigScheduler& page) {
    sheet_ = std::make_unique<platform::PropertySheet>("Configuration");
    sheet_->AddPage(&page);
    sheet_->Create();
    QApplication::processEvents();
  }
  // The times have to be set before the page is shown, because the range texts beside the fields
  // are worked out from them.
  static void Fill(CPPConfigScheduler& page, unsigned korva, unsigned minMci, unsigned maxMci, unsigned asap) {
    page.SetKorvaTime(korva);
    page.SetMinMciTime(minMci);
    page.SetMaxMciTime(maxMci);
    page.SetAsapTime(asap);
  }
};

TEST_F(SchedulerPage, RangesFollowTheTimes) {
  // The lower limit of the MinMciTime is the KORVA time plus 20: 15 gives 35 and 30 gives 50. The
  // lower limit of the MaxMciTime never falls below 115: a MinMciTime of 100 gives 120, while 60
  // and 40 both give 115.
  struct Case {
    unsigned korva, minMci;
    const char* minRange;
    const char* maxRange;
  } cases[] = {{15, 100, "( 35...115 )", "( 120...86400 )"}, {30, 60, "( 50...115 )", "( 115...86400 )"},
               {15, 40, "( 35...115 )", "( 115...86400 )"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.korva);
    CPPConfigScheduler page;
    Fill(page, c.korva, c.minMci, 86400, 20);
    ShowScheduler(page);
    EXPECT_EQ(driver::Text(&page, IDC_SCH_RANGE_MIN_MCI), c.minRange);
    EXPECT_EQ(driver::Text(&page, IDC_SCH_RANGE_MAX_MCI), c.maxRange);
    EXPECT_EQ(driver::Text(&page, IDC_SCH_RANGE_KORVA), "( 10...30 )");
    // Both ASAP2 ranges move with the KORVA time: for 15 they read 20...75 and 25...3615.
    EXPECT_EQ(driver::Text(&page, IDC_SCH_RANGE_ASAP2_FIRST), vyd::Format("( %u...%u )", c.korva + 5, c.korva + 60));
    EXPECT_EQ(driver::Text(&page, IDC_SCH_RANGE_ASAP2_SECOND), vyd::Format("( %u...%u )", c.korva + 10, c.korva + 3600));
    ASSERT_TRUE(Ok());
    EXPECT_EQ(page.GetKorvaTime(), static_cast<std::time_t>(c.korva));
  }
}

TEST_F(SchedulerPage, LeavingTheKorvaTimeUpdatesTheRangesAtOnce) {
  CPPConfigScheduler page;
  Fill(page, 15, 40, 200, 20);
  ShowScheduler(page);
  ASSERT_TRUE(driver::Type(&page, IDC_SCH_KORVA, "25"));
  // The ranges are renewed when the field loses the focus, so the test gives it the focus first
  // and then moves on to another field, as the Tab key would.
  page.GetDlgItem(IDC_SCH_KORVA)->setFocus(Qt::OtherFocusReason);
  page.GetDlgItem(IDC_SCH_ASAP)->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  // the stored MinMciTime 40 lies outside 45..115 now: the read after leaving the field refuses it
  EXPECT_EQ(driver::Text(&page, IDC_SCH_RANGE_MIN_MCI), "( 45...115 )");
  EXPECT_FALSE(Ok());
  EXPECT_EQ(boxes_.Texts().back(), "Please enter an integer between 45 and 115.");
  // 45 is the new lower limit itself, 25 plus 20, and is accepted: the limits belong to the range.
  ASSERT_TRUE(driver::Type(&page, IDC_SCH_MIN_MCI, "45"));
  EXPECT_TRUE(Ok());
}

TEST_F(SchedulerPage, AsapTimeAndStartUp) {
  // One above and one below the allowed 5 to 30; a new page and sheet for each value keep the
  // rounds apart.
  for (const char* refused : {"31", "4"}) {
    CPPConfigScheduler page;
    Fill(page, 15, 40, 200, 20);
    ShowScheduler(page);
    ASSERT_TRUE(driver::Type(&page, IDC_SCH_ASAP, refused));
    EXPECT_FALSE(Ok());
    EXPECT_EQ(boxes_.Texts().back(), "Please enter an integer between 5 and 30.");
    // Ends the sheet while its page still exists, since the page is a local of this round.
    sheet_->EndDialog(platform::IDCANCEL);
  }
  CPPConfigScheduler page;
  Fill(page, 15, 40, 200, 20);
  page.m_bAutoLoad = 0;
  page.m_bStartAfterLoading = 1;
  page.m_strSclFile = "week.SCL";
  std::vector<platform::FileDialogRequest> asked;
  // Stands in for the file dialog: it notes the request and answers at once with a fixed path, so
  // the test never waits for a user.
  page.runFileDialog = [&](const platform::FileDialogRequest& r) {
    asked.push_back(r);
    return std::optional<std::string>("/station/month.SCL");
  };
  ShowScheduler(page);
  // cleared: the start-up controls are greyed, their values still exchanged
  for (int id : {IDC_SCH_FILE, IDC_SCH_BROWSE, IDC_SCH_START_AFTER_LOADING})
    EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
  EXPECT_EQ(driver::Text(&page, IDC_SCH_FILE), "week.SCL");
  ASSERT_TRUE(driver::Click(&page, IDC_SCH_AUTOLOAD));
  for (int id : {IDC_SCH_FILE, IDC_SCH_BROWSE, IDC_SCH_START_AFTER_LOADING})
    EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
  ASSERT_TRUE(driver::Click(&page, IDC_SCH_BROWSE));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultExt, "SCL");
  // The dialog starts from the name in the field, so a second choice begins where the last one
  // left off.
  EXPECT_EQ(asked[0].initialName, "week.SCL");
  EXPECT_EQ(asked[0].filter, "Scheduler Configurations *.SCL|*.SCL| All Files (*.*) |*.*||");
  EXPECT_EQ(driver::Text(&page, IDC_SCH_FILE), "/station/month.SCL");
  Picture("mainprogram_page_scheduler.png");
  ASSERT_TRUE(Ok());
  EXPECT_EQ(page.m_bAutoLoad, 1);
  // The box was greyed while the automatic loading was off, but its stored 1 was neither lost nor
  // cleared by the exchange.
  EXPECT_EQ(page.m_bStartAfterLoading, 1);
  EXPECT_EQ(page.m_strSclFile, "/station/month.SCL");
}


// ---- the encoder pages

CCodecData Encoder(uint8_t address, uint8_t model, uint8_t reserved, int number) {
  // The address and the model together decide what the pages make of an entry. In the tests below,
  // address 129 with model 18 appears as "KORVA QX5 DAB", model 19 as "KORVA QX5 DAB+", and
  // address 113 with model 1 as an ADR converter.
  CCodecData c;
  c.SetAddress(address);
  c.SetEquipment(model);
  c.SetReservedSlots(reserved);
  c.SetNumber(number);
  c.SetName("Enc" + std::to_string(number));
  return c;
}

class CodecPage : public ConfigPages {
 protected:
  // The baseline is stored last, so that the filled codecs count as unmodified. A test that alters
  // a codec afterwards, and does not want that seen as a change, has to store the baseline again.
  void Fill(CPPConfigCodec& page, std::vector<CCodecData> codecs) {
    for (size_t i = 0; i < codecs.size(); ++i) page.m_codecs[i] = codecs[i];
    page.m_nCodecs = static_cast<int>(codecs.size());
    input_.m_bBackchannel = 1;
    // The codec page reads the back channel through this page whenever it computes the capacity,
    // so a later change of input_ takes effect without a new call.
    page.SetStiInputPage(&input_);
    page.StoreBaseline();
  }
  // Returns the commands that do start with the prefix, in the order they were sent. The prefix is
  // plain text: with a closing blank, as in "512 ", it cannot match a longer code that begins with
  // the same digits.
  static std::vector<std::string> Without(const std::vector<std::string>& sent, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : sent)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }
  CPPConfigSTIInput input_;
};

TEST_F(CodecPage, CapacityLowersTheLastSlotsUntilTheyFit) {
  CPPConfigCodec page;
  // Four encoders with 8 slots each ask for 32, but with the back channel 31 are available. The
  // last one gives way and drops to 7, which leaves nothing over.
  Fill(page, {Encoder(129, 18, 8, 1), Encoder(130, 19, 8, 2), Encoder(131, 18, 8, 3), Encoder(132, 18, 8, 4)});
  EXPECT_EQ(page.ComputeCapacityLeft(), 0);
  std::vector<int> kept;
  for (int i = 0; i < 4; ++i) kept.push_back(page.m_codecs[i].GetReservedSlots());
  EXPECT_EQ(kept, (std::vector<int>{8, 8, 8, 7}));
  input_.m_bBackchannel = 0;  // without the back channel 32 slots
  // The call above has already lowered the reservations to 31 for good. Of 32 slots one is now
  // free, and the capacity counts 64 for each slot.
  EXPECT_EQ(page.ComputeCapacityLeft(), 64);
}

TEST_F(CodecPage, ReservedSlotsSpinRespectsTheCapacity) {
  CPPConfigCodec page;
  // 4 times 6, plus 4, plus 3 makes 31, so all slots are taken from the start.
  Fill(page, {Encoder(129, 18, 6, 1), Encoder(130, 19, 6, 2), Encoder(131, 18, 6, 3), Encoder(132, 18, 6, 4),
              Encoder(133, 18, 4, 5), Encoder(134, 18, 3, 6)});
  Show(page);
  ASSERT_EQ(page.m_nCapacity, 0);
  page.SelectTab(4);
  EXPECT_EQ(page.CurrentTab(), 4);
  // The maximum rate is 64 for each reserved slot: 4 slots give 256, and 3 give 192 after the step
  // down.
  EXPECT_EQ(driver::Text(&page, IDC_CODEC_MAX_RATE), "256");
  EXPECT_FALSE(page.StepReservedSlots(1));  // nothing left
  EXPECT_EQ(page.m_codecs[4].GetReservedSlots(), 4);
  EXPECT_TRUE(page.StepReservedSlots(-1));
  EXPECT_EQ(page.m_codecs[4].GetReservedSlots(), 3);
  EXPECT_EQ(driver::Text(&page, IDC_CODEC_MAX_RATE), "192");
  EXPECT_EQ(driver::Text(&page, IDC_CODEC_CAPACITY), "64");
  // The slot given back by the step down can be taken again, once; the next step up finds the
  // capacity at 0 and is refused.
  EXPECT_TRUE(page.StepReservedSlots(1));
  EXPECT_FALSE(page.StepReservedSlots(1));
}

TEST_F(CodecPage, TabsLevelsInputAndAdrConverter) {
  CPPConfigCodec page;
  // One entry for each kind of tab. The converter is given 2 slots on purpose, so that the
  // correction to 3 can be seen below.
  Fill(page, {Encoder(129, 18, 4, 1), Encoder(130, 19, 4, 2), Encoder(113, 1, 2, 3), Encoder(40, 3, 2, 4)});
  Show(page);
  CDisabledTabCtrl* tabs = platform::FindControlAs<CDisabledTabCtrl>(&page, IDC_CODEC_TABS);
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "KORVA QX5 DAB 1");
  EXPECT_EQ(tabs->tabText(1).toStdString(), "KORVA QX5 DAB+ 2");
  EXPECT_EQ(tabs->tabText(2).toStdString(), "ADR Converter 3");
  EXPECT_EQ(tabs->tabText(3).toStdString(), "Encoder 4");
  // a QX5 encoder: 13 levels from -3 to 9
  std::vector<std::string> levels = driver::Entries(&page, IDC_CODEC_LEVEL);
  // The positions in the list matter: "0" is the fourth entry here, but the third in the shorter
  // list of the other encoders.
  ASSERT_EQ(levels.size(), 13u);
  EXPECT_EQ(levels.front(), "-3,0");
  EXPECT_EQ(levels[3], "0");
  EXPECT_EQ(levels.back(), "9,0");
  EXPECT_FALSE(platform::FindControlAs<QAbstractButton>(&page, IDC_CODEC_OLD_HW)->isChecked());
  // Digital disables the level and the impedance at once; Analog enables them
  ASSERT_TRUE(driver::ChooseText(&page, IDC_CODEC_INPUT, "Digital"));
  EXPECT_FALSE(page.GetDlgItem(IDC_CODEC_LEVEL)->isEnabled());
  EXPECT_FALSE(page.GetDlgItem(IDC_CODEC_IMPEDANCE)->isEnabled());
  ASSERT_TRUE(driver::ChooseText(&page, IDC_CODEC_INPUT, "Analog"));
  EXPECT_TRUE(page.GetDlgItem(IDC_CODEC_LEVEL)->isEnabled());
  EXPECT_TRUE(page.GetDlgItem(IDC_CODEC_IMPEDANCE)->isEnabled());
  // an ADR converter: no name, parameters disabled, 3 reserved slots
  page.SelectTab(2);
  EXPECT_TRUE(page.GetDlgItem(IDC_CODEC_NAME)->isHidden());
  EXPECT_FALSE(page.GetDlgItem(IDC_CODEC_LEVEL)->isEnabled());
  EXPECT_FALSE(page.GetDlgItem(IDC_CODEC_PAD)->isEnabled());
  // The entry was filled with 2. A converter's count is fixed at 3, which is also why the spin
  // button is greyed.
  EXPECT_EQ(page.m_codecs[2].GetReservedSlots(), 3);
  EXPECT_FALSE(page.GetDlgItem(IDC_CODEC_SLOTS_SPIN)->isEnabled());
  // another encoder: 7 levels, "Is Old Hw" ticked
  page.SelectTab(3);
  levels = driver::Entries(&page, IDC_CODEC_LEVEL);
  EXPECT_EQ(levels, (std::vector<std::string>{"-6,0", "-3,8", "0", "2,75", "6,0", "9,0", "12,0"}));
  EXPECT_TRUE(platform::FindControlAs<QAbstractButton>(&page, IDC_CODEC_OLD_HW)->isChecked());
  Picture("mainprogram_page_codec.png");
  sheet_->EndDialog(platform::IDCANCEL);
}

TEST_F(CodecPage, ChangesSendTheirCommands) {
  struct Case {
    // The four results are independent. A new name sets the encoder parameters but not IsModified,
    // an input change sets both without a slot configuration, and disabling an encoder sends a
    // slot configuration but no encoder commands.
    const char* what;
    std::function<void(CPPConfigCodec&)> change;
    bool modified, params, slotConfig;
    size_t commands = 10;  // encoder commands
  } cases[] = {
      {"name only", [](CPPConfigCodec& p) { ASSERT_TRUE(driver::Type(&p, IDC_CODEC_NAME, "Morning")); }, false, true,
       false},
      {"encoder input only", [](CPPConfigCodec& p) { ASSERT_TRUE(driver::ChooseText(&p, IDC_CODEC_INPUT, "Digital")); },
       true, true, false},
      {"disabled", [](CPPConfigCodec& p) { ASSERT_TRUE(driver::Click(&p, IDC_CODEC_DISABLE)); }, true, true, true, 0},
      {"nothing", [](CPPConfigCodec&) {}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    link_.sent.clear();
    CPPConfigCodec page;
    // The converter already has the 3 slots the page would give it, so it causes no change of its
    // own in the "nothing" case. It adds no encoder commands either: disabling the encoder beside
    // it brings the count to 0.
    Fill(page, {Encoder(129, 18, 4, 1), Encoder(113, 1, 3, 2)});
    page.m_codecs[0].SetLevelIn(2);
    // Needed again because the level was set after Fill had stored the baseline; otherwise the
    // level itself would count as a change.
    page.StoreBaseline();
    Show(page);
    c.change(page);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(page.IsModified(), c.modified);
    EXPECT_EQ(page.AreEncoderParamsModified(), c.params);
    page.SendToDevice(false);
    EXPECT_EQ(Without(link_.sent, "164").size(), c.slotConfig ? 1u : 0u);
    const std::vector<std::string> commands = Without(link_.sent, "512 ");
    if (!c.params) {
      EXPECT_TRUE(link_.sent.empty());
      continue;
    }
    ASSERT_EQ(commands.size(), c.commands);
    if (c.commands == 0) continue;
    std::vector<std::string> subs;
    // Takes the sub-command out of the recorded text. "512 129 " is 8 characters long, so the
    // number begins at position 8 and runs to the next blank; this holds as long as the address
    // has three digits.
    for (const std::string& s : commands) subs.push_back(s.substr(8, s.find(' ', 8) - 8));
    EXPECT_EQ(subs, (std::vector<std::string>{"2", "5", "9", "14", "15", "70", "50", "69", "19", "57"}));
    // Sub-command 2 carries the input level, here the 2 set above.
    EXPECT_EQ(commands[0], "512 129 2 2 0");
    if (std::string(c.what) == "name only") {
      // [3], the name, its terminator, and zeros to the 19th byte
      EXPECT_EQ(commands[9], "512 129 57 3 77 111 114 110 105 110 103 0 0 0 0 0 0 0 0 0 0 0");
    }
  }
  // a disabled slot sends 0 reserved slots, twice
  CPPConfigCodec page;
  Fill(page, {Encoder(129, 18, 4, 1), Encoder(130, 18, 5, 2)});
  Show(page);
  ASSERT_TRUE(driver::Click(&page, IDC_CODEC_DISABLE));
  ASSERT_TRUE(Ok());
  link_.sent.clear();
  page.SendToDevice(false);
  ASSERT_FALSE(link_.sent.empty());
  // The slot configuration comes before the other commands. Its 20 bytes are two equal blocks of
  // ten, one byte for each codec: 0 for the disabled first, 5 for the second and 0 for the unused
  // rest.
  EXPECT_EQ(link_.sent[0], "164 0 5 0 0 0 0 0 0 0 0 0 5 0 0 0 0 0 0 0 0");
}

TEST_F(CodecPage, DetectionPageAsksTheSheetToDetect) {
  CPPConfigDetectEnc page;
  page.m_strCaption = "2/1 Encoder";
  page.m_strResult = "KORVA 1\r\nEncoder  1 : KORVA QX5 DAB, Adr. 129\r\n";
  std::vector<bool> requests;
  // The page does not start a detection itself; it reports the wish through this callback and
  // leaves the rest to the owner of the sheet.
  page.setDetectRequest = [&](bool on) { requests.push_back(on); };
  page.SetDeviceLink(&link_);
  sheet_ = std::make_unique<platform::PropertySheet>("Configuration");
  // A second page, so that Next has somewhere to go.
  CPPIDs next;
  sheet_->AddPage(&page);
  sheet_->AddPage(&next);
  sheet_->SetWizardMode();
  sheet_->Create();
  QApplication::processEvents();
  EXPECT_EQ(platform::GetWindowText(page.GetDlgItem(IDC_DETECT_GROUP)), "2/1 Encoder");
  EXPECT_EQ(driver::Text(&page, IDC_DETECT_RESULT), page.m_strResult);
  Picture("mainprogram_page_detect.png");
  sheet_->PressButton(platform::PSBTN_NEXT);
  EXPECT_EQ(requests, std::vector<bool>{false});
  sheet_->PressButton(platform::PSBTN_BACK);
  ASSERT_TRUE(driver::Click(&page, IDC_DETECT_BUTTON));
  // Going back added no request: the false is from Next, the true from the button.
  EXPECT_EQ(requests, (std::vector<bool>{false, true}));
  EXPECT_FALSE(sheet_->IsRunning());
  // The button ends the sheet as if cancelled, so the caller has to look at the request to tell a
  // new detection from a real Cancel.
  EXPECT_EQ(sheet_->Result(), platform::IDCANCEL);
}


// ---- the conditional FIG page

class MiscPage : public ConfigPages {
 protected:
  // Has to run before the page is shown, because the state of the driver decides which switches
  // and button text appear.
  void Prepare(CPPConfigMisc& page, bool driver) {
    page.driverCheck = [driver](uint32_t) { return driver; };
  }
};

TEST_F(MiscPage, TriggerMasksShowAndSave) {
  struct Case {
    // For each bit, N is shown if it is set in the N mask, else 1 if set in the one mask, else X
    // if set in the zero mask, and 0 if set in none. In the first case bit 6 gives N, bit 0 is in
    // both other masks and gives 1, and bits 5 to 1 give X.
    uint8_t zero, one, n;
    const char* shown;  // bit 6 (On/Off) down to bit 0
    uint8_t zeroAfter, oneAfter, nAfter;
  } cases[] = {{0x7F, 0x01, 0x40, "NXXXXX1", 0xFF, 0x01, 0x40},
               {0x7E, 0x00, 0x00, "XXXXXX0", 0xFE, 0x00, 0x00},
               {0x00, 0x30, 0x01, "011000N", 0xB1, 0x30, 0x01}};  // later rules win: N over 1 over 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    CPPConfigMisc page;
    Prepare(page, true);
    page.m_nZeroMask = c.zero;
    page.m_nOneMask = c.one;
    page.m_nNMask = c.n;
    page.m_bFigI = 1;
    page.m_nFigIMode = 0;
    Show(page);
    std::string shown;
    // The index into kTriggerCombos is the bit number, so counting down writes the highest bit
    // first.
    for (int bit = 6; bit >= 0; --bit) shown += driver::Text(&page, kTriggerCombos[bit]);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(page.GetDlgItem(kTriggerCombos[0])->isEnabled());  // mode 1
    EXPECT_FALSE(page.GetDlgItem(kInputPinFields[0])->isEnabled());
    ASSERT_TRUE(Ok());
    // Saving rebuilds the zero mask from what is shown: every bit that does not read 0 is set, and
    // bit 7 too. "011000N" sets bits 5, 4 and 0, which with bit 7 makes 0xB1, although the mask
    // was 0x00 before.
    EXPECT_EQ(page.m_nZeroMask, c.zeroAfter);
    EXPECT_EQ(page.m_nOneMask, c.oneAfter);
    EXPECT_EQ(page.m_nNMask, c.nAfter);
  }
}

TEST_F(MiscPage, WithoutTheDriverBothSwitchesAreOff) {
  CPPConfigMisc page;
  Prepare(page, false);
  page.m_bFigI = 1;
  page.m_bFigO = 1;
  Show(page);
  for (int id : {IDC_MISC_TTL_INPUT, IDC_MISC_TTL_OUTPUT}) {
    EXPECT_FALSE(page.GetDlgItemAs<QAbstractButton>(id)->isChecked()) << id;
    EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
  }
  EXPECT_EQ(driver::Text(&page, IDC_MISC_DRIVER), "Activate Driver");
  // the button changes nothing here: no restart message
  ASSERT_TRUE(driver::Click(&page, IDC_MISC_DRIVER));
  EXPECT_TRUE(boxes_.Texts().empty());
  ASSERT_TRUE(Ok());
  // OK stores the forced state, so the switches that were on are lost once the page is confirmed
  // without the driver.
  EXPECT_EQ(page.m_bFigI, 0);
  EXPECT_EQ(page.m_bFigO, 0);
}

TEST_F(MiscPage, Mode2PinsAndConditionsFromFigFiles) {
  CPPConfigMisc page;
  Prepare(page, true);
  page.m_bFigI = 1;
  page.m_nFigIMode = 1;
  page.m_bFigO = 1;
  page.m_nPinCond = {0x01, 0x02, 0x80, 0x04, 0x05};
  CFIGFileData conditional;
  conditional.SetType(kFigFileConditional);
  // The value has bits set above the ones a pin condition uses; the 5 expected below shows that
  // they are cut off.
  conditional.SetCondition(0x1C5);
  CFIGFileData plain;
  // No conditional type is set for this record, and its condition is one that would show in the
  // field if the page took it over.
  plain.SetCondition(0x33);
  options_.files["/ff/cond.DFF"] = conditional;
  options_.files["/ff/static.DFF"] = plain;
  // The answers are used up one for each dialog, in the order of the clicks below: static,
  // conditional, conditional. A further dialog would find the list empty, so a new click needs a
  // new answer here.
  std::vector<std::string> answers = {"/ff/static.DFF", "/ff/cond.DFF", "/ff/cond.DFF"};
  std::vector<platform::FileDialogRequest> asked;
  page.runFileDialog = [&](const platform::FileDialogRequest& r) {
    asked.push_back(r);
    std::string next = answers.front();
    answers.erase(answers.begin());
    return std::optional<std::string>(next);
  };
  Show(page);
  EXPECT_EQ(driver::Text(&page, IDC_MISC_DRIVER), "Deactivate Driver");
  // pin 12 with 0x80 is greyed with its button; the others are enabled
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(page.GetDlgItem(kInputPinFields[i])->isEnabled(), i != 2) << i;
    // The Select buttons have consecutive ids: the first five belong to the input pins, the next
    // five to the output pins.
    EXPECT_EQ(page.GetDlgItem(IDC_MISC_SELECT_FIRST + i)->isEnabled(), i != 2) << i;
  }
  EXPECT_FALSE(page.GetDlgItem(kTriggerCombos[3])->isEnabled());
  EXPECT_TRUE(page.GetDlgItem(kOutputPinFields[4])->isEnabled());
  // a static FIG file leaves the condition; a conditional one with 0xC5 gives 0x05
  ASSERT_TRUE(driver::Click(&page, IDC_MISC_SELECT_FIRST + 0));
  EXPECT_EQ(driver::Text(&page, kInputPinFields[0]), "1");
  ASSERT_TRUE(driver::Click(&page, IDC_MISC_SELECT_FIRST + 1));
  EXPECT_EQ(driver::Text(&page, kInputPinFields[1]), "5");
  ASSERT_TRUE(driver::Click(&page, IDC_MISC_SELECT_FIRST + 5 + 3));  // output pin 4
  EXPECT_EQ(driver::Text(&page, kOutputPinFields[3]), "5");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].filter, "Conditional FigFiles (*.DFF)|*.DFF||");
  EXPECT_EQ(asked[0].defaultExt, "DFF");
  Picture("mainprogram_page_misc.png");
  ASSERT_TRUE(Ok());
  EXPECT_EQ(page.m_nPinCond[1], 0x05);
  EXPECT_EQ(page.m_nOutCond[3], 0x05);
  EXPECT_EQ(page.m_nFigIMode, 1);
  // without a document the buttons do nothing
  page.SetSheetDocument(nullptr);
  // The sheet is built by hand because Show would give the page its document back. With no
  // document the click does not even open the file dialog, so the number of requests stays at 3.
  sheet_ = std::make_unique<platform::PropertySheet>("Configuration");
  sheet_->AddPage(&page);
  sheet_->Create();
  ASSERT_TRUE(driver::Click(&page, IDC_MISC_SELECT_FIRST + 0));
  EXPECT_EQ(asked.size(), 3u);
  sheet_->EndDialog(platform::IDCANCEL);
}


// ---- the sheet and the page protocol

// The document's part around the settings sheet after OK (steps 4 to 8), as a harness
// that exercises the pages' contract against the recorder.
struct SettingsRun {
  bool commandHandlerConnected = true;
  bool timeoutChanged = false;
  std::vector<std::string> commandHandler;  // what went to the command handler
};

// Runs after the sheet has ended with OK and reads the pages' members and change flags, not their
// controls. The order of the steps counts: reconnect and store are decided before anything is
// sent, and the pages then send just what changed, as they are not forced.
void AfterSettingsOk(CPSConfiguration& sheet, SettingsRun& run, IDeviceLink& link) {
  // 4. the reconnect decision
  if (run.commandHandlerConnected &&
      (sheet.m_ids.NeedsReconnect() || sheet.m_stiOutput.NeedsReconnect() || sheet.m_stiInput.NeedsReconnect() ||
       sheet.m_codec.NeedsReconnect() || run.timeoutChanged))
    run.commandHandler.push_back("DISCONNECT");
  // 5. the store decision
  const bool store = sheet.m_ids.NeedsStore() || sheet.m_stiOutput.NeedsStore() || sheet.m_stiInput.NeedsStore() ||
                     sheet.m_codec.IsModified();
  if (store) {
    // Any answer but Yes leaves before the first command, so the device keeps its settings. The
    // DISCONNECT noted above for the command handler stays in place.
    if (platform::AfxMessageBox(LoadMavrokString(IDS_STORE_INTERRUPTION).value(), platform::MB_YESNO) != platform::IDYES)
      return;
    link.SendCommand(SM_DISCONNECT, nullptr);
  }
  // 6. no back channel
  if (!sheet.m_stiInput.GetBackchannel())
    platform::AfxMessageBox(LoadMavrokString(IDS_NO_BACKCHANNEL).value(), platform::MB_ICONEXCLAMATION);
  // 7. the sends
  link.SendCommand(SM_SERVICE_LOGIN, nullptr);
  // The output goes first, then the stream ids, then the provider ids, the input and the codecs. A
  // page without changes sends nothing, whereas the login and the stream ids are sent on every run
  // that gets this far.
  sheet.m_stiOutput.SendToDevice(false);
  link.SendCommand(SM_SET_STREAM_IDS, nullptr);
  sheet.m_ids.SendToDevice(false);
  sheet.m_stiInput.SendToDevice(false);
  sheet.m_codec.SendToDevice(false);
  // 8. storing
  const bool params = sheet.m_codec.AreEncoderParamsModified();
  if (params) {
    const uint8_t all[2] = {0xFF, 31};
    link.SendCommand(SM_ENCODER_COMMAND, all);
  }
  // Saving has its own conditions, apart from store: this command depends on the two STI pages,
  // the next two on a change in any of the pages or the encoder parameters.
  if (sheet.m_stiOutput.IsModified() || sheet.m_stiInput.IsModified()) link.SendCommand(SM_SAVE_CODEC_CONFIG, nullptr);
  if (sheet.m_ids.IsModified() || sheet.m_stiOutput.IsModified() || sheet.m_stiInput.IsModified() || params) {
    link.SendCommand(SM_STORE_ENCODER_LIST, nullptr);
    link.SendCommand(SM_STI_SAVE, nullptr);
  }
  // The counterpart of SM_DISCONNECT: both hang on store, so the connection ended before the sends
  // is called again once everything is saved.
  if (store) link.SendCommand(SM_CALL, nullptr);
}

class ExtraPage : public platform::PropertyPage {
 public:
  ExtraPage() : PropertyPage({9999, "VYD Settings", 250, 120}) {}
  std::vector<int> commands;

 protected:
  void CreateControls(platform::DialogBuilder& b) override { b.Text("Shared settings of the station", 10, 10, 200, 8); }
  bool OnCommand(int id, int code) override {
    // Notes the id before the base class handles it, so the command is on record whatever the base
    // class does with it.
    commands.push_back(id);
    return PropertyPage::OnCommand(id, code);
  }
};

class SettingsSheet : public ConfigPages {
 protected:
  void Fill(CPSConfiguration& sheet) {
    sheet.SetDeviceLink(&link_);
    sheet.SetDocument(&options_);
    sheet.m_ids.m_nSppId = 0x1234;
    // Values the pages would keep as they are: a length outside 33..255 would be shown as 128, and
    // a cleared back channel would be ticked on activation. Either could make an untouched sheet
    // look changed.
    sheet.m_stiOutput.m_nCfLength = 128;
    sheet.m_stiInput.m_bBackchannel = 1;
    sheet.m_codec.m_codecs[0] = Encoder(129, 18, 4, 1);
    sheet.m_codec.m_nCodecs = 1;
  }
  // Visits every page, as an operator looking through the sheet would.
  static void VisitAll(CPSConfiguration& sheet) {
    for (int i = 0; i < sheet.GetPageCount(); ++i) sheet.SetActivePage(i);
    // Going back to the first page makes the last one lose its place as well, so every page has
    // been both entered and left before OK.
    sheet.SetActivePage(0);
  }
};

TEST_F(SettingsSheet, PagesInOrderAndOkWithoutChanges) {
  CPSConfiguration sheet;
  EXPECT_EQ(FromQString(sheet.windowTitle()), "Configuration");
  const char* titles[] = {"Encoder Detection", "Provider IDs", "STI Output", "STI Input", "Encoder Configuration",
                          "Conditional FIG FILES", "Scheduler"};
  ASSERT_EQ(sheet.GetPageCount(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(sheet.GetPage(i)->Template().caption, titles[i]) << i;
  // the settings mode: without the detection page
  sheet.RemovePage(&sheet.m_detect);
  Fill(sheet);
  sheet.m_misc.driverCheck = [](uint32_t) { return false; };
  // Times inside the page's own ranges: 40 lies in 35...115, 200 is above 115 and 20 lies in
  // 5...30. A value outside would make the page refuse OK.
  sheet.m_scheduler.SetKorvaTime(15);
  sheet.m_scheduler.SetMinMciTime(40);
  sheet.m_scheduler.SetMaxMciTime(200);
  sheet.m_scheduler.SetAsapTime(20);
  sheet.Create();
  VisitAll(sheet);
  sheet.SetActivePage(&sheet.m_stiOutput);
  EXPECT_TRUE(sheet.grab().save(QString::fromStdString(PictureFile("mainprogram_sheet_settings.png").string()), "PNG"));
  sheet.PressButton(platform::PSBTN_OK);
  ASSERT_FALSE(sheet.IsRunning());
  EXPECT_EQ(sheet.Result(), platform::IDOK);
  SettingsRun run;
  AfterSettingsOk(sheet, run, link_);
  EXPECT_TRUE(run.commandHandler.empty());
  EXPECT_TRUE(boxes_.Texts().empty());
  // Just the login and the stream ids, the two commands sent without a condition; no page reported
  // a change although all were visited.
  EXPECT_EQ(link_.sent, (std::vector<std::string>{"308", "90"}));
}

TEST_F(SettingsSheet, ControlFileLengthAsksBeforeStoring) {
  for (int answer : {platform::IDYES, platform::IDNO}) {
    SCOPED_TRACE(answer == platform::IDYES ? "Yes" : "No");
    link_.sent.clear();
    boxes_.Clear();
    CPSConfiguration sheet;
    sheet.RemovePage(&sheet.m_detect);
    Fill(sheet);
    sheet.m_misc.driverCheck = [](uint32_t) { return false; };
    sheet.m_scheduler.SetKorvaTime(15);
    sheet.m_scheduler.SetMinMciTime(40);
    sheet.m_scheduler.SetMaxMciTime(200);
    sheet.m_scheduler.SetAsapTime(20);
    sheet.Create();
    sheet.SetActivePage(&sheet.m_stiOutput);
    ASSERT_TRUE(driver::Type(&sheet.m_stiOutput, IDC_OUT_CF_LENGTH, "200"));
    sheet.PressButton(platform::PSBTN_OK);
    ASSERT_FALSE(sheet.IsRunning());
    // The answer is set before the harness runs, because the question is asked and answered inside
    // that call.
    boxes_.Answer(answer);
    SettingsRun run;
    AfterSettingsOk(sheet, run, link_);
    // Expected for both answers, since the reconnect is decided before the question is put.
    EXPECT_EQ(run.commandHandler, std::vector<std::string>{"DISCONNECT"});
    ASSERT_FALSE(boxes_.Texts().empty());
    EXPECT_EQ(boxes_.Texts()[0], "This will cause a short interruption of the audio signal.\nAre you sure ?");
    if (answer == platform::IDNO) {
      EXPECT_TRUE(link_.sent.empty());
    } else {
      // Only the output page sends: three parameters, then command 94 with the new length 200.
      // Around it stand 8 to disconnect, 308 and 90 as in every run, 304 to 306 to save, and 7 to
      // call again.
      EXPECT_EQ(link_.sent, (std::vector<std::string>{"8", "308", "1 1 0", "1 4 0", "1 28 0", "94 1 1 200 0", "90",
                                                       "304", "305", "306", "7"}));
    }
  }
}

TEST_F(SettingsSheet, WizardModeAndTheCloseBox) {
  // Declared before the sheet that receives its address, so it is destroyed after it.
  ExtraPage extra;
  CPSConfiguration sheet(&extra);
  Fill(sheet);
  sheet.m_detect.m_strCaption = "1 Encoder";
  sheet.m_detect.m_strResult = "Encoder  1 : KORVA QX5 DAB, Adr. 129\r\n";
  sheet.m_misc.driverCheck = [](uint32_t) { return true; };
  ASSERT_EQ(sheet.GetPageCount(), 8);
  EXPECT_EQ(sheet.GetPage(5), &extra);  // after the encoder page
  sheet.SetWizardMode();
  sheet.Create();
  EXPECT_TRUE(sheet.grab().save(QString::fromStdString(PictureFile("mainprogram_sheet_wizard.png").string()), "PNG"));
  // Next from the detection page clears the request
  sheet.SetDetectRequest(true);
  sheet.PressButton(platform::PSBTN_NEXT);
  EXPECT_FALSE(sheet.IsDetectRequested());
  EXPECT_EQ(sheet.GetActivePage(), &sheet.m_ids);
  // the close box sends the shared settings page OK first, then closes
  sheet.close();
  // The command reaches the extra page although the provider ids page is the active one, and it
  // arrives exactly once.
  EXPECT_EQ(extra.commands, std::vector<int>{platform::IDOK});
  EXPECT_FALSE(sheet.IsRunning());
}

}  // namespace
}  // namespace vyd::mainprogram::testing
