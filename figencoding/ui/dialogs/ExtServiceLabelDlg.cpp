/*
 * Shows one stored segment of an extended service label, for 16-bit or 32-bit service ids, and
 * codes nothing. The base class holds the decoded fields and the opening steps, while the two
 * dialogs supply the key, the template, the control ids and the coder. DecodeFig moves a record
 * into the members through TakeRecord, and InitFigDialog passes the control ids to ShowRecord,
 * which selects the service and fills the segment fields. A record must be decoded before the
 * opening steps, since these read only the members.
 */
#include "figencoding/ui/dialogs/ExtServiceLabelDlg.h"

#include <QCheckBox>

#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/ServiceList.h"
#include "figencoding/model/coders/ExtLabelCoders.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/FocusKeeperButton.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/dialogs/ExtLabelDialogSupport.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::figencoding {

// ---- what both share ---------------------------------------------------------------------

CExtServiceLabelDlgBase::CExtServiceLabelDlgBase(CNeloView* view, int key, platform::DialogTemplate t, int longSId)
    : CFigDialog(view, key, std::move(t)), m_nLongSId(longSId) {}

// m_nLongSId is left out because it belongs to the kind of dialog and not to the record.
void CExtServiceLabelDlgBase::ResetFields() {
  CFigDialog::ResetFields();
  m_bOtherEnsemble = 0;
  m_nCharFlags = 0;
  m_strServiceId.clear();
  m_nSegmentIndex = 0;
  m_nSegmentCount = 0;
  m_bUcs2 = false;
  m_strSegmentHex.clear();
  m_strServiceRef.clear();
}

// Both kinds of record arrive here as CExtServiceLabelValues. No ECC text is copied; FIG 2/5 gives
// ShowRecord a pointer to its own string for that.
void CExtServiceLabelDlgBase::TakeRecord(const CExtServiceLabelValues& v) {
  m_bOtherEnsemble = v.m_bOtherEnsemble;
  m_nCharFlags = v.m_nCharFlags;
  m_strServiceId = v.m_strServiceId;
  m_strServiceRef = v.m_strServiceRef;
  m_nSegmentIndex = v.m_nSegmentIndex;
  m_nSegmentCount = v.m_nSegmentCount;
  m_bUcs2 = v.m_bUcs2;
  m_strSegmentHex = v.m_strSegmentHex;
}

void CExtServiceLabelDlgBase::ShowRecord(const Controls& controls, std::string* eccText, bool putMembersFirst) {
  // The old selector points to ports owned by m_ports, so it is replaced right after they are
  // cleared and before anything uses it.
  m_ports.Clear();
  m_serviceSelector = ServiceSelector{};
  m_serviceSelector.serviceCombo = m_ports.Combo(GetDlgItem(controls.service));
  // With an id of 0 the selector keeps its default ECC members, and eccText is not used.
  if (controls.ecc) {
    m_serviceSelector.eccCombo = m_ports.Combo(GetDlgItem(controls.ecc));
    m_serviceSelector.eccText = eccText;
  }
  m_serviceSelector.countryCombo = m_ports.Combo(GetDlgItem(controls.country));
  m_serviceSelector.referenceEdit = m_ports.Control(GetDlgItem(controls.reference));
  m_serviceSelector.referenceText = &m_strServiceRef;
  SelectLabelService(Document(), m_nLongSId, m_bOtherEnsemble, m_strServiceId, m_serviceSelector);
  // This follows the selection, so that texts the selector changed in the members are the ones
  // written to the controls.
  if (putMembersFirst) UpdateData(false);
  if (auto* check = GetDlgItemAs<QCheckBox>(controls.otherEnsemble)) check->setChecked(m_bOtherEnsemble != 0);
  ShowSegmentFields(*this, m_bUcs2, m_nCharFlags, m_strSegmentHex, m_nSegmentCount, m_nSegmentIndex);
  DisableOkWhereItWouldCode();
}

// ---- FIG 2/1 ---------------------------------------------------------------------------

CExtServiceLabelDlg::CExtServiceLabelDlg(CNeloView* view)
    : CExtServiceLabelDlgBase(view, 201, {191, "Nelo: Extended Programme Service Label [2/1]", 282, 202}, 0) {
  // The base class version runs; this class adds no fields of its own.
  ResetFields();
}

CExtServiceLabelDlg::~CExtServiceLabelDlg() { DestroyControls(); }

void CExtServiceLabelDlg::CreateControls(platform::DialogBuilder& b) {
  b.CheckBox(1021, "Other Ensemble", 7, 7, 80, 10, platform::WS_DISABLED);
  b.GroupBox("Service Id", 7, 20, 268, 64, 1468);
  b.Text("Service", 14, 34, 40, 8);
  // CBS_SORT orders the lines by their text, so an index says nothing about the order in which
  // they were added.
  b.Combo(1393, 100, 32, 168, 100, platform::CBS_DROPDOWNLIST | platform::CBS_SORT);
  b.Text("Country Id (0..f)", 14, 50, 80, 8);
  b.Combo(1018, 100, 48, 120, 100, platform::CBS_DROPDOWNLIST);
  b.Text("Service Reference (0..fff)", 14, 66, 84, 8);
  b.Edit(1014, 100, 64, 40, 12);
  CreateSegmentControls(b, 7, 92, 268);
  OkButton(b, "OK", 168, 180, 50, 14)->setEnabled(false);
  b.PushButton(platform::IDCANCEL, "Cancel", 225, 180, 50, 14);
}

// Only the service reference is exchanged with a member. The check box and the segment fields have
// no exchange here, because ShowRecord sets them directly.
void CExtServiceLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  for (int id : {IDC_SEGMENT_CODING, IDC_SEGMENT_FLAGS, IDC_SEGMENT_BYTES, IDC_SEGMENT_COUNT, IDC_SEGMENT_NUMBER, 1014,
                 1021, OkButtonId(), 1393, 1018})
    dx.PrepareCtrl(id);
  platform::DDX_Text(dx, 1014, m_strServiceRef);
}

// The ids follow the order of Controls: other ensemble, service, country, reference, ECC. A 16-bit
// SId has no ECC, hence the 0 and the null text.
void CExtServiceLabelDlg::InitFigDialog() { ShowRecord({1021, 1393, 1018, 1014, 0}, nullptr, false); }

// A record that fails to decode leaves the members as they were, and the coder's result goes to
// the caller.
int CExtServiceLabelDlg::DecodeFig() {
  CExtServiceLabelValues v;
  const int result = CExtServiceLabelCoder(nullptr).Decode(m_pItem, v);
  if (result == 0) TakeRecord(v);
  return result;
}

// ---- FIG 2/5 ---------------------------------------------------------------------------

CExtDataServiceLabelDlg::CExtDataServiceLabelDlg(CNeloView* view)
    : CExtServiceLabelDlgBase(view, 205, {192, "Nelo: Data Service Label [2/5]", 282, 214}, 1) {
  ResetFields();
}

CExtDataServiceLabelDlg::~CExtDataServiceLabelDlg() { DestroyControls(); }

void CExtDataServiceLabelDlg::CreateControls(platform::DialogBuilder& b) {
  b.CheckBox(1269, "Other Ensemble", 7, 7, 80, 10, platform::WS_DISABLED);
  b.GroupBox("Service Id", 7, 20, 268, 80, 1271);
  b.Text("Service", 14, 34, 40, 8);
  b.Combo(1019, 110, 32, 158, 100, platform::CBS_DROPDOWNLIST | platform::CBS_SORT);
  b.Text("Country Id (0..f)", 14, 50, 80, 8);
  b.Combo(1272, 110, 48, 120, 100, platform::CBS_DROPDOWNLIST);
  // The captions add up to the 32-bit SId: 4 bits of country, 20 of reference and 8 of ECC. In FIG
  // 2/1 it is 4 and 12, which makes 16.
  b.Text("Service Ref. (0..fffff)", 14, 66, 84, 8);
  b.Edit(1273, 110, 64, 50, 12);
  b.Text("Extend. Country Code (0..ff)", 14, 82, 94, 8, platform::SS_LEFT, 1157);
  // Unlike the other two combos this one has an edit field, so its text need not be one of its
  // lines; DoDataExchange therefore exchanges it as text.
  b.Combo(1306, 110, 80, 120, 100, platform::CBS_DROPDOWN);
  CreateSegmentControls(b, 7, 106, 268);
  OkButton(b, "OK", 168, 192, 50, 14)->setEnabled(false);
  b.PushButton(platform::IDCANCEL, "Cancel", 225, 192, 50, 14);
}

void CExtDataServiceLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  for (int id : {IDC_SEGMENT_CODING, IDC_SEGMENT_FLAGS, IDC_SEGMENT_BYTES, IDC_SEGMENT_COUNT, IDC_SEGMENT_NUMBER, 1273,
                 1269, OkButtonId(), 1306, 1019, 1272})
    dx.PrepareCtrl(id);
  platform::DDX_Text(dx, 1273, m_strServiceRef);
  platform::DDX_CBString(dx, 1306, m_strEcc);
}

// True makes ShowRecord write m_strServiceRef and m_strEcc to 1273 and 1306 once the service is
// selected.
void CExtDataServiceLabelDlg::InitFigDialog() { ShowRecord({1269, 1019, 1272, 1273, 1306}, &m_strEcc, true); }

int CExtDataServiceLabelDlg::DecodeFig() {
  CExtDataServiceLabelValues v;
  const int result = CExtDataServiceLabelCoder(nullptr).Decode(m_pItem, v);
  if (result == 0) TakeRecord(v);
  return result;
}

}  // namespace vyd::figencoding
