/*
 * Moves a component's language between a stored item, the dialog's members and its controls.
 * DecodeFig loads the members, InitFigDialog shows them, and EncodeFig hands the control states
 * and the code member to the coder. In between, the language lists, the check box and the code
 * edit follow one another: a picked line writes its code, and a typed code picks the list and the
 * line. The handlers rely on UpdateData(true) to load the members before use and on
 * UpdateData(false) to show changed ones.
 */
#include "figencoding/ui/dialogs/ComponentLanguageDlg.h"

#include <cstdio>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"
#include "figencoding/ui/dialogs/LanguageNames.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

namespace {
constexpr int kStream = 1, kPacket = 2, kFidc = 3;
// The line preselected when no code is stored. A European line number is also its code, so
// OnEuropeanLanguage then writes 08.
constexpr int kGermanLine = 8;
}  // namespace

CComponentLanguageDlg::CComponentLanguageDlg(CNeloView* view)
    : CInfoFigDialog(view, 5, platform::DialogTemplate{167, "Nelo: Service Component Language (0/5)", 211, 218}) {
  MapCommand(1266, [this] { OnOK(); });
  MapCommand(1265, [this] { OnCancel(); });
  MapCommand(1263, [this] { OnEuropeanLanguage(); });
  MapNotify(1264, platform::CBN_SELCHANGE, [this] { OnSelchangeEuropeanLanguage(); });
  MapNotify(1267, platform::CBN_SELCHANGE, [this] { OnSelchangeOtherLanguage(); });
  MapNotify(1268, platform::EN_CHANGE, [this] { OnChangeLanguageCode(); });
  MapCommand(1255, [this] { OnKind(kStream); });
  MapCommand(1256, [this] { OnKind(kFidc); });
  MapCommand(1457, [this] { OnKind(kPacket); });
  ResetFields();
}

// An id of -1 stands for no component, and an empty code makes InitFigDialog preselect a line
// instead of looking one up.
void CComponentLanguageDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_nKind = kStream;
  m_nId = -1;
  m_bEuropean = 1;
  m_strLanguageCode.clear();
}

void CComponentLanguageDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.GroupBox("Component Type", 11, 6, 191, 71, 1257);
  b.RadioButton(1255, "Stream Mode", 20, 25, 54, 8, WS_GROUP | WS_TABSTOP);
  b.RadioButton(1256, "FIDC Component", 20, 40, 69, 8);
  b.RadioButton(1457, "Packet Mode", 20, 55, 57, 8);
  // The three captions overlap, so ShowKindCaption must leave just one of them visible.
  b.Text("SubChId (0..63):", 116, 29, 52, 8, SS_LEFT, 1258);
  b.Text("FIDCId (0..63):", 117, 29, 48, 8, SS_LEFT, 1259);
  b.Text("SCId (0..fff):", 116, 29, 39, 8, SS_LEFT, 1260);
  b.Combo(1096, 113, 40, 80, 142, CBS_DROPDOWNLIST);
  b.GroupBox("Language", 12, 87, 190, 94);
  b.CheckBox(1263, "European Language", 20, 107, 81, 10);
  b.Text("European", 27, 129, 32, 8, SS_LEFT, 1269);
  b.Text("Other", 27, 130, 18, 8, SS_LEFT, 1270);
  ComboBox* european = b.Combo(1264, 63, 126, 114, 96, CBS_DROPDOWNLIST);
  // The line index serves as the language code, so the names must stay in code order and the combo
  // unsorted.
  for (const char* name : languages::kEuropean) european->AddString(name);
  ComboBox* other = b.Combo(1267, 63, 127, 114, 74, CBS_DROPDOWNLIST);
  for (const char* name : languages::kOther) other->AddString(name);
  b.Text("Language Code (0..ff)", 64, 156, 73, 8, SS_LEFT, 1262);
  b.Edit(1268, 143, 153, 32, 14);
  OkButton(b, "OK", 39, 191, 41, 14);
  b.PushButton(1265, "Cancel", 139, 191, 41, 14);
}

void CComponentLanguageDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, 1263, m_bEuropean);
  platform::DDX_Text(dx, 1268, m_strLanguageCode);
  platform::DDV_MaxChars(dx, m_strLanguageCode, 2);
}

void CComponentLanguageDlg::ShowKindCaption(int kind) {
  ShowIds({1258}, kind == kStream);
  ShowIds({1260}, kind == kPacket);
  ShowIds({1259}, kind == kFidc);
}

void CComponentLanguageDlg::FillIdCombo(int kind) {
  platform::ComboBox* combo = ComboAt(1096);
  if (!combo) return;
  combo->ResetContent();
  combo->AddString(kind == kPacket ? "(SCId not defined)" : kind == kFidc ? "(FIDCId not defined)" : "(Subch not defined)");
  CDataLists* lists = DataLists();
  if (!lists) return;
  for (const CComponentEntry& c : lists->MciComponents()) {
    switch (kind) {
      case kStream:
        if (c.GetKind() == kComponentAudio || c.GetKind() == kComponentData) combo->AddString(Format("%d", c.GetNumber()));
        break;
      case kPacket:
        // SCIds are listed in hex and the other ids in decimal; the search in InitFigDialog has to
        // parse with the same base.
        if (c.GetKind() == kComponentPacket && c.GetSCId() >= 0) combo->AddString(Format("%x", c.GetSCId()));
        break;
      case kFidc:
        if (c.GetKind() == kComponentFidc) combo->AddString(Format("%d", c.GetNumber()));
        break;
      default:
        break;
    }
  }
}

void CComponentLanguageDlg::InitFigDialog() {
  UpdateData(false);  // the framework's initialisation shows the members first
  // 1. the kind
  SetChecked(1255, m_nKind == kStream);
  SetChecked(1457, m_nKind == kPacket);
  SetChecked(1256, m_nKind == kFidc);
  ShowKindCaption(m_nKind);
  // 2. and 3. the id
  FillIdCombo(m_nKind);
  platform::ComboBox* combo = ComboAt(1096);
  if (combo) {
    combo->SetCurSel(0);
    if (m_nId != -1) {
      // In packet mode an m_nId of 31 finds the line "1f", since that text is parsed as hex. An id
      // that is not listed leaves the placeholder selected.
      for (int i = 1; i < combo->GetCount(); ++i) {
        long value = -1;
        if (ParseNumberStrict(combo->GetLBText(i), value, m_nKind == kPacket ? 'x' : 'd') && value == m_nId) {
          combo->SetCurSel(i);
          break;
        }
      }
    }
  }
  // 4. the language
  if (!m_strLanguageCode.empty())
    OnChangeLanguageCode();
  else if (platform::ComboBox* european = ComboAt(1264))
    european->SetCurSel(kGermanLine);
  // 5. the list of the check
  OnEuropeanLanguage();
}

// Refilling the combo loses the selected id, so the placeholder is selected again. m_nKind is left
// alone, because EncodeFig takes the kind from the radio buttons.
void CComponentLanguageDlg::OnKind(int kind) {
  // Saves the typed code first, because the UpdateData(false) at the end writes the members back
  // over the controls.
  UpdateData(true);
  ShowKindCaption(kind);
  FillIdCombo(kind);
  if (platform::ComboBox* combo = ComboAt(1096)) combo->SetCurSel(0);
  UpdateData(false);
}

void CComponentLanguageDlg::OnEuropeanLanguage() {
  UpdateData(true);
  platform::ComboBox* european = ComboAt(1264);
  platform::ComboBox* other = ComboAt(1267);
  ShowIds({1264, 1269}, m_bEuropean != 0);
  ShowIds({1267, 1270}, m_bEuropean == 0);
  if (m_bEuropean) {
    if (european && european->GetCurSel() >= 0) SetTextOf(1268, Format("%02x", european->GetCurSel()));
  } else {
    // A line of the other list is not itself a code, so OtherLineCode translates it.
    if (other && other->GetCurSel() >= 0) SetTextOf(1268, Format("%02x", languages::OtherLineCode(other->GetCurSel())));
  }
}

void CComponentLanguageDlg::OnSelchangeEuropeanLanguage() {
  platform::ComboBox* european = ComboAt(1264);
  if (european && european->GetCurSel() >= 0) SetTextOf(1268, Format("%02x", european->GetCurSel()));
}

void CComponentLanguageDlg::OnSelchangeOtherLanguage() {
  platform::ComboBox* other = ComboAt(1267);
  if (other && other->GetCurSel() >= 0) SetTextOf(1268, Format("%02x", languages::OtherLineCode(other->GetCurSel())));
}

void CComponentLanguageDlg::OnChangeLanguageCode() {
  UpdateData(true);
  const int before = m_bEuropean;
  std::string text = TextOf(1268).substr(0, 50);
  // The check also protects std::stol below, which throws on text that is not a number.
  if (CheckNumberField(text, 2, 0xFF, 0, 'x') != kNumberValid) return;  // an invalid text changes nothing
  const int code = static_cast<int>(std::stol(text, nullptr, 16));
  if (code <= 43) {
    if (platform::ComboBox* european = ComboAt(1264)) european->SetCurSel(code);
    m_bEuropean = 1;
  } else {
    m_bEuropean = 0;
    const int line = languages::OtherCodeLine(code);
    if (platform::ComboBox* other = ComboAt(1267); other && line >= 0) other->SetCurSel(line);
  }
  // The check box must show the new m_bEuropean before OnEuropeanLanguage runs, as that method
  // reads it back from the control.
  UpdateData(false);
  // Without a change of list the call is left out, so a typed "8" is not rewritten as "08" here.
  if (m_bEuropean != before) OnEuropeanLanguage();
}

// The kind and id come straight from the controls, but the code comes from its member and is only
// as fresh as the last UpdateData(true).
CFigList* CComponentLanguageDlg::EncodeFig() {
  CComponentLanguageValues v;
  v.m_pItem = m_pItem;
  v.m_bPacketMode = IsChecked(1457);
  v.m_bFidc = IsChecked(1256);
  if (platform::ComboBox* combo = ComboAt(1096)) v.m_strIdCombo = combo->GetWindowText();
  v.m_strLanguageCode = m_strLanguageCode;
  CComponentLanguageCoder coder(Context());
  CFigList* list = coder.Encode(v);
  // The coder may have changed the code text, so it is taken back, but only after a successful
  // encoding.
  if (list) m_strLanguageCode = v.m_strLanguageCode;
  return list;
}

int CComponentLanguageDlg::DecodeFig() {
  CComponentLanguageValues v;
  CComponentLanguageCoder coder(nullptr);
  const int result = coder.Decode(m_pItem, v);
  if (result == 0 && m_pItem) {
    m_nKind = v.m_nKind;
    m_nId = v.m_nId;
    // Pads the code to two digits: "8" becomes "08" and an empty text "00". InitFigDialog derives
    // the European flag from it later.
    m_strLanguageCode = v.m_strLanguageCode.size() < 2 ? std::string(2 - v.m_strLanguageCode.size(), '0') + v.m_strLanguageCode
                                                        : v.m_strLanguageCode;
  }
  return result;
}

}  // namespace vyd::figencoding
