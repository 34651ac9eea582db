/*
 * Carries a component trigger between a stored item, the dialog's members and its controls.
 * DecodeFig fills the members and InitFigDialog shows them; the handlers then refill the component
 * combo and show or hide fields as the form and flags change. The combos are not part of the data
 * exchange: their lines are texts that are parsed again when EncodeFig gathers the values for the
 * coder. The label format of the fill methods and the keywords of the parse methods therefore
 * belong together.
 */
#include "figencoding/ui/dialogs/ComponentTriggerDlg.h"

#include <QLineEdit>

#include <cstdio>

#include "common/Format.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/TriggerDateCoders.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

namespace {

// The controls that appear and disappear together with the time flag 1421, captions included.
constexpr std::initializer_list<int> kTimeIds = {1422, 1423, 1424, 1002, 1425, 1426, 1427, 1428, 1429, 1430};

// The number behind a keyword of the line ("%x" or "%d"), -1 when there is none.
long NumberAfter(const std::string& line, const char* keyword, bool hex) {
  // From "SCId= 01f, SubCh= 08, PA= 3ff" the keyword "SubCh=" gives 8 and "PA=" in hex gives 1023.
  const size_t at = line.find(keyword);
  if (at == std::string::npos) return -1;
  long value = -1;
  // The blank in the format skips the space after the keyword. "%ld" reads decimal even with a
  // leading zero, so "08" is 8 and not a bad octal number.
  if (std::sscanf(line.c_str() + at + std::string(keyword).size(), hex ? " %lx" : " %ld", &value) != 1) return -1;
  return value;
}

// True for an empty label as well as for one made of blanks.
bool BlankLabel(const std::string& label) { return label.find_first_not_of(' ') == std::string::npos; }

}  // namespace

CComponentTriggerDlg::CComponentTriggerDlg(CNeloView* view)
    : CInfoFigDialog(view, 20, platform::DialogTemplate{183, "Nelo: Service Component Trigger (0/20)", 362, 300}) {
  MapCommand(1417, [this] { OnLongForm(); });
  MapNotify(1420, platform::CBN_SELCHANGE, [this] { OnSelchangePacketFlag(); });
  // Once a line is picked, the read-only text of a component missing from the list no longer
  // applies, so it is hidden.
  MapNotify(1006, platform::CBN_SELCHANGE, [this] { ShowIds({1435}, false); });
  MapCommand(1421, [this] { OnTimePresent(); });
  MapCommand(1431, [this] { OnSugPresent(); });
  MapNotify(1316, platform::CBN_SELCHANGE, [this] { OnSelchangeMscFic(); });
  MapNotify(1433, platform::CBN_SELCHANGE, [this] { ShowIds({1436}, false); });
  ResetFields();
}

// Ids use -1 for "not set". The SUG may take the whole 32-bit range, which leaves no spare value,
// so m_bSugValid tells whether m_nSug holds one.
void CComponentTriggerDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bLongForm = 0;
  m_strScTy.clear();
  m_strLfn.clear();
  m_bTimePresent = m_bTimeEffective = 0;
  m_strHours.clear();
  m_strMinutes.clear();
  m_strScca.clear();
  m_bSugPresent = 0;
  m_strComponentText.clear();
  m_strSugText.clear();
  m_bFic = m_bLongPacket = m_bEndOfService = 0;
  m_nSubChId = m_nScId = m_nPacketAddress = m_nCaId = -1;
  m_nSug = 0;
  m_bSugValid = 0;
}

void CComponentTriggerDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.GroupBox("Service Component Description", 7, 7, 347, 115);
  b.CheckBox(1417, "Long Form", 20, 23, 53, 15);
  b.Text("MSC/ FIC Flag", 23, 46, 50, 11, SS_LEFT, 1418);
  b.Combo(1316, 76, 45, 215, 37, CBS_DROPDOWNLIST,
          {"0 / MSC in stream mode and SubChId identifies Subchannel", "1 / FIC and FIDCId identifies component"});
  b.Text("Packet Flag", 32, 71, 41, 13, SS_LEFT, 1419);
  b.Combo(1420, 75, 70, 140, 33, CBS_DROPDOWNLIST, {"0 / Short Packet SC Description", "1 / Long Packet SC Description"});
  b.Text("SC Identifier", 33, 96, 40, 11);
  b.Combo(1006, 75, 95, 140, 69, CBS_DROPDOWNLIST);
  b.Edit(1435, 75, 108, 140, 10, ES_AUTOHSCROLL | ES_READONLY)->hide();
  GetDlgItem(1435)->setEnabled(false);
  b.Text("A/D SCTy (0..3f)", 241, 96, 55, 10, SS_LEFT, 1434);
  b.Edit(1001, 300, 95, 40, 12);
  b.Text("LFN and Time Interpretation", 23, 134, 48, 18);
  b.Combo(1007, 75, 136, 140, 33, CBS_DROPDOWNLIST, {"0 / Beginning of Service Broadcast", "1 / End of Service Broadcast"});
  b.Text("Logical Frame Number (0..1fff)", 245, 135, 52, 18);
  b.Edit(1233, 300, 136, 40, 12);
  b.CheckBox(1421, "Time, CAId and SCCA present", 20, 166, 112, 15);
  b.CheckBox(1422, "Time field effective", 20, 186, 76, 14);
  b.GroupBox("Time", 150, 163, 205, 36, 1423);
  b.Text("Hours (0..23)", 156, 177, 43, 10, SS_LEFT, 1424);
  b.Edit(1002, 200, 176, 40, 12);
  b.Text("Minutes (0..59)", 248, 177, 48, 10, SS_LEFT, 1425);
  b.Edit(1426, 300, 176, 40, 12);
  b.Text("Condit. Access Id", 14, 216, 55, 11, SS_LEFT, 1427);
  // Here too the line number is the conditional access id, and InitFigDialog selects by it.
  b.Combo(1428, 75, 215, 100, 50, CBS_DROPDOWNLIST, {"0 / No access control", "1 / NR-MSK", "2 / Eurocrypt EN 50094"});
  b.Text("SCCA (0..ffff)", 254, 216, 42, 11, SS_LEFT, 1429);
  b.Edit(1430, 300, 215, 40, 12);
  b.CheckBox(1431, "Service User Group present", 20, 241, 103, 13);
  b.Text("Service User Group (0..ffffffff)", 145, 240, 52, 20, SS_LEFT, 1432);
  b.Combo(1433, 200, 241, 140, 55, CBS_DROPDOWNLIST);
  b.Edit(1436, 200, 256, 60, 9, ES_AUTOHSCROLL | ES_READONLY);
  GetDlgItem(1436)->setEnabled(false);
  OkButton(b, "OK", 97, 279, 50, 14);
  b.PushButton(IDCANCEL, "Cancel", 205, 279, 50, 14);
}

// Covers check boxes and edits only. Combo selections are read through ComboLine and SelectedText
// where they are needed.
void CComponentTriggerDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Check(dx, 1417, m_bLongForm);
  DDX_Text(dx, 1001, m_strScTy);
  DDX_Text(dx, 1233, m_strLfn);
  DDX_Check(dx, 1421, m_bTimePresent);
  DDX_Check(dx, 1422, m_bTimeEffective);
  DDX_Text(dx, 1002, m_strHours);
  DDX_Text(dx, 1426, m_strMinutes);
  DDX_Text(dx, 1430, m_strScca);
  DDX_Check(dx, 1431, m_bSugPresent);
  DDX_Text(dx, 1435, m_strComponentText);
  DDX_Text(dx, 1436, m_strSugText);
}

int CComponentTriggerDlg::ComboLine(int id) {
  platform::ComboBox* c = ComboAt(id);
  return c ? c->GetCurSel() : -1;
}

void CComponentTriggerDlg::FillScIdCombo(int kind) {
  platform::ComboBox* combo = ComboAt(1006);
  if (!combo) return;
  combo->ResetContent();
  // The placeholder holds none of the keywords with "=", so ParseComponentLine returns -1 for each
  // value when it is selected.
  combo->AddString(kind == 1 ? "(Subch not defined)" : kind == 2 ? "(FIDCId not defined)" : "(Service Comp. not defined)");
  if (CDataLists* lists = DataLists()) {
    // Packet components without an SCId are left out, and for kind 4 also those without a packet
    // address, since their line could not name the component fully.
    for (const CComponentEntry& c : lists->MciComponents()) {
      const int k = c.GetKind();
      if (kind == 1 && (k == kComponentAudio || k == kComponentData))
        combo->AddString(Format("SubCh= %02d", c.GetNumber()));
      else if (kind == 2 && k == kComponentFidc)
        combo->AddString(Format("FIDCId= %02d", c.GetNumber()));
      else if (kind == 3 && k == kComponentPacket && c.GetSCId() >= 0)
        combo->AddString(Format("SCId= %03x", c.GetSCId()));
      else if (kind == 4 && k == kComponentPacket && c.GetSCId() >= 0 && c.GetPacketAddress() >= 0)
        combo->AddString(Format("SCId= %03x, SubCh= %02d, PA= %03x", c.GetSCId(), c.GetNumber(), c.GetPacketAddress()));
    }
  }
  combo->SetCurSel(0);
  ShowIds({1435}, false);
  // The member has to be cleared along with the control: the handlers end with UpdateData(false),
  // which would otherwise bring the old text back.
  m_strComponentText.clear();
  SetTextOf(1435, "");
}

// Works on the selected line, so a caller that wants another line must select it first. A line
// "FIDCId= 05" gives subChId 5 and sets fidc; "SCId= 01f" gives scId 31 and leaves the other two
// at -1.
void CComponentTriggerDlg::ParseComponentLine(int& subChId, int& scId, int& packetAddress, bool* fidc) {
  subChId = scId = packetAddress = -1;
  if (fidc) *fidc = false;
  const std::string line = SelectedText(1006);
  const long sc = NumberAfter(line, "SCId=", true);
  if (sc >= 0 && sc <= 0xFFF) scId = static_cast<int>(sc);
  long sub = NumberAfter(line, "SubCh=", false);
  // The FIDCId is looked for only when the line has no "SubCh=", as both share one output.
  if (sub < 0) {
    sub = NumberAfter(line, "FIDCId=", false);
    if (sub >= 0 && fidc) *fidc = true;
  }
  if (sub >= 0 && sub < 64) subChId = static_cast<int>(sub);
  const long pa = NumberAfter(line, "PA=", true);
  if (pa >= 0 && pa < 1024) packetAddress = static_cast<int>(pa);
}

// Finds the line whose three values all match. Parts that the current form does not carry must be
// passed as -1, because the parsed lines have -1 there too. The combo must be filled, and the form
// check and flag combos set, before the call.
void CComponentTriggerDlg::SelectScId(int subChId, int scId, int packetAddress) {
  platform::ComboBox* combo = ComboAt(1006);
  if (!combo) return;
  for (int i = 1; i < combo->GetCount(); ++i) {
    // The line is selected for the sake of ParseComponentLine, which reads the selection; a match
    // simply leaves it selected.
    combo->SetCurSel(i);
    int s = -1, c = -1, p = -1;
    ParseComponentLine(s, c, p);
    if (s == subChId && c == scId && p == packetAddress) {
      ShowIds({1435}, false);
      m_strComponentText.clear();
      SetTextOf(1435, "");
      return;
    }
  }
  // No line matches, so the placeholder is selected and the stored values go into the read-only
  // text, in the same format as the lines. If a needed part is -1 the text stays empty and hidden.
  // EncodeFig parses the combo line, not this text.
  combo->SetCurSel(0);
  std::string text;
  if (!IsChecked(1417)) {
    if (subChId != -1) text = Format(ComboLine(1316) == 1 ? "FIDCId= %02d" : "SubCh= %02d", subChId);
  } else if (ComboLine(1420) == 1) {
    if (subChId != -1 && scId != -1 && packetAddress != -1)
      text = Format("SCId= %03x, SubCh= %02d, PA= %03x", scId, subChId, packetAddress);
  } else if (scId != -1) {
    text = Format("SCId= %03x", scId);
  }
  m_strComponentText = text;
  SetTextOf(1435, text);
  ShowIds({1435}, !text.empty());
}

void CComponentTriggerDlg::FillSugCombo() {
  platform::ComboBox* combo = ComboAt(1433);
  if (!combo) return;
  combo->ResetContent();
  combo->AddString("(SUG not defined)");
  CDataLists* lists = DataLists();
  // Without SUGs the placeholder is the only line and is not selected here; InitFigDialog selects
  // it afterwards.
  if (!lists || lists->Sugs().IsEmpty()) return;
  for (const CSugEntry& e : lists->Sugs()) {
    const std::string name = e.GetName();
    // The group comes first in eight hex digits, where GetSelectedSug expects it. A group 1f with
    // a blank name reads "0000001f <>".
    combo->AddString(BlankLabel(name) ? Format("%08lx <>", static_cast<unsigned long>(e.GetGroup()))
                                      : Format("%08lx <\"%s\">", static_cast<unsigned long>(e.GetGroup()), name.c_str()));
  }
  combo->SetCurSel(0);
  ShowIds({1436}, false);
  m_strSugText.clear();
  SetTextOf(1436, "");
}

bool CComponentTriggerDlg::GetSelectedSug(uint32_t& value) {
  unsigned long sug = 0;
  const std::string line = SelectedText(1433);
  // The scan stops at the blank after the digits, so "0000001f <>" gives 31. The placeholder
  // starts with a bracket and fails, which leaves value untouched.
  if (std::sscanf(line.c_str(), "%lx", &sug) != 1) return false;
  value = static_cast<uint32_t>(sug);
  return true;
}

void CComponentTriggerDlg::SelectSug(uint32_t value, int valid) {
  platform::ComboBox* combo = ComboAt(1433);
  if (!combo) return;
  if (valid) {
    for (int i = 0; i < combo->GetCount(); ++i) {
      combo->SetCurSel(i);
      uint32_t sug = 0;
      if (GetSelectedSug(sug) && sug == value) {
        ShowIds({1436}, false);
        m_strSugText.clear();
        SetTextOf(1436, "");
        return;
      }
    }
    combo->SetCurSel(0);
    // A valid SUG that is not listed is shown as text, but only while the SUG is switched on.
    if (m_bSugPresent) {
      m_strSugText = Format("%08lx", static_cast<unsigned long>(value));
      SetTextOf(1436, m_strSugText);
      ShowIds({1436}, true);
    }
    return;
  }
  combo->SetCurSel(0);
  ShowIds({1436}, false);
  m_strSugText.clear();
  SetTextOf(1436, "");
}

// The SCTy is hidden just for the long form with a short packet description; the short form and
// the long description both show it.
void CComponentTriggerDlg::ShowScTy() {
  const bool shortDescription = IsChecked(1417) && ComboLine(1420) != 1;
  ShowIds({1434, 1001}, !shortDescription);
}

void CComponentTriggerDlg::InitFigDialog() {
  // Sets the long form check box, which SelectScId reads below.
  UpdateData(false);
  // 1. the description form
  platform::ComboBox* mscFic = ComboAt(1316);
  platform::ComboBox* packet = ComboAt(1420);
  if (m_bLongForm) {
    if (mscFic) mscFic->SetCurSel(0);
    ShowIds({1316, 1418}, false);
    // The packet flag is selected before SelectScId runs, as that method picks its text format by
    // it.
    if (packet) packet->SetCurSel(m_bLongPacket ? 1 : 0);
    ShowIds({1420, 1419}, true);
    if (m_bLongPacket) {
      // Filling comes first: the search needs the lines, and the fill would erase a read-only text
      // set by SelectScId.
      FillScIdCombo(4);
      SelectScId(m_nSubChId, m_nScId, m_nPacketAddress);
    } else {
      FillScIdCombo(3);
      SelectScId(-1, m_nScId, -1);
    }
    ShowIds({1434, 1001}, m_bLongPacket != 0);
  } else {
    if (mscFic) mscFic->SetCurSel(m_bFic ? 1 : 0);
    ShowIds({1316, 1418}, true);
    if (packet) packet->SetCurSel(0);
    ShowIds({1420, 1419}, false);
    // In the short form m_nSubChId holds either number, and m_bFic decides whether it is searched
    // among FIDCIds or sub-channels.
    FillScIdCombo(m_bFic ? 2 : 1);
    SelectScId(m_nSubChId, -1, -1);
    ShowIds({1434, 1001}, true);
  }
  // 2. the interpretation
  if (platform::ComboBox* c = ComboAt(1007)) c->SetCurSel(m_bEndOfService ? 1 : 0);
  // 3. time and CA
  ShowIds(kTimeIds, m_bTimePresent != 0);
  if (platform::ComboBox* c = ComboAt(1428)) c->SetCurSel(m_bTimePresent && (m_nCaId == 1 || m_nCaId == 2) ? m_nCaId : 0);
  // 4. the SUG
  FillSugCombo();
  if (m_bSugPresent) {
    SelectSug(m_nSug, m_bSugValid);
    ShowIds({1432, 1433}, true);
  } else {
    if (platform::ComboBox* c = ComboAt(1433)) c->SetCurSel(0);
    ShowIds({1432, 1433}, false);
  }
}

// The check box decides which flag combo is visible and which kind of component is listed. The
// refill returns the component to the placeholder, so it has to be chosen again.
void CComponentTriggerDlg::OnLongForm() {
  UpdateData(true);
  if (m_bLongForm) {
    ShowIds({1418, 1316}, false);
    ShowIds({1419, 1420}, true);
    // The packet flag combo keeps its line while hidden, so an earlier choice applies again on
    // returning to the long form.
    m_bLongPacket = ComboLine(1420) == 1 ? 1 : 0;
    FillScIdCombo(m_bLongPacket ? 4 : 3);
  } else {
    ShowIds({1418, 1316}, true);
    ShowIds({1419, 1420}, false);
    FillScIdCombo(ComboLine(1316) == 1 ? 2 : 1);
  }
  ShowScTy();
  UpdateData(false);
}

// Chooses just between kinds 3 and 4, since this combo is visible only in the long form.
void CComponentTriggerDlg::OnSelchangePacketFlag() {
  UpdateData(true);
  m_bLongPacket = ComboLine(1420) == 1 ? 1 : 0;
  FillScIdCombo(m_bLongPacket ? 4 : 3);
  ShowScTy();
  UpdateData(false);
}

// The counterpart for the short form, whose kinds are 1 and 2.
void CComponentTriggerDlg::OnSelchangeMscFic() {
  UpdateData(true);
  m_bFic = ComboLine(1316) == 1 ? 1 : 0;
  FillScIdCombo(m_bFic ? 2 : 1);
  UpdateData(false);
}

// Changes visibility only; the entered values are not cleared here.
void CComponentTriggerDlg::OnTimePresent() {
  UpdateData(true);
  ShowIds(kTimeIds, m_bTimePresent != 0);
  UpdateData(false);
}

void CComponentTriggerDlg::OnSugPresent() {
  UpdateData(true);
  ShowIds({1432, 1433}, m_bSugPresent != 0);
  UpdateData(false);
}

// Texts and check boxes come from the members, so UpdateData(true) must have run; combo values are
// read directly from the controls.
CFigList* CComponentTriggerDlg::EncodeFig() {
  CComponentTriggerValues v;
  v.m_pItem = m_pItem;
  v.m_bLongForm = m_bLongForm != 0;
  v.m_nPacketFlagSel = ComboLine(1420);
  v.m_nMscFicSel = ComboLine(1316);
  int sub = -1, sc = -1, pa = -1;
  bool fidc = false;
  ParseComponentLine(sub, sc, pa, &fidc);
  v.m_nLineScId = sc;
  // The parser returns both numbers through one variable, and fidc sorts them out: "FIDCId= 05"
  // passes FIDCId 5 and SubChId -1.
  v.m_nLineSubChId = fidc ? -1 : sub;
  v.m_nLineFidcId = fidc ? sub : -1;
  v.m_nLinePacketAddress = pa;
  v.m_strScTy = m_strScTy;
  v.m_bTimePresent = m_bTimePresent != 0;
  v.m_nLfnInterpretationSel = ComboLine(1007);
  v.m_bSugPresent = m_bSugPresent != 0;
  v.m_strLfn = m_strLfn;
  v.m_bTimeEffective = m_bTimeEffective != 0;
  v.m_strHours = m_strHours;
  v.m_strMinutes = m_strMinutes;
  v.m_strCaLine = SelectedText(1428);
  v.m_bCaSelected = ComboLine(1428) >= 0;
  v.m_strScca = m_strScca;
  v.m_strSugLine = SelectedText(1433);
  // The data exchange does not update these members, so they are brought in line with the combos
  // here, before the coder runs and whatever its result.
  m_bLongPacket = v.m_nPacketFlagSel == 1 ? 1 : 0;
  m_bFic = v.m_nMscFicSel == 1 ? 1 : 0;
  m_bEndOfService = v.m_nLfnInterpretationSel == 1 ? 1 : 0;
  uint32_t sug = 0;
  // The line is read only if the SUG is switched on. When it does not parse, m_nSug keeps its
  // earlier value but is marked invalid.
  m_bSugValid = m_bSugPresent && GetSelectedSug(sug) ? 1 : 0;
  if (m_bSugValid) m_nSug = sug;
  CComponentTriggerCoder coder(Context());
  return coder.Encode(v);
}

int CComponentTriggerDlg::DecodeFig() {
  CComponentTriggerValues v;
  CComponentTriggerCoder coder(nullptr);
  const int result = coder.Decode(m_pItem, v);
  // On failure the members keep their earlier values.
  if (result != 0) return result;
  m_bLongForm = v.m_bLongForm ? 1 : 0;
  m_bLongPacket = v.m_bLongPacket ? 1 : 0;
  m_bFic = v.m_bFic ? 1 : 0;
  // Ids that the decoded form does not carry become -1, which SelectScId needs for its comparison.
  // The long form with a short description keeps the SCId alone; with a long description it keeps
  // all three.
  m_nScId = v.m_bLongForm ? v.m_nScId : -1;
  m_nSubChId = !v.m_bLongForm || v.m_bLongPacket ? v.m_nSubChId : -1;
  m_nPacketAddress = v.m_bLongForm && v.m_bLongPacket ? v.m_nPacketAddress : -1;
  m_strScTy = v.m_strScTy;
  m_bTimePresent = v.m_bTimePresent ? 1 : 0;
  m_bEndOfService = v.m_bEndOfService ? 1 : 0;
  m_bSugPresent = v.m_bSugPresent ? 1 : 0;
  m_strLfn = v.m_strLfn;
  m_bTimeEffective = v.m_bTimeEffective ? 1 : 0;
  m_strHours = v.m_strHours;
  m_strMinutes = v.m_strMinutes;
  // The conditional access id belongs to the time group, so it counts only when that group is
  // present.
  m_nCaId = v.m_bTimePresent ? v.m_nCaId : -1;
  m_strScca = v.m_strScca;
  m_nSug = static_cast<uint32_t>(v.m_nSug);
  m_bSugValid = v.m_bSugValid ? 1 : 0;
  return 0;
}

}  // namespace vyd::figencoding
