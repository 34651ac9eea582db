#pragma once
// The small controls of the configuration editor's views, panels and pages:
// - CHexEdit: an edit that takes hexadecimal digits only (upper-cased) and backspace;
// - CColorComboBox / CHexComboBox: combo boxes that stay readable when disabled (black
//   text on button face); the hex one filters its edit field like CHexEdit;
// - CReadOnlyEdit: an edit that becomes read-only instead of disabled, so its text stays
//   black and can be selected;
// - CImageButton: a push button with an icon left of its caption (or centred alone);
// - CCapacityBar: a bar of used and free capacity units with the caption
//   "Used:%0.3d / Free:%0.3d" drawn in the colour of the other part where it crosses it;
// - CPropertySheetWithLogoDlg: the editor's tabbed sheet with OK and Cancel only, on top
//   of other windows, with an embossed logo text in its button row;
// - CGridListCtrl: the grid of the extended label page, 16 cells per row, each cell with
//   a 2-bit state (bit 1 short-label character, bit 0 alternating per character);
// - CSplitter: a splitter whose bars do not move;
// - CControlGroup: a set of controls shown and hidden together.
// Colours are COLORREF values (0x00BBGGRR) as the editor's Parts give them.
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "configeditor/LabelGridPort.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::configeditor {

QColor ColorOf(uint32_t colorref);

// CBN_EDITCHANGE: the operator changed the edit field of a combo box.
inline constexpr int kEditChange = 5;
// Routes the notifications of a control placed with DialogBuilder::Control to its
// dialog, as the builder's own controls have them: a combo box's choice (CBN_SELCHANGE)
// and edit (kEditChange), an edit's text (EN_CHANGE).
void ConnectNotifications(platform::DialogHost& host, QWidget* control);

// The filter of CHexEdit: the character passed on (upper-cased), or 0 when rejected.
char16_t HexEditFilter(char16_t ch, bool upperCase = true);
// What HexValueOf gives for a number too large for a long.
inline constexpr long kHexValueTooLarge = LONG_MAX;
// The text read as hexadecimal as "%x" reads it (blanks before the number, then its digits
// up to the first other character), -1 when it holds no hexadecimal number. A number too
// large for a long gives kHexValueTooLarge, never a negative or cut value, so every range
// check of a caller refuses it.
long HexValueOf(std::string_view text);

class CHexEdit : public QLineEdit {
 public:
  explicit CHexEdit(QWidget* parent = nullptr, bool upperCase = true);
  long GetHexValue() const;
  // The operator types or pastes at most this many digits (0: no limit). Text the program
  // writes into the edit is not cut.
  void SetLimitText(int characters);
  int LimitText() const { return m_nLimit; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_bUpperCase;
  int m_nLimit = 0;
};

class CColorComboBox : public platform::ComboBox {
 public:
  explicit CColorComboBox(QWidget* parent = nullptr, uint32_t style = platform::CBS_DROPDOWNLIST);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyColors();
};

class CHexComboBox : public CColorComboBox {
 public:
  explicit CHexComboBox(QWidget* parent = nullptr, uint32_t style = platform::CBS_DROPDOWN);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class CReadOnlyEdit : public QLineEdit {
 public:
  explicit CReadOnlyEdit(QWidget* parent = nullptr);
  // Enabling makes it writable, disabling read-only; it never greys out.
  void EnableWindow(bool enable);
};

// An icon of the editor's resources (trees and buttons), drawn at the size.
QIcon EditorIcon(int resourceId, int width = 16, int height = 16);

class CImageButton : public QPushButton {
 public:
  explicit CImageButton(QWidget* parent = nullptr);
  // Loads the icon resource at that size; false when there is none.
  bool SetIcon(int resourceId, int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon m_Icon;
  int m_nWidth = 0;
  int m_nHeight = 0;
  static constexpr int kGap = 4;
  static constexpr int kMargin = 8;
};

class CCapacityBar : public QWidget {
 public:
  explicit CCapacityBar(QWidget* parent = nullptr);
  void SetUsedColor(uint32_t c) { m_UsedColor = c; }
  void SetFreeColor(uint32_t c) { m_FreeColor = c; }
  void SetTextColorOnUsed(uint32_t c) { m_TextOnUsed = c; }
  void SetTextColorOnFree(uint32_t c) { m_TextOnFree = c; }
  void ShowText(bool show);
  void SetRange(int lower, int upper);
  // The old position.
  int SetPos(int position);
  int GetPos() const { return m_nPos; }
  void SetWindowText(std::string_view text);
  std::string GetWindowText() const { return m_Text; }
  // The caption drawn: the window text, else "Used:%0.3d / Free:%0.3d".
  std::string Caption() const;
  // Where the used part ends; -1 before the first SetPos.
  int SplitX() const { return m_nSplit; }
  // How often the bar was drawn (for the "no redraw" rule).
  int Redraws() const { return m_nRedraws; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int ComputeSplit() const;
  int m_nPos = 0, m_nLower = 0, m_nUpper = 100;
  std::string m_Text;
  bool m_bShowText = true;
  int m_nSplit = -1;
  int m_nRedraws = 0;
  uint32_t m_UsedColor, m_FreeColor, m_TextOnUsed, m_TextOnFree;
};

class CPropertySheetWithLogoDlg : public platform::PropertySheet {
 public:
  explicit CPropertySheetWithLogoDlg(std::string_view title, QWidget* parent = nullptr, int firstPage = 0);
  void SetLogoText(std::string_view text);
  const std::string& LogoText() const { return m_Logo; }
  void SetLogoFont(std::string_view face, int height, int weight, bool italic, bool underline);
  QRect LogoRect() const;

 protected:
  void OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string m_Logo;
  QFont m_LogoFont;
};

class CGridListCtrl : public QTableWidget, public ILabelGrid {
 public:
  explicit CGridListCtrl(QWidget* parent = nullptr);
  // ILabelGrid
  void DeleteAllItems() override;
  int InsertRow() override;
  int GetRowCount() const override { return rowCount(); }
  void SetCell(int row, int column, std::u16string_view text, uint32_t flags) override;
  std::u16string GetCellText(int row, int column) const override;
  uint32_t GetCellFlags(int row, int column) const override;
  void SetGridStyle(bool gridLines, bool) override { setShowGrid(gridLines); }
  void SetCharacterView(bool characters) override { m_bCharacters = characters; }
  bool IsCharacterView() const override { return m_bCharacters; }

  void SetVisibleRows(int rows);
  // The 2-bit state of a cell (in the row's data word).
  int CellState(int row, int column) const;
  void SetCellState(int row, int column, int state);
  uint32_t RowData(int row) const;
  void SetRowData(int row, uint32_t data);
  // A click on a cell as the operator makes it: toggles the short-label mark of a cell
  // that has text and notifies (row, column).
  void ClickCell(int row, int column);
  std::function<void(int row, int column)> onEndLabelEdit;
  int CurrentRow() const { return m_nRow; }
  int CurrentColumn() const { return m_nColumn; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void Recolor(int row, int column);
  std::vector<uint32_t> m_RowData;
  int m_nRow = 0, m_nColumn = -1, m_nVisibleRows = 8;
  bool m_bCharacters = true;
};

class CSplitter : public QSplitter {
 public:
  explicit CSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  QSplitterHandle* createHandle() override;
};

class CControlGroup {
 public:
  CControlGroup() = default;
  virtual ~CControlGroup() = default;
  CControlGroup& Add(QWidget* control);
  CControlGroup& Add(std::initializer_list<QWidget*> controls);
  bool Contains(const QWidget* control) const;
  const std::vector<QWidget*>& Controls() const { return m_Controls; }
  void Show(bool show) const;
  // Shows this group and hides the members of the other that are not in this one.
  void ShowInsteadOf(const CControlGroup& other) const;

 private:
  std::vector<QWidget*> m_Controls;
};

}  // namespace vyd::configeditor
