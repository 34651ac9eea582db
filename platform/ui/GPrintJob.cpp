/*
 * Carries out one print run: Print shows the dialog, calls OnPrint for the body and then closes
 * the document. The document is opened by the first StartPage, not by Print, so a body that begins
 * no page opens none. Once failed_ is set, StartPage refuses further pages and Print logs the
 * failure and reports it.
 */
#include "platform/ui/GPrintJob.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/Log.h"
#include "platform/ui/WaitCursor.h"

namespace vyd::platform {
namespace {

// Held inside a function so that the shared runner exists from its first use, even during static
// initialisation.
PrintDialogRunner& Runner() {
  static PrintDialogRunner runner;
  return runner;
}

bool QtPrintDialog(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void SetPrintDialogRunner(PrintDialogRunner runner) { Runner() = std::move(runner); }

bool RunPrintDialog(QPrinter& printer, QWidget* parent) {
  ArrowCursor arrow;  // the operator answers the dialog
  return Runner() ? Runner()(printer, parent) : QtPrintDialog(printer, parent);
}

GPrintJob::GPrintJob()
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)), painter_(std::make_unique<QPainter>()) {}

GPrintJob::~GPrintJob() {
  // Print ends the painter itself; it can still be active here when, for example, OnPrint threw
  // after beginning a page.
  if (painter_->isActive()) painter_->end();
}

QRect GPrintJob::DrawingArea() const { return QRect(0, 0, printer_->width(), printer_->height()); }

int GPrintJob::Resolution() const { return printer_->resolution(); }

PrintResult GPrintJob::Print(QWidget* parent) {
  page_ = 0;
  failed_ = false;
  if (!RunPrintDialog(*printer_, parent)) return PrintResult::Cancelled;
  OnPrint();
  // Ending the painter can fail as well, so this comes before failed_ is tested.
  if (painter_->isActive() && !painter_->end()) failed_ = true;
  if (failed_) {
    const std::string target = printer_->outputFileName().isEmpty() ? printer_->printerName().toStdString()
                                                                     : printer_->outputFileName().toStdString();
    LogLine(LogLevel::Error, "printing failed: " + target + " did not take the document");
    return PrintResult::Failed;
  }
  return PrintResult::Printed;
}

bool GPrintJob::StartPage() {
  if (failed_) return false;
  // Opening the painter already supplies the first page; newPage is for the later ones, as calling
  // it here too would put a blank page in front. The number goes up only after success.
  if (page_ == 0) {
    if (!painter_->begin(printer_.get())) {
      failed_ = true;
      return false;
    }
  } else if (!printer_->newPage()) {
    failed_ = true;
    return false;
  }
  ++page_;
  return true;
}

QPainter& GPrintJob::Painter() { return *painter_; }

}  // namespace vyd::platform
