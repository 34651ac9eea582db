// The configuration files: Save and Open byte for byte with CR LF, the FIG file copies,
// CURRENT.MKC, the operator's messages, and the folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "common/Files.h"
#include "common/Format.h"
#include "mainprogram/config/tests/ChannelTestHost.h"
#include "platform/ScriptedMessageService.h"

namespace vyd::mainprogram::testing {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) { return ReadWholeFile(path).value_or("<missing>"); }

// Everything the protocol files of the station folder hold.
std::string ProtocolText() {
  std::string all;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(ProgramFolder()) / "Logfiles", ec), end; !ec && it != end; it.increment(ec))
    all += ReadWholeFile(it->path().string()).value_or("");
  return all;
}

class ConfigFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(ProgramFolder() + "SPP_A");
    fs::remove_all(ProgramFolder() + "Elsewhere");
    fs::remove_all(ProgramFolder() + "CURRENT_ff");
    fs::remove(ProgramFolder() + "CURRENT.MKC");
    host = std::make_unique<ChannelHost>(nullptr, true, &dialogs);
    ASSERT_TRUE(Doc().StartCommandHandler(5));
    Doc().SetCommandHandlerConnected(true);
    // the core completes each AUTOMODIFY with the MCI it was given
    peer.window.OnCommand(kCmdProcessId, [this](const platform::Message&) -> platform::LRESULT {
      std::vector<std::string> lines;
      while (!peer.pending.empty()) {
        lines.push_back(peer.pending.front());
        peer.pending.pop_front();
      }
      peer.records.clear();
      ++automodifies;
      if (duringWait) duringWait();
      if (lines.size() < 3 || lines[2] != "AUTOMODIFY") return 0;
      std::vector<std::string> answer = {"[COMMAND]", lines[1], "AUTOMODIFY", "[MCI]"};
      for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "[MCI]") answer.push_back(lines[i + 1]);
      answer.push_back("[END]");
      std::string message;
      for (const std::string& l : answer) message += l + "\n\n";
      peer.toMavrok->Write(message + '\0');
      platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdReceiveCommandHandler);
      platform::PostMessage(host->window.Handle(), platform::WM_COMMAND, kCmdProcessCommandHandler);
      return 0;
    });
  }
  void TearDown() override { host.reset(); }
  ChannelDoc& Doc() { return *host->doc; }

  static CConfiguration Morning() {
    CConfiguration c;
    c.SetName("Morning");
    c.SetProfileName("SPP_A");
    CStreamData s;
    s.SetName("Radio1");
    s.SetId(1);
    s.SetType(1);
    c.GetStreamList().push_back(s);
    CLabelData l;
    l.SetText("00001234 52616469 6f203120 20202020 20202020 S P Radio 1           LABELS");
    c.GetLabelList().push_back(l);
    c.GetMCIData().GetTextRef() = "CONFDEF DEF Morning 1 0 0 0 0;\nCONFDEF END;\n";
    CFIGFileData f;
    f.SetName("LABELS");
    f.SetFigText("FIGFILE DEF LABELS 1 0;");
    c.GetFigFileList().push_back(f);
    return c;
  }

  // Morning with its FIG files as the FIG-encoding program and the core hand them over
  // (every line of the text ends with CR LF): a static one and a conditional one.
  static CConfiguration WithFigFiles() {
    CConfiguration c = Morning();
    CFIGFileData& labels = c.GetFigFileList()[0];
    labels.SetFigText(kLabelsText);
    labels.SetFigBps(24);
    labels.SetSelected(true);
    CFIGFileData traffic;
    traffic.SetName("TRAFFIC");
    traffic.SetType(kFigFileConditional);
    traffic.SetCondition(0x41);
    traffic.SetCondType(0);
    traffic.SetCondExt(0x13);
    traffic.SetFigText(kTrafficText);
    c.GetFigFileList().push_back(traffic);
    return c;
  }
  static constexpr const char* kLabelsText = "FIGFILE DEF LABELS 1 0;\r\nFIG 1 1 4000 52616469;\r\nFIGFILE END;\r\n";
  static constexpr const char* kTrafficText = "FIGFILE DEF TRAFFIC;\r\nFIG 0 19 1 41;\r\nFIGFILE END;\r\n";
  // The copies of a FIG copy folder, by file name.
  static std::map<std::string, std::string> Copies(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(ProgramFolder() + folder, ec), end; !ec && it != end; it.increment(ec))
      out[it->path().filename().string()] = Slurp(it->path().string());
    return out;
  }

  CorePeer peer;
  FakeDialogs dialogs;
  std::unique_ptr<ChannelHost> host;
  platform::ScriptedMessageService boxes;
  int automodifies = 0;
  // runs while the document waits for the core's AUTOMODIFY answer (the operator's hand)
  std::function<void()> duringWait;
};

TEST_F(ConfigFiles, SaveWritesTheLayoutByteForByteAndOpenReadsItBack) {
  const CConfiguration cfg = Morning();
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, cfg, true, true));
  EXPECT_EQ(automodifies, 1) << "the core completed the configuration first";
  const std::string stream = cfg.GetStreamList()[0].Format(1);
  const std::string expected =
      "\r\n\r\n[SPP]\r\nSPP_A\r\n\r\n[STREAM]\r\n" + stream +
      "\r\n\r\n[LABEL]\r\n00001234 52616469 6f203120 20202020 20202020 S P Radio 1           LABELS\r\n\r\n"
      "[MCI]\r\nCONFDEF DEF Morning 1 0 0 0 0;\r\nCONFDEF END;\r\n\r\n"
      "[FIGConfigData]\r\n0 0 000 0 00 00 0 0000 LABELS\r\n\r\n"
      "[FF_LABELS]\r\nFIGFILE=LABELS\r\nType=NOCOND\r\nCharset=0\r\nERROR=N\r\n\r\n[FIGFILE]\r\nFIGFILE DEF LABELS 1 "
      "0;\r\n\r\n\r\n"
      "[SPPContent]\r\n?\r\n\r\n\r\n"
      "[SystemInfo]\r\nSettings report line 1\r\nline 2\r\n";
  EXPECT_EQ(Slurp(ProgramFolder() + "SPP_A/Morning.MKC"), expected);
  EXPECT_EQ(Slurp(ProgramFolder() + "SPP_A/Morning_ff/LABELS.FIG"),
            "FIGFILE=LABELS\r\nType=NOCOND\r\nCharset=0\r\nERROR=N\r\n\r\n[FIGFILE]\r\nFIGFILE DEF LABELS 1 0;\r\n");
  EXPECT_EQ(host->ferrow.texts.back(), "DATABSE DEF CONFDEF;");
  ASSERT_FALSE(host->app.recent.empty());
  EXPECT_EQ(host->app.recent.back().first, ProgramFolder() + "SPP_A/Morning.MKC");

  ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "SPP_A/Morning.MKC", kConfigWork, nullptr, false, false, nullptr));
  const CConfiguration& work = Doc().m_cfgWork;
  EXPECT_EQ(work.GetName(), "Morning");
  EXPECT_EQ(work.GetProfileName(), "SPP_A") << "from the folder";
  ASSERT_EQ(work.GetStreamList().size(), 1u);
  EXPECT_EQ(work.GetStreamList()[0].Format(1), stream);
  ASSERT_EQ(work.GetLabelList().size(), 1u);
  EXPECT_EQ(work.GetMCIData().GetTextRef(), "CONFDEF DEF Morning 1 0 0 0 0;\nCONFDEF END;\n");
  ASSERT_EQ(work.GetFigFileList().size(), 1u);
  EXPECT_NE(work.GetFigFileList()[0].GetFigText().find("FIGFILE DEF LABELS 1 0;"), std::string::npos);
  EXPECT_EQ(Doc().m_nViewTab, kConfigWork);
}

// The profile a file carries (its SPP text) is the profile database's: a file read for
// anything but CURRENT and NEXT takes the name under which the database keeps that text,
// without a question, and the folder's name when there is none.
TEST_F(ConfigFiles, AFileTakesTheProfileDatabasesNameOfItsProfileWithoutAQuestion) {
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, Morning(), false, false));
  const std::string file = ProgramFolder() + "SPP_A/Morning.MKC";
  struct Case {
    const char* what;
    std::string known;  // the name the database gives the text; "" gives none
    int target;
    bool silent;
    const char* profile;
  };
  const Case cases[] = {
      {"a silent read", "SPP_NEW", 10, true, "SPP_NEW"},
      {"a read the operator sees", "SPP_NEW", 10, false, "SPP_NEW"},
      {"WORK", "SPP_NEW", kConfigWork, false, "SPP_NEW"},
      {"NEXT takes the folder", "SPP_NEW", kConfigNext, true, "SPP_A"},
      {"no name from the database", "", 10, true, "SPP_A"},
      {"a name that is no folder name", "../x", 10, true, "SPP_A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->kestrin.known = c.known;
    CConfiguration read;
    ASSERT_TRUE(Doc().OpenConfigFile(file, c.target, &read, c.silent, false, nullptr));
    std::string profile = read.GetProfileName();
    if (c.target == kConfigWork) profile = Doc().m_cfgWork.GetProfileName();
    if (c.target == kConfigNext) profile = Doc().m_cfgNext.GetProfileName();
    EXPECT_EQ(profile, c.profile);
  }
  EXPECT_TRUE(boxes.Texts().empty()) << ::testing::PrintToString(boxes.Texts());
  // a program-folder file keeps the profile of its [SPP] section
  host->kestrin.known = "SPP_NEW";
  fs::copy_file(file, ProgramFolder() + "Morning.MKC", fs::copy_options::overwrite_existing);
  CConfiguration own;
  ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "Morning.MKC", 10, &own, true, true, nullptr));
  EXPECT_EQ(own.GetProfileName(), "SPP_A");
  fs::remove(ProgramFolder() + "Morning.MKC");
}

TEST_F(ConfigFiles, EmptyMciGoesToMktAndSaveNamesTheFileAfterTheConfiguration) {
  CConfiguration cfg = Morning();
  cfg.GetMCIData() = CMCIData();
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgShown = cfg;
    Doc().m_cfgWork = cfg;
  }
  Doc().m_nViewTab = kConfigWork;
  Doc().OnCommand(kCmdSaveConfig);
  EXPECT_TRUE(fs::exists(ProgramFolder() + "SPP_A/Morning.MKT"));
  EXPECT_EQ(automodifies, 0) << "nothing to complete without MCI";
  EXPECT_TRUE(boxes.Texts().empty());
}

// Closing while the view shows CURRENT: "Save changes to TwoRadios?" saves WORK under its
// own name, never the shown CURRENT under an empty one.
TEST_F(ConfigFiles, TheCloseQuestionSavesWorkUnderItsNameWhateverTheViewShows) {
  CConfiguration work = Morning();
  work.SetName("TwoRadios");
  work.SetProfileName("SPP_B");
  fs::remove_all(ProgramFolder() + "SPP_B");
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgWork = work;
    Doc().m_cfgCurrent = CConfiguration();  // a new station: CURRENT has no name yet
    Doc().m_cfgShown = Doc().m_cfgCurrent;
  }
  Doc().m_nViewTab = kConfigCurrent;
  Doc().SetModifiedFlag(true);
  boxes.Answer(platform::IDYES);
  EXPECT_TRUE(Doc().SaveModified());
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Save changes to TwoRadios?"});
  EXPECT_TRUE(fs::exists(ProgramFolder() + "SPP_B/TwoRadios.MKC")) << "into a profile folder made for it";
  EXPECT_FALSE(fs::exists(ProgramFolder() + "SPP_B/.MKT"));
  EXPECT_FALSE(fs::exists(ProgramFolder() + ".MKT"));
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(Doc().m_cfgWork.GetName(), "TwoRadios");
  EXPECT_EQ(Doc().m_nViewTab, kConfigCurrent);
  ASSERT_FALSE(host->app.recent.empty());
  EXPECT_EQ(host->app.recent.back().first, ProgramFolder() + "SPP_B/TwoRadios.MKC");

  // Save on a CURRENT without a name writes no file without a name
  boxes.Clear();
  Doc().OnCommand(kCmdSaveConfig);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You have to enter a configname first!"});
  for (const char* folder : {"", "SPP_B/", "SPP_A/"}) {
    EXPECT_FALSE(fs::exists(ProgramFolder() + folder + ".MKT")) << folder;
    EXPECT_FALSE(fs::exists(ProgramFolder() + folder + ".MKC")) << folder;
  }

  // a WORK that cannot be saved keeps the program open (nothing is lost)
  boxes.Clear();
  Doc().SetModifiedFlag(true);
  fs::remove_all(ProgramFolder() + "SPP_B");
  { std::ofstream(ProgramFolder() + "SPP_B") << "a file where the profile folder goes"; }
  boxes.Answer(platform::IDYES);
  EXPECT_FALSE(Doc().SaveModified());
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Save changes to TwoRadios?",
                                                     "It was not possible to create the file for saving the "
                                                     "configuration!"}));
  EXPECT_TRUE(Doc().IsModified());
  fs::remove(ProgramFolder() + "SPP_B");
}

// The profile folder is made when a file is written into it, also when the caller names
// it already (the view's Reconfig saves into program folder + profile + "/" + name).
TEST_F(ConfigFiles, ASaveIntoANewProfileFolderMakesTheFolder) {
  CConfiguration cfg = Morning();
  cfg.SetProfileName("SPP_NEW");
  cfg.GetFigFileList().clear();  // no FIG file copy makes the folder on the way
  fs::remove_all(ProgramFolder() + "SPP_NEW");
  ASSERT_TRUE(Doc().SaveConfigFile(ProgramFolder() + "SPP_NEW/Morning.MKC", false, cfg, false, false));
  EXPECT_TRUE(fs::exists(ProgramFolder() + "SPP_NEW/Morning.MKC"));
  EXPECT_TRUE(boxes.Texts().empty()) << "the right folder: no question";
  fs::remove_all(ProgramFolder() + "SPP_NEW");
}

TEST_F(ConfigFiles, CurrentMkcWithTheScheduleMarkAndOldForms) {
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent = Morning();
    Doc().m_cfgCurrent.SetName("Evening");
    Doc().m_cfgCurrent.SetFromSchedule(true);
  }
  Doc().OnCommand(kCmdSaveCurrentConfig);
  const std::string text = Slurp(ProgramFolder() + "CURRENT.MKC");
  EXPECT_EQ(text.substr(0, 12), "Evening!!!\r\n");
  EXPECT_TRUE(fs::exists(ProgramFolder() + "CURRENT_ff/LABELS.FIG"));
  EXPECT_TRUE(fs::exists(ProgramFolder() + "IDMAP.BIN"));
  EXPECT_TRUE(fs::exists(ProgramFolder() + "MCIMAP.BIN"));
  EXPECT_TRUE(fs::exists(ProgramFolder() + "FFMAP.BIN"));
  EXPECT_EQ(automodifies, 0);

  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent = CConfiguration();
  }
  ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "CURRENT.MKC", kConfigCurrent, nullptr, false, true, nullptr));
  EXPECT_EQ(Doc().m_cfgCurrent.GetName(), "Evening");
  EXPECT_TRUE(Doc().m_cfgCurrent.IsFromSchedule());
  EXPECT_EQ(Doc().m_cfgCurrent.GetProfileName(), "SPP_A") << "[SPP] counts in CURRENT.MKC";
  EXPECT_EQ(Doc().m_cfgCurrent.GetFigFileList().size(), 1u);
  EXPECT_EQ(Doc().m_cfgShown.GetName(), "Evening");
  EXPECT_EQ(Doc().m_nViewTab, kConfigCurrent);

  // an old CURRENT.MKC that starts with its streams, and one with an empty first line
  for (const std::string& first : {std::string("[STREAM]"), std::string("")}) {
    SCOPED_TRACE(first);
    const std::string stream = Morning().GetStreamList()[0].Format(1);
    ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + "CURRENT.MKC", first + "\r\n" +
                                                                       (first.empty() ? "[STREAM]\r\n" : "") + stream +
                                                                       "\r\n\r\n[MCI]\r\nCONFDEF END;\r\n"));
    ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "CURRENT.MKC", kConfigCurrent, nullptr, false, true, nullptr));
    EXPECT_EQ(Doc().m_cfgCurrent.GetName(), "CUR_CONFIG");
    EXPECT_FALSE(Doc().m_cfgCurrent.IsFromSchedule());
    EXPECT_EQ(Doc().m_cfgCurrent.GetStreamList().size(), 1u);
  }
}

// CURRENT.MKC cut off anywhere before its settings report (the last section, which is not
// read back) is no configuration: kept aside, CURRENT as it was. Cut inside the report,
// nothing that is read back is lost.
TEST_F(ConfigFiles, ACurrentMkcCutBeforeItsSettingsReportIsKeptAside) {
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent = Morning();
  }
  Doc().OnCommand(kCmdSaveCurrentConfig);
  const std::string whole = Slurp(ProgramFolder() + "CURRENT.MKC");
  struct Case {
    const char* where;
    std::string at;  // the file is cut just before this text (after it with "+")
    bool after;
    bool keptAside;
  };
  const Case cases[] = {
      {"inside the stream section", "[LABEL]", false, true},
      {"after the MCI block", "[FIGConfigData]", false, true},
      {"before the profile block", "[SPPContent]", false, true},
      {"inside the settings report's head", "Info]", false, true},
      {"inside the settings report", "[SystemInfo]\r\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    size_t cut = whole.find(c.at);
    ASSERT_NE(cut, std::string::npos) << c.at;
    if (c.after) cut += c.at.size() + 3;
    const std::string cutOff = whole.substr(0, cut);
    fs::remove(ProgramFolder() + "CURRENT.MKC.damaged");
    dialogs.errors.clear();
    ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + "CURRENT.MKC", cutOff));
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgCurrent = CConfiguration();
      Doc().m_cfgCurrent.SetName("Before");
    }
    const bool read =
        Doc().OpenConfigFile(ProgramFolder() + "CURRENT.MKC", kConfigCurrent, nullptr, true, true, nullptr);
    EXPECT_EQ(read, !c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(Doc().m_cfgCurrent.GetName(), "Before");
      EXPECT_EQ(Slurp(ProgramFolder() + "CURRENT.MKC.damaged"), cutOff);
      ASSERT_EQ(dialogs.errors.size(), 1u);
      EXPECT_NE(dialogs.errors[0].find("is damaged"), std::string::npos) << dialogs.errors[0];
    } else {
      EXPECT_EQ(Doc().m_cfgCurrent.GetName(), Morning().GetName());
      EXPECT_EQ(Doc().m_cfgCurrent.GetStreamList().size(), Morning().GetStreamList().size());
      EXPECT_TRUE(dialogs.errors.empty());
    }
  }
  fs::remove(ProgramFolder() + "CURRENT.MKC.damaged");
}

// A CURRENT.MKC that ends inside its MCI (cut off) is no configuration: it is kept aside
// and CURRENT stays as it was; lines that do not read are reported, not dropped in silence.
TEST_F(ConfigFiles, ACutOffCurrentMkcIsKeptAsideAndBadLinesAreReported) {
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent = Morning();
  }
  Doc().OnCommand(kCmdSaveCurrentConfig);
  const std::string whole = Slurp(ProgramFolder() + "CURRENT.MKC");
  const size_t cut = whole.find("CONFDEF END;");
  ASSERT_NE(cut, std::string::npos);
  const std::string cutOff = whole.substr(0, cut);
  fs::remove(ProgramFolder() + "CURRENT.MKC.damaged");
  ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + "CURRENT.MKC", cutOff));
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgCurrent = CConfiguration();
    Doc().m_cfgCurrent.SetName("Before");
  }
  EXPECT_FALSE(Doc().OpenConfigFile(ProgramFolder() + "CURRENT.MKC", kConfigCurrent, nullptr, true, true, nullptr));
  EXPECT_EQ(Doc().m_cfgCurrent.GetName(), "Before");
  EXPECT_FALSE(fs::exists(ProgramFolder() + "CURRENT.MKC"));
  EXPECT_EQ(Slurp(ProgramFolder() + "CURRENT.MKC.damaged"), cutOff);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_NE(dialogs.errors[0].find("ends inside its MCI block"), std::string::npos) << dialogs.errors[0];
  fs::remove(ProgramFolder() + "CURRENT.MKC.damaged");

  // the same file in a profile folder is refused with the operator's message, and stays
  fs::create_directories(ProgramFolder() + "SPP_A");
  ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + "SPP_A/Cut.MKC", cutOff));
  EXPECT_FALSE(Doc().OpenConfigFile(ProgramFolder() + "SPP_A/Cut.MKC", kConfigWork, nullptr, false, false, nullptr));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"File " + ProgramFolder() + "SPP_A/Cut.MKC cannot be loaded!"});
  EXPECT_TRUE(fs::exists(ProgramFolder() + "SPP_A/Cut.MKC"));

  // a stream line that does not read: left out, and the protocol file says so
  Doc().m_log.SwitchOn();
  std::string bad = whole;
  const size_t streams = bad.find("[STREAM]\r\n") + 10;
  bad.insert(streams, "not a stream line\r\n");
  ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + "CURRENT.MKC", bad));
  EXPECT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "CURRENT.MKC", kConfigCurrent, nullptr, true, true, nullptr));
  EXPECT_EQ(Doc().m_cfgCurrent.GetStreamList().size(), 1u);
  Doc().m_log.Flush();
  EXPECT_NE(ProtocolText().find("1 line(s) of its streams and labels do not read"), std::string::npos)
      << ProtocolText();
}

TEST_F(ConfigFiles, FigCopiesLongNamesMissingCopiesAndAFailedCopy) {
  CConfiguration cfg = Morning();
  cfg.GetFigFileList()[0].SetName("ABCDEFGHIJKLMN");
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, cfg, false, false));
  EXPECT_TRUE(fs::exists(ProgramFolder() + "SPP_A/Morning_ff/ABCDEFGHIJKL.FIG"));
  const std::string text = Slurp(ProgramFolder() + "SPP_A/Morning.MKC");
  EXPECT_NE(text.find("0 0 000 0 00 00 0 0000 ABCDEFGHIJKL\r\n"), std::string::npos);
  EXPECT_NE(text.find("[FF_ABCDEFGHIJKL]"), std::string::npos);

  // the copy is gone: the record comes from its list line
  fs::remove(ProgramFolder() + "SPP_A/Morning_ff/ABCDEFGHIJKL.FIG");
  CConfiguration read;
  boxes.Answer(platform::IDNO);
  ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "SPP_A/Morning.MKC", 10, &read, false, false, nullptr));
  ASSERT_EQ(read.GetFigFileList().size(), 1u);
  EXPECT_EQ(read.GetFigFileList()[0].GetName(), "ABCDEFGHIJKL");
  EXPECT_EQ(read.GetFigFileList()[0].GetFigText(), "");

  // a copy that cannot be written: FALSE, and the file on disk stays as it was
  fs::remove_all(ProgramFolder() + "SPP_A/Morning_ff");
  { std::ofstream(ProgramFolder() + "SPP_A/Morning_ff") << "in the way"; }
  EXPECT_FALSE(Doc().SaveConfigFile("Morning.MKC", false, Morning(), false, false));
  EXPECT_EQ(Slurp(ProgramFolder() + "SPP_A/Morning.MKC"), text);
  fs::remove(ProgramFolder() + "SPP_A/Morning_ff");
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A file written again from what was read from it is the same file: the configuration
// file and its FIG file copies, saved, opened and saved again three times.
TEST_F(ConfigFiles, AConfigurationOpenedAndSavedAgainIsTheSameFile) {
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, WithFigFiles(), false, false));
  const std::string file = Slurp(ProgramFolder() + "SPP_A/Morning.MKC");
  const std::map<std::string, std::string> copies = Copies("SPP_A/Morning_ff");
  const std::map<std::string, std::string> expected = {
      {"LABELS.FIG", "FIGFILE=LABELS\r\nType=NOCOND\r\nCharset=0\r\nERROR=N\r\nFIG_BPS=24\r\n\r\n[FIGFILE]\r\n" +
                         std::string(kLabelsText) + "\r\n"},
      {"TRAFFIC.DFF", "FIGFILE=TRAFFIC\r\nType=COND\r\nCharset=0\r\nERROR=N\r\n\r\n[ConditionalFIGFILE]\r\n"
                      "Cond=41 (0/13)\r\n" +
                          std::string(kTrafficText) + "\r\n\r\n"}};
  EXPECT_EQ(copies, expected);
  EXPECT_EQ(Occurrences(file, "[FIGFILE]"), 1u);
  EXPECT_EQ(Occurrences(file, "[ConditionalFIGFILE]"), 1u);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(
        Doc().OpenConfigFile(ProgramFolder() + "SPP_A/Morning.MKC", kConfigWork, nullptr, false, false, nullptr));
    const CConfiguration work = Doc().m_cfgWork;
    ASSERT_EQ(work.GetFigFileList().size(), 2u);
    EXPECT_EQ(work.GetFigFileList()[0].GetFigText(), kLabelsText);
    EXPECT_EQ(work.GetFigFileList()[1].GetFigText(), kTrafficText);
    ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, work, false, false));
    EXPECT_EQ(Slurp(ProgramFolder() + "SPP_A/Morning.MKC"), file);
    EXPECT_EQ(Copies("SPP_A/Morning_ff"), expected);
  }
}

// CURRENT.MKC over repeated takeovers: the configuration read from its file becomes
// CURRENT and CURRENT.MKC is written, which the next start reads and writes again; the
// same configuration gives the same CURRENT.MKC and the same copies each time.
TEST_F(ConfigFiles, CurrentMkcStaysTheSameOverRepeatedTakeovers) {
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, WithFigFiles(), false, false));
  std::string current;
  std::map<std::string, std::string> copies;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    CConfiguration next;
    ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "SPP_A/Morning.MKC", 10, &next, true, false, nullptr));
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgCurrent = next;
    }
    Doc().OnCommand(kCmdSaveCurrentConfig);
    if (round == 1) {
      current = Slurp(ProgramFolder() + "CURRENT.MKC");
      copies = Copies("CURRENT_ff");
      EXPECT_EQ(copies, Copies("SPP_A/Morning_ff"));
      EXPECT_EQ(Occurrences(current, "[FIGFILE]"), 1u);
      EXPECT_EQ(Occurrences(current, "[ConditionalFIGFILE]"), 1u);
    }
    EXPECT_EQ(Slurp(ProgramFolder() + "CURRENT.MKC"), current);
    EXPECT_EQ(Copies("CURRENT_ff"), copies);
    // the next start
    ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "CURRENT.MKC", kConfigCurrent, nullptr, false, true, nullptr));
    ASSERT_EQ(Doc().m_cfgCurrent.GetFigFileList().size(), 2u);
    EXPECT_EQ(Doc().m_cfgCurrent.GetFigFileList()[0].GetFigText(), kLabelsText);
    Doc().OnCommand(kCmdSaveCurrentConfig);
    EXPECT_EQ(Slurp(ProgramFolder() + "CURRENT.MKC"), current);
    EXPECT_EQ(Copies("CURRENT_ff"), copies);
  }
}

// Copies an earlier writer left with the block head once per write ("[FIGFILE]" three
// times, "[ConditionalFIGFILE]" twice) read as one, and are written back as one.
TEST_F(ConfigFiles, FigCopiesWithTheHeadSeveralTimesReadAsOne) {
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, WithFigFiles(), false, false));
  const std::string file = Slurp(ProgramFolder() + "SPP_A/Morning.MKC");
  const std::map<std::string, std::string> clean = Copies("SPP_A/Morning_ff");
  ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + "SPP_A/Morning_ff/LABELS.FIG",
                                "FIGFILE=LABELS\r\nType=NOCOND\r\nCharset=0\r\nERROR=N\r\nFIG_BPS=24\r\n\r\n"
                                "[FIGFILE]\r\n[FIGFILE]\r\n[FIGFILE]\r\n" +
                                    std::string(kLabelsText) + "\r\n"));
  ASSERT_TRUE(AtomicReplaceFile(ProgramFolder() + "SPP_A/Morning_ff/TRAFFIC.DFF",
                                "FIGFILE=TRAFFIC\r\nType=COND\r\nCharset=0\r\nERROR=N\r\n\r\n"
                                "[ConditionalFIGFILE]\r\nCond=41 (0/13)\r\n[ConditionalFIGFILE]\r\n" +
                                    std::string(kTrafficText) + "\r\n\r\n\r\n"));
  CConfiguration read;
  ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "SPP_A/Morning.MKC", 10, &read, true, false, nullptr));
  ASSERT_EQ(read.GetFigFileList().size(), 2u);
  EXPECT_EQ(read.GetFigFileList()[0].GetFigText(), kLabelsText);
  EXPECT_EQ(read.GetFigFileList()[1].GetFigText(), kTrafficText);
  EXPECT_EQ(read.GetFigFileList()[1].GetConditionWord(), 0x41);
  EXPECT_EQ(read.GetFigFileList()[1].GetCondExt(), 0x13);
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, read, false, false));
  EXPECT_EQ(Slurp(ProgramFolder() + "SPP_A/Morning.MKC"), file);
  EXPECT_EQ(Copies("SPP_A/Morning_ff"), clean);
}

// A save changes the view's configurations only when it saves what the view shows: WORK
// with unsaved edits keeps them through the other saves (CURRENT.MKC after a
// reconfiguration, a converted copy of another configuration), and through a save during
// whose wait for the core the operator changed the shown configuration once more.
TEST_F(ConfigFiles, ASaveWhileWorkHasEditsLosesNothing) {
  auto stream = [](const char* name) {
    CStreamData s;
    s.SetName(name);
    s.SetType(1);
    return s;
  };
  auto names = [](const CConfiguration& c) {
    std::string out;
    for (const CStreamData& s : c.GetStreamList()) out += (out.empty() ? "" : " ") + std::string(Trim(s.GetName()));
    return out;
  };
  auto saveShown = [this] {
    CConfiguration shown;
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      shown = Doc().m_cfgShown;
    }
    return Doc().SaveConfigFile("Morning.MKC", false, shown, false, false);
  };
  CConfiguration current = Morning();
  current.SetName("Evening");
  struct Case {
    const char* what;
    std::function<bool()> save;
    bool editDuringWait;
    const char* shown;  // the streams of the shown configuration afterwards
    const char* work;   // and of WORK
    bool modified;
  };
  const Case cases[] = {
      {"the shown WORK", saveShown, false, "Radio1 Edit", "Radio1 Edit", false},
      {"CURRENT.MKC", [&] { return Doc().SaveConfigFile(ProgramFolder() + "CURRENT.MKC", true, current, false, false); },
       false, "Radio1 Edit", "Radio1", true},
      {"a converted copy of another configuration",
       [&] {
         CConfiguration other = current;
         other.SetProfileName("SPP_B");
         return Doc().SaveConfigFile("Evening.MKC", false, other, false, false) &&
                fs::exists(ProgramFolder() + "SPP_B/Evening.MKC");
       },
       false, "Radio1 Edit", "Radio1", true},
      {"the shown WORK, changed during the wait", saveShown, true, "Radio1 Edit Late", "Radio1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgWork = Morning();
      Doc().m_cfgShown = Morning();
      Doc().m_cfgShown.GetStreamList().push_back(stream("Edit"));  // not yet stored into WORK
      Doc().m_cfgCurrent = current;
    }
    Doc().m_nViewTab = kConfigWork;
    Doc().SetModifiedFlag(true);
    duringWait = [&] {
      if (!c.editDuringWait) return;
      std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
      Doc().m_cfgShown.GetStreamList().push_back(stream("Late"));
    };
    EXPECT_TRUE(c.save());
    duringWait = nullptr;
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    EXPECT_EQ(names(Doc().m_cfgShown), c.shown);
    EXPECT_EQ(names(Doc().m_cfgWork), c.work);
    EXPECT_EQ(Doc().IsModified(), c.modified);
    EXPECT_EQ(Doc().m_cfgShown.GetName(), "Morning");
  }
  fs::remove_all(ProgramFolder() + "SPP_B");
}

// The file dialog's choice is read where it lies, blanks in its folders and its name
// included; only the configuration's name, taken from the title, has no blanks.
TEST_F(ConfigFiles, AChosenFileInAFolderWithBlanksIsRead) {
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, Morning(), false, false));
  const std::string folder = ProgramFolder() + "Folder With Blanks";
  fs::create_directories(folder);
  fs::copy_file(ProgramFolder() + "SPP_A/Morning.MKC", folder + "/My Morning.MKC", fs::copy_options::overwrite_existing);
  dialogs.fileChoice = FileDialogChoice{folder + "/My Morning.MKC", "My Morning"};
  ASSERT_TRUE(Doc().OpenConfigFile("", kConfigWork, nullptr, false, false, nullptr));
  EXPECT_TRUE(boxes.Texts().empty()) << ::testing::PrintToString(boxes.Texts());
  EXPECT_EQ(Doc().m_cfgWork.GetName(), "My_Morning");
  EXPECT_EQ(Doc().m_cfgWork.GetStreamList().size(), 1u);
  fs::remove_all(folder);
}

TEST_F(ConfigFiles, TheOperatorsMessages) {
  // 7035: no configuration under the name CURRENT
  EXPECT_FALSE(Doc().SaveConfigFile("current.MKT", false, Morning(), false, false));
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0],
            "It is not allowed to save a configuration with the name CURRENT !\nPlease choose a different name.");
  boxes.Clear();

  // 7034: Save As with a title of 13 characters; 12 pass
  {
    std::lock_guard<std::recursive_mutex> g(Doc().m_cs);
    Doc().m_cfgShown = Morning();
  }
  Doc().m_nViewTab = kConfigWork;
  dialogs.fileChoice = FileDialogChoice{ProgramFolder() + "SPP_A/ABCDEFGHIJKLM.MKC", "ABCDEFGHIJKLM"};
  EXPECT_FALSE(Doc().SaveConfigAs());
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0],
            "The name for the configuration ist to long.\n\nIt is limited to a maximum of 12 characters !");
  EXPECT_EQ(dialogs.fileRequests.back().defaultExtension, "MKC");
  boxes.Clear();
  dialogs.fileChoice = FileDialogChoice{ProgramFolder() + "SPP_A/ABCDEFGHIJKL.MKC", "ABCDEFGHIJKL"};
  EXPECT_TRUE(Doc().SaveConfigAs());
  EXPECT_TRUE(fs::exists(ProgramFolder() + "SPP_A/ABCDEFGHIJKL.MKC"));
  EXPECT_TRUE(boxes.Texts().empty());

  // 7012: a file outside its profile folder
  fs::create_directories(ProgramFolder() + "Elsewhere");
  boxes.Answer(platform::IDYES);
  EXPECT_TRUE(Doc().SaveConfigFile(ProgramFolder() + "Elsewhere/Noon.MKC", false, Morning(), false, false));
  EXPECT_EQ(boxes.Texts().back(), "You selected a wrong folder.\n\nShould the configuration saved in the correct folder?");
  EXPECT_TRUE(fs::exists(ProgramFolder() + "SPP_A/Noon.MKC"));
  EXPECT_FALSE(fs::exists(ProgramFolder() + "Elsewhere/Noon.MKC"));
  boxes.Answer(platform::IDNO);
  EXPECT_TRUE(Doc().SaveConfigFile(ProgramFolder() + "Elsewhere/Late.MKC", false, Morning(), false, false));
  EXPECT_TRUE(fs::exists(ProgramFolder() + "Elsewhere/Late.MKC"));
  boxes.Clear();

  // 32779 unless silent or CURRENT; Cancel in the file dialog reads nothing and says so
  EXPECT_FALSE(Doc().OpenConfigFile(ProgramFolder() + "SPP_A/None.MKT", kConfigWork, nullptr, false, false, nullptr));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"File " + ProgramFolder() + "SPP_A/None.MKT cannot be loaded!"}));
  EXPECT_FALSE(Doc().OpenConfigFile(ProgramFolder() + "SPP_A/None.MKT", kConfigWork, nullptr, true, false, nullptr));
  EXPECT_FALSE(Doc().OpenConfigFile(ProgramFolder() + "None.MKC", kConfigCurrent, nullptr, false, true, nullptr));
  EXPECT_EQ(boxes.Texts().size(), 1u);
  dialogs.fileChoice.reset();
  EXPECT_FALSE(Doc().OpenConfigFile("", kConfigWork, nullptr, false, false, nullptr));
  EXPECT_EQ(dialogs.fileRequests.back().filter, "Configurations *.MKT;*.MKC|*.MKT;*.MKC| All Files (*.*) |*.*||");
}

TEST_F(ConfigFiles, AudioStreamsTakeTheirCodecsAndAStreamThatNamesNoCodecGets255) {
  Doc().m_codecs[0][2].SetAddress(0x33);
  Doc().m_codecs[0][4].SetAddress(0x45);
  CConfiguration cfg = Morning();
  cfg.GetStreamList().clear();
  for (auto [id, address] : {std::pair<uint32_t, uint8_t>{3, 0}, {12, 4}, {7, 0x45}}) {
    CStreamData s;
    s.SetType(0);
    s.SetId(id);
    s.SetCodecAddress(address);
    cfg.GetStreamList().push_back(s);
  }
  ASSERT_TRUE(Doc().SaveConfigFile("Morning.MKC", false, cfg, false, false));
  CConfiguration read;
  ASSERT_TRUE(Doc().OpenConfigFile(ProgramFolder() + "SPP_A/Morning.MKC", 10, &read, true, false, nullptr));
  ASSERT_EQ(read.GetStreamList().size(), 3u);
  EXPECT_EQ(read.GetStreamList()[0].GetCodecAddress(), 0x33);
  EXPECT_TRUE(Doc().m_codecs[0][2].IsAssigned());
  EXPECT_EQ(read.GetStreamList()[1].GetCodecAddress(), kNoCodecAddress);
  EXPECT_EQ(read.GetStreamList()[2].GetId(), 5u);
}

}  // namespace
}  // namespace vyd::mainprogram::testing
