// The component object in the test's process, with a profile database that hands out
// profile objects of this process: creation, Init and its failures, the checks through the
// object, the define sheet (its id ranges and legal extensions) and the state report (one
// at a time, charts, sliders, lists, timers), with pictures of the pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "figverify/HalvetSheets.h"
#include "figverify/MSChart.h"
#include "figverify/PP_IDALOC.h"
#include "figverify/PP_LegalFigs.h"
#include "figverify/PP_Scanned_IDs.h"
#include "figverify/PP_State_FIG.h"
#include "figverify/tests/FigCatalogue.h"
#include "figverify/tests/HalvetFixture.h"
#include "platform/Status.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/winmsg/MessageLoop.h"

namespace vyd::figverify {
namespace {

using namespace testing;
namespace driver = platform::driver;
using platform::PropertySheet;
using Lines = std::vector<std::string>;

// The rows of a range list as "From-To".
Lines Rows(QWidget* page, int id) {
  // A missing control gives a row of its own, so it can't be taken for an empty list.
  Lines rows;
  auto* list = platform::FindControlAs<QTreeWidget>(page, id);
  if (!list) return {"no list"};
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    rows.push_back(FromQString(list->topLevelItem(i)->text(0)) + "-" + FromQString(list->topLevelItem(i)->text(1)));
  return rows;
}
// The choice of a row is what fills the page's number fields and enables its buttons. A failed
// ASSERT leaves just this helper, and the calling test goes on.
void SelectRow(QWidget* page, int id, int row) {
  auto* list = platform::FindControlAs<QTreeWidget>(page, id);
  ASSERT_NE(list, nullptr);
  list->setCurrentItem(list->topLevelItem(row));
}
// The lines keep the order in which the list shows them, so a comparison also checks where a new
// id was put.
Lines Entries(QWidget* page, int id) {
  Lines lines;
  auto* list = platform::FindControlAs<QListWidget>(page, id);
  for (int i = 0; list && i < list->count(); ++i) lines.push_back(FromQString(list->item(i)->text()));
  return lines;
}
// The ranges of a kind as "low-high", locked or valid.
Lines Ranges(profiles::IProviderProfile& p, const std::string& kind, bool locked) {
  component::VariantArray v;
  // Starts at 0, so a call that fails without setting it yields no ranges.
  uint32_t n = 0;
  locked ? p.Get_Locked_Ids(kind, &v, &n) : p.Get_Valid_IDs(kind, &v, &n);
  Lines lines;
  for (uint32_t r = 0; r < n; ++r)
    lines.push_back(Format("%X-%X", static_cast<uint32_t>(v.At(r, 0)), static_cast<uint32_t>(v.At(r, 1))));
  return lines;
}
// Hides the helper of the same name for the tests here. The qualified call is needed: without it
// the function would call itself.
std::string Hex(const std::string& s) { return testing::Hex(s); }

// Runs the component against a database in this process. The fixture keeps the database's own
// CURRENT object beside the component's copy, so a test can show that changes to the copy stay out
// of the database.
class Halvet : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    kestrin_ = std::make_shared<FakeKestrin>();
    current_ = kestrin_->Add("CURRENT", Block(TestRecords()));
    // A second profile with a wider SUB range: 14, refused under CURRENT, is valid here.
    kestrin_->Add("Other", Block({"IDALLOC DEF SUB 0 3F", "IDALLOC DEF PS 0 FFFF"}));
  }
  std::shared_ptr<CHalvet> Make() {
    HalvetSetup setup;
    // The factory hands out the fixture's one database object, so its list of requests shows what
    // the component asked for. It captures the fixture and must not be called after the fixture is
    // gone.
    setup.makeKestrin = [this](std::shared_ptr<profiles::IKestrin>* k) {
      *k = kestrin_;
      return S_OK;
    };
    // Creation takes two steps: Create gives the object, and FinalConstruct obtains the database
    // and can fail. A test that wants the failure calls the two itself.
    auto h = CHalvet::Create(std::move(setup));
    EXPECT_EQ(h->FinalConstruct(), S_OK);
    return h;
  }
  std::string Check(CHalvet& h, std::initializer_list<const char*> figs) {
    std::vector<Bytes> bytes;
    for (const char* f : figs) bytes.push_back(Fig(f));
    // A call that leaves the result alone would show as the hex of this word, not as an empty
    // result where nothing passed.
    std::string result = "unset";
    EXPECT_EQ(h.Check_FIGs(Frame(bytes), &result), S_OK);
    return Hex(result);
  }
  // Builds the expected text from catalogue FIGs without the component, so a FIG that lost an
  // entry is compared with the catalogue's FIG that lacks it.
  static std::string Passed(std::initializer_list<const char*> figs) {
    std::vector<Bytes> bytes;
    for (const char* f : figs) bytes.push_back(Fig(f));
    return Hex(Frame(bytes));
  }

  std::shared_ptr<FakeKestrin> kestrin_;
  std::shared_ptr<profiles::IProviderProfile> current_;
};

TEST_F(Halvet, IsNotMadeWithoutTheProfileDatabase) {
  HalvetSetup setup;
  setup.makeKestrin = [](std::shared_ptr<profiles::IKestrin>*) { return platform::Error("no bus", E_FAIL); };
  std::shared_ptr<IHalvet> object;
  // The creating function hands on the factory's error and leaves the pointer empty. The same
  // failure is then repeated step by step, because the error text and the hidden window can be
  // looked at only on an object in hand.
  EXPECT_EQ(CreateHalvet(&object, setup), E_FAIL);
  EXPECT_FALSE(object);
  auto h = CHalvet::Create(setup);
  // Drops the error left by the call above, so the text read below comes from FinalConstruct.
  platform::ClearErrorInfo();
  EXPECT_EQ(h->FinalConstruct(), E_FAIL);
  const auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("no bus"), std::string::npos) << info->description;
  EXPECT_FALSE(platform::IsWindow(h->HiddenWindow()));

  EXPECT_EQ(CHalvet::InterfaceSupportsErrorInfo(kIID_IHalvet), S_OK);
  EXPECT_EQ(CHalvet::InterfaceSupportsErrorInfo("IHalvet"), S_OK);
  // An interface that the object doesn't report errors for gives S_FALSE, which is a success code
  // and not a failure.
  EXPECT_EQ(CHalvet::InterfaceSupportsErrorInfo(profiles::kIID_IProviderProfile), platform::S_FALSE);
}

TEST_F(Halvet, InitCopiesTheProfileAndTakesTheLegalExtensionsFromItsBlocking) {
  auto h = Make();
  EXPECT_TRUE(platform::IsWindow(h->HiddenWindow()));
  ASSERT_EQ(h->Init("CURRENT"), S_OK);
  EXPECT_EQ(kestrin_->requests, (Lines{"CURRENT"}));
  ASSERT_TRUE(h->LocalProfile());
  EXPECT_NE(h->LocalProfile(), current_);  // a copy, not the database's object
  std::string local, remote;
  // Comparing the text of both profiles shows that the separate object has the same content.
  h->LocalProfile()->Get(&local);
  current_->Get(&remote);
  EXPECT_EQ(local, remote);
  // The masks stand for types 0, 1 and 5, with one bit per extension. The profile blocks 40000 in
  // type 0, which is bit 18, and 20 in type 1, which is bit 5; those bits are clear and the rest
  // set.
  EXPECT_EQ(h->Masks(), (LegalMasks{0xFFFBFFFFu, 0xFFFFFFDFu, 0xFFFFFFFFu}));

  // 14 loses just its entry, and the FIG is written again with 1 and 2. C00A and E1000003 lie
  // inside their ranges, so 0/18 and 1/5 are dropped for their extension alone.
  EXPECT_EQ(Check(*h, {"0/1 SUB 1 14 2", "0/18 C00A", "1/5 DS E1000003", "1/1 C001"}),
            Passed({"0/1 SUB 1 2", "1/1 C001"}));
  // an id range locked in the copy counts false there, and never reaches the database
  int32_t ok = 0;
  // One row of two columns, low and high, so the range is the single id 5.
  ASSERT_EQ(h->LocalProfile()->Lock_IDs("SUB", component::VariantArray::Rows(2, {5, 5}), 1, &ok), S_OK);
  // With its sole entry refused, the whole FIG disappears and no empty FIG is left behind.
  EXPECT_EQ(Check(*h, {"0/1 SUB 5"}), "");
  EXPECT_EQ(Ranges(*current_, "SUB", true), Lines{});
}

TEST_F(Halvet, InitWithAnUnknownNameFailsAndKeepsTheProfileAndMasks) {
  auto h = Make();
  ASSERT_EQ(h->Init("CURRENT"), S_OK);
  // Holding the pointer lets the test see that the failed Init kept the very same object, not a
  // fresh copy of equal content.
  const auto before = h->LocalProfile();
  platform::ClearErrorInfo();
  EXPECT_EQ(h->Init("Nobody"), E_FAIL);
  const auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("\"Nobody\""), std::string::npos) << info->description;
  EXPECT_EQ(h->LocalProfile(), before);
  EXPECT_EQ(h->Masks(), (LegalMasks{0xFFFBFFFFu, 0xFFFFFFDFu, 0xFFFFFFFFu}));
  // The old profile still judges: 14 is refused and its neighbours pass, as before the failed
  // call.
  EXPECT_EQ(Check(*h, {"0/1 SUB 1 14 2"}), Passed({"0/1 SUB 1 2"}));
}

TEST_F(Halvet, TheFirstVerdictOfAnIdOutlivesAnotherInit) {
  auto h = Make();
  ASSERT_EQ(h->Init("CURRENT"), S_OK);
  Check(*h, {"0/1 SUB 1 14 2"});
  ASSERT_EQ(h->Init("Other"), S_OK);  // SUB 0 to 3F: 14 is valid there
  // The FIG is judged by the new profile, so 14 passes now, although the table of scanned ids
  // keeps its first verdict below.
  EXPECT_EQ(Check(*h, {"0/1 SUB 1 14 2"}), Passed({"0/1 SUB 1 14 2"}));
  const auto& sub = h->Check().Scanned().at("SUB");
  EXPECT_FALSE(sub.at(0x14));
  // Indexed by type, then extension. Two FIGs came in; the first let 2 entries out and the second
  // 3, which makes 5. A new Init doesn't reset these counts.
  EXPECT_EQ(h->Check().InCounts().at(0).at(1), 2u);
  EXPECT_EQ(h->Check().OutCounts().at(0).at(1), 5u);
}

TEST_F(Halvet, BeforeInitFigsAreCountedInAndNothingPassesOrCanBeNarrowed) {
  auto h = Make();
  // Without a profile no id can be judged, so nothing passes, but the FIGs are still read and
  // counted by type and extension. The table of ids stays empty, so a later Init starts with no
  // verdicts.
  EXPECT_EQ(Check(*h, {"0/1 SUB 1 14 2", "1/1 C001", "0/1 SUB 28 OE"}), "");
  EXPECT_EQ(h->Check().InCounts().at(0).at(1), 2u);
  EXPECT_EQ(h->Check().InCounts().at(1).at(1), 1u);
  EXPECT_TRUE(h->Check().Scanned().empty());
  platform::ClearErrorInfo();
  EXPECT_EQ(h->DefineSubSet(), E_FAIL);
  EXPECT_TRUE(platform::GetErrorInfo());
}

// ------------------------------------------------------------------------ the define sheet

TEST_F(Halvet, TheDefineSheetTakesTheCheckBoxesOnOkAndNothingOnCancel) {
  auto h = Make();
  ASSERT_EQ(h->Init("CURRENT"), S_OK);
  // The drive must be set up before DefineSubSet, which runs the sheet in its own loop and comes
  // back once a button closes it. The timer behind WhenOpen fires inside that loop.
  WhenOpen(kDefineSheetTitle, [](PropertySheet& sheet) {
    // Nine pages of id kinds come first, at 0 to 8, followed by the legal extensions of types 0, 1
    // and 5 at 9, 10 and 11.
    ASSERT_EQ(sheet.GetPageCount(), 12);
    Lines titles;
    for (int i = 0; i < sheet.GetPageCount(); ++i) titles.push_back(sheet.GetPage(i)->Template().caption);
    EXPECT_EQ(titles, (Lines{"SUB", "SC", "FIDC", "PS", "DS", "LIH", "LIS", "LNH", "LNS", "Legal 0-FIGs",
                             "Legal 1-FIGs", "Legal 5-FIGs"}));
    SavePicture(&sheet, "halvet_define_sub.png");
    sheet.SetActivePage(4);
    SavePicture(&sheet, "halvet_define_ds.png");
    sheet.SetActivePage(9);
    QWidget* fig0 = sheet.GetPage(9);
    auto* blocked = platform::FindControlAs<QCheckBox>(fig0, 1007);  // 0/18
    ASSERT_NE(blocked, nullptr);
    // An extension blocked by the profile can't be turned on here, so the sheet can narrow the
    // profile but not widen it.
    EXPECT_FALSE(blocked->isEnabled());
    EXPECT_FALSE(blocked->isChecked());
    // The control ids don't follow the extensions: 1007 and 1008 are 0/18 and 0/19, but 1030 is
    // 0/13. The text is checked to pin that mapping down.
    auto* box13 = platform::FindControlAs<QCheckBox>(fig0, 1030);
    ASSERT_NE(box13, nullptr);
    EXPECT_EQ(FromQString(box13->text()), "0/13");
    EXPECT_TRUE(platform::FindControlAs<QCheckBox>(fig0, 1008)->isChecked());
    SavePicture(&sheet, "halvet_define_fig0.png");
    EXPECT_TRUE(driver::Click(fig0, 1008));  // 0/19 off
    sheet.SetActivePage(10);
    QWidget* fig1 = sheet.GetPage(10);
    EXPECT_FALSE(platform::FindControlAs<QCheckBox>(fig1, 1026)->isEnabled());  // 1/5 blocked
    SavePicture(&sheet, "halvet_define_fig1.png");
    EXPECT_TRUE(driver::Click(fig1, 1022));  // 1/1 off
    sheet.SetActivePage(11);
    SavePicture(&sheet, "halvet_define_fig5.png");
    EXPECT_TRUE(driver::Click(sheet.GetPage(11), 1029));  // 5/2 off
    sheet.PressButton(platform::PSBTN_OK);
  });
  EXPECT_EQ(h->DefineSubSet(), S_OK);
  // Each box turned off clears one more bit: 19 in type 0 (FFFBFFFF to FFF3FFFF), 1 in type 1 (DF
  // to DD) and 2 in type 5 (FF to FB).
  EXPECT_EQ(h->Masks(), (LegalMasks{0xFFF3FFFFu, 0xFFFFFFDDu, 0xFFFFFFFBu}));
  // SUB 4 and C001 are valid ids, so their FIGs are missing because of the boxes alone.
  EXPECT_EQ(Check(*h, {"0/19 SUB 4", "1/1 C001", "0/17 C009"}), Passed({"0/17 C009"}));

  // The second sheet starts from the masks taken by the first. Two boxes are changed in it, so
  // Cancel has something to discard.
  WhenOpen(kDefineSheetTitle, [](PropertySheet& sheet) {
    sheet.SetActivePage(9);
    QWidget* fig0 = sheet.GetPage(9);
    EXPECT_FALSE(platform::FindControlAs<QCheckBox>(fig0, 1008)->isChecked());  // as taken
    EXPECT_TRUE(driver::Click(fig0, 1008));
    EXPECT_TRUE(driver::Click(fig0, 1000));
    sheet.PressButton(platform::PSBTN_CANCEL);
  });
  EXPECT_EQ(h->DefineSubSet(), S_OK);
  EXPECT_EQ(h->Masks(), (LegalMasks{0xFFF3FFFFu, 0xFFFFFFDDu, 0xFFFFFFFBu}));
}

TEST_F(Halvet, ADsRangeAboveTheUpDownsBitsKeepsItsUpperBitsBetweenTheLists) {
  auto h = Make();
  ASSERT_EQ(h->Init("CURRENT"), S_OK);
  WhenOpen(kDefineSheetTitle, [&](PropertySheet& sheet) {
    sheet.SetActivePage(4);
    QWidget* ds = sheet.GetPage(4);
    EXPECT_EQ(Rows(ds, IDC_LIST_VALID), (Lines{"E1000000-E10000FF", "E1234000-E1234FFF"}));
    EXPECT_EQ(Rows(ds, IDC_LIST_LOCKED), Lines{});
    // nothing chosen yet: the pairs and buttons are disabled
    EXPECT_FALSE(platform::FindControl(ds, IDC_FORBID)->isEnabled());
    EXPECT_FALSE(platform::FindControl(ds, IDC_EDIT_VALID_FROM)->isEnabled());
    // Row 1 is the range E1234000 to E1234FFF, whose upper bits the up-downs can't hold.
    SelectRow(ds, IDC_LIST_VALID, 1);
    EXPECT_TRUE(platform::FindControl(ds, IDC_FORBID)->isEnabled());
    EXPECT_FALSE(platform::FindControl(ds, IDC_ALLOW)->isEnabled());
    // the up-downs hold the low 15 bits, in base 16
    EXPECT_EQ(driver::Text(ds, IDC_EDIT_VALID_FROM), "4000");
    EXPECT_EQ(driver::Text(ds, IDC_EDIT_VALID_TO), "4FFF");
    auto* spin = platform::FindControlAs<CUpDownCtrl>(ds, IDC_SPIN_VALID_FROM);
    ASSERT_NE(spin, nullptr);
    // The up-down's limits are the ends of the chosen range, so stepping can't leave it.
    EXPECT_EQ(spin->Lower(), 0x4000);
    EXPECT_EQ(spin->Upper(), 0x4FFF);
    spin->StepUp();
    EXPECT_EQ(driver::Text(ds, IDC_EDIT_VALID_FROM), "4001");
    // Typing 4100 cuts the range in two: joined with the upper bits it becomes E1234100, and the
    // end stays at 4FFF.
    ASSERT_TRUE(driver::Type(ds, IDC_EDIT_VALID_FROM, "4100"));
    EXPECT_TRUE(driver::Click(ds, IDC_FORBID));
    EXPECT_EQ(Rows(ds, IDC_LIST_LOCKED), (Lines{"E1234100-E1234FFF"}));
    // What is left of the range ends one below the moved part, at E12340FF.
    EXPECT_EQ(Rows(ds, IDC_LIST_VALID), (Lines{"E1000000-E10000FF", "E1234000-E12340FF"}));
    SavePicture(&sheet, "halvet_define_ds_moved.png");
    // and back again
    SelectRow(ds, IDC_LIST_LOCKED, 0);
    EXPECT_EQ(driver::Text(ds, IDC_EDIT_VALID_FROM), "");  // the other side is emptied
    EXPECT_TRUE(driver::Click(ds, IDC_ALLOW));
    EXPECT_EQ(Rows(ds, IDC_LIST_LOCKED), Lines{});
    // The returned part joins its neighbour again, so the profile shows the original two ranges
    // and not three.
    EXPECT_EQ(Ranges(*h->LocalProfile(), "DS", false), (Lines{"E1000000-E10000FF", "E1234000-E1234FFF"}));
    // once more to the left, then OK keeps it
    SelectRow(ds, IDC_LIST_VALID, 1);
    // The numbers aren't edited this time, so the chosen range moves as a whole.
    EXPECT_TRUE(driver::Click(ds, IDC_FORBID));
    sheet.PressButton(platform::PSBTN_OK);
  });
  ASSERT_EQ(h->DefineSubSet(), S_OK);
  EXPECT_EQ(Ranges(*h->LocalProfile(), "DS", true), (Lines{"E1234000-E1234FFF"}));
  EXPECT_EQ(Ranges(*current_, "DS", true), Lines{});  // the database's profile is untouched
}

TEST_F(Halvet, CancelPutsTheLockingOfEveryChangedKindBack) {
  auto h = Make();
  ASSERT_EQ(h->Init("CURRENT"), S_OK);
  int32_t ok = 0;
  // Locked before the sheet opens, so that Cancel has a state to return to that differs from no
  // locking at all.
  ASSERT_EQ(h->LocalProfile()->Lock_IDs("SUB", component::VariantArray::Rows(2, {2, 3}), 1, &ok), S_OK);
  WhenOpen(kDefineSheetTitle, [&](PropertySheet& sheet) {
    QWidget* sub = sheet.GetPage(0);
    // The page writes SUB ids with two digits, while Ranges prints them without leading zeros.
    EXPECT_EQ(Rows(sub, IDC_LIST_LOCKED), (Lines{"02-03"}));
    SelectRow(sub, IDC_LIST_LOCKED, 0);
    EXPECT_TRUE(driver::Click(sub, IDC_ALLOW));  // ">>"
    // With 2 to 3 allowed again the valid ids are one range, 0 to 9, so row 0 ends at 9 and typing
    // 8 moves 8 to 9.
    SelectRow(sub, IDC_LIST_VALID, 0);
    ASSERT_TRUE(driver::Type(sub, IDC_EDIT_VALID_FROM, "8"));
    EXPECT_TRUE(driver::Click(sub, IDC_FORBID));  // "<<" 8 to 9
    // The buttons change the local profile at once and not on OK, which is why Cancel has to undo
    // them.
    EXPECT_EQ(Ranges(*h->LocalProfile(), "SUB", true), (Lines{"8-9"}));
    sheet.PressButton(platform::PSBTN_CANCEL);
  });
  ASSERT_EQ(h->DefineSubSet(), S_OK);
  // Both changes are taken back: 8 to 9 is free again and 2 to 3 locked, which splits the valid
  // ids into 0 to 1 and 4 to 9.
  EXPECT_EQ(Ranges(*h->LocalProfile(), "SUB", true), (Lines{"2-3"}));
  EXPECT_EQ(Ranges(*h->LocalProfile(), "SUB", false), (Lines{"0-1", "4-9"}));
}

// ------------------------------------------------------------------------ the state report

class HalvetReport : public Halvet {
 protected:
  void SetUp() override {
    // The base must run first, since Make needs the application and the database it sets up.
    Halvet::SetUp();
    h_ = Make();
    ASSERT_EQ(h_->Init("CURRENT"), S_OK);
    // a run of frames
    for (int i = 0; i < 3; ++i) Check(*h_, {"0/1 SUB 1 14 2", "0/2 DS 3 comps SC 050", "1/1 C001", "5/0 SUB 7"});
    // SC 1FF, SUB 3 and SUB 4 are in range; FIDC 7, SUB 32, SUB 21 and PS 1234 are not. The frame
    // gives the false lists their ids and lets 0/5 pass two of its three entries.
    Check(*h_, {"0/5 SC 1FF, SUB 3, FIDC 7", "0/19 SUB 4 32", "1/4 DS E1000002", "1/1 1234", "5/0 SUB 21"});
    Check(*h_, {"0/6 LNH 1 PS C010 2222, LIS 20", "0/20 long SC 105 SUB 5, long SC 106, short FIDC 9", "1/0"});
  }
  // Asks for the report and runs drive on it once it is open.
  void Report(std::function<void(PropertySheet&)> drive) {
    WhenOpen(kStateSheetTitle, std::move(drive));
    // The request returns before the sheet exists. Pumping the messages opens it and comes back
    // after the drive has closed it, so the drive must press a button.
    ASSERT_EQ(h_->ViewStateReport(), S_OK);
    platform::PumpMessages();
  }
  std::shared_ptr<CHalvet> h_;
};

TEST_F(HalvetReport, AskedTwiceShowsOneSheet) {
  // The checks in the drive count only if it ran; this flag shows that it did.
  bool ran = false;
  WhenOpen(kStateSheetTitle, [&](PropertySheet& sheet) {
    ran = true;
    EXPECT_TRUE(platform::FindWindow(kStateSheetTitle));
    // the second request is served here, inside the first report's loop
    platform::PumpMessages();
    int sheets = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = dynamic_cast<PropertySheet*>(w); s && s->IsRunning()) ++sheets;
    EXPECT_EQ(sheets, 1);
    sheet.PressButton(platform::PSBTN_OK);
  });
  // the call returns at once: the report opens from the loop
  ASSERT_EQ(h_->ViewStateReport(), S_OK);
  // Both requests are waiting before the loop gets to run, so the second is served while the first
  // sheet is open.
  ASSERT_EQ(h_->ViewStateReport(), S_OK);
  // No sheet is there yet, which shows that neither call opened it directly.
  EXPECT_FALSE(SheetTitled(kStateSheetTitle));
  platform::PumpMessages();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(SheetTitled(kStateSheetTitle));
  EXPECT_FALSE(platform::FindWindow(kStateSheetTitle));
}

TEST_F(HalvetReport, TheChartsShowTheCountsAndTheirPicturesAreSaved) {
  Report([](PropertySheet& sheet) {
    Lines titles;
    for (int i = 0; i < sheet.GetPageCount(); ++i) titles.push_back(sheet.GetPage(i)->Template().caption);
    EXPECT_EQ(titles, (Lines{"In/Out 0-FIGs", "In/Out 1-FIGs", "In/Out 5-FIGs", "\"SUB\" - IDs", "\"SC\" - IDs",
                             "\"FIDC\" - IDs", "\"PS\" - IDs", "\"DS\" - IDs", "\"LIH\" - IDs", "\"LIS\" - IDs",
                             "\"LNH\" - IDs", "\"LNS\" - IDs"}));
    auto* fig0 = dynamic_cast<CPP_State_FIG_0*>(sheet.GetPage(0));
    ASSERT_NE(fig0, nullptr);
    CMSChart* chart = fig0->Chart();
    EXPECT_EQ(chart->GetRowCount(), 32);
    EXPECT_EQ(fig0->From()->value(), 0);
    EXPECT_EQ(fig0->To()->value(), 31);
    // The first index is the series, in or out, and the second the row, which here equals the
    // extension because the sliders cover 0 to 31.
    const auto values = chart->DrawnValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0][1], 3);   // FIG 0/1 in
    // Each of the three frames passes SUB 1 and 2 and loses 14, so 3 FIGs in give 6 entries out.
    EXPECT_EQ(values[1][1], 6);   // and out
    EXPECT_EQ(values[0][2], 3);
    EXPECT_EQ(values[1][2], 3);
    EXPECT_EQ(values[0][5], 1);
    EXPECT_EQ(values[1][5], 2);
    EXPECT_EQ(values[0][20], 1);
    // The two long entries, SC 105 and 106, pass; the short one with FIDC 9 is outside 0 to 4.
    EXPECT_EQ(values[1][20], 2);
    EXPECT_EQ(values[0][7], 0);
    EXPECT_EQ(chart->DrawnLabels().front(), "0");
    EXPECT_EQ(chart->DrawnLabels().back(), "31");
    SavePicture(&sheet, "halvet_state_fig0.png");

    sheet.SetActivePage(1);
    auto* fig1 = dynamic_cast<CPP_State_FIG*>(sheet.GetPage(1));
    EXPECT_EQ(fig1->Chart()->DrawnLabels(), (Lines{"0", "1", "2", "3", "4", "5"}));
    // 1/1 came in three times with C001 and once with 1234, which makes 4; 1/0 and 1/4 came in
    // once each.
    EXPECT_EQ(fig1->Chart()->DrawnValues()[0], (std::vector<double>{1, 4, 0, 0, 1, 0}));
    // Out stays at zero for type 1, even though the FIGs with C001 pass.
    EXPECT_EQ(fig1->Chart()->DrawnValues()[1], (std::vector<double>{0, 0, 0, 0, 0, 0}));
    SavePicture(&sheet, "halvet_state_fig1.png");
    sheet.SetActivePage(2);
    auto* fig5 = dynamic_cast<CPP_State_FIG*>(sheet.GetPage(2));
    EXPECT_EQ(fig5->Chart()->DrawnLabels(), (Lines{"0", "1", "2"}));
    EXPECT_EQ(fig5->Chart()->DrawnValues()[0], (std::vector<double>{4, 0, 0}));
    SavePicture(&sheet, "halvet_state_fig5.png");
    sheet.SetActivePage(3);
    SavePicture(&sheet, "halvet_state_sub.png");
    sheet.PressButton(platform::PSBTN_OK);
  });
}

TEST_F(HalvetReport, ReversedSlidersShowTheExtensionsBetweenThem) {
  Report([](PropertySheet& sheet) {
    auto* fig0 = dynamic_cast<CPP_State_FIG_0*>(sheet.GetPage(0));
    ASSERT_NE(fig0, nullptr);
    ASSERT_TRUE(driver::Slide(fig0, IDC_SLIDER_FROM, 6));
    // From is now above To. The page orders the two values itself, so the rows run upward from 1
    // to 6.
    ASSERT_TRUE(driver::Slide(fig0, IDC_SLIDER_TO, 1));
    CMSChart* chart = fig0->Chart();
    EXPECT_EQ(chart->DrawnLabels(), (Lines{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(chart->DrawnValues()[0], (std::vector<double>{3, 3, 0, 0, 1, 1}));
    EXPECT_EQ(chart->DrawnValues()[1], (std::vector<double>{6, 3, 0, 0, 2, 2}));
    SavePicture(&sheet, "halvet_state_fig0_reversed.png");
    ASSERT_TRUE(driver::Slide(fig0, IDC_SLIDER_TO, 20));
    // From is still 6, and 6 to 20 with both ends makes 15 rows.
    EXPECT_EQ(chart->DrawnLabels().size(), 15u);
    EXPECT_EQ(chart->DrawnLabels().front(), "6");
    // leaving and coming back shows all extensions again
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    EXPECT_EQ(chart->DrawnLabels().size(), 32u);
    sheet.PressButton(platform::PSBTN_CANCEL);
  });
}

TEST_F(HalvetReport, TimersRunOnlyOnTheActivePageAndTheListsHoldEachIdOnce) {
  Report([this](PropertySheet& sheet) {
    auto* fig0 = dynamic_cast<CPP_State_FIG*>(sheet.GetPage(0));
    auto* fig1 = dynamic_cast<CPP_State_FIG*>(sheet.GetPage(1));
    EXPECT_TRUE(fig0->TimerRunning());
    // In milliseconds: the charts are drawn again every 5 seconds, the id lists below are filled
    // every second.
    EXPECT_EQ(fig0->TimerInterval(), 5000);
    EXPECT_FALSE(fig1->TimerRunning());
    sheet.SetActivePage(1);
    EXPECT_FALSE(fig0->TimerRunning());
    EXPECT_TRUE(fig1->TimerRunning());
    // a check while the page is shown reaches the chart at the next tick
    Check(*h_, {"1/1 C001"});
    // The chart still shows the 4 of its last drawing, because a check doesn't touch the page.
    EXPECT_EQ(fig1->Chart()->DrawnValues()[0][1], 4);
    // The tick is called directly, which spares the test the wait and keeps the moment of drawing
    // certain.
    fig1->OnTimer(ID_TIMER_DRAW);
    EXPECT_EQ(fig1->Chart()->DrawnValues()[0][1], 5);

    sheet.SetActivePage(3);
    auto* sub = dynamic_cast<CPP_Scanned_IDs*>(sheet.GetPage(3));
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(fig1->TimerRunning());
    EXPECT_TRUE(sub->TimerRunning());
    EXPECT_EQ(sub->TimerInterval(), 1000);
    // SUB 03 comes from 0/5 as well as other checks and 01 was seen in three frames, yet each has
    // one line. On opening, the ids stand in rising order.
    EXPECT_EQ(Entries(sub, IDC_LIST_VALID_IDS), (Lines{"01", "02", "03", "04", "05", "07"}));
    EXPECT_EQ(Entries(sub, IDC_LIST_FALSE_IDS), (Lines{"14", "21", "32"}));
    Check(*h_, {"0/1 SUB 1 14 2", "0/1 SUB 0 0"});  // 0 is new, the rest seen before
    sub->OnTimer(ID_TIMER_FILL);
    // 00 stands at the end and not in front: a tick appends ids that the list lacks and leaves the
    // present lines where they are.
    EXPECT_EQ(Entries(sub, IDC_LIST_VALID_IDS), (Lines{"01", "02", "03", "04", "05", "07", "00"}));
    EXPECT_EQ(Entries(sub, IDC_LIST_FALSE_IDS), (Lines{"14", "21", "32"}));
    sheet.SetActivePage(7);
    auto* ds = sheet.GetPage(7);
    // The id pages start at 3, so DS, the fifth kind, is page 7. One id comes from the 0/2 frames,
    // the other from 1/4.
    EXPECT_EQ(Entries(ds, IDC_LIST_VALID_IDS), (Lines{"E1000002", "E1000010"}));
    sheet.SetActivePage(4);
    // SC ids have three digits, as 050 shows in the false list.
    EXPECT_EQ(Entries(sheet.GetPage(4), IDC_LIST_VALID_IDS), (Lines{"105", "106", "1FF"}));
    EXPECT_EQ(Entries(sheet.GetPage(4), IDC_LIST_FALSE_IDS), (Lines{"050"}));
    sheet.PressButton(platform::PSBTN_OK);
    // Closing the sheet must stop the timer of the page that was active, or it would go on ticking
    // without a sheet.
    EXPECT_FALSE(sub->TimerRunning());
  });
}

}  // namespace
}  // namespace vyd::figverify
