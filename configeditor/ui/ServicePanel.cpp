// The "Service" group of the info view: a service's id in its parts, type, local flag,
// CA id and labels, or a service component's SCIdS and labels.
#include <QCheckBox>
#include <QPushButton>

#include "common/Cp1252.h"
#include "common/Format.h"
#include "configeditor/ExtLabel.h"
#include "configeditor/IdPools.h"
#include "configeditor/ui/ComboListBox.h"
#include "configeditor/ui/ComponentPages.h"
#include "configeditor/ui/InfoView.h"
#include "configeditor/ui/LabelRichEdit.h"
#include "configeditor/ui/PictureLabel.h"
#include "labelcontrol/MirrelCtrl.h"
#include "platform/MessageService.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {

using mci::_TE_SERVICE;
using mci::_TU_SERVICE;
using platform::FAILED;
using platform::SUCCEEDED;

namespace {
constexpr const char16_t* kBlank16 = u"                ";

// A zero mask prints empty quotes without looking at the short label, so SCIdS 2 with mask 0 reads
// SCIdS: 2 ShortLabel: "" in the node's status. ServiceText follows the same rule.
std::string ComponentText(int scids, const LabelRecord& r, const std::u16string& shortLabel) {
  return r.mask ? Format("SCIdS: %d ShortLabel: \"%s\"", scids, Utf16ToUtf8(shortLabel).c_str())
                : Format("SCIdS: %d ShortLabel: \"\"", scids);
}
std::string ServiceText(const std::string& sid, const LabelRecord& r, const std::u16string& shortLabel, int caid,
                        int local) {
  return r.mask ? Format("SID: %s ShortLabel: \"%s\" CAId: %d Local: %d", sid.c_str(), Utf16ToUtf8(shortLabel).c_str(),
                         caid, local)
                : Format("SID: %s ShortLabel: \"\" CAId: %d Local: %d", sid.c_str(), caid, local);
}
// Compares the whole text from the start of the list and gives a negative index when nothing
// matches. Several callers then add the missing text themselves.
int FindText(platform::ComboBox* list, const std::string& text) { return list->FindStringExact(-1, text); }
}  // namespace

CServicePanel::CServicePanel(CSplitter_InfoView& view, CSplitter_WorkView& work, CVYD_GUIDoc& doc)
    : CInfoPanel(view, work, doc) {
  // The groups are shown and hidden as a whole. Items 1011, 1099 and 1103 belong to neither group,
  // so Show has to handle them one by one.
  for (int id : {1029, 1065, 1027, 1068, 1028, 1031, 1071, 1032, 1072, 1073, 1033, 1074, 1187, 1106, 1182, 1216, 1107,
                 1217})
    m_ServiceGroup.Add(Item(id));
  for (int id : {1093, 1094, 1096, 1097, 1098, 1218, 1108, 1219}) m_ComponentGroup.Add(Item(id));
}

labelcontrol::CMirrelCtrl* CServicePanel::Label(int id) const {
  return m_View.GetDlgItemAs<labelcontrol::CMirrelCtrl>(id);
}

// Reloads the panel from the caret of the service tree: a root item is taken as a service, an item
// with a parent as a service component. The fields set here are the stored state that the change
// handlers, IsPending and OnModify compare with or write back, so Show has to run before them.
// While label control 1187 does not exist, nothing is touched.
bool CServicePanel::Show() {
  if (!Label(1187)) return false;
  const HTREEITEM caret = m_Work.m_ServiceTree.GetSelectedItem();
  // Cleared before the caret is tested, so that IsPending answers false when no item is selected.
  m_bHasSId = false;
  if (!caret) {
    Item(1011)->hide();
    m_ServiceGroup.Show(false);
    m_ComponentGroup.Show(false);
    Item(1099)->hide();
    Message(1103, kNoServiceSelected);
    return false;
  }
  CTreeNode* node = m_Work.m_ServiceTree.GetItemData(caret);
  m_SId = static_cast<uint32_t>(node->GetSId());
  m_bHasSId = true;
  if (m_Work.m_ServiceTree.GetParentItem(caret)) {
    Item(1099)->show();
    m_ServiceGroup.Show(false);
    m_ComponentGroup.Show(true);
    m_bComponent = true;
    m_SCIdS = static_cast<uint8_t>(node->GetSCIdS());
    auto* label = Label(1093);
    label->setEnabled((FigBlockLow(m_Doc.m_pProfile.get(), 1) & 0x10) == 0);
    // Indexing creates the inner map and an empty record when there are none. An empty hexLabel is
    // shown as the blank label, and IsPending makes the same substitution, so a component without
    // a label does not count as modified.
    const LabelRecord& r = m_Doc.m_ComponentLabels[m_SId][m_SCIdS];
    label->SetHexLabel(r.hexLabel.empty() ? std::string(kBlankHexLabel) : r.hexLabel);
    label->SetSelctedChars(r.mask);
    platform::SetWindowText(Item(1096), Utf16ToUtf8(label->GetUnicodeShortLabel()));
    auto ext = m_Doc.m_ExtComponentLabels.find(m_SId);
    // The extended label controls are hidden only if the service has no extended component labels
    // at all and this component's label is 16 blanks.
    if (ext == m_Doc.m_ExtComponentLabels.end() && r.unicodeLabel == kBlank16) {
      for (int id : {1218, 1108, 1219}) Item(id)->hide();
    } else {
      std::u16string text;
      if (ext != m_Doc.m_ExtComponentLabels.end()) {
        auto it = ext->second.find(m_SCIdS);
        if (it != ext->second.end()) {
          CExtLabel l(kExtLabelCapacity);
          LoadExtLabel(l, it->second);
          l.ExchangeRichEdit(*m_View.GetDlgItemAs<CLabelRichEdit>(1218), false, false);
          text = l.GetText();
        }
      }
      // Without this the rich edit would keep the text of the component selected before.
      if (text.empty()) m_View.GetDlgItemAs<CLabelRichEdit>(1218)->SetWindowText(u"");
      for (int id : {1218, 1108, 1219}) Item(id)->show();
    }
    auto* scids = List(1098);
    scids->ResetContent();
    // One hexadecimal digit per SCIdS, 0 to F, with the number itself as item data: entry 10 reads
    // "A" and carries 10. Later code takes the number from the item data, because deleting entries
    // shifts the indexes.
    for (int i = 0; i < 16; ++i) scids->SetItemData(scids->AddString(Format("%0.1X", i)), i);
    if (SUCCEEDED(m_Doc.m_pServices->GetService(m_SId, &m_Type, &m_Service))) {
      // True for an audio component in a program service and for a component that is not audio in
      // a data service.
      const bool primaryKind = (m_Type == _TE_SERVICE::PROG) == (node->GetStreamKind() == kAudio);
      for (size_t i = 0; i < m_Service.P.NComp && i < mci::kServiceRecordEntries; ++i) {
        const uint8_t s = m_Service.P.SCIdS[i];
        // The component's own number has to stay in the list so that it can be selected below. 255
        // has no entry among 0 to F. Every other number in use is taken out, which keeps two
        // components of a service from getting the same one.
        if (s == 255 || s == m_SCIdS) continue;
        const int index = FindText(scids, Format("%0.1X", s));
        if (index >= 0) scids->DeleteString(index);
      }
      const bool first = m_Service.P.NComp > 0 && m_Service.P.SCIdS[0] == m_SCIdS;
      // A component in the first entry, of the service's main kind, may only move to a lower
      // number. With SCIdS 2 here and 5 used by another component, the list ends as 0, 1, 2. The
      // loop runs backwards so that a deletion does not shift the entries still to be tested.
      if (first && primaryKind)
        for (int i = scids->GetCount() - 1; i >= 0; --i)
          if (scids->GetItemData(i) > m_SCIdS) scids->DeleteString(i);
    }
    scids->SetCurSel(FindText(scids, Format("%0.1X", m_SCIdS)));
    Post(1098);
    if (node->m_Status.find("Predefined") != std::string::npos) {
      const LabelRecord& stored = m_Doc.m_ComponentLabels[m_SId][m_SCIdS];
      node->m_Status = ComponentText(m_SCIdS, stored, label->GetUnicodeShortLabel());
    }
  } else {
    m_bComponent = false;
    const LabelRecord& r = m_Doc.m_ServiceLabels[m_SId];
    auto* label = Label(1187);
    label->SetHexLabel(r.hexLabel.empty() ? std::string(kBlankHexLabel) : r.hexLabel);
    label->SetSelctedChars(r.mask);
    // m_Type and m_Service are filled here and decide how the id is split and which lists are
    // used, so a service that cannot be read ends the display.
    if (FAILED(m_Doc.m_pServices->GetService(m_SId, &m_Type, &m_Service))) {
      m_ServiceGroup.Show(false);
      Message(1103, kNoServiceSelected);
      return false;
    }
    m_ServiceGroup.Show(true);
    auto ext = m_Doc.m_ExtServiceLabels.find(m_SId);
    auto* rich = m_View.GetDlgItemAs<CLabelRichEdit>(1216);
    if (ext != m_Doc.m_ExtServiceLabels.end()) {
      CExtLabel l(kExtLabelCapacity);
      LoadExtLabel(l, ext->second);
      l.ExchangeRichEdit(*rich, false, false);
    } else {
      rich->SetWindowText(u"");
    }
    const bool data = m_Type == _TE_SERVICE::DATA;
    // The padding to 8 or 4 digits makes the fixed positions below valid for small ids too. Data
    // id E2C12345 splits into ECC "E2", country 'C' and reference "12345"; program id D123 has no
    // ECC and splits into 'D' and "123".
    m_SIdText = data ? Format("%0.8X", m_SId) : Format("%0.4X", m_SId);
    m_Ecc = data ? m_SIdText.substr(0, 2) : std::string();
    m_Country = data ? m_SIdText[2] : m_SIdText[0];
    m_Reference = data ? m_SIdText.substr(3) : m_SIdText.substr(1);
    // the operator types at most the digits of the service's kind
    if (auto* edit = dynamic_cast<CHexEdit*>(Item(1029))) edit->SetLimitText(data ? 8 : 4);
    platform::SetWindowText(Item(1029), m_SIdText);
    m_View.GetDlgItemAs<QCheckBox>(1073)->setChecked(m_Service.P.Local != 0);
    List(1033)->SetCurSel(m_Service.P.CAId);
    const uint32_t blocked = FigBlockLow(m_Doc.m_pProfile.get(), 1);
    label->setEnabled((blocked & (data ? 0x20 : 0x02)) == 0);
    Item(1028)->setVisible(data);
    // Writing the type runs the chain of the id's parts.
    platform::SetWindowText(Item(1027), data ? "data" : "program");
    OnTypeTextChanged();
    if (node->m_Status.find("Predefined") != std::string::npos)
      node->m_Status = ServiceText(m_SIdText, r, label->GetUnicodeShortLabel(), m_Service.P.CAId, m_Service.P.Local);
    Item(1099)->show();
    m_ComponentGroup.Show(false);
  }
  // Item 1099 is shared: OnCountryChanged writes the country's name into it for a service, so the
  // component view has to put its own caption back.
  if (m_bComponent) platform::SetWindowText(Item(1099), "SCIdS:");
  Item(1103)->hide();
  Item(1011)->hide();
  return true;
}

// First step in rebuilding the id lists. A program service goes straight to the country list 1031,
// a data service starts with the ECC list 1028, which OnEccChanged reads to fill the countries.
// The parts m_Ecc, m_Country and m_Reference must be set before.
void CServicePanel::OnTypeTextChanged() {
  const std::string type = platform::GetWindowText(Item(1027));
  if (type == "program") {
    auto* country = List(1031);
    CComboListBox box(*country);
    m_Doc.m_Model.FillCountryCombo(box, "", "PSId");
    const std::string own(1, m_Country);
    // If the filled list lacks the service's own country digit, it is added, so that the present
    // id can still be shown. Its item data is the character code: '5' is stored as 53.
    int index = FindText(country, own);
    if (index < 0) {
      index = country->AddString(own);
      country->SetItemData(index, static_cast<unsigned char>(m_Country));
    }
    country->SetCurSel(index);
    Post(1031);
    Item(1028)->hide();
  } else if (type == "data") {
    auto* ecc = List(1028);
    CComboListBox box(*ecc);
    m_Doc.m_Model.FillEccCombo(box, "DSId");
    int index = FindText(ecc, m_Ecc);
    if (index < 0) index = ecc->AddString(m_Ecc);
    ecc->SetCurSel(index);
    Post(1028);
    Item(1028)->show();
  }
}

void CServicePanel::OnEccChanged() {
  auto* ecc = List(1028);
  auto* country = List(1031);
  // Emptied before the selection is tested, so that no countries of an earlier ECC remain when
  // none is selected.
  country->ResetContent();
  if (ecc->GetCurSel() < 0) return;
  const std::string selected = ecc->GetLBText(ecc->GetCurSel());
  CComboListBox box(*country);
  m_Doc.m_Model.FillCountryCombo(box, selected, "DSId");
  int index = 0;
  // The own country digit is added only under the service's own ECC; under another ECC the first
  // country offered is selected.
  if (selected == m_Ecc) {
    const std::string own(1, m_Country);
    index = FindText(country, own);
    if (index < 0) {
      index = country->AddString(own);
      country->SetItemData(index, static_cast<unsigned char>(m_Country));
    }
  }
  country->SetCurSel(index);
  Post(1031);
}

void CServicePanel::OnCountryChanged() {
  auto* reference = List(1032);
  reference->ResetContent();
  auto* country = List(1031);
  if (country->GetCurSel() < 0) return;
  const std::string c = country->GetLBText(country->GetCurSel());
  if (c.empty()) return;
  const bool data = m_Type == _TE_SERVICE::DATA;
  std::string ecc;
  // Only a data service needs an ECC to narrow its ids; without a selected one the reference list
  // stays empty.
  if (data) {
    auto* eccList = List(1028);
    if (eccList->GetCurSel() < 0) return;
    ecc = eccList->GetLBText(eccList->GetCurSel());
  }
  CComboListBox box(*reference);
  m_Doc.m_Model.FillServiceIdCombo(box, ecc, c[0], data ? "DSId" : "PSId");
  int index = 0;
  // The service's own reference belongs in the list only when country and, for data, ECC are those
  // of the present id. Otherwise the first entry is selected.
  if (c[0] == m_Country && (!data || ecc == m_Ecc)) {
    index = FindText(reference, m_Reference);
    if (index < 0) {
      reference->InsertString(0, m_Reference);
      // The item data has to be the full id, not just the reference digits, because
      // OnReferenceChanged formats it directly into the id edit.
      reference->SetItemData(0, static_cast<intptr_t>(m_SId));
      index = 0;
    }
  }
  reference->SetCurSel(index);
  Post(1032);
  auto* picture = m_View.GetDlgItemAs<CPictureLabel>(1182);
  const std::string name =
      m_Doc.m_Model.ShowCountry(*picture, data ? ecc : std::string(VYD_ProgramECC), c[0], 75, 37);
  platform::SetWindowText(Item(1099), name);
}

// Changes only the text of the id edit. The configuration, pools and labels keep the old id until
// OnModify reads that edit.
void CServicePanel::OnReferenceChanged() {
  auto* reference = List(1032);
  if (reference->GetCurSel() < 0) return;
  const auto sid = static_cast<uint32_t>(reference->GetItemData(reference->GetCurSel()));
  platform::SetWindowText(Item(1029), m_Type == _TE_SERVICE::DATA ? Format("%0.8X", sid) : Format("%0.4X", sid));
  UpdateModify();
}

void CServicePanel::OnComponentLabelChanged() {
  platform::SetWindowText(Item(1096), Utf16ToUtf8(Label(1093)->GetUnicodeShortLabel()));
  UpdateModify();
}

// Compares the controls with the stored values; UpdateModify shows item 1011 only while they
// differ. For a component without a selected SCIdS the answer is false, even if its label was
// edited.
bool CServicePanel::IsPending() {
  if (!m_bHasSId) return false;
  if (m_bComponent) {
    auto* scids = List(1098);
    if (scids->GetCurSel() < 0) return false;
    if (scids->GetItemData(scids->GetCurSel()) != m_SCIdS) return true;
    const LabelRecord& r = m_Doc.m_ComponentLabels[m_SId][m_SCIdS];
    return Label(1093)->GetHexLabel() != (r.hexLabel.empty() ? std::string(kBlankHexLabel) : r.hexLabel) ||
           Label(1093)->GetSelctedChars() != r.mask;
  }
  const long typed = HexValueOf(platform::GetWindowText(Item(1029)));
  const int local = m_View.GetDlgItemAs<QCheckBox>(1073)->isChecked() ? 1 : 0;
  const LabelRecord& r = m_Doc.m_ServiceLabels[m_SId];
  return typed != static_cast<long>(m_SId) || local != m_Service.P.Local || List(1033)->GetCurSel() != m_Service.P.CAId ||
         Label(1187)->GetHexLabel() != (r.hexLabel.empty() ? std::string(kBlankHexLabel) : r.hexLabel) ||
         Label(1187)->GetSelctedChars() != r.mask;
}

void CServicePanel::UpdateModify() { Item(1011)->setVisible(IsPending()); }

// Writes the controls back in steps, the configuration object before the document's maps and the
// tree. False means a step was refused.
bool CServicePanel::OnModify() {
  const HTREEITEM caret = m_Work.m_ServiceTree.GetSelectedItem();
  CTreeNode* node = m_Work.m_ServiceTree.GetItemData(caret);
  if (!node) return false;
  if (m_bComponent) {
    auto* label = Label(1093);
    const std::string text = LabelItemText(label->GetUnicodeLabel(), kNoScLabel);
    auto* scids = List(1098);
    const auto next = static_cast<uint8_t>(scids->GetCurSel() < 0 ? m_SCIdS : scids->GetItemData(scids->GetCurSel()));
    auto& labels = m_Doc.m_ComponentLabels[m_SId];
    if (next != m_SCIdS) {
      const auto cmpId = static_cast<uint16_t>(node->GetCompId());
      // The number is changed by removing the component and adding it again under the new one. If
      // the adding is refused, it is put back under the old number, and labels and node have not
      // been touched yet.
      if (!Succeeded(m_Doc.m_pServices->RemoveComponentFromService(m_SId, m_SCIdS))) return false;
      if (!Succeeded(m_Doc.m_pServices->AddComponentToService(m_SId, next, cmpId))) {
        m_Doc.m_pServices->AddComponentToService(m_SId, m_SCIdS, cmpId);
        return false;
      }
      // Only the type is carried over, since hex label, mask and text are written from the control
      // below. The extended label has no such source and is moved as a whole.
      LabelRecord moved = labels[m_SCIdS];
      labels.erase(m_SCIdS);
      LabelRecord fresh;
      fresh.type = moved.type;
      labels[next] = fresh;
      auto ext = m_Doc.m_ExtComponentLabels.find(m_SId);
      if (ext != m_Doc.m_ExtComponentLabels.end() && ext->second.count(m_SCIdS)) {
        ExtLabelRecord keep = ext->second[m_SCIdS];
        ext->second.erase(m_SCIdS);
        ext->second[next] = keep;
      }
      node->SetSCIdS(next);
      m_Work.m_ServiceTree.SortServiceComponents(m_Work.m_ServiceTree.GetParentItem(caret));
      // Has to be set before the record is looked up below, or the label would be written under
      // the old number.
      m_SCIdS = next;
    }
    LabelRecord& r = labels[m_SCIdS];
    r.hexLabel = label->GetHexLabel();
    r.mask = static_cast<uint16_t>(label->GetSelctedChars());
    r.unicodeLabel = label->GetUnicodeLabel();
    m_Work.m_ServiceTree.SetItemText(node->m_hItem, text);
    node->m_Status = ComponentText(m_SCIdS, r, label->GetUnicodeShortLabel());
    // Run again because the set of free SCIdS and the upper limit depend on the number just
    // stored.
    Show();
    UpdateModify();
    return true;
  }
  const int local = m_View.GetDlgItemAs<QCheckBox>(1073)->isChecked() ? 1 : 0;
  // No selection gives -1, which becomes CA id 0.
  const int caid = std::max(0, List(1033)->GetCurSel());
  auto* label = Label(1187);
  // Refused before anything is changed. Unlike a service component, whose blank label is replaced
  // by a text in the tree, a service needs a label that is not 16 blanks.
  if (label->GetLabel() == std::string(16, ' ')) {
    platform::AfxMessageBox(kDefineLabel);
    return false;
  }
  const bool data = m_Type == _TE_SERVICE::DATA;
  const long typed = HexValueOf(platform::GetWindowText(Item(1029)));
  // The id keeps its whole width: a program service id has 16 bits, a data service id 32.
  // A wider one typed would be cut on its way into the configuration while the pools and
  // the labels moved with the whole value, so it is refused; a number too large for the
  // parse reads as the largest value and is refused the same way.
  if (typed > (data ? 0xFFFFFFFFL : 0xFFFFL)) {
    platform::AfxMessageBox(data ? kDataSIdTooWide : kProgramSIdTooWide);
    return false;
  }
  if (typed >= 0 && static_cast<uint32_t>(typed) != m_SId) {
    const auto next = static_cast<uint32_t>(typed);
    // The configuration decides first; if it refuses the id, pools, node and label maps still hold
    // the old one.
    const platform::HRESULT hr = data ? m_Doc.m_pServices->ChangeDataServiceId(m_SId, next)
                                      : m_Doc.m_pServices->ChangeProgramServiceId(static_cast<uint16_t>(m_SId),
                                                                                  static_cast<uint16_t>(next));
    if (!Succeeded(hr)) return false;
    const char* pool = data ? "DSId" : "PSId";
    m_Doc.m_Model.ReserveId(pool, next);
    m_Doc.m_Model.ReleaseId(pool, m_SId);
    node->SetSId(static_cast<int>(next));
    // Rekeys one map. A map without the old id is left alone, so no empty entry appears under the
    // new id.
    auto move = [this, next](auto& map) {
      auto it = map.find(m_SId);
      if (it == map.end()) return;
      auto value = std::move(it->second);
      map.erase(it);
      map[next] = std::move(value);
    };
    move(m_Doc.m_ServiceLabels);
    move(m_Doc.m_ComponentLabels);
    move(m_Doc.m_ExtServiceLabels);
    move(m_Doc.m_ExtComponentLabels);
    m_SId = next;
  }
  // Works on a copy so that m_Service, which IsPending compares with, changes only after the
  // configuration has accepted the values.
  _TU_SERVICE value = m_Service;
  value.P.Local = static_cast<uint8_t>(local);
  value.P.CAId = static_cast<uint8_t>(caid);
  if (!Succeeded(m_Doc.m_pServices->ChangeService(m_SId, m_Type, value))) return false;
  m_Service = value;
  const std::string text = LabelItemText(label->GetUnicodeLabel(), kNoServiceLabel);
  LabelRecord& r = m_Doc.m_ServiceLabels[m_SId];
  r.hexLabel = label->GetHexLabel();
  r.mask = static_cast<uint16_t>(label->GetSelctedChars());
  r.unicodeLabel = label->GetUnicodeLabel();
  m_Work.m_ServiceTree.SetItemText(node->m_hItem, text);
  // the edit and the tree show the service's id in its kind's digits, whatever form it was
  // typed in (an empty edit leaves the id as it was)
  const std::string sidText = data ? Format("%0.8X", m_SId) : Format("%0.4X", m_SId);
  platform::SetWindowText(Item(1029), sidText);
  node->m_Status = ServiceText(sidText, r, label->GetUnicodeShortLabel(), caid, local);
  label->setFocus();
  m_ComponentGroup.Show(false);
  UpdateModify();
  return true;
}

}  // namespace vyd::configeditor
