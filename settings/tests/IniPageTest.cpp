// The settings page "Program Init" in a property sheet of the dialog kit, driven as the
// operator drives it, with the settings files in the test's station folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QAbstractItemView>
#include <QSlider>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/QtText.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogDriver.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "settings/VYDInitiation.h"

namespace vyd::settings {
namespace {

namespace fs = std::filesystem;
using platform::IniFile;
using platform::PropertyPage;
using platform::PropertySheet;
namespace driver = platform::driver;

// Expected for a number outside the range, also for one too large for 32 bits. An empty field has
// a message of its own, so the two cases can be told apart.
constexpr const char* kRangeMessage = "Please enter an integer between 1 and 10.";

// A page of another program in the same sheet, so that there is somewhere to go.
class NeighbourPage : public PropertyPage {
 public:
  explicit NeighbourPage(int id) : PropertyPage({id, "Neighbour", 200, 100}) {}
  int initialised = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override {
    b.Text("Nothing to set here.", 7, 7, 150, 8);
  }
  bool OnInitDialog() override {
    ++initialised;
    return PropertyPage::OnInitDialog();
  }
};

// Puts the starting values back through the variables themselves. The block outlives a single
// test, and in its shared form other processes may hold it too, so a test can't rely on finding
// the initial values there.
void ResetSharedSettings() {
  const SharedSettings s = InitialSettings();
  VYD_TimeoutCount = s.timeoutCount;
  VYD_ProtectionLevelProgram = s.protectionLevelProgram;
  VYD_ProtectionLevelData = s.protectionLevelData;
  VYD_EditProtectionLevel = s.editProtectionLevel;
  // Copies the full array, terminators included, so a fourth character that an earlier test left
  // behind is cleared as well.
  std::memcpy(VYD_ProgramECC, s.programECC, sizeof VYD_ProgramECC);
  NELO_DABMode = s.dabMode;
  NELO_CharSet = s.charSet;
  VYD_Automodify_PL = s.automodifyPL;
  VYD_DefineSCIdSForEveryComponent = s.defineSCIdSForEveryComponent;
  NELO_ExtendedLabelEncodingFlag = s.extendedLabelEncodingFlag;
}

// Puts the ten values into one line, so that a single comparison shows a change in whichever of
// them moved. The ECC is cut at its first NUL but at four characters at the latest, because the
// array need not hold a terminator. With E, 0, NUL, X it reads "ecc=E0", so a test that cares
// about the fourth byte has to compare the raw array.
std::string Shared() {
  return "timeout=" + std::to_string(VYD_TimeoutCount) + " program=" + std::to_string(VYD_ProtectionLevelProgram) +
         " data=" + std::to_string(VYD_ProtectionLevelData) + " edit=" + std::to_string(VYD_EditProtectionLevel) +
         " ecc=" + std::string(VYD_ProgramECC, strnlen(VYD_ProgramECC, 4)) + " mode=" + std::to_string(NELO_DABMode) +
         " charset=" + std::to_string(NELO_CharSet) + " automodify=" + std::to_string(VYD_Automodify_PL) +
         " scids=" + std::to_string(VYD_DefineSCIdSForEveryComponent) +
         " ext=" + std::to_string(NELO_ExtendedLabelEncodingFlag);
}

// The settings file of most tests: four ECCs, countries for E0 and D0.
const char* kSettings =
    "[ECCs]\r\n"
    "ecc00=E0 Germany\r\n"
    "ecc01=D0 Deutschland Ost\r\n"
    "ecc02=F0 france\r\n"
    "ecc03=E1 Greece\r\n"
    "[ECC_E0]\r\n"
    "country01=Germany\r\n"
    "country02=Algeria\r\n"
    "country03=Israel\r\n"
    "default_country=Alg\r\n"
    "[ECC_D0]\r\n"
    "country01=Deutschland\r\n"
    "country02=Berlin\r\n";

// Gives each test the initial shared values and an empty station folder, then lets it write its
// files and call Open(). Files that the page is to show must be written before Open(), since the
// tests expect the lists to be filled once it returns. The tests then work the controls by number,
// press a button of the sheet and look at the shared variables, the files and the recorded
// messages.
class IniPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps referring to argc and argv for as long as it lives, so they have to be
    // static and not locals of this function.
    static int argc = 1;
    static char name[] = "settings_page_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object in a process. The check keeps a second one from being made
    // when the suite is set up again in the same run.
    if (!QCoreApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  }

  void SetUp() override {
    ResetSharedSettings();
    station_ = platform::StationFolder();
    // Deletes everything in the folder that StationFolder() returns, so the test program has to
    // run with a station folder of its own. Without this step a pointer or settings file of an
    // earlier test would steer the next one.
    for (const auto& entry : fs::directory_iterator(station_)) fs::remove_all(entry.path());
  }

  // The sheet goes before the page, which it was given as a plain pointer. The neighbour pages are
  // members of the fixture and outlive both.
  void TearDown() override {
    sheet_.reset();
    page_.reset();
  }

  // Makes the folders on the way first, since an output stream doesn't create them. Binary mode
  // keeps the \r\n line ends as given, which the byte-for-byte comparisons of whole files count
  // on.
  void WriteFile(const fs::path& relative, const std::string& content) {
    fs::create_directories((station_ / relative).parent_path());
    std::ofstream(station_ / relative, std::ios::binary) << content;
  }
  bool Exists(const fs::path& relative) const { return fs::exists(station_ / relative); }
  // Returns the bytes unchanged; a file that can't be opened gives an empty string.
  std::string ReadFile(const fs::path& relative) const {
    std::ifstream in(station_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // "<missing>" stands for an absent key, so that a key written with an empty value can be told
  // from one that was not written. An absolute path for the file replaces the station folder,
  // because the / operator of std::filesystem::path drops its left side then.
  std::string Setting(const char* section, const char* key, const fs::path& file = "nelo_sett.ini") const {
    return IniFile(station_ / file).Find(section, key).value_or("<missing>");
  }

  // Shows the page in a sheet; the wizard has a neighbour before and after it.
  void Open(bool wizard = false) {
    page_.reset(GetVYDIniPage());
    ASSERT_NE(page_, nullptr);
    sheet_ = std::make_unique<PropertySheet>("Configuration");
    if (wizard) {
      sheet_->SetWizardMode();
      sheet_->AddPage(&before_);
      sheet_->AddPage(page_.get());
      sheet_->AddPage(&after_);
      // Pages count from 0, so 1 is the settings page between its two neighbours. It is chosen
      // before Create(), so the sheet opens on it and both Back and Next have a page to go to.
      sheet_->SetActivePage(1);
    } else {
      sheet_->AddPage(page_.get());
    }
    sheet_->Create();
    ASSERT_TRUE(sheet_->IsRunning());
    ASSERT_EQ(sheet_->GetActivePage(), page_.get());
  }

  QWidget* Page() const { return page_.get(); }
  std::vector<std::string> Entries(int id) const { return driver::Entries(Page(), id); }
  std::string Shown(int id) const { return driver::Text(Page(), id); }
  QSlider* Slider(int id) const { return platform::FindControlAs<QSlider>(Page(), id); }
  QCheckBox* Check(int id) const { return platform::FindControlAs<QCheckBox>(Page(), id); }

  fs::path station_;
  // Records the message boxes, so that a test can compare their texts. Tests that press a button
  // several times clear it first, so that they see the messages of the last press alone.
  platform::ScriptedMessageService boxes_;
  NeighbourPage before_{200};
  NeighbourPage after_{201};
  // Declared before the sheet, so the sheet would also be destroyed first if TearDown() had not
  // done it.
  std::unique_ptr<PropertyPage> page_;
  std::unique_ptr<PropertySheet> sheet_;
};

// One second is 40 ticks of 25 ms. The page divides down to whole seconds and multiplies back, so
// accepting it unchanged can still change the stored value: 100 ticks show as 2 and come back as
// 80. 119 ticks show as 2 as well, not rounded up to 3.
TEST_F(IniPageTest, TheTimeOutShowsInWholeSecondsAndIsWrittenBackInTicks) {
  struct Case {
    uint16_t count;
    const char* shown;
    const char* typed;  // nullptr: accepted unchanged
    uint16_t written;
  } cases[] = {
      {100, "2", nullptr, 80},  // whole seconds: 100 ticks are 2 s
      {400, "10", nullptr, 400},  // the most the page allows
      {80, "2", "7", 280},
      {80, "2", "1", 40},
      {119, "2", "3", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // The case before has written its own values through OK, so each case starts from the initial
    // ones again.
    ResetSharedSettings();
    VYD_TimeoutCount = c.count;
    Open();
    EXPECT_EQ(Shown(1005), c.shown);
    if (c.typed) {
      ASSERT_TRUE(driver::Type(Page(), 1005, c.typed));
    }
    sheet_->PressButton(platform::PSBTN_OK);
    EXPECT_FALSE(sheet_->IsRunning());
    EXPECT_EQ(sheet_->Result(), platform::IDOK);
    EXPECT_EQ(VYD_TimeoutCount, c.written);
    EXPECT_TRUE(boxes_.Texts().empty());
  }
}

// A refused OK must leave no trace: one message, the sheet still open, the focus in the time-out
// field, and both the shared values and the file as they were. The stored count can be the cause
// without any typing: 440 ticks are 11 s, and 39 ticks come to 0 whole seconds.
TEST_F(IniPageTest, ATimeOutOutsideOneToTenSecondsGivesTheMessageWritesNothingAndKeepsThePage) {
  struct Case {
    uint16_t count;
    const char* typed;  // nullptr: as shown
    const char* message;
  } cases[] = {
      {80, "11", kRangeMessage},
      {80, "0", kRangeMessage},
      {440, nullptr, kRangeMessage},  // shows 11
      {39, nullptr, kRangeMessage},   // shows 0
      {80, "", "Please enter a positive integer."},
      {80, "99999999999", kRangeMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Written again for each case, because the accepted OK at the end of the case before has added
    // its values to the file.
    WriteFile("nelo_sett.ini", kSettings);
    const std::string before = ReadFile("nelo_sett.ini");
    ResetSharedSettings();
    VYD_TimeoutCount = c.count;
    VYD_ProtectionLevelProgram = 2;  // the slider shows 2; a write would give 2 again, so change it
    Open();
    if (c.typed) {
      ASSERT_TRUE(driver::Type(Page(), 1005, c.typed));
    }
    // Serves two checks. Moving the programme level from 2 to 5 gives the page a changed value
    // that a partial write would let through, and taking the focus away shows later that it was
    // the refusal that put it back into the time-out field.
    ASSERT_TRUE(driver::Slide(Page(), 1013, 5));  // the focus is elsewhere now
    ASSERT_NE(sheet_->focusWidget(), platform::FindControl(Page(), 1005));
    // Taken after the page is open and changed, and just before OK, so that the comparison below
    // covers what the button press does.
    const std::string shared = Shared();
    boxes_.Clear();
    boxes_.Answer(platform::IDOK);
    sheet_->PressButton(platform::PSBTN_OK);
    ASSERT_EQ(boxes_.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(boxes_.Shown()[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_TRUE(sheet_->IsRunning());
    EXPECT_EQ(sheet_->GetActivePage(), page_.get());
    EXPECT_EQ(sheet_->focusWidget(), platform::FindControl(Page(), 1005));
    EXPECT_EQ(Shared(), shared);
    EXPECT_EQ(ReadFile("nelo_sett.ini"), before);
    // the operator mends it, and OK goes through
    ASSERT_TRUE(driver::Type(Page(), 1005, "4"));
    sheet_->PressButton(platform::PSBTN_OK);
    EXPECT_FALSE(sheet_->IsRunning());
    EXPECT_EQ(VYD_TimeoutCount, 160);
    // The slider moved before the refusal kept its position, so its 5 is written together with the
    // 4 s, which are 160 ticks.
    EXPECT_EQ(VYD_ProtectionLevelProgram, 5);
  }
}

TEST_F(IniPageTest, ThePageShowsTheSharedValues) {
  WriteFile("nelo_sett.ini", kSettings);
  VYD_TimeoutCount = 200;
  VYD_ProtectionLevelProgram = 2;
  VYD_ProtectionLevelData = 0x00070003;  // the page uses the low 16 bits
  VYD_EditProtectionLevel = 0;
  // The literal is four bytes long with its own terminator, so it fills the array exactly and
  // leaves no byte from before.
  std::memcpy(VYD_ProgramECC, "F0\0", 4);
  NELO_DABMode = 3;
  NELO_CharSet = 2;
  VYD_DefineSCIdSForEveryComponent = 0;
  NELO_ExtendedLabelEncodingFlag = 0;
  Open();
  EXPECT_EQ(Shown(1005), "5");
  EXPECT_EQ(Slider(1012)->minimum(), 1);
  EXPECT_EQ(Slider(1012)->maximum(), 4);
  EXPECT_EQ(Slider(1012)->value(), 3);
  EXPECT_EQ(Slider(1013)->minimum(), 1);
  EXPECT_EQ(Slider(1013)->maximum(), 5);
  EXPECT_EQ(Slider(1013)->value(), 2);
  EXPECT_FALSE(Check(1025)->isChecked());
  // sorted and in upper case
  EXPECT_EQ(Entries(1026), (std::vector<std::string>{"D0 DEUTSCHLAND OST", "E0 GERMANY", "E1 GREECE", "F0 FRANCE"}));
  EXPECT_EQ(Shown(1026), "F0 FRANCE");
  EXPECT_EQ(Entries(1027), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(Shown(1027), "3");
  EXPECT_EQ(Entries(1028), (std::vector<std::string>{"0 complete EBU Latin based repertoire  (default)",
                                                     "1 EBU Latin based common core, Cyrillic, Greek",
                                                     "2 EBU Latin base core, Arabic, Hebrew, Cyrillic and Greek",
                                                     "3 ISO Latin Alphabet No 2"}));
  EXPECT_EQ(Shown(1028), "2 EBU Latin base core, Arabic, Hebrew, Cyrillic and Greek");
  // The country list has fifteen places whether or not the file fills them, so a section that
  // doesn't exist gives fifteen empty entries and not an empty list.
  EXPECT_EQ(Entries(1029), std::vector<std::string>(15));  // no section for F0
  EXPECT_FALSE(Check(1030)->isChecked());
  EXPECT_EQ(Entries(1031), (std::vector<std::string>{"UTF-8", "UCS-2"}));
  EXPECT_EQ(Shown(1031), "UTF-8");

  // the other values of the switches and the coding
  sheet_.reset();
  page_.reset();
  VYD_EditProtectionLevel = 1;
  VYD_DefineSCIdSForEveryComponent = 1;
  NELO_ExtendedLabelEncodingFlag = 7;  // any value but 0 is UCS-2
  std::memcpy(VYD_ProgramECC, "e0\0", 4);  // the list is searched without regard to case
  VYD_ProtectionLevelData = 9;  // beyond the slider's range
  Open();
  EXPECT_TRUE(Check(1025)->isChecked());
  EXPECT_TRUE(Check(1030)->isChecked());
  EXPECT_EQ(Shown(1031), "UCS-2");
  EXPECT_EQ(Shown(1026), "E0 GERMANY");
  // A QSlider holds its value within its range, so the stored 9 shows as the maximum of 4.
  EXPECT_EQ(Slider(1012)->value(), 4);
  // Entry 1 is country02, since the keys count from 01 and the entries from 0. Countries keep the
  // spelling of the file, unlike the ECC entries, which are shown in upper case.
  EXPECT_EQ(Entries(1029)[1], "Algeria");
  EXPECT_EQ(Shown(1029), "Algeria");  // default_country "Alg" begins it
}

TEST_F(IniPageTest, AcceptingWritesEveryValueBack) {
  WriteFile("nelo_sett.ini", kSettings);
  VYD_ProtectionLevelData = 0x00070003;
  VYD_Automodify_PL = 5;
  // The X after the NUL marks the fourth byte, so that the raw comparison at the end can show
  // which bytes the page writes.
  std::memcpy(VYD_ProgramECC, "F0\0X", 4);
  Open();
  ASSERT_TRUE(driver::Type(Page(), 1005, "9"));
  ASSERT_TRUE(driver::Slide(Page(), 1012, 4));
  ASSERT_TRUE(driver::Slide(Page(), 1013, 5));
  ASSERT_TRUE(driver::Click(Page(), 1025));  // was checked
  // Has to come before the country is chosen: a new ECC refills the country list, and Israel is
  // not in it until E0 is selected.
  ASSERT_TRUE(driver::ChooseText(Page(), 1026, "E0 GERMANY"));
  ASSERT_TRUE(driver::ChooseText(Page(), 1027, "4"));
  ASSERT_TRUE(driver::Choose(Page(), 1028, 1));
  ASSERT_TRUE(driver::ChooseText(Page(), 1029, "Israel"));
  // The initial value is 1, so this click clears the box and the expected text has scids=0.
  ASSERT_TRUE(driver::Click(Page(), 1030));
  ASSERT_TRUE(driver::ChooseText(Page(), 1031, "UTF-8"));
  sheet_->PressButton(platform::PSBTN_OK);
  EXPECT_EQ(sheet_->Result(), platform::IDOK);
  // the high half of the data level stays; the automatic-modification switch is not the page's
  EXPECT_EQ(Shared(), "timeout=360 program=5 data=" + std::to_string(0x00070004) +
                          " edit=0 ecc=E0 mode=4 charset=1 automodify=5 scids=0 ext=0");
  // the ECC's first three characters are cleared, then two copied; the fourth stays
  EXPECT_EQ(std::string(VYD_ProgramECC, 4), std::string("E0\0X", 4));
  EXPECT_EQ(Setting("ECCs", "default_ecc"), "E0 GERMANY");  // the whole entry, as shown
  EXPECT_EQ(Setting("DAB_Mode", "DAB_Mode"), "4");
  // The section comes from the chosen entry and not from the ECC stored before: the first two
  // characters of "E0 GERMANY" give ECC_E0, while the shared block held F0 when the page was
  // opened.
  EXPECT_EQ(Setting("ECC_E0", "default_country"), "Israel");
  EXPECT_EQ(Setting("ECCs", "ecc00"), "E0 Germany");  // the list itself is only read
}

// The stored ECC selects the list entry that begins with its first three characters, also
// when other entries sort before it and begin with the same letter; the countries are
// those of that ECC.
TEST_F(IniPageTest, TheStoredEccSelectsTheEntryThatBeginsWithItsFirstThreeCharacters) {
  const std::string file =
      "[ECCs]\r\n"
      "ecc00=E0 Germany\r\n"
      "ecc01=D0 Deutschland Ost\r\n"
      "ecc02=E1 Greece\r\n"
      "ecc03=F0 france\r\n"
      "ecc04=E1X other\r\n"
      "[ECC_E0]\r\n"
      "country01=Germany\r\n"
      "[ECC_E1]\r\n"
      "country01=Greece\r\n"
      "country02=Cyprus\r\n"
      "default_country=Cyp\r\n";
  // The stored value is a list of four characters because a string literal of four would need room
  // for a terminator too. With E1 and a NUL the text to look for is "E1", which begins both "E1
  // GREECE" and "E1X OTHER", and the one that sorts first is expected. A third character decides
  // between them: a space leads to Greece, an X to the other entry.
  struct Case {
    const char* name;
    char stored[4];
    const char* selected;
  } cases[] = {
      {"E1", {'E', '1', '\0', '\0'}, "E1 GREECE"},
      {"E1, a fourth character left", {'E', '1', '\0', 'X'}, "E1 GREECE"},
      {"four characters, the first three count", {'E', '1', ' ', 'X'}, "E1 GREECE"},
      {"three characters", {'E', '1', 'X', '\0'}, "E1X OTHER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("nelo_sett.ini", file);
    ResetSharedSettings();
    std::memcpy(VYD_ProgramECC, c.stored, sizeof VYD_ProgramECC);
    Open();
    ASSERT_EQ(Entries(1026), (std::vector<std::string>{"D0 DEUTSCHLAND OST", "E0 GERMANY", "E1 GREECE", "E1X OTHER",
                                                       "F0 FRANCE"}));
    EXPECT_EQ(Shown(1026), c.selected);
    // Two names from the file and thirteen empty places make up the fifteen entries. The same list
    // is expected for "E1X OTHER", because the country section goes by the first two characters,
    // E1.
    std::vector<std::string> countries(15);
    countries[0] = "Greece";
    countries[1] = "Cyprus";
    EXPECT_EQ(Entries(1029), countries);
    EXPECT_EQ(Shown(1029), "Cyprus");
    sheet_->PressButton(platform::PSBTN_OK);
    EXPECT_EQ(sheet_->Result(), platform::IDOK);
    // The third byte is 0 in each case, also where a space or an X was stored there, since two
    // characters of the entry are written back after the first three bytes are cleared.
    EXPECT_EQ(std::string(VYD_ProgramECC, 3), std::string("E1\0", 3));
    EXPECT_EQ(Setting("ECCs", "default_ecc"), c.selected);
    EXPECT_EQ(Setting("ECC_E1", "default_country"), "Cyprus");
  }
}

TEST_F(IniPageTest, TheEccListIsReadUpToTheFirstEmptyKeyAndEntriesAreCut) {
  {
    // The value of ecc02 is just blanks and counts as empty, so reading stops there and ecc03 is
    // not reached. The two entries before it are out of order on purpose, to show the sorting.
    std::string file = "[ECCs]\r\necc00=b2 second\r\necc01=A1 first\r\necc02=  \r\necc03=C3 never\r\n";
    WriteFile("nelo_sett.ini", file);
    Open();
    EXPECT_EQ(Entries(1026), (std::vector<std::string>{"A1 FIRST", "B2 SECOND"}));
    EXPECT_EQ(Shown(1026), "");  // E0 is not in the list
    sheet_->PressButton(platform::PSBTN_OK);
    // nothing chosen: the ECC written back is empty
    EXPECT_EQ(std::string(VYD_ProgramECC, 3), std::string("\0\0\0", 3));
    EXPECT_EQ(Setting("ECCs", "default_ecc"), "");
  }
  {
    std::string file = "[ECCs]\r\n";
    // Makes 101 keys, ecc00 to ecc100, with a leading zero below 10 as the page expects it. Each
    // value has 253 characters, two for the code, one space and 250 of filling, so both the limit
    // on the count and the limit on the length are passed.
    for (int i = 0; i <= 100; ++i) file += "ecc" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=F" +
                                           std::to_string(i % 10) + " " + std::string(250, 'x') + "\r\n";
    WriteFile("nelo_sett.ini", file);
    Open();
    const std::vector<std::string> entries = Entries(1026);
    ASSERT_EQ(entries.size(), 100u);  // ecc00 to ecc99
    for (const std::string& e : entries) EXPECT_EQ(e.size(), 200u);
  }
}

// The default country is matched as a beginning and without regard to case, so "Germ" and
// "germany" both find Germany. Without the key the first entry is taken, but a key that matches no
// entry selects nothing.
TEST_F(IniPageTest, ASectionWithOneCountryKeyGivesFifteenEntries) {
  struct Case {
    const char* defaultCountry;  // nullptr: no key
    const char* selected;
  } cases[] = {
      {"Germ", "Germany"}, {"germany", "Germany"}, {nullptr, "Germany"}, {"Austria", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultCountry ? c.defaultCountry : "no key");
    std::string file = "[ECCs]\r\necc00=E0 Germany\r\n[ECC_E0]\r\ncountry01=Germany\r\n";
    if (c.defaultCountry) file += std::string("default_country=") + c.defaultCountry + "\r\n";
    WriteFile("nelo_sett.ini", file);
    // E0 stays the stored ECC through the whole loop, because each OK writes back the E0 of the
    // one entry in the list.
    Open();
    std::vector<std::string> expected(15);
    expected[0] = "Germany";
    EXPECT_EQ(Entries(1029), expected);
    EXPECT_EQ(Shown(1029), c.selected);
    sheet_->PressButton(platform::PSBTN_OK);
    // What is shown is what gets written, so "Germ" is completed to "Germany" in the file, and the
    // unmatched "Austria" is replaced by an empty value.
    EXPECT_EQ(Setting("ECC_E0", "default_country"), c.selected);
  }
}

TEST_F(IniPageTest, CountriesKeepTheFileOrderAndAreCutToAHundredCharacters) {
  // The number in the key sets the place, not the position of the line: country03 stands first in
  // the file and is expected in entry 2, country15 in entry 14. The absent country02 doesn't end
  // the list, unlike a gap in the ECC keys, and country16 lies beyond the fifteen places.
  WriteFile("nelo_sett.ini", "[ECCs]\r\necc00=E0 Germany\r\n[ECC_E0]\r\ncountry03=Zeta\r\ncountry01=" +
                                 std::string(130, 'n') + "\r\ncountry15=Alpha\r\ncountry16=Never\r\n");
  Open();
  const std::vector<std::string> entries = Entries(1029);
  ASSERT_EQ(entries.size(), 15u);
  EXPECT_EQ(entries[0], std::string(100, 'n'));
  EXPECT_EQ(entries[2], "Zeta");
  EXPECT_EQ(entries[14], "Alpha");
}

TEST_F(IniPageTest, ApplyThenOkWritesTheSameValuesTwice) {
  WriteFile("nelo_sett.ini", kSettings);
  Open();
  // The Apply button is off until a page reports a change, so SetModified() has to come before the
  // button is pressed below.
  EXPECT_FALSE(sheet_->Button(platform::ID_APPLY_NOW)->isEnabled());
  page_->SetModified();  // what a change on another page of the sheet does
  ASSERT_TRUE(driver::Type(Page(), 1005, "3"));
  ASSERT_TRUE(driver::ChooseText(Page(), 1026, "D0 DEUTSCHLAND OST"));
  ASSERT_TRUE(driver::ChooseText(Page(), 1029, "Berlin"));
  sheet_->PressButton(platform::PSBTN_APPLYNOW);
  EXPECT_TRUE(sheet_->IsRunning());
  EXPECT_FALSE(sheet_->Button(platform::ID_APPLY_NOW)->isEnabled());
  // Both are taken after Apply and serve as the measure for OK, which must bring back exactly this
  // state.
  const std::string shared = Shared();
  const std::string file = ReadFile("nelo_sett.ini");
  EXPECT_EQ(shared, "timeout=120 program=3 data=3 edit=1 ecc=D0 mode=1 charset=0 automodify=0 scids=1 ext=1");
  EXPECT_EQ(Setting("ECCs", "default_ecc"), "D0 DEUTSCHLAND OST");
  EXPECT_EQ(Setting("ECC_D0", "default_country"), "Berlin");

  // someone else changes them in between; OK writes the page's values again
  VYD_TimeoutCount = 999;
  // Overwrites the two characters of the code and leaves the two NULs after them, much as another
  // program would store its own ECC.
  std::memcpy(VYD_ProgramECC, "XY", 2);
  IniFile(station_ / "nelo_sett.ini").WriteString("ECCs", "default_ecc", "other");
  IniFile(station_ / "nelo_sett.ini").WriteString("DAB_Mode", "DAB_Mode", "3");
  sheet_->PressButton(platform::PSBTN_OK);
  EXPECT_EQ(sheet_->Result(), platform::IDOK);
  EXPECT_EQ(Shared(), shared);
  // Equal byte for byte, so the second write replaces the values of the existing keys and adds no
  // further keys or lines.
  EXPECT_EQ(ReadFile("nelo_sett.ini"), file);
}

// Follows the country list through three choices: an ECC with a section, one without, and the
// first one again. The list changes with each choice, but the shared ECC and the file stay as they
// were until OK.
TEST_F(IniPageTest, ChoosingAnotherEccRefillsTheCountriesAtOnce) {
  WriteFile("nelo_sett.ini", kSettings);
  Open();
  EXPECT_EQ(Shown(1026), "E0 GERMANY");
  EXPECT_EQ(Entries(1029)[0], "Germany");
  ASSERT_TRUE(driver::ChooseText(Page(), 1026, "D0 DEUTSCHLAND OST"));
  std::vector<std::string> expected(15);
  expected[0] = "Deutschland";
  expected[1] = "Berlin";
  EXPECT_EQ(Entries(1029), expected);
  EXPECT_EQ(Shown(1029), "Deutschland");  // no default_country: the first entry
  EXPECT_EQ(Shown(1026), "D0 DEUTSCHLAND OST");
  // nothing is written before the page is accepted
  EXPECT_EQ(std::string(VYD_ProgramECC), "E0");
  EXPECT_EQ(Setting("ECCs", "default_ecc"), "<missing>");
  // an ECC without a section gives fifteen empty entries
  ASSERT_TRUE(driver::ChooseText(Page(), 1026, "E1 GREECE"));
  EXPECT_EQ(Entries(1029), std::vector<std::string>(15));
  ASSERT_TRUE(driver::ChooseText(Page(), 1026, "D0 DEUTSCHLAND OST"));
  sheet_->PressButton(platform::PSBTN_OK);
  EXPECT_EQ(std::string(VYD_ProgramECC), "D0");
  EXPECT_EQ(Setting("ECC_D0", "default_country"), "Deutschland");
  // The default country is written for the ECC that is selected at OK. The section of E0 keeps its
  // short "Alg", although the page had E0 selected when it opened.
  EXPECT_EQ(Setting("ECC_E0", "default_country"), "Alg");
}

TEST_F(IniPageTest, MissingFilesGiveEmptyListsAndNoCrash) {
  Open();
  EXPECT_TRUE(Entries(1026).empty());
  EXPECT_EQ(Entries(1029), std::vector<std::string>(15));  // E0 has no section: fifteen empty entries
  EXPECT_EQ(Shown(1029), "");
  EXPECT_EQ(Entries(1031), (std::vector<std::string>{"UTF-8", "UCS-2"}));
  sheet_->PressButton(platform::PSBTN_OK);
  EXPECT_EQ(sheet_->Result(), platform::IDOK);
  // Just the ECC differs from the initial values: with an empty list there is no entry to take it
  // from. The time-out comes through unchanged because 80 ticks are exactly 2 s.
  EXPECT_EQ(Shared(), "timeout=80 program=3 data=3 edit=1 ecc= mode=1 charset=0 automodify=0 scids=1 ext=1");
  // the settings file is made with what was written: no country without an ECC
  EXPECT_EQ(Setting("ECCs", "default_ecc"), "");
  EXPECT_EQ(Setting("DAB_Mode", "DAB_Mode"), "1");
  // The list of sections shows that no country section was made, which a lookup of a single key
  // couldn't prove.
  EXPECT_EQ(IniFile(station_ / "nelo_sett.ini").GetSections(), (std::vector<std::string>{"ECCs", "DAB_Mode"}));
}

TEST_F(IniPageTest, ThePointerFileNamesTheSettingsFileForEveryReadAndWrite) {
  WriteFile("NELO.INI", "[nelo]\r\nini_file=shared\\Other.ini\r\n");  // names compared without case
  // The file lies in a subfolder and has a lower-case name, while the pointer names it with a
  // backslash and a capital letter. Its entries show up in the page only if both differences are
  // bridged.
  WriteFile("shared/other.ini", kSettings);
  // A decoy under the default name: if the pointer were ignored, the first entry would be "A0
  // WRONG FILE".
  WriteFile("nelo_sett.ini", "[ECCs]\r\necc00=A0 wrong file\r\n");
  Open();
  EXPECT_EQ(Entries(1026)[0], "D0 DEUTSCHLAND OST");
  // the pointer file changes while the page is open: the write goes to the new file
  const fs::path elsewhere = station_ / "elsewhere" / "third.ini";
  // Makes the folder alone and leaves the file to be created by the write that OK causes.
  fs::create_directories(elsewhere.parent_path());
  WriteFile("NELO.INI", "[NELO]\r\nINI_FILE=" + elsewhere.string() + "\r\n");
  sheet_->PressButton(platform::PSBTN_OK);
  // E0 GERMANY was read from shared/other.ini when the page opened and is now written to the new
  // file. The two checks after this one show that neither the file read before nor the default one
  // received it.
  EXPECT_EQ(Setting("ECCs", "default_ecc", elsewhere), "E0 GERMANY");
  EXPECT_EQ(Setting("ECCs", "default_ecc", "shared/other.ini"), "<missing>");
  EXPECT_EQ(Setting("ECCs", "default_ecc", "nelo_sett.ini"), "<missing>");
  // without the key the settings file is nelo_sett.ini again
  WriteFile("NELO.INI", "[NELO]\r\n");
  Open();
  EXPECT_EQ(Entries(1026), std::vector<std::string>{"A0 WRONG FILE"});
}

// Each way of leaving the page in a wizard is tried with a good and a bad time-out. Different
// seconds are typed for each step, so the tick count tells which button wrote: 5 s give 200, 6 s
// give 240 and 7 s give 280.
TEST_F(IniPageTest, BackNextAndFinishOfTheWizardWriteBack) {
  WriteFile("nelo_sett.ini", kSettings);
  Open(true);
  EXPECT_TRUE(sheet_->Button(platform::ID_WIZBACK)->isEnabled());
  // Asks whether the button would show if the sheet itself were on screen, so the answer depends
  // on the state the sheet gave the button and not on the window.
  EXPECT_TRUE(sheet_->Button(platform::ID_WIZNEXT)->isVisibleTo(sheet_.get()));

  ASSERT_TRUE(driver::Type(Page(), 1005, "5"));
  sheet_->PressButton(platform::PSBTN_NEXT);
  EXPECT_EQ(sheet_->GetActivePage(), &after_);
  EXPECT_EQ(VYD_TimeoutCount, 200);
  EXPECT_EQ(Setting("ECCs", "default_ecc"), "E0 GERMANY");

  sheet_->PressButton(platform::PSBTN_BACK);
  ASSERT_EQ(sheet_->GetActivePage(), page_.get());
  EXPECT_EQ(Shown(1005), "5");  // shown again from the page's values
  ASSERT_TRUE(driver::Type(Page(), 1005, "6"));
  sheet_->PressButton(platform::PSBTN_BACK);
  EXPECT_EQ(sheet_->GetActivePage(), &before_);
  // Going back stores the page just as going forward does, so Back in this wizard doesn't discard
  // what was typed.
  EXPECT_EQ(VYD_TimeoutCount, 240);

  // a bad value: one message, the page stays, nothing is written
  sheet_->PressButton(platform::PSBTN_NEXT);
  ASSERT_EQ(sheet_->GetActivePage(), page_.get());
  // Both buttons can be tried in turn without reopening anything, since a refusal keeps the page
  // active. The message list is cleared each time, so one entry means one message for that press.
  for (int button : {platform::PSBTN_NEXT, platform::PSBTN_BACK}) {
    ASSERT_TRUE(driver::Type(Page(), 1005, "12"));
    boxes_.Clear();
    sheet_->PressButton(button);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kRangeMessage});
    EXPECT_EQ(sheet_->GetActivePage(), page_.get());
    EXPECT_EQ(VYD_TimeoutCount, 240);
  }

  // as the last page the ini page has Finish
  ASSERT_TRUE(driver::Type(Page(), 1005, "6"));
  // With the last neighbour gone the settings page is the last one. The valid 6 has replaced the
  // refused 12 by then, and the trip to page 0 and back through Next activates the page again in
  // its new place, where Finish takes the place of Next.
  sheet_->RemovePage(&after_);
  sheet_->SetActivePage(0);
  sheet_->PressButton(platform::PSBTN_NEXT);
  ASSERT_EQ(sheet_->GetActivePage(), page_.get());
  EXPECT_TRUE(sheet_->Button(platform::ID_WIZFINISH)->isVisibleTo(sheet_.get()));
  EXPECT_FALSE(sheet_->Button(platform::ID_WIZNEXT)->isVisibleTo(sheet_.get()));
  ASSERT_TRUE(driver::Type(Page(), 1005, "12"));
  boxes_.Clear();
  sheet_->PressButton(platform::PSBTN_FINISH);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kRangeMessage});
  EXPECT_TRUE(sheet_->IsRunning());
  ASSERT_TRUE(driver::Type(Page(), 1005, "7"));
  sheet_->PressButton(platform::PSBTN_FINISH);
  EXPECT_FALSE(sheet_->IsRunning());
  // A finished wizard reports its own result code and not IDOK, so a caller that tests for IDOK
  // alone would miss it.
  EXPECT_EQ(sheet_->Result(), platform::ID_WIZFINISH);
  EXPECT_EQ(VYD_TimeoutCount, 280);
}

// The sheet closes with IDCANCEL in both runs, so the result doesn't tell whether the page has
// written its values. The tick count does: 160 for the typed 4 s when OK was sent to the page,
// otherwise the initial 80.
TEST_F(IniPageTest, TheCloseBoxSendsOkToThePageWhereTheSheetSaysSo) {
  for (bool sendOk : {false, true}) {
    SCOPED_TRACE(sendOk);
    ResetSharedSettings();
    Open(true);
    if (sendOk) sheet_->SetCloseCommand(page_.get(), platform::IDOK);
    ASSERT_TRUE(driver::Type(Page(), 1005, "4"));
    sheet_->close();
    EXPECT_FALSE(sheet_->IsRunning());
    EXPECT_EQ(sheet_->Result(), platform::IDCANCEL);
    EXPECT_EQ(VYD_TimeoutCount, sendOk ? 160 : 80);
  }
}

TEST_F(IniPageTest, CancelWritesNothing) {
  WriteFile("nelo_sett.ini", kSettings);
  Open();
  ASSERT_TRUE(driver::Type(Page(), 1005, "4"));
  ASSERT_TRUE(driver::ChooseText(Page(), 1026, "D0 DEUTSCHLAND OST"));
  const std::string shared = Shared();
  sheet_->PressButton(platform::PSBTN_CANCEL);
  EXPECT_EQ(sheet_->Result(), platform::IDCANCEL);
  EXPECT_EQ(Shared(), shared);
  // The file is compared with the text it was made from, so an added default_ecc or DAB_Mode key
  // would show as well as a changed one.
  EXPECT_EQ(ReadFile("nelo_sett.ini"), kSettings);
}

TEST_F(IniPageTest, ASecondRunOfTheSheetMakesThePageAnew) {
  WriteFile("nelo_sett.ini", kSettings);
  Open();
  ASSERT_TRUE(driver::Type(Page(), 1005, "6"));
  sheet_->PressButton(platform::PSBTN_OK);
  VYD_ProtectionLevelProgram = 4;  // read again when the page is made anew
  // The same sheet and page objects are used for the second run. The controls have to be built
  // again from the shared values, which is why the level changed in between shows up in the
  // slider.
  sheet_->Create();
  ASSERT_TRUE(sheet_->IsRunning());
  EXPECT_EQ(Shown(1005), "6");
  EXPECT_EQ(Slider(1013)->value(), 4);
  EXPECT_EQ(Entries(1031), (std::vector<std::string>{"UTF-8", "UCS-2"}));
  EXPECT_EQ(Entries(1026).size(), 4u);
  // A single edit field shows that the controls of the first run are gone. Were they left beside
  // the new ones, a lookup by number could find the old field.
  EXPECT_EQ(page_->findChildren<QLineEdit*>().size(), 1);
}

// Every control of the page with its label, each text whole, and a picture of the page
// in the build folder.
TEST_F(IniPageTest, EveryControlShowsWithItsLabel) {
  WriteFile("nelo_sett.ini", kSettings);
  Open();
  // Gives the sheet its natural size first, so that the positions and widths measured below are
  // those an operator sees.
  sheet_->adjustSize();

  struct Control {
    int id;
    // The Qt class name as inherits() takes it, so a control of a derived class passes too, such
    // as the kit's own combo box where "QComboBox" is asked for.
    const char* kind;
  } controls[] = {{1005, "QLineEdit"}, {1012, "QSlider"},   {1013, "QSlider"},   {1025, "QCheckBox"},
                  {1026, "QComboBox"}, {1027, "QComboBox"}, {1028, "QComboBox"}, {1029, "QComboBox"},
                  {1030, "QCheckBox"}, {1031, "QComboBox"}};
  const QRect pageRect = Page()->rect();
  for (const Control& c : controls) {
    SCOPED_TRACE(c.id);
    QWidget* w = platform::FindControl(Page(), c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inherits(c.kind));
    EXPECT_TRUE(w->isVisible());
    // A widget's geometry counts from its parent and the page's rectangle starts at 0,0, so the
    // two can be compared directly for controls that lie on the page itself.
    EXPECT_TRUE(pageRect.contains(w->geometry()));
  }
  EXPECT_EQ(Check(1025)->text(), "Editable");
  EXPECT_EQ(Check(1030)->text(), "Define SCIdS for every Service Component ( needed for FIG 0/8, FIG 0/13 ...)");
  // The size hint includes the box and its text, so a hint wider than the control would mean a cut
  // label.
  for (QCheckBox* box : {Check(1025), Check(1030)}) EXPECT_LE(box->sizeHint().width(), box->width());

  std::vector<std::string> labels;
  for (QLabel* label : Page()->findChildren<QLabel*>()) {
    labels.push_back(FromQString(label->text()));
    // the text fits on one line of its place
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << labels.back();
    EXPECT_LE(label->fontMetrics().height(), label->height()) << labels.back();
    EXPECT_TRUE(pageRect.contains(label->geometry()));
  }
  // The comparison covers the order of the labels as well as their texts. A label added or moved
  // in the page's construction has to be entered here at the same place.
  EXPECT_EQ(labels, (std::vector<std::string>{"TimeOut in seconds.:", "s", "Data:", "1", "4", "Program:", "1", "5",
                                              "Program ECC:", "DAB Mode:", "Charset:", "Default Country:",
                                              "Extended Label Encoding:"}));
  std::vector<std::string> groups;
  for (QGroupBox* group : Page()->findChildren<QGroupBox*>()) groups.push_back(FromQString(group->title()));
  EXPECT_EQ(groups, (std::vector<std::string>{"Network", "Protection Level"}));
  // the fixed entries fit their boxes, beside the arrow, and every entry its dropped list
  for (int id : {1027, 1028, 1031}) {
    auto* combo = platform::FindControlAs<platform::ComboBox>(Page(), id);
    for (int i = 0; i < combo->count(); ++i)
      EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + 24, combo->width()) << id;
  }
  // A dropped list may be wider than its closed box, so the larger of the two widths counts. The
  // ECC and country boxes are checked here but not above, because their entries come from the file
  // and can be longer than the box.
  for (int id : {1026, 1027, 1028, 1029, 1031}) {
    auto* combo = platform::FindControlAs<platform::ComboBox>(Page(), id);
    for (int i = 0; i < combo->count(); ++i)
      EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)),
                std::max(combo->width(), combo->view()->minimumWidth()))
          << id;
  }
  // The page is laid out in dialog units, which depend on the font. Mapping 285 by 198 with the
  // page's own font keeps the check valid when the font has another size.
  EXPECT_EQ(page_->size(), platform::DialogUnits(page_->font()).Map(285, 198));
  EXPECT_EQ(sheet_->windowTitle(), "Configuration");

  // The build folder has to be named in the environment; without it the test fails here, before a
  // picture is taken.
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QPixmap picture = sheet_->grab();
  EXPECT_FALSE(picture.isNull());
  const fs::path file = fs::path(build) / "settings_page.png";
  EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace vyd::settings
