#pragma once
// A tree widget that shows one of the editor's window-less trees (configeditor/Trees.h):
// it mirrors the items with their texts, images, bold state and the colours of the
// tree's attribute map, and hands the operator's clicks back to the tree as SelectItem,
// so that the tree's rules and the work view's coupling run as for any other selection.
// The caret item is drawn highlighted; selected items keep the control's own colours.
#include <QTreeWidget>

#include <map>
#include <vector>

#include "configeditor/Trees.h"

namespace vyd::configeditor {

class CTreeWidget : public QTreeWidget, public ITreeObserver {
 public:
  CTreeWidget(CColorTreeCtrl& tree, QWidget* parent = nullptr);
  ~CTreeWidget() override;
  void SetImages(std::vector<QIcon> images);
  CColorTreeCtrl& Tree() const { return m_Tree; }
  QTreeWidgetItem* WidgetItem(HTREEITEM item) const;
  HTREEITEM TreeItemAt(const QPoint& position) const;

  void ItemInserted(HTREEITEM item) override;
  void ItemDeleting(HTREEITEM item) override;
  void ItemChanged(HTREEITEM item) override;
  void CaretChanged(HTREEITEM item) override;
  void Invalidate() override;

 private:
  void OnCurrentChanged(QTreeWidgetItem* current);
  void Refresh(HTREEITEM item, QTreeWidgetItem* w);
  CColorTreeCtrl& m_Tree;
  std::vector<QIcon> m_Images;
  std::map<HTREEITEM, QTreeWidgetItem*> m_Items;
  std::map<QTreeWidgetItem*, HTREEITEM> m_Handles;
  bool m_bMirroring = false;
};

}  // namespace vyd::configeditor
