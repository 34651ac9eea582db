// The configuration document in its headless host: the shown configuration and the view
// tab, the View and File commands, NEXT and CURRENT around a reconfiguration, the
// immediate reconfiguration, the conditional-FIG menus and commands, the command states,
// and the commands served on the main window for other threads.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "mainprogram/config/tests/DocTestHost.h"

namespace vyd::mainprogram::testing {
namespace {

using platform::IDNO;
using platform::IDYES;

// Drives a test document inside a host that records what reaches the views, the device and the
// settings. A test fills CURRENT, NEXT or WORK and the tab number, calls a command or method, and
// compares the shown configuration, the stored ones and the recorded calls. The document's file
// reads, saves, deletes and toggles end in lists of the test document instead of real work, and
// questions are answered by a scripted message service. Posted commands wait in the main window's
// queue, so their effects can be checked only after the host has pumped.
CStreamData Stream(const std::string& name, uint32_t id, uint16_t type = kStreamDabAudio, uint8_t codec = 0) {
  CStreamData s;
  s.SetName(name);
  s.SetId(id);
  s.SetType(type);
  s.SetCodecAddress(codec);
  return s;
}

// The condition number holds the class in steps of 128: 5 is class 0, 132 is class 1 and 386 is
// class 3. Type and extension give the text in the menu, as in "Traffic (1/01)".
CFIGFileData ConditionalFig(const std::string& name, uint16_t condition, uint8_t type, uint8_t ext, bool selected = true) {
  CFIGFileData f;
  f.SetName(name);
  f.SetType(kFigFileConditional);
  f.SetCondition(condition);
  f.SetCondType(type);
  f.SetCondExt(ext);
  f.SetSelected(selected);
  return f;
}

CConfiguration Named(const std::string& name, const std::string& profile = "SPP_A") {
  CConfiguration c;
  c.SetName(name);
  c.SetProfileName(profile);
  return c;
}

// ---- the document's own edge cases, one host each

struct EdgeCase {
  // Goes into the trace of the loop, so a failed check tells which case it belongs to.
  const char* name;
  std::function<void(DocHost&)> run;
};

// The functions capture nothing and get their host from the loop, so cases can be added or
// reordered without affecting each other.
const EdgeCase kEdgeCases[] = {
    {"View/Next while NEXT has no name shows CURRENT",
     [](DocHost& h) {
       TestDoc& d = *h.doc;
       d.m_cfgCurrent = Named("OnAir");
       // Starts on WORK, so that the move to CURRENT is visible. NEXT of a new document has no
       // name.
       d.m_nViewTab = kConfigWork;
       d.OnCommand(kCmdViewNextConfig);
       EXPECT_EQ(d.m_nViewTab, kConfigCurrent);
       EXPECT_EQ(d.GetShownConfig().GetName(), "OnAir");
     }},
    {"File/New then View/Current stores the new configuration in WORK under the entered name",
     [](DocHost& h) {
       TestDoc& d = *h.doc;
       d.m_cfgCurrent = Named("OnAir", "SPP_A");
       d.GetShownConfig() = d.m_cfgCurrent;  // the view shows CURRENT
       // The name the operator enters when File/New asks for it. The blank becomes an underscore
       // when the name is taken over.
       h.views.configName = "Fresh cfg";
       d.OnCommand(kCmdNewConfig);
       EXPECT_EQ(d.m_nViewTab, kConfigWork);
       EXPECT_EQ(d.GetShownConfig().GetName(), "Fresh_cfg");
       EXPECT_EQ(d.GetShownConfig().GetProfileName(), "SPP_A");
       EXPECT_EQ(d.GetShownConfig().GetFicCapacity(), 1200);  // the limits of CURRENT's profile
       EXPECT_EQ(h.views.title, "Fresh_cfg");
       EXPECT_EQ(d.m_cfgWork.GetName(), "");  // WORK learns the name when the shown one is stored
       // Changing the view first stores the shown configuration in the place its tab stands for,
       // here WORK. Without that step, loading CURRENT into the view would lose the new
       // configuration, which exists nowhere else yet.
       d.OnCommand(kCmdViewCurrentConfig);
       EXPECT_EQ(d.m_cfgWork.GetName(), "Fresh_cfg");
       EXPECT_EQ(d.m_nViewTab, kConfigCurrent);
       EXPECT_EQ(d.GetShownConfig().GetName(), "OnAir");
     }},
    {"a new configuration (tab 3) is stored into WORK as well, and the tab becomes 4",
     [](DocHost& h) {
       TestDoc& d = *h.doc;
       // Tab 3 has no configuration of its own to store to, so the tab must move to WORK along
       // with the data.
       d.m_nViewTab = kConfigNew;
       d.GetShownConfig().SetName("Draft");
       d.StoreShownConfig(false);
       EXPECT_EQ(d.m_cfgWork.GetName(), "Draft");
       EXPECT_EQ(d.m_nViewTab, kConfigWork);
     }},
    {"storing with tab 1 keeps CURRENT's two id words",
     [](DocHost& h) {
       TestDoc& d = *h.doc;
       d.m_cfgCurrent = Named("OnAir");
       d.m_cfgCurrent.SetId(3);
       d.m_cfgCurrent.SetProfileId(1);
       d.m_nViewTab = kConfigCurrent;
       d.GetShownConfig() = Named("Edited");
       // Both ids differ from CURRENT's 3 and 1, so the checks below can tell which pair survived:
       // name and streams come from the view, the ids do not.
       d.GetShownConfig().SetId(7);
       d.GetShownConfig().SetProfileId(2);
       d.AddShownStream(Stream("S1", 5));
       d.StoreShownConfig(true);
       EXPECT_EQ(d.m_cfgCurrent.GetName(), "Edited");
       EXPECT_EQ(d.m_cfgCurrent.GetStreamList().size(), 1u);
       EXPECT_EQ(d.m_cfgCurrent.GetId(), 3);
       EXPECT_EQ(d.m_cfgCurrent.GetProfileId(), 1);
       EXPECT_EQ(h.views.calls.back(), "UpdateStatusPanel");
     }},
    {"' my config! ' is stored as 'my_configI'",
     [](DocHost& h) {
       TestDoc& d = *h.doc;
       d.m_nViewTab = kConfigWork;
       // The blanks at both ends are dropped, the inner one becomes an underscore and the
       // exclamation mark a capital I. The view gets the corrected name too, so it agrees with
       // WORK.
       d.GetShownConfig().SetName(" my config! ");
       d.StoreShownConfig(false);
       EXPECT_EQ(d.m_cfgWork.GetName(), "my_configI");
       EXPECT_EQ(d.GetShownConfig().GetName(), "my_configI");
     }},
    {"GetFreeStreamId(5, 7) with streams 5, 6 and 7 gives 8; a gap is found",
     [](DocHost& h) {
       TestDoc& d = *h.doc;
       for (uint32_t id : {5u, 6u, 7u}) d.AddShownStream(Stream("S", id));
       // The search begins at the first argument and takes the first id not in use. The second is
       // no upper limit: with 5, 6 and 7 taken the answer is 8.
       EXPECT_EQ(d.GetFreeStreamId(5, 7), 8u);
       EXPECT_EQ(d.GetFreeStreamId(0, 5, 7), 8u);  // the operator interface's form
       // Takes a position, not an id: position 1 holds the stream with id 6, which becomes the
       // gap.
       d.RemoveShownStream(1);
       EXPECT_EQ(d.GetFreeStreamId(5, 7), 6u);
       EXPECT_EQ(d.GetFreeStreamId(1, 9), 1u);
       // Set by the changes to the shown streams above; asking for a free id comes with no change
       // of its own.
       EXPECT_TRUE(d.IsModified());
     }},
    {"the menus with FigI 0: the class-0 item, the separator, the class-3 item, all internal",
     [](DocHost& h) {
       TestDoc& d = *h.doc;
       // Class 0 comes first in the menu although Later stands first in the list. The commands are
       // 10600 + 5 = 10605 for Traffic and 10000 + 386 = 10386 for Later. "Off" is not selected
       // and gets no menu item, but the status panel still receives all three files.
       d.m_cfgCurrent.GetFigFileList() = {ConditionalFig("Later", 384 + 2, 1, 2), ConditionalFig("Traffic", 5, 1, 1),
                                          ConditionalFig("Off", 7, 1, 3, false)};
       d.BuildConditionalFigMenus();
       EXPECT_EQ(d.GetExternalTriggerMenu(), MenuEntries{});
       EXPECT_EQ(d.GetInternalTriggerMenu(),
                 (MenuEntries{{"Traffic (1/01)", 10605}, {"", 0}, {"Later (1/02)", 10386}}));
       // sorted for the status panel: type, extension, class
       ASSERT_EQ(h.views.panelFigFiles.size(), 3u);
       EXPECT_EQ(h.views.panelFigFiles[0].GetName(), "Traffic");
       EXPECT_EQ(h.views.panelFigI, 0);
     }},
    {"the menus with FigI 1: class 0 external, class 3 internal, no separator",
     [](DocHost& h) {
       TestDoc& d = *h.doc;
       d.m_nFigI = 1;
       // The condition numbers are 385, 9 and 132. A is class 3 and B class 0; C is class 1 and
       // appears in neither menu. With a single group in each menu there is nothing to separate.
       d.m_cfgCurrent.GetFigFileList() = {ConditionalFig("A", 384 + 1, 2, 0), ConditionalFig("B", 9, 1, 0),
                                          ConditionalFig("C", 128 + 4, 1, 0)};
       d.BuildConditionalFigMenus();
       EXPECT_EQ(d.GetExternalTriggerMenu(), (MenuEntries{{"B (1/00)", 10609}}));
       EXPECT_EQ(d.GetInternalTriggerMenu(), (MenuEntries{{"A (2/00)", 10385}}));
     }},
    {"SaveModified with an unnamed WORK never asks",
     [](DocHost& h) {
       platform::ScriptedMessageService boxes;
       // Even a modified document is not asked about here, because WORK of a new document has no
       // name to save under.
       h.doc->SetModifiedFlag(true);
       EXPECT_TRUE(h.doc->SaveModified());
       EXPECT_TRUE(boxes.Texts().empty());
     }},
};

TEST(MavrokDocEdgeCases, EachInAHostOfItsOwn) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round, so tab, modified flag and recorded calls of one case cannot reach
    // the next.
    DocHost host;
    c.run(host);
  }
}

// ---- framework overrides

TEST(MavrokDocFile, OpenReportsWhatTheReaderReports) {
  DocHost h;
  EXPECT_FALSE(h.doc->OnOpenDocument("/nowhere/missing.MKC"));
  // The test document reads from this table; a path without an entry counts as a file that cannot
  // be read.
  h.doc->files["/x/Found.MKC"] = Named("Found");
  EXPECT_TRUE(h.doc->OnOpenDocument("/x/Found.MKC"));
  EXPECT_EQ(h.doc->m_cfgWork.GetName(), "Found");
  // File/Open reads into WORK, whatever tab is shown.
  EXPECT_EQ(h.doc->opened.back(), (TestDoc::Opened{"/x/Found.MKC", kConfigWork, false, false}));
}

TEST(MavrokDocFile, SavingUnderCURRENTsNameNeedsTheOperatorsYes) {
  DocHost h;
  platform::ScriptedMessageService boxes;
  h.doc->m_cfgCurrent = Named("OnAir");
  h.doc->GetShownConfig() = Named("Shown");

  boxes.Answer(IDNO);
  // The file name without folder and extension is compared with CURRENT's name regardless of case:
  // "onair" matches "OnAir". After a No nothing is written and the result is false.
  EXPECT_FALSE(h.doc->OnSaveDocument("/station/SPP_A/onair.MKC"));
  EXPECT_TRUE(h.doc->saved.empty());
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], kMsgSaveUnderCurrentName);
  EXPECT_EQ(boxes.Shown()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);

  boxes.Answer(IDYES);
  EXPECT_TRUE(h.doc->OnSaveDocument("/station/SPP_A/OnAir.MKC"));
  // What gets saved is the shown configuration, although the file bears CURRENT's name.
  EXPECT_EQ(h.doc->saved.back(), (TestDoc::Saved{"/station/SPP_A/OnAir.MKC", false, "Shown"}));

  boxes.Clear();
  // A failed save is passed on as false. The name Other.tmp differs from CURRENT's, so there is no
  // question, and the failure itself brings up no message here either.
  h.doc->saveResult = false;
  EXPECT_FALSE(h.doc->OnSaveDocument("/station/SPP_A/Other.tmp.MKC"));
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST(MavrokDocFile, SaveModifiedAsksWithWORKsName) {
  struct Case {
    int answer;
    bool result;
    int saves;
  } cases[] = {{platform::IDCANCEL, false, 0}, {IDYES, true, 1}, {IDNO, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    DocHost h;
    platform::ScriptedMessageService boxes;
    h.doc->m_cfgWork = Named("Work1");
    EXPECT_TRUE(h.doc->SaveModified());  // not modified: no question
    h.doc->SetModifiedFlag(true);
    boxes.Answer(c.answer);
    EXPECT_EQ(h.doc->SaveModified(), c.result);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Save changes to Work1?"});
    // the view shows CURRENT: WORK itself is saved under its name
    ASSERT_EQ(h.doc->saved.size(), static_cast<size_t>(c.saves));
    if (c.saves) {
      // Made from WORK's name with the extension MKT, without a folder.
      EXPECT_EQ(h.doc->saved[0].path, "Work1.MKT");
    }
    // the view shows WORK: the Save command
    h.doc->saved.clear();
    // From here on the same question leads to the Save command instead of a direct save, so
    // saveConfigCalls counts and the list of saved files stays empty.
    h.doc->m_nViewTab = kConfigWork;
    // Set again, so that the second round asks no matter what the first answer did to the flag.
    h.doc->SetModifiedFlag(true);
    boxes.Answer(c.answer);
    EXPECT_EQ(h.doc->SaveModified(), c.result);
    EXPECT_EQ(h.doc->saveConfigCalls, c.saves);
    EXPECT_TRUE(h.doc->saved.empty());
  }
}

// ---- the shown configuration

TEST(MavrokDocShown, StreamCountsCodecChecksAndAssignedCodecs) {
  DocHost h;
  platform::ScriptedMessageService boxes;
  TestDoc& d = *h.doc;
  int count = -1;
  // Returns the table itself and writes the number of codecs into count. Changes made through the
  // reference are seen by the document, which is how the test enters a codec.
  CCodecTable& codecs = d.GetCodecTable(count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(codecs[9].GetNumber(), 10);
  codecs[0].SetAddress(130);
  // The address alone is not enough: the count must also say that there is a codec in this table.
  d.m_nCodecCount[0] = 1;

  CConfiguration c = Named("Cfg");
  // Radio1 and Radio2 share address 130, which the check accepts as the codec exists. No codec has
  // 140, so Lost is reported, without the two leading blanks of its name.
  c.GetStreamList() = {Stream("  Radio1", 1, kStreamDabAudio, 130), Stream("  Radio2", 2, kStreamDabAudio, 130),
                       Stream("  Lost", 3, kStreamDabAudio, 140), Stream("Data", 4, kStreamMscData, 0)};
  CStreamData external = Stream("Ext", 5, kStreamDabAudio, 150);
  external.SetExternal(2);
  c.GetStreamList().push_back(external);
  d.m_cfgWork = c;

  EXPECT_FALSE(d.CheckStreamCodecs(kConfigWork));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The stream Lost has no selected encoder.\nPlease check your "
                                                    "encoder settings and/or \nyour stream definition."});
  // For these two numbers the answer is false without a further message. CURRENT, which has no
  // streams, gives true.
  EXPECT_FALSE(d.CheckStreamCodecs(kConfigNew));
  EXPECT_FALSE(d.CheckStreamCodecs(kConfigShown));
  EXPECT_TRUE(d.CheckStreamCodecs(kConfigCurrent));  // no streams

  // Showing a configuration hands out the codecs in list order: Radio1 takes the one at 130, and
  // Radio2 then finds it assigned and is left without an address.
  d.OnCommand(kCmdViewWorkConfig);
  EXPECT_EQ(d.m_nViewTab, kConfigWork);
  // the second stream on codec 130 loses it
  EXPECT_TRUE(codecs[0].IsAssigned());
  EXPECT_EQ(d.GetShownConfig().GetStreamList()[0].GetCodecAddress(), 130);
  EXPECT_EQ(d.GetShownConfig().GetStreamList()[1].GetCodecAddress(), kNoCodecAddress);
  // Counts go by stream type alone: the stream without a codec and the external one are included,
  // which makes four audio streams.
  EXPECT_EQ(d.m_nStreamCount[kStreamDabAudio], 4);
  EXPECT_EQ(d.m_nStreamCount[kStreamMscData], 1);
  EXPECT_EQ(d.openConfigCalls, 0);  // the menu command does not ask for a file

  d.m_cfgWork = CConfiguration();
  // With an unnamed WORK and true as argument, the operator gets to choose a file.
  d.ShowWorkConfig(true);
  EXPECT_EQ(d.openConfigCalls, 1);
}

TEST(MavrokDocShown, ReloadRefillsFromTheSourceOfTheTab) {
  DocHost h;
  TestDoc& d = *h.doc;
  d.m_cfgCurrent = Named("OnAir");
  d.m_cfgCurrent.GetStreamList() = {Stream("A", 1)};
  d.m_cfgNext = Named("Next");
  d.m_cfgNext.GetStreamList() = {Stream("B", 2), Stream("C", 3)};
  d.m_cfgWork = Named("Work");
  d.m_cfgWork.GetStreamList() = {Stream("D", 4)};
  struct Case {
    uint8_t tab;
    std::string name;
    std::vector<uint32_t> ids;
  } cases[] = {{kConfigCurrent, "Shown", {1}}, {kConfigNext, "Shown", {2, 3}}, {kConfigNew, "", {}}, {kConfigWork, "Work", {4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.tab));
    d.GetShownConfig() = Named("Shown");
    // Ids 9 and 10 occur in none of the sources, so a stream left over from before the reload
    // would show.
    d.GetShownConfig().GetStreamList() = {Stream("X", 9), Stream("Y", 10)};
    d.m_nViewTab = c.tab;
    d.ReloadShownStreams();
    EXPECT_EQ(d.GetShownConfig().GetName(), c.name);
    std::vector<uint32_t> ids;
    // GetNextShownStream moves the position on by itself; a negative position marks the end. An
    // empty list starts with one, so the loop is skipped for the new configuration.
    for (auto p = d.GetFirstShownStreamPosition(); p >= 0;) ids.push_back(d.GetNextShownStream(p).GetId());
    EXPECT_EQ(ids, c.ids);
  }
  EXPECT_EQ(d.GetConfigName(kConfigNew), "NewConfig");
  EXPECT_EQ(d.GetConfigName(kConfigNext), "Next");
  EXPECT_EQ(d.GetConfigName(7), "");
}

// ---- NEXT and CURRENT around a reconfiguration

TEST(MavrokDocReconfiguration, NextFollowsThePendingItemAndBecomesCurrent) {
  DocHost h;
  TestDoc& d = *h.doc;
  std::vector<int> posted;
  // The window's handlers note each command and pass it on to the document. Commands given to the
  // document directly do not pass through here, so the list holds exactly those it posted itself,
  // in their order.
  for (int id : {kCmdUpdateAll, kCmdSaveCurrentConfig, kCmdViewCurrentConfig})
    h.window.OnCommand(id, [&posted, &d, id](const platform::Message&) -> platform::LRESULT {
      posted.push_back(id);
      d.OnCommand(id);
      return 0;
    });

  CConfiguration pending = Named("Evening", "SPP_A");
  CFIGFileData news;
  news.SetName("News");
  CFIGFileData sport;
  sport.SetName("Sport");
  // The file selects Sport, the item names News. The item decides: in NEXT the News file is
  // selected, found regardless of case, and Sport loses its flag.
  sport.SetSelected(true);
  pending.GetFigFileList() = {news, sport};
  CSchedulerData item;
  item.SetConfigName("Evening");
  CFIGFileData named;
  named.SetName("news");
  item.GetFigFiles() = {named};
  d.m_reconfigItem = item;
  d.m_cfgReconfig = pending;
  // With the view on NEXT, the command must refill the shown configuration as well.
  d.m_nViewTab = kConfigNext;

  d.OnCommand(kCmdNewNextConfig);
  EXPECT_EQ(d.m_cfgNext.GetName(), "Evening");
  EXPECT_TRUE(d.m_cfgNext.GetFigFileList()[0].SelectedFlag());
  EXPECT_FALSE(d.m_cfgNext.GetFigFileList()[1].SelectedFlag());
  EXPECT_EQ(d.m_cfgNext.GetMaxSubStreams(), 12);
  EXPECT_EQ(d.GetShownConfig().GetName(), "Evening");
  EXPECT_EQ(h.views.calls.back(), "UpdateConfigTabs");
  // Nothing posted has run up to here; the views were informed directly, before the update command
  // is handled.
  h.Pump();
  EXPECT_EQ(posted, std::vector<int>{kCmdUpdateAll});

  // the devices switched: NEXT becomes CURRENT with the document's profile name
  posted.clear();
  // Differs from the SPP_A in NEXT, to show that CURRENT gets the profile name the document holds.
  d.m_strCurrentProfile = "SPP_B";
  d.m_nViewTab = kConfigCurrent;
  d.m_bStartupReconfiguration = true;
  d.OnCommand(kCmdShowNewCurrentConfig);
  EXPECT_EQ(d.m_cfgCurrent.GetName(), "Evening");
  EXPECT_EQ(d.m_cfgCurrent.GetProfileName(), "SPP_B");
  // NEXT is emptied once it has been taken over, otherwise the same configuration would stand in
  // both places.
  EXPECT_EQ(d.m_cfgNext.GetName(), "");
  EXPECT_EQ(d.GetShownConfig().GetName(), "Evening");
  EXPECT_FALSE(d.m_bStartupReconfiguration);
  // The order of the view calls is left open here; it matters that the menu bar is redrawn at all.
  EXPECT_NE(std::find(h.views.calls.begin(), h.views.calls.end(), "DrawMenuBar"), h.views.calls.end());
  h.Pump();
  EXPECT_EQ(posted, (std::vector<int>{kCmdUpdateAll, kCmdSaveCurrentConfig}));

  // the view on an emptied NEXT goes back to CURRENT
  posted.clear();
  // NEXT is empty since the switch above. The command to view CURRENT is posted between the update
  // and the save, and reaches the document through the handler set up at the start.
  d.m_nViewTab = kConfigNext;
  d.OnCommand(kCmdRefreshCurrentConfig);
  h.Pump();
  EXPECT_EQ(posted, (std::vector<int>{kCmdUpdateAll, kCmdViewCurrentConfig, kCmdSaveCurrentConfig}));
  EXPECT_EQ(d.m_nViewTab, kConfigCurrent);

  posted.clear();
  // Unlike the two commands before, this one posts no save of CURRENT, only the update.
  d.OnCommand(kCmdClearCurrentConfig);
  EXPECT_EQ(d.m_cfgCurrent.GetName(), "");
  EXPECT_EQ(d.GetShownConfig().GetName(), "");
  h.Pump();
  EXPECT_EQ(posted, std::vector<int>{kCmdUpdateAll});
}

TEST(MavrokDocReconfiguration, EndOfBroadcastAndClearingNext) {
  DocHost h;
  TestDoc& d = *h.doc;
  d.m_cfgNext = Named("Old");
  // Old content in NEXT, which must not survive: an End Of Broadcast has neither streams nor FIG
  // files.
  d.m_cfgNext.GetStreamList() = {Stream("A", 1)};
  d.m_cfgNext.GetFigFileList() = {ConditionalFig("F", 1, 1, 1)};
  CSchedulerData eob;
  eob.SetConfigName(std::string(kEndOfBroadcastName));
  eob.SetEndOfBroadcast(true);
  d.m_reconfigItem = eob;
  // The pending configuration is left unset. NEXT is built from the item alone, including a
  // CONFDEF text with the item's name.
  d.OnNewNextConfig();
  EXPECT_EQ(d.m_cfgNext.GetName(), "000EndOfBrdcst");
  EXPECT_TRUE(d.m_cfgNext.GetStreamList().empty());
  EXPECT_TRUE(d.m_cfgNext.GetFigFileList().empty());
  EXPECT_EQ(d.m_cfgNext.GetMCIData().GetTextRef(), "CONFDEF DEF 000EndOfBrdcst 0 0 0 0 0;\nCONFDEF END;\n");

  d.m_cfgCurrent = Named("OnAir");
  d.m_nViewTab = kConfigNext;
  // The view holds a copy of NEXT, so clearing NEXT must also replace what is shown and leave the
  // tab.
  d.GetShownConfig() = d.m_cfgNext;
  d.OnCommand(kCmdClearNextConfig);
  EXPECT_EQ(d.m_cfgNext.GetName(), "");
  EXPECT_EQ(d.m_nViewTab, kConfigCurrent);
  EXPECT_EQ(d.GetShownConfig().GetName(), "OnAir");
}

TEST(MavrokDocReconfiguration, NewNextConfigDataReadsTheItemsFile) {
  struct Case {
    const char* name;
    std::string profile, config;
    bool currentFolder, endOfBroadcast;
    // The path is relative to the program folder, which the loop puts in front.
    std::string expectPath;  // empty: nothing is read
    bool expectNext;
  } cases[] = {
      {"a profile's file", "SPP_A", "Morning", false, false, "SPP_A/Morning.MKC", true},
      {"a profile name padded as the scheduler file gives it", "SPP_A           ", "Morning", false, false,
       "SPP_A/Morning.MKC", true},
      {"CURRENT.MKC of the program folder, as it is written", "SPP_A", "Morning", true, false, "CURRENT.MKC", true},
      {"End Of Broadcast reads nothing", "SPP_A", "000EndOfBrdcst", false, true, "", true},
      {"a file that cannot be read empties NEXT", "SPP_A", "Missing", false, false, "SPP_A/Missing.MKC", false},
      {"a name with a path in it reads nothing", "SPP_A", "../../etc", false, false, "", false},
      {"a profile with a path in it reads nothing", "../x", "Morning", false, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocHost h;
    TestDoc& d = *h.doc;
    // Neither an expected name nor an empty one, so a NEXT that was left untouched would fail in
    // every case.
    d.m_cfgNext = Named("Before");
    d.files[ProgramFolder() + "SPP_A/Morning.MKC"] = Named("Morning");
    // The file's own name is CURRENT, yet the check at the end wants "Morning": NEXT takes its
    // name from the item, not from the file.
    d.files[ProgramFolder() + "CURRENT.MKC"] = Named("CURRENT");
    CSchedulerData item;
    item.SetProfileName(c.profile);
    item.SetConfigName(c.config);
    item.SetCurrentFolder(c.currentFolder);
    item.SetEndOfBroadcast(c.endOfBroadcast);
    // AddItem returns the position that SetNextItem needs. The message is sent and not posted, so
    // the document has dealt with it when the call returns and no pumping is needed.
    d.m_scheduler.SetNextItem(d.m_scheduler.AddItem(item));  // sends 33182 to the main window
    // The item is noted even when its file is refused or cannot be read.
    EXPECT_EQ(d.m_reconfigItem.GetConfigName(), c.config);
    if (c.expectPath.empty()) {
      EXPECT_TRUE(d.opened.empty());
    } else {
      ASSERT_EQ(d.opened.size(), 1u);
      // The last flag follows the item and tells a read of the program folder's CURRENT.MKC from
      // that of a profile's file.
      EXPECT_EQ(d.opened[0], (TestDoc::Opened{ProgramFolder() + c.expectPath, 10, true, c.currentFolder}));
    }
    EXPECT_EQ(d.m_cfgNext.GetName(), c.expectNext ? c.config : "");
  }
}

TEST(MavrokDocReconfiguration, TryReconfigurationAtEntersTheItemAndStartsIt) {
  // The status text shows local time, so the zone is fixed. The item has no year; the 2024 in the
  // text comes from the clock.
  TimeZone tz("UTC");
  ClockInPlace now(Utc(2024, 3, 5, 10, 0, 0));
  DocHost h(&now.clock());
  TestDoc& d = *h.doc;
  // Stands in for the scheduler's document and records both arguments of each start or stop.
  struct SchedulerDoc : ISchedulerDocument {
    void SetRunning(bool running, bool selectNext) override {
      calls.push_back(running);
      selectNexts.push_back(selectNext);
    }
    void CancelNextItem() override {}
    std::vector<bool> calls;
    std::vector<bool> selectNexts;
  } schedulerDoc;
  d.m_pSchedulerDoc = &schedulerDoc;
  d.files[ProgramFolder() + "SPP_A/Noon.MKC"] = Named("Noon");

  CSchedulerData item;
  item.SetTime(12, 0, 0);
  item.SetDate(3, 5);
  item.SetProfileName("SPP_A");
  item.SetConfigName("Noon");
  d.TryReconfigurationAt(item);  // not connected: nothing
  EXPECT_EQ(d.m_scheduler.GetItemCount(), 0);
  EXPECT_EQ(h.views.statusText, "");

  d.SetCommandHandlerConnected(true);
  // The second argument ends up in the item as its stored-MCI flag. The caller's item is changed,
  // not just the copy in the list.
  d.TryReconfigurationAt(item, true);
  EXPECT_EQ(h.views.statusText, "Trying a reconfiguration at  Tue Mar  5 12:00:00 2024");
  EXPECT_TRUE(item.GetUseStoredMci());
  EXPECT_EQ(item.GetReserved(), 0);  // the scheduler is not running
  ASSERT_EQ(d.m_scheduler.GetItemCount(), 1);
  EXPECT_EQ(d.m_scheduler.GetNextItem(), d.m_scheduler.GetLastItemPosition());
  // Making the item the next one reads its file at once, so NEXT is filled before the
  // reconfiguration starts.
  EXPECT_EQ(d.m_reconfigItem.GetConfigName(), "Noon");
  EXPECT_EQ(d.m_cfgNext.GetName(), "Noon");
  EXPECT_EQ(schedulerDoc.calls, std::vector<bool>{true});
  // the immediate reconfiguration starts the scheduler without selecting a next item
  EXPECT_EQ(schedulerDoc.selectNexts, std::vector<bool>{false});
  EXPECT_EQ(d.startReconfigurations, 1);

  // a reconfiguration that has sent its request already: the item only joins the list
  d.m_nReconfigState = 2;
  d.TryReconfigurationAt(item);
  // The list grows to two while the number of starts stays at one.
  EXPECT_EQ(d.m_scheduler.GetItemCount(), 2);
  EXPECT_EQ(d.startReconfigurations, 1);
}

TEST(MavrokDocReconfiguration, CommandHandlerLinkAndReconfigurationCheck) {
  DocHost h;
  TestDoc& d = *h.doc;
  // The document and its scheduler each keep the state of the link, so both must change in the
  // same call.
  d.SetCommandHandlerConnected(true);
  EXPECT_TRUE(d.m_scheduler.IsCommandHandlerConnected());
  EXPECT_FALSE(d.m_evLinkDown.IsSet());
  EXPECT_EQ(d.m_bAbortWait, 0);
  d.SetCommandHandlerConnected(false);
  EXPECT_FALSE(d.IsCommandHandlerConnected());
  EXPECT_FALSE(d.m_scheduler.IsCommandHandlerConnected());
  // Losing the link sets both events and the abort flag, so that a wait for an answer which can no
  // longer come is ended.
  EXPECT_TRUE(d.m_evLinkDown.IsSet());
  EXPECT_TRUE(d.m_evCancel.IsSet());
  EXPECT_EQ(d.m_bAbortWait, 1);

  struct Case {
    bool uni;
    uint16_t status;
    bool can;
  } cases[] = {{false, 0, true}, {false, 1, false}, {false, 6, true}, {true, 1, true}};
  for (const Case& c : cases) {
    d.m_bUni = c.uni;
    d.m_wDeviceStatus[0] = c.status;
    EXPECT_EQ(d.CanStartReconfiguration(), c.can) << c.uni << " " << c.status;
  }
}

// ---- conditional FIGs, commands and their states

TEST(MavrokDocCommands, ConditionalFigTriggers) {
  DocHost h;
  platform::ScriptedMessageService boxes;
  TestDoc& d = *h.doc;
  // The condition is the command number less its base: 10005 gives 5, 10386 gives 386 and 10609
  // gives 9. The flag is false for class 0 from the 10000 range and true for the other two.
  d.OnCommand(10000 + 5);
  d.OnCommand(10000 + 384 + 2);
  d.OnCommand(10600 + 9);
  EXPECT_EQ(d.toggled, (std::vector<std::pair<int, bool>>{{5, false}, {386, true}, {9, true}}));
  EXPECT_TRUE(boxes.Texts().empty());

  // The same command that worked a moment ago is now refused with a message, and the list of
  // toggles stays at three.
  d.m_nFigI = 1;
  d.OnCommand(10600 + 9);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kMsgExternTriggerOnly});
  EXPECT_EQ(d.toggled.size(), 3u);

  // While not running, triggers are dropped silently. This check comes before the one for external
  // triggers, or 10609 would bring up a second message.
  d.m_bRunning = false;
  d.OnCommand(10000 + 5);
  d.OnCommand(10600 + 9);
  EXPECT_EQ(d.toggled.size(), 3u);
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

TEST(MavrokDocCommands, CommandStates) {
  DocHost h;
  TestDoc& d = *h.doc;
  d.m_cfgCurrent.GetFigFileList() = {ConditionalFig("On", 5, 1, 1), ConditionalFig("NotSelected", 6, 1, 1, false)};
  d.m_cfgCurrent.GetFigFileList()[0].SetCondFlag(true);

  // The first value is enabled, the second ticked. The view commands are ticked by tab, and NEXT
  // is disabled as long as it has no name.
  EXPECT_EQ(d.GetCommandUi(kCmdViewCurrentConfig), (CommandUi{true, true}));
  EXPECT_EQ(d.GetCommandUi(kCmdViewNextConfig), (CommandUi{false, false}));
  d.m_cfgNext = Named("N");
  d.m_nViewTab = kConfigNext;
  // During the reconfiguration at startup CURRENT cannot be viewed.
  d.m_bStartupReconfiguration = true;
  EXPECT_EQ(d.GetCommandUi(kCmdViewCurrentConfig), (CommandUi{false, false}));
  EXPECT_EQ(d.GetCommandUi(kCmdViewNextConfig), (CommandUi{true, true}));
  d.m_nViewTab = kConfigNew;
  EXPECT_EQ(d.GetCommandUi(kCmdNewConfig), (CommandUi{true, true}));
  EXPECT_EQ(d.GetCommandUi(kCmdViewWorkConfig), (CommandUi{true, false}));
  // Saving depends on the modified flag: disabled before the flag is set and enabled after.
  EXPECT_EQ(d.GetCommandUi(kCmdSaveConfig), (CommandUi{false, false}));
  d.SetModifiedFlag(true);
  EXPECT_EQ(d.GetCommandUi(kCmdSaveConfig), (CommandUi{true, false}));
  // Ticked and enabled are separate: the setting is on from the start, but it cannot be changed
  // before the device is initialised.
  EXPECT_EQ(d.GetCommandUi(kCmdSyncTime), (CommandUi{false, true}));
  d.m_bDeviceInitialised = true;
  EXPECT_EQ(d.GetCommandUi(kCmdSyncTime), (CommandUi{true, true}));

  // a switched-on conditional FIG file is ticked, and enabled with the command handler
  EXPECT_EQ(d.GetCommandUi(10605), (CommandUi{false, true}));
  EXPECT_EQ(d.GetCommandUi(10005), (CommandUi{false, true}));
  d.SetCommandHandlerConnected(true);
  EXPECT_EQ(d.GetCommandUi(10605), (CommandUi{true, true}));
  EXPECT_EQ(d.GetCommandUi(10606), (CommandUi{true, false}));  // not selected: unchanged

  // For the error panes enabled means that the error is present. This one goes on when the link is
  // lost, but stays off with m_bUni set.
  EXPECT_EQ(d.GetCommandUi(kCmdPaneZudeError), (CommandUi{false, false}));
  d.SetCommandHandlerConnected(false);
  EXPECT_EQ(d.GetCommandUi(kCmdPaneZudeError), (CommandUi{true, false}));
  d.m_bUni = true;
  EXPECT_EQ(d.GetCommandUi(kCmdPaneZudeError), (CommandUi{false, false}));
  // The pane works the other way round from its field: it is on while m_bInputOk is false.
  EXPECT_EQ(d.GetCommandUi(kCmdPaneInputError), (CommandUi{true, false}));
  d.m_bInputOk = true;
  EXPECT_EQ(d.GetCommandUi(kCmdPaneInputError), (CommandUi{false, false}));
  EXPECT_EQ(d.GetCommandUi(kCmdPaneEncoderError), (CommandUi{true, false}));
  EXPECT_EQ(d.GetCommandUi(12345), std::nullopt);
}

TEST(MavrokDocCommands, SettingsSwitchesTraceAndDownload) {
  DocHost h;
  TestDoc& d = *h.doc;
  EXPECT_TRUE(d.m_bSyncTime);  // default 1
  // Each call flips the switch and writes it to the settings as "0" or "1". Switching off requests
  // no counter; switching on requests one.
  d.OnCommand(kCmdSyncTime);
  EXPECT_FALSE(d.m_bSyncTime);
  EXPECT_EQ(h.profile.Get("CONFIG", "SyncTime"), "0");
  EXPECT_TRUE(d.counterRequests.empty());
  d.OnCommand(kCmdSyncTime);
  EXPECT_EQ(h.profile.Get("CONFIG", "SyncTime"), "1");
  EXPECT_EQ(d.counterRequests, std::vector<bool>{false});

  d.OnCommand(kCmdRequestCurrentAtStartup);
  EXPECT_TRUE(d.m_bRequestCurrentAtStartup);
  EXPECT_EQ(h.profile.Get("CONFIG", "RequestCurrentAtStartup"), "1");
  EXPECT_EQ(d.GetCommandUi(kCmdRequestCurrentAtStartup), (CommandUi{true, true}));

  d.OnCommand(kCmdSoftwareDownload);
  EXPECT_EQ(h.device.downloads, std::vector<platform::WindowHandle>{h.window.Handle()});

  EXPECT_EQ(d.GetCommandUi(kCmdSystemPanel), (CommandUi{true, false}));
  d.OnCommand(kCmdSystemPanel);
  // The second command must not open another trace window. The command state checked next is
  // disabled for the same reason.
  d.OnCommand(kCmdSystemPanel);
  EXPECT_EQ(std::count(h.views.calls.begin(), h.views.calls.end(), "OpenTraceWindow"), 1);
  EXPECT_EQ(d.GetCommandUi(kCmdSystemPanel), (CommandUi{false, false}));
  d.OnCommand(kCmdTraceTest);
  // The text arrives as one piece: line breaks and tabs inside it do not split it into several
  // traces.
  EXPECT_EQ(h.views.traces, std::vector<std::string>{"text\nnochmal text\n\ttabtext\n text ohne nl"});

  // These commands belong to the document and return true, in contrast to the unknown number after
  // them.
  for (int id : {kCmdChangeDirectories, kCmdUnused32828, kCmdProtocolFiles, kCmdKillFigStreams})
    EXPECT_TRUE(d.OnCommand(id)) << id;
  EXPECT_FALSE(d.OnCommand(12345));  // no command of the document
  h.views.calls.clear();
  d.OnCommand(kCmdUpdateAll);
  EXPECT_EQ(h.views.calls, (std::vector<std::string>{"UpdateAllViews(100)", "UpdateStatusPanel"}));
}

TEST(MavrokDocCommands, AdaptersOfTheOperatorInterface) {
  DocHost h;
  TestDoc& d = *h.doc;
  d.m_cfgCurrent = Named("OnAir", "SPP_C");
  // The MCI and its own FIG files go out as one delete. Each further name gets a delete of its own
  // with an empty FIG file list, and CURRENT's profile name is added to all three.
  d.SendDeleteStored("01aMci", std::vector<std::string>{"01aFig1", "01aFig2"},
                     std::vector<std::string>{"02aOld", "03aOld"});
  EXPECT_EQ(d.deletes, (std::vector<TestDoc::Deleted>{{"01aMci", {"01aFig1", "01aFig2"}, "SPP_C"},
                                                      {"02aOld", {}, "SPP_C"},
                                                      {"03aOld", {}, "SPP_C"}}));
  EXPECT_TRUE(d.ConvertConfigs("SPP_A", "SPP_C", {"X", "Y"}));
  EXPECT_EQ(d.conversions, (std::vector<TestDoc::Conversion>{{"SPP_A", "SPP_C", {"X", "Y"}, false}}));
  EXPECT_EQ(d.GetSettingsText(), "settings report");
  EXPECT_FALSE(d.HasLsdHsdInputOption());
  // The option is the bit 0x02 of the device options; without it the answer is false.
  d.m_nDeviceOptions = 0x02;
  EXPECT_TRUE(d.HasLsdHsdInputOption());
  d.m_nHsdDataRate = 6;
  EXPECT_EQ(d.GetHsdDataRate(), 6);
}

TEST(MavrokDocEndpoint, CommandsOfOtherThreadsAreHandledOnTheWindowsThread) {
  DocHost h;
  TestDoc& d = *h.doc;
  d.m_cfgCurrent = Named("OnAir");
  // Starts on WORK, so the posted view command has a visible effect to wait for.
  d.m_nViewTab = kConfigWork;
  std::thread::id handledOn;
  // Notes the thread that runs the command; a default-constructed id stands for no thread and
  // means not handled yet.
  d.MapCommand(kCmdCheckState, [&handledOn] { handledOn = std::this_thread::get_id(); });
  std::thread worker([&] {
    const platform::WindowHandle mavrok = platform::FindWindow("Mavrok");
    // PostMessage returns at once, while SendMessage blocks the worker until the window's thread
    // has handled the command.
    platform::PostMessage(mavrok, platform::WM_COMMAND, kCmdViewCurrentConfig);
    platform::SendMessage(mavrok, platform::WM_COMMAND, kCmdCheckState);
  });
  // Must come before the join: the worker is held in SendMessage until this thread pumps, so
  // joining first would leave both waiting for each other. The time limit turns a lost command
  // into a failed check.
  const auto outcome = platform::WaitPumping(
      [&] { return handledOn != std::thread::id() && d.m_nViewTab == kConfigCurrent; }, 20000);
  worker.join();
  EXPECT_EQ(outcome, platform::WaitOutcome::Done);
  EXPECT_EQ(handledOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace vyd::mainprogram::testing
