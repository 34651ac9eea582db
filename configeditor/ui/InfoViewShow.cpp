/*
 * Presents the selected subchannel, stream, component and service as text in fields the user
 * cannot change, beside a bar for the used capacity units. OnInitialUpdate creates the controls
 * and sorts them into control groups, and AttachWorkView, which needs those controls, fills in the
 * messages and the bar. RefreshPanels then calls a Show method for each tree whose selected item
 * moved. These methods read the object behind the node, write its fields and switch the groups so
 * that just the fitting fields remain; channel, component and service put a message there when
 * nothing can be shown, while the stream fields simply disappear.
 */
#include "configeditor/ui/InfoViewShow.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QToolTip>

#include "common/Cp1252.h"
#include "common/Format.h"
#include "configeditor/ExtLabel.h"
#include "configeditor/ProtectionTables.h"
#include "configeditor/ui/InfoView.h"
#include "configeditor/ui/LabelRichEdit.h"
#include "configeditor/ui/PictureLabel.h"
#include "labelcontrol/MirrelCtrl.h"
#include "platform/ui/Controls.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {

using mci::_TE_CHANNEL;
using mci::_TE_COMPONENT;
using mci::_TE_SERVICE;
using platform::FAILED;

namespace {
// Searches from the front and returns null for a number without a name. The tables are short and
// have gaps, such as the jump from 5 to 59, so the number cannot serve as an index.
const char* NameOf(const std::vector<std::pair<int, const char*>>& names, int value) {
  for (const auto& [v, n] : names)
    if (v == value) return n;
  return nullptr;
}
// The same number has another meaning in another table: 1 is "Background" here and "TMC" in the
// next two. The kind of component therefore decides which table is used.
const std::vector<std::pair<int, const char*>> kAsctyNames = {
    {0, "Foreground"}, {1, "Background"}, {2, "Multichannel"}, {63, "DAB+"}};
const std::vector<std::pair<int, const char*>> kDsctyNames = {
    {0, "Unspecified"}, {1, "TMC"}, {2, "EWS"}, {3, "ITTS"}, {4, "Paging"}, {5, "TDC"}, {59, "EIPP"},
    {60, "MOT"},        {61, "No DSCTy"}, {62, "Prop Ext Table"}, {63, "Gen Ext Table"}};
const std::vector<std::pair<int, const char*>> kFidcNames = {
    {1, "TMC"}, {2, "EWS"}, {4, "Paging"}, {62, "Prop Ext Table"}, {63, "Gen Ext Table"}};
// A value without a name shows as its number.
std::string TypeName(const std::vector<std::pair<int, const char*>>& names, int value) {
  // With the audio table 63 gives "DAB+", while 5 has no entry and gives "5".
  const char* n = NameOf(names, value);
  return n ? std::string(n) : Format("%d", value);
}
// All bits set means that no value is given and prints as N; 0xC0 prints as 00C0.
std::string Scca(uint32_t scca) { return scca == 0xFFFFFFFF ? std::string("N") : Format("%0.4X", scca); }
// The marker for no value has 16 bits here, unlike the 32 bits above. 5 prints as 005.
std::string Ext(uint16_t ext) { return ext == 0xFFFF ? std::string("N") : Format("%0.3X", ext); }
}  // namespace

CSplitter_InfoViewShow::CSplitter_InfoViewShow(CVYD_GUIDoc& doc, QWidget* parent)
    : QWidget(parent), platform::DialogHost({IDD, "", 556, 112}), m_Doc(doc) {
  // The values 1 to 4 are not null, so on the first refresh even a tree with no selection differs
  // and its group is brought into the right state.
  for (uintptr_t i = 0; i < 4; ++i) m_Remembered[i] = reinterpret_cast<HTREEITEM>(i + 1);
}

// The ids belong to this dialog alone and partly mean something else in the editable view: 1107 is
// the subchannel id here and a label there, and 1217 is a rich edit here and a button there. Code
// copied between the two views needs its ids checked.
void CSplitter_InfoViewShow::CreateControls(platform::DialogBuilder& b) {
  auto edit = [&b](int id, int x, int y, int cx) { b.Control(new CReadOnlyEdit(), id, x, y, cx, 12)->setReadOnly(true); };
  b.GroupBox("Stream", 2, 2, 92, 108);
  b.Text("Id (hex):", 6, 14, 40, 8, platform::SS_LEFT, 1117);
  edit(1110, 52, 12, 36);
  b.Text("Data Rate (kbit/s):", 6, 28, 64, 8, platform::SS_LEFT, 1116);
  edit(1111, 70, 26, 20);
  b.Text("BPSmax:", 6, 42, 40, 8, platform::SS_LEFT, 1114);
  edit(1112, 52, 40, 36);
  b.Text("BPSave:", 6, 56, 40, 8, platform::SS_LEFT, 1115);
  edit(1113, 52, 54, 36);
  b.GroupBox("Channel", 96, 2, 130, 108);
  b.Text("Id (dec):", 100, 14, 46, 8, platform::SS_LEFT, 1109);
  edit(1107, 164, 12, 40);
  b.Text("Prot.Typ.:", 100, 28, 46, 8, platform::SS_LEFT, 1118);
  edit(1120, 164, 26, 40);
  b.Text("Prot.Lev.:", 100, 42, 46, 8, platform::SS_LEFT, 1119);
  edit(1121, 164, 40, 40);
  b.Text("Base Rate Option:", 100, 56, 64, 8, platform::SS_LEFT, 1122);
  edit(1127, 164, 54, 58);
  b.Text("CUs:", 100, 70, 46, 8, platform::SS_LEFT, 1123);
  edit(1124, 164, 68, 40);
  // Covers the place of the first channel rows, so this text and the channel fields must not be
  // visible together. 1128 and 1129 play the same part for component and service.
  b.Text("", 100, 14, 100, 40, platform::SS_LEFT, 1108);
  b.Text("Usage of CapacityUnits:", 100, 84, 100, 8);
  m_pCapacity = b.Control(new CCapacityBar(), 1126, 100, 94, 122, 12);
  b.GroupBox("Component", 228, 2, 134, 108);
  b.Text("Id (dec):", 232, 14, 58, 8, platform::SS_LEFT, 1130);
  edit(1137, 306, 12, 50);
  b.Text("Service Comp.Type:", 232, 28, 72, 8, platform::SS_LEFT, 1132);
  edit(1139, 306, 26, 50);
  b.Text("Ext. Comp. Type:", 232, 42, 72, 8, platform::SS_LEFT, 1133);
  edit(1140, 306, 40, 50);
  b.Text("SCCA:", 232, 56, 58, 8, platform::SS_LEFT, 1134);
  edit(1141, 306, 54, 50);
  b.Text("SCId:", 232, 70, 22, 8, platform::SS_LEFT, 1135);
  edit(1142, 256, 68, 26);
  b.Text("PA:", 286, 70, 14, 8, platform::SS_LEFT, 1136);
  edit(1143, 302, 68, 26);
  b.Text("FIDCId:", 232, 84, 36, 8, platform::SS_LEFT, 1131);
  edit(1138, 272, 82, 26);
  b.Text("", 232, 14, 110, 40, platform::SS_LEFT, 1128);
  b.GroupBox("Service", 364, 2, 188, 108);
  b.Text("Id (hex):", 368, 14, 36, 8, platform::SS_LEFT, 1144);
  edit(1152, 406, 12, 44);
  b.Text("Type:", 368, 28, 36, 8, platform::SS_LEFT, 1145);
  edit(1153, 406, 26, 44);
  b.Text("CountryCode:", 368, 42, 46, 8, platform::SS_LEFT, 1146);
  edit(1160, 416, 40, 16);
  edit(1161, 434, 40, 12);
  b.Text("Reference:", 368, 56, 40, 8, platform::SS_LEFT, 1150);
  edit(1158, 416, 54, 34);
  b.CheckBox(1151, "Local", 368, 68, 40, 10);
  b.Text("CA Identifier:", 410, 70, 46, 8, platform::SS_LEFT, 1155);
  edit(1157, 458, 68, 40);
  // The box lies within the service group and frames the picture 1183; its title is replaced by a
  // country name in ShowService.
  b.GroupBox("used by:", 454, 8, 94, 58, 1149);
  b.Control(new CPictureLabel(), 1183, 458, 18, 86, 44);
  b.Text("Label:", 368, 84, 24, 8, platform::SS_LEFT, 1154);
  b.Control(new labelcontrol::CMirrelCtrl(), 1162, 394, 82, 120, 14);
  b.Text("Extended Label:", 368, 98, 56, 8, platform::SS_LEFT, 1125);
  b.Control(new CLabelRichEdit(), 1216, 426, 96, 122, 12)->setReadOnly(true);
  // From here on the controls reuse the area of the service fields above, starting again at
  // 368,14. They belong to the component row of the service tree, and ShowService shows one set or
  // the other.
  b.Text("Label:", 368, 14, 24, 8, platform::SS_LEFT, 1164);
  b.Control(new labelcontrol::CMirrelCtrl(), 1163, 394, 12, 120, 14);
  b.Text("Short Label:", 368, 30, 44, 8, platform::SS_LEFT, 1165);
  edit(1156, 414, 28, 60);
  b.Text("SCIdS:", 368, 44, 44, 8, platform::SS_LEFT, 1147);
  edit(1159, 414, 42, 20);
  b.Text("Extended Label:", 368, 58, 56, 8, platform::SS_LEFT, 1148);
  b.Control(new CLabelRichEdit(), 1217, 426, 56, 122, 12)->setReadOnly(true);
  b.Text("", 368, 14, 180, 40, platform::SS_LEFT, 1129);
}

void CSplitter_InfoViewShow::Text(int id, const std::string& text) { platform::SetWindowText(GetDlgItem(id), text); }

void CSplitter_InfoViewShow::OnInitialUpdate() {
  // Creating the controls and filling the groups belong together and happen once; a second pass
  // would add the controls to the groups again.
  if (!m_bInitialised) {
    CreateDialogControls();
    m_bInitialised = true;
    auto add = [this](CControlGroup& g, std::initializer_list<int> ids) {
      for (int id : ids) g.Add(GetDlgItem(id));
    };
    add(m_ChannelAll, {1107, 1109, 1120, 1118, 1121, 1119, 1124, 1123, 1127, 1122});
    // The short form leaves out 1127 and its label 1122, because the base rate option exists for
    // the long form only.
    add(m_ChannelShort, {1107, 1109, 1120, 1118, 1121, 1119, 1124, 1123});
    add(m_ChannelLong, {1107, 1109, 1120, 1118, 1121, 1119, 1124, 1123, 1127, 1122});
    add(m_Stream, {1110, 1117, 1111, 1116, 1112, 1114, 1113, 1115});
    add(m_ComponentAll, {1137, 1130, 1138, 1131, 1139, 1132, 1140, 1133, 1141, 1134, 1142, 1135, 1143, 1136});
    // One set for each kind of component, each a part of m_ComponentAll. A new field has to go
    // into m_ComponentAll as well, or it would stay on screen when another kind is selected.
    add(m_CompA, {1137, 1130, 1139, 1132, 1141, 1134});
    add(m_CompS, {1137, 1130, 1139, 1132, 1140, 1133, 1141, 1134});
    add(m_CompP, {1137, 1130, 1139, 1132, 1140, 1133, 1141, 1134, 1142, 1135, 1143, 1136, 1138, 1131});
    add(m_CompF, {1137, 1130, 1138, 1131, 1139, 1132, 1140, 1133, 1141, 1134});
    add(m_CompE, {1137, 1130, 1139, 1132, 1140, 1133});
    // The group box 1149 and the picture 1183 are members too, so they vanish with the service
    // fields when a component row is selected.
    add(m_Service, {1152, 1144, 1153, 1145, 1160, 1161, 1146, 1158, 1150, 1151, 1157, 1155, 1149, 1183, 1162, 1154,
                    1216, 1125});
    add(m_ServiceComponent, {1163, 1164, 1156, 1165, 1159, 1147, 1217, 1148});
  }
  QFont lucida = GetDlgItem(1156)->font();
  lucida.setFamily("Lucida Sans Unicode");
  GetDlgItem(1156)->setFont(lucida);
  for (int id : {1162, 1163}) {
    auto* label = GetDlgItemAs<labelcontrol::CMirrelCtrl>(id);
    label->CreateControlWindow();
    // Disabled because the label control is an editor, and this view is meant for reading.
    label->setEnabled(false);
  }
  // A check box has no read-only state in Qt, so it is disabled to keep the user from toggling it.
  GetDlgItem(1151)->setEnabled(false);
  for (int id : {1216, 1217}) {
    GetDlgItem(id)->setFont(lucida);
    GetDlgItem(id)->installEventFilter(this);
    GetDlgItem(id)->setToolTip("Rich Edit Tool Tip");
  }
  // Hides every field until a refresh decides what to show. m_ChannelAll covers the short and the
  // long set, and m_ComponentAll covers the five component sets.
  m_ChannelAll.Show(false);
  m_ComponentAll.Show(false);
  m_Service.Show(false);
  m_ServiceComponent.Show(false);
  m_Stream.Show(false);
}

void CSplitter_InfoViewShow::AttachWorkView(CSplitter_WorkView* work) {
  m_pWork = work;
  // ShowChannel rewrites this text as needed, while 1128 and 1129 keep the text given here.
  Text(1108, kNoSubchannelSelected);
  Text(1128, kNoComponentSelected);
  Text(1129, kNoServiceSelected);
  // The used and free colours are the reverse of those in the editable view; the text again takes
  // the colour of the opposite part.
  m_pCapacity->SetUsedColor(0x00FF00);
  m_pCapacity->SetFreeColor(0xFF0000);
  m_pCapacity->SetTextColorOnUsed(0xFF0000);
  m_pCapacity->SetTextColorOnFree(0x00FF00);
  m_pCapacity->ShowText(true);
  int32_t msc = 0;
  if (m_Doc.m_pCapacity) m_Doc.m_pCapacity->get_MSC(&msc);
  uint16_t used = 0;
  if (m_Doc.m_pTavrin) m_Doc.m_pTavrin->get_UsedCUs(&used);
  m_pCapacity->SetRange(0, msc);
  m_pCapacity->SetPos(used);
}

// Array position, slot in m_Remembered and case number must stay in step.
void CSplitter_InfoViewShow::RefreshPanels() {
  if (!m_pWork) return;
  CTreeCtrl* trees[] = {&m_pWork->m_ChannelTree, &m_pWork->m_StreamTree, &m_pWork->m_ComponentTree,
                        &m_pWork->m_ServiceTree};
  for (int i = 0; i < 4; ++i) {
    HTREEITEM caret = trees[i]->GetSelectedItem();
    // Selecting the same item again shows nothing new, so changes to an object that stays selected
    // are not picked up here.
    if (caret == m_Remembered[i]) continue;
    m_Remembered[i] = caret;
    switch (i) {
      case 0: ShowChannel(); break;
      case 1: ShowStream(); break;
      case 2: ShowComponent(); break;
      case 3: ShowService(); break;
    }
  }
}

void CSplitter_InfoViewShow::ShowChannel() {
  // The bar is updated before any early return, so it follows the count even when no subchannel is
  // selected.
  uint16_t used = 0;
  if (m_Doc.m_pTavrin) m_Doc.m_pTavrin->get_UsedCUs(&used);
  m_pCapacity->SetPos(used);
  const CTreeNode* node = m_pWork->m_ChannelTree.GetSelectedNode();
  if (!node) {
    // Written again each time, since the same control may still carry the "not defined" message
    // from an earlier node.
    Text(1108, kNoSubchannelSelected);
    GetDlgItem(1108)->show();
    m_ChannelAll.Show(false);
    return;
  }
  GetDlgItem(1108)->hide();
  _TE_CHANNEL form{};
  mci::_TU_CHANNEL c{};
  const int id = node->GetSubChId();
  // The negative test comes before the cast, because -1 would turn into 255 as a uint8_t and be
  // looked up as a real id.
  if (id < 0 || FAILED(m_Doc.m_pSubChannels->GetSubChannel(static_cast<uint8_t>(id), &form, &c))) {
    Text(1108, kChannelNotDefined);
    GetDlgItem(1108)->show();
    m_ChannelAll.Show(false);
    return;
  }
  // Padded to two digits, so subchannel 5 shows as 05.
  Text(1107, Format("%0.2d", id));
  if (form == _TE_CHANNEL::SHORT_FORM) {
    // A short form channel carries an index, and its level and size come from the UEP table. An
    // index past the end is held at kUepRows - 1, so the last row is shown instead of reading
    // beyond the table.
    const UepRow row = UepTableRow(std::min<size_t>(c.S.Index, kUepRows - 1));
    Text(1120, "UEP");
    Text(1121, Format("%0.1d", row.level));
    Text(1124, Format("%0.3d", row.size));
    m_ChannelShort.ShowInsteadOf(m_ChannelLong);
  } else {
    Text(1120, "EEP");
    Text(1124, Format("%0.3d", c.L.Size));
    Text(1127, c.L.Option == 0 ? "A / n*8  kbit/s" : "B / n*32 kbit/s");
    // Joins the stored protection number and the option letter: protection 3 with option 0 gives
    // "3-A", with another option "3-B".
    Text(1121, Format(c.L.Option == 0 ? "%0.1d-A" : "%0.1d-B", c.L.Protection));
    m_ChannelLong.ShowInsteadOf(m_ChannelShort);
  }
}

void CSplitter_InfoViewShow::ShowStream() {
  const CTreeNode* node = m_pWork->m_StreamTree.GetSelectedNode();
  if (!node) {
    m_Stream.Show(false);
    return;
  }
  const StreamRecord* r = node->m_pStream;
  Text(1110, Format("%0.3X", node->GetStId()));
  // A node without a stream record shows -1 as its data rate, whereas the editable view hides the
  // field in that case.
  Text(1111, Format("%d", r ? r->dataRate : -1));
  // Padded with zeros to six digits, so 1200 appears as 001200.
  Text(1112, Format("%0.6d", r ? r->bpsMax : 0u));
  Text(1113, Format("%0.6d", r ? r->bpsAve : 0u));
  // The whole group is made visible first and the empty values are hidden afterwards; in the
  // reverse order this call would bring them back.
  m_Stream.Show(true);
  const bool max = r && r->bpsMax > 0, ave = r && r->bpsAve > 0;
  GetDlgItem(1112)->setVisible(max);
  GetDlgItem(1114)->setVisible(max);
  GetDlgItem(1113)->setVisible(ave);
  GetDlgItem(1115)->setVisible(ave);
}

void CSplitter_InfoViewShow::ShowComponent() {
  const CTreeNode* node = m_pWork->m_ComponentTree.GetSelectedNode();
  if (!node) {
    GetDlgItem(1128)->show();
    m_ComponentAll.Show(false);
    return;
  }
  GetDlgItem(1128)->hide();
  _TE_COMPONENT kind{};
  mci::_TU_COMPONENT v{};
  const auto cmpId = static_cast<uint16_t>(node->GetCompId());
  // A component that cannot be read is treated like no selection and gets the same message, as the
  // text of 1128 is not changed.
  if (FAILED(m_Doc.m_pComponents->GetComponent(cmpId, &kind, &v))) {
    GetDlgItem(1128)->show();
    m_ComponentAll.Show(false);
    return;
  }
  Text(1137, Format("%0.4d", cmpId));
  // The kind decides which member of v is read, which names apply and which set of fields is
  // shown. Showing a set in place of m_ComponentAll clears whatever fields an earlier kind left
  // behind.
  switch (kind) {
    case _TE_COMPONENT::A:
      Text(1139, TypeName(kAsctyNames, v.A.SCTy));
      Text(1141, Scca(v.A.SCCA));
      m_CompA.ShowInsteadOf(m_ComponentAll);
      break;
    case _TE_COMPONENT::S:
      Text(1139, TypeName(kDsctyNames, v.S.SCTy));
      Text(1141, Scca(v.S.SCCA));
      Text(1140, Ext(v.S.ExtDSCTy));
      m_CompS.ShowInsteadOf(m_ComponentAll);
      break;
    case _TE_COMPONENT::P:
      Text(1139, TypeName(kDsctyNames, v.P.SCTy));
      Text(1141, Scca(v.P.SCCA));
      Text(1140, Ext(v.P.ExtDSCTy));
      Text(1142, Format("%0.3X", v.P.SCId));
      Text(1143, Format("%0.3X", v.P.PA));
      Text(1138, Format("%d", v.P.DG));
      // 1131 and 1138 serve two kinds: here they carry the DG flag, for kind F the FIDCId. Both
      // cases therefore write the label text, or the one from the previous component would remain.
      Text(1131, "DG flag:");
      m_CompP.ShowInsteadOf(m_ComponentAll);
      break;
    case _TE_COMPONENT::F:
      Text(1139, TypeName(kFidcNames, v.F.SCTy));
      Text(1131, "FIDCId:");
      Text(1138, Format("%0.2d", v.F.FIDCId));
      Text(1141, Scca(v.F.SCCA));
      Text(1140, Ext(v.F.ExtDSCTy));
      m_CompF.ShowInsteadOf(m_ComponentAll);
      break;
    case _TE_COMPONENT::E:
      // This kind has no type number, so the field takes the SPID in hexadecimal, and the next
      // field takes the ExtCmpId in decimal. The labels beside them stay the same.
      Text(1139, Format("%0.4X", v.E.SPID));
      Text(1140, Format("%0.4d", v.E.ExtCmpId));
      m_CompE.ShowInsteadOf(m_ComponentAll);
      break;
  }
}

void CSplitter_InfoViewShow::ShowService() {
  // The handle is needed besides the node, since the parent test below works on tree items.
  const HTREEITEM caret = m_pWork->m_ServiceTree.GetSelectedItem();
  if (!caret) {
    GetDlgItem(1129)->show();
    m_Service.Show(false);
    m_ServiceComponent.Show(false);
    return;
  }
  GetDlgItem(1129)->hide();
  const CTreeNode* node = m_pWork->m_ServiceTree.GetItemData(caret);
  const auto sid = static_cast<uint32_t>(node->GetSId());
  auto* rich1216 = GetDlgItemAs<CLabelRichEdit>(1216);
  auto* rich1217 = GetDlgItemAs<CLabelRichEdit>(1217);
  // A row with a parent is a component within a service, and a row without one is the service
  // itself.
  if (m_pWork->m_ServiceTree.GetParentItem(caret)) {
    m_ServiceComponent.ShowInsteadOf(m_Service);
    const auto scids = static_cast<uint8_t>(node->GetSCIdS());
    // operator[] adds an empty record when none exists, so there is something to refer to, and the
    // empty hex label is then replaced by the blank one below.
    const LabelRecord& r = m_Doc.m_ComponentLabels[sid][scids];
    auto* label = GetDlgItemAs<labelcontrol::CMirrelCtrl>(1163);
    label->SetHexLabel(r.hexLabel.empty() ? std::string(kBlankHexLabel) : r.hexLabel);
    label->SetSelctedChars(r.mask);
    // The short label depends on both the text and the mask, so it is read after the two have been
    // set.
    Text(1156, Utf16ToUtf8(label->GetUnicodeShortLabel()));
    Text(1159, Format("%0.2d", scids));
    auto ext = m_Doc.m_ExtComponentLabels.find(sid);
    const bool has = ext != m_Doc.m_ExtComponentLabels.end() && ext->second.count(scids);
    if (has) rich1217->SetWindowText(ext->second.at(scids).text);
    // Set after the group switch above, which shows the group as a whole; an absent extended label
    // hides the edit and its caption again.
    rich1217->setVisible(has);
    GetDlgItem(1148)->setVisible(has);
    return;
  }
  m_Service.ShowInsteadOf(m_ServiceComponent);
  _TE_SERVICE type{};
  mci::_TU_SERVICE value{};
  // Failure undoes the group switch made just before and puts the message back.
  if (FAILED(m_Doc.m_pServices->GetService(sid, &type, &value))) {
    GetDlgItem(1129)->show();
    m_Service.Show(false);
    return;
  }
  const LabelRecord& r = m_Doc.m_ServiceLabels[sid];
  auto* label = GetDlgItemAs<labelcontrol::CMirrelCtrl>(1162);
  label->SetHexLabel(r.hexLabel.empty() ? std::string(kBlankHexLabel) : r.hexLabel);
  label->SetSelctedChars(r.mask);
  // Looked up with find, so viewing a service does not create an extended label record for it.
  auto ext = m_Doc.m_ExtServiceLabels.find(sid);
  const bool has = ext != m_Doc.m_ExtServiceLabels.end();
  if (has) rich1216->SetWindowText(ext->second.text);
  rich1216->setVisible(has);
  GetDlgItem(1125)->setVisible(has);
  std::string ecc;
  char country = 0;
  if (type == _TE_SERVICE::PROG) {
    // A program service id has four hexadecimal digits: D210 splits into country D and reference
    // 210. The id holds no ECC, so field 1160 is hidden and the ECC for the flag comes from the
    // settings.
    const std::string text = Format("%0.4X", sid);
    Text(1152, text);
    Text(1161, text.substr(0, 1));
    Text(1158, text.substr(1, 3));
    Text(1153, "program");
    GetDlgItem(1160)->hide();
    ecc = VYD_ProgramECC;
    country = text[0];
  } else {
    // A data service id has eight digits and carries its own ECC: E0D12345 splits into ECC E0,
    // country D and reference 12345.
    const std::string text = Format("%0.8X", sid);
    Text(1152, text);
    Text(1160, text.substr(0, 2));
    Text(1161, text.substr(2, 1));
    Text(1158, text.substr(3, 5));
    Text(1153, "data");
    ecc = text.substr(0, 2);
    country = text[2];
  }
  GetDlgItemAs<QCheckBox>(1151)->setChecked(value.P.Local != 0);
  static const char* const kCa[] = {"None", "NR-MSK", "Eurocrypt"};
  // CAId 1 gives "NR-MSK"; from 3 on the number itself is printed, which also keeps the index
  // inside the three names.
  Text(1157, value.P.CAId < 3 ? kCa[value.P.CAId] : Format("%d", value.P.CAId));
  auto* group = GetDlgItemAs<QGroupBox>(1149);
  const QRect client = group->contentsRect();
  // Draws the country's picture into 1183, within the inner size of the box less 8 in width and 27
  // in height, and returns the name that becomes the title of the box.
  const std::string name = m_Doc.m_Model.ShowCountry(*GetDlgItemAs<CPictureLabel>(1183), ecc, country,
                                                     client.width() - 8, client.height() - 27);
  group->setTitle(QString::fromStdString(name));
}

// Finds the record through the node selected in the service tree, as this view has no service
// panel to ask. The control's text comes first, so an empty edit gives no tip at all.
std::string CSplitter_InfoViewShow::ExtLabelTip(int id) const {
  auto* self = const_cast<CSplitter_InfoViewShow*>(this);
  auto* edit = self->GetDlgItemAs<CLabelRichEdit>(id);
  if (!edit || !m_pWork) return {};
  const std::u16string text = edit->GetWindowText();
  if (text.empty()) return {};
  const CTreeNode* node = m_pWork->m_ServiceTree.GetSelectedNode();
  const ExtLabelRecord* stored = nullptr;
  if (node) {
    const auto sid = static_cast<uint32_t>(node->GetSId());
    if (id == 1216) {
      auto it = m_Doc.m_ExtServiceLabels.find(sid);
      if (it != m_Doc.m_ExtServiceLabels.end()) stored = &it->second;
    } else {
      auto it = m_Doc.m_ExtComponentLabels.find(sid);
      if (it != m_Doc.m_ExtComponentLabels.end()) {
        auto c = it->second.find(static_cast<uint8_t>(node->GetSCIdS()));
        if (c != it->second.end()) stored = &c->second;
      }
    }
  }
  if (!stored) return Utf16ToUtf8(text);
  // The short label is not read from the record directly but derived by a temporary label loaded
  // from it.
  CExtLabel label(kExtLabelCapacity);
  LoadExtLabel(label, *stored);
  return Utf16ToUtf8(text) + "; Short Label: " + Utf16ToUtf8(label.GetShortText());
}

bool CSplitter_InfoViewShow::eventFilter(QObject* watched, QEvent* event) {
  for (int id : {1216, 1217}) {
    // Other events of the two rich edits fall through to the code below the loop.
    if (watched != GetDlgItem(id) || event->type() != QEvent::ToolTip) continue;
    const std::string tip = ExtLabelTip(id);
    // An empty tip also removes one that may still be showing from before.
    if (tip.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromUtf8(tip), GetDlgItem(id));
    return true;
  }
  // A key or mouse press hides the tip and is then passed on as usual.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) QToolTip::hideText();
  return QWidget::eventFilter(watched, event);
}

}  // namespace vyd::configeditor
