/*
 * Keeps the process's one main window in a QPointer, which turns null when Qt destroys that
 * widget.
 */
#include "mainprogram/ui/shell/MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace vyd::mainprogram {
namespace {
QPointer<QWidget>& TheMainWindow() {
  static QPointer<QWidget> w;
  return w;
}
}  // namespace

QWidget* ProgramMainWindow() { return TheMainWindow().data(); }
void SetProgramMainWindow(QWidget* window) { TheMainWindow() = window; }

}  // namespace vyd::mainprogram
