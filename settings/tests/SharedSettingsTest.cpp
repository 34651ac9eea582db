#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/testing/Sandbox.h"

namespace {

// A process that loads the shared settings library, driven through pipes.
class Program {
 public:
  Program() {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::string exe = vyd::testing::HelperProgram("settings_helper");
      execl(exe.c_str(), exe.c_str(), (char*)nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~Program() { Quit(); }
  std::string Ask(const std::string& command) {
    std::fprintf(to_, "%s\n", command.c_str());
    std::fflush(to_);
    char buf[512] = {};
    if (!std::fgets(buf, sizeof buf, from_)) return "<eof>";
    std::string s = buf;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Quit() {
    if (pid_ <= 0) return;
    std::fprintf(to_, "quit\n");
    std::fclose(to_);
    std::fclose(from_);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

const char* kInitial =
    "timeout=80 program=3 data=3 edit=1 ecc=E0 mode=1 charset=0 automodify=0 scids=1 ext=1";

TEST(SharedSettings, TwoProgramsSeeEachOthersWritesAndANewOneTheInitialValues) {
  {
    Program mavrok, nelo;
    EXPECT_EQ(mavrok.Ask("get"), kInitial);
    EXPECT_EQ(mavrok.Ask("set VYD_TimeoutCount 400"), "ok");  // 10 s, the page's largest
    EXPECT_EQ(mavrok.Ask("set NELO_DABMode 3"), "ok");
    EXPECT_EQ(nelo.Ask("get"),
              "timeout=400 program=3 data=3 edit=1 ecc=E0 mode=3 charset=0 automodify=0 scids=1 ext=1");
    EXPECT_EQ(nelo.Ask("set VYD_ProgramECC F1"), "ok");
    EXPECT_EQ(nelo.Ask("set NELO_ExtendedLabelEncodingFlag 0"), "ok");
    EXPECT_EQ(mavrok.Ask("get"),
              "timeout=400 program=3 data=3 edit=1 ecc=F1 mode=3 charset=0 automodify=0 scids=1 ext=0");
    mavrok.Quit();
    // one user left: the values stay
    Program late;
    EXPECT_EQ(late.Ask("get"),
              "timeout=400 program=3 data=3 edit=1 ecc=F1 mode=3 charset=0 automodify=0 scids=1 ext=0");
  }
  Program after;
  EXPECT_EQ(after.Ask("get"), kInitial);
}

TEST(SharedSettings, TheEccIsWrittenCharacterByCharacter) {
  Program a, b;
  EXPECT_EQ(a.Ask("set VYD_ProgramECC D"), "ok");
  EXPECT_EQ(b.Ask("get"), "timeout=80 program=3 data=3 edit=1 ecc=D mode=1 charset=0 automodify=0 scids=1 ext=1");
}

}  // namespace
