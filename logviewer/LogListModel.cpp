/*
 * Presents the rows of a LogList to Qt views as a flat, read-only table. Each change of headings
 * or rows runs between beginResetModel and endResetModel, so attached views drop their indexes and
 * selection and ask again. The column count comes from the headings, the cell texts from the list.
 */
#include "logviewer/LogListModel.h"

#include "common/QtText.h"

namespace vyd::logviewer {

LogListModel::LogListModel(QObject* parent) : QAbstractTableModel(parent) {}

void LogListModel::SetColumns(std::vector<std::string> headings) {
  beginResetModel();
  // The rows go inside the same reset, so no view sees old rows under new headings.
  list_.Clear();
  headings_ = std::move(headings);
  endResetModel();
}

void LogListModel::Fill(const LogLineStore& store, const std::vector<std::string>& categories) {
  beginResetModel();
  list_.Fill(store, categories);
  endResetModel();
}

void LogListModel::Clear() {
  beginResetModel();
  list_.Clear();
  endResetModel();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Qt counts rows in int, so a longer list is capped at INT_MAX instead of wrapping to a negative
  // number.
  return static_cast<int>(std::min<size_t>(list_.RowCount(), static_cast<size_t>(INT_MAX)));
}

int LogListModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(headings_.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role != Qt::DisplayRole) return {};
  if (index.column() >= kLogColumnCount) return QString();
  return ToQString(list_.Cell(static_cast<size_t>(index.row()), index.column()));
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The print job counts the columns by asking until this invalid value comes back.
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(headings_.size())) return {};
  if (role == Qt::DisplayRole) return ToQString(headings_[static_cast<size_t>(section)]);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

Qt::ItemFlags LogListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vyd::logviewer
