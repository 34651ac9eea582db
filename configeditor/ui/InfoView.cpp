/*
 * Builds the editable info view, routes control notifications to the channel, component and
 * service panels, and fills the stream group itself. OnInitialUpdate has to create the controls
 * before AttachWorkView can make the panels and load the fixed lists, since everything is looked
 * up by control id. From then on RefreshPanels compares the selected item of the four trees with
 * the remembered ones and redraws the groups whose selection moved. The two extended label editors
 * work on copies of the document's records, store or erase on OK, and let the service panel show
 * itself again.
 */
#include "configeditor/ui/InfoView.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include "common/Cp1252.h"
#include "common/Format.h"
#include "configeditor/IdPools.h"
#include "configeditor/ui/ExtLabelPage.h"
#include "configeditor/ui/LabelRichEdit.h"
#include "configeditor/ui/PictureLabel.h"
#include "labelcontrol/MirrelCtrl.h"
#include "platform/MessageService.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {

using platform::CBN_SELCHANGE;
using platform::FAILED;
using platform::SUCCEEDED;

namespace {
// Values that no tree item has: the first refresh treats every tree as changed.
HTREEITEM Unseen(uintptr_t n) { return reinterpret_cast<HTREEITEM>(n); }

// Every control of the four groups (without the group boxes and message areas).
constexpr int kGroupControls[] = {
    1004, 1053, 1018, 1054, 1019, 1055, 1020, 1056, 1189,                                    // stream
    1000, 1048, 1001, 1049, 1002, 1051, 1003, 1050, 1005, 1052, 1008,                        // channel
    1007, 1060, 1006, 1014, 1015, 1012, 1016, 1017, 1013, 1062, 1024, 1063, 1025, 1064, 1026, 1061, 1010,
    1029, 1065, 1027, 1068, 1028, 1031, 1071, 1032, 1072, 1073, 1033, 1074, 1093, 1094, 1096, 1097, 1098, 1099,
    1182, 1187, 1106, 1216, 1107, 1217, 1218, 1108, 1219, 1011};
}  // namespace

// --- CInfoPanel

QWidget* CInfoPanel::Item(int id) const { return m_View.GetDlgItem(id); }
platform::ComboBox* CInfoPanel::List(int id) const { return m_View.GetDlgItemAs<platform::ComboBox>(id); }

// Queues the selection change of a list for the event loop, so the handler that posts it finishes
// first. The view is the timer's context object, so Qt drops the call if the view is destroyed
// before the timer fires.
void CInfoPanel::Post(int id) const {
  // The lambda captures the view and not this panel, because AttachWorkView can replace the panel
  // before the timer fires. The command then reaches whichever panel the view holds at that
  // moment.
  CSplitter_InfoView* view = &m_View;
  QTimer::singleShot(0, view, [view, id] { view->SendCommand(id, CBN_SELCHANGE); });
}

// Puts the text into a message area and makes it visible; hiding it again is left to the caller.
void CInfoPanel::Message(int id, const char* text) const {
  QWidget* area = Item(id);
  platform::SetWindowText(area, text);
  area->show();
}

bool CInfoPanel::Succeeded(platform::HRESULT hr) const {
  if (SUCCEEDED(hr)) return true;
  const auto info = platform::GetErrorInfo();
  // The fixed text covers two cases, no error object at all and one whose description is empty, so
  // the box is not blank in either.
  platform::AfxMessageBox(info && !info->description.empty() ? info->description : "The call failed !");
  return false;
}

// Reads the count afresh on each call and keeps no copy. The result of the call is not checked;
// without a configuration object the answer is 0.
uint16_t CInfoPanel::UsedCUs() const {
  uint16_t used = 0;
  if (m_Doc.m_pTavrin) m_Doc.m_pTavrin->get_UsedCUs(&used);
  return used;
}

// Gives 0 without a capacity object, which a caller comparing sizes sees as no capacity at all.
int32_t CInfoPanel::Msc() const {
  int32_t msc = 0;
  if (m_Doc.m_pCapacity) m_Doc.m_pCapacity->get_MSC(&msc);
  return msc;
}

// --- CSplitter_InfoView

CSplitter_InfoView::CSplitter_InfoView(CVYD_GUIDoc& doc, QWidget* parent)
    : QWidget(parent), platform::DialogHost({IDD, "", 580, 112}), m_Doc(doc) {
  // None of the four values is null, so a tree without a selection also counts as changed on the
  // first refresh, and its group gets the chance to hide its fields.
  m_Remembered[0] = Unseen(1);
  m_Remembered[1] = Unseen(2);
  m_Remembered[2] = Unseen(3);
  m_Remembered[3] = Unseen(4);
  // Turns a panel method into a handler. The panel pointer is tested when the notification arrives
  // and not here, because the handlers are mapped in the constructor while the panels come into
  // being in AttachWorkView; until then a notification does nothing.
  auto channel = [this](void (CChannelPanel::*f)()) {
    return [this, f] {
      if (m_pChannel) (m_pChannel.get()->*f)();
    };
  };
  auto component = [this](void (CComponentPanel::*f)()) {
    return [this, f] {
      if (m_pComponent) (m_pComponent.get()->*f)();
    };
  };
  auto service = [this](void (CServicePanel::*f)()) {
    return [this, f] {
      if (m_pService) (m_pService.get()->*f)();
    };
  };
  MapNotify(1000, CBN_SELCHANGE, channel(&CChannelPanel::OnIdChanged));
  MapNotify(1001, CBN_SELCHANGE, channel(&CChannelPanel::OnTypeChanged));
  MapNotify(1002, CBN_SELCHANGE, channel(&CChannelPanel::OnOptionChanged));
  MapNotify(1003, CBN_SELCHANGE, channel(&CChannelPanel::OnLevelChanged));
  // RunChannelSet sends this same command, so a click and a programmed set take one path. The bar
  // is read again whatever OnSetModify returns, which keeps it at the count the configuration
  // object reports even after a refused change.
  MapCommand(1008, [this] {
    if (!m_pChannel) return;
    m_pChannel->OnSetModify();
    if (m_pCapacity) {
      uint16_t used = 0;
      if (m_Doc.m_pTavrin) m_Doc.m_pTavrin->get_UsedCUs(&used);
      m_pCapacity->SetPos(used);
    }
  });
  MapNotify(1006, CBN_SELCHANGE, component(&CComponentPanel::OnSCTyChanged));
  // Written out instead of using the helper above, since that one takes methods returning void and
  // OnModify returns bool.
  MapCommand(1010, [this] {
    if (m_pComponent) m_pComponent->OnModify();
  });
  for (int id : {1012, 1016}) MapNotify(id, platform::EN_CHANGE, component(&CComponentPanel::OnFieldChanged));
  // 1013, 1015 and 1025 are combo boxes with an edit field, so they need two mappings: this one
  // for a pick from the list and the next one for typed text. 1024 and 1026 are pure drop-down
  // lists and need the first alone.
  for (int id : {1013, 1015, 1025, 1024, 1026}) MapNotify(id, CBN_SELCHANGE, component(&CComponentPanel::OnFieldChanged));
  for (int id : {1013, 1015, 1025}) MapNotify(id, kEditChange, component(&CComponentPanel::OnFieldChanged));
  // 1027 is created read-only, so the user cannot type there; a change of its text comes from code
  // that writes it.
  MapNotify(1027, platform::EN_CHANGE, service(&CServicePanel::OnTypeTextChanged));
  MapNotify(1028, CBN_SELCHANGE, service(&CServicePanel::OnEccChanged));
  MapNotify(1031, CBN_SELCHANGE, service(&CServicePanel::OnCountryChanged));
  MapNotify(1032, CBN_SELCHANGE, service(&CServicePanel::OnReferenceChanged));
  MapCommand(1011, [this] {
    if (m_pService) m_pService->OnModify();
  });
  for (int id : {1033, 1098}) MapNotify(id, CBN_SELCHANGE, service(&CServicePanel::OnFieldChanged));
  MapCommand(1073, service(&CServicePanel::OnFieldChanged));
  MapCommand(1217, [this] { OnEditExtendedLabel(); });
  MapCommand(1219, [this] { OnEditExtendedSCLabel(); });
}

CSplitter_InfoView::~CSplitter_InfoView() = default;

// Controls with the same position are alternatives, and showing both would stack them: 1006 and
// 1015 lie at 282,26, 1012 and 1016 at 282,40, and the buttons 1217 and 1219 at 538,87. The
// service fields and the component label fields also share the area that begins at 354,14. A new
// control there must be hidden and shown along with its own set.
void CSplitter_InfoView::CreateControls(platform::DialogBuilder& b) {
  using platform::CBS_DROPDOWN;
  using platform::CBS_DROPDOWNLIST;
  // Stream
  b.GroupBox("Stream", 2, 2, 92, 108);
  b.Text("Id (hex):", 6, 14, 40, 8, platform::SS_LEFT, 1053);
  b.Edit(1004, 52, 12, 36, 12, platform::ES_READONLY);
  b.Text("Data Rate (kbit/s):", 6, 28, 64, 8, platform::SS_LEFT, 1054);
  b.Edit(1018, 70, 26, 20, 12, platform::ES_READONLY);
  b.Text("BPSmax:", 6, 42, 40, 8, platform::SS_LEFT, 1055);
  b.Edit(1019, 52, 40, 36, 12, platform::ES_READONLY);
  b.Text("BPSave:", 6, 56, 40, 8, platform::SS_LEFT, 1056);
  b.Edit(1020, 52, 54, 36, 12, platform::ES_READONLY);
  b.Text("This stream is a LSF stream.\n\nNotice,\nfor LSF streams should be used the EEP protection type.", 6, 68, 86,
         40, platform::SS_LEFT, 1189)
      ->setWordWrap(true);
  // Channel
  b.GroupBox("Channel", 96, 2, 120, 108);
  b.Text("Id (dec):", 100, 14, 46, 8, platform::SS_LEFT, 1048);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1000, 150, 12, 40, 12);
  b.Text("Prot.Typ.:", 100, 28, 46, 8, platform::SS_LEFT, 1049);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1001, 150, 26, 40, 12);
  b.Text("Base Rate Option:", 100, 42, 60, 8, platform::SS_LEFT, 1051);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1002, 160, 40, 54, 12);
  b.Text("Prot.Lev.:", 100, 56, 46, 8, platform::SS_LEFT, 1050);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1003, 150, 54, 40, 12);
  b.Text("CUs:", 100, 70, 46, 8, platform::SS_LEFT, 1052);
  b.Edit(1005, 150, 68, 26, 12, platform::ES_READONLY);
  b.PushButton(1008, kSetText, 180, 68, 32, 13);
  // An empty text laid over the first channel rows, where a message can stand in place of the
  // fields. 1102 and 1103 do the same for the component and service groups.
  b.Text("", 100, 14, 112, 40, platform::SS_LEFT, 1101);
  b.Text("Usage of CapacityUnits:", 100, 84, 100, 8);
  // The pointer is null until this has run, and AttachWorkView and ChannelUnset use it without a
  // test.
  m_pCapacity = b.Control(new CCapacityBar(), IDC_CAPACITY, 100, 94, 112, 12);
  // Component
  b.GroupBox("Component", 218, 2, 130, 108);
  b.Text("Id (dec):", 222, 14, 56, 8, platform::SS_LEFT, 1060);
  b.Control(new CReadOnlyEdit(), 1007, 282, 12, 30, 12)->setReadOnly(true);
  b.Text("Service Comp.Type:", 222, 28, 62, 8, platform::SS_LEFT, 1014);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1006, 282, 26, 62, 12);
  b.Control(new CHexComboBox(nullptr, CBS_DROPDOWN), 1015, 282, 26, 62, 12);
  b.Text("Ext. Comp. Type:", 222, 42, 62, 8, platform::SS_LEFT, 1017);
  // Three characters let a hexadecimal entry reach FFF, which is 4095.
  b.Control(new CHexEdit(), 1012, 282, 40, 26, 12)->setMaxLength(3);
  b.Edit(1016, 282, 40, 30, 12);
  b.Text("SCCA:", 222, 56, 40, 8, platform::SS_LEFT, 1062);
  b.Control(new CHexComboBox(nullptr, CBS_DROPDOWN), 1013, 282, 54, 62, 12);
  b.Text("SCId:", 222, 70, 22, 8, platform::SS_LEFT, 1063);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1024, 246, 68, 32, 12);
  b.Text("PA:", 282, 70, 14, 8, platform::SS_LEFT, 1064);
  b.Control(new CHexComboBox(nullptr, CBS_DROPDOWN), 1025, 298, 68, 32, 12);
  b.Text("FIDCId:", 222, 84, 36, 8, platform::SS_LEFT, 1061);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1026, 262, 82, 30, 12);
  b.PushButton(1010, kModifyText, 306, 82, 38, 13);
  b.Text("", 222, 14, 120, 40, platform::SS_LEFT, 1102);
  // Service
  b.GroupBox("Service", 350, 2, 228, 108);
  b.Text("Id (hex):", 354, 14, 34, 8, platform::SS_LEFT, 1065);
  b.Control(new CHexEdit(), 1029, 390, 12, 44, 12);
  b.Text("Type:", 438, 14, 20, 8, platform::SS_LEFT, 1068);
  b.Edit(1027, 460, 12, 40, 12, platform::ES_READONLY);
  b.Text("CountryCode:", 354, 28, 46, 8, platform::SS_LEFT, 1071);
  // This list and the next sort themselves, so an item's index does not follow the order of
  // insertion. Item data has to be attached through the index that AddString returns, and a later
  // insertion can shift indexes read earlier.
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST | platform::CBS_SORT), 1028, 402, 26, 26, 12);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST | platform::CBS_SORT), 1031, 430, 26, 22, 12);
  b.Text("Reference:", 354, 42, 46, 8, platform::SS_LEFT, 1072);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1032, 402, 40, 46, 12);
  b.CheckBox(1073, "Local", 454, 40, 40, 10);
  b.Text("CA Identifier:", 354, 56, 46, 8, platform::SS_LEFT, 1074);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1033, 402, 54, 58, 12);
  b.Text("Label:", 354, 72, 24, 8, platform::SS_LEFT, 1106);
  b.Control(new labelcontrol::CMirrelCtrl(), 1187, 380, 69, 120, 14);
  b.Text("Label:", 354, 14, 24, 8, platform::SS_LEFT, 1094);
  b.Control(new labelcontrol::CMirrelCtrl(), 1093, 380, 11, 120, 14);
  b.Text("Short Label:", 354, 30, 44, 8, platform::SS_LEFT, 1097);
  b.Edit(1096, 402, 28, 60, 12, platform::ES_READONLY);
  b.Control(new CPictureLabel(), 1182, 506, 12, 66, 32);
  b.Text("SCIdS:", 506, 46, 66, 8, platform::SS_LEFT, 1099);
  b.Control(new CColorComboBox(nullptr, CBS_DROPDOWNLIST), 1098, 506, 56, 30, 12);
  b.PushButton(1011, kModifyText, 538, 56, 36, 13);
  b.Text("Extended Label:", 354, 90, 60, 8, platform::SS_LEFT, 1107);
  b.Control(new CLabelRichEdit(), 1216, 414, 87, 120, 14)->setReadOnly(true);
  b.PushButton(1217, "Edit", 538, 87, 36, 14);
  b.Text("Extended Label:", 354, 90, 60, 8, platform::SS_LEFT, 1108);
  b.Control(new CLabelRichEdit(), 1218, 414, 87, 120, 14)->setReadOnly(true);
  b.PushButton(1219, "Edit", 538, 87, 36, 14);
  b.Text("", 354, 14, 200, 40, platform::SS_LEFT, 1103);
  // Stands at the end because it finds each control by id, so all of them must exist by now.
  for (int id : {1000, 1001, 1002, 1003, 1006, 1015, 1012, 1013, 1024, 1025, 1026, 1029, 1028, 1031, 1032, 1033, 1098})
    ConnectNotifications(*this, GetDlgItem(id));
}

void CSplitter_InfoView::OnInitialUpdate() {
  // Controls are created on the first call only; a second call would otherwise add another set
  // with the same ids. The settings below are applied on every call.
  if (!m_bInitialised) {
    CreateDialogControls();
    m_bInitialised = true;
  }
  // The length limit belongs to the edit field inside the combo box, which is why lineEdit is
  // tested first. Three hexadecimal digits reach FFF and the four of the next list reach FFFF.
  if (auto* pa = GetDlgItemAs<platform::ComboBox>(1025); pa && pa->lineEdit()) pa->lineEdit()->setMaxLength(3);
  if (auto* scca = GetDlgItemAs<platform::ComboBox>(1013); scca && scca->lineEdit()) scca->lineEdit()->setMaxLength(4);
  for (int id : kGroupControls) GetDlgItem(id)->hide();
  for (int id : {1101, 1102, 1103}) GetDlgItem(id)->hide();
  for (int id : {1093, 1187}) {
    auto* label = GetDlgItemAs<labelcontrol::CMirrelCtrl>(id);
    label->CreateControlWindow();
    label->SetCharacterSet(static_cast<int16_t>(NELO_CharSet));
    label->hide();
  }
  // Starts from the font of 1096 and changes the family alone, so size and weight stay as the
  // dialog set them. The two rich edits below get the same font.
  QFont lucida = GetDlgItem(1096)->font();
  lucida.setFamily("Lucida Sans Unicode");
  GetDlgItem(1096)->setFont(lucida);
  for (int id : {1216, 1218}) {
    GetDlgItem(id)->setFont(lucida);
    // eventFilter answers the tooltip events that reach it with a text built from the stored
    // label, which then appears instead of the fixed text set on the next line.
    GetDlgItem(id)->installEventFilter(this);
    GetDlgItem(id)->setToolTip("Rich Edit Tool Tip");
  }
}

void CSplitter_InfoView::AttachWorkView(CSplitter_WorkView* work) {
  m_pWork = work;
  // A null work view makes RefreshPanels return at once, and no panel is built.
  if (!work) return;
  // The panels keep references to the work view and the document, so another work view calls for
  // new panels. Assigning to the unique_ptr destroys the previous ones.
  m_pChannel = std::make_unique<CChannelPanel>(*this, *work, m_Doc);
  m_pComponent = std::make_unique<CComponentPanel>(*this, *work, m_Doc);
  m_pService = std::make_unique<CServicePanel>(*this, *work, m_Doc);
  GetDlgItemAs<platform::ComboBox>(1000)->ResetContent();
  LoadFreeIdPools(m_Doc, [this](const char* pool) {
    // Copied into a string so that the comparisons below look at the characters; == on two char
    // pointers would compare addresses. A pool name other than these three empties no list.
    const std::string p = pool;
    if (p == "SubChId") GetDlgItemAs<platform::ComboBox>(1024)->ResetContent();
    if (p == "SCId") GetDlgItemAs<platform::ComboBox>(1026)->ResetContent();
    if (p == "FIDCId") {
      GetDlgItemAs<platform::ComboBox>(1031)->ResetContent();
      GetDlgItemAs<platform::ComboBox>(1032)->ResetContent();
    }
  });
  for (int id : kGroupControls) GetDlgItem(id)->hide();
  auto* scca = GetDlgItemAs<platform::ComboBox>(1013);
  scca->ResetContent();
  // 0xFFFFFFFF marks the absence of a value and is also the default of the component panel's scca
  // field. Where intptr_t has 64 bits the item holds 4294967295 and not -1, so it should be cut to
  // uint32_t before it is compared.
  scca->SetItemData(scca->AddString("None"), static_cast<intptr_t>(0xFFFFFFFFu));
  scca->SetItemData(scca->AddString("ECM,EMM in subch of SC"), 0xC0);
  auto* caid = GetDlgItemAs<platform::ComboBox>(1033);
  caid->ResetContent();
  caid->SetItemData(caid->AddString("None"), static_cast<intptr_t>(0xFFFFFFFFu));
  // 1 and 2 are the same CAId numbers under which the read-only info view prints these two names,
  // so both places have to change together.
  caid->SetItemData(caid->AddString("NR-MSK"), 1);
  caid->SetItemData(caid->AddString("Eurocrypt"), 2);
  // The text takes the free colour over the used part and the used colour over the free part, so
  // it contrasts with the bar on both sides of the boundary.
  m_pCapacity->SetUsedColor(0xFF0000);
  m_pCapacity->SetFreeColor(0x00FF00);
  m_pCapacity->SetTextColorOnUsed(0x00FF00);
  m_pCapacity->SetTextColorOnFree(0xFF0000);
  m_pCapacity->ShowText(true);
  int32_t msc = 0;
  if (m_Doc.m_pCapacity) m_Doc.m_pCapacity->get_MSC(&msc);
  uint16_t used = 0;
  if (m_Doc.m_pTavrin) m_Doc.m_pTavrin->get_UsedCUs(&used);
  // Both numbers stay 0 when their object is absent, which gives an empty bar over the range 0 to
  // 0.
  m_pCapacity->SetRange(0, msc);
  m_pCapacity->SetPos(used);
}

// The position in the array links three things: the tree, its slot in m_Remembered and the case in
// the switch. Reordering one means reordering the others.
void CSplitter_InfoView::RefreshPanels() {
  if (!m_pWork) return;
  CTreeCtrl* trees[] = {&m_pWork->m_ChannelTree, &m_pWork->m_StreamTree, &m_pWork->m_ComponentTree,
                        &m_pWork->m_ServiceTree};
  for (int i = 0; i < 4; ++i) {
    HTREEITEM caret = trees[i]->GetSelectedItem();
    // An unchanged selection is skipped even if the data behind it has changed. Code that edits
    // the selected object has to call the Show method itself, as the extended label editors do.
    if (caret == m_Remembered[i]) continue;
    // Stored before the group is shown, so a refresh started from inside Show finds this tree
    // unchanged and does not show it a second time.
    m_Remembered[i] = caret;
    switch (i) {
      case 0: m_pChannel->Show(); break;
      case 1: ShowStreamInfo(); break;
      case 2: m_pComponent->Show(); break;
      case 3: m_pService->Show(); break;
    }
  }
}

// Needs the controls to exist. The bar takes the count as it stands on entry, and the panel's own
// Unset follows.
void CSplitter_InfoView::ChannelUnset() {
  uint16_t used = 0;
  if (m_Doc.m_pTavrin) m_Doc.m_pTavrin->get_UsedCUs(&used);
  m_pCapacity->SetPos(used);
  if (m_pChannel) m_pChannel->Unset();
}

void CSplitter_InfoView::ShowStreamInfo() {
  const int fields[] = {1004, 1053, 1018, 1054, 1019, 1055, 1020, 1056, 1189};
  const CTreeNode* node = m_pWork ? m_pWork->m_StreamTree.GetSelectedNode() : nullptr;
  if (!node) {
    for (int id : fields) GetDlgItem(id)->hide();
    return;
  }
  // The id is padded to three hexadecimal digits, so stream 10 appears as 00A. It is shown for any
  // selected node, even one without a stream record.
  platform::SetWindowText(GetDlgItem(1004), Format("%0.3X", node->GetStId()));
  GetDlgItem(1004)->show();
  GetDlgItem(1053)->show();
  const StreamRecord* r = node->m_pStream;
  // Shows or hides an edit together with its label. A value of 0 or below counts as unknown and
  // hides both, which is also how a node without a record ends up with its id alone.
  auto field = [this](int edit, int label, long value, const char* format) {
    const bool shown = value > 0;
    if (shown) platform::SetWindowText(GetDlgItem(edit), Format(format, value));
    GetDlgItem(edit)->setVisible(shown);
    GetDlgItem(label)->setVisible(shown);
  };
  field(1018, 1054, r ? r->dataRate : 0, "%3ld");
  field(1019, 1055, r ? static_cast<long>(r->bpsMax) : 0, "%6ld");
  field(1020, 1056, r ? static_cast<long>(r->bpsAve) : 0, "%6ld");
  // The hint appears only for an LSF stream whose dabPlus is 0. Without a record the condition is
  // false, which removes a hint left from the stream shown before.
  GetDlgItem(1189)->setVisible(r && r->lsf && r->dabPlus == 0);
}

namespace {
int RunOrModal(const std::function<int(CPropertySheetWithLogoDlg&)>& run, CPropertySheetWithLogoDlg& sheet) {
  return run ? run(sheet) : sheet.DoModal();
}
// Removes blanks at both ends, but no tabs or line breaks. The editors use the result just to
// decide whether a label is empty; the text they store keeps its blanks, so " AB " is saved as
// typed while three blanks delete the label.
std::u16string Trimmed(std::u16string t) {
  while (!t.empty() && t.front() == u' ') t.erase(t.begin());
  while (!t.empty() && t.back() == u' ') t.pop_back();
  return t;
}
}  // namespace

// Edits the service's extended label. An existing record keeps its type, while a new one takes its
// type from the kind of service, so the service must be readable in that case.
void CSplitter_InfoView::OnEditExtendedLabel() {
  if (!m_pService || !m_pService->HasSId()) return;
  const uint32_t sid = m_pService->SId();
  ExtLabelRecord record;
  auto it = m_Doc.m_ExtServiceLabels.find(sid);
  if (it == m_Doc.m_ExtServiceLabels.end()) {
    mci::_TE_SERVICE type{};
    mci::_TU_SERVICE value{};
    if (FAILED(m_Doc.m_pServices->GetService(sid, &type, &value))) return;
    record.type = type == mci::_TE_SERVICE::DATA ? kDataType : kProgrammeType;
  } else {
    // A copy, so leaving the sheet with anything but OK does not touch the stored record.
    record = it->second;
  }
  CPropertySheetWithLogoDlg sheet("Edit Extended Label !", this);
  sheet.SetLogoText("Edit");
  CppExtLabel page;
  page.m_bEncodingChoice = false;
  LoadExtLabel(page.m_Label, record);
  sheet.AddPage(&page);
  if (RunOrModal(m_RunSheet, sheet) == platform::IDOK) {
    if (!Trimmed(page.m_Label.GetText()).empty()) {
      // Begins with the loaded record, so fields that StoreExtLabel does not write, keep their
      // values.
      ExtLabelRecord stored = record;
      StoreExtLabel(page.m_Label, stored);
      stored.text = page.m_Label.GetText();
      m_Doc.m_ExtServiceLabels[sid] = stored;
    } else {
      // Erasing a key that is not there does nothing, so emptying a label that was never stored
      // needs no test.
      m_Doc.m_ExtServiceLabels.erase(sid);
    }
  }
  m_pService->Show();
}

// Component labels are kept in two levels, first by service id and then by SCIdS, so the row must
// be a component and its service id known.
void CSplitter_InfoView::OnEditExtendedSCLabel() {
  if (!m_pService || !m_pService->IsComponentRow() || !m_pService->HasSId()) return;
  const uint32_t sid = m_pService->SId();
  const uint8_t scids = m_pService->SCIdS();
  ExtLabelRecord record;
  auto labels = m_Doc.m_ExtComponentLabels.find(sid);
  if (labels != m_Doc.m_ExtComponentLabels.end()) {
    auto it = labels->second.find(scids);
    if (it != labels->second.end()) record = it->second;
  }
  // Discards the segment count of a record with an unknown type or more than 8 segments. This has
  // to happen before the type is overwritten below, since afterwards the type test would pass for
  // every record.
  if ((record.type != kProgrammeType && record.type != kDataType) || record.segmentCount > 8) record.segmentCount = 0;
  mci::_TE_SERVICE type{};
  mci::_TU_SERVICE value{};
  if (FAILED(m_Doc.m_pServices->GetService(sid, &type, &value))) return;
  // Unlike the service label, the type is taken from the service each time, even for a stored
  // record.
  record.type = type == mci::_TE_SERVICE::DATA ? kDataType : kProgrammeType;
  CPropertySheetWithLogoDlg sheet("Edit Extended Service Component Label !", this);
  sheet.SetLogoText("Edit");
  CppExtLabel page;
  page.m_bEncodingChoice = false;
  LoadExtLabel(page.m_Label, record);
  sheet.AddPage(&page);
  if (RunOrModal(m_RunSheet, sheet) == platform::IDOK) {
    if (!Trimmed(page.m_Label.GetText()).empty()) {
      ExtLabelRecord stored = record;
      StoreExtLabel(page.m_Label, stored);
      stored.text = page.m_Label.GetText();
      m_Doc.m_ExtComponentLabels[sid][scids] = stored;
    } else if (labels != m_Doc.m_ExtComponentLabels.end()) {
      labels->second.erase(scids);
      // When the last component label of a service goes, its inner map goes too, so this path
      // leaves no empty entry behind for the service.
      if (labels->second.empty()) m_Doc.m_ExtComponentLabels.erase(labels);
    }
  }
  m_pService->Show();
}

// Joins the text in the control with the short label of the stored record, for example "Morning
// News; Short Label: News". 1216 looks in the service labels, the other id in the component
// labels.
std::string CSplitter_InfoView::ExtLabelTip(int id) const {
  auto* edit = const_cast<CSplitter_InfoView*>(this)->GetDlgItemAs<CLabelRichEdit>(id);
  if (!edit) return {};
  const std::u16string text = edit->GetWindowText();
  if (text.empty()) return {};
  const ExtLabelRecord* stored = nullptr;
  if (m_pService && m_pService->HasSId()) {
    if (id == 1216) {
      auto it = m_Doc.m_ExtServiceLabels.find(m_pService->SId());
      if (it != m_Doc.m_ExtServiceLabels.end()) stored = &it->second;
    } else {
      auto it = m_Doc.m_ExtComponentLabels.find(m_pService->SId());
      if (it != m_Doc.m_ExtComponentLabels.end()) {
        auto c = it->second.find(m_pService->SCIdS());
        if (c != it->second.end()) stored = &c->second;
      }
    }
  }
  // Text without a stored record still gets a tip, just without the short label.
  if (!stored) return Utf16ToUtf8(text);
  // The short form is worked out by a temporary label loaded from the record, so the record itself
  // stays as it is.
  CExtLabel label(kExtLabelCapacity);
  LoadExtLabel(label, *stored);
  return Utf16ToUtf8(text) + "; Short Label: " + Utf16ToUtf8(label.GetShortText());
}

bool CSplitter_InfoView::eventFilter(QObject* watched, QEvent* event) {
  for (int id : {1216, 1218}) {
    if (watched != GetDlgItem(id)) continue;
    if (event->type() == QEvent::ToolTip) {
      const std::string tip = ExtLabelTip(id);
      if (tip.empty())
        QToolTip::hideText();
      else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromUtf8(tip), GetDlgItem(id));
      // Returning true ends the handling here, so the control does not go on to show its own fixed
      // tip.
      return true;
    }
  }
  // Typing or clicking in a rich edit takes the tip away. The event is still passed on, so the key
  // or click has its normal effect.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) QToolTip::hideText();
  return QWidget::eventFilter(watched, event);
}

}  // namespace vyd::configeditor
