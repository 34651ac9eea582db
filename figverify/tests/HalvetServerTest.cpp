// The component with the real profile database: kestrin on a private bus, started by the
// bus when the component is made. Init("CURRENT") copies the database's current profile; a
// range moved to "not allowed" on the SUB page turns later verdicts false; Cancel puts the
// locking back; the database's own profile never changes.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "figverify/HalvetSheets.h"
#include "figverify/PP_IDALOC.h"
#include "figverify/tests/FigCatalogue.h"
#include "figverify/tests/HalvetFixture.h"
#include "platform/component/Component.h"
#include "platform/component/testing/PrivateBus.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::figverify {
namespace {

using namespace testing;
namespace driver = platform::driver;
using platform::PropertySheet;
using Lines = std::vector<std::string>;

Lines Locked(profiles::IProviderProfile& p, const std::string& kind) {
  component::VariantArray v;
  uint32_t n = 0;
  p.Get_Locked_Ids(kind, &v, &n);
  Lines lines;
  for (uint32_t r = 0; r < n; ++r)
    lines.push_back(Format("%X-%X", static_cast<uint32_t>(v.At(r, 0)), static_cast<uint32_t>(v.At(r, 1))));
  return lines;
}
void SelectRow(QWidget* page, int id, int row) {
  auto* list = platform::FindControlAs<QTreeWidget>(page, id);
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->topLevelItemCount(), row);
  list->setCurrentItem(list->topLevelItem(row));
}

TEST(HalvetWithKestrin, TakesTheCurrentProfileAndNarrowsOnlyItsCopy) {
  EnsureApplication();
  vyd::testing::PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Failure();
  std::shared_ptr<profiles::IKestrin> db;
  ASSERT_EQ(component::CreateInstance("com.vandrel.Kestrin", &db), S_OK) << bus.Output();
  ASSERT_EQ(db->InsertProfile("HalvetTest", Block(TestRecords())), S_OK);
  ASSERT_EQ(db->Select_Current_Profile("HalvetTest"), S_OK);

  std::shared_ptr<IHalvet> object;
  ASSERT_EQ(CreateHalvet(&object), S_OK) << bus.Output();
  auto* h = dynamic_cast<CHalvet*>(object.get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Init("Nobody"), E_FAIL);
  ASSERT_EQ(h->Init("CURRENT"), S_OK);
  EXPECT_EQ(h->Masks(), (LegalMasks{0xFFFBFFFFu, 0xFFFFFFDFu, 0xFFFFFFFFu}));

  auto check = [&](std::initializer_list<const char*> names) {
    std::vector<Bytes> figs;
    for (const char* n : names) figs.push_back(Fig(n));
    std::string passed;
    EXPECT_EQ(object->Check_FIGs(Frame(figs), &passed), S_OK);
    return Hex(passed);
  };
  EXPECT_EQ(check({"0/1 SUB 1 14 2", "5/0 SUB 7"}), Hex(Frame({Fig("0/1 SUB 1 2"), Fig("5/0 SUB 7")})));

  // SUB 6 to 9 not allowed, by the SUB page
  WhenOpen(kDefineSheetTitle, [](PropertySheet& sheet) {
    QWidget* sub = sheet.GetPage(0);
    SelectRow(sub, IDC_LIST_VALID, 0);
    ASSERT_TRUE(driver::Type(sub, IDC_EDIT_VALID_FROM, "6"));
    EXPECT_TRUE(driver::Click(sub, IDC_FORBID));
    sheet.PressButton(platform::PSBTN_OK);
  });
  ASSERT_EQ(object->DefineSubSet(), S_OK);
  EXPECT_EQ(Locked(*h->LocalProfile(), "SUB"), (Lines{"6-9"}));
  // 7 keeps its first verdict in the table, but the FIG is dropped now
  EXPECT_EQ(check({"5/0 SUB 7", "0/1 SUB 5"}), Hex(Frame({Fig("0/1 SUB 5")})));
  EXPECT_TRUE(h->Check().Scanned().at("SUB").at(7));

  // allowed again on the page, then Cancel: the locking is as the sheet found it
  WhenOpen(kDefineSheetTitle, [&](PropertySheet& sheet) {
    QWidget* sub = sheet.GetPage(0);
    SelectRow(sub, IDC_LIST_LOCKED, 0);
    EXPECT_TRUE(driver::Click(sub, IDC_ALLOW));
    EXPECT_EQ(Locked(*h->LocalProfile(), "SUB"), Lines{});
    sheet.PressButton(platform::PSBTN_CANCEL);
  });
  ASSERT_EQ(object->DefineSubSet(), S_OK);
  EXPECT_EQ(Locked(*h->LocalProfile(), "SUB"), (Lines{"6-9"}));
  EXPECT_EQ(check({"5/0 SUB 7"}), "");

  // the database's profile stays as it was
  std::shared_ptr<component::IUnknown> remoteObject;
  ASSERT_EQ(db->Get_Profile("HalvetTest", profiles::kIID_IProviderProfile, &remoteObject), S_OK);
  std::shared_ptr<profiles::IProviderProfile> remote;
  ASSERT_EQ(component::Query(remoteObject, &remote), S_OK);
  EXPECT_EQ(Locked(*remote, "SUB"), Lines{});
  object.reset();
  db.reset();
}

}  // namespace
}  // namespace vyd::figverify
