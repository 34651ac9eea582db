/*
 * Moves one service and its EId list between the stored item, the controls and the coder.
 * DecodeFig fills the members, InitFigDialog builds the selectors and shows the members, and
 * EncodeFig gathers the controls for the coder. In between, the handlers of the service and
 * ensemble controls follow one pattern: UpdateData(true), a call that works on m_serviceSelector
 * or m_ensembleSelector, then UpdateData(false). The selectors point at control ports and text
 * members of the dialog, so BuildSelectors has to run before the first such call.
 */
#include "figencoding/ui/dialogs/OeServicesDlg.h"

#include <QCheckBox>
#include <QLabel>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/LsaOeServicesCoders.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {
// The other-ensemble services of both widths, typed freely.
constexpr int kOeServiceFlags = kServiceTyped | kServiceOe16 | kServiceOe32;

// Checks one hexadecimal field; a bad one is reported under the given name and gives false, so the
// caller only has to leave. The text is a modifiable reference, and OnInsertEId passes local
// copies so that its members stay as typed.
bool CheckField(std::string& text, int width, long maximum, const char* name) {
  const int code = CheckNumberField(text, width, maximum, 0, 'x');
  if (code == kNumberValid) return true;
  ReportValueError(code, name);
  return false;
}
}  // namespace

COeServicesDlg::COeServicesDlg(CNeloView* view)
    : CInfoFigDialog(view, 24, platform::DialogTemplate{158, "Nelo: Other Ensemble Services (0/24)", 268, 295}) {
  // OK and Cancel have ids of their own in this template, so both are mapped by hand; OkButtonId
  // and CancelButtonId must name the same two.
  MapCommand(1167, [this] { OnOK(); });
  MapCommand(1168, [this] { OnCancel(); });
  MapCommand(1162, [this] { OnInsertEId(); });
  MapCommand(1163, [this] { OnDeleteEId(); });
  MapNotify(1161, platform::LBN_SELCHANGE, [this] { OnSelchangeEIdList(); });
  MapCommand(1048, [this] { OnDataService(); });
  MapNotify(1008, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  // An id is a country digit from a combo plus a reference from an edit, so both controls of a
  // pair lead to the same handler.
  MapNotify(1007, platform::CBN_SELCHANGE, [this] { OnChangeServiceId(); });
  MapNotify(1153, platform::EN_CHANGE, [this] { OnChangeServiceId(); });
  MapNotify(1160, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(); });
  MapNotify(1316, platform::CBN_SELCHANGE, [this] { OnSelchangeEnsemble(); });
  MapNotify(1164, platform::CBN_SELCHANGE, [this] { OnChangeEnsembleId(); });
  MapNotify(1165, platform::EN_CHANGE, [this] { OnChangeEnsembleId(); });
  ResetFields();
}

void COeServicesDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bLongSId = 0;
  m_nEIdCount = 0;
  m_strEIds.clear();
  m_strServiceId.clear();
  m_strServiceRef.clear();
  m_strCaId.clear();
}

void COeServicesDlg::CreateControls(platform::DialogBuilder& b) {
  using namespace platform;
  b.CheckBox(1048, "Data Service", 10, 5, 62, 10);
  b.GroupBox("Service Id", 7, 23, 254, 79);
  b.Text("Service", 34, 40, 25, 8, SS_LEFT, 1191);
  b.Combo(1008, 66, 38, 120, 91, CBS_DROPDOWNLIST);
  b.Text(" Country Id (0..f)", 10, 59, 52, 10);
  b.Combo(1007, 65, 58, 80, 176, CBS_DROPDOWNLIST);
  b.Text("Service Ref. (0..fff)", 156, 61, 62, 8, SS_LEFT, 1152);
  // Shares its place with the caption above: three hex digits belong to the 16-bit SId, five to
  // the 32-bit one. It starts hidden, and both captions are handed to the service selector.
  b.Text("Service Ref. (0..fffff)", 152, 61, 66, 8, SS_LEFT, 1151)->hide();
  b.Edit(1153, 221, 57, 33, 14);
  b.Text("Extend. Country Code (0..ff)", 87, 82, 89, 10, SS_LEFT, 1157)->hide();
  b.Combo(1160, 178, 80, 76, 216, CBS_DROPDOWN);
  b.GroupBox("Conditional Access", 7, 107, 254, 32, 1158);
  b.Text("CAId:", 21, 122, 18, 8, SS_LEFT, 1353);
  b.Combo(1006, 45, 121, 103, 46, CBS_DROPDOWNLIST | CBS_SORT, {"0 /No access control", "1 /NR-MSK", "2 /Eurocrypt"});
  b.GroupBox("List of Other Ensemble Id's", 7, 147, 254, 122);
  b.List(1161, 20, 168, 45, 79, LBS_NOTIFY);
  b.GroupBox("Other Ensemble Id", 81, 166, 176, 79);
  b.Text("Ensemble", 94, 180, 33, 10);
  b.Combo(1316, 130, 179, 120, 90, CBS_DROPDOWNLIST);
  b.Text("Country Id (0..f)", 131, 200, 34, 8, SS_LEFT, 1171);
  b.Combo(1164, 169, 199, 80, 98, CBS_DROPDOWNLIST);
  b.Text("Ensemble Ref. (0...fff)", 144, 224, 68, 11, SS_LEFT, 1170);
  b.Edit(1165, 216, 221, 33, 14);
  b.PushButton(1162, "Insert", 107, 248, 44, 12);
  b.PushButton(1163, "Del", 176, 248, 44, 12);
  OkButton(b, "OK", 62, 274, 50, 14);
  b.PushButton(1168, "Cancel", 149, 274, 50, 14);
}

void COeServicesDlg::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Text(dx, 1165, m_strEnsembleRef);
  DDV_MaxChars(dx, m_strEnsembleRef, 3);
  DDX_Text(dx, 1153, m_strServiceRef);
  // Five digits suit the reference of a 32-bit SId; the three-digit range of a 16-bit one is not
  // enforced at this point.
  DDV_MaxChars(dx, m_strServiceRef, 5);
  DDX_CBString(dx, 1160, m_strEcc);
}

// Wraps the controls in ports owned by the dialog and hands their raw pointers to the two
// selectors. The controls must exist by now, and whenever the ports are replaced the selectors
// must be assigned again, or they would point at destroyed ports.
void COeServicesDlg::BuildSelectors() {
  m_serviceCombo = std::make_unique<CComboPort>(ComboAt(1008));
  m_eccCombo = std::make_unique<CComboPort>(ComboAt(1160));
  m_countryCombo = std::make_unique<CComboPort>(ComboAt(1007));
  m_eccCaption = std::make_unique<CControlPort>(GetDlgItem(1157));
  m_referenceEdit = std::make_unique<CControlPort>(GetDlgItem(1153));
  m_caption16 = std::make_unique<CControlPort>(GetDlgItem(1152));
  m_caption32 = std::make_unique<CControlPort>(GetDlgItem(1151));
  m_longSIdCheck = std::make_unique<CCheckPort>(CheckAt(1048));
  m_serviceSelector = ServiceSelector{m_serviceCombo.get(), m_eccCombo.get(), &m_strEcc, m_eccCaption.get(),
                                      m_countryCombo.get(), m_referenceEdit.get(), &m_strServiceRef,
                                      m_caption16.get(), m_caption32.get(), m_longSIdCheck.get()};
  m_ensembleCombo = std::make_unique<CComboPort>(ComboAt(1316));
  m_eidCountryCombo = std::make_unique<CComboPort>(ComboAt(1164));
  m_ensembleRefEdit = std::make_unique<CControlPort>(GetDlgItem(1165));
  m_ensembleSelector =
      EnsembleSelector{m_ensembleCombo.get(), m_eidCountryCombo.get(), m_ensembleRefEdit.get(), &m_strEnsembleRef};
}

void COeServicesDlg::InitFigDialog() {
  UpdateData(false);
  // 1. the selectors
  BuildSelectors();
  CDataLists* lists = DataLists();
  // 2. the SId and its width
  long sid = 0;
  const bool hasSid = !m_strServiceId.empty() && ParseNumberStrict(m_strServiceId, sid, 'x');
  // Eight hex digits make 32 bits, so such an id forces the long form. The width has to be settled
  // before the combo is filled, because the fill and the selection below both take it.
  if (m_strServiceId.size() == 8) m_bLongSId = 1;
  if (lists) {
    // 3. the other-ensemble services of the width, the SId typed
    lists->FillServiceCombo(kOeServiceFlags, m_bLongSId, 1, &m_serviceSelector);
    // 4. the stored SId
    if (hasSid) lists->SelectService(static_cast<unsigned long>(sid), m_bLongSId, 0, &m_serviceSelector);
  }
  // 5. the CA line
  if (platform::ComboBox* ca = ComboAt(1006)) {
    int line = 0;
    for (int i = 0; i < ca->GetCount(); ++i)
      if (ca->GetLBText(i).rfind(m_strCaId, 0) == 0) {
        line = i;
        break;
      }
    ca->SetCurSel(line);
  }
  // 6. ensembles
  if (lists) lists->FillEnsembleCombo(&m_ensembleSelector, -1);
  // 7. the EIds
  if (platform::ListBox* list = ListAt(1161)) {
    list->ResetContent();
    // Bounded by the count and by the vector's size, so a count that is too large cannot read past
    // the end.
    for (int i = 0; i < m_nEIdCount && i < static_cast<int>(m_strEIds.size()); ++i) list->AddString(m_strEIds[static_cast<size_t>(i)]);
    list->SetCurSel(0);
  }
  // Called directly so that the ensemble controls show the first EId, or id 0 if no line is
  // selected, and the member texts reach the edits.
  OnSelchangeEIdList();
}

// m_pItem separates a stored FIG from a new one. With the service controls disabled, the CA id and
// the EId list can still be edited.
void COeServicesDlg::AfterCreate() {
  if (m_pItem)
    DisableServiceCombo();
  else
    EnableServiceCombo();
}

void COeServicesDlg::EnableServiceCombo() { EnableIds({1048, 1008, 1160, 1007, 1153}, true); }
void COeServicesDlg::DisableServiceCombo() { EnableIds({1048, 1008, 1160, 1007, 1153}, false); }

void COeServicesDlg::OnInsertEId() {
  UpdateData(true);
  // Only the leading digit of the country line counts; an empty text gives an empty string here,
  // not an exception. With country "e" and reference "1c2" the line added below is "e1c2". Nothing
  // is added if either check fails.
  std::string country = TextOf(1164).substr(0, 1);
  if (!CheckField(country, 1, 0xF, "EId: Country Id")) return;
  std::string reference = m_strEnsembleRef;
  if (!CheckField(reference, 3, 0xFFF, "Ensemble Reference")) return;
  if (platform::ListBox* list = ListAt(1161)) list->AddString(country + reference);
}

void COeServicesDlg::OnDeleteEId() {
  platform::ListBox* list = ListAt(1161);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel >= 0) list->DeleteString(sel);
  if (list->GetCount() > 0) list->SetCurSel(sel > 0 ? sel - 1 : 0);
}

void COeServicesDlg::OnSelchangeEIdList() {
  platform::ListBox* list = ListAt(1161);
  const int sel = list ? list->GetCurSel() : -1;
  if (sel >= 0)
    SelectEnsembleIdText(list->GetText(sel), &m_ensembleSelector);
  else
    SelectEnsembleId(0, &m_ensembleSelector);
  UpdateData(false);
}

void COeServicesDlg::OnSelchangeEnsemble() {
  UpdateData(true);
  SelectEnsembleIdText(SelectedText(1316), &m_ensembleSelector);
  UpdateData(false);
}

void COeServicesDlg::OnChangeEnsembleId() {
  UpdateData(true);
  int eid = 0;
  // The ensemble is selected only when the read returns 0; any other result leaves the selection
  // as it was.
  if (ReadEnsembleId(&m_ensembleSelector, eid) == 0) SelectEnsembleId(eid, &m_ensembleSelector);
  UpdateData(false);
}

void COeServicesDlg::OnDataService() {
  UpdateData(true);
  // The check box holds the width while the window is open. m_bLongSId is not updated here, and
  // EncodeFig reads the box as well.
  if (CDataLists* lists = DataLists()) lists->FillServiceCombo(kOeServiceFlags, IsChecked(1048) ? 1 : 0, 1, &m_serviceSelector);
  UpdateData(false);
}

void COeServicesDlg::OnSelchangeService() {
  UpdateData(true);
  if (CDataLists* lists = DataLists()) lists->SelectServiceText(SelectedText(1008), &m_serviceSelector);
  UpdateData(false);
}

// Reads the SId from the country, reference and width controls and selects it again through the
// same selector, which brings the service combo into step with what was typed. The width that was
// read is passed on with the id.
void COeServicesDlg::OnChangeServiceId() {
  UpdateData(true);
  if (CDataLists* lists = DataLists()) {
    unsigned long sid = 0;
    int longSId = 0, configuration = 0;
    lists->ReadServiceId(&m_serviceSelector, sid, longSId, configuration);
    lists->SelectService(sid, longSId, 0, &m_serviceSelector);
  }
  UpdateData(false);
}

void COeServicesDlg::OnSelchangeEcc() {
  UpdateData(true);
  // The ECC combo can be typed into, so its text and its selected line are separate things; the
  // chosen line replaces what UpdateData(true) just fetched, before the SId is read again.
  m_strEcc = SelectedText(1160);
  UpdateData(false);
  OnChangeServiceId();
}

// Takes most values from the controls but the service reference from its member, so
// UpdateData(true) must have run since the last edit. The ECC is read as text because it may be
// typed; the country and CA combos allow only listed lines.
CFigList* COeServicesDlg::EncodeFig() {
  COeServicesValues v;
  v.m_pItem = m_pItem;
  v.m_bDataService = IsChecked(1048);
  v.m_strEccCombo = TextOf(1160);
  v.m_strCountryCombo = SelectedText(1007);
  v.m_strServiceRef = m_strServiceRef;
  v.m_strCaLine = SelectedText(1006);
  // The EIds come from the list box, because Insert and Del change only that and leave m_strEIds
  // alone.
  if (platform::ListBox* list = ListAt(1161)) v.m_eidLines = list->Lines();
  COeServicesCoder coder(Context());
  CFigList* list = coder.Encode(v);
  // On failure m_pItem keeps its old value, so the dialog still refers to the item it was opened
  // with.
  if (list) m_pItem = v.m_pItem;
  return list;
}

// A failed decode returns the coder's result before any member is written.
int COeServicesDlg::DecodeFig() {
  COeServicesValues v;
  COeServicesCoder coder(nullptr);
  const int result = coder.Decode(m_pItem, v);
  if (result != 0) return result;
  m_bLongSId = v.m_bLongSId ? 1 : 0;
  m_strServiceId = v.m_strServiceId;
  m_strCaId = v.m_strCaId;
  m_strEIds.clear();
  // Pads to four digits so that the first character is the country digit: "1c2" becomes "01c2".
  // The size test also keeps the unsigned subtraction from wrapping on longer text.
  for (const std::string& eid : v.m_strEIds) m_strEIds.push_back(eid.size() < 4 ? std::string(4 - eid.size(), '0') + eid : eid);
  m_nEIdCount = static_cast<int>(m_strEIds.size());
  return 0;
}

}  // namespace vyd::figencoding
