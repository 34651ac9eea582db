#pragma once
// The fixture of the FIG 0 service information dialogs' tests: a document with the test
// settings file's lists, a configuration (services d123 and e1c0a001 with their
// components), the MCI components A 3, S 4, P 5 (SCId 1a3, PA 010), P 6 (SCId 2b0, no PA),
// P 8 (no SCId) and F 7, the ensemble's services d123, d456 and e1c0a001, the current
// service and the forced-OE mask; real windows on the offscreen platform; message boxes
// answered by a script; and the FIG codec to read coded FIGs back.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <memory>
#include <string>

#include "figencoding/model/DataLists.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/tests/CodingFixture.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/ServiceInfoDialogs.h"
#include "figencoding/ui/tests/FakeNeloDocument.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding::testing {

namespace driver = platform::driver;

class InfoDocument : public FakeNeloDocument {
 public:
  const CServiceEntry* GetCurrentService() const override { return current; }
  uint32_t GetExemptUsed(int figType) const override {
    return figType == 0 ? forceOe : FakeNeloDocument::GetExemptUsed(figType);
  }
  const CServiceEntry* current = nullptr;
  uint32_t forceOe = 0;
};

class InfoDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureApplication();
    RegisterServiceInfoDialogs();
  }
  void SetUp() override {
    platform::SetMessageService(&boxes);
    CDataLists& lists = *doc.GetDataLists();
    lists.LoadFromIni(NELO_TEST_DATA_DIR "/nelo_sett.ini");
    lists.TakeConfDef("CONFDEF DEF\nSERVICE DEF d123 a b 2 1 x 2 y \nSERVICE DEF e1c0a001 a b 1 3 x \nCONFDEF END\n");
    CComponentList& mci = lists.MciComponents();
    mci.SetEntry(kComponentAudio, 3, -1, -1, 0);
    mci.SetEntry(kComponentData, 4, -1, -1, 0);
    mci.SetEntry(kComponentPacket, 5, 0x1a3, 0x10, 0);
    mci.SetEntry(kComponentPacket, 6, 0x2b0, -1, 0);
    mci.SetEntry(kComponentPacket, 8, -1, -1, 0);
    mci.SetEntry(kComponentFidc, 7, -1, -1, 0);
    CServiceList& services = *doc.GetEnsembleData()->GetServiceList();
    d123 = services.Add(0xd123, 0, "Radio Eins");
    d456 = services.Add(0xd456, 0, "Radio Vier");
    data = services.Add(0xe1c0a001, 1, "Traffic Data");
    view = std::make_unique<CNeloView>(&doc);
  }
  void TearDown() override {
    view.reset();
    platform::SetMessageService(nullptr);
  }

  template <class D>
  D* OpenNew(int key) {
    view->OpenNewFigDialog(key);
    auto* dialog = dynamic_cast<D*>(view->FigDialog(key));
    EXPECT_TRUE(dialog && dialog->HasWindow());
    Pump();
    return dialog;
  }
  template <class D>
  D* OpenStored(CFigList* list, CFigItem* item) {
    view->OpenStoredFig(list, item);
    auto* dialog = dynamic_cast<D*>(view->FigDialog(list->GetKey()));
    EXPECT_TRUE(dialog && dialog->HasWindow());
    Pump();
    return dialog;
  }
  // A FIG stored in the list of its key, as an import would store it.
  CFigItem* Store(CFigList* list, const std::string& hex) {
    auto* item = new CFigItem();
    item->SetText(hex.c_str());
    list->AddItem(item);
    return item;
  }
  CFigList* ServiceList(int key) { return doc.GetServiceLibrary()->FindList(key); }
  CFigList* EnsembleList(int key) { return doc.GetEnsembleLibrary()->FindList(key); }
  std::string LastBox() const {
    const auto texts = boxes.Texts();
    return texts.empty() ? std::string() : texts.back();
  }
  static bool Shown(QWidget* dialog, int id) {
    QWidget* w = platform::FindControl(dialog, id);
    return w && !w->isHidden();
  }
  static bool Enabled(QWidget* dialog, int id) {
    QWidget* w = platform::FindControl(dialog, id);
    return w && w->isEnabled();
  }
  static int Sel(QWidget* dialog, int id) {
    if (auto* c = platform::FindControlAs<platform::ComboBox>(dialog, id)) return c->GetCurSel();
    if (auto* l = platform::FindControlAs<platform::ListBox>(dialog, id)) return l->GetCurSel();
    return -2;
  }
  static bool Checked(QWidget* dialog, int id) {
    auto* b = platform::FindControlAs<QAbstractButton>(dialog, id);
    return b && b->isChecked();
  }
  // The line of a combo that holds the text.
  static int LineHolding(QWidget* dialog, int id, const std::string& text) {
    const auto entries = driver::Entries(dialog, id);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
  void Picture(QWidget* dialog, const std::string& name) {
    Pump();
    SavePicture(dialog, name);
  }
  static std::vector<std::string> Texts(const CFigList* list) { return test::Texts(list); }

  InfoDocument doc;
  platform::ScriptedMessageService boxes;
  std::unique_ptr<CNeloView> view;
  test::Codec codec;
  CServiceEntry* d123 = nullptr;
  CServiceEntry* d456 = nullptr;
  CServiceEntry* data = nullptr;
};

}  // namespace vyd::figencoding::testing
