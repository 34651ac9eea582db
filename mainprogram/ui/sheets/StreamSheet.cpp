/*
 * Leads the operator through the settings of one stream. The pages are members of the sheet and
 * reach each other's fields through StreamSheet(). The type, encoder and external-input pages add
 * and remove the pages behind them, so the choices made there decide the path and where Finish is
 * offered. The rate page asks the document for the highest permitted rate. PagesRecord gathers the
 * pages' fields into one record, and GetStreamData copies that to the caller's stream and settles
 * its id. Both work on fields, not controls, so the pages must have been read before.
 */
#include "mainprogram/ui/sheets/StreamSheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/StreamTypes.h"
#include "mainprogram/ui/controls/DataExchangeHelpers.h"
#include "mainprogram/ui/sheets/StreamRates.h"
#include "mainprogram/ui/sheets/ValueComboBox.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {
namespace {

constexpr int IDS_TYPE_CHANGE = 32781;
constexpr int IDS_NAME_NOT_UNIQUE = 7006;
constexpr int IDS_NO_CODING_MODE = 32797;
constexpr int IDS_STREAM_ID_RANGE = 7032;
// The mark lies outside the 0 to 0xFFF that an operator can enter, so it cannot be mistaken for a
// real incoming id.
constexpr uint32_t kFirstStream = 0xFFFF;

std::string StringOf(int id) { return LoadMavrokString(id).value_or(std::string()); }

// A control that is missing or is not a button counts as unchecked.
bool Checked(platform::DialogHost& host, int id) {
  auto* b = host.GetDlgItemAs<QAbstractButton>(id);
  return b && b->isChecked();
}

void Show(platform::DialogHost& host, int id, bool visible) {
  if (QWidget* w = host.GetDlgItem(id)) w->setVisible(visible);
}
void Enable(platform::DialogHost& host, int id, bool on) {
  if (QWidget* w = host.GetDlgItem(id)) w->setEnabled(on);
}

// Type page controls.
enum : int {
  IDC_TYPE_AUDIO = 1016,
  IDC_TYPE_EXTERNAL = 1170,
  IDC_TYPE_FIG = 1018,
  IDC_TYPE_PACKET = 1080,
  IDC_TYPE_CUSTOM = 1383,
  IDC_TYPE_CUSTOM_TEXT = 1384,
  IDC_TYPE_FIG_KIND = 1257,
  IDC_TYPE_VIRTUAL = 1402,
  IDC_TYPE_INFO = 1424,
  IDC_NAME = 1095,
  IDC_CODEC_LIST = 1073,
  IDC_CODEC_HEADER = 1074,
  IDC_MODE_LIST = 1025,
  IDC_SAMPLING_LIST = 1026,
  IDC_RATE_LIST = 1023,
  IDC_RATE_FREE = 1101,
  IDC_RATE_UNIT = 1108,
  IDC_RATE_KIND = 1429,
  IDC_EXT_PACKET = 1060,
  IDC_EXT_FIG = 1061,
  IDC_EXT_AUDIO = 1062,
  IDC_EXT_CUSTOM = 1063,
  // 1257 and 1383 are also used on the type page. That works because every lookup goes through the
  // page that owns the control.
  IDC_EXT_FIG_KIND = 1257,
  IDC_EXT_TID = 1381,
  IDC_EXT_TIDEXT = 1383,
  IDC_EXTID_FIRST = 1385,
  IDC_EXTID_ID = 1386,
  IDC_EXTID_EDIT = 1387,
  IDC_BPS_AVERAGE = 1393,
  IDC_BPS_MAXIMUM = 1394,
};

}  // namespace

// ---- common

CPSStreamCfg* CStreamPage::StreamSheet() const { return dynamic_cast<CPSStreamCfg*>(Sheet()); }

// Pages call this on each activation, also when the sheet runs without wizard buttons; then it
// does nothing.
void CStreamPage::SetButtons(uint32_t flags) {
  if (platform::PropertySheet* s = Sheet(); s && s->IsWizard()) s->SetWizardButtons(flags);
}

// ---- the type page

CPPStreamTyp::CPPStreamTyp() : CStreamPage({132, "Type", 230, 130}) {
  for (int id : {IDC_TYPE_AUDIO, IDC_TYPE_EXTERNAL, IDC_TYPE_FIG, IDC_TYPE_PACKET, IDC_TYPE_CUSTOM})
    MapCommand(id, [this] { OnTypeClicked(); });
}

// While "External STI stream" is merely selected the result is 8. Once the external-input page has
// called SetStreamType, m_nType holds the real type and the result is that stream's own kind, for
// instance 2 for packet data.
uint16_t CPPStreamTyp::GetStreamType() const {
  switch (m_nType) {
    case kTypeAudio: return 0;
    case kTypeExternal: return 8;
    case kTypeFig: return 4;
    case kTypePacket: return 2;
    default: return GetStreamKind(m_nStiType, m_nTypeExt);
  }
}

// The extension is stored first because GetStiStreamType is handed the member, not the parameter.
// Kinds other than 0, 2 and 4 become custom; that a stream is external is recorded separately
// through SetExternal.
void CPPStreamTyp::SetStreamType(int kind, uint16_t extension) {
  m_nTypeExt = extension;
  GetStiStreamType(kind, m_nStiType, m_nTypeExt);
  switch (kind) {
    case 0: m_nType = kTypeAudio; break;
    case 2: m_nType = kTypePacket; break;
    case 4: m_nType = kTypeFig; break;
    default: m_nType = kTypeCustom; break;
  }
}

void CPPStreamTyp::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("Stream type", 7, 5, 216, 96);
  // The order of the radio buttons is tied to the kType values, since DDX_Radio exchanges the
  // position within the group. A button moved or inserted here needs the same change there.
  b.RadioButton(IDC_TYPE_AUDIO, "Audio", 14, 17, 80, 10, platform::WS_GROUP);
  b.RadioButton(IDC_TYPE_EXTERNAL, "External STI stream", 14, 31, 100, 10);
  b.RadioButton(IDC_TYPE_FIG, "FIG", 14, 45, 40, 10);
  b.RadioButton(IDC_TYPE_PACKET, "Packet mode data", 14, 59, 90, 10);
  b.RadioButton(IDC_TYPE_CUSTOM, "Custom", 14, 73, 50, 10);
  b.Combo(IDC_TYPE_FIG_KIND, 110, 43, 100, 50, platform::CBS_DROPDOWNLIST, {"Service Info", "FIDC", "Conditional Access"});
  b.Edit(IDC_TYPE_CUSTOM_TEXT, 70, 71, 40, 12);
  b.CheckBox(IDC_TYPE_VIRTUAL, "Is Virtual Stream", 14, 87, 90, 10);
  b.Text("", 7, 106, 216, 20, platform::SS_LEFT, IDC_TYPE_INFO);
}

void CPPStreamTyp::DoDataExchange(platform::DataExchange& dx) {
  // The type has to be exchanged first: when saving, the FIG kind and the custom text below are
  // interpreted by the type just read.
  platform::DDX_Radio(dx, IDC_TYPE_AUDIO, m_nType);
  platform::DDX_Check(dx, IDC_TYPE_VIRTUAL, m_bVirtual);
  platform::DDX_Text(dx, IDC_TYPE_INFO, m_strInfo);
  // Types other than FIG pass -1, which leaves the list without a selection.
  int kind = m_nType == kTypeFig ? m_nTypeExt : -1;
  platform::DDX_CBIndex(dx, IDC_TYPE_FIG_KIND, kind);
  if (dx.SaveAndValidate() && m_nType == kTypeFig && kind >= 0) m_nTypeExt = static_cast<uint16_t>(kind);
  std::string custom = m_nType == kTypeCustom ? vyd::Format("%d/%d", m_nStiType, m_nTypeExt) : std::string();
  platform::DDX_Text(dx, IDC_TYPE_CUSTOM_TEXT, custom);
  if (dx.SaveAndValidate() && m_nType == kTypeCustom) {
    unsigned t = 0, e = 0;
    // The pair changes only if both numbers are found: "5/2" sets type 5 and extension 2, while
    // "5" alone leaves the previous pair.
    if (std::sscanf(custom.c_str(), "%u/%u", &t, &e) == 2) {
      m_nStiType = static_cast<uint16_t>(t);
      m_nTypeExt = static_cast<uint16_t>(e);
    }
    m_strCustom = custom;
  }
}

// A new stream can only be audio or external here, so the other types are hidden. An existing
// stream shows them, without the external button, to display what it is.
bool CPPStreamTyp::OnSetActive() {
  const bool ok = CStreamPage::OnSetActive();
  SetButtons(platform::PSWIZB_NEXT);
  Enable(*this, IDC_TYPE_AUDIO, !m_bEdit);
  Enable(*this, IDC_TYPE_VIRTUAL, !m_bEdit);
  for (int id : {IDC_TYPE_FIG, IDC_TYPE_PACKET, IDC_TYPE_FIG_KIND}) Enable(*this, id, false);
  IStreamSheetDocument* doc = StreamSheet() ? StreamSheet()->Document() : nullptr;
  const bool inputs = doc && (doc->IsHsdInput() || doc->IsLsdInput());
  // An external stream needs an HSD or LSD input, but offline it may be configured without one.
  if (StreamSheet()) Enable(*this, IDC_TYPE_EXTERNAL, inputs || (doc && doc->IsOffline()));
  if (!m_bEdit) {
    Show(*this, IDC_TYPE_EXTERNAL, true);
    for (int id : {IDC_TYPE_CUSTOM, IDC_TYPE_CUSTOM_TEXT, IDC_TYPE_FIG, IDC_TYPE_PACKET, IDC_TYPE_FIG_KIND})
      Show(*this, id, false);
    // This happens on the way back from the external-input page, which has replaced the type by,
    // say, kTypePacket. Its button is hidden for a new stream, so the selection returns to
    // External and has to be shown again.
    if (m_nType > kTypeExternal) {
      m_nType = kTypeExternal;
      UpdateData(false);
    }
  } else {
    for (int id : {IDC_TYPE_CUSTOM, IDC_TYPE_CUSTOM_TEXT, IDC_TYPE_FIG, IDC_TYPE_PACKET, IDC_TYPE_FIG_KIND})
      Show(*this, id, true);
    Show(*this, IDC_TYPE_EXTERNAL, false);
  }
  Show(*this, IDC_TYPE_INFO, !m_strInfo.empty() && (m_bEdit || !inputs));
  return ok;
}

void CPPStreamTyp::OnTypeClicked() {
  // The click has already moved the radio button, while the fields still hold the old type.
  // Writing them back to the controls undoes the click.
  if (m_bEdit) {
    platform::AfxMessageBox(StringOf(IDS_TYPE_CHANGE));
    UpdateData(false);  // the previous type again
    return;
  }
  UpdateData(true);
  Enable(*this, IDC_TYPE_FIG_KIND, m_nType == kTypeCustom && !m_bEdit);
}

// The following pages are rebuilt on every Next, so a type changed after going back cannot leave
// pages of the former type behind. If reading fails, -1 keeps the operator on this page.
int CPPStreamTyp::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  RebuildPages();
  return 0;
}

void CPPStreamTyp::RebuildPages() {
  CPSStreamCfg* sheet = StreamSheet();
  if (!sheet) return;
  // This is -1 while the name page is not in the sheet; the cases that use it then keep all pages.
  const int namePage = sheet->GetPageIndex(&sheet->m_name);
  switch (m_nType) {
    case kTypeAudio:
      // Everything behind the type page is dropped and added again, which fixes the order encoder,
      // name, mode, rate. A virtual stream uses no encoder and skips that page.
      sheet->KeepFirstPages(sheet->GetPageIndex(this) + 1);
      if (!m_bVirtual) sheet->AddPage(&sheet->m_codec);
      sheet->AddPage(&sheet->m_name);
      sheet->AddPage(&sheet->m_mode);
      sheet->AddPage(&sheet->m_rate);
      sheet->m_rate.SetRate(0);
      // No coding-mode entry has the value 1, so the mode page opens without a selection and
      // refuses to go forward until one is made.
      sheet->m_mode.m_nMode = 1;  // nothing chosen: the operator has to choose
      break;
    case kTypePacket:
    case kTypeCustom:
      if (namePage >= 0) sheet->KeepFirstPages(namePage + 1);
      sheet->RemovePage(&sheet->m_rate);
      // The free input must be switched on before SetRate, which stores into a different field
      // depending on it.
      if (m_nType == kTypePacket) sheet->m_rate.SetFreeInput();
      sheet->AddPage(&sheet->m_rate);
      sheet->m_rate.SetRate(0);
      sheet->m_mode.m_nMode = 0;
      break;
    case kTypeFig:
      if (namePage >= 0) sheet->KeepFirstPages(namePage + 1);
      sheet->m_rate.SetRate(0);
      sheet->m_mode.m_nMode = 0;
      break;
    case kTypeExternal:
      sheet->KeepFirstPages(sheet->GetPageIndex(this) + 1);
      sheet->AddPage(&sheet->m_extInput);
      sheet->AddPage(&sheet->m_name);
      sheet->m_rate.SetRate(0);
      sheet->m_mode.m_nMode = 0;
      break;
    default:
      break;
  }
}

// ---- the name page

CPPStreamName::CPPStreamName() : CStreamPage({133, "Name", 230, 130}) {}

void CPPStreamName::CreateControls(platform::DialogBuilder& b) {
  b.Text("Enter stream name", 14, 20, 100, 8);
  b.Edit(IDC_NAME, 14, 32, 120, 12);
}

// Names are compared without surrounding blanks and without regard to case, so " News" collides
// with "NEWS". The check runs only when reading the field and only if a stream list was supplied.
void CPPStreamName::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_NAME, m_strName);
  platform::DDV_MaxChars(dx, m_strName, 16);
  if (dx.SaveAndValidate() && m_pStreams) {
    const std::string mine(Trim(m_strName));
    for (const CStreamData& s : *m_pStreams) {
      if (s.GetId() == m_nStreamId) continue;  // the edited stream itself
      if (EqualsNoCase(Trim(s.GetName()), mine)) platform::FailWithMessage(dx, StringOf(IDS_NAME_NOT_UNIQUE));
    }
  }
}

bool CPPStreamName::OnSetActive() {
  const bool ok = CStreamPage::OnSetActive();
  CPSStreamCfg* sheet = StreamSheet();
  // A FIG stream from this multiplexer has no rate page, so the name is its last step. An external
  // one still has pages to come.
  const bool figOnly = sheet && sheet->m_type.m_nType == kTypeFig && !sheet->m_type.IsExternal();
  SetButtons(platform::PSWIZB_BACK | (figOnly ? platform::PSWIZB_FINISH : platform::PSWIZB_NEXT));
  return ok;
}

bool CPPStreamName::OnWizardFinish() { return UpdateData(true); }

// ---- the encoder page

CPPStreamMPEGCodec::CPPStreamMPEGCodec() : CStreamPage({159, "Audio Encoder", 230, 130}) {
  MapNotify(IDC_CODEC_LIST, platform::CBN_SELCHANGE, [this] { OnSelChange(); });
}

// The match is by encoder number, not by position in the table. The result points into the
// caller's table and is null when there is no table, no slot or no such number.
const CCodecData* CPPStreamMPEGCodec::ChosenCodec() const {
  if (!m_pCodecs || m_nSlot < 0) return nullptr;
  for (const CCodecData& c : *m_pCodecs)
    if (c.GetNumber() == m_nSlot) return &c;
  return nullptr;
}

void CPPStreamMPEGCodec::CreateControls(platform::DialogBuilder& b) {
  b.Text("Encoder No.  Unit", 14, 14, 160, 8, platform::SS_LEFT, IDC_CODEC_HEADER);
  MakeValueCombo(b, *this, IDC_CODEC_LIST, 14, 26, 200);
}

bool CPPStreamMPEGCodec::OnInitDialog() {
  // The encoder of the edited stream is marked as assigned by that very stream and would be left
  // out of the list below. It is released for the time of the dialog, and its former mark is
  // remembered for OnReset.
  if (m_pCodecs && m_nSlot >= 0) {
    for (CCodecData& c : *m_pCodecs)
      if (c.GetNumber() == m_nSlot) {
        m_nTakenSlot = m_nSlot;
        m_bTakenAssigned = c.IsAssigned();
        c.SetAssigned(false);
      }
  }
  auto* list = GetDlgItemAs<CValueComboBox>(IDC_CODEC_LIST);
  list->ResetContent();
  if (m_pCodecs) {
    const int count = std::clamp(m_nCodecs, 0, static_cast<int>(kCodecTableSize));
    for (int i = 0; i < count; ++i) {
      const CCodecData& c = (*m_pCodecs)[i];
      if (c.IsAssigned() || c.IsDisabled()) continue;
      // Skipped encoders make list positions and table positions differ: if entry 1 is taken,
      // entry 2 stands at position 1. The number kept as item data is therefore the only link back
      // to the encoder.
      list->AddItem(c.FormatSlotLine(i), c.GetNumber());
    }
  }
  m_nIndex = list->SelectItemData(m_nSlot);
  platform::SetWindowText(GetDlgItem(IDC_CODEC_HEADER), "Encoder No.  Unit");
  return CStreamPage::OnInitDialog();
}

void CPPStreamMPEGCodec::DoDataExchange(platform::DataExchange& dx) {
  auto* list = dynamic_cast<CValueComboBox*>(dx.PrepareCtrl(IDC_CODEC_LIST));
  DDX_RequiredCBIndex(dx, IDC_CODEC_LIST, m_nIndex, list ? list->GetCount() : 0, m_bLeaving);
}

// The slot survives if the page was never opened or nothing is selected, so this may be called
// from any exit.
void CPPStreamMPEGCodec::ReadSlot() {
  if (!IsWindowCreated()) return;
  auto* list = GetDlgItemAs<CValueComboBox>(IDC_CODEC_LIST);
  if (list->GetCurSel() >= 0) m_nSlot = static_cast<int>(list->GetSelectedItemData());
}

void CPPStreamMPEGCodec::OnSelChange() {
  auto* list = GetDlgItemAs<CValueComboBox>(IDC_CODEC_LIST);
  ChooseSlot(static_cast<int>(list->GetSelectedItemData()));
}

// The choice decides which pages follow. The slot is stored even if it matches no encoder, but
// then the other pages stay untouched.
void CPPStreamMPEGCodec::ChooseSlot(int slot) {
  m_nSlot = slot;
  CPSStreamCfg* sheet = StreamSheet();
  const CCodecData* c = ChosenCodec();
  if (!sheet || !c) return;
  if (c->IsAdrConverter()) {
    m_bDabPlus = false;
    sheet->m_rate.SetReservedSlots(3, 3);
    // The converter leaves nothing to choose: 576 bytes per frame are 576 / 24 * 8 = 192 kbit/s,
    // exactly its three slots of 64. Mode 5 is joint stereo. With both pages gone the fields set
    // here still reach PagesRecord.
    sheet->m_rate.SetRate(576);
    sheet->m_mode.m_nMode = 5;
    sheet->RemovePage(&sheet->m_mode);
    sheet->RemovePage(&sheet->m_rate);
    SetButtons(platform::PSWIZB_BACK | platform::PSWIZB_FINISH);
  } else {
    m_bDabPlus = c->IsDabPlusEncoder();
    sheet->m_rate.SetReservedSlots(c->GetReservedSlots(), c->GetReservedSlots() / 2);
    if (!sheet->HasPage(&sheet->m_mode)) {
      // After a converter the mode page is missing. The rate page is taken out first so that it
      // ends up behind the mode page again.
      sheet->RemovePage(&sheet->m_rate);
      sheet->AddPage(&sheet->m_mode);
      sheet->AddPage(&sheet->m_rate);
    }
    SetButtons(platform::PSWIZB_BACK | platform::PSWIZB_NEXT);
  }
}

bool CPPStreamMPEGCodec::OnSetActive() {
  const bool ok = CStreamPage::OnSetActive();
  CPSStreamCfg* sheet = StreamSheet();
  if (sheet && sheet->m_type.m_nType == kTypeAudio) SetButtons(platform::PSWIZB_BACK | platform::PSWIZB_NEXT);
  return ok;
}

int CPPStreamMPEGCodec::OnWizardNext() {
  ReadSlot();
  CPSStreamCfg* sheet = StreamSheet();
  if (const CCodecData* c = ChosenCodec()) {
    m_bDabPlus = c->IsDabPlusEncoder();
    if (sheet) {
      // The encoder's name becomes the proposal on the name page and replaces what stood there.
      sheet->m_name.m_strName = c->GetName();
      sheet->m_rate.SetReservedSlots(c->GetReservedSlots(), c->GetReservedSlots() / 2);
    }
  }
  return 0;
}

int CPPStreamMPEGCodec::OnWizardBack() {
  // The flag must be set before the page is read, as DoDataExchange passes it on to the check for
  // a selection.
  m_bLeaving = true;
  ReadSlot();
  return 0;
}

bool CPPStreamMPEGCodec::OnWizardFinish() {
  m_bLeaving = false;
  ReadSlot();
  if (const CCodecData* c = ChosenCodec()) m_bDabPlus = c->IsDabPlusEncoder();
  return UpdateData(true);
}

bool CPPStreamMPEGCodec::OnApply() {
  ReadSlot();
  return CStreamPage::OnApply();
}

void CPPStreamMPEGCodec::OnReset() {
  // Cancelling gives the encoder back the mark it had before OnInitDialog released it. Without
  // this the caller's table would show it as free although its stream still uses it.
  if (m_pCodecs && m_nTakenSlot >= 0)
    for (CCodecData& c : *m_pCodecs)
      if (c.GetNumber() == m_nTakenSlot) c.SetAssigned(m_bTakenAssigned);
  CStreamPage::OnReset();
}

// ---- the coding-mode page

CPPStreamCMode::CPPStreamCMode() : CStreamPage({135, "Coding Mode", 230, 130}) {
  MapNotify(IDC_MODE_LIST, platform::CBN_SELCHANGE, [this] { OnModeChange(); });
}

void CPPStreamCMode::CreateControls(platform::DialogBuilder& b) {
  b.Text("Enter stream coding mode and sampling frequency", 14, 14, 200, 8);
  MakeValueCombo(b, *this, IDC_MODE_LIST, 14, 28, 130);
  MakeValueCombo(b, *this, IDC_SAMPLING_LIST, 150, 28, 66);
}

// The sampling entries depend on the mode, so both lists are filled together. Selection goes by
// value: if the encoder kind has changed, an MPEG mode such as 3 is not in the DAB+ list and the
// operator has to choose anew.
void CPPStreamCMode::FillLists() {
  CPSStreamCfg* sheet = StreamSheet();
  const bool dabPlus = sheet && sheet->m_codec.m_bDabPlus;
  auto* modes = GetDlgItemAs<CValueComboBox>(IDC_MODE_LIST);
  auto* sampling = GetDlgItemAs<CValueComboBox>(IDC_SAMPLING_LIST);
  modes->ResetContent();
  for (const ValueEntry& e : CodingModeEntries(dabPlus)) modes->AddItem(e.text, e.value);
  sampling->ResetContent();
  for (const ValueEntry& e : SamplingEntries(dabPlus, m_nMode)) sampling->AddItem(e.text, e.value);
  modes->SelectItemData(m_nMode);
  sampling->SelectItemData(m_nSampling);
}

void CPPStreamCMode::DoDataExchange(platform::DataExchange& dx) {
  CValueComboBox* modes = nullptr;
  CValueComboBox* sampling = nullptr;
  platform::DDX_Control(dx, IDC_MODE_LIST, modes);
  platform::DDX_Control(dx, IDC_SAMPLING_LIST, sampling);
  if (dx.SaveAndValidate()) {
    // Without a selection the old mode is kept, and the message appears only when the operator is
    // not going back.
    if (modes->GetCurSel() < 0) {
      if (!m_bLeaving) platform::FailWithMessage(dx, StringOf(IDS_NO_CODING_MODE));
    } else {
      m_nMode = static_cast<int>(modes->GetSelectedItemData());
    }
    if (sampling->GetCurSel() >= 0) m_nSampling = static_cast<int>(sampling->GetSelectedItemData());
  } else {
    modes->SelectItemData(m_nMode);
    sampling->SelectItemData(m_nSampling);
  }
}

bool CPPStreamCMode::OnSetActive() {
  m_bLeaving = false;
  const bool ok = CStreamPage::OnSetActive();
  SetButtons(platform::PSWIZB_BACK | platform::PSWIZB_NEXT);
  FillLists();
  return ok;
}

void CPPStreamCMode::OnModeChange() {
  auto* modes = GetDlgItemAs<CValueComboBox>(IDC_MODE_LIST);
  auto* sampling = GetDlgItemAs<CValueComboBox>(IDC_SAMPLING_LIST);
  // Both choices must be taken over before FillLists, which empties the two lists and selects
  // again from the fields.
  if (modes->GetCurSel() >= 0) m_nMode = static_cast<int>(modes->GetSelectedItemData());
  if (sampling->GetCurSel() >= 0) m_nSampling = static_cast<int>(sampling->GetSelectedItemData());
  FillLists();
  CPSStreamCfg* sheet = StreamSheet();
  // The permitted rates depend on the mode, but an unopened page needs no update: it rebuilds
  // itself when activated.
  if (sheet && sheet->m_rate.IsWindowCreated()) sheet->m_rate.Rebuild();
}

bool CPPStreamCMode::OnKillActive() {
  // The fields are read while the mark from OnWizardBack still holds. Clearing it first would
  // demand a coding mode on the way back.
  const bool ok = UpdateData(true);
  m_bLeaving = false;
  return ok;
}

int CPPStreamCMode::OnWizardBack() {
  m_bLeaving = true;  // leaving backwards needs no selection
  return 0;
}

// ---- the rate page

CPPStreamRate::CPPStreamRate() : CStreamPage({134, "Rate", 230, 130}) {
  MapNotify(IDC_RATE_KIND, platform::CBN_SELCHANGE, [this] {
    CPSStreamCfg* sheet = StreamSheet();
    auto* kind = GetDlgItemAs<platform::ComboBox>(IDC_RATE_KIND);
    // Only audio from the STI input takes its kind from this list; otherwise the chosen encoder
    // determines it. The rates are refilled within the maximum already granted, without asking the
    // document again.
    if (sheet && IsStiInputAudio()) sheet->m_codec.m_bDabPlus = kind->GetCurSel() == 1;
    FillRates();
  });
}

// The division is by whole 24-byte units: 168 bytes give 56 kbit/s, and 100 bytes are rounded down
// to 32. SetFreeInput has to come before this call, or the rate lands in the list's field.
void CPPStreamRate::SetRate(uint32_t bytesPerFrame) {
  const int kbps = RateFromBytes(static_cast<int>(bytesPerFrame));
  if (m_bFreeInput) {
    m_nFreeRate = static_cast<unsigned>(kbps);
    m_nRate = 0;
  } else {
    m_nRate = kbps;
  }
}

uint32_t CPPStreamRate::GetRateBytes() const {
  return static_cast<uint32_t>(BytesFromRate(m_bFreeInput ? static_cast<int>(m_nFreeRate) : m_nRate));
}

void CPPStreamRate::CreateControls(platform::DialogBuilder& b) {
  b.Text("Enter Stream Rate", 14, 14, 100, 8);
  MakeValueCombo(b, *this, IDC_RATE_LIST, 14, 26, 80);
  b.Edit(IDC_RATE_FREE, 14, 26, 40, 12);
  b.Text("kBit/s", 58, 28, 120, 8, platform::SS_LEFT, IDC_RATE_UNIT);
  b.Combo(IDC_RATE_KIND, 120, 26, 80, 40, platform::CBS_DROPDOWNLIST, {"MPEG Stream", "DAB+ Stream"});
}

bool CPPStreamRate::OnInitDialog() {
  const bool ok = CStreamPage::OnInitDialog();
  ShowFreeInput();
  return ok;
}

// The list and the edit field occupy the same place on the page, so exactly one of them may be
// visible.
void CPPStreamRate::ShowFreeInput() {
  Show(*this, IDC_RATE_LIST, !m_bFreeInput);
  Show(*this, IDC_RATE_FREE, m_bFreeInput);
  Show(*this, IDC_RATE_UNIT, m_bFreeInput);
}

bool CPPStreamRate::IsStiInputAudio() const {
  CPSStreamCfg* sheet = StreamSheet();
  return sheet && sheet->m_type.IsExternal() && sheet->m_type.GetStreamType() == 0;
}

void CPPStreamRate::FillRates() {
  CPSStreamCfg* sheet = StreamSheet();
  if (!sheet || sheet->m_type.GetStreamType() != 0) return;  // the lists are for audio streams
  RateRequest q;
  q.dabPlus = sheet->m_codec.m_bDabPlus;
  q.fromStiInput = IsStiInputAudio();
  q.sampling = sheet->m_mode.m_nSampling;
  q.codingMode = sheet->m_mode.m_nMode;
  q.reservedSlots = m_nSlots;
  q.half = m_nHalf;
  q.virtualStream = sheet->m_type.IsVirtual();
  RateList list = BuildRateList(q);
  // The limit applies to virtual streams too, although BuildRateList includes all steps for them.
  LimitRateList(list, m_nMaxRate);
  m_nDefaultRate = list.defaultRate;
  auto* box = GetDlgItemAs<CValueComboBox>(IDC_RATE_LIST);
  box->ResetContent();
  for (const ValueEntry& e : list.entries) box->AddItem(e.text, e.value);
  // The selection falls back from the current rate to the default and then to the last entry. With
  // 64 and 96 left after the limit and a default of 128, a rate of 0 ends at 96.
  if (box->SelectItemData(m_nRate) < 0 && box->SelectItemData(m_nDefaultRate) < 0) box->SetCurSel(box->GetCount() - 1);
}

// Runs on every activation and after a mode change, because the maximum depends on the other
// pages. The document is asked with a configuration that holds this stream alone; m_nMaxRate must
// be set before the rates are filled, as they are cut to it.
void CPPStreamRate::Rebuild() {
  CPSStreamCfg* sheet = StreamSheet();
  if (!sheet || !IsWindowCreated()) return;
  // 1. the stream as the pages describe it, alone in the configuration copy
  const CStreamData stream = sheet->PagesRecord();
  m_config.GetStreamList().clear();
  m_config.GetStreamList().push_back(stream);
  // Each reserved slot carries 64 kbit/s, so three slots allow 192.
  const int slotLimit = m_nSlots * 64;
  std::optional<int> granted;
  if (IStreamSheetDocument* doc = sheet->Document()) granted = doc->RequestMaxRate(stream.GetId(), m_config);
  // without an answer in time the encoder's slots are the limit
  m_nMaxRate = granted ? *granted : slotLimit;
  // 2. the unit with the range
  platform::SetWindowText(GetDlgItem(IDC_RATE_UNIT), vyd::Format("kBit/s (0 ... %d kBit/s)", std::min(m_nMaxRate, slotLimit)));
  // 3. the stream kind list for an audio stream from the STI input
  const bool sti = IsStiInputAudio();
  Show(*this, IDC_RATE_KIND, sti);
  GetDlgItemAs<platform::ComboBox>(IDC_RATE_KIND)->SetCurSel(sheet->m_codec.m_bDabPlus ? 1 : 0);
  // 4. the rates
  FillRates();
  // 5. the buttons and the free input
  SetButtons(platform::PSWIZB_BACK | (sheet->m_type.IsExternal() ? platform::PSWIZB_NEXT : platform::PSWIZB_FINISH));
  ShowFreeInput();
}

void CPPStreamRate::DoDataExchange(platform::DataExchange& dx) {
  if (m_bFreeInput) {
    // The smaller of grant and slots is the upper bound: 320 granted with three slots still allows
    // only 192.
    DDX_RateMultipleOf8(dx, IDC_RATE_FREE, m_nFreeRate, 0, static_cast<unsigned>(std::min(m_nMaxRate, m_nSlots * 64)));
    return;
  }
  CValueComboBox* box = nullptr;
  platform::DDX_Control(dx, IDC_RATE_LIST, box);
  if (dx.SaveAndValidate()) {
    if (box->GetCurSel() >= 0) m_nRate = static_cast<int>(box->GetSelectedItemData());
  } else if (box->SelectItemData(m_nRate) < 0) {
    // Only the display moves to the default; m_nRate changes when the page is next read.
    box->SelectItemData(m_nDefaultRate);
  }
}

bool CPPStreamRate::OnSetActive() {
  const bool ok = CStreamPage::OnSetActive();
  Rebuild();
  return ok;
}

bool CPPStreamRate::OnKillActive() { return UpdateData(true); }

bool CPPStreamRate::OnWizardFinish() {
  if (!UpdateData(true)) return false;
  // A free rate of 0 is accepted, while the list must yield a real rate: "not selected" carries 0
  // and stops the finish.
  return m_bFreeInput ? m_nFreeRate % 8 == 0 : m_nRate > 1;
}

// ---- the external-input page

CPPStreamExtInput::CPPStreamExtInput() : CStreamPage({9139, "Type of External Input", 230, 130}) {
  for (int id : {IDC_EXT_PACKET, IDC_EXT_FIG, IDC_EXT_AUDIO, IDC_EXT_CUSTOM})
    MapCommand(id, [this] {
      UpdateData(true);
      Enable();
    });
}

void CPPStreamExtInput::CreateControls(platform::DialogBuilder& b) {
  // The button order gives m_nChoice its meaning, as DDX_Radio counts from this first button;
  // ReadAndRebuild branches on it.
  b.RadioButton(IDC_EXT_PACKET, "Packet Mode Data", 14, 14, 90, 10, platform::WS_GROUP);
  b.RadioButton(IDC_EXT_FIG, "FIG", 14, 30, 40, 10);
  b.RadioButton(IDC_EXT_AUDIO, "Audio", 14, 46, 40, 10);
  b.RadioButton(IDC_EXT_CUSTOM, "Custom                TID :", 14, 62, 90, 10);
  b.Combo(IDC_EXT_FIG_KIND, 110, 28, 100, 50, platform::CBS_DROPDOWNLIST, {"Service Info", "FIDC", "Conditional Access"});
  b.Edit(IDC_EXT_TID, 110, 60, 20, 12);
  b.Text("TIDext :", 136, 62, 30, 8);
  b.Edit(IDC_EXT_TIDEXT, 170, 60, 20, 12);
}

void CPPStreamExtInput::DoDataExchange(platform::DataExchange& dx) {
  // The exchange and range checks work on int, so a large entry is checked before it is narrowed
  // to eight bits.
  int tid = m_nTid, ext = m_nTidExt;
  platform::DDX_Text(dx, IDC_EXT_TID, tid);
  platform::DDV_MinMaxInt(dx, tid, 0, 7);
  m_nTid = static_cast<uint8_t>(tid);
  platform::DDX_Text(dx, IDC_EXT_TIDEXT, ext);
  platform::DDV_MinMaxInt(dx, ext, 0, 7);
  m_nTidExt = static_cast<uint8_t>(ext);
  platform::DDX_CBIndex(dx, IDC_EXT_FIG_KIND, m_nFigKind);
  platform::DDX_Radio(dx, IDC_EXT_PACKET, m_nChoice);
}

void CPPStreamExtInput::Enable() {
  // The namespace is needed because the member Enable hides the free function of the same name.
  mainprogram::Enable(*this, IDC_EXT_FIG_KIND, Checked(*this, IDC_EXT_FIG));
  mainprogram::Enable(*this, IDC_EXT_TID, Checked(*this, IDC_EXT_CUSTOM));
  mainprogram::Enable(*this, IDC_EXT_TIDEXT, Checked(*this, IDC_EXT_CUSTOM));
}

bool CPPStreamExtInput::OnSetActive() {
  const bool ok = CStreamPage::OnSetActive();
  SetButtons(platform::PSWIZB_BACK | platform::PSWIZB_NEXT);
  Enable();
  return ok;
}

// Every exit from the page passes through here. It replaces the provisional external type on the
// type page by the real one and appends the pages that this type needs; if reading fails, the
// pages stay as they are.
bool CPPStreamExtInput::ReadAndRebuild() {
  if (!UpdateData(true)) return false;
  CPSStreamCfg* sheet = StreamSheet();
  if (!sheet) return true;
  sheet->KeepFirstPages(3);  // type, external input, name
  IStreamSheetDocument* doc = sheet->Document();
  const int hsd = doc ? doc->GetHsdDataRate() : 0;
  CPPStreamTyp& type = sheet->m_type;
  CPPStreamRate& rate = sheet->m_rate;
  auto freeRate = [&] {
    rate.SetFreeInput();
    sheet->AddPage(&rate);
    // The input's data rate serves as the slot count, so a value of 3 limits the free rate to 192
    // kbit/s. Without a document it is 0 and leaves no room above 0.
    rate.SetReservedSlots(hsd, rate.m_nHalf);
    // 168 bytes per frame propose 56 kbit/s. The free input is already on, so the value goes to
    // the edit field.
    rate.SetRate(168);
  };
  switch (m_nChoice) {
    case kExtPacket:
      type.SetStreamType(2, 0);
      type.SetExternal(true);
      freeRate();
      sheet->AddPage(&sheet->m_extId);
      break;
    case kExtFig:
      type.SetStreamType(4, static_cast<uint16_t>(m_nFigKind));
      type.SetExternal(true);
      sheet->AddPage(&sheet->m_extId);
      sheet->AddPage(&sheet->m_extBps);
      break;
    case kExtAudio:
      type.SetStreamType(0, 0);
      type.SetExternal(true);
      sheet->AddPage(&rate);
      sheet->AddPage(&sheet->m_extId);
      rate.SetReservedSlots(hsd, hsd / 2);
      rate.SetRate(0);
      // Mode 1 does not empty the rate list, since the STI lists ignore the coding mode.
      sheet->m_mode.m_nMode = 1;
      break;
    case kExtCustom: {
      const uint16_t kind = GetStreamKind(m_nTid, m_nTidExt);
      type.SetStreamType(kind, m_nTidExt);
      type.SetExternal(true);
      // The custom numbers follow the fixed choices: 0/0 gets a rate page like audio, types 4 and
      // 5 get no rate page, and the rest get a free rate like packet data.
      if (m_nTid == 0 && m_nTidExt == 0) {
        sheet->AddPage(&rate);
        sheet->AddPage(&sheet->m_extId);
        rate.SetRate(0);
        sheet->m_mode.m_nMode = 1;
      } else if (m_nTid == 4 || m_nTid == 5) {
        sheet->AddPage(&sheet->m_extId);
      } else {
        freeRate();
        sheet->AddPage(&sheet->m_extId);
      }
      break;
    }
    default:
      break;
  }
  return true;
}

int CPPStreamExtInput::OnWizardNext() { return ReadAndRebuild() ? 0 : -1; }
int CPPStreamExtInput::OnWizardBack() { return ReadAndRebuild() ? 0 : -1; }
bool CPPStreamExtInput::OnWizardFinish() { return ReadAndRebuild(); }
bool CPPStreamExtInput::OnApply() { return ReadAndRebuild() && CStreamPage::OnApply(); }

// ---- the incoming-id page

CPPStreamExtId::CPPStreamExtId() : CStreamPage({9140, "Incoming Stream Id", 230, 130}) {
  for (int id : {IDC_EXTID_FIRST, IDC_EXTID_ID}) MapCommand(id, [this] { Enable(); });
}

void CPPStreamExtId::CreateControls(platform::DialogBuilder& b) {
  b.RadioButton(IDC_EXTID_FIRST, "Take the first stream of this type", 14, 14, 160, 10, platform::WS_GROUP);
  b.RadioButton(IDC_EXTID_ID, "Stream id :  0x", 14, 30, 70, 10);
  b.Edit(IDC_EXTID_EDIT, 86, 28, 40, 12);
}

void CPPStreamExtId::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Radio(dx, IDC_EXTID_FIRST, m_nChoice);
  if (dx.SaveAndValidate()) {
    uint32_t id = 0;
    DDX_Hex(dx, IDC_EXTID_EDIT, id);
    // The mark itself would fail the range check and is let through.
    if (id != kFirstStream) DDV_MinMaxHex(dx, IDS_STREAM_ID_RANGE, id, 0, 0xFFF);
    // "take the first stream": the field was read and checked, the id is the mark
    m_nId = m_nChoice == 0 ? kFirstStream : id;
  } else {
    // The mark is shown as an empty field; other ids appear in hexadecimal without prefix, 4000 as
    // FA0.
    platform::SetWindowText(dx.PrepareEditCtrl(IDC_EXTID_EDIT),
                            m_nId == kFirstStream ? std::string() : vyd::Format("%X", m_nId));
  }
}

void CPPStreamExtId::Enable() { mainprogram::Enable(*this, IDC_EXTID_EDIT, Checked(*this, IDC_EXTID_ID)); }

bool CPPStreamExtId::OnSetActive() {
  // A negative choice means the page has not been shown yet, so it is derived from the stored id.
  // Later visits keep the operator's choice. This must precede the display below.
  if (m_nChoice < 0) m_nChoice = m_nId != kFirstStream ? 1 : 0;
  const bool ok = CStreamPage::OnSetActive();
  UpdateData(false);
  CPSStreamCfg* sheet = StreamSheet();
  const bool fig = sheet && sheet->m_type.GetStreamType() == 4;
  SetButtons(platform::PSWIZB_BACK | (fig ? platform::PSWIZB_NEXT : platform::PSWIZB_FINISH));
  Enable();
  return ok;
}

// Writing the fields back shows the accepted id in its normal form and empties the edit field when
// the first stream is taken.
bool CPPStreamExtId::Read() {
  if (!UpdateData(true)) return false;
  if (m_nChoice == 0) m_nId = kFirstStream;
  UpdateData(false);
  return true;
}

int CPPStreamExtId::OnWizardNext() { return Read() ? 0 : -1; }
int CPPStreamExtId::OnWizardBack() { return Read() ? 0 : -1; }
bool CPPStreamExtId::OnWizardFinish() { return Read(); }
bool CPPStreamExtId::OnApply() { return Read() && CStreamPage::OnApply(); }

// ---- the capacity page

CPPStreamExtBps::CPPStreamExtBps() : CStreamPage({9141, "Transmitting Capacities", 230, 130}) {}

void CPPStreamExtBps::CreateControls(platform::DialogBuilder& b) {
  b.Text("Average number of bytes per second:", 14, 20, 140, 8);
  b.Edit(IDC_BPS_AVERAGE, 156, 18, 50, 12);
  b.Text("Maximum number of bytes per second:", 14, 40, 140, 8);
  b.Edit(IDC_BPS_MAXIMUM, 156, 38, 50, 12);
}

void CPPStreamExtBps::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_BPS_AVERAGE, m_nAverage);
  platform::DDV_MinMaxUInt(dx, m_nAverage, 0, 228000);
  platform::DDX_Text(dx, IDC_BPS_MAXIMUM, m_nMaximum);
  platform::DDV_MinMaxUInt(dx, m_nMaximum, 0, 228000);
}

bool CPPStreamExtBps::OnSetActive() {
  const bool ok = CStreamPage::OnSetActive();
  SetButtons(platform::PSWIZB_BACK | platform::PSWIZB_FINISH);
  return ok;
}

// The values are shown again only after a successful read, so a rejected entry stays visible for
// correction.
bool CPPStreamExtBps::OnWizardFinish() { return UpdateData(true) && UpdateData(false); }
bool CPPStreamExtBps::OnApply() { return UpdateData(true) && UpdateData(false) && CStreamPage::OnApply(); }

// ---- the sheet

CPSStreamCfg::CPSStreamCfg(int captionId, QWidget* parent, int firstPage)
    : PropertySheet(LoadMavrokString(captionId).value_or(std::string()), parent, firstPage) {
  // Only these two pages are fixed; the others join as the type is chosen. The sheet receives
  // addresses of its own members, so they live as long as it does.
  AddPage(&m_type);
  AddPage(&m_name);
}

CPSStreamCfg::CPSStreamCfg(const std::string& caption, QWidget* parent, int firstPage)
    : PropertySheet(caption, parent, firstPage) {
  m_pDocument = nullptr;
  AddPage(&m_type);
  AddPage(&m_name);
}

CPSStreamCfg::~CPSStreamCfg() = default;

// Pages go from the end, and a negative count removes none. A removed page keeps its fields, which
// PagesRecord still reads.
void CPSStreamCfg::KeepFirstPages(int n) {
  while (GetPageCount() > n && n >= 0) RemovePage(GetPageCount() - 1);
}

CStreamData CPSStreamCfg::PagesRecord() const {
  CStreamData s;
  const bool external = m_type.IsExternal();
  s.SetType(m_type.GetStreamType());
  s.SetTypeExtension(external ? m_type.m_nTypeExt : 0);
  s.SetName(m_name.m_strName);
  s.SetRate(m_rate.GetRateBytes());
  s.SetCodingMode(static_cast<uint32_t>(m_mode.m_nMode));
  s.SetLsf(static_cast<uint32_t>(m_mode.m_nSampling));
  s.SetExtStreamId(external ? m_extId.m_nId : kFirstStream);
  s.SetVirtual(m_type.IsVirtual() ? 1 : 0);
  s.SetExternal(external ? 1 : 0);
  // The capacities belong to external FIG streams alone; for other streams the record keeps its
  // initial values.
  if (external && m_type.GetStreamType() == 4) {
    s.SetBPSmax(m_extBps.m_nMaximum);
    s.SetBPSave(m_extBps.m_nAverage);
  }
  s.SetId(m_name.m_nStreamId);
  s.SetDabPlus(m_codec.m_bDabPlus ? 1 : 0);
  return s;
}

// Fields are copied one by one, so whatever else the caller's stream holds is preserved. Without a
// document nothing is written and the result is false.
bool CPSStreamCfg::GetStreamData(CStreamData& stream) {
  if (!m_pDocument) return false;
  const CStreamData r = PagesRecord();
  const bool external = m_type.IsExternal();
  const bool isVirtual = m_type.IsVirtual();
  stream.SetType(r.GetType());
  stream.SetTypeExtension(r.GetTypeExtension());
  stream.SetName(r.GetName());
  stream.SetRate(r.GetRate());
  stream.SetCodingMode(r.GetCodingMode());
  stream.SetLsf(r.GetLsf());
  stream.SetExtStreamId(r.GetExtStreamId());
  stream.SetVirtual(r.GetVirtual());
  stream.SetExternal(r.GetExternal());
  if (external && r.GetType() == 4) {
    stream.SetBPSmax(r.GetBPSmax());
    stream.SetBPSave(r.GetBPSave());
  }
  // the stream id
  const uint32_t held = m_name.m_nStreamId;
  if (external) {
    // External streams use ids 4000 to 4009, virtual external ones 3900 to 3909. A held 4003 is
    // kept for an external stream, while 12 is exchanged for a free id of the range.
    const uint32_t first = isVirtual ? 3900 : 4000;
    stream.SetId(held >= first && held <= first + 9 ? held : m_pDocument->GetFreeStreamId(first, first + 9));
  } else if (isVirtual) {
    // Here any id other than 0 is kept, even outside the range.
    stream.SetId(held != 0 ? held : m_pDocument->GetFreeStreamId(3900, 3909));
  } else if (r.GetType() == 0 && m_codec.ChosenCodec()) {
    // An audio stream takes its encoder's number as id. In the remaining cases the caller's id is
    // not touched.
    stream.SetId(static_cast<uint32_t>(m_codec.ChosenCodec()->GetNumber()));
  }
  // the encoder and its kind
  if (const CCodecData* c = m_codec.ChosenCodec()) stream.SetCodecAddress(c->GetAddress());
  stream.SetDabPlus(m_codec.m_bDabPlus ? 1 : 0);
  return true;
}

}  // namespace vyd::mainprogram
