// The download program's own windows on the offscreen platform: the Software Download
// dialog (104: the kinds a device offers, labels and bars, default files from the INI
// file, keeping or replacing the file, Start and Cancel by the progress), the System
// Panel (165: local words, text to the device), the information report in the rich
// message box, and the main window against the emulated device (identification, no
// device, a missing port, the menu, a download under way).
// Pictures go into the build folder: download_dialog104.png (during a download),
// download_systempanel.png, download_report.png, download_richbox.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/QtText.h"
#include "download/DownloadKinds.h"
#include "download/DownloadMainDlg.h"
#include "download/InfoReport.h"
#include "download/OutputEdit.h"
#include "download/RichMessageDlg.h"
#include "download/SoftwareDownloadDlg.h"
#include "download/SystemPanelDlg.h"
#include "download/tests/DownloadBench.h"
#include "platform/IniFile.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::download::testing {
namespace {

namespace driver = platform::driver;

// The tests build the dialogs directly, drive their controls through the driver helpers or handler
// calls, and read back texts, states and telegrams. One QApplication serves the whole suite, and
// version.ini is removed before a test starts, so default files come from the built-in names
// unless the test writes its own entries. The boxes member records the message boxes that the main
// window tests read back. The later tests need the emulated device: they set it up first, start
// the window and then wait, handling messages, for the effect.
class DownloadWindows : public ::testing::Test {
 protected:
  // QApplication keeps a reference to argc and to the argv array for its whole life, so these are
  // static and not locals of this call. The application is never deleted here and lives until the
  // process ends; the instance check keeps a second one from being made, which Qt does not allow.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "download_window_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    platform::QtMessagePump::Install();
  }
  // Removing the file before the test, not after it, also clears what an aborted earlier run left
  // behind. Without this, a FileNameT3 entry written by one test would change the default file
  // another one expects.
  void SetUp() override { std::filesystem::remove(platform::StationFolder() / "version.ini"); }
  static void SavePicture(QWidget* window, const std::string& name) {
    // VYD_BUILD_DIR must be set, or the picture counts as a failure. The ASSERT macros leave just
    // this function, so the calling test goes on with its remaining checks.
    const char* build = std::getenv("VYD_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    // Pending layout and paint events are handled first, so that the grabbed picture shows the
    // window's current state.
    QApplication::processEvents();
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString((std::filesystem::path(build) / name).string()), "PNG"));
  }
  static std::string Station(const std::string& name) { return (platform::StationFolder() / name).string(); }
  platform::ScriptedMessageService boxes;
};

// A device object with a hardware byte and boards of these types, without a line.
void MakeDevice(CKorva& k, uint8_t hardware, std::vector<uint8_t> types) {
  k.DeviceInfo().SetType(hardware);
  k.WithBoards([&](CAudioBoardList& list) {
    list.ResizeBoards(types.size(), nullptr, 0);
    // Addresses count up from 0x85 and parameter 24 takes the type: types {11, 2} give a board of
    // type 11 at 0x85 and one of type 2 at 0x86. An empty list leaves a device with a hardware
    // byte and no boards.
    for (size_t i = 0; i < types.size(); ++i) {
      list.Board(i)->SetAddress(static_cast<uint8_t>(0x85 + i));
      list.Board(i)->SetParameter(24, types[i]);
    }
  });
}

std::vector<std::string> Kinds(CSoftwareDownloadDlg& d) { return driver::Entries(&d, IDC_DL_KIND); }

TEST_F(DownloadWindows, TheKindsFollowTheDeviceAndItsFirstBoard) {
  struct Case {
    uint8_t hardware;
    std::vector<uint8_t> boards;
    bool showAll;
    std::vector<std::string> kinds;
  };
  // The second case shows that the first board decides: boards {11, 2} offer the encoder and not
  // the codec that a 2 alone would bring. Hardware 0x08 adds the S0 entry whatever the boards are.
  // The last case has no boards, yet showAll lists six kinds.
  const Case cases[] = {
      {0x00, {11}, false, {"QIB Software", "Audio Encoder Software"}},
      {0x08, {11, 2}, false, {"QIB Software", "Audio Encoder Software", "S0 Interface Software"}},
      {0x00, {2}, false, {"QIB Software", "Audio Codec Software"}},
      {0x00, {6}, false, {"QIB Software", "Audio Decoder Board Software"}},
      {0x00, {8}, false, {"QIB Software", "Audio Decoder Software"}},
      {0x00, {}, false, {"QIB Software"}},
      {0x00, {},
       true,
       {"QIB Software", "Audio Codec Software", "Audio Decoder Board Software", "Audio Decoder Software",
        "Audio Encoder Software", "S0 Interface Software"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds.size());
    CKorva k;
    MakeDevice(k, c.hardware, c.boards);
    CSoftwareDownloadDlg d;
    d.AttachDevice(&k);
    // The flag has to be set before Create, because the list is checked straight after it with no
    // further FillKinds.
    d.m_showAll = c.showAll;
    d.Create();
    EXPECT_EQ(Kinds(d), c.kinds);
    EXPECT_EQ(driver::Text(&d, IDC_DL_KIND), "QIB Software");
    d.EndDialog(platform::IDCANCEL);
  }
  // With no device attached there is no model to choose by, so the default file stays at "qib_",
  // where a device of hardware 0x08 gets "qib_m".
  CSoftwareDownloadDlg none;
  none.Create();
  EXPECT_EQ(Kinds(none), std::vector<std::string>{"QIB Software"});
  EXPECT_EQ(none.windowTitle(), QString("Software Download"));
  EXPECT_EQ(driver::Text(&none, IDC_DL_FILE), Station("qib_"));
  none.EndDialog(platform::IDCANCEL);
}

TEST_F(DownloadWindows, EachKindHasItsLabelsBarsAndDefaultFile) {
  struct Case {
    const char* kind;
    const char* l1002;
    const char* l1003;
    const char* l1004;
    const char* file;
  };
  // An empty label stands for a part the kind does not have, and its bar must then be hidden. S0
  // has two parts and so no third bar; the encoder lacks the first bar and the decoder the second.
  const Case cases[] = {
      {"QIB Software", "Program :", "Data :", "Eprom :", "qib_m"},
      {"S0 Interface Software", "1TR6 :", "DSS1 :", "", "S0"},
      {"Audio Codec Software", "Decoder :", "Encoder :", "Controller :", "la_v"},
      {"Audio Encoder Software", "", "Encoder :", "Controller :", "le_v"},
      {"Audio Decoder Software", "Decoder :", "", "Controller :", "dc_v"},
      {"Audio Decoder Board Software", "Decoder :", "Encoder :", "Controller :", "l2_v"},
  };
  CKorva k;
  MakeDevice(k, 0x08, {});  // a KORVA T1
  CSoftwareDownloadDlg d;
  d.AttachDevice(&k);
  // The device has no boards, so without this flag the codec, encoder and decoder kinds could not
  // be chosen in the loop.
  d.m_showAll = true;
  d.Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(driver::ChooseText(&d, IDC_DL_KIND, c.kind));
    EXPECT_EQ(driver::Text(&d, IDC_DL_LABEL_1002), c.l1002);
    EXPECT_EQ(driver::Text(&d, IDC_DL_LABEL_1003), c.l1003);
    EXPECT_EQ(driver::Text(&d, IDC_DL_LABEL_1004), c.l1004);
    // The first character of an empty label is the terminating zero, so the expected value is
    // false for it. Qt reports a widget as visible only while its parents are shown too, so this
    // also relies on Create having put the dialog on show.
    EXPECT_EQ(d.m_bar1002->isVisible(), *c.l1002 != 0);
    EXPECT_EQ(d.m_bar1003->isVisible(), *c.l1003 != 0);
    EXPECT_EQ(d.m_bar1004->isVisible(), *c.l1004 != 0);
    EXPECT_EQ(driver::Text(&d, IDC_DL_FILE), Station(c.file));
  }
  d.EndDialog(platform::IDCANCEL);
}

TEST_F(DownloadWindows, TheSameKindKeepsTheFileAndAnotherOneTakesItsDefault) {
  CKorva k;
  MakeDevice(k, 0x08, {11});
  CSoftwareDownloadDlg d;
  d.AttachDevice(&k);
  d.Create();
  d.m_filePath = "/tmp/chosen";
  // UpdateData(false) carries the member into the edit field. Without it the field would still
  // show the default file, and the next check could not tell a kept file from a reset one.
  d.UpdateData(false);
  ASSERT_TRUE(driver::ChooseText(&d, IDC_DL_KIND, "QIB Software"));
  EXPECT_EQ(driver::Text(&d, IDC_DL_FILE), "/tmp/chosen");
  ASSERT_TRUE(driver::ChooseText(&d, IDC_DL_KIND, "Audio Encoder Software"));
  EXPECT_EQ(driver::Text(&d, IDC_DL_FILE), Station("le_v"));
  // identification takes the encoder away: QIB is selected with its default file
  k.ClearBoards();
  // The hardware byte is still 0x08, so S0 stays in the list while the encoder goes. The selected
  // kind no longer exists, and the file belonging to it must not stay behind under QIB.
  d.FillKinds();
  EXPECT_EQ(Kinds(d), (std::vector<std::string>{"QIB Software", "S0 Interface Software"}));
  EXPECT_EQ(driver::Text(&d, IDC_DL_KIND), "QIB Software");
  EXPECT_EQ(driver::Text(&d, IDC_DL_FILE), Station("qib_m"));
  d.EndDialog(platform::IDCANCEL);
}

TEST_F(DownloadWindows, TheIniFileGivesTheDefaultFilesByModel) {
  platform::IniFile ini(platform::StationFolder() / "version.ini");
  ini.WriteString("QIB", "FileNameT3", "/opt/software/qib_t3_v5");
  ini.WriteString("QIB", "FileName", "qib_v9");
  ini.WriteString("S0", "FileName", "s0_v2");
  const std::string path = DefaultIniPath("");
  EXPECT_EQ(path, Station("version.ini"));
  // Hardware 0x10 reads the key FileNameT3, and its absolute path is taken as it stands. With no
  // device, or one whose type is not known yet, the plain FileName is used, and the relative
  // "qib_v9" is put into the station folder.
  CKorva t3;
  t3.DeviceInfo().SetType(0x10);
  EXPECT_EQ(DefaultSoftwareFile(path, kKindQib, &t3), "/opt/software/qib_t3_v5");
  EXPECT_EQ(DefaultSoftwareFile(path, kKindQib, nullptr), Station("qib_v9"));
  CKorva unknown;
  EXPECT_EQ(DefaultSoftwareFile(path, kKindQib, &unknown), Station("qib_v9"));
  CKorva t4;
  t4.DeviceInfo().SetType(0x00);
  // A known model without its own key falls back to the built-in "qib_m", not to the plain
  // FileName: "qib_v9" is in the file here and must not be taken. S0 is different, since its plain
  // FileName counts for this same device.
  EXPECT_EQ(DefaultSoftwareFile(path, kKindQib, &t4), Station("qib_m"));
  EXPECT_EQ(DefaultSoftwareFile(path, kKindS0, &t4), Station("s0_v2"));
  // a file named on the command line
  platform::IniFile other(platform::StationFolder() / "mine.ini");
  other.WriteString("Codec", "FileName", "la_v7");
  EXPECT_EQ(DefaultSoftwareFile(DefaultIniPath("mine.ini"), kKindAudioCodec, nullptr), Station("la_v7"));
  // a value of more than 99 characters is cut as the 100-character buffer cuts it
  ini.WriteString("Decoder", "FileName", std::string(120, 'd'));
  EXPECT_EQ(DefaultSoftwareFile(path, kKindAudioDecoder, nullptr), Station(std::string(99, 'd')));
  EXPECT_EQ(RemoveExtension("/a/b.c/name.gpb"), "/a/b.c/name");
  // A dot in a folder name is no extension: "b.c" must stay whole when the last part of the path
  // has no dot.
  EXPECT_EQ(RemoveExtension("/a/b.c/name"), "/a/b.c/name");
  EXPECT_EQ(BrowseFilterOf(kKindQib).filter, std::string("QIB Files|*.pb;*.?pb|All Files (*.*)|*.*||"));
  EXPECT_EQ(BrowseFilterOf(kKindAudioDecoder).defaultExt, std::string("4"));
}

TEST_F(DownloadWindows, TheProgressEnablesStartOrCancel) {
  CKorva k;
  CSoftwareDownloadDlg d;
  d.AttachDevice(&k);
  d.Create();
  auto enabled = [&](int id) { return platform::FindControl(&d, id)->isEnabled(); };
  EXPECT_TRUE(enabled(IDC_DL_START));
  EXPECT_FALSE(enabled(IDC_DL_CANCEL));
  // The values are 40 and 20 for the first two bars, 0 for the third, 2 retries and running = 1.
  // The running value switches the buttons: 1 locks everything but Cancel, and 0 gives Start back.
  DownloadProgress p{40, 20, 0, 2, 1};
  EXPECT_TRUE(d.OnCopyData(kProgressCopyDataId, &p, sizeof p));
  EXPECT_FALSE(enabled(IDC_DL_START));
  EXPECT_FALSE(enabled(platform::IDCANCEL));
  EXPECT_FALSE(enabled(IDC_DL_BROWSE));
  EXPECT_FALSE(enabled(IDC_DL_KIND));
  EXPECT_TRUE(enabled(IDC_DL_CANCEL));
  EXPECT_EQ(d.m_bar1002->value(), 40);
  EXPECT_EQ(d.m_bar1003->value(), 20);
  EXPECT_EQ(driver::Text(&d, IDC_DL_RETRIES), "2");
  // the window does not close while the download reports into it
  d.close();
  EXPECT_TRUE(d.IsRunning());
  // another data word is not a progress report
  DownloadProgress q{0, 0, 0, 0, 0};
  EXPECT_FALSE(d.OnCopyData(1005, &q, sizeof q));
  EXPECT_TRUE(enabled(IDC_DL_CANCEL));
  EXPECT_TRUE(d.OnCopyData(kProgressCopyDataId, &q, sizeof q));
  EXPECT_TRUE(enabled(IDC_DL_START));
  EXPECT_FALSE(enabled(IDC_DL_CANCEL));
  // Cancel sets the cancel word and the event
  d.OnCancelDownload();
  EXPECT_EQ(d.m_cancel.load(), 1);
  EXPECT_TRUE(d.m_cancelEvent.IsSet());
  d.EndDialog(platform::IDCANCEL);
}

TEST_F(DownloadWindows, TheSystemPanelKnowsItsLocalWordsInAnyCase) {
  DownloadBench bench;
  bench.Connect();
  CSystemPanelDlg panel;
  panel.Attach(&bench.korva);
  panel.show();
  // Typing and then pressing the default button is how a text is sent. The ASSERT macros end only
  // the lambda, so a failed input shows up again in the checks that follow.
  auto send = [&](const std::string& text) {
    ASSERT_TRUE(driver::Type(&panel, IDC_PANEL_INPUT, text));
    ASSERT_TRUE(driver::Click(&panel, platform::IDOK));
  };
  // telegrams pile up while the device holds its acknowledgements
  bench.device.Line().HoldAcks();
  // One of the three requests leaves the queue and waits for its acknowledgement, so two stay
  // behind. That fixed number is what "out tg count 2" is checked against.
  for (int i = 0; i < 3; ++i) bench.korva.RequestStatus(false);
  ASSERT_TRUE(WaitUntil([&] { return bench.korva.Interface()->GetSendQueueCount() == 2; }))
      << bench.korva.Interface()->GetSendQueueCount();
  send("OutTgCount");
  EXPECT_NE(panel.Output()->Text().find("out tg count 2"), std::string::npos);
  // This has to come while the acknowledgements are still held. After ReleaseAcks the queue would
  // empty by itself, and a count of 0 would prove nothing about the deletion.
  send("DELBUFFERS");
  EXPECT_NE(panel.Output()->Text().find("buffers deleted\r\nout tg count 0"), std::string::npos);
  EXPECT_EQ(bench.korva.Interface()->GetSendQueueCount(), 0u);
  bench.device.Line().ReleaseAcks();
  send("resetErrorCounter");
  EXPECT_NE(panel.Output()->Text().find("error counter reseted"), std::string::npos);
  send("showerrorcounter");
  EXPECT_NE(panel.Output()->Text().find("TG sended:"), std::string::npos);
  EXPECT_NE(panel.Output()->Text().find(": CRC message"), std::string::npos);
  // the input is selected, so the next typing replaces it
  auto* input = platform::FindControlAs<QLineEdit>(&panel, IDC_PANEL_INPUT);
  EXPECT_EQ(input->selectedText(), QString("showerrorcounter"));
  // any other text goes to the device, and its answer comes into the output
  bench.device.SetConsoleAnswer("show version", {{0x72, "QIB 2.05"}});
  // The length is noted before sending, so the search below looks just at telegrams that came
  // after this point and not at those from connecting.
  const size_t before = bench.device.Line().History().size();
  send("show version");
  ASSERT_TRUE(WaitUntil([&] { return panel.Output()->Text().find("QIB 2.05") != std::string::npos; }));
  bool sent = false;
  const auto history = bench.device.Line().History();
  for (size_t i = before; i < history.size(); ++i) {
    const auto& t = history[i].telegram;
    // Byte 5 holds the telegram type, the text starts at byte 6 and the last byte does not belong
    // to it. The 12 characters of "show version" thus make a telegram of 19 bytes. The size check
    // comes first so that short telegrams are not read past their end and the text range never
    // runs backwards.
    if (t.size() > 6 && t[5] == TGT_TEXT) sent = std::string(t.begin() + 6, t.end() - 1) == "show version";
  }
  EXPECT_TRUE(sent);
  SavePicture(&panel, "download_systempanel.png");
  EXPECT_EQ(panel.windowTitle(), QString("System Panel"));
  // "Schließen" only hides the panel
  ASSERT_TRUE(driver::Click(&panel, platform::IDCANCEL));
  EXPECT_FALSE(panel.isVisible());
  EXPECT_TRUE(panel.IsWindowCreated());
}

// The device object was never connected, so there is no queue to ask. The word must leave the
// output empty and not print a count of 0.
TEST_F(DownloadWindows, ALocalWordWithoutAnInterfaceDoesNothing) {
  CKorva k;
  CSystemPanelDlg panel;
  panel.Attach(&k);
  ASSERT_TRUE(driver::Type(&panel, IDC_PANEL_INPUT, "outtgcount"));
  ASSERT_TRUE(driver::Click(&panel, platform::IDOK));
  EXPECT_EQ(panel.Output()->Text(), "");
}

TEST_F(DownloadWindows, TheReportShowsTheDeviceAndItsBoardsWithEscapedTexts) {
  CKorva plain;
  plain.DeviceInfo().SetType(0x00);
  const std::string bare = BuildInfoReport(plain);
  EXPECT_NE(bare.find("Hardware Version:"), std::string::npos);
  EXPECT_NE(bare.find("Software Version QIB:"), std::string::npos);
  EXPECT_EQ(bare.find("S0 Interface Software Version:"), std::string::npos);
  EXPECT_EQ(bare.find("Detected Audio Boards:"), std::string::npos);
  // Braces and the backslash are control characters in RTF. Left as they are, they would open or
  // close a group or start a control word, and the text after them would be lost or misread.
  EXPECT_EQ(RtfEscape("a{b}\\c"), "a\\{b\\}\\\\c");

  DownloadBench bench;
  korva::DownloadBoardModel codec;
  codec.address = 0x85;
  // The name holds the three characters that need escaping: it must appear in the report as
  // Stu\{dio\}\\1 and in the shown box as Stu{dio}\1 again.
  codec.name = "Stu{dio}\\1";
  korva::DownloadBoardModel qx5;
  qx5.address = 0x86;
  qx5.parameters = {{24, 18}, {54, 0}};
  qx5.listName = "QX5 Unit";
  bench.device.UpdateUnit(0, [&](korva::DownloadUnitModel& u) {
    u.hardwareType = 0x08;  // with an S0 interface
    u.boards = {codec, qx5};
  });
  bench.Connect();
  ASSERT_TRUE(bench.korva.RequestCodecList(true, 6));
  // The answers arrive later, while WaitUntil handles messages. The waits below take a new
  // BoardsCopy at every turn, so they see what the answers have put into the device object; index
  // 0 is the codec and 1 the QX5, in the order of u.boards.
  for (CAudioCodecBoard& b : bench.korva.BoardsCopy()) {
    b.RequestParameterList();
    b.RequestBoardInformation();
  }
  ASSERT_TRUE(WaitUntil([&] { return bench.korva.BoardsCopy()[0].Name() == "Stu{dio}\\1"; }));
  ASSERT_TRUE(WaitUntil([&] { return bench.korva.BoardsCopy()[1].IsQx5(); }));
  const std::string report = BuildInfoReport(bench.korva);
  EXPECT_NE(report.find("S0 Interface Software Version:}\\tab 1.03"), std::string::npos);
  EXPECT_NE(report.find("Stu\\{dio\\}\\\\1"), std::string::npos);
  EXPECT_EQ(report.find("Stu{dio}"), std::string::npos);
  // The QX5 row ends with four cells holding a single blank. They must be written even without a
  // value, or the tab stops of the row would no longer match the heading.
  EXPECT_NE(report.find("\\tab yes\\tab " + bench.korva.BoardsCopy()[1].Name() + "\\tab  \\tab  \\tab  \\tab  \\par"),
            std::string::npos);

  CRichMessageDlg box;
  box.m_title = "Information";
  box.SetBody(report, true);
  box.AddButton(1, true, true, " Close ");
  box.Build();
  box.show();
  // The plain text is read back from the rich text control, so this checks that the report is
  // valid input for it and not only that the string was built as expected.
  const std::string shown = FromQString(box.Body()->toPlainText());
  EXPECT_NE(shown.find("Stu{dio}\\1"), std::string::npos);
  EXPECT_NE(shown.find("Detected Audio Boards:"), std::string::npos);
  EXPECT_NE(shown.find("Address\tType\tAES/EBU"), std::string::npos);
  EXPECT_EQ(box.windowTitle(), QString("Information"));
  SavePicture(&box, "download_report.png");
  box.close();
}

TEST_F(DownloadWindows, ARichBoxIsNeverNarrowerThanItsButtons) {
  CRichMessageDlg box;
  box.SetBody("OK", false);
  // The first flag makes a button the default one that Enter presses, the second the cancel
  // button. None of the three has the second flag, which is what the close box and Escape checks
  // below depend on.
  box.AddButton(10, true, false, "First button");
  box.AddButton(11, false, false, "Second");
  box.AddButton(12, false, false, "Third one");
  box.Build();
  box.show();
  EXPECT_LT(box.BodyWidth(), box.ButtonRowWidth());
  EXPECT_GE(box.width(), box.ButtonRowWidth());
  for (QPushButton* b : box.Buttons()) {
    EXPECT_GE(b->x(), 0);
    EXPECT_LE(b->x() + b->width(), box.width());
  }
  // no cancel button: no close box, Escape is ignored
  EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the visibility can be checked at once without
  // waiting.
  QApplication::sendEvent(&box, &escape);
  EXPECT_TRUE(box.isVisible());
  SavePicture(&box, "download_richbox.png");
  // Enter ends it with the default id
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  box.Buttons()[0]->setFocus();
  QApplication::sendEvent(&box, &enter);
  EXPECT_EQ(box.result(), 10);

  // a long text makes a wide box that keeps its height of the 768-pixel width
  CRichMessageDlg wide;
  // The 400 letters have no space between them and so no place to wrap, which forces a wide body.
  // The one button is also a cancel button, so this box does have a close box.
  wide.SetBody(std::string(400, 'w') + " end", false);
  wide.AddButton(1, true, true, "OK");
  wide.Build();
  EXPECT_GT(wide.BodyWidth(), 700);
  EXPECT_TRUE(wide.windowFlags() & Qt::WindowCloseButtonHint);
}

// ---- the main window against the emulated device

class MainWindowBench {
 public:
  // The constructor prepares the device, its loaders and the port setting but makes no window. A
  // test can thus change the units, silence the line or write the INI file before Start, where
  // identification begins.
  explicit MainWindowBench(bool mapPort = true) {
    EXPECT_TRUE(device.Start());
    loaders = std::make_unique<korva::DownloadLoaders>(device);
    korva::DownloadLoaders::BootSettings boot;
    boot.signDelayMs = 4000;
    loaders->SetBoot(boot);
    // The stored section is cleared first, so that settings from an earlier test cannot choose
    // another port or option.
    platform::AppProfile("Download").DeleteSection(kSection);
    SetPortSetting("Port", "COM1");
    // The setting names COM1 in both cases; only the path behind it differs, so the failure comes
    // from opening the port and not from a missing setting.
    MapPort("COM1", mapPort ? device.PortPath() : "/dev/does-not-exist-vyd");
  }
  ~MainWindowBench() {
    // The window goes first, while the device it talks to is still there. The loaders follow, as
    // they were built on the device, and the device stops last.
    if (dialog) {
      dialog->EndDialog(platform::IDCANCEL);
      dialog.reset();
    }
    loaders.reset();
    device.Stop();
  }
  void Start() {
    dialog = std::make_unique<CDownloadMainDlg>();
    dialog->Create();
  }
  korva::DownloadDevice device;
  std::unique_ptr<korva::DownloadLoaders> loaders;
  std::unique_ptr<CDownloadMainDlg> dialog;
};

TEST_F(DownloadWindows, TheMainWindowIdentifiesTheDeviceAndRunsAQibDownload) {
  MainWindowBench b;
  b.device.UpdateUnit(0, [](korva::DownloadUnitModel& u) {
    // Hardware 0x10 and one board of type 11 make three kinds: QIB, encoder and S0. Before
    // identification the list has QIB alone, so the count of 3 below shows that the device's
    // answers have arrived.
    u.hardwareType = 0x10;
    korva::DownloadBoardModel e;
    e.parameters = {{24, 11}, {54, 0}};
    u.boards = {e};
  });
  // The two files have different lengths and seeds, so the loader's copy can be matched to
  // main.gpb without doubt. The INI entry names them by their common base without an extension.
  const auto program = Pattern(500, 1);
  WriteFixture("main.gpb", program);
  WriteFixture("main.gyb", Pattern(300, 2));
  platform::IniFile(platform::StationFolder() / "version.ini").WriteString("QIB", "FileNameT3", FixtureBase("main"));
  b.Start();
  CDownloadMainDlg& d = *b.dialog;
  d.SetIniPath(DefaultIniPath(""));
  ASSERT_TRUE(WaitUntil([&] { return Kinds(d).size() == 3; }, 20000));
  EXPECT_EQ(Kinds(d), (std::vector<std::string>{"QIB Software", "Audio Encoder Software", "S0 Interface Software"}));
  EXPECT_EQ(d.TimerId(), kPollTimer);
  EXPECT_EQ(d.windowTitle(), QString("Software Download"));
  // The INI path was set after the window had started, so the default file is worked out again
  // here before it is checked.
  d.SetDefaultFile();
  EXPECT_EQ(driver::Text(&d, IDC_DL_FILE), FixtureBase("main"));
  // the menu: its three entries, and the check mark of 1047 follows the flag
  ASSERT_NE(d.SystemPopup(), nullptr);
  const auto actions = d.SystemPopup()->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QString("COM Port"));
  EXPECT_EQ(actions[2]->text(), QString("Show All Download Selections"));
  d.SendCommand(ID_SHOW_ALL_SELECTIONS);
  EXPECT_EQ(Kinds(d).size(), 6u);
  // The command changes the flag and the list at once, but the check mark follows only when
  // UpdateMenu runs, so it is called before the mark is read.
  d.UpdateMenu();
  EXPECT_TRUE(actions[2]->isChecked());
  d.SendCommand(ID_SHOW_ALL_SELECTIONS);
  d.UpdateMenu();
  EXPECT_FALSE(actions[2]->isChecked());
  const auto sys = d.SystemMenu()->actions();
  ASSERT_EQ(sys.size(), 5);
  EXPECT_EQ(sys[1]->text(), QString("&COM Port"));
  EXPECT_EQ(sys[2]->text(), QString("&System Panel"));
  EXPECT_EQ(FromQString(sys[4]->text()), kAboutMenuText);
  EXPECT_FALSE(d.OnSysCommand(0xF060));

  // a QIB download under way: a picture of dialog 104, then it ends
  korva::DownloadLoaders::BootSettings boot;
  boot.signDelayMs = 4000;
  boot.flashBytes = korva::Bytes{'y', 'p', '`', '`', '`'};
  b.loaders->SetBoot(boot);
  ASSERT_TRUE(driver::Click(&d, IDC_DL_START));
  // The third bar at 25 shows that the download is past its start and not yet finished. The
  // picture and the checks up to Cancel need it to be still running.
  ASSERT_TRUE(WaitUntil([&] { return d.m_bar1004->value() == 25; }, 30000));
  EXPECT_FALSE(platform::FindControl(&d, IDC_IDENTIFY_HARDWARE)->isEnabled());
  EXPECT_TRUE(platform::FindControl(&d, IDC_DL_CANCEL)->isEnabled());
  // Identify Hardware does nothing while a download runs
  const size_t before = b.device.Line().History().size();
  // The button is disabled, so the handler is called directly to show that it refuses by itself;
  // the device's history must not grow.
  d.OnIdentifyHardware();
  EXPECT_EQ(b.device.Line().History().size(), before);
  SavePicture(&d, "download_dialog104.png");
  EXPECT_EQ(b.loaders->BootFile(0), program);
  ASSERT_TRUE(driver::Click(&d, IDC_DL_CANCEL));
  ASSERT_TRUE(WaitUntil([&] { return d.Device().JoinDownload(0); }, 30000));
  // The worker's end and the handling of its last progress report are two separate things, so both
  // are waited for before the final button states are read.
  ASSERT_TRUE(WaitUntil([&] { return platform::FindControl(&d, IDC_DL_START)->isEnabled(); }));
  EXPECT_TRUE(platform::FindControl(&d, IDC_IDENTIFY_HARDWARE)->isEnabled());
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"KORVA was reseted", "Download failed"}));
  EXPECT_EQ(d.MessageLines().front(), "Resetting System to Start Booting");
}

TEST_F(DownloadWindows, WithoutADeviceIdentificationFailsAndTheWaitWindowSaysNoConnection) {
  MainWindowBench b;
  // The line must be silent before Start, or the device could answer the first request and
  // identification would succeed.
  b.device.Line().SetSilent(true);
  const auto started = std::chrono::steady_clock::now();
  b.Start();
  CDownloadMainDlg& d = *b.dialog;
  ASSERT_TRUE(WaitUntil([&] { return !boxes.Texts().empty(); }, 30000));
  // the device information was waited for 6 s
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(5900));
  const auto shown = boxes.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kIdentifyFailedText);
  EXPECT_EQ(shown[0].caption, "Error");
  // The type word combines button and icon flags; the mask leaves the icon part alone for the
  // comparison.
  EXPECT_EQ(shown[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
  // the link was reported down while the identification waited (three attempts given
  // up): the wait window took the text, and the end of the identification hid it
  EXPECT_EQ(d.WaitWindow().Text(), kNoConnectionText);
  EXPECT_EQ(d.Device().GetLinkState(), 0);
  EXPECT_EQ(d.TimerId(), kPollTimer);
  EXPECT_EQ(Kinds(d), std::vector<std::string>{"QIB Software"});
}

TEST_F(DownloadWindows, APortThatDoesNotExistGivesOnlyItsMessageAndTheTimerRuns) {
  MainWindowBench b(false);
  b.Start();
  CDownloadMainDlg& d = *b.dialog;
  // The timer id becomes nonzero when the start-up is through, also when the port failed, so it
  // serves as the sign that the window has settled.
  ASSERT_TRUE(WaitUntil([&] { return d.TimerId() != 0; }, 20000));
  // the message, then the port that did not open, its path and the reason
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{std::string(kPortNotOpenedText) +
                                                    "\n\nCOM1 (/dev/does-not-exist-vyd): No such file or directory"});
  EXPECT_EQ(boxes.Shown()[0].caption, "Error");
  // the poll timer fires without a port and nothing else happens
  WaitUntil([] { return false; }, 4000);
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_TRUE(b.device.Line().History().empty());
}

// A device that takes no telegrams (here: its port cannot be opened, so nothing leaves
// the send queue): the poll asks again only when its last request has gone out, so the
// send queue does not grow with the ticks of the timer.
TEST_F(DownloadWindows, ThePollAsksAgainOnlyWhenItsLastRequestHasGoneOut) {
  MainWindowBench b(false);
  b.Start();
  CDownloadMainDlg& d = *b.dialog;
  ASSERT_TRUE(WaitUntil([&] { return d.TimerId() != 0; }, 20000));
  CComInterface* port = d.Device().Interface();
  ASSERT_NE(port, nullptr);
  // One tick is made by hand so that a request is surely queued, whether or not the real timer has
  // fired yet. The start-up may have queued others, hence "at least 1" and a comparison with the
  // count found here.
  d.OnPollTimer();
  const size_t queued = port->GetSendQueueCount();
  EXPECT_GE(queued, 1u);
  for (int tick = 0; tick < 10; ++tick) d.OnPollTimer();
  EXPECT_EQ(port->GetSendQueueCount(), queued);
  // once the queue is empty, the next tick asks
  port->FlushQueues();
  d.OnPollTimer();
  EXPECT_EQ(port->GetSendQueueCount(), 1u);
}

}  // namespace
}  // namespace vyd::download::testing
