/*
 * Gives a QListWidget the index-based operations of a classic list box, with sorting and searching
 * done on case-folded text. A delegate paints and measures the lines; it asks the box for its tab
 * stops and horizontal extent at each call, so it holds no layout of its own. Indices out of range
 * are turned away before an item is touched, with LB_ERR, an empty text, 0 or no effect.
 */
#include "platform/ui/ListBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>

#include "platform/ui/DialogBuilder.h"

#include "common/QtText.h"

namespace vyd::platform {

namespace {
constexpr int kDataRole = Qt::UserRole + 1;

QString Folded(std::string_view text) { return ToQString(text).toCaseFolded(); }

constexpr int kDefaultTabStop = 32;  // dialog units

// Draws a line with the box's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  explicit TabStopDelegate(ListBox* box) : QStyledItemDelegate(box), box_(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text taken out, the style draws only the background, selection and focus; the text
    // follows below, laid out with the tab stops.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
    layout.setWrapMode(QTextOption::NoWrap);
    QList<qreal> stops;
    for (int px : box_->TabStopPixels()) stops.append(px);
    layout.setTabArray(stops);
    painter->save();
    painter->setFont(opt.font);
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                      selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRectF(textRect.adjusted(2, 0, 0, 0)), text, layout);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // the width of the line as laid out with the stops
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics fm(option.font);
    const std::vector<int> stops = box_->TabStopPixels();
    const QStringList parts = text.split('\t');
    int x = 0;
    for (int i = 0; i < parts.size(); ++i) {
      x += fm.horizontalAdvance(parts[i]);
      if (i + 1 == parts.size()) break;
      int next = 0;
      // The stop must lie strictly to the right: with stops at 50 and 100, a part ending at 50
      // continues at 100. Past the last stop, next stays 0 and the tab is four spaces wide.
      for (int stop : stops)
        if (stop > x) {
          next = stop;
          break;
        }
      x = next ? next : x + fm.horizontalAdvance(' ') * 4;
    }
    // the extent set for the box, when it is wider
    x = std::max(x, box_->GetHorizontalExtent() - 8);
    size.setWidth(std::max(size.width(), x + 8));
    return size;
  }

 private:
  ListBox* box_;
};
}  // namespace

ListBox::ListBox(QWidget* parent, uint32_t style) : QListWidget(parent), style_(style) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A view does not own its delegate; the box passed as parent is what deletes it.
  setItemDelegate(new TabStopDelegate(this));
}

void ListBox::SetTabStops(std::vector<int> dialogUnits) {
  tabStops_ = std::move(dialogUnits);
  viewport()->update();
}

std::vector<int> ListBox::TabStopPixels() const {
  const DialogUnits units(font());
  std::vector<int> out;
  if (tabStops_.empty()) {
    // Sixteen default stops, from 32 to 512 dialog units; text beyond them falls back to the
    // delegate's four-space step.
    for (int k = 1; k <= 16; ++k) out.push_back(units.X(k * kDefaultTabStop));
    return out;
  }
  for (int dlu : tabStops_) out.push_back(units.X(dlu));
  return out;
}

void ListBox::SetHorizontalExtent(int pixels) {
  horizontalExtent_ = pixels < 0 ? 0 : pixels;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Passes every line that compares less or equal, so a duplicate lands after its equals: "b" into
// a, B, c gives 2. It stops at the first greater line and so counts on the lines being in order,
// which InsertString does not see to.
int ListBox::SortedPlace(const std::string& text) const {
  const QString key = Folded(text);
  int i = 0;
  while (i < count() && item(i)->text().toCaseFolded().compare(key) <= 0) ++i;
  return i;
}

int ListBox::AddString(std::string_view text) {
  const int place = (style_ & LBS_SORT) ? SortedPlace(std::string(text)) : count();
  insertItem(place, ToQString(text));
  return place;
}

int ListBox::InsertString(int index, std::string_view text) {
  if (index < -1 || index > count()) return LB_ERR;
  const int place = index < 0 ? count() : index;
  insertItem(place, ToQString(text));
  return place;
}

int ListBox::DeleteString(int index) {
  if (index < 0 || index >= count()) return LB_ERR;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete takeItem(index);
  return count();
}

void ListBox::ResetContent() { clear(); }

std::string ListBox::GetText(int index) const {
  if (index < 0 || index >= count()) return {};
  return FromQString(item(index)->text());
}

std::vector<std::string> ListBox::Lines() const {
  std::vector<std::string> out;
  for (int i = 0; i < count(); ++i) out.push_back(GetText(i));
  return out;
}

int ListBox::GetCurSel() const {
  // Asks for the selection, not the current row, because Qt can have a current item that is not
  // selected.
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return LB_ERR;
  return row(selected.front());
}

int ListBox::SetCurSel(int index) {
  const QSignalBlocker block(this);
  if (index < 0 || index >= count()) {
    clearSelection();
    setCurrentRow(-1);
    return LB_ERR;
  }
  setCurrentRow(index);
  item(index)->setSelected(true);
  return index;
}

int ListBox::FindString(int startAfter, std::string_view prefix) const {
  const int n = count();
  if (n == 0) return LB_ERR;
  const QString key = Folded(prefix);
  // The search ends with startAfter itself: with 5 lines and startAfter 3 the order is 4, 0, 1, 2,
  // 3. A startAfter out of range begins at 0.
  const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    if (item(i)->text().toCaseFolded().startsWith(key)) return i;
  }
  return LB_ERR;
}

int ListBox::FindStringExact(int startAfter, std::string_view text) const {
  const int n = count();
  if (n == 0) return LB_ERR;
  const QString key = Folded(text);
  const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    if (item(i)->text().toCaseFolded() == key) return i;
  }
  return LB_ERR;
}

void ListBox::SetTopIndex(int index) {
  if (index >= 0 && index < count()) scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

void ListBox::SetItemData(int index, intptr_t data) {
  if (index >= 0 && index < count()) item(index)->setData(kDataRole, QVariant::fromValue<qlonglong>(data));
}

intptr_t ListBox::GetItemData(int index) const {
  if (index < 0 || index >= count()) return 0;
  // A line that was never given an integer holds an invalid QVariant, which reads as 0.
  return static_cast<intptr_t>(item(index)->data(kDataRole).toLongLong());
}

void ListBox::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  if (focusLost_) focusLost_(QApplication::focusWidget());
}

}  // namespace vyd::platform
