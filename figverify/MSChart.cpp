/*
 * Keeps a table of numbers and row labels and draws it as grouped bars. Writers pick a cell with
 * the current column and row, both from 1, then set its text; this changes only the written table.
 * Refresh copies that table to the drawn one and builds a new chart from it, so later writes stay
 * unseen until Refresh or SetRowCount is called.
 */
#include "figverify/MSChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/QtText.h"

namespace vyd::figverify {

CMSChart::CMSChart(const ChartDesign& design, QWidget* parent)
    : QChartView(parent), columns_(design.columns), valueAxis_(design.valueAxis) {
  setRenderHint(QPainter::Antialiasing, false);
  // One empty column per bar set has to exist first, as SetRowCount only resizes the columns it
  // finds.
  values_.assign(columns_.size(), {});
  SetRowCount(design.rows);
}

void CMSChart::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  const size_t old = labels_.size();
  labels_.resize(static_cast<size_t>(rows));
  // Only new rows get a number: going from 2 to 4 rows adds "3" and "4" and leaves the first two
  // labels alone.
  for (size_t r = old; r < labels_.size(); ++r) labels_[r] = std::to_string(r + 1);
  for (auto& column : values_) column.resize(static_cast<size_t>(rows), 0.0);
  Refresh();
}

bool CMSChart::Cell(int column, int row) const {
  return column >= 1 && column <= GetColumnCount() && row >= 1 && row <= GetRowCount();
}

void CMSChart::SetRowLabel(const std::string& label) {
  if (row_ < 1 || row_ > GetRowCount()) return;
  labels_[static_cast<size_t>(row_ - 1)] = label;
}

std::string CMSChart::GetRowLabel() const {
  return row_ >= 1 && row_ <= GetRowCount() ? labels_[static_cast<size_t>(row_ - 1)] : std::string();
}

void CMSChart::SetData(const std::string& text) {
  if (!Cell(column_, row_)) return;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // Text with no leading number, infinity and NaN count as 0; "12x" gives 12.
  if (end == text.c_str() || !std::isfinite(value)) value = 0;
  values_[static_cast<size_t>(column_ - 1)][static_cast<size_t>(row_ - 1)] = value;
}

std::string CMSChart::GetData() const {
  if (!Cell(column_, row_)) return "0";
  const double v = values_[static_cast<size_t>(column_ - 1)][static_cast<size_t>(row_ - 1)];
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

double CMSChart::AxisMaximum() const {
  double top = 0;
  for (const auto& column : drawn_)
    for (double v : column) top = std::max(top, v);
  return top;
}

void CMSChart::Refresh() {
  drawn_ = values_;
  drawnLabels_ = labels_;
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  auto* series = new QBarSeries;
  for (size_t c = 0; c < columns_.size(); ++c) {
    auto* set = new QBarSet(ToQString(columns_[c]));
    for (double v : drawn_[c]) *set << v;
    series->append(set);
  }
  chart->addSeries(series);
  auto* rows = new QBarCategoryAxis;
  QStringList categories;
  for (const auto& label : drawnLabels_) categories << ToQString(label);
  rows->append(categories);
  QFont small = rows->labelsFont();
  small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
  rows->setLabelsFont(small);
  chart->addAxis(rows, Qt::AlignBottom);
  series->attachAxis(rows);
  auto* values = new QValueAxis;
  values->setTitleText(ToQString(valueAxis_));
  values->setLabelFormat("%.0f");
  const double top = AxisMaximum();
  values->setRange(0, top > 0 ? top : 1);
  // Whole maxima below 10 get one tick per unit: 5 gives six ticks, 0 to 5, so that labels without
  // decimals do not repeat.
  if (top > 0 && top < 10) values->setTickCount(static_cast<int>(top) + 1);
  chart->addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setMargins(QMargins(2, 2, 2, 2));
  // setChart leaves the old chart to the caller, so it is fetched first and deleted once control
  // is back in the event loop.
  QChart* old = this->chart();
  setChart(chart);
  if (old) old->deleteLater();
}

}  // namespace vyd::figverify
