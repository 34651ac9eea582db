// The document's settings (nelo.ini pointing to the settings file, the keys and their
// defaults, the shared settings), its reset, and its small services.
#include <gtest/gtest.h>

#include <vector>

#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/tests/FakeKestrin.h"
#include "figencoding/model/tests/TestSupport.h"
#include "platform/testing/Sandbox.h"
#include "settings/VYDInitiation.h"

namespace vyd::figencoding::test {
namespace {

// Builds documents on small settings folders and checks what they take from them. The constructor
// already settles which settings file applies, the one named in nelo.ini or nelo_sett.ini in the
// folder; ReadSettings then reads its keys, fills in defaults and resets the document's state.
// Each test has a folder of its own, so no settings file leaks into another test. The last test
// goes on to services, where the configured ones must be copied into the ensemble data before one
// can be made current and lend its key to a FIG item.
std::filesystem::path Folder(const std::string& name) {
  const auto folder = vyd::testing::SandboxFolder() / name;
  std::filesystem::create_directories(folder);
  return folder;
}

// Binary mode keeps the \r\n line ends as given, and trunc removes what an earlier run left.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(NeloDoc, WithoutSettingsFilesTheDefaultsApply) {
  FakeFactory factory;
  CNeloDoc doc(factory.Get(), Folder("empty"));
  // Checked before ReadSettings because the path is set by the constructor.
  EXPECT_EQ(doc.m_strSettingsFile, Folder("empty") / "nelo_sett.ini");
  doc.ReadSettings();
  EXPECT_EQ(doc.m_nProviderMode, PROVIDER_MODE_EP);
  EXPECT_EQ(doc.m_nWorkMode, WORK_MODE_CODING);
  EXPECT_EQ(doc.m_bTestMode, 0);
  EXPECT_NE(doc.m_FigVerifier.GetLists(), nullptr);  // FIG checks on
  EXPECT_EQ(doc.m_nFig0ExemptMask, 0x41A31040u);
  EXPECT_EQ(doc.m_nFig1ExemptMask, 0x33u);
  EXPECT_EQ(doc.m_nEnsembleEcc, 0xE0);
  EXPECT_EQ(doc.m_nInterTableId, 1);
  EXPECT_EQ(doc.m_nFigFileType, 1);
  ASSERT_NE(doc.GetEnsembleLibrary(), nullptr);
  EXPECT_EQ(doc.GetEnsembleLibrary()->GetGroupCount(), 6);
  EXPECT_EQ(doc.GetServiceLibrary()->GetGroupCount(), 8);
  // Same number of groups as the service library, so deleted items can be looked up under the same
  // list keys.
  EXPECT_EQ(doc.m_pDeletedServiceLibrary->GetGroupCount(), 8);
  // These three are compared with the shared NELO_ settings, not with fixed numbers, so the test
  // holds whatever their values are.
  EXPECT_EQ(doc.m_nCharSet, NELO_CharSet);
  EXPECT_EQ(doc.m_nDabMode, NELO_DABMode);
  EXPECT_EQ(doc.m_nExtLabelFlag, NELO_ExtendedLabelEncodingFlag);
}

TEST(NeloDoc, NeloIniNamesTheSettingsFileAndItsKeysAreRead) {
  const auto folder = Folder("named");
  Write(folder / "Nelo.ini", "[NELO]\r\nINI_FILE=" + (folder / "other.ini").string() + "\r\n");
  Write(folder / "other.ini",
        "[provider]\r\nprovider_mode=sp\r\n[application]\r\napplication_mode=qvn_server\r\ntest_mode=3\r\nhalvet=0\r\n");
  FakeFactory factory;
  CNeloDoc doc(factory.Get(), folder);
  EXPECT_EQ(doc.m_strSettingsFile, folder / "other.ini");
  // Old state is planted here to show that ReadSettings clears the file name, the error flag and
  // the messages.
  doc.m_strFigFile = "OLD";
  doc.m_bError = 1;
  doc.m_Messages.push_back("old");
  doc.ReadSettings();
  EXPECT_EQ(doc.m_nProviderMode, PROVIDER_MODE_SP);  // anything but exactly "EP"
  EXPECT_EQ(doc.m_nWorkMode, WORK_MODE_SERVER);
  // The file says 3; a value other than 0 is stored as 1.
  EXPECT_EQ(doc.m_bTestMode, 1);
  EXPECT_EQ(doc.m_FigVerifier.GetLists(), nullptr);  // FIG checks off
  EXPECT_TRUE(doc.m_strFigFile.empty());
  EXPECT_EQ(doc.m_bError, 0);
  EXPECT_TRUE(doc.m_Messages.empty());
  std::string warning;
  // With the checks off, even a text that is not hex gives false.
  EXPECT_FALSE(doc.m_FigVerifier.CheckFig("0g01", warning));
}

TEST(NeloDoc, ServicesOverviewAndKeys) {
  FakeFactory factory;
  CNeloDoc doc(factory.Get(), Folder("services"));
  doc.ReadSettings();
  // Returns 1 while no service is configured, and 0 once there is something to copy.
  EXPECT_EQ(doc.FillServiceList(), 1);
  doc.m_DataLists.ConfServices().SetLabel(0xc001, 0, "Radio", 0);
  doc.m_DataLists.ConfServices().SetLabel(0xe0c01234, 1, "Data", 0);
  EXPECT_EQ(doc.FillServiceList(), 0);
  ASSERT_NE(doc.m_EnsembleData.GetServiceList()->Find(0xe0c01234, 1), nullptr);
  // The id and kind are copied but the label is not: the configured service is called "Radio".
  EXPECT_EQ(doc.m_EnsembleData.GetServiceList()->Find(0xc001, 0)->GetLabel(), "");

  CFigList* labels = doc.GetServiceLibrary()->FindList(101);
  auto* item = new CFigItem;
  item->SetText("3501c001");
  labels->AddItem(item);
  EXPECT_EQ(doc.ApplyCurrentServiceKey(labels), 1);  // no current service
  doc.m_pCurrentService = doc.m_EnsembleData.GetServiceList()->Find(0xe0c01234, 1);
  EXPECT_EQ(doc.ApplyCurrentServiceKey(labels), 0);
  EXPECT_EQ(item->GetKeyValue(), static_cast<long>(0xe0c01234));
  EXPECT_EQ(item->GetKeyKind(), 1);
  doc.m_pCurrentService = doc.m_EnsembleData.GetServiceList()->Find(0xc001, 0);
  // Returns 1 because the item already has the data service's key, although the current service
  // has changed.
  EXPECT_EQ(doc.ApplyCurrentServiceKey(labels), 1);  // never overwrites a key
  EXPECT_EQ(item->GetKeyKind(), 1);

  // an edit in the middle of the list: the edited item takes the key, not the list's last
  CFigList* languages = doc.GetServiceLibrary()->FindList(5);
  std::vector<CFigItem*> items;
  for (const char* text : {"03050100", "03050200", "03050300"}) {
    items.push_back(new CFigItem);
    items.back()->SetText(text);
    languages->AddItem(items.back());
  }
  auto* edited = new CFigItem;
  edited->SetText("03050209");
  // The sequence number decides the place in the list. With the middle item's number, the new item
  // replaces it instead of going to the end, so items[1] is not used after this.
  edited->SetSequence(items[1]->GetSequence());
  languages->AddItem(edited);  // takes the place of the middle item
  // Shows that the list's last item is not the edited one, so picking the last would give the key
  // to the wrong item.
  ASSERT_EQ(languages->GetLastItem(), items[2]);
  EXPECT_EQ(doc.ApplyCurrentServiceKey(languages), 0);
  EXPECT_EQ(edited->GetKeyValue(), 0xc001);
  EXPECT_EQ(edited->GetKeyKind(), 0);
  // -1 means the item still has no key.
  EXPECT_EQ(items[2]->GetKeyKind(), -1);
  // Leaves list 101 as the only one these steps have filled, so the overview below has a single
  // entry.
  languages->Clear();

  std::string overview;
  doc.WriteFigOverview(overview);
  EXPECT_EQ(overview, "\n[FIGOverView]\nEnsemble Related Info:\nService Related Info:\n- Programme Service Label (1/1)\n");
  auto* oe = new CFigItem;
  // 09 is the OE bit 08 plus extension 1. The item is not put in a list, so the test deletes it
  // itself.
  oe->SetText("3509c002");
  EXPECT_EQ(doc.IsFigAllowedBySpp(oe), 1);
  EXPECT_EQ(doc.IsFigAllowedBySpp(nullptr), 0);
  delete oe;
}

}  // namespace
}  // namespace vyd::figencoding::test
