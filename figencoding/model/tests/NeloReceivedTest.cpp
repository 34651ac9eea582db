// The import of a FIG file text from the ensemble controller with its SPP file.
#include <gtest/gtest.h>

#include "common/Hex.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/ScriptedMessageService.h"
#include "platform/testing/Sandbox.h"

namespace vyd::figencoding::test {
namespace {

// A frame without windows or links: it hands the import its text and records each answer, so that
// tests can inspect both directions.
class Received : public INeloFrame {
 public:
  bool HasMainWindow() const override { return true; }
  void HideFrame() override {}
  void CloseAllDialogs() override {}
  bool SendMailslotText(const std::string& answer) override {
    // The answer is recorded before sendWorks decides the result, so sent counts attempts,
    // including those reported as failed.
    sent.push_back(answer);
    return sendWorks;
  }
  bool FindWindow(std::string_view) const override { return false; }
  void SendCommand(std::string_view, int) override {}
  std::string ReceivedText() const override { return text; }
  std::string text;
  std::vector<std::string> sent;
  bool sendWorks = true;
};

// Each test starts with a folder holding the settings and Profile.spp, and with a profile of the
// same name in the fake factory. The document is created only after these exist. The SPP file
// carries one FIG record, a small configuration and three private labels: a service (PR), a
// component (PC) and the ensemble (EP).
class ReceivedTest : public ::testing::Test {
 protected:
  ReceivedTest() {
    folder = vyd::testing::SandboxFolder() / "ep";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "nelo_sett.ini", std::ios::binary) << "[application]\r\nhalvet=0\r\n";
    factory.kestrin->profiles["Profile"] = std::make_shared<FakeProfile>();
    doc = std::make_unique<CNeloDoc>(factory.Get(), folder);
    doc->ReadSettings();
    doc->SetFrame(&frame);
    // Sixteen characters, padded with blanks, become 32 hex digits, the length of a label field in
    // a FIG 1 record.
    label = ToHex("Private Label   ", 16, true);
    std::ofstream(folder / "Profile.spp", std::ios::binary)
        << "RESOURC DEF x;\r\nRESOURC END;\r\nFIGFILE DEF EGD 1;\r\nFIGFILE REC 040902e102;\r\nFIGFILE END;\r\n"
           "CONFDEF DEF\r\nSERVICE DEF c001 a b 1 a x \r\nCONFDEF END\r\n"
           "PRIVATE WIN DEF FIGLABEL      xxPR 1234c001 ff00 x 7 " << label << "\r\n"
           "PRIVATE WIN DEF FIGLABEL      xxPC 1234c001 10 x f000 x 8 " << label << "\r\n"
           "PRIVATE WIN DEF FIGLABEL      xxEP 1234e123 8000 x 9 " << label << "\r\n";
  }
  void Receive(const std::string& text) {
    frame.text = text;
    doc->ImportReceivedFigFile();
  }
  // The key is the FIG type times 100 plus the extension. A record starting 3501 has type 1 in the
  // top three bits of 35 and extension 1, so its key is 101; 0a0b is FIG 0/11 with key 11. The
  // list for the key must exist, as it is dereferenced unchecked.
  int Count(CFigLibrary* library, int key) { return library->FindList(key)->GetCount(); }

  std::filesystem::path folder;
  FakeFactory factory;
  std::unique_ptr<CNeloDoc> doc;
  Received frame;
  platform::ScriptedMessageService boxes;
  std::string label;
};

TEST_F(ReceivedTest, ATextWithItsSppFile) {
  // The text has a header, the name of an SPP file and three records, and an empty line ends each
  // section. Its FIG 1/1 label consists of 44 bytes only, so it cannot be confused with the label
  // of the SPP file.
  Receive("[Header]\nProviderMode=SP\nFIGFILE= RECEIVED\nCharset=0\nExtLabelFlag=2\nDABMode=2\n\n"
          "[SPP]\nProfile.spp\n\n[FIGFILE]\nFIGFILE REC 3501c001" + std::string(32, '4') + "0000;\n"
          "FIGFILE REC 0a0b104240001000123456;\nFIGFILE REC 4001c00100000041;\n\n");
  // The streamed front() is evaluated only when the expectation fails, that is when there is a
  // message, so the empty vector is not touched.
  EXPECT_TRUE(doc->m_Messages.empty()) << doc->m_Messages.front();
  // The ProviderMode of the text lands here. The installation's own mode is m_nProviderMode, and
  // the import does nothing when that one is SP.
  EXPECT_EQ(doc->m_nFigFileProvider, 1);
  EXPECT_EQ(doc->m_strFigFile, "RECEIVED");
  EXPECT_EQ(doc->m_nExtLabelFlag, -1);
  EXPECT_EQ(doc->m_nDabMode, 2);
  // The value e1 comes from the FIG 0/9 record of the SPP file, 040902e102; the received text has
  // no such record.
  EXPECT_EQ(doc->m_nEnsembleEcc, 0xe1);
  ASSERT_EQ(factory.kestrin->inserted.size(), 1u);
  EXPECT_EQ(factory.kestrin->inserted[0].first, "Profile");
  // the labels come from the SPP file, FIG 2 records stay
  EXPECT_EQ(Count(doc->GetServiceLibrary(), 101), 1);
  // The whole blank string is replaced, so the expected text is 3501c001, the 32 digits of the SPP
  // label and its flag ff00. The header 35 gives 21 bytes: 1 for the extension, 2 for the SId, 16
  // for the label and 2 for the flag.
  EXPECT_EQ(std::string(doc->GetServiceLibrary()->FindList(101)->GetFirstItem()->Text()),
            "3501c001" + std::string(label.size(), ' ').replace(0, label.size(), ToHex("Private Label   ", 16, false)) + "ff00");
  EXPECT_EQ(Count(doc->GetServiceLibrary(), 201), 1);
  EXPECT_EQ(Count(doc->GetEnsembleLibrary(), 11), 1);
  // The received text has no FIG 1/0, so this ensemble label can only stem from the EP line of the
  // SPP file.
  EXPECT_EQ(Count(doc->GetEnsembleLibrary(), 100), 1);
  // "PC" with SCIdS "10": the component c001/a of the SP deputy's MCI
  ASSERT_EQ(Count(doc->GetServiceLibrary(), 104), 1);
  // The decimal SCIdS 10 appears as the byte 0a between the extension 04 and the SId c001.
  EXPECT_EQ(std::string(doc->GetServiceLibrary()->FindList(104)->GetFirstItem()->Text()).substr(0, 10), "36040ac001");
}

TEST_F(ReceivedTest, HeaderErrorsAndIncompleteTexts) {
  // The DAB modes 0 and 5 lie just outside the accepted range. A header counts as complete only
  // with its closing empty line, and an SPP name with a folder in it is refused, relative or
  // absolute.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"[Header]\nDABMode=0\n\n", "ERROR: Value for DAB Mode out of range (0) !"},
      {"[Header]\nDABMode=5\n\n", "ERROR: Value for DAB Mode out of range (5) !"},
      {"[Header]\nCharset=4\n\n", "ERROR: Value for Charset is to high (4) !"},
      {"[Header]", "ERROR: Import Data not complete !"},
      {"[Header]\nFIGFILE=X\n", "ERROR: Import Data not complete !"},
      {"[Header]\n\n[SPP]\n../outside/Profile.spp\n\n", "ERROR: Could not read SPP file !"},
      {"[Header]\n\n[SPP]\n/etc/Profile.spp\n\n", "ERROR: Could not read SPP file !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Settings are read anew so that no value or message of the previous case carries over.
    doc->ReadSettings();
    Receive(c.text);
    ASSERT_FALSE(doc->m_Messages.empty());
    EXPECT_EQ(doc->m_Messages.back(), c.error);
    EXPECT_EQ(doc->m_bError, 1);
  }
  // This also covers the two SPP cases: no profile was inserted although their paths end in the
  // known name Profile.spp.
  EXPECT_TRUE(factory.kestrin->inserted.empty());
  // the last line without its line end is not read: the header is complete
  doc->ReadSettings();
  Receive("[Header]\nFIGFILE=X\n\n[FIGFILE]\nFIGFILE REC 0a0b104240001000123456;");
  EXPECT_TRUE(doc->m_Messages.empty());
  EXPECT_EQ(Count(doc->GetEnsembleLibrary(), 11), 0);
  doc->m_nProviderMode = PROVIDER_MODE_SP;  // nothing to do in the SP installation
  Receive("x");
  EXPECT_TRUE(doc->m_Messages.empty());
}

// A FIG file that did not fit the link's queue: its first lines name it in the answer
// (values out of range keep the settings), nothing of it is imported, the operator and the
// controller are told; the SP installation leaves it.
TEST_F(ReceivedTest, ARefusedFileIsAnsweredWithItsNameAndNoFigs) {
  // The expected Charset and DABMode of the second case are taken from the document while it still
  // holds its settings. The first case changes both, to 2 and 4, so the loop must read the
  // settings again before the second one runs. Without a ProviderMode line the answer says EP.
  struct Case {
    std::string head;
    std::vector<std::string> answerHas;
    const char* name;
  } cases[] = {
      {"[Header]\nProviderMode=SP\nFIGFILE= CUT.FIG\nCharset=2\nDABMode=4\n\n[SPP]\nProfile.spp\n\n[FIGFILE]\n"
       "FIGFILE REC 0a0b104240001000123456;\n",
       {"[Header]\nProviderMode=SP\nFIGFILE=CUT.FIG\nCharset=2\nDABMode=4\nERROR=Y\n\n[SPP]\nProfile.spp\n",
        "[FIGFILE]\nFIGFILE DEF CUT.FIG 0;\nFIGFILE END;\n"},
       "CUT.FIG"},
      {"[Header]\nFIGFILE=ODD.FIG\nCharset=9\nDABMode=0\n",  // the header not even complete
       {"ProviderMode=EP\nFIGFILE=ODD.FIG\nCharset=" + std::to_string(doc->m_nCharSet) + "\nDABMode=" +
            std::to_string(doc->m_nDabMode) + "\nERROR=Y\n\n[SPP]\n\n",
        "FIGFILE DEF ODD.FIG 0;\n"},
       "ODD.FIG"},
      {"", {"FIGFILE=\n", "ERROR=Y\n", "FIGFILE DEF  0;\n"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    doc->ReadSettings();
    frame.text = c.head;
    frame.sent.clear();
    boxes.Clear();
    // Both numbers in the error come from these arguments; the few lines of the text are not
    // counted.
    doc->RefuseReceivedFigFile(4097, 4096);
    const std::string error = "ERROR: The FIG file \"" + std::string(c.name) +
                              "\" from the ensemble controller has 4097 lines, more than 4096: it is refused !";
    EXPECT_EQ(doc->m_Messages, std::vector<std::string>{error});
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{error});
    EXPECT_EQ(doc->m_bError, 1);
    EXPECT_EQ(Count(doc->GetEnsembleLibrary(), 11), 0);
    EXPECT_TRUE(factory.kestrin->inserted.empty());  // the SPP file was not read
    // Exactly one answer must exist before sent[0] is used below.
    ASSERT_EQ(frame.sent.size(), 1u);
    for (const std::string& part : c.answerHas) EXPECT_NE(frame.sent[0].find(part), std::string::npos) << frame.sent[0];
  }
  // an answer that cannot go out is one more error
  doc->ReadSettings();
  frame.sendWorks = false;
  doc->RefuseReceivedFigFile(5000, 4096);
  EXPECT_EQ(doc->m_Messages.size(), 2u);
  EXPECT_EQ(doc->m_Messages.back(), "ERROR: The FIG file could not be sent to the ensemble controller !");
  // the SP installation takes no received file
  doc->ReadSettings();
  doc->m_nProviderMode = PROVIDER_MODE_SP;
  frame.sent.clear();
  boxes.Clear();
  doc->RefuseReceivedFigFile(5000, 4096);
  EXPECT_TRUE(doc->m_Messages.empty());
  // The fake still reports failed sends here, but it would have recorded an attempt, so an empty
  // list proves that none was made.
  EXPECT_TRUE(frame.sent.empty());
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
}  // namespace vyd::figencoding::test
