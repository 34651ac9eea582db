/*
 * Carries one FIG 0/17 entry between its coded item and the screen: DecodeFig turns the item into
 * members, InitFigDialog spreads them over the controls, and EncodeFig collects controls and
 * members into a CProgrammeTypeValues for the coder. In between, the handlers keep dependent parts
 * in step: the service list with country and reference, the language list with its hex code, and
 * the check boxes with the controls they reveal. m_bInHandler is shared by the service id and
 * language code handlers; while it is set, both return at once.
 */
#include "figencoding/ui/dialogs/ProgrammeTypeDlg.h"

#include <QCheckBox>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/model/coders/ProgrammeCoders.h"
#include "figencoding/ui/dialogs/LanguageNames.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

namespace {
// Each language combo gets one blank entry after its names, so the number of names is also the
// index of that entry.
constexpr int kEuropeanBlankLine = languages::kEuropeanCount;
constexpr int kOtherBlankLine = languages::kOtherCount;
}  // namespace

// ResetFields comes last, and a virtual call inside a constructor runs this class's version, so
// the defaults stand even if DecodeFig is never called.
CProgrammeTypeDlg::CProgrammeTypeDlg(CNeloView* view)
    : CInfoFigDialog(view, 17, platform::DialogTemplate{146, "Nelo: Programme Type (0/17)", 280, 321}) {
  MapCommand(1357, [this] { OnOtherEnsemble(); });
  MapNotify(1010, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(1061, platform::CBN_SELCHANGE, [this] { OnChangeServiceId(); });
  MapNotify(1062, platform::EN_CHANGE, [this] { OnChangeServiceId(); });
  MapCommand(1060, [this] { OnSpecifyLanguage(); });
  MapCommand(1066, [this] { OnEuropeanLanguage(); });
  MapNotify(1007, platform::CBN_SELCHANGE, [this] { OnSelchangeEuropean(); });
  MapNotify(1008, platform::CBN_SELCHANGE, [this] { OnSelchangeOther(); });
  MapNotify(1065, platform::EN_CHANGE, [this] { OnChangeLanguageCode(); });
  // One handler serves the three boxes because OnSpecify re-reads and redraws all three pairs,
  // whichever box was clicked.
  for (int id : {1153, 1411, 1412}) MapCommand(id, [this] { OnSpecify(); });
  ResetFields();
}

// An empty m_strServiceId is what lets InitFigDialog take over the current service. Language code
// 8 belongs with m_bEuropean = 1, as a European code is used directly as the line in its list.
void CProgrammeTypeDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_strServiceId.clear();
  m_bOtherEnsemble = 0;
  m_nStaticDynamic = m_nPrimarySecondary = 0;
  m_bLanguage = 1;
  m_nLanguage = 8;
  m_bEuropean = 1;
  m_nIntCode = 0;
  m_nCoarse = 0;
  m_nFineCodes = 0;
  m_bCoarseCode = m_bFineCode1 = m_bFineCode2 = 0;
  m_strServiceRef.clear();
}

// The European and Other combos lie on the same spot, so ShowLanguage must leave at most one of
// them visible. The coarse and fine combos are CBS_DROPDOWN and accept a typed code besides the
// listed ones.
void CProgrammeTypeDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.CheckBox(1357, "Other Ensemble", 10, 6, 70, 10);
  b.GroupBox("Service Id", 7, 20, 266, 62, 1346);
  b.Text("Service", 15, 34, 30, 8, SS_LEFT, 1454);
  b.Combo(1010, 60, 32, 200, 100, CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 15, 50, 60, 8);
  b.Combo(1061, 80, 48, 90, 120, CBS_DROPDOWNLIST);
  b.Text("Service Ref. (0..fff)", 15, 66, 80, 8);
  b.Edit(1062, 100, 64, 30, 12);
  b.Text("Static/Dynamic", 10, 90, 65, 8);
  b.Combo(1057, 80, 88, 190, 50, CBS_DROPDOWNLIST,
          {"0: Programme Type codes may not represent current contents",
           "1: Programme Type codes represent current contents", ""});
  b.Text("Primary/Secondary", 10, 106, 65, 8);
  b.Combo(1058, 80, 104, 190, 40, CBS_DROPDOWNLIST,
          {"0: primary service component", "1: secondary service component"});
  b.Text("Internat. Code (0..29 dec)", 10, 122, 90, 8);
  // The position of a text is its code: News is 1, Documentary 29. InitFigDialog then asks
  // FillProgrammeTypeCombo for the list of the document's table.
  b.Combo(1006, 105, 120, 165, 120, CBS_DROPDOWNLIST,
          {"No programme type", "News", "Current Affairs", "Information", "Sport", "Education", "Drama", "Culture",
           "Science", "Varied", "Pop Music", "Rock Music", "Easy Listening Music", "Light Classical",
           "Serious Classical", "Other Music", "Weather/meteorology", "Finance/Business", "Children's programmes",
           "Social Affairs", "Religion", "Phone In", "Travel", "Leisure", "Jazz Music", "Country Music",
           "National Music", "Oldies Music", "Folk Music", "Documentary"});
  b.CheckBox(1153, "Specify Coarse Code", 10, 140, 90, 10);
  b.Text("Coarse Code (32...63 dec)", 105, 141, 85, 8, SS_LEFT, 1257);
  b.Combo(1316, 195, 139, 75, 100, CBS_DROPDOWN);
  b.CheckBox(1411, "Specify 1. Fine Code", 10, 158, 90, 10);
  b.Text("Fine Code (0..255 dec)", 105, 159, 85, 8, SS_LEFT, 1413);
  b.Combo(1415, 195, 157, 75, 100, CBS_DROPDOWN);
  b.CheckBox(1412, "Specify 2. Fine Code", 10, 176, 90, 10);
  b.Text("Fine Code (0..255 dec)", 105, 177, 85, 8, SS_LEFT, 1414);
  b.Combo(1416, 195, 175, 75, 100, CBS_DROPDOWN);
  b.CheckBox(1060, "Specify Language ", 10, 196, 80, 10);
  b.GroupBox("Language of Audio", 7, 210, 266, 82, 1347);
  b.CheckBox(1066, "European Language", 15, 224, 85, 10);
  b.Text("European", 15, 243, 40, 8, SS_LEFT, 1070);
  ComboBox* european = b.Combo(1007, 60, 241, 130, 100, CBS_DROPDOWNLIST);
  for (const char* name : languages::kEuropean) european->AddString(name);
  european->AddString(" ");
  b.Text("Other", 15, 243, 40, 8, SS_LEFT, 1071);
  ComboBox* other = b.Combo(1008, 60, 241, 130, 100, CBS_DROPDOWNLIST);
  for (const char* name : languages::kOther) other->AddString(name);
  other->AddString(" ");
  b.Text("Language Code (0..ff)", 15, 265, 80, 8, SS_LEFT, 1069);
  b.Edit(1065, 100, 263, 25, 12);
  OkButton(b, "OK", 60, 300, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 170, 300, 50, 14);
}

// The chosen lines of the list-only combos and the language code are not exchanged; EncodeFig
// reads them straight from the controls. UpdateData(false) therefore leaves a language code alone
// while it is being typed.
void CProgrammeTypeDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Check(dx, 1060, m_bLanguage);
  DDX_Check(dx, 1066, m_bEuropean);
  DDX_Text(dx, 1062, m_strServiceRef);
  // Three hex digits cover the whole reference range 0..fff.
  DDV_MaxChars(dx, m_strServiceRef, 3);
  DDX_Check(dx, 1153, m_bCoarseCode);
  DDX_Check(dx, 1357, m_bOtherEnsemble);
  DDX_CBString(dx, 1316, m_strCoarseCode);
  DDX_Check(dx, 1411, m_bFineCode1);
  DDX_Check(dx, 1412, m_bFineCode2);
  DDX_CBString(dx, 1415, m_strFineCode1);
  DDX_CBString(dx, 1416, m_strFineCode2);
}

// Without data lists or a coding context the combo keeps the texts it has.
void CProgrammeTypeDlg::FillProgrammeTypeCombo() {
  CDataLists* lists = DataLists();
  INeloCodingContext* context = Context();
  if (!lists || !context) return;
  CComboPort port(ComboAt(1006));
  lists->FillProgrammeTypeCombo(&port, context->GetInternationalTableId());
}

// For another ensemble, or without data lists, the combos are emptied together with their texts.
// The texts are members, so a cleared value reaches its control with the next UpdateData(false),
// as at the end of OnOtherEnsemble.
void CProgrammeTypeDlg::FillCodeCombos() {
  CDataLists* lists = DataLists();
  CComboPort coarse(ComboAt(1316)), fine1(ComboAt(1415)), fine2(ComboAt(1416));
  if (m_bOtherEnsemble || !lists) {
    coarse.ResetContent();
    fine1.ResetContent();
    fine2.ResetContent();
    m_strCoarseCode.clear();
    m_strFineCode1.clear();
    m_strFineCode2.clear();
    return;
  }
  lists->FillCoarseCodeCombo(&coarse, &m_strCoarseCode);
  lists->FillFineCodeCombo(&fine1, &m_strFineCode1);
  lists->FillFineCodeCombo(&fine2, &m_strFineCode2);
}

// Works from the members, which must be current: callers run UpdateData(true) or set them first.
// With m_bLanguage 0 both lists are hidden, whatever m_bEuropean says.
void CProgrammeTypeDlg::ShowLanguage() {
  const bool on = m_bLanguage != 0;
  ShowIds({1065, 1069, 1066}, on);
  ShowIds({1070, 1007}, on && m_bEuropean);
  ShowIds({1071, 1008}, on && !m_bEuropean);
}

// The steps build on each other: the selector must exist before a service is filled in, and the
// ensemble must be settled before the service and code lists are chosen.
void CProgrammeTypeDlg::InitFigDialog() {
  UpdateData(false);
  CDataLists* lists = DataLists();
  // 1. the selector
  m_serviceCombo = std::make_unique<CComboPort>(ComboAt(1010));
  m_countryCombo = std::make_unique<CComboPort>(ComboAt(1061));
  m_referenceEdit = std::make_unique<CControlPort>(GetDlgItem(1062));
  // The selector holds plain pointers to the ports owned by this dialog and to m_strServiceRef. It
  // is rebuilt whenever the ports are, since the old pointers die with the replaced ports.
  m_serviceSelector = ServiceSelector{};
  m_serviceSelector.serviceCombo = m_serviceCombo.get();
  m_serviceSelector.countryCombo = m_countryCombo.get();
  m_serviceSelector.referenceEdit = m_referenceEdit.get();
  m_serviceSelector.referenceText = &m_strServiceRef;
  // 2. a forced other ensemble
  if (OeForced(17)) m_bOtherEnsemble = 1;
  // 3. the current service of a new FIG
  if (m_strServiceId.empty() && !m_bOtherEnsemble) {
    if (const CServiceEntry* current = CurrentService()) {
      // A long SId does not fit this FIG's 16-bit service field, so the service is reported and
      // m_strServiceId stays empty, which makes hasSid false below.
      if (current->GetLongSId())
        ReportValueError(1, "Service '" + current->GetLabel() + "' is a Data Service which can not be handled by this FIG !");
      else
        m_strServiceId = Format("%04lx", static_cast<unsigned long>(current->GetSId()));
    }
  }
  // 4. the service
  long sid = 0;
  // The id is hex text: "d210" gives 0xd210. An empty or unreadable text leaves the lists filled
  // but no service selected from here.
  const bool hasSid = !m_strServiceId.empty() && ParseNumberStrict(m_strServiceId, sid, 'x');
  if (lists) {
    if (m_bOtherEnsemble) {
      lists->FillServiceCombo(kServiceTyped, 0, 1, &m_serviceSelector);
      if (hasSid) lists->SelectService(static_cast<unsigned long>(sid), 0, 0, &m_serviceSelector);
    } else {
      lists->FillServiceCombo(kServiceConf16, 0, 0, &m_serviceSelector);
      if (hasSid) lists->SelectService(static_cast<unsigned long>(sid), 0, 1, &m_serviceSelector);
    }
  }
  ShowIds({1010, 1454}, !m_bOtherEnsemble);
  // 5. the flags
  if (platform::ComboBox* c = ComboAt(1057)) c->SetCurSel(m_nStaticDynamic);
  if (platform::ComboBox* c = ComboAt(1058)) c->SetCurSel(m_nPrimarySecondary);
  // 6. the language
  SetChecked(1066, m_bEuropean != 0);
  ShowLanguage();
  if (m_bLanguage) {
    if (m_nLanguage >= 0 && m_nLanguage <= 255) {
      // Keeps OnChangeLanguageCode out while the text is set, because the matching list line is
      // chosen just below.
      m_bInHandler = true;
      SetTextOf(1065, Format("%02x", m_nLanguage));
      m_bInHandler = false;
    }
    if (m_bEuropean) {
      // In the European list the line is the code, 0 to 43; the other list needs OtherCodeLine to
      // translate. A code without a line selects nothing.
      if (m_nLanguage >= 0 && m_nLanguage <= 43)
        if (platform::ComboBox* c = ComboAt(1007)) c->SetCurSel(m_nLanguage);
    } else if (const int line = languages::OtherCodeLine(m_nLanguage); line >= 0) {
      if (platform::ComboBox* c = ComboAt(1008)) c->SetCurSel(line);
    }
  }
  // 7. the international code
  FillProgrammeTypeCombo();
  {
    CComboPort port(ComboAt(1006));
    SelectProgrammeType(&port, m_nIntCode);
  }
  // 8. and 9. coarse and fine codes
  FillCodeCombos();
  {
    CComboPort coarse(ComboAt(1316));
    SelectCoarseCode(&coarse, &m_strCoarseCode, m_nCoarse);
  }
  ShowIds({1316, 1257}, m_bCoarseCode != 0);
  // All fine code controls start hidden; the two ShowIds calls at the end bring back those that
  // m_nFineCodes accounts for.
  ShowIds({1413, 1415, 1414, 1416}, false);
  {
    CComboPort fine1(ComboAt(1415)), fine2(ComboAt(1416));
    SelectFineCode(&fine1, &m_strFineCode1, m_nFine1);
    SelectFineCode(&fine2, &m_strFineCode2, m_nFine2);
  }
  // The count becomes two checks: 1 ticks the first box, 2 ticks both.
  m_bFineCode1 = m_nFineCodes >= 1 ? 1 : 0;
  m_bFineCode2 = m_nFineCodes >= 2 ? 1 : 0;
  ShowIds({1413, 1415}, m_bFineCode1 != 0);
  ShowIds({1414, 1416}, m_bFineCode2 != 0);
}

// If OeForced holds, the check is put back to 1 after UpdateData(true) has read the operator's
// click, and the closing UpdateData(false) shows it ticked again. Changing the ensemble also drops
// the optional codes: their boxes are unticked and their controls hidden.
void CProgrammeTypeDlg::OnOtherEnsemble() {
  UpdateData(true);
  if (OeForced(17)) m_bOtherEnsemble = 1;
  if (CDataLists* lists = DataLists())
    lists->FillServiceCombo(m_bOtherEnsemble ? kServiceTyped : kServiceConf16, 0, m_bOtherEnsemble ? 1 : 0,
                            &m_serviceSelector);
  ShowIds({1010, 1454}, !m_bOtherEnsemble);
  FillCodeCombos();
  m_bCoarseCode = m_bFineCode1 = m_bFineCode2 = 0;
  ShowIds({1257, 1316, 1413, 1415, 1414, 1416}, false);
  UpdateData(false);
}

// The selector writes to m_strServiceRef through its pointer, so UpdateData(false) must follow to
// show the reference of the chosen service.
void CProgrammeTypeDlg::OnSelchangeService() {
  UpdateData(true);
  const std::string line = SelectedText(1010);
  if (!line.empty())
    if (CDataLists* lists = DataLists()) lists->SelectServiceText(line, &m_serviceSelector);
  UpdateData(false);
}

// Answers both the country combo and the reference edit. UpdateData(false) writes that same edit,
// and the guard keeps a change notice from it from starting the handler again. The id read from
// country and reference is then looked up in the service list.
void CProgrammeTypeDlg::OnChangeServiceId() {
  if (m_bInHandler) return;
  m_bInHandler = true;
  UpdateData(true);
  if (CDataLists* lists = DataLists()) {
    unsigned long sid = 0;
    int longSId = 0, configuration = 0;
    lists->ReadServiceId(&m_serviceSelector, sid, longSId, configuration);
    lists->SelectService(sid, 0, m_bOtherEnsemble ? 0 : 1, &m_serviceSelector);
  }
  UpdateData(false);
  m_bInHandler = false;
}

void CProgrammeTypeDlg::OnSpecifyLanguage() {
  UpdateData(true);
  ShowLanguage();
}

// Looks at the box directly instead of exchanging data. m_bLanguage needs no test, because the box
// itself is hidden while no language is specified.
void CProgrammeTypeDlg::OnEuropeanLanguage() {
  const bool european = IsChecked(1066);
  m_bEuropean = european ? 1 : 0;
  ShowIds({1007, 1070}, european);
  ShowIds({1008, 1071}, !european);
  if (!european)
    if (platform::ComboBox* c = ComboAt(1008)) c->SetCurSel(0);
}

void CProgrammeTypeDlg::OnSelchangeEuropean() {
  platform::ComboBox* c = ComboAt(1007);
  if (c && c->GetCurSel() >= 0) SetTextOf(1065, Format("%02x", c->GetCurSel()));
}

// Lines of this list are not codes, so OtherLineCode translates before the text is written.
void CProgrammeTypeDlg::OnSelchangeOther() {
  platform::ComboBox* c = ComboAt(1008);
  if (c && c->GetCurSel() >= 0) SetTextOf(1065, Format("%02x", languages::OtherLineCode(c->GetCurSel())));
}

void CProgrammeTypeDlg::OnChangeLanguageCode() {
  if (m_bInHandler) return;
  std::string text = TextOf(1065).substr(0, 100);
  const bool valid = CheckNumberField(text, 2, 0xFF, 0, 'x') == kNumberValid;
  const int code = valid ? static_cast<int>(std::stol(text, nullptr, 16)) : -1;
  if (IsChecked(1066)) {
    if (platform::ComboBox* c = ComboAt(1007)) c->SetCurSel(code >= 0 && code <= 43 ? code : kEuropeanBlankLine);
  } else {
    const int line = valid ? languages::OtherCodeLine(code) : -1;
    if (platform::ComboBox* c = ComboAt(1008)) c->SetCurSel(line >= 0 ? line : kOtherBlankLine);
  }
}

void CProgrammeTypeDlg::OnSpecify() {
  UpdateData(true);
  ShowIds({1316, 1257}, m_bCoarseCode != 0);
  ShowIds({1415, 1413}, m_bFineCode1 != 0);
  ShowIds({1416, 1414}, m_bFineCode2 != 0);
  UpdateData(false);
}

// Makes no UpdateData(true) itself, so the exchanged members must be current when it is called.
// The language is taken from the code edit, not from the selected list line.
CFigList* CProgrammeTypeDlg::EncodeFig() {
  CProgrammeTypeValues v;
  v.m_pItem = m_pItem;
  v.m_bOtherEnsemble = m_bOtherEnsemble != 0;
  v.m_strCountryCombo = SelectedText(1061);
  v.m_strServiceRef = m_strServiceRef;
  if (platform::ComboBox* c = ComboAt(1057)) v.m_nStaticDynamicSel = c->GetCurSel() == 1 ? 1 : 0;
  if (platform::ComboBox* c = ComboAt(1058)) v.m_nPrimarySecondarySel = c->GetCurSel() == 1 ? 1 : 0;
  v.m_bLanguage = m_bLanguage != 0;
  v.m_bCoarseCode = m_bCoarseCode != 0;
  v.m_bFineCode1 = m_bFineCode1 != 0;
  v.m_bFineCode2 = m_bFineCode2 != 0;
  v.m_strLanguage = TextOf(1065);
  v.m_strIntCodeLine = SelectedText(1006);
  v.m_strCoarseCode = m_strCoarseCode;
  v.m_strFineCode1 = m_strFineCode1;
  v.m_strFineCode2 = m_strFineCode2;
  CProgrammeTypeCoder coder(Context());
  CFigList* list = coder.Encode(v);
  // The dialog's item changes only after a successful encode.
  if (list) m_pItem = v.m_pItem;
  return list;
}

// Decodes into a local value set, so a failure returns the coder's result with the members
// untouched.
int CProgrammeTypeDlg::DecodeFig() {
  CProgrammeTypeValues v;
  CProgrammeTypeCoder coder(nullptr);
  const int result = coder.Decode(m_pItem, v);
  if (result != 0) return result;
  m_strServiceId = v.m_strServiceId;
  m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
  m_nStaticDynamic = v.m_nStaticDynamicSel;
  m_nPrimarySecondary = v.m_nPrimarySecondarySel;
  m_bLanguage = v.m_bLanguage ? 1 : 0;
  long language = 0;
  // Without a language in the FIG, m_nLanguage keeps its earlier value, 8 after ResetFields, ready
  // for when the operator ticks the box.
  if (v.m_bLanguage && ParseNumberStrict(v.m_strLanguage, language, 'x')) m_nLanguage = static_cast<int>(language);
  // 43 is the last code of the European list; 69, for instance, opens on the other list.
  m_bEuropean = m_nLanguage <= 43 ? 1 : 0;
  m_nIntCode = v.m_nIntCode;
  m_bCoarseCode = v.m_bCoarseCode ? 1 : 0;
  m_nCoarse = v.m_nCoarse;
  m_nFineCodes = v.m_nFineCodes;
  if (v.m_nFineCodes >= 1) m_nFine1 = v.m_nFine1;
  if (v.m_nFineCodes >= 2) m_nFine2 = v.m_nFine2;
  return 0;
}

}  // namespace vyd::figencoding
