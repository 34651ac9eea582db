/*
 * Checks the text side of a component server: which switch makes it register or unregister, how
 * argv becomes one line, and what the activation file says and where it goes. The first three
 * tests only compare returned values. The last one writes and removes a real file below the
 * sandbox folder, and an environment variable picks the place.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/component/Server.h"
#include "platform/testing/Sandbox.h"

namespace vyd::component {
namespace {

TEST(ServerCommandLine, TheSwitchIsTheRestOfTheLineAfterADashOrSlash) {
  struct Case {
    const char* line;
    ServerCommand expected;
  };
  // Case is ignored and the whole rest must match. In "/tmp/RegServer" the first slash leaves
  // "tmp/RegServer", which matches nothing, but the second leaves "RegServer".
  const Case cases[] = {
      {"/RegServer", ServerCommand::Register},
      {"-regserver", ServerCommand::Register},
      {"/REGSERVER", ServerCommand::Register},
      {"-UnregServer", ServerCommand::Unregister},
      {"/unregserver", ServerCommand::Unregister},
      {"--idle-ms 400 /RegServer", ServerCommand::Register},
      {"-Embedding", ServerCommand::Run},
      {"", ServerCommand::Run},
      {"RegServer", ServerCommand::Run},     // no switch character
      {"/RegServer ", ServerCommand::Run},   // the switch must end the line
      {"/RegServer x", ServerCommand::Run},
      {"/Reg", ServerCommand::Run},
      {"/tmp/RegServer", ServerCommand::Register},  // every "/" counts
  };
  for (const Case& c : cases) EXPECT_EQ(ParseServerCommandLine(c.line), c.expected) << "\"" << c.line << "\"";
}

TEST(ServerCommandLine, JoinsTheArgumentsAfterTheProgram) {
  char a0[] = "tavrin", a1[] = "--x", a2[] = "/RegServer";
  char* argv[] = {a0, a1, a2, nullptr};
  EXPECT_EQ(JoinCommandLine(3, argv), "--x /RegServer");
  EXPECT_EQ(JoinCommandLine(1, argv), "");
}

// A quote inside a word closes the quoted run, adds an escaped quote and opens a new run, so it's
// becomes 'it'\''s', while --x stays bare.
TEST(ActivationFile, NamesTheServerAndItsProgram) {
  EXPECT_EQ(ActivationFileText("com.vandrel.Tavrin", "/opt/vandrel/bin/tavrin"),
            "[D-BUS Service]\nName=com.vandrel.Tavrin\nExec=/opt/vandrel/bin/tavrin\n");
  // words the bus would split or take apart are quoted
  EXPECT_EQ(ActivationFileText("com.vandrel.Kestrin", "/home/op/My Station/bin/kestrin", {"--x", "it's"}),
            "[D-BUS Service]\nName=com.vandrel.Kestrin\nExec='/home/op/My Station/bin/kestrin' --x 'it'\\''s'\n");
  EXPECT_EQ(LastWord("com.vandrel.VYDCore"), "VYDCore");
  EXPECT_EQ(LastWord("Plain"), "Plain");
}

TEST(ActivationFile, GoesWhereTheTestSaysOrIntoTheUsersServiceFolder) {
  const auto root = vyd::testing::SandboxFolder();
  // A value inherited from the caller's environment would otherwise decide the default folder.
  unsetenv("VYD_DBUS_SERVICE_DIR");
  EXPECT_EQ(ActivationFolder(), root / "data" / "dbus-1" / "services");
  setenv("VYD_DBUS_SERVICE_DIR", (root / "mine").c_str(), 1);
  EXPECT_EQ(ActivationFolder(), root / "mine");
  ASSERT_TRUE(RegisterServer("com.vandrel.Pavonel", "/opt/bin/pavonel"));
  EXPECT_TRUE(std::filesystem::exists(root / "mine" / "com.vandrel.Pavonel.service"));
  ASSERT_TRUE(UnregisterServer("com.vandrel.Pavonel"));
  EXPECT_FALSE(std::filesystem::exists(root / "mine" / "com.vandrel.Pavonel.service"));
  EXPECT_TRUE(UnregisterServer("com.vandrel.Pavonel"));  // nothing to remove: fine
  // The environment belongs to the whole process, so later tests would see the override too.
  unsetenv("VYD_DBUS_SERVICE_DIR");
}

}  // namespace
}  // namespace vyd::component
