/*
 * Supplies the widgets that the editor's dialogs and panels are built from, on top of Qt and the
 * platform layer. ConnectNotifications turns Qt signals into the command ids a dialog host
 * expects, while the hexadecimal controls share one key filter and one parser. The capacity bar
 * and the image button paint themselves from stored state, so their setters store a value and
 * request a repaint. The grid keeps the state of its cells as packed bits per row and derives the
 * colours from them. The splitter handles ignore the mouse, and the control groups show or hide
 * sets of widgets they do not own.
 */
#include "configeditor/ui/EditorControls.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabBar>
#include <QValidator>
#include <algorithm>
#include <cctype>

#include "common/Format.h"
#include "common/QtText.h"
#include "platform/MessageService.h"
#include "platform/ui/Controls.h"

namespace vyd::configeditor {

// Colours are stored with red in the lowest byte: 0x0080FF gives red 255, green 128, blue 0, which
// is orange.
QColor ColorOf(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

namespace {
// The inverse of ColorOf; the alpha part is dropped.
uint32_t RefOf(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}
}  // namespace

// The control's id is read once, so it must be set before this call. The lambdas keep a plain
// pointer to the host, which has to outlive the control; the connections end with the control.
void ConnectNotifications(platform::DialogHost& host, QWidget* control) {
  const int id = platform::ControlIdOf(control);
  platform::DialogHost* h = &host;
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // Qt emits activated only for a choice by the user, so selecting a row from code sends no
    // command.
    QObject::connect(combo, &QComboBox::activated, combo, [h, id] { h->SendCommand(id, platform::CBN_SELCHANGE); });
    if (combo->lineEdit())
      QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [h, id] { h->SendCommand(id, kEditChange); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // Unlike the combo's textEdited, textChanged also fires when code sets the text, so filling an
    // edit sends EN_CHANGE too.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [h, id] { h->SendCommand(id, platform::EN_CHANGE); });
  }
}

// --- CHexEdit

char16_t HexEditFilter(char16_t ch, bool upperCase) {
  // Digits and the backspace code 8 pass unchanged. Letters A to F pass, raised to upper case if
  // asked, and everything else becomes 0, which callers take as refused.
  if ((ch >= u'0' && ch <= u'9') || ch == 8) return ch;
  const char16_t upper = (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
  if (upper >= u'A' && upper <= u'F') return upperCase ? upper : ch;
  return 0;
}

// Reads leading hex digits after optional blanks, a plus sign and 0x, and ignores what follows:
// 0x3FF gives 1023 and 3G gives 3. Without a digit, as in an empty text or -5, the result is -1,
// so callers can tell that from a real 0.
long HexValueOf(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  // The prefix is skipped only if a hex digit follows it. A bare 0x is thus read as the digit 0
  // and gives 0, not -1.
  if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
      std::isxdigit(static_cast<unsigned char>(text[at + 2])))
    at += 2;
  long value = 0;
  bool digits = false, tooLarge = false;
  for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
    const long digit = c <= '9' ? c - '0' : c - 'A' + 10;
    digits = true;
    // all digits are read, but a number past the largest long stays at it
    if (tooLarge || value > (kHexValueTooLarge - digit) / 16) {
      tooLarge = true;
      continue;
    }
    // The test above is made before this step because a signed overflow would be undefined; here
    // the result cannot pass kHexValueTooLarge.
    value = value * 16 + digit;
  }
  if (!digits) return -1;
  return tooLarge ? kHexValueTooLarge : value;
}

namespace {

// The text an edit with a length limit takes from the operator (typed or pasted): at most
// the limit's characters, hexadecimal digits only. A paste that does not fit is refused
// whole; cutting it would leave another number than the one pasted.
class HexLimitValidator : public QValidator {
 public:
  HexLimitValidator(int limit, QObject* parent) : QValidator(parent), m_nLimit(limit) {}
  State validate(QString& input, int&) const override {
    if (input.size() > m_nLimit) return Invalid;
    for (QChar c : input)
      if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))) return Invalid;
    // Empty text ends up here as well, so the operator can clear the edit.
    return Acceptable;
  }

 private:
  int m_nLimit;
};

}  // namespace

CHexEdit::CHexEdit(QWidget* parent, bool upperCase) : QLineEdit(parent), m_bUpperCase(upperCase) {}

// A limit of zero or less removes the restriction.
void CHexEdit::SetLimitText(int characters) {
  m_nLimit = characters;
  // Qt does not delete a replaced validator, so the old one goes here; otherwise each call would
  // leave another one attached to the edit.
  delete validator();
  setValidator(characters > 0 ? new HexLimitValidator(characters, this) : nullptr);
}

long CHexEdit::GetHexValue() const { return HexValueOf(FromQString(text())); }

// Filters typed characters; pasted text does not come through here as characters and is left to
// the validator.
void CHexEdit::keyPressEvent(QKeyEvent* event) {
  const QString t = event->text();
  // Arrows, backspace and shortcuts carry no single printable character and keep their normal
  // behaviour.
  if (t.size() != 1 || event->key() == Qt::Key_Backspace || !t.at(0).isPrint()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const char16_t ch = HexEditFilter(t.at(0).unicode(), m_bUpperCase);
  // Accepting the event swallows the refused key, so it does not travel on to the parent widget.
  if (!ch) {
    event->accept();
    return;
  }
  // insert replaces a selection and respects the validator, so the length limit also holds for
  // characters added this way.
  insert(QString(QChar(ch)));
}

// --- CColorComboBox

CColorComboBox::CColorComboBox(QWidget* parent, uint32_t style) : platform::ComboBox(parent, style) {
  setMinimumHeight(15);
  ApplyColors();
}

void CColorComboBox::changeEvent(QEvent* event) {
  // Only a change of the enabled state is handled. ApplyColors sets the palette, which raises
  // another change event, and reacting to that one would recurse.
  if (event->type() == QEvent::EnabledChange) ApplyColors();
  platform::ComboBox::changeEvent(event);
}

// A disabled combo keeps the normal text colour and shows its state by the button colour behind
// the text, so the value stays readable.
void CColorComboBox::ApplyColors() {
  QPalette p = palette();
  const QColor text = QPalette().color(QPalette::Active, QPalette::WindowText);
  p.setColor(QPalette::Disabled, QPalette::Text, text);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, text);
  p.setColor(QPalette::Disabled, QPalette::WindowText, text);
  p.setColor(QPalette::Disabled, QPalette::Base, QPalette().color(QPalette::Active, QPalette::Button));
  setPalette(p);
}

CHexComboBox::CHexComboBox(QWidget* parent, uint32_t style) : CColorComboBox(parent, style) {
  // In an editable combo the keys go to the inner line edit, so they have to be caught with a
  // filter there. A combo without one needs none.
  if (lineEdit()) lineEdit()->installEventFilter(this);
}

// Returning true for every single printable character keeps the line edit from handling it again:
// an accepted one has already been inserted, a refused one is dropped.
bool CHexComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    if (t.size() == 1 && t.at(0).isPrint() && key->key() != Qt::Key_Backspace) {
      const char16_t ch = HexEditFilter(t.at(0).unicode());
      if (ch) lineEdit()->insert(QString(QChar(ch)));
      return true;
    }
  }
  return CColorComboBox::eventFilter(watched, event);
}

// --- CReadOnlyEdit

CReadOnlyEdit::CReadOnlyEdit(QWidget* parent) : QLineEdit(parent) {}

// The edit stays enabled and is only made read-only, so its text can still be selected and copied.
void CReadOnlyEdit::EnableWindow(bool enable) {
  setEnabled(true);
  setReadOnly(!enable);
}

// --- icons

QIcon EditorIcon(int id, int width, int height) {
  struct Look {
    int id;
    uint32_t color;
    const char* glyph;
  };
  // Streams 130-134, 157-159; channels 160-162; components 163-167; services 168-170;
  // buttons 172-175.
  static const Look looks[] = {
      {130, 0x0080FF, "A"}, {131, 0xC08000, "D"}, {132, 0x008000, "P"}, {133, 0x008080, "M"},
      {134, 0x800080, "G"}, {158, 0x808000, "F"}, {159, 0x404080, "C"}, {157, 0x606060, "B"},
      {160, 0x0080FF, "a"}, {161, 0xC08000, "d"}, {162, 0x008000, "p"}, {163, 0x0080FF, "A"},
      {164, 0xC08000, "S"}, {165, 0x008000, "P"}, {166, 0x808000, "F"}, {167, 0x800000, "E"},
      {168, 0x008080, "D"}, {169, 0x0000C0, "P"}, {170, 0x404040, "c"}, {172, 0x006000, ">"},
      {173, 0x006000, ">"}, {174, 0x0000C0, "x"}, {175, 0x008000, "+"},
  };
  auto it = std::find_if(std::begin(looks), std::end(looks), [id](const Look& l) { return l.id == id; });
  // An unknown id or an empty size gives a null icon, which CImageButton::SetIcon reports as
  // false.
  if (it == std::end(looks) || width <= 0 || height <= 0) return {};
  QPixmap pixmap(width, height);
  // A new pixmap has undefined contents, so the area around the shape must be cleared first.
  pixmap.fill(Qt::transparent);
  QPainter g(&pixmap);
  g.setRenderHint(QPainter::Antialiasing);
  // A tall icon (the arrows between the trees) fills its whole height.
  const bool tall = height > 2 * width;
  // Other icons use a centred square. For 32 by 16 the side is 16 and the square starts at x =
  // 8.5; the half pixel lets the one-pixel outline fall on whole pixels.
  const int side = std::min(width, height);
  const QRectF r = tall ? QRectF(0.5, 0.5, width - 1, height - 1)
                        : QRectF((width - side) / 2.0 + 0.5, (height - side) / 2.0 + 0.5, side - 1, side - 1);
  g.setPen(ColorOf(it->color).darker(150));
  g.setBrush(ColorOf(it->color));
  g.drawRoundedRect(r, 3, 3);
  QFont f = g.font();
  f.setBold(true);
  f.setPixelSize(std::max(6, side * 3 / 4));
  g.setFont(f);
  g.setPen(Qt::white);
  // The tall form stacks the glyph three times, one per line.
  g.drawText(r, Qt::AlignCenter, tall ? QString::fromLatin1(it->glyph).repeated(3).split("", Qt::SkipEmptyParts).join("\n")
                                      : QString::fromLatin1(it->glyph));
  // Painting must be finished before the pixmap is handed on.
  g.end();
  return QIcon(pixmap);
}

// --- CImageButton

CImageButton::CImageButton(QWidget* parent) : QPushButton(parent) {}

// If the icon cannot be made, the button keeps the one it had, along with its size.
bool CImageButton::SetIcon(int resourceId, int width, int height) {
  QIcon icon = EditorIcon(resourceId, width, height);
  if (icon.isNull()) return false;
  m_Icon = icon;
  m_nWidth = width;
  m_nHeight = height;
  update();
  return true;
}

// The style draws only the bevel, with text and icon removed from the option; both are then placed
// by hand so that they can stand side by side as one centred block.
void CImageButton::paintEvent(QPaintEvent*) {
  QStylePainter g(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  g.drawControl(QStyle::CE_PushButtonBevel, option);
  const bool pressed = isDown();
  // A pressed button moves its contents by one pixel.
  const int shift = pressed ? 1 : 0;
  const QRect client = rect();
  const QString caption = text();
  const QFontMetrics fm(font());
  // The ampersand marks the mnemonic and is not drawn, so it must not count in the width.
  const int captionWidth = caption.isEmpty() ? 0 : fm.horizontalAdvance(QString(caption).remove('&'));
  const int iw = m_Icon.isNull() ? 0 : std::min(m_nWidth, client.width());
  const int ih = m_Icon.isNull() ? 0 : std::min(m_nHeight, client.height());
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  if (!m_Icon.isNull()) {
    int x = caption.isEmpty() ? (client.width() - iw) / 2 : kGap;
    const int y = (client.height() - ih) / 2;
    if (!caption.isEmpty())
      x = kMargin + std::max(0, (client.width() - kMargin - iw - kGap - captionWidth) / 2);
    g.drawPixmap(x + shift, y + shift, m_Icon.pixmap(iw, ih, mode));
  }
  if (!caption.isEmpty()) {
    QRect r = client.translated(shift, shift - 1);
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!m_Icon.isNull()) {
      // This repeats the start position used for the icon and adds the icon width and one gap.
      // Change both expressions together, or caption and icon drift apart.
      r.setLeft(kMargin + std::max(0, (client.width() - kMargin - iw - kGap - captionWidth) / 2) + iw + kGap + shift);
      flags |= Qt::AlignLeft;
    } else {
      flags |= Qt::AlignHCenter;
    }
    g.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    g.drawText(r, flags, caption);
  }
  if (hasFocus() && isEnabled()) {
    const int side = std::min(client.width(), client.height());
    // Small buttons get a narrower inset so that the focus frame keeps some area: 2 for a side of
    // 8, otherwise 3 from 16 up.
    const int inset = side < 16 ? side / 4 : 3;
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = client.adjusted(inset, inset, -inset, -inset);
    g.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

// --- CCapacityBar

CCapacityBar::CCapacityBar(QWidget* parent) : QWidget(parent) {
  const QPalette p;
  // The text colours are the two bar colours exchanged, which keeps the caption legible on either
  // side of the split.
  m_UsedColor = RefOf(p.color(QPalette::Highlight));
  m_TextOnFree = m_UsedColor;
  m_FreeColor = RefOf(p.color(QPalette::Base));
  m_TextOnUsed = m_FreeColor;
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCapacityBar::ShowText(bool show) {
  if (show == m_bShowText) return;
  m_bShowText = show;
  update();
}

void CCapacityBar::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  // -1 is no split that a position inside the range can give, so the next such SetPos counts as a
  // change.
  m_nSplit = -1;
  update();
}

// Maps the position to pixels, rounding down: width 200, range 0 to 864 and position 432 give 100.
// The product is formed in long long because it may exceed an int. An empty or reversed range
// gives 0 and avoids the division by zero.
int CCapacityBar::ComputeSplit() const {
  if (m_nUpper <= m_nLower) return 0;
  return static_cast<int>(static_cast<long long>(width()) * (m_nPos - m_nLower) / (m_nUpper - m_nLower));
}

// Returns the previous position. The new one is stored in any case, but a repaint is requested
// only if the split moves by a pixel: at width 100 and range 0 to 864, positions 432 and 433 both
// give 50.
int CCapacityBar::SetPos(int position) {
  const int old = m_nPos;
  m_nPos = position;
  const int split = ComputeSplit();
  if (split != m_nSplit) {
    m_nSplit = split;
    ++m_nRedraws;
    update();
  }
  return old;
}

void CCapacityBar::SetWindowText(std::string_view text) {
  if (text == m_Text) return;
  m_Text = std::string(text);
  update();
}

// A text that was set wins over the computed one. With range 0 to 864 and position 100 the
// computed caption is Used:100 / Free:764.
std::string CCapacityBar::Caption() const {
  if (!m_Text.empty()) return m_Text;
  return Format("Used:%0.3d / Free:%0.3d", m_nPos - m_nLower, m_nUpper - m_nPos);
}

void CCapacityBar::resizeEvent(QResizeEvent* event) {
  // The remembered split belonged to the old width.
  m_nSplit = -1;
  QWidget::resizeEvent(event);
}

void CCapacityBar::paintEvent(QPaintEvent*) {
  if (m_nLower >= m_nUpper) return;
  QPainter g(this);
  const QRect client = rect();
  const int split = ComputeSplit();
  const QRect used(client.left(), client.top(), split, client.height());
  const QRect free(client.left() + split, client.top(), client.width() - split, client.height());
  g.fillRect(used, ColorOf(m_UsedColor));
  g.fillRect(free, ColorOf(m_FreeColor));
  if (!m_bShowText) return;
  const QString caption = ToQString(Caption());
  // The caption is drawn twice at the same place, each time clipped to one part, so a letter
  // crossing the split changes colour in the middle.
  g.setClipRect(used);
  g.setPen(ColorOf(m_TextOnUsed));
  g.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, caption);
  g.setClipRect(free);
  g.setPen(ColorOf(m_TextOnFree));
  g.drawText(client, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

// --- CPropertySheetWithLogoDlg

CPropertySheetWithLogoDlg::CPropertySheetWithLogoDlg(std::string_view title, QWidget* parent, int firstPage)
    : platform::PropertySheet(title, parent, firstPage) {
  SetNoApplyButton();
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void CPropertySheetWithLogoDlg::SetLogoText(std::string_view text) {
  m_Logo = std::string(text);
  update();
}

void CPropertySheetWithLogoDlg::SetLogoFont(std::string_view face, int height, int weight, bool italic,
                                            bool underline) {
  QFont f(ToQString(face));
  f.setStyleHint(QFont::SansSerif);
  // Qt refuses pixel sizes below 1 and takes weights from 1 to 1000, so both arguments are forced
  // into range.
  f.setPixelSize(std::max(1, height));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  f.setItalic(italic);
  f.setUnderline(underline);
  m_LogoFont = f;
  update();
}

void CPropertySheetWithLogoDlg::OnInitDialog() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // This replaces a font set earlier, so a caller wanting another one must call SetLogoFont after
  // this point.
  SetLogoFont("Arial", 24, 700, true, false);
}

// The logo takes the free strip beside the buttons: from the left edge of the tabs to one pixel
// before OK, at the height of that button. Without either widget the rectangle is invalid and
// paintEvent draws no logo.
QRect CPropertySheetWithLogoDlg::LogoRect() const {
  const QPushButton* ok = Button(platform::IDOK);
  const QTabBar* tabs = findChild<QTabBar*>();
  if (!ok || !tabs) return {};
  const int left = tabs->mapTo(this, QPoint(0, 0)).x();
  const QRect button(ok->mapTo(this, QPoint(0, 0)), ok->size());
  return QRect(QPoint(left, button.top()), QPoint(button.left() - 1, button.bottom()));
}

void CPropertySheetWithLogoDlg::paintEvent(QPaintEvent* event) {
  platform::PropertySheet::paintEvent(event);
  if (m_Logo.empty()) return;
  const QRect r = LogoRect();
  if (!r.isValid()) return;
  QPainter g(this);
  g.setFont(m_LogoFont);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  const QString text = ToQString(m_Logo);
  // The light copy, one pixel down and right, must come first; the dark one on top then makes the
  // text look engraved.
  g.setPen(palette().color(QPalette::Light));
  g.drawText(r.translated(1, 1), flags, text);
  g.setPen(palette().color(QPalette::Dark));
  g.drawText(r, flags, text);
}

// --- CGridListCtrl

CGridListCtrl::CGridListCtrl(QWidget* parent) : QTableWidget(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setShowGrid(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CGridListCtrl::SetVisibleRows(int rows) { m_nVisibleRows = rows; }

void CGridListCtrl::DeleteAllItems() {
  setRowCount(0);
  m_RowData.clear();
}

// Every cell gets its item here, since SetCell and Recolor skip cells without one. The columns
// must therefore exist before rows are inserted.
int CGridListCtrl::InsertRow() {
  const int row = rowCount();
  insertRow(row);
  for (int c = 0; c < columnCount(); ++c) {
    auto* cell = new QTableWidgetItem();
    cell->setTextAlignment(Qt::AlignCenter);
    setItem(row, c, cell);
  }
  // Clears the states of the new row and colours its cells.
  SetRowData(row, 0);
  return row;
}

void CGridListCtrl::SetCell(int row, int column, std::u16string_view text, uint32_t flags) {
  QTableWidgetItem* cell = item(row, column);
  if (!cell) return;
  cell->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  // Only the two lowest flag bits are kept, as the cell's state.
  SetCellState(row, column, static_cast<int>(flags & 3));
}

std::u16string CGridListCtrl::GetCellText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  if (!cell) return {};
  const QString t = cell->text();
  return std::u16string(reinterpret_cast<const char16_t*>(t.utf16()), static_cast<size_t>(t.size()));
}

uint32_t CGridListCtrl::GetCellFlags(int row, int column) const {
  if (!item(row, column)) return 0;
  return static_cast<uint32_t>(CellState(row, column));
}

uint32_t CGridListCtrl::RowData(int row) const {
  return row >= 0 && row < static_cast<int>(m_RowData.size()) ? m_RowData[row] : 0;
}

void CGridListCtrl::SetRowData(int row, uint32_t data) {
  if (row < 0) return;
  // Row data grows on demand, with zeros for the rows in between.
  if (row >= static_cast<int>(m_RowData.size())) m_RowData.resize(row + 1, 0);
  m_RowData[row] = data;
  for (int c = 0; c < columnCount(); ++c) Recolor(row, c);
}

// A row packs two bits per column into 32 bits, hence the limit of 16 columns. Row data 0x24 means
// state 0 in column 0, state 1 in column 1 and state 2 in column 2. Columns beyond the limit read
// as 0.
int CGridListCtrl::CellState(int row, int column) const {
  if (column < 0 || column > 15) return 0;
  return static_cast<int>((RowData(row) >> (2 * column)) & 3);
}

void CGridListCtrl::SetCellState(int row, int column, int state) {
  if (column < 0 || column > 15 || row < 0) return;
  uint32_t d = RowData(row);
  // The old two bits are cleared before the new ones go in: setting column 2 of 0x24 to state 3
  // gives 0x34.
  d &= ~(3u << (2 * column));
  d |= static_cast<uint32_t>(state & 3) << (2 * column);
  SetRowData(row, d);
}

void CGridListCtrl::Recolor(int row, int column) {
  QTableWidgetItem* cell = item(row, column);
  if (!cell) return;
  // The state is the index: bit 1 swaps to white text on a dark ground, bit 0 selects the slightly
  // different shade.
  static const uint32_t back[] = {0xFFFFFF, 0xF0F0F0, 0x000000, 0x0F0F0F};
  static const uint32_t fore[] = {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF};
  const int s = CellState(row, column);
  cell->setBackground(ColorOf(back[s]));
  cell->setForeground(ColorOf(fore[s]));
}

void CGridListCtrl::ClickCell(int row, int column) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
  m_nRow = row;
  m_nColumn = column;
  QTableWidgetItem* cell = item(row, column);
  // An empty cell takes the current position but has no state to switch.
  if (!cell || cell->text().isEmpty()) return;
  // Switches bit 1 and leaves bit 0 alone, so a cell goes from 1 to 3 and back to 1. The callback
  // runs afterwards and sees the new state.
  static const int next[] = {2, 3, 0, 1};
  SetCellState(row, column, next[CellState(row, column)]);
  if (onEndLabelEdit) onEndLabelEdit(row, column);
}

void CGridListCtrl::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) {
    scrollTo(index);
    ClickCell(index.row(), index.column());
  }
  event->accept();
}

void CGridListCtrl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
      // At least 1, so an empty grid does not lead to a remainder by zero.
      const int cells = std::max(1, rowCount() * columnCount());
      int pos = m_nRow * columnCount() + std::max(0, m_nColumn);
      // Steps through the cells row by row and wraps at both ends. With 12 cells, forward from 11
      // gives 0, and backward from 0 adds 11 and gives 11.
      pos = (pos + (back ? cells - 1 : 1)) % cells;
      m_nRow = pos / std::max(1, columnCount());
      m_nColumn = pos % std::max(1, columnCount());
      event->accept();
      return;
    }
    default: QTableWidget::keyPressEvent(event);
  }
}

// Returning false stops Qt from using Tab to move the focus, so the key arrives in keyPressEvent.
bool CGridListCtrl::focusNextPrevChild(bool) { return false; }

// --- CSplitter

namespace {
// Accepts the mouse events without acting on them, which fixes the divider in place.
class FixedHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};
}  // namespace

CSplitter::CSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
  setChildrenCollapsible(false);
}

// QSplitter calls this whenever it needs a handle. The arrow cursor replaces the resize cursor, as
// dragging has no effect.
QSplitterHandle* CSplitter::createHandle() {
  auto* h = new FixedHandle(orientation(), this);
  h->setCursor(Qt::ArrowCursor);
  return h;
}

// --- CControlGroup

CControlGroup& CControlGroup::Add(QWidget* control) {
  // Null pointers and repeated controls are ignored, so a control is stored once even if it is
  // added by several calls.
  if (control && !Contains(control)) m_Controls.push_back(control);
  return *this;
}

CControlGroup& CControlGroup::Add(std::initializer_list<QWidget*> controls) {
  for (QWidget* c : controls) Add(c);
  return *this;
}

bool CControlGroup::Contains(const QWidget* control) const {
  return std::find(m_Controls.begin(), m_Controls.end(), control) != m_Controls.end();
}

// The group holds plain pointers and owns nothing; the widgets must exist for as long as it is
// used.
void CControlGroup::Show(bool show) const {
  for (QWidget* c : m_Controls) c->setVisible(show);
}

// Controls that belong to both groups are not hidden in between, so they stay visible during the
// switch.
void CControlGroup::ShowInsteadOf(const CControlGroup& other) const {
  for (QWidget* c : other.m_Controls)
    if (!Contains(c)) c->setVisible(false);
  Show(true);
}

}  // namespace vyd::configeditor
