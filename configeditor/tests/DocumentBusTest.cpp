// The editor's document against objects of the server tavrin on a private bus, with a
// profile object: the preparation for define and modify, the adaptation of the
// configuration to the stream list, and the text form.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "configeditor/VYD_GUIDoc.h"
#include "mci/client/TavrinClient.h"
#include "platform/ScriptedMessageService.h"
#include "platform/component/Runtime.h"
#include "platform/component/testing/PrivateBus.h"
#include "profiles/profile/ProviderProfile.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {
namespace {

using mci::_TE_CHANNEL;
using mci::_TE_STREAM;
using mci::_TU_CHANNEL;
using mci::_TU_STREAM;
using platform::S_OK;

// Four sub-channels: EEP 2-B at 64 kbit/s, UEP level 3 at 128 kbit/s, UEP level 5 at
// 80 kbit/s, EEP 3-A at 64 kbit/s; a stream on each, and a FIB, a packet-mode and a FIG
// stream.
constexpr const char* kBlock =
    "CONFDEF DEF Streams 4 7 0 0 0;\n"
    "SUBCHAN DEF 1 L 1 2 42;\n"
    "SUBCHAN DEF 2 S 0 35;\n"
    "SUBCHAN DEF 3 S 0 19;\n"
    "SUBCHAN DEF 4 L 0 3 48;\n"
    "USESTRM DEF 100 SUB 1;\n"
    "USESTRM DEF 200 SUB 2;\n"
    "USESTRM DEF 250 SUB 3;\n"
    "USESTRM DEF 260 SUB 4;\n"
    "USESTRM DEF 300 FIB 16000 8000;\n"
    "USESTRM DEF 400 PMC 32000 16000 96 U 3;\n"
    "USESTRM DEF 500 FIG 2000 1000;\n"
    "CONFDEF END;";

// GetLabelBlock() has to give this text back unchanged, so the blanks that pad the labels to 16
// characters and the missing line break at the end both matter. The entries after \EXTLABEL go
// into a map of their own.
constexpr const char* kLabels =
    "0000D3E1 524144494F204F4E4520202020202020 F800 S P RADIO ONE       \n"
    "0000D3E1 4E455753202020202020202020202020 F000 C P 1 NEWS            \n"
    "\\EXTLABEL\n"
    "0000D3E1 a 0052006100640069006F0020004F006E AA80 0065 0000 S P Radio One";

// Each test gets its own bus, runtime and profile. The documents hold objects that live on the
// server, so they depend on the runtime and the bus, and the order of set-up and tear-down follows
// from that.
class DocumentBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bus has to run before the runtime is created, because the server's objects are reached
    // over it. A failed assertion here skips the test body.
    ASSERT_TRUE(bus.Running()) << bus.Failure();
    component::Runtime::Options options;
    options.apartment = component::Apartment::Multi;
    ASSERT_EQ(component::Runtime::Create(options, &runtime), S_OK);
    ASSERT_EQ(profiles::CreateProviderProfile(&profile), S_OK);
    // These two settings are not members of the fixture, so a value set elsewhere would carry
    // over; assigning them here gives every test the same start.
    VYD_DefineSCIdSForEveryComponent = 0;
    NELO_ExtendedLabelEncodingFlag = 1;
  }
  void TearDown() override {
    // The documents let go of their server objects while the runtime can still carry the calls.
    // TearDown() also runs after a failed SetUp(), so the runtime may be null.
    docs.clear();
    if (runtime) runtime->Shutdown();
  }

  // Makes a document whose configuration object comes from the given factory or, without one, from
  // the server through this fixture's runtime. The reference stays valid when more documents are
  // added, since the vector moves only the owning pointers; it ends with docs.clear() in
  // TearDown().
  CVYD_GUIDoc& NewDoc(CVYD_GUIDoc::ConfigurationFactory factory = {}) {
    CVYD_GUIDoc::Services services;
    services.createConfiguration = factory ? factory : [this](std::shared_ptr<mci::IMCIConfiguration>* object) {
      // Create() fills a pointer to the concrete client, which is then handed on as the interface.
      // The result code goes back to the document, which decides what a failure means.
      std::shared_ptr<mci::CTavrinClient> client;
      const platform::HRESULT hr = mci::CTavrinClient::Create(&client, runtime.get());
      *object = client;
      return hr;
    };
    docs.push_back(std::make_unique<CVYD_GUIDoc>(services));
    return *docs.back();
  }

  // Every sub-channel and stream, one line each, keyed by the element.
  static std::map<std::string, std::string> Dump(CVYD_GUIDoc& doc) {
    std::map<std::string, std::string> lines;
    mci::IdVariant ids;
    // The count works both ways: the room for ids goes in, the number of ids found comes out and
    // bounds the loop.
    uint16_t n = 64;
    EXPECT_EQ(doc.m_pSubChannels->GetSubChIds(&ids, &n), S_OK);
    for (uint16_t i = 0; i < n; ++i) {
      // The ids arrive as 32-bit integers in a variant and are narrowed to the width the getter
      // takes. std::get throws if the variant holds another type; with a count of 0 it is not
      // reached.
      const auto id = static_cast<uint8_t>(std::get<std::vector<int32_t>>(ids)[i]);
      _TE_CHANNEL form{};
      _TU_CHANNEL c{};
      EXPECT_EQ(doc.m_pSubChannels->GetSubChannel(id, &form, &c), S_OK);
      std::ostringstream os;
      // The form tells which member of the union is valid, and reading the other one would give
      // meaningless numbers. The unary plus turns byte fields into int, so that they print as
      // numbers and not as characters.
      if (form == _TE_CHANNEL::LONG_FORM)
        os << "L " << +c.L.Option << " " << +c.L.Protection << " " << c.L.Size;
      else
        os << "S " << +c.S.Table << " " << +c.S.Index << " " << c.S.Size;
      lines["subch " + std::to_string(id)] = os.str();
    }
    // The variable now holds the number of sub-channels, so it must be set to the room for stream
    // ids again before the next call.
    n = 100;
    EXPECT_EQ(doc.m_pStreams->GetSTIDs(&ids, &n), S_OK);
    for (uint16_t i = 0; i < n; ++i) {
      const auto stid = static_cast<uint16_t>(std::get<std::vector<int32_t>>(ids)[i]);
      _TE_STREAM type{};
      _TU_STREAM s{};
      EXPECT_EQ(doc.m_pStreams->GetStream(stid, &type, &s), S_OK);
      std::ostringstream os;
      // As with the sub-channels, the type selects the union member to read. The values are
      // written in decimal.
      switch (type) {
        case _TE_STREAM::SUB: os << "SUB " << +s.SUB.SubChId; break;
        case _TE_STREAM::FIG: os << "FIG " << s.FIG.BPSmax << " " << s.FIG.BPSave; break;
        case _TE_STREAM::FIB: os << "FIB " << s.FIB.BPSmax << " " << s.FIB.BPSave; break;
        case _TE_STREAM::PMC:
          os << "PMC " << s.PMC.BPSmax << " " << s.PMC.BPSave << " " << +s.PMC.PLen << " " << s.PMC.PType << " "
             << +s.PMC.PLevel;
          break;
      }
      std::ostringstream key;
      // Stream ids are written in hex, as in the configuration block and the stream list, so
      // "stream 100" stands for id 0x100.
      key << "stream " << std::hex << stid;
      lines[key.str()] = os.str();
    }
    return lines;
  }
  // Gives the document's stream records as text: kind, name, rate in kbit/s, highest and average
  // bit rate, LSF and the DAB+ value, keyed by the id in hex. These live in the document itself,
  // while Dump() asks the server's objects.
  static std::map<std::string, std::string> Records(const CVYD_GUIDoc& doc) {
    std::map<std::string, std::string> records;
    for (const auto& [stid, r] : doc.m_StreamRecords) {
      std::ostringstream key, value;
      key << std::hex << stid;
      value << StreamKindName(r.kind) << " " << r.name << " " << r.dataRate << " " << r.bpsMax << " " << r.bpsAve
            << " " << r.lsf << " " << r.dabPlus;
      records[key.str()] = value.str();
    }
    return records;
  }

  // Members are destroyed in reverse order, so the bus goes after everything declared below it,
  // also when a test stops early.
  testing::PrivateBus bus;
  std::shared_ptr<component::Runtime> runtime;
  std::shared_ptr<profiles::IProviderProfile> profile;
  std::vector<std::unique_ptr<CVYD_GUIDoc>> docs;
  platform::ScriptedMessageService messages;
};

// The whole preparation in one call. Sub-channel 1 starts as option 1 with 42 units for 64 kbit/s.
// The list gives 0x78 = 120 bytes per 24 ms frame, which is 120 / 3 = 40 kbit/s; that is no
// multiple of 32, so the sub-channel moves to option 0 with 40 units.
TEST_F(DocumentBusTest, BeginModifyLoadsTheBlockAppliesTheStreamsAndReadsTheLabels) {
  CVYD_GUIDoc& doc = NewDoc();
  doc.BeginModify(kBlock, "Radio1 100 0 0 0 78 0 0 0 10 1\nFib 300 0 5 0 0 7D00 3E80 0 20 0\n", kLabels, profile);
  // The checks below use the configuration's objects, so the test cannot go on without them.
  ASSERT_TRUE(doc.m_pTavrin);
  EXPECT_TRUE(doc.m_pCapacity);
  EXPECT_TRUE(doc.m_pIdLimits);
  EXPECT_EQ(doc.m_pProfile, profile);
  EXPECT_EQ(doc.GetName(), "Streams");
  const auto dump = Dump(doc);
  EXPECT_EQ(dump.at("subch 1"), "L 0 2 40");
  // The list gives the rates in hex: 7D00 is 32000 and 3E80 is 16000, in place of 16000 and 8000
  // in the block.
  EXPECT_EQ(dump.at("stream 300"), "FIB 32000 16000");
  EXPECT_EQ(Records(doc), (std::map<std::string, std::string>{{"100", "Audio Radio1 40 0 0 0 1"},
                                                               {"300", "FIB/A Fib 0 32000 16000 0 0"}}));
  EXPECT_EQ(doc.m_ServiceLabels.at(0xD3E1).unicodeLabel, u"RADIO ONE       ");
  EXPECT_EQ(doc.m_ComponentLabels.at(0xD3E1).at(1).text, "NEWS            ");
  EXPECT_EQ(doc.m_ExtServiceLabels.at(0xD3E1).segmentCount, 2);
  EXPECT_EQ(doc.GetLabelBlock(), kLabels);
  // The new size must also appear in the text made from the configuration, not only in the
  // objects.
  EXPECT_NE(doc.GetMCIText().find("SUBCHAN DEF 1 L 0 2 40;"), std::string::npos);
  EXPECT_TRUE(messages.Texts().empty());
}

// Each case: the stream list applied to the block above, the elements that change, the
// result, and the stream records kept.
TEST_F(DocumentBusTest, ApplyStreamList) {
  struct Row {
    const char* name;
    // A full line has eleven fields: name, id, former id, class, kind, bytes per frame, highest
    // and average bit rate, LSF, flags and the DAB+ value, the numbers in hex. In the flags, 1
    // stands for a new id, 8 for a new protection type and 10 for a new rate, and they add up: 18
    // is type and rate. In the short line of nine fields the flags come last and LSF is absent.
    const char* list;
    std::map<std::string, std::string> changed;  // an empty value: the element is gone
    // False means that a line could not be applied and the run stopped there. In the rows with
    // false neither that line nor the one after it leaves a record or a change.
    bool result;
    std::map<std::string, std::string> records;
  };
  // Long-form sizes follow from the rate. Option 0 counts in steps of 8 kbit/s: at level 3 a step
  // takes 6 units, so 40 kbit/s needs 5 * 6 = 30. Option 1 counts in steps of 32: at level 2 a
  // step takes 21, so 96 kbit/s needs 3 * 21 = 63. The short form has no table row for 40 or 288
  // kbit/s, so those sub-channels change to the long form, where level 5 becomes 4 because there
  // are only four levels.
  const Row rows[] = {
      {"40 kbit/s on EEP option 1 switches to option 0", "A 100 0 0 0 78 0 0 0 10 0",
       {{"subch 1", "L 0 2 40"}}, true, {{"100", "Audio A 40 0 0 0 0"}}},
      {"96 kbit/s on EEP option 1 stays option 1", "A 100 0 0 0 120 0 0 0 10 0",
       {{"subch 1", "L 1 2 63"}}, true, {{"100", "Audio A 96 0 0 0 0"}}},
      {"UEP from 128 to 192 kbit/s takes the row of level 3", "B 200 0 0 0 240 0 0 0 10 0",
       {{"subch 2", "S 0 45 140"}}, true, {{"200", "Audio B 192 0 0 0 0"}}},
      {"UEP level 3 to 40 kbit/s becomes long form", "B 200 0 0 0 78 0 0 0 10 0",
       {{"subch 2", "L 0 3 30"}}, true, {{"200", "Audio B 40 0 0 0 0"}}},
      {"UEP level 5 to 40 kbit/s becomes long form of level 4", "C 250 0 0 1 78 0 0 0 10 0",
       {{"subch 3", "L 0 4 20"}}, true, {{"250", "MSC Data C 40 0 0 0 0"}}},
      {"UEP level 5 to 288 kbit/s becomes 4-B", "C 250 0 0 2 360 0 0 0 10 0",
       {{"subch 3", "L 1 4 135"}}, true, {{"250", "MSC Packet C 288 0 0 0 0"}}},
      {"a line of 9 fields with 0x11 renames and follows the rate", "A 101 100 0 0 78 0 0 11",
       {{"stream 100", ""}, {"stream 101", "SUB 1"}, {"subch 1", "L 0 2 40"}}, true, {{"101", "Audio A 40 0 0 0 0"}}},
      {"flags 0 only keep the record", "A 100 0 0 0 78 1F 2F 1 0 1", {}, true, {{"100", "Audio A 40 31 47 1 1"}}},
      {"class 1 and 2 lines keep no record", "X 100 0 1 0 78 0 0 0 10 0\nY 200 0 2 0 78 0 0 0 10 0", {}, true, {}},
      {"class 0 on a FIB stream ends the run", "F 300 0 0 0 78 0 0 0 10 0\nA 100 0 0 0 78 0 0 0 10 0", {}, false, {}},
      {"packet-mode stream rates", "P 400 0 3 0 0 9C40 4E20 0 20 0",
       {{"stream 400", "PMC 40000 20000 96 U 3"}}, true, {{"400", "PMC Packet P 0 40000 20000 0 0"}}},
      {"class 3 on a sub-channel stream ends the run", "P 100 0 3 0 0 9C40 4E20 0 40 0", {}, false, {}},
      {"FIG stream rates", "G 500 0 4 1 0 BB8 5DC 0 60 0", {{"stream 500", "FIG 3000 1500"}}, true,
       {{"500", "FIDC G 0 3000 1500 0 0"}}},
      {"FIB stream rates", "H 300 0 5 1 0 7D00 3E80 0 40 0", {{"stream 300", "FIB 32000 16000"}}, true,
       {{"300", "FIB/S H 0 32000 16000 0 0"}}},
      {"FIG rates for a FIB stream are refused", "G 300 0 4 0 0 BB8 5DC 0 20 0", {}, false, {}},
      {"protection type without LSF: EEP 3-A becomes UEP", "D 260 0 0 0 C0 0 0 0 8 0",
       {{"subch 4", "S 0 16 48"}}, true, {{"260", "Audio D 64 0 0 0 0"}}},
      {"protection type with LSF: UEP becomes EEP", "B 200 0 0 0 180 0 0 1 8 0",
       {{"subch 2", "L 1 3 72"}}, true, {{"200", "Audio B 128 0 0 1 0"}}},
      {"protection type of MSC data changes nothing", "B 200 0 0 1 180 0 0 1 8 0", {}, true,
       {{"200", "MSC Data B 128 0 0 1 0"}}},
      {"rate and protection type together", "D 260 0 0 0 180 0 0 0 18 0", {{"subch 4", "S 0 35 96"}}, true,
       {{"260", "Audio D 128 0 0 0 0"}}},
      {"a rate of 0 gives no size: the run ends", "A 100 0 0 0 0 0 0 0 10 0", {}, false, {}},
      {"a size the configuration refuses ends the run", "A 100 0 0 0 E10 0 0 0 10 0\nB 200 0 0 0 240 0 0 0 10 0",
       {}, false, {}},
      {"a stream the configuration does not hold keeps its record", "Z 777 0 0 0 78 0 0 0 10 0", {}, true,
       {{"777", "Audio Z 40 0 0 0 0"}}},
      {"a line of 8 fields ends the list", "A 100 0 0 0 78 0 0\nB 200 0 0 0 240 0 0 0 10 0", {}, true, {}},
      {"an external stream", "E 100 0 0 0 C0 0 0 0 0 2", {}, true, {{"100", "Audio E 64 0 0 0 2"}}},
  };
  // The state of the untouched block, taken once with an empty stream list; the rows below state
  // only how they differ from it.
  std::map<std::string, std::string> base;
  {
    CVYD_GUIDoc& doc = NewDoc();
    doc.BeginModify(kBlock, "", "", profile);
    ASSERT_TRUE(doc.m_pTavrin);
    base = Dump(doc);
    // Four sub-channels and seven streams. Without this check an incomplete dump could pass as the
    // base and weaken the comparisons.
    ASSERT_EQ(base.size(), 11u);
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Applying a list changes the configuration, so each row starts from a new document with the
    // block freshly loaded.
    CVYD_GUIDoc& doc = NewDoc();
    doc.BeginModify(kBlock, "", "", profile);
    ASSERT_TRUE(doc.m_pTavrin);
    // The list is set after a preparation with an empty one, so that this call alone applies it
    // and its result can be checked.
    doc.m_StreamList = r.list;
    EXPECT_EQ(doc.ApplyStreamList(), r.result);
    std::map<std::string, std::string> expected = base;
    for (const auto& [key, value] : r.changed) {
      if (value.empty())
        expected.erase(key);
      else
        expected[key] = value;
    }
    // The comparison covers all elements, so a change to a sub-channel or stream that the row does
    // not name fails too.
    EXPECT_EQ(Dump(doc), expected);
    EXPECT_EQ(Records(doc), r.records);
  }
}

// The stream list only fills the records here: 0xC0 = 192 bytes per frame give 64 kbit/s for
// Radio1, but no stream or sub-channel is created, and the counts in the configuration text stay
// 0.
TEST_F(DocumentBusTest, BeginDefinePreparesAnEmptyConfigurationOfThatName) {
  CVYD_GUIDoc& doc = NewDoc();
  doc.BeginDefine("NewCfg", "Radio1 100 0 0 0 C0 0 0 0 10 1", profile);
  ASSERT_TRUE(doc.m_pTavrin && doc.m_pFigFiles && doc.m_pServices && doc.m_pComponents && doc.m_pStreams &&
              doc.m_pSubChannels);
  EXPECT_EQ(doc.GetName(), "NewCfg");
  EXPECT_EQ(doc.GetMCIText(), "CONFDEF DEF NewCfg 0 0 0 0 0;\nCONFDEF END;");
  EXPECT_EQ(Records(doc), (std::map<std::string, std::string>{{"100", "Audio Radio1 64 0 0 0 1"}}));
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(DocumentBusTest, PreparationFailures) {
  // Reports failure and leaves the pointer as it was, as a factory does that cannot make the
  // object.
  const auto failing = [](std::shared_ptr<mci::IMCIConfiguration>*) { return platform::E_FAIL; };
  struct Row {
    const char* name;
    bool define;
    bool withProfile;
    bool configurationMade;
    const char* block;
    // A failed define tells the operator why; a failed modify shows no message, whatever the
    // cause.
    std::vector<std::string> messages;
  };
  const Row rows[] = {
      {"define without a profile", true, false, true, "", {"Cannot access the SPP interface for capacitys !"}},
      {"define without a configuration object", true, true, false, "", {"Cannot create a object for MCI-Config !"}},
      {"modify without a profile", false, false, true, kBlock, {}},
      {"modify without a configuration object", false, true, false, kBlock, {}},
      {"modify with a block the object cannot read", false, true, true, "CONFDEF DEF Broken 1 0 0 0 0;\n", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The rows share one message service, so texts from the row before must go first.
    messages.Clear();
    CVYD_GUIDoc& doc = r.configurationMade ? NewDoc() : NewDoc(failing);
    const auto p = r.withProfile ? profile : nullptr;
    if (r.define)
      doc.BeginDefine("Cfg", "A 100 0 0 0 78 0 0 0 10 0", p);
    else
      doc.BeginModify(r.block, "A 100 0 0 0 78 0 0 0 10 0", kLabels, p);
    EXPECT_EQ(messages.Texts(), r.messages);
    // After a failure the document must look as if nothing had been prepared: no objects, records
    // or labels. In the last row the configuration object was made and has to be given up again,
    // because its block announces a sub-channel that does not follow and has no end line.
    EXPECT_FALSE(doc.m_pTavrin);
    EXPECT_FALSE(doc.m_pSubChannels);
    EXPECT_TRUE(doc.m_StreamRecords.empty());
    EXPECT_TRUE(doc.m_ServiceLabels.empty());
    // The text is empty here, unlike that of a prepared but empty configuration, which still has
    // its CONFDEF lines.
    EXPECT_EQ(doc.GetMCIText(), "");
    EXPECT_EQ(doc.GetName(), "");
  }
}

TEST_F(DocumentBusTest, TextFormRoundTrip) {
  CVYD_GUIDoc& doc = NewDoc();
  doc.BeginModify(kBlock, "", kLabels, profile);
  const std::string text = doc.StoreText();
  // The stored form puts the configuration block in braces and the label block in square brackets,
  // each bracket on a line of its own.
  EXPECT_EQ(text, std::string("{\n") + doc.GetMCIText() + "\n}\n[\n" + kLabels + "\n]");

  CVYD_GUIDoc& copy = NewDoc();
  // Loading needs a prepared document. It gets another name first, so that the name "Streams"
  // found below can only come from the loaded text.
  copy.BeginDefine("Other", "", profile);
  // Text in front of the opening brace is skipped; it does not come back when the copy is stored
  // again.
  copy.LoadText("leading line\n" + text);
  EXPECT_EQ(copy.GetMCIText(), doc.GetMCIText());
  EXPECT_EQ(copy.GetName(), "Streams");
  EXPECT_EQ(copy.GetLabelBlock(), kLabels);
  EXPECT_EQ(copy.StoreText(), text);
  // Equal text alone could hide a difference in the objects, so the elements on the server are
  // compared as well.
  EXPECT_EQ(Dump(copy), Dump(doc));
}

}  // namespace
}  // namespace vyd::configeditor
