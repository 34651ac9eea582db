#include "platform/ui/ListBox.h"

#include <QApplication>
#include <QFocusEvent>

#include "common/QtText.h"

namespace vyd::platform {

namespace {
constexpr int kDataRole = Qt::UserRole + 1;

QString Folded(std::string_view text) { return ToQString(text).toCaseFolded(); }
}  // namespace

ListBox::ListBox(QWidget* parent, uint32_t style) : QListWidget(parent), style_(style) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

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
  return static_cast<intptr_t>(item(index)->data(kDataRole).toLongLong());
}

void ListBox::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  if (focusLost_) focusLost_(QApplication::focusWidget());
}

}  // namespace vyd::platform
