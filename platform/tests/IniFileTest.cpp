/*
 * Checks how ini files are read, changed and written back, and the per-program profile that keeps
 * its values in such a file. The IniFile tests each use a file named after the running test.
 * Reading is checked with a table of lookups, writing by comparing the whole text of the file,
 * including CRLF line ends and the blank line between sections. The profile tests also read
 * through a second object of the same name, so that those values must have come through the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Files.h"
#include "platform/AppProfile.h"
#include "platform/IniFile.h"
#include "platform/testing/Sandbox.h"

namespace fs = std::filesystem;

namespace vyd::platform {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Only works out the path, such as Reading.ini for the test Reading, and creates nothing; the
  // test of a missing file relies on that. VYD_HOME must be set by now.
  void SetUp() override {
    path_ = fs::path(std::getenv("VYD_HOME")) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
  }
  void Put(const std::string& text) { ASSERT_TRUE(AtomicReplaceFile(path_, text)); }
  // The file must exist, since the optional result is dereferenced without a test; call it after a
  // successful write.
  std::string Content() { return *ReadWholeFile(path_); }
  fs::path path_;
};

TEST_F(IniFileTest, Reading) {
  // Mixes CRLF and LF, blanks around the equals sign, both kinds of quotes, a key without an
  // equals sign, and a second section whose name differs from the first only in case.
  Put("; comment\r\n[NELO]\r\nINI_FILE = nelo_sett.ini \r\n[Country]\nE0=Germany\nquoted=\"  spaced  \"\n"
      "single='x'\nbare\nnum= 42abc\nneg=-7\nnotnum=abc\n[country]\nE0=second section\n");
  IniFile ini(path_);
  // The size counts the closing NUL, as for a C buffer, and limits defaults as well: "abcdef" with
  // size 4 gives "abc". Sizes 1 and 0 leave no room for text and give an empty string.
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    size_t size;
    const char* expected;
  } cases[] = {
      {"NELO", "INI_FILE", "", IniFile::kNoLimit, "nelo_sett.ini"},
      {"nelo", "ini_file", "", IniFile::kNoLimit, "nelo_sett.ini"},   // names without case
      {"Country", "E0", "", IniFile::kNoLimit, "Germany"},            // first section wins
      {"Country", "quoted", "", IniFile::kNoLimit, "  spaced  "},
      {"Country", "single", "", IniFile::kNoLimit, "x"},
      {"Country", "bare", "dflt", IniFile::kNoLimit, ""},
      {"Country", "missing", "dflt  ", IniFile::kNoLimit, "dflt"},     // default loses trailing blanks
      {"Missing", "E0", "none", IniFile::kNoLimit, "none"},
      {"NELO", "INI_FILE", "", 5, "nelo"},                             // buffer of 5: 4 characters
      {"NELO", "INI_FILE", "", 1, ""},
      {"NELO", "INI_FILE", "", 0, ""},
      {"Missing", "x", "abcdef", 4, "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.GetString(c.section, c.key, c.def, c.size), c.expected) << c.section << "/" << c.key << "/" << c.size;

  // Leading blanks are skipped and reading stops at the first character that is no digit, so "
  // 42abc" is 42.
  EXPECT_EQ(ini.GetInt("Country", "num", 9), 42);
  EXPECT_EQ(ini.GetInt("Country", "neg", 9), -7);
  // A key that exists but holds no number gives 0; the default is only for a missing key, as in
  // the next line.
  EXPECT_EQ(ini.GetInt("Country", "notnum", 9), 0);
  EXPECT_EQ(ini.GetInt("Country", "nothing", 9), 9);
  // Keys come from the first matching section alone, in file order, and the bare key counts.
  EXPECT_EQ(ini.GetKeys("COUNTRY"),
            (std::vector<std::string>{"E0", "quoted", "single", "bare", "num", "neg", "notnum"}));
  // Both spellings are listed, although a lookup by either name uses the first section.
  EXPECT_EQ(ini.GetSections(), (std::vector<std::string>{"NELO", "Country", "country"}));
  EXPECT_TRUE(ini.GetKeys("nosuch").empty());
}

TEST_F(IniFileTest, MissingFileGivesDefaults) {
  IniFile ini(path_);
  EXPECT_EQ(ini.GetString("A", "b", "def"), "def");
  EXPECT_EQ(ini.GetInt("A", "b", -1), -1);
  EXPECT_TRUE(ini.GetSections().empty());
  // Reading must not create the file.
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(IniFileTest, WritingCreatesReplacesAndDeletes) {
  IniFile ini(path_);
  ASSERT_TRUE(ini.WriteString("Sett", "ECC", std::string_view("E0")));
  EXPECT_EQ(Content(), "[Sett]\r\nECC=E0\r\n");
  // SETT matches the existing [Sett], so the key is added there, and the header keeps its first
  // spelling.
  ASSERT_TRUE(ini.WriteString("SETT", "DABMode", std::string_view("1")));
  ASSERT_TRUE(ini.WriteString("sett", "ecc", std::string_view("E1")));  // keeps the key's spelling
  ASSERT_TRUE(ini.WriteInt("Other", "n", -3));
  EXPECT_EQ(Content(), "[Sett]\r\nECC=E1\r\nDABMode=1\r\n\r\n[Other]\r\nn=-3\r\n");
  // A null value deletes the key's line, while an empty string would be a value. The section
  // stays.
  ASSERT_TRUE(ini.WriteString("Sett", "ECC", std::nullopt));
  EXPECT_EQ(Content(), "[Sett]\r\nDABMode=1\r\n\r\n[Other]\r\nn=-3\r\n");
  ASSERT_TRUE(ini.WriteString("Sett", "nothing", std::nullopt));  // deleting a missing key is no error
  ASSERT_TRUE(ini.DeleteSection("SETT"));
  EXPECT_EQ(Content(), "[Other]\r\nn=-3\r\n");
  EXPECT_EQ(ini.GetInt("other", "N", 0), -3);
}

TEST_F(IniFileTest, WritingKeepsOtherLines) {
  Put("; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  IniFile ini(path_);
  // The new key goes straight after the section's last key, before the blank line that parts it
  // from [B]. The write also turns the LF line ends of the whole file into CRLF.
  ASSERT_TRUE(ini.WriteString("A", "z", std::string_view("3")));
  EXPECT_EQ(Content(), "; keep me\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
}

TEST_F(IniFileTest, StructRoundTripAndDamage) {
  IniFile ini(path_);
  const uint8_t data[5] = {0x01, 0xAB, 0x00, 0xFF, 0x10};
  ASSERT_TRUE(ini.WriteStruct("S", "v", data, sizeof data));
  // the bytes in upper-case hex, then their sum modulo 256 (0x01+0xAB+0xFF+0x10 = 0x1BB)
  EXPECT_EQ(ini.GetString("S", "v"), "01AB00FF10BB");
  uint8_t back[5] = {};
  ASSERT_TRUE(ini.GetStruct("S", "v", back, sizeof back));
  EXPECT_EQ(0, memcmp(back, data, 5));

  // Each case breaks one thing: the sum, the length the caller asks for, the number of digits, or
  // a digit itself.
  struct Damage {
    const char* value;
    size_t size;
  } damaged[] = {
      {"01AB00FF10BC", 5},  // wrong sum
      {"01AB00FF10BB", 4},  // wrong size
      {"01AB00FF10BB", 6},
      {"01AB00FF10B", 5},   // cut
      {"01AB00FG10BB", 5},  // not hex
  };
  for (const auto& d : damaged) {
    ASSERT_TRUE(ini.WriteString("S", "d", std::string_view(d.value)));
    // Six bytes hold the largest size in the table, and the fill of 9 makes a stray write visible.
    uint8_t buf[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(ini.GetStruct("S", "d", buf, d.size)) << d.value;
    // Even damage that shows only in the final sum must leave the buffer alone, so a caller can
    // fill in defaults beforehand.
    for (uint8_t b : buf) EXPECT_EQ(b, 9) << d.value;  // caller's value unchanged
  }
  uint8_t none[2] = {7, 7};
  EXPECT_FALSE(ini.GetStruct("S", "missing", none, 2));
  EXPECT_EQ(none[0], 7);
  // lower-case hex is read too
  ASSERT_TRUE(ini.WriteString("S", "l", std::string_view("01abac")));
  uint8_t two[2];
  // The bytes 01 and AB add up to 0xAC, the last pair of the text.
  EXPECT_TRUE(ini.GetStruct("S", "l", two, 2));
  EXPECT_EQ(two[1], 0xAB);
}

TEST(AppProfile, KeepsValuesPerProgramInTheSettingsFolder) {
  AppProfile p("Mavrok");
  EXPECT_EQ(p.Path(), fs::path(std::getenv("XDG_CONFIG_HOME")) / "Vandrel" / "Mavrok.ini");
  EXPECT_EQ(p.GetProfileInt("Settings", "Baud", 19200), 19200);
  EXPECT_EQ(p.GetProfileString("Settings", "Port", "COM1"), "COM1");
  // The backslash is simply part of the section name.
  ASSERT_TRUE(p.WriteProfileInt("Settings\\Ports", "Baud", 38400));
  // A plain read trims outer blanks and removes a pair of quotes, as the Reading test shows. The
  // profile must therefore write this value and the quoted one below in a form that survives both.
  ASSERT_TRUE(p.WriteProfileString("Settings", "Label", std::string_view("  two blanks ")));
  ASSERT_TRUE(p.WriteProfileString("Settings", "Quoted", std::string_view("\"q\"")));
  const uint8_t bin[3] = {1, 2, 0xFE};
  ASSERT_TRUE(p.WriteProfileBinary("Settings", "Bin", bin, 3));

  AppProfile again("Mavrok");
  EXPECT_EQ(again.GetProfileInt("settings\\ports", "baud", 0), 38400);
  EXPECT_EQ(again.GetProfileInt("Settings", "Baud", 1), 1);  // a sub-key is a key of its own
  EXPECT_EQ(again.GetProfileString("Settings", "Label"), "  two blanks ");
  EXPECT_EQ(again.GetProfileString("Settings", "Quoted"), "\"q\"");
  EXPECT_EQ(again.GetProfileBinary("Settings", "Bin"), (std::vector<uint8_t>{1, 2, 0xFE}));
  ASSERT_TRUE(again.WriteProfileString("Settings", "Label", std::nullopt));
  // p has to see a deletion made through the other object, so it may not answer from values it
  // remembered.
  EXPECT_EQ(p.GetProfileString("Settings", "Label", "gone"), "gone");

  // The second argument takes the place of the folder name Vandrel.
  AppProfile editor("VYD_GUI", "Zelt_VYD");
  EXPECT_EQ(editor.Path().parent_path().filename(), "Zelt_VYD");
}

TEST(AppProfile, ValueNamesKeepTheirBlanks) {
  // The log viewer keeps "TL " (with its blank) beside "INF"; a name with a blank at an end
  // is a name of its own, and survives being written and read back.
  AppProfile p("Lanthe");
  ASSERT_TRUE(p.WriteProfileInt("Filter", "INF", 0));
  ASSERT_TRUE(p.WriteProfileInt("Filter", "TL ", 0));
  ASSERT_TRUE(p.WriteProfileString("Filter", " lead", std::string_view("x")));
  EXPECT_EQ(AppProfile("Lanthe").GetProfileInt("Filter", "TL ", 1), 0);
  EXPECT_EQ(p.GetProfileInt("Filter", "tl ", 1), 0);  // case still does not count
  EXPECT_EQ(p.GetProfileInt("Filter", "TL", 1), 1);   // the name without its blank is another
  EXPECT_EQ(p.GetProfileString("Filter", " lead"), "x");
  EXPECT_EQ(p.GetProfileString("Filter", "lead", "none"), "none");
  ASSERT_TRUE(p.WriteProfileInt("Filter", "TL ", 1));
  EXPECT_EQ(p.GetProfileInt("Filter", "TL ", 0), 1);
  const std::string file = ReadWholeFile(p.Path()).value_or("");
  // In the file such a name stands in quotes, which keeps its blank from being trimmed.
  ASSERT_NE(file.find("\"TL \"=1\r\n"), std::string::npos) << file;
  // The first and last match must be at the same place. Had the second write added a line instead
  // of replacing the one with 0, the two positions would differ.
  EXPECT_EQ(file.find("\"TL \"=1\r\n"), file.rfind("\"TL \"=")) << file;  // written again in place
  ASSERT_TRUE(p.WriteProfileString("Filter", "TL ", std::nullopt));
  EXPECT_EQ(p.GetProfileInt("Filter", "TL ", 7), 7);
}

}  // namespace
}  // namespace vyd::platform
