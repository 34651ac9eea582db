// The work view's commands: new components, external components and services, putting a
// component into a service with the primary-component rule, and the quick component.
#include <QMessageBox>

#include "common/Cp1252.h"
#include "common/Format.h"
#include "configeditor/IdPools.h"
#include "configeditor/ui/ComponentPages.h"
#include "configeditor/ui/ExtLabelPage.h"
#include "configeditor/ui/ServicePages.h"
#include "configeditor/ui/WorkView.h"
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

namespace {
constexpr const char16_t* kBlank16 = u"                ";

// Type and text are assigned after StoreExtLabel has filled the record, so these two fields hold
// the caller's letter and the label's own text whatever StoreExtLabel wrote there.
ExtLabelRecord ExtRecordOf(const CExtLabel& label, char16_t type) {
  ExtLabelRecord r;
  StoreExtLabel(label, r);
  r.type = type;
  r.text = label.GetText();
  return r;
}

// Copies the page's values without checking them. The text field stays at its default, and the
// mask is narrowed to 16 bits.
LabelRecord LabelOf(const CPP_Service_Label& page, char16_t type) {
  LabelRecord r;
  r.type = type;
  r.mask = static_cast<uint16_t>(page.m_Mask);
  r.hexLabel = page.m_HexLabel;
  r.unicodeLabel = page.m_UnicodeLabel;
  return r;
}

// Must run before the sheet opens. The encoding is set on the freshly assigned label because that
// assignment replaces the whole label object, and with the choice switched off the encoding comes
// from the setting.
void PresetExtLabel(CppExtLabel& page) {
  page.m_Label = CExtLabel(kExtLabelCapacity);
  page.m_Label.SetEncoding(SettingAsksForUcs2());
  page.m_bEncodingChoice = false;
}
}  // namespace

// Builds a component from the selected stream. The stream kind picks the title, the pages and the
// union member to fill; with no stream selected, or with a kind outside the four cases, it returns
// before a sheet exists.
void CSplitter_WorkView::OnCreateComponent() {
  CTreeNode* node = m_StreamTree.GetSelectedNode();
  auto* stream = dynamic_cast<CStreamNode*>(node);
  if (!stream) return;
  const int kind = stream->GetStreamKind();
  const auto stid = static_cast<uint16_t>(stream->GetStId());
  const int subChId = stream->GetSubChId();
  const char* title = nullptr;
  switch (kind) {
    case kAudio: title = "Create a Audio-Component !"; break;
    case kMscData: title = "Create a DateMode-Component !"; break;
    case kMscPacket: title = "Create a PacketMode-Component !"; break;
    case kFidc: title = "Create a FIDC-Component !"; break;
    default: return;
  }
  CPropertySheetWithLogoDlg sheet(title, this);
  // Every page is a local that outlives the modal sheet, so its values can still be read after
  // RunSheet. Only the pages added for this kind are shown.
  CPP_ASCTy ascty;
  CPP_DSCTy dscty;
  CPP_FIDC_DSCTy fidcDscty;
  CPP_FIDCId fidcId(m_Doc.m_Model);
  CPP_PComponent packet(m_Doc.m_Model);
  CPP_SCCA scca;
  sheet.SetLogoText("Add");
  switch (kind) {
    case kAudio:
      // The value comes from the stream's record; a stream node without a record hands the page 2
      // instead.
      ascty.m_nDabPlus = stream->m_pStream ? stream->m_pStream->dabPlus : 2;
      sheet.AddPage(&ascty);
      break;
    case kMscData: sheet.AddPage(&dscty); break;
    case kMscPacket:
      // The page gets the stream id before it is shown. The same id is needed again below to give
      // the packet address back, since addresses are released per stream.
      packet.m_Stream = stid;
      sheet.AddPage(&packet);
      sheet.AddPage(&dscty);
      break;
    case kFidc:
      sheet.AddPage(&fidcId);
      sheet.AddPage(&fidcDscty);
      break;
  }
  sheet.AddPage(&scca);
  const bool ok = RunSheet(sheet) == platform::IDOK;
  if (ok) {
    // The component id is drawn only after OK, so a cancelled sheet takes none here. From this
    // point on a refusal has to return it.
    const uint16_t cmpId = m_Doc.m_Model.TakeFreeCompId();
    _TU_COMPONENT value{};
    _TE_COMPONENT type = _TE_COMPONENT::A;
    const auto sccaValue = static_cast<uint32_t>(scca.m_SCCA);
    switch (kind) {
      case kAudio:
        type = _TE_COMPONENT::A;
        value.A = {stid, static_cast<uint8_t>(subChId), ascty.m_ASCTy, sccaValue};
        break;
      case kMscData:
        type = _TE_COMPONENT::S;
        value.S = {stid, static_cast<uint8_t>(subChId), dscty.m_DSCTy, static_cast<uint16_t>(dscty.m_ExtDSCTy),
                   sccaValue};
        break;
      case kMscPacket:
        type = _TE_COMPONENT::P;
        value.P = {stid,      static_cast<uint8_t>(subChId), dscty.m_DSCTy, static_cast<uint16_t>(dscty.m_ExtDSCTy),
                   sccaValue, packet.m_SCId,                  packet.m_PA,   packet.m_DG};
        break;
      case kFidc: {
        type = _TE_COMPONENT::F;
        value.F = {stid, fidcId.m_FIDCId, fidcDscty.m_DSCTy, static_cast<uint16_t>(fidcDscty.m_ExtDSCTy), sccaValue};
        // For this kind the stream is also entered in the streams object, before the component
        // that names the same stid is added. Without a stream record both rates are passed as
        // 0xFFFFFFFF.
        _TU_STREAM fig{};
        const bool record = stream->m_pStream != nullptr;
        fig.FIG.BPSmax = record ? stream->m_pStream->bpsMax : 0xFFFFFFFFu;
        fig.FIG.BPSave = record ? stream->m_pStream->bpsAve : 0xFFFFFFFFu;
        m_Doc.m_pStreams->AddStream(stid, _TE_STREAM::FIG, fig);
        break;
      }
    }
    // The tree follows only once the configuration object has accepted the component, so a refused
    // one never appears as a node.
    if (Succeeded(m_Doc.m_pComponents->AddComponent(cmpId, type, value))) {
      CComponentNode* c = m_ComponentTree.InsertComponent(cmpId, stream);
      m_ComponentTree.SelectItem(c->m_hItem);
    } else {
      // Nothing was made: the ids the pages took go back.
      m_Doc.m_Model.ReleaseId("CompId", cmpId);
      if (kind == kMscPacket) {
        m_Doc.m_Model.ReleaseId("SCId", packet.m_SCId);
        m_Doc.m_Model.ReleasePacketAddress(stid, packet.m_PA);
      }
      if (kind == kFidc) m_Doc.m_Model.ReleaseId("FIDCId", fidcId.m_FIDCId);
    }
  }
  UpdateButtons();
}

// A selected item in the stream tree is required only as a gate. The new component takes nothing
// from it and is inserted with a null stream.
void CSplitter_WorkView::OnAddExtComponent() {
  if (!m_StreamTree.GetSelectedItem()) return;
  CPropertySheetWithLogoDlg sheet("Create a External-Component !", this);
  CPP_EComponent page;
  sheet.SetLogoText("Add");
  sheet.AddPage(&page);
  if (RunSheet(sheet) == platform::IDOK) {
    const uint16_t cmpId = m_Doc.m_Model.TakeFreeCompId();
    _TU_COMPONENT value{};
    value.E = {page.m_SPId, static_cast<uint16_t>(page.m_ExtCmpId)};
    if (Succeeded(m_Doc.m_pComponents->AddComponent(cmpId, _TE_COMPONENT::E, value))) {
      CComponentNode* c = m_ComponentTree.InsertComponent(cmpId, nullptr);
      // With no stream node to supply a kind, the type chosen on the page is kept on the node. It
      // is set before the item is selected, so code reacting to the selection already finds it.
      c->m_nFallbackKind = page.m_Type;
      m_ComponentTree.SelectItem(c->m_hItem);
    } else {
      m_Doc.m_Model.ReleaseId("CompId", cmpId);
    }
  }
  UpdateButtons();
}

// Proposes a numbered default label, lets the pages change it, then adds the service and records
// its labels under the chosen SId. The tree and label records are touched only after the
// configuration object accepts the service.
void CSplitter_WorkView::OnNewService() {
  const int n = static_cast<int>(m_ServiceTree.RootItems().size());
  CPropertySheetWithLogoDlg sheet("Create a new Service !", this);
  sheet.SetLogoText("New");
  CPP_Service_Type_Id typePage(m_Doc);
  CPP_Service_Local_CAId localPage;
  CPP_Service_Label labelPage;
  CppExtLabel extPage;
  // The number is the count of services already in the tree, padded with blanks to 16 characters.
  // With three services this gives Service_03 and six blanks, and the hex label below carries the
  // two digits as 3033.
  const std::string label = Format("Service_%.2d      ", n);
  labelPage.m_UnicodeLabel = Utf8ToUtf16(label);
  labelPage.m_HexLabel = Format("536572766963655F%.2X%.2X202020202020", static_cast<unsigned char>(label[8]),
                                static_cast<unsigned char>(label[9]));
  labelPage.m_Mask = 0x81C0;
  labelPage.m_bMayBeBlank = 0;
  PresetExtLabel(extPage);
  sheet.AddPage(&typePage);
  sheet.AddPage(&localPage);
  sheet.AddPage(&labelPage);
  // A set bit blocks the extended label for one service type: 0x02 for programme, 0x20 for data.
  // The type is chosen inside the sheet, so the page is offered if either is free and the choice
  // is checked again on storing. With only 0x02 set, a data service keeps its text and a programme
  // service drops it.
  const uint32_t blocked = FigBlockLow(m_Doc.m_pProfile.get(), 2);
  const bool programmeExt = (blocked & 0x02) == 0;
  const bool dataExt = (blocked & 0x20) == 0;
  if (programmeExt || dataExt) sheet.AddPage(&extPage);
  if (RunSheet(sheet) == platform::IDOK) {
    const bool data = typePage.m_Type == 1;
    const uint32_t sid = typePage.m_SId;
    const char16_t letter = data ? kDataType : kProgrammeType;
    _TU_SERVICE value{};
    value.P.Local = localPage.m_Local;
    value.P.CAId = localPage.m_CAId;
    if (Succeeded(m_Doc.m_pServices->AddService(sid, data ? _TE_SERVICE::DATA : _TE_SERVICE::PROG, value))) {
      const std::string text = LabelItemText(labelPage.m_UnicodeLabel, kNoServiceLabel);
      CServiceNode* s = m_ServiceTree.InsertService(sid, data, text);
      LabelRecord r = LabelOf(labelPage, letter);
      // The tree text was already taken from the page, so the stored record keeps the label only
      // as hex label, mask and type.
      r.unicodeLabel.clear();
      r.text.clear();
      m_Doc.m_ServiceLabels[sid] = r;
      if (!extPage.m_Label.GetText().empty() && (data ? dataExt : programmeExt))
        m_Doc.m_ExtServiceLabels[sid] = ExtRecordOf(extPage.m_Label, letter);
      m_ServiceTree.SelectItem(s->m_hItem);
    } else {
      // The service id goes back to the pool that matches the chosen type, because data and
      // programme ids are released separately.
      m_Doc.m_Model.ReleaseId(data ? "DSId" : "PSId", sid);
    }
  }
  UpdateButtons();
}

// Puts the selected component into a service under the SCIdS chosen on the page. If the primary
// rule demands it, the new component takes the place of the service's first one, which moves to
// the chosen SCIdS.
void CSplitter_WorkView::OnInsertComponent() {
  CTreeNode* component = m_ComponentTree.GetSelectedNode();
  auto* componentNode = dynamic_cast<CComponentNode*>(component);
  if (!componentNode) return;
  CPropertySheetWithLogoDlg sheet("Add a Component to a Service !", this);
  sheet.SetLogoText("Insert");
  CPP_InsertComponenteInService insertPage(m_Doc, m_ServiceTree, m_ComponentTree);
  CPP_Service_Label labelPage;
  CppExtLabel extPage;
  PresetExtLabel(extPage);
  sheet.AddPage(&insertPage);
  const bool withLabel = (FigBlockLow(m_Doc.m_pProfile.get(), 1) & 0x10) == 0;
  const bool withExt = (FigBlockLow(m_Doc.m_pProfile.get(), 2) & 0x10) == 0;
  if (withLabel) sheet.AddPage(&labelPage);
  if (withExt) sheet.AddPage(&extPage);
  if (RunSheet(sheet) != platform::IDOK) {
    UpdateButtons();
    return;
  }
  const uint32_t sid = insertPage.m_SId;
  HTREEITEM serviceItem = m_ServiceTree.FindServiceItem(sid);
  CServiceNode* service = m_ServiceTree.GetServiceAt(serviceItem);
  // The service is looked up again by its id after the sheet closes, and an SCIdS outside 0 to 15
  // ends the command before anything is written.
  if (!service || insertPage.m_SCIdS > 15) {
    UpdateButtons();
    return;
  }
  const char16_t letter = service->m_bDataService ? kDataType : kProgrammeType;
  const std::string text = LabelItemText(labelPage.m_UnicodeLabel, kNoScLabel);
  const bool ext = !extPage.m_Label.GetText().empty();
  const auto cmpId = static_cast<uint16_t>(componentNode->GetCompId());
  uint8_t scids = insertPage.m_SCIdS;
  auto* first = m_ServiceTree.GetServiceComponentAt(m_ServiceTree.GetChildItem(serviceItem));
  const bool newAudio = componentNode->GetStreamKind() == kAudio;
  bool swap = false;
  // The lower SCIdS belongs to the kind that fits the service: audio in a programme service,
  // non-audio in a data service. Example: a programme service has a packet component at 0 and
  // audio is inserted at 1, so they swap and audio gets 0, packet 1. If the first component's
  // SCIdS is not below the new one, nothing needs swapping.
  if (first && first->GetSCIdS() < scids) {
    const bool firstAudio = first->GetStreamKind() == kAudio;
    swap = (!service->m_bDataService && newAudio && !firstAudio) || (service->m_bDataService && !newAudio && firstAudio);
  }
  auto& labels = m_Doc.m_ComponentLabels[sid];
  LabelRecord record = LabelOf(labelPage, letter);
  if (swap) {
    // Both ids are saved now because the node is renumbered further down, while the rollback and
    // the label moves still need the old values.
    const auto old = static_cast<uint8_t>(first->GetSCIdS());
    const auto firstCmpId = static_cast<uint16_t>(first->GetCompId());
    auto* sv = m_Doc.m_pServices.get();
    // The old SCIdS must be vacated before the new component can take it. A refusal here leaves
    // the service as it was.
    if (!Succeeded(sv->RemoveComponentFromService(sid, old))) {
      UpdateButtons();
      return;
    }
    if (!Succeeded(sv->AddComponentToService(sid, old, cmpId))) {
      // Rollback: the first component returns to the SCIdS it was just removed from.
      sv->AddComponentToService(sid, old, firstCmpId);
      UpdateButtons();
      return;
    }
    if (!Succeeded(sv->AddComponentToService(sid, scids, firstCmpId))) {
      // Rollback of two steps: the new component leaves the old SCIdS before the first one can
      // return to it.
      sv->RemoveComponentFromService(sid, old);
      sv->AddComponentToService(sid, old, firstCmpId);
      UpdateButtons();
      return;
    }
    // The displaced component takes its label along. This has to happen before the new record is
    // written to the old SCIdS, otherwise the new label would be moved instead. The record is
    // copied first because erase destroys it.
    auto moved = labels.find(old);
    if (moved != labels.end()) {
      LabelRecord keep = moved->second;
      labels.erase(moved);
      labels[scids] = keep;
    }
    // Indexing creates an empty map for a service without extended labels, which is why it is
    // erased again below when nothing was put in it.
    auto& extLabels = m_Doc.m_ExtComponentLabels[sid];
    auto movedExt = extLabels.find(old);
    if (movedExt != extLabels.end()) {
      ExtLabelRecord keep = movedExt->second;
      extLabels.erase(movedExt);
      extLabels[scids] = keep;
    }
    labels[old] = record;
    if (ext)
      extLabels[old] = ExtRecordOf(extPage.m_Label, letter);
    if (extLabels.empty()) m_Doc.m_ExtComponentLabels.erase(sid);
    // The existing node is renumbered and sorted to its new place. The new component then
    // continues with the old SCIdS, so the shared insertion below serves both branches.
    first->SetSCIdS(scids);
    m_ServiceTree.SortServiceComponents(serviceItem);
    scids = old;
  } else {
    if (!Succeeded(m_Doc.m_pServices->AddComponentToService(sid, scids, cmpId))) {
      UpdateButtons();
      return;
    }
    labels[scids] = record;
    // The service's map is indexed only when there is text, so no empty entry arises in this
    // branch.
    if (ext) m_Doc.m_ExtComponentLabels[sid][scids] = ExtRecordOf(extPage.m_Label, letter);
  }
  CServiceComponentNode* sc = m_ServiceTree.InsertServiceComponent(sid, scids, componentNode, text);
  if (sc) {
    m_ServiceTree.SelectItem(sc->m_hItem);
    m_ServiceTree.Expand(serviceItem, true);
  }
  UpdateButtons();
}

void CSplitter_WorkView::OnQuickComponent() {
  platform::AfxMessageBox(kNotImplemented, platform::MB_OK);
  // In show mode there is no editable info view and nothing may change.
  if (m_bShow) return;
  // The channel step runs before the component sheet opens, and OnCreateComponent then reads the
  // stream selection afresh.
  if (m_pInfo) m_pInfo->RunChannelSet();
  OnCreateComponent();
}

}  // namespace vyd::configeditor
