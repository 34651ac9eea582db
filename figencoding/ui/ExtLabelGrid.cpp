/*
 * Shows a table of short codes with a colour state per cell, which the operator changes in one of
 * two ways. In code view a click, Tab or Enter moves a single line edit over the cells; otherwise
 * a click on a filled cell flips its flag. A move has a fixed order: Commit writes the edit to the
 * current cell, the current cell changes, it is scrolled into view, and OpenCellEdit places the
 * edit there. The states lie in m_rowStates, one word per table row, so rows must come and go
 * through InsertRow and DeleteAllItems.
 */
#include "figencoding/ui/ExtLabelGrid.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/ui/Controls.h"

namespace vyd::figencoding {

// Hiding does not clear the text. A press on the grid takes the focus and so hides the edit, and
// Commit on release still reads what was typed.
void CExtLabelCellEdit::focusOutEvent(QFocusEvent* event) {
  CHexEdit::focusOutEvent(event);
  hide();
}

CExtLabelGrid::CExtLabelGrid(QWidget* parent) : QTableWidget(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setFocusPolicy(Qt::StrongFocus);
  horizontalHeader()->setMinimumSectionSize(4);
  // actionTriggered comes from the user's scrolling and not from setValue, so the grid's own
  // scrollToItem does not hide the edit.
  QObject::connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { OnScroll(); });
  QObject::connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
    if (m_pCellEdit && m_pCellEdit->isVisible()) OnScroll();
  });
  QObject::connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { OnColumnClick(); });
  QObject::connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { OnColumnClick(); });
  // As its own filter the grid sees Tab before QWidget uses it to move the focus to another
  // widget.
  installEventFilter(this);
}

// The edit is a child of the viewport and would be deleted with it; here it goes while this
// class's eventFilter is still in place.
CExtLabelGrid::~CExtLabelGrid() {
  delete m_pCellEdit;
  m_pCellEdit = nullptr;
}

QColor CExtLabelGrid::TextColour(uint32_t state) { return (state & kCellShortChar) ? Qt::white : Qt::black; }

QColor CExtLabelGrid::BackColour(uint32_t state) {
  switch (state & 3) {
    case 1: return QColor(240, 240, 240);
    case 2: return Qt::black;
    case 3: return QColor(15, 15, 15);
    default: return Qt::white;
  }
}

QTableWidgetItem* CExtLabelGrid::Cell(int row, int column) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  return item(row, column);
}

// Each column has two bits in the row's word: state 3 in column 2 is shifted by 4 and sets bits 4
// and 5. A word of 32 bits holds 16 columns, which is the upper limit for kGridColumns.
void CExtLabelGrid::SetCellState(int row, int column, uint32_t state) {
  if (row < 0 || row >= static_cast<int>(m_rowStates.size()) || column < 0 || column >= kGridColumns) return;
  const unsigned shift = 2u * static_cast<unsigned>(column);
  uint32_t& data = m_rowStates[static_cast<size_t>(row)];
  data = (data & ~(3u << shift)) | ((state & 3u) << shift);
  PaintCell(row, column);
}

uint32_t CExtLabelGrid::GetCellState(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(m_rowStates.size()) || column < 0 || column >= kGridColumns) return 0;
  return (m_rowStates[static_cast<size_t>(row)] >> (2u * static_cast<unsigned>(column))) & 3u;
}

void CExtLabelGrid::PaintCell(int row, int column) {
  QTableWidgetItem* cell = Cell(row, column);
  if (!cell) return;
  const uint32_t state = GetCellState(row, column);
  cell->setBackground(BackColour(state));
  cell->setForeground(TextColour(state));
}

// Both are emptied together, as a state is found by its row number. The current cell is left
// alone, which lets Commit rebuild its row.
void CExtLabelGrid::DeleteAllItems() {
  setRowCount(0);
  m_rowStates.clear();
}

int CExtLabelGrid::InsertRow() {
  const int row = rowCount();
  insertRow(row);
  // The state word must exist before PaintCell reads it below.
  m_rowStates.push_back(0);
  for (int column = 0; column < columnCount(); ++column) {
    auto* cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setTextAlignment(Qt::AlignCenter);
    setItem(row, column, cell);
    PaintCell(row, column);
  }
  return row;
}

void CExtLabelGrid::SetCell(int row, int column, std::u16string_view text, uint32_t flags) {
  QTableWidgetItem* cell = Cell(row, column);
  if (!cell) return;
  cell->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  SetCellState(row, column, flags);
}

std::u16string CExtLabelGrid::GetCellText(int row, int column) const {
  const QTableWidgetItem* cell =
      row >= 0 && row < rowCount() && column >= 0 && column < columnCount() ? item(row, column) : nullptr;
  if (!cell) return {};
  const QString text = cell->text();
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

bool CExtLabelGrid::HasText(int row, int column) const { return !GetCellText(row, column).empty(); }

void CExtLabelGrid::SetGridStyle(bool gridLines, bool /*fullRowSelect*/) { setShowGrid(gridLines); }

void CExtLabelGrid::Notify() {
  if (m_onEndEdit) m_onEndEdit(m_nCurrentRow, m_nCurrentColumn);
}

// ---- the operator ------------------------------------------------------------------------

void CExtLabelGrid::mousePressEvent(QMouseEvent* event) {
  // rows never become selected or current; the click acts on release
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void CExtLabelGrid::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) OnClick(event->position().toPoint());
}

// A double click ends in a second release, so OnClick runs for both clicks.
void CExtLabelGrid::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CExtLabelGrid::OnClick(const QPoint& point) {
  const int row = rowAt(point.y());
  const int column = columnAt(point.x());
  if (!m_bCodeView) {
    if (row < 0 || column < 0) return;
    scrollToItem(item(row, column));
    if (!HasText(row, column)) return;  // the further bytes of a character are not flagged
    SetCellState(row, column, GetCellState(row, column) ^ kCellShortChar);
    Notify();
    return;
  }
  if (rowCount() == 0) {
    InsertRow();
    m_nCurrentRow = 0;
    m_nCurrentColumn = 0;
    OpenCellEdit(false);
    return;
  }
  // Commit writes to the current cell, so it must run before the click changes which cell that is.
  Commit();
  if (column < 0) return;
  if (row < 0) {
    if (column != 0) return;  // below the rows only column 0 appends a row
    m_nCurrentRow = InsertRow();
    m_nCurrentColumn = 0;
  } else {
    m_nCurrentRow = row;
    m_nCurrentColumn = column;
  }
  KeepCurrentInView();
  OpenCellEdit(false);
}

bool CExtLabelGrid::OnKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    Commit();
    // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier.
    if (key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier))
      PreviousCell();
    else
      NextCell();
    KeepCurrentInView();
    OpenCellEdit(false);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    Commit();
    NextCell();
    KeepCurrentInView();
    // Enter opens the next cell even when the one before it was left empty; Tab does not.
    OpenCellEdit(true);
    return true;
  }
  return false;
}

bool CExtLabelGrid::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == this || (m_pCellEdit && watched == m_pCellEdit)) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (OnKey(key->key(), key->modifiers())) return true;
  }
  return QTableWidget::eventFilter(watched, event);
}

// A key press sent to the grid has already passed eventFilter, so what arrives here that way is a
// key OnKey declined, and it goes on to the base class.
void CExtLabelGrid::keyPressEvent(QKeyEvent* event) {
  if (OnKey(event->key(), event->modifiers())) return;
  QTableWidget::keyPressEvent(event);
}

void CExtLabelGrid::OnColumnClick() { HideCellEdit(); }

void CExtLabelGrid::OnScroll() { HideCellEdit(); }

// The edit is placed once, when it opens, and does not follow its cell, so scrolling and header
// clicks hide it. Nothing is committed here.
void CExtLabelGrid::HideCellEdit() {
  if (m_pCellEdit) m_pCellEdit->hide();
}

// ---- the cell edit ------------------------------------------------------------------------

void CExtLabelGrid::Commit() {
  if (!m_pCellEdit) return;
  if (m_nCurrentRow < 0 || m_nCurrentColumn < 0 || m_nCurrentColumn >= kGridColumns) return;
  // a row the label's rewrite took away comes back, so that the code is not lost
  while (rowCount() <= m_nCurrentRow) InsertRow();
  const QString text = m_pCellEdit->text().trimmed();
  const std::u16string code(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  // The cell keeps its state when its code changes.
  SetCell(m_nCurrentRow, m_nCurrentColumn, code, GetCellState(m_nCurrentRow, m_nCurrentColumn));
  Notify();
}

// For clicks and Tab a row fills from the left: with only columns 0 and 1 filled, column 2 opens
// but column 3 does not. The test for column 0 keeps column - 1 from going negative.
bool CExtLabelGrid::MayOpen(int row, int column) const {
  return HasText(row, column) || column == 0 || HasText(row, column - 1);
}

void CExtLabelGrid::OpenCellEdit(bool always) {
  if (!m_bCodeView) return;
  const int row = m_nCurrentRow;
  const int column = m_nCurrentColumn;
  if (row < 0 || column < 0 || column >= columnCount()) return;
  if (!always && !MayOpen(row, column)) {
    HideCellEdit();
    return;
  }
  // the row after the last one (reached by Tab or Enter) is appended
  while (rowCount() <= row) InsertRow();
  // visualItemRect gives viewport coordinates and the edit is a child of the viewport, so the
  // rectangle needs no conversion. It is grown by 1 pixel at each side and 2 above and below.
  const QRect rect = visualItemRect(item(row, column)).adjusted(-1, -2, 1, 2);
  if (!m_pCellEdit) {
    m_pCellEdit = new CExtLabelCellEdit(viewport());
    platform::SetControlId(m_pCellEdit, kCellEditId);
    // Without the filter, Tab and Enter typed in the edit would not reach OnKey first.
    m_pCellEdit->installEventFilter(this);
  }
  m_pCellEdit->setGeometry(rect);
  m_pCellEdit->show();
  m_pCellEdit->raise();
  const std::u16string text = GetCellText(row, column);
  m_pCellEdit->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  // With everything selected, the first character typed replaces the old code.
  m_pCellEdit->selectAll();
  m_pCellEdit->setFocus(Qt::OtherFocusReason);
}

// The limits are the grid constants and not the rows present, so this can step one row past the
// end, which OpenCellEdit then appends. In the last cell it stays put.
void CExtLabelGrid::NextCell() {
  if (m_nCurrentColumn < kGridColumns - 1) {
    ++m_nCurrentColumn;
  } else if (m_nCurrentRow < kGridRows - 1) {
    ++m_nCurrentRow;
    m_nCurrentColumn = 0;
  }
}

// From column 0 it goes to the last column of the row above, and it stays put in the first cell.
void CExtLabelGrid::PreviousCell() {
  if (m_nCurrentColumn > 0) {
    --m_nCurrentColumn;
  } else if (m_nCurrentRow > 0) {
    --m_nCurrentRow;
    m_nCurrentColumn = kGridColumns - 1;
  }
}

// After NextCell the current row may not exist yet, and then there is no item to scroll to.
void CExtLabelGrid::KeepCurrentInView() {
  if (m_nCurrentRow >= 0 && m_nCurrentRow < rowCount() && m_nCurrentColumn >= 0 && m_nCurrentColumn < columnCount())
    scrollToItem(item(m_nCurrentRow, m_nCurrentColumn));
}

}  // namespace vyd::figencoding
