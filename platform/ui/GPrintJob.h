#pragma once
// One print run of the print kit (see PrintKit.h): the print dialog, then the job's body on
// the chosen printer, its pages numbered across all units.
#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QPainter;
class QPrinter;
class QWidget;

namespace vyd::platform {

enum class PrintResult {
  Printed,    // the body ran to its end on the chosen printer
  Cancelled,  // the operator cancelled the print dialog: nothing was printed
  Failed,     // the printer (or the PDF file) could not be opened or refused a page
};

// The print dialog: offers the printer's choices and says whether the operator confirmed.
using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* parent)>;
// Puts a runner in place for every job (an empty one goes back to Qt's print dialog).
void SetPrintDialogRunner(PrintDialogRunner runner);
// The runner in place.
bool RunPrintDialog(QPrinter& printer, QWidget* parent);

class GPrintJob {
 public:
  GPrintJob();
  virtual ~GPrintJob();
  GPrintJob(const GPrintJob&) = delete;
  GPrintJob& operator=(const GPrintJob&) = delete;

  // The print operation. Failures are also logged.
  PrintResult Print(QWidget* parent = nullptr);

  // The printer of the run (settable before Print; the dialog may change it).
  QPrinter& Printer() { return *printer_; }
  // The printable part of the page, in printer dots, with its origin at the top left.
  QRect DrawingArea() const;
  // Dots per inch of the printer.
  int Resolution() const;

  // ---- for the body and its units, inside OnPrint
  // Begins the next page; the first one opens the document. False when the printer failed.
  bool StartPage();
  // The painter of the document; it draws from the first StartPage on.
  QPainter& Painter();
  // The page begun last, from 1; 0 before the first.
  int PageNumber() const { return page_; }
  bool Failed() const { return failed_; }

 protected:
  // The body of the run: makes the units and prints them.
  virtual void OnPrint() = 0;

 private:
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  int page_ = 0;
  bool failed_ = false;
};

}  // namespace vyd::platform
