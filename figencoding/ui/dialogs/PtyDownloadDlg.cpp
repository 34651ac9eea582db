/*
 * Edits the label that FIG 1/2 gives to a coarse or fine programme type code, with its language
 * and an optional ECC and country. DecodeFig fills plain members, InitFigDialog shows them, and
 * EncodeFig passes the texts and selections to CPtyDownloadCoder. Two choices steer the layout:
 * the code kind decides what the coarse combo offers and whether a fine code is shown, and the
 * European box decides which language list is visible. The hex language code is the value that
 * gets encoded; the lists are a way to pick or recognise it. Most handlers read the controls with
 * UpdateData(true), change members, and write them back with UpdateData(false).
 */
#include "figencoding/ui/dialogs/PtyDownloadDlg.h"

#include <cstdio>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::figencoding {

// The index is the language code, 0 for unknown, 8 for German, 43 for Walloon, so the order must
// not change.
const char* const kEuropeanLanguages[kEuropeanLanguageCount] = {
    "Unknown/not applicable", "Albanian", "Breton", "Catalan", "Croatian", "Welsh", "Czech", "Danish", "German",
    "English", "Spanish", "Esperanto", "Estonian", "Basque", "Faroese", "French", "Frisian", "Irish", "Gaelic",
    "Galician", "Icelandic", "Italian", "Lappish", "Latin", "Latvian", "Luxembourgian", "Lithuanian", "Hungarian",
    "Maltese", "Dutch", "Norwegian", "Occitan", "Polish", "Portuguese", "Romanian", "Romansh", "Serbian", "Slovak",
    "Slovene", "Finnish", "Swedish", "Turkish", "Flemish", "Walloon"};

const char* const kOtherLanguages[kOtherLanguageCount] = {
    "Amharic", "Arabic", "Armenian", "Assamese", "Azerbijani", "Bambora", "Belorussian", "Bengali", "Bulgarian",
    "Burmese", "Chinese", "Churash", "Dari", "Fulani", "Georgian", "Greek", "Gujurati", "Gurani", "Hausa", "Hebrew",
    "Hindi", "Indonesian", "Japanese", "Kannada", "Kazakh", "Khmer", "Korean", "Laotian", "Macedonian", "Malagasy",
    "Malaysian", "Moldavian", "Marathi", "Ndebele", "Nepali", "Oriya", "Papamiento", "Persian", "Punjabi", "Pushtu",
    "Quechua", "Russian", "Ruthenian", "Serbo-Croat", "Shona", "Sinhalese", "Somali", "Sranan Tongo", "Swahili",
    "Tadzhik", "Tamil", "Tatar", "Telugu", "Thai", "Ukranian", "Urdu", "Uzbek", "Vietnamese", "Zulu",
    "Background sound/clean feed"};

namespace {
constexpr int kBackgroundSoundLine = 59;
constexpr int kBackgroundSoundCode = 0x40;
// The line of a code that neither list holds: the blank line each list ends with.
constexpr const char* kNoLanguageLine = " ";
// The blank entry is added after the names, so its index equals their number.
constexpr int kEuropeanBlankLine = kEuropeanLanguageCount;
constexpr int kOtherBlankLine = kOtherLanguageCount;

// A combo line read as a decimal number at its start ("%d").
bool LineCode(const std::string& text, int& code) { return std::sscanf(text.c_str(), "%d", &code) == 1; }
}  // namespace

int OtherLanguageCode(int line) {
  if (line == kBackgroundSoundLine) return kBackgroundSoundCode;
  return 127 - line;
}

int OtherLanguageLine(int code) {
  if (code == kBackgroundSoundCode) return kBackgroundSoundLine;
  if (code >= 69 && code <= 127) return 127 - code;
  return -1;
}

// ResetFields runs last, in this class's version, so the dialog starts with usable defaults even
// if no FIG is decoded.
CPtyDownloadDlg::CPtyDownloadDlg(CNeloView* view)
    : CFigDialog(view, 102,
                 platform::DialogTemplate{kTemplate, "Nelo: Programme Type Downloading (1/2)", 311, 293}) {
  MapCommand(IDC_EUROPEAN, [this] { OnEuropeanLanguage(); });
  MapNotify(IDC_EUROPEAN_LANGUAGE, platform::CBN_SELCHANGE, [this] { OnSelchangeEuropeanLanguage(); });
  MapNotify(IDC_OTHER_LANGUAGE, platform::CBN_SELCHANGE, [this] { OnSelchangeOtherLanguage(); });
  MapNotify(IDC_LANGUAGE_CODE, platform::EN_CHANGE, [this] { OnChangeLanguageCode(); });
  MapCommand(IDC_ECC_PRESENT, [this] { OnEccPresent(); });
  MapNotify(IDC_ECC, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(); });
  MapNotify(IDC_CODE_KIND, platform::CBN_SELCHANGE, [this] { OnSelchangeCodeKind(); });
  ResetFields();
}

// -1 stands for "not set" in the code, ECC and country. InitFigDialog tests m_nCode for it, and
// builds the coarse and language texts anew from the numbers, which is why those texts are not
// reset here.
void CPtyDownloadDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_strLabelHex = kBlankLabelHex;
  m_strFineCode.clear();
  m_bEuropean = 1;
  m_bEccPresent = 0;
  m_bFineCode = 0;
  m_nCode = -1;
  m_nLanguage = 8;  // German
  m_nEcc = -1;
  m_nCountryId = -1;
  m_nCharFlags = 0;
}

// The two language lists share one place, and the two coarse code captions nearly so;
// ShowLanguageList and ShowCodeKind make sure that one of each pair is visible. The coarse and ECC
// combos accept typed text, the others only their own lines.
void CPtyDownloadDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.Text("Coarse/Fine", 33, 16, 41, 9);
  b.Combo(IDC_CODE_KIND, 95, 15, 80, 51, CBS_DROPDOWNLIST, {"Coarse Code", "Fine Code"});
  b.Text("Coarse Code (32..63 dec)", 10, 41, 81, 8, SS_LEFT, IDC_COARSE_HIGH_CAPTION);
  b.Text("Coarse Code (0..63 dec)", 13, 41, 77, 8, SS_LEFT, IDC_COARSE_ALL_CAPTION);
  b.Combo(IDC_COARSE_CODE, 95, 40, 120, 69, CBS_DROPDOWN);
  b.Text("Fine Code (0..255 dec)", 19, 66, 74, 8, SS_LEFT, IDC_FINE_CODE_CAPTION);
  b.Edit(IDC_FINE_CODE, 95, 65, 40, 12, ES_AUTOHSCROLL);
  b.GroupBox("Language", 7, 85, 297, 60);
  b.CheckBox(IDC_EUROPEAN, "European Language", 10, 100, 79, 10, WS_TABSTOP);
  b.Text("European", 105, 101, 33, 8, SS_LEFT, IDC_EUROPEAN_CAPTION);
  b.Text("Other", 117, 101, 20, 8, SS_LEFT, IDC_OTHER_CAPTION);
  ComboBox* european = b.Combo(IDC_EUROPEAN_LANGUAGE, 140, 100, 114, 59, CBS_DROPDOWNLIST);
  for (const char* language : kEuropeanLanguages) european->AddString(language);
  // Added after the names, so that OnChangeLanguageCode can select it for a code the list does not
  // hold.
  european->AddString(kNoLanguageLine);
  ComboBox* other = b.Combo(IDC_OTHER_LANGUAGE, 140, 100, 114, 66, CBS_DROPDOWNLIST);
  for (const char* language : kOtherLanguages) other->AddString(language);
  other->AddString(kNoLanguageLine);
  b.Text("Language Code (0..ff)", 68, 121, 69, 10);
  b.Edit(IDC_LANGUAGE_CODE, 140, 120, 40, 12, ES_AUTOHSCROLL);
  b.GroupBox("Programme Type Label", 7, 155, 297, 55);
  b.Text("String", 16, 172, 21, 8);
  b.Text("Hex", 21, 187, 16, 8);
  PlaceLabelControl(b, IDC_LABEL, 40, 170, 217, 28);
  b.CheckBox(IDC_ECC_PRESENT, "ECC and Country Id present", 20, 220, 103, 8, WS_TABSTOP);
  b.Text("Extend. Country Code (0..ff)", 21, 243, 52, 18, SS_LEFT, IDC_ECC_CAPTION);
  b.Combo(IDC_ECC, 75, 245, 80, 49, CBS_DROPDOWN);
  b.Text("Country Id (0..f)", 165, 246, 49, 8, SS_LEFT, IDC_COUNTRY_CAPTION);
  b.Combo(IDC_COUNTRY, 215, 245, 80, 50, CBS_DROPDOWNLIST);
  OkButton(b, "OK", 75, 279, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 190, 279, 50, 14);
}

// The coarse code and ECC travel as combo text, so a typed value counts as much as a listed one.
// The code kind, country and language list selections are not exchanged; handlers and EncodeFig
// ask those combos directly.
void CPtyDownloadDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Control(dx, IDC_FINE_CODE, m_editFineCode);
  DDX_Control(dx, IDC_COARSE_HIGH_CAPTION, m_staticCoarseCodeHigh);
  DDX_Control(dx, IDC_COARSE_ALL_CAPTION, m_staticCoarseCodeAll);
  DDX_Control(dx, IDC_COUNTRY_CAPTION, m_staticCountry);
  DDX_Control(dx, IDC_COUNTRY, m_comboCountry);
  DDX_Control(dx, IDC_ECC_CAPTION, m_staticEcc);
  DDX_Control(dx, IDC_ECC, m_comboEcc);
  DDX_Control(dx, IDC_OTHER_LANGUAGE, m_comboOtherLanguage);
  DDX_Control(dx, IDC_EUROPEAN_LANGUAGE, m_comboEuropeanLanguage);
  DDX_Control(dx, IDC_OTHER_CAPTION, m_staticOther);
  DDX_Control(dx, IDC_EUROPEAN_CAPTION, m_staticEuropean);
  DDX_Control(dx, IDC_FINE_CODE_CAPTION, m_staticFineCode);
  DDX_Control(dx, IDC_COARSE_CODE, m_comboCoarseCode);
  DDX_Control(dx, IDC_CODE_KIND, m_comboCodeKind);
  DDX_Control(dx, IDC_LABEL, m_ctlLabel);
  DDX_HexLabel(dx, IDC_LABEL, m_strLabelHex);
  DDX_Text(dx, IDC_FINE_CODE, m_strFineCode);
  DDX_Check(dx, IDC_EUROPEAN, m_bEuropean);
  DDX_Text(dx, IDC_LANGUAGE_CODE, m_strLanguageCode);
  DDX_Check(dx, IDC_ECC_PRESENT, m_bEccPresent);
  DDX_CBString(dx, IDC_ECC, m_strEcc);
  DDX_CBString(dx, IDC_COARSE_CODE, m_strCoarseCode);
}

// Every pointer is tested, so a control that was not found is skipped.
void CPtyDownloadDlg::ShowLanguageList(bool european) {
  if (m_staticEuropean) m_staticEuropean->setVisible(european);
  if (m_comboEuropeanLanguage) m_comboEuropeanLanguage->setVisible(european);
  if (m_staticOther) m_staticOther->setVisible(!european);
  if (m_comboOtherLanguage) m_comboOtherLanguage->setVisible(!european);
}

// The casts give the labels and combos one common type, without which the braced list would not
// compile as a loop range.
void CPtyDownloadDlg::ShowEccControls(bool shown) {
  for (QWidget* w : {static_cast<QWidget*>(m_staticEcc), static_cast<QWidget*>(m_comboEcc),
                     static_cast<QWidget*>(m_staticCountry), static_cast<QWidget*>(m_comboCountry)})
    if (w) w->setVisible(shown);
}

// Swaps the caption alone; the coarse combo stays visible for both kinds. A coarse label is
// announced with the range 32..63, a fine one with 0..63.
void CPtyDownloadDlg::ShowCodeKind(bool fine) {
  if (m_staticCoarseCodeHigh) m_staticCoarseCodeHigh->setVisible(!fine);
  if (m_staticCoarseCodeAll) m_staticCoarseCodeAll->setVisible(fine);
}

// Fetches the control pointers first, since every later step goes through them. The code kind
// comes before the codes because it decides how the coarse combo is filled.
void CPtyDownloadDlg::InitFigDialog() {
  m_editFineCode = GetDlgItemAs<QLineEdit>(IDC_FINE_CODE);
  m_staticCoarseCodeHigh = GetDlgItemAs<QLabel>(IDC_COARSE_HIGH_CAPTION);
  m_staticCoarseCodeAll = GetDlgItemAs<QLabel>(IDC_COARSE_ALL_CAPTION);
  m_staticCountry = GetDlgItemAs<QLabel>(IDC_COUNTRY_CAPTION);
  m_comboCountry = GetDlgItemAs<platform::ComboBox>(IDC_COUNTRY);
  m_staticEcc = GetDlgItemAs<QLabel>(IDC_ECC_CAPTION);
  m_comboEcc = GetDlgItemAs<platform::ComboBox>(IDC_ECC);
  m_comboOtherLanguage = GetDlgItemAs<platform::ComboBox>(IDC_OTHER_LANGUAGE);
  m_comboEuropeanLanguage = GetDlgItemAs<platform::ComboBox>(IDC_EUROPEAN_LANGUAGE);
  m_staticOther = GetDlgItemAs<QLabel>(IDC_OTHER_CAPTION);
  m_staticEuropean = GetDlgItemAs<QLabel>(IDC_EUROPEAN_CAPTION);
  m_staticFineCode = GetDlgItemAs<QLabel>(IDC_FINE_CODE_CAPTION);
  m_comboCoarseCode = GetDlgItemAs<platform::ComboBox>(IDC_COARSE_CODE);
  m_comboCodeKind = GetDlgItemAs<platform::ComboBox>(IDC_CODE_KIND);
  m_ctlLabel = GetDlgItemAs<CMirrel>(IDC_LABEL);
  INeloDocument* doc = Document();
  CDataLists* lists = DataListsOf(doc);
  // Emptied before steps 2 and 7 ask for combo ports again.
  m_ports.Clear();

  // 1. the code kind
  if (m_comboCodeKind) m_comboCodeKind->SetCurSel(m_bFineCode ? 1 : 0);

  // 2. the coarse codes: the programme types for a fine-code label, typed for a coarse one
  ShowCodeKind(m_bFineCode != 0);
  if (m_comboCoarseCode) {
    if (m_bFineCode) {
      if (lists && doc) lists->FillProgrammeTypeCombo(m_ports.Combo(m_comboCoarseCode), doc->CodingContext().GetInternationalTableId());
      // A new fine code label starts on the first programme type, and the text member is set along
      // with the selection so that both agree.
      if (m_nCode == -1) {
        m_comboCoarseCode->SetCurSel(0);
        m_strCoarseCode = m_comboCoarseCode->GetLBText(0);
      } else {
        int found = -1;
        for (int line = 1; line < m_comboCoarseCode->GetCount() && found < 0; ++line) {
          int code = 0;
          if (LineCode(m_comboCoarseCode->GetLBText(line), code) && code == m_nCode) found = line;
        }
        if (found >= 0) {
          m_comboCoarseCode->SetCurSel(found);
          m_strCoarseCode = m_comboCoarseCode->GetLBText(found);
        } else {
          // A code that no line carries is still shown, as plain text: 5 becomes "05".
          m_strCoarseCode = Format("%02d", m_nCode);
        }
      }
    } else {
      // A coarse label offers no list; the code is typed, or shown from m_nCode, 35 as "35".
      m_comboCoarseCode->ResetContent();
      m_strCoarseCode = m_nCode == -1 ? std::string() : Format("%02d", m_nCode);
    }
  }

  // 3. the fine code only for a fine-code label
  if (m_staticFineCode) m_staticFineCode->setVisible(m_bFineCode != 0);
  if (m_editFineCode) m_editFineCode->setVisible(m_bFineCode != 0);

  // 4. the language code
  m_strLanguageCode = m_nLanguage >= 0 && m_nLanguage <= 255 ? Format("%02x", m_nLanguage) : std::string();

  // 5. the language list and the language's line
  ShowLanguageList(m_bEuropean != 0);
  if (m_bEuropean) {
    // The European line is the code itself. A code of 44 or more selects nothing here, though its
    // hex text is still shown.
    if (m_comboEuropeanLanguage && m_nLanguage >= 0 && m_nLanguage < kEuropeanLanguageCount)
      m_comboEuropeanLanguage->SetCurSel(m_nLanguage);
  } else if (m_comboOtherLanguage) {
    const int line = OtherLanguageLine(m_nLanguage);
    if (line >= 0) m_comboOtherLanguage->SetCurSel(line);
  }

  // 6. the label control
  if (m_ctlLabel) {
    if (doc) m_ctlLabel->SetCharacterSet(static_cast<short>(doc->CodingContext().GetCharacterSet()));
    m_ctlLabel->SetSelctedChars(m_nCharFlags);
  }

  // 7. ECC and country
  if (lists) {
    // The country list depends on the ECC, so both fills get the same m_nEcc.
    lists->FillEccCombo(m_ports.Combo(m_comboEcc), &m_strEcc, m_nEcc);
    lists->FillCountryCombo(m_ports.Combo(m_comboCountry), m_nEcc, m_nCountryId);
  }

  // 8. shown only when present
  ShowEccControls(m_bEccPresent != 0);
}

// Unticking the box puts the other list on its first line.
void CPtyDownloadDlg::OnEuropeanLanguage() {
  UpdateData(true);
  ShowLanguageList(m_bEuropean != 0);
  if (!m_bEuropean && m_comboOtherLanguage) m_comboOtherLanguage->SetCurSel(0);
  // the language code text stays as it is
  UpdateData(false);
}

void CPtyDownloadDlg::OnSelchangeEuropeanLanguage() {
  UpdateData(true);
  if (m_comboEuropeanLanguage && m_comboEuropeanLanguage->GetCurSel() >= 0)
    m_strLanguageCode = Format("%02x", m_comboEuropeanLanguage->GetCurSel());
  UpdateData(false);
}

void CPtyDownloadDlg::OnSelchangeOtherLanguage() {
  UpdateData(true);
  if (m_comboOtherLanguage && m_comboOtherLanguage->GetCurSel() >= 0)
    m_strLanguageCode = Format("%02x", OtherLanguageCode(m_comboOtherLanguage->GetCurSel()) & 0xFF);
  UpdateData(false);
}

void CPtyDownloadDlg::OnChangeLanguageCode() {
  UpdateData(true);
  // checked on a copy, so that the operator's typing is not rewritten
  std::string code = m_strLanguageCode;
  // Stays -1 unless the text is a valid hex number up to ff, and -1 leads to the blank line in
  // either list. With the European list "0f" selects French; with the other list "70" selects
  // Greek, while "44" is 68, has no line and selects the blank one.
  long value = -1;
  if (CheckNumberField(code, 2, 0xFF, 0, 'x') == kNumberValid) value = static_cast<long>(HexOr(code, 0));
  if (m_bEuropean) {
    if (m_comboEuropeanLanguage)
      m_comboEuropeanLanguage->SetCurSel(value >= 0 && value < kEuropeanLanguageCount ? static_cast<int>(value)
                                                                                      : kEuropeanBlankLine);
  } else if (m_comboOtherLanguage) {
    const int line = value >= 0 ? OtherLanguageLine(static_cast<int>(value)) : -1;
    m_comboOtherLanguage->SetCurSel(line >= 0 ? line : kOtherBlankLine);
  }
  UpdateData(false);
}

// Changes visibility alone. The ECC and country keep their values, so ticking the box again brings
// them back.
void CPtyDownloadDlg::OnEccPresent() {
  UpdateData(true);
  ShowEccControls(m_bEccPresent != 0);
  UpdateData(false);
}

// Choosing an ECC refills the country list for it. If the line does not start as readable hex, the
// countries stay as they were.
void CPtyDownloadDlg::OnSelchangeEcc() {
  UpdateData(true);
  if (m_comboEcc && m_comboEcc->GetCurSel() >= 0) {
    m_strEcc = m_comboEcc->GetLBText(m_comboEcc->GetCurSel());
    if (const auto ecc = ScanHex(m_strEcc)) {
      if (CDataLists* lists = DataListsOf(Document())) {
        CDialogPorts ports;
        // The previous country is not passed on, as it belonged to the list of the previous ECC.
        lists->FillCountryCombo(ports.Combo(m_comboCountry), static_cast<int>(*ecc), kNoCountryLine);
      }
    }
  }
  UpdateData(false);
}

void CPtyDownloadDlg::OnSelchangeCodeKind() {
  UpdateData(true);
  m_bFineCode = m_comboCodeKind && m_comboCodeKind->GetCurSel() == 1 ? 1 : 0;
  ShowCodeKind(m_bFineCode != 0);
  if (m_comboCoarseCode) {
    // The old text is dropped because the two kinds use the combo differently: a fine label picks
    // from the programme types, a coarse one has its code typed.
    m_strCoarseCode.clear();
    if (m_bFineCode) {
      INeloDocument* doc = Document();
      if (CDataLists* lists = DataListsOf(doc)) {
        CDialogPorts ports;
        lists->FillProgrammeTypeCombo(ports.Combo(m_comboCoarseCode), doc->CodingContext().GetInternationalTableId());
      }
      m_comboCoarseCode->SetCurSel(0);
      m_strCoarseCode = m_comboCoarseCode->GetLBText(0);
    } else {
      m_comboCoarseCode->ResetContent();
    }
  }
  if (m_staticFineCode) m_staticFineCode->setVisible(m_bFineCode != 0);
  if (m_editFineCode) m_editFineCode->setVisible(m_bFineCode != 0);
  UpdateData(false);
}

// The exchanged members must be current, as no UpdateData(true) is made here. The code kind comes
// from the combo, with m_bFineCode as the substitute when there is none.
CFigList* CPtyDownloadDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CPtyDownloadCoder coder(doc ? &doc->CodingContext() : nullptr);
  CPtyDownloadValues v;
  v.m_pItem = m_pItem;
  v.m_bEccPresent = m_bEccPresent != 0;
  v.m_nCodeKindSel = m_comboCodeKind ? m_comboCodeKind->GetCurSel() : m_bFineCode;
  v.m_strCoarseCode = m_strCoarseCode;
  v.m_strFineCode = m_strFineCode;
  v.m_strLanguageCode = m_strLanguageCode;
  v.m_strLabelHex = m_strLabelHex;
  v.m_nSelectedChars = m_ctlLabel ? static_cast<uint32_t>(m_ctlLabel->GetSelctedChars()) : 0u;
  v.m_strEccCombo = m_strEcc;
  // The line text is fetched only when a country is selected, so GetLBText is not asked for line
  // -1.
  v.m_bCountrySelected = m_comboCountry && m_comboCountry->GetCurSel() >= 0;
  v.m_strCountryLine = v.m_bCountrySelected ? m_comboCountry->GetLBText(m_comboCountry->GetCurSel()) : std::string();
  CFigList* list = coder.Encode(v);
  // Taken over even when encoding fails, whereas the fine code and language texts come back from
  // the coder only after success.
  m_bFineCode = v.m_bFineCode ? 1 : 0;
  if (!list) return nullptr;
  m_strFineCode = v.m_strFineCode;
  m_strLanguageCode = v.m_strLanguageCode;
  return list;
}

// Any failure of the coder is returned as 1, before a member is changed.
int CPtyDownloadDlg::DecodeFig() {
  CPtyDownloadCoder coder(nullptr);
  CPtyDownloadValues v;
  if (coder.Decode(m_pItem, v) != 0) return 1;
  m_bEccPresent = v.m_bEccPresent ? 1 : 0;
  m_bFineCode = v.m_bFineCode ? 1 : 0;
  m_nCode = v.m_nCode;
  m_strFineCode = v.m_strFineCode;
  m_nLanguage = v.m_nLanguage;
  m_strLabelHex = v.m_strLabelHex;
  m_nCharFlags = static_cast<int>(v.m_nCharFlags);
  // Without an ECC in the FIG both numbers keep their earlier values, -1 after ResetFields.
  if (v.m_bEccPresent) {
    m_nEcc = v.m_nEcc;
    m_nCountryId = v.m_nCountryId;
  }
  // a code of the other list (0x40 and above) opens on the other list, with its line
  m_bEuropean = m_nLanguage >= kBackgroundSoundCode ? 0 : 1;
  return 0;
}

}  // namespace vyd::figencoding
