// The document's program settings: "DIRS", "CONFIG" and the TTL inputs, the push of "VYD"
// into the shared settings and back, and the "FIG" switches driving the real
// parallel-port library on its fake register set.
#include <gtest/gtest.h>

#include "mainprogram/config/tests/DocTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

using parport::Register;
using Calls = std::vector<std::string>;

// Program settings whose "Test" section cannot be written.
class ReadOnlyTestSection final : public FakeProfile {
 public:
  // Matches the section without regard to case and refuses just this one, and just for integers.
  // Other integer writes go on to the base class, so a test can see what the document still stores
  // after the refusal.
  bool WriteProfileInt(std::string_view section, std::string_view key, int value) override {
    if (EqualsNoCase(section, "Test")) return false;
    return FakeProfile::WriteProfileInt(section, key, value);
  }
};

// The first half checks the values a new document has before the test stores anything. The second
// half fills the profile and calls ReadStartupSettings, so changed values can only come from that
// read.
TEST(DocSettings, StartupSettingsWithTheirDefaultsAndTheTtlInputs) {
  DocHost h;
  TestDoc& d = *h.doc;
  EXPECT_EQ(d.m_strSppPath, "SPP.TXT");
  EXPECT_EQ(d.m_strVydPath, "VYD_Gui.EXE");
  EXPECT_EQ(d.m_strNeloPath, "NELO.EXE");
  EXPECT_EQ(d.m_nSppId, 0u);
  EXPECT_EQ(d.m_nEpId, 0u);
  EXPECT_TRUE(d.m_bSyncTime);
  // The array index is one less than the input number: m_ttlInputs[3] is input 4 and
  // m_ttlInputs[4] is input 5.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d.m_ttlInputs[i].m_nInput, i + 1);
    EXPECT_FALSE(d.m_ttlInputs[i].HasAction());
  }
  EXPECT_EQ(d.m_ttlInputs[3].m_nPin, 13);
  EXPECT_EQ(d.m_ttlInputs[4].m_nPin, 15);

  h.profile.WriteProfileString("DIRS", "NELO", "/opt/vandrel/bin/nelo");
  h.profile.WriteProfileInt("CONFIG", "SPPID", 0x1234);
  h.profile.WriteProfileInt("CONFIG", "EPID", 77);
  h.profile.WriteProfileInt("CONFIG", "SyncTime", 0);
  // The section name joins the input number and the edge, P for rising and N for falling. "4P"
  // therefore ends up as the rising action of m_ttlInputs[3].
  h.profile.WriteProfileInt("TtlInput\\4P", "TIA", 1);
  h.profile.WriteProfileString("TtlInput\\4P", "Parameter", "SPP_A|Evening FigA ");
  // A parameter is stored here without a TIA value. It must still be read into the falling edge,
  // while GetEdgeAction reports no action for it.
  h.profile.WriteProfileString("TtlInput\\5N", "Parameter", "kept without action");
  d.ReadStartupSettings();
  EXPECT_EQ(d.m_strNeloPath, "/opt/vandrel/bin/nelo");
  EXPECT_EQ(d.m_nSppId, 0x1234u);
  EXPECT_EQ(d.m_nEpId, 77u);
  EXPECT_FALSE(d.m_bSyncTime);
  // ASSERT rather than EXPECT, because the next line dereferences the pointer.
  ASSERT_NE(d.m_ttlInputs[3].GetEdgeAction(4, true), nullptr);
  EXPECT_EQ(d.m_ttlInputs[3].GetEdgeAction(4, true)->m_strParameter, "SPP_A|Evening FigA ");
  EXPECT_EQ(d.m_ttlInputs[3].GetEdgeAction(4, false), nullptr);
  // The input number is part of the question: input 4 asked about number 5 answers null although
  // its rising edge has an action.
  EXPECT_EQ(d.m_ttlInputs[3].GetEdgeAction(5, true), nullptr);
  EXPECT_EQ(d.m_ttlInputs[4].GetEdgeAction(5, false), nullptr);  // no action: not used
  EXPECT_EQ(d.m_ttlInputs[4].m_falling.m_strParameter, "kept without action");
}

// Two documents are compared. The local one writes to a profile that refuses the "Test" section,
// and the host's own document writes to an ordinary one.
TEST(DocSettings, WritingStartupSettingsTellsOfAMissingRightAndGoesOn) {
  DocHost h;
  ReadOnlyTestSection profile;
  CMavrokDoc::Context c;
  // Only the profile is set in this context, so the document has to write its settings without an
  // application object, views or device link.
  c.profile = &profile;
  TestDoc d(c);
  platform::ScriptedMessageService boxes;
  d.m_nSppId = 5;
  d.m_ttlInputs[0].m_rising = {1, "SPP_A|Morning "};
  d.WriteStartupSettings();
  // Exactly one box is expected, and the checks after it show that the other sections were written
  // in spite of the refusal.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kMsgNoRegistryRights});
  EXPECT_EQ(boxes.Shown()[0].type, platform::MB_OK);
  EXPECT_EQ(profile.Get("CONFIG", "SPPID"), "5");
  EXPECT_EQ(profile.Get("DIRS", "VYD"), "VYD_Gui.EXE");
  EXPECT_EQ(profile.Get("TtlInput\\1P", "TIA"), "1");
  EXPECT_EQ(profile.Get("TtlInput\\1P", "Parameter"), "SPP_A|Morning ");
  EXPECT_EQ(profile.Get("TtlInput\\1N", "TIA"), "0");

  boxes.Clear();
  // With a writable profile the trial value 1 stays in "Test" and no box appears.
  h.doc->WriteStartupSettings();
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(h.profile.Get("Test", "Test"), "1");
}

// The test stores nothing under "VYD" before the first read, so the values checked first are the
// defaults. The start values of FakeShared differ from them, which proves that the read set each
// one.
TEST(DocSettings, TheSharedSettingsTakeTheVydSection) {
  DocHost h;
  TestDoc& d = *h.doc;
  d.ReadVydSettings();
  FakeShared& s = h.shared;
  EXPECT_EQ(s.timeout, 120);
  EXPECT_EQ(s.program, 3);
  EXPECT_EQ(s.data, 3);
  EXPECT_EQ(s.edit, 1);
  EXPECT_EQ(s.mode, 1);
  // The length 3 is given on both sides because the last byte is zero. A plain C string comparison
  // would stop before it and miss a wrong third byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.ecc), 3), std::string("E0\0", 3));
  EXPECT_EQ(s.charSet, 0);
  EXPECT_EQ(s.scids, 1);
  EXPECT_EQ(s.ext, 1);

  // Each row holds the stored value, the shared value after the read and the stored value after
  // writing back. 40 is the smallest value kept: 39 and 0 become 120, while 40 and 400 pass
  // unchanged.
  struct Case {
    int stored, shared, writtenBack;
  } cases[] = {{39, 120, 120}, {40, 40, 40}, {0, 120, 120}, {400, 400, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    h.profile.WriteProfileInt("VYD", "TimeoutCount", c.stored);
    d.ReadVydSettings();
    EXPECT_EQ(s.timeout, c.shared);
    d.WriteVydSettings();
    EXPECT_EQ(h.profile.Get("VYD", "TimeoutCount"), std::to_string(c.writtenBack));
  }
  // the settings page put 30 into the shared variable: the write applies the rule
  s.timeout = 30;
  // 30 is below 40, so the write corrects the shared variable as well as the profile. FakeShared
  // stores what it is given, so the correction is the document's.
  d.WriteVydSettings();
  EXPECT_EQ(s.timeout, 120);
  EXPECT_EQ(h.profile.Get("VYD", "TimeoutCount"), "120");

  s.ecc[0] = 'F';
  s.ecc[1] = '1';
  s.data = 4;
  s.charSet = 2;
  d.WriteVydSettings();
  // The bytes are stored as decimal numbers, not as characters: 'F' is 70 and '1' is 49. The third
  // byte is still the 0 set by the first read.
  EXPECT_EQ(h.profile.Get("VYD", "ECC_1"), "70");
  EXPECT_EQ(h.profile.Get("VYD", "ECC_2"), "49");
  EXPECT_EQ(h.profile.Get("VYD", "ECC_3"), "0");
  EXPECT_EQ(h.profile.Get("VYD", "ProtLevelData"), "4");
  EXPECT_EQ(h.profile.Get("VYD", "CHARSET"), "2");
  for (const char* key : {"ProtLevelProgram", "EditProtLevel", "DABMODE", "AlwaysDefineSCIdS", "ExtLabelCoding"})
    EXPECT_TRUE(h.profile.Has("VYD", key)) << key;
}

class DocFigSettings : public ::testing::Test {
 protected:
  TestDoc& Doc() { return *host_.doc; }
  // Returns the application object's own list, by reference so that a test can clear it between
  // steps. The list outlives the library, which is why calls made while unloading can still be
  // checked.
  Calls& LibraryCalls() { return host_.app.dunlexCalls; }
  // Null until a load succeeds and again after the unload, so tests assert it or check the calls
  // before using it.
  LoadedDunlex* Library() { return host_.app.dunlex.get(); }

  DocHost host_;
};

TEST_F(DocFigSettings, OutputsOnlyLoadTheLibraryAndBeginItOnceForTheOutputs) {
  host_.profile.WriteProfileInt("FIG", "FigO", 1);
  // Only the low byte of a condition is kept: 0x105 becomes 0x05. The key counts from 1 and the
  // array from 0, so FigO2Cond is m_nFigOCond[1].
  host_.profile.WriteProfileInt("FIG", "FigO2Cond", 0x105);
  Doc().ApplyStoredFigInputSettings();
  Doc().ApplyStoredFigOutputSettings();
  // 888 is 0x378, the port used when none is stored. The parameters must be set before Begin, and
  // Begin(1) starts the library for outputs alone, hence no window and no masks.
  EXPECT_EQ(LibraryCalls(), (Calls{"Load(libdunlex.so)", "SetParameter(0, 888, 10000, 1, 0, 0, 0, 0)", "Begin(1)",
                                   "OutputDataPin(0, 0)"}));
  ASSERT_NE(Library(), nullptr);
  // the port was opened, prepared and its data pins set low; no input thread runs
  EXPECT_EQ(Library()->backend.OpenedBases(), std::vector<uint16_t>{0x378});
  EXPECT_EQ(Library()->backend.Port().Writes(Register::Control), std::vector<uint8_t>{0x00});
  EXPECT_EQ(Library()->backend.Port().Writes(Register::Data), std::vector<uint8_t>{0x00});
  EXPECT_EQ(Library()->ErrorState(), DUNLEX_ERROR_NONE);
  EXPECT_EQ(Doc().m_nFigI, 0);
  EXPECT_EQ(Doc().m_nFigO, 1);
  EXPECT_EQ(Doc().m_nFigOCond[1], 0x05);

  // applying the outputs again on the loaded library begins nothing
  LibraryCalls().clear();
  // The last argument asks for the settings to be stored too, which the FigO5Cond check below
  // confirms.
  Doc().ApplyFigOutputSettings({0, 1, {1, 2, 3, 4, 5}}, true);
  EXPECT_EQ(LibraryCalls(), Calls{});
  EXPECT_EQ(host_.profile.Get("FIG", "FigO5Cond"), "5");

  // both switches off: the library goes
  Doc().ApplyFigOutputSettings({0, 0, {}}, false);
  // The data pins go low before the library ends. These entries come from FakeApp::UnloadDunlex,
  // where the pause is recorded but not waited.
  EXPECT_EQ(LibraryCalls(), (Calls{"OutputDataPin(0, 0)", "End()", "Pause(800)", "Unload()"}));
  EXPECT_FALSE(host_.app.IsDunlexLoaded());
}

// Input settings with both switches off load nothing, yet their port is remembered. When the
// outputs are switched on later, 0x278 shows up as 632 in SetParameter.
TEST_F(DocFigSettings, OutputsSwitchedOnLaterBeginWithTheLastPortAddress) {
  FigInputSettings input;
  input.port = 0x278;
  Doc().ApplyFigInputSettings(input, host_.window.Handle(), kFirstFigCommandId, false);  // both off: nothing
  EXPECT_EQ(LibraryCalls(), Calls{});
  Doc().ApplyFigOutputSettings({0, 1, {}}, false);
  EXPECT_EQ(LibraryCalls(), (Calls{"Load(libdunlex.so)", "SetParameter(0, 632, 10000, 1, 0, 0, 0, 0)", "Begin(1)",
                                   "OutputDataPin(0, 0)"}));
  EXPECT_EQ(Library()->backend.OpenedBases(), std::vector<uint16_t>{0x278});
}

TEST_F(DocFigSettings, InputsInPinModePackThePinSettingsAndListenForTheTtlMessage) {
  FigInputSettings s;
  s.figI = 1;
  s.mode = 1;
  s.mask0 = 0x11;  // ignored in pin mode
  s.pin10 = 0x01;
  s.pin11 = 0x82;
  s.pin12 = 0x03;
  s.pin13 = 0x80;
  s.pin15 = 0x85;
  s.debug = 1;
  EXPECT_EQ(Doc().ApplyFigInputSettings(s, host_.window.Handle(), kFirstFigCommandId, true), 1);
  // Pin mode packs two pin bytes into one parameter, the second shifted up by 256: pins 10 and 11
  // give 1 + 256 * 130 = 33281, pins 12 and 13 give 3 + 256 * 128 = 32771. Pin 15 goes alone as
  // 133. SetParameter2 has to come before Begin(0).
  EXPECT_EQ(LibraryCalls(),
            (Calls{"Load(libdunlex.so)",
                   vyd::Format("SetParameter(window, 888, 10000, 1, %u, %u, %u, 1)", 0x01 + 256u * 0x82, 0x03 + 256u * 0x80,
                               0x85u),
                   "SetParameter2(1224)", "Begin(0)", "OutputDataPin(0, 0)"}));
  ASSERT_TRUE(Library()->pacer.WaitForPasses(1));  // the input thread polls the fake port
  EXPECT_EQ(Doc().m_nFigI, 1);
  EXPECT_EQ(Doc().m_nFigIDebug, 1);
  // The profile holds decimal text. mask0 is stored as 17 (0x11) although pin mode does not pass
  // it to the library, so switching the mode later does not lose it.
  struct Key {
    const char* key;
    const char* value;
  } keys[] = {{"FigO", "0"},        {"FigI", "1"},         {"FigIPort", "888"},   {"FigIMode", "1"},
              {"FigI_0_mask", "17"}, {"FigI_1_mask", "0"},  {"FigI_N_mask", "0"},  {"FigI_Pin10", "1"},
              {"FigI_Pin11", "130"}, {"FigI_Pin12", "3"},   {"FigI_Pin13", "128"}, {"FigI_Pin15", "133"},
              {"FigIDebug", "1"}};
  for (const Key& k : keys) EXPECT_EQ(host_.profile.Get("FIG", k.key), k.value) << k.key;
  EXPECT_EQ(Doc().ReadFigInputSettings(), s);

  // the bank mode passes the masks
  LibraryCalls().clear();
  s.mode = 0;
  s.mask0 = 0x7F;
  s.mask1 = 0x01;
  s.maskN = 0x40;
  Doc().ApplyFigInputSettings(s, host_.window.Handle(), kFirstFigCommandId, false);
  // The library is already loaded, so no Load is expected, but changed inputs do set the
  // parameters and begin again, unlike the repeated outputs in the first test. The masks 0x7F,
  // 0x01 and 0x40 go through unpacked as 127, 1 and 64.
  EXPECT_EQ(LibraryCalls(),
            (Calls{"SetParameter(window, 888, 10000, 0, 127, 1, 64, 1)", "SetParameter2(1224)", "Begin(0)",
                   "OutputDataPin(0, 0)"}));
}

TEST_F(DocFigSettings, ALibraryThatCannotBeLoadedKeepsTheSwitchesAndIsNotCalled) {
  host_.app.refuseLoad = true;
  FigInputSettings s;
  s.figI = 1;
  s.figO = 1;
  Doc().ApplyFigInputSettings(s, host_.window.Handle(), kFirstFigCommandId, false);
  Doc().ApplyFigOutputSettings({1, 1, {9, 0, 0, 0, 0}}, false);
  // Both calls try to load, as the first refusal is not remembered. No other entry may follow,
  // because Dunlex() returns null here.
  EXPECT_EQ(LibraryCalls(), (Calls{"Load(libdunlex.so)", "Load(libdunlex.so)"}));
  EXPECT_EQ(Doc().m_nFigI, 1);
  EXPECT_EQ(Doc().m_nFigO, 1);
  EXPECT_EQ(Doc().m_nFigOCond[0], 9);
}

TEST_F(DocFigSettings, TheTtlInputDialogForcesPinModeAndMarksThePinsOfInputsWithActions) {
  host_.profile.WriteProfileInt("FIG", "FigIMode", 0);
  host_.profile.WriteProfileInt("FIG", "FigIPort", 0x3BC);
  host_.views.ttlDialogOk = false;
  Doc().OnCommand(kCmdTtlInputSettings);
  EXPECT_EQ(host_.views.ttlDialogShown.port, 0x3BC);
  EXPECT_EQ(host_.views.ttlDialogShown.mode, 0);
  EXPECT_EQ(LibraryCalls(), Calls{});  // Cancel: nothing

  host_.views.ttlDialogOk = true;
  // Plays the user's edits. The pin values are set contrary to the actions on purpose: pin 13 is 0
  // although input 4 gets an action, and pin 15 is 0x40 although input 5 has action 0.
  host_.views.editTtl = [](FigInputSettings& s, CTtlInputSettings& input4, CTtlInputSettings& input5) {
    s.figI = 1;
    s.pin13 = 0;
    s.pin15 = 0x40;
    input4.m_falling = {1, "SPP_A|Night "};
    input5.m_rising = {0, "no action"};
  };
  Doc().OnCommand(kCmdTtlInputSettings);
  EXPECT_EQ(Doc().m_ttlInputs[3].m_falling.m_strParameter, "SPP_A|Night ");
  // The actions decide, not the edited pins: pin 13 becomes 128 and pin 15 becomes 0. The mode is
  // stored as 1 although the profile held 0.
  EXPECT_EQ(host_.profile.Get("FIG", "FigIMode"), "1");
  EXPECT_EQ(host_.profile.Get("FIG", "FigI_Pin13"), "128");
  EXPECT_EQ(host_.profile.Get("FIG", "FigI_Pin15"), "0");
  EXPECT_EQ(host_.profile.Get("TtlInput\\4N", "Parameter"), "SPP_A|Night ");
  EXPECT_EQ(host_.profile.Get("TtlInput\\5P", "Parameter"), "no action");
  EXPECT_EQ(host_.profile.Get("Test", "Test"), "1");
  // Guards the index 1 below, which is the call after Load.
  ASSERT_GE(LibraryCalls().size(), 2u);
  // 956 is the stored port 0x3BC. Pin 13 sits in the upper byte of the second parameter, 256 * 128
  // = 32768, and the remaining pins are 0.
  EXPECT_EQ(LibraryCalls()[1], vyd::Format("SetParameter(window, 956, 10000, 1, 0, %u, 0, 0)", 256u * 128));
}

}  // namespace
}  // namespace vyd::mainprogram::testing
