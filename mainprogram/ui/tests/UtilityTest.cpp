// The main program's plain helpers: stream kinds and STI stream types, the command-line
// switches and flags, the recent-file lists, the document types' strings and the string
// table's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mainprogram/config/tests/TestSupport.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/StreamTypes.h"
#include "mainprogram/ui/sheets/StreamRates.h"
#include "mainprogram/ui/shell/CommandLine.h"
#include "mainprogram/ui/shell/DocTemplate.h"
#include "mainprogram/ui/shell/RecentFileList.h"
#include "platform/ui/RtfReader.h"

namespace vyd::mainprogram {
namespace {

TEST(StreamTypes, KindToStiTypeAndExtension) {
  struct Case {
    int kind;
    // Both arguments are read and written, and the odd start values show which of them a kind
    // leaves alone. Kinds 0 to 2 give type 0 with the kind as extension, and 3 gives 3/0. Kinds 4
    // and 5 set the type but keep the extension, so 9/5 becomes 4/5. Kind 7 touches neither: 9/8
    // stays 9/8. The remaining kinds give 255/255.
    uint16_t type, ext;  // what the caller put in
    uint16_t eType, eExt;
  } cases[] = {
      {0, 9, 9, 0, 0},         {1, 9, 9, 0, 1},       {2, 9, 9, 0, 2},     {3, 9, 9, 3, 0},
      {4, 9, 5, 4, 5},         {5, 9, 6, 5, 6},       {7, 9, 8, 9, 8},     {6, 9, 9, 255, 255},
      {8, 9, 9, 255, 255},     {10, 9, 9, 255, 255},  {0xFFFF, 1, 1, 255, 255},
      {-1, 1, 1, 255, 255},    // read as 0xFFFF
      {0x10004, 9, 3, 4, 3},   // read as 4
      {0x10000, 9, 9, 0, 0},   // read as 0
  };
  for (const Case& c : cases) {
    // Fresh copies, since the call overwrites its arguments and the table must keep the start
    // values for the comparison.
    uint16_t type = c.type, ext = c.ext;
    GetStiStreamType(c.kind, type, ext);
    EXPECT_EQ(type, c.eType) << "kind " << c.kind;
    EXPECT_EQ(ext, c.eExt) << "kind " << c.kind;
  }
}

// For type 0 the extension picks the kind, and 3 is already too high. Type 3 needs extension 0,
// while 4, 5 and 7 are recognised whatever the extension in the table. The other pairs give 10,
// the answer for no known kind.
TEST(StreamTypes, StiTypeAndExtensionToKind) {
  struct Case {
    uint16_t type, ext, kind;
  } cases[] = {
      {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 10}, {3, 0, 3}, {3, 1, 10}, {4, 0, 4},  {4, 7, 4}, {5, 2, 5},
      {7, 9, 7}, {1, 0, 10}, {2, 0, 10}, {6, 0, 10}, {8, 0, 10}, {255, 255, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(GetStreamKind(c.type, c.ext), c.kind) << c.type << "/" << c.ext;
  // every kind of the list survives the way there and back
  for (int kind : {0, 1, 2, 3, 4, 5, 7}) {
    // The start value 7 matters: GetStiStreamType leaves the type alone for kind 7, so the caller
    // has to supply it. Starting from 6 would bring kind 7 back as 10.
    uint16_t type = 7, ext = 0;
    GetStiStreamType(kind, type, ext);
    EXPECT_EQ(GetStreamKind(type, ext), kind) << kind;
  }
}

TEST(StreamTypes, Names) {
  const char* expected[] = {"MSC sub-channel", "rfa", "rfa", "MSC sub-channel contribution", "FIC FIG stream",
                            "FIC FIB stream", "rfa", "In-house data", "???", "???"};
  for (uint16_t t = 0; t < 10; ++t) EXPECT_STREQ(GetStiStreamTypeName(t), expected[t]) << t;
  EXPECT_STREQ(GetStiStreamTypeName(255), "???");
}

// An argument counts only if it consists of switches from end to end, in either case. "-DBG-SP"
// sets two flags, while "-ICX", "x-IC" and a path with "-IC" inside set none. This keeps file
// names from switching something on.
TEST(CommandLine, Switches) {
  struct Case {
    std::vector<std::string> args;
    StartSwitches expected;  // ic, sp, dbg, woe
  } cases[] = {
      {{}, {}},
      {{"-dbg"}, {false, false, true, false}},
      {{"-DBG"}, {false, false, true, false}},
      {{"-Dbg", "-woe"}, {false, false, true, true}},
      {{"-DBG-SP"}, {false, true, true, false}},
      {{"-ic-sp-dbg-woe"}, {true, true, true, true}},
      {{"-IC", "config-IC.MKC"}, {true, false, false, false}},
      {{"/home/op/my-IC-config.MKC"}, {}},  // a file name that holds a switch
      {{"-ICX"}, {}},
      {{"x-IC"}, {}},
      {{"-"}, {}},
      {{"-DBG", ""}, {false, false, true, false}},
      {{"-SP -DBG"}, {}},  // one argument with a blank: not switches only
  };
  for (const Case& c : cases) {
    // The brackets keep empty arguments visible in a failure message: the pair "-DBG" and ""
    // prints as [-DBG][].
    std::string joined;
    for (const std::string& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(ReadStartSwitches(c.args), c.expected) << joined;
  }
}

// The flags work with a slash or a dash and in either case, but only as whole words. "/Embeddingx"
// is no flag, and it is not taken for a file name either. Embedding and automation both turn the
// splash off. The first argument without such a lead is the file, so a.MKC wins over b.MKC.
TEST(CommandLine, TheFrameworksFlags) {
  struct Case {
    std::vector<std::string> args;
    bool splash, embedded, automated;
    const char* file;
  } cases[] = {
      {{}, true, false, false, ""},
      {{"-DBG", "a.MKC", "b.MKC"}, true, false, false, "a.MKC"},
      {{"/Embedding"}, false, true, false, ""},
      {{"-embedding"}, false, true, false, ""},
      {{"/AUTOMATION", "x"}, false, false, true, "x"},
      {{"/Embeddingx"}, true, false, false, ""},
  };
  for (const Case& c : cases) {
    const CCommandLineInfo info = ParseCommandLine(c.args);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
    EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    EXPECT_EQ(info.m_bRunAutomated, c.automated);
    EXPECT_EQ(info.m_strFileName, c.file);
  }
}

using testing::FakeProfile;

TEST(RecentFileList, AddRemoveAndTheSettings) {
  FakeProfile profile;
  // The keys come from the pattern "Scl%d" given to the list, counted from 1.
  profile.WriteProfileString("Recent Scl List", "Scl1", "/s/one.SCL");
  profile.WriteProfileString("Recent Scl List", "Scl2", "/s/two.SCL");
  CRecentFileList list("Recent Scl List", "Scl%d");
  list.ReadList(profile);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/s/one.SCL", "/s/two.SCL"}));

  list.Add("/s/two.SCL");  // again: to the top
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/s/two.SCL", "/s/one.SCL"}));
  // Six more names on top of two make eight, but the list holds six, so the two oldest, two.SCL
  // and one.SCL, fall off the end.
  for (int i = 3; i <= 8; ++i) list.Add("/s/" + std::to_string(i) + ".SCL");
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/s/8.SCL", "/s/7.SCL", "/s/6.SCL", "/s/5.SCL", "/s/4.SCL",
                                                      "/s/3.SCL"}));
  // The index counts from 0 at the newest entry, so 1 takes out 7.SCL and the later ones move up.
  list.Remove(1);
  list.Remove(9);  // no such place
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/s/8.SCL", "/s/6.SCL", "/s/5.SCL", "/s/4.SCL", "/s/3.SCL"}));
  // Five entries are left, so index 5 is past the end and reads as an empty string.
  EXPECT_EQ(list[5], "");

  list.WriteList(profile);
  EXPECT_EQ(profile.Get("Recent Scl List", "Scl1"), "/s/8.SCL");
  EXPECT_EQ(profile.Get("Recent Scl List", "Scl5"), "/s/3.SCL");
  // The free sixth place is written as an empty value, not skipped; otherwise a name stored there
  // earlier would come back on the next start. Has is asked as well to tell an empty value from a
  // key that was not written.
  EXPECT_TRUE(profile.Has("Recent Scl List", "Scl6"));
  EXPECT_EQ(profile.Get("Recent Scl List", "Scl6"), "");
  CRecentFileList again("Recent Scl List", "Scl%d");
  again.ReadList(profile);
  // Reading stops short of the empty sixth value: the new list has five entries, not six with a
  // blank one.
  EXPECT_EQ(again.Entries(), list.Entries());
}

// A long path loses whole folders from the left until it fits. "/.../2025/june/morning.MKC" has 26
// characters; with "/configs" it would have 34. A file name that is too long by itself is shown in
// full, without a folder. A relative path keeps its missing slash, so it starts with "..." and not
// "/...".
TEST(RecentFileList, NamesInTheMenu) {
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/work/short.MKC", "/work/short.MKC"},
      {"/station/Vandrel/a.MKC", "a.MKC"},  // in the working folder
      {"/home/operator/configs/2025/june/morning.MKC", "/.../2025/june/morning.MKC"},
      {"/home/operator/configs/a_very_very_long_folder_name/x.MKC", "/.../x.MKC"},
      {"/home/operator/configs/a_name_that_is_longer_than_thirty.MKC", "a_name_that_is_longer_than_thirty.MKC"},
      {"relative/folder/and/another/file_name.MKC", ".../and/another/file_name.MKC"},
  };
  FakeProfile profile;
  CRecentFileList list("Recent File List", "File%d");
  for (const Case& c : cases) {
    list.Add(c.path);
    // Add puts the new path on top, so place 0 is the path of this case.
    EXPECT_EQ(list.GetDisplayName(0, "/station/Vandrel"), c.shown) << c.path;
  }
  // The ids run on from the first one, so the sixth entry has 57616 + 5 = 57621. The entries carry
  // their number as the access key and come newest first, which puts the path added first at the
  // end.
  const auto menu = list.MenuEntries(57616, "/station/Vandrel");
  ASSERT_EQ(menu.size(), 6u);
  EXPECT_EQ(menu[0].id, 57616);
  EXPECT_EQ(menu[0].text, "&1 .../and/another/file_name.MKC");
  EXPECT_EQ(menu[5].id, 57621);
  EXPECT_EQ(menu[5].text, "&6 /work/short.MKC");
}

TEST(DocTemplates, TheTwoDocumentTypes) {
  CDocTemplate configs(IDR_MAINFRAME, {});
  CDocTemplate schedules(IDR_SCHEDULER_TYPE, {});
  // The columns follow the order of DocStringIndex, from 0 to 6, because the loop below casts its
  // counter to that type. A new index value inside the range needs a new column here.
  const char* expected[2][7] = {
      {"Mavrok", "", "MK", "MKC Type (*.MKC)", ".MKC", "Mavrok.Document", "Config Document"},
      {"Korva Scheduler", "", "", "SCL Type (*.SCL)", ".SCL", "Scheduler.Document", "Scheduler Document"},
  };
  for (int i = 0; i < 7; ++i) {
    const auto index = static_cast<CDocTemplate::DocStringIndex>(i);
    EXPECT_EQ(configs.GetDocString(index), expected[0][i]) << i;
    EXPECT_EQ(schedules.GetDocString(index), expected[1][i]) << i;
  }
  // A template for an unknown resource id can be built, and its strings are empty.
  EXPECT_EQ(CDocTemplate(4711, {}).GetDocString(CDocTemplate::fileNewName), "");
  // without a factory no document opens
  EXPECT_EQ(configs.OpenNewDocument().document, nullptr);
  // The failed opening must not leave an entry among the open documents.
  EXPECT_TRUE(configs.Documents().empty());
}

// The rich-text messages read as the texts the boxes must show.
TEST(StringTable, TheMessagesOfTheBoxes) {
  // The placeholders such as %d and %s stay unfilled in these texts, because the string is
  // compared as it is stored.
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {IDS_NO_CONNECTION,
       "Problem:\nThere is no connection to the Service Multiplexer\n\nPossible Reasons:\n"
       "- The PC is not connected with the Service Multiplexer\n"
       "-> Connect the Service Multiplexer with the PC and press \"Retry\"\n"
       "- It is the wrong COM port selected\n-> Press \"Setup\" to select the right COM port\n"
       "- The Service Multiplexer is configured with a different baud rate\n"
       "-> Press \"Baud Rate\" to change the baud rate\n"
       "- You want to work offline ( without a Service Multiplexer )\n-> Press \"Offline\" to start the Mavrok"},
      {IDS_CONNECTION_LOST, "Try connecting to ZUDE again without changing the configuration ?"},
      {IDS_NEW_FIG_FILE, "The FIG File does not exist!\n\nShould the new FIG File be a static or conditional FIG File ?"},
      {IDS_PORT_NOT_FREE, "The COM Port COM%d is not free.\nPlease choose a different one."},
      {IDS_PORTS_NOT_FREE, "The COM Ports COM%d and COM%d are not free.\nPlease choose different ones."},
      {IDS_SCHEDULER_SAME_TIME,
       "The item %s starts at the\nsame time (%s) as the item %s.\nPlease change the time of one item."},
  };
  for (const Case& c : cases) {
    const auto text = LoadMavrokString(c.id);
    // Has to be an ASSERT: the next lines dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(text) << c.id;
    EXPECT_TRUE(platform::IsRtf(*text)) << c.id;
    EXPECT_EQ(platform::ReadRtf(*text).PlainText(), c.text) << c.id;
  }
  // the bold words
  auto bold = [](int id) {
    // Collects the bold runs in reading order and keeps repeats, so "current profile" can be
    // expected twice. A bold phrase split into two runs would show up as two entries.
    std::vector<std::string> out;
    for (const auto& p : platform::ReadRtf(*LoadMavrokString(id)).paragraphs)
      for (const auto& r : p.runs)
        if (r.format.bold) out.push_back(r.text);
    return out;
  };
  EXPECT_EQ(bold(IDS_NO_CONNECTION), (std::vector<std::string>{"Problem", "Possible Reasons"}));
  EXPECT_EQ(bold(IDS_NEW_FIG_FILE), (std::vector<std::string>{"static", "conditional"}));
  EXPECT_EQ(bold(IDS_OTHER_PROFILE),
            (std::vector<std::string>{"configuration", "is not defined", "current profile", "current profile"}));
  EXPECT_EQ(bold(IDS_PORTS_NOT_FREE), (std::vector<std::string>{"COM%d", "COM%d"}));
  // 7024 and 7031 in Times New Roman 10 point, the others in MS Sans Serif 8 point
  const platform::RtfDocument ports = platform::ReadRtf(*LoadMavrokString(IDS_PORT_NOT_FREE));
  EXPECT_EQ(ports.FindFont(ports.paragraphs[0].runs[0].format.font)->name, "Times New Roman");
  // Sizes are counted in half points, so 20 is 10 point and the 16 below is 8 point.
  EXPECT_EQ(ports.paragraphs[0].runs[0].format.halfPoints, 20);
  const platform::RtfDocument reasons = platform::ReadRtf(*LoadMavrokString(IDS_NO_CONNECTION));
  EXPECT_EQ(reasons.FindFont(reasons.paragraphs[0].runs[0].format.font)->name, "MS Sans Serif");
  EXPECT_EQ(reasons.paragraphs[0].runs[0].format.halfPoints, 16);

  // These three are stored as plain text, so they are compared without the rich-text reader. The
  // %1 is again left for the caller to fill.
  EXPECT_EQ(LoadMavrokString(IDS_CANNOT_LOAD), "It is not possible to load %1 !");
  EXPECT_EQ(LoadMavrokString(IDS_CANNOT_INITIALIZE), "Cannot initialize %1 !");
  EXPECT_EQ(LoadMavrokString(IDS_CLOSING), "Closing the Service Controller Software\n\nPlease wait.");
  // An id that is not in the table gives an empty optional, which is distinct from an empty text.
  EXPECT_FALSE(LoadMavrokString(1));
}

// A resource is found by name and type together. What is added stays for the rest of the process,
// so the first check holds only as long as no other test here registers HELPTEXT as RTF before it.
TEST(StringTable, CustomResources) {
  EXPECT_FALSE(FindMavrokResource("HELPTEXT", "RTF"));
  AddMavrokResource("HELPTEXT", "RTF", "{\\rtf1 x}");
  EXPECT_EQ(FindMavrokResource("HELPTEXT", "RTF"), "{\\rtf1 x}");
  EXPECT_FALSE(FindMavrokResource("HELPTEXT", "TXT"));
}

}  // namespace
}  // namespace vyd::mainprogram

// ---- the stream wizard's rate and coding-mode lists

namespace vyd::mainprogram {
namespace {

std::vector<int> Values(const RateList& l) {
  std::vector<int> v;
  for (const ValueEntry& e : l.entries) v.push_back(e.value);
  return v;
}

TEST(StreamRates, ListsOfThePartsExamples) {
  struct Case {
    const char* what;
    // Going by the labels, the positional fields include DAB+ first, STI input second, low
    // sampling third, the coding mode fourth, the slots fifth and the virtual stream last. A field
    // added in the middle would shift the values of the table.
    RateRequest request;
    int maximum;
    int first, last;
    size_t count;
    int defaultRate;
  } cases[] = {
      {"MPEG 4 slots joint stereo", {false, false, 0, 5, 4, 2, false}, 999, 64, 256, 8, 192},
      {"MPEG 4 slots mono L", {false, false, 0, 6, 4, 2, false}, 999, 32, 128, 8, 128},
      {"MPEG 6 slots mono L", {false, false, 0, 6, 6, 3, false}, 999, 32, 192, 10, 192},
      {"DAB+ 2 slots stereo + SBR", {true, false, 0, 15, 2, 1, false}, 999, 24, 112, 12, 64},
      {"DAB+ 2 slots stereo + SBR, 72 granted", {true, false, 0, 15, 2, 1, false}, 72, 24, 72, 7, 64},
      {"MPEG 2 slots, virtual: every step", {false, false, 0, 3, 2, 1, true}, 999, 64, 384, 10, 192},
      {"MPEG LSF stereo 3 slots", {false, false, 1, 3, 3, 1, false}, 999, 8, 160, 13, 160},
      {"DAB+ stereo 4 slots", {true, false, 0, 14, 4, 2, false}, 999, 16, 192, 23, 128},
      {"DAB+ mode 11, 1 slot", {true, false, 0, 11, 1, 0, false}, 999, 16, 48, 5, 48},
      {"STI input MPEG 6 slots", {false, true, 0, 3, 6, 3, false}, 999, 8, 384, 19, 192},
      {"STI input DAB+ 1 slot", {true, true, 0, 14, 1, 0, false}, 999, 8, 48, 6, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RateList list = BuildRateList(c.request);
    // The limit is applied to a finished list. The two DAB+ cases with 2 slots use the same
    // request: with 999 nothing is cut and 12 rates up to 112 remain, with 72 only the first 7.
    // The default of 64 is below the limit and stays.
    LimitRateList(list, c.maximum);
    // Must stop the case on a mismatch, since front and back on an empty list are undefined.
    ASSERT_EQ(list.entries.size(), c.count);
    EXPECT_EQ(list.entries.front().value, c.first);
    EXPECT_EQ(list.entries.back().value, c.last);
    EXPECT_EQ(list.defaultRate, c.defaultRate);
    const std::vector<int> v = Values(list);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  }
  // the texts: three places, the MPEG 48 kHz mono list one more up to 96
  RateList mono = BuildRateList({false, false, 0, 6, 6, 3, false});
  EXPECT_EQ(mono.entries[0].text, "  32 kBit/s");
  EXPECT_EQ(mono.entries[5].text, "  96 kBit/s");
  EXPECT_EQ(mono.entries[6].text, "112 kBit/s");
  RateList sti = BuildRateList({true, true, 0, 14, 2, 1, false});
  EXPECT_EQ(sti.entries[0].text, "  8 kBit/s");
  EXPECT_EQ(sti.entries[6].text, " 56 kBit/s");
  // coding modes 0 and 1 of an MPEG stream
  EXPECT_TRUE(BuildRateList({false, false, 0, 0, 4, 2, false}).entries.empty());
  const RateList none = BuildRateList({false, false, 0, 1, 4, 2, false});
  // Mode 1 still gives one line to show, unlike mode 0 above with its empty list. The size is
  // asserted before the entry is read.
  ASSERT_EQ(none.entries.size(), 1u);
  EXPECT_EQ(none.entries[0].text, "not selected");
}

// Entries are compared as pairs of text and value, because the value is not the position: the last
// of the nine DAB+ modes has index 8 but value 16.
TEST(StreamRates, CodingModesSamplingAndBytes) {
  const std::vector<ValueEntry> mpeg = CodingModeEntries(false);
  ASSERT_EQ(mpeg.size(), 6u);
  EXPECT_EQ(mpeg[0], (ValueEntry{"mono (L+R)/2", 2}));
  EXPECT_EQ(mpeg[5], (ValueEntry{"joint stereo", 5}));
  const std::vector<ValueEntry> dab = CodingModeEntries(true);
  ASSERT_EQ(dab.size(), 9u);
  // The blank after SBR is part of the stored text.
  EXPECT_EQ(dab[3].text, "mono (L+R)/2 + SBR ");
  EXPECT_EQ(dab[8], (ValueEntry{"parametric stereo + SBR", 16}));
  EXPECT_EQ(SamplingEntries(false, 3)[1].text, "24 kHz (LSF)");
  // For DAB+ the second sampling rate depends on the coding mode: 16 kHz for mode 15, which uses
  // SBR, and 32 kHz for mode 14, which does not.
  EXPECT_EQ(SamplingEntries(true, 15)[1].text, "16 kHz");
  EXPECT_EQ(SamplingEntries(true, 14)[1].text, "32 kHz");
  // SetRate / GetRateBytes: 1 byte per frame is 0, 384 bytes 128 kbit/s and back
  EXPECT_EQ(RateFromBytes(1), 0);
  // The table works out to 3 bytes per kbit/s: 384 / 3 = 128 and 576 / 3 = 192. A single byte
  // gives 0 because the fraction is dropped.
  EXPECT_EQ(RateFromBytes(384), 128);
  EXPECT_EQ(BytesFromRate(128), 384);
  EXPECT_EQ(RateFromBytes(576), 192);
}

}  // namespace
}  // namespace vyd::mainprogram
