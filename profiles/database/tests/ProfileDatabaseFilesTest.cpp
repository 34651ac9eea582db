// The files of the profile database, written and read back byte for byte against the
// cases of ProfileFiles.fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "common/Files.h"
#include "common/TextFile.h"
#include "platform/testing/Sandbox.h"
#include "profiles/database/ProfileDatabaseFiles.h"
#include "profiles/database/SppRecord.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::profiles {
namespace {

namespace fs = std::filesystem;

// The fixture's cases by name: the bytes from the line after "=== name" up to the line
// break before the next "===" line.
std::map<std::string, std::string> Fixture() {
  const auto all = ReadWholeFile(VYD_PROFILE_FILES_FIXTURE);
  EXPECT_TRUE(all) << VYD_PROFILE_FILES_FIXTURE;
  std::map<std::string, std::string> cases;
  if (!all) return cases;
  const std::string marker = "\r\n=== ";
  size_t at = all->find(marker);
  while (at != std::string::npos) {
    const size_t nameBegin = at + marker.size();
    const size_t nameEnd = all->find("\r\n", nameBegin);
    const size_t next = all->find(marker, nameEnd);
    if (nameEnd == std::string::npos || next == std::string::npos) break;
    cases[all->substr(nameBegin, nameEnd - nameBegin)] = all->substr(nameEnd + 2, next - nameEnd - 2);
    at = next;
  }
  return cases;
}

constexpr std::time_t k14Dec2026_120703 = 1797250023;
constexpr std::time_t k14Dec2026_120704 = 1797250024;
constexpr std::time_t k14Dec2026_120800 = 1797250080;
constexpr std::time_t k15Dec2026_093000 = 1797327000;
constexpr std::time_t k15Dec2026_093105 = 1797327065;

const char* const kA1 = "RESOURC DEF 1;\nCHANCAP DEF MSC 864;\nRESOURC END;";
const char* const kA2 = "RESOURC DEF 2;\nCHANCAP DEF MSC 432;\nIDALLOC DEF SUB 0 3F;\nRESOURC END;";
const char* const kE = "RESOURC DEF 1;\nCHANCAP DEF FIC 2000;\nRESOURC END;";

class ProfileDatabaseFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    cases_ = Fixture();
    ASSERT_TRUE(cases_.count("written") && cases_.count("egd-zero")) << "the fixture is not complete";
    folder_ = vyd::testing::SandboxFolder() / "station" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
  }

  const std::string& Case(const std::string& name) {
    EXPECT_TRUE(cases_.count(name)) << name;
    return cases_[name];
  }
  void Put(const char* file, const std::string& bytes) {
    ASSERT_TRUE(AtomicReplaceFile(folder_ / file, bytes));
  }
  std::string Bytes(const char* file) { return ReadWholeFile(folder_ / file).value_or("(no file)"); }

  static std::shared_ptr<IProviderProfile> Profile(const char* block) {
    std::shared_ptr<IProviderProfile> p;
    EXPECT_EQ(CreateProviderProfile(&p), platform::S_OK);
    EXPECT_EQ(p->Set(block), platform::S_OK);
    return p;
  }
  // The table of a restarted database: the names and the blocks of their profiles.
  std::map<std::string, std::string> Restarted() {
    CProfileDatabaseFiles files(folder_);
    ProfileTable table;
    files.ReadDatabase(table);
    std::map<std::string, std::string> blocks;
    for (const auto& [name, p] : table) EXPECT_EQ(p->Get(&blocks[name]), platform::S_OK);
    return blocks;
  }

  std::map<std::string, std::string> cases_;
  fs::path folder_;
};

TEST_F(ProfileDatabaseFilesTest, TheFilesAreInTheFolderFoundWithoutCase) {
  CProfileDatabaseFiles fresh(folder_);
  EXPECT_EQ(fresh.SdbPath(), folder_ / "kestrin.sdb");
  EXPECT_EQ(fresh.EgdPath(), folder_ / "kestrin.egd");
  Put("Kestrin.SDB", "");
  Put("KESTRIN.egd", "");
  CProfileDatabaseFiles found(folder_);
  EXPECT_EQ(found.SdbPath(), folder_ / "Kestrin.SDB");
  EXPECT_EQ(found.EgdPath(), folder_ / "KESTRIN.egd");
  // by default the station folder
  EXPECT_EQ(CProfileDatabaseFiles().SdbPath().parent_path(), vyd::testing::SandboxFolder() / "station");
}

// CR LF, a name of 17 characters written without padding, two records of A.
TEST_F(ProfileDatabaseFilesTest, RecordsAreWrittenAsTheReaderReadsThem) {
  CProfileDatabaseFiles files(folder_);
  ASSERT_TRUE(files.AppendRecord("A", *Profile(kA1), k14Dec2026_120703));
  ASSERT_TRUE(files.AppendRecord("e2026121412_07_04", *Profile(kE), k14Dec2026_120704));
  ASSERT_TRUE(files.AppendRecord("A", *Profile(kA2), k14Dec2026_120800));
  EXPECT_EQ(Bytes("kestrin.sdb"), Case("written"));
  // A holds its second block
  EXPECT_EQ(Restarted(), (std::map<std::string, std::string>{{"A", kA2}, {"e2026121412_07_04", kE}}));
}

TEST_F(ProfileDatabaseFilesTest, TheWriterRefusesNamesThatCannotBeReadBack) {
  CProfileDatabaseFiles files(folder_);
  ASSERT_TRUE(files.AppendRecord("A", *Profile(kA1), k14Dec2026_120703));
  const std::string before = Bytes("kestrin.sdb");
  for (const std::string name : {"", "e2026121412_07_03x", "two words", "brace}"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(files.AppendRecord(name, *Profile(kA2), k14Dec2026_120800, &error));
    EXPECT_NE(error.find("cannot be stored"), std::string::npos) << error;
    EXPECT_FALSE(files.RenameInFile("A", name, &error));
    EXPECT_EQ(Bytes("kestrin.sdb"), before);
  }
  // a block that holds "}" would end early when read back
  auto odd = Profile("");
  ASSERT_EQ(odd->Set_PACKCON(1, '}', 2, 3, 4), platform::S_OK);
  std::string error;
  EXPECT_FALSE(files.AppendRecord("B", *odd, k14Dec2026_120800, &error));
  EXPECT_NE(error.find("holds a \"}\""), std::string::npos) << error;
  EXPECT_EQ(Bytes("kestrin.sdb"), before);
}

// Two records of C, the second empty, a TO part, a TO in a name; a TO with five numbers
// and a name over 64 characters end the reading.
TEST_F(ProfileDatabaseFilesTest, WhatTheReaderTakes) {
  struct Expected {
    const char* fixture;
    std::map<std::string, std::string> table;
    bool complete;
  };
  const Expected cases[] = {
      {"read", {{"B", kA1}, {"DTOX", kA2}}, true},
      {"to-five-numbers", {{"X", kA1}}, false},
      {"long-names", {{std::string(64, 'N'), kA1}}, false},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.fixture);
    Put("kestrin.sdb", Case(c.fixture));
    EXPECT_EQ(Restarted(), c.table);
    // a profile text, as an imported file gives it, into a table that has profiles
    ProfileTable table;
    table["B"] = Profile(kE);
    table["C"] = Profile(kE);
    EXPECT_EQ(ReadProfileText(FromCrLf(Case(c.fixture)), table), c.complete);
  }
  // the empty block of C removed what C held before
  ProfileTable table;
  table["C"] = Profile(kA1);
  table["Q"] = Profile(kA1);
  ReadProfileText(FromCrLf(Case("read")), table);
  EXPECT_EQ(table.count("C"), 0u);
  EXPECT_EQ(table.count("Q"), 1u);
  std::string b;
  ASSERT_EQ(table["B"]->Get(&b), platform::S_OK);
  EXPECT_EQ(b, kA1);

  // read as an import, the empty block of C takes nothing away: C keeps what its first
  // record gave
  ProfileTable imported;
  EXPECT_TRUE(ReadProfileText(FromCrLf(Case("read")), imported, {}, EmptyRecord::IsIgnored));
  ASSERT_EQ(imported.count("C"), 1u);
  ASSERT_EQ(imported["C"]->Get(&b), platform::S_OK);
  EXPECT_EQ(b, kE);
  EXPECT_EQ(imported.size(), 3u);
}

// A record torn by an earlier failure: an append after it would be hidden, so appending
// writes the records that are read and then the new one.
TEST_F(ProfileDatabaseFilesTest, ATornLastRecordDoesNotHideLaterRecords) {
  Put("kestrin.sdb", Case("torn"));
  // the fault: a record appended behind the torn one is never read
  {
    ProfileTable table;
    ReadProfileText(FromCrLf(Case("torn")) + SppRecordText("C", kE, k15Dec2026_093000), table);
    EXPECT_EQ(table.count("C"), 0u);
  }
  EXPECT_EQ(Restarted(), (std::map<std::string, std::string>{{"A", kA1}}));
  CProfileDatabaseFiles files(folder_);
  ASSERT_TRUE(files.AppendRecord("C", *Profile(kE), k15Dec2026_093000));
  ASSERT_TRUE(files.AppendRecord("D", *Profile(kA2), k15Dec2026_093105));
  EXPECT_EQ(Bytes("kestrin.sdb"), Case("torn-appended"));
  EXPECT_EQ(Restarted(), (std::map<std::string, std::string>{{"A", kA1}, {"C", kE}, {"D", kA2}}));
}

// Renaming to a shorter name rewrites the file whole (in place it would leave the old
// name's extra bytes behind), to a longer one without padding; onto a name that has
// records, those records go, as the database releases that profile.
TEST_F(ProfileDatabaseFilesTest, RenamingRewritesTheHeaders) {
  Put("kestrin.sdb", Case("rename-start"));
  CProfileDatabaseFiles files(folder_);
  ASSERT_TRUE(files.RenameInFile("PROFILE_NAME_0017", "P"));
  EXPECT_EQ(Bytes("kestrin.sdb"), Case("renamed-shorter"));
  ASSERT_TRUE(files.RenameInFile("P", "e2026121412_07_03"));
  EXPECT_EQ(Bytes("kestrin.sdb"), Case("renamed-longer"));
  EXPECT_EQ(Restarted(), (std::map<std::string, std::string>{{"B", kE}, {"e2026121412_07_03", kA2}}));
  ASSERT_TRUE(files.RenameInFile("e2026121412_07_03", "B"));
  EXPECT_EQ(Bytes("kestrin.sdb"), Case("renamed-onto"));
  EXPECT_EQ(Restarted(), (std::map<std::string, std::string>{{"B", kA2}}));
  // a name the file does not have changes nothing
  ASSERT_TRUE(files.RenameInFile("Q", "R"));
  EXPECT_EQ(Bytes("kestrin.sdb"), Case("renamed-onto"));
  // without a file there is nothing to rename
  CProfileDatabaseFiles empty(folder_ / "none");
  EXPECT_TRUE(empty.RenameInFile("A", "B"));
  EXPECT_FALSE(fs::exists(empty.SdbPath()));
}

TEST_F(ProfileDatabaseFilesTest, AFileThatCannotBeReadIsNotReplaced) {
  fs::create_directories(folder_ / "kestrin.sdb");  // a folder in the file's place
  CProfileDatabaseFiles files(folder_);
  std::string error;
  EXPECT_FALSE(files.AppendRecord("A", *Profile(kA1), k14Dec2026_120703, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(files.RenameInFile("A", "B", &error));
  EXPECT_TRUE(fs::is_directory(folder_ / "kestrin.sdb"));
}

// The EGD: the default without a file; a trailing zero changes nothing; the file is
// written with CR LF.
TEST_F(ProfileDatabaseFilesTest, TheEnsembleGlobalFigText) {
  const std::string text = "FIGFILE DEF EnsGlobFigs_All 1;\nFIGFILE REC 0123;\nFIGFILE END;";
  CProfileDatabaseFiles files(folder_);
  EXPECT_EQ(files.ReadEgd(), "FIGFILE DEF EnsGlobFigs_All 0;\nFIGFILE END;");
  for (const char* fixture : {"egd", "egd-zero"}) {
    SCOPED_TRACE(fixture);
    Put("kestrin.egd", Case(fixture));
    EXPECT_EQ(files.ReadEgd(), text);
  }
  ASSERT_TRUE(files.WriteEgd(text));
  EXPECT_EQ(Bytes("kestrin.egd"), Case("egd"));
  ASSERT_TRUE(files.WriteEgd(""));
  EXPECT_EQ(Bytes("kestrin.egd"), "");
  EXPECT_EQ(files.ReadEgd(), "");
}

}  // namespace
}  // namespace vyd::profiles
