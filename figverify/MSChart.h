#pragma once
// The chart of the state pages: a bar chart driven the way the pages drive a charting
// control, by a current column and row and the values written there. Column 1 and 2 are
// the bar sets (their names from the design data), rows the categories along the bottom
// with their labels; the value axis carries its title. Values are written as decimal
// texts. Refresh draws what was written; changing the row count or a label also draws.
#include <QChartView>

#include <cstdint>
#include <string>
#include <vector>

namespace vyd::figverify {

struct ChartDesign {
  std::vector<std::string> columns;  // bar set names, column 1 first
  std::string valueAxis;
  int rows = 0;  // row labels "0" to rows - 1
};

class CMSChart final : public QChartView {
 public:
  explicit CMSChart(const ChartDesign& design, QWidget* parent = nullptr);

  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  int GetRowCount() const { return static_cast<int>(labels_.size()); }
  // Rows are kept with their labels and values; new rows are labelled by their number.
  void SetRowCount(int rows);
  // The current column and row (from 1).
  void SetColumn(int column) { column_ = column; }
  void SetRow(int row) { row_ = row; }
  int GetColumn() const { return column_; }
  int GetRow() const { return row_; }
  // The label of the current row.
  void SetRowLabel(const std::string& label);
  std::string GetRowLabel() const;
  // The value of the current cell, as a decimal text (not a number: 0).
  void SetData(const std::string& text);
  std::string GetData() const;
  void Refresh();

  // What is drawn: per column, its values; the row labels.
  std::vector<std::vector<double>> DrawnValues() const { return drawn_; }
  std::vector<std::string> DrawnLabels() const { return drawnLabels_; }
  double AxisMaximum() const;

 private:
  bool Cell(int column, int row) const;

  std::vector<std::string> columns_;
  std::string valueAxis_;
  std::vector<std::string> labels_;
  std::vector<std::vector<double>> values_;  // [column][row]
  std::vector<std::vector<double>> drawn_;
  std::vector<std::string> drawnLabels_;
  int column_ = 1;
  int row_ = 1;
};

}  // namespace vyd::figverify
