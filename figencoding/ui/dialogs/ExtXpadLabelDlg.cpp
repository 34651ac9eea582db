/*
 * Edits the extended label of an X-PAD application in a service component, building on the service
 * and component selectors of the FIG 2/4 dialog. Opening runs the base steps, then fills the
 * application types and shows the label. The handlers keep service, reference, ECC and component
 * in step, reading the controls into the members first and writing them back last. EncodeFig
 * combines the members with the current state of some controls for CExtXpadLabelCoder, and
 * DecodeFig goes the other way.
 */
#include "figencoding/ui/dialogs/ExtXpadLabelDlg.h"

#include <QCheckBox>
#include <QLabel>

#include <cstdio>

#include "common/Format.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/coders/ExtEnsembleRegionXpadCoders.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/LabelRichEdit.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/dialogs/ExtLabelDialogSupport.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ItemDataComboBox.h"

namespace vyd::figencoding {

CExtXpadLabelDlg::CExtXpadLabelDlg(CNeloView* view)
    : CExtComponentLabelDlg(view, kExtXpadLabelKey,
                            {196, "Nelo: Extended X-PAD User Application Label [2/6]", 309, 265}) {
  m_bSegmentControls = false;
  // Country and reference are both parts of the SId, so a change of either one runs the same
  // handler.
  MapNotify(IDC_COMP_COUNTRY, platform::CBN_SELCHANGE, [this] { OnChangeServiceId(); });
  MapNotify(IDC_COMP_SERVICE_REF, platform::EN_CHANGE, [this] { OnChangeServiceId(); });
  MapNotify(IDC_COMP_SERVICE, platform::CBN_SELCHANGE, [this] { OnSelchangeService(); });
  MapNotify(IDC_COMP_ECC, platform::CBN_SELCHANGE, [this] { OnSelchangeEcc(); });
  MapCommand(IDC_COMP_DATA_SERVICE, [this] { OnDataService(); });
  MapNotify(IDC_COMP_COMPONENT, platform::CBN_SELCHANGE, [this] { OnSelchangeComponent(); });
  MapCommand(IDC_EXT_EDIT, [this] { OnEdit(); });
  // In a constructor the call could not reach a further derived class anyway; the qualified name
  // makes that plain.
  CExtXpadLabelDlg::ResetFields();
}

CExtXpadLabelDlg::~CExtXpadLabelDlg() { DestroyControls(); }

void CExtXpadLabelDlg::ResetFields() {
  CExtComponentLabelDlg::ResetFields();
  m_nStoredSegments = 0;
  m_nXpadAppType = 0;
  m_label.SetText("", nullptr);
}

void CExtXpadLabelDlg::CreateControls(platform::DialogBuilder& b) {
  m_bSegmentControls = false;
  CreateServiceControls(b, true);
  // The base creates this check box, but this dialog keeps m_bOtherEnsemble at 0 and hides it. It
  // still exists, so the handlers can go on asking for its state.
  if (QWidget* oe = platform::FindControl(b.Dialog(), IDC_COMP_OTHER_ENSEMBLE)) oe->hide();
  b.Text("X-PAD Application Type :", 14, 154, 90, 8);
  auto* types = b.Control(new platform::CItemDataComboBox(b.Dialog()), IDC_XPAD_APP_TYPE, 110, 152, 120, 12,
                          platform::WS_TABSTOP);
  // The combo reports through a Qt signal, which is turned into the command the dialog's mapping
  // understands. Qt emits activated for a choice by the user, not for one made in code. With the
  // combo as context, the connection ends when the combo is destroyed.
  QObject::connect(types, &QComboBox::activated, types, [this] { SendCommand(IDC_XPAD_APP_TYPE, platform::CBN_SELCHANGE); });
  CreateLabelControls(b, "X-PAD User Application Label", 7, 172, 295);
  OkButton(b, "OK", 196, 243, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 252, 243, 50, 14);
}

void CExtXpadLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  CExtComponentLabelDlg::DoDataExchange(dx);
  platform::DDX_Control(dx, IDC_EXT_CODING_NAME, m_staticEncoding);
  platform::DDX_Control(dx, IDC_EXT_RICH_LABEL, m_richLabel);
  platform::DDX_Control(dx, IDC_XPAD_APP_TYPE, m_comboXpadAppType);
}

void CExtXpadLabelDlg::InitFigDialog() {
  // Set before the base steps, so that they start from this ensemble.
  m_bOtherEnsemble = 0;
  CExtComponentLabelDlg::InitFigDialog();
  if (auto* types = GetDlgItemAs<platform::CItemDataComboBox>(IDC_XPAD_APP_TYPE)) {
    // Emptied first, so that a repeated opening does not add the lines twice.
    types->ResetContent();
    types->AddItem("Dynamic Label", 2);
    for (int type = 4; type <= 11; ++type) types->AddItem(Format("App. type %d", type).c_str(), type);
    types->AddItem("MOT", 12);
    types->AddItem("MOT (CA)", 14);
    for (int type = 16; type <= 30; ++type) types->AddItem(Format("App. type %d", type).c_str(), type);
    // The types have gaps, so a line is found by its data and not by its index: type 12 is at
    // index 9 and type 16 at index 11. The reset value 0 has no line.
    types->SelectByData(m_nXpadAppType);
  }
  ShowLabel(*this, m_label);
}

void CExtXpadLabelDlg::OnChangeServiceId() {
  UpdateData(true);
  CDataLists* lists = Lists();
  unsigned long sid = 0;
  int longSid = 0, configuration = 0;
  // without a selected country line there is no SId; without a service line of it the SId
  // still stands
  const bool read = lists && (lists->ReadServiceId(&m_serviceSelector, sid, longSid, configuration) == 0 ||
                              (m_countryPort && m_countryPort->GetCurSel() >= 0));
  if (read) {
    // the service line of the SId; the reference stays as typed
    const std::string typed = m_strServiceRef;
    // The third argument is 1 while the other ensemble box is clear and 0 when it is checked, the
    // reverse of the value that OnDataService passes on.
    lists->SelectService(sid, longSid, IsChecked(IDC_COMP_OTHER_ENSEMBLE) ? 0 : 1, &m_serviceSelector);
    m_strServiceRef = typed;
  }
  UpdateData(false);
}

void CExtXpadLabelDlg::OnSelchangeService() {
  UpdateData(true);
  CDataLists* lists = Lists();
  if (lists && m_servicePort && m_servicePort->GetCurSel() >= 0)
    lists->SelectServiceText(SelectedLineText(*m_servicePort), &m_serviceSelector);
  UpdateData(false);
}

// The ECC is taken from the picked line and written to the controls before OnChangeServiceId runs,
// because that handler begins by reading the controls and would otherwise work with the earlier
// text.
void CExtXpadLabelDlg::OnSelchangeEcc() {
  UpdateData(true);
  if (m_eccPort && m_eccPort->GetCurSel() >= 0) m_strEcc = SelectedLineText(*m_eccPort);
  UpdateData(false);
  OnChangeServiceId();
}

// Switching between 16-bit and 32-bit SIds changes which services and components can be chosen, so
// both lists are filled again. Typed services are included only while free input is checked. The
// component flags differ in their lowest bit alone: 0x1f with the other ensemble, 0x1e without.
void CExtXpadLabelDlg::OnDataService() {
  UpdateData(true);
  CDataLists* lists = Lists();
  const int longSid = IsChecked(IDC_COMP_DATA_SERVICE) ? 1 : 0;
  const int oe = IsChecked(IDC_COMP_OTHER_ENSEMBLE) ? 1 : 0;
  if (lists) {
    const int flags = kServiceConf16 | kServiceConf32 | kServiceOe16 | kServiceOe32 |
                      (IsChecked(IDC_COMP_FREE_INPUT) ? kServiceTyped : 0);
    lists->FillServiceCombo(flags, longSid, oe, &m_serviceSelector);
    lists->FillComponentCombo(oe ? 0x1f : 0x1e, longSid, oe, &m_componentSelector);
  }
  UpdateData(false);
}

void CExtXpadLabelDlg::OnSelchangeComponent() {
  UpdateData(true);
  CDataLists* lists = Lists();
  if (m_componentPort && m_componentPort->GetCurSel() >= 0) {
    unsigned long sid = 0;
    unsigned scids = 0;
    // A line must start with the SId and the SCIdS in hex: "d210/3" gives 0xd210 and 3. If either
    // is absent, nothing is selected.
    if (std::sscanf(SelectedLineText(*m_componentPort).c_str(), "%lx/%x", &sid, &scids) == 2) {
      // The mask keeps four bits, so the edit gets exactly one hex digit; 0x13 would become "3".
      m_strSCIdSEdit = Format("%01x", scids & 0xF);
      if (lists)
        lists->SelectService(sid, IsChecked(IDC_COMP_DATA_SERVICE) ? 1 : 0, IsChecked(IDC_COMP_OTHER_ENSEMBLE) ? 0 : 1,
                             &m_serviceSelector);
    }
  }
  UpdateData(false);
}

// The changed label stays in m_label until EncodeFig passes it on.
void CExtXpadLabelDlg::OnEdit() {
  INeloDocument* doc = Document();
  EditLabel(*this, m_label, doc ? doc->GetExtLabelCoding() : 2, this);
}

// The coder receives the values held in the members as well as the state of the controls, such as
// m_bDataService beside m_bDataServiceCheck. On a null result the members stay unchanged.
CFigList* CExtXpadLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  if (!doc) return nullptr;
  CExtXpadLabelValues v;
  v.m_pItem = m_pItem;
  v.m_label = m_label;
  v.m_bDataService = m_bDataService;
  v.m_strSCIdS = m_strSCIdS;
  v.m_strServiceId = m_strServiceId;
  v.m_strServiceRef = m_strServiceRef;
  v.m_nXpadAppType = m_nXpadAppType;
  v.m_nStoredSegments = m_nStoredSegments;
  v.m_bDataServiceCheck = IsChecked(IDC_COMP_DATA_SERVICE) ? 1 : 0;
  v.m_strSCIdSEdit = m_strSCIdSEdit;
  // The ports exist only once the controls are set up; without one the text is empty.
  v.m_strEccCombo = m_eccPort ? m_eccPort->GetText() : std::string();
  v.m_strCountryCombo = m_countryPort ? m_countryPort->GetText() : std::string();
  auto* types = GetDlgItemAs<platform::CItemDataComboBox>(IDC_XPAD_APP_TYPE);
  // -1 stands for no selected type or no combo, and cannot be confused with a type from the list.
  v.m_nXpadTypeSelection = types && types->GetCurSel() >= 0 ? static_cast<int>(types->GetSelectedData()) : -1;
  CFigList* list = CExtXpadLabelCoder(&doc->CodingContext()).Encode(v);
  if (!list) return nullptr;
  m_pItem = v.m_pItem;
  m_bDataService = v.m_bDataService;
  m_strSCIdS = v.m_strSCIdS;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_strSCIdSEdit = v.m_strSCIdSEdit;
  m_nXpadAppType = v.m_nXpadAppType;
  m_nStoredSegments = v.m_nStoredSegments;
  return list;
}

// On failure the members stay as they were. The record supplies no other ensemble flag, so it is
// set to 0.
int CExtXpadLabelDlg::DecodeFig() {
  CExtXpadLabelValues v;
  const int result = CExtXpadLabelCoder(nullptr).Decode(m_pItem, v);
  if (result != 0) return result;
  m_pItem = v.m_pItem;
  m_label = v.m_label;
  m_nStoredSegments = v.m_nStoredSegments;
  m_strSCIdS = v.m_strSCIdS;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_nXpadAppType = v.m_nXpadAppType;
  m_bOtherEnsemble = 0;
  m_bDataService = v.m_bDataService;
  return 0;
}

}  // namespace vyd::figencoding
