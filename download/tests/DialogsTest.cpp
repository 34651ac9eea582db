// The download program's dialogs on the offscreen platform: the port settings dialog
// (130) with its presets and values, the settings loop of the serial interface through
// it, the login dialog (162) and a login through it against the emulated device, the
// wait window (164), and the About box (100) with its link labels and animated pictures.
// Pictures of the dialogs go into the build folder (download_rs232.png,
// download_login.png, download_wait.png, download_about.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/QtText.h"
#include "download/AboutDlg.h"
#include "download/LoginDlg.h"
#include "download/QtDeviceDialogs.h"
#include "download/Rs232ParameterDlg.h"
#include "download/WaitDlg.h"
#include "download/tests/DeviceBench.h"
#include "platform/MessageService.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::download::testing {
namespace {

namespace driver = platform::driver;

// Supplies the Qt application and two helpers. A modal dialog keeps the test's thread inside the
// call that opened it, so a test hands its clicks to WhenModal beforehand and they run from within
// the dialog's own event loop.
class DownloadDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps using argc and argv for as long as it exists, which is longer than this
    // call, so they have to be static.
    static int argc = 1;
    static char name[] = "download_dialog_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one that already exists is used as it is.
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
    platform::QtMessagePump::Install();
  }

  // Saves a picture of the window into the build folder.
  static void SavePicture(QWidget* window, const std::string& name) {
    // The build folder comes from the environment. A failed ASSERT leaves only this helper: the
    // calling test is marked as failed but runs on.
    const char* build = std::getenv("VYD_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    // Lets pending layout and paint events finish before the window is grabbed.
    QApplication::processEvents();
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString((std::filesystem::path(build) / name).string()), "PNG"));
  }

  // Runs the action on the next modal dialog as soon as it is up.
  static void WhenModal(std::function<void(QWidget*)> action) {
    // Must be called before the call that opens the dialog. The timer polls until a modal dialog
    // is visible and serves just that one, so a call that no dialog follows would act on whichever
    // comes up later.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // The action is captured by value because it runs after this function has returned. Whatever
    // it refers to in the test has to live until the dialog is up.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
      QWidget* box = QApplication::activeModalWidget();
      // A dialog can already be the active modal widget before it is on the screen; such a tick is
      // passed over and the next one looks again.
      if (!box || !box->isVisible()) return;
      // Stopped before the action runs, since the action may handle events itself and must not be
      // started a second time.
      timer->stop();
      // The timer is still emitting the signal that called this code, so it is deleted later from
      // the event loop and not here.
      timer->deleteLater();
      action(box);
    });
    timer->start();
  }
};

TEST_F(DownloadDialogs, TheRs232DialogShowsAndGivesTheSettings) {
  struct Case {
    PortSettingsValues in;
    std::vector<std::string> shown;  // port, baud, data bits, parity, stop bits
  };
  // Values outside the presets are treated differently: a port or baud rate of the user's own is
  // shown as it is, while 5 data bits become 8 and the parity 'X' becomes "None".
  const Case cases[] = {
      {{"COM1", "19200", 8, 'N', "1"}, {"COM1", "19200", "8", "None", "1"}},
      {{"COM3", "9600", 7, 'E', "1.5"}, {"COM3", "9600", "7", "Even", "1.5"}},
      {{"COM2", "38400", 5, 'O', "2"}, {"COM2", "38400", "8", "Odd", "2"}},
      {{"/dev/ttyUSB0", "57600", 8, 'X', "1"}, {"/dev/ttyUSB0", "57600", "8", "None", "1"}},
  };
  // The order has to match that of Case::shown, because the loop pairs the two by index.
  const int ids[] = {IDC_RS232_PORT, IDC_RS232_BAUD, IDC_RS232_DATABITS, IDC_RS232_PARITY,
                     IDC_RS232_STOPBITS};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.port);
    CRs232ParameterDlg dlg;
    dlg.SetValues(c.in);
    dlg.Create();
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(driver::Text(&dlg, ids[i]), c.shown[i]) << ids[i];
    dlg.EndDialog(platform::IDCANCEL);
  }

  CRs232ParameterDlg dlg;
  dlg.SetValues({"COM1", "19200", 8, 'N', "1"});
  dlg.Create();
  EXPECT_EQ(dlg.windowTitle(), QString("RS232 Parameter"));
  EXPECT_EQ(driver::Entries(&dlg, IDC_RS232_PORT),
            (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
  EXPECT_EQ(driver::Entries(&dlg, IDC_RS232_BAUD), (std::vector<std::string>{"9600", "19200", "38400"}));
  EXPECT_EQ(driver::Entries(&dlg, IDC_RS232_DATABITS), (std::vector<std::string>{"7", "8"}));
  EXPECT_EQ(driver::Entries(&dlg, IDC_RS232_PARITY), (std::vector<std::string>{"None", "Even", "Odd"}));
  EXPECT_EQ(driver::Entries(&dlg, IDC_RS232_STOPBITS), (std::vector<std::string>{"1", "1.5", "2"}));
  SavePicture(&dlg, "download_rs232.png");
  // Each choice differs from the value set above, so a field that is not read back on OK would
  // still hold its old value and fail below.
  ASSERT_TRUE(driver::ChooseText(&dlg, IDC_RS232_PORT, "COM4"));
  ASSERT_TRUE(driver::ChooseText(&dlg, IDC_RS232_BAUD, "38400"));
  ASSERT_TRUE(driver::ChooseText(&dlg, IDC_RS232_DATABITS, "7"));
  ASSERT_TRUE(driver::ChooseText(&dlg, IDC_RS232_PARITY, "Odd"));
  ASSERT_TRUE(driver::ChooseText(&dlg, IDC_RS232_STOPBITS, "2"));
  ASSERT_TRUE(driver::Click(&dlg, platform::IDOK));
  EXPECT_EQ(dlg.Result(), platform::IDOK);
  const PortSettingsValues out = dlg.Values();
  EXPECT_EQ(out.port, "COM4");
  EXPECT_EQ(out.baud, "38400");
  EXPECT_EQ(out.dataBits, 7);
  // The dialog shows words but the settings hold a letter, so "Odd" has to come back as 'O'.
  EXPECT_EQ(out.parity, 'O');
  EXPECT_EQ(out.stopBits, "2");
}

TEST_F(DownloadDialogs, TheSettingsDialogComesBackWhileThePortCannotBeOpened) {
  korva::KorvaDevice device;
  ASSERT_TRUE(device.Start());
  MapPort("COM1", device.PortPath());
  // COM7 is mapped to a path that does not exist, so opening it fails and the settings dialog has
  // to return.
  MapPort("COM7", "/dev/vyd-no-such-port");
  CQtDeviceDialogs dialogs;
  CSerialInterface port;
  port.SetInterfaceName("Download");
  port.SetDialogs(&dialogs);
  int shown = 0;
  // A std::function and not a plain lambda, because the step has to name itself to wait for the
  // second dialog.
  std::function<void(QWidget*)> step = [&](QWidget* box) {
    ++shown;
    if (shown == 1) {
      // the operator types a port of his own into the list's edit field
      platform::FindControlAs<platform::ComboBox>(box, IDC_RS232_PORT)->lineEdit()->setText("COM7");
      EXPECT_TRUE(driver::Click(box, platform::IDOK));
      // Each timer serves one dialog, so the second showing needs a new one.
      WhenModal(step);
    } else if (shown == 2) {
      EXPECT_EQ(driver::Text(box, IDC_RS232_PORT), "COM7");  // shown again as chosen
      EXPECT_TRUE(driver::ChooseText(box, IDC_RS232_PORT, "COM1"));
      EXPECT_TRUE(driver::Click(box, platform::IDOK));
    }
  };
  // Set up first, because EditSettings returns only after the dialogs have been answered.
  WhenModal(step);
  EXPECT_TRUE(port.EditSettings(true));
  // Shown once for COM7, which cannot be opened, and once more for COM1, which can.
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(port.IsPortOpen());
  // Closed here so that the check after Cancel below is about the cancelled dialog and not about
  // the port opened before.
  port.Close();

  WhenModal([](QWidget* box) { driver::Click(box, platform::IDCANCEL); });
  EXPECT_FALSE(port.EditSettings(true));
  EXPECT_FALSE(port.IsPortOpen());
}

TEST_F(DownloadDialogs, TheLoginDialogHidesWhatIsTyped) {
  CLoginDlg dlg;
  dlg.Create();
  EXPECT_EQ(dlg.windowTitle(), QString("KORVA Login"));
  auto* edit = platform::FindControlAs<QLineEdit>(&dlg, IDC_LOGIN_PASSWORD);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  ASSERT_TRUE(driver::Type(&dlg, IDC_LOGIN_PASSWORD, "korva"));
  // Taken with the password typed in, so the picture shows it masked.
  SavePicture(&dlg, "download_login.png");
  ASSERT_TRUE(driver::Click(&dlg, platform::IDOK));
  EXPECT_EQ(dlg.m_password, "korva");
}

TEST_F(DownloadDialogs, ALoginThroughTheDialogOpensTheDevice) {
  // A command number of this test's own; its message carries in lParam the milliseconds to move
  // the clock on.
  constexpr uint32_t kAdvance = 41001;
  // This clock moves only when the test advances it, so a wait for an answer that does not come
  // would not run out by itself.
  platform::ManualClock clock;
  korva::DownloadDevice device;
  ASSERT_TRUE(device.Start());
  MapPort("COM1", device.PortPath());
  platform::AppProfile("Download").DeleteSection(kSection);
  SetPortSetting("Port", "COM1");
  // The password locks the unit, so the login further down has something to open.
  device.UpdateUnit(0, [](korva::DownloadUnitModel& u) { u.password = "korva"; });
  platform::Window window;
  ASSERT_TRUE(window.Create());
  CKorva korva(&clock);
  // Received telegrams are handled only when this window gets its command message, so the test has
  // to keep handling messages while it waits for a reply.
  window.OnCommand(KORVA_TG, [&](const platform::Message&) -> platform::LRESULT {
    korva.ProcessReceived();
    return 0;
  });
  window.OnCommand(kAdvance, [&](const platform::Message& m) -> platform::LRESULT {
    clock.Advance(static_cast<uint32_t>(m.lParam));
    return 0;
  });
  // a locked device leaves the system-parameter request unanswered: that wait runs out
  device.Line().SetObserver([&](const korva::Received& r) {
    // The length is checked before positions 5 (type) and 6 (command code) are read. Once the unit
    // is open it answers the request, and the clock is left alone.
    if (r.telegram.size() > 6 && r.telegram[5] == TGT_COMMAND && r.telegram[6] == kCmdSystemParameters &&
        !device.Unit(0).IsOpen())
      platform::PostMessage(window.Handle(), platform::WM_COMMAND, kAdvance, 2000);
  });
  QWidget owner;
  CQtDeviceDialogs dialogs(&owner);
  korva.SetDialogs(&dialogs);
  korva.ConnectInterface(window.Handle(), KORVA_TG, KORVA_NOTIFY);
  ASSERT_TRUE(korva.OpenLink());
  ASSERT_TRUE(korva.RequestDeviceInfo(true, 6));
  // The link state changes only when the device's reply is handled, and WaitUntil handles the
  // messages that bring it.
  ASSERT_TRUE(WaitUntil([&] { return korva.GetLinkState() == 1; }));

  // Shows that the login dialog really came up; the result of Login alone would not tell whether a
  // password had been asked for.
  bool asked = false;
  WhenModal([&](QWidget* box) {
    asked = box->windowTitle() == QString("KORVA Login");
    driver::Type(box, IDC_LOGIN_PASSWORD, "korva");
    driver::Click(box, platform::IDOK);
  });
  EXPECT_TRUE(korva.Login(CQtDeviceDialogs::OwnerOf(&owner), false));
  EXPECT_TRUE(asked);
  // Looks at the device's side as well: the password typed has to have reached the unit and opened
  // it.
  EXPECT_TRUE(device.Unit(0).IsOpen());
  korva.CloseLink(true);
}

TEST_F(DownloadDialogs, TheWaitWindowShowsOneLineWithoutCaption) {
  QWidget owner;
  CWaitDlg wait;
  wait.Create(&owner);
  // Creating the window must not show it yet; Show and Hide alone decide that.
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(wait.windowFlags() & Qt::FramelessWindowHint);
  wait.Show(kCheckingPasswordText);
  EXPECT_TRUE(wait.isVisible());
  EXPECT_EQ(platform::GetWindowText(platform::FindControl(&wait, IDC_WAIT_TEXT)), kCheckingPasswordText);
  SavePicture(&wait, "download_wait.png");
  wait.Hide();
  EXPECT_FALSE(wait.isVisible());

  CQtDeviceDialogs dialogs(&owner);
  // The same window through the interface that the device code uses, here with an empty owner.
  // Nothing is checked beyond that the calls run through.
  std::unique_ptr<CWaitWindow> box = dialogs.CreateWaitWindow({});
  box->Show(kSearchingSlaveUnitsText);
  box->Hide();
}

TEST_F(DownloadDialogs, TheAboutBox) {
  std::vector<std::string> opened;
  // The opener is shared by all link labels. This one records the targets, so the clicks below
  // start no browser or mail program.
  CLinkLabel::SetOpener([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  CAboutDlg dlg;
  dlg.Create();
  EXPECT_EQ(FromQString(dlg.windowTitle()), kAboutCaption);
  EXPECT_EQ(dlg.TitleText(), "KORVA Firmware Download Tool Version 1.19\n2009");
  EXPECT_TRUE(dlg.m_text4.empty() && dlg.m_text9.empty());
  for (CLinkLabel* label : {dlg.Web(), dlg.Mail()}) {
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelFont().family(), QString("Arial"));
    EXPECT_EQ(label->LabelFont().pixelSize(), 14);
    EXPECT_TRUE(label->IsLink());
  }
  // The control found by its number has to be the dialog's own label or picture object, not a
  // second widget beside it.
  EXPECT_EQ(platform::FindControl(&dlg, IDC_ABOUT_WEB), dlg.Web());
  EXPECT_EQ(platform::FindControl(&dlg, IDC_ABOUT_PICTURE1), &dlg.Picture1());
  EXPECT_EQ(platform::FindControl(&dlg, IDC_ABOUT_PICTURE2), &dlg.Picture2());
  EXPECT_EQ(dlg.Picture1().FrameSize(), QSize(32, 32));
  dlg.Picture1().StartAnimation(0);
  dlg.Picture2().StartAnimation(0);
  QApplication::processEvents();
  SavePicture(&dlg, "download_about.png");

  // the band fades from blue at the left edge to white; the rest is white
  const QImage image = dlg.grab().toImage();
  // Both points lie in the third row from the bottom, inside the band. Blue is 255 in blue and in
  // white alike, so the low red value is what shows that the left edge is blue.
  const QColor left = image.pixelColor(0, image.height() - 3);
  const QColor right = image.pixelColor(image.width() - 3, image.height() - 3);
  EXPECT_EQ(left.blue(), 255);
  EXPECT_LT(left.red(), 40);
  EXPECT_EQ(right, QColor(Qt::white));

  QTest::mouseClick(dlg.Web(), Qt::LeftButton);
  QTest::mouseClick(dlg.Mail(), Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<std::string>{"http://www.vandrel.example", "mailto:info@vandrel.example"}));
  CLinkLabel plain(&dlg);
  plain.setText("no link");
  QTest::mouseClick(&plain, Qt::LeftButton);
  // Now a link, but with an empty target: the click must not reach the opener either, so the count
  // stays at the two from above.
  plain.SetLink(true, "");
  QTest::mouseClick(&plain, Qt::LeftButton);
  EXPECT_EQ(opened.size(), 2u);  // a label without a target does nothing
  // The recording opener refers to a local vector, so it has to be taken out before the test ends.
  CLinkLabel::SetOpener({});

  CAnimatedBitmap& picture = dlg.Picture1();
  EXPECT_EQ(picture.Frame(), 0);
  // SetFrame returns true only when the picture changes. The strip has the frames 0 to 2, so 3 and
  // -1 are refused and frame 0 stays.
  EXPECT_FALSE(picture.SetFrame(0));  // the frame it shows
  EXPECT_FALSE(picture.SetFrame(3));  // beyond the strip
  EXPECT_FALSE(picture.SetFrame(-1));
  EXPECT_EQ(picture.Frame(), 0);
  // Kept for comparison: after the change to frame 2 the drawn picture has to differ, not just the
  // frame number.
  const QImage frame0 = picture.grab().toImage();
  EXPECT_TRUE(picture.SetFrame(2));
  EXPECT_NE(picture.grab().toImage(), frame0);
  dlg.EndDialog(platform::IDOK);
}

TEST_F(DownloadDialogs, LinkLabelsFlashTheirTextAndKeepItsFont) {
  CLinkLabel label;
  label.setText("flash");
  label.SetFontBold(true);
  EXPECT_EQ(label.LabelFont().weight(), QFont::Bold);
  label.SetFontUnderline(true);
  EXPECT_TRUE(label.LabelFont().underline());
  // Taking bold away has to bring the weight back to normal and not leave the one set before.
  label.SetFontBold(false);
  EXPECT_EQ(label.LabelFont().weight(), QFont::Normal);
  label.FlashText(CLinkLabel::Flash::Text, 100000);
  EXPECT_EQ(label.FlashMode(), CLinkLabel::Flash::Text);
  // Ending the flashing has to leave the label with its full text, whichever phase it was in.
  label.FlashText(CLinkLabel::Flash::None);
  EXPECT_EQ(label.text(), QString("flash"));
}

}  // namespace
}  // namespace vyd::download::testing
