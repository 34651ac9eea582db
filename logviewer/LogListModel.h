#pragma once
// The log viewer's list (control 1000) as a Qt table model over the filtered rows of a
// LogList: cells are made when the view asks for them, so a list of a million rows holds
// no widget or item per row. Texts become Unicode here, at the widget boundary.
#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "logviewer/LogList.h"

namespace vyd::logviewer {

class LogListModel : public QAbstractTableModel {
 public:
  explicit LogListModel(QObject* parent = nullptr);

  // The columns, left to right (the rows go).
  void SetColumns(std::vector<std::string> headings);
  // Lists the store's lines of the categories.
  void Fill(const LogLineStore& store, const std::vector<std::string>& categories);
  // No rows (before the store is read anew).
  void Clear();
  const LogList& List() const { return list_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Beyond the last column there is no heading (an invalid value).
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<std::string> headings_;
  LogList list_;
};

}  // namespace vyd::logviewer
