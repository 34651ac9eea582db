// The alarm table and the document's alarms: the definition file, the range guards, the
// bit walks and scans, the protocol lines, the alarm-output telegram, the Ferrow reports,
// the per-device tables and the priority dialog's command.
#include <gtest/gtest.h>

#include <fstream>

#include "common/Files.h"
#include "common/TextFile.h"
#include "mainprogram/config/tests/DocTestHost.h"
#include "platform/testing/Sandbox.h"

namespace vyd::mainprogram::testing {
namespace {

namespace fs = std::filesystem;

fs::path Station() { return ::vyd::testing::SandboxFolder() / "station"; }

// Binary mode keeps the CR LF pairs as given on every platform. The stream makes no folder, so the
// target folder must exist, and it closes on return, so a Load that follows sees the whole text.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// ---- the table

TEST(AlarmTable, TheDefinitionFile) {
  struct Line {
    const char* text;
    int number, priority;
    const char* name;  // nullptr: the line gives nothing
  } lines[] = {
      {"7 3 :Fan failure", 7, 3, "Fan failure"},
      {"8 4", 8, 4, "Alarm 8"},
      {"  9 2 :", 9, 2, "Alarm 9"},
      {"10 1 : Spare: two colons", 10, 1, " Spare: two colons"},
      {"0 3 :Zero", 0, 3, "Zero"},
      {"; 11 3 :a comment", 11, 0, nullptr},
      {"100 3 :out of range", -1, 0, nullptr},
      {"-1 3 :negative", -1, 0, nullptr},
      {"12 :no priority", 12, 0, nullptr},
      {"x 3 :no number", -1, 0, nullptr},
      {"13 7 :stored as read", 13, 7, "stored as read"},
  };
  std::string file;
  for (const Line& l : lines) file += std::string(l.text) + "\r\n";
  WriteFile(Station() / "defs.txt", file);
  CAlarmTable t;
  ASSERT_TRUE(t.Load(Station() / "defs.txt"));
  for (const Line& l : lines) {
    SCOPED_TRACE(l.text);
    if (l.number < 0) continue;
    if (!l.name) {
      EXPECT_EQ(t.GetPriority(l.number), 0);
      continue;
    }
    EXPECT_EQ(t.GetPriority(l.number), l.number == 0 ? 1 : l.priority);  // 0 is outside 1..99
    if (l.number != 0) {
      EXPECT_EQ(t.GetName(l.number), l.name);
    }
  }
  // The file names alarm 0 Zero, yet the name of a number outside 1..99 is made from the number,
  // in five digits.
  EXPECT_EQ(t.GetName(0), "ALARM 00000");
  EXPECT_EQ(t.GetName(14), "ALARM 00014");  // priority 0
  EXPECT_EQ(t.GetName(123), "ALARM 00123");
  // Priority 3 is class A and 4 class B; the 7 of alarm 13 is kept but belongs to no class.
  EXPECT_EQ(t.GetPriorityClass(7), 'A');
  EXPECT_EQ(t.GetPriorityClass(8), 'B');
  EXPECT_EQ(t.GetPriorityClass(13), '-');
  EXPECT_FALSE(t.Load(Station() / "missing.txt"));

  // written back in number order, the suppressed one included, through a temporary file
  ASSERT_TRUE(t.Save(Station() / "saved.txt"));
  // The failed Load above has not emptied the table, for its definitions are still written.
  // Numbers are set right in three places, alarm 0 is left out, and the name made up for alarm 8
  // goes into the file like one that was read.
  EXPECT_EQ(ReadWholeFile(Station() / "saved.txt"),
            "; 3 = A Alarm\r\n; 4 = B Alarm\r\n\r\n  7 3 :Fan failure\r\n  8 4 :Alarm 8\r\n  9 2 :Alarm 9\r\n"
            " 10 1 : Spare: two colons\r\n 13 7 :stored as read\r\n");
  CAlarmTable again;
  ASSERT_TRUE(again.Load(Station() / "saved.txt"));
  EXPECT_EQ(again.FormatDefinitions(), t.FormatDefinitions());
  EXPECT_FALSE(t.Save(Station() / "no-folder" / "x.txt"));
}

TEST(AlarmTable, NumbersOutsideTheTableAreRefused) {
  CAlarmTable t;
  for (int n : {-1, 100, 1000, -100000}) {
    EXPECT_FALSE(t.SetAlarm(n, true)) << n;
    EXPECT_FALSE(t.SetEncoderAlarm(1, n, true)) << n;
    t.SetAlarmChecked(n, true);
    t.SetEncoderAlarmChecked(0, n, true);
    t.SetPriority(n, 3);
    // An outside number answers 1, the suppressed priority, where an undefined one inside the
    // table answers 0, as alarm 5 does below.
    EXPECT_EQ(t.GetPriority(n), 1);
    EXPECT_FALSE(t.IsChanged(n));
    EXPECT_FALSE(t.IsAlarmActive(n));
  }
  EXPECT_FALSE(t.IsAnyAlarmSet());
  EXPECT_TRUE(t.SetAlarm(0, true));  // 0 is in the table, but outside the checked range
  t.SetAlarmChecked(0, false);
  EXPECT_EQ(t.GetState(0), 1);
  EXPECT_FALSE(t.IsAnyAlarmSet());
  // Unlike Load, which keeps a 7 from the file, SetPriority refuses such a value and the old 0
  // stays.
  t.SetPriority(5, 5);  // not a priority
  EXPECT_EQ(t.GetPriority(5), 0);
  t.SetEncoderAlarmChecked(16, 50, true);  // no 17th encoder bit
  t.SetEncoderAlarmChecked(-1, 50, true);
  EXPECT_EQ(t.GetState(50), 0);
}

TEST(AlarmTable, BitsMasksMarksAndScans) {
  CAlarmTable t;
  // Bits count from the lowest of the first byte: 0x80 in byte 4 is alarm 1 + 4 * 8 + 7 = 40.
  const uint8_t bytes[5] = {0x01, 0x00, 0x00, 0x00, 0x80};
  t.SetAlarmsFromBits(1, 5, bytes, true);
  EXPECT_EQ(t.GetState(1), 1);
  EXPECT_EQ(t.GetState(40), 1);
  EXPECT_EQ(t.GetState(2), 0);
  EXPECT_EQ(t.GetState(kAlarmNoConnection), 0);
  t.SetPriority(40, kPrioritySuppressed);
  // The scans take n as the place to start and leave the number found in it, so the caller steps
  // on by one before the next call.
  int n = 0;
  uint16_t state = 0;
  ASSERT_TRUE(t.FindNextChanged(n, state));
  EXPECT_EQ(n, 1);
  ++n;
  EXPECT_FALSE(t.FindNextChanged(n, state));  // 40 is suppressed; the end clears every mark
  EXPECT_FALSE(t.IsChanged(40));
  n = 0;
  // Priority 0 does not hide an alarm, so 1 is found, whereas the suppressed 40 is passed over
  // although its state is still 1.
  EXPECT_TRUE(t.FindNextActive(n));
  EXPECT_EQ(n, 1);
  ++n;
  EXPECT_FALSE(t.FindNextActive(n));

  // With the last argument false the bits are not used: alarms 1 and 40 go off although their bits
  // are set, and the no-connection alarm comes on.
  t.SetAlarmsFromBits(1, 5, bytes, false);
  EXPECT_EQ(t.GetState(1), 0);
  EXPECT_EQ(t.GetState(40), 0);
  EXPECT_EQ(t.GetState(kAlarmNoConnection), 1);
  EXPECT_TRUE(t.IsChanged(1));

  const uint8_t encoder[3] = {0x00, 0x01, 0x00};
  // Bit 8 is the ninth alarm from kAlarmFirstEncoder, 45 + 8 = 53, and encoder 2 holds bit 2 of
  // its state, 0x0004.
  t.SetEncoderAlarmsFromBits(2, kAlarmFirstEncoder, 3, encoder);
  EXPECT_EQ(t.GetState(53), 0x0004);
  EXPECT_TRUE(t.IsEncoderAlarmSet(2, 53));
  EXPECT_TRUE(t.IsAlarmSetForAnyEncoder(53, 3));
  EXPECT_FALSE(t.IsAlarmSetForAnyEncoder(53, 2));
  t.SetEncoderAlarmsFromBits(5, kAlarmFirstEncoder, 3, encoder);
  // No scan has run since encoder 2 changed, so its mark 0x04 joins the 0x20 of encoder 5.
  EXPECT_EQ(t.GetChanged(53), 0x0024);
  int e = 0;
  EXPECT_TRUE(t.FindNextSetEncoder(53, e, 10));
  EXPECT_EQ(e, 2);
  ++e;
  EXPECT_TRUE(t.FindNextSetEncoder(53, e, 10));
  EXPECT_EQ(e, 5);
  e = 0;
  ASSERT_TRUE(t.FindNextChangedEncoder(53, e, state, 4));
  EXPECT_EQ(e, 2);
  EXPECT_EQ(state, 1);
  ++e;
  EXPECT_FALSE(t.FindNextChangedEncoder(53, e, state, 4));  // bit 5 lies beyond the count
  EXPECT_FALSE(t.IsChanged(53));

  // the low ten state bits make an alarm active
  t.SetEncoderAlarm(0x0400, 60, true);
  EXPECT_FALSE(t.IsAlarmActive(60));
  t.SetEncoderAlarm(0x0200, 60, true);
  EXPECT_TRUE(t.IsAlarmActive(60));

  CAlarmTable other;
  other.SetPriority(7, 3);
  other.SetName(7, "Fan");
  other.SetAlarm(7, true);
  // Alarm 7 is on in the source table, which shows that the copy takes names and priorities but no
  // states.
  t.CopyDefinitions(other);
  EXPECT_EQ(t.GetName(7), "Fan");
  EXPECT_EQ(t.GetState(7), 0);
  t.Clear();
  // Clear drops the priorities along with the states, so a test that goes on must set them again.
  EXPECT_EQ(t.GetPriority(7), 0);
  EXPECT_EQ(t.GetState(kAlarmNoConnection), 0);
}

// ---- the document's alarms

class DocAlarms : public ::testing::Test {
 protected:
  DocAlarms() {
    // The file must be there before DocHost is built, for the document loads its tables while it
    // is being set up. The case of the name differs from that of kAlarmFileName.
    WriteFile(Station() / "alarminf.TXT",
              "; 3 = A Alarm\r\n; 4 = B Alarm\r\n\r\n  1 3 :System 1\r\n  2 1 :Hidden\r\n  7 4 :Fan failure\r\n"
              " 40 2 :System 40\r\n 53 2 :Encoder input\r\n 85 3 :No connection\r\n");
    host_ = std::make_unique<DocHost>();
    Doc().m_codecs[0][0].SetAddress(130);
    Doc().m_codecs[0][1].SetAddress(131);
    Doc().m_codecs[0][2].SetAddress(132);
    Doc().m_nCodecCount[0] = 3;
    Doc().m_bDeviceInitialised = true;
    // The day's protocol may hold lines of earlier tests, so their number is kept and AlarmLines
    // starts after them.
    linesBefore_ = AllAlarmLines().size();
  }
  ~DocAlarms() override { fs::remove(Station() / "alarminf.TXT"); }
  TestDoc& Doc() { return *host_->doc; }
  // Taken hands over what was sent since the last call and empties the record, so a test that
  // compares again sees only new telegrams.
  std::vector<FakeDeviceLink::Sent> Outputs() { return host_->device.Taken(); }
  // The alarm lines this test wrote into the day's protocol file.
  std::vector<std::string> AlarmLines() {
    std::vector<std::string> all = AllAlarmLines();
    // After midnight the path leads to a new file that can be shorter than the count kept; the
    // minimum holds the start within the list.
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(linesBefore_, all.size())),
                                    all.end());
  }
  std::vector<std::string> AllAlarmLines() {
    std::vector<std::string> out;
    auto lines = ReadTextLines(Doc().m_log.PathOf(std::time(nullptr)));
    if (!lines) return out;
    // The tests compare from column 13 on. The length is tested first because compare throws when
    // its start lies past the end of the string.
    for (const std::string& l : *lines)
      if (l.size() > 13 && l.compare(13, 3, "ALM") == 0) out.push_back(l.substr(13));
    return out;
  }

  std::unique_ptr<DocHost> host_;
  size_t linesBefore_ = 0;
};

TEST_F(DocAlarms, TablesAreLoadedFromTheFileFoundWithoutCase) {
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(Doc().m_alarms[t].GetName(7), "Fan failure");
    EXPECT_EQ(Doc().m_alarms[t].GetPriority(1), 3);
  }
}

TEST_F(DocAlarms, SystemBitsOfAnInitialisedAndOfAnUninitialisedDevice) {
  const uint8_t bytes[5] = {0x01, 0x00, 0x00, 0x00, 0x80};
  Doc().HandleSystemAlarmBits(bytes);
  const CAlarmTable& main = Doc().m_alarms[0];
  EXPECT_EQ(main.GetState(1), 1);
  EXPECT_EQ(main.GetState(40), 1);
  EXPECT_EQ(main.GetState(kAlarmNoConnection), 0);
  EXPECT_EQ(AlarmLines(), (std::vector<std::string>{"ALM MK        System 1 : set", "ALM MK        System 40 : set"}));
  // one output telegram per change: an A alarm is on
  EXPECT_EQ(Outputs(), (std::vector<FakeDeviceLink::Sent>{{SM_SET_ALARM_OUTPUTS, 1}, {SM_SET_ALARM_OUTPUTS, 1}}));
  EXPECT_EQ(host_->ferrow.texts, std::vector<std::string>{"SYSALRM DEF 0000000X00XX0;"});
  ASSERT_EQ(host_->views.alarmsDialog.size(), 1u);
  EXPECT_EQ(host_->views.alarmsDialog[0].device, 1);
  EXPECT_EQ(host_->views.alarmsDialog[0].code, SM_GET_ALARM_STATUS);
  EXPECT_EQ(host_->views.alarmsDialog[0].data, std::vector<uint8_t>(bytes, bytes + 5));
  EXPECT_EQ(host_->views.alarmsDialog[0].codecCount, 3);

  host_->ferrow.texts.clear();
  Doc().m_bDeviceInitialised = false;
  Doc().HandleSystemAlarmBits(bytes);
  EXPECT_EQ(main.GetState(1), 0);
  EXPECT_EQ(main.GetState(40), 0);
  EXPECT_EQ(main.GetState(kAlarmNoConnection), 1);
  EXPECT_EQ(host_->ferrow.texts, std::vector<std::string>{"SYSALRM DEF XXXXXXXXXXXX1;"});
  // no A or B alarm but 85 (A) remains
  EXPECT_EQ(Outputs().back(), (FakeDeviceLink::Sent{SM_SET_ALARM_OUTPUTS, 1}));
}

TEST_F(DocAlarms, ASuppressedAlarmIsNeitherLoggedNorSentNorReported) {
  const uint8_t bytes[5] = {0x02, 0x00, 0x00, 0x00, 0x00};  // alarm 2, priority 1
  Doc().HandleSystemAlarmBits(bytes);
  EXPECT_EQ(Doc().m_alarms[0].GetState(2), 1);
  EXPECT_FALSE(Doc().m_alarms[0].IsChanged(2));
  EXPECT_TRUE(AlarmLines().empty());
  EXPECT_TRUE(Outputs().empty());
  EXPECT_TRUE(host_->ferrow.texts.empty());
}

TEST_F(DocAlarms, EncoderBitsOfTheCodecInSlotTwo) {
  const uint8_t bytes[3] = {0x00, 0x01, 0x00};
  Doc().HandleEncoderAlarmBits(132, bytes);
  // Address 132 sits in slot 2, hence bit 2, while the protocol counts encoders from 1 and writes
  // 3.
  EXPECT_EQ(Doc().m_alarms[0].GetState(53), 0x0004);
  EXPECT_EQ(AlarmLines(), std::vector<std::string>{"ALM ENC  3    Encoder input : set"});
  EXPECT_EQ(host_->ferrow.texts,
            std::vector<std::string>{"ENCALRM DEF 82 00000;ENCALRM DEF 83 00000;ENCALRM DEF 84 00000;"});
  // Alarm 53 has priority 2, neither A nor B, so the telegram goes out with no flag raised.
  EXPECT_EQ(Outputs(), (std::vector<FakeDeviceLink::Sent>{{SM_SET_ALARM_OUTPUTS, 0}}));

  // an address that is not among the codecs, and a disabled codec
  Doc().HandleEncoderAlarmBits(200, bytes);
  EXPECT_EQ(AlarmLines().size(), 1u);
  // For a disabled codec the bits are not used: 53 goes off although the same bytes still report
  // it.
  Doc().m_codecs[0][2].SetDisabled(true);
  Doc().HandleEncoderAlarmBits(132, bytes);
  EXPECT_EQ(Doc().m_alarms[0].GetState(53), 0);
  EXPECT_EQ(AlarmLines().back(), "ALM ENC  3    Encoder input : cleared");
  // The count decides which slots are in use: with 0, the address still standing in slot 0 is not
  // found.
  Doc().m_nCodecCount[0] = 0;
  Doc().HandleEncoderAlarmBits(130, bytes);
  EXPECT_EQ(Doc().m_alarms[0].GetState(53), 0);
}

TEST_F(DocAlarms, TheOutputTelegramCarriesTheActiveClasses) {
  struct Case {
    std::vector<int> on;
    // Class A gives flag 1 and class B flag 2, added when both are on; priority 2 gives none.
    int flags;
  } cases[] = {{{}, 0}, {{1}, 1}, {{7}, 2}, {{1, 7}, 3}, {{40}, 0}};
  for (const Case& c : cases) {
    Doc().m_alarms[0].Clear();
    Doc().m_alarms[0].SetPriority(1, 3);
    Doc().m_alarms[0].SetPriority(7, 4);
    Doc().m_alarms[0].SetPriority(40, 2);
    for (int n : c.on) Doc().m_alarms[0].SetAlarm(n, true);
    Doc().SendAlarmOutputs();
    EXPECT_EQ(Outputs(), (std::vector<FakeDeviceLink::Sent>{{SM_SET_ALARM_OUTPUTS, c.flags}})) << c.flags;
  }
}

TEST_F(DocAlarms, AlarmMessagesOfTheProgram) {
  Doc().HandleAlarmMessage(kAlarmE1Input, true, -1, " (E1)");
  // Alarm 80 is not in the definition file, so its made-up name appears, and its priority 0 does
  // not keep it from being written.
  EXPECT_EQ(AlarmLines(), std::vector<std::string>{"ALM MK        ALARM 00080 : set (E1)"});
  EXPECT_FALSE(Doc().m_alarms[0].IsChanged(kAlarmE1Input));
  EXPECT_EQ(Doc().m_alarms[1].GetState(kAlarmE1Input), 1);  // 80 and above: the device tables too
  EXPECT_EQ(Doc().m_alarms[2].GetState(kAlarmE1Input), 1);
  // The device tables keep their marks because the scan that wrote the line ran over the main
  // table only.
  EXPECT_TRUE(Doc().m_alarms[1].IsChanged(kAlarmE1Input));
  EXPECT_EQ(host_->ferrow.texts.size(), 1u);
  Doc().HandleAlarmMessage(kAlarmE1Input, true, -1, "");  // no change: nothing
  EXPECT_EQ(AlarmLines().size(), 1u);
  EXPECT_EQ(host_->ferrow.texts.size(), 1u);

  Doc().HandleAlarmMessage(7, true, -1, "");
  EXPECT_EQ(Doc().m_alarms[1].GetState(7), 0);  // below 80: the main table only

  // no connection: every other alarm goes, the alarms window hears of it
  Doc().HandleAlarmMessage(kAlarmNoConnection, true, -1, "");
  EXPECT_EQ(Doc().m_alarms[0].GetState(7), 0);
  EXPECT_EQ(Doc().m_alarms[0].GetState(kAlarmE1Input), 0);
  EXPECT_EQ(Doc().m_alarms[0].GetState(kAlarmNoConnection), 1);
  EXPECT_TRUE(Doc().m_alarms[0].IsChanged(7));  // written by the next scan
  EXPECT_EQ(host_->views.alarmsDialog.back().code, SM_GET_ALARM_STATUS);
  EXPECT_FALSE(host_->views.alarmsDialog.back().hasData);

  Doc().HandleAlarmMessage(53, true, 1, "");
  EXPECT_TRUE(Doc().m_alarms[0].IsEncoderAlarmSet(1, 53));
  EXPECT_EQ(AlarmLines().back(), "ALM ENC  2    Encoder input : set");
  EXPECT_EQ(host_->ferrow.texts.back(), "ENCALRM DEF 82 00000;ENCALRM DEF 83 00000;ENCALRM DEF 84 00000;");
}

TEST_F(DocAlarms, FerrowDefinitions) {
  CAlarmTable& t = Doc().m_alarms[0];
  // Alarms and device status stay the same in every case, so the differences between the texts
  // come from the four settings alone.
  for (int n : {9, 11, 14, 16, 83}) t.SetAlarm(n, true);
  Doc().m_wDeviceStatus[0] = 0x05;
  struct Case {
    bool uni;
    uint8_t lineClk, hsd;
    uint32_t lsd;
    const char* text;
  } cases[] = {
      {false, 0, 0, 0, "SYSALRM DEF 1010100X11XX0;"},
      {false, 1, 1, 1, "SYSALRM DEF 1010100111010;"},
      {true, 1, 0, 2, "SYSALRM DEF 101010011XX10;"},
  };
  for (const Case& c : cases) {
    Doc().m_bUni = c.uni;
    Doc().m_nLineClk = c.lineClk;
    Doc().m_nHsdInput = c.hsd;
    Doc().m_nLsdInput = c.lsd;
    EXPECT_EQ(Doc().FormatSysAlarmDef(), c.text);
  }
  // The masks pick the codec slot: 0x0001 is address 0x82, 0x0002 is 0x83 and 0x0004 is 0x84.
  // Alarm 45 on a codec turns its other four places to X.
  t.SetEncoderAlarm(0x0001, 45, true);
  t.SetEncoderAlarm(0x0002, 52, true);
  t.SetEncoderAlarm(0x0002, 54, true);
  t.SetEncoderAlarm(0x0004, 57, true);
  t.SetEncoderAlarm(0x0004, 51, true);
  EXPECT_EQ(Doc().FormatEncAlarmDef(), "ENCALRM DEF 82 XXXX1;ENCALRM DEF 83 10010;ENCALRM DEF 84 01100;");
  Doc().m_nCodecCount[0] = 0;
  EXPECT_EQ(Doc().FormatEncAlarmDef(), "ENCALRM DEF FF XXXXX;");
}

TEST_F(DocAlarms, TheTablesOfTwoDevices) {
  Doc().m_bTwoDevices = true;
  Doc().m_bDeviceLinkUp[1] = true;
  const uint8_t bytes[5] = {0x00, 0x01, 0x00, 0x00, 0x00};
  Doc().HandleDeviceAlarmBits(2, bytes);
  EXPECT_EQ(Doc().m_alarms[2].GetState(9), 1);
  Doc().HandleDeviceAlarmBits(1, bytes);  // device 1 not connected
  EXPECT_EQ(Doc().m_alarms[1].GetState(9), 0);
  EXPECT_EQ(Doc().m_alarms[1].GetState(kAlarmNoConnection), 1);
  // There is no device 3: this call leaves no entry for the alarms window, and the three counted
  // below come from the other calls.
  Doc().HandleDeviceAlarmBits(3, bytes);
  const uint8_t encoder[3] = {0x01, 0x00, 0x00};
  Doc().HandleDeviceEncoderAlarmBits(2, 131, encoder);
  EXPECT_TRUE(Doc().m_alarms[2].IsEncoderAlarmSet(1, 45));
  // no lines, outputs or reports for the device tables; the alarms window hears of each
  EXPECT_TRUE(AlarmLines().empty());
  EXPECT_TRUE(Outputs().empty());
  EXPECT_TRUE(host_->ferrow.texts.empty());
  ASSERT_EQ(host_->views.alarmsDialog.size(), 3u);
  EXPECT_EQ(host_->views.alarmsDialog[0].code, RDZ_ALARM_STATUS);
  EXPECT_EQ(host_->views.alarmsDialog[2].device, 2);
  EXPECT_EQ(host_->views.alarmsDialog[2].code, RDZ_DEVICE_ANSWERED);
  // with two devices the main table's scan leaves the alarms window alone
  Doc().HandleSystemAlarmBits(bytes);
  EXPECT_EQ(host_->views.alarmsDialog.size(), 3u);
}

TEST_F(DocAlarms, ThePriorityDialogsOkSavesAndSpreadsTheDefinitions) {
  Doc().m_alarms[0].SetAlarm(7, true);
  // The edit is made on the copy shown in the dialog; after Cancel priority 4 stands, after OK the
  // 3 goes to all three tables.
  host_->views.editAlarms = [](CAlarmTable& t) { t.SetPriority(7, 3); };
  Doc().OnCommand(kCmdAlarmPriorityConfiguration);  // Cancel
  EXPECT_EQ(host_->views.shownDefinitions.GetName(7), "Fan failure");
  EXPECT_EQ(host_->views.shownDefinitions.GetState(7), 0);  // definitions only
  EXPECT_EQ(Doc().m_alarms[0].GetPriority(7), 4);
  EXPECT_TRUE(Outputs().empty());

  host_->views.alarmDialogOk = true;
  Doc().OnCommand(kCmdAlarmPriorityConfiguration);
  for (int t = 0; t < 3; ++t) EXPECT_EQ(Doc().m_alarms[t].GetPriority(7), 3);
  EXPECT_NE(ReadWholeFile(Station() / "alarminf.TXT")->find("  7 3 :Fan failure\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(Station() / kAlarmFileName));  // the file found without case is replaced
  // Alarm 7 has been on since the start and is now class A, so the flag is 1 where priority 4
  // would give 2.
  EXPECT_EQ(Outputs(), (std::vector<FakeDeviceLink::Sent>{{SM_SET_ALARM_OUTPUTS, 1}}));
}

}  // namespace
}  // namespace vyd::mainprogram::testing
