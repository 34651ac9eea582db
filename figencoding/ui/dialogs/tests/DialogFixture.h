#pragma once
// The fixture of the FIG dialogs' tests: a document with real libraries and data lists
// loaded from a settings file of the test's own (ECCs, countries, local and other-ensemble
// services, RDS PI codes, dummy ids, clusters), a view holding every registered dialog,
// scripted message boxes, and the codec library reading a coded FIG back into its named
// fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Hex.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigList.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/FigDialogs.h"
#include "figencoding/ui/tests/FakeNeloDocument.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "figfields/FigCodec.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding::testing {

namespace driver = platform::driver;

inline constexpr const char* kTestSettings = R"([LocalDefault]
Service00=0000d123 0 'Radio Eins      '
Service01=0000d124 0 'Radio Zwei      '
Service02=e0d0a001 1 'Traffic Data    '
OE_Service00=0000e123 0 'Nachbar Eins    '
RDSPI00=d 3 12 'Radio Eins FM   '
OE_RDSPI00=e 1 05 'Nachbar FM      '
Cluster00=01 0003 'Traffic Cluster '
Cluster01=02 0010 'News Cluster    '
Dummy00=fff0 'Dummy One       '
Dummy01=fff1 '                '
OE_Dummy00=eff0 'OE Dummy        '
OE_Ensemble00=e 100 'Ensemble 00     '
OE_Ensemble01=e 101 'Ensemble 01     '

[ECCs]
ecc00=E0 Germany
ecc01=E1 Austria, Greece
default_ecc=E0

[ECC_E0]
country01=1 Germany
country13=D Germany
default_country=0D

[ECC_E1]
country14=E Austria
default_country=0E
)";

// A FIG read back by the codec library: its status and every field by name. Keys:
// "<name>" for the type header, "<entry>.<name>" for an entry's field, with "[i]" (and
// "[i][j]") for an element of a repeated part. A name that occurs twice keeps the later
// value.
struct ReadBack {
  int status = -1;
  int entries = 0;
  std::map<std::string, uint32_t> fields;
  uint32_t operator[](const std::string& key) const {
    const auto it = fields.find(key);
    return it == fields.end() ? 0xFFFFFFFFu : it->second;
  }
  bool Has(const std::string& key) const { return fields.count(key) != 0; }
};

inline std::string FieldKey(const brannic::ListedField& f) {
  std::string key = f.name;
  if (f.outer >= 0) key += "[" + std::to_string(f.outer) + "]";
  if (f.inner >= 0) key += "[" + std::to_string(f.inner) + "]";
  return key;
}

inline ReadBack ReadBackFig(const std::string& hex) {
  ReadBack r;
  const auto bytes = FromHex(hex);
  if (!bytes) return r;
  const uint8_t* end = nullptr;
  BrDecodedFig record{};
  uint16_t count = 0;
  r.status = brannic::Decode(&record, bytes->data(), bytes->size(), &end, &count);
  if (r.status == 0 && end != bytes->data() + bytes->size()) r.status = -2;
  const brannic::ListedFig listed = brannic::ListDecodedFig();
  for (const brannic::ListedField& f : listed.typeHeader) r.fields[FieldKey(f)] = f.value;
  for (const brannic::ListedEntry& e : listed.entries)
    for (const brannic::ListedField& f : e.fields) r.fields[std::to_string(e.index) + "." + FieldKey(f)] = f.value;
  r.entries = static_cast<int>(listed.entries.size());
  return r;
}

// The hex texts of a list's items, in order.
inline std::vector<std::string> ItemTexts(const CFigList* list) {
  std::vector<std::string> texts;
  for (CFigItem* item = list ? list->GetFirstItem() : nullptr; item; item = item->GetNext())
    texts.push_back(item->Text());
  return texts;
}

class DialogFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureApplication();
    RegisterFigDialogs();
  }
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("nelo_dialogs_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    settings_ = dir_ / "nelo_sett.ini";
    std::ofstream(settings_) << kTestSettings;
    CDataLists& lists = *doc_.GetDataLists();
    lists.LoadFromIni(settings_);
    // the configuration's services and the clusters the profile grants
    lists.ConfServices().SetLabel(0xd123, 0, "Radio Eins", 0);
    lists.ConfServices().SetLabel(0xd125, 0, "Radio Drei", 0);
    lists.ProfileClusters().SetEntry(0x03, 0x0011, "", 0);
    lists.ProfileClusters().SetEntry(0x05, 0x0400, "", 0);
    lists.ProfileClusters().SetEntry(0x07, 0x0003, "", 0);
    // the configuration's sub-channels and the region labels
    lists.ConfSubChannels().Add(12);
    lists.ConfSubChannels().Add(3);
    lists.RegionLabels().SetEntry(0, 5, "Region Five", 0);
    lists.RegionLabels().SetEntry(0, 6, "", 0);
    lists.RegionLabels().SetEntry(1, 7, "Upper One", 0);
    doc_.folder = dir_;
    view_ = std::make_unique<CNeloView>(&doc_);
  }
  void TearDown() override {
    view_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  CFigDialog* Open(int key) {
    view_->OpenNewFigDialog(key);
    return view_->FigDialog(key);
  }
  // The stored FIG item as the view opens it from the FIG list.
  CFigDialog* OpenStored(CFigList* list, CFigItem* item) {
    view_->OpenStoredFig(list, item);
    return view_->FigDialog(list->GetKey());
  }
  CFigList* ServiceList(int key) { return doc_.GetServiceLibrary()->FindList(key); }
  CFigList* EnsembleList(int key) { return doc_.GetEnsembleLibrary()->FindList(key); }
  std::string LastMessage() const {
    const auto texts = messages_.Texts();
    return texts.empty() ? std::string() : texts.back();
  }
  // Text typed into the edit field of a drop-down combo.
  static void TypeIntoCombo(QWidget* dialog, int id, const std::string& text) {
    auto* combo = platform::FindControlAs<platform::ComboBox>(dialog, id);
    ASSERT_NE(combo, nullptr);
    combo->SetWindowText(text);
  }
  // A click on a line of a multiple-selection list: the line's selection toggles.
  static void ToggleLine(QWidget* dialog, int id, int line) {
    auto* list = platform::FindControlAs<platform::ListBox>(dialog, id);
    ASSERT_NE(list, nullptr);
    ASSERT_LT(line, list->count());
    list->item(line)->setSelected(!list->item(line)->isSelected());
    emit list->itemClicked(list->item(line));
  }
  static std::vector<int> SelectedLines(QWidget* dialog, int id) {
    std::vector<int> lines;
    auto* list = platform::FindControlAs<platform::ListBox>(dialog, id);
    for (int i = 0; list && i < list->count(); ++i)
      if (list->item(i)->isSelected()) lines.push_back(i);
    return lines;
  }
  static bool Enabled(QWidget* dialog, int id) { return platform::FindControl(dialog, id)->isEnabled(); }
  static bool Shown(QWidget* dialog, int id) { return !platform::FindControl(dialog, id)->isHidden(); }
  static int Selection(QWidget* dialog, int id) {
    if (auto* combo = platform::FindControlAs<platform::ComboBox>(dialog, id)) return combo->GetCurSel();
    if (auto* list = platform::FindControlAs<platform::ListBox>(dialog, id)) return list->GetCurSel();
    return -2;
  }
  static void Picture(QWidget* dialog, const std::string& name) {
    Pump();
    SavePicture(dialog, name);
  }

  FakeNeloDocument doc_;
  platform::ScriptedMessageService messages_;
  std::unique_ptr<CNeloView> view_;
  std::filesystem::path dir_;
  std::filesystem::path settings_;
};

}  // namespace vyd::figencoding::testing
