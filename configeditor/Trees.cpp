/*
 * Builds the four trees from linked nodes and carries a selection from one tree to another. An
 * insert method makes a node, whose constructor links it, then hands it to an item that fits its
 * kind, or keeps it aside if no image fits. The SelectFor methods follow the links from a foreign
 * node to the matching one here and select its item; the selection handlers then update bold and
 * colour. Node destructors reach through their parent pointers, so service components must be
 * deleted before their components, and components and sub-channels before their streams.
 */
#include "configeditor/Trees.h"

namespace vyd::configeditor {

namespace {

// Finds the stream node itself, where a node's m_pStream would give only the record. Service
// nodes, and components without a stream, give nullptr.
const CStreamNode* StreamOf(const CTreeNode* node) {
  if (!node) return nullptr;
  if (auto s = dynamic_cast<const CStreamNode*>(node)) return s;
  if (auto c = dynamic_cast<const CSubChannelNode*>(node)) return c->m_pStreamNode;
  if (auto c = dynamic_cast<const CComponentNode*>(node)) return c->m_pStreamNode;
  if (auto sc = dynamic_cast<const CServiceComponentNode*>(node))
    return sc->m_pComponentNode ? sc->m_pComponentNode->m_pStreamNode : nullptr;
  return nullptr;
}

}  // namespace

// --- CColorTreeCtrl

CColorTreeCtrl::~CColorTreeCtrl() = default;

// Must run from the derived destructor: once that has finished, virtual calls no longer reach the
// derived OnDeleteItem, which is what deletes the nodes.
void CColorTreeCtrl::Clear() {
  DeleteAllItems();
  m_Unplaced.clear();
}

void CColorTreeCtrl::SetItemColor(HTREEITEM item, COLORREF color) {
  if (!item) return;
  // The index operator makes the entry if there is none and leaves the face of an existing one
  // alone.
  m_Attributes[item].color = color;
  Changed(item);
}

COLORREF CColorTreeCtrl::GetItemColor(HTREEITEM item) const {
  auto it = m_Attributes.find(item);
  return it == m_Attributes.end() ? kDefaultColor : it->second.color;
}

// Drops the entry with its item, so that a later item given the same handle value does not inherit
// the colour.
void CColorTreeCtrl::OnDeleteItem(HTREEITEM item) { m_Attributes.erase(item); }

void CColorTreeCtrl::OnItemExpanded(HTREEITEM, bool expanded) {
  if (!expanded) Invalidate();
}

// --- CStreamTree

CStreamTree::~CStreamTree() { Clear(); }

// Returns the node even when no item was made for it. Such a node has a null m_hItem, is not found
// by FindStream, and selecting it from another tree clears the selection.
CStreamNode* CStreamTree::InsertStream(int stid, const StreamRecord& record, std::string_view name) {
  auto node = std::make_unique<CStreamNode>(stid, record);
  CStreamNode* n = node.get();
  int image = -1;
  // Kinds 0 to 6 use their own number as image and 7 and 8 share image 7; with 9 or a negative
  // kind the image stays -1 and the node is kept without an item.
  if (record.kind >= 0 && record.kind <= 6) image = record.kind;
  if (record.kind == 7 || record.kind == 8) image = 7;
  if (image < 0) {
    KeepUnplaced(std::move(node));
    return n;
  }
  HTREEITEM item = InsertItem(name.empty() ? std::string_view(record.name) : name, image);
  // Ownership passes from the unique_ptr to the item here, and OnDeleteItem ends it. The code
  // below therefore works with the raw pointer.
  SetItemData(item, node.release());
  n->m_hItem = item;
  SelectItem(item);
  return n;
}

// Searches in item order, so the first of several streams with the same STID is returned.
CStreamNode* CStreamTree::FindStream(int stid) const {
  for (HTREEITEM item : RootItems()) {
    CTreeNode* node = GetItemData(item);
    if (node && node->GetStId() == stid) return dynamic_cast<CStreamNode*>(node);
  }
  return nullptr;
}

// Accepts a sub-channel or a component node. Another type, or a node without a stream, clears the
// selection.
CTreeNode* CStreamTree::SelectForSubChannel(const CTreeNode* node) {
  const CStreamNode* s = nullptr;
  if (auto c = dynamic_cast<const CSubChannelNode*>(node)) s = c->m_pStreamNode;
  if (auto c = dynamic_cast<const CComponentNode*>(node)) s = c->m_pStreamNode;
  SelectItem(s ? s->m_hItem : nullptr);
  return GetSelectedNode();
}

CTreeNode* CStreamTree::SelectForServiceComponent(const CTreeNode* node) {
  const auto* sc = dynamic_cast<const CServiceComponentNode*>(node);
  const CStreamNode* s = sc ? StreamOf(sc) : nullptr;
  SelectItem(s ? s->m_hItem : nullptr);
  return GetSelectedNode();
}

void CStreamTree::OnDeleteItem(HTREEITEM item) {
  delete GetItemData(item);
  // Leaves null instead of a pointer to the deleted node for code that still asks for this item's
  // data.
  SetItemData(item, nullptr);
  CColorTreeCtrl::OnDeleteItem(item);
}

void CStreamTree::OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem) {
  SetItemBold(oldItem, false);
  SetItemBold(newItem, true);
}

// --- CChannelTree

CChannelTree::~CChannelTree() { Clear(); }

// The constructor links the node to its stream before the kind is tested, so the stream knows its
// sub-channel even if no item appears. A null stream gives kind -1 and so no item. The result is
// true in both cases.
bool CChannelTree::InsertSubChannel(int subChId, CStreamNode* stream, const char* name, bool highlight) {
  auto node = std::make_unique<CSubChannelNode>(subChId, stream);
  const char* text = nullptr;
  int image = -1;
  switch (node->GetStreamKind()) {
    case kAudio: text = kAudioChannel; image = 0; break;
    case kMscData: text = kDataChannel; image = 1; break;
    case kMscPacket: text = kPacketModeChannel; image = 2; break;
    default: break;
  }
  if (image < 0) {
    KeepUnplaced(std::move(node));
    return true;
  }
  CSubChannelNode* n = node.get();
  // A given name replaces only the text; the image still follows the stream's kind.
  HTREEITEM item = InsertItem(name ? name : text, image);
  SetItemData(item, node.release());
  n->m_hItem = item;
  if (highlight) SetItemColor(item, kBlue);
  SelectItem(item);
  return true;
}

// Common end of the three SelectFor methods, which differ only in how they reach the stream. A
// missing stream or sub-channel clears the selection.
CTreeNode* CChannelTree::SelectStreamChannel(const CStreamNode* stream) {
  const CSubChannelNode* c = stream ? stream->m_pSubChannel : nullptr;
  SelectItem(c ? c->m_hItem : nullptr);
  return GetSelectedNode();
}

CTreeNode* CChannelTree::SelectForStream(const CTreeNode* node) {
  return SelectStreamChannel(dynamic_cast<const CStreamNode*>(node));
}
CTreeNode* CChannelTree::SelectForComponent(const CTreeNode* node) {
  const auto* c = dynamic_cast<const CComponentNode*>(node);
  return SelectStreamChannel(c ? c->m_pStreamNode : nullptr);
}
CTreeNode* CChannelTree::SelectForServiceComponent(const CTreeNode* node) {
  const auto* sc = dynamic_cast<const CServiceComponentNode*>(node);
  return SelectStreamChannel(sc ? StreamOf(sc) : nullptr);
}

void CChannelTree::OnDeleteItem(HTREEITEM item) {
  delete GetItemData(item);
  SetItemData(item, nullptr);
  CColorTreeCtrl::OnDeleteItem(item);
}

void CChannelTree::OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem) {
  SetItemBold(oldItem, false);
  SetItemBold(newItem, true);
}

// --- CComponentTree

CComponentTree::~CComponentTree() { Clear(); }

// Unlike the stream and channel inserts, this does not move the selection. The blue of a
// highlighted item lasts until a selection change recolours it black or red.
CComponentNode* CComponentTree::InsertComponent(int compId, CStreamNode* stream, const char* name, bool highlight) {
  auto node = std::make_unique<CComponentNode>(compId, stream);
  CComponentNode* n = node.get();
  const char* text = nullptr;
  int image = -1;
  // No stream means an external component, which still gets an item; a stream of a kind not listed
  // below gets none.
  if (!stream) {
    text = kExternalComponent;
    image = 4;
  } else {
    switch (stream->m_Record.kind) {
      case kAudio: text = kAudioComponent; image = 0; break;
      case kMscData: text = kStreamModeComponent; image = 1; break;
      case kMscPacket:
      case kPmcPacket: text = kPacketModeComponent; image = 2; break;
      case kFidc: text = kFidcComponent; image = 3; break;
      default: break;
    }
  }
  if (image < 0) {
    KeepUnplaced(std::move(node));
    return n;
  }
  HTREEITEM item = InsertItem(name ? name : text, image);
  SetItemData(item, node.release());
  n->m_hItem = item;
  if (highlight) SetItemColor(item, kBlue);
  return n;
}

CComponentNode* CComponentTree::FindComponent(int compId) const {
  for (HTREEITEM item : RootItems()) {
    CTreeNode* node = GetItemData(item);
    if (node && node->GetCompId() == compId) return dynamic_cast<CComponentNode*>(node);
  }
  return nullptr;
}

CTreeNode* CComponentTree::SelectForSubChannel(const CTreeNode* node) {
  const auto* c = dynamic_cast<const CSubChannelNode*>(node);
  const CStreamNode* s = c ? c->m_pStreamNode : nullptr;
  // With several components on the stream, the one at the greatest address is selected, not the
  // one with the lowest id or the first in the tree.
  const CComponentNode* comp = s ? s->m_Components.Greatest() : nullptr;
  SelectItem(comp ? comp->m_hItem : nullptr);
  return GetSelectedNode();
}

CTreeNode* CComponentTree::SelectForStream(const CTreeNode* node) {
  const auto* s = dynamic_cast<const CStreamNode*>(node);
  const CComponentNode* comp = s ? s->m_Components.Greatest() : nullptr;
  SelectItem(comp ? comp->m_hItem : nullptr);
  return GetSelectedNode();
}

CTreeNode* CComponentTree::SelectForServiceComponent(const CTreeNode* node) {
  const auto* sc = dynamic_cast<const CServiceComponentNode*>(node);
  const CComponentNode* comp = sc ? sc->m_pComponentNode : nullptr;
  SelectItem(comp ? comp->m_hItem : nullptr);
  return GetSelectedNode();
}

void CComponentTree::OnDeleteItem(HTREEITEM item) {
  delete GetItemData(item);
  SetItemData(item, nullptr);
  CColorTreeCtrl::OnDeleteItem(item);
}

// Judges use by the component's child set at the time of the call. Linking or unlinking a service
// component does not repaint by itself; the colour follows at the next selection change that
// touches the item.
void CComponentTree::Recolor(HTREEITEM item) {
  if (!item) return;
  const auto* c = dynamic_cast<const CComponentNode*>(GetItemData(item));
  SetItemColor(item, c && c->m_ServiceComponents.HasChild() ? kBlack : kRed);
}

// Repaints as little as it can: a move within one stream stops early, while other moves run
// through all items. With components on STIDs 3, 3 and 5, going from the first to the second
// changes no other item's bold state, and going on to the third clears both and marks the last.
void CComponentTree::OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem) {
  Recolor(oldItem);
  Recolor(newItem);
  CTreeNode* o = GetItemData(oldItem);
  CTreeNode* n = GetItemData(newItem);
  if (oldItem && newItem && o == n) return;
  if (newItem) {
    SetItemBold(newItem, true);
    // The new item's stream group is already bold from the previous selection, so the full pass is
    // not needed. Components without a stream all answer -1 and so count as one group.
    if (oldItem && o && n && o->GetStId() == n->GetStId()) return;
  }
  if (!oldItem && !newItem) return;
  for (HTREEITEM item : RootItems()) {
    Recolor(item);
    const CTreeNode* node = GetItemData(item);
    // With no new item the condition is false for each item, which clears all the bold marks.
    SetItemBold(item, newItem && n && node && node->GetStId() == n->GetStId());
  }
}

// --- CServiceTree

CServiceTree::~CServiceTree() { Clear(); }

// Does not look for an existing service with this SId. If there are two, FindServiceItem finds the
// first, and service components are added there.
CServiceNode* CServiceTree::InsertService(uint32_t sid, bool dataService, std::string_view name, bool highlight) {
  auto node = std::make_unique<CServiceNode>(sid, dataService);
  CServiceNode* n = node.get();
  HTREEITEM item = InsertItem(name, dataService ? 0 : 1);
  SetItemData(item, node.release());
  n->m_hItem = item;
  if (highlight) SetItemColor(item, kBlue);
  return n;
}

HTREEITEM CServiceTree::FindServiceItem(uint32_t sid) const {
  for (HTREEITEM item : RootItems()) {
    const CTreeNode* node = GetItemData(item);
    // The cast undoes the int form of GetSId: 0xE1000001 comes back negative and would otherwise
    // not be recovered as the stored value.
    if (node && static_cast<uint32_t>(node->GetSId()) == sid) return item;
  }
  return nullptr;
}

// Keeps the children in rising SCIdS order, given that they were in order before. With children 0,
// 2 and 5, a new 3 stops at 5 and goes after 2; a new 0 goes after the existing 0.
CServiceComponentNode* CServiceTree::InsertServiceComponent(uint32_t sid, int scids, CComponentNode* component,
                                                            std::string_view name) {
  HTREEITEM serviceItem = FindServiceItem(sid);
  // Leaves before the node is made, so an unknown service does not add anything to the component's
  // child set.
  if (!serviceItem) return nullptr;
  auto* service = dynamic_cast<CServiceNode*>(GetItemData(serviceItem));
  auto node = std::make_unique<CServiceComponentNode>(scids, component, service);
  CServiceComponentNode* n = node.get();
  HTREEITEM after = TVI_LAST;
  HTREEITEM previous = nullptr;
  for (HTREEITEM child : Children(serviceItem)) {
    const CTreeNode* c = GetItemData(child);
    if (c && c->GetSCIdS() > scids) {
      // The control takes the item to insert after, not before. With no previous child the new one
      // must go to the front.
      after = previous ? previous : TVI_FIRST;
      break;
    }
    previous = child;
  }
  HTREEITEM item = InsertItem(name, 2, serviceItem, after);
  SetItemData(item, node.release());
  n->m_hItem = item;
  Expand(serviceItem, true);
  return n;
}

// Restores the SCIdS order after ids were edited, by exchanging nodes and texts between
// neighbouring items while the items stay in place. Each swap starts a new pass: 4, 1, 2 becomes
// 1, 4, 2, then 1, 2, 4, and a pass without a swap ends it. False is returned only for a null
// item.
bool CServiceTree::SortServiceComponents(HTREEITEM serviceItem) {
  if (!serviceItem) return false;
  const HTREEITEM caret = GetSelectedItem();
  // Taken before any swap, because afterwards the caret item may hold a different node.
  CTreeNode* caretNode = GetItemData(caret);
  bool swapped = true;
  while (swapped) {
    swapped = false;
    const auto children = Children(serviceItem);
    for (size_t i = 0; i + 1 < children.size(); ++i) {
      CTreeNode* first = GetItemData(children[i]);
      CTreeNode* second = GetItemData(children[i + 1]);
      // Strictly less, so equal SCIdS keep their order; swapping equals would make the loop run
      // forever.
      if (first && second && second->GetSCIdS() < first->GetSCIdS()) {
        const std::string t1 = GetItemText(children[i]);
        const std::string t2 = GetItemText(children[i + 1]);
        SetItemData(children[i], second);
        SetItemData(children[i + 1], first);
        SetItemText(children[i], t2);
        SetItemText(children[i + 1], t1);
        // The back links must follow the swap, since the other trees and the caret step below find
        // items through m_hItem.
        second->m_hItem = children[i];
        first->m_hItem = children[i + 1];
        swapped = true;
        break;
      }
    }
  }
  // Moves the caret to the item that now holds the node selected before, so the user's selection
  // follows the service component and not the row.
  if (caretNode && caretNode->m_hItem != caret) SelectItem(caretNode->m_hItem);
  return true;
}

// The level in the tree tells the two node types apart: root items are services, items with a
// parent are service components.
CServiceNode* CServiceTree::GetServiceAt(HTREEITEM item) const {
  if (!item || GetParentItem(item)) return nullptr;
  return dynamic_cast<CServiceNode*>(GetItemData(item));
}

CServiceComponentNode* CServiceTree::GetServiceComponentAt(HTREEITEM item) const {
  if (!item || !GetParentItem(item)) return nullptr;
  return dynamic_cast<CServiceComponentNode*>(GetItemData(item));
}

CServiceComponentNode* CServiceTree::SelectBySIdAndSCIdS(int sid, int scids) {
  HTREEITEM target = nullptr;
  if (HTREEITEM service = FindServiceItem(static_cast<uint32_t>(sid))) {
    for (HTREEITEM child : Children(service)) {
      const CTreeNode* c = GetItemData(child);
      if (c && c->GetSCIdS() == scids) {
        target = child;
        break;
      }
    }
  }
  // -1 is a node's "no answer" and must not match anything, yet as an unsigned SId it would equal
  // 0xFFFFFFFF. Clearing the target here rules that out.
  if (sid == -1 || scids == -1) target = nullptr;
  SelectItem(target);
  return GetSelectedServiceComponent();
}

// Works for a node from any of the trees, as each answers both ids. A component used in several
// services leads to the one at the greatest address; a service node has no SCIdS and so clears the
// selection.
CServiceComponentNode* CServiceTree::SelectBySIdAndSCIdS(const CTreeNode* node) {
  if (!node) {
    SelectItem(nullptr);
    return nullptr;
  }
  return SelectBySIdAndSCIdS(node->GetSId(), node->GetSCIdS());
}

void CServiceTree::OnDeleteItem(HTREEITEM item) {
  // The order of deletion between a service and its children does not matter, as the child's
  // destructor touches only its component node.
  delete GetItemData(item);
  SetItemData(item, nullptr);
  CColorTreeCtrl::OnDeleteItem(item);
}

void CServiceTree::Recolor(HTREEITEM serviceItem) {
  if (serviceItem) SetItemColor(serviceItem, ItemHasChildren(serviceItem) ? kBlack : kRed);
}

// Bold marks either all the uses of one component or a single service row. Component 12 used in
// two services is bold in both; moving from one use to the other stops early, while moving to a
// use of component 13 runs the full pass.
void CServiceTree::OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem) {
  const CServiceComponentNode* o = nullptr;
  const CServiceComponentNode* n = nullptr;
  bool oService = false, nService = false;
  if (oldItem) {
    if (GetParentItem(oldItem)) {
      o = GetServiceComponentAt(oldItem);
    } else {
      Recolor(oldItem);
      oService = true;
    }
  }
  if (newItem) {
    if (GetParentItem(newItem)) {
      n = GetServiceComponentAt(newItem);
    } else {
      Recolor(newItem);
      nService = true;
    }
  }
  if (o && GetItemData(newItem) == o) return;
  if (n) {
    SetItemBold(newItem, true);
    // Every use of this component is already bold. Service components without a component node all
    // answer -1 and are treated as uses of the same one.
    if (o && o->GetCompId() == n->GetCompId()) return;
  }
  if (o || n) {
    for (HTREEITEM service : RootItems()) {
      Recolor(service);
      for (HTREEITEM child : Children(service)) {
        const CTreeNode* c = GetItemData(child);
        // When the new selection is a service or nothing, n is null and each child loses its bold
        // mark.
        SetItemBold(child, n && c && c->GetCompId() == n->GetCompId());
      }
      SetItemBold(service, false);
    }
  }
  // Must follow the pass above, which takes the bold mark from every service row, including one
  // just selected.
  if (oService || nService) {
    SetItemBold(oldItem, false);
    SetItemBold(newItem, true);
  }
}

}  // namespace vyd::configeditor
