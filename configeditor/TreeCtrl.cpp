/*
 * Holds the items as a tree of owned records below a hidden root and carries out insertion,
 * deletion, selection and state changes on it. A handle is the record's address, and the record
 * belongs to its parent's list of children. News goes to the optional observer, to the virtual
 * hooks of a derived tree and, for the caret, to onSelChanged. DeleteItem and SelectItem look a
 * handle up in the tree first; the other methods that read or change an item test it only for
 * nullptr, so they need a live handle.
 */
#include "configeditor/TreeCtrl.h"

#include <algorithm>
#include <functional>

namespace vyd::configeditor {

CTreeCtrl::CTreeCtrl() = default;

// The derived part is already gone here, so a virtual OnDeleteItem call would reach just the empty
// base version.
CTreeCtrl::~CTreeCtrl() {
  // The derived trees delete their nodes in their own destructors (DeleteAllItems);
  // what is left here has no node to delete.
  m_pObserver = nullptr;
}

// Top-level items get the hidden root as their parent record, so insertion and deletion treat them
// like any other child.
TreeItemRec* CTreeCtrl::Parent(HTREEITEM item) { return item ? item : &m_Root; }

// Searches depth first and compares addresses without reading through the handle, so a handle
// whose record is gone can be passed in.
bool CTreeCtrl::Contains(HTREEITEM item) const {
  if (!item) return false;
  std::function<bool(const TreeItemRec&)> walk = [&](const TreeItemRec& r) {
    for (const auto& c : r.children)
      if (c.get() == item || walk(*c)) return true;
    return false;
  };
  return walk(m_Root);
}

HTREEITEM CTreeCtrl::InsertItem(std::string_view text, int image, HTREEITEM parent, HTREEITEM after) {
  TreeItemRec* p = Parent(parent);
  auto item = std::make_unique<TreeItemRec>();
  item->text = std::string(text);
  item->image = image;
  item->parent = p;
  // Taken before the moves below empty the pointer; the record itself stays in place when the list
  // grows or shifts.
  HTREEITEM h = item.get();
  auto& c = p->children;
  if (after == TVI_FIRST) {
    c.insert(c.begin(), std::move(item));
  } else if (after == TVI_LAST || after == nullptr) {
    c.push_back(std::move(item));
  } else {
    auto it = std::find_if(c.begin(), c.end(), [after](const auto& x) { return x.get() == after; });
    // If after is not a child of this parent, the item goes to the end.
    c.insert(it == c.end() ? c.end() : it + 1, std::move(item));
  }
  // Told last, when the item is linked in and its parent and siblings can be asked for.
  if (m_pObserver) m_pObserver->ItemInserted(h);
  return h;
}

void CTreeCtrl::DeleteChildren(TreeItemRec* item) {
  while (!item->children.empty()) DeleteItem(item->children.back().get());
}

bool CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (!item || !Contains(item)) return false;
  DeleteChildren(item);
  // A caret further down was already cleared when that child was deleted. No neighbour is selected
  // in its place.
  if (m_hCaret == item) {
    OnSelChanging(item, nullptr);
    m_hCaret = nullptr;
    if (m_pObserver) m_pObserver->CaretChanged(nullptr);
    if (onSelChanged) onSelChanged();
  }
  // Observer and hook run before the erase, while the handle, its text and its data can still be
  // read; the erase destroys the record.
  if (m_pObserver) m_pObserver->ItemDeleting(item);
  OnDeleteItem(item);
  auto& c = item->parent->children;
  c.erase(std::find_if(c.begin(), c.end(), [item](const auto& x) { return x.get() == item; }));
  return true;
}

void CTreeCtrl::DeleteAllItems() {
  while (!m_Root.children.empty()) DeleteItem(m_Root.children.back().get());
}

HTREEITEM CTreeCtrl::GetRootItem() const { return m_Root.children.empty() ? nullptr : m_Root.children.front().get(); }

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  const TreeItemRec* p = item ? item : &m_Root;
  return p->children.empty() ? nullptr : p->children.front().get();
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!item) return nullptr;
  const auto& c = item->parent->children;
  for (size_t i = 0; i + 1 < c.size(); ++i)
    if (c[i].get() == item) return c[i + 1].get();
  return nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  if (!item) return nullptr;
  const auto& c = item->parent->children;
  for (size_t i = 1; i < c.size(); ++i)
    if (c[i].get() == item) return c[i - 1].get();
  return nullptr;
}

// The hidden root is not handed out: a top-level item reports no parent.
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  if (!item || item->parent == &m_Root) return nullptr;
  return item->parent;
}

bool CTreeCtrl::ItemHasChildren(HTREEITEM item) const { return item && !item->children.empty(); }

std::vector<HTREEITEM> CTreeCtrl::RootItems() const { return Children(nullptr); }

std::vector<HTREEITEM> CTreeCtrl::Children(HTREEITEM item) const {
  const TreeItemRec* p = item ? item : &m_Root;
  std::vector<HTREEITEM> out;
  for (const auto& c : p->children) out.push_back(c.get());
  return out;
}

// The hidden root is not counted: two top-level items, one of them with three children, give 2 + 3
// = 5.
size_t CTreeCtrl::GetCount() const {
  std::function<size_t(const TreeItemRec&)> count = [&](const TreeItemRec& r) {
    size_t n = r.children.size();
    for (const auto& c : r.children) n += count(*c);
    return n;
  };
  return count(m_Root);
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const { return item ? item->text : std::string(); }

bool CTreeCtrl::SetItemText(HTREEITEM item, std::string_view text) {
  if (!item) return false;
  item->text = std::string(text);
  // Sent even when the text is the same, unlike SetItemState, which reports real changes only.
  Changed(item);
  return true;
}

int CTreeCtrl::GetItemImage(HTREEITEM item) const { return item ? item->image : -1; }

CTreeNode* CTreeCtrl::GetItemData(HTREEITEM item) const { return item ? item->data : nullptr; }

// Stores the pointer without notifying the observer; the base control does not free it, which
// leaves that to OnDeleteItem in a derived tree.
bool CTreeCtrl::SetItemData(HTREEITEM item, CTreeNode* data) {
  if (!item) return false;
  item->data = data;
  return true;
}

uint32_t CTreeCtrl::GetItemState(HTREEITEM item, uint32_t mask) const { return item ? (item->state & mask) : 0; }

bool CTreeCtrl::SetItemState(HTREEITEM item, uint32_t state, uint32_t mask) {
  if (!item) return false;
  // Bits outside the mask are kept: a bold item (0x10) set with state 0x20 and mask 0x20 becomes
  // 0x30.
  const uint32_t next = (item->state & ~mask) | (state & mask);
  if (next != item->state) {
    item->state = next;
    Changed(item);
  }
  return true;
}

bool CTreeCtrl::Expand(HTREEITEM item, bool expand) {
  if (!item) return false;
  // Read before the state is set, so that the hook below runs only when the item really opens or
  // closes.
  const bool was = (item->state & TVIS_EXPANDED) != 0;
  SetItemState(item, expand ? TVIS_EXPANDED : 0, TVIS_EXPANDED);
  if (was != expand) OnItemExpanded(item, expand);
  return true;
}

bool CTreeCtrl::SelectItem(HTREEITEM item) {
  if (item && !Contains(item)) return false;
  // Also ends a loop: an observer that answers CaretChanged by selecting the same item again
  // returns here, as the caret is already set by then.
  if (item == m_hCaret) return true;
  const HTREEITEM old = m_hCaret;
  // The hook runs while GetSelectedItem still gives the old item; the observer and onSelChanged
  // see the new one.
  OnSelChanging(old, item);
  m_hCaret = item;
  if (m_pObserver) m_pObserver->CaretChanged(item);
  if (onSelChanged) onSelChanged();
  return true;
}

void CTreeCtrl::Invalidate() {
  if (m_pObserver) m_pObserver->Invalidate();
}

// The hooks do nothing by default, so a derived tree overrides just those it needs.
void CTreeCtrl::OnSelChanging(HTREEITEM, HTREEITEM) {}
void CTreeCtrl::OnDeleteItem(HTREEITEM) {}
void CTreeCtrl::OnItemExpanded(HTREEITEM, bool) {}

void CTreeCtrl::Changed(HTREEITEM item) {
  if (m_pObserver) m_pObserver->ItemChanged(item);
}

}  // namespace vyd::configeditor
