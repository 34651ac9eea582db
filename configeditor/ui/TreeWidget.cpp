/*
 * Mirrors a window-less tree into a Qt tree widget and sends the operator's actions back to it.
 * The tree reports its changes through the observer methods, which look up or create the matching
 * widget item through two maps, one for each direction. Selecting, expanding or collapsing in the
 * widget calls the tree instead. m_bMirroring separates the two directions: while an observer
 * method alters the widget, the Qt signals this raises are ignored, as they would otherwise return
 * to the tree as operator input.
 */
#include "configeditor/ui/TreeWidget.h"

#include <QHeaderView>

#include "configeditor/ui/EditorControls.h"

namespace vyd::configeditor {

CTreeWidget::CTreeWidget(CColorTreeCtrl& tree, QWidget* parent) : QTreeWidget(parent), m_Tree(tree) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIconSize(QSize(16, 16));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setMouseTracking(true);
  m_Tree.SetObserver(this);
  // Items the tree already holds.
  std::function<void(HTREEITEM)> add = [&](HTREEITEM parentItem) {
    // Parents are inserted before their children, because ItemInserted finds the parent's widget
    // item through the map.
    for (HTREEITEM item : m_Tree.Children(parentItem)) {
      ItemInserted(item);
      add(item);
    }
  };
  add(nullptr);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* w) {
    if (!m_bMirroring && m_Handles.count(w)) m_Tree.Expand(m_Handles[w], true);
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* w) {
    if (!m_bMirroring && m_Handles.count(w)) m_Tree.Expand(m_Handles[w], false);
  });
}

CTreeWidget::~CTreeWidget() {
  // Another widget may have become the observer since, and its registration must stay.
  if (m_Tree.Observer() == this) m_Tree.SetObserver(nullptr);
}

void CTreeWidget::SetImages(std::vector<QIcon> images) {
  m_Images = std::move(images);
  for (auto& [h, w] : m_Items) Refresh(h, w);
}

QTreeWidgetItem* CTreeWidget::WidgetItem(HTREEITEM item) const {
  auto it = m_Items.find(item);
  return it == m_Items.end() ? nullptr : it->second;
}

HTREEITEM CTreeWidget::TreeItemAt(const QPoint& position) const {
  auto it = m_Handles.find(itemAt(position));
  return it == m_Handles.end() ? nullptr : it->second;
}

void CTreeWidget::ItemInserted(HTREEITEM item) {
  m_bMirroring = true;
  auto* w = new QTreeWidgetItem();
  HTREEITEM parentItem = m_Tree.GetParentItem(item);
  QTreeWidgetItem* parentWidget = parentItem ? WidgetItem(parentItem) : nullptr;
  const auto siblings = m_Tree.Children(parentItem);
  int index = 0;
  // Counts only siblings that already have a widget item. With A, B, C in the tree and only A and
  // C mirrored, B gets index 1.
  for (HTREEITEM s : siblings) {
    if (s == item) break;
    if (m_Items.count(s)) ++index;
  }
  if (parentWidget)
    parentWidget->insertChild(index, w);
  else
    insertTopLevelItem(index, w);
  m_Items[item] = w;
  m_Handles[w] = item;
  Refresh(item, w);
  m_bMirroring = false;
}

void CTreeWidget::ItemDeleting(HTREEITEM item) {
  QTreeWidgetItem* w = WidgetItem(item);
  if (!w) return;
  m_bMirroring = true;
  m_Items.erase(item);
  m_Handles.erase(w);
  // Qt deletes the child items along with w, while only w's own map entries are erased here, so
  // children have to be reported before their parent.
  delete w;
  m_bMirroring = false;
}

void CTreeWidget::Refresh(HTREEITEM item, QTreeWidgetItem* w) {
  w->setText(0, QString::fromUtf8(m_Tree.GetItemText(item)));
  const int image = m_Tree.GetItemImage(item);
  w->setIcon(0, image >= 0 && image < static_cast<int>(m_Images.size()) ? m_Images[image] : QIcon());
  QFont f = font();
  f.setBold(m_Tree.IsItemBold(item));
  w->setFont(0, f);
  const COLORREF c = m_Tree.GetItemColor(item);
  if (m_Tree.HasAttribute(item) && c != kDefaultColor)
    w->setForeground(0, ColorOf(c));
  else
    w->setData(0, Qt::ForegroundRole, QVariant());
  // The test avoids needless expand signals when the widget already agrees with the tree.
  const bool expanded = m_Tree.GetItemState(item, TVIS_EXPANDED) != 0;
  if (w->isExpanded() != expanded) w->setExpanded(expanded);
}

void CTreeWidget::ItemChanged(HTREEITEM item) {
  if (QTreeWidgetItem* w = WidgetItem(item)) {
    m_bMirroring = true;
    Refresh(item, w);
    m_bMirroring = false;
  }
}

void CTreeWidget::CaretChanged(HTREEITEM item) {
  m_bMirroring = true;
  QTreeWidgetItem* w = WidgetItem(item);
  setCurrentItem(w);
  if (!w) clearSelection();
  m_bMirroring = false;
}

void CTreeWidget::Invalidate() { viewport()->update(); }

void CTreeWidget::OnCurrentChanged(QTreeWidgetItem* current) {
  if (m_bMirroring) return;
  // A null or unknown item clears the tree's selection.
  auto it = m_Handles.find(current);
  m_Tree.SelectItem(it == m_Handles.end() ? nullptr : it->second);
}

}  // namespace vyd::configeditor
