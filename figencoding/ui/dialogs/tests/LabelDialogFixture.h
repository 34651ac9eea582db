#pragma once
// The label dialogs' fixture: a document with the configuration's services and components
// (16- and 32-bit), the other-ensemble defaults of a settings file (services, components,
// ensembles, ECCs and countries, programme types), region labels with one stored FIG 1/3,
// an own-ensemble FIG 1/1 and an ensemble global data text with FIG 1/2 labels; the view
// with the label dialogs registered; message boxes answered by a script; and the codec
// library to read coded FIGs back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/Hex.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/EnsembleData.h"
#include "figencoding/model/FigItem.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/FigList.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/LabelDialogs.h"
#include "figencoding/ui/tests/FakeNeloDocument.h"
#include "figencoding/ui/tests/UiTestSupport.h"
#include "figfields/BrannicAdapter.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogDriver.h"

namespace vyd::figencoding::testing {

namespace driver = platform::driver;

// The fixture's settings file: the other-ensemble defaults and the lookup tables.
inline constexpr const char* kLabelSettings =
    "[LocalDefault]\r\n"
    "OE_Service00=0000e123 0 'Nachbar Eins    '\r\n"
    "OE_Service01=e2c0b002 1 'Nachbar Daten   '\r\n"
    "OE_ServComp00=0000e123 0 2 'Nachbar Info    '\r\n"
    "OE_ServComp01=e2c0b002 1 3 'Nachbar Daten 3 '\r\n"
    "OE_Ensemble00=e 100 'Ensemble Nord   '\r\n"
    "OE_Ensemble01=e 101 'Ensemble Sued   '\r\n"
    "[ECCs]\r\n"
    "ecc00=E0 Germany\r\n"
    "ecc01=E1 Austria\r\n"
    "ecc02=E2 Germany 2\r\n"
    "default_ecc=E0\r\n"
    "[ECC_E0]\r\n"
    "country00=0 -\r\n"
    "country01=1 Germany\r\n"
    "country13=D Germany\r\n"
    "country14=E Germany\r\n"
    "default_country=0D\r\n"
    "[ECC_E1]\r\n"
    "country10=A Austria\r\n"
    "[ECC_E2]\r\n"
    "country12=C Germany\r\n"
    "[IntTables]\r\n"
    "default_tab=01\r\n"
    "[IntTable_01]\r\n"
    "progtype00=00 No programme type\r\n"
    "progtype01=01 News\r\n"
    "progtype04=04 Sport\r\n"
    "default_progtype=04\r\n";

// The hex label of a text of at most 16 characters, padded with blanks (upper case, as the
// label control gives it), and its lower-case form as the coders store it.
inline std::string LabelHex(const std::string& text) {
  std::string padded = text;
  padded.resize(16, ' ');
  return ToHex(padded.data(), padded.size(), true);
}
inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The stored FIGs of the fixture.
inline const std::string kOwnServiceLabelFig = "3501d101" + Lower(LabelHex("Radio Eins")) + "ff00";
inline const std::string kOwnDataLabelFig = "3705e0d01234" + Lower(LabelHex("Daten Eins")) + "f000";
inline const std::string kNorthRegionFig = "340312" + Lower(LabelHex("North")) + "f800";
inline const std::string kOwnEnsembleLabelFig = "3500e0a1" + Lower(LabelHex("Ensemble Eigen")) + "ff00";
inline const std::string kOwnComponentLabelFig = "3604" "01d101" + Lower(LabelHex("Eins Verkehr")) + "fe00";
// FIG 1/2: a fine-code label (coarse 4, fine 17) in Russian (0x56, the other list)
inline const std::string kPtyFineRussianFig = "3602" "44" "11" "56" + Lower(LabelHex("Sport Russisch")) + "ff00";
// and a coarse-code label (coarse 33) in French (0x0f) with ECC e0 and country d
inline const std::string kPtyCoarseFrenchFig = "3702" "a1" "0f" + Lower(LabelHex("Drama")) + "f000" "e0d0";
// The ensemble global data as the profile database hands it: two FIG 1/2 labels.
inline const std::string kEgdText = "FIGFILE REC " + kPtyFineRussianFig + ";\r\nFIGFILE REC " + kPtyCoarseFrenchFig +
                                    ";\r\n";

// A FIG hex text decoded by the codec library.
class Codec {
 public:
  Codec() : adapter_(brannic::CBrannicAdapter::kLibraryRefused) {}
  // 0 when the FIG decodes without an error bit and the walk ends at its end.
  int Decode(const std::string& hex) {
    const auto bytes = FromHex(hex);
    if (!bytes) return -1;
    bytes_ = *bytes;
    const uint8_t* end = nullptr;
    BrDecodedFig record{};
    const int32_t result = adapter_.Decode(bytes_.data(), bytes_.size(), &end, &record, nullptr);
    if (result != 0) return result;
    return end == bytes_.data() + bytes_.size() ? 0 : -2;
  }
  brannic::CodecState& Fig() { return adapter_.Fig(); }
  // The label's 16 bytes from a word of an entry record.
  std::string Label(const uint32_t* words, unsigned word) const {
    return std::string(reinterpret_cast<const char*>(words + word), 16);
  }

 private:
  brannic::CBrannicAdapter adapter_;
  std::vector<uint8_t> bytes_;
};

class LabelDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureApplication();
    RegisterLabelDialogs();
  }

  void SetUp() override {
    platform::SetMessageService(&messages_);
    folder_ = std::filesystem::temp_directory_path() /
              ("nelo_label_dialogs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "nelo_sett.ini", std::ios::binary) << kLabelSettings;
    doc_.folder = folder_;
    CDataLists& lists = *doc_.GetDataLists();
    lists.LoadFromIni(folder_ / "nelo_sett.ini");
    // the configuration's services and components
    lists.ConfServices().SetLabel(0xd101, 0, "Radio Eins      ", 0);
    lists.ConfServices().SetLabel(0xd102, 0, "Radio Zwei      ", 0);
    lists.ConfServices().SetLabel(0xe0d01234, 1, "Daten Eins      ", 0);
    lists.ConfComponents().SetEntry(0xd101, 0, 1, "Eins Verkehr    ", 0);
    lists.ConfComponents().SetEntry(0xe0d01234, 1, 2, "Daten Info      ", 0);
    CServiceList* services = doc_.GetEnsembleData()->GetServiceList();
    services->Add(0xd101, 0, "Radio Eins");
    services->Add(0xd102, 0, "Radio Zwei");
    services->Add(0xe0d01234, 1, "Daten Eins");
    // region labels: the north one has its FIG 1/3 stored
    lists.RegionLabels().SetEntry(0, 0x12, "North           ", 0);
    lists.RegionLabels().SetEntry(0, 0x13, "East            ", 0);
    lists.RegionLabels().SetEntry(1, 0x05, "Upper One       ", 0);
    // the ensemble global data's FIG 1/2 labels
    lists.PtyLabels().AddFromFigText(kEgdText);
    view_ = std::make_unique<CNeloView>(&doc_);
  }

  void TearDown() override {
    view_.reset();
    platform::SetMessageService(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  CFigList* List(int key) {
    CFigList* list = doc_.GetServiceLibrary()->FindList(key);
    return list ? list : doc_.GetEnsembleLibrary()->FindList(key);
  }
  // Stores a FIG in its key's list; the item.
  CFigItem* Store(int key, const std::string& hex) {
    auto* item = new CFigItem();
    item->SetText(hex.c_str());
    List(key)->AddItem(item);
    return List(key)->GetLastAddedItem();
  }
  template <class Dlg>
  Dlg* OpenNew(int key) {
    view_->OpenNewFigDialog(key);
    return dynamic_cast<Dlg*>(view_->FigDialog(key));
  }
  template <class Dlg>
  Dlg* OpenStored(int key, CFigItem* item) {
    view_->OpenStoredFig(List(key), item);
    return dynamic_cast<Dlg*>(view_->FigDialog(key));
  }
  static QWidget* Control(QWidget* dialog, int id) { return platform::FindControl(dialog, id); }
  static bool Shown(QWidget* dialog, int id) {
    QWidget* w = Control(dialog, id);
    return w && !w->isHidden();
  }
  static bool Enabled(QWidget* dialog, int id) {
    QWidget* w = Control(dialog, id);
    return w && w->isEnabled();
  }
  static bool Checked(QWidget* dialog, int id) {
    auto* box = dynamic_cast<QAbstractButton*>(Control(dialog, id));
    return box && box->isChecked();
  }
  // The selected line's text of a combo ("" without one).
  static std::string Selected(QWidget* dialog, int id) {
    auto* combo = dynamic_cast<platform::ComboBox*>(Control(dialog, id));
    return combo && combo->GetCurSel() >= 0 ? combo->GetLBText(combo->GetCurSel()) : std::string();
  }
  // Saves the picture and checks that it was written.
  static void Picture(QWidget* dialog, const std::string& name) {
    Pump();
    const std::string file = SavePicture(dialog, name);
    if (std::getenv("VYD_BUILD_DIR")) {
      EXPECT_FALSE(file.empty()) << name;
    }
  }

  FakeNeloDocument doc_;
  platform::ScriptedMessageService messages_;
  std::unique_ptr<CNeloView> view_;
  std::filesystem::path folder_;
};

}  // namespace vyd::figencoding::testing
