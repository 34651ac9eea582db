/*
 * Turns a Win32-style message box request into a modal QMessageBox and the clicked button back
 * into a Win32 id. On the application's own thread the box is shown directly; from another thread
 * the call is queued there and the caller waits for the answer, and without an application object
 * the request goes to the logging service. The install step picks the Qt boxes or the log for the
 * process, by the kind of application, its platform and the VYD_DRIVEN variable.
 */
#include "platform/ui/QtMessageService.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <cstdlib>

#include "common/QtText.h"
#include "platform/LoggingMessageService.h"
#include "platform/QueuedCall.h"

namespace vyd::platform {
namespace {

QMessageBox::StandardButton ToQt(int id) {
  switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

// 0 stands for a button without a Win32 id here; ShowHere reads it as no answer yet and goes on to
// its fallbacks.
int FromQt(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return 0;
  }
}

QMessageBox::Icon IconOf(uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int ShowHere(const MessageBoxRequest& request) {
  QMessageBox::StandardButtons buttons;
  for (int id : ButtonsOf(request.type)) buttons |= ToQt(id);
  QMessageBox box(IconOf(request.type), ToQString(request.caption), ToQString(request.text), buttons,
                  QApplication::activeWindow());
  box.setDefaultButton(ToQt(DefaultButtonOf(request.type)));
  if (int close = CloseAnswerOf(request.type)) box.setEscapeButton(ToQt(close));
  if (request.type & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  int answer = clicked ? FromQt(box.standardButton(clicked)) : 0;
  // With no usable click the answer falls back to what closing the box means for its type, and
  // where the type has no such answer, to the default button.
  if (answer == 0) answer = CloseAnswerOf(request.type);
  if (answer == 0) answer = DefaultButtonOf(request.type);
  return answer;
}

}  // namespace

int QtMessageService::Show(const MessageBoxRequest& request) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return LoggingMessageService().Show(request);
  if (QThread::currentThread() == app->thread()) return ShowHere(request);
  int answer = 0;
  RunQueuedAndWait(app, [&] { answer = ShowHere(request); });
  return answer;
}

bool DrivenFromOutside() {
  const char* driven = std::getenv("VYD_DRIVEN");
  if (!driven || !QCoreApplication::instance()) return false;
  // the program by its executable's name (or its application name), letters without case
  const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QString self = QCoreApplication::applicationName();
  // With VYD_DRIVEN set to "mavrok, Nelo" a program whose file or application name is "nelo"
  // matches: blanks around a name are trimmed and empty entries skipped.
  for (const QString& name : QString::fromLocal8Bit(driven).split(',', Qt::SkipEmptyParts))
    if (name.trimmed().compare(file, Qt::CaseInsensitive) == 0 || name.trimmed().compare(self, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void InstallMessageService() {
  static QtMessageService qtBoxes;
  static LoggingMessageService log;
  const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  // Being driven overrides the platform name but not the need for a QApplication, as QMessageBox
  // is a widget.
  const bool display = widgets && (DrivenFromOutside() || (QGuiApplication::platformName() != "offscreen" &&
                                                           QGuiApplication::platformName() != "minimal"));
  SetMessageService(display ? static_cast<MessageService*>(&qtBoxes) : &log);
}

}  // namespace vyd::platform
