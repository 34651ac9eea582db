// The "Component" group of the info view: the selected component's fields as the
// configuration object holds them, checked and written back with ChangeComponent.
#include <QLineEdit>
#include <QPushButton>

#include "common/Format.h"
#include "configeditor/EditorApp.h"
#include "configeditor/ui/ComboListBox.h"
#include "configeditor/ui/ComponentPages.h"
#include "configeditor/ui/InfoView.h"
#include "platform/MessageService.h"

namespace vyd::configeditor {

using mci::_TE_COMPONENT;
using mci::_TU_COMPONENT;
using platform::FAILED;
using platform::SUCCEEDED;

namespace {
// One row of a combo box: the text shown and the number kept behind it as item data. ReadFields
// works with the number, not the text.
struct Entry {
  const char* text;
  intptr_t value;
};
// Show picks one of the three audio lists by the stream's dabPlus: 0 gives kAscty, 1 gives
// kAsctyDab, and other values give kAsctyAll, which holds the rows of both.
const std::vector<Entry> kAscty = {{"Foreground", 0}, {"Background", 1}, {"Multichannel", 2}};
const std::vector<Entry> kAsctyDab = {{"DAB+", 63}};
const std::vector<Entry> kAsctyAll = {{"Foreground", 0}, {"Background", 1}, {"Multichannel", 2}, {"DAB+", 63}};
const std::vector<Entry> kDscty = {{"Unspecified", 0}, {"TMC", 1},  {"EWS", 2},      {"ITTS", 3},
                                   {"Paging", 4},      {"TDC", 5},  {"EIPP", 59},    {"MOT", 60},
                                   {"No DSCTy", 61},   {"Prop Ext Table", 62}, {"Gen Ext Table", 63}};
const std::vector<Entry> kFidcDscty = {{"TMC", 1}, {"EWS", 2}, {"Paging", 4}, {"Prop Ext Table", 62}, {"Gen Ext Table", 63}};

// The value is attached at the index AddString returns, so a row keeps its own value wherever the
// list puts it.
void Fill(platform::ComboBox* list, const std::vector<Entry>& entries) {
  list->ResetContent();
  for (const Entry& e : entries) list->SetItemData(list->AddString(e.text), e.value);
}
// Gives the first row whose item data equals the value, or -1 if there is none. Show hands the
// result straight to SetCurSel.
int FindData(platform::ComboBox* list, intptr_t value) {
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetItemData(i) == value) return i;
  return -1;
}
// An editable combo yields what stands in its line edit, which may match no row; otherwise the
// text of the selected row is taken.
std::string EditText(platform::ComboBox* list) {
  return list->lineEdit() ? list->lineEdit()->text().toStdString() : list->GetLBText(list->GetCurSel());
}
}  // namespace

CComponentPanel::CComponentPanel(CSplitter_InfoView& view, CSplitter_WorkView& work, CVYD_GUIDoc& doc)
    : CInfoPanel(view, work, doc) {
  // The message field 1102 is left out of m_All, so hiding the panel in Show does not hide the
  // message that explains it.
  for (int id : {1006, 1014, 1015, 1026, 1061, 1013, 1062, 1024, 1063, 1025, 1064, 1012, 1016, 1017, 1007, 1060, 1010})
    m_All.Add(Item(id));
  // The delete button belongs to the work view but disappears together with the panel, so Show has
  // to bring it back once a component is loaded.
  m_All.Add(work.m_pDeleteComponent);
  m_Scca.Add({Item(1013), Item(1062)});
  m_Packet.Add({Item(1025), Item(1064), Item(1024), Item(1063)});
  m_Fidc.Add({Item(1026), Item(1061)});
  m_ExtDscty.Add({Item(1012), Item(1017)});
  m_Id.Add({Item(1007), Item(1060)});
}

// Loads the selected component into m_Kind and m_Value, the pair OnFieldChanged compares the
// controls with, then fills and shows what that kind needs. Lists are filled before a row in them
// is selected. With no selection, or when the object does not deliver the component, the panel is
// hidden and the message set; the result is true even then.
bool CComponentPanel::Show() {
  CTreeNode* node = m_Work.m_ComponentTree.GetSelectedNode();
  if (!node) {
    m_All.Show(false);
    Message(1102, kNoComponentSelected);
    return true;
  }
  m_CmpId = static_cast<uint16_t>(node->GetCompId());
  platform::SetWindowText(Item(1007), Format("%0.4d", m_CmpId));
  auto* scty = List(1006);
  // The general data list is the starting point. The audio and FIDC branches below replace it;
  // stream mode and packet components keep it.
  Fill(scty, kDscty);
  platform::SetWindowText(Item(1014), "DSCTy:");
  if (FAILED(m_Doc.m_pComponents->GetComponent(m_CmpId, &m_Kind, &m_Value))) {
    m_All.Show(false);
    Message(1102, kNoComponentSelected);
    return true;
  }
  auto* fidc = List(1026);
  auto* scid = List(1024);
  fidc->ResetContent();
  scid->ResetContent();
  const int kind = node->GetStreamKind();
  const StreamRecord* stream = node->m_pStream;
  // The node's stream kind and the kind reported by the object must agree before the lists special
  // to that kind are filled.
  if (kind == kAudio && m_Kind == _TE_COMPONENT::A) {
    platform::SetWindowText(Item(1014), "ASCTy:");
    const int dab = stream ? stream->dabPlus : 2;
    Fill(scty, dab == 1 ? kAsctyDab : dab == 0 ? kAscty : kAsctyAll);
  } else if (kind == kMscPacket && m_Kind == _TE_COMPONENT::P) {
    CComboListBox box(*scid);
    m_Doc.m_Model.FillIdCombo(box, "SCId", 100);
    // The component's own SCId is added after the ids from the model and selected, so the current
    // value can be shown and kept.
    const int index = scid->AddString(Format("%0.3X", m_Value.P.SCId));
    scid->SetItemData(index, m_Value.P.SCId);
    scid->SetCurSel(index);
    Post(1024);
    // A single row leaves nothing to change to, so the list is then disabled.
    scid->setEnabled(scid->GetCount() != 1);
    auto* pa = List(1025);
    CComboListBox paBox(*pa);
    m_Doc.m_Model.FillPacketAddressCombo(paBox, m_Value.P.STID, 100);
    // Control 1026 serves two kinds: the DG flag here, the FIDCId in the FIDC branch. ReadFields
    // returns either one as fidcOrDg.
    Fill(fidc, {{"0", 0}, {"1", 1}});
  } else if (kind == kFidc && m_Kind == _TE_COMPONENT::F) {
    Fill(scty, kFidcDscty);
    CComboListBox box(*fidc);
    m_Doc.m_Model.FillIdCombo(box, "FIDCId", 100);
    const int index = fidc->AddString(Format("%0.2d", m_Value.F.FIDCId));
    fidc->SetItemData(index, m_Value.F.FIDCId);
    fidc->SetCurSel(index);
    Post(1026);
    fidc->setEnabled(fidc->GetCount() != 1);
  }
  m_Id.Show(true);
  // Kinds share these two labels, so both are hidden here and shown again below with the text that
  // fits.
  Item(1014)->hide();
  Item(1017)->hide();
  if (m_Kind == _TE_COMPONENT::F) platform::SetWindowText(Item(1061), "FIDCId:");
  platform::SetWindowText(Item(1016), "");
  if (m_Kind == _TE_COMPONENT::E) {
    auto* spid = List(1015);
    CComboListBox box(*spid);
    m_Doc.m_Model.FillIdCombo(box, "SPID", 100);
    // The list's own form ("%0.3X"): one SPId is listed once.
    const std::string own = Format("%0.3X", m_Value.E.SPID);
    int index = spid->FindStringExact(-1, own);
    if (index < 0) {
      // Reached only for an SPId the list lacks. It calls ReleaseId on the model, so merely
      // showing a component can touch the SPID pool.
      m_Doc.m_Model.ReleaseId("SPID", m_Value.E.SPID);
      index = spid->AddString(own);
      spid->SetItemData(index, m_Value.E.SPID);
    }
    spid->SetCurSel(index);
    spid->show();
    platform::SetWindowText(Item(1014), "SPID:");
    Item(1014)->show();
    platform::SetWindowText(Item(1016), Format("%0.4d", m_Value.E.ExtCmpId));
    Item(1016)->show();
    platform::SetWindowText(Item(1017), "ExtCmpId:");
    Item(1017)->show();
  } else {
    Item(1015)->hide();
    Item(1016)->hide();
  }
  if (m_Kind == _TE_COMPONENT::P) {
    auto* pa = List(1025);
    const std::string text = Format("%0.3X", m_Value.P.PA);
    int index = pa->FindStringExact(-1, text);
    if (index < 0) {
      // The component's own address gets a row when the model did not offer it, as otherwise there
      // would be nothing to select.
      index = pa->AddString(text);
      pa->SetItemData(index, m_Value.P.PA);
    }
    pa->SetCurSel(index);
    m_Packet.Show(true);
    List(1026)->SetCurSel(m_Value.P.DG ? 1 : 0);
    platform::SetWindowText(Item(1061), "DG flag:");
    m_Fidc.Show(true);
  } else if (m_Kind == _TE_COMPONENT::F) {
    m_Packet.Show(false);
    m_Fidc.Show(true);
  } else {
    m_Packet.Show(false);
    m_Fidc.Show(false);
  }
  // ReadFields parses this edit for every kind, visible or not. Text left over from the component
  // shown before could make it refuse the present one.
  platform::SetWindowText(Item(1012), "");
  auto* scca = List(1013);
  auto addScca = [scca](uint32_t value) {
    // These two values get no address row: 0xC0 is what ReadFields assigns to the ECM,EMM caption,
    // and 0xFFFFFFFF is what OnModify prints as N.
    if (value == 0xC0 || value == 0xFFFFFFFF) return;
    const std::string text = Format("%0.4X", value);
    // Show does not reset this list, so addresses of earlier components stay in it. The search
    // prevents a second row for the same value; 0x1A2 is listed as 01A2.
    if (scca->FindStringExact(-1, text) < 0) scca->SetItemData(scca->AddString(text), static_cast<intptr_t>(value));
  };
  uint32_t sccaValue = 0xFFFFFFFF;
  uint8_t sctyValue = 0;
  switch (m_Kind) {
    case _TE_COMPONENT::A:
      sccaValue = m_Value.A.SCCA;
      sctyValue = m_Value.A.SCTy;
      addScca(sccaValue);
      m_ExtDscty.Show(false);
      break;
    case _TE_COMPONENT::S:
    case _TE_COMPONENT::P:
    case _TE_COMPONENT::F: {
      const uint16_t ext = m_Kind == _TE_COMPONENT::S ? m_Value.S.ExtDSCTy
                           : m_Kind == _TE_COMPONENT::P ? m_Value.P.ExtDSCTy
                                                        : m_Value.F.ExtDSCTy;
      sccaValue = m_Kind == _TE_COMPONENT::S ? m_Value.S.SCCA : m_Kind == _TE_COMPONENT::P ? m_Value.P.SCCA : m_Value.F.SCCA;
      sctyValue = m_Kind == _TE_COMPONENT::S ? m_Value.S.SCTy : m_Kind == _TE_COMPONENT::P ? m_Value.P.SCTy : m_Value.F.SCTy;
      addScca(sccaValue);
      // 0xFFFF means that no ExtDSCTy is set and appears as an empty edit.
      platform::SetWindowText(Item(1012), ext == 0xFFFF ? std::string() : Format("%0.3X", ext));
      Item(1012)->show();
      platform::SetWindowText(Item(1017), "ExtDSCTy:");
      Item(1017)->show();
      break;
    }
    default: break;
  }
  if (m_Kind != _TE_COMPONENT::E) {
    m_Scca.Show(true);
    scty->show();
    Item(1014)->show();
    scty->SetCurSel(FindData(scty, sctyValue));
    Post(1006);
    scca->SetCurSel(FindData(scca, static_cast<intptr_t>(sccaValue)));
    Post(1013);
  } else {
    scty->hide();
    m_Scca.Show(false);
  }
  // A predefined component is written back at once with the values shown. On success OnModify
  // replaces the status text, so the next Show does not repeat this.
  if (node->m_Status.find("Predefined") != std::string::npos) OnModify();
  Item(1010)->hide();
  Item(1102)->hide();
  m_Work.m_pDeleteComponent->show();
  return true;
}

// For data components the ExtDSCTy controls appear only with types 60 (MOT) and 61 (No DSCTy);
// choosing TMC, value 1, hides them. Hiding does not empty the edit. Audio and external components
// skip this step.
void CComponentPanel::OnSCTyChanged() {
  const intptr_t value = List(1006)->GetCurSel() < 0 ? -1 : List(1006)->GetItemData(List(1006)->GetCurSel());
  if (m_Kind != _TE_COMPONENT::E && m_Kind != _TE_COMPONENT::A) m_ExtDscty.Show(value == 60 || value == 61);
  OnFieldChanged();
}

// Collects the controls into f and returns false at the first refused value, leaving f partly
// filled. An empty or unselected control leaves its default or gives -1. OnFieldChanged passes
// messages as false to test silently while the operator types; OnModify passes true, which adds
// the message box, the focus change and new list rows.
bool CComponentPanel::ReadFields(Fields& f, bool messages) {
  auto fail = [&](const char* text, int id) {
    if (messages) {
      platform::AfxMessageBox(text);
      Item(id)->setFocus();
    }
    return false;
  };
  auto* fidc = List(1026);
  f.fidcOrDg = fidc->GetCurSel() < 0 ? -1 : static_cast<int>(fidc->GetItemData(fidc->GetCurSel()));
  auto* scty = List(1006);
  f.scty = scty->GetCurSel() < 0 ? -1 : static_cast<int>(scty->GetItemData(scty->GetCurSel()));
  auto* scid = List(1024);
  f.scid = scid->GetCurSel() < 0 ? -1 : static_cast<int>(scid->GetItemData(scid->GetCurSel()));
  auto* spid = List(1015);
  if (m_Kind == _TE_COMPONENT::E) {
    const std::string typed = EditText(spid);
    const int sel = spid->GetCurSel();
    // Item data counts only while the text still equals the selected row. Once the operator has
    // typed over it, the text is parsed instead.
    if (sel >= 0 && spid->GetLBText(sel) == typed) {
      f.spid = static_cast<uint32_t>(spid->GetItemData(sel));
    } else if (!typed.empty()) {
      const long v = HexValueOf(typed);
      f.spid = v < 0 ? 0xFFFF : static_cast<uint32_t>(v);
      if (f.spid == OwnSPId()) return fail(kOwnSPIdRefused, 1015);
      // Rows are added only on Modify. Doing it during typing would leave a row for each step:
      // 001, 012 and 123 for the entry 123.
      if (messages) {
        const std::string text = Format("%0.3X", f.spid);
        if (spid->FindStringExact(-1, text) < 0) spid->SetItemData(spid->AddString(text), f.spid);
      }
    }
    // Repeated after the branches because the test above covers typed text only, and the own SPId
    // could also be picked from the list.
    if (f.spid == OwnSPId()) return fail(kOwnSPIdRefused, 1015);
  }
  if (m_Kind == _TE_COMPONENT::P) {
    auto* pa = List(1025);
    const std::string typed = EditText(pa);
    const int sel = pa->GetCurSel();
    if (sel >= 0 && pa->GetLBText(sel) == typed) {
      f.pa = static_cast<uint32_t>(pa->GetItemData(sel));
    } else if (!typed.empty()) {
      const long v = HexValueOf(typed);
      // Text without a leading hex digit gives -1 and is refused, and so is 400, which is 1024 and
      // one past the limit of 1023.
      if (v < 0 || v > 0x3FF) return fail(kPacketAddressRange, 1025);
      f.pa = static_cast<uint32_t>(v);
      if (messages) {
        const std::string text = Format("%0.3X", f.pa);
        if (pa->FindStringExact(-1, text) < 0) pa->SetItemData(pa->AddString(text), f.pa);
      }
    }
  }
  const std::string ext = platform::GetWindowText(Item(1012));
  if (!ext.empty()) {
    const long v = HexValueOf(ext);
    if (v < 0 || v > 0x3FF) return fail(kExtDSCTyRange, 1012);
    f.extDscty = static_cast<uint32_t>(v);
  }
  auto* scca = List(1013);
  const std::string typed = EditText(scca);
  const int sel = scca->GetCurSel();
  if (sel >= 0 && scca->GetLBText(sel) == typed) {
    f.scca = static_cast<uint32_t>(scca->GetItemData(sel));
  } else if (!typed.empty() && typed != "ECM,EMM in subch of SC" && typed != "None") {
    // The ECM,EMM caption must stay out of this branch: HexValueOf would take its first two
    // letters as digits and return 0xEC.
    const long v = HexValueOf(typed);
    if (v >= 0) {
      f.scca = static_cast<uint32_t>(v);
      if (messages) {
        const std::string text = Format("%0.4X", f.scca);
        if (scca->FindStringExact(-1, text) < 0) scca->SetItemData(scca->AddString(text), f.scca);
      }
    }
  } else if (typed == "ECM,EMM in subch of SC") {
    f.scca = 0xC0;
  }
  if (m_Kind == _TE_COMPONENT::E) {
    const std::string id = platform::GetWindowText(Item(1016));
    // This field is decimal, unlike the others. Empty text counts as 0, and strtol stops at the
    // first character that is not a digit, so 12x gives 12.
    const long v = id.empty() ? 0 : std::strtol(id.c_str(), nullptr, 10);
    if (v < 0 || v > 9999) return fail(kExtCmpIdRange, 1016);
    f.extCmpId = static_cast<uint32_t>(v);
  }
  return true;
}

// Decides whether the Modify button 1010 is visible by comparing the controls with m_Value, field
// by field for the current kind.
void CComponentPanel::OnFieldChanged() {
  Fields f;
  if (!ReadFields(f, false)) {
    // Input that cannot be read still offers the button, since pressing it runs the check that
    // tells the operator what is wrong.
    Item(1010)->show();
    return;
  }
  bool differ = false;
  switch (m_Kind) {
    case _TE_COMPONENT::A: differ = f.scty != m_Value.A.SCTy || f.scca != m_Value.A.SCCA; break;
    case _TE_COMPONENT::S:
      differ = f.scty != m_Value.S.SCTy || f.extDscty != m_Value.S.ExtDSCTy || f.scca != m_Value.S.SCCA;
      break;
    case _TE_COMPONENT::P:
      differ = f.scty != m_Value.P.SCTy || f.extDscty != m_Value.P.ExtDSCTy || f.scca != m_Value.P.SCCA ||
               f.scid != m_Value.P.SCId || f.pa != m_Value.P.PA || f.fidcOrDg != m_Value.P.DG;
      break;
    case _TE_COMPONENT::F:
      differ = f.fidcOrDg != m_Value.F.FIDCId || f.scty != m_Value.F.SCTy || f.extDscty != m_Value.F.ExtDSCTy ||
               f.scca != m_Value.F.SCCA;
      break;
    case _TE_COMPONENT::E: differ = f.spid != m_Value.E.SPID || f.extCmpId != m_Value.E.ExtCmpId; break;
  }
  Item(1010)->setVisible(differ);
}

// Writes the controls to the configuration object, then brings the pools, the tree text and the
// panel's cached copy in line. The order matters: if reading, fetching or changing fails, it
// returns false before any of these are touched.
bool CComponentPanel::OnModify() {
  CTreeNode* node = m_Work.m_ComponentTree.GetSelectedNode();
  if (!node) return false;
  Fields f;
  if (!ReadFields(f, true)) return false;
  const auto cmpId = static_cast<uint16_t>(node->GetCompId());
  _TE_COMPONENT kind{};
  _TU_COMPONENT current{};
  if (!Succeeded(m_Doc.m_pComponents->GetComponent(cmpId, &kind, &current))) return false;
  // The change starts from the component as the object holds it now, so members the panel does not
  // edit, such as a packet component's STID, keep their values.
  _TU_COMPONENT value = current;
  auto* scty = List(1006);
  const std::string sctyText = scty->GetLBText(scty->GetCurSel());
  const uint8_t sctyValue = static_cast<uint8_t>(f.scty < 0 ? 0 : f.scty);
  const std::string sccaText = f.scca == 0xFFFFFFFF ? "N" : Format("%.4X", f.scca);
  const std::string extText = f.extDscty == 0xFFFF ? "N" : Format("%.3X", f.extDscty);
  std::string text;
  // The pools change only after the object took the component.
  std::function<void()> bookkeeping;
  switch (kind) {
    case _TE_COMPONENT::E:
      // External components set no bookkeeping, so a changed SPID leaves the model's pools alone
      // here.
      value.E.SPID = static_cast<uint16_t>(f.spid);
      value.E.ExtCmpId = static_cast<uint16_t>(f.extCmpId);
      text = Format("CmpId: %.4d SPID: %.4X ExtCmpId: %.4d", cmpId, value.E.SPID, value.E.ExtCmpId);
      break;
    case _TE_COMPONENT::A:
      value.A.SCTy = sctyValue;
      value.A.SCCA = f.scca;
      text = Format("CmpId: %.4d ASCTy: %s SCCA: %s", cmpId, sctyText.c_str(), sccaText.c_str());
      break;
    case _TE_COMPONENT::S:
      value.S.SCTy = sctyValue;
      value.S.ExtDSCTy = static_cast<uint16_t>(f.extDscty);
      value.S.SCCA = f.scca;
      text = Format("CmpId: %.4d DSCTy: %s ExtDSCTy: %s SCCA: %s", cmpId, sctyText.c_str(), extText.c_str(),
                    sccaText.c_str());
      break;
    case _TE_COMPONENT::P: {
      value.P.SCTy = sctyValue;
      value.P.ExtDSCTy = static_cast<uint16_t>(f.extDscty);
      value.P.SCCA = f.scca;
      // With no row selected the component keeps the SCId it has.
      if (f.scid >= 0) value.P.SCId = static_cast<uint16_t>(f.scid);
      value.P.PA = static_cast<uint16_t>(f.pa);
      // Only the row with value 1 sets the flag; an unselected list, -1, gives 0.
      value.P.DG = static_cast<uint16_t>(f.fidcOrDg == 1 ? 1 : 0);
      // The lambda runs after this block has ended, so it captures both states by value;
      // references would dangle.
      const _TU_COMPONENT old = current;
      const _TU_COMPONENT next = value;
      bookkeeping = [this, old, next] {
        if (next.P.SCId != old.P.SCId) {
          m_Doc.m_Model.ReserveId("SCId", next.P.SCId);
          m_Doc.m_Model.ReleaseId("SCId", old.P.SCId);
        }
        // Addresses are booked per stream. Going from 001 to 002 frees 001 in stream STID and
        // marks 002 as used there.
        if (next.P.PA != old.P.PA) {
          m_Doc.m_Model.ReleasePacketAddress(old.P.STID, old.P.PA);
          m_Doc.m_Model.UsePacketAddress(old.P.STID, next.P.PA);
        }
      };
      text = Format("CmpId: %.4d DSCTy: %s ExtDSCTy: %s SCCA: %s SCId: %.3X PA: %.3X", cmpId, sctyText.c_str(),
                    extText.c_str(), sccaText.c_str(), value.P.SCId, value.P.PA);
      break;
    }
    case _TE_COMPONENT::F: {
      value.F.SCTy = sctyValue;
      value.F.ExtDSCTy = static_cast<uint16_t>(f.extDscty);
      value.F.SCCA = f.scca;
      if (f.fidcOrDg >= 0) value.F.FIDCId = static_cast<uint8_t>(f.fidcOrDg);
      const uint8_t old = current.F.FIDCId, next = value.F.FIDCId;
      bookkeeping = [this, old, next] {
        if (next != old) {
          m_Doc.m_Model.ReserveId("FIDCId", next);
          m_Doc.m_Model.ReleaseId("FIDCId", old);
        }
      };
      text = Format("CmpId: %.4d DSCTy: %s ExtDSCTy: %s SCCA: %s", cmpId, sctyText.c_str(), extText.c_str(),
                    sccaText.c_str());
      break;
    }
  }
  // A refusal by the object ends the call with the pools, the tree and the cached value unchanged.
  if (!Succeeded(m_Doc.m_pComponents->ChangeComponent(cmpId, kind, value))) return false;
  if (bookkeeping) bookkeeping();
  m_Work.m_ComponentTree.SetItemText(node->m_hItem, text);
  node->m_Status = text;
  m_CmpId = cmpId;
  m_Kind = kind;
  // OnFieldChanged compares with this copy, so without the update the button would reappear at the
  // next edit.
  m_Value = value;
  Item(1010)->hide();
  return true;
}

}  // namespace vyd::configeditor
