// The interface generator refuses what it cannot carry, and says where.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/component/testing/PrivateBus.h"
#include "platform/testing/Sandbox.h"

namespace vyd::component {
namespace {

struct Result {
  int exitCode = -1;
  std::string output;
};

Result Generate(const std::string& xml) {
  const auto dir = vyd::testing::SandboxFolder() / "gen";
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "In.xml") << xml;
  }
  std::string cmd = "'" + vyd::testing::BuiltProgram("vyd_dbusgen") + "' --xml '" + (dir / "In.xml").string() +
                    "' --header '" + (dir / "In.h").string() + "' --source '" + (dir / "InDBus.cpp").string() +
                    "' --include gen/In.h 2>&1";
  Result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Node(const std::string& body) { return "<node>\n" + body + "\n</node>\n"; }

TEST(Generator, RefusesWhatItCannotCarry) {
  struct Case {
    const char* what;
    std::string xml;
    const char* message;
  };
  const Case cases[] = {
      {"a dictionary",
       Node("<interface name='com.vandrel.IA'><method name='M'><arg name='P' type='a{sv}' direction='in'/></method></interface>"),
       "In.xml:2: error: the type \"a{sv}\" of M.P is not supported"},
      {"a reference without its interface",
       Node("<interface name='com.vandrel.IA'><method name='M'><arg name='P' type='(so)' direction='out'/></method></interface>"),
       "needs the annotation com.vandrel.Interface"},
      {"methods and signals in one interface",
       Node("<interface name='com.vandrel.IA'><method name='M'/><signal name='S'/></interface>"),
       "mixes methods and signals"},
      {"a reference in an event",
       Node("<interface name='com.vandrel._IE'><signal name='S'><arg name='P' type='(so)'>"
            "<annotation name='com.vandrel.Interface' value='IUnknown'/></arg></signal></interface>"),
       "events cannot carry object references"},
      {"an argument twice",
       Node("<interface name='com.vandrel.IA'><method name='M'><arg name='P' type='i' direction='in'/>"
            "<arg name='P' type='s' direction='out'/></method></interface>"),
       "the argument P of M appears twice"},
      {"a C++ keyword as a name",
       Node("<interface name='com.vandrel.IA'><method name='M'><arg name='class' type='i'/></method></interface>"),
       "the argument name \"class\" of M is not usable"},
      {"an interface name without a C++ name", Node("<interface name='com.vandrel.'><method name='M'/></interface>"),
       "does not end in a C++ name"},
      {"an empty interface", Node("<interface name='com.vandrel.IA'/>"), "has no members"},
      {"a member twice", Node("<interface name='com.vandrel.IA'><method name='M'/><method name='M'/></interface>"),
       "the member M appears twice"},
      {"broken XML", "<node><interface name='com.vandrel.IA'>", "malformed XML"},
      {"no interface", Node(""), "no interface declared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Generate(c.xml);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST(Generator, WritesTheInterfacesAndTheirGlue) {
  Result r = Generate(Node(
      "<annotation name='com.vandrel.Namespace' value='vyd::sample'/>"
      "<interface name='com.vandrel.ISample'><method name='Get'><arg name='PCount' type='q' direction='in'/>"
      "<arg name='PCount' type='q' direction='out'/><arg name='PName' type='s' direction='out'/></method></interface>"
      "<interface name='com.vandrel._ISampleEvents'><signal name='Changed'><arg name='PName' type='s'/></signal>"
      "</interface>"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream h(vyd::testing::SandboxFolder() / "gen" / "In.h");
  std::string header((std::istreambuf_iterator<char>(h)), std::istreambuf_iterator<char>());
  EXPECT_NE(header.find("namespace vyd::sample {"), std::string::npos);
  // one in-out argument, in its first place; events do nothing unless a sink overrides them
  EXPECT_NE(header.find("virtual ::vyd::platform::HRESULT Get(uint16_t* PCount, std::string* PName) = 0;"),
            std::string::npos)
      << header;
  EXPECT_NE(header.find("virtual void Changed([[maybe_unused]] const std::string& PName) {}"), std::string::npos)
      << header;
  EXPECT_NE(header.find("return \"com.vandrel.ISample\";"), std::string::npos);
}

}  // namespace
}  // namespace vyd::component
