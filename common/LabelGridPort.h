#pragma once
// What an extended label sees of the hex grid of an extended-label page: a list with
// 16 columns, one row per segment, a text and a flag value in every cell. Bit 0 of a
// cell's flags alternates from character to character (the cells of one character share
// it), bit 1 marks a short-label character. The grid widget offers it; tests use a fake.
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd {

inline constexpr int kGridColumns = 16;
inline constexpr int kGridRows = 8;
inline constexpr uint32_t kCellAlternate = 0x1;
inline constexpr uint32_t kCellShortChar = 0x2;

class ILabelGrid {
 public:
  virtual ~ILabelGrid() = default;
  // Removes every row.
  virtual void DeleteAllItems() = 0;
  // Appends an empty row (16 empty cells with flags 0); its index.
  virtual int InsertRow() = 0;
  virtual int GetRowCount() const = 0;
  virtual void SetCell(int row, int column, std::u16string_view text, uint32_t flags) = 0;
  // Empty text and flags 0 for a cell that does not exist.
  virtual std::u16string GetCellText(int row, int column) const = 0;
  virtual uint32_t GetCellFlags(int row, int column) const = 0;
  // Grid lines and full-row selection.
  virtual void SetGridStyle(bool gridLines, bool fullRowSelect) = 0;
  // The view the grid shows: characters (true) or codes (false).
  virtual void SetCharacterView(bool characters) = 0;
  virtual bool IsCharacterView() const = 0;
};

}  // namespace vyd
