/*
 * Draws a text label in its own colours and font, optionally flashing, and opens a target on a
 * left click. The setters store the look in members and request a repaint; paintEvent draws from
 * those members instead of using QLabel's painting. The timer toggles one flag: text flashing
 * swaps the label's text, while background flashing only changes the fill colour. One opener is
 * shared by all labels.
 */
#include "download/LinkLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "common/QtText.h"

namespace vyd::download {
namespace {

CLinkLabel::Opener& CurrentOpener() {
  // While this is empty, Open() uses the desktop handler, so passing an empty opener to SetOpener
  // brings that handler back.
  static CLinkLabel::Opener opener;
  return opener;
}

bool OpenWithDesktop(const std::string& target) {
  return QDesktopServices::openUrl(QUrl::fromUserInput(ToQString(target)));
}

}  // namespace

void CLinkLabel::SetOpener(Opener opener) {
  CurrentOpener() = std::move(opener);
}

CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent) {
  textColor_ = palette().color(QPalette::WindowText);
  background_ = palette().color(QPalette::Button);
  flashBackground_ = background_;
  font_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  flashTimer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&flashTimer_, &QTimer::timeout, this, [this] { OnFlashTimer(); });
  Rebuild();
}

void CLinkLabel::Rebuild() {
  setFont(font_);
  update();
}

void CLinkLabel::SetTextColor(const QColor& c) {
  textColor_ = c;
  update();
}

void CLinkLabel::SetBkColor(const QColor& c) {
  background_ = c;
  update();
}

void CLinkLabel::SetFontBold(bool bold) {
  font_.setWeight(bold ? QFont::Bold : QFont::Normal);  // 700, else 400
  Rebuild();
}

void CLinkLabel::SetFontUnderline(bool underline) {
  font_.setUnderline(underline);
  Rebuild();
}

void CLinkLabel::SetFontSize(int points) {
  font_.setPixelSize(points);
  Rebuild();
}

void CLinkLabel::SetFontName(std::string_view face) {
  font_.setFamily(ToQString(face));
  Rebuild();
}

void CLinkLabel::SetLink(bool on, std::string_view target) {
  link_ = on;
  target_ = std::string(target);
}

void CLinkLabel::SetLinkCursor(int resourceId) {
  (void)resourceId;
  ownCursor_ = true;
  setCursor(Qt::PointingHandCursor);
}

void CLinkLabel::FlashText(Flash mode, int periodMs) {
  // A hidden text must be put back before the mode changes: text() is empty in that phase, and
  // saving it below would lose the words. A switch from Text to Background in mid-phase therefore
  // shows the text again.
  if (flash_ == Flash::Text && flashOn_) setText(savedText_);
  flash_ = mode;
  flashOn_ = false;
  if (mode == Flash::None) {
    flashTimer_.stop();
  } else {
    savedText_ = text();
    flashTimer_.start(periodMs);
  }
  update();
}

void CLinkLabel::OnFlashTimer() {
  flashOn_ = !flashOn_;
  if (flash_ == Flash::Text) setText(flashOn_ ? QString() : savedText_);
  update();
}

bool CLinkLabel::Open() {
  if (!link_ || target_.empty()) return false;
  const Opener& opener = CurrentOpener();
  return opener ? opener(target_) : OpenWithDesktop(target_);
}

void CLinkLabel::mousePressEvent(QMouseEvent* event) {
  // A left click that opens nothing goes on to QLabel, as do the other buttons.
  if (event->button() == Qt::LeftButton && Open()) {
    event->accept();
    return;
  }
  QLabel::mousePressEvent(event);
}

void CLinkLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool flashBackground = flash_ == Flash::Background && flashOn_;
  p.fillRect(rect(), flashBackground ? flashBackground_ : background_);
  p.setFont(font_);
  p.setPen(textColor_);
  p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextWordWrap, text());
}

}  // namespace vyd::download
