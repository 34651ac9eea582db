#pragma once
// The grid of the extended label page: one row per segment of an extended label (at most
// 8), one cell per byte of the segment (16 columns), no header, rows never selected. The
// label (figencoding/model/ExtLabel.h) fills it and reads it back through ILabelGrid
// (common/LabelGridPort.h).
//
// Each cell has a two-bit state, kept in the row's 32-bit data (bits 2c and 2c + 1 for
// column c): bit 0 alternates from character to character, bit 1 flags the first byte of
// a short-label character. The state gives the cell its colours: black on white, black on
// light grey (240, 240, 240), white on black, white on near black (15, 15, 15).
//
// Character view: a click on a cell with text flips its flag. Code view: a click opens the
// in-place cell edit (CExtLabelCellEdit, id 1001, hexadecimal digits only) on a cell that
// holds a code, on the first cell of a row, or where the next code of a row is appended;
// a click below the last row in column 0 appends a row. Tab, Shift+Tab and Enter commit
// the edit and move to the next or previous cell. After every change the parent is told
// with the end-of-edit notification (the handler of OnEndLabelEdit); the page then takes
// the grid into the label and rewrites all views. The current cell and the cell edit
// survive the rewrite. Scrolling and a column click hide the cell edit without writing.
#include <QTableWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/LabelGridPort.h"
#include "figencoding/ui/HexEdit.h"

namespace vyd::figencoding {

inline constexpr int kCellEditId = 1001;

// The in-place edit of a code: hexadecimal digits and backspace, upper case; it hides
// itself when it loses the focus (its text stays until the next commit).
class CExtLabelCellEdit : public CHexEdit {
 public:
  explicit CExtLabelCellEdit(QWidget* parent = nullptr) : CHexEdit(parent, 1) {}

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

class CExtLabelGrid : public QTableWidget, public ILabelGrid {
 public:
  explicit CExtLabelGrid(QWidget* parent = nullptr);
  ~CExtLabelGrid() override;

  void SetCellState(int row, int column, uint32_t state);
  uint32_t GetCellState(int row, int column) const;
  // The cell's colours by its state: text and background.
  static QColor TextColour(uint32_t state);
  static QColor BackColour(uint32_t state);

  void SetVisibleRows(int rows) { m_nVisibleRows = rows; }
  int GetVisibleRows() const { return m_nVisibleRows; }
  bool IsCodeView() const { return m_bCodeView; }
  int CurrentRow() const { return m_nCurrentRow; }
  int CurrentColumn() const { return m_nCurrentColumn; }
  // The cell edit (null until the first opening).
  CExtLabelCellEdit* CellEdit() const { return m_pCellEdit; }

  // The end-of-edit notification (LVN_ENDLABELEDIT) to the parent.
  void OnEndLabelEdit(std::function<void(int row, int column)> handler) { m_onEndEdit = std::move(handler); }

  // The click of the operator at a point of the viewport (NM_CLICK).
  void OnClick(const QPoint& point);
  // Tab (backwards with Shift) and Enter in the grid or its cell edit; true when taken.
  bool OnKey(int key, Qt::KeyboardModifiers modifiers);
  // A column click, the start of dragging a divider, scrolling: the cell edit hides.
  void OnColumnClick();
  void OnScroll();

  // ILabelGrid
  void DeleteAllItems() override;
  int InsertRow() override;
  int GetRowCount() const override { return rowCount(); }
  void SetCell(int row, int column, std::u16string_view text, uint32_t flags) override;
  std::u16string GetCellText(int row, int column) const override;
  uint32_t GetCellFlags(int row, int column) const override { return GetCellState(row, column); }
  void SetGridStyle(bool gridLines, bool fullRowSelect) override;
  void SetCharacterView(bool characters) override { m_bCodeView = !characters; }
  bool IsCharacterView() const override { return !m_bCodeView; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableWidgetItem* Cell(int row, int column);
  bool HasText(int row, int column) const;
  void PaintCell(int row, int column);
  void Notify();
  void Commit();
  // Opens the cell edit on the current cell: always (Enter) or by the rule of a click.
  void OpenCellEdit(bool always);
  bool MayOpen(int row, int column) const;
  void HideCellEdit();
  void NextCell();
  void PreviousCell();
  void KeepCurrentInView();

  CExtLabelCellEdit* m_pCellEdit = nullptr;
  int m_nCurrentRow = 0;
  int m_nCurrentColumn = -1;
  int m_nVisibleRows = 8;
  bool m_bCodeView = false;
  std::vector<uint32_t> m_rowStates;
  std::function<void(int, int)> m_onEndEdit;
};

}  // namespace vyd::figencoding
