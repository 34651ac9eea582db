/*
 * Builds and runs a message box whose size follows from its text, icon and buttons. Buttons, body
 * and the public settings must be in place before Build, which creates the widgets once and does
 * nothing on later calls. It measures the body first, then the icon and buttons, and derives the
 * fixed window size from them. Clicks, keys and the close box all end in done with a command id,
 * which Show returns.
 */
#include "download/RichMessageDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <memory>

#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/RichText.h"

namespace vyd::download {

CRichMessageDlg::CRichMessageDlg(QWidget* parent) : QDialog(parent), parent_(parent) {
  m_title = platform::ApplicationTitle();
  setFont(platform::TemplateFont(platform::DialogTemplate{0, "", 0, 0, "MS Sans Serif", 8}));
}

// Buttons stand from left to right in the order they are added. If several are marked default or
// cancel, the last one marked counts.
void CRichMessageDlg::AddButton(int id, bool isDefault, bool isCancel, std::string text) {
  buttons_.emplace_back(id, std::move(text));
  if (isDefault) defaultId_ = id;
  if (isCancel) cancelId_ = id;
}

void CRichMessageDlg::SetBody(std::string text, bool rtf) {
  text_ = std::move(text);
  rtf_ = rtf;
}

// Converts dialog units to pixels, rounded to the nearest: at 1500 pixels per thousand units, 7
// units give (10500 + 500) / 1000 = 11. The factors are 0 until Build has set them.
int CRichMessageDlg::X(int dlu) const { return (dlu * perThousandX_ + 500) / 1000; }
int CRichMessageDlg::Y(int dlu) const { return (dlu * perThousandY_ + 500) / 1000; }

// There is one gap less than there are buttons: three of 60 pixels with gaps of 11 take 180 + 22 =
// 202.
int CRichMessageDlg::ButtonRowWidth() const {
  const int n = static_cast<int>(buttons_.size());
  return n == 0 ? 0 : n * buttonWidth_ + (n - 1) * X(buttonGap_);
}

void CRichMessageDlg::Build() {
  if (built_) return;
  built_ = true;
  // 1.
  setWindowTitle(ToQString(m_title));
  // Units depend on the font, so the font set in the constructor has to be in force by now.
  const platform::DialogUnits units(font());
  const QSize thousand = units.Map(1000, 1000);
  perThousandX_ = thousand.width();
  perThousandY_ = thousand.height();
  // 2.
  body_ = new QTextEdit(this);
  body_->setReadOnly(true);
  body_->setFrameShape(QFrame::NoFrame);
  body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body_->setFont(font());
  QPalette pal = body_->palette();
  pal.setColor(QPalette::Base, m_background ? *m_background : palette().color(QPalette::Button));
  body_->setPalette(pal);
  if (rtf_)
    platform::SetRtfText(body_, text_);
  else
    body_->setPlainText(ToQString(text_));
  body_->document()->setDocumentMargin(0);
  // 3. measured on a copy of the document, which no widget lays out
  std::unique_ptr<QTextDocument> doc(body_->document()->clone());
  doc->setDefaultFont(body_->font());
  auto heightAt = [&](int w) {
    doc->setTextWidth(w);
    // Rounded up, since the body has no scroll bars and a lost fraction could clip the last line.
    return static_cast<int>(std::ceil(doc->size().height()));
  };
  int low = 0, high = 1536;
  const int reference = heightAt(768);
  int measuredW = 768, measuredH = reference;
  // The first probe is (0 + 1536) / 2 = 768 and meets the reference height, so high becomes 767
  // and the next probe is 383. Width and height are kept from the same probe, so the two belong
  // together.
  while (high > low) {
    const int w = (low + high) / 2;
    const int h = heightAt(w);
    measuredW = w;
    measuredH = h;
    if (h > reference)
      low = w + 1;
    else
      high = w - 1;
  }
  bodyWidth_ = measuredW + 2;
  bodyHeight_ = measuredH;
  // 4.
  if (!m_icon.isNull()) {
    iconLabel_ = new QLabel(this);
    const QPixmap pm = m_icon.pixmap(32, 32);
    iconLabel_->setPixmap(pm);
    iconWidth_ = pm.width();
    iconHeight_ = pm.height();
  }
  // 5.
  const QFontMetrics fm(font());
  int textWidth = X(minButtonText_);
  int textHeight = fm.height();
  // The widest caption sets one width for all buttons, with 40 dialog units as the least.
  for (const auto& [id, text] : buttons_) textWidth = std::max(textWidth, fm.horizontalAdvance(ToQString(text)));
  buttonWidth_ = textWidth + 2 * X(buttonInnerX_);
  buttonHeight_ = textHeight + 2 * Y(buttonInnerY_);
  for (const auto& [id, text] : buttons_) {
    auto* b = new QPushButton(ToQString(text), this);
    // The object name carries the command id, which the default button search below and
    // keyPressEvent read back as a number.
    b->setObjectName(QString::number(id));
    b->setFont(font());
    // Keeps Qt from making a button the default just because it has the focus; keyPressEvent
    // decides what Enter does.
    b->setAutoDefault(false);
    // A plain copy, because a lambda cannot capture a structured binding before C++20.
    const int commandId = id;
    connect(b, &QPushButton::clicked, this, [this, commandId] { done(commandId); });
    buttonWidgets_.push_back(b);
  }
  // 6.
  const int iconPart = iconLabel_ ? iconWidth_ + X(iconGap_) : 0;
  // The wider of body and button row sets the width, and the narrower one is centred in it: a body
  // of 200 over a row of 260 starts 30 pixels further in.
  const int inner = std::max(bodyWidth_, ButtonRowWidth());
  const int clientW = X(leftMargin_) + iconPart + inner + X(rightMargin_);
  const int clientH = Y(topMargin_) + std::max(bodyHeight_, iconHeight_) + Y(bodyButtonGap_) + buttonHeight_ +
                      Y(bottomMargin_);
  setFixedSize(clientW, clientH);
  if (iconLabel_) iconLabel_->setGeometry(X(leftMargin_), Y(topMargin_), iconWidth_, iconHeight_);
  const int bodyArea = clientW - X(leftMargin_) - iconPart - X(rightMargin_);
  body_->setGeometry(X(leftMargin_) + iconPart + (bodyArea - bodyWidth_) / 2, Y(topMargin_), bodyWidth_, bodyHeight_);
  int x = (clientW - ButtonRowWidth()) / 2;
  const int y = clientH - Y(bottomMargin_) - buttonHeight_;
  for (QPushButton* b : buttonWidgets_) {
    b->setGeometry(x, y, buttonWidth_, buttonHeight_);
    x += buttonWidth_ + X(buttonGap_);
  }
  if (parent_) {
    const QRect p = parent_->frameGeometry();
    move(p.center() - QPoint(clientW / 2, clientH / 2));
  }
  // 7.
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (cancelId_ != -1) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (m_onTop) flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);
  for (QPushButton* b : buttonWidgets_) {
    if (b->objectName().toInt() != defaultId_) continue;
    b->setDefault(true);
    b->setFocus();
  }
  if (m_background) {
    QPalette p = palette();
    p.setColor(QPalette::Window, *m_background);
    setPalette(p);
    setAutoFillBackground(true);
  }
}

int CRichMessageDlg::Show() {
  Build();
  return exec();
}

void CRichMessageDlg::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape || (key == Qt::Key_Pause && (event->modifiers() & Qt::ControlModifier))) {
    if (cancelId_ != -1) done(cancelId_);
    // Returns even without a cancel id, so that QDialog does not handle Escape itself.
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    // The focused button must be one from the list, as its object name is taken as the result.
    if (focused && std::find(buttonWidgets_.begin(), buttonWidgets_.end(), focused) != buttonWidgets_.end()) {
      done(focused->objectName().toInt());
      return;
    }
    if (defaultId_ != -1) done(defaultId_);
    return;
  }
  QDialog::keyPressEvent(event);
}

// QDialog's own version would end the box with 0, which need not be the id of a button. Without a
// cancel id the box simply stays open.
void CRichMessageDlg::reject() {
  if (cancelId_ != -1) done(cancelId_);
}

// The event has to be ignored when there is no cancel id, or the window would close without a
// button's id as the result.
void CRichMessageDlg::closeEvent(QCloseEvent* event) {
  if (cancelId_ == -1) {
    event->ignore();
    return;
  }
  event->accept();
  done(cancelId_);
}

}  // namespace vyd::download
