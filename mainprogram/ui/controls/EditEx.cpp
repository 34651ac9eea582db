/*
 * An edit field with its own colours, font, character filter and context menu. A colour setter
 * changes its member, CreateBrush takes the background into the brush, and ApplyColours writes
 * brush and text colour into the palette that the field is drawn with. Key presses and context
 * menu requests are examined here first and go on to QLineEdit when no filter or menu takes them.
 * The font description is kept beside the Qt font so that CopyFrom can hand it to another field.
 */
#include "mainprogram/ui/controls/EditEx.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>

#include "common/QtText.h"
#include "mainprogram/ui/MavrokMenus.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogHost.h"

namespace vyd::mainprogram {
namespace {

// A negative height is taken as the character height in pixels, so -11 gives 11; a positive one is
// scaled to four fifths, so 20 gives 16. Zero keeps Qt's default size.
QFont FontOf(const LogFont& d) {
  QFont f(ToQString(d.faceName));
  if (d.height < 0) f.setPixelSize(-d.height);
  else if (d.height > 0) f.setPixelSize(std::max(1, d.height * 4 / 5));  // a cell height holds the leading
  // Only two weights come out: bold from 600, normal from 1 to 599. Zero leaves the default.
  if (d.weight >= 600) f.setWeight(QFont::Bold);
  else if (d.weight > 0) f.setWeight(QFont::Normal);
  f.setItalic(d.italic);
  f.setUnderline(d.underline);
  if (d.quality == 3) f.setStyleStrategy(QFont::NoAntialias);  // NONANTIALIASED_QUALITY
  return f;
}

}  // namespace

// The colours must be read before CreateBrush, which writes both back into the palette.
CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent) {
  background_ = palette().color(QPalette::Base);
  text_ = palette().color(QPalette::Text);
  CreateBrush();
}

CEditEx::~CEditEx() = default;

QColor CEditEx::SetBkColor(const QColor& color) {
  const QColor previous = background_;
  if (color != background_) {
    background_ = color;
    CreateBrush();
    update();
  }
  return previous;
}

QColor CEditEx::SetTextColor(const QColor& color) {
  const QColor previous = text_;
  if (color != text_) {
    text_ = color;
    ApplyColours();
    update();
  }
  return previous;
}

void CEditEx::CreateBrush() {
  brush_ = background_;
  ApplyColours();
}

void CEditEx::ApplyColours() {
  QPalette pal = palette();
  // All three groups are set, so the field keeps its colours while it is disabled or its window is
  // inactive.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(g, QPalette::Base, brush_);
    pal.setColor(g, QPalette::Window, brush_);
    pal.setColor(g, QPalette::Text, text_);
  }
  setPalette(pal);
}

void CEditEx::SetFont(const LogFont* font) {
  if (!font) return;
  // Keeps a copy of its own, so the caller's description may go after the call; a null font_ tells
  // CopyFrom that none was set.
  font_ = std::make_unique<LogFont>(*font);
  setFont(FontOf(*font_));
  update();
}

void CEditEx::SetFont(int height, int weight, int pitchAndFamily, const std::string& faceName, int quality) {
  LogFont d;
  d.height = height;
  d.weight = weight;
  d.pitchAndFamily = pitchAndFamily;
  d.faceName = faceName;
  d.quality = quality;
  SetFont(&d);
}

// Takes over colours and font only; the filter and the menu id stay as they are. If the other
// field has no font description, this one keeps its font.
void CEditEx::CopyFrom(const CEditEx& other) {
  if (&other == this) return;
  SetBkColor(other.background_);
  SetTextColor(other.text_);
  if (other.font_) {
    LogFont d;  // the start values of the description, then the other's font
    d.height = -8;
    d.weight = 400;
    d.faceName = "MS Sans Serif";
    d = *other.font_;
    SetFont(&d);
  }
}

void CEditEx::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Only a single printable character is filtered, so backspace and the arrow keys still reach
  // QLineEdit.
  if (filter_ && typed.size() == 1 && typed.at(0).isPrint()) {
    const std::string bytes = FromQString(typed);
    // The cast keeps bytes above 127 positive; a character that converts to no bytes is tested as
    // 0.
    const unsigned ch = bytes.empty() ? 0u : static_cast<unsigned char>(bytes[0]);
    if (!filter_->IsAllowed(ch)) {
      ++beeps_;
      QApplication::beep();
      // Marks the key as handled, so that it does not travel on to the parent widget.
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

// Shows the first popup of the menu resource. Without an id, or when the resource is missing or
// empty, the standard menu of QLineEdit appears.
void CEditEx::contextMenuEvent(QContextMenuEvent* event) {
  if (menuId_ != 0) {
    if (std::optional<MenuItemDef> menu = LoadMavrokMenu(menuId_); menu && !menu->items.empty()) {
      QMenu popup(this);
      FillMenu(popup, menu->items.front(), [this](int id) {
        // the popup belongs to the control: its commands go to the control's dialog
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
          if (auto* host = dynamic_cast<platform::DialogHost*>(w)) {
            // The nearest host up the parent chain gets the command; returning here keeps an outer
            // host from receiving it too.
            host->SendCommand(id);
            return;
          }
      });
      // Blocks until the menu closes, so the popup on the stack lives long enough.
      popup.exec(event->globalPos());
      return;
    }
  }
  QLineEdit::contextMenuEvent(event);
}

}  // namespace vyd::mainprogram
