// The dialog "Software Download" on the offscreen platform, driven as the operator drives
// it: the kinds with their rows and prefixes, Browse, the progress report, the busy state
// and what it refuses, Start after Cancel, and SoftwareDownload running it modally.
// Pictures of the dialog are saved in the build folder.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "devicelink/ItemDataComboBox.h"
#include "devicelink/tests/DownloadBench.h"
#include "platform/ui/FileDialog.h"

namespace vyd::devicelink::testing {
namespace {

namespace fs = std::filesystem;
namespace driver = platform::driver;
using Lines = std::vector<std::string>;

// sendEvent delivers the press synchronously, so the dialog has already reacted when this returns.
// The event can therefore live on the stack. The widget gets it directly, whatever has the
// keyboard focus, and no release follows.
void PressKey(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// Each test gets its own bench and its own running dialog, so busy state, cancel flags and
// collected message boxes do not carry over from one test to the next.
class SoftwareDownloadDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench_ = std::make_unique<DownloadBench>();
    // The run is built on the bench, so the bench has to exist first.
    run_ = std::make_unique<DialogRun>(*bench_);
  }
  void TearDown() override {
    // Reverse of SetUp: the run was given a reference to the bench and has to go before it. The
    // member order below gives the same sequence if the fixture is destroyed without this.
    run_.reset();
    bench_.reset();
  }
  CSoftwareDownloadDlg& dlg() { return *run_->dlg; }
  QWidget* Control(int id) { return platform::FindControl(&dlg(), id); }
  bool Enabled(int id) { return Control(id)->isEnabled(); }
  // isHidden tells whether the control itself was hidden. isVisible would also depend on its
  // parents being on screen.
  bool Shown(int id) { return !Control(id)->isHidden(); }
  int Bar(int id) { return platform::FindControlAs<QProgressBar>(&dlg(), id)->value(); }
  // A progress report as the worker sends it.
  platform::LRESULT Report(uint64_t dataWord, const DownloadProgress& p) {
    // The report goes through the dialog's notify handle as copy data. Ok() only says that it was
    // delivered; the returned result is the dialog's own answer, which the tests expect to be 1
    // for a progress report it took and 0 for anything else.
    const platform::SendResult r = platform::SendCopyData(dlg().NotifyHandle(), 0, dataWord, p.Encode());
    EXPECT_TRUE(r.Ok());
    return r.result;
  }

  std::unique_ptr<DownloadBench> bench_;
  std::unique_ptr<DialogRun> run_;
};

TEST_F(SoftwareDownloadDlgTest, OpensWithTheFourKindsAndTheInterfaceBoardChosen) {
  EXPECT_EQ(dlg().windowTitle(), "Software Download");
  EXPECT_EQ(dlg().TemplateId(), 104);
  EXPECT_EQ(driver::Entries(&dlg(), 1013),
            (Lines{"QIB Software", "Audio Codec Software", "Audio Decoder Software", "Audio Encoder Software"}));
  auto* kinds = platform::FindControlAs<CItemDataComboBox>(&dlg(), 1013);
  ASSERT_NE(kinds, nullptr);
  std::vector<intptr_t> data;
  for (int i = 0; i < kinds->GetCount(); ++i) data.push_back(kinds->GetItemData(i));
  // Row and item data differ: row 2, the decoder, carries 4 and row 3, the encoder, carries 3. The
  // tests choose by row, so an index passed to Choose is not the kind's integer.
  EXPECT_EQ(data, (std::vector<intptr_t>{0, 2, 4, 3}));
  EXPECT_EQ(kinds->GetCurSel(), 0);
  EXPECT_EQ(driver::Text(&dlg(), 1005), "qib_");
  EXPECT_TRUE(platform::FindControlAs<QLineEdit>(&dlg(), 1005)->isReadOnly());
  EXPECT_TRUE(platform::FindControlAs<QLineEdit>(&dlg(), 1007)->isReadOnly());
  EXPECT_EQ(driver::Text(&dlg(), 1012), "Program :");
  EXPECT_EQ(driver::Text(&dlg(), 1010), "Data :");
  EXPECT_EQ(driver::Text(&dlg(), 1000), "Eprom :");
  for (int id : {1002, 1003, 1004}) {
    auto* bar = platform::FindControlAs<QProgressBar>(&dlg(), id);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_TRUE(Shown(id));
  }
  // Shown and enabled are checked separately because they are independent: "Identify Hardware" is
  // hidden yet enabled, while Cancel is shown but disabled until a run is busy.
  struct Button {
    int id;
    const char* text;
    bool shown;
    bool enabled;
  };
  for (const Button b : {Button{1040, "Browse", true, true}, Button{1001, "Start", true, true},
                         Button{1008, "Cancel", true, false}, Button{2, "Close", true, true},
                         Button{1006, "update", false, false}, Button{1011, "Notify Msg", false, false},
                         Button{1014, "Identify Hardware", false, true}}) {
    auto* button = platform::FindControlAs<QPushButton>(&dlg(), b.id);
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(FromQString(button->text()), b.text);
    EXPECT_EQ(!button->isHidden(), b.shown) << b.id;
    EXPECT_EQ(button->isEnabled(), b.enabled) << b.id;
  }
  EXPECT_TRUE(dlg().SendCommand(1006));  // "update" does nothing
  EXPECT_TRUE(dlg().IsRunning());
  SavePicture(&dlg(), "software_download_qib.png");
}

TEST_F(SoftwareDownloadDlgTest, EachKindSetsItsRowsAndPrefix) {
  struct Case {
    int index;
    const char* prefix;
    Lines labels;  // Program, Data, Eprom rows
    bool bars[3];
    const char* picture;
  };
  // The order matters at the end: row 0 comes last, after kinds that blank a label and hide a bar,
  // so it also proves that all three rows come back. An empty label goes with a hidden bar in the
  // same row.
  const Case cases[] = {
      {2, "dc_v", {"Decoder :", "", "Controller :"}, {true, false, true}, "software_download_decoder.png"},
      {1, "la_v", {"Decoder :", "Encoder :", "Controller :"}, {true, true, true}, "software_download_codec.png"},
      {3, "le_v", {"", "Encoder :", "Controller :"}, {false, true, true}, "software_download_encoder.png"},
      {0, "qib_", {"Program :", "Data :", "Eprom :"}, {true, true, true}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    // A foreign path is put in first, so the check shows that choosing a kind brings its prefix
    // into the field whatever name was held before.
    dlg().FileName = "/somewhere/else";
    ASSERT_TRUE(driver::Choose(&dlg(), 1013, c.index));
    EXPECT_EQ(driver::Text(&dlg(), 1005), c.prefix);
    EXPECT_EQ((Lines{driver::Text(&dlg(), 1012), driver::Text(&dlg(), 1010), driver::Text(&dlg(), 1000)}), c.labels);
    EXPECT_EQ(Shown(1002), c.bars[0]);
    EXPECT_EQ(Shown(1003), c.bars[1]);
    EXPECT_EQ(Shown(1004), c.bars[2]);
    if (c.picture) SavePicture(&dlg(), c.picture);
  }
}

TEST_F(SoftwareDownloadDlgTest, TheItemDataComboBoxSelectsByItsIntegers) {
  CItemDataComboBox combo;
  EXPECT_EQ(combo.AddItem("one", 10), 0);
  EXPECT_EQ(combo.AddItem("two", 20), 1);
  EXPECT_EQ(combo.AddItem("again", 20), 2);
  // The integer 20 sits on rows 1 and 2, and the first match wins, giving 1.
  EXPECT_EQ(combo.SelectByData(20), 1);
  EXPECT_EQ(combo.GetCurSel(), 1);
  // An integer no row carries returns -1 and also drops the selection, instead of leaving row 1
  // chosen.
  EXPECT_EQ(combo.SelectByData(99), -1);
  EXPECT_EQ(combo.GetCurSel(), -1);
}

// Drives a dialog that blocks its caller. The zero timer only fires once an event loop runs, which
// is the modal dialog's own, so this must be called before the call that opens the dialog. The
// callback is copied into the timer, but whatever it captures by reference must live until it has
// run. A modal widget of another type makes the cast null and fails the test.
template <class Dialog>
void WhenOpen(std::function<void(Dialog&)> drive) {
  QTimer::singleShot(0, [drive] {
    auto* dlg = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr) << "no dialog of the kind";
    drive(*dlg);
  });
}

TEST_F(SoftwareDownloadDlgTest, BrowseDropsTheExtension) {
  struct Case {
    int index;
    const char* file;
    const char* suffix;
    QStringList filters;
  };
  // The default suffix and the filter are separate: rel.gpb is not "pb", but the pattern *.?pb
  // lets it through, the question mark standing for exactly one character.
  const Case cases[] = {
      {0, "rel.gpb", "pb", {"QIB Files (*.pb *.?pb)", "All Files (*)"}},
      {2, "dc_v0203.4", "4", {"Decoder Files (*.4)", "All Files (*)"}},
      {1, "la_v0107.0", "0", {"Codec Files (*.0)", "All Files (*)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = platform::StationFolder() / c.file;
    WriteFile(file, {1, 2, 3});
    ASSERT_TRUE(driver::Choose(&dlg(), 1013, c.index));
    WhenOpen<QFileDialog>([&](QFileDialog& fd) {
      EXPECT_EQ(fd.defaultSuffix(), c.suffix);
      EXPECT_EQ(fd.nameFilters(), c.filters);
      fd.selectFile(QString::fromStdString(file.string()));
      // accept is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(&fd, "accept");
    });
    // The click returns only after the file dialog has closed, so the references captured above
    // are still valid when the callback runs.
    ASSERT_TRUE(driver::Click(&dlg(), 1040));
    // With its extension gone the name need not exist on disk, which weakly_canonical allows. Both
    // sides are resolved so that a symbolic link in the station folder's path cannot make them
    // differ. For example, dc_v0203.4 becomes dc_v0203.
    const std::string want = fs::weakly_canonical(file).replace_extension("").string();
    EXPECT_EQ(fs::weakly_canonical(dlg().FileName).string(), want);
    EXPECT_EQ(driver::Text(&dlg(), 1005), dlg().FileName);
  }
  // Cancelled: the name stays.
  const std::string before = dlg().FileName;
  WhenOpen<QFileDialog>([](QFileDialog& fd) { fd.reject(); });
  ASSERT_TRUE(driver::Click(&dlg(), 1040));
  EXPECT_EQ(dlg().FileName, before);
  // A dot in a folder name is not an extension, and a name without a dot comes back unchanged.
  EXPECT_EQ(StripExtension("/a.b/c"), "/a.b/c");
  EXPECT_EQ(StripExtension("/a/x.gpb"), "/a/x");
  EXPECT_EQ(StripExtension("qib_"), "qib_");
}

TEST_F(SoftwareDownloadDlgTest, TheProgressReportTogglesBusyAndBusyRefusesEveryWayOut) {
  // Another data word goes to the default handling and changes nothing.
  EXPECT_EQ(Report(7, {11, 22, 33, 44, 1}), 0);
  EXPECT_EQ(Bar(1002), 0);
  EXPECT_TRUE(Enabled(1001));
  EXPECT_FALSE(dlg().IsBusy());

  // The first three values go to the bars, the fourth to the read-only field 1007 and the last
  // switches busy on or off. Here 11, 22 and 33 fill the bars, 7 is shown as text and 1 makes the
  // dialog busy.
  EXPECT_EQ(Report(kDownloadProgressId, {11, 22, 33, 7, 1}), 1);
  EXPECT_TRUE(dlg().IsBusy());
  EXPECT_EQ(Bar(1002), 11);
  EXPECT_EQ(Bar(1003), 22);
  EXPECT_EQ(Bar(1004), 33);
  EXPECT_EQ(driver::Text(&dlg(), 1007), "7");
  // Busy swaps the controls: Start, Close and the kind list are disabled, and Cancel becomes the
  // one button to use.
  EXPECT_FALSE(Enabled(1001));
  EXPECT_FALSE(Enabled(2));
  EXPECT_FALSE(Enabled(1013));
  EXPECT_TRUE(Enabled(1008));
  SavePicture(&dlg(), "software_download_busy.png");

  // Esc, Enter, the Close command and the title-bar close are refused while busy.
  PressKey(&dlg(), Qt::Key_Escape);
  PressKey(&dlg(), Qt::Key_Return);
  dlg().SendCommand(platform::IDCANCEL);
  dlg().SendCommand(platform::IDOK);
  dlg().close();
  // The condition is never true, so the wait runs to its limit and a close that takes effect late
  // would still be caught by the checks below.
  DownloadBench::Until([] { return false; }, 50);
  EXPECT_TRUE(dlg().IsRunning());
  EXPECT_TRUE(dlg().isVisible());

  EXPECT_EQ(Report(kDownloadProgressId, {100, 100, 100, 7, 0}), 1);
  EXPECT_FALSE(dlg().IsBusy());
  EXPECT_TRUE(Enabled(1001));
  EXPECT_TRUE(Enabled(2));
  EXPECT_TRUE(Enabled(1013));
  EXPECT_FALSE(Enabled(1008));
  // A malformed report (not 20 bytes) changes nothing.
  EXPECT_EQ(platform::SendCopyData(dlg().NotifyHandle(), 0, kDownloadProgressId, "short").result, 0);
  EXPECT_FALSE(dlg().IsBusy());

  // Idle: Escape ends the dialog.
  PressKey(&dlg(), Qt::Key_Escape);
  EXPECT_FALSE(dlg().IsRunning());
  EXPECT_EQ(dlg().Result(), platform::IDCANCEL);
}

TEST_F(SoftwareDownloadDlgTest, StartAfterCancelClearsTheFlagAndTheEvent) {
  ASSERT_TRUE(bench_->Connect());
  // No files are created under this base name, so Start ends at the file check without a download.
  const std::string base = bench_->Base("nothing_here");
  ASSERT_TRUE(driver::Choose(&dlg(), 1013, 2));
  // As during a run: Cancel sets the flag and the event.
  Report(kDownloadProgressId, {0, 0, 0, 0, 1});
  // Cancel is enabled only while busy, hence the report just before with its last value 1.
  ASSERT_TRUE(driver::Click(&dlg(), 1008));
  EXPECT_EQ(dlg().CancelState()->Flag.load(), 1);
  EXPECT_TRUE(dlg().CancelState()->Event.IsSet());
  // Start is disabled while busy, so the dialog has to be idle again before it can be clicked.
  Report(kDownloadProgressId, {0, 0, 0, 0, 0});

  dlg().FileName = base + ".4";  // Start strips the extension again
  ASSERT_TRUE(driver::Click(&dlg(), 1001));
  // Checked before Finish, so the click itself must have cleared both by the time it returns.
  EXPECT_EQ(dlg().CancelState()->Flag.load(), 0);
  EXPECT_FALSE(dlg().CancelState()->Event.IsSet());
  EXPECT_EQ(run_->Finish(), 0);
  EXPECT_EQ(dlg().FileName, base);
  const Lines boxes = bench_->boxes.Texts();
  ASSERT_EQ(boxes.size(), 2u);
  // rfind with position 0 is a starts-with test; text after the third name is left open. The names
  // also show the stripping: the given ".4" is removed, then .4, .9 and .10 are each added to the
  // bare base.
  EXPECT_EQ(boxes[0].rfind("Following files couldn't be found:\n" + base + ".4\n" + base + ".9\n" + base + ".10", 0),
            0u);
  EXPECT_EQ(boxes[1], "Download failed");
  EXPECT_EQ(run_->List(), Lines{"Not all files available !"});

  // The interface board clears only the flag.
  Report(kDownloadProgressId, {0, 0, 0, 0, 1});
  ASSERT_TRUE(driver::Click(&dlg(), 1008));
  Report(kDownloadProgressId, {0, 0, 0, 0, 0});
  ASSERT_TRUE(driver::Choose(&dlg(), 1013, 0));
  // Set after the kind is chosen, because choosing puts the kind's prefix in the name field.
  dlg().FileName = base;
  ASSERT_TRUE(driver::Click(&dlg(), 1001));
  EXPECT_EQ(dlg().CancelState()->Flag.load(), 0);
  EXPECT_EQ(run_->Finish(), 0);
  // The boxes of the first Start come earlier in the list, so only the newest one is compared.
  EXPECT_EQ(bench_->boxes.Texts().back(), "Not all file are available");
}

TEST_F(SoftwareDownloadDlgTest, SoftwareDownloadRunsTheDialogModally) {
  // The fixture's dialog is dropped first, since SoftwareDownload opens one of its own. The bench
  // stays because it holds the app.
  run_.reset();
  CKelvraApp& app = *bench_->app;
  // The flag is raised by hand before each call, so every path, with no dialog set, a normal close
  // or an exception, has to show that it lowers it.
  DownloadActive.store(1);
  EXPECT_EQ(app.SoftwareDownload(nullptr), 0);  // no dialog in place
  EXPECT_EQ(DownloadActive.load(), 0);

  app.SetDownloadDialog(&RunSoftwareDownloadDialog);
  std::string title;
  bool closed = false;
  // Queued before SoftwareDownload, which blocks until the dialog is closed. The callback clicks
  // Close, which lets that call return, and title and closed are read only afterwards.
  WhenOpen<CSoftwareDownloadDlg>([&](CSoftwareDownloadDlg& d) {
    title = FromQString(d.windowTitle());
    closed = driver::Click(&d, 2);
  });
  DownloadActive.store(1);
  EXPECT_EQ(app.SoftwareDownload(nullptr), 1);
  EXPECT_EQ(title, "Software Download");
  EXPECT_TRUE(closed);
  EXPECT_EQ(DownloadActive.load(), 0);

  // An exception ends it with 0, and the flag is cleared all the same.
  app.SetDownloadDialog([](CDownloadLink&, const platform::WindowHandle*) -> int { throw std::runtime_error("x"); });
  DownloadActive.store(1);
  // The exception reaches the caller, so the flag has to be cleared while the stack unwinds, not
  // by a statement after the dialog call.
  EXPECT_THROW(app.SoftwareDownload(nullptr), std::runtime_error);
  EXPECT_EQ(DownloadActive.load(), 0);
}

}  // namespace
}  // namespace vyd::devicelink::testing
