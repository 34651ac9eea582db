// The repetition periods from [RepeatRates] of the settings file, and the next slower
// class.
#include <gtest/gtest.h>

#include <string>

#include "common/Format.h"
#include "figencoding/model/RepeatRates.h"
#include "figencoding/model/tests/TestSupport.h"

namespace vyd::figencoding {
namespace {

TEST(RepeatRates, ClassOfTheValue) {
  struct {
    const char* value;
    int period;
  } cases[] = {
      {"CD", 15000},   {"C", 10000},  {"x", 1000},   {"BA", 100},  // no two-letter class in BA; A before B
      {"C  DAB", 500},                                             // "AB" is found first
      {"cd", 1000},    {"a", 1000},   {"A", 100},    {"AB", 500},   {"B", 1000},
      {"BC", 5000},    {"D", 30000},  {"DE", 60000}, {"E", 120000}, {"class E", 120000},
      {"xCDx", 15000}, {"ED", 30000},  // "DE" does not occur in ED: "D" is tested before "E"
  };
  for (const auto& c : cases) {
    const auto path =
        test::WriteFile("rates.ini", std::string("[RepeatRates]\r\nfig002=") + c.value + "\r\n");
    CRepeatRates rates;
    EXPECT_EQ(rates.Load(path), 0);
    EXPECT_EQ(rates.Get(2), c.period) << c.value;
    EXPECT_EQ(rates.Get(1), 1000) << c.value;
  }
}

TEST(RepeatRates, TableCoversKeys0To105) {
  std::string ini = "[RepeatRates]\r\n";
  for (int key = 0; key <= 106; ++key) ini += Format("fig%03d=A\r\n", key);
  ini += "fig200=A\r\n";
  const auto path = test::WriteFile("rates.ini", ini);
  CRepeatRates rates;
  rates.Load(path);
  for (int key = 0; key <= 105; ++key) EXPECT_EQ(rates.Get(key), 100) << key;
  EXPECT_EQ(rates.Get(106), 1000);  // FIG 1/6 and every FIG 2 key keep 1000
  EXPECT_EQ(rates.Get(200), 1000);
  EXPECT_EQ(rates.Get(-1), 1000);
}

TEST(RepeatRates, MissingOrEmptyValuesLeaveThePeriod) {
  CRepeatRates rates;
  rates.Load(test::WriteFile("rates.ini", "[RepeatRates]\r\nfig002=A\r\nfig003=E\r\n"));
  rates.Load(test::WriteFile("rates2.ini", "[RepeatRates]\r\nfig002=\r\nfig004=CD\r\n"));
  EXPECT_EQ(rates.Get(2), 100);
  EXPECT_EQ(rates.Get(3), 120000);
  EXPECT_EQ(rates.Get(4), 15000);
  rates.Load(vyd::testing::SandboxFolder() / "data" / "missing.ini");
  EXPECT_EQ(rates.Get(4), 15000);
  rates.Reset();
  EXPECT_EQ(rates.Get(4), 1000);
}

TEST(RepeatRates, TheProgramsTable) {
  TheRepeatRates().Reset();
  EXPECT_EQ(GetRepeatRate(2), 1000);
  EXPECT_EQ(LoadRepeatRates(test::WriteFile("rates.ini", "[repeatrates]\r\nFIG002=BC\r\n")), 0);
  EXPECT_EQ(GetRepeatRate(2), 5000);  // section and key names compare without case
  TheRepeatRates().Reset();
}

TEST(RepeatRates, NextSlowerRate) {
  struct {
    int period;
    int slower;
  } cases[] = {{100, 1000},      {500, 1000},    {1000, 10000},   {5000, 10000},
               {10000, 30000},   {15000, 30000}, {30000, 120000}, {60000, 120000},
               {120000, 120000}, {2000, 1000},   {0, 1000},       {-100, 1000}};
  for (const auto& c : cases) EXPECT_EQ(NextSlowerRate(c.period), c.slower) << c.period;
}

}  // namespace
}  // namespace vyd::figencoding
