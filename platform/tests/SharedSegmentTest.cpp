#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/SharedSegment.h"
#include "platform/testing/Sandbox.h"

namespace vyd::platform {
namespace {

// A helper process with a pipe to its standard input and one from its output.
class Helper {
 public:
  Helper(const std::string& name, const std::string& mode, const std::string& value = "") {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      const std::string helper = vyd::testing::HelperProgram("segment_helper");
      const char* exe = helper.c_str();
      if (value.empty())
        execl(exe, exe, name.c_str(), mode.c_str(), (char*)nullptr);
      else
        execl(exe, exe, name.c_str(), mode.c_str(), value.c_str(), (char*)nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = fdopen(out[0], "r");
  }
  ~Helper() {
    Release();
    Wait();
    if (fromChild_) fclose(fromChild_);
  }
  std::string Line() {
    char buf[256] = {};
    if (!fgets(buf, sizeof buf, fromChild_)) return "<eof>";
    std::string s = buf;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Release() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }
  void Kill() { kill(pid_, SIGKILL); }
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  FILE* fromChild_ = nullptr;
};

const auto kInit = [](void* p) { *static_cast<int*>(p) = 7; };

TEST(SharedSegment, SeenByASecondProcessAndResetAfterAllHaveEnded) {
  Helper first("settings", "hold", "42");
  EXPECT_EQ(first.Line(), "created=1 value=7");
  EXPECT_EQ(first.Line(), "ready");
  {
    auto seg = SharedSegment::Open("settings", 64, kInit);
    ASSERT_TRUE(seg);
    EXPECT_FALSE(seg->Created());
    int* v = static_cast<int*>(seg->Data());
    EXPECT_EQ(*v, 42);
    *v = 43;  // seen at once by the others
    Helper reader("settings", "read");
    EXPECT_EQ(reader.Line(), "created=0 value=43");
    first.Release();
    first.Wait();
    EXPECT_EQ(*v, 43);  // still ours while we hold it
  }
  Helper after("settings", "read");
  EXPECT_EQ(after.Line(), "created=1 value=7");
}

TEST(SharedSegment, ACrashedUserDoesNotKeepItsContents) {
  Helper holder("crashy", "hold", "99");
  EXPECT_EQ(holder.Line(), "created=1 value=7");
  EXPECT_EQ(holder.Line(), "ready");
  holder.Kill();
  holder.Wait();
  Helper after("crashy", "read");
  EXPECT_EQ(after.Line(), "created=1 value=7");
}

TEST(SharedSegment, TwoOpeningsInOneProcessShare) {
  auto a = SharedSegment::Open("inproc", 64, kInit);
  auto b = SharedSegment::Open("inproc", 64, kInit);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->Created());
  EXPECT_FALSE(b->Created());
  *static_cast<int*>(a->Data()) = 5;
  EXPECT_EQ(*static_cast<int*>(b->Data()), 5);
  // another size while in use is refused, not remapped
  std::string error;
  EXPECT_FALSE(SharedSegment::Open("inproc", 128, kInit, &error));
  EXPECT_FALSE(error.empty());
}

TEST(SharedSegment, BadNamesAreRefused) {
  EXPECT_FALSE(SharedSegment::Open("../x", 64, kInit));
  EXPECT_FALSE(SharedSegment::Open("", 64, kInit));
  EXPECT_FALSE(SharedSegment::Open("ok", 0, kInit));
}

}  // namespace
}  // namespace vyd::platform
