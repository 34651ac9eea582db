/*
 * Builds the report list of a page, lets the derived page fill it and then widens the columns that
 * would cut their texts. OnInitDialog runs the base set-up first and then Fill, whose calls come
 * back through InsertColumn and InsertRow. Columns have to come before rows, because a row takes
 * its number of cells and their alignment from the header as it stands. While there is no list,
 * the inserts do nothing and the readers return empty vectors.
 */
#include "profiles/kestrin_gui/ProfilePage.h"

#include <QHeaderView>
#include <algorithm>

#include "common/QtText.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::profiles {

CProfilePage::CProfilePage(int id, const char* caption, Profile profile, bool sorted)
    : platform::PropertyPage({id, caption, kPageWidth, kPageHeight}),
      profile_(std::move(profile)),
      sorted_(sorted) {}

void CProfilePage::CreateControls(platform::DialogBuilder& b) {
  auto* list = new CReportList(b.Dialog());
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setSortingEnabled(false);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // A QTreeWidget starts with one column. InsertColumn appends at the current count, so the count
  // has to start at zero or the first column would stay blank.
  list->setColumnCount(0);
  list->header()->setSectionsClickable(false);
  list->header()->setSectionsMovable(false);
  // A stretched last section would ignore the width that InsertColumn gives it.
  list->header()->setStretchLastSection(false);
  list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const QRect r = ListRect();
  list_ = b.Control(list, IDC_LIST, r.x(), r.y(), r.width(), r.height());
}

bool CProfilePage::OnInitDialog() {
  const bool focus = platform::PropertyPage::OnInitDialog();
  Fill();
  if (list_) {
    // a font wider than the one of the widths: no text is cut
    for (int c = 0; c < list_->columnCount(); ++c) {
      const int needed = std::max(list_->ContentWidth(c), list_->header()->sectionSizeHint(c));
      if (needed > list_->header()->sectionSize(c)) list_->header()->resizeSection(c, needed);
    }
  }
  return focus;
}

void CProfilePage::InsertColumn(const PageColumn& column) {
  if (!list_) return;
  const int index = list_->columnCount();
  list_->setColumnCount(index + 1);
  QTreeWidgetItem* header = list_->headerItem();
  header->setText(index, ToQString(column.text));
  const Qt::Alignment align = (column.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  header->setTextAlignment(index, align);
  const platform::DialogUnits units(list_->font());
  // Adding half the divisor rounds to the nearest pixel: a width of 100 with a base unit of 7
  // gives (700 + 3) / 6 = 117, where plain division would give 116.
  list_->header()->resizeSection(index, (column.width * units.BaseX() + kDesignBaseX / 2) / kDesignBaseX);
}

void CProfilePage::InsertRow(const std::vector<std::string>& cells) {
  if (!list_) return;
  auto* item = new QTreeWidgetItem;
  const QTreeWidgetItem* header = list_->headerItem();
  // Cells beyond the last column are dropped, and columns without a cell stay empty.
  for (int c = 0; c < static_cast<int>(cells.size()) && c < list_->columnCount(); ++c) {
    item->setText(c, ToQString(cells[c]));
    item->setTextAlignment(c, Qt::Alignment(header->textAlignment(c)));
  }
  int at = list_->topLevelItemCount();
  if (sorted_) {
    // after the rows whose first text is not greater, compared as the list compares
    const QString key = item->text(0);
    // Equal keys go behind those already there and so keep their order of arrival. With 0, 1 and 2
    // in the list, "10" stops at "2" and lands in the third place.
    at = 0;
    while (at < list_->topLevelItemCount() &&
           QString::compare(list_->topLevelItem(at)->text(0), key, Qt::CaseInsensitive) <= 0)
      ++at;
  }
  list_->insertTopLevelItem(at, item);
}

std::vector<std::string> CProfilePage::Columns() const {
  std::vector<std::string> out;
  if (!list_) return out;
  for (int c = 0; c < list_->columnCount(); ++c) out.push_back(FromQString(list_->headerItem()->text(c)));
  return out;
}

std::vector<int> CProfilePage::ColumnWidths() const {
  std::vector<int> out;
  if (!list_) return out;
  for (int c = 0; c < list_->columnCount(); ++c) out.push_back(list_->header()->sectionSize(c));
  return out;
}

std::vector<std::vector<std::string>> CProfilePage::Rows() const {
  std::vector<std::vector<std::string>> out;
  if (!list_) return out;
  for (int r = 0; r < list_->topLevelItemCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < list_->columnCount(); ++c)
      cells.push_back(FromQString(list_->topLevelItem(r)->text(c)));
    out.push_back(std::move(cells));
  }
  return out;
}

}  // namespace vyd::profiles
