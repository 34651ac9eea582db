/*
 * Keeps four trees, of streams, channels, components and services, in step with the configuration
 * object, the document's label maps and the id pools. FillTrees loads streams, then components,
 * then services, since each stage looks up nodes of an earlier one. Selecting in one tree moves
 * the selection of the others while m_bBusy blocks the handlers from calling each other, and
 * UpdateButtons then decides which buttons are offered. Deletions requested by the operator go to
 * the configuration object first, and pools, labels and nodes follow only if it agrees.
 */
#include "configeditor/ui/WorkView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "common/Cp1252.h"
#include "configeditor/EditorApp.h"
#include "configeditor/IdPools.h"
#include "platform/MessageService.h"

namespace vyd::configeditor {

using platform::FAILED;
using platform::SUCCEEDED;

using mci::_TE_COMPONENT;
using mci::_TE_SERVICE;
using mci::_TE_STREAM;
using mci::_TU_COMPONENT;
using mci::_TU_SERVICE;
using mci::_TU_STREAM;
using platform::HRESULT;

namespace {
constexpr const char16_t* kBlankLabel = u"                ";

// Clears a flag when the scope ends.
struct FlagGuard {
  bool& flag;
  explicit FlagGuard(bool& f) : flag(f) { flag = true; }
  // Writes false, not the value found at the start, so guards on the same flag must not be nested:
  // the inner one would open the flag while the outer scope still runs.
  ~FlagGuard() { flag = false; }
};
}  // namespace

// Only a label of exactly 16 blanks is replaced; an empty string stays an empty text.
std::string LabelItemText(const std::u16string& label, const char* blankText) {
  if (label == kBlankLabel) return blankText;
  return Utf16ToUtf8(label);
}

CSplitter_WorkView::CSplitter_WorkView(CVYD_GUIDoc& doc, QWidget* parent)
    : QWidget(parent), platform::DialogHost({IDD, "", 466, 226}), m_Doc(doc) {
  // The trees carry the ids of their controls, which is how ToolTipAt finds the right one. The
  // buttons made in CreateControls reach the commands mapped here through SendCommand with their
  // own control id.
  m_StreamTree.m_nId = IDC_STREAMS;
  m_ChannelTree.m_nId = IDC_CHANNELS;
  m_ComponentTree.m_nId = IDC_COMPONENTS;
  m_ServiceTree.m_nId = IDC_SERVICES;
  m_StreamTree.onSelChanged = [this] { OnSelChangedStreams(); };
  m_ChannelTree.onSelChanged = [this] { OnSelChangedChannels(); };
  m_ComponentTree.onSelChanged = [this] { OnSelChangedComponents(); };
  m_ServiceTree.onSelChanged = [this] { OnSelChangedServices(); };
  MapCommand(IDC_CREATE, [this] { OnCreateComponent(); });
  MapCommand(IDC_INSERT, [this] { OnInsertComponent(); });
  MapCommand(IDC_DELETE_COMPONENT, [this] { OnDeleteComponent(); });
  MapCommand(IDC_UNSET, [this] { OnUnset(); });
  MapCommand(IDC_DELETE_SERVICE, [this] { OnDeleteService(); });
  MapCommand(IDC_ADD_EXT, [this] { OnAddExtComponent(); });
  MapCommand(IDC_NEW_SERVICE, [this] { OnNewService(); });
  MapCommand(ID_QUICK_COMPONENT, [this] { OnQuickComponent(); });
}

// The callbacks are cleared before any item goes, so that a selection changing during the deletion
// cannot run the coupling on half-emptied trees.
CSplitter_WorkView::~CSplitter_WorkView() {
  // The nodes of the services go before the components', those before the streams'.
  m_ServiceTree.onSelChanged = nullptr;
  m_ComponentTree.onSelChanged = nullptr;
  m_ChannelTree.onSelChanged = nullptr;
  m_StreamTree.onSelChanged = nullptr;
  m_ServiceTree.DeleteAllItems();
  m_ComponentTree.DeleteAllItems();
  m_ChannelTree.DeleteAllItems();
  m_StreamTree.DeleteAllItems();
}

void CSplitter_WorkView::CreateControls(platform::DialogBuilder& b) {
  b.Text("Streams:", 4, 3, 60, 8);
  b.Text("Channels:", 108, 3, 60, 8);
  b.Text("Components:", 228, 3, 60, 8);
  b.Text("Services:", 348, 3, 60, 8);
  m_pStreamWidget = b.Control(new CTreeWidget(m_StreamTree), IDC_STREAMS, 4, 13, 100, 190);
  m_pChannelWidget = b.Control(new CTreeWidget(m_ChannelTree), IDC_CHANNELS, 108, 13, 100, 190);
  m_pCreate = b.Control(new CImageButton(), IDC_CREATE, 211, 13, 14, 190);
  m_pComponentWidget = b.Control(new CTreeWidget(m_ComponentTree), IDC_COMPONENTS, 228, 13, 100, 190);
  m_pInsert = b.Control(new CImageButton(), IDC_INSERT, 331, 13, 14, 190);
  m_pServiceWidget = b.Control(new CTreeWidget(m_ServiceTree), IDC_SERVICES, 348, 13, 114, 190);
  m_pUnset = b.Control(new CImageButton(), IDC_UNSET, 108, 207, 50, 15);
  m_pDeleteComponent = b.Control(new CImageButton(), IDC_DELETE_COMPONENT, 228, 207, 40, 15);
  m_pAddExt = b.Control(new CImageButton(), IDC_ADD_EXT, 270, 207, 60, 15);
  m_pDeleteService = b.Control(new CImageButton(), IDC_DELETE_SERVICE, 348, 207, 54, 15);
  m_pNewService = b.Control(new CImageButton(), IDC_NEW_SERVICE, 406, 207, 56, 15);
  m_pCreate->setText(">>>");
  m_pUnset->setText("Unset");
  m_pDeleteComponent->setText("Delete");
  m_pAddExt->setText("Add ExtCmp");
  m_pDeleteService->setText("Delete");
  m_pNewService->setText("New");
  for (CImageButton* button : {m_pCreate, m_pInsert, m_pDeleteComponent, m_pUnset, m_pDeleteService, m_pAddExt,
                               m_pNewService}) {
    const int id = platform::ControlIdOf(button);
    // The id is captured by value, since the loop variables are gone by the time a button is
    // clicked.
    connect(button, &QPushButton::clicked, this, [this, id] { SendCommand(id); });
  }
}

// Prepares the view before FillTrees. The frame is disabled here and enabled again in FillTrees,
// so the operator cannot act on trees that are not filled yet. The controls are created on the
// first call only, while selections, images and button states are reset on each call.
void CSplitter_WorkView::OnInitialUpdate() {
  if (m_Frame.enable) m_Frame.enable(false);
  if (!m_bInitialised) {
    CreateDialogControls();
    m_bInitialised = true;
    QFont lucida = m_pServiceWidget->font();
    lucida.setFamily("Lucida Sans Unicode");
    m_pServiceWidget->setFont(lucida);
  }
  m_StreamTree.SelectItem(nullptr);
  m_ChannelTree.SelectItem(nullptr);
  m_ComponentTree.SelectItem(nullptr);
  m_ServiceTree.SelectItem(nullptr);
  auto icons = [](std::initializer_list<int> ids) {
    std::vector<QIcon> list;
    for (int id : ids) list.push_back(EditorIcon(id));
    return list;
  };
  m_pChannelWidget->SetImages(icons({160, 161, 162}));
  m_pStreamWidget->SetImages(icons({130, 131, 132, 133, 134, 158, 159, 157}));
  m_pComponentWidget->SetImages(icons({163, 164, 165, 166, 167}));
  m_pServiceWidget->SetImages(icons({168, 169, 170}));
  for (CTreeWidget* tree : {m_pChannelWidget, m_pStreamWidget, m_pComponentWidget, m_pServiceWidget}) {
    // The filter sits on the viewport, because that is where a scrolling widget receives its mouse
    // and tooltip events; eventFilter compares against the same viewports.
    tree->viewport()->installEventFilter(this);
    tree->setToolTip("Tree Tool Tip");
  }
  for (CImageButton* button : {m_pCreate, m_pInsert, m_pDeleteComponent, m_pUnset, m_pDeleteService, m_pAddExt,
                               m_pNewService})
    button->hide();
  m_pUnset->SetIcon(174, 16, 16);
  m_pDeleteComponent->SetIcon(174, 16, 16);
  m_pDeleteService->SetIcon(174, 16, 16);
  m_pCreate->SetIcon(172, 15, 180);
  m_pInsert->SetIcon(173, 15, 180);
  m_pAddExt->SetIcon(175, 16, 16);
  m_pNewService->SetIcon(175, 16, 16);
}

// Unlike the plain SUCCEEDED test, this tells the operator about a failure. The filling code uses
// the silent tests and repairs or drops what fails; actions of the operator come through here.
bool CSplitter_WorkView::Succeeded(HRESULT hr) {
  if (SUCCEEDED(hr)) return true;
  const auto info = platform::GetErrorInfo();
  platform::AfxMessageBox(info && !info->description.empty() ? info->description : "The call failed !");
  return false;
}

// --- filling

void CSplitter_WorkView::FillStreams(int& n) {
  // n counts the sub channels kept so far and is compared with the profile's limit below. Every
  // branch that gives a sub channel up has to lower it again and set s to -1.
  const IdLimits limits = ReadIdLimits(m_Doc.m_pIdLimits.get());
  for (const auto& [stid, record] : m_Doc.m_StreamRecords) {
    CStreamNode* node = m_StreamTree.InsertStream(stid, record);
    _TE_STREAM type{};
    _TU_STREAM stream{};
    const bool present = SUCCEEDED(m_Doc.m_pStreams->GetStream(stid, &type, &stream));
    if (record.kind == kAudio || record.kind == kMscData || record.kind == kMscPacket) {
      int s = -1;
      bool marked = false;
      if (present && type == _TE_STREAM::SUB) {
        ++n;
        s = stream.SUB.SubChId;
        // A refused reservation means the number is not available in the pool. If 5 is refused and
        // the pool hands out 7, the sub channel is renumbered from 5 to 7, s becomes 7 and the
        // channel is shown marked.
        if (IsDefineOrModify() && !m_Doc.m_Model.ReserveId("SubChId", static_cast<uint32_t>(s))) {
          marked = true;
          const int32_t t = m_Doc.m_Model.TakeFreeId("SubChId");
          if (t == -1) {
            m_Doc.m_pSubChannels->RemoveSubChannel(static_cast<uint8_t>(s));
            --n;
            s = -1;
          } else if (FAILED(m_Doc.m_pSubChannels->ChangeSubChannelId(static_cast<uint16_t>(s),
                                                                     static_cast<uint16_t>(t)))) {
            // The number just taken was never used, so it goes back to the pool before stream and
            // sub channel are dropped.
            m_Doc.m_Model.ReleaseId("SubChId", static_cast<uint32_t>(t));
            m_Doc.m_pStreams->RemoveStream(stid);
            m_Doc.m_pSubChannels->RemoveSubChannel(static_cast<uint8_t>(s));
            --n;
            s = -1;
          } else {
            s = t;
          }
        }
        // With a limit of 2, the third sub channel raises n to 3 and is removed, its number is
        // released and n returns to 2. The test of s leaves out sub channels already given up
        // above, whose numbers must not be released here.
        if (n > limits.subUsable && s != -1) {
          m_Doc.m_Model.ReleaseId("SubChId", static_cast<uint32_t>(s));
          m_Doc.m_pStreams->RemoveStream(stid);
          m_Doc.m_pSubChannels->RemoveSubChannel(static_cast<uint8_t>(s));
          --n;
          s = -1;
          marked = true;
        }
      }
      // The channel is inserted even when s is -1, so the stream keeps its row without a sub
      // channel.
      m_ChannelTree.InsertSubChannel(s, node, nullptr, marked);
    } else if (record.kind == kPmcPacket) {
      // The packet stream is only updated with the rates of the document's record, and only if the
      // configuration has it. The service information stream below is added when it is missing.
      if (present && type == _TE_STREAM::PMC) {
        _TU_STREAM pmc = stream;
        pmc.PMC.BPSmax = record.bpsMax;
        pmc.PMC.BPSave = record.bpsAve;
        m_Doc.m_pStreams->ChangeStream(stid, _TE_STREAM::PMC, pmc);
      }
    } else if (record.kind == kFigService) {
      _TU_STREAM fig{};
      fig.FIG.BPSmax = record.bpsMax;
      fig.FIG.BPSave = record.bpsAve;
      if (present)
        m_Doc.m_pStreams->ChangeStream(stid, _TE_STREAM::FIG, fig);
      else
        m_Doc.m_pStreams->AddStream(stid, _TE_STREAM::FIG, fig);
    }
  }
}

void CSplitter_WorkView::RemoveStaleStreams() {
  // Drops streams of the configuration that have no record in the document. The lists are walked
  // only if the configuration counts more streams than there are records.
  uint16_t total = 0;
  m_Doc.m_pStreams->get_NStrm(&total);
  if (total <= m_Doc.m_StreamRecords.size()) return;
  auto known = [this](uint32_t stid) { return m_Doc.m_StreamRecords.count(static_cast<uint16_t>(stid)) != 0; };
  auto* s = m_Doc.m_pStreams.get();
  for (uint32_t stid : IdList([s](mci::IdVariant* v, uint16_t* n) { return s->GetSUBSTIDs(v, n); })) {
    if (known(stid)) continue;
    _TE_STREAM type{};
    _TU_STREAM stream{};
    // A stream of this list is removed by way of its sub channel, whose number has to be read from
    // the stream first. The streams of the other three lists are removed directly by their id.
    if (SUCCEEDED(s->GetStream(static_cast<uint16_t>(stid), &type, &stream)))
      m_Doc.m_pSubChannels->RemoveSubChannel(stream.SUB.SubChId);
  }
  const IdListCall lists[] = {
      [s](mci::IdVariant* v, uint16_t* n) { return s->GetFIBSTIDs(v, n); },
      [s](mci::IdVariant* v, uint16_t* n) { return s->GetFIGSTIDs(v, n); },
      [s](mci::IdVariant* v, uint16_t* n) { return s->GetPMCSTIDs(v, n); },
  };
  for (const auto& list : lists)
    for (uint32_t stid : IdList(list))
      if (!known(stid)) s->RemoveStream(static_cast<uint16_t>(stid));
}

void CSplitter_WorkView::FillComponents() {
  const IdLimits limits = ReadIdLimits(m_Doc.m_pIdLimits.get());
  auto* c = m_Doc.m_pComponents.get();
  // Ties the call that lists the components of one kind to the stream kind they must refer to. The
  // -1 for E is not compared with anything, as E components skip the stream check.
  struct List {
    IdListCall call;
    _TE_COMPONENT kind;
    int streamKind;
  };
  const List lists[] = {
      {[c](mci::IdVariant* v, uint16_t* n) { return c->GetAIds(v, n); }, _TE_COMPONENT::A, kAudio},
      {[c](mci::IdVariant* v, uint16_t* n) { return c->GetSIds(v, n); }, _TE_COMPONENT::S, kMscData},
      {[c](mci::IdVariant* v, uint16_t* n) { return c->GetPIds(v, n); }, _TE_COMPONENT::P, kMscPacket},
      {[c](mci::IdVariant* v, uint16_t* n) { return c->GetFIds(v, n); }, _TE_COMPONENT::F, kFidc},
      {[c](mci::IdVariant* v, uint16_t* n) { return c->GetEIds(v, n); }, _TE_COMPONENT::E, -1},
  };
  for (const List& list : lists) {
    // The number of components of the list kept so far: at most the profile's limit stay.
    int kept = 0;
    for (uint32_t id : IdList(list.call)) {
      const auto cmpId = static_cast<uint16_t>(id);
      _TE_COMPONENT kind{};
      _TU_COMPONENT value{};
      if (FAILED(c->GetComponent(cmpId, &kind, &value))) continue;
      bool marked = false;
      uint16_t stid = 0;
      if (list.kind != _TE_COMPONENT::E) {
        // Read through member A for all four kinds that refer to a stream, so the stream id has to
        // lie at the same place in each of their structures.
        stid = value.A.STID;
        auto record = m_Doc.m_StreamRecords.find(stid);
        // A component whose stream has no record, or a record of another kind, could not be
        // attached to the stream tree as it should, so it leaves the configuration.
        if (record == m_Doc.m_StreamRecords.end() || record->second.kind != list.streamKind) {
          c->RemoveComponent(cmpId);
          continue;
        }
      }
      if (list.kind == _TE_COMPONENT::P || list.kind == _TE_COMPONENT::F) {
        const bool packet = list.kind == _TE_COMPONENT::P;
        if (IsDefineOrModify()) {
          // Tested before any id is reserved, so that a dropped component leaves nothing behind in
          // the pools. With a limit of 2, the third packet component finds kept at 2 and is
          // removed. The other kinds are counted but not limited.
          if (kept >= (packet ? limits.scPossible : limits.fidcPossible)) {
            c->RemoveComponent(cmpId);
            continue;
          }
          m_Doc.m_Model.ReserveId("CompId", cmpId);
          const char* pool = packet ? "SCId" : "FIDCId";
          const uint32_t own = packet ? value.P.SCId : value.F.FIDCId;
          // Besides its component id, a packet or FIDC component has a second id from a pool of
          // its own. If that one is refused, a free one is written into the component and the node
          // is marked; with none free, or if the change fails, the component is removed.
          if (!m_Doc.m_Model.ReserveId(pool, own)) {
            const int32_t t = m_Doc.m_Model.TakeFreeId(pool);
            if (t == -1) {
              c->RemoveComponent(cmpId);
              continue;
            }
            if (packet)
              value.P.SCId = static_cast<uint16_t>(t);
            else
              value.F.FIDCId = static_cast<uint8_t>(t);
            if (FAILED(c->ChangeComponent(cmpId, kind, value))) {
              m_Doc.m_Model.ReleaseId(pool, static_cast<uint32_t>(t));
              c->RemoveComponent(cmpId);
              continue;
            }
            marked = true;
          }
        }
        // Recorded in every mode, not only for defining or modifying. RemoveComponent gives the
        // address back with the same pair of stream and address.
        if (packet) m_Doc.m_Model.UsePacketAddress(stid, value.P.PA);
      } else {
        m_Doc.m_Model.ReserveId("CompId", cmpId);
      }
      ++kept;
      m_ComponentTree.InsertComponent(cmpId, list.kind == _TE_COMPONENT::E ? nullptr : m_StreamTree.FindStream(stid),
                                      nullptr, marked);
    }
  }
}

// The four maps share the service id as key and have to be cleared together, or a later service
// with the same id would take over old labels.
void CSplitter_WorkView::RemoveServiceLabels(uint32_t sid) {
  m_Doc.m_ServiceLabels.erase(sid);
  m_Doc.m_ComponentLabels.erase(sid);
  m_Doc.m_ExtServiceLabels.erase(sid);
  m_Doc.m_ExtComponentLabels.erase(sid);
}

// Runs once for program and once for data services, which have separate limits and pools. For each
// service the order is limit, label record, id, tree item and then components, so that the tree
// and the labels below already use the final id.
void CSplitter_WorkView::FillServices(bool data) {
  const IdLimits limits = ReadIdLimits(m_Doc.m_pIdLimits.get());
  auto* sv = m_Doc.m_pServices.get();
  const int limit = data ? limits.dsPossible : limits.psPossible;
  const char* pool = data ? "DSId" : "PSId";
  const char16_t letter = data ? kDataType : kProgrammeType;
  const auto ids = IdList([sv, data](mci::IdVariant* v, uint16_t* n) {
    return data ? sv->GetDSIds(v, n) : sv->GetPSIds(v, n);
  });
  int kept = 0;
  for (uint32_t sid : ids) {
    _TE_SERVICE type{};
    _TU_SERVICE service{};
    if (FAILED(sv->GetService(sid, &type, &service))) continue;
    // kept counts services that reached the tree, not those read: with a limit of 2, a service
    // that fails to load does not use up a place, but the third good one is removed with its
    // labels.
    if (IsDefineOrModify() && kept >= limit) {
      sv->RemoveService(sid);
      RemoveServiceLabels(sid);
      continue;
    }
    // Every service in the tree gets a label record, so the lookup of its text below finds one
    // with the right type letter.
    if (!m_Doc.m_ServiceLabels.count(sid)) {
      LabelRecord r;
      r.type = letter;
      m_Doc.m_ServiceLabels[sid] = r;
    }
    bool marked = false;
    // If the id is refused, the service moves to a free one, and its labels move along. Without a
    // free id, or if the configuration refuses the change, service and labels are dropped, and in
    // the second case the id taken goes back to the pool.
    if (IsDefineOrModify() && !m_Doc.m_Model.ReserveId(pool, sid)) {
      const int32_t t = m_Doc.m_Model.TakeFreeId(pool);
      if (t == -1) {
        sv->RemoveService(sid);
        RemoveServiceLabels(sid);
        continue;
      }
      const auto next = static_cast<uint32_t>(t);
      const HRESULT hr = data ? sv->ChangeDataServiceId(sid, next)
                              : sv->ChangeProgramServiceId(static_cast<uint16_t>(sid), static_cast<uint16_t>(next));
      if (FAILED(hr)) {
        m_Doc.m_Model.ReleaseId(pool, next);
        sv->RemoveService(sid);
        RemoveServiceLabels(sid);
        continue;
      }
      auto move = [sid, next](auto& map) {
        auto it = map.find(sid);
        if (it == map.end()) return;
        auto value = std::move(it->second);
        map.erase(it);
        map[next] = std::move(value);
      };
      move(m_Doc.m_ServiceLabels);
      move(m_Doc.m_ComponentLabels);
      move(m_Doc.m_ExtServiceLabels);
      move(m_Doc.m_ExtComponentLabels);
      // sid is the loop's own copy, so the list of ids is untouched while the rest of the pass
      // works with the new id.
      sid = next;
      marked = true;
    }
    ++kept;
    const std::string text = LabelItemText(m_Doc.m_ServiceLabels[sid].unicodeLabel, kNoServiceLabel);
    m_ServiceTree.InsertService(sid, data, text, marked);
    // The record was read under the old id, but its component entries are still valid after a
    // renumbering, which changes only the service's id.
    const auto& entries = service.P;
    for (size_t i = 0; i < entries.NComp && i < mci::kServiceRecordEntries; ++i) {
      const uint8_t scids = entries.SCIdS[i];
      // Counts by position in the record: with a limit of 2, entries 0 and 1 stay, and from entry
      // 2 on the components are taken out along with both kinds of label.
      if (IsDefineOrModify() && static_cast<int>(i) >= limits.scsPossible) {
        sv->RemoveComponentFromService(sid, scids);
        auto labels = m_Doc.m_ComponentLabels.find(sid);
        if (labels != m_Doc.m_ComponentLabels.end()) labels->second.erase(scids);
        auto ext = m_Doc.m_ExtComponentLabels.find(sid);
        if (ext != m_Doc.m_ExtComponentLabels.end()) ext->second.erase(scids);
        continue;
      }
      auto& labels = m_Doc.m_ComponentLabels[sid];
      // A component without a label gets a blank one in both forms, so that LabelItemText shows
      // the replacement text for it.
      if (!labels.count(scids)) {
        LabelRecord r;
        r.type = letter;
        r.unicodeLabel = kBlankLabel;
        r.hexLabel = kBlankHexLabel;
        labels[scids] = r;
      }
      m_ServiceTree.InsertServiceComponent(sid, scids, m_ComponentTree.FindComponent(entries.CmpId[i]),
                                           LabelItemText(labels[scids].unicodeLabel, kNoScLabel));
    }
  }
}

void CSplitter_WorkView::FillTrees(IInfoPanels* info, bool show) {
  m_bShow = show;
  m_pInfo = info;
  bool closing = false;
  {
    // Held while the trees are filled, so that selections changing on the way do not start the
    // coupling on incomplete trees. It ends before the first stream is selected below, which needs
    // the coupling to work.
    FlagGuard busy(m_bBusy);
    if (m_Doc.m_pTavrin) {
      int n = 0;
      FillStreams(n);
      // Has to come before the components: their stream check uses the same records, and streams
      // without a record should be gone by then.
      if (IsDefineOrModify()) RemoveStaleStreams();
      FillComponents();
      FillServices(false);
      FillServices(true);
      std::string name;
      m_Doc.m_pTavrin->get_Name(&name);
      if (m_Frame.setTitle) m_Frame.setTitle(name);
      if (IsDefineOrModify()) {
        uint16_t used = 0;
        int32_t msc = 0;
        m_Doc.m_pTavrin->get_UsedCUs(&used);
        if (m_Doc.m_pCapacity) m_Doc.m_pCapacity->get_MSC(&msc);
        // A configuration using more capacity units than the MSC value allows cannot be edited:
        // the error goes to the application and the view closes. With no capacity object msc stays
        // 0, so any used unit leads here. The closing waits until the flag is released and the
        // frame enabled.
        if (used > msc) {
          if (IEditorApp* app = EditorApp()) app->SendErrorToCore(name);
          closing = true;
        }
      }
    }
  }
  if (m_Frame.enable) m_Frame.enable(true);
  if (closing) {
    if (m_Frame.close) m_Frame.close();
    return;
  }
  m_StreamTree.SelectItem(nullptr);
  // Selecting the first stream updates the buttons through the selection handler; with no stream
  // to select, that has to be done directly.
  if (HTREEITEM first = m_StreamTree.GetRootItem())
    m_StreamTree.SelectItem(first);
  else
    UpdateButtons();
}

// --- selection coupling

void CSplitter_WorkView::OnSelChangedChannels() {
  // Selecting in the other trees calls their handlers, which return here while the flag is set.
  // Only the handler of the tree the operator used runs through, and it updates the buttons once,
  // after the flag is released and all four selections are final. The three handlers below work
  // the same way.
  if (m_bBusy) return;
  {
    FlagGuard busy(m_bBusy);
    CTreeNode* n = m_ChannelTree.GetSelectedNode();
    m_StreamTree.SelectForSubChannel(n);
    m_ComponentTree.SelectForSubChannel(n);
    m_ServiceTree.SelectBySIdAndSCIdS(n);
  }
  UpdateButtons();
}

void CSplitter_WorkView::OnSelChangedStreams() {
  if (m_bBusy) return;
  {
    FlagGuard busy(m_bBusy);
    CTreeNode* n = m_StreamTree.GetSelectedNode();
    m_ChannelTree.SelectForStream(n);
    m_ComponentTree.SelectForStream(n);
    m_ServiceTree.SelectBySIdAndSCIdS(n);
  }
  UpdateButtons();
}

void CSplitter_WorkView::OnSelChangedComponents() {
  if (m_bBusy) return;
  {
    FlagGuard busy(m_bBusy);
    CTreeNode* n = m_ComponentTree.GetSelectedNode();
    m_StreamTree.SelectForSubChannel(n);
    m_ChannelTree.SelectForComponent(n);
    m_ServiceTree.SelectBySIdAndSCIdS(n);
  }
  UpdateButtons();
}

void CSplitter_WorkView::OnSelChangedServices() {
  if (m_bBusy) return;
  {
    FlagGuard busy(m_bBusy);
    if (CServiceComponentNode* sc = m_ServiceTree.GetSelectedServiceComponent()) {
      m_ChannelTree.SelectForServiceComponent(sc);
      m_StreamTree.SelectForServiceComponent(sc);
      m_ComponentTree.SelectForServiceComponent(sc);
    } else if (m_ServiceTree.GetSelectedService()) {
      // A service row as such stands for no single component, so the other trees lose their
      // selection.
      m_ChannelTree.SelectItem(nullptr);
      m_StreamTree.SelectItem(nullptr);
      m_ComponentTree.SelectItem(nullptr);
    }
  }
  UpdateButtons();
}

// --- buttons

bool CSplitter_WorkView::UpdateButtons() {
  // Before OnInitialUpdate the button pointers have no controls behind them.
  if (!m_bInitialised) return true;
  // In show mode nothing can be changed, so only the info panels follow the selection and the
  // buttons stay hidden.
  if (m_bShow) {
    if (m_pInfo) m_pInfo->RefreshPanels();
    return true;
  }
  if (!m_Doc.m_pTavrin) return true;
  const IdLimits limits = ReadIdLimits(m_Doc.m_pIdLimits.get());
  m_pAddExt->show();
  bool create = false;
  if (CTreeNode* stream = m_StreamTree.GetSelectedNode()) {
    switch (stream->GetStreamKind()) {
      case kAudio:
      // An audio or data stream takes one component, so creating needs a sub channel and no
      // component yet. A packet stream may carry several and is bound by the profile's limit and
      // the free SCIds instead; the FIDC case needs no sub channel.
      case kMscData: create = stream->GetSubChId() != -1 && stream->GetCompId() == -1; break;
      case kMscPacket: {
        uint16_t np = 0;
        m_Doc.m_pComponents->get_NPComp(&np);
        create = stream->GetSubChId() != -1 && np < limits.scPossible && m_Doc.m_Model.CountFreeIds("SCId") != 0;
        break;
      }
      case kFidc: {
        uint16_t nf = 0;
        m_Doc.m_pComponents->get_NFComp(&nf);
        create = nf < limits.fidcPossible && m_Doc.m_Model.CountFreeIds("FIDCId") != 0;
        break;
      }
      default: break;
    }
  }
  m_pCreate->setVisible(create);
  bool insert = false;
  if (m_ComponentTree.GetSelectedItem() && m_ServiceTree.GetRootItem()) {
    // One service with room is enough, whichever is selected: with a limit of 3, a service of 2
    // components shows the button, while services that all hold 3 hide it.
    for (HTREEITEM item : m_ServiceTree.RootItems()) {
      const CTreeNode* s = m_ServiceTree.GetItemData(item);
      _TE_SERVICE type{};
      _TU_SERVICE value{};
      if (s && SUCCEEDED(m_Doc.m_pServices->GetService(static_cast<uint32_t>(s->GetSId()), &type, &value)) &&
          value.P.NComp < limits.scsPossible) {
        insert = true;
        break;
      }
    }
  }
  m_pInsert->setVisible(insert);
  if (m_pInfo) m_pInfo->RefreshPanels();
  uint32_t nd = 0, np = 0;
  m_Doc.m_pServices->get_NDServ(&nd);
  m_Doc.m_pServices->get_NPServ(&np);
  // Either kind of service will do, but limit and free id must hold for the same kind. The
  // unsigned counts are widened so that the comparison with the signed limits stays a signed one.
  const bool add = (static_cast<int64_t>(nd) < limits.dsPossible && m_Doc.m_Model.CountFreeIds("DSId") != 0) ||
                   (static_cast<int64_t>(np) < limits.psPossible && m_Doc.m_Model.CountFreeIds("PSId") != 0);
  m_pNewService->setVisible(add);
  m_pDeleteService->setVisible(m_ServiceTree.GetSelectedItem() != nullptr);
  if (m_pInfo) m_pInfo->RefreshPanels();
  return true;
}

// --- tooltips

std::string CSplitter_WorkView::ToolTipAt(int treeId, const QPoint& position) const {
  // Compares by tree id and skips widgets not created yet. A position with no item gives an empty
  // text, which eventFilter takes as a reason to hide the tip.
  const CTreeWidget* trees[] = {m_pChannelWidget, m_pStreamWidget, m_pComponentWidget, m_pServiceWidget};
  for (const CTreeWidget* tree : trees) {
    if (tree && tree->Tree().m_nId == treeId) {
      HTREEITEM item = tree->TreeItemAt(position);
      return item ? tree->Tree().GetItemText(item) : std::string();
    }
  }
  return {};
}

bool CSplitter_WorkView::eventFilter(QObject* watched, QEvent* event) {
  for (CTreeWidget* tree : {m_pChannelWidget, m_pStreamWidget, m_pComponentWidget, m_pServiceWidget}) {
    if (!tree || watched != tree->viewport()) continue;
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const std::string text = ToolTipAt(tree->Tree().m_nId, help->pos());
      if (text.empty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), QString::fromUtf8(text), tree);
      // Reports the event as handled, or Qt would go on to show the fixed tooltip set in
      // OnInitialUpdate.
      return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) QToolTip::hideText();
  }
  return QWidget::eventFilter(watched, event);
}

// --- removing

void CSplitter_WorkView::RemoveComponent(CComponentNode* node) {
  if (!node) return;
  const uint16_t cmpId = static_cast<uint16_t>(node->GetCompId());
  _TE_COMPONENT kind{};
  _TU_COMPONENT value{};
  // Read before the removal, because the second id and the packet address are needed afterwards to
  // give them back, and the configuration no longer has the component then.
  const bool known = SUCCEEDED(m_Doc.m_pComponents->GetComponent(cmpId, &kind, &value));
  // The configuration object first: a refused removal leaves trees and pools as they are.
  if (!Succeeded(m_Doc.m_pComponents->RemoveComponent(cmpId))) return;
  std::vector<CServiceComponentNode*> uses;
  // Collected in a list of its own, so the deletions below do not walk the node's entries while
  // they may be changing. Callers hold m_bBusy so that these deletions do not start the selection
  // coupling.
  for (CServiceComponentNode* sc : node->m_ServiceComponents.Entries())
    if (sc) uses.push_back(sc);
  for (CServiceComponentNode* sc : uses) {
    // Both numbers are copied before the item is deleted, since they are the keys for the labels
    // and sc must not be used after that.
    const auto sid = static_cast<uint32_t>(sc->GetSId());
    const auto scids = static_cast<uint8_t>(sc->GetSCIdS());
    m_ServiceTree.DeleteItem(sc->m_hItem);
    auto labels = m_Doc.m_ComponentLabels.find(sid);
    if (labels != m_Doc.m_ComponentLabels.end()) {
      labels->second.erase(scids);
      if (labels->second.empty()) m_Doc.m_ComponentLabels.erase(labels);
    }
    auto ext = m_Doc.m_ExtComponentLabels.find(sid);
    if (ext != m_Doc.m_ExtComponentLabels.end()) {
      ext->second.erase(scids);
      if (ext->second.empty()) m_Doc.m_ExtComponentLabels.erase(ext);
    }
  }
  m_Doc.m_Model.ReleaseId("CompId", cmpId);
  if (known && kind == _TE_COMPONENT::P) {
    m_Doc.m_Model.ReleaseId("SCId", value.P.SCId);
    // The stream and address have to be the pair that FillComponents recorded, as addresses are
    // kept per stream.
    m_Doc.m_Model.ReleasePacketAddress(value.P.STID, value.P.PA);
  }
  if (known && kind == _TE_COMPONENT::F) m_Doc.m_Model.ReleaseId("FIDCId", value.F.FIDCId);
  m_ComponentTree.DeleteItem(node->m_hItem);
}

// The three flags are independent, and each part works on the selection of its own tree at that
// moment. If several are set, the channel goes first and may already have emptied the selections
// that the later parts look at.
void CSplitter_WorkView::DeleteSelected(bool channel, bool component, bool service) {
  if (channel) {
    auto* c = dynamic_cast<CSubChannelNode*>(m_ChannelTree.GetSelectedNode());
    if (c && c->m_pStreamNode && c->GetSubChId() != -1) {
      const auto subChId = static_cast<uint8_t>(c->GetSubChId());
      {
        FlagGuard busy(m_bBusy);
        std::vector<CComponentNode*> components;
        for (CComponentNode* comp : c->m_pStreamNode->m_Components.Entries())
          if (comp) components.push_back(comp);
        // The components on the channel's stream go before the sub channel they use. A component
        // whose removal is refused stays, and the sub channel is still tried.
        for (CComponentNode* comp : components) RemoveComponent(comp);
      }
      if (Succeeded(m_Doc.m_pSubChannels->RemoveSubChannel(subChId))) {
        m_Doc.m_Model.ReleaseId("SubChId", subChId);
        {
          // The selections are cleared under a new guard of its own, as RemoveSubChannel and the
          // pool are done by then and UpdateButtons follows at the end anyway.
          FlagGuard busy(m_bBusy);
          m_ComponentTree.SelectItem(nullptr);
          m_ServiceTree.SelectItem(nullptr);
        }
        if (!m_bShow && m_pInfo) m_pInfo->ChannelUnset();
      }
    }
  }
  if (component) {
    if (auto* comp = dynamic_cast<CComponentNode*>(m_ComponentTree.GetSelectedNode())) {
      {
        FlagGuard busy(m_bBusy);
        RemoveComponent(comp);
      }
      // If deleting left no component selected, the service selection is cleared too, so that the
      // two trees do not show unrelated items.
      if (!m_ComponentTree.GetSelectedItem()) m_ServiceTree.SelectItem(nullptr);
    }
  }
  if (service) {
    if (CServiceComponentNode* sc = m_ServiceTree.GetSelectedServiceComponent()) {
      // Removes the component from this service only; the component itself stays in its tree and
      // may be inserted again.
      const auto sid = static_cast<uint32_t>(sc->GetSId());
      const auto scids = static_cast<uint8_t>(sc->GetSCIdS());
      if (Succeeded(m_Doc.m_pServices->RemoveComponentFromService(sid, scids))) {
        m_ServiceTree.DeleteItem(sc->m_hItem);
        auto labels = m_Doc.m_ComponentLabels.find(sid);
        if (labels != m_Doc.m_ComponentLabels.end()) labels->second.erase(scids);
        auto ext = m_Doc.m_ExtComponentLabels.find(sid);
        if (ext != m_Doc.m_ExtComponentLabels.end()) ext->second.erase(scids);
      }
    } else if (CServiceNode* s = m_ServiceTree.GetSelectedService()) {
      const uint32_t sid = s->m_nSId;
      _TE_SERVICE type{};
      _TU_SERVICE value{};
      // The type is read before the service is removed, because it decides which pool gets the id
      // back.
      const bool known = SUCCEEDED(m_Doc.m_pServices->GetService(sid, &type, &value));
      if (Succeeded(m_Doc.m_pServices->RemoveService(sid))) {
        if (known) m_Doc.m_Model.ReleaseId(type == _TE_SERVICE::DATA ? "DSId" : "PSId", sid);
        m_ServiceTree.DeleteItem(s->m_hItem);
        // The service's component labels go with it: the next export must not write
        // labels of a service that is gone.
        RemoveServiceLabels(sid);
      }
    }
  }
  UpdateButtons();
}

// --- export check

bool CSplitter_WorkView::CheckBeforeExport() {
  // True lets the export go on. Here Yes means the operator wants to define a service first, so
  // the export stops; No continues with the component check below.
  if (!m_ServiceTree.GetRootItem()) {
    if (platform::AfxMessageBox(kAskDefineService, platform::MB_YESNO) == platform::IDYES) return false;
  } else {
    bool empty = false;
    for (HTREEITEM item : m_ServiceTree.RootItems())
      if (!m_ServiceTree.ItemHasChildren(item)) empty = true;
    if (empty) {
      m_ServiceTree.Invalidate();
      // No: the export goes on without the component check.
      return platform::AfxMessageBox(kAskDefineServiceComponent, platform::MB_YESNO) != platform::IDYES;
    }
  }
  if (!m_ComponentTree.GetRootItem()) return true;
  for (HTREEITEM item : m_ComponentTree.RootItems()) {
    const CTreeNode* node = m_ComponentTree.GetItemData(item);
    // The question is asked once, at the first component whose SCIdS is -1. Its Yes means export
    // anyway, the reverse of the two questions above.
    if (node && node->GetSCIdS() == -1) {
      m_ComponentTree.Invalidate();
      return platform::AfxMessageBox(kAskExportWithoutComponents, platform::MB_YESNO) == platform::IDYES;
    }
  }
  return true;
}

// A handler set in m_RunSheet takes the place of the modal dialog, and its result is treated like
// that of DoModal.
int CSplitter_WorkView::RunSheet(CPropertySheetWithLogoDlg& sheet) {
  if (m_RunSheet) return m_RunSheet(sheet);
  return sheet.DoModal();
}

}  // namespace vyd::configeditor
