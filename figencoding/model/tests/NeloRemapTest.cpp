// Remapping the FIG records of neloimport.fst to the new configuration of "[MCI_NEW]".
#include <gtest/gtest.h>

#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/testing/Sandbox.h"

namespace vyd::figencoding::test {
namespace {

class RemapTest : public ::testing::Test {
 protected:
  RemapTest() {
    folder = vyd::testing::SandboxFolder() / "remap";
    std::filesystem::create_directories(folder);
    doc = std::make_unique<CNeloDoc>(factory.Get(), folder);
    doc->ReadSettings();
  }
  // Binary mode keeps the line ends exactly as written, since the tests compare whole files byte
  // by byte.
  void Write(const std::string& text) { std::ofstream(folder / kImportFileName, std::ios::binary | std::ios::trunc) << text; }
  std::string File(const char* name = kImportFileName) { return ReadBytes(folder / name); }

  std::filesystem::path folder;
  FakeFactory factory;
  std::unique_ptr<CNeloDoc> doc;
};

// A line of 255 characters with its line end; it has to pass through the rewriting unchanged.
const std::string kLong = "// " + std::string(250, 'x') + "\r\n";
const std::string kOldMci =
    "[MCI]\r\nCONFDEF DEF\r\nSUBCHAN DEF 1 x\r\nSUBCHAN DEF 3 x\r\nSUBCHAN DEF 5 x\r\nSERVICE DEF c001 a b 1 1 x\r\n"
    "CMPNENT DEF c001 A 1 5 x x x 0\r\nCMPNENT DEF c001 P 1 7 x x x 123\r\nCONFDEF END\r\n\r\n";
// Entries correspond by position, not by value: the sub-channels 1, 3, 5 become 2, 4, 9, the
// service c001 becomes c0aa and the SCId 123 becomes 456.
const std::string kNewMci =
    "[MCI_NEW]\r\nCONFDEF DEF\r\nSUBCHAN DEF 2 x\r\nSUBCHAN DEF 4 x\r\nSUBCHAN DEF 9 x\r\nSERVICE DEF c0aa a b 1 1 x\r\n"
    "CMPNENT DEF c0aa A 1 9 x x x 0\r\nCMPNENT DEF c0aa P 1 8 x x x 456\r\nCONFDEF END\r\n\r\n";

TEST_F(RemapTest, RecordsTakeTheNewIds) {
  // In FIG 0/19 the low six bits of the fourth byte after the extension are the SubChId and the
  // top two are flags: c5 is c0 plus 5 and becomes c9. Flag 40 means that a region byte follows,
  // which is how the record with two entries is walked: 45 is followed by 06, then the second
  // entry ends in 05. In the long form of FIG 0/5, 8123 is the flag 8000 plus SCId 123, giving
  // 8456. The last record announces 9 bytes but holds 5.
  Write(kLong + "[Header]\r\nMode=FIGFILE_CODING\r\n\r\n" + kOldMci + kNewMci +
        "[FIGFILE]\r\nFIGFILE DEF X 6;\r\n"
        "FIGFILE REC 0613050008cc0a;\r\n"              // FIG 0/19: SubChId 12 not in the old MCI
        "  FIGFILE REC 0613050008c50a;\r\n"            // SubChId 5, the third line: new 9, flags kept
        "FIGFILE REC 0a13050008450600000805;\r\n"      // two entries: both remapped
        "FIGFILE REC 0612c0010009" "00;\r\n"           // FIG 0/18: SId c001 -> c0aa
        "FIGFILE REC 0305050a;\r\n"                    // FIG 0/5 short: SubChId 5 -> 9
        "FIGFILE REC 040581230a;\r\n"                  // FIG 0/5 long: SCId 123 -> 456
        "FIGFILE REC 0913050008c5;\r\n"                // a record that cannot be walked
        "FIGFILE END;\r\n\r\n");
  const std::string original = File();
  ASSERT_EQ(doc->ApplyNewMciToImportFile(), 0);
  EXPECT_EQ(File(kOldImportFileName), original);
  // The new configuration takes over the [MCI] heading and [MCI_NEW] disappears, leaving one
  // additional empty line. Leading blanks of a record are dropped.
  EXPECT_EQ(File(), kLong + "[Header]\r\nMode=FIGFILE_CODING\r\n\r\n" +
                        "[MCI]\r\nCONFDEF DEF\r\nSUBCHAN DEF 2 x\r\nSUBCHAN DEF 4 x\r\nSUBCHAN DEF 9 x\r\n"
                        "SERVICE DEF c0aa a b 1 1 x\r\nCMPNENT DEF c0aa A 1 9 x x x 0\r\nCMPNENT DEF c0aa P 1 8 x x x 456\r\n"
                        "CONFDEF END\r\n\r\n" + "\r\n" +
                        "[FIGFILE]\r\nFIGFILE DEF X 6;\r\n"
                        "FIGFILE REC 0613050008cc0a;\r\n"
                        "FIGFILE REC 0613050008c90a;\r\n"
                        "FIGFILE REC 0a13050008490600000809;\r\n"
                        "FIGFILE REC 0612c0aa0009" "00;\r\n"
                        "FIGFILE REC 0305090a;\r\n"
                        "FIGFILE REC 040584560a;\r\n"
                        "FIGFILE REC 0913050008c5;\r\n"
                        "FIGFILE END;\r\n\r\n");
  // Only the record that cannot be walked is reported; the unknown SubChId 12 stays as it is
  // without a warning.
  ASSERT_EQ(doc->m_Messages.size(), 1u);
  EXPECT_EQ(doc->m_Messages[0], "Warning: FIG 0/19 (0913050008..) not remapped to the new MCI !");
  // a second run finds no [MCI_NEW] and changes nothing
  const std::string once = File();
  EXPECT_EQ(doc->ApplyNewMciToImportFile(), 1);
  EXPECT_EQ(File(), once);
  // The backup is rewritten on each of the two runs, so after the second one the original text is
  // no longer kept anywhere.
  EXPECT_EQ(File(kOldImportFileName), once);
}

TEST_F(RemapTest, InconsistentConfigurationsLeaveTheFile) {
  // Without its CONFDEF END line the new configuration no longer matches the old one line for
  // line.
  const std::string shorter = kNewMci.substr(0, kNewMci.find("CONFDEF END")) + "\r\n";
  const std::string text = kOldMci + shorter + "[FIGFILE]\r\nFIGFILE REC 0613050008c50a;\r\n\r\n";
  Write(text);
  EXPECT_EQ(doc->ApplyNewMciToImportFile(), 1);
  EXPECT_EQ(File(), text);
  Write(kOldMci);
  EXPECT_EQ(doc->ApplyNewMciToImportFile(), 1);
  // The backup is made even when there is no new configuration to apply and the result is 1.
  EXPECT_EQ(File(kOldImportFileName), kOldMci);
  std::filesystem::remove(folder / kImportFileName);
  EXPECT_EQ(doc->ApplyNewMciToImportFile(), 1);
}

}  // namespace
}  // namespace vyd::figencoding::test
