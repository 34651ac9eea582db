// What the pages of the profile sheet show, from real profile objects, recorded without
// windows: the columns, the rows in the order they are inserted, the limit and the bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Format.h"
#include "profiles/kestrin_gui/PageView.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::profiles {
namespace {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
using platform::S_OK;

// Drives the page-filling functions with a recorder in place of a window and compares the text it
// collected. A test builds a text block with Block, turns it into a profile with Make, passes both
// profile and recorder to a Fill function, then checks the recorder's fields. A recorder keeps
// adding to its columns and rows, so a fresh one is used for each filling. HalfProfile replaces
// the parsed profile where a query has to fail or an interface has to be absent, which a block of
// records can't bring about.
class RecordedView final : public IPageView {
 public:
  void InsertColumn(const PageColumn& c) override {
    // A column is flattened to its text, width and alignment, as in "Type 42 left", so one string
    // comparison covers all three.
    columns.push_back(Format("%s %d %s", c.text.c_str(), c.width, c.right ? "right" : "left"));
  }
  void InsertRow(const Row& cells) override { rows.push_back(cells); }
  void SetLimitText(const std::string& text) override { limit = text; }
  void ShowUsage(int32_t maximum, int32_t position) override {
    bar = Format("0..%d at %d", maximum, position);
  }
  void HideUsage() override { bar = "hidden"; }

  std::vector<std::string> columns;
  Rows rows;
  // The limit and the bar start as "unset" so that a page that made no call can be told from one
  // that called HideUsage, which leaves "hidden".
  std::string limit = "unset";
  std::string bar = "unset";
};

Profile Make(const std::string& block) {
  std::shared_ptr<IProviderProfile> p;
  EXPECT_EQ(CreateProviderProfile(&p), S_OK);
  EXPECT_EQ(p->Set(block), S_OK);
  return p;
}

// A profile block of the given records.
std::string Block(const std::vector<std::string>& records) {
  // The header carries the number of records that follow, so it is taken from the vector and can't
  // drift from the contents. The cast matches the %d in the format.
  std::string b = Format("RESOURC DEF %d;\n", static_cast<int>(records.size()));
  for (const auto& r : records) b += r + ";\n";
  return b + "RESOURC END;";
}

// ----------------------------------------------------------------------- valid FIGs

struct FigCase {
  const char* name;
  std::vector<std::string> blocks;  // FIGBLCK records
  Rows rows;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FigCase. It makes the parameter print as its name instead of as raw bytes.
void PrintTo(const FigCase& c, std::ostream* os) {
  *os << c.name;
}

// Both ends are included and every number is followed by a space, the last one too: 0 to 3 gives
// "00 01 02 03 ". The expected cells depend on that trailing space.
std::string Extensions(int from, int to) {
  std::string t;
  for (int e = from; e <= to; ++e) t += Format("%02d ", e);
  return t;
}

// The fixture holds nothing; it exists because TEST_P needs a class that carries the parameter
// type.
class FigBlockPage : public ::testing::TestWithParam<FigCase> {};

TEST_P(FigBlockPage, ListsTheExtensionsThatAreNotBlockedFifteenToARow) {
  RecordedView view;
  FillFigBlockPage(Make(Block(GetParam().blocks)), view);
  EXPECT_EQ(view.columns, (std::vector<std::string>{"Type 42 left", "Extensions 240 left"}));
  EXPECT_EQ(view.rows, GetParam().rows);
}

// A set bit blocks the extension of that number. FFFF0FFE leaves bits 0 and 12 to 15 clear, so
// type 0 lists 00 12 13 14 15, and 7F leaves only 07 of type 5. A type with nothing left, such as
// type 2 under FF, gets no row at all. With nothing blocked, the 32 extensions of type 0 break
// into rows of 15, 15 and 2, and the continuation rows have an empty type cell. The generator at
// the end names the tests, so case names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Masks, FigBlockPage,
    ::testing::Values(FigCase{"NothingBlocked",
                              {"CHANCAP DEF MSC 1"},
                              {{"0", Extensions(0, 14)},
                               {"", Extensions(15, 29)},
                               {"", Extensions(30, 31)},
                               {"1", Extensions(0, 7)},
                               {"2", Extensions(0, 7)},
                               {"5", Extensions(0, 7)},
                               {"6", Extensions(0, 14)},
                               {"", Extensions(15, 29)},
                               {"", Extensions(30, 44)},
                               {"", Extensions(45, 59)},
                               {"", Extensions(60, 63)}}},
                      FigCase{"Fig0AllBlocked",
                              {"FIGBLCK DEF 0 FFFFFFFF", "FIGBLCK DEF 6 FFFFFFFFFFFFFFF0"},
                              {{"1", Extensions(0, 7)},
                               {"2", Extensions(0, 7)},
                               {"5", Extensions(0, 7)},
                               {"6", "00 01 02 03 "}}},
                      FigCase{"SomeBlocked",
                              {"FIGBLCK DEF 0 FFFF0FFE", "FIGBLCK DEF 1 FE", "FIGBLCK DEF 2 FF",
                               "FIGBLCK DEF 5 7F", "FIGBLCK DEF 6 FFFFFFFFFFFFFFFF"},
                              {{"0", "00 12 13 14 15 "}, {"1", "00 "}, {"5", "07 "}}}),
    [](const ::testing::TestParamInfo<FigCase>& i) { return std::string(i.param.name); });

// ----------------------------------------------------------------------- id pages

TEST(IdPages, TheDsPageShowsItsRangesAndThePossibleNumber) {
  const Profile p = Make(Block({"IDALLOC DEF DS 1 A"}));
  RecordedView plain;
  FillIdPage(kDsPage, p, std::nullopt, plain);
  EXPECT_EQ(plain.columns,
            (std::vector<std::string>{"Range 70 left", "From (hex) 90 right", "To (hex) 90 right"}));
  EXPECT_EQ(plain.rows, (Rows{{"0", "00000001", "0000000A"}}));
  // The profile has no IDLIMIT record, so the limit is the number of ids in the range: 1 to A is
  // ten, padded to four digits.
  EXPECT_EQ(plain.limit, "0010");
  EXPECT_EQ(plain.bar, "hidden");

  RecordedView used;
  // The optional number decides the bar: nullopt hid it above, while 4 shows it against the
  // maximum of 10.
  FillIdPage(kDsPage, p, 4, used);
  EXPECT_EQ(used.bar, "0..10 at 4");
  // The number in use affects the bar alone; the ranges stay as they were.
  EXPECT_EQ(used.rows, plain.rows);
}

struct IdCase {
  const IdPageSpec* spec;
  std::vector<std::string> records;
  // Left empty where a case doesn't check the columns.
  std::vector<std::string> headers;
  Rows rows;
  const char* limit;
};

TEST(IdPages, EachTypeInItsFormats) {
  // Records give ids in hex, and the page chooses how to show them: SUB 20 to 3F appears as 32 to
  // 63 in decimal. Its limit adds up both ranges, 5 + 32 = 37. An IDLIMIT takes precedence over
  // that sum, so FIDC 2 to 3 shows 01 although it holds two ids. A profile without ranges gives no
  // rows and a limit of zero.
  const IdCase cases[] = {
      {&kSubPage,
       {"IDALLOC DEF SUB 5 9", "IDALLOC DEF SUB 20 3F"},
       {"Range 70 left", "From (dec) 90 right", "To (dec) 90 right"},
       {{"0", " 5", " 9"}, {"1", "32", "63"}},
       "37"},
      {&kScPage, {"IDALLOC DEF SC 1 FF"}, {}, {{"0", "001", "0FF"}}, "0255"},
      {&kFidcPage, {"IDALLOC DEF FIDC 2 3", "IDLIMIT DEF FIDC 1"}, {}, {{"0", "02", "03"}}, "01"},
      {&kPsPage, {"IDALLOC DEF PS E000 E00F"}, {}, {{"0", "E000", "E00F"}}, "0016"},
      {&kDsPage,
       {"IDALLOC DEF DS F0000001 F0000002", "IDLIMIT DEF DS 1"},
       {},
       {{"0", "F0000001", "F0000002"}},
       "0001"},
      {&kDsPage, {"CHANCAP DEF MSC 1"}, {}, {}, "0000"},
  };
  for (const IdCase& c : cases) {
    // Names the page type in a failure message, since all cases share the same assertions.
    SCOPED_TRACE(c.spec->type);
    RecordedView view;
    FillIdPage(*c.spec, Make(Block(c.records)), 3, view);
    if (!c.headers.empty()) {
      EXPECT_EQ(view.columns, c.headers);
    }
    EXPECT_EQ(view.rows, c.rows);
    EXPECT_EQ(view.limit, c.limit);
  }
}

// Row numbers are the array's rows from 0: more than ten rows number 10 and up (a sorted
// list puts them before 2).
TEST(IdPages, ElevenRangesNumberedFromZero) {
  std::vector<std::string> records;
  // Each range is two ids long and starts sixteen after the last, so none overlap or adjoin and
  // eleven separate rows remain. The last one is 160 to 161, which is A0 to A1.
  for (int i = 0; i < 11; ++i) records.push_back(Format("IDALLOC DEF LIH %X %X", i * 16, i * 16 + 1));
  RecordedView view;
  FillLinkagePage("LIH", Make(Block(records)), view);
  // ASSERT stops the test here when the count is wrong, so that rows[10] isn't read past the end.
  ASSERT_EQ(view.rows.size(), 11u);
  EXPECT_EQ(view.rows[10], (Row{"10", "0A0", "0A1"}));
  EXPECT_EQ(view.columns,
            (std::vector<std::string>{"Range 70 left", "From (hex) 90 right", "To (hex) 90 right"}));
}

// ----------------------------------------------------------------------- the other pages

TEST(OtherPages, StreamLimitsShowFibAndPmcOnlyWhereTheProfileGivesThem) {
  // SUB and FIG have rows even without a STLIMIT record, while FIB and PMC need one; a FIB record
  // with zero rates is enough. A record gives the average rate before the maximum and the page
  // shows them the other way round: FIG 2 8000 16000 becomes 16000, then 8000. The average cell of
  // SUB stays blank.
  struct Case {
    std::vector<std::string> records;
    Rows rows;
  } cases[] = {
      {{"CHANCAP DEF MSC 1"}, {{"SUB", " 0", "     0", ""}, {"FIG", " 0", "     0", "     0"}}},
      {{"STLIMIT DEF SUB 4 384000", "STLIMIT DEF FIB 1 0 0", "STLIMIT DEF FIG 2 8000 16000",
        "STLIMIT DEF PMC 3 32000 64000"},
       {{"SUB", " 4", "384000", ""},
        {"FIB", " 1", "     0", "     0"},
        {"FIG", " 2", " 16000", "  8000"},
        {"PMC", " 3", " 64000", " 32000"}}},
  };
  for (const auto& c : cases) {
    RecordedView view;
    FillStreamLimitsPage(Make(Block(c.records)), view);
    EXPECT_EQ(view.columns, (std::vector<std::string>{"Type 50 left", "Max Number 70 right",
                                                      "BPSmax 70 right", "BPSave 70 right"}));
    EXPECT_EQ(view.rows, c.rows);
  }
}

TEST(OtherPages, ClustersWithTheirAnnouncementTypes) {
  RecordedView view;
  // Both values of a record are hex, and the page pads the cluster to two digits and the types to
  // four.
  FillAnnsendPage(Make(Block({"ANNSEND DEF 5 3", "ANNSEND DEF 1A 7FF"})), view);
  EXPECT_EQ(view.columns, (std::vector<std::string>{"Number 70 left", "Cluster (hex) 90 right",
                                                    "Valid Types (hex) 110 right"}));
  EXPECT_EQ(view.rows, (Rows{{"0", "05", "0003"}, {"1", "1A", "07FF"}}));
}

TEST(OtherPages, LimitsOfCapacityServiceComponentsAndMemory) {
  const Profile p = Make(Block({"CHANCAP DEF MSC 864", "CHANCAP DEF FIC 32", "IDLIMIT DEF SCS 4"}));
  std::shared_ptr<IProviderProfile> profile;
  // The memory limits are set through the interface and not by a record of the block. The queried
  // pointer refers to the same object as p, so the page sees them.
  component::Query(p, &profile);
  profile->Set_MemoryLimit(20, 255);
  RecordedView view;
  FillOtherLimitsPage(p, view);
  EXPECT_EQ(view.columns, (std::vector<std::string>{"Description 180 left", "Max Value 100 right"}));
  // The row of two empty cells separates the limits that came from records from the two memory
  // limits.
  EXPECT_EQ(view.rows, (Rows{{"Capacity Units", "864"},
                             {"FIC Rate (byte/s)", "  32"},
                             {"max. Service Components", "   4"},
                             {"", ""},
                             {"Max Number of MCIs storeable", "  20"},
                             {"Max Number of FIGFiles storeable", " 255"}}));
}

// A profile object that answers only some of its interfaces, and fails one query: the
// page keeps what it had inserted before the failure.
class HalfProfile final : public IProviderProfile, public IProviderCapacity {
 public:
  // The setters and clearing methods below only report success; they are here because the class
  // must override every pure virtual method before it can be created.
  HRESULT Set_CHANCAP(const std::string&, uint16_t) override { return S_OK; }
  HRESULT Set_STLIMIT(const std::string&, uint16_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Set_IDALLOC(const std::string&, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Set_IDLIMIT(const std::string&, uint16_t) override { return S_OK; }
  HRESULT Set_PACKCON(uint8_t, uint8_t, uint8_t, uint8_t, uint16_t) override { return S_OK; }
  HRESULT Set_FIGBLCK(uint16_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Set_ANNSEND(uint8_t, uint16_t) override { return S_OK; }
  HRESULT Clear_CHANCAP() override { return S_OK; }
  HRESULT Clear_STLIMIT() override { return S_OK; }
  HRESULT Clear_IDALLOC() override { return S_OK; }
  HRESULT Clear_PACKCON() override { return S_OK; }
  HRESULT Clear_FIGBLCK() override { return S_OK; }
  HRESULT Clear_ANNSEND() override { return S_OK; }
  HRESULT Lock_IDs(const std::string&, const component::VariantArray&, uint16_t, int32_t*) override {
    return S_OK;
  }
  HRESULT Unlock_IDs(const std::string&, const component::VariantArray&, uint32_t, int32_t*) override {
    return S_OK;
  }
  HRESULT Get_Ids(const std::string&, uint32_t*, component::VariantArray*) override { return S_OK; }
  HRESULT Unlock_All_IDs_FromType(const std::string&) override { return S_OK; }
  HRESULT Unlock_All_IDs() override { return S_OK; }
  HRESULT Set(const std::string&) override { return S_OK; }
  HRESULT Get(std::string*) override { return S_OK; }
  HRESULT Set_MemoryLimit(uint16_t, uint16_t) override { return S_OK; }
  // Five values in rows of two make three rows, but the reported count is 2, so a page that
  // ignored the count would show a third range.
  HRESULT Get_Valid_IDs(const std::string&, component::VariantArray* ids, uint32_t* n) override {
    *ids = component::VariantArray::Rows(2, {1, 2, 3, 4, 5});  // a last row of one, filled
    *n = 2;
    return S_OK;
  }
  // Type 0 is wholly blocked, type 1 wholly free and type 2 fails, which puts the failure after
  // one type without a row and one with a row.
  HRESULT Get_FIGBLCK(uint16_t type, uint32_t* high, uint32_t* low) override {
    *high = 0;
    *low = type == 0 ? 0xFFFFFFFF : 0;
    return type == 2 ? platform::E_FAIL : S_OK;
  }
  HRESULT Get_Locked_Ids(const std::string&, component::VariantArray*, uint32_t*) override { return S_OK; }
  // The comma expression stores 12 and then yields S_OK. The capacity succeeds and get_FIC fails,
  // so the page breaks off between its first and second rows.
  HRESULT get_MSC(int32_t* v) override { return *v = 12, S_OK; }
  HRESULT get_FIC(int32_t*) override { return platform::E_FAIL; }
};

TEST(OtherPages, AFailedQueryEndsTheFillingAndKeepsWhatCameBefore) {
  const Profile p = std::make_shared<HalfProfile>();
  RecordedView limits;
  FillOtherLimitsPage(p, limits);
  EXPECT_EQ(limits.rows, (Rows{{"Capacity Units", " 12"}}));
  RecordedView figs;
  FillFigBlockPage(p, figs);
  // Type 0 adds no row because it is all blocked, type 1 lists its eight extensions, and the
  // failure at type 2 keeps types 5 and 6 from appearing.
  EXPECT_EQ(figs.rows, (Rows{{"1", Extensions(0, 7)}}));
  RecordedView streams;
  FillStreamLimitsPage(p, streams);
  // HalfProfile derives from no interface for stream limits, and the page gives up before it
  // inserts even its columns.
  EXPECT_TRUE(streams.columns.empty());
  RecordedView ids;
  FillIdPage(kSubPage, p, 3, ids);  // no IProviderIDLimits
  // Still the starting value, so the page neither showed nor hid the bar.
  EXPECT_EQ(ids.bar, "unset");
  EXPECT_TRUE(ids.columns.empty());
  // the ranges as many as the array holds and PNumber gives
  RecordedView linkage;
  FillLinkagePage("LNS", p, linkage);
  EXPECT_EQ(linkage.rows, (Rows{{"0", "001", "002"}, {"1", "003", "004"}}));
}

}  // namespace
}  // namespace vyd::profiles
