/*
 * Runs the file helpers against real files and compares the bytes and lines that come back. Each
 * fixture test gets a folder of its own, so that no test sees another's files. Contents are
 * planted with AtomicReplaceFile, which writes its bytes unchanged, or with the text helpers, and
 * ReadWholeFile then shows what line-end translation did.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "common/Files.h"
#include "common/TextFile.h"

namespace fs = std::filesystem;

namespace vyd {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // VYD_HOME must be set before the tests run, because a path cannot be built from the null
    // pointer that getenv gives otherwise.
    dir_ = fs::path(std::getenv("VYD_HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
  }
  fs::path dir_;
};

TEST_F(FilesTest, TextFilesAreWrittenWithCrLfAndReadEitherWay) {
  fs::path p = dir_ / "a.txt";
  ASSERT_TRUE(WriteTextFile(p, "first\nsecond\n\nlast"));
  EXPECT_EQ(*ReadWholeFile(p), "first\r\nsecond\r\n\r\nlast");
  EXPECT_EQ(*ReadTextLines(p), (std::vector<std::string>{"first", "second", "", "last"}));

  // Bare LFs go to disk here. The LF at the end closes "lines" and does not start a third, empty
  // line.
  ASSERT_TRUE(AtomicReplaceFile(p, "unix\nlines\n"));
  EXPECT_EQ(*ReadTextLines(p), (std::vector<std::string>{"unix", "lines"}));

  TextFileReader r;
  ASSERT_TRUE(AtomicReplaceFile(p, "x\r\ny\nz"));
  ASSERT_TRUE(r.Open(p));
  std::string line;
  std::vector<std::string> got;
  while (r.ReadString(line)) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(FilesTest, AWholeTextReadInTextMode) {
  fs::path p = dir_ / "t.txt";
  // The length is given because the text holds a NUL. Only a CR directly before an LF goes: two
  // such pairs turn 14 bytes into 12, "\r\r\n" keeps its first CR, and the lone CRs after b and at
  // the end stay.
  ASSERT_TRUE(AtomicReplaceFile(p, std::string("a\r\nb\rc\n\r\r\nd\0e\r", 14)));
  EXPECT_EQ(*ReadTextFile(p), std::string("a\nb\rc\n\r\nd\0e\r", 12));
  EXPECT_EQ(FromCrLf(ToCrLf("x\ny\n")), "x\ny\n");
  EXPECT_FALSE(ReadTextFile(dir_ / "missing.txt"));
}

TEST_F(FilesTest, WriterTranslatesEveryLineEnd) {
  fs::path p = dir_ / "w.txt";
  TextFileWriter w;
  ASSERT_TRUE(w.Open(p));
  w.WriteString("a\n");
  w.WriteString("b\r\n");  // written as a text-mode file would: CR CR LF
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(*ReadWholeFile(p), "a\r\nb\r\r\n");
  // Appending translates the new text only; the odd CR CR LF already in the file stays as it is.
  ASSERT_TRUE(AppendTextFile(p, "c\n"));
  EXPECT_EQ(*ReadWholeFile(p), "a\r\nb\r\r\nc\r\n");
}

TEST_F(FilesTest, FailedReplacementLeavesTheOldFileWhole) {
  fs::path p = dir_ / "state.bin";
  ASSERT_TRUE(AtomicReplaceFile(p, "old contents"));
  // make the write itself fail halfway: a file-size limit below the new contents
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // A write past the limit raises SIGXFSZ, which ends the process by default; with the signal
  // ignored the write returns an error instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // 16 bytes lie above the 12 of the old contents and far below the 4096 of the new. Only the soft
  // limit drops, so the process may raise it again.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool ok = AtomicReplaceFile(p, std::string(4096, 'n'), &error);
  // The limit holds for the whole process, so it is lifted before an expectation can report
  // anything.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(*ReadWholeFile(p), "old contents");
  // no temporary file is left behind
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, ReplacementOverAFolderFails) {
  fs::path p = dir_ / "folder";
  // The inner folder makes the target non-empty and shows afterwards that nothing in it was
  // removed.
  fs::create_directories(p / "inside");
  EXPECT_FALSE(AtomicReplaceFile(p, "x"));
  EXPECT_TRUE(fs::is_directory(p / "inside"));
}

TEST_F(FilesTest, FindWithoutCase) {
  ASSERT_TRUE(AtomicReplaceFile(dir_ / "CURRENT.MKC", "x"));
  EXPECT_EQ(FindFileNoCase(dir_, "current.mkc")->filename(), "CURRENT.MKC");
  EXPECT_EQ(FindFileNoCase(dir_, "CURRENT.MKC")->filename(), "CURRENT.MKC");
  // A name that differs by more than case, or a folder that does not exist, gives an empty result.
  EXPECT_FALSE(FindFileNoCase(dir_, "current.mkt"));
  EXPECT_FALSE(FindFileNoCase(dir_ / "missing", "x"));
}

TEST(FileNames, OutsideNames) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"Config1", true},  {"A B.MKC", true},  {"..x", true},     {"", false},
      {".", false},       {"..", false},      {"a/b", false},    {"a\\b", false},
      {"/etc", false},    {"..\\x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeFileName(c.name), c.safe) << c.name;
  // The explicit length carries the NUL into the name; as a C string it would end after the
  // acceptable "a".
  EXPECT_FALSE(IsSafeFileName(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace vyd
