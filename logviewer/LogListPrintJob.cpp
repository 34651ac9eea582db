/*
 * Prints the list as it stands on the screen, with its current rows and column widths. The job
 * counts the columns, turns their pixel widths into groups that fit the drawing area, and runs one
 * unit per group, stopping at the first failure. A unit sets its fonts first, then the metrics
 * measured from them, then the columns, and only then starts a page and prints row by row. Cell
 * and heading texts come from the table's model, not from the log store.
 */
#include "logviewer/LogListPrintJob.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QTime>

#include <vector>

#include "common/Format.h"
#include "common/QtText.h"
#include "logviewer/ColumnGroups.h"
#include "platform/Clock.h"

namespace vyd::logviewer {
namespace {

// The limit counts bytes of the converted text: 199 bytes pass unchanged, and of 200 the last is
// dropped.
std::string Cut(std::string text) {
  if (text.size() > kMaxPrintText) text.resize(kMaxPrintText);
  return text;
}

}  // namespace

std::string PrintHeaderDateTime() {
  const platform::SystemTime now = platform::DefaultClock().LocalTime();
  const QLocale locale;
  // the long time format of Qt's locales carries the time zone ("t"); the header has none
  const QString longFormat = locale.timeFormat(QLocale::LongFormat);
  QString timeFormat;
  bool quoted = false;
  for (QChar c : longFormat) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    // A "t" between single quotes is literal text and stays. "HH:mm:ss t" becomes "HH:mm:ss "
    // here, and the trim below removes the blank left behind. A doubled quote flips the flag twice
    // and so changes nothing.
    if (!quoted && c == QLatin1Char('t')) continue;
    timeFormat += c;
  }
  timeFormat = timeFormat.trimmed();
  const QString date = locale.toString(QDate(now.year, now.month, now.day), QLocale::ShortFormat);
  const QString time = locale.toString(QTime(now.hour, now.minute, now.second), timeFormat);
  return FromQString(date) + " " + FromQString(time);
}

CLogListPrintJob::CLogListPrintJob(const QTableView* list) : list_(list) {
  const QAbstractItemModel* model = list_ ? list_->model() : nullptr;
  if (!model) return;
  while (model->headerData(columns_, Qt::Horizontal, Qt::DisplayRole).isValid()) ++columns_;
}

void CLogListPrintJob::OnPrint() {
  std::vector<int> widths;
  for (int c = 0; c < columns_; ++c) widths.push_back(list_->horizontalHeader()->sectionSize(c));
  // Section sizes are in screen pixels, so the page budget is worked out from the screen's
  // resolution: 96 dpi gives about 37.8 pixels per cm.
  const double pixelsPerCm = list_->logicalDpiX() / 2.54;
  const double budget = PrintWidthBudget(DrawingArea().width(), pixelsPerCm);
  for (const auto& [first, last] : PrintColumnGroups(widths, budget)) {
    CLogListPrintUnit unit(*this, list_, first, last);
    unit.Print();
    if (Failed()) return;
  }
}

CLogListPrintUnit::CLogListPrintUnit(platform::GPrintJob& job, const QTableView* list, int first, int last)
    : GPrintUnit(job), list_(list), first_(first), last_(last) {}

void CLogListPrintUnit::CreatePrintFonts() {
  headingFont = PrintFont("Arial", 9, QFont::Bold, QFont::SansSerif);
  bodyFont = PrintFont("Arial", 9, QFont::Normal, QFont::SansSerif);
  headerFont = PrintFont("Garamond", 11, QFont::Normal, QFont::Serif);
  footerFont = PrintFont("Garamond", 9, QFont::Normal, QFont::Serif);
}

void CLogListPrintUnit::InitPrintMetrics() {
  // Header and footer each reserve two lines but print on one: PrintHeader uses the upper line,
  // PrintFooter the lower, which leaves a blank line towards the rows.
  metrics.header = 2 * LineHeightOf(headerFont);
  metrics.footer = 2 * LineHeightOf(footerFont);
  metrics.line = LineHeightOf(bodyFont);
  metrics.indent = kPrintIndent;
  metrics.headingGap = kPrintHeadingGap;
}

void CLogListPrintUnit::CompleteAllColHeadingsDefinition() {
  ClearColumns();
  const QHeaderView* header = list_->horizontalHeader();
  // Column 0, the Time column, leads every group, so the total and the shares must include it.
  std::vector<int> printed{0};
  for (int c = first_; c <= last_; ++c) printed.push_back(c);
  double total = 0;
  for (int c : printed) total += header->sectionSize(c);
  for (int c : printed) {
    const std::string heading = Cut(FromQString(list_->model()->headerData(c, Qt::Horizontal).toString()));
    // Each column gets its share of the group's width: Time 75 with columns of 42 and 78 makes
    // 195, and shares of about 0.38, 0.22 and 0.40. If all the sections have size 0, the shares
    // are 0 and nothing is divided by zero.
    AddColumn(heading, total > 0 ? header->sectionSize(c) / total : 0);
  }
}

std::string CLogListPrintUnit::CellText(int row, int column) const {
  const QAbstractItemModel* model = list_->model();
  return Cut(FromQString(model->data(model->index(row, column)).toString()));
}

void CLogListPrintUnit::Print() {
  CreatePrintFonts();
  InitPrintMetrics();
  CompleteAllColHeadingsDefinition();
  if (!StartPage()) return;  // an empty list still prints its headings
  const int rows = list_->model()->rowCount();
  for (int row = 0; row < rows; ++row) {
    if (!StartLine()) return;
    const std::string time = CellText(row, 0);
    // The model gives an empty Time cell for a repeated time, so the paper shows a run's time
    // once, as the screen does.
    if (!time.empty()) PrintCol(0, time);
    // Printed column 0 is Time, so list column first_ goes to printed column 1: in a group of
    // columns 2 to 3, column 3 is printed as column 2.
    for (int c = first_; c <= last_; ++c) PrintCol(c - first_ + 1, CellText(row, c));
  }
  EndPrint();
}

void CLogListPrintUnit::PrintHeader() {
  const QRect area = HeaderArea();
  const QRect line(area.left(), area.top(), area.width(), LineHeightOf(headerFont));
  PrintBand(line, headerFont, PrintHeaderDateTime(), " ", "");  // string 133 in the middle
}

void CLogListPrintUnit::PrintFooter() {
  const QRect area = FooterArea();
  const int height = LineHeightOf(footerFont);
  const QRect line(area.left(), area.top() + area.height() - height, area.width(), height);
  PrintBand(line, footerFont, " ", " ", Format(kPageFormat, Job().PageNumber()));  // strings 136, 137, 134
}

}  // namespace vyd::logviewer
