// The "Channel" group of the info view: the sub-channel of the selected channel item,
// sized by the protection tables and offered only in levels that fit into the MSC
// capacity of the profile.
#include <QPushButton>

#include "common/Format.h"
#include "configeditor/IdPools.h"
#include "configeditor/ProtectionTables.h"
#include "configeditor/ui/ComboListBox.h"
#include "configeditor/ui/InfoView.h"
#include "platform/MessageService.h"
#include "settings/VYDInitiation.h"

namespace vyd::configeditor {

using mci::_TE_CHANNEL;
using mci::_TE_STREAM;
using mci::_TU_CHANNEL;
using mci::_TU_STREAM;
using platform::FAILED;
using platform::SUCCEEDED;

namespace {
// The type list is compared by these tags in its item data, not by position, because UEP may be
// left out or deleted, and EEP then moves to index 0.
constexpr intptr_t kUep = 0x53;  // 'S'
constexpr intptr_t kEep = 0x4C;  // 'L'

// Gives the item data of the selected entry, or -1 when nothing is selected, so lists read through
// it must carry non-negative data.
intptr_t Selected(platform::ComboBox* list) {
  return list->GetCurSel() < 0 ? -1 : list->GetItemData(list->GetCurSel());
}
}  // namespace

CChannelPanel::CChannelPanel(CSplitter_InfoView& view, CSplitter_WorkView& work, CVYD_GUIDoc& doc)
    : CInfoPanel(view, work, doc) {
  // The groups overlap: m_Long is m_Short plus 1002 and 1051, as only the long form has an option.
  // Button 1008 and m_pUnset are in m_All alone. The message item 1101 is in no group, so it stays
  // readable when m_All is hidden.
  for (int id : {1000, 1048, 1001, 1049, 1002, 1051, 1003, 1050, 1005, 1052, 1008}) m_All.Add(Item(id));
  m_All.Add(work.m_pUnset);
  for (int id : {1000, 1048, 1001, 1049, 1003, 1050, 1005, 1052}) m_Short.Add(Item(id));
  for (int id : {1000, 1048, 1001, 1049, 1003, 1050, 1005, 1052, 1002, 1051}) m_Long.Add(Item(id));
}

// Rebuilds the panel for the selected tree item; returns false, with a message instead of the
// controls, when there is nothing to edit. Only the id and type lists are filled here. Options and
// levels depend on the type, so OnTypeChanged and OnOptionChanged fill them.
bool CChannelPanel::Show() {
  m_SubChId = 255;
  m_Size = 0;
  m_BitRate = 0;
  CTreeNode* node = m_Work.m_ChannelTree.GetSelectedNode();
  if (!node) {
    m_All.Show(false);
    Message(1101, kNoSubchannelSelected);
    return false;
  }
  const IdLimits limits = ReadIdLimits(m_Doc.m_pIdLimits.get());
  const int own = node->GetSubChId();
  // Unset writes -1 to the node, while 255 is the panel's own mark for "no sub-channel"; both lead
  // to setting up a new one.
  const bool isNew = own < 0 || own == 255;
  if (!isNew) m_SubChId = static_cast<uint8_t>(own);
  if (isNew) {
    uint16_t nchan = 0;
    m_Doc.m_pSubChannels->get_NChan(&nchan);
    if (nchan >= limits.subPossible) {
      m_All.Show(false);
      Message(1101, kNoMoreSubchannels);
      return false;
    }
    if (m_Doc.m_Model.CountFreeIds("SubChId") == 0) {
      m_All.Show(false);
      Message(1101, kSubChIdNeeded);
      return false;
    }
  }
  auto* ids = List(1000);
  CComboListBox box(*ids);
  m_Doc.m_Model.FillIdCombo(box, "SubChId", 100);
  if (isNew) {
    if (ids->GetCount() == 0) {
      m_All.Show(false);
      Message(1101, kSubChIdNeeded);
      return false;
    }
    ids->SetCurSel(0);
    Post(1000);
  } else {
    if (FAILED(m_Doc.m_pSubChannels->GetSubChannel(m_SubChId, &m_Form, &m_Channel))) {
      m_All.Show(false);
      Message(1101, kChannelNotDefined);
      return false;
    }
    if (m_Form == _TE_CHANNEL::SHORT_FORM) {
      // The size is taken from the protection table, not from the stored record, and the index is
      // capped at the last row to stay inside the table.
      m_Size = static_cast<int16_t>(UepTableRow(std::min<size_t>(m_Channel.S.Index, kUepRows - 1)).size);
      m_Short.ShowInsteadOf(m_Long);
    } else {
      m_Size = static_cast<int16_t>(m_Channel.L.Size);
      m_Long.ShowInsteadOf(m_Short);
    }
    // The item's own id is added and selected, so that IsPending finds it equal to m_SubChId until
    // the user picks another.
    const int index = ids->AddString(Format("%0.2d", m_SubChId));
    ids->SetItemData(index, m_SubChId);
    ids->SetCurSel(index);
    Post(1000);
  }
  m_Work.m_pUnset->setVisible(!isNew);
  ids->setEnabled(ids->GetCount() != 1);
  const StreamRecord* stream = node->m_pStream;
  // -1 stands for "no stream"; the type and option handlers turn it into a rate of 0.
  m_BitRate = static_cast<int16_t>(stream ? stream->dataRate : -1);
  auto* types = List(1001);
  types->ResetContent();
  const bool dabAudio = stream && stream->kind == kAudio && stream->dabPlus == 1;
  const int r = m_BitRate;
  // EEP is always offered, UEP only outside these cases. At 128 without dabPlus the list holds UEP
  // at 0 and EEP at 1, and the preselection below relies on that order; at 144 EEP stands alone at
  // 0.
  if (!dabAudio && r != 8 && r != 16 && r != 24 && r != 40 && r != 144) types->SetItemData(types->AddString("UEP"), kUep);
  types->SetItemData(types->AddString("EEP"), kEep);
  int preselect = -1;
  const int kind = node->GetStreamKind();
  const int last = types->GetCount() - 1;
  if (isNew) {
    // New audio starts with the first entry, or with EEP for an lsf stream; the data kinds start
    // with EEP. For a new item of a different kind preselect stays -1 and no type is chosen.
    if (kind == kAudio)
      preselect = stream && stream->lsf ? std::min(1, last) : 0;
    else if (kind >= kMscData && kind <= kPmcPacket)
      preselect = types->GetCount() == 2 ? 1 : 0;
  } else {
    preselect = m_Form == _TE_CHANNEL::LONG_FORM ? (types->GetCount() == 2 ? 1 : 0) : 0;
  }
  if (preselect >= 0) {
    types->SetCurSel(preselect);
    Post(1001);
  }
  Item(1008)->hide();
  Item(1101)->hide();
  List(1003)->setEnabled(VYD_EditProtectionLevel != 0);
  return true;
}

// For UEP the levels can be listed directly. For EEP only the options are filled here, because the
// size of a level depends on the option and is worked out in OnOptionChanged.
void CChannelPanel::OnTypeChanged() {
  auto* types = List(1001);
  const intptr_t type = Selected(types);
  const bool isNew = m_SubChId == 255;
  if (type == kUep) {
    auto* levels = List(1003);
    int remembered = levels->GetCurSel();
    levels->ResetContent();
    const uint16_t used = UsedCUs();
    const int32_t msc = Msc();
    int preferredLevel = -1;
    if (isNew) preferredLevel = VYD_ProtectionLevelProgram;
    if (!isNew && m_Form == _TE_CHANNEL::SHORT_FORM) preferredLevel = UepLevel(m_Channel.S.Index);
    remembered = -1;
    for (const UepLevelEntry& e : UepLevelsOfBitRate(m_BitRate < 0 ? 0 : static_cast<uint32_t>(m_BitRate))) {
      // m_Size is the sub-channel's present share of the used CUs and is given back before the
      // test; Show sets it to 0 for a new one. With 800 used, 84 of them its own, and an msc of
      // 864, a level of 96 gives 812 and is offered; one of 148 gives exactly 864 and still fits.
      if (used + e.size - m_Size > msc) continue;
      const int index = levels->AddString(Format("%0.1d", e.level));
      levels->SetItemData(index, e.size);
      if (e.level == preferredLevel) remembered = index;
    }
    if (levels->GetCount() > 0) {
      // When the preferred level is unknown or did not fit, the last level offered is taken.
      levels->SetCurSel(remembered < 0 || remembered >= levels->GetCount() ? levels->GetCount() - 1 : remembered);
      Post(1003);
      m_Short.ShowInsteadOf(m_Long);
    } else if (types->GetCount() == 2) {
      // No UEP level fits, so the type is deleted and EEP is tried. With one entry left, the two
      // types cannot keep handing over to each other.
      types->DeleteString(types->GetCurSel());
      types->SetCurSel(0);
      Post(1001);
      m_Long.ShowInsteadOf(m_Short);
    } else {
      m_All.Show(false);
      Message(1101, kNotEnoughCUsForNew);
    }
  } else if (type == kEep) {
    auto* options = List(1002);
    options->ResetContent();
    options->SetItemData(options->AddString("A / n*8  kbit/s"), 0);
    // Option B needs a positive multiple of 32: a rate of 64 offers both options, 72 only A. The
    // stored option is capped below to match, so a stored B becomes A at 72.
    if (m_BitRate > 0 && m_BitRate % 32 == 0) options->SetItemData(options->AddString("B / n*32 kbit/s"), 1);
    int select = 0;
    if (!isNew && m_Form == _TE_CHANNEL::LONG_FORM) select = std::min<int>(m_Channel.L.Option, options->GetCount() - 1);
    options->SetCurSel(select);
    Post(1002);
  }
}

void CChannelPanel::OnOptionChanged() {
  auto* levels = List(1003);
  auto* options = List(1002);
  const int position = VYD_ProtectionLevelData - 1;
  intptr_t preferred = position >= 0 && position < levels->GetCount() ? levels->GetItemData(position) : -1;
  levels->ResetContent();
  const intptr_t option = Selected(options);
  if (option < 0) return;
  const uint16_t used = UsedCUs();
  const int32_t msc = Msc();
  const bool isNew = m_SubChId == 255;
  const uint32_t rate = m_BitRate < 0 ? 0 : static_cast<uint32_t>(m_BitRate);
  for (unsigned level = 1; level <= 4; ++level) {
    const auto size = static_cast<int>(LongFormSize(static_cast<unsigned>(option), level, rate));
    if (used + size - m_Size > msc) continue;
    // Levels that do not fit are skipped, so the position does not give the level: if level 1 is
    // too large, entry 0 is "2-A". The item data holds the size, and OnSetModify reads the level
    // from the text.
    const int index = levels->AddString(Format("%u-%c", level, option == 0 ? 'A' : 'B'));
    levels->SetItemData(index, size);
  }
  // The stored level is looked up by its size at the current rate, so it stays selected while it
  // is still offered.
  if (!isNew && m_Form == _TE_CHANNEL::LONG_FORM && m_Channel.L.Option == option)
    preferred = static_cast<intptr_t>(LongFormSize(static_cast<unsigned>(option), m_Channel.L.Protection, rate));
  if (levels->GetCount() > 0) {
    int select = levels->GetCount() - 1;
    for (int i = 0; i < levels->GetCount(); ++i)
      if (levels->GetItemData(i) == preferred) {
        select = i;
        break;
      }
    levels->SetCurSel(select);
    Post(1003);
    m_Long.ShowInsteadOf(m_Short);
    return;
  }
  auto* types = List(1001);
  // With no level left, the choices are narrowed step by step: first the current option is deleted
  // and the other tried, then EEP is given up for UEP, and finally the panel is hidden. Each step
  // removes an entry, so the retries end.
  if (options->GetCount() == 2) {
    options->DeleteString(options->GetCurSel());
    options->SetCurSel(0);
    Post(1002);
  } else if (types->GetCount() == 2) {
    types->DeleteString(types->GetCurSel());
    types->SetCurSel(0);
    Post(1001);
    m_Short.ShowInsteadOf(m_Long);
  } else {
    m_All.Show(false);
    Message(1101, kNotEnoughCUsForNew);
  }
}

void CChannelPanel::OnLevelChanged() {
  auto* levels = List(1003);
  if (levels->GetCurSel() < 0) return;
  platform::SetWindowText(Item(1005), Format("%0.3d", static_cast<int>(levels->GetItemData(levels->GetCurSel()))));
  CTreeNode* node = m_Work.m_ChannelTree.GetSelectedNode();
  // A node whose status still contains "Predefined" is applied at once, without a click.
  // OnSetModify replaces that status on success, so later level changes wait for the button.
  if (node && node->m_Status.find("Predefined") != std::string::npos) OnSetModify();
  UpdateSetButton();
}

void CChannelPanel::OnIdChanged() { UpdateSetButton(); }

// Without a sub-channel the button is offered while the stream count is below the limit. Otherwise
// it is offered only when the size, id or form in the lists differs from the values last loaded or
// stored.
bool CChannelPanel::IsPending() {
  const IdLimits limits = ReadIdLimits(m_Doc.m_pIdLimits.get());
  if (m_SubChId == 255) {
    uint16_t nsub = 0;
    m_Doc.m_pStreams->get_NSUBStrm(&nsub);
    return nsub < limits.subPossible;
  }
  const intptr_t type = Selected(List(1001));
  if (type != kUep && type != kEep) return false;
  const intptr_t size = Selected(List(1003));
  const intptr_t id = Selected(List(1000));
  const bool formMatches = (type == kUep) == (m_Form == _TE_CHANNEL::SHORT_FORM);
  return !(size == m_Size && id == m_SubChId && formMatches);
}

void CChannelPanel::UpdateSetButton() {
  auto* button = static_cast<QPushButton*>(Item(1008));
  if (m_SubChId == 255) {
    button->setText(kSetText);
  } else {
    button->setText(kModifyText);
    m_Work.m_pUnset->show();
  }
  button->setVisible(IsPending());
}

// Writes the lists to the model and takes over form, channel and size only once that has
// succeeded. The caption of button 1008 decides between adding and changing, so UpdateSetButton
// must have set it beforehand.
bool CChannelPanel::OnSetModify() {
  CTreeNode* node = m_Work.m_ChannelTree.GetSelectedNode();
  if (!node) return false;
  const std::string button = platform::GetWindowText(Item(1008));
  const auto stid = static_cast<uint16_t>(node->GetStId());
  const std::string cusText = platform::GetWindowText(Item(1005));
  const int cus = cusText.empty() ? 0 : std::atoi(cusText.c_str());
  const bool set = button == kSetText;
  const int used = UsedCUs();
  // A new sub-channel has no share in the used CUs to give back, so m_Size counts only for a
  // change.
  if (used + cus - (set ? 0 : m_Size) > Msc()) {
    platform::AfxMessageBox(kNotEnoughCUs);
    Item(1003)->setFocus();
    return false;
  }
  auto* levels = List(1003);
  const intptr_t id = Selected(List(1000));
  const intptr_t type = Selected(List(1001));
  if (id < 0 || levels->GetCurSel() < 0 || (type != kUep && type != kEep)) return false;
  const auto subChId = static_cast<uint8_t>(id);
  const auto size = static_cast<uint16_t>(levels->GetItemData(levels->GetCurSel()));
  const std::string levelText = levels->GetLBText(levels->GetCurSel());
  _TE_CHANNEL form{};
  _TU_CHANNEL channel{};
  if (type == kUep) {
    form = _TE_CHANNEL::SHORT_FORM;
    channel.S.Table = 0;
    channel.S.Index = static_cast<uint8_t>(UepIndexOf(static_cast<uint32_t>(std::max<int>(0, m_BitRate)),
                                                      static_cast<unsigned>(std::atoi(levelText.c_str()))));
    channel.S.Size = size;
  } else {
    form = _TE_CHANNEL::LONG_FORM;
    channel.L.Option = static_cast<uint8_t>(Selected(List(1002)) < 0 ? 0 : Selected(List(1002)));
    // atoi stops at the dash, so "3-A" gives protection level 3.
    channel.L.Protection = static_cast<uint8_t>(std::atoi(levelText.c_str()));
    channel.L.Size = size;
  }
  if (set) {
    bool ok = SUCCEEDED(m_Doc.m_pSubChannels->AddSubChannel(subChId, form, channel));
    if (ok) {
      _TU_STREAM stream{};
      stream.SUB.SubChId = subChId;
      ok = SUCCEEDED(m_Doc.m_pStreams->AddStream(stid, _TE_STREAM::SUB, stream));
      // A sub-channel without its stream is of no use: it goes again.
      if (!ok) m_Doc.m_pSubChannels->RemoveSubChannel(subChId);
    }
    // The id is reserved even if adding failed; the message then asks for a different one.
    m_Doc.m_Model.ReserveId("SubChId", subChId);
    if (!ok) {
      platform::AfxMessageBox(kTryAnotherSubChId);
      return false;
    }
    static_cast<QPushButton*>(Item(1008))->setText(kModifyText);
    m_Work.m_pUnset->show();
  } else {
    // The id is changed first, because ChangeSubChannel below addresses the sub-channel by its new
    // id. Panel and node follow at once, so they still match the model if that second call fails.
    if (subChId != m_SubChId) {
      if (!Succeeded(m_Doc.m_pSubChannels->ChangeSubChannelId(m_SubChId, subChId))) return false;
      m_Doc.m_Model.ReserveId("SubChId", subChId);
      m_Doc.m_Model.ReleaseId("SubChId", m_SubChId);
      m_SubChId = subChId;
      node->SetSubChId(subChId);
    }
    if (!Succeeded(m_Doc.m_pSubChannels->ChangeSubChannel(subChId, form, channel))) return false;
  }
  m_Form = form;
  m_Channel = channel;
  m_SubChId = subChId;
  m_Size = static_cast<int16_t>(size);
  node->SetSubChId(subChId);
  // Id 5 with 84 CUs at UEP level 3 reads "SubChId: 05 CUs: 84 PType: UEP PLevel: 3".
  const std::string text = Format(type == kUep ? "SubChId: %.2d CUs: %d PType: UEP PLevel: %s"
                                               : "SubChId: %.2d CUs: %d PType: EEP PLevel: %s",
                                  subChId, size, levelText.c_str());
  m_Work.m_ChannelTree.SetItemText(node->m_hItem, text);
  node->m_Status = text;
  if (set) {
    // The item is deselected and selected again, so that the tree goes through a change of
    // selection although the item stays the same.
    HTREEITEM caret = m_Work.m_ChannelTree.GetSelectedItem();
    m_Work.m_ChannelTree.SelectItem(nullptr);
    m_Work.m_ChannelTree.SelectItem(caret);
  }
  Item(1008)->hide();
  return true;
}

// Resets only the panel and the tree node; the sub-channel and stream collections are not touched
// here. Returns false if no sub-channel was set.
bool CChannelPanel::Unset() {
  CTreeNode* node = m_Work.m_ChannelTree.GetSelectedNode();
  if (m_SubChId == 255) return false;
  m_SubChId = 255;
  if (node) {
    node->SetSubChId(-1);
    m_Work.m_ChannelTree.SetItemText(node->m_hItem, "undefined");
    node->m_Status = "undefined";
  }
  auto* button = static_cast<QPushButton*>(Item(1008));
  button->setText(kSetText);
  button->show();
  m_Work.m_pUnset->hide();
  return true;
}

}  // namespace vyd::configeditor
