#include "platform/ui/WindowPicture.h"

#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Log.h"

namespace vyd::platform {
namespace {

class PictureOnShow : public QObject {
 public:
  PictureOnShow(QWidget* window, std::string file) : QObject(window), window_(window), file_(std::move(file)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && !done_) {
      done_ = true;
      QTimer::singleShot(0, this, [this] { Save(); });
    }
    return false;
  }

 private:
  void Save() {
    const bool ok = window_ && window_->grab().save(QString::fromLocal8Bit(file_.c_str()), "PNG");
    if (!ok) LogLine(LogLevel::Error, "cannot write the window picture " + file_);
    std::printf("picture %s%s\n", ok ? "" : "failed ", file_.c_str());
    std::fflush(stdout);
  }

  QPointer<QWidget> window_;
  std::string file_;
  bool done_ = false;
};

}  // namespace

void SaveWindowPictureWhenShown(QWidget* window) {
  const char* file = std::getenv("VYD_WINDOW_PICTURE");
  if (!window || !file || !*file) return;
  window->installEventFilter(new PictureOnShow(window, file));
}

}  // namespace vyd::platform
