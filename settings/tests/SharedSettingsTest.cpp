/*
 * Checks through helper processes that the library's settings are shared between running
 * processes, keep their values while one of them remains, and start from the initial values once
 * all are gone.
 */
#include <gtest/gtest.h>
#include <string>

#include "platform/testing/HelperProcess.h"

namespace {

// A process that loads the shared settings library, driven line by line.
class Program {
 public:
  std::string Ask(const std::string& command) {
    helper_.Command(command);
    return helper_.Line();
  }
  // Waits for the process to end, so that the caller can count it as no longer using the library.
  void Quit() {
    helper_.Command("quit");
    helper_.CloseInput();
    helper_.Wait();
  }

 private:
  vyd::testing::HelperProcess helper_{"settings_helper"};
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
  // The closing brace above has destroyed nelo and late; the initial values are expected only if
  // no earlier process still uses the library.
  Program after;
  EXPECT_EQ(after.Ask("get"), kInitial);
}

TEST(SharedSettings, TheEccIsWrittenCharacterByCharacter) {
  Program a, b;
  EXPECT_EQ(a.Ask("set VYD_ProgramECC D"), "ok");
  // The single D replaces both characters of the initial E0; no 0 is left behind.
  EXPECT_EQ(b.Ask("get"), "timeout=80 program=3 data=3 edit=1 ecc=D mode=1 charset=0 automodify=0 scids=1 ext=1");
}

}  // namespace
