#pragma once
// The tree control of the configuration editor's work view without a window: items with
// a text, an image index, a state (TVIS_BOLD, TVIS_EXPANDED), an item data pointer and
// children, one caret item, and the notifications of a tree control (TVN_SELCHANGING,
// TVN_SELCHANGED, TVN_DELETEITEM, TVN_ITEMEXPANDED).
//
// The editor's trees (configeditor/Trees.h) derive from it and keep their rules here, so
// that they run and are tested without Qt; a tree widget (configeditor/ui/TreeWidget.h)
// shows a control and hands the operator's clicks back as SelectItem.
//
// Texts are UTF-8 (service labels may hold any character). Items are addressed by
// handles that stay valid until the item is deleted; nullptr is "no item" (and TVI_ROOT
// as a parent).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::configeditor {

class CTreeNode;

struct TreeItemRec;
using HTREEITEM = TreeItemRec*;

inline constexpr uint32_t TVIS_BOLD = 0x0010;
inline constexpr uint32_t TVIS_EXPANDED = 0x0020;
// Insertion places besides an item handle.
inline HTREEITEM const TVI_ROOT = nullptr;
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(~uintptr_t{0} - 1);
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(~uintptr_t{0} - 2);

struct TreeItemRec {
  std::string text;
  int image = 0;
  uint32_t state = 0;
  CTreeNode* data = nullptr;
  TreeItemRec* parent = nullptr;
  std::vector<std::unique_ptr<TreeItemRec>> children;
};

// What a window showing the control is told.
class ITreeObserver {
 public:
  virtual ~ITreeObserver() = default;
  virtual void ItemInserted(HTREEITEM item) = 0;
  virtual void ItemDeleting(HTREEITEM item) = 0;
  // Text, image, state or colour changed.
  virtual void ItemChanged(HTREEITEM item) = 0;
  virtual void CaretChanged(HTREEITEM item) = 0;
  // The whole control is to be drawn again.
  virtual void Invalidate() = 0;
};

class CTreeCtrl {
 public:
  CTreeCtrl();
  virtual ~CTreeCtrl();
  CTreeCtrl(const CTreeCtrl&) = delete;
  CTreeCtrl& operator=(const CTreeCtrl&) = delete;

  // The control's id in its dialog.
  int m_nId = 0;

  HTREEITEM InsertItem(std::string_view text, int image, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  // Deletes the item and its children (children first), with TVN_DELETEITEM for each; a
  // deleted caret item leaves the control without a selection.
  bool DeleteItem(HTREEITEM item);
  void DeleteAllItems();

  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  bool ItemHasChildren(HTREEITEM item) const;
  // Root items in order.
  std::vector<HTREEITEM> RootItems() const;
  std::vector<HTREEITEM> Children(HTREEITEM item) const;
  size_t GetCount() const;

  std::string GetItemText(HTREEITEM item) const;
  bool SetItemText(HTREEITEM item, std::string_view text);
  int GetItemImage(HTREEITEM item) const;
  CTreeNode* GetItemData(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, CTreeNode* data);
  uint32_t GetItemState(HTREEITEM item, uint32_t mask) const;
  bool SetItemState(HTREEITEM item, uint32_t state, uint32_t mask);
  bool Expand(HTREEITEM item, bool expand = true);

  // Makes the item the caret item (nullptr: none): TVN_SELCHANGING, then the change,
  // then TVN_SELCHANGED. Selecting the caret item again changes nothing.
  bool SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const { return m_hCaret; }
  // Draws the control again.
  void Invalidate();

  // The selection-changed notification (the work view's handler).
  std::function<void()> onSelChanged;
  void SetObserver(ITreeObserver* observer) { m_pObserver = observer; }
  ITreeObserver* Observer() const { return m_pObserver; }

 protected:
  // TVN_SELCHANGING; the change is always allowed.
  virtual void OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem);
  // TVN_DELETEITEM, before the item goes.
  virtual void OnDeleteItem(HTREEITEM item);
  // TVN_ITEMEXPANDED.
  virtual void OnItemExpanded(HTREEITEM item, bool expanded);
  void Changed(HTREEITEM item);

 private:
  TreeItemRec* Parent(HTREEITEM item);
  void DeleteChildren(TreeItemRec* item);
  bool Contains(HTREEITEM item) const;

  TreeItemRec m_Root;
  HTREEITEM m_hCaret = nullptr;
  ITreeObserver* m_pObserver = nullptr;
};

}  // namespace vyd::configeditor
