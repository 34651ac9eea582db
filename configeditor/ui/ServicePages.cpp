/*
 * Dialog pages that gather a service's type and id, its local flag and CA identifier, its label,
 * and the service and SCIdS that take a component. Where one list depends on another, the handler
 * of the first refills the second, selects its first entry and posts that list's change, so a
 * single choice runs down the whole chain. The pages read the id limits, service records and trees
 * they are given and leave their results in their own members when applied. The type and id page
 * also reserves its id in the model at that point.
 */
#include "configeditor/ui/ServicePages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTimer>

#include "common/Cp1252.h"
#include "common/Format.h"
#include "configeditor/IdPools.h"
#include "configeditor/ui/ComboListBox.h"
#include "configeditor/ui/ComponentPages.h"
#include "configeditor/ui/PictureLabel.h"
#include "labelcontrol/MirrelCtrl.h"
#include "platform/MessageService.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {

using platform::FAILED;
using platform::SUCCEEDED;

using platform::CBN_SELCHANGE;

namespace {
// A selection change posted to the page: it runs after the current handler.
void Post(platform::DialogHost* host, int id) {
  // The page's widget is the timer's context, so a change still pending when the widget is
  // destroyed is dropped instead of reaching a dead host.
  QTimer::singleShot(0, host->DialogWidget(), [host, id] { host->SendCommand(id, CBN_SELCHANGE); });
}
}  // namespace

// --- CPP_Service_Type_Id

CPP_Service_Type_Id::CPP_Service_Type_Id(CVYD_GUIDoc& doc)
    : PropertyPage({149, "Service Type and Id", 220, 120}), m_Doc(doc) {
  // The chain runs from type (1085) to ECC (1084, data services only), country (1083), reference
  // (1086) and finally the id field (1077).
  MapNotify(1085, CBN_SELCHANGE, [this] { OnTypeChanged(); });
  MapNotify(1084, CBN_SELCHANGE, [this] { OnEccChanged(); });
  MapNotify(1083, CBN_SELCHANGE, [this] { OnCountryChanged(); });
  MapNotify(1086, CBN_SELCHANGE, [this] { OnReferenceChanged(); });
}

void CPP_Service_Type_Id::CreateControls(platform::DialogBuilder& b) {
  b.Text("Type:", 10, 12, 30, 8);
  b.Combo(1085, 50, 10, 60, 60, platform::CBS_DROPDOWNLIST);
  b.Text("Country:", 10, 32, 35, 8);
  b.Combo(1084, 50, 30, 30, 80, platform::CBS_DROPDOWNLIST | platform::CBS_SORT);
  b.Text("+", 83, 32, 6, 8, platform::SS_LEFT, 1089);
  b.Combo(1083, 90, 30, 25, 80, platform::CBS_DROPDOWNLIST | platform::CBS_SORT);
  b.Text("Reference:", 10, 52, 38, 8);
  b.Combo(1086, 50, 50, 45, 100, platform::CBS_DROPDOWNLIST);
  b.Text("=", 98, 52, 6, 8);
  b.Text("Id (hex):", 10, 72, 38, 8);
  b.Edit(1077, 50, 70, 50, 12, platform::ES_READONLY);
  b.GroupBox("Contry name", 122, 7, 92, 78, 1181);
  b.Control(new CPictureLabel(), 1180, 129, 19, 78, 60);
}

bool CPP_Service_Type_Id::OnInitDialog() {
  PropertyPage::OnInitDialog();
  const IdLimits limits = ReadIdLimits(m_Doc.m_pIdLimits.get());
  uint32_t np = 0, nd = 0;
  // Without a service object both counts stay 0, and the number of services then rules out neither
  // type.
  if (m_Doc.m_pServices) {
    m_Doc.m_pServices->get_NPServ(&np);
    m_Doc.m_pServices->get_NDServ(&nd);
  }
  auto* type = List(1085);
  // A type is offered only while it has a free id and its service count is below the limit. The
  // item data carries the type, not the position: with no program entry, data sits at index 0 but
  // still yields 1.
  if (m_Doc.m_Model.CountFreeIds("PSId") > 0 && static_cast<int64_t>(np) < limits.psPossible)
    type->SetItemData(type->AddString("program"), 0);
  if (m_Doc.m_Model.CountFreeIds("DSId") > 0 && static_cast<int64_t>(nd) < limits.dsPossible)
    type->SetItemData(type->AddString("data"), 1);
  type->SetCurSel(0);
  Post(this, 1085);
  return true;
}

void CPP_Service_Type_Id::OnTypeChanged() {
  auto* type = List(1085);
  // With neither type on offer the list is empty, and the chain stops here.
  if (type->GetCurSel() < 0) return;
  m_Type = static_cast<uint8_t>(type->GetItemData(type->GetCurSel()));
  // A data service needs an ECC before its countries can be listed, so its chain starts at 1084. A
  // program service goes straight to the countries with an empty ECC, and the ECC list and plus
  // sign are hidden.
  if (m_Type == 1) {
    auto* ecc = List(1084);
    CComboListBox box(*ecc);
    m_Doc.m_Model.FillEccCombo(box, "DSId");
    ecc->SetCurSel(0);
    Post(this, 1084);
    ecc->show();
    GetDlgItem(1089)->show();
  } else {
    auto* country = List(1083);
    CComboListBox box(*country);
    m_Doc.m_Model.FillCountryCombo(box, "", "PSId");
    country->SetCurSel(0);
    Post(this, 1083);
    List(1084)->hide();
    GetDlgItem(1089)->hide();
  }
}

void CPP_Service_Type_Id::OnEccChanged() {
  auto* ecc = List(1084);
  const std::string text = ecc->GetLBText(ecc->GetCurSel());
  if (text.empty()) return;
  auto* country = List(1083);
  CComboListBox box(*country);
  m_Doc.m_Model.FillCountryCombo(box, text, "DSId");
  country->SetCurSel(0);
  Post(this, 1083);
}

void CPP_Service_Type_Id::OnCountryChanged() {
  auto* country = List(1083);
  const std::string c = country->GetLBText(country->GetCurSel());
  const std::string ecc = m_Type == 1 ? List(1084)->GetLBText(List(1084)->GetCurSel()) : std::string();
  // c[0] below needs a non-empty country, and a data service needs its ECC as well; otherwise the
  // references, picture and name stay as they were.
  if (c.empty() || (m_Type == 1 && ecc.empty())) return;
  auto* reference = List(1086);
  CComboListBox box(*reference);
  m_Doc.m_Model.FillServiceIdCombo(box, ecc, c[0], m_Type == 1 ? "DSId" : "PSId");
  reference->SetCurSel(0);
  Post(this, 1086);
  auto* group = GetDlgItemAs<QGroupBox>(1181);
  auto* picture = GetDlgItemAs<CPictureLabel>(1180);
  // Program services have no ECC selected on the page, so the country is looked up under the fixed
  // VYD_ProgramECC, although the id list above was filled with an empty one.
  const std::string lookup = m_Type == 1 ? ecc : std::string(VYD_ProgramECC);
  const QRect client = group->contentsRect();
  // The flag leaves room for the group's frame and title: contents of 184 by 156 give a picture of
  // 170 by 126. The returned country name becomes the group's title.
  const std::string name = m_Doc.m_Model.ShowCountry(*picture, lookup, c[0], client.width() - 14, client.height() - 30);
  platform::SetWindowText(group, name);
}

void CPP_Service_Type_Id::OnReferenceChanged() {
  auto* reference = List(1086);
  if (reference->GetCurSel() < 0) return;
  m_SId = static_cast<uint32_t>(reference->GetItemData(reference->GetCurSel()));
  // Data ids show eight hex digits and program ids four, so program id 0x1A2 reads 01A2.
  platform::SetWindowText(GetDlgItem(1077), m_Type == 1 ? Format("%0.8X", m_SId) : Format("%0.4X", m_SId));
}

bool CPP_Service_Type_Id::OnApply() {
  auto* type = List(1085);
  auto* reference = List(1086);
  // The lists are read again because a posted change may not have run yet, which would leave
  // m_Type or m_SId behind what is shown. Without a selection in both, nothing is reserved.
  if (type->GetCurSel() >= 0 && reference->GetCurSel() >= 0) {
    m_Type = static_cast<uint8_t>(type->GetItemData(type->GetCurSel()));
    m_SId = static_cast<uint32_t>(reference->GetItemData(reference->GetCurSel()));
    m_Doc.m_Model.ReserveId(m_Type == 1 ? "DSId" : "PSId", m_SId);
  }
  return PropertyPage::OnApply();
}

// --- CPP_Service_Local_CAId

CPP_Service_Local_CAId::CPP_Service_Local_CAId() : PropertyPage({152, "Service Parameters", 160, 60}) {
  MapCommand(1087, [this] { m_Local = GetDlgItemAs<QCheckBox>(1087)->isChecked() ? 1 : 0; });
}

void CPP_Service_Local_CAId::CreateControls(platform::DialogBuilder& b) {
  b.CheckBox(1087, "Local", 10, 10, 60, 10);
  b.Text("CA Identifier:", 10, 32, 50, 8);
  // The position in this list is the stored m_CAId: None is 0, NR-MSK 1 and Eurocrypt 2.
  // Reordering the entries would change the meaning of stored values.
  b.Combo(1088, 65, 30, 70, 60, platform::CBS_DROPDOWNLIST, {"None", "NR-MSK", "Eurocrypt"});
}

bool CPP_Service_Local_CAId::OnInitDialog() {
  PropertyPage::OnInitDialog();
  GetDlgItemAs<platform::ComboBox>(1088)->SetCurSel(m_CAId);
  GetDlgItemAs<QCheckBox>(1087)->setChecked(m_Local != 0);
  return true;
}

bool CPP_Service_Local_CAId::OnApply() {
  m_Local = GetDlgItemAs<QCheckBox>(1087)->isChecked() ? 1 : 0;
  const int sel = GetDlgItemAs<platform::ComboBox>(1088)->GetCurSel();
  // No selection (a negative index) is stored as 0, the same as None.
  m_CAId = static_cast<uint8_t>(sel < 0 ? 0 : sel);
  return PropertyPage::OnApply();
}

// --- CPP_Service_Label

struct CPP_Service_Label::Sink : labelcontrol::_DMirrelEvents {
  // A plain pointer back to the page, which itself holds the sink in m_pSink. Clicks and key
  // presses both copy the control's whole state into the page.
  CPP_Service_Label* page;
  explicit Sink(CPP_Service_Label* p) : page(p) {}
  void Click() override { page->TakeFromControl(); }
  void KeyPress(int16_t*) override { page->TakeFromControl(); }
};

CPP_Service_Label::CPP_Service_Label() : PropertyPage({154, "Define Label", 200, 80}) {}
CPP_Service_Label::~CPP_Service_Label() = default;

void CPP_Service_Label::CreateControls(platform::DialogBuilder& b) {
  b.Text("Label:", 10, 14, 25, 8);
  m_pLabel = b.Control(new labelcontrol::CMirrelCtrl(), 1091, 38, 10, 150, 16);
  b.Text("To specify the short label\nclick on the characters with the left mouse\nbutton !", 38, 34, 150, 30);
}

bool CPP_Service_Label::OnInitDialog() {
  PropertyPage::OnInitDialog();
  m_pLabel->CreateControlWindow();
  m_pLabel->SetCharacterSet(static_cast<int16_t>(NELO_CharSet));
  m_pLabel->SetSelctedChars(static_cast<int32_t>(m_Mask));
  m_pLabel->SetHexLabel(m_HexLabel);
  m_pSink = std::make_shared<Sink>(this);
  // Connected last: an event raised while the control is still being filled would make
  // TakeFromControl overwrite the page's label and mask with half-set values.
  m_pLabel->EventsConnectionPoint().Advise(m_pSink);
  return true;
}

void CPP_Service_Label::TakeFromControl() {
  if (!m_pLabel) return;
  m_HexLabel = m_pLabel->GetHexLabel();
  m_Mask = static_cast<uint32_t>(m_pLabel->GetSelctedChars());
  m_UnicodeLabel = m_pLabel->GetUnicodeLabel();
}

bool CPP_Service_Label::OnKillActive() {
  // The control is read first so that the blank test sees its present content, not that of the
  // last event. A blank label keeps the page from being left unless m_bMayBeBlank is set.
  TakeFromControl();
  if (m_HexLabel == kBlankHexLabel && m_bMayBeBlank == 0) {
    platform::AfxMessageBox(kDefineLabel);
    return false;
  }
  return true;
}

bool CPP_Service_Label::OnApply() {
  TakeFromControl();
  return PropertyPage::OnApply();
}

// --- CPP_InsertComponenteInService

CPP_InsertComponenteInService::CPP_InsertComponenteInService(CVYD_GUIDoc& doc, CServiceTree& services,
                                                             CComponentTree& components)
    : PropertyPage({153, "Create Service-Componente", 200, 80}),
      m_Doc(doc),
      m_Services(services),
      m_Components(components) {
  MapNotify(1090, CBN_SELCHANGE, [this] { OnServiceChanged(); });
}

void CPP_InsertComponenteInService::CreateControls(platform::DialogBuilder& b) {
  b.Text("Select the Service where you want\ninput the Servicecomponent !", 10, 6, 180, 18);
  b.Text("Insert in Service:", 10, 32, 60, 8);
  b.Combo(1090, 75, 30, 115, 100, platform::CBS_DROPDOWNLIST);
  b.Text("SCIdS:", 10, 52, 60, 8);
  b.Combo(1091, 75, 50, 30, 100, platform::CBS_DROPDOWNLIST);
}

bool CPP_InsertComponenteInService::OnInitDialog() {
  PropertyPage::OnInitDialog();
  auto* list = GetDlgItemAs<platform::ComboBox>(1090);
  QFont lucida = list->font();
  lucida.setFamily("Lucida Sans Unicode");
  list->setFont(lucida);
  const IdLimits limits = ReadIdLimits(m_Doc.m_pIdLimits.get());
  HTREEITEM current = m_Services.GetSelectedItem();
  // A selected component stands for the service above it; with nothing selected the first service
  // is taken. The comparison with the root items below relies on this.
  if (current && m_Services.GetParentItem(current)) current = m_Services.GetParentItem(current);
  if (!current) current = m_Services.GetRootItem();
  int preselect = 0;
  for (HTREEITEM item : m_Services.RootItems()) {
    const CTreeNode* node = m_Services.GetItemData(item);
    mci::_TE_SERVICE type{};
    mci::_TU_SERVICE value{};
    if (!node || FAILED(m_Doc.m_pServices->GetService(static_cast<uint32_t>(node->GetSId()), &type, &value))) continue;
    // A service that already holds the permitted number of components is left out: with a limit of
    // 12, one with 12 is skipped and one with 11 is listed.
    if (value.P.NComp >= limits.scsPossible) continue;
    const int index = list->AddString(m_Services.GetItemText(item));
    // Skipped services make list positions differ from tree positions, so the tree item itself is
    // kept as item data. The item must stay in the tree while the page is in use.
    list->SetItemData(index, reinterpret_cast<intptr_t>(item));
    // If the current service was skipped, preselect stays 0 and the first listed service is
    // chosen.
    if (item == current) preselect = index;
  }
  list->SetCurSel(preselect);
  Post(this, 1090);
  return true;
}

void CPP_InsertComponenteInService::OnServiceChanged() {
  auto* list = GetDlgItemAs<platform::ComboBox>(1090);
  auto* scids = GetDlgItemAs<platform::ComboBox>(1091);
  scids->ResetContent();
  // Starts from all sixteen values, 0 to F, and then strikes out those the chosen service uses.
  // With 0 and 2 taken the list begins 1, 3, 4 and the selection falls on 1.
  for (int i = 0; i < 16; ++i) scids->SetItemData(scids->AddString(Format("%0.1X", i)), i);
  if (list->GetCurSel() < 0) return;
  auto item = reinterpret_cast<HTREEITEM>(list->GetItemData(list->GetCurSel()));
  const CTreeNode* node = m_Services.GetItemData(item);
  mci::_TE_SERVICE type{};
  mci::_TU_SERVICE value{};
  if (node && SUCCEEDED(m_Doc.m_pServices->GetService(static_cast<uint32_t>(node->GetSId()), &type, &value))) {
    // The second bound keeps the index inside the record's array even if NComp is larger; entries
    // of 255 hold no SCIdS to strike out.
    for (size_t i = 0; i < value.P.NComp && i < mci::kServiceRecordEntries; ++i) {
      if (value.P.SCIdS[i] == 255) continue;
      for (int k = 0; k < scids->GetCount(); ++k)
        if (scids->GetItemData(k) == value.P.SCIdS[i]) {
          // Entries are found by item data because each deletion shifts the positions after it. A
          // value occurs once in the list, so the search ends here.
          scids->DeleteString(k);
          break;
        }
    }
  }
  scids->SetCurSel(0);
}

bool CPP_InsertComponenteInService::OnApply() {
  auto* list = GetDlgItemAs<platform::ComboBox>(1090);
  auto* scids = GetDlgItemAs<platform::ComboBox>(1091);
  if (scids->GetCurSel() >= 0) m_SCIdS = static_cast<uint8_t>(scids->GetItemData(scids->GetCurSel()));
  // The component comes from the selection in the component tree, not from a control of this page.
  // Here and in the other steps, a missing selection leaves the member at its earlier value.
  if (const CTreeNode* c = m_Components.GetSelectedNode()) m_CompId = static_cast<uint16_t>(c->GetCompId());
  if (list->GetCurSel() >= 0) {
    m_hService = reinterpret_cast<HTREEITEM>(list->GetItemData(list->GetCurSel()));
    if (const CTreeNode* s = m_Services.GetItemData(m_hService)) m_SId = static_cast<uint32_t>(s->GetSId());
  }
  return PropertyPage::OnApply();
}

}  // namespace vyd::configeditor
