#pragma once
// Printing the log viewer's list: the job splits the list's columns into groups that fit
// the page (ColumnGroups.h), and prints each group with one unit: the Time column in
// front of the group's columns, every row of the list as it is filtered on the screen.
#include <QTableView>

#include <string>

#include "platform/ui/GPrintJob.h"
#include "platform/ui/GPrintUnit.h"

namespace vyd::logviewer {

// Texts longer than this are cut (headings and cells).
inline constexpr size_t kMaxPrintText = 199;
inline constexpr int kPrintIndent = 250;      // printer dots
inline constexpr int kPrintHeadingGap = 10;   // printer dots
inline constexpr const char* kPageFormat = "Page %d";  // string 134

class CLogListPrintJob : public platform::GPrintJob {
 public:
  // The list's columns are counted now, by asking for each heading in turn.
  explicit CLogListPrintJob(const QTableView* list);

  int ColumnCount() const { return columns_; }

 protected:
  void OnPrint() override;

 private:
  const QTableView* list_;
  int columns_ = 0;
};

class CLogListPrintUnit : public platform::GPrintUnit {
 public:
  // Prints the list columns first..last with the Time column in front.
  CLogListPrintUnit(platform::GPrintJob& job, const QTableView* list, int first, int last);

  void Print() override;

 protected:
  void PrintHeader() override;
  void PrintFooter() override;

 private:
  void CreatePrintFonts();
  void InitPrintMetrics();
  void CompleteAllColHeadingsDefinition();
  std::string CellText(int row, int column) const;

  const QTableView* list_;
  int first_;
  int last_;
};

// The header's date and time: the clock's local time in the locale's short date and
// long time formats (without the time zone), joined by a blank.
std::string PrintHeaderDateTime();

}  // namespace vyd::logviewer
