/*
 * Shows the shared settings as one property page and copies the edits back. The constructor loads
 * shared values into members, CreateControls lays out the controls, DoDataExchange moves values
 * between the two, and OnInitDialog sets the sliders and fills the lists. A new ECC choice refills
 * the country list, because countries are stored per ECC. OK, Back, Next and Finish all go through
 * WriteBack, which changes nothing shared until the controls have read back.
 */
#include "settings/IniPage.h"

#include <QApplication>
#include <QSlider>

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "common/Format.h"
#include "platform/Log.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "settings/SettingsFile.h"

using namespace vyd::platform;
using vyd::Format;
using vyd::settings::ReadSetting;
using vyd::settings::WriteSetting;

namespace {

constexpr int IDC_TIMEOUT = 1005;
constexpr int IDC_SLIDER_DATA = 1012;
constexpr int IDC_SLIDER_PROGRAM = 1013;
constexpr int IDC_EDITABLE = 1025;
constexpr int IDC_ECC = 1026;
constexpr int IDC_DAB_MODE = 1027;
constexpr int IDC_CHARSET = 1028;
constexpr int IDC_COUNTRY = 1029;
constexpr int IDC_SCIDS = 1030;
constexpr int IDC_EXT_LABEL = 1031;

// An ECC list entry is at most 200 characters, a country name at most 100.
constexpr size_t kEccBuffer = 201;
constexpr size_t kCountryBuffer = 101;

// The ECC of a text that begins with it: its first two characters read as "%02X".
std::optional<unsigned> ParseECC(const std::string& text) {
  unsigned value = 0;
  // The width of 2 stops the scan after two hex digits, so "E0 Germany" gives 0xE0 and the rest is
  // ignored. Empty text, or text that starts with no hex digit, gives no value.
  if (std::sscanf(text.c_str(), "%02X", &value) != 1) return std::nullopt;
  return value;
}

std::string CountrySection(unsigned ecc) { return Format("ECC_%02X", ecc); }

}  // namespace

CIniPage::CIniPage() : PropertyPage({IDD, "Program Init", 285, 198, "MS Sans Serif", 8}) {
  // The count runs at 40 per second: 200 shows as 5, and WriteBack multiplies by 40 again. The
  // division drops any remainder.
  m_nTimeOut = VYD_TimeoutCount / 40u;
  m_bEditProtection = VYD_EditProtectionLevel;
  m_strECC.assign(VYD_ProgramECC, strnlen(VYD_ProgramECC, sizeof VYD_ProgramECC));
  m_nDABMode = static_cast<int>(NELO_DABMode) - 1;
  m_nCharSet = NELO_CharSet;
  m_bSCIdS = VYD_DefineSCIdSForEveryComponent;

  MapNotify(IDC_ECC, CBN_SELCHANGE, [this] { OnSelChangeECC(); });
}

CIniPage::~CIniPage() = default;

void CIniPage::CreateControls(DialogBuilder& b) {
  b.GroupBox("Network", 7, 4, 271, 27);
  b.Text("TimeOut in seconds.:", 15, 16, 80, 8);
  b.Edit(IDC_TIMEOUT, 97, 14, 28, 12, ES_NUMBER | ES_AUTOHSCROLL);
  b.Text("s", 129, 16, 10, 8);

  b.GroupBox("Protection Level", 7, 35, 271, 52);
  b.Text("Data:", 15, 49, 34, 8);
  b.Text("1", 52, 49, 6, 8);
  b.Slider(IDC_SLIDER_DATA, 60, 45, 110, 15, TBS_AUTOTICKS);
  b.Text("4", 173, 49, 6, 8);
  b.Text("Program:", 15, 69, 34, 8);
  b.Text("1", 52, 69, 6, 8);
  b.Slider(IDC_SLIDER_PROGRAM, 60, 65, 110, 15, TBS_AUTOTICKS);
  b.Text("5", 173, 69, 6, 8);
  b.CheckBox(IDC_EDITABLE, "Editable", 200, 58, 70, 10);

  b.Text("Program ECC:", 7, 96, 62, 8);
  b.Combo(IDC_ECC, 72, 94, 206, 120, CBS_DROPDOWNLIST | CBS_SORT | CBS_UPPERCASE);
  b.Text("DAB Mode:", 7, 114, 62, 8);
  // The member holds a position in the sorted list: "1" to "4" sort to indexes 0 to 3, which is
  // mode minus 1.
  b.Combo(IDC_DAB_MODE, 72, 112, 40, 60, CBS_DROPDOWNLIST | CBS_SORT, {"1", "2", "3", "4"});
  b.Text("Charset:", 7, 132, 62, 8);
  // Each text begins with its own code, so sorting keeps the index equal to the NELO_CharSet
  // value; a new entry must keep that.
  b.Combo(IDC_CHARSET, 72, 130, 206, 80, CBS_DROPDOWNLIST | CBS_SORT,
          {"0 complete EBU Latin based repertoire  (default)", "1 EBU Latin based common core, Cyrillic, Greek",
           "2 EBU Latin base core, Arabic, Hebrew, Cyrillic and Greek", "3 ISO Latin Alphabet No 2"});
  b.Text("Default Country:", 7, 150, 62, 8);
  b.Combo(IDC_COUNTRY, 72, 148, 206, 120, CBS_DROPDOWNLIST);
  b.CheckBox(IDC_SCIDS, "Define SCIdS for every Service Component ( needed for FIG 0/8, FIG 0/13 ...)", 7, 166, 271,
             10);
  b.Text("Extended Label Encoding:", 7, 184, 95, 8);
  b.Combo(IDC_EXT_LABEL, 104, 182, 60, 40, CBS_DROPDOWNLIST);
}

void CIniPage::DoDataExchange(DataExchange& dx) {
  PropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_SLIDER_DATA, m_sliderData);
  DDX_Control(dx, IDC_SLIDER_PROGRAM, m_sliderProgram);
  DDX_Control(dx, IDC_ECC, m_comboECC);
  DDX_Control(dx, IDC_COUNTRY, m_comboCountry);
  DDX_Control(dx, IDC_EXT_LABEL, m_comboExtLabel);
  DDX_Text(dx, IDC_TIMEOUT, m_nTimeOut);
  DDV_MinMaxUInt(dx, m_nTimeOut, 1, 10);
  DDX_Check(dx, IDC_EDITABLE, m_bEditProtection);
  DDX_CBString(dx, IDC_ECC, m_strECC);
  DDX_CBIndex(dx, IDC_DAB_MODE, m_nDABMode);
  DDX_CBIndex(dx, IDC_CHARSET, m_nCharSet);
  DDX_Check(dx, IDC_SCIDS, m_bSCIdS);
}

bool CIniPage::OnInitDialog() {
  PropertyPage::OnInitDialog();
  if (!m_sliderData) return true;  // the controls could not be bound (logged)

  m_sliderData->setRange(1, 4);
  // QSlider clamps to its range: a stored 0 would show as 1, and WriteBack would then store 1.
  m_sliderData->setValue(vyd::settings::ProtectionLevelDataLow16());
  m_sliderProgram->setRange(1, 5);
  m_sliderProgram->setValue(VYD_ProtectionLevelProgram);

  FillECCList();
  FillCountryList(m_strECC);

  m_comboExtLabel->AddString("UTF-8");
  m_comboExtLabel->AddString("UCS-2");
  m_comboExtLabel->SelectString(-1, NELO_ExtendedLabelEncodingFlag != 0 ? "UCS-2" : "UTF-8");
  return true;
}

void CIniPage::FillECCList() {
  m_comboECC->ResetContent();
  // Keys run from ecc00 to ecc99 and the first empty one ends the list, so a gap hides the entries
  // after it.
  for (int i = 0; i <= 99; ++i) {
    const std::string entry = ReadSetting("ECCs", Format("ecc%02d", i), kEccBuffer);
    if (entry.empty()) break;
    m_comboECC->AddString(entry);
  }
  m_comboECC->SelectString(-1, m_strECC.substr(0, 3));
}

void CIniPage::FillCountryList(const std::string& ecc) {
  m_comboCountry->ResetContent();
  const std::optional<unsigned> code = ParseECC(ecc);
  if (!code) return;
  const std::string section = CountrySection(*code);
  // All 15 are added, without stopping at an empty one as the ECC list does; the combo is
  // unsorted, so key order is kept.
  for (int i = 1; i <= 15; ++i) m_comboCountry->AddString(ReadSetting(section, Format("country%02d", i), kCountryBuffer));
  m_comboCountry->SelectString(-1, ReadSetting(section, "default_country", kCountryBuffer));
}

void CIniPage::OnSelChangeECC() {
  UpdateData(true);
  UpdateData(false);
  FillCountryList(m_strECC);
}

bool CIniPage::WriteBack() {
  // Both tests come before the first assignment, so a failed check leaves the shared values and
  // the file as they were.
  if (!UpdateData(true) || !m_sliderData) return false;

  VYD_DefineSCIdSForEveryComponent = m_bSCIdS;
  // The check for 1 to 10 keeps the product between 40 and 400, well inside 16 bits.
  VYD_TimeoutCount = static_cast<uint16_t>(m_nTimeOut * 40u);
  vyd::settings::SetProtectionLevelDataLow16(static_cast<uint16_t>(m_sliderData->value()));
  VYD_ProtectionLevelProgram = static_cast<uint16_t>(m_sliderProgram->value());
  VYD_EditProtectionLevel = m_bEditProtection;
  NELO_DABMode = static_cast<uint16_t>(m_nDABMode + 1);
  NELO_CharSet = static_cast<uint16_t>(m_nCharSet);

  // the ECC character by character: three cleared, then at most two of the text
  for (size_t i = 0; i < 3; ++i) VYD_ProgramECC[i] = '\0';
  // Index 2 is not written here, so it remains the terminator: "E0 Germany" is stored as "E0".
  for (size_t i = 0; i < 2 && i < m_strECC.size() && m_strECC[i] != '\0'; ++i) VYD_ProgramECC[i] = m_strECC[i];

  WriteSetting("ECCs", "default_ecc", m_strECC);
  WriteSetting("DAB_Mode", "DAB_Mode", Format("%d", static_cast<int>(NELO_DABMode)));
  // The country goes under its ECC's section, where FillCountryList looks for the preselection;
  // without a readable ECC there is no section to write to.
  if (const std::optional<unsigned> code = ParseECC(m_strECC))
    WriteSetting(CountrySection(*code), "default_country", m_comboCountry->GetWindowText());

  NELO_ExtendedLabelEncodingFlag = m_comboExtLabel->GetWindowText() == "UCS-2" ? 1 : 0;
  return true;
}

void CIniPage::OnOK() {
  WriteBack();
  PropertyPage::OnOK();
}

int CIniPage::OnWizardBack() {
  if (!WriteBack()) return -1;  // the page stays with the check's message
  return PropertyPage::OnWizardBack();
}

int CIniPage::OnWizardNext() {
  if (!WriteBack()) return -1;
  return PropertyPage::OnWizardNext();
}

bool CIniPage::OnWizardFinish() {
  if (!WriteBack()) return false;
  return PropertyPage::OnWizardFinish();
}

// Each successful call creates a new page and keeps no pointer to it, so the caller takes it over.
// Callers must test for null, returned without a QApplication, which Qt widgets need, or when
// memory runs out.
PropertyPage* GetVYDIniPage() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    LogLine(LogLevel::Error, "the settings page needs a program with a QApplication");
    return nullptr;
  }
  try {
    return new CIniPage;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
