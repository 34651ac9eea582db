// The main view's commands on a fake document and fake sheets: the copy to WORK, delete,
// add and edit with the change mask, the sorts, Reconfig, Express Reconfig and End Of
// Broadcast with their times, Cancel, Select Profile, Rename, the FIG file buttons, the
// command states, the timers on a test timeline with a manual clock, and the messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include <cstring>

#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/ui/shell/MavrokView.h"
#include "mainprogram/ui/shell/ViewCommands.h"
#include "mainprogram/ui/shell/ViewSheets.h"
#include "mainprogram/ui/dialogs/FigDialogs.h"
#include "platform/ui/DialogDriver.h"
#include <QTimer>
#include "mainprogram/ui/tests/FakeUiDocument.h"
#include "mainprogram/ui/tests/StandIns.h"
#include "mainprogram/ui/tests/ViewFixture.h"
#include "platform/Clock.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::mainprogram::testing {
namespace {

// What the commands ask of the document, on the fake document's configurations.
class FakeCommandDocument final : public IViewCommandDocument {
 public:
  // Holds a reference, so the FakeUiDocument must outlive this object. The edits go into the same
  // document the view reads, while calls records the requests as text in the order they came,
  // which is what the tests compare.
  explicit FakeCommandDocument(FakeUiDocument& doc) : doc_(doc) {}
  void StoreShownConfig(bool updateViews) override { calls.push_back(updateViews ? "store(1)" : "store(0)"); }
  void ReloadShownStreams() override { calls.push_back("reload"); }
  // Changes the mode for real and does not just log it, so a command that copies to WORK finds
  // itself in WORK when it goes on.
  void SetViewMode(int mode) override {
    doc_.viewMode = mode;
    calls.push_back("mode " + std::to_string(mode));
  }
  void AddShownStream(const CStreamData& s) override {
    doc_.shown.GetStreamList().push_back(s);
    calls.push_back("add " + s.GetName());
  }
  // The position is used unchecked, so it must be an index of the shown list; an invalid one is
  // undefined behaviour in erase.
  void RemoveShownStream(int position) override {
    doc_.shown.GetStreamList().erase(doc_.shown.GetStreamList().begin() + position);
    calls.push_back("remove " + std::to_string(position));
  }
  void ReplaceShownStream(int position, const CStreamData& s) override {
    doc_.shown.GetStreamList()[static_cast<size_t>(position)] = s;
    calls.push_back("replace " + std::to_string(position));
  }
  // Looks at the shown list at the moment of sending and adds the name of a stream that carries
  // the removal rate. That makes the order of marking, sending and removing visible to a test.
  // With several marked streams the last one would be named.
  void SendShownConfigCommand(int command, int mode) override {
    std::string removed;
    for (const CStreamData& s : doc_.shown.GetStreamList())
      if (s.GetRate() == kRemovedStreamRate) removed = " marked " + s.GetName();
    calls.push_back("send " + std::to_string(command) + " " + std::to_string(mode) + removed);
  }
  bool CanStartReconfiguration() override { return canStart; }
  bool SaveShownConfigFile(const std::string& name) override {
    calls.push_back("save " + name);
    return saves;
  }
  // Keeps a copy of the item, so its date, time and names can be read after the command has
  // returned.
  void TryReconfigurationAt(CSchedulerData& item, bool modified) override {
    items.push_back(item);
    calls.push_back(std::string("try ") + (modified ? "modified" : "unmodified"));
  }
  void OnViewNextConfig() override { calls.push_back("next"); }
  // A key the test did not set yields the caller's default, so the tests also run on the defaults
  // of the commands themselves.
  int GetSchedulerSetting(const std::string& key, int def) override {
    auto it = settings.find(key);
    return it == settings.end() ? def : it->second;
  }
  // Gives out the document's own table, not a copy: a test sees the assignment of an encoder
  // directly in doc_.codecs.
  CCodecTable& GetCodecTableForUpdate() override { return doc_.codecs; }
  // A type that was not counted yet starts at 0, so a deletion without an earlier addition reads
  // as -1.
  void CountStreamType(int type, int delta) override { counts[type] += delta; }
  bool IsOffline() override { return offline; }
  bool HasLsdHsdInputOption() override { return option; }
  bool IsHsdInputOn() override { return hsd; }
  bool IsLsdInputOn() override { return lsd; }
  std::vector<std::string> GetProfileNames() override { return {"SPP_A", "SPP_B"}; }
  void UpdateViews(int hint) override { calls.push_back("update " + std::to_string(hint)); }
  void RenameShownConfig(const std::string& name) override {
    doc_.shown.SetName(name);
    calls.push_back("rename " + name);
  }
  // A null record is allowed and stands for a FIG file without a template; it is logged as "
  // none".
  void CreateFigFile(const std::string& name, bool notWork, const CFIGFileData* record) override {
    calls.push_back("nelo " + name + (notWork ? " notwork" : " work") + (record ? " record" : " none"));
  }
  void ActivateFigFile(const CFIGFileData& r) override { calls.push_back("activate " + r.GetName()); }
  void DeactivateFigFile(const CFIGFileData& r) override { calls.push_back("deactivate " + r.GetName()); }
  void RenameFigFile(const CFIGFileData& r) override { calls.push_back("renameff " + r.GetName()); }
  void RemoveFigFileFromWorkConfig(const CFIGFileData& r) override { calls.push_back("deleteff " + r.GetName()); }
  void StartReconfiguration() override { calls.push_back("startreconfig"); }
  void RequestCounter(int mode) override { calls.push_back("counter " + std::to_string(mode)); }
  void SetRequestPending(uint64_t v) override { calls.push_back("pending " + std::to_string(v)); }
  void ReceiveDeviceMessages() override { calls.push_back("receive"); }

  FakeUiDocument& doc_;
  // The defaults let the commands through: a reconfiguration may start, the file can be saved, and
  // the device is online with both inputs on. A test changes only the one condition it is about.
  bool canStart = true;
  bool saves = true;
  bool offline = false, option = true, hsd = true, lsd = true;
  std::map<std::string, int> settings;
  std::map<int, int> counts;
  std::vector<CSchedulerData> items;
  std::vector<std::string> calls;
};

// Instead of opening a window, a request is recorded and the prepared answer returned at once. An
// empty answer means Cancel. Answers are not used up, so one that was set also serves the
// following commands until the test replaces or resets it.
class FakeSheets final : public IViewSheets {
 public:
  std::optional<CStreamData> RunStreamSheet(const StreamSheet& sheet) override {
    streamSheets.push_back(sheet);
    return streamAnswer;
  }
  std::optional<SchedulerChoice> RunSchedulerSheet(const SchedulerSheet& sheet) override {
    schedulerSheets.push_back(sheet);
    return schedulerAnswer;
  }
  // Current profile and preset are joined with a bar, so one string shows both. The list of names
  // is not recorded.
  std::optional<std::string> SelectProfile(const std::vector<std::string>&, const std::string& current,
                                           const std::string& preset) override {
    profileAsks.push_back(current + "|" + preset);
    return profileAnswer;
  }
  std::optional<std::string> AskName(const std::string& item) override {
    nameAsks.push_back(item);
    return nameAnswer;
  }
  void ShowOtherProfileBox() override { ++otherProfileBoxes; }

  std::optional<CStreamData> streamAnswer;
  std::optional<SchedulerChoice> schedulerAnswer;
  std::optional<std::string> profileAnswer, nameAnswer;
  std::vector<StreamSheet> streamSheets;
  std::vector<SchedulerSheet> schedulerSheets;
  std::vector<std::string> profileAsks, nameAsks;
  int otherProfileBoxes = 0;
};

// A device link that keeps the bytes of what it was sent.
class ByteLink final : public IDeviceLink {
 public:
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  // Keeps the code and just the first byte of the data; longer data is not compared beyond that.
  // Null data is stored as -1, which no byte value from 0 to 255 can equal.
  int SendCommand(unsigned code, const void* data) override {
    sent.push_back({code, data ? *static_cast<const uint8_t*>(data) : -1});
    return 1;
  }
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle&) override { return 1; }
  int SetDebugStatus(int32_t, int32_t) override { return 1; }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }
  std::vector<std::pair<unsigned, int>> sent;
};

// The tm structure counts years from 1900 and months from 0, so 2026 and March become 126 and 2.
// With tm_isdst at -1 mktime finds out by itself whether summer time applies. The expected times
// are thus local ones, whatever zone the test machine has.
std::time_t LocalTime(int year, int month, int day, int h, int m, int s) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// SetUp prepares the document and the clock, but the view is created in Open. A test sets the view
// mode, the names and the settings in between, so that the view's first update already finds them.
class ViewCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  void SetUp() override {
    // Must come before Open, so that the timeline is in place when the view starts its timers.
    timeline_.Install();
    // The tests start at 10:00:00 on 10 March 2026, local time, and their expected times are
    // worked out from here. The clock takes milliseconds, hence the factor.
    clock_.SetUnixTimeMs(static_cast<int64_t>(LocalTime(2026, 3, 10, 10, 0, 0)) * 1000);
    FillShowcase(doc_);
    // Reconfig refuses a configuration with an empty MCI text, so the tests that want to get
    // further need this one.
    doc_.shown.GetMCIData().GetTextRef() = ("CONFDEF DEF MORNING;");
  }
  void Open() {
    CMavrokView::Context ctx;
    ctx.document = &doc_;
    ctx.deviceLink = &link_;
    ctx.commands = &cmd_;
    ctx.sheets = &sheets_;
    ctx.clock = &clock_;
    // Read through the fixture at each call, so a test can turn dbg_ on and off while the view is
    // open.
    ctx.debugSwitch = [this] { return dbg_; };
    ctx.initialConfigSwitch = [] { return true; };
    // Posted commands are only collected, not carried out. A test can check what was posted, but
    // the effect of such a command does not happen here.
    ctx.postToView = [this](int id) { toView_.push_back(id); };
    view_ = std::make_unique<CMavrokView>(ctx);
    view_->OnInitialUpdate();
    view_->show();
    QApplication::processEvents();
  }
  // Sets the current item and the selected state, since a tree widget keeps the two apart. The row
  // must exist, because the item is used without a check.
  void SelectStream(int row) {
    QTreeWidget* list = view_->StreamList();
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
  }
  // Reads the document and not the widget, so it shows what a command did to the data.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const CStreamData& s : doc_.shown.GetStreamList()) names.push_back(s.GetName());
    return names;
  }

  platform::ManualClock clock_;
  TimerTimeline timeline_{&clock_};
  FakeUiDocument doc_;
  FakeCommandDocument cmd_{doc_};
  FakeSheets sheets_;
  ByteLink link_;
  bool dbg_ = false;
  std::vector<int> toView_;
  platform::ScriptedMessageService boxes_;
  // Declared last and therefore destroyed first, while the document, the sheets, the link and the
  // clock that the view points to still exist. The members above have their own order too:
  // timeline_ needs clock_, and cmd_ needs doc_.
  std::unique_ptr<CMavrokView> view_;
};

TEST_F(ViewCommandTest, DeletingInCurrentAsksToCopyToWorkAndNoDeletesNothing) {
  doc_.viewMode = kViewCurrent;
  Open();
  SelectStream(1);
  boxes_.Answer(platform::IDNO);
  view_->SendCommand(IDC_DELETE_STREAM);
  // One box in the list also shows that after No the question about deleting is not asked.
  ASSERT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgCopyToWork});
  EXPECT_EQ(boxes_.Shown()[0].type & platform::MB_TYPEMASK, platform::MB_YESNO);
  EXPECT_EQ(Names().size(), 6u);
  EXPECT_TRUE(cmd_.calls.empty());
  EXPECT_EQ(doc_.viewMode, kViewCurrent);

  // Yes to the copy, No to the deletion: WORK now, still nothing deleted
  boxes_.Clear();
  // The answers are used in this order, one per box. Consent to the copy is separate from consent
  // to the deletion, so the switch to WORK remains although the deletion is declined.
  boxes_.Answer({platform::IDYES, platform::IDNO});
  view_->SendCommand(IDC_DELETE_STREAM);
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{kMsgCopyToWork, kMsgDeleteStream}));
  EXPECT_EQ(doc_.viewMode, kViewWork);
  EXPECT_EQ(Names().size(), 6u);
  // A depth of 0 shows that the command gave back its lock on the path where the user backs out as
  // well.
  EXPECT_EQ(doc_.lockDepth, 0);
}

TEST_F(ViewCommandTest, DeletingAStreamMarksItSendsDelstreamAndUnassignsItsEncoder) {
  doc_.viewMode = kViewWork;
  // Entry 0 of the table is the encoder with address 129 and entry 1 the one with 130; the tests
  // below depend on this mapping.
  doc_.codecs[0].SetAssigned(true);
  Open();
  SelectStream(0);  // Radio One on encoder 129
  boxes_.Answer(platform::IDYES);
  view_->SendCommand(IDC_DELETE_STREAM);
  ASSERT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgDeleteStream});
  EXPECT_EQ(boxes_.Shown()[0].type & platform::MB_ICONMASK, platform::MB_ICONQUESTION);
  // The order is the point: the command goes out while the stream is still in the list with its
  // removal rate, and the stream is taken out afterwards. Removed first, there would be nothing
  // left in the list to tell the device what to delete.
  EXPECT_EQ(cmd_.calls, (std::vector<std::string>{"store(0)", "send 3 4 marked Radio One", "remove 0"}));
  EXPECT_FALSE(doc_.codecs[0].IsAssigned());
  EXPECT_EQ(cmd_.counts[0], -1);
  EXPECT_TRUE(view_->IsViewModified());
  EXPECT_FALSE(view_->GetDlgItem(IDC_DELETE_STREAM)->isEnabled());
  EXPECT_EQ(doc_.lockDepth, 0);
}

TEST_F(ViewCommandTest, AddStreamTakesTheSheetsStreamWithTheInputWarning) {
  doc_.viewMode = kViewWork;
  Open();
  // The rows show the precedence. Offline suppresses the warning altogether, and a missing input
  // option is reported even though both inputs read as on. Only with the option present do the
  // states of the two inputs decide, with a text of its own when both are off.
  struct Case {
    bool offline, option, hsd, lsd;
    const char* warning;
  } cases[] = {{true, false, false, false, ""},
               {false, false, true, true, "LSD and HSD input option not available"},
               {false, true, false, false, "No data input interface for external STI stream activated (LSD and HSD) !"},
               {false, true, false, true, "HSD STI Input Interface not activated !"},
               {false, true, true, false, "LSD STI Input Interface not activated !"},
               {false, true, true, true, ""}};
  for (const Case& c : cases) {
    cmd_.offline = c.offline;
    cmd_.option = c.option;
    cmd_.hsd = c.hsd;
    cmd_.lsd = c.lsd;
    // No answer is set yet, so the sheet counts as cancelled and the loop just collects the
    // requests.
    view_->SendCommand(IDC_ADD_STREAM);
    ASSERT_FALSE(sheets_.streamSheets.empty());
    EXPECT_EQ(sheets_.streamSheets.back().warning, c.warning);
    EXPECT_EQ(sheets_.streamSheets.back().title, "Stream Configuration");
    EXPECT_FALSE(sheets_.streamSheets.back().edit);
  }
  EXPECT_EQ(Names().size(), 6u);  // Cancel changes nothing
  // A stream of type 0 on encoder 130. Taking it over therefore has to append it, assign entry 1
  // of the table and raise the count of type 0.
  CStreamData added = Stream("News Audio", 0, 288, 3, 130);
  sheets_.streamAnswer = added;
  view_->SendCommand(IDC_ADD_STREAM);
  EXPECT_EQ(Names().back(), "News Audio");
  EXPECT_TRUE(doc_.codecs[1].IsAssigned());
  EXPECT_EQ(cmd_.counts[0], 1);
  EXPECT_TRUE(view_->IsViewModified());
}

// The mask has one bit per kind of change, and the bits add up: name 0x02 and rate 0x10 give 0x12.
// Low sampling and external id share 0x08. Type and coding mode have no bit, which is why modified
// is a separate result: with the mask alone, such an edit would look like no change.
TEST_F(ViewCommandTest, TheEditChangeMaskByField) {
  struct Case {
    const char* what;
    std::function<void(CStreamData&)> change;
    uint16_t mask;
    bool modified;
  } cases[] = {
      {"nothing", [](CStreamData&) {}, 0, false},
      {"encoder", [](CStreamData& s) { s.SetCodecAddress(130); }, 0x01, true},
      {"name", [](CStreamData& s) { s.SetName("Other"); }, 0x02, true},
      {"low sampling", [](CStreamData& s) { s.SetLsf(1); }, 0x08, true},
      {"external id", [](CStreamData& s) { s.SetExtStreamId(4001); }, 0x08, true},
      {"rate", [](CStreamData& s) { s.SetRate(384); }, 0x10, true},
      {"maximum", [](CStreamData& s) { s.SetBPSmax(9000); }, 0x20, true},
      {"average", [](CStreamData& s) { s.SetBPSave(7000); }, 0x40, true},
      {"type", [](CStreamData& s) { s.SetType(1); }, 0, true},
      {"coding mode", [](CStreamData& s) { s.SetCodingMode(5); }, 0, true},
      {"name and rate", [](CStreamData& s) { s.SetName("X"); s.SetRate(96); }, 0x12, true},
  };
  const CStreamData base = Stream("Radio One", 0, 576, 3, 129);
  for (const Case& c : cases) {
    // Starts from the base stream each time, so the changes of the cases do not pile up.
    CStreamData after = base;
    c.change(after);
    const StreamEdit e = CompareStreams(base, after);
    EXPECT_EQ(e.mask, c.mask) << c.what;
    EXPECT_EQ(e.modified, c.modified) << c.what;
  }
}

TEST_F(ViewCommandTest, EditingAStreamWritesTheMaskAndSendsStreamOnlyForTheSentBits) {
  doc_.viewMode = kViewWork;
  doc_.codecs[0].SetAssigned(true);
  Open();
  // The column clicked selects the page the sheet opens on, in an order of its own: column 0 opens
  // page 1, column 1 page 0, column 2 page 3 and column 3 page 2.
  const int pages[4] = {1, 0, 3, 2};
  for (int column = 0; column < 4; ++column) {
    // Without a prepared answer this is a cancelled edit, and the empty call list after the loop
    // shows that it stores nothing.
    view_->EditStreamAt(0, column);
    EXPECT_EQ(sheets_.streamSheets.back().startPage, pages[column]) << column;
    EXPECT_TRUE(sheets_.streamSheets.back().edit);
    EXPECT_EQ(sheets_.streamSheets.back().stream.GetName(), "Radio One");
  }
  EXPECT_TRUE(cmd_.calls.empty());
  // a new encoder: the new one assigned, the old one free, the old id kept
  CStreamData edited = doc_.shown.GetStreamList()[0];
  // The copy gets id 7 and the stored stream then gets id 1, so the two differ. After the edit
  // GetOldId must still be 1, the id from before the change.
  edited.SetId(7);
  doc_.shown.GetStreamList()[0].SetId(1);
  edited.SetCodecAddress(130);
  sheets_.streamAnswer = edited;
  view_->EditStreamAt(0, 1);
  const CStreamData& now = doc_.shown.GetStreamList()[0];
  EXPECT_EQ(now.GetChangeFlags(), kChangeStreamId);
  EXPECT_EQ(now.GetOldId(), 1u);
  EXPECT_FALSE(doc_.codecs[0].IsAssigned());
  EXPECT_TRUE(doc_.codecs[1].IsAssigned());
  // The replaced stream is in the list before the command is sent, so the command describes the
  // new state. The 1 at its end goes with the encoder change, whose bit in the mask is 0x01.
  EXPECT_EQ(cmd_.calls, (std::vector<std::string>{"store(1)", "replace 0", "send 3 1"}));
  // The row is still selected after the edit, so the user can go on with the same stream.
  EXPECT_TRUE(view_->StreamList()->topLevelItem(0)->isSelected());
  // a type change makes the view modified without a STREAM command
  cmd_.calls.clear();
  // Copied from the stored stream again, so the encoder is already 130 and the coding mode is the
  // one difference. The mask is then 0, and the list of calls ends with the replacement.
  edited = doc_.shown.GetStreamList()[0];
  edited.SetCodingMode(14);
  sheets_.streamAnswer = edited;
  view_->EditStreamAt(0, 3);
  EXPECT_EQ(cmd_.calls, (std::vector<std::string>{"store(1)", "replace 0"}));
}

TEST_F(ViewCommandTest, EditingInCurrentDeclinedDropsTheChange) {
  doc_.viewMode = kViewCurrent;
  Open();
  CStreamData edited = doc_.shown.GetStreamList()[0];
  edited.SetName("Changed");
  sheets_.streamAnswer = edited;
  // The sheet hands back a changed name, but CURRENT may not be edited in place. Declining the
  // copy to WORK therefore has to discard what the sheet returned.
  boxes_.Answer(platform::IDNO);
  view_->EditStreamAt(0, 0);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgCopyToWork});
  EXPECT_EQ(doc_.shown.GetStreamList()[0].GetName(), "Radio One");
}

TEST_F(ViewCommandTest, SortingByCodingModePutsTheHighestFirstAndASecondSortChangesNothing) {
  doc_.viewMode = kViewWork;
  Open();
  view_->SendCommand(IDC_COL_CODING);
  std::vector<uint32_t> modes;
  for (const CStreamData& s : doc_.shown.GetStreamList()) modes.push_back(s.GetCodingMode());
  // The modes fall from 15 to 0. The three streams with 0 are the ones that show whether equal
  // keys keep their order.
  EXPECT_EQ(modes, (std::vector<uint32_t>{15, 5, 3, 0, 0, 0}));
  const std::vector<std::string> once = Names();
  // the streams of equal mode keep their order (a stable sort)
  EXPECT_EQ(once, (std::vector<std::string>{"Radio Two+", "Ext Classic", "Radio One", "Traffic Data", "FIG Stream",
                                            "Packets"}));
  view_->SendCommand(IDC_COL_CODING);
  // Sorting by the same column twice does not reverse the list, unlike many list controls.
  EXPECT_EQ(Names(), once);
  // the other keys
  view_->SendCommand(IDC_COL_NAME);
  // Names rise from A to Z, so the direction is a matter of the column: the coding mode above
  // starts with its highest value.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ext Classic", "FIG Stream", "Packets", "Radio One", "Radio Two+",
                                               "Traffic Data"}));
  view_->SendCommand(IDC_COL_RATE);
  EXPECT_EQ(Names().front(), "Packets");
  view_->SendCommand(IDC_COL_TYPE);
  EXPECT_EQ(doc_.shown.GetStreamList().back().GetType(), 4);
  EXPECT_EQ(doc_.lockDepth, 0);
  // the view shows the sorted list
  EXPECT_EQ(view_->StreamList()->topLevelItem(0)->text(0).toStdString(), Names()[0]);
}

TEST_F(ViewCommandTest, ReconfigBeforeTheProposedTimeSchedulesTheNextDay) {
  doc_.viewMode = kViewWork;
  doc_.current.SetProfileName("SPP_A");
  doc_.shown.SetName("MORNING");
  // The proposed time is now plus this setting: 10:00:00 plus 120 seconds is 10:02:00.
  cmd_.settings["MinMciTime"] = 120;
  Open();
  IViewSheets::SchedulerChoice choice;
  // 10:01 lies before the proposed 10:02, so it is too early for today and is taken as tomorrow:
  // the item gets 11 March. The second round with 10:05 is late enough and stays on 10 March.
  choice.hour = 10;
  choice.minute = 1;
  choice.second = 0;
  choice.itemName = "Morning item";
  choice.figFiles = {"LABELS"};
  sheets_.schedulerAnswer = choice;
  view_->SendCommand(IDC_RECONFIG);
  ASSERT_EQ(sheets_.schedulerSheets.size(), 1u);
  const IViewSheets::SchedulerSheet& sheet = sheets_.schedulerSheets[0];
  EXPECT_EQ(sheet.title, "Reconfiguration");
  EXPECT_EQ(sheet.removedPages, (std::vector<int>{3, 0}));
  EXPECT_EQ(sheet.configName, "MORNING");
  EXPECT_EQ(sheet.profileName, "SPP_A");
  EXPECT_EQ(sheet.proposed, LocalTime(2026, 3, 10, 10, 2, 0));
  EXPECT_EQ(sheet.ficCapacity, 2000);
  EXPECT_FALSE(sheet.figPageLast);
  ASSERT_EQ(cmd_.items.size(), 1u);
  const CSchedulerData& item = cmd_.items[0];
  int h, m, s, month, day;
  item.GetTime(h, m, s);
  item.GetDate(month, day);
  EXPECT_EQ(std::vector<int>({h, m, s, month, day}), std::vector<int>({10, 1, 0, 3, 11}));
  EXPECT_EQ(item.GetConfigName(), "MORNING");
  EXPECT_EQ(item.GetItemName(), "Morning item");
  EXPECT_FALSE(item.IsEndOfBroadcast());
  ASSERT_EQ(item.GetFigFiles().size(), 1u);
  // The shown configuration is stored and written to its file before the item is tried, because
  // the item refers to the configuration by name. The switch to the NEXT view comes last.
  EXPECT_EQ(cmd_.calls, (std::vector<std::string>{"store(1)", "save MORNING.MKC", "try unmodified", "next"}));
  // The busy state must be gone again at the end, since it disables Reconfig and End Of Broadcast.
  EXPECT_FALSE(view_->IsBusy());
  // a sheet time after the proposed one stays on the day
  choice.minute = 5;
  sheets_.schedulerAnswer = choice;
  view_->SendCommand(IDC_RECONFIG);
  // The last item belongs to the second run; the first one is still in the list.
  cmd_.items.back().GetDate(month, day);
  EXPECT_EQ(day, 10);
}

TEST_F(ViewCommandTest, ExpressReconfigSchedulesNowPlus65SecondsWhateverTheSheetShows) {
  doc_.viewMode = kViewWork;
  Open();
  IViewSheets::SchedulerChoice choice;
  // An hour far from the result, so a time taken from the sheet by mistake would show. Expected is
  // 10:00:00 plus 65 seconds, 10:01:05. That is before the proposed 10:02, yet no shift to the
  // next day takes place as it would for Reconfig.
  choice.hour = 23;
  sheets_.schedulerAnswer = choice;
  view_->SendCommand(kCmdExpressReconfig);
  EXPECT_EQ(sheets_.schedulerSheets[0].proposed, LocalTime(2026, 3, 10, 10, 2, 0));  // MaxMciTime 120
  EXPECT_TRUE(sheets_.schedulerSheets[0].figPageLast);  // the sheet ends on the FIG page
  ASSERT_EQ(cmd_.items.size(), 1u);
  int h, m, s;
  cmd_.items[0].GetTime(h, m, s);
  EXPECT_EQ(std::vector<int>({h, m, s}), std::vector<int>({10, 1, 5}));
}

// The checks share one view and one set of counters, so the expected numbers build on each other.
// Inserting a step changes the sheet counts further down.
TEST_F(ViewCommandTest, ReconfigRefusals) {
  doc_.viewMode = kViewWork;
  Open();
  // the back channel, skipped with -DBG
  cmd_.canStart = false;
  view_->SendCommand(IDC_RECONFIG);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgBackchannelProblem});
  dbg_ = true;
  // With no answer the sheet is cancelled. That it was opened at all proves the back channel check
  // was passed over, and still nothing is scheduled.
  sheets_.schedulerAnswer.reset();
  view_->SendCommand(IDC_RECONFIG);
  EXPECT_EQ(sheets_.schedulerSheets.size(), 1u);
  // End Of Broadcast checks it even with -DBG
  boxes_.Clear();
  view_->SendCommand(IDC_END_OF_BROADCAST);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgBackchannelProblem});
  cmd_.canStart = true;
  dbg_ = false;
  // no name, no MCI, another profile
  boxes_.Clear();
  doc_.shown.SetName("");
  view_->SendCommand(IDC_RECONFIG);
  doc_.shown.SetName("MORNING");
  doc_.shown.GetMCIData().GetTextRef() = ("");
  view_->SendCommand(IDC_RECONFIG);
  // One box per command: the missing name stops the first attempt, and the missing MCI text the
  // second.
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{kMsgEnterConfigName, kMsgDefineMciFirst}));
  doc_.shown.GetMCIData().GetTextRef() = ("CONFDEF DEF MORNING;");
  doc_.current.SetProfileName("spp_a");  // the same, ignoring case
  view_->SendCommand(IDC_RECONFIG);
  EXPECT_EQ(sheets_.otherProfileBoxes, 0);
  doc_.current.SetProfileName("SPP_B");
  view_->SendCommand(IDC_RECONFIG);
  EXPECT_EQ(sheets_.otherProfileBoxes, 1);
  // One sheet came from the attempt with the debug switch and one from the profile that differs
  // only in case. The other profile got its box but no sheet, so the count stays at 2.
  EXPECT_EQ(sheets_.schedulerSheets.size(), 2u);
  EXPECT_TRUE(cmd_.items.empty());
  // a configuration file that could not be written: 32782, and nothing is scheduled
  doc_.current.SetProfileName("spp_a");
  cmd_.saves = false;
  boxes_.Clear();
  // The file is written before the sheet opens, so a failed write costs the user no input and
  // leaves no item pointing at a missing file.
  view_->SendCommand(IDC_RECONFIG);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgCannotSaveConfig});
  EXPECT_EQ(sheets_.schedulerSheets.size(), 2u) << "no sheet";
  EXPECT_TRUE(cmd_.items.empty());
  // Leaving early must reset the busy state too, or the command would stay disabled after a failed
  // save.
  EXPECT_FALSE(view_->IsBusy());
}

TEST_F(ViewCommandTest, EndOfBroadcastAsksAndSchedulesTheEndOfBroadcastItem) {
  doc_.viewMode = kViewWork;
  doc_.current.SetProfileName("SPP_C");
  Open();
  boxes_.Answer(platform::IDNO);
  // No at the question ends the command before the sheet is opened.
  view_->SendCommand(IDC_END_OF_BROADCAST);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgEndOfBroadcast});
  EXPECT_TRUE(sheets_.schedulerSheets.empty());
  IViewSheets::SchedulerChoice choice;
  choice.hour = 10;
  // 10:03 is after the proposed 10:02, so the shift to the next day stays out of this test.
  choice.minute = 3;
  sheets_.schedulerAnswer = choice;
  boxes_.Answer(platform::IDYES);
  view_->SendCommand(IDC_END_OF_BROADCAST);
  ASSERT_EQ(sheets_.schedulerSheets.size(), 1u);
  EXPECT_EQ(sheets_.schedulerSheets[0].title, "End Of Broadcast");
  // Page 0 appears twice, so the list is more than a set: its order and its repeats are part of
  // what is compared.
  EXPECT_EQ(sheets_.schedulerSheets[0].removedPages, (std::vector<int>{3, 0, 0}));
  // A fixed name takes the place of the configuration's own and serves as the item name too, so
  // the shown configuration plays no part in the item.
  EXPECT_EQ(sheets_.schedulerSheets[0].configName, "000EndOfBrdcst");
  EXPECT_EQ(sheets_.schedulerSheets[0].proposed, LocalTime(2026, 3, 10, 10, 2, 0));
  ASSERT_EQ(cmd_.items.size(), 1u);
  EXPECT_TRUE(cmd_.items[0].IsEndOfBroadcast());
  EXPECT_EQ(cmd_.items[0].GetItemName(), "000EndOfBrdcst");
  // The profile comes from the current configuration, where the test has set SPP_C.
  EXPECT_EQ(cmd_.items[0].GetProfileName(), "SPP_C");
}

TEST_F(ViewCommandTest, RenameToCurrentInAnyCaseIsRefused) {
  doc_.viewMode = kViewWork;
  Open();
  sheets_.nameAnswer = "current";
  view_->SendCommand(IDC_RENAME);
  EXPECT_EQ(sheets_.nameAsks, std::vector<std::string>{"Configuration"});
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kMsgNameCurrent});
  EXPECT_EQ(doc_.shown.GetName(), "MORNING");
  EXPECT_TRUE(cmd_.calls.empty());
  // The blanks around the word do not get it past the check, which would otherwise allow a name
  // that merely looks different.
  sheets_.nameAnswer = " current ";
  view_->SendCommand(IDC_RENAME);
  EXPECT_EQ(boxes_.Texts().size(), 2u);
  sheets_.nameAnswer = "Late News!";
  view_->SendCommand(IDC_RENAME);
  // Characters that do not suit a name are replaced, not refused: the blank becomes an underscore
  // and the exclamation mark a capital I.
  EXPECT_EQ(doc_.shown.GetName(), "Late_NewsI");
  // The document is renamed before it is stored and the views are updated, so they all work with
  // the new name.
  EXPECT_EQ(cmd_.calls, (std::vector<std::string>{"rename Late_NewsI", "store(1)", "update 0", "send 3 2"}));
}

TEST_F(ViewCommandTest, SelectProfilePresetsAndSendsSppWithAnMci) {
  doc_.viewMode = kViewWork;
  doc_.current.SetProfileName("SPP_A");
  doc_.shown.SetProfileName("");
  Open();
  sheets_.profileAnswer = "SPP_B";
  view_->SendCommand(kCmdSelectProfile);
  // The shown configuration has no profile, so the preset falls back to that of the current one,
  // and SPP_A stands on both sides of the bar.
  EXPECT_EQ(sheets_.profileAsks, std::vector<std::string>{"SPP_A|SPP_A"});
  EXPECT_EQ(doc_.shown.GetProfileName(), "SPP_B");
  EXPECT_EQ(cmd_.calls, (std::vector<std::string>{"store(1)", "update 0", "send 3 3"}));
}

TEST_F(ViewCommandTest, CancelLogsAndStopsTheThreadOrDropsThePendingItem) {
  doc_.viewMode = kViewNext;
  Open();
  doc_.reconfigState = 2;
  view_->SendCommand(IDC_CANCEL_NEXT);
  // In state 2 a reconfiguration is under way, so the cancel is a request to it through the event.
  // The number in brackets is that state.
  EXPECT_EQ(doc_.protocol, std::vector<std::string>{"INF|MK       |Request cancel of pending reconfiguration (2)"});
  EXPECT_EQ(doc_.cancelEvents, 1);
  doc_.reconfigState = 0;
  // With the protocol off, the second cancel adds no line. In state 0 there is nothing to signal,
  // and the item is dropped through the document instead, which the selections record.
  doc_.protocolOn = false;
  view_->SendCommand(IDC_CANCEL_NEXT);
  EXPECT_EQ(doc_.protocol.size(), 1u);
  EXPECT_EQ(doc_.selections, (std::vector<std::pair<int, int>>{{0, 8}}));
  // 33173: Cancel enabled below state 3
  doc_.reconfigState = 3;
  view_->SendCommand(kCmdUpdateCancelStatus);
  // States 1 and 3 lie on the two sides of the limit: from 3 on, the reconfiguration can no longer
  // be called back.
  EXPECT_FALSE(view_->GetDlgItem(IDC_CANCEL_NEXT)->isEnabled());
  doc_.reconfigState = 1;
  view_->SendCommand(kCmdUpdateCancelStatus);
  EXPECT_TRUE(view_->GetDlgItem(IDC_CANCEL_NEXT)->isEnabled());
}

TEST_F(ViewCommandTest, CommandStates) {
  struct Case {
    int id;
    ViewCommandState state;
    bool enabled;
  };
  // Builds a state from positional values: view mode, name present, MCI empty, busy, back channel
  // off, handler connected. The last two belong together, since a missing handler matters only
  // while the back channel is on.
  auto st = [](int mode, bool name, bool mciEmpty, bool busy, bool off, bool connected) {
    ViewCommandState s;
    s.viewMode = mode;
    s.hasName = name;
    s.mciEmpty = mciEmpty;
    s.busy = busy;
    s.backChannelOff = off;
    s.commandHandlerConnected = connected;
    return s;
  };
  // Reconfig needs the WORK view, an MCI text, no running command, and either the handler or a
  // back channel that is off. End Of Broadcast has the same conditions on the connection, but
  // works from CURRENT and does not mind an empty MCI.
  const Case cases[] = {
      {IDC_ADD_STREAM, st(kViewWork, true, true, false, false, false), true},
      {IDC_ADD_STREAM, st(kViewNew, false, true, false, false, false), false},
      {IDC_ADD_STREAM, st(kViewCurrent, true, true, false, false, false), false},
      // the back channel off: Reconfig as soon as the MCI is defined, without the handler
      {IDC_RECONFIG, st(kViewWork, true, false, false, true, false), true},
      {kCmdExpressReconfig, st(kViewWork, true, false, false, true, false), true},
      {IDC_RECONFIG, st(kViewWork, true, true, false, true, false), false},
      {IDC_RECONFIG, st(kViewWork, true, false, false, false, false), false},
      {IDC_RECONFIG, st(kViewWork, true, false, false, false, true), true},
      {IDC_RECONFIG, st(kViewWork, true, false, true, false, true), false},
      {IDC_RECONFIG, st(kViewNext, true, false, false, false, true), false},
      {IDC_END_OF_BROADCAST, st(kViewCurrent, true, true, false, true, false), true},
      {IDC_END_OF_BROADCAST, st(kViewCurrent, true, true, false, false, false), false},
      {IDC_END_OF_BROADCAST, st(kViewCurrent, true, true, true, false, true), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewCommandEnabled(c.id, c.state), c.enabled) << c.id;
  ViewCommandState s;
  // Starts from the default state and turns on one permission at a time, so the change from false
  // to true belongs to that flag.
  s.viewMode = kViewWork;
  EXPECT_EQ(ViewCommandEnabled(IDC_DELETE_STREAM, s), false);
  s.streamDeleteAllowed = true;
  EXPECT_EQ(ViewCommandEnabled(IDC_DELETE_STREAM, s), true);
  s.viewMode = kViewCurrent;
  EXPECT_EQ(ViewCommandEnabled(IDC_FIG_INFO, s), false);
  s.figInfoAllowed = true;
  EXPECT_EQ(ViewCommandEnabled(IDC_FIG_INFO, s), true);
  EXPECT_EQ(ViewCommandEnabled(IDC_UNDO, s), false);
  s.modified = true;
  EXPECT_EQ(ViewCommandEnabled(IDC_VIEW_OK, s), true);
  // An id the function does not know gives no answer at all, which the caller can tell from a
  // disabled command.
  EXPECT_EQ(ViewCommandEnabled(4711, s), std::nullopt);
  // the view reads its state from the document
  doc_.viewMode = kViewWork;
  doc_.backChannelOff = true;
  doc_.commandHandler = false;
  Open();
  EXPECT_EQ(view_->GetCommandEnabled(IDC_RECONFIG), true);
  doc_.backChannelOff = false;
  // The answer changes without reopening the view, so the state is collected from the document at
  // each call and not kept from the start.
  EXPECT_EQ(view_->GetCommandEnabled(IDC_RECONFIG), false);
}

TEST_F(ViewCommandTest, TheTimersOnTheTimeline) {
  doc_.viewMode = kViewNext;
  // Five minutes after the start of the clock, which gives the 300 seconds in the text.
  doc_.pendingStart = LocalTime(2026, 3, 10, 10, 5, 0);
  Open();
  // Drops what the view sent while it opened, so the list below starts with the first timer.
  link_.sent.clear();
  // Half a second later the clock still reads 10:00:00 in whole seconds, so the full 300 are
  // shown.
  timeline_.Advance(500);
  auto* countdown = view_->GetDlgItem(IDC_COUNTDOWN);
  EXPECT_EQ(platform::GetWindowText(countdown), FormatCountdown(doc_.pendingStart, clock_.UnixTime()));
  EXPECT_NE(platform::GetWindowText(countdown).find("Seconds Left : 300"), std::string::npos);
  EXPECT_EQ(platform::GetWindowText(countdown).rfind("Next Reconfig :\n          ", 0), 0u);
  view_->OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(view_->grab().save(QString::fromStdString(PictureFile("mainprogram_main_next_countdown.png").string()), "PNG"));
  // Together with the 500 ms before, this reaches 5 seconds, where the start of a reconfiguration
  // is tried for the first time.
  timeline_.Advance(4500);
  EXPECT_EQ(std::count(cmd_.calls.begin(), cmd_.calls.end(), "startreconfig"), 1);
  // 15 s: the link state, 1 while the handler is away, 0 with it or without back channel
  doc_.commandHandler = false;
  // Brings the total to 15 seconds, the first tick of the link timer. The later steps end at 30
  // and 45 seconds, with one byte sent at each. At the third tick the handler is away, but the
  // back channel is off, so the state sent is 0.
  timeline_.Advance(10000);
  doc_.commandHandler = true;
  timeline_.Advance(15000);
  doc_.backChannelOff = true;
  doc_.commandHandler = false;
  timeline_.Advance(15000);
  EXPECT_EQ(link_.sent, (std::vector<std::pair<unsigned, int>>{{SM_SET_LINK_STATE, 1}, {SM_SET_LINK_STATE, 0},
                                                                {SM_SET_LINK_STATE, 0}}));
  // The 45 seconds already passed are taken off, so the total is exactly 300 seconds, when the
  // counter is requested once.
  timeline_.Advance(300000 - 45000);
  EXPECT_EQ(std::count(cmd_.calls.begin(), cmd_.calls.end(), "counter 0"), 1);
}

TEST_F(ViewCommandTest, NotificationsFigFileButtonsAndConditions) {
  doc_.viewMode = kViewWork;
  Open();
  view_->SendCommand(kCmdDeviceNotification);
  EXPECT_EQ(view_->OnSetRequestPendingMessage(5), 0);
  EXPECT_EQ(cmd_.calls, (std::vector<std::string>{"receive", "pending 5"}));
  cmd_.calls.clear();
  // without a selection: only the refresh
  for (int id : {IDC_ACTIVATE_FF, IDC_DEACTIVATE_FF, IDC_RENAME_FF, IDC_DELETE_FF}) view_->SendCommand(id);
  EXPECT_TRUE(cmd_.calls.empty());
  // The fixture's callback collects the posted refresh commands, one from each of the four
  // buttons.
  EXPECT_EQ(toView_, (std::vector<int>{33166, 33166, 33166, 33166}));
  view_->SendCommand(IDC_NELO);
  // Creating a FIG file works without a selection: the name is empty, and no record is passed as a
  // template.
  EXPECT_EQ(cmd_.calls.back(), "nelo  work none");
  view_->FigList()->setCurrentRow(0);
  // The row in the list need not be the position in the document, so the item carries that
  // position as its user data. The expected name is looked up through it.
  const int index = view_->FigList()->currentItem()->data(Qt::UserRole).toInt();
  const std::string first = doc_.shown.GetFigFileList()[static_cast<size_t>(index)].GetName();
  view_->SendCommand(IDC_RENAME_FF);
  view_->SendCommand(IDC_DELETE_FF);
  // Entry 0 is the earlier creation of a FIG file, so the rename is found at 1 and the deletion at
  // 2.
  EXPECT_EQ(cmd_.calls[1], "renameff " + first);
  EXPECT_EQ(cmd_.calls[2], "deleteff " + first);
  EXPECT_TRUE(view_->IsViewModified());
  view_->SendCommand(IDC_CONDITION_2);
  EXPECT_EQ(doc_.toggles, (std::vector<std::pair<int, int>>{{2, 1}}));
  view_->SendCommand(IDC_UNDO);
  EXPECT_EQ(cmd_.calls.back(), "reload");
  // Undo reloads the stored streams, and with them the view counts as unmodified again.
  EXPECT_FALSE(view_->IsViewModified());
}

}  // namespace
}  // namespace vyd::mainprogram::testing

namespace vyd::mainprogram::testing {
namespace {

// The program's sheets: the modal dialogs answered from inside their loops.
void WhenModal(std::function<void(QWidget*)> act) {
  // Must be called before the dialog opens, because opening blocks until the dialog is closed. The
  // timer of 0 ms fires inside the dialog's own event loop. The function has returned by then, so
  // act is captured by value. If no dialog is open, the ASSERT leaves the callback without calling
  // act.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(modal);
  });
}

TEST(ProgramViewSheets, ProfileNameAndOtherProfileBox) {
  MakeApplication();
  CProgramViewSheets sheets(nullptr, nullptr);
  // The callback has to close the dialog at its end; otherwise SelectProfile would not return and
  // the test would hang.
  WhenModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Select Profile For Work Config");
    platform::driver::Click(d, platform::IDOK);
  });
  // OK without touching the list returns the preset, so this also shows that the preset was
  // selected.
  EXPECT_EQ(sheets.SelectProfile({"SPP_A", "SPP_B"}, "SPP_A", "SPP_A"), std::optional<std::string>("SPP_A"));
  WhenModal([](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Configuration Name");
    platform::driver::Type(d, IDC_FIG_NAME_EDIT, "EVENING");
    platform::driver::Click(d, platform::IDOK);
  });
  EXPECT_EQ(sheets.AskName("Configuration"), std::optional<std::string>("EVENING"));
  bool shown = false;
  // Captures locals by reference, which works because the callback runs while ShowOtherProfileBox
  // is still on the stack below it.
  WhenModal([&](QWidget* d) {
    shown = true;
    EXPECT_EQ(d->windowTitle(), "Reconfiguring in a different profile!");
    d->grab().save(QString::fromStdString(PictureFile("mainprogram_dlg_other_profile.png").string()), "PNG");
    platform::driver::Click(d, 7);
  });
  sheets.ShowOtherProfileBox();
  // Without this flag a box that did not open would go unnoticed, since the checks inside the
  // callback would simply not run.
  EXPECT_TRUE(shown);
  // without a scheduler sheet the reconfiguration ends as cancelled
  EXPECT_FALSE(sheets.RunSchedulerSheet({}));
  // the stream sheet: a wizard for a new stream, titled as the view asks; Cancel gives nothing
  IViewSheets::StreamSheet request;
  request.warning = "HSD STI Input Interface not activated !";
  std::string title;
  WhenModal([&](QWidget* d) {
    // Copied out as a string, because the dialog may be gone when the title is compared.
    title = d->windowTitle().toStdString();
    platform::driver::Click(d, platform::IDCANCEL);
  });
  EXPECT_FALSE(sheets.RunStreamSheet(request));
  EXPECT_EQ(title, "Stream Configuration");
}

}  // namespace
}  // namespace vyd::mainprogram::testing
