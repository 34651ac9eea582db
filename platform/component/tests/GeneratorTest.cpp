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

// What one run of the generator gave. The exit code stays -1 when the program could not be started
// or did not exit by itself, so a test that expects 1 tells a refusal from a crash.
struct Result {
  int exitCode = -1;
  std::string output;
};

// Runs the generator on the given XML through the shell and collects what it prints. Each call
// uses the same file names in the sandbox folder gen, so a run replaces the input of the one
// before, and the tests read In.h and InDBus.cpp there afterwards.
Result Generate(const std::string& xml) {
  const auto dir = vyd::testing::SandboxFolder() / "gen";
  std::filesystem::create_directories(dir);
  {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the generator reads it.
    std::ofstream(dir / "In.xml") << xml;
  }
  // The single quotes keep paths with spaces whole; a path that holds a single quote itself would
  // end them early. The redirection at the end sends standard error into the pipe as well, since
  // popen reads standard output only.
  std::string cmd = "'" + vyd::testing::BuiltProgram("vyd_dbusgen") + "' --xml '" + (dir / "In.xml").string() +
                    "' --header '" + (dir / "In.h").string() + "' --source '" + (dir / "InDBus.cpp").string() +
                    "' --include gen/In.h 2>&1";
  Result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  // Called after the output has been read to its end, so the generator cannot be stuck on a full
  // pipe while this waits for it.
  int status = ::pclose(p);
  // pclose returns a wait status, not an exit code: on Linux an exit with 1 comes back as 256,
  // which WEXITSTATUS turns into 1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Node(const std::string& body) { return "<node>\n" + body + "\n</node>\n"; }

// Each case holds one fault and the part of the message that names it. The first case also pins
// the form of the whole message, with file, line and the word error.
TEST(Generator, RefusesWhatItCannotCarry) {
  struct Case {
    const char* what;
    std::string xml;
    const char* message;
  };
  // An interface takes its C++ name from what follows the last dot, so "com.vandrel." has none.
  // The broken XML does not go through Node, which would close the tags again, while Node with an
  // empty body is well formed and lacks only an interface. The case of nine columns is the first
  // count above the 8 that a variant array may have.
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
      {"a reference in an event without its interface",
       Node("<interface name='com.vandrel._IE'><signal name='S'><arg name='P' type='(so)'/></signal></interface>"),
       "needs the annotation com.vandrel.Interface"},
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
      {"rows of integers without the variant annotation",
       Node("<interface name='com.vandrel.IA'><method name='M'><arg name='P' type='a(ii)' direction='in'/>"
            "</method></interface>"),
       "the argument M.P of the type \"a(ii)\" needs the annotation com.vandrel.VariantArray"},
      {"a variant of texts",
       Node("<interface name='com.vandrel.IA'><method name='M'><arg name='P' type='as' direction='in'>"
            "<annotation name='com.vandrel.VariantArray' value='true'/></arg></method></interface>"),
       "com.vandrel.VariantArray belongs to an argument of the type ai or a(i...i)"},
      {"a variant of unsigned numbers",
       Node("<interface name='com.vandrel.IA'><method name='M'><arg name='P' type='au' direction='in'>"
            "<annotation name='com.vandrel.VariantArray' value='true'/></arg></method></interface>"),
       "com.vandrel.VariantArray belongs to an argument of the type ai or a(i...i)"},
      {"a variant of nine columns",
       Node("<interface name='com.vandrel.IA'><method name='M'><arg name='P' type='a(iiiiiiiii)' direction='in'>"
            "<annotation name='com.vandrel.VariantArray' value='true'/></arg></method></interface>"),
       "the variant array M.P has more than 8 columns"},
      {"a variant in an event",
       Node("<interface name='com.vandrel._IE'><signal name='S'><arg name='P' type='ai'>"
            "<annotation name='com.vandrel.VariantArray' value='true'/></arg></signal></interface>"),
       "events cannot carry variant arrays"},
      {"a variant field",
       Node("<struct name='S'><field name='F' type='a(ii)'/></struct><interface name='com.vandrel.IA'>"
            "<method name='M'/></interface>"),
       "variant arrays travel only as arguments"},
      {"an event interface with methods",
       Node("<interface name='com.vandrel._IE'><annotation name='com.vandrel.Events' value='true'/>"
            "<method name='M'/></interface>"),
       "is declared as events (com.vandrel.Events) but has methods"},
      {"no interface", Node(""), "no interface declared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Generate(c.xml);
    // EXPECT rather than ASSERT, so one wrong message does not hide the results of the cases after
    // it.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

// A method M of the interface IA with the given arguments, after the given structs.
std::string WithStructs(const std::string& structs, const std::string& args) {
  return Node(structs + "\n<interface name='com.vandrel.IA'><method name='M'>" + args +
              "</method></interface>");
}

// Declares the structs S1 to S<depth>, each holding the one before it as its only field. Nested(3)
// gives S1 with a field y, S2 with a field (y) and S3 with a field ((y)), so the signature of the
// last struct nests as many structures as depth says. The order matters: a struct has to be
// declared before another one names it.
std::string Nested(int depth) {
  std::string xml, sig = "(y)";
  xml += "<struct name='S1'><field name='F' type='y'/></struct>\n";
  for (int i = 2; i <= depth; ++i) {
    xml += "<struct name='S" + std::to_string(i) + "'><field name='F' type='" + sig + "' struct='S" +
           std::to_string(i - 1) + "'/></struct>\n";
    // Now the signature of the struct just written, which the next one has to state as the type of
    // its field.
    sig = "(" + sig + ")";
  }
  return xml;
}

// A struct of count single bytes named F0, F1 and so on. Its signature is count letters and two
// parentheses: 254 fields make 256 characters, one more than D-Bus allows, and 253 make exactly
// 255.
std::string Bytes(const char* name, int count) {
  std::string xml = std::string("<struct name='") + name + "'>";
  for (int i = 0; i < count; ++i) xml += "<field name='F" + std::to_string(i) + "' type='y'/>";
  return xml + "</struct>";
}

// The same check for the struct declarations, their fields and the arguments that name them. The
// cases cover both sides of the link between a type and a struct: a structure type without a name,
// and a name on a type that is not a structure.
TEST(Generator, RefusesStructsItCannotCarry) {
  const std::string s = "<struct name='S'><field name='A' type='y'/><field name='B' type='q'/></struct>";
  // Builds one in argument; the annotation goes inside it and may be empty, for an argument that
  // names no struct.
  auto arg = [](const std::string& type, const std::string& annotation) {
    return "<arg name='P' type='" + type + "' direction='in'>" + annotation + "</arg>";
  };
  auto names = [](const std::string& name) {
    return "<annotation name='com.vandrel.Struct' value='" + name + "'/>";
  };
  struct Case {
    const char* what;
    std::string xml;
    const char* message;
  };
  // One argument of this struct has a signature of 202 characters and fits. The last case passes
  // two, 404 characters together, so it is the sum that breaks the limit of 255 and not the
  // struct.
  const std::string many200 = Bytes("Big", 200);
  const std::string big200 = "(" + std::string(200, 'y') + ")";
  // Some cases depend on how declarations relate. Arguments of the same name with the directions
  // in and out are one in-out argument, so they may not name different structs. A struct can hold
  // only structs declared before it, which also rules out one that holds itself. The sizes 0 and
  // 65536 lie just outside the allowed range of 1 to 65535. A qualified name is refused for a
  // struct without a header attribute, so the two header cases give one.
  const Case cases[] = {
      {"a struct argument that names no struct", WithStructs(s, arg("(yq)", "")),
       "In.xml:3: error: the argument M.P of the type \"(yq)\" needs the annotation com.vandrel.Struct"},
      {"an undeclared struct", WithStructs(s, arg("(yq)", names("T"))),
       "the struct T of M.P is not declared"},
      {"a signature not that of the struct", WithStructs(s, arg("(yy)", names("S"))),
       "the type \"(yy)\" of M.P is not that of the struct S, \"(yq)\""},
      {"a struct named for a number", WithStructs(s, arg("q", names("S"))),
       "com.vandrel.Struct belongs to an argument of a structure type"},
      {"a struct named for a reference", WithStructs(s, arg("(so)", names("S"))),
       "com.vandrel.Struct belongs to an argument of a structure type"},
      {"an in-out argument naming two structs",
       WithStructs(
           s + "<struct name='S2'><field name='A' type='y'/><field name='B' type='q'/></struct>",
           arg("(yq)", names("S")) + "<arg name='P' type='(yq)' direction='out'>" + names("S2") + "</arg>"),
       "the argument P of M names two structs"},
      {"a struct without fields", WithStructs("<struct name='E'/>", ""), "the struct E has no fields"},
      {"a dictionary field", WithStructs("<struct name='E'><field name='F' type='a{sv}'/></struct>", ""),
       "the type \"a{sv}\" of the field E.F is not supported"},
      {"a reference field", WithStructs("<struct name='E'><field name='F' type='(so)'/></struct>", ""),
       "object references travel only as arguments"},
      {"a size of a number", WithStructs("<struct name='E'><field name='F' type='q' size='3'/></struct>", ""),
       "the field E.F has a size, but only an array of numbers can have one"},
      {"a size of texts", WithStructs("<struct name='E'><field name='F' type='as' size='3'/></struct>", ""),
       "only an array of numbers can have one"},
      {"a size of 0", WithStructs("<struct name='E'><field name='F' type='ay' size='0'/></struct>", ""),
       "the size \"0\" of the field E.F is not a number from 1 to 65535"},
      {"a size too big",
       WithStructs("<struct name='E'><field name='F' type='ay' size='65536'/></struct>", ""),
       "the size \"65536\" of the field E.F is not a number"},
      {"a size that is no number",
       WithStructs("<struct name='E'><field name='F' type='ay' size='-1'/></struct>", ""),
       "the size \"-1\" of the field E.F is not a number"},
      {"a struct field that names no struct",
       WithStructs(s + "<struct name='E'><field name='F' type='(yq)'/></struct>", ""),
       "the field E.F of the type \"(yq)\" needs the attribute struct"},
      {"a struct field declared later",
       WithStructs("<struct name='E'><field name='F' type='(yq)' struct='S'/></struct>" + s, ""),
       "the struct S of the field E.F is not declared before E"},
      {"a struct that holds itself",
       WithStructs("<struct name='E'><field name='F' type='(y)' struct='E'/></struct>", ""),
       "the struct E of the field E.F is not declared before E"},
      {"a struct field of another signature",
       WithStructs(s + "<struct name='E'><field name='F' type='(yy)' struct='S'/></struct>", ""),
       "the type \"(yy)\" of the field E.F is not that of the struct S, \"(yq)\""},
      {"a number field naming a struct",
       WithStructs(s + "<struct name='E'><field name='F' type='q' struct='S'/></struct>", ""),
       "the field E.F names a struct, but its type \"q\" is not a structure"},
      {"a field twice",
       WithStructs("<struct name='E'><field name='F' type='y'/><field name='F' type='q'/></struct>", ""),
       "the field F appears twice in the struct E"},
      {"a field named by a keyword",
       WithStructs("<struct name='E'><field name='class' type='y'/></struct>", ""),
       "the field name \"class\" of the struct E is not usable"},
      {"a struct twice", WithStructs(s + s, ""), "the struct S appears twice"},
      {"a struct of this header with a qualified name",
       WithStructs("<struct name='a::S'><field name='F' type='y'/></struct>", ""),
       "\"a::S\" is not a usable struct name"},
      {"a header path that climbs",
       WithStructs("<struct name='a::S' header='../x.h'><field name='F' type='y'/></struct>", ""),
       "the header \"../x.h\" of the struct a::S is not a usable include path"},
      {"a header path with a quote",
       WithStructs("<struct name='S' header='x.h\"'><field name='F' type='y'/></struct>", ""),
       "is not a usable include path"},
      {"a struct inside an interface",
       Node("<interface name='com.vandrel.IA'><struct name='S'><field name='F' type='y'/></struct>"
            "<method name='M'/></interface>"),
       "<struct> belongs directly in <node>"},
      {"a field outside a struct", WithStructs("<field name='F' type='y'/>", ""),
       "<field> belongs in a <struct>"},
      {"an interface with the name of a struct",
       Node("<struct name='IA'><field name='F' type='y'/></struct>"
            "<interface name='com.vandrel.IA'><method name='M'/></interface>"),
       "the interface IA has the name of a struct"},
      {"structures nested deeper than D-Bus allows", WithStructs(Nested(33), ""),
       "the struct S33 nests structures deeper than D-Bus allows (32)"},
      {"a struct signature longer than D-Bus allows", WithStructs(Bytes("Long", 254), ""),
       "the signature of the struct Long is longer than D-Bus allows (255 characters)"},
      {"arguments longer than a D-Bus signature",
       WithStructs(many200, "<arg name='P' type='" + big200 + "'>" + names("Big") +
                                "</arg><arg name='Q' type='" + big200 + "'>" + names("Big") + "</arg>"),
       "the arguments of M do not fit in a D-Bus signature (255 characters)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Generate(c.xml);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // the limits themselves are carried
  for (const std::string& xml : {WithStructs(Nested(32), ""), WithStructs(Bytes("Long", 253), "")}) {
    // S32 nests exactly 32 structures and Long has a signature of exactly 255 characters. Together
    // with the refused cases at 33 and 256 this fixes both limits to the exact count.
    Result r = Generate(xml);
    EXPECT_EQ(r.exitCode, 0) << r.output;
  }
}

// Covers the two kinds of struct: lib::Pair belongs to another header, so the generated code
// includes that header and checks the fields at compile time, while Range is defined by the
// generated header itself.
TEST(Generator, WritesStructsAndTheirChecks) {
  // The signatures follow from the fields: Low and Bits make (qay) for lib::Pair, and Range adds
  // an and as to it, which gives ((qay)anas). The sizes 2 and 4 do not show in a signature, so
  // they have to reach the C++ types in another way. PRange names its struct only in its in half;
  // the out half takes it from there.
  Result r =
      Generate(Node("<annotation name='com.vandrel.Namespace' value='vyd::sample'/>"
                    "<struct name='lib::Pair' header='lib/Pair.h'><field name='Low' type='q'/>"
                    "<field name='Bits' type='ay' size='2'/></struct>"
                    "<struct name='Range'><field name='First' type='(qay)' struct='lib::Pair'/>"
                    "<field name='Steps' type='an' size='4'/><field name='Names' type='as'/></struct>"
                    "<interface name='com.vandrel.ISample'><method name='Get'>"
                    "<arg name='PRange' type='((qay)anas)' direction='in'><annotation "
                    "name='com.vandrel.Struct' value='Range'/></arg>"
                    "<arg name='PRange' type='((qay)anas)' direction='out'/>"
                    "<arg name='PPair' type='(qay)' direction='out'><annotation name='com.vandrel.Struct' "
                    "value='lib::Pair'/></arg>"
                    "</method></interface>"));
  // Ends the test here, because the files read below could otherwise be those of an earlier run.
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Reads a whole generated file. A file that cannot be opened gives an empty text, which the
  // searches for expected text then report. The extra parentheses around the first iterator keep
  // the line from being read as a function declaration.
  auto read = [](const char* name) {
    std::ifstream f(vyd::testing::SandboxFolder() / "gen" / name);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  const std::string header = read("In.h");
  const std::string source = read("InDBus.cpp");
  // The expected texts include line ends and indentation, so they also fix the order of the fields
  // and the braces that start each field as empty or zero. The in-out PRange appears once, as a
  // pointer, ahead of PPair.
  for (const char* text : {"#include \"lib/Pair.h\"", "struct Range {\n  lib::Pair First{};\n",
                           "  std::array<int16_t, 4> Steps{};\n  std::vector<std::string> Names{};\n",
                           "virtual ::vyd::platform::HRESULT Get(Range* PRange, lib::Pair* PPair) = 0;"})
    EXPECT_NE(header.find(text), std::string::npos) << text << "\n" << header;
  // the struct of the other header is not defined again
  EXPECT_EQ(header.find("struct Pair"), std::string::npos) << header;
  // The first two texts are compile-time checks that the foreign struct still has the declared
  // types, with the array of exactly 2 bytes. The third is a comparison at run time of the
  // signature that arrived with the declared one.
  for (const char* text : {"static_assert(std::is_same_v<decltype(lib::Pair::Low), uint16_t>",
                           "static_assert(gen::IsFixedArray<decltype(lib::Pair::Bits), uint8_t, 2>",
                           "vyd_a.currentSignature() != QLatin1String(\"((qay)anas)\")"})
    EXPECT_NE(source.find(text), std::string::npos) << text << "\n" << source;
  // Range is written from the same declaration, so it cannot differ from it.
  EXPECT_EQ(source.find("decltype(Range::"), std::string::npos) << "a struct of this file needs no checks";
}

// Two features in one input: arguments that hold variant arrays, and an event interface without
// events. The latter is accepted because it carries the annotation com.vandrel.Events; an
// interface without members and without that annotation is refused, as the case of the empty
// interface above shows.
TEST(Generator, WritesVariantArraysAndQuietEvents) {
  Result r = Generate(Node(
      "<annotation name='com.vandrel.Namespace' value='vyd::sample'/>"
      "<interface name='com.vandrel.ISample'><method name='Lock'>"
      "<arg name='PIds' type='a(ii)' direction='in'><annotation name='com.vandrel.VariantArray' value='true'/></arg>"
      "<arg name='PNumber' type='u' direction='in'/><arg name='PNumber' type='u' direction='out'/>"
      "<arg name='PList' type='ai' direction='out'><annotation name='com.vandrel.VariantArray' value='true'/></arg>"
      "</method></interface>"
      "<interface name='com.vandrel._ISampleEvents'><annotation name='com.vandrel.Events' value='true'/>"
      "</interface>"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  auto read = [](const char* name) {
    std::ifstream f(vyd::testing::SandboxFolder() / "gen" / name);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  const std::string header = read("In.h");
  const std::string source = read("InDBus.cpp");
  // A variant array comes in as a const reference and goes out through a pointer. PNumber is given
  // twice, in and out, and becomes one pointer in the place of its first half.
  for (const char* text : {"#include \"platform/component/VariantArray.h\"",
                           "virtual ::vyd::platform::HRESULT Lock(const ::vyd::component::VariantArray& PIds, "
                           "uint32_t* PNumber, ::vyd::component::VariantArray* PList) = 0;",
                           "class _ISampleEvents {\n public:\n  virtual ~_ISampleEvents() = default;\n};"})
    EXPECT_NE(header.find(text), std::string::npos) << text << "\n" << header;
  // On the bus the argument is declared as the plain array a(ii), without the annotation. The
  // check before sending gets 2, the number of columns in a(ii).
  for (const char* text : {"<arg name=\"PIds\" type=\"a(ii)\" direction=\"in\"/>",
                           "if (!gen::VariantFits(PIds, 2)) {", "gen::GetVariant(vyd_call, 1, 0, PList)"})
    EXPECT_NE(source.find(text), std::string::npos) << text << "\n" << source;
}

// Follows one method and one signal to the generated header: the method becomes a pure virtual
// function that returns a status, the signal a virtual function with an empty body, and the
// namespace comes from the annotation.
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
  // The full name with its dots has to survive in the class, since the C++ name ISample alone does
  // not say which interface to ask for on the bus.
  EXPECT_NE(header.find("return \"com.vandrel.ISample\";"), std::string::npos);
}

}  // namespace
}  // namespace vyd::component
