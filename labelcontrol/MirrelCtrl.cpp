/*
 * Draws the label and turns keys and clicks into edits, while the label, the caret and the
 * properties live in model_. Property setters write the model first, then bring the font, the tool
 * tip or Qt's enabled state in step where concerned, and ask for a repaint. Painting reads
 * everything back from the model: with a window OnDraw goes column by column through ItemRect and
 * DrawItem, without one DrawPreview stands in. Input needs the window, because the model's list
 * and editor are dereferenced there; keys pass through the editor and ApplyAnswer, clicks through
 * ItemAt.
 */
#include "labelcontrol/MirrelCtrl.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <utility>

#include "common/Cp1252.h"
#include "common/QtText.h"
#include "labelcontrol/CharacterSets.h"
#include "labelcontrol/LabelText.h"
#include "labelcontrol/MirrelAboutDlg.h"

namespace vyd::labelcontrol {
namespace {

constexpr const char* kFontFace = "Lucida Sans Unicode";
constexpr const char* kPreviewText = "Mirrel to build labels";

// The system colours an OLE colour may name, as the widget's palette has them.
QColor SystemColour(uint32_t index, const QPalette& palette) {
  // An index without a case of its own gets the window background, so a colour naming an unlisted
  // system entry still paints.
  switch (index) {
    case 4: return palette.color(QPalette::Window);             // menu
    case 7: return palette.color(QPalette::WindowText);         // menu text
    case COLOR_WINDOW: return palette.color(QPalette::Base);
    case COLOR_WINDOWTEXT: return palette.color(QPalette::Text);
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);            // button face, 3D face
    case 16: return palette.color(QPalette::Dark);              // button shadow
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: return palette.color(QPalette::ButtonText);
    case 20: return palette.color(QPalette::Light);             // button highlight
    case 21: return palette.color(QPalette::Shadow);            // 3D dark shadow
    case 22: return palette.color(QPalette::Midlight);          // 3D light
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);
    default: return palette.color(QPalette::Window);
  }
}

QColor ToColour(uint32_t colour, const QPalette& palette) {
  // With the system flag set, the low byte is an index into the palette. Otherwise the bytes run
  // red, green, blue from the lowest up: 0x00FF8000 gives red 0, green 128, blue 255.
  if (colour & kSystemColour) return SystemColour(colour & 0xFFu, palette);
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                static_cast<int>(colour >> 16 & 0xFF));
}

// The 3D edges of the platform's DrawEdge: two lines, outer and inner, in the colours of
// the edge kind on each side.
enum EdgeSides : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAllSides = 15 };
enum class Edge { Raised, Sunken, Etched };

// Paints the outer line, shrinks the rectangle by one pixel on the drawn sides only, then paints
// the inner line in what is left. With kBottom alone, the two lines take the last two pixel rows
// at full width. Right and bottom are filled after left and top, so they own the corners they
// share with them.
void DrawEdge(QPainter& p, const QRect& r, Edge edge, unsigned sides, const QPalette& pal) {
  const QColor light = pal.color(QPalette::Midlight);   // 3D light
  const QColor hilight = pal.color(QPalette::Light);    // button highlight
  const QColor shadow = pal.color(QPalette::Dark);      // button shadow
  const QColor dkshadow = pal.color(QPalette::Shadow);  // 3D dark shadow
  struct Line {
    QColor topLeft, bottomRight;
  } outer, inner;
  switch (edge) {
    case Edge::Raised: outer = {light, dkshadow}; inner = {hilight, shadow}; break;
    case Edge::Sunken: outer = {shadow, hilight}; inner = {dkshadow, light}; break;
    case Edge::Etched: outer = {shadow, hilight}; inner = {hilight, shadow}; break;
  }
  QRect rect = r;
  for (const Line& line : {outer, inner}) {
    // A rectangle used up by the outer line has no room for the inner one.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    if (sides & kLeft) p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), line.topLeft);
    if (sides & kTop) p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), line.topLeft);
    if (sides & kRight) p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), line.bottomRight);
    if (sides & kBottom) p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line.bottomRight);
    rect.adjust(sides & kLeft ? 1 : 0, sides & kTop ? 1 : 0, sides & kRight ? -1 : 0, sides & kBottom ? -1 : 0);
  }
}

// One line of text centred in the cell, without prefix processing. A text wider than
// the cell (a wide letter of the fallback face in a column of FontSize pixels) is drawn
// narrower, so that it never runs into the next cell.
void DrawCentred(QPainter& p, const QRect& cell, const QString& text) {
  const QFontMetrics metrics(p.font());
  const int advance = metrics.horizontalAdvance(text);
  // One pixel stays free on each side of the text.
  const int room = cell.width() - 2;
  // A text without width or a cell of two pixels or less also takes the plain path, which keeps
  // the scale below positive and its divisor non-zero.
  if (advance <= room || advance <= 0 || room <= 0) {
    p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  p.save();
  const qreal scale = static_cast<qreal>(room) / advance;
  const QPointF centre = QRectF(cell).center();
  // With the origin at the cell's centre, the horizontal scale shrinks the text evenly from both
  // sides. The rectangle is given in unscaled units: a text 30 wide in a cell of 22 has room 20,
  // so the scale is 2/3 and the 30 units cover 20 pixels.
  p.translate(centre);
  p.scale(scale, 1.0);
  const QRectF wide(-advance / 2.0, -cell.height() / 2.0, advance, cell.height());
  p.drawText(wide, Qt::AlignCenter | Qt::TextSingleLine, text);
  p.restore();
}

// Brings a 64-bit extent into the range Qt accepts for a widget's size before it is narrowed to
// int.
int Clamped(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, QWIDGETSIZE_MAX)); }

// The virtual key of a key press; 0xFF for a key the control does not tell apart.
int VirtualKeyOf(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F1: return VK_F1;
    default: break;
  }
  const int key = e.key();
  // For digits and letters, Qt's key codes equal the virtual keys (both are the ASCII codes of 0
  // to 9 and A to Z), so they pass through unchanged.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  return 0xFF;
}

// Keys that reach the dialog the control sits in: focus changes, default and cancel.
bool IsDialogKey(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Return ||
         key == Qt::Key_Enter;
}

// Special keys (arrows, function keys, Delete ...) type no character, whatever text the
// window system gives them.
bool TypesText(int key) { return key < Qt::Key_Escape || key == Qt::Key_unknown; }

}  // namespace

CMirrelCtrl::CMirrelCtrl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background before a paint, so each way of painting has to cover the
  // whole widget; OnDraw and DrawPreview do it by filling their bounds first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The preview needs a font too, so one is made before there is a window.
  MakeFont();
}

CMirrelCtrl::~CMirrelCtrl() = default;

void CMirrelCtrl::CreateControlWindow() {
  MakeFont();
  model_.CreateWindow();
  // Comes after the model has its window, since UpdateToolTip shows no text without one.
  UpdateToolTip();
  Redraw();
}

void CMirrelCtrl::DestroyControlWindow() {
  model_.DestroyWindow();
  UpdateToolTip();
  Redraw();
}

void CMirrelCtrl::MakeFont() {
  font_ = QFont(QString::fromLatin1(kFontFace));
  font_.setStyleHint(QFont::SansSerif);
  // The font is built afresh on each call, so a size of 0 or less gives Qt's default size and not
  // the size used before; Qt accepts only positive point sizes.
  if (model_.GetFontSize() > 0) font_.setPointSize(model_.GetFontSize());
}

void CMirrelCtrl::UpdateToolTip() {
  // An empty text is how Qt turns a tool tip off, so a missing window or ShowToolTip off needs no
  // separate call.
  setToolTip(model_.HasWindow() && model_.GetShowToolTip() ? ToQString(model_.GetToolTipText()) : QString());
}

void CMirrelCtrl::SetToolTipText(std::string_view text) {
  model_.SetToolTipText(text);
  UpdateToolTip();
  Redraw();
}

void CMirrelCtrl::SetShowToolTip(bool show) {
  model_.SetShowToolTip(show);
  UpdateToolTip();
  Redraw();
}

void CMirrelCtrl::SetFontSize(int16_t points) {
  model_.SetFontSize(points);
  // MakeFont reads the size back from the model, so the model must have it first.
  MakeFont();
  Redraw();
}

void CMirrelCtrl::SetLabelLength(int16_t length) {
  model_.SetLabelLength(length);
  Redraw();
}

void CMirrelCtrl::SetShortLabelLength(int16_t length) {
  model_.SetShortLabelLength(length);
  Redraw();
}

void CMirrelCtrl::SetHexLabel(std::string_view hexLabel) {
  model_.SetHexLabel(hexLabel);
  Redraw();
}

void CMirrelCtrl::SetSelctedChars(int32_t mask) {
  model_.SetSelctedChars(mask);
  Redraw();
}

void CMirrelCtrl::SetCharacterSet(int16_t characterSet) {
  model_.SetCharacterSet(characterSet);
  Redraw();
}

void CMirrelCtrl::SetShowHexcode(bool show) {
  model_.SetShowHexcode(show);
  Redraw();
}

void CMirrelCtrl::SetBackColor(uint32_t colour) {
  model_.SetBackColor(colour);
  Redraw();
}

void CMirrelCtrl::SetForeColor(uint32_t colour) {
  model_.SetForeColor(colour);
  Redraw();
}

void CMirrelCtrl::SetEnabled(bool enabled) {
  model_.SetEnabled(enabled);
  // The model keeps the property that GetEnabled answers and Qt's own state decides whether input
  // arrives, so both change together here. Calling only Qt's setEnabled would leave the property
  // behind.
  setEnabled(enabled);
  Redraw();
}

void CMirrelCtrl::AboutBox() {
  CMirrelAboutDlg dlg(this);
  dlg.DoModal();
}

void CMirrelCtrl::DoPropExchange(PropExchange& px) {
  model_.DoPropExchange(px);
  // The same exchange serves loading and saving; only a load changes properties and so needs the
  // widget brought in step.
  if (px.IsLoading()) Loaded();
}

void CMirrelCtrl::Save(PropertyBag& bag) { model_.Save(bag); }

void CMirrelCtrl::Load(const PropertyBag& bag) {
  model_.Load(bag);
  Loaded();
}

void CMirrelCtrl::ResetState() {
  model_.ResetState();
  Loaded();
}

// A load or reset changes the model without passing through the setters, so what the widget
// derives from it (font, enabled state, tool tip) is renewed here in one go.
void CMirrelCtrl::Loaded() {
  MakeFont();
  setEnabled(model_.GetEnabled());
  UpdateToolTip();
  Redraw();
}

QSize CMirrelCtrl::sizeHint() const {
  const Extent e = model_.InitialExtent();
  return QSize(Clamped(e.width), Clamped(e.height));
}

void CMirrelCtrl::SizeToInitialExtent() {
  const QSize extent = sizeHint();
  // Leaving early keeps a control that already has its size from being marked modified.
  if (size() == extent) return;
  resize(extent);
  SetModifiedFlag();
}

int CMirrelCtrl::CaretIndex() const {
  const LabelList* list = model_.List();
  return list ? list->Caret() : -1;
}

bool CMirrelCtrl::InsertMode() const {
  const LabelEditor* editor = model_.Editor();
  return editor && editor->InsertMode();
}

QRect CMirrelCtrl::ClientRect() const { return rect().adjusted(kEdgeWidth, kEdgeHeight, -kEdgeWidth, -kEdgeHeight); }

// Counts whole columns only: a client width of 205 with columns of 20 gives 10, although part of
// an eleventh is painted. The result is at least 1, also without a window or in a very narrow
// widget, so caret movement has a column to work with.
size_t CMirrelCtrl::VisibleColumns() const {
  const LabelList* list = model_.List();
  if (!list || list->ColumnWidth() <= 0) return 1;
  return std::max<size_t>(1, static_cast<size_t>(std::max(0, ClientRect().width())) / list->ColumnWidth());
}

// Items are numbered down each column, then on to the next: with two rows per column, item 7 is
// row 1 of column 3. Columns scrolled off to the left or starting beyond the right edge give an
// empty rectangle, while one cut by the right edge keeps its full width and relies on the caller's
// clipping.
QRect CMirrelCtrl::ItemRect(int item) const {
  const LabelList* list = model_.List();
  if (!list || !list->IsItem(item)) return {};
  const size_t column = list->CharacterOf(static_cast<size_t>(item));
  if (column < list->TopColumn()) return {};
  const QRect client = ClientRect();
  // Worked out in 64 bits, so that a far column of a long label cannot overflow before the check
  // against the right edge.
  const int64_t x = client.left() + static_cast<int64_t>(column - list->TopColumn()) * list->ColumnWidth();
  if (x > client.right()) return {};
  const int row = static_cast<int>(static_cast<size_t>(item) % list->RowsPerColumn());
  return QRect(static_cast<int>(x), client.top() + row * list->ItemHeight(), list->ColumnWidth(), list->ItemHeight());
}

// The reverse of ItemRect. With columns of 20, items 30 high, two rows and TopColumn 2, a point 45
// right of and 35 below the client's corner is column 4, row 1, hence item 9. Testing that the
// client contains the point first keeps both differences from being negative.
int CMirrelCtrl::ItemAt(const QPoint& point) const {
  const LabelList* list = model_.List();
  const QRect client = ClientRect();
  if (!list || !client.contains(point) || list->ColumnWidth() <= 0 || list->ItemHeight() <= 0) return -1;
  const size_t column = list->TopColumn() + static_cast<size_t>((point.x() - client.left()) / list->ColumnWidth());
  const size_t row = static_cast<size_t>((point.y() - client.top()) / list->ItemHeight());
  if (row >= list->RowsPerColumn() || column >= list->Characters()) return -1;
  return static_cast<int>(column * list->RowsPerColumn() + row);
}

void CMirrelCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (model_.HasWindow()) {
    OnDraw(painter, rect());
    return;
  }
  // The resize is queued because it would otherwise happen in the middle of this paint.
  // SizeToInitialExtent compares the sizes again when it runs, so several queued calls do no harm.
  if (size() != sizeHint()) QMetaObject::invokeMethod(this, [this] { SizeToInitialExtent(); }, Qt::QueuedConnection);
  DrawPreview(painter, rect());
}

void CMirrelCtrl::OnDraw(QPainter& p, const QRect& bounds) const {
  const LabelList* list = model_.List();
  if (!list) return;
  p.save();
  p.fillRect(bounds, ToColour(model_.GetBackColor(), palette()));
  p.translate(bounds.topLeft());
  // Everything below is laid out in widget coordinates and the painter maps it to the bounds: a
  // widget 200 wide drawn into 400 is scaled by 2. The fill above uses the caller's coordinates
  // and so comes before the translation.
  if (bounds.size() != size() && width() > 0 && height() > 0)
    p.scale(static_cast<qreal>(bounds.width()) / width(), static_cast<qreal>(bounds.height()) / height());
  DrawEdge(p, rect(), Edge::Sunken, kAllSides, palette());
  const QRect client = ClientRect();
  // Cuts off the last column where it reaches into the edge.
  p.setClipRect(client);
  p.setFont(font_);
  if (list->ColumnWidth() > 0) {
    // only the columns the widget shows are drawn, however long the label
    for (size_t column = list->TopColumn(); column < list->Characters(); ++column) {
      const QRect first = ItemRect(static_cast<int>(list->ItemOf(column)));
      // Columns go from left to right, so after the first one out of view none further on can be
      // visible.
      if (first.isEmpty()) break;
      for (size_t row = 0; row < list->RowsPerColumn(); ++row) {
        const size_t item = column * list->RowsPerColumn() + row;
        DrawItem(p, item, ItemRect(static_cast<int>(item)));
      }
    }
  }
  p.restore();
}

// Needs the model's window, as it dereferences the list unchecked; OnDraw has tested it. A marked
// character swaps the two colours, and the caret's frame takes the text colour so that it shows on
// either background.
void CMirrelCtrl::DrawItem(QPainter& p, size_t item, const QRect& cell) const {
  const LabelList& list = *model_.List();
  const LabelCharacter& c = list.At(list.CharacterOf(item));
  const QColor back = ToColour(model_.GetBackColor(), palette());
  const QColor fore = ToColour(model_.GetForeColor(), palette());
  const QColor& text = c.selected ? back : fore;
  p.fillRect(cell, c.selected ? fore : back);
  p.setPen(text);
  if (list.IsHexItem(item)) {
    DrawCentred(p, cell, QString::fromStdString(HexForm(c.code)));
  } else {
    DrawCentred(p, cell, QString(QChar(CodeToUnicode(c.code, model_.GetCharacterSet()))));
    if (list.HexRow()) DrawEdge(p, cell, Edge::Raised, kBottom, palette());
  }
  if (hasFocus() && static_cast<int>(item) == list.Caret()) {
    p.save();
    QPen dotted(text, 1, Qt::DotLine);
    p.setPen(dotted);
    p.setBrush(Qt::NoBrush);
    // An outline drawn with drawRect reaches one pixel past the given width and height, hence 2
    // off the right and bottom against 1 at the left and top: in a cell 20 wide the frame covers
    // pixels 1 to 18, leaving one free on each side.
    p.drawRect(cell.adjusted(1, 1, -2, -2));
    p.restore();
  }
}

void CMirrelCtrl::DrawPreview(QPainter& p, const QRect& bounds) const {
  p.save();
  p.fillRect(bounds, ToColour(model_.GetBackColor(), palette()));
  p.setClipRect(bounds);
  p.setFont(font_);
  p.setPen(ToColour(model_.GetForeColor(), palette()));
  const bool hexRow = model_.GetShowHexcode();
  // Cells are sized from the font size alone, taken as pixels, and doubled in width when they must
  // hold two hex digits: size 10 gives 20 by 20 with the hex row and 10 by 20 without.
  const int cellWidth = hexRow ? 2 * model_.GetFontSize() : model_.GetFontSize();
  const int cellHeight = 2 * model_.GetFontSize();
  const std::string_view text = kPreviewText;
  if (cellWidth > 0 && cellHeight > 0) {
    for (size_t i = 0; i < model_.Characters(); ++i) {
      const int64_t x = bounds.left() + kEdgeWidth + static_cast<int64_t>(i) * cellWidth;
      if (x > bounds.right()) break;
      // The text has 22 characters, so character 22 shows 0, character 31 shows 9 and character 32
      // starts again at 0.
      const char ch = i < text.size() ? text[i] : static_cast<char>('0' + (i - text.size()) % 10);
      const QRect top(static_cast<int>(x), bounds.top() + kEdgeHeight, cellWidth, cellHeight);
      DrawCentred(p, top, QString(QLatin1Char(ch)));
      if (hexRow)
        DrawCentred(p, top.translated(0, cellHeight), QString::fromStdString(HexForm(static_cast<uint8_t>(ch))));
    }
  }
  DrawEdge(p, bounds, Edge::Etched, kBottom | kRight, palette());
  DrawEdge(p, bounds, Edge::Raised, kTop | kLeft, palette());
  // The raised line under the first row separates the characters from their codes.
  if (hexRow && cellHeight > 0)
    DrawEdge(p, QRect(bounds.left() + kEdgeWidth, bounds.top(), bounds.width() - 2 * kEdgeWidth, kEdgeHeight + cellHeight),
             Edge::Raised, kBottom, palette());
  p.restore();
}

// Carries out what the editor answered: the list's own handling of the key, or a caret move when
// the answer is an item number. Typed characters come with vk 0, which keeps them from triggering
// a key action a second time. Needs the window.
void CMirrelCtrl::ApplyAnswer(int answer, int vk) {
  LabelList& list = *model_.List();
  if (answer == kListDefault && vk != 0)
    list.DefaultKey(vk, model_.GetShortLabelLength(), VisibleColumns());
  else if (answer >= 0)
    list.SetCaret(answer, VisibleColumns());
}

// A key is handled in two steps, first as a virtual key and then as the characters it types: the A
// key goes to VKeyToItem as 0x41, then its text, say 0x61, to CharToItem. Ignored keys travel on
// to the parent widget.
void CMirrelCtrl::keyPressEvent(QKeyEvent* event) {
  if (!model_.HasWindow() || IsDialogKey(event->key())) {
    event->ignore();
    return;
  }
  LabelList& list = *model_.List();
  LabelEditor& editor = *model_.Editor();
  const int vk = VirtualKeyOf(*event);
  ApplyAnswer(editor.VKeyToItem(list, vk, list.Caret()), vk);
  // the characters of the key; a space was typed (or the selection toggled) above
  if (vk != VK_SPACE && TypesText(event->key())) {
    // The caret is read anew for each character, because the one before may have moved it.
    // Characters without a Windows-1252 code are skipped.
    for (const QChar ch : event->text()) {
      const int code = UnicodeToCp1252(ch.unicode());
      if (code < 0) continue;
      ApplyAnswer(editor.CharToItem(list, static_cast<uint8_t>(code), list.Caret()), 0);
    }
  }
  event->accept();
  Redraw();
}

void CMirrelCtrl::mousePressEvent(QMouseEvent* event) {
  // the press that gave the control the focus comes right after it
  const bool focusingPress = std::exchange(focusedByPress_, false);
  if (!model_.HasWindow() || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const int item = ItemAt(event->position().toPoint());
  // A click beside the items changes neither marks nor caret, but is still accepted.
  if (item >= 0) {
    LabelList& list = *model_.List();
    if (!focusingPress) list.ToggleSelection(static_cast<size_t>(item), model_.GetShortLabelLength());
    list.SetCaret(item, VisibleColumns());
    Redraw();
  }
  event->accept();
}

// The list takes the second click of a double click as no click of its own.
void CMirrelCtrl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CMirrelCtrl::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // the application gives a widget the focus of a mouse press just before the press
  // itself reaches it
  focusedByPress_ = event->reason() == Qt::MouseFocusReason;
  Redraw();
}

void CMirrelCtrl::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // If the focus goes before the press arrives, a flag left set would keep a later click from
  // marking its character.
  focusedByPress_ = false;
  Redraw();
}

}  // namespace vyd::labelcontrol
