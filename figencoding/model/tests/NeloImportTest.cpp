// The import of neloimport.fst: header cases, profile, MCI, labels, FIG records, the
// conditional section and the errors that stop it.
#include <gtest/gtest.h>

#include "common/Hex.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/ScriptedMessageService.h"
#include "platform/testing/Sandbox.h"

namespace vyd::figencoding::test {
namespace {

// Runs whole import files through ImportFigFile and checks the lists, values and messages they
// leave. Start writes the settings file, fills the fake and makes a new document; Import then
// writes the text as the import file and reads it, so Start has to come first. Calling Start again
// within a test gives a document without the earlier results, but the folder and the factory stay.
// Sections take effect in file order: a header setting does not change how a section before it was
// read.
class ImportTest : public ::testing::Test {
 protected:
  void Start(bool checks = false) {
    folder = vyd::testing::SandboxFolder() / "import";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the document reads it.
    std::ofstream(folder / "nelo_sett.ini", std::ios::binary | std::ios::trunc)
        << "[provider]\r\nprovider_mode=SP\r\n[application]\r\nhalvet=" << (checks ? 1 : 0) << "\r\n";
    factory.kestrin->profiles["P1"] = std::make_shared<FakeProfile>();
    // The FIG 0/9 record carries e1 and 02, which differ from the defaults E0 and 1, so a test can
    // see that the values were taken from here.
    factory.kestrin->egd = "FIGFILE DEF EGD 1;\nFIGFILE REC 040902e102;\nFIGFILE END;\n";
    doc = std::make_unique<CNeloDoc>(factory.Get(), folder);
    doc->ReadSettings();
    // Set after ReadSettings. The Charset value of an import file is compared with it.
    doc->m_nCharSet = 0;
  }
  void Import(const std::string& text) {
    std::ofstream(folder / kImportFileName, std::ios::binary | std::ios::trunc) << text;
    doc->ImportFigFile();
  }
  std::vector<std::string> Texts(int key) {
    // The ensemble library is asked first and gives null for a key it does not have. The key must
    // be in one of the two libraries, as the list is used without another check.
    CFigList* list = doc->GetEnsembleLibrary()->FindList(key);
    if (!list) list = doc->GetServiceLibrary()->FindList(key);
    std::vector<std::string> texts;
    for (CFigItem* i = list->GetFirstItem(); i; i = i->GetNext()) texts.push_back(i->Text());
    return texts;
  }

  std::filesystem::path folder;
  // Declared before doc so that it outlives the document, which is built on factory.Get().
  FakeFactory factory;
  std::unique_ptr<CNeloDoc> doc;
  platform::ScriptedMessageService boxes;
};

// The blank line at the end closes the section; tests that add a header line cut off its two
// characters first.
const std::string kHeader = "[Header]\r\nMode=FIGFILE_CODING\r\nFIGFILE=TEST.FIG\r\nType=NOCOND\r\nCharset=0\r\nERROR=N\r\n\r\n";

TEST_F(ImportTest, AWholeFile) {
  Start();
  const std::string label = ToHex("Radio One       ", 16, true);
  // Also covers what the reader passes over: a line before the header, spaces around the profile
  // name and before a record, and the section [MCI_NEW].
  Import("//\r\n" + kHeader + "[SPP]\r\n  P1  \r\n\r\n[MCI]\r\nCONFDEF DEF\r\nSERVICE DEF c001 a b 1 1 x \r\nCONFDEF END\r\n\r\n"
         "[LABEL]\r\n0000c001 " + label + " ff00 S P TEST.FIG\r\n\r\n"
         "[FIGFILE]\r\nFIGFILE DEF TEST.FIG 5;\r\n"
         "FIGFILE REC 3501C001" + label + "ff00;\r\n"
         "  FIGFILE REC  0612c0010009" "00;\r\n"
         "FIGFILE REC 0692c0010009" "00;\r\n"
         "FIGFILE REC 0a0b104240001000123456;\r\n"
         "FIGFILE END;\r\n\r\n"
         "[MCI_NEW]\r\nsomething\r\n\r\n");
  EXPECT_EQ(doc->m_bError, 0) << (doc->m_Messages.empty() ? "" : doc->m_Messages[0]);
  EXPECT_EQ(doc->m_nWorkMode, WORK_MODE_CODING);
  EXPECT_EQ(doc->m_strFigFile, "TEST.FIG");
  EXPECT_EQ(doc->m_strProfileName, "P1");
  EXPECT_EQ(doc->m_nEnsembleEcc, 0xe1);
  EXPECT_EQ(doc->m_nInterTableId, 2);
  // the label comes from [LABEL]; the FIG 1/1 record is dropped
  EXPECT_EQ(Texts(101).size(), 1u);
  ASSERT_EQ(Texts(18).size(), 2u);
  CFigItem* first = doc->GetServiceLibrary()->FindList(18)->GetFirstItem();
  // 12 is extension 18; 92 is the same with the top bit set, which marks a continuation. The first
  // record therefore gets 1 and the one after it 2.
  EXPECT_EQ(first->GetContinuation(), 1);
  EXPECT_EQ(first->GetNext()->GetContinuation(), 2);
  EXPECT_EQ(first->GetKeyValue(), 0xc001);  // the dispatcher decoded the first one
  // The continuation gets no key of its own.
  EXPECT_EQ(first->GetNext()->GetKeyKind(), -1);
  EXPECT_EQ(first->GetImported(), 1);
  // Importing the FIG 0/11 record also enters its region: 42 is the low byte of the region id in
  // 0a0b1042.
  EXPECT_NE(doc->m_EnsembleData.GetRegionList()->Find(0x42), nullptr);
  ASSERT_NE(doc->m_DataLists.ConfServices().Find(0xc001, 0), nullptr);
  // The service from [MCI] is in the ensemble's list as well, without a call to FillServiceList
  // here.
  EXPECT_NE(doc->m_EnsembleData.GetServiceList()->Find(0xc001, 0), nullptr);
}

TEST_F(ImportTest, HeaderCases) {
  struct Case {
    std::string header;
    const char* error;
  } cases[] = {
      {"[Header]\r\nMode=FIGFILE_CODING\r\nCharset=4\r\n\r\n", "ERROR: Value for Charset is to high (4) !"},
      {"[Header]\r\nMode=FIGFILE_CODING\r\nCharset=2\r\n\r\n",
       "ERROR: Different values for Charset in Program Init (0) and Import Data (2) !"},
      {"[SPP]\r\nP1\r\n\r\n", "ERROR: in Import File \" neloimport.fst\" : File is not complete !"},
  };
  // Charset 4 also differs from the document's 0, yet the range message comes, so the range is
  // checked first. The third file has no [Header] at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Start();
    Import(c.header);
    EXPECT_EQ(doc->m_bError, 1);
    ASSERT_FALSE(doc->m_Messages.empty());
    EXPECT_EQ(doc->m_Messages.back(), c.error);
  }
  Start();
  Import("[Header]\r\nMode=FIGFILE_SHOW\r\nFIGFILE=SHOWN\r\nERROR=Y\r\n\r\n[Header]\r\nMode=FIGFILE_GENERATE\r\n\r\n");
  EXPECT_EQ(doc->m_nWorkMode, WORK_MODE_SHOW);  // the second [Header] is skipped
  EXPECT_EQ(doc->m_bGenerate, 0);
  EXPECT_EQ(doc->m_strFigFile, "SHOWN");
  // ERROR=Y gives a warning only; the import goes on and m_bError stays 0.
  EXPECT_EQ(doc->m_Messages, (std::vector<std::string>{"Warning: Imported FIG-File is marked with \"ERROR=Y\" !"}));
  EXPECT_EQ(doc->m_bError, 0);
  Start();
  Import("[Header]\r\nMode=FIGFILE_GENERATE\r\n\r\n[SPP]\r\nNONE\r\n\r\n");
  EXPECT_EQ(doc->m_bGenerate, 1);
  // NONE is not among the fake's profiles. It is the only message, so a header without FIGFILE is
  // accepted in this mode.
  EXPECT_EQ(doc->m_Messages, (std::vector<std::string>{"ERROR: No access to Profile: \"NONE\" !"}));
  Start();
  // Start does not delete the file written by the Import before it, so it has to be removed to
  // test a missing one.
  std::filesystem::remove(folder / kImportFileName);
  doc->ImportFigFile();
  EXPECT_EQ(doc->m_Messages.back(), "ERROR: Unable to open file: \"neloimport.fst\" !");
}

TEST_F(ImportTest, RecordsThatStopTheImport) {
  // The first record has 21 digits, half a byte too many or too few. The second has 62, which is
  // 31 bytes, one more than a FIB can hold. The third is not hex.
  for (const std::string& record : {std::string("0a0b10424000100012345"), std::string(62, 'a'), std::string("0a0bzz")}) {
    Start();
    Import(kHeader + "[FIGFILE]\r\nFIGFILE REC " + record + ";\r\nFIGFILE REC 0a0b104240001000123456;\r\n\r\n");
    EXPECT_EQ(doc->m_Messages.back(), "ERROR: Syntax Error in Section [FIGFILE] !") << record;
    // The second record is a good one, but reading has stopped at the bad one before it.
    EXPECT_TRUE(Texts(11).empty());
  }
  Start();
  // 0c is extension 12. The record is well formed, so the message is the general one and not the
  // syntax error.
  Import(kHeader + "[FIGFILE]\r\nFIGFILE REC 0a0c104240001000123456;\r\n\r\n");  // FIG 0/12: no list
  EXPECT_EQ(doc->m_Messages.back(), "ERROR: in Import File \"neloimport.fst\" !");
  Start();
  Import(kHeader + "[LABEL]\r\nbad\r\n\r\n");
  EXPECT_EQ(doc->m_Messages.back(), "ERROR: Syntax Error in Section [LABEL] !");
  Start();
  // The count says two segments but one follows. The subsection reports this with a message of its
  // own, not that of [LABEL].
  Import(kHeader + "[LABEL]\r\n\\EXTLABEL\r\n0000c001 2 41 8000\r\n\r\n");
  EXPECT_EQ(doc->m_Messages.back(), "ERROR: Syntax Error in SubSection \\EXTLABEL !");
}

TEST_F(ImportTest, TheTypeDecidesWhichSectionIsRead) {
  Start();
  // "COND" after the [FIGFILE] section: that section was read as an ordinary one
  Import("[FIGFILE]\r\nFIGFILE REC 0a0b104240001000123456;\r\n\r\n" + kHeader.substr(0, kHeader.size() - 2) +
         "Type=COND\r\n\r\n[ConditionalFIGFILE]\r\nFIGFILE REC 0513050008" "0c;\r\nCond=005\r\n"
         "FIGFILE REC 0613050008cc0a;\r\nFIGFILE REC 3501c001" + std::string(32, '4') + "ff00;\r\n\r\n");
  // The header has Type=NOCOND first and Type=COND after it; the later line wins.
  EXPECT_EQ(doc->m_nFigFileType, 2);
  EXPECT_EQ(Texts(11).size(), 1u);
  // before "Cond=" no record is taken; the FIG 1/1 record becomes a conditional item
  ASSERT_EQ(Texts(19).size(), 1u);
  // The item takes the number from the "Cond=005" line above its record.
  EXPECT_EQ(doc->GetServiceLibrary()->FindList(19)->GetFirstItem()->GetCondition(), 5);
  // In [FIGFILE] a FIG 1/1 record is dropped in favour of [LABEL]; here it is kept.
  ASSERT_EQ(Texts(101).size(), 1u);
  EXPECT_EQ(doc->GetServiceLibrary()->FindList(101)->GetFirstItem()->GetCondition(), 5);
  Start();
  Import(kHeader.substr(0, kHeader.size() - 2) + "Type=COND\r\n\r\n[ConditionalFIGFILE]\r\nCond=zz\r\n\r\n");
  EXPECT_EQ(doc->m_Messages.back(), "ERROR: Syntax Error in Section [ConditionalFIGFILE] !");
}

TEST_F(ImportTest, RefusedRecordsOnlyWarn) {
  Start(true);
  // Has to follow Start, which replaces P1 with a new profile. The bit number is the extension.
  factory.kestrin->profiles["P1"]->figBlocks[0] = {0, 1u << 16};  // FIG 0/16 blocked
  // 10 and 11 in the second byte are extensions 16 and 17. The file has no [MCI] section, so
  // service c002 is unknown.
  Import(kHeader + "[SPP]\r\nP1\r\n\r\n[FIGFILE]\r\nFIGFILE REC 0610c0017a9e00;\r\nFIGFILE REC 0511c00200" "0a;\r\n"
         "FIGFILE REC 0a0b104240001000123456;\r\n\r\n");
  EXPECT_EQ(doc->m_bError, 0);
  // Exactly two messages, in record order; the first quotes only the first ten digits of the
  // record.
  EXPECT_EQ(doc->m_Messages, (std::vector<std::string>{"Warning: FIG 0/16 (0610c0017a..) blocked by SPP !",
                                                       " Warning FIG 0/17: SId not defined in MCI"}));
  EXPECT_TRUE(Texts(16).empty());
  EXPECT_TRUE(Texts(17).empty());
  // A refused record is left out and reading goes on, so the good one after the two is still
  // imported.
  EXPECT_EQ(Texts(11).size(), 1u);
}

}  // namespace
}  // namespace vyd::figencoding::test
