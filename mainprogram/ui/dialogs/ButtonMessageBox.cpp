/*
 * Collects a message, an icon and buttons, then builds, measures and places a modal box from them
 * when it opens. The setters and AddButton only store values: CreateControls makes the widgets
 * from them and OnInitDialog lays these out, so everything has to be set before DoModal. The id -1
 * means "none" for both the default and the cancel button, and the handling of keys, caption and
 * focus depends on it. Buttons, Enter, Escape and the close box all end the box through EndDialog
 * with a button's id.
 */
#include "mainprogram/ui/dialogs/ButtonMessageBox.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <memory>

#include "common/Format.h"
#include "common/QtText.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/dialogs/ProgramPictures.h"
#include "mainprogram/ui/shell/MainWindow.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RichText.h"

namespace vyd::mainprogram {
namespace {

// The template only gives the font; the size comes from the layout.
platform::DialogTemplate BoxTemplate() { return {0, kApplicationName, 100, 50}; }

QWidget* OwnerOf(QWidget* parent) { return parent ? parent : ProgramMainWindow(); }

}  // namespace

// The box is a window of its own that its owner only places: a Qt child would be
// disabled with its owner, and the main window is disabled while the device starts up,
// when the lost-connection box asks the operator.
CButtonMessageBox::CButtonMessageBox(QWidget* parent) : Dialog(BoxTemplate(), nullptr), owner_(OwnerOf(parent)) {}

CButtonMessageBox::~CButtonMessageBox() = default;

void CButtonMessageBox::SetTitle(std::string_view title) { setWindowTitle(ToQString(title)); }

bool CButtonMessageBox::SetMessage(int stringId) {
  std::optional<std::string> text = LoadMavrokString(stringId);
  if (!text) return false;
  message_ = std::move(*text);
  return true;
}

void CButtonMessageBox::SetMessageText(std::string_view text) { message_ = std::string(text); }

bool CButtonMessageBox::SetMessageFromResource(const char* name, const char* type) {
  // A null name or type is looked up as an empty string. When nothing is found the earlier message
  // stays.
  std::optional<std::string> bytes = FindMavrokResource(name ? name : "", type ? type : "");
  if (!bytes) return false;
  message_ = std::move(*bytes);
  return true;
}

// The arguments must fit the conversions in the string table's text, which the compiler cannot
// check, so a changed text may need changed callers. The text is loaded before va_start, so the
// early return leaves no argument list open.
bool CButtonMessageBox::FormatMessage(int stringId, ...) {
  std::optional<std::string> format = LoadMavrokString(stringId);
  if (!format) return false;
  va_list args;
  va_start(args, stringId);
  message_ = FormatV(format->c_str(), args);
  va_end(args);
  return true;
}

void CButtonMessageBox::FormatMessageText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  message_ = FormatV(format ? format : "", args);
  va_end(args);
}

bool CButtonMessageBox::FormatMessageFromResource(const char* name, const char* type, ...) {
  std::optional<std::string> format = FindMavrokResource(name ? name : "", type ? type : "");
  if (!format) return false;
  va_list args;
  va_start(args, type);
  message_ = FormatV(format->c_str(), args);
  va_end(args);
  return true;
}

void CButtonMessageBox::SetIconHandle(const QPixmap& icon) { icon_ = icon; }

bool CButtonMessageBox::SetIconFromResource(int id) {
  // The picture is tested before it is stored, so a failed load keeps the icon set earlier.
  QPixmap p = LoadProgramBitmap(id);
  if (p.isNull()) return false;
  icon_ = p;
  return true;
}

// An unknown id returns before icon_ is touched and keeps the earlier icon. If the style has no
// picture for a known id, the result is also false, but icon_ is then empty and the box opens
// without one.
bool CButtonMessageBox::SetIcon(int id) {
  QStyle::StandardPixmap which;
  switch (id) {
    case IDI_APPLICATION: which = QStyle::SP_DesktopIcon; break;
    case IDI_HAND: which = QStyle::SP_MessageBoxCritical; break;
    case IDI_QUESTION: which = QStyle::SP_MessageBoxQuestion; break;
    case IDI_EXCLAMATION: which = QStyle::SP_MessageBoxWarning; break;
    case IDI_ASTERISK: which = QStyle::SP_MessageBoxInformation; break;
    default: return false;
  }
  // the system icons are 32 x 32
  icon_ = style()->standardIcon(which, nullptr, this).pixmap(32, 32);
  return !icon_.isNull();
}

// Buttons stand from left to right in the order of these calls. A later default or cancel button
// takes the role from an earlier one, and one button may have both roles. An id of -1 cannot serve
// for either, as it reads as "none".
void CButtonMessageBox::AddButton(int id, bool isDefault, bool isCancel, std::string_view text) {
  buttons_.push_back({id, std::string(text)});
  if (isDefault) defaultId_ = id;
  if (isCancel) cancelId_ = id;
}

void CButtonMessageBox::AddButton(int id, bool isDefault, bool isCancel, int stringId) {
  // A missing string gives a button without text; the button is still added and its id still
  // works.
  AddButton(id, isDefault, isCancel, LoadMavrokString(stringId == -1 ? id : stringId).value_or(""));
}

int CButtonMessageBox::DoModal() { return Dialog::DoModal(); }

int CButtonMessageBox::ToPixelsX(int dlu) const {
  // the scale of 1000 dialog units, as MapDialogRect gives it
  const platform::DialogUnits units(font());
  // Multiplies before dividing, in 64 bits so that the product cannot overflow, and drops the
  // fraction: if 1000 units are 1750 pixels, 10 units are 17.
  return static_cast<int>(static_cast<long long>(dlu) * units.X(1000) / 1000);
}

int CButtonMessageBox::ToPixelsY(int dlu) const {
  const platform::DialogUnits units(font());
  return static_cast<int>(static_cast<long long>(dlu) * units.Y(1000) / 1000);
}

void CButtonMessageBox::CreateControls(platform::DialogBuilder& b) {
  // the message: a visible, read-only, multi-line rich edit on the button face
  edit_ = new QTextEdit(this);
  edit_->setReadOnly(true);
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit_->setFont(font());
  edit_->document()->setDocumentMargin(1);
  // The message takes neither focus nor text selection, so keyboard focus stays among the buttons.
  edit_->setFocusPolicy(Qt::NoFocus);
  edit_->setTextInteractionFlags(Qt::NoTextInteraction);
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  edit_->setPalette(pal);
  // The position and size given here, as for the icon and the buttons below, only fill the
  // parameters; DoLayout sets the real geometry.
  b.Control(edit_, platform::IDC_STATIC, 0, 0, 1, 1);
  if (rich_)
    platform::SetRtfText(edit_, message_);
  else
    edit_->setPlainText(ToQString(message_));

  // DoLayout places an icon only if this pointer is set, so it must be null when there is no icon.
  iconLabel_ = nullptr;
  if (!icon_.isNull()) {
    iconLabel_ = new QLabel(this);
    iconLabel_->setPixmap(icon_);
    iconLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    b.Control(iconLabel_, platform::IDC_STATIC, 0, 0, 1, 1);
  }

  for (Button& button : buttons_) {
    auto* w = new QPushButton(ToQString(button.text), this);
    // An auto-default button in a QDialog becomes the default when it gets the focus; with this
    // off, only the button chosen in OnInitDialog is marked as default.
    w->setAutoDefault(false);
    w->setFocusPolicy(Qt::StrongFocus);
    // The handler captures a copy of the id, not the element of buttons_, whose address changes
    // when the vector grows.
    const int id = button.id;
    QObject::connect(w, &QPushButton::clicked, this, [this, id] { EndDialog(id); });
    b.Control(w, id, 0, 0, 1, 1, platform::WS_TABSTOP);
    button.widget = w;
  }
}

// Measures on a copy of the document, so that the many trial widths of DoLayout leave the shown
// text alone. Wrap mode and font are set to those of the edit, or the height would not fit what is
// shown. The width is kept at 0 or more because Qt takes -1 as "do not wrap". Gives 0 before the
// controls exist.
int CButtonMessageBox::MessageHeightAt(int width) const {
  if (!edit_) return 0;
  std::unique_ptr<QTextDocument> doc(edit_->document()->clone());
  QTextOption option = doc->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc->setDefaultTextOption(option);
  doc->setDefaultFont(edit_->font());
  doc->setTextWidth(std::max(width, 0));
  return static_cast<int>(std::ceil(doc->size().height()));
}

bool CButtonMessageBox::OnInitDialog() {
  if (windowTitle().isEmpty()) setWindowTitle(kApplicationName);
  // Needs the widgets of CreateControls, since it measures the message in the edit and sets the
  // geometry of every button.
  DoLayout();
  // without a cancel button the box cannot be closed from its caption
  if (cancelId_ == -1) {
    setWindowFlags((windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowSystemMenuHint) | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
  }
  for (Button& button : buttons_) {
    if (button.id == defaultId_ && button.widget) {
      button.widget->setDefault(true);
      button.widget->setFocus();
    }
  }
  return defaultId_ == -1;  // else the default button has the focus already
}

void CButtonMessageBox::DoLayout() {
  const ButtonBoxDistances& d = distances_;
  const int left = ToPixelsX(d.leftMargin), right = ToPixelsX(d.rightMargin);
  const int top = ToPixelsY(d.topMargin), bottom = ToPixelsY(d.bottomMargin);
  const int iconGap = ToPixelsX(d.iconGap), messageGap = ToPixelsY(d.messageGap);
  const int padX = ToPixelsX(d.buttonPaddingX), padY = ToPixelsY(d.buttonPaddingY);
  const int buttonGap = ToPixelsX(d.buttonGap), minButton = ToPixelsX(d.minButtonWidth);

  // the best width: the smallest at which the message is no taller than at the first
  // try, half the screen's width
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->geometry().width() : 1024;
  int low = 0, high = screenWidth;
  int reference = -1;
  int best = screenWidth / 2;
  // A binary search that relies on the text not getting lower as it gets narrower. On a screen
  // 1920 wide the first try is 960, and its height becomes the reference, so the search then goes
  // only to smaller widths. If 479 makes the text taller, low becomes 480 and the next try is 719.
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int needed = MessageHeightAt(middle);
    if (reference < 0) reference = needed;
    if (needed > reference) {
      low = middle + 1;
    } else {
      best = middle;
      high = middle - 1;
    }
  }
  const int messageWidth = best;
  // Measured again, because the last width tried in the search need not be the best one.
  const int messageHeight = MessageHeightAt(best);

  const int iconWidth = icon_.isNull() ? 0 : icon_.width();
  const int iconHeight = icon_.isNull() ? 0 : icon_.height();

  // every button of the size of the widest and the tallest text
  const QFontMetrics metrics(font());
  int textWidth = 0, textHeight = 0;
  for (const Button& button : buttons_) {
    const QSize size = metrics.size(Qt::TextSingleLine, ToQString(button.text));
    textWidth = std::max(textWidth, size.width());
    textHeight = std::max(textHeight, size.height());
  }
  // The minimum applies to the text part before the padding is added, so with the preset distances
  // a button is about 54 dialog units wide at the least.
  const int buttonWidth = std::max(textWidth, minButton) + 2 * padX;
  const int buttonHeight = textHeight + 2 * padY;
  const int n = static_cast<int>(buttons_.size());
  // Three buttons take three widths and two gaps. Without buttons the formula would give minus one
  // gap, hence the test.
  const int rowWidth = n > 0 ? n * buttonWidth + (n - 1) * buttonGap : 0;

  const int iconPart = iconWidth > 0 ? iconWidth + iconGap : 0;
  const int contentWidth = messageWidth + iconPart;
  const int contentHeight = std::max(messageHeight, iconHeight);
  // The wider of the message with its icon and the button row decides the width, so a long row
  // widens the box but does not wrap the message anew.
  const int clientWidth = std::max(contentWidth, rowWidth) + left + right;
  const int clientHeight = top + contentHeight + messageGap + buttonHeight + bottom;

  layout_ = Layout{};
  layout_.screenWidth = screenWidth;
  layout_.client = QSize(clientWidth, clientHeight);
  setFixedSize(layout_.client);

  if (iconLabel_) {
    layout_.icon = QRect(left, top, iconWidth, iconHeight);
    iconLabel_->setGeometry(layout_.icon);
  }
  const int space = clientWidth - left - right - iconPart;
  // Two pixels wider than the measured width, one on each side. With a message of 300 and a space
  // of 300 the offset is -1 and the edit 302 wide; with a space of 400 it is 49.
  const int shownWidth = messageWidth + 2;
  layout_.message = QRect(left + iconPart + (space - shownWidth) / 2, top, shownWidth, messageHeight);
  edit_->setGeometry(layout_.message);

  const int rowLeft = (clientWidth - rowWidth) / 2;
  const int rowTop = clientHeight - bottom - buttonHeight;
  for (int i = 0; i < n; ++i) {
    const QRect r(rowLeft + i * (buttonWidth + buttonGap), rowTop, buttonWidth, buttonHeight);
    buttons_[static_cast<size_t>(i)].widget->setGeometry(r);
    layout_.buttons.push_back(r);
  }

  // centred over the owner (the screen without one), and kept above it
  QWidget* owner = owner_.data();
  // An owner that is hidden or already destroyed does not count; the box is then centred on the
  // free area of the screen.
  const QRect over = owner && owner->isVisible() ? owner->frameGeometry()
                                                 : (screen ? screen->availableGeometry() : QRect());
  if (over.isValid()) move(over.center() - QPoint(clientWidth / 2, clientHeight / 2));
  if (owner && owner->windowHandle()) {
    // Creates the native window; without it windowHandle() could still be null and the link to the
    // owner would be skipped.
    winId();
    if (windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
  }
}

// Handles Enter and Escape itself, so QDialog does not act on them. A focused button goes before
// the default one. Both keys are accepted even when there is no id to end with, so they go no
// further.
void CButtonMessageBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    int id = defaultId_;
    QWidget* focus = focusWidget();
    for (const Button& button : buttons_)
      if (button.widget && button.widget == focus) id = button.id;
    if (id != -1) EndDialog(id);
    event->accept();
    return;
  }
  const bool ctrlBreak = (event->modifiers() & Qt::ControlModifier) && (key == Qt::Key_Pause || key == Qt::Key_Cancel);
  if (key == Qt::Key_Escape || ctrlBreak) {
    if (cancelId_ != -1) EndDialog(cancelId_);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CButtonMessageBox::closeEvent(QCloseEvent* event) {
  // Once the box no longer runs, a close is let through. While it runs the event is refused and
  // EndDialog does the closing, so that DoModal gets the cancel id; without a cancel button the
  // box stays open.
  if (!IsRunning()) {
    event->accept();
    return;
  }
  event->ignore();
  if (cancelId_ != -1) EndDialog(cancelId_);
}

// QDialog's own reject would close the box without a button's id, so this one passes on the cancel
// id or does nothing.
void CButtonMessageBox::reject() {
  if (IsRunning() && cancelId_ != -1) EndDialog(cancelId_);
}

// Left empty so that QDialog's accept cannot end the box with a result that is no button's id.
void CButtonMessageBox::accept() {}

}  // namespace vyd::mainprogram
