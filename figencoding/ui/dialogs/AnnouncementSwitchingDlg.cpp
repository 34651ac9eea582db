/*
 * Moves one FIG 0/19 entry between the coder's values record and the controls. DecodeFig fills
 * plain members, InitFigDialog builds the lists from them and from the document's data lists, and
 * EncodeFig gathers members and combo lines into a record again. In between, the handlers keep the
 * flags text m_strAswFlags and the type list in step, whichever of the two the operator changes.
 * They read the controls with UpdateData(true) before changing a member and write back with
 * UpdateData(false), so that other input survives.
 */
#include "figencoding/ui/dialogs/AnnouncementSwitchingDlg.h"

#include <QListWidget>

#include "common/Format.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/TextScanner.h"
#include "figencoding/model/coders/AnnouncementCoders.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "figencoding/ui/dialogs/AnnouncementSupportDlg.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

constexpr int kKey = 19;

platform::DialogTemplate Template140() { return {140, "Nelo: Announcement Switching (0/19)", 215, 303}; }

// Ignores case, so a stored "ff" finds the line "FF". An empty prefix matches any line, which is
// why both searches below handle an empty id separately.
bool BeginsWith(const std::string& line, const std::string& prefix) {
  if (prefix.size() > line.size()) return false;
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values; the length test above keeps line[i] in range.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

CAnnouncementSwitchingDlg::CAnnouncementSwitchingDlg() : CFigDialog(nullptr, kKey, Template140()) { MapHandlers(); }

CAnnouncementSwitchingDlg::CAnnouncementSwitchingDlg(CNeloView* view) : CFigDialog(view, kKey, Template140()) {
  MapHandlers();
  ResetFields();
}

// Members are destroyed after this body has run, so the controls go while the region ports and the
// state used by the handler lambdas still exist.
CAnnouncementSwitchingDlg::~CAnnouncementSwitchingDlg() { DestroyControls(); }

void CAnnouncementSwitchingDlg::ResetFields() {
  CFigDialog::ResetFields();
  m_bTriggerAllowed = 0;
  m_strSubChId.clear();
  m_strClusterId.clear();
  m_bNewFlag = 0;
  m_strRegionId.clear();
  m_bRegionPresent = 0;
  m_strAswFlags.clear();
  m_strCondition.clear();
  m_bExternalTrigger = 0;
}

void CAnnouncementSwitchingDlg::MapHandlers() {
  MapNotify(IDC_TYPES, platform::LBN_SELCHANGE, [this] { OnSelchangeTypes(); });
  MapCommand(IDC_REGION_PRESENT, [this] { OnRegionPresent(); });
  MapNotify(IDC_ASW_FLAGS, platform::EN_CHANGE, [this] { OnChangeAswFlags(); });
  MapNotify(IDC_REGION, platform::CBN_SELCHANGE, [this] { OnSelchangeRegion(); });
  MapCommand(IDC_EXTERNAL_TRIGGER, [this] { OnExternalTrigger(); });
  MapNotify(IDC_CLUSTER, platform::CBN_SELCHANGE, [this] { OnSelchangeClusterCombo(); });
}

void CAnnouncementSwitchingDlg::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWNLIST;
  b.GroupBox("", 7, 0, 201, 40, IDC_TRIGGER_GROUP);
  b.CheckBox(IDC_EXTERNAL_TRIGGER, "external trigger", 14, 14, 62, 10, platform::WS_TABSTOP);
  b.Text("Condition (0 ..3f)", 91, 14, 53, 8, platform::SS_LEFT, IDC_CONDITION_CAPTION);
  b.Edit(IDC_CONDITION, 150, 13, 40, 14);
  b.Text("Cluster Id (0..ff)", 14, 52, 47, 8);
  b.Combo(IDC_CLUSTER, 66, 50, 55, 57, CBS_DROPDOWNLIST);
  b.Text("SubChId (0..63)", 11, 74, 50, 8);
  b.Combo(IDC_SUBCHANNEL, 66, 72, 55, 58, CBS_DROPDOWNLIST);
  b.Text("New flag", 32, 96, 29, 8);
  b.Combo(IDC_NEW_FLAG, 66, 94, 126, 50, CBS_DROPDOWNLIST,
          {"0: repeated announcement", "1: newly introduced announcement"});
  b.GroupBox("Announcement Types", 7, 113, 120, 101, 1346);
  platform::ListBox* types = b.List(IDC_TYPES, 16, 126, 100, 65, platform::LBS_NOTIFY);
  types->setSelectionMode(QAbstractItemView::MultiSelection);
  b.Text("Asw Flags (0..ffff)", 18, 198, 57, 8);
  b.Edit(IDC_ASW_FLAGS, 76, 196, 40, 12);
  b.CheckBox(IDC_REGION_PRESENT, "RegionId present", 138, 197, 61, 16, platform::WS_TABSTOP);
  b.GroupBox("Region", 8, 220, 195, 56, IDC_REGION_GROUP);
  b.Text("Region", 32, 236, 25, 8, platform::SS_LEFT, IDC_REGION_CAPTION);
  b.Combo(IDC_REGION, 65, 234, 120, 60, CBS_DROPDOWNLIST);
  b.Text("Region Id Lower Part (0..3f)", 70, 257, 90, 8, platform::SS_LEFT, IDC_REGION_LOWER_CAPTION);
  b.Edit(IDC_REGION_LOWER, 164, 256, 20, 12, platform::ES_AUTOHSCROLL | platform::WS_DISABLED);
  OkButton(b, "OK", 8, 285, 50, 14);
  b.PushButton(platform::IDCANCEL, "Cancel", 153, 285, 50, 14);
}

// The cluster, New flag, sub-channel and region combos are not exchanged; their selection is read
// from the controls where it is needed. Two characters are enough for the condition's top value,
// 3f.
void CAnnouncementSwitchingDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_REGION_PRESENT, m_bRegionPresent);
  platform::DDX_Text(dx, IDC_ASW_FLAGS, m_strAswFlags);
  platform::DDX_Text(dx, IDC_CONDITION, m_strCondition);
  platform::DDV_MaxChars(dx, m_strCondition, 2);
  platform::DDX_Check(dx, IDC_EXTERNAL_TRIGGER, m_bExternalTrigger);
  platform::DDX_Text(dx, IDC_REGION_LOWER, m_strRegionLower);
}

// May be null, so callers test the result before use.
const CDataLists* CAnnouncementSwitchingDlg::Lists() const { return DataListsOf(Document()); }

void CAnnouncementSwitchingDlg::AddType(const char* text, unsigned bit) {
  auto* types = GetDlgItemAs<platform::ListBox>(IDC_TYPES);
  if (!types) return;
  const int line = types->AddString(text);
  types->SetItemData(line, static_cast<intptr_t>(bit & 0xFFFFu));
}

void CAnnouncementSwitchingDlg::FillTypes(unsigned mask) {
  auto* types = GetDlgItemAs<platform::ListBox>(IDC_TYPES);
  if (!types) return;
  types->ResetContent();
  for (int i = 0; i < kAnnouncementTypeCount; ++i)
    if ((mask >> i) & 1u) AddType(kAnnouncementTypes[i], 1u << i);
}

void CAnnouncementSwitchingDlg::SelectTypes(unsigned flags) {
  auto* types = GetDlgItemAs<platform::ListBox>(IDC_TYPES);
  if (!types) return;
  // Blocked so that selecting line after line does not run OnSelchangeTypes on a half-built
  // selection and rewrite the flags text from it.
  const QSignalBlocker block(types);
  for (int i = 0; i < types->count(); ++i)
    if (static_cast<unsigned>(types->GetItemData(i)) & flags) types->item(i)->setSelected(true);
}

void CAnnouncementSwitchingDlg::ShowRegionControls(bool show) {
  for (int id : {IDC_REGION_LOWER, IDC_REGION, IDC_REGION_GROUP, IDC_REGION_CAPTION, IDC_REGION_LOWER_CAPTION})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void CAnnouncementSwitchingDlg::InitFigDialog() {
  // the handlers run below read the controls: they show the members first
  UpdateData(false);
  // 1. the region selector: the lower part only
  m_regionPort = std::make_unique<CComboPort>(GetDlgItemAs<platform::ComboBox>(IDC_REGION));
  m_lowerPort = std::make_unique<CControlPort>(GetDlgItem(IDC_REGION_LOWER));
  // The selector holds pointers to the ports and to m_strRegionLower. It is rebuilt together with
  // the ports, so a repeated initialisation leaves no pointer to a deleted port.
  m_regionSelector = RegionSelector{};
  m_regionSelector.regionCombo = m_regionPort.get();
  m_regionSelector.lowerEdit = m_lowerPort.get();
  m_regionSelector.lowerText = &m_strRegionLower;
  // 2. the trigger controls of a conditional FIG file
  INeloDocument* doc = Document();
  // The document's file type decides here and replaces the value DecodeFig took from the entry;
  // without a document the trigger controls are hidden.
  m_bTriggerAllowed = doc && doc->GetFigFileType() == kFigFileConditional ? 1 : 0;
  for (int id : {IDC_TRIGGER_GROUP, IDC_EXTERNAL_TRIGGER})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(m_bTriggerAllowed != 0);
  for (int id : {IDC_CONDITION_CAPTION, IDC_CONDITION})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(m_bTriggerAllowed && !m_bExternalTrigger);
  // 3. the stored flags
  const unsigned flags = ScanHex(m_strAswFlags, 4).value_or(0);
  // 4. "00", the profile's clusters, "FF"
  const CDataLists* lists = Lists();
  if (auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_CLUSTER)) {
    combo->ResetContent();
    combo->AddString("00");
    if (lists)
      for (const CClusterEntry& e : lists->ProfileClusters()) combo->AddString(Format("%02x", e.GetClusterId()));
    combo->AddString("FF");
    int line = 0;
    if (!m_strClusterId.empty()) {
      for (int i = 0; i < combo->GetCount(); ++i)
        if (BeginsWith(combo->GetLBText(i), m_strClusterId)) {
          line = i;
          break;
        }
    }
    combo->SetCurSel(line);
  }
  // 5. the cluster's types, the stored flags selected
  OnSelchangeClusterCombo();
  // The flags were saved in step 3 because OnSelchangeClusterCombo ends by rewriting m_strAswFlags
  // from the selected lines.
  SelectTypes(flags);
  // 6. the region labels of upper part 0
  if (lists) {
    lists->FillRegionCombo(kRegionLabels | kRegionNoBlank | kRegionUpperZero, &m_regionSelector);
    // An empty id goes in as -1, which keeps "no region stored" apart from region 0.
    SelectRegion(0, m_strRegionId.empty() ? -1 : static_cast<int>(ScanHex(m_strRegionId).value_or(0)),
                 &m_regionSelector);
  }
  // 7. and 8.
  if (auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_NEW_FLAG)) combo->SetCurSel(m_bNewFlag ? 1 : 0);
  ShowRegionControls(m_bRegionPresent != 0);
  // 9. the configuration's sub-channels
  if (auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_SUBCHANNEL)) {
    combo->ResetContent();
    combo->AddString(kNoSubChannelLine);
    if (lists)
      for (const CSubChannelEntry& e : lists->ConfSubChannels()) combo->AddString(e.FormatId());
    if (m_strSubChId.empty()) {
      combo->SetCurSel(0);
    } else {
      // The first matching line ends the search; a stored sub-channel missing from the
      // configuration leaves -1 instead of picking another one.
      int line = -1;
      for (int i = 0; i < combo->GetCount() && line < 0; ++i)
        if (BeginsWith(combo->GetLBText(i), m_strSubChId)) line = i;
      combo->SetCurSel(line);
    }
  }
}

// Rebuilds the type list for the chosen cluster, applies the current flags to it and recomputes
// the text from the selection. With flags 0005 and a cluster allowing 0x0003, types 0 and 1 are
// listed, only type 0 is selected, and the text becomes 0001.
void CAnnouncementSwitchingDlg::OnSelchangeClusterCombo() {
  const unsigned flags = ScanHex(m_strAswFlags, 4).value_or(0);
  auto* combo = GetDlgItemAs<platform::ComboBox>(IDC_CLUSTER);
  std::string text = combo && combo->GetCurSel() >= 0 ? combo->GetLBText(combo->GetCurSel()) : std::string();
  // Without a matching profile cluster no type is masked out.
  unsigned mask = 0xFFFF;
  const CDataLists* lists = Lists();
  if (CheckNumberField(text, 2, 0xFF, 0, 'x') == kNumberValid && lists && !lists->ProfileClusters().IsEmpty()) {
    for (const CClusterEntry& e : lists->ProfileClusters())
      if (Format("%02x", e.GetClusterId()) == text) {
        mask = static_cast<unsigned>(e.GetAnnouncementFlags());
        break;
      }
  }
  FillTypes(mask);
  SelectTypes(flags);
  // SelectTypes blocks the list's signals, so the handler is called directly to bring the text
  // into line.
  OnSelchangeTypes();
}

// Combines the bits of the selected lines: 0x0001 and 0x0010 give "0011". No selection gives
// "0000".
void CAnnouncementSwitchingDlg::OnSelchangeTypes() {
  UpdateData(true);
  auto* types = GetDlgItemAs<platform::ListBox>(IDC_TYPES);
  unsigned flags = 0;
  for (int i = 0; types && i < types->count(); ++i)
    if (types->item(i)->isSelected()) flags |= static_cast<unsigned>(types->GetItemData(i));
  m_strAswFlags = Format("%04x", flags);
  UpdateData(false);
}

// The opposite direction of OnSelchangeTypes: typed flags drive the selection. A bit whose type is
// not listed for the cluster stays in the text but selects nothing.
void CAnnouncementSwitchingDlg::OnChangeAswFlags() {
  UpdateData(true);
  if (auto* types = GetDlgItemAs<platform::ListBox>(IDC_TYPES)) {
    const QSignalBlocker block(types);
    // SelectTypes only adds to a selection, so the old one must go first. It also stays empty
    // while the typed text is not a valid number.
    types->clearSelection();
  }
  // The check runs on a copy, so m_strAswFlags keeps what was typed whatever the check does to its
  // argument.
  std::string copy = m_strAswFlags;
  if (CheckNumberField(copy, 4, 0xFFFF, 0, 'x') != kNumberValid) return;
  SelectTypes(ScanHex(m_strAswFlags, 4).value_or(0));
  UpdateData(false);
}

void CAnnouncementSwitchingDlg::OnRegionPresent() {
  UpdateData(true);
  ShowRegionControls(m_bRegionPresent != 0);
  UpdateData(false);
}

// The selector's lowerText points to m_strRegionLower, so a new lower part stored there reaches
// the edit through the closing UpdateData(false).
void CAnnouncementSwitchingDlg::OnSelchangeRegion() {
  UpdateData(true);
  if (m_regionPort && m_regionPort->GetCurSel() >= 0) SelectRegionText(SelectedLineText(*m_regionPort), &m_regionSelector);
  UpdateData(false);
}

// Trigger and condition exclude each other: ticking the box drops the condition, and after
// unticking the edit comes back empty.
void CAnnouncementSwitchingDlg::OnExternalTrigger() {
  UpdateData(true);
  if (m_bExternalTrigger) m_strCondition.clear();
  for (int id : {IDC_CONDITION_CAPTION, IDC_CONDITION})
    if (QWidget* w = GetDlgItem(id)) w->setVisible(!m_bExternalTrigger);
  UpdateData(false);
}

// Calls no UpdateData, so the exchanged members must already hold the controls' contents. A null
// list leaves m_pItem as it was.
CFigList* CAnnouncementSwitchingDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CAnnouncementSwitchingCoder coder(doc ? &doc->CodingContext() : nullptr);
  CAnnouncementSwitchingValues v;
  v.m_pItem = m_pItem;
  v.m_strAswFlags = m_strAswFlags;
  if (auto* c = GetDlgItemAs<platform::ComboBox>(IDC_CLUSTER); c && c->GetCurSel() >= 0)
    v.m_strClusterLine = c->GetLBText(c->GetCurSel());
  auto* newFlag = GetDlgItemAs<platform::ComboBox>(IDC_NEW_FLAG);
  v.m_nNewFlagSel = newFlag && newFlag->GetCurSel() == 1 ? 1 : 0;
  v.m_bRegionPresent = m_bRegionPresent != 0;
  auto* subch = GetDlgItemAs<platform::ComboBox>(IDC_SUBCHANNEL);
  // The whole combo line is kept, so a later InitFigDialog can find it again through BeginsWith,
  // the "(no Subch)" line included.
  m_strSubChId = subch ? subch->GetWindowText() : std::string();
  v.m_strSubChId = m_strSubChId;
  v.m_strRegionId = m_strRegionLower;
  v.m_bTriggerAllowed = m_bTriggerAllowed != 0;
  v.m_bExternalTrigger = m_bExternalTrigger != 0;
  v.m_strCondition = m_strCondition;
  CFigList* list = coder.Encode(v);
  if (list) m_pItem = v.m_pItem;
  return list;
}

// On a failure code, or without an item, the members keep their previous values.
int CAnnouncementSwitchingDlg::DecodeFig() {
  CAnnouncementSwitchingCoder coder(nullptr);
  CAnnouncementSwitchingValues v;
  const int result = coder.Decode(m_pItem, v);
  if (result != 0 || !m_pItem) return result;
  m_bTriggerAllowed = v.m_bTriggerAllowed ? 1 : 0;
  m_bExternalTrigger = v.m_bExternalTrigger ? 1 : 0;
  m_strCondition = v.m_strCondition;
  m_strClusterId = v.m_strClusterId;
  m_strAswFlags = v.m_strAswFlags;
  m_bNewFlag = v.m_bNewFlag ? 1 : 0;
  m_bRegionPresent = v.m_bRegionPresent ? 1 : 0;
  m_strSubChId = v.m_strSubChId;
  // InitFigDialog later hands this id to SelectRegion; the edit's own text is m_strRegionLower.
  m_strRegionId = v.m_strRegionId;
  return 0;
}

}  // namespace vyd::figencoding
