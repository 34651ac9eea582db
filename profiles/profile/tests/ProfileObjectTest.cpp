// The profile object in its own process: its creation with the parser and the message
// boxes of a failure, and the parser's sinks, which are connected only while Set runs.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/ScriptedMessageService.h"
#include "profiles/profile/ProviderProfile.h"
#include "sti/quenlor/Quenlor.h"

namespace vyd::profiles {
namespace {

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::S_FALSE;
using platform::S_OK;

// A parser of another kind: it parses nothing and has builders, but no connection points.
#define VYD_BUILDER(name, ...)                                \
  HRESULT name(__VA_ARGS__, std::string* PMessage) override { \
    return Write(PMessage, #name);                            \
  }
// Each builder writes a name in place of a record, so the text that Get returns shows which
// builders were called and in what order.
class OtherParser final : public sti::IQuenlor, public sti::IQuenlorRessource {
 public:
  HRESULT Parse(std::string_view, sti::_ParseResult*) override { return S_OK; }
  // VYD_BUILDER puts a comma after its arguments and so needs at least one; these two have none
  // and are written out. They leave off the Create_ prefix, which the text expected from Get
  // further down relies on.
  HRESULT Create_RESOURC_INF(std::string* PMessage) override { return Write(PMessage, "RESOURC_INF"); }
  HRESULT Create_RESOURC_END(std::string* PMessage) override { return Write(PMessage, "RESOURC_END"); }
  VYD_BUILDER(Create_RESOURC_ERR, std::string_view)
  VYD_BUILDER(Create_RESOURC_DEF, uint32_t)
  VYD_BUILDER(Create_CHANCAP_DEF_MSC, uint16_t)
  VYD_BUILDER(Create_CHANCAP_DEF_FIC, uint16_t)
  VYD_BUILDER(Create_STLIMIT_SUB, uint8_t, uint32_t)
  VYD_BUILDER(Create_STLIMIT_FIB, uint8_t, uint32_t, uint32_t)
  VYD_BUILDER(Create_STLIMIT_FIG, uint8_t, uint32_t, uint32_t)
  VYD_BUILDER(Create_STLIMIT_PMC, uint8_t, uint32_t, uint32_t)
  VYD_BUILDER(Create_IDALLOC_SUB, uint8_t, uint8_t)
  VYD_BUILDER(Create_IDALLOC_DS, uint32_t, uint32_t)
  VYD_BUILDER(Create_IDALLOC_PS, uint16_t, uint16_t)
  VYD_BUILDER(Create_IDALLOC_SC, uint16_t, uint16_t)
  VYD_BUILDER(Create_IDALLOC_FIDC, uint8_t, uint8_t)
  VYD_BUILDER(Create_IDALLOC_LIH, uint16_t, uint16_t)
  VYD_BUILDER(Create_IDALLOC_LIS, uint16_t, uint16_t)
  VYD_BUILDER(Create_IDALLOC_LNH, uint16_t, uint16_t)
  VYD_BUILDER(Create_IDALLOC_LNS, uint16_t, uint16_t)
  VYD_BUILDER(Create_IDLIMIT_SUB, uint8_t)
  VYD_BUILDER(Create_IDLIMIT_DS, uint16_t)
  VYD_BUILDER(Create_IDLIMIT_PS, uint16_t)
  VYD_BUILDER(Create_IDLIMIT_SC, uint16_t)
  VYD_BUILDER(Create_IDLIMIT_SCS, uint8_t)
  VYD_BUILDER(Create_IDLIMIT_FIDC, uint8_t)
  VYD_BUILDER(Create_PACKCON_DEF, uint8_t, uint8_t, uint8_t, uint16_t, uint16_t)
  VYD_BUILDER(Create_FIGBLCK_DEF, uint8_t, uint32_t, uint32_t)
  VYD_BUILDER(Create_ANNSEND_DEF, uint8_t, uint16_t)

 private:
  // Replaces the text and adds no line break, so the line breaks in the result of Get come from
  // the profile object.
  static HRESULT Write(std::string* out, const char* name) {
    *out = name;
    return S_OK;
  }
};
#undef VYD_BUILDER

// A parser without builders.
class BareParser final : public sti::IQuenlor {
 public:
  // Parsing would succeed, but the class does not implement IQuenlorRessource, and a creation with
  // this parser is expected to fail for that reason.
  HRESULT Parse(std::string_view, sti::_ParseResult*) override { return S_OK; }
};

// A factory may return null, throw, or return a parser that lacks the builders. Each way must end
// in E_FAIL with one message box, and the exception must not leave CreateInstance.
TEST(ProfileObject, ACreationThatFailsSaysWhy) {
  struct Case {
    const char* what;
    CProviderProfile::ParserFactory factory;
    const char* text;
  };
  const Case cases[] = {
      {"no parser", [] { return std::shared_ptr<sti::IQuenlor>(); },
       "Failed to create connection to Parser !"},
      {"a parser that cannot be made",
       []() -> std::shared_ptr<sti::IQuenlor> { throw std::runtime_error("no parser library"); },
       "Failed to create connection to Parser !"},
      {"a parser without builders",
       [] { return std::shared_ptr<sti::IQuenlor>(std::make_shared<BareParser>()); }, kParserRessourceFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made before the creation, so that it receives the box, and anew for each case, so that the
    // count of one below covers this case alone.
    platform::ScriptedMessageService boxes;
    std::shared_ptr<CProviderProfile> made;
    EXPECT_EQ(CProviderProfile::CreateInstance(&made, c.factory), E_FAIL);
    EXPECT_FALSE(made);
    const auto shown = boxes.Shown();
    // ASSERT and not EXPECT, because shown[0] is read next and would not exist in an empty list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].caption, "Component Profile !");
    EXPECT_EQ(shown[0].type, platform::MB_OK);
  }
  // the parser of the process, by default
  platform::ScriptedMessageService boxes;
  std::shared_ptr<IProviderProfile> profile;
  EXPECT_EQ(CreateProviderProfile(&profile), S_OK);
  EXPECT_TRUE(profile);
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProfileObject, ErrorInformationOfItsInterfaces) {
  for (const char* name :
       {"IProviderProfile", "IProviderCapacity", "IProviderStreamLimits", "IProviderIDLimits"})
    EXPECT_EQ(CProviderProfile::InterfaceSupportsErrorInfo(name), S_OK) << name;
  // The one interface of the object asked for here that does not announce error information; the
  // answer is S_FALSE, not a failure code.
  EXPECT_EQ(CProviderProfile::InterfaceSupportsErrorInfo("IMemoryLimits"), S_FALSE);
  std::shared_ptr<CProviderProfile> p;
  ASSERT_EQ(CProviderProfile::CreateInstance(&p), S_OK);
  // Cleared first, so that the information read below can only come from the refused Set_FIGBLCK.
  platform::ClearErrorInfo();
  EXPECT_EQ(p->Set_FIGBLCK(300, 0, 1), E_INVALIDARG);
  auto info = platform::GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->source, kProviderProfileProgId);
  EXPECT_EQ(info->description, "The FIG type is too big,\nuse a value in range 0..255 !");
}

// A sink of the test's own on the parser, which fails in the middle of a block.
class ThrowingSink final : public sti::_IQuenlorRessourceEvents {
 public:
  // Only this event is overridden. The block used with it has its MSC record before its FIC
  // record, so the MSC event has gone through when this one throws.
  void Parsed_CHANCAP_FIC(uint16_t) override { throw std::runtime_error("sink failed"); }
};

// Adds up the sinks on the three connection points, so a sink left behind on one of them shows in
// the sum.
size_t Connected(sti::CQuenlor& q) {
  return q.ConnectionPoint<sti::_IQuenlorRessourceEvents>().Count() +
         q.ConnectionPoint<sti::_IQuenlorInfoEvents>().Count() +
         q.ConnectionPoint<sti::_IQuenlorSupervisionEvents>().Count();
}

TEST(ProfileObject, SetLeavesNoSinkConnected) {
  std::shared_ptr<sti::CQuenlor> parser;
  std::shared_ptr<CProviderProfile> p;
  ASSERT_EQ(CProviderProfile::CreateInstance(&p,
                                             [&] {
                                               // The test keeps its own reference to the parser, so
                                               // that it can count the sinks on the very object the
                                               // profile uses.
                                               parser = std::make_shared<sti::CQuenlor>();
                                               return parser;
                                             }),
            S_OK);
  ASSERT_TRUE(parser);
  EXPECT_EQ(Connected(*parser), 0u);
  const std::string block = "RESOURC DEF 2;\nCHANCAP DEF MSC 864;\nCHANCAP DEF FIC 2000;\nRESOURC END;";
  // A whole block, no text, text that is no block, and a block cut after 30 characters, which ends
  // at "CHANCAP DEF MSC" before the value. Set returns S_OK for each, so its status does not tell
  // whether a profile was loaded.
  for (const std::string& text : {block, std::string(), std::string("garbage"), block.substr(0, 30)}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(p->Set(text), S_OK);
    EXPECT_EQ(Connected(*parser), 0u);
  }
  // the parse fails: the tables are as far as the events went, the sinks are gone
  const uint32_t cookie =
      parser->ConnectionPoint<sti::_IQuenlorRessourceEvents>().Advise(std::make_shared<ThrowingSink>());
  platform::ClearErrorInfo();
  // The exception of the sink must not leave Set; it becomes E_FAIL with error information.
  EXPECT_EQ(p->Set(block), E_FAIL);
  // The one left is the test's ThrowingSink. The profile must take its own sinks off on the
  // failing path as well, or the next Set would receive events twice.
  EXPECT_EQ(Connected(*parser), 1u);
  EXPECT_TRUE(platform::GetErrorInfo());
  int32_t msc = -1;
  EXPECT_EQ(p->get_MSC(&msc), S_OK);
  EXPECT_EQ(msc, 864);
  parser->ConnectionPoint<sti::_IQuenlorRessourceEvents>().Unadvise(cookie);
  // With the throwing sink gone the same block loads on the same objects, so the broken parse left
  // nothing behind that disturbs the next.
  EXPECT_EQ(p->Set(block), S_OK);
  std::string text;
  EXPECT_EQ(p->Get(&text), S_OK);
  EXPECT_EQ(text, block);
}

TEST(ProfileObject, AParserWithoutConnectionPointsCannotLoad) {
  std::shared_ptr<CProviderProfile> p;
  // Creation succeeds because the builders are there; the lack of connection points shows only
  // when Set needs to connect its sinks.
  ASSERT_EQ(CProviderProfile::CreateInstance(&p, [] { return std::make_shared<OtherParser>(); }), S_OK);
  // A value other than 0, so that the 0 read after the failed Set proves the table was emptied.
  ASSERT_EQ(p->Set_CHANCAP("MSC", 5), S_OK);
  EXPECT_EQ(p->Set("RESOURC DEF 0;\nRESOURC END;"), E_FAIL);
  // the tables were emptied all the same
  int32_t msc = -1;
  EXPECT_EQ(p->get_MSC(&msc), S_OK);
  EXPECT_EQ(msc, 0);
  // Get writes through the parser's builders
  ASSERT_EQ(p->Set_CHANCAP("FIC", 5), S_OK);
  std::string text;
  EXPECT_EQ(p->Get(&text), S_OK);
  // Only the FIC capacity set after the failure appears between the opening and the closing
  // record. The MSC value of 5 from before is gone and has no builder call.
  EXPECT_EQ(text, "Create_RESOURC_DEF\nCreate_CHANCAP_DEF_FIC\nRESOURC_END");
}

}  // namespace
}  // namespace vyd::profiles
