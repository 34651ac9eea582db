#pragma once
// The list box of the dialog kit: a QListWidget with the list operations of the dialogs'
// list boxes (LB_ messages), on the program's byte strings (Windows-1252).
//
// Indices are 0-based; LB_ERR (-1) is "none". Styles: LBS_SORT keeps the lines added with
// AddString sorted without regard to case. In a dialog (DialogBuilder::List) the
// operator's choice of a line reaches the dialog as LBN_SELCHANGE of the box's id, a
// double click on a line as LBN_DBLCLK, the box losing the focus as LBN_KILLFOCUS;
// SetCurSel raises none. A tab in a line moves what follows to the next tab stop
// (SetTabStops, in dialog units of the box's font; without stops every 32 units).
#include <QListWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vyd::platform {

inline constexpr uint32_t LBS_NOTIFY = 0x0001;
inline constexpr uint32_t LBS_SORT = 0x0002;
inline constexpr int LB_ERR = -1;

// Notification codes of list boxes.
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int LBN_KILLFOCUS = 5;

class ListBox : public QListWidget {
 public:
  explicit ListBox(QWidget* parent = nullptr, uint32_t style = LBS_NOTIFY);

  uint32_t Style() const { return style_; }

  // Adds a line (at its sorted place with LBS_SORT, else at the end); its index.
  int AddString(std::string_view text);
  // Inserts at the index (-1: at the end); its index, LB_ERR beyond the end.
  int InsertString(int index, std::string_view text);
  // The number of lines left, LB_ERR for a bad index.
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const { return count(); }
  // The text of a line, empty for a bad index.
  std::string GetText(int index) const;
  std::vector<std::string> Lines() const;

  int GetCurSel() const;
  // Selects the line; an index out of range clears the selection and gives LB_ERR.
  int SetCurSel(int index);
  // The first line (after startAfter, wrapping) that begins with the text, case ignored.
  int FindString(int startAfter, std::string_view prefix) const;
  int FindStringExact(int startAfter, std::string_view text) const;
  void SetTopIndex(int index);

  // LB_SETTABSTOPS: the tab stops in dialog units, ascending; an empty list gives a stop
  // every 32 units again.
  void SetTabStops(std::vector<int> dialogUnits);
  const std::vector<int>& TabStops() const { return tabStops_; }
  // The tab stops in pixels from the text's left edge.
  std::vector<int> TabStopPixels() const;
  // LB_SETHORIZONTALEXTENT: the width in pixels over which the lines can be scrolled.
  void SetHorizontalExtent(int pixels);
  int GetHorizontalExtent() const { return horizontalExtent_; }

  void SetItemData(int index, intptr_t data);
  intptr_t GetItemData(int index) const;  // 0 for a bad index

  // Called when the box has lost the keyboard focus, with the widget that has it now
  // (null: none of the program's).
  void OnFocusLost(std::function<void(QWidget*)> handler) { focusLost_ = std::move(handler); }

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int SortedPlace(const std::string& text) const;
  uint32_t style_;
  std::function<void(QWidget*)> focusLost_;
  std::vector<int> tabStops_;
  int horizontalExtent_ = 0;
};

}  // namespace vyd::platform
