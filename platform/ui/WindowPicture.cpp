/*
 * Draws a widget into PNG files named after an environment variable and reports each attempt on
 * standard output. One path waits for the window's first show through an event filter, the other
 * draws at once into a numbered file; both end in SavePicture.
 */
#include "platform/ui/WindowPicture.h"

#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Log.h"

namespace vyd::platform {
namespace {

bool SavePicture(QWidget* window, const std::string& file) {
  const bool ok = window && window->grab().save(QString::fromLocal8Bit(file.c_str()), "PNG");
  if (!ok) LogLine(LogLevel::Error, "cannot write the window picture " + file);
  std::printf("picture %s%s\n", ok ? "" : "failed ", file.c_str());
  // Flushed at once, because output to a pipe is buffered and a waiting reader would not see the
  // line yet.
  std::fflush(stdout);
  return ok;
}

class PictureOnShow : public QObject {
 public:
  // The window is the parent, so the filter is deleted with it.
  PictureOnShow(QWidget* window, std::string file) : QObject(window), window_(window), file_(std::move(file)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && !done_) {
      done_ = true;
      // A zero timer runs after the events already waiting, so layout and first painting come
      // before the picture. done_ keeps later shows from drawing again.
      QTimer::singleShot(0, this, [this] { Save(); });
    }
    return false;
  }

 private:
  void Save() { SavePicture(window_, file_); }

  QPointer<QWidget> window_;
  std::string file_;
  bool done_ = false;
};

}  // namespace

void SaveWindowPictureWhenShown(QWidget* window) {
  // Must be called before the window is shown, since the filter reacts to the show event.
  const char* file = std::getenv("VYD_WINDOW_PICTURE");
  if (!window || !file || !*file) return;
  window->installEventFilter(new PictureOnShow(window, file));
}

bool SaveNumberedWindowPicture(QWidget* window, unsigned number, std::string* file) {
  const char* named = std::getenv("VYD_WINDOW_PICTURE");
  if (!window || !named || !*named) return false;
  const std::filesystem::path first(named);
  std::filesystem::path numbered = first.parent_path() /
                                   (first.stem().string() + "-" + std::to_string(number) + first.extension().string());
  // Set before the drawing, so the caller has the name even when the save fails.
  if (file) *file = numbered.string();
  return SavePicture(window, numbered.string());
}

}  // namespace vyd::platform
